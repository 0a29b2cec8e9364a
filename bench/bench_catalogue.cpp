// The catalogue's speed goals (offscreen, or on the display xvfb-run names):
// a 500-artwork search through the window, from the button to the cards
// painted, against the fake service on loopback (the thumbnails cached, as
// on a second search); then its parts: the answer
// with cached thumbnails into records, cards and layout, and painting one
// screen of cards.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchWindow.h"
#include "app/App.h"
#include "catalogue/ArtworkRecord.h"
#include "catalogue/ListItem.h"
#include "catalogue/SearchAnswer.h"
#include "catalogue/ThumbnailCache.h"
#include "catalogue/window/ListView.h"
#include "fakeservice/FakeService.h"
#include "mainwindow/W_Main.h"
#include "platform/Folders.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

namespace {

using ojson = nlohmann::ordered_json;
using piDogSimpleListView::ListItem;

App& app() {
  return benchwindow::app("bench_catalogue", true);
}

// The main window against the fake, logged in, 500 cards a page.
benchwindow::SearchWindow& searchWindow() {
  static benchwindow::SearchWindow& sw = *new benchwindow::SearchWindow(app(), 600, 500);
  return sw;
}

// Paint events of the card list once it holds the whole answer, laid out.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(piDogSimpleListView::ListView* list) : m_list(list), m_passesBefore(list->PassesRun()) {
    list->installEventFilter(this);
  }
  ~PaintWatch() override { m_list->removeEventFilter(this); }
  qint64 paintedAtNs = -1;
  QElapsedTimer clock;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && paintedAtNs < 0 && m_list->isVisible() && m_list->Count() == 500 &&
        m_list->PassesRun() > m_passesBefore && !m_list->LayoutPending() && !m_list->Measuring())
      paintedAtNs = clock.nsecsElapsed();
    return false;
  }

 private:
  piDogSimpleListView::ListView* m_list;
  int m_passesBefore;
};

// This thread's own processor time in ms: what it worked between two turns
// of its event loop, whatever else the machine ran meanwhile.
qint64 threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

