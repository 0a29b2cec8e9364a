// The window's longest pause during its long steps, through the window's
// own methods (offscreen, the program's application object, in a private
// home): importing a camera's 24-megapixel room photo, from the Import
// button to the new room painted in the room view, with the peak memory
// growth on the way; and an order's certificate (the 3508 x 2480 page drawn
// and saved). A 2 ms timer of the window's thread measures the pause: the
// longest time it could not run.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include "BenchWindow.h"
#include "app/App.h"
#include "fakeservice/FakeService.h"
#include "mainwindow/W_Main.h"
#include "platform/Folders.h"
#include "platform/ImageFiles.h"
#include "support/CameraJpeg.h"
#include "support/ProcMemory.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

namespace {

void ensureApp() {
  static bool made = false;
  if (made) return;
  made = true;
  // The program's own resources (the certificate's backdrop among them).
  if (qEnvironmentVariableIsEmpty("TESSIVO_TEST_RESOURCES"))
    qputenv("TESSIVO_TEST_RESOURCES", TESSIVO_BENCH_RESOURCES);
  App& app = benchwindow::app("bench_windowpauses");
  // The window as it is once started: the room handlers stay out of the way
  // only during the start-up and its splash.
  app.BootFlag = false;
  app.splashFlag = false;
}

// This thread's own processor time in ms.
qint64 threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The longest time a timer of this thread could not run while it lived, and
// the longest this thread worked between two of its turns: the pause on a
// machine with a core to spare, whatever else ran meanwhile.
class PauseWatch {
 public:
  PauseWatch() {
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(2);
    QObject::connect(&m_tick, &QTimer::timeout, [this] {
      m_longest = std::max(m_longest, m_since.restart());
      const qint64 cpu = threadCpuMs();
      m_busiest = std::max(m_busiest, cpu - m_cpu);
      m_cpu = cpu;
    });
    m_tick.start();
    m_since.start();
  }
  qint64 stop() {
    m_tick.stop();
    m_longest = std::max(m_longest, m_since.elapsed());
    m_busiest = std::max(m_busiest, threadCpuMs() - m_cpu);
    return m_longest;
  }
  qint64 busiest() const { return m_busiest; }

 private:
  QTimer m_tick;
  QElapsedTimer m_since;
  qint64 m_longest = 0;
  qint64 m_cpu = threadCpuMs();
  qint64 m_busiest = 0;
};

bool runUntil(const std::function<bool()>& done, int timeoutMs = 60000) {
  QElapsedTimer wait;
  wait.start();
  while (!done()) {
    if (wait.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Gradients with a camera's grain, so the file has the 8-10 MB of a real photo.
QImage cameraLike(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  quint32 seed = 7;
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int g = int((seed >> 16) % 65) - 32;
      line[x] = qRgb(qBound(0, x * 255 / w + g, 255), qBound(0, y * 255 / h - g, 255),
                     qBound(0, ((x + y) * 200) / (w + h) + g / 2, 255));
    }
  }
  return img;
}

// The window on the Wall Art page with an artwork chosen and a starter room
// of 4:3 (so that a 3:2 photo's view picture has another width).
struct WallArtWindow {
  fakeservice::FakeService fake;
  QTemporaryDir files;
  std::unique_ptr<testenv::DialogScope> dialogs;
  QString photo;
  QString error;

  WallArtWindow() {
    ensureApp();
    if (!servicewindow::start(fake)) {
      error = QStringLiteral("the fake did not start");
      return;
    }
    W_Main& w = servicewindow::window();
    dialogs = std::make_unique<testenv::DialogScope>();
    w.resize(1024, 768);
    w.show();
    const QString rooms = Folders::PVXapp() + QStringLiteral("/Rooms");
    QDir().mkpath(rooms);
    QImage starter(1600, 1200, QImage::Format_RGB32);
    starter.fill(QColor(0xD9D2C5));
    ImageFiles::writeJpeg(starter, rooms + QStringLiteral("/Hallway*%250.jpg"), 90);
    QImage art(1600, 1200, QImage::Format_RGB32);
    art.fill(QColor(0x223355));
    w.PreviewImage = art;
    w.WallArtWidth = 80;
    w.WallArtHeight = 60;
    w.TextField_RLwidth->setText(QStringLiteral("80"));
    w.TextField_RLheight->setText(QStringLiteral("60"));
    w.TabPanel1->SetValue(1);
    w.scanRooms();
    if (!runUntil([&w] { return !w.WallArtPic.isNull() && !w.Timer_FixPVX->isActive(); })) {
      error = QStringLiteral("the starter room was not composed");
      return;
    }
    photo = files.filePath(QStringLiteral("Attic.jpg"));
    QFile f(photo);
    f.open(QIODevice::WriteOnly);
    f.write(camerajpeg::encode(cameraLike(6000, 4000), 92, 2, 1));
  }
};

WallArtWindow& wallArt() {
  static WallArtWindow* w = new WallArtWindow;  // lives as long as the window
  return *w;
}

// Paints of the room view that show a picture of the given width.
class PaintWatch : public QObject {
 public:
  PaintWatch(W_Main& w, int width) : m_w(w), m_width(width) { w.CanvasRoom->installEventFilter(this); }
  ~PaintWatch() override { m_w.CanvasRoom->removeEventFilter(this); }
  bool painted = false;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint && m_w.WallArtPic.width() == m_width) painted = true;
    return false;
  }

