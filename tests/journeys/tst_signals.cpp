#include <signal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <thread>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "support/ChildRun.h"
#include "support/Journey.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;

// Ending the program with a signal, as a desktop's shutdown or kill does:
// two favourites added, then SIGTERM, SIGINT or SIGHUP. The program ends
// within a second as closing its window ends it: the next start shows the
// favourites, and the single-instance lock is gone.
//
// Each run is this program again as a child, started as for a person; both
// runs of a case share one per-user data folder. The child tells the moment
// it is ready and the moment its event loop returned (the system's
// monotonic clock, shared by both processes).
class TestSignalsJourney : public QObject {
  Q_OBJECT
 private slots:
  void signalEndsLikeClosingTheWindow_data();
  void signalEndsLikeClosingTheWindow();
  void secondSignalEndsAtOnce();
};

namespace {

using childrun::fail;
using childrun::now;
using childrun::say;

// Two search results added to the default list with "+".
void addTwoFavourites() {
  if (!journey::clickDirectly("PushButton_Search")) fail("Search could not be clicked");
  if (!journey::waitFor([] { return journey::shown("piDogSimpleList"); }) || !journey::listSettled())
    fail("no search result");
  for (int card : {1, 3}) {
    const int before = journey::window().Favorites.at(0, 1).count(QLatin1Char(','));
    if (journey::clickCardDirectly(card).isEmpty()) fail("the card could not be clicked");
    if (!journey::waitFor([] { return journey::enabled("PushButton_AddFav"); })) fail("+ stayed disabled");
    if (!journey::clickDirectly("PushButton_AddFav")) fail("+ could not be clicked");
    if (!journey::waitFor(
            [before] { return journey::window().Favorites.at(0, 1).count(QLatin1Char(',')) == before + 1; }))
      fail("the favourite was not added");
  }
}

int runChild(App& app, const QString& run) {
  FakeService fake;
  journey::Setup setup;
  setup.writePrefs = run != QLatin1String("next");  // the next run reads what the first left
  if (!journey::start(fake, setup)) fail("the program did not start");
  QTimer::singleShot(0, &app, [run] {
    if (run == QLatin1String("stuck")) {
      // A handler that never returns to the event loop: the first signal
      // cannot end the program as closing its window does.
      say("ready " + QByteArray::number(now()));
      for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (run == QLatin1String("first")) addTwoFavourites();
    say("lock " + QFile::encodeName(App::mutexPath()));
    say("shows " + journey::shownText(QStringLiteral("PushButton_ShowFavs")).toUtf8());
    say("keys " + journey::window().Favorites.at(0, 1).toUtf8());
    say("ready " + QByteArray::number(now()));
    if (run != QLatin1String("first")) QCoreApplication::quit();
  });
  const int code = app.exec();
  say("ended " + QByteArray::number(now()));
  return code;
}

struct Child {
  QProcess process;
  QByteArray seen;
  QString value(const char* key) const {
    const QByteArray prefix = QByteArray(key) + ' ';
    for (const QByteArray& line : seen.split('\n'))
      if (line.startsWith(prefix)) return QString::fromUtf8(line.mid(prefix.size()));
    return {};
  }
  bool start(const QString& run, const QString& data) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TESSIVO_SETTINGS"));  // the child names its own fake
    env.insert(QStringLiteral("TESSIVO_SIGNALS_DATA"), data);
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), run});
    if (!process.waitForStarted()) return false;
    QElapsedTimer waiting;
    waiting.start();
    while (value("ready").isEmpty() && waiting.elapsed() < 120000 && process.state() == QProcess::Running) {
      process.waitForReadyRead(100);
      seen += process.readAllStandardOutput();
    }
    return !value("ready").isEmpty();
  }
  bool finish(int withinMs) {
    const bool ended = process.waitForFinished(withinMs);
    if (!ended) {
      process.kill();
      process.waitForFinished();
    }
    seen += process.readAllStandardOutput();
    return ended;
  }
};

}  // namespace

void TestSignalsJourney::signalEndsLikeClosingTheWindow_data() {
  QTest::addColumn<int>("signal");
  QTest::newRow("SIGTERM") << int(SIGTERM);
  QTest::newRow("SIGINT") << int(SIGINT);
  QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestSignalsJourney::signalEndsLikeClosingTheWindow() {
  QFETCH(int, signal);
  QTemporaryDir data;
  QVERIFY(data.isValid());

  Child first;
  QVERIFY2(first.start(QStringLiteral("first"), data.path()), first.seen.constData());
  QCOMPARE(first.value("shows"), QStringLiteral("Show (2 Items)"));
  const QString keys = first.value("keys");
  const QString lock = first.value("lock");
  QVERIFY(QFile::exists(lock));
  const qint64 sent = now();
  QCOMPARE(::kill(pid_t(first.process.processId()), signal), 0);
  // The bound leaves room for a checked build's own tear-down.
  QVERIFY2(first.finish(10000), first.seen.constData());
  QCOMPARE(first.process.exitStatus(), QProcess::NormalExit);
  QVERIFY2(first.process.exitCode() == 0, (first.seen + first.process.readAllStandardError()).constData());
  const qint64 loopEnded = first.value("ended").toLongLong();
  QVERIFY2(loopEnded > 0, first.seen.constData());
  QVERIFY2(loopEnded - sent < 1000,
           qPrintable(QStringLiteral("ended %1 ms after the signal").arg(loopEnded - sent)));
  QVERIFY(!QFile::exists(lock));

  Child next;
  QVERIFY2(next.start(QStringLiteral("next"), data.path()), next.seen.constData());
  QVERIFY(next.finish(30000));
  QCOMPARE(next.value("shows"), QStringLiteral("Show (2 Items)"));
  QCOMPARE(next.value("keys"), keys);
}

void TestSignalsJourney::secondSignalEndsAtOnce() {
  QTemporaryDir data;
  Child stuck;
  QVERIFY2(stuck.start(QStringLiteral("stuck"), data.path()), stuck.seen.constData());
  const pid_t pid = pid_t(stuck.process.processId());
  QCOMPARE(::kill(pid, SIGTERM), 0);
  // Taken, and waiting for the event loop.
  QVERIFY(!stuck.process.waitForFinished(500));
  QCOMPARE(::kill(pid, SIGTERM), 0);
  QVERIFY(stuck.finish(5000));
  QCOMPARE(stuck.process.exitStatus(), QProcess::CrashExit);
  QVERIFY(stuck.value("ended").isEmpty());
}

int main(int argc, char** argv) {
  testenv::isolate();
  const bool child = argc == 3 && qstrcmp(argv[1], "--child") == 0;
  // Both runs of a case keep their per-user files in the parent's folder.
  if (child) qputenv("XDG_DATA_HOME", qgetenv("TESSIVO_SIGNALS_DATA"));
  App app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  if (child) return runChild(app, QString::fromLatin1(argv[2]));
  TestSignalsJourney tc;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&tc, argc, argv);
}

#include "tst_signals.moc"