struct Fixture {
  QTemporaryDir data;
  QByteArray answer;
  Fixture() {
    app();
    QDir().mkpath(data.path() + "/Thumbs");
    ojson images = ojson::array();
    for (int i = 0; i < 500; ++i) {
      const std::string id = std::to_string(5000 + i);
      const int w = i % 3 == 0 ? 4000 : 3000, h = i % 3 == 0 ? 3000 : 4500;
      images.push_back(ojson{{"Width", w},
                             {"Height", h},
                             {"DpiX", 300},
                             {"Category", "Landscape"},
                             {"Reference", "TSV-" + id},
                             {"ItemName", "Quiet Harbour " + id},
                             {"CostValueSquareMilN", 0.00003},
                             {"PrintLimit", -1},
                             {"LimitedEdition", -1},
                             {"PremiumFactor", 1.0},
                             {"CostFactorA", 1.0},
                             {"CostUnit", 5},
                             {"Artist", "Mara Lindqvist"},
                             {"ImageAvailable", true},
                             {"Tags", {"sea", "boat", "blue"}},
                             {"Tags_en", {"sea", "boat"}},
                             {"Tags_nl", {"zee"}},
                             {"Tags_de", {"Meer"}},
                             {"Tags_it", {"mare"}},
                             {"Tags_es", {"mar"}},
                             {"Tags_fr", {"mer"}},
                             {"ImageID", id},
                             {"PublisherID", "1"},
                             {"ThumbPath", "https://127.0.0.1:1/thumbs/" + id + ".jpg"}});
      QImage thumb(w > h ? 200 : 133, w > h ? 150 : 200, QImage::Format_RGB32);
      thumb.fill(QColor::fromHsv((i * 37) % 360, 120, 200));
      thumb.save(data.path() + "/Thumbs/Thumb_" + QString::fromStdString(id) + ".jpg", "JPG");
    }
    answer = QByteArray::fromStdString(ojson{{"Count", 500}, {"Total", 2000}, {"Images", images}}.dump());
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The Search button's whole path: the request to the fake, the answer, the
// cards with their cached thumbnails, the list shown, measured and laid out,
// until its first paint with all 500 cards; and the longest time the event
// loop did not run on the way (a timer of the window's thread).
void BM_Search500ToCardsPainted(benchmark::State& state) {
  benchwindow::SearchWindow& sw = searchWindow();
  if (!sw.error.isEmpty()) return state.SkipWithError(qPrintable(sw.error));
  W_Main& w = servicewindow::window();
  auto* list = w.piDogSimpleList;
  w.PushButton_Search_Action();  // the thumbnails fetched once, as a second search finds them
  std::vector<double> painted;
  qint64 longestGap = 0;
  const qsizetype requestsBefore = sw.fake.allRequests().size();
  for (auto _ : state) {
    PaintWatch watch(list);
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      if (watch.paintedAtNs < 0) longestGap = std::max(longestGap, sinceTick.restart());
    });
    tick.start();
    sinceTick.start();
    watch.clock.start();
    QTest::mouseClick(w.PushButton_Search, Qt::LeftButton);
    QElapsedTimer wait;
    wait.start();
    while (watch.paintedAtNs < 0 && wait.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (watch.paintedAtNs < 0) return state.SkipWithError("the cards were not painted");
    state.SetIterationTime(double(watch.paintedAtNs) / 1e9);
    painted.push_back(double(watch.paintedAtNs) / 1e6);
  }
  std::sort(painted.begin(), painted.end());
  state.SetLabel(QGuiApplication::platformName().toStdString());
  state.counters["median_ms"] = painted[painted.size() / 2];
  state.counters["max_gap_ms"] = double(longestGap);
  // One search request each and no thumbnail fetched: the cache answers.
  state.counters["requests_per_search"] =
      double(sw.fake.allRequests().size() - requestsBefore) / double(painted.size());
}
BENCHMARK(BM_Search500ToCardsPainted)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// A page of 100 artworks whose thumbnails are not cached: the Search
// button's whole path, each thumbnail fetched from the fake over TLS,
// decoded and cached as the window does it, the cache emptied before each
// run. Measured: the longest time the window's event loop did not run on
// the way (goal below 50 ms), and the time to the last card.
void BM_Page100UncachedThumbnails(benchmark::State& state) {
  benchwindow::SearchWindow& sw = searchWindow();
  if (!sw.error.isEmpty()) return state.SkipWithError(qPrintable(sw.error));
  W_Main& w = servicewindow::window();
  auto* list = w.piDogSimpleList;
  servicewindow::setItemsPerPage(w, 100);
  const QString thumbs = Folders::PVXapp() + QStringLiteral("/Thumbs");
  std::vector<double> gaps, whole;
  qint64 fetched = 0, longestBusy = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QDir(thumbs).removeRecursively();
    const qsizetype before = sw.fake.allRequests().size();
    state.ResumeTiming();
    bool done = false;
    qint64 longestGap = 0, cpuAtTick = threadCpuMs();
    QElapsedTimer sinceTick, clock;
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      if (done) return;
      longestGap = std::max(longestGap, sinceTick.restart());
      const qint64 cpu = threadCpuMs();
      longestBusy = std::max(longestBusy, cpu - cpuAtTick);
      cpuAtTick = cpu;
    });
    tick.start();
    sinceTick.start();
    clock.start();
    QTest::mouseClick(w.PushButton_Search, Qt::LeftButton);
    QElapsedTimer wait;
    wait.start();
    while (!(list->isVisible() && list->Count() == 100 && !w.ProgressBar_Scan->isVisible()) &&
           wait.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    done = true;
    if (list->Count() != 100) return state.SkipWithError("the cards did not come");
    // The last pause counted too: the loop had to run to see the cards.
    longestGap = std::max(longestGap, sinceTick.elapsed());
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    gaps.push_back(double(longestGap));
    whole.push_back(double(clock.elapsed()));
    fetched = sw.fake.allRequests().size() - before;
  }
  servicewindow::setItemsPerPage(w, 500);
  std::sort(gaps.begin(), gaps.end());
  std::sort(whole.begin(), whole.end());
  state.SetLabel(QGuiApplication::platformName().toStdString());
  state.counters["max_gap_ms"] = gaps.back();
  state.counters["median_gap_ms"] = gaps[gaps.size() / 2];
  state.counters["median_page_ms"] = whole[whole.size() / 2];
  // The longest the window's thread worked without a turn of its loop: the
  // pause on a machine with a core to spare.
  state.counters["max_busy_ms"] = double(longestBusy);
  // The search itself and 100 thumbnails.
  state.counters["requests_per_page"] = double(fetched);
  std::printf(
      "100 uncached thumbnails: longest window pause %.0f ms over %zu pages (goal < 50 ms: %s), median "
      "%.0f ms; a page in %.0f ms; the window's thread worked at most %lld ms between two turns of its "
      "loop\n",
      gaps.back(), gaps.size(), gaps.back() < 50 ? "met" : "MISSED", gaps[gaps.size() / 2],
      whole[whole.size() / 2], static_cast<long long>(longestBusy));
  std::fflush(stdout);
}
BENCHMARK(BM_Page100UncachedThumbnails)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Answer text to laid-out cards, as a search does it (without the network).
std::vector<std::unique_ptr<ListItem>> buildCards(const Fixture& f, int width) {
  const auto answer = searchanswer::readSearchAnswerText(f.answer, 500, {});
  thumbnails::Cache cache(f.data.path());
  std::vector<std::unique_ptr<ListItem>> cards;
  cards.reserve(answer.entries.size());
  qint64 i = 0;
  for (const auto& e : answer.entries) {
    const QImage thumb = cache.thumbnail(e.ImageID, e.ThumbPath, {});
    const artworkrecord::Record r = artworkrecord::recordOf(e);
    auto card = std::make_unique<ListItem>(r.label, r.display, thumb);
    card->Record = r.full;
    card->SetHeight(150);
    card->SetWidth(width);
    card->SetBGColor(artworkrecord::cardGrey(++i));
    cards.push_back(std::move(card));
  }
  qint64 top = 0;
  for (auto& c : cards) c->UpdateHeight();
  for (auto& c : cards) {
    c->SetTop(top);
    top += c->Height();
  }
  return cards;
}