 private:
  W_Main& m_w;
  int m_width;
};

// The Import button with the file dialog answered by the photo, until the
// view has painted the new room (the room timer composes it 1.5 s later).
void BM_ImportRoomPhoto24MP(benchmark::State& state) {
  WallArtWindow& s = wallArt();
  if (!s.error.isEmpty()) return state.SkipWithError(qPrintable(s.error));
  W_Main& w = servicewindow::window();
  qint64 longest = 0, grown = 0, busiest = 0;
  for (auto _ : state) {
    (*s.dialogs)->fileAnswers = {s.photo};
    const procmemory::PeakWatch peak;
    PaintWatch view(w, 865);  // 6000 x 4000 fitted into 984 x 577
    PauseWatch pause;
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(0, w.PushButton_ImportRoom, [&w] { w.PushButton_ImportRoom->click(); });
    if (!runUntil([&] { return view.painted && w.RoomPic.width() == 6000; }))
      return state.SkipWithError("the new room was not painted");
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    longest = std::max(longest, pause.stop());
    busiest = std::max(busiest, pause.busiest());
    QString unmeasured;
    const std::optional<qint64> grew = peak.grownMb(&unmeasured);
    if (!grew) return state.SkipWithError(qPrintable(unmeasured));
    grown = std::max(grown, *grew);
    // The next import starts from the starter room again.
    w.Popup_Rooms->SetSelectedRowIndex(w.Popup_Rooms->findText(QStringLiteral("Hallway")));
    runUntil([&w] { return w.RoomPic.width() == 1600 && !w.Timer_FixPVX->isActive(); });
  }
  state.counters["max_pause_ms"] = double(longest);
  state.counters["max_busy_ms"] = double(busiest);
  state.counters["peak_growth_MB"] = double(grown);
  state.counters["photo_MB"] = double(QFileInfo(s.photo).size()) / 1e6;
  std::printf(
      "24-MP room photo import: longest window pause %lld ms (goal < 50 ms: %s), peak memory growth %lld MB "
      "(goal < 150 MB: %s); the window's thread worked at most %lld ms between two turns of its loop\n",
      static_cast<long long>(longest), longest < 50 ? "met" : "MISSED", static_cast<long long>(grown),
      grown >= 0 && grown < 150 ? "met" : "MISSED", static_cast<long long>(busiest));
  std::fflush(stdout);
}
BENCHMARK(BM_ImportRoomPhoto24MP)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// PVXcertificate as the order button calls it, the backdrop loaded once.
void BM_Certificate(benchmark::State& state) {
  WallArtWindow& s = wallArt();
  if (!s.error.isEmpty()) return state.SkipWithError(qPrintable(s.error));
  W_Main& w = servicewindow::window();
  w.Label_SelectedPVX->setText(QStringLiteral("1_1003  (Quiet Geometry)"));
  w.pvx_Title = QStringLiteral("Quiet Geometry");
  w.pvx_Artist = QStringLiteral("Élodie Martin");
  w.latestJob = QStringLiteral("J77");
  w.pvx_LimitedEdition = 50;
  w.pvx_PrintLimit = 12;
  QImage preview(2400, 1800, QImage::Format_RGB32);
  preview.fill(QColor(0x22, 0x66, 0x99));
  w.PreviewImage = preview;
  w.PVXcertificate();  // the backdrop is read by the first one
  qint64 longest = 0, busiest = 0;
  for (auto _ : state) {
    PauseWatch pause;
    bool done = false;
    QTimer::singleShot(0, &w, [&] {
      w.PVXcertificate();
      done = true;
    });
    if (!runUntil([&] { return done; })) return state.SkipWithError("no certificate");
    longest = std::max(longest, pause.stop());
    busiest = std::max(busiest, pause.busiest());
  }
  if (!(*s.dialogs)->messages.isEmpty()) state.SkipWithError(qPrintable((*s.dialogs)->messages.first()));
  state.counters["max_pause_ms"] = double(longest);
  state.counters["max_busy_ms"] = double(busiest);
  std::printf(
      "Certificate: longest window pause %lld ms; the window's thread worked at most %lld ms between two "
      "turns of its loop\n",
      static_cast<long long>(longest), static_cast<long long>(busiest));
  std::fflush(stdout);
}
BENCHMARK(BM_Certificate)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
