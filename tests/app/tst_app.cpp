#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/App.h"
#include "app/DebugLog.h"
#include "mainwindow/W_Main.h"
#include "platform/Folders.h"
#include "support/TestEnv.h"

class TestApp : public QObject {
  Q_OBJECT
private slots:
  void logLineFormat_data();
  void logLineFormat();
  void logAppendsAndNeverCreatesFolder();
  void logFollowsTheFileAtItsPath();
  void logLinesDoNotWaitForTheFile();
  void uncaughtExceptionIsLoggedAndSwallowed_data();
  void uncaughtExceptionIsLoggedAndSwallowed();
  void versions();
  void secondCopyShowsMessageAndQuits();
  void completeStartBeginsTheLog();
  void failedWindowStillEndsStartUp();

private:
  QString m_shipped;
};

void TestApp::logLineFormat_data() {
  QTest::addColumn<QTime>("time");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("suffix");
  QTest::newRow("single digits") << QTime(9, 5, 7) << "PVX launched" << " 9:5:7 : PVX launched\r\n";
  QTest::newRow("midnight") << QTime(0, 0, 0) << "x" << " 0:0:0 : x\r\n";
  QTest::newRow("two digits") << QTime(23, 59, 58) << "y" << " 23:59:58 : y\r\n";
  QTest::newRow("empty text keeps the blank") << QTime(12, 0, 1) << "" << " 12:0:1 : \r\n";
  QTest::newRow("line break kept as is") << QTime(1, 2, 3) << "a\nb" << " 1:2:3 : a\nb\r\n";
}

void TestApp::logLineFormat() {
  QFETCH(QTime, time);
  QFETCH(QString, text);
  QFETCH(QString, suffix);
  const QDate day(2026, 12, 15);
  const QString line = DebugLogLine(QDateTime(day, time), text);
  QCOMPARE(line, shortDate(day) + suffix);
}

void TestApp::logAppendsAndNeverCreatesFolder() {
  const QString folder = Folders::PVXapp();
  QDir(folder).removeRecursively();
  App::debuglog("lost");
  QVERIFY(!QFileInfo::exists(folder));
  QVERIFY(!QFileInfo::exists(debugLogPath()));

  QDir().mkpath(folder);
  App::debuglog("one");
  App::debuglog("two\nlines");
  const QStringList lines = testenv::logLines();
  QCOMPARE(lines.size(), 2);
  QVERIFY(lines[0].endsWith(" : one"));
  QVERIFY(lines[1].endsWith(" : two\nlines"));  // the second line has no prefix
}

// The log stays open between lines; a log removed, replaced or left without
// its folder meanwhile is noticed at the next line.
void TestApp::logFollowsTheFileAtItsPath() {
  const QString folder = Folders::PVXapp();
  QDir().mkpath(folder);
  testenv::clearLog();
  App::debuglog("first");
  testenv::clearLog();
  App::debuglog("after removal");
  QCOMPARE(testenv::logTexts(), QStringList{"after removal"});
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
  QCOMPARE(QFile::permissions(debugLogPath()) & others, QFileDevice::Permissions());

  const QString other = folder + "/replacement.txt";
  QFile::remove(other);
  {
    QFile f(other);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("01/01/2026 1:2:3 : kept\r\n");
  }
  QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(debugLogPath()).constData()) == 0);
  App::debuglog("into the replacement");
  QCOMPARE(testenv::logTexts(), (QStringList{"kept", "into the replacement"}));

  QDir(folder).removeRecursively();
  App::debuglog("lost");
  QVERIFY(!QFileInfo::exists(folder));
  QDir().mkpath(folder);
  App::debuglog("back");
  QCOMPARE(testenv::logTexts(), QStringList{"back"});
}

void TestApp::logLinesDoNotWaitForTheFile() {
  // A pipe that nobody reads yet holds every write, as a busy disk can.
  QDir().mkpath(Folders::PVXapp());
  testenv::clearLog();
  const QByteArray pipePath = QFile::encodeName(debugLogPath());
  QCOMPARE(::mkfifo(pipePath.constData(), 0600), 0);
  const QStringList texts{"first", "second", "third"};
  QStringList received;
  std::atomic_bool logged{false};
  std::atomic_bool flushed{false};
  std::atomic_bool readerWaitedForLogging{false};
  std::atomic_bool flushedWhileUnread{false};
  // Ten seconds: far past the moment a log call returns, and a bound on the
  // wait when a call blocks on the pipe, so the test fails instead of hanging.
  auto waitUntil = [](const std::atomic_bool& flag) {
    for (int i = 0; i < 10000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag.load();
  };
  std::thread reader([&] {
    // The pipe gets a reader only once the log calls returned.
    readerWaitedForLogging = waitUntil(logged);
    // Held open for reading and writing, the pipe never loses a line
    // between two of the log's openings.
    const int fd = ::open(pipePath.constData(), O_RDWR);
    if (fd < 0) return;
    // Nothing is read before the flush returned: what the flush waited for is
    // in the pipe then.
    flushedWhileUnread = waitUntil(flushed);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    QByteArray all;
    char buffer[256];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      all.append(buffer, n);
    }
    ::close(fd);
    for (const QByteArray& line : all.split('\n'))
      if (!line.isEmpty()) received << QString::fromUtf8(line).trimmed().section(QStringLiteral(" : "), 1);
  });
  for (const QString& text : texts) App::debuglog(text);
  logged = true;
  flushDebugLog();
  flushed = true;
  reader.join();
  QFile::remove(debugLogPath());
  QVERIFY2(readerWaitedForLogging, "a log call waited for the file");
  QVERIFY(flushedWhileUnread);
  QCOMPARE(received, texts);
}

