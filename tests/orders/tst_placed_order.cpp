/*
 * Checks the two things shown after an order is placed: which text the closing box uses for an
 * order or a proof, and what the finished certificate contains. The certificate test fills in the
 * order as taken, passes the job number and the day's date to finished(), and expects only those
 * two to be added.
 */
#include <QCoreApplication>
#include <QTest>

#include "orders/PlacedOrder.h"
#include "support/TestEnv.h"

// What a placed order's certificate and closing box are made of: the order
// as it was taken before its wait, the job the answer named and the moment.
class TestPlacedOrder : public QObject {
  Q_OBJECT
 private slots:
  void closingBox_data() {
    QTest::addColumn<bool>("proof");
    QTest::addColumn<QString>("key");
    QTest::newRow("order") << false << "Strings.PVXorderPlaced";
    QTest::newRow("proof") << true << "Strings.PVXproofPlaced";
  }
  void closingBox() {
    QFETCH(bool, proof);
    QTEST(placedorder::placedTextKey(proof), "key");
  }

  void certificate_data() {
    QTest::addColumn<bool>("printDate");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("dateLine");
    QTest::newRow("dated") << true << "J1001"
                           << "18 December 2026";
    // The same date is passed in every row, so this one shows that printDate decides whether it is
    // used.
    QTest::newRow("undated") << false << "J1002" << certificate::undatedLine();
    // An answer without a job number still gives a dated certificate, with the job left empty.
    QTest::newRow("no job named") << true << ""
                                  << "18 December 2026";
  }
  void certificate() {
    QFETCH(bool, printDate);
    QFETCH(QString, job);
    placedorder::Taken taken;
    taken.printDate = printDate;
    taken.certificate.proof = false;
    taken.certificate.artworkTitle = QStringLiteral("Harbour at Dawn");
    taken.certificate.widthText = QStringLiteral("50.8");
    taken.certificate.heightText = QStringLiteral("33.9");
    taken.certificate.paperType = QStringLiteral("Fine Art Paper 310g");
    const certificate::Content c = placedorder::finished(taken, job, QStringLiteral("18 December 2026"));
    QCOMPARE(c.latestJob, job);
    QTEST(c.dateText, "dateLine");
    // The rest is the order's as taken.
    QCOMPARE(c.proof, false);
    QCOMPARE(c.artworkTitle, QStringLiteral("Harbour at Dawn"));
    QCOMPARE(c.widthText, QStringLiteral("50.8"));
    QCOMPARE(c.heightText, QStringLiteral("33.9"));
    QCOMPARE(c.paperType, QStringLiteral("Fine Art Paper 310g"));
  }
};

TESSIVO_TEST_MAIN(TestPlacedOrder, QCoreApplication)
#include "tst_placed_order.moc"
