#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include "app/App.h"
#include "app/MenuBar.h"
#include "mainwindow/W_Main.h"
#include "platform/ImageFiles.h"
#include "service/ServiceCall.h"
#include "support/ChildRun.h"
#include "support/Journey.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;

// Leaving the program while it waits: closing its window during a search
// whose answer trickles in, File > Exit while a batch sends its files or a
// large import reads its pictures, also one meeting a file that became a
// pipe. The program ends within a second, however long the work would have
// taken.
//
// What is observed is the process itself: each case runs this program again
// as a child, which starts the program as it starts for a person, runs its
// event loop and gives the input from inside the work. The child writes the
// moment of the input and the moment its event loop returned, where the
// program's main returns (the system's monotonic clock, shared by both
// processes); the parent sees the process end.
class TestQuittingJourney : public QObject {
  Q_OBJECT
 private slots:
  void programEnds_data();
  void programEnds();
};

namespace {

using childrun::fail;
using childrun::now;
using childrun::say;

// The close box while the search's answer comes a byte every three seconds.
void closeDuringATricklingSearch(FakeService& fake, journey::DueSteps& steps) {
  fake.setFault(QStringLiteral("/pvx/images"), Fault::trickle(3000));
  steps.whenDue([&fake] { return !fake.requests(QStringLiteral("/pvx/images")).isEmpty(); },
                [] {
                  if (!journey::queueClose(&journey::window())) fail("no window to close");
                  say("input " + QByteArray::number(now()));
                });
  if (!journey::clickDirectly("PushButton_Search")) fail("Search could not be clicked");
}

// The close box while the service holds the answer to a new medium: a wait
// that blocks the window, yet takes its close.
void closeDuringAHeldBlockingRequest(FakeService& fake, std::unique_ptr<journey::InputFromOutside>& input) {
  const QString add = QStringLiteral("/core/publisher/medias/add");
  fake.setFault(add, Fault::hold());
  // From a thread of its own: the wait may hold up the window's thread.
  input = std::make_unique<journey::InputFromOutside>([&fake, add] { return fake.held(add) == 1; },
                                                      [] {
                                                        if (!journey::queueClose(&journey::window()))
                                                          fail("no window to close");
                                                        say("input " + QByteArray::number(now()));
                                                        return true;
                                                      });
  auto* media = journey::window().PopupMenu_MediaPricing;
  if (!journey::clickPageTabDirectly(2) || !journey::waitFor([media] { return media->RowCount() >= 2; }))
    fail("no media list");
  if (!journey::chooseDirectly("PopupMenu_MediaPricing", media->RowText(media->RowCount() - 1)))
    fail("Add New could not be chosen");
  if (!journey::clickDirectly("PushButton_AddNewMedia")) fail("Add could not be clicked");
}

// File > Exit while the batch's first file is held by the storage.
void exitDuringABatch(FakeService& fake, journey::DueSteps& steps) {
  static QTemporaryDir dir;
  QImage picture(300, 200, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  QByteArray list = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";
  for (int i = 0; i < 3; ++i) {
    const QString name = QStringLiteral("work%1.jpg").arg(i);
    if (!ImageFiles::writeJpeg(picture, dir.filePath(name)).ok()) fail("no picture");
    list += name.toUtf8() + ";Work;Abstract;Ann;;10;5;\n";
  }
  QFile file(dir.filePath(QStringLiteral("three.csv")));
  if (!file.open(QIODevice::WriteOnly) || file.write(list) != list.size()) fail("no list");
  file.close();
  if (!journey::openBatchUpload() || !journey::importBatchList(file.fileName()) ||
      !journey::waitFor([] { return journey::window().Listbox_tags->RowCount() == 3; }))
    fail("the list was not imported");

  // Every file's storage takes half of it and then nothing more, for the
  // transfer's full idle time-out of a minute.
  setServiceTimeScale(1.0);
  fake.setFault(QStringLiteral("/storage/"), Fault::silence());
  MainMenuBar* bar = MainMenuBar::existing();
  steps.whenDue(
      [&fake] {
        for (const auto& r : fake.allRequests())
          if (r.method == QLatin1String("PUT")) return true;
        return false;
      },
      [bar] {
        if (!journey::queueClick(bar, bar->actionGeometry(bar->FileMenu->menuAction()).center()))
          fail("the File menu could not be clicked");
      });
  steps.whenDue([bar] { return bar->FileMenu->isVisible(); },
                [bar] {
                  QMenu* menu = bar->FileMenu;
                  if (!journey::queueClick(menu, menu->actionGeometry(bar->FileQuit).center()))
                    fail("Exit could not be clicked");
                  say("input " + QByteArray::number(now()));
                });
  if (!journey::clickDirectly("PushButton_processTags")) fail("Process List could not be clicked");
}

// File > Exit during a large import: early in a list of ten thousand
// pictures, or once it has read all but the last row of six hundred, whose
// file became a named pipe after its check. An import that waits on the pipe
// never ends, and the program with it.
//
// With the input the child tells how long the import took for the rows it
// has read: the pictures are read below the window's priority, so on a busy
// machine the ones being read at Exit take a while too. The program must end
// before the import could have read as many rows again, which an import
// going on to the end of its list takes fifty times over.
void exitDuringAnImport(journey::DueSteps& steps, bool pipe) {
  static QTemporaryDir dir;
  QImage picture(1600, 1200, QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x & 255, (x ^ y) & 255, y & 255));
  QByteArray list = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition\n";
  for (int i = 0; i < 10; ++i)
    if (!ImageFiles::writeJpeg(picture, dir.filePath(QStringLiteral("work%1.jpg").arg(i)), 90).ok())
      fail("no picture");
  const QString last = dir.filePath(QStringLiteral("last.jpg"));
  if (!ImageFiles::writeJpeg(picture, last, 90).ok()) fail("no picture");
  const int rows = pipe ? 600 : 10000;
  for (int i = 0; i < rows - 1; ++i)
    list += "work" + QByteArray::number(i % 10) + ".jpg;Work;Abstract;Ann;;10;5;\n";
  list += "last.jpg;Last;Abstract;Ann;;10;5;\n";
  QFile file(dir.filePath(QStringLiteral("turning.csv")));
  if (!file.open(QIODevice::WriteOnly) || file.write(list) != list.size()) fail("no list");
  file.close();
  if (!journey::openBatchUpload()) fail("no batch form");

  W_Main& w = journey::window();
  // The refusal, should the import end first, is answered as a person would.
  static journey::ModalAnswers boxes;
  boxes.enter();
  static bool turned = !pipe;
  // The bar's first count and when it was shown: the import's pace.
  static int firstCount = -1;
  static qint64 firstAt = -1;
  QObject::connect(w.ProgressBar_Batch, &QProgressBar::valueChanged, [](int value) {
    if (firstAt >= 0 || value <= 0) return;
    firstAt = now();
    firstCount = value;
  });
  if (pipe)
    QObject::connect(w.ProgressBar_Batch, &QProgressBar::valueChanged, [last](int value) {
      if (turned || value <= 0) return;
      turned = QFile::remove(last) && ::mkfifo(QFile::encodeName(last).constData(), 0600) == 0;
      if (!turned) fail("the file did not become a pipe");
    });
  // The bar's count at which Exit is chosen. With the pipe, the import then
  // stands at it or has ended; a box in the way is answered first, and the
  // menu opened again should the box have closed it.
  const int exitAt = pipe ? rows - 1 : 200;
  MainMenuBar* bar = MainMenuBar::existing();
  static QElapsedTimer lastTry;
  steps.whenDue(
      [&w, bar, exitAt] {
        if (!turned || QApplication::activeModalWidget()) return false;
        const bool counted = w.ProgressBar_Batch->isVisible() && w.ProgressBar_Batch->value() >= exitAt;
        if (!counted && !journey::enabled("PushButton_Import")) return false;
        if (bar->FileMenu->isVisible()) {
          QMenu* menu = bar->FileMenu;
          if (!journey::queueClick(menu, menu->actionGeometry(bar->FileQuit).center()))
            fail("Exit could not be clicked");
          const qint64 at = now();
          const int read = w.ProgressBar_Batch->value() - firstCount;
          say("input " + QByteArray::number(at) + " " +
              QByteArray::number(firstAt >= 0 && read > 0 ? at - firstAt : 0));
          return true;
        }
        if (!lastTry.isValid() || lastTry.elapsed() > 500) {
          lastTry.start();
          if (!journey::queueClick(bar, bar->actionGeometry(bar->FileMenu->menuAction()).center()))
            fail("the File menu could not be clicked");
        }
        return false;
      },
      [] {});
  if (!journey::importBatchList(file.fileName())) fail("Import could not be pressed");
}

int runChild(App& app, const QString& scenario) {
  FakeService fake;
  if (!journey::start(fake)) fail("the program did not start");
  journey::DueSteps steps;
  std::unique_ptr<journey::InputFromOutside> outside;
  QTimer::singleShot(0, &app, [&] {
    if (scenario == QLatin1String("close"))
      closeDuringATricklingSearch(fake, steps);
    else if (scenario == QLatin1String("close-blocking"))
      closeDuringAHeldBlockingRequest(fake, outside);
    else if (scenario == QLatin1String("exit"))
      exitDuringABatch(fake, steps);
    else if (scenario == QLatin1String("import"))
      exitDuringAnImport(steps, false);
    else if (scenario == QLatin1String("pipe"))
      exitDuringAnImport(steps, true);
    else
      fail("unknown case");
  });
  const int code = app.exec();
  say("ended " + QByteArray::number(now()));
  return code;
}

}  // namespace

