#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "orders/window/NotesDialog.h"
#include "platform/Folders.h"
#include "support/PipeReleaser.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using servicewindow::logTexts;

// The start-up with named pipes where the preferences and the default
// address belong: a pipe holds whoever opens it until someone writes into
// it. The program starts as it does without the files, in its normal time.
class TestStartupFiles : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cleanupTestCase();
  void pipesAtThePerUserFilesStartAsMissing();

 private:
  fakeservice::FakeService m_fake;
};

void TestStartupFiles::initTestCase() {
  // No window yet: the start-up below makes it and reads the preferences.
  QVERIFY(servicewindow::start(m_fake));
}

void TestStartupFiles::cleanupTestCase() {
  m_fake.stop();
}

void TestStartupFiles::pipesAtThePerUserFilesStartAsMissing() {
  QVERIFY(QDir().mkpath(Folders::PVXapp()));
  const QString prefs = Folders::PVXapp() + QStringLiteral("/Prefs");
  const QString address = Window_Notes::defaultAddressPath();
  for (const QString& pipe : {prefs, address})
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  // A reader stuck on a pipe is let go now and then, so a fault fails here.
  PipeReleaser prefsReleaser(prefs);
  PipeReleaser addressReleaser(address);

  testenv::DialogScope dialogs;
  QElapsedTimer clock;
  clock.start();
  QVERIFY(App::instance().Event_Open());
  const qint64 took = clock.elapsed();
  W_Main& w = W_Main::instance();
  QVERIFY(w.isVisible());
  QCOMPARE(prefsReleaser.released(), 0);
  // Empty preferences: no user name, so the login refused.
  QCOMPARE(w.TextField_username->text(), QString());
  QVERIFY(!App::instance().logSuccess);
  QVERIFY(!App::instance().BootFlag);

  testenv::clearLog();
  Window_Notes& notes = Window_Notes::instance();
  QCOMPARE(addressReleaser.released(), 0);
  QCOMPARE(notes.TextField_ShipName->text(), QString());
  QCOMPARE(logTexts(), QStringList{"DefaultAddress is not a file: read as missing"});
  notes.PushButton_Cancel_Action();
  // The pipes stay: nothing wrote over them.
  for (const QString& pipe : {prefs, address}) {
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
  }
  qInfo("start-up took %lld ms", took);
}

TESSIVO_TEST_MAIN(TestStartupFiles, App)
#include "tst_startup_files.moc"
