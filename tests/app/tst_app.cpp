/*
 * Drives the debug log, the handling of exceptions thrown in a slot, and the App start-up against
 * real files, pipes, links, a forked process and a lock file. The log tests put a known state at
 * the log's path, call App::debuglog and read the file back through testenv. The slots share one
 * process, one App and one PVXapp folder, so what one leaves behind is there for the next. The
 * start-up slots come last: a start refused because the lock is taken, a complete one, and one
 * whose window fails while it is built.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "app/App.h"
#include "app/DebugLog.h"
#include "mainwindow/W_Main.h"
#include "platform/Folders.h"
#include "support/TestEnv.h"

// Qt Test runs the slots in the order declared here, and a slot ending in _data supplies the rows
// of its namesake. The order matters at the end: failedWindowStillEndsStartUp deletes the window
// that completeStartBeginsTheLog leaves open.
class TestApp : public QObject {
  Q_OBJECT
 private slots:
  void logLineFormat_data();
  void logLineFormat();
  void logAppendsAndNeverCreatesFolder();
  void logFollowsTheFileAtItsPath();
  void logLineSurvivesAKill();
  void logLeavesPipesAndLinksAlone_data();
  void logLeavesPipesAndLinksAlone();
  void logEscapesControlCharacters_data();
  void logEscapesControlCharacters();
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
  // Hours, minutes and seconds carry no leading zero: 9, 5 and 7 give 9:5:7, not 09:05:07. The
  // line ends in CR LF.
  QTest::newRow("single digits") << QTime(9, 5, 7) << "PVX launched"
                                 << " 9:5:7 : PVX launched\r\n";
  QTest::newRow("midnight") << QTime(0, 0, 0) << "x"
                            << " 0:0:0 : x\r\n";
  QTest::newRow("two digits") << QTime(23, 59, 58) << "y"
                              << " 23:59:58 : y\r\n";
  QTest::newRow("empty text keeps the blank") << QTime(12, 0, 1) << ""
                                              << " 12:0:1 : \r\n";
  QTest::newRow("line break kept as is") << QTime(1, 2, 3) << "a\nb"
                                         << " 1:2:3 : a\nb\r\n";
}

// The date part is taken from shortDate, so the rows hold just what follows it, from the blank
// before the time to the line end.
void TestApp::logLineFormat() {
  QFETCH(QTime, time);
  QFETCH(QString, text);
  QFETCH(QString, suffix);
  const QDate day(2026, 12, 15);
  const QString line = DebugLogLine(QDateTime(day, time), text);
  QCOMPARE(line, shortDate(day) + suffix);
}

// Without its folder the log drops a line and must not create the folder to keep it. Once the
// folder is there, lines are appended in order.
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
  // Two entries, although the second text holds a line feed: a bare \n does not end an entry here.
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
  const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                          QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther;
  // A log made anew belongs to its owner alone: no permission bit for group or others may be set.
  QCOMPARE(QFile::permissions(debugLogPath()) & others, QFileDevice::Permissions());

  const QString other = folder + "/replacement.txt";
  QFile::remove(other);
  {
    QFile f(other);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Written with a date and time prefix like a logged line, so that logTexts gives back just
    // "kept" for it.
    f.write("01/01/2026 1:2:3 : kept\r\n");
  }
  // rename swaps the file at the log's path in one step. A log that went on writing to the file it
  // had open would leave its next line out of the replacement.
  QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(debugLogPath()).constData()) == 0);
  App::debuglog("into the replacement");
  QCOMPARE(testenv::logTexts(), (QStringList{"kept", "into the replacement"}));

  QDir(folder).removeRecursively();
  App::debuglog("lost");
  QVERIFY(!QFileInfo::exists(folder));
  QDir().mkpath(folder);
  App::debuglog("back");
  // The line logged while the folder was missing is gone for good; it is not held back and written
  // later.
  QCOMPARE(testenv::logTexts(), QStringList{"back"});
}

// Each line is in the file when the call returns: a process killed right
// after it logged loses nothing.
void TestApp::logLineSurvivesAKill() {
  QDir().mkpath(Folders::PVXapp());
  testenv::clearLog();
  App::debuglog("before the child");
  // The child reports through this pipe that its lines are logged, so the kill cannot come too
  // early.
  int ready[2];
  QCOMPARE(::pipe(ready), 0);
  const pid_t child = ::fork();
  QVERIFY(child >= 0);
  // The child must not return from this branch, or it would run the remaining tests a second time.
  // It leaves through _exit or waits to be killed, so no exit handler can flush anything for it.
  if (child == 0) {
    ::close(ready[0]);
    for (int i = 1; i <= 100; ++i) App::debuglog(QStringLiteral("child line %1").arg(i));
    const char logged = 'x';
    if (::write(ready[1], &logged, 1) != 1) ::_exit(1);
    // pause returns after a handled signal, hence the loop.
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char got = 0;
  // Blocks until the byte arrives. With the parent's write end closed, a child that dies early
  // makes this return 0 instead of hanging.
  const ssize_t n = ::read(ready[0], &got, 1);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  // The checks wait until the child is killed and reaped: a failing QCOMPARE returns at once and
  // would leave the child behind.
  QCOMPARE(n, ssize_t(1));
  QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const QStringList texts = testenv::logTexts();
  // One line from the parent and 100 from the child make 101.
  QCOMPARE(texts.size(), 101);
  QCOMPARE(texts.first(), QStringLiteral("before the child"));
  QCOMPARE(texts.last(), QStringLiteral("child line 100"));
}

// A pipe or a link at the log's path gets no line and is neither waited on
// nor removed; logging goes on once a file can be there again.
void TestApp::logLeavesPipesAndLinksAlone_data() {
  QTest::addColumn<QString>("kind");
  // A plain open for writing blocks on a pipe without a reader, so this row hangs if the log
  // waits.
  QTest::newRow("pipe nobody reads") << "pipe";
  // With a reader the pipe could be opened and written, so the line has to be held back because of
  // what kind of file it is.
  QTest::newRow("pipe with a reader") << "read pipe";
  QTest::newRow("link to another file") << "link";
}

void TestApp::logLeavesPipesAndLinksAlone() {
  QFETCH(QString, kind);
  QDir().mkpath(Folders::PVXapp());
  testenv::clearLog();
  // Logged first, so that the log has already been in use at this path when the pipe or link takes
  // its place.
  App::debuglog("into the old log");
  const QByteArray path = QFile::encodeName(debugLogPath());
  QTemporaryDir elsewhere;
  const QString target = elsewhere.path() + "/other.txt";
  {
    QFile f(target);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("someone else's\n");
  }
  // The name must be free: symlink and mkfifo both fail on an existing one.
  testenv::clearLog();
  int reader = -1;
  if (kind == "link") {
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), path.constData()), 0);
  } else {
    QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    // O_NONBLOCK lets the read end open without a writer and keeps the later read from waiting.
    if (kind == "read pipe") reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
  }
  // Runs on a failed check too, since those return early.
  const auto closeReader = qScopeGuard([&] {
    if (reader >= 0) ::close(reader);
  });

  App::debuglog("lost");
  App::debuglog("lost too");
  removeDebugLog();  // the start-up's fresh log

  struct stat st {};
  // lstat looks at the link itself; stat would follow it and report the target.
  QCOMPARE(::lstat(path.constData(), &st), 0);
  QVERIFY(kind == "link" ? S_ISLNK(st.st_mode) : S_ISFIFO(st.st_mode));
  if (reader >= 0) {
    char buffer[64];
    // 0 means no writer has the pipe open, -1 that one has but nothing was written. Either way no
    // line arrived.
    QVERIFY(::read(reader, buffer, sizeof buffer) <= 0);
  }
  QFile other(target);
  QVERIFY(other.open(QIODevice::ReadOnly));
  QCOMPARE(other.readAll(), QByteArray("someone else's\n"));

  QCOMPARE(::unlink(path.constData()), 0);
  App::debuglog("back");
  QCOMPARE(testenv::logTexts(), QStringList{"back"});
}

// Control characters reach the file escaped; line breaks and tabs as they are.
void TestApp::logEscapesControlCharacters_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("written");
  QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << "a\\x00b";
  // The escape is a backslash, x and two capital hex digits. Just the control character is
  // replaced: 0x1B becomes \x1B and the [2J after it stays.
  QTest::newRow("escape sequence") << "\x1b[2Jgone"
                                   << "\\x1B[2Jgone";
  QTest::newRow("bell and delete") << "\a\x7f"
                                   << "\\x07\\x7F";
  // U+0085 takes two bytes in UTF-8 but gives one escape, so the escaping goes by character, not
  // by byte.
  QTest::newRow("C1 control") << QString(QChar(0x85)) << "\\x85";
  QTest::newRow("line break and tab kept") << "a\nb\tc"
                                           << "a\nb\tc";
  QTest::newRow("other letters kept")
      << QStringLiteral("Zo\u00eb \u65e5") << QStringLiteral("Zo\u00eb \u65e5");
}

// Checks the escaping by itself first, then the bytes that App::debuglog puts in the file, which
// must be UTF-8.
void TestApp::logEscapesControlCharacters() {
  QFETCH(QString, text);
  QFETCH(QString, written);
  QCOMPARE(escapedLogText(text), written);
  QDir().mkpath(Folders::PVXapp());
  testenv::clearLog();
  App::debuglog(QStringLiteral("file ") + text);
  QFile f(debugLogPath());
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QString line = QString::fromUtf8(f.readAll());
  QVERIFY2(line.endsWith(QStringLiteral(" : file ") + written + QStringLiteral("\r\n")), qPrintable(line));
}

void TestApp::uncaughtExceptionIsLoggedAndSwallowed_data() {
  QTest::addColumn<QString>("message");
  QTest::newRow("message") << "boom";
  QTest::newRow("empty message") << "";
}

// The slot throws while the click is delivered. The test goes on only if the exception is caught
// on the way back to mouseClick, logged once per click and shown in no dialog.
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

// Holding the lock file at App::mutexPath stands for another running copy. Event_Open must then
// return false, quit once, clear BootFlag and keep no lock of its own.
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
  // A timeout of 0 tries once and does not wait.
  QVERIFY(other.tryLock(0));
  testenv::DialogScope dialogs;
  QVERIFY(!App::instance().Event_Open());
  // No service here: the start-up login fails, and the category step says so.
  QCOMPARE(dialogs->messages,
           (QStringList{"Incorrect User/Password combination",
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
  // Frees the lock for the next slot, whose start has to get it.
  other.unlock();
}

void TestApp::completeStartBeginsTheLog() {
  // Rooms exists but is empty: nothing is copied again.
  const QString rooms = Folders::PVXapp() + "/Rooms";
  QDir(rooms).removeRecursively();
  QDir().mkpath(rooms);
  // This line must be gone afterwards: a complete start resets the log, so its first line is "PVX
  // launched".
  App::debuglog("from an earlier run");
  testenv::DialogScope dialogs;
  QVERIFY(App::instance().Event_Open());
  QCOMPARE(dialogs->messages, QStringList{"Incorrect User/Password combination"});
  QVERIFY(QDir(rooms).isEmpty());
  const QStringList lines = testenv::logLines();
  QCOMPARE(lines.size(), 8);
  const QStringList starts = {" : PVX launched", " : PVX version ", " : Computername: ", " : OS :",
                              " : OS version: ", " : User: ",       " : RAM: ",          " : Processors: "};
  // The values after these labels depend on the machine, so just the labels are compared.
  for (int i = 0; i < starts.size(); ++i) QVERIFY2(lines[i].contains(starts[i]), qPrintable(lines[i]));
  QVERIFY(lines[0].endsWith(" : PVX launched"));
  QVERIFY(W_Main::existing() && W_Main::existing()->isVisible());
  QVERIFY(W_Main::existing()->TabPanel1->isEnabled());
  QVERIFY(App::instance().mMutex && App::instance().mMutex->isLocked());
  // Gives up the lock this start took, so that it is not still held when the next slot starts App
  // again.
  App::instance().mMutex.reset();
}

// An exception while the window is built must still end the start: false is returned, one quit is
// asked for, both flags are cleared and no window stays registered.
void TestApp::failedWindowStillEndsStartUp() {
  // With the window from the previous slot gone, Event_Open has to build a new one and so reaches
  // the hook below.
  delete W_Main::existing();
  App::instance().BootFlag = true;
  App::instance().splashFlag = true;
  // Throws when control number 3 is about to be built, so the failure comes in the middle of the
  // window's construction.
  W_Main::beforeBuildingControl = [](int number, const QString&) {
    if (number == 3) throw std::runtime_error("injected");
  };
  testenv::DialogScope dialogs;
  QVERIFY(!App::instance().Event_Open());
  // The hook is static and would otherwise hit any window built later.
  W_Main::beforeBuildingControl = nullptr;
  QCOMPARE(dialogs->quits, 1);
  QVERIFY(!App::instance().BootFlag);
  QVERIFY(!App::instance().splashFlag);
  QVERIFY(!W_Main::existing());
  QVERIFY(testenv::logLines().join('\n').contains("Unhandled exception caught:main window: injected"));
}

TESSIVO_TEST_MAIN(TestApp, App)
#include "tst_app.moc"
