#include <QCoreApplication>
#include <QTest>

#include "platform/PressGuard.h"
#include "support/TestEnv.h"

// The second press of a double click counts for nothing, by the presses' own times.
class TestPressGuard : public QObject {
  Q_OBJECT
 private slots:
  void accepts_data() {
    QTest::addColumn<qint64>("sinceLastPress");
    QTest::addColumn<bool>("accepted");
    // clang-format off
    QTest::newRow("first press")                    << qint64(-1)   << true;
    QTest::newRow("second click of a double click") << qint64(86)   << false;
    QTest::newRow("just inside the interval")       << qint64(399)  << false;
    QTest::newRow("at the interval")                << qint64(400)  << true;
    QTest::newRow("long after")                     << qint64(5000) << true;
    // clang-format on
  }
  void accepts() {
    QFETCH(qint64, sinceLastPress);
    QTEST(pressguard::accepts(sinceLastPress, 400), "accepted");
  }
};

TESSIVO_TEST_MAIN(TestPressGuard, QCoreApplication)
#include "tst_pressguard.moc"
