// Right held down for ten seconds on the card list, one card a page, against
// the fake answering each search after about 200 ms: how deep the waits nest
// and how many descriptors the process holds meanwhile. Goal: nesting at
// most 2, descriptors flat, and the list lands on the page last pressed.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "BenchWindow.h"
#include "app/App.h"
#include "catalogue/Paging.h"
#include "fakeservice/FakeService.h"
#include "mainwindow/W_Main.h"
#include "platform/PendingEvents.h"
#include "support/HeldKey.h"
#include "support/Journey.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

namespace {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// The window against a fake of 2,000 artworks, one card a page, holding
// the keyboard.
struct HeldKeyWindow : benchwindow::SearchWindow {
  HeldKeyWindow() : benchwindow::SearchWindow(benchwindow::app("bench_heldkey"), 2000, 1) {
    if (!error.isEmpty()) return;
    W_Main& w = servicewindow::window();
    w.activateWindow();
    // The keys go to the window, as they do from the Search button.
    w.PushButton_Search->setFocus();
    if (!waitUntil([&w] { return QGuiApplication::focusWindow() == w.windowHandle(); }, 5000))
      error = QStringLiteral("the window did not take the keyboard");
  }
};

void BM_RightHeldTenSeconds(benchmark::State& state) {
  static HeldKeyWindow& hw = *new HeldKeyWindow;
  if (!hw.error.isEmpty()) return state.SkipWithError(qPrintable(hw.error));
  W_Main& w = servicewindow::window();
  const QString path = QStringLiteral("/pvx/images");
  for (auto _ : state) {
    hw.fake.clearFaults();
    w.PVXfirstPage = 1;
    w.PushButton_Search_Action();
    if (!waitUntil([&w] { return w.piDogSimpleList->Count() == 1 && w.PVXtotalPages > 1; }, 20000))
      return state.SkipWithError("the first page did not come");
    const qint64 pages = w.PVXtotalPages;

    // Each search answered about 200 ms after it arrives; the key held ten
    // seconds on the keyboard's own clock, as the journey holds it.
    journey::SlowSearches answers(hw.fake, 200);
    journey::HeldKey right(Qt::Key_Right, 10000);
    waitdepth::deepest = 0;
    const int descriptorsBefore = journey::openDescriptors();
    int descriptorsMost = descriptorsBefore;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout,
                     [&] { descriptorsMost = std::max(descriptorsMost, journey::openDescriptors()); });
    watch.start();
    right.start();
    if (!waitUntil([&] { return right.released(); }, 120000))
      return state.SkipWithError("the key was never let go");
    if (!right.allQueued()) return state.SkipWithError("the window system's queue refused a key");
    const int presses = int(right.sent().size());
    const qint64 lastPressed = std::min<qint64>(1 + presses, pages);
    const QString landed = paging::pageLabel(QStringLiteral("Page"), lastPressed, pages);
    const bool landedThere = waitUntil(
        [&] {
          return w.Label_PVXpages->text() == landed && w.piDogSimpleList->isVisible() &&
                 w.piDogSimpleList->Count() == 1;
        },
        60000);
    const qint64 ended = right.clock().elapsed();
    const double settledMs = double(ended - right.releasedAt());
    watch.stop();
    hw.fake.clearFaults();
    if (!landedThere)
      return state.SkipWithError(qPrintable(QStringLiteral("stood at ") + w.Label_PVXpages->text()));
    state.SetIterationTime(double(ended) / 1000.0);
    state.counters["presses"] = presses;
    state.counters["deepest_nesting"] = waitdepth::deepest.load();
    state.counters["fds_before"] = descriptorsBefore;
    state.counters["fds_most"] = descriptorsMost;
    state.counters["settled_after_release_ms"] = settledMs;
    state.counters["searches_sent"] = double(hw.fake.requests(path).size());
  }
}
BENCHMARK(BM_RightHeldTenSeconds)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A search allowed inside longer work (an import's pictures read aside): the
// outer step is done after 300 ms, a search started at 100 ms is answered
// after 2 s. How late the outer handler goes on past its step's end: the
// nested search's remaining time, which the outer wait cannot skip.
void BM_OuterWorkUnderNestedSearch(benchmark::State& state) {
  static HeldKeyWindow& hw = *new HeldKeyWindow;
  if (!hw.error.isEmpty()) return state.SkipWithError(qPrintable(hw.error));
  W_Main& w = servicewindow::window();
  const QString path = QStringLiteral("/pvx/images");
  for (auto _ : state) {
    hw.fake.clearFaults();
    hw.fake.setFault(path, fakeservice::Fault::hold());
    QElapsedTimer clock;
    qint64 stepDone = -1, outerOn = -1, searchSent = -1;
    QTimer search, answer;
    search.setSingleShot(true);
    QObject::connect(&search, &QTimer::timeout, [&] {
      searchSent = clock.elapsed();
      w.PushButton_Search_Action();
    });
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      if (searchSent >= 0 && clock.elapsed() - searchSent >= 2000 && hw.fake.held(path) > 0)
        hw.fake.release(path);
    });
    QTimer::singleShot(0, [&] {
      clock.start();
      search.start(100);
      answer.start();
      runAside([&] {
        QThread::msleep(300);
        stepDone = clock.elapsed();
      });
      outerOn = clock.elapsed();
    });
    if (!waitUntil([&] { return outerOn >= 0; }, 60000))
      return state.SkipWithError("the outer work never went on");
    answer.stop();
    hw.fake.clearFaults();
    state.SetIterationTime(double(outerOn) / 1000.0);
    state.counters["step_done_ms"] = double(stepDone);
    state.counters["outer_went_on_ms"] = double(outerOn);
    state.counters["delayed_ms"] = double(outerOn - stepDone);
  }
}
BENCHMARK(BM_OuterWorkUnderNestedSearch)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
