#include <QCoreApplication>
#include <QTest>

#include "platform/PressGuard.h"
#include "support/TestEnv.h"

// The one press a button's work takes.
class TestPressGuard : public QObject {
  Q_OBJECT
 private slots:
  void accepts_data() {
    QTest::addColumn<bool>("running");
    QTest::addColumn<qint64>("sinceLastPress");
    QTest::addColumn<bool>("accepted");
    // clang-format off
    QTest::newRow("first press")                    << false << qint64(-1)  << true;
    QTest::newRow("second click of a double click") << false << qint64(86)  << false;
    QTest::newRow("at the interval")                << false << qint64(400) << true;
    QTest::newRow("long after")                     << false << qint64(5000) << true;
    QTest::newRow("work still running")             << true  << qint64(5000) << false;
    QTest::newRow("running, first press")           << true  << qint64(-1)  << false;
    // clang-format on
  }
  void accepts() {
    QFETCH(bool, running);
    QFETCH(qint64, sinceLastPress);
    QTEST(pressguard::accepts(running, sinceLastPress, 400), "accepted");
  }

  void guardRunsUntilDone() {
    pressguard::Guard g;
    QVERIFY(g.take());
    QVERIFY(g.running());
    QVERIFY(!g.take());
    g.done();
    QVERIFY(!g.running());
    QVERIFY(g.take());
  }
};

TESSIVO_TEST_MAIN(TestPressGuard, QCoreApplication)
#include "tst_pressguard.moc"
