#include <QTest>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "platform/CurlOnDemand.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using servicewindow::logTexts;

// A start without libcurl: the person is told that the program's network
// library is missing (not that the computer is offline), and the log says
// why it could not be loaded.
class TestNetworkLibrary : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // Before the first exchange of this program.
    curlondemand::setLibraryOverride(QStringLiteral("/nonexistent/libcurl-missing.so.4"));
    QVERIFY(servicewindow::start(m_fake));
  }

  void missingLibraryIsNamed() {
    testenv::clearLog();
    testenv::DialogScope dialogs;
    QVERIFY(!App::instance().Event_Open());
    QCOMPARE(dialogs->messages,
             QStringList{QStringLiteral(
                 "The program's network library (libcurl) is missing. This application will now quit")});
    QCOMPARE(dialogs->quits, 1);
    QVERIFY(W_Main::existing() && !W_Main::existing()->isVisible());
    QVERIFY(m_fake.requests(FakeService::probePath()).isEmpty());
    const QString logged = logTexts().join(QLatin1Char('\n'));
    QVERIFY2(logged.contains(QStringLiteral("PVXError: libcurl cannot be loaded: ")), qPrintable(logged));
    QVERIFY2(logged.contains(QStringLiteral("libcurl-missing.so.4")), qPrintable(logged));
  }

  void cleanupTestCase() { m_fake.stop(); }

 private:
  FakeService m_fake;
};

TESSIVO_TEST_MAIN(TestNetworkLibrary, App)
#include "tst_network_library.moc"