void TestApp::uncaughtExceptionIsLoggedAndSwallowed_data() {
  QTest::addColumn<QString>("message");
  QTest::newRow("message") << "boom";
  QTest::newRow("empty message") << "";
}

void TestApp::uncaughtExceptionIsLoggedAndSwallowed() {
  QFETCH(QString, message);
  QDir().mkpath(Folders::PVXapp());
  testenv::clearLog();
  testenv::DialogScope dialogs;
  QPushButton button;
  int clicks = 0;
  connect(&button, &QPushButton::clicked, [&] {
    ++clicks;
    throw std::runtime_error(message.toStdString());
  });
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);  // the window stays usable
  QCOMPARE(clicks, 2);
  const QStringList lines = testenv::logLines();
  QCOMPARE(lines.size(), 2);
  QVERIFY2(lines[0].endsWith(" : Unhandled exception caught:" + message), qPrintable(lines[0]));
  QVERIFY(dialogs->messages.isEmpty());
}

void TestApp::versions() {
  QCOMPARE(App::ShortVersion(), QString("1.0.31"));
  QCOMPARE(App::Version(), QString("1.0.31"));
  QVERIFY(App::LongVersion().contains("1.0.31"));
}

void TestApp::secondCopyShowsMessageAndQuits() {
  // A shipped Rooms folder of our own, and no PVXapp yet: the first run.
  static QTemporaryDir resources;
  QDir(resources.path()).mkpath("Rooms");
  for (const char* name : {"Lounge 400.jpg", "Hall 520.jpg"}) {
    QFile f(resources.path() + "/Rooms/" + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("jpeg");
  }
  Folders::setResourcesOverride(resources.path());
  QDir(Folders::PVXapp()).removeRecursively();

  QLockFile other(App::mutexPath());
  QVERIFY(other.tryLock(0));
  testenv::DialogScope dialogs;
  QVERIFY(!App::instance().Event_Open());
  // No service here: the start-up login fails, and the category step says so.
  QCOMPARE(dialogs->messages, (QStringList{"Incorrect User/Password combination",
                                           "You cannot have more than one copy of PVX running on one computer!"}));
  QCOMPARE(dialogs->quits, 1);
  QVERIFY(!App::instance().BootFlag);
  QVERIFY(!App::instance().mMutex);
  // The running copy's log is not reset: this copy's lines are appended.
  const QStringList lines = testenv::logLines();
  QVERIFY(!lines.isEmpty());
  QVERIFY(lines[0].contains("Showing splash @"));
  QVERIFY(!lines.join('\n').contains("PVX launched"));
  // First run: the starter rooms were copied.
  QVERIFY(QFileInfo::exists(Folders::PVXapp() + "/Rooms/Lounge 400.jpg"));
  QVERIFY(QFileInfo::exists(Folders::PVXapp() + "/Rooms/Hall 520.jpg"));
  other.unlock();
}

void TestApp::completeStartBeginsTheLog() {
  // Rooms exists but is empty: nothing is copied again.
  const QString rooms = Folders::PVXapp() + "/Rooms";
  QDir(rooms).removeRecursively();
  QDir().mkpath(rooms);
  App::debuglog("from an earlier run");
  testenv::DialogScope dialogs;
  QVERIFY(App::instance().Event_Open());
  QCOMPARE(dialogs->messages, QStringList{"Incorrect User/Password combination"});
  QVERIFY(QDir(rooms).isEmpty());
  const QStringList lines = testenv::logLines();
  QCOMPARE(lines.size(), 8);
  const QStringList starts = {" : PVX launched", " : PVX version ", " : Computername: ", " : OS :",
                              " : OS version: ", " : User: ", " : RAM: ", " : Processors: "};
  for (int i = 0; i < starts.size(); ++i)
    QVERIFY2(lines[i].contains(starts[i]), qPrintable(lines[i]));
  QVERIFY(lines[0].endsWith(" : PVX launched"));
  QVERIFY(W_Main::existing() && W_Main::existing()->isVisible());
  QVERIFY(W_Main::existing()->TabPanel1->isEnabled());
  QVERIFY(App::instance().mMutex && App::instance().mMutex->isLocked());
  App::instance().mMutex.reset();
}

void TestApp::failedWindowStillEndsStartUp() {
  delete W_Main::existing();
  App::instance().BootFlag = true;
  App::instance().splashFlag = true;
  W_Main::beforeBuildingControl = [](int number, const QString&) {
    if (number == 3) throw std::runtime_error("injected");
  };
  testenv::DialogScope dialogs;
  QVERIFY(!App::instance().Event_Open());
  W_Main::beforeBuildingControl = nullptr;
  QCOMPARE(dialogs->quits, 1);
  QVERIFY(!App::instance().BootFlag);
  QVERIFY(!App::instance().splashFlag);
  QVERIFY(!W_Main::existing());
  QVERIFY(testenv::logLines().join('\n').contains("Unhandled exception caught:main window: injected"));
}

TESSIVO_TEST_MAIN(TestApp, App)
#include "tst_app.moc"