void BM_AnswerToLaidOutCards(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    auto cards = buildCards(f, 433);
    benchmark::DoNotOptimize(cards.back()->Top());
  }
}
BENCHMARK(BM_AnswerToLaidOutCards)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The parts of the above, to see where the time goes.
void BM_ReadAnswerOnly(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state)
    benchmark::DoNotOptimize(searchanswer::readSearchAnswerText(f.answer, 500, {}).entries.size());
}
BENCHMARK(BM_ReadAnswerOnly)->Unit(benchmark::kMillisecond);

void BM_CachedThumbnailsOnly(benchmark::State& state) {
  Fixture& f = fixture();
  thumbnails::Cache cache(f.data.path());
  for (auto _ : state)
    for (int i = 0; i < 500; ++i)
      benchmark::DoNotOptimize(cache.thumbnail(QString::number(5000 + i), QString(), {}).width());
}
BENCHMARK(BM_CachedThumbnailsOnly)->Unit(benchmark::kMillisecond);

void BM_PaintScreenOfCards(benchmark::State& state) {
  Fixture& f = fixture();
  const int width = int(state.range(0));
  auto cards = buildCards(f, width);
  QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
  const qint64 layer = cards.back()->Top() + cards.back()->Height();
  qint64 scroll = 0;
  for (auto _ : state) {
    screen.fill(QColor(0x37, 0x37, 0x37));
    QPainter g(&screen);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.translate(0, -double(scroll));
    const QRectF area(0, double(scroll), 1920, 1080);
    for (auto& c : cards) c->Paint(g, area, 0, 0);
    g.end();
    scroll = (scroll + 37) % qMax<qint64>(1, layer - 1080);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintScreenOfCards)->Arg(433)->Arg(1920)->Unit(benchmark::kMillisecond);

}  // namespace
