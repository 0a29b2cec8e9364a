// The window's longest pause during its long steps, through the window's
// own methods (offscreen, the program's application object, in a private
// home): importing a camera's 24-megapixel room photo, from the Import
// button to the new room painted in the room view, with the peak memory
// growth on the way; and an order's certificate (the 3508 x 2480 page drawn
// and saved). A 2 ms timer of the window's thread measures the pause: the
// longest time it could not run. And the window after a file dialog's
// Return, for an upload of a 24-MP photo, a room import of one and a batch
// import of 1,000 rows of them: from the dialog's answer to the handler's
// end, the first and the longest time a 1 ms timer could not run, beside a
// handler that only asks the dialog, pressed just before each, and the
// window left idle as long as the handler ran, just after: the goal holds
// for what the handler adds to the larger of those pauses, which are the
// dialog's own closing and what a busy machine takes from any handler.
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <deque>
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
#include "upload/UploadForm.h"

namespace {

void ensureApp() {
  static bool made = false;
  if (made) return;
  made = true;
  // The program's own resources (the certificate's backdrop among them).
  if (qEnvironmentVariableIsEmpty("TESSIVO_TEST_RESOURCES"))
    qputenv("TESSIVO_TEST_RESOURCES", TESSIVO_BENCH_RESOURCES);
  App& app = benchwindow::app("bench_windowpauses", true);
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

// Answers the file dialogs as the tests' dialogs do, and notes the moment.
class TimedDialogs : public testenv::ScriptedDialogs {
 public:
  QString openFile(const QString& title, const QString& filter) override {
    const QString answer = ScriptedDialogs::openFile(title, filter);
    answered->start();
    return answer;
  }
  QElapsedTimer* answered = nullptr;
};

// Under an X server: Qt's own file dialogs, answered as a person answers
// them once they are on screen (the file chosen, then Return, which
// accepts), the moment noted; the program's message boxes only recorded.
class XServerDialogs : public DesktopDialogs {
 public:
  explicit XServerDialogs(QElapsedTimer& answered) : m_answered(answered) {
    m_poll.setInterval(5);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { answerShownDialog(); });
    m_poll.start();
  }
  void message(const QString& text) override { messages << text; }
  void messageWithDetails(const QString& text, const QString&) override { messages << text; }
  std::deque<QString> fileAnswers;
  QStringList messages;

 private:
  void answerShownDialog() {
    QFileDialog* dialog = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible()) dialog = d;
    if (!dialog || fileAnswers.empty()) {
      m_shownFor.invalidate();
      return;
    }
    // Once it has been on screen a moment, as for a person; again should
    // the key not have closed it.
    if (!m_shownFor.isValid()) m_shownFor.start();
    if (m_shownFor.elapsed() < 300) return;
    m_shownFor.invalidate();
    // The file's whole path in the name field, as a person pastes it.
    auto* name = qobject_cast<QLineEdit*>(dialog->focusWidget());
    if (!name) return;
    name->setText(fileAnswers.front());
    m_answered.start();
    QTest::keyClick(name, Qt::Key_Return);
    if (!dialog->isVisible()) fileAnswers.pop_front();
  }
  QElapsedTimer& m_answered;
  QElapsedTimer m_shownFor;
  QTimer m_poll;
};

// From the dialog's answer on: the time until a 1 ms timer of the window's
// thread first ran, and the longest it could not run.
class AfterAnswer {
 public:
  explicit AfterAnswer(const QElapsedTimer& answered) : m_answered(answered) {
    m_tick.setTimerType(Qt::PreciseTimer);
    m_tick.setInterval(1);
    QObject::connect(&m_tick, &QTimer::timeout, [this] { note(); });
    m_tick.start();
  }
  void stop() {
    note();
    m_tick.stop();
  }
  qint64 first = -1, longest = 0;

 private:
  void note() {
    if (!m_answered.isValid()) return;
    const qint64 now = m_answered.elapsed();
    if (first < 0) first = now;
    longest = std::max(longest, now - m_last);
    m_last = now;
  }
  const QElapsedTimer& m_answered;
  QTimer m_tick;
  qint64 m_last = 0;
};

enum class Chosen { Nothing, Upload, RoomImport, BatchImport };