void TestQuittingJourney::programEnds_data() {
  QTest::addColumn<QString>("scenario");
  QTest::newRow("window closed during a trickling search") << "close";
  QTest::newRow("File > Exit during a batch") << "exit";
  QTest::newRow("window closed during a held blocking request") << "close-blocking";
  QTest::newRow("File > Exit midway through a large import") << "import";
  QTest::newRow("File > Exit once an import meets a pipe") << "pipe";
}

void TestQuittingJourney::programEnds() {
  QFETCH(QString, scenario);
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("TESSIVO_SETTINGS"));  // the child names its own fake
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), scenario});
  QVERIFY(child.waitForStarted());

  // The input comes once the program is up and busy; an import tells with
  // it how long it took for the rows it has read.
  qint64 input = -1, pace = 0;
  QByteArray seen;
  QElapsedTimer waiting;
  waiting.start();
  while (input < 0 && waiting.elapsed() < 120000 && child.state() == QProcess::Running) {
    child.waitForReadyRead(100);
    seen += child.readAllStandardOutput();
    for (const QByteArray& line : seen.split('\n'))
      if (line.startsWith("input ")) {
        const QList<QByteArray> fields = line.split(' ');
        input = fields.value(1).toLongLong();
        pace = fields.value(2).toLongLong();
      }
  }
  QVERIFY2(input > 0, seen.constData());
  const qint64 loopLimit = qMax<qint64>(1000, pace);
  // The process is gone long before the work it left would have ended;
  // the bound leaves room for a checked build's own tear-down.
  const bool ended = child.waitForFinished(int(loopLimit + 5000));
  const qint64 endedAt = now();
  if (!ended) {
    child.kill();
    child.waitForFinished();
  }
  seen += child.readAllStandardOutput();
  const QByteArray errors = child.readAllStandardError();
  QVERIFY2(ended, qPrintable(QStringLiteral("still running %1 ms after the input").arg(endedAt - input)));
  QCOMPARE(child.exitStatus(), QProcess::NormalExit);
  QVERIFY2(child.exitCode() == 0, (seen + errors).constData());
  // The program itself was done within a second, or the import's pace on a
  // busy machine: its event loop returned.
  qint64 loopEnded = -1;
  for (const QByteArray& line : seen.split('\n'))
    if (line.startsWith("ended ")) loopEnded = line.mid(6).toLongLong();
  QVERIFY2(loopEnded > 0, seen.constData());
  QVERIFY2(loopEnded - input < loopLimit,
           qPrintable(QStringLiteral("the event loop ended %1 ms after the input (limit %2 ms)")
                          .arg(loopEnded - input)
                          .arg(loopLimit)));
}

int main(int argc, char** argv) {
  testenv::isolate();
  App app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  if (argc == 3 && qstrcmp(argv[1], "--child") == 0) return runChild(app, QString::fromLatin1(argv[2]));
  TestQuittingJourney tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}

#include "tst_quitting.moc"
