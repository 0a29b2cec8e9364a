/*
 * Checks the conversion between print sizes and the text of their fields: number() parses typed
 * text, and fill() formats millimetres and reads the result back. Qt Test runs each slot once per
 * row of the _data slot named after it.
 */
#include <QtTest>

#include "printing/PrintFields.h"
#include "support/TestEnv.h"

class PrintFieldsTest : public QObject {
  Q_OBJECT
 private slots:
  void number_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("whole") << "60" << 60.0;
    QTest::newRow("point") << "60.9" << 60.9;
    QTest::newRow("decimal comma") << "2,5" << 2.5;
    QTest::newRow("unit after") << "120cm" << 120.0;
    QTest::newRow("blank first") << "  45.5" << 45.5;
    // A comma counts as the decimal sign only when no point came before it; here it ends the
    // number at 1.5.
    QTest::newRow("grouping comma after a point") << "1.5,2" << 1.5;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("text") << "abc" << 0.0;
    QTest::newRow("negative") << "-3" << -3.0;
    // Overflows a double, and the expected result is 0, not infinity.
    QTest::newRow("too large") << "1e999" << 0.0;
  }
  void number() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(printfields::number(text), value);
  }

  void fill_data() {
    QTest::addColumn<double>("mm");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("text");
    QTest::newRow("455 mm") << 455.0 << true << "45.5";
    QTest::newRow("303 mm") << 303.0 << true << "30.3";
    QTest::newRow("8 mm") << 8.0 << true << ".8";
    QTest::newRow("inches") << 609.6 << false << "24.000";
  }
  void fill() {
    QFETCH(double, mm);
    QFETCH(bool, metric);
    QFETCH(QString, text);
    QCOMPARE(printfields::fromMillimetres(mm, metric), text);
    // The round trip must return the size in the field's own unit: 455 mm gives 45.5, and 609.6 mm
    // gives 24.
    QCOMPARE(printfields::read(text, QString()).width, metric ? mm / 10 : mm / 25.4);
  }
};

TESSIVO_TEST_MAIN(PrintFieldsTest, QCoreApplication)
#include "tst_printfields.moc"