// Logged in to the fake, the upload form in Manual mode filled in as a
// person fills it.
bool fillUploadForm(W_Main& w, const fakeservice::FakeService& fake) {
  w.TextField_username->setText(fake.options().user);
  w.TextField_password->setText(fake.options().password);
  w.PVXlogin();
  w.PVXcategoryInit();
  w.TabPanel1->SetValue(2);
  w.PopupMenu_Upload->SetSelectedRowIndex(uploadform::kManual);
  if (w.PopupMenu_Ucategory->RowCount() > 1) w.PopupMenu_Ucategory->SetSelectedRowIndex(1);
  w.TextField_Uartist->setText(QStringLiteral("Ann"));
  w.TextField_Uitem->setText(QStringLiteral("Attic"));
  w.TextArea_TagsManual->SetText(QString());
  w.TextField_CostValueArtist->setText(QStringLiteral("12.5"));
  w.TextField_Uitem_TextChange();  // what typing the title would run
  return runUntil([&w] { return w.PushButton_upload->isEnabled(); }, 5000);
}

// 1,000 rows naming eight files, each a copy of one 24-MP camera photo.
QString batchList(const QString& folder) {
  QByteArray list = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";
  const QByteArray photo = camerajpeg::encode(cameraLike(6000, 4000), 90, 2, 1);
  for (int k = 0; k < 8; ++k) {
    QFile f(folder + QStringLiteral("/art%1.jpg").arg(k));
    if (!f.open(QIODevice::WriteOnly) || f.write(photo) != photo.size()) return {};
  }
  for (int i = 0; i < 1000; ++i)
    list += "art" + QByteArray::number(i % 8) + ".jpg;Title " + QByteArray::number(i) +
            ";Abstract;Ann;Red,Sea;12,5;5;\n";
  const QString path = folder + QStringLiteral("/list.csv");
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(list) == list.size() ? path : QString();
}

void BM_AfterFileChosen(benchmark::State& state, Chosen what) {
  WallArtWindow& s = wallArt();
  if (!s.error.isEmpty()) return state.SkipWithError(qPrintable(s.error));
  W_Main& w = servicewindow::window();
  QString answer = s.photo;
  QPushButton asksOnly;  // a handler that only asks the dialog
  QObject::connect(&asksOnly, &QPushButton::clicked,
                   [] { Dialogs::current().openFile(QString(), QStringLiteral("*.jpg")); });
  QAbstractButton* button = &asksOnly;
  const char* name = "a handler that only asks";
  if (what == Chosen::Upload) {
    if (!fillUploadForm(w, s.fake)) return state.SkipWithError("the upload button stayed off");
    button = w.PushButton_upload;
    name = "upload of a 24-MP photo";
  } else if (what == Chosen::RoomImport) {
    w.TabPanel1->SetValue(1);
    button = w.PushButton_ImportRoom;
    name = "room import of a 24-MP photo";
  } else if (what == Chosen::BatchImport) {
    w.TabPanel1->SetValue(2);
    answer = batchList(s.files.path());
    if (answer.isEmpty()) return state.SkipWithError("could not write the list");
    button = w.PushButton_Import;
    name = "batch import of 1,000 rows of 24-MP photos";
  }
  QElapsedTimer answered;
  // Under an X server Qt's own dialogs, with their closing; else the tests'.
  const bool onX = QGuiApplication::platformName() == QLatin1String("xcb");
  std::unique_ptr<Dialogs> dialogs;
  std::deque<QString>* answers = nullptr;
  const QStringList* messages = nullptr;
  if (onX) {
    auto x = std::make_unique<XServerDialogs>(answered);
    answers = &x->fileAnswers;
    messages = &x->messages;
    dialogs = std::move(x);
  } else {
    auto timed = std::make_unique<TimedDialogs>();
    timed->answered = &answered;
    answers = &timed->fileAnswers;
    messages = &timed->messages;
    dialogs = std::move(timed);
  }
  std::unique_ptr<Dialogs> before = Dialogs::install(std::move(dialogs));
  // One press of the button and its dialog's answer: the first turn of the
  // loop after the answer and the longest pause; nothing when it never ended.
  struct Figures {
    qint64 first, longest, took;
  };
  auto pressed = [&](QAbstractButton* b) -> std::optional<Figures> {
    *answers = {answer};
    answered.invalidate();
    AfterAnswer after(answered);
    bool done = false;
    qint64 took = 0;
    QTimer::singleShot(0, b, [&] {
      b->click();
      took = answered.isValid() ? answered.elapsed() : 0;
      done = true;
    });
    if (!runUntil([&] { return done; }, 300000)) return std::nullopt;
    after.stop();
    return Figures{after.first, after.longest, took};
  };
  // The longest pause of the window's loop left idle this long: what the
  // machine itself takes from the window over a handler's whole run.
  auto idleFor = [](qint64 ms) {
    QElapsedTimer since;
    since.start();
    AfterAnswer idle(since);
    runUntil([&] { return since.elapsed() >= ms; }, int(ms) + 60000);
    idle.stop();
    return idle.longest;
  };
  // Around each press, in the same moment of the run: before it the handler
  // that only asks (the dialog's own closing), after it the window left idle
  // as long as the handler ran (what a busy machine takes from any handler
  // that lasts that long). The handler's pause is judged beyond the larger.
  std::vector<qint64> firsts, longests, baselines;
  for (auto _ : state) {
    qint64 asked = 0;
    if (what != Chosen::Nothing) {
      const auto baseline = pressed(&asksOnly);
      if (!baseline) break;
      asked = baseline->longest;
    }
    const auto figures = pressed(button);
    if (!figures) break;
    firsts.push_back(figures->first);
    longests.push_back(figures->longest);
    if (what != Chosen::Nothing) baselines.push_back(std::max(asked, idleFor(figures->took)));
    if (what == Chosen::RoomImport) {
      w.Popup_Rooms->SetSelectedRowIndex(w.Popup_Rooms->findText(QStringLiteral("Hallway")));
      runUntil([&w] { return w.RoomPic.width() == 1600 && !w.Timer_FixPVX->isActive(); });
    }
  }
  const bool uploaded =
      what != Chosen::Upload || messages->contains(QStringLiteral("1 of 1 files were uploaded."));
  Dialogs::install(std::move(before));
  if (firsts.size() != size_t(state.iterations())) return state.SkipWithError("the handler did not end");
  if (!uploaded) return state.SkipWithError("the photo was not uploaded");
  // First / longest of each run in turn, and the baseline's longest before it.
  QStringList each;
  for (size_t i = 0; i < firsts.size(); ++i)
    each << (baselines.empty()
                 ? QStringLiteral("%1/%2").arg(firsts[i]).arg(longests[i])
                 : QStringLiteral("%1/%2 (%3)").arg(firsts[i]).arg(longests[i]).arg(baselines[i]));
  const auto spread = [](std::vector<qint64> v) {
    std::sort(v.begin(), v.end());
    return QStringLiteral("%1 / %2 / %3 ms").arg(v.front()).arg(v[v.size() / 2]).arg(v.back());
  };
  // The goal holds for what the handler adds to the pause the machine gives
  // any handler then: its worst pause beyond the worst of as many presses of
  // the handler that only asks, which is judged on its own. One press's
  // pause against the one before it would weigh either's stray spike.
  const qint64 longest = *std::max_element(longests.begin(), longests.end());
  const qint64 worst =
      baselines.empty() ? longest : longest - *std::max_element(baselines.begin(), baselines.end());
  state.counters["first_ms"] = double(firsts[firsts.size() / 2]);
  state.counters["max_pause_ms"] = double(longest);
  if (!baselines.empty()) state.counters["added_ms"] = double(worst);
  std::printf(
      "After the file dialog's %s, %s: first turn of the loop %s, longest pause %s (min / median / max)",
      onX ? "Return (Qt's dialog, X server)" : "answer", name, qPrintable(spread(firsts)),
      qPrintable(spread(longests)));
  if (baselines.empty())
    std::printf(" (goal < 50 ms: %s)", worst < 50 ? "met" : "MISSED");
  else
    std::printf(
        "; beside the handler that only asks pressed just before each, or the window left idle as long just "
        "after: %s; added to the worst %lld ms (goal: added < 50 ms: %s)",
        qPrintable(spread(baselines)), static_cast<long long>(worst), worst < 50 ? "met" : "MISSED");
  std::printf("; in turn %s\n", qPrintable(each.join(QStringLiteral(", "))));
  std::fflush(stdout);
}
BENCHMARK_CAPTURE(BM_AfterFileChosen, AsksOnly, Chosen::Nothing)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AfterFileChosen, Upload24MP, Chosen::Upload)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AfterFileChosen, RoomImport24MP, Chosen::RoomImport)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AfterFileChosen, BatchImport1000Of24MP, Chosen::BatchImport)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
