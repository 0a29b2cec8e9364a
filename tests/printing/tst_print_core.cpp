/*
 * Pins the numbers and texts that the print configuration's plain functions return, without a
 * window or a service. Typed texts go through printfields into numbers, sizelimits turns a
 * PrintState into a limit and a cut, and sizecheck gives the verdict on the same state. Most size
 * tests build that state with print(); two of them feed the texts of a cut back into a new state
 * and check it again, because the program's own output must pass. The tests share constants only,
 * so they do not depend on their order.
 */
#include <QtTest>
#include <cmath>

#include "printing/Calculator.h"
#include "printing/CanvasEdge.h"
#include "printing/PrintFields.h"
#include "printing/Quality.h"
#include "printing/SizeCheck.h"
#include "printing/SizeLimits.h"
#include "printing/Units.h"
#include "support/TestEnv.h"

// Qt needs these declarations to carry the types in the columns of a data table and hand them back
// through QFETCH. They have to stand outside any namespace and before the first use of the types
// as columns.
Q_DECLARE_METATYPE(sizecheck::Reason)
Q_DECLARE_METATYPE(sizecheck::Button)
Q_DECLARE_METATYPE(canvasedge::Verdict)
Q_DECLARE_METATYPE(PrintState)

namespace {
// A print of a picture px wide and high; media "" means none chosen.
PrintState print(QSize picture, bool metric, const QString& width, const QString& height,
                 const QString& edge = QString(), const QString& mediaMm = QString(),
                 const QString& mediaName = QStringLiteral("Fine Art Paper"),
                 const QString& maxPrint = "400") {
  PrintState s;
  s.picture = picture;
  // The pixel width starts out equal to the picture's, but tests overwrite it to set the
  // resolution. The orientation stays with s.picture, so a portrait given 100000 pixels of width
  // is still judged as a portrait.
  s.pvxpixW = picture.width();
  s.pvxpixH = picture.height();
  s.Metric = metric;
  s.widthText = width;
  s.heightText = height;
  s.edgeText = edge;
  s.MaxPrintSize = maxPrint;
  s.panelVisible = true;
  // The test is isNull(), not isEmpty(): a default QString leaves the medium unset, while a text
  // such as "0" selects row 0 with that width. The row "medium of width 0" depends on this
  // difference.
  if (!mediaMm.isNull()) {
    s.mediaIndex = 0;
    s.mediaName = mediaName;
    s.mediaMaxWidthMm = mediaMm;
  }
  return s;
}
// The shapes 3:4, 3:2 and 1:1 decide which side is cut and give the expected other side: a
// landscape cut to 93.4 high becomes 93.4 × 1.5 = 140.1 wide.
const QSize kPortrait(3000, 4000), kLandscape(6000, 4000), kSquare(1000, 1000);
}  // namespace

// The print configuration's plain functions: units, limits, cuts, the size
// verdict, quality, edges, and the hidden calculator.
class PrintCoreTest : public QObject {
  Q_OBJECT
 private slots:
  // Row 1 is inches and row 0 is centimetres. The inch slider counts hundredths, so 50 becomes
  // 5000, which reads as 50.00 inches: the number is kept and not converted to the same length.
  void unitsChange_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("after");
    QTest::newRow("to inches keeps the number") << 1 << 50 << false << "inch" << 16000 << 5000;
    QTest::newRow("to inches 120") << 1 << 120 << false << "inch" << 16000 << 12000;
    // 400 × 100 = 40000 lies beyond the slider's end and is held at 16000.
    QTest::newRow("to inches at most 160.00") << 1 << 400 << false << "inch" << 16000 << 16000;
    QTest::newRow("to cm from hundredths") << 0 << 5000 << true << "cm" << 400 << 50;
    QTest::newRow("to cm 16000") << 0 << 16000 << true << "cm" << 400 << 160;
    // 1234 hundredths are 12.34, and the fraction is dropped because the centimetre slider moves
    // in whole steps.
    QTest::newRow("to cm 1234 cut") << 0 << 1234 << true << "cm" << 400 << 12;
    QTest::newRow("to cm 350 stays") << 0 << 350 << true << "cm" << 400 << 350;
    // Going to centimetres, 350 fits under the maximum of 400 and is left as it is. 450 does not
    // fit and is taken as hundredths: 4 after the cut, then raised to the minimum of 5.
    QTest::newRow("to cm 450 clamped to the minimum") << 0 << 450 << true << "cm" << 400 << 5;
  }
  void unitsChange() {
    QFETCH(int, row);
    QFETCH(int, before);
    const std::optional<units::Change> c = units::change(row, before);
    // The change is an optional, so it must hold a value before the lines below dereference it.
    QVERIFY(c);
    QTEST(c->metric, "metric");
    QTEST(c->unitLabel, "label");
    QTEST(c->sliderMaximum, "maximum");
    QTEST(c->sliderValue, "after");
  }
  // Row -1 means that nothing is selected; the result is then empty instead of falling back to one
  // of the units.
  void unitsNoRow() { QVERIFY(!units::change(-1, 50)); }

  // The texts the size fields get and the slider value of a typed width.
  void fieldTexts_data() {
    // Centimetres get one decimal and inches three, both rounded. The zero before the point is
    // left out, so 0.75 cm reads ".8" and 0 reads ".0".
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("text");
    QTest::newRow("cm") << 40.0 << true << "40.0";
    QTest::newRow("cm rounded") << 36.6666 << true << "36.7";
    QTest::newRow("cm below 1") << 0.75 << true << ".8";
    QTest::newRow("inch") << 16.0 << false << "16.000";
    QTest::newRow("inch thirds") << 9.84252 << false << "9.843";
    QTest::newRow("inch below 1") << 0.5 << false << ".500";
    QTest::newRow("zero cm") << 0.0 << true << ".0";
    QTest::newRow("large, no grouping") << 12345.0 << true << "12345.0";
  }
  void fieldTexts() {
    QFETCH(double, value);
    QFETCH(bool, metric);
    QTEST(units::sizeText(value, metric), "text");
  }

  void slider_data() {
    // The slider stands for whole centimetres or hundredths of an inch, and finer digits are cut,
    // not rounded. The last column is the text made from the slider value, so 55.5 cm comes back
    // as "55.0".
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<int>("slider");
    QTest::addColumn<QString>("widthBack");
    QTest::newRow("60 cm") << "60" << true << 60 << "60.0";
    QTest::newRow("55.5 cm cut") << "55.5" << true << 55 << "55.0";
    QTest::newRow("24 inch") << "24" << false << 2400 << "24.000";
    // As doubles, 16.4 × 100 gives slightly less than 1640, and a plain cut would make it 1639.
    // The conversion has to allow for that error and still drop the real thousandth of 12.345 in
    // the next row.
    QTest::newRow("16.4 inch exact hundredths") << "16.4" << false << 1640 << "16.400";
    QTest::newRow("12.345 inch drops the thousandth") << "12.345" << false << 1234 << "12.340";
    QTest::newRow("45,5 cm with a comma") << "45,5" << true << 45 << "45.0";
    QTest::newRow("empty") << "" << true << 0 << ".0";
  }
  void slider() {
    QFETCH(QString, typed);
    QFETCH(bool, metric);
    QFETCH(int, slider);
    QCOMPARE(units::sliderValueForWidth(printfields::number(typed), metric), slider);
    // The way back starts from the expected slider value, so a wrong conversion of the typed text
    // cannot hide a wrong text here.
    QTEST(units::widthTextForSlider(slider, metric), "widthBack");
  }

  void millimetres_data() {
    // Centimetres are multiplied by 10 and inches by 25.4; a decimal comma reads like a point and
    // an empty text is 0.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<double>("mm");
    QTest::newRow("29,7 cm") << "29,7" << true << 297.0;
    QTest::newRow("29.7 cm") << "29.7" << true << 297.0;
    QTest::newRow("12 inch") << "12" << false << 12 * 25.4;
    QTest::newRow("empty") << "" << true << 0.0;
    QTest::newRow("overflow cm") << "1e308" << true << 0.0;
    // 1e307 × 25.4 is 2.54e308, more than a double can hold, so the result is 0 and not infinity.
    // 1e307 centimetres would still fit, which is why the centimetre row uses 1e308.
    QTest::newRow("overflow inch") << "1e307" << false << 0.0;
  }
  void millimetres() {
    QFETCH(QString, text);
    QFETCH(bool, metric);
    QTEST(printfields::millimetres(text, metric), "mm");
  }

  // The limit of the side across the medium.
  void limits_data() {
    // Without a medium the limit is the setting less one edge: 400 - 3 = 397. A medium loses 6 mm
    // and then an edge on both sides: (1000 - 6) / 10 - 2 × 3 = 93.4 cm. In inches the setting is
    // divided by 2.54 and the medium by 25.4 before the edges come off.
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("maxPrint");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<QString>("mediaMm");  // null: none chosen
    QTest::addColumn<double>("limit");
    QTest::addColumn<bool>("mediaWins");
    QTest::newRow("cm, edge 3, no medium") << true << "400"
                                           << "3" << QString() << 397.0 << false;
    QTest::newRow("cm, medium 1000") << true << "400"
                                     << "3"
                                     << "1000" << 93.4 << true;
    QTest::newRow("cm, medium 1118") << true << "400"
                                     << "3"
                                     << "1118" << 105.2 << true;
    QTest::newRow("inch, edge .125") << false << "400"
                                     << "0.125" << QString() << 400 / 2.54 - 0.125 << false;
    QTest::newRow("inch, medium 1118") << false << "400"
                                       << "0.125"
                                       << "1118" << 1112 / 25.4 - 0.25 << true;
    QTest::newRow("inch, medium 1000") << false << "400"
                                       << "0.125"
                                       << "1000" << 994 / 25.4 - 0.25 << true;
    QTest::newRow("cm, empty setting, edge 0") << true << ""
                                               << "0" << QString() << 400.0 << false;
    QTest::newRow("cm, empty setting, edge 3") << true << ""
                                               << "3" << QString() << -3.0 << false;
    // A width of 0 still counts as a chosen medium: (0 - 6) / 10 = -0.6, and this negative limit
    // is returned as it is. cuts() shows that no cut follows from it.
    QTest::newRow("cm, medium of width 0") << true << "400"
                                           << "0"
                                           << "0" << -0.6 << true;
    // (4006 - 6) / 10 is exactly 400, the same as the setting. The medium wins only when it is the
    // smaller of the two.
    QTest::newRow("medium equal to the setting") << true << "400"
                                                 << "0"
                                                 << "4006" << 400.0 << false;
  }
  void limits() {
    QFETCH(bool, metric);
    QFETCH(QString, maxPrint);
    QFETCH(QString, edge);
    QFETCH(QString, mediaMm);
    QFETCH(double, limit);
    const sizelimits::Limit l =
        sizelimits::limit(print(kLandscape, metric, "0", "0", edge, mediaMm, "x", maxPrint));
    // The limits come from divisions and subtractions of doubles, hence the tolerance. On failure
    // the message shows twelve decimals, enough to see a small difference.
    QVERIFY2(qAbs(l.value - limit) < 1e-9, qPrintable(QString::number(l.value, 'f', 12)));
    QTEST(l.mediaWins, "mediaWins");
  }

  // Cutting the side across the medium, the other side by the aspect.
  void cuts_data() {
    // A landscape has its height cut; a portrait and a square have their width cut. The other side
    // follows from the side already cut: 105.2 × 4 / 3 = 140.27, written as "140.3" for a
    // portrait.
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<QString>("mediaMm");
    QTest::addColumn<bool>("heightCut");
    QTest::addColumn<bool>("widthCut");
    QTest::addColumn<QString>("side");
    QTest::addColumn<QString>("other");
    QTest::newRow("landscape height 450") << kLandscape << true << "675"
                                          << "450"
                                          << "3" << QString() << true << false << "397.0"
                                          << "595.5";
    QTest::newRow("landscape, medium 1000") << kLandscape << true << "675"
                                            << "450"
                                            << "3"
                                            << "1000" << true << false << "93.4"
                                            << "140.1";
    // The limit 38.884 is cut down to 38.8, not up past it to 38.9.
    QTest::newRow("landscape, inch, medium 1000") << kLandscape << false << "60"
                                                  << "40"
                                                  << "0.125"
                                                  << "1000" << true << false << "38.8"
                                                  << "58.2";
    // 397 equals the limit of 400 - 3. A side is cut only when it exceeds the limit, so both texts
    // stay empty.
    QTest::newRow("landscape at the limit") << kLandscape << true << "595.5"
                                            << "397"
                                            << "3" << QString() << false << false << ""
                                            << "";
    QTest::newRow("portrait, medium 1118") << kPortrait << true << "150"
                                           << "200"
                                           << "3"
                                           << "1118" << false << true << "105.2"
                                           << "140.3";
    QTest::newRow("square, medium 1118") << kSquare << true << "150"
                                         << "150"
                                         << "3"
                                         << "1118" << false << true << "105.2"
                                         << "105.2";
    QTest::newRow("portrait at the limit") << kPortrait << true << "397"
                                           << "529.3"
                                           << "3" << QString() << false << false << ""
                                           << "";
    // The limit is -0.6 here. Cutting to it would write a negative size, so the field is left
    // alone and the refusal is up to the size check.
    QTest::newRow("medium 0: never cut") << kPortrait << true << "150"
                                         << "200"
                                         << "0"
                                         << "0" << false << false << ""
                                         << "";
  }
  void cuts() {
    QFETCH(QSize, picture);
    QFETCH(bool, metric);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, edge);
    QFETCH(QString, mediaMm);
    QFETCH(bool, heightCut);
    QFETCH(bool, widthCut);
    const PrintState s = print(picture, metric, width, height, edge, mediaMm);
    const sizelimits::Limit l = sizelimits::limit(s);
    // Both functions are called for each state and decide by the picture's shape whether they
    // apply. Comparing both flags catches a cut of the wrong side as well as a missing one.
    const sizelimits::Cut h = sizelimits::cutHeight(s, l);
    const sizelimits::Cut w = sizelimits::cutWidth(s, l);
    QCOMPARE(h.cut, heightCut);
    QCOMPARE(w.cut, widthCut);
    const sizelimits::Cut& c = heightCut ? h : w;
    if (heightCut || widthCut) {
      QTEST(c.sideText, "side");
      QTEST(c.otherText, "other");
    }
  }

  // Whatever the limit's decimals, the side a cut writes passes the size
  // check that follows it, and lies less than a tenth under the limit.
  void cutsPassTheCheck_data() {
    // The expected sides are the limits cut down to a tenth. With an edge of 0.125 and a medium of
    // 914 the limit is 908 / 25.4 - 0.25 = 35.498, so the side is 35.4; rounding would give 35.5
    // and break the limit.
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<QString>("mediaMm");
    QTest::addColumn<QString>("side");
    QTest::newRow("inch, edge .125, medium 1000") << kLandscape << false << "0.125"
                                                  << "1000"
                                                  << "38.8";
    QTest::newRow("inch, edge .125, medium 1118") << kLandscape << false << "0.125"
                                                  << "1118"
                                                  << "43.5";
    QTest::newRow("inch, edge .25, medium 1372") << kLandscape << false << "0.25"
                                                 << "1372"
                                                 << "53.2";
    QTest::newRow("inch, portrait, medium 914") << kPortrait << false << "0.125"
                                                << "914"
                                                << "35.4";
    QTest::newRow("inch, square, medium 1000") << kSquare << false << "0.125"
                                               << "1000"
                                               << "38.8";
    QTest::newRow("inch, no medium") << kLandscape << false << "0.125" << QString() << "157.3";
    QTest::newRow("cm, edge 2.12, medium 1117") << kLandscape << true << "2.12"
                                                << "1117"
                                                << "106.8";
    QTest::newRow("cm, portrait, edge 1.255") << kPortrait << true << "1.255"
                                              << "1117"
                                              << "108.5";
    QTest::newRow("cm, no medium, edge .333") << kLandscape << true << "0.333" << QString() << "399.6";
    // The limit is already a whole tenth, so cutting down must not take it one step further to
    // 93.3.
    QTest::newRow("cm, whole limit stays") << kLandscape << true << "3"
                                           << "1000"
                                           << "93.4";
  }
  void cutsPassTheCheck() {
    QFETCH(QSize, picture);
    QFETCH(bool, metric);
    QFETCH(QString, edge);
    QFETCH(QString, mediaMm);
    const bool landscape = picture.width() > picture.height();
    // 900 lies above the limits of all rows in both units, so a cut has to happen whatever the
    // row.
    const QString big = QStringLiteral("900");
    const PrintState s = print(picture, metric, big, big, edge, mediaMm);
    const sizelimits::Limit l = sizelimits::limit(s);
    const sizelimits::Cut c = landscape ? sizelimits::cutHeight(s, l) : sizelimits::cutWidth(s, l);
    QVERIFY(c.cut);
    QTEST(c.sideText, "side");
    const double side = printfields::number(c.sideText);
    // The side may equal the limit but not exceed it, and must lie less than 0.1 below it, so a
    // cut that takes away too much fails as well.
    QVERIFY2(side <= l.value && side > l.value - 0.1, qPrintable(c.sideText));
    // print() takes the width first. The cut side is the height of a landscape but the width of
    // the other shapes, so the two texts change places.
    const PrintState after = landscape ? print(picture, metric, c.otherText, c.sideText, edge, mediaMm)
                                       : print(picture, metric, c.sideText, c.otherText, edge, mediaMm);
    const sizecheck::Verdict v = sizecheck::check(after, {});
    QVERIFY(v.widthInRange);
    QVERIFY(v.heightInRange);
    // Only the two limit reasons are ruled out. A row without a medium, or one whose few pixels
    // are spread over a large print, may still be refused for another reason.
    QVERIFY(v.reason != sizecheck::Reason::TooTall && v.reason != sizecheck::Reason::TooWide);
  }

  // On canvas the check puts the cut side on the grid: never up past the
  // limit, so the next check passes the texts the program wrote.
  void canvasCutStaysWithinTheLimit_data() {
    // The grid has steps of 5 cm or 1 inch. Where the nearest step lies above the limit, the step
    // below it has to be taken.
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<QString>("mediaMm");
    QTest::addColumn<QString>("cutSide");
    QTest::addColumn<QString>("gridSide");
    // The limit is 1594 / 25.4 - 3 = 59.756, cut to 59.7. The nearest whole inch, 60, would exceed
    // the limit, so 59 is expected.
    QTest::newRow("inch, Mirror 1.5, medium 1600") << false << "1.5"
                                                   << "1600"
                                                   << "59.7"
                                                   << "59";
    QTest::newRow("inch, Mirror 1.5, medium 1100") << false << "1.5"
                                                   << "1100"
                                                   << "40.0"
                                                   << "40";
    // The limit is 110.3 - 6 = 104.3. The nearest step of 5 is 105, which is over it, so the side
    // goes down to 100.
    QTest::newRow("cm, Mirror 3, medium 1109") << true << "3"
                                               << "1109"
                                               << "104.3"
                                               << "100";
    QTest::newRow("cm, Mirror 3, medium 1600") << true << "3"
                                               << "1600"
                                               << "153.4"
                                               << "150";
  }
  void canvasCutStaysWithinTheLimit() {
    QFETCH(bool, metric);
    QFETCH(QString, edge);
    QFETCH(QString, mediaMm);
    const QString canvas = QStringLiteral("Canvas Satin 380g");
    // The medium's name makes this a canvas; the same sizes on the default paper would not be put
    // on the grid.
    PrintState s = print(kLandscape, metric, "900", "600", edge, mediaMm, canvas);
    const sizelimits::Limit l = sizelimits::limit(s);
    const sizelimits::Cut c = sizelimits::cutHeight(s, l);
    QVERIFY(c.cut);
    QTEST(c.sideText, "cutSide");
    const sizecheck::Verdict first =
        sizecheck::check(print(kLandscape, metric, c.otherText, c.sideText, edge, mediaMm, canvas), {});
    QVERIFY(first.heightInRange);
    QTEST(first.heightText, "gridSide");
    // The second check gets the texts that the first one wrote, as the fields would hold them. A
    // side rounded up past the limit would pass the first check and be refused here.
    const sizecheck::Verdict second = sizecheck::check(
        print(kLandscape, metric, first.widthText, first.heightText, edge, mediaMm, canvas), {});
    QVERIFY2(second.heightInRange, qPrintable(first.heightText));
    QVERIFY(second.reason != sizecheck::Reason::TooTall);
  }

  void calculatorMillimetres_data() {
    // The texts carry no needless decimals: 133.3 cm gives "1333", while 12.5 inches gives
    // "317.5". An overflowing side becomes "0".
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("mmWide");
    QTest::addColumn<QString>("mmHigh");
    QTest::newRow("cm") << true << "100.0"
                        << "133.3"
                        << "1000"
                        << "1333";
    QTest::newRow("inch") << false << "12.5"
                          << "10"
                          << "317.5"
                          << "254";
    QTest::newRow("overflow") << true << "1e308"
                              << "1e308"
                              << "0"
                              << "0";
  }
  void calculatorMillimetres() {
    QFETCH(bool, metric);
    QFETCH(QString, width);
    QFETCH(QString, height);
    const sizelimits::Millimetres mm =
        sizelimits::calculatorMillimetres(print(kPortrait, metric, width, height));
    QTEST(mm.width, "mmWide");
    QTEST(mm.height, "mmHigh");
  }

  // The verdict: orientation, unit, sizes, edge, medium, canvas, resolution.
  void sizeCheck_data() {
    // The limit applies to the height of a landscape and to the width of a portrait or a square.
    // The minimum of 10 cm applies to the longer side, and to both sides of a square. A red flag
    // marks the side at fault, while the reason is a single value even when several checks fail.
    QTest::addColumn<PrintState>("s");
    QTest::addColumn<sizecheck::Reason>("reason");
    QTest::addColumn<sizecheck::Button>("button");
    QTest::addColumn<bool>("widthRed");
    QTest::addColumn<bool>("heightRed");
    using R = sizecheck::Reason;
    using B = sizecheck::Button;
    const QString none;  // no medium chosen
    // The resolution reason takes the place of a size reason, as the row "too wide and resolution
    // too low" shows. A very large pixel width keeps it out of the rows that test something else.
    // The state is taken by value, so the caller's copy does not change.
    auto hiRes = [](PrintState s) {
      s.pvxpixW = 100000;
      return s;
    };
    // The medium of 5000 mm would allow 499.4 cm, so the setting of 400 is the limit that 401
    // exceeds.
    QTest::newRow("portrait 1 cm too wide") << hiRes(print(kPortrait, true, "401", "500", "0", "5000"))
                                            << R::TooWide << B::Disable << true << false;
    QTest::newRow("landscape same width passes") << hiRes(print(kLandscape, true, "401", "300", "0", "5000"))
                                                 << R::None << B::Enable << false << false;
    // Both sizes are in range and nothing is red, yet the button is disabled because no medium is
    // chosen.
    QTest::newRow("valid, no medium: disabled") << hiRes(print(kLandscape, true, "60", "40", "0", none))
                                                << R::NoMediaSelected << B::Disable << false << false;
    QTest::newRow("landscape height at the medium limit")
        << hiRes(print(kLandscape, true, "157.8", "105.2", "3", "1118")) << R::None << B::Enable << false
        << false;
    // The limit is (1118 - 6) / 10 - 6 = 105.2. The row above meets it exactly and passes; one
    // tenth more is refused.
    QTest::newRow("landscape height over the medium limit")
        << hiRes(print(kLandscape, true, "158", "105.3", "3", "1118")) << R::TooTall << B::Disable << false
        << true;
    QTest::newRow("square 10 cm") << hiRes(print(kSquare, true, "10", "10", "0", "5000")) << R::None
                                  << B::Enable << false << false;
    QTest::newRow("square 9.9 cm") << hiRes(print(kSquare, true, "9.9", "9.9", "0", "5000")) << R::TooSmall
                                   << B::Disable << true << true;
    QTest::newRow("landscape 9.9 cm wide") << hiRes(print(kLandscape, true, "9.9", "10", "0", "5000"))
                                           << R::TooSmall << B::Disable << true << false;
    // The width of 9.9 cm is below 10, but the longer side of 13.2 cm is the one measured against
    // the minimum.
    QTest::newRow("portrait 9.9 cm wide passes") << hiRes(print(kPortrait, true, "9.9", "13.2", "0", "5000"))
                                                 << R::None << B::Enable << false << false;
    QTest::newRow("portrait too short") << hiRes(print(kPortrait, true, "7", "9.3", "0", "5000"))
                                        << R::TooSmall << B::Disable << false << true;
    QTest::newRow("square too wide and too tall")
        << hiRes(print(kSquare, true, "401", "401", "0", "5000")) << R::TooTall << B::Disable << true << true;
    QTest::newRow("too wide and resolution too low") << print(kPortrait, true, "401", "500", "0", "5000")
                                                     << R::ResolutionIssue << B::Disable << true << false;
    // The minimum is 10 cm in both units: 3.9 inches are 9.906 cm and fall short of it.
    QTest::newRow("inch 3.9 landscape too small") << hiRes(print(kLandscape, false, "3.9", "4", "0", "5000"))
                                                  << R::TooSmall << B::Disable << true << false;
    QTest::newRow("inch portrait over 157.48") << hiRes(print(kPortrait, false, "157.5", "210", "0", "5000"))
                                               << R::TooWide << B::Disable << true << false;
    // 157.4 lies under 400 / 2.54 = 157.48, but the edge of 0.125 lowers the limit to 157.355.
    QTest::newRow("inch portrait less an edge")
        << hiRes(print(kPortrait, false, "157.4", "210", "0.125", "5000")) << R::TooWide << B::Disable << true
        << false;
    QTest::newRow("medium of width 0")
        << hiRes(print(kLandscape, true, "60", "40", "0", "0")) << R::TooTall << B::Disable << false << true;
    // 3000 px over 30 inches (76.2 cm) is 100 dpi.
    QTest::newRow("resolution 99 accepted") << [] {
      // 2970 pixels over 30 inches are exactly 99 dpi, which is still accepted.
      PrintState s = print(kLandscape, false, "30", "20", "0", "5000");
      s.pvxpixW = 2970;
      return s;
    }() << R::None << B::Enable << false << false;
    // 2952 pixels over 30 inches are 98.4 dpi, just too few. The sizes are in range, so neither
    // side is red.
    QTest::newRow("resolution 98.4 refused") <<
        [] {
          PrintState s = print(kLandscape, false, "30", "20", "0", "5000");
          s.pvxpixW = 2952;
          return s;
        }() << R::ResolutionIssue << B::Disable
                                             << false << false;
    QTest::newRow("no pixel width: not orderable") <<
        [] {
          PrintState s = print(kLandscape, true, "60", "40", "0", "5000");
          s.pvxpixW = 0;
          return s;
        }() << R::ResolutionIssue << B::Disable << false
                                                   << false;
    // The check measures a height from the pixels, but the order sends the
    // field's 0.
    QTest::newRow("landscape shown 0 high: not orderable")
        << hiRes(print(kLandscape, true, "50.8", "0", "0", "5000")) << R::TooSmall << B::Disable << false
        << true;
    QTest::newRow("portrait shown 0 high: not orderable")
        << hiRes(print(kPortrait, true, "30", "0", "0", "5000")) << R::TooSmall << B::Disable << false
        << true;
    // An empty width counts as 0, which leaves nothing to divide the pixels by. The width turns
    // red, but the resolution is the reason given.
    QTest::newRow("no print width: not orderable") << print(kLandscape, true, "", "40", "0", "5000")
                                                   << R::ResolutionIssue << B::Disable << true << false;
    // The width of 401 would be too wide, but with the panel hidden the sizes are not judged. The
    // button is left as it is instead of being disabled.
    QTest::newRow("panel hidden: only the resolution") << [] {
      PrintState s = print(kPortrait, true, "401", "500", "0", "5000");
      s.panelVisible = false;
      return s;
    }() << R::ResolutionIssue << B::Keep << false << false;
    QTest::newRow("decimal comma counts: 400,5 too wide")
        << hiRes(print(kPortrait, true, "400,5", "534", "0", "5000")) << R::TooWide << B::Disable << true
        << false;
  }
  // The log receiver is passed empty, so the verdict must not depend on having one. The table
  // holds red flags, the opposite of the verdict's in-range flags, hence the two negations.
  void sizeCheck() {
    QFETCH(PrintState, s);
    const sizecheck::Verdict v = sizecheck::check(s, {});
    QVERIFY(v.ran);
    QTEST(v.reason, "reason");
    QTEST(v.button, "button");
    QFETCH(bool, widthRed);
    QFETCH(bool, heightRed);
    QCOMPARE(!v.widthInRange, widthRed);
    QCOMPARE(!v.heightInRange, heightRed);
    QCOMPARE(v.maxPrintSize, QStringLiteral("400"));
  }

  // With an empty picture size the check does not run and logs nothing, yet it still disables the
  // button. Only a hidden panel makes it keep the button's state.
  void sizeCheckWithoutPicture() {
    PrintState s = print(QSize(), true, "60", "40", "0", "5000");
    QStringList lines;
    const sizecheck::Verdict v = sizecheck::check(s, [&](const QString& l) { lines << l; });
    QVERIFY(!v.ran);
    QVERIFY(lines.isEmpty());
    QCOMPARE(v.button, sizecheck::Button::Disable);
    s.panelVisible = false;
    QCOMPARE(sizecheck::check(s, {}).button, sizecheck::Button::Keep);
  }

  // Compares the complete list of lines, so their texts, their order and the absence of further
  // lines are all fixed. The portrait's 401 cm exceeds the medium's limit of 105.2, hence "Too
  // wide".
  void sizeCheckLog() {
    PrintState s = print(kPortrait, true, "401", "500", "3", "1118", "Fine Art Paper", QString());
    s.pvxpixW = 100000;
    QStringList lines;
    sizecheck::check(s, [&](const QString& l) { lines << l; });
    QCOMPARE(lines,
             QStringList({"MaxPrintSize=", "PVX new max =105.2 (Media Max)", "Not a canvas", "Too wide",
                          "Disabled by PVXchecksize  due to out of range", "CR fired by PVXcheckSize"}));
  }

  // A side shown as 0 is refused with the limit checks' own lines only.
  void sizeCheckLogOfAZeroSide() {
    PrintState s = print(kLandscape, true, "50.8", "0", "0", "5000");
    // As in sizeCheckLog(), a large pixel width keeps the resolution from being a second cause of
    // the refusal.
    s.pvxpixW = 100000;
    QStringList lines;
    const sizecheck::Verdict v = sizecheck::check(s, [&](const QString& l) { lines << l; });
    QCOMPARE(v.button, sizecheck::Button::Disable);
    QCOMPARE(lines,
             QStringList({"MaxPrintSize=400", "HEIGHT ZERO", "Not a canvas",
                          "Disabled by PVXchecksize  due to out of range", "CR fired by PVXcheckSize"}));
  }

  // A side halfway between two steps goes down and anything beyond goes up: 57.5 becomes 55 and
  // 57.6 becomes 60. The remainder is counted from the step below even when the side goes up, so
  // 57.6 leaves 2.6. The medium counts as canvas when its name contains the word, in any case and
  // at any place.
  void canvas_data() {
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("mediaName");
    QTest::addColumn<QString>("roundedW");
    QTest::addColumn<QString>("roundedH");
    QTest::addColumn<double>("remainderX");
    QTest::addColumn<double>("remainderY");
    QTest::newRow("57.5 down, 57.6 up") << true << "57.5"
                                        << "57.6"
                                        << "Canvas Satin"
                                        << "55"
                                        << "60" << 2.5 << 57.6 - 55;
    QTest::newRow("inch 20.5 down, 20.6 up") << false << "20.5"
                                             << "20.6"
                                             << "Stretched CANVAS"
                                             << "20"
                                             << "21" << 0.5 << 20.6 - 20;
    // The empty height is worked out from the picture's 2000 × 3000 pixels: 40 × 1.5 = 60, which
    // is already on the grid.
    QTest::newRow("height derived from pixels") << true << "40"
                                                << ""
                                                << "mycanvas"
                                                << "40"
                                                << "60" << 0.0 << 0.0;
  }
  void canvas() {
    QFETCH(bool, metric);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QString, mediaName);
    PrintState s = print(QSize(2000, 3000), metric, width, height, "3", "5000", mediaName);
    const sizecheck::Verdict v = sizecheck::check(s, {});
    QVERIFY(v.isCanvas);
    QVERIFY(v.rounded);
    QTEST(v.widthText, "roundedW");
    QTEST(v.heightText, "roundedH");
    QFETCH(double, remainderX);
    QFETCH(double, remainderY);
    // A value such as 57.6 - 55 is not exact in a double, so the remainders are compared with a
    // tolerance.
    QVERIFY(qAbs(v.remainderX - remainderX) < 1e-9);
    QVERIFY(qAbs(v.remainderY - remainderY) < 1e-9);
  }
  // A derived height that overflows is never written as "inf".
  void derivedHeightStaysFinite() {
    // The picture is half as high again as it is wide, so the derived height would be 2.25e308,
    // beyond the largest double. It has to end as "0" and out of range, with a finite remainder.
    PrintState s = print(QSize(2000, 3000), true, "1.5e308", "", "3", "5000", "Canvas Satin");
    const sizecheck::Verdict v = sizecheck::check(s, {});
    QVERIFY(v.rounded);
    QCOMPARE(v.heightText, QStringLiteral("0"));
    QVERIFY(std::isfinite(v.remainderY));
    QVERIFY(!v.heightInRange);
  }
  // 57.6 and 38.4 are both off the grid, but the default paper is not a canvas, so they are not
  // rounded.
  void notCanvas() {
    const sizecheck::Verdict v = sizecheck::check(print(kLandscape, true, "57.6", "38.4", "0", "5000"), {});
    QVERIFY(!v.isCanvas);
    QVERIFY(!v.rounded);
  }

  // Stars and the label's colour by the unrounded resolution.
  void quality_data() {
    // The label shows the rounded resolution, while stars and colour go by the exact one: 2990 /
    // 20 = 149.5 and 2980 / 20 = 149 differ by a star. The good colour begins between 99 and 99.5,
    // and a missing pixel or print width gives "-", the low colour and one star.
    QTest::addColumn<qint64>("pixels");
    QTest::addColumn<QString>("width");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("label");
    QTest::addColumn<uint>("colour");
    QTest::addColumn<int>("stars");
    const uint good = quality::kGoodColour, low = quality::kLowColour;
    QTest::newRow("150 dpi") << qint64(3000) << "20" << false << "150" << good << 5;
    // 50.8 cm are 20 inches, so this row must match the one above it in label, colour and stars.
    QTest::newRow("150 dpi in cm") << qint64(3000) << "50.8" << true << "150" << good << 5;
    QTest::newRow("149.5 five") << qint64(2990) << "20" << false << "150" << good << 5;
    QTest::newRow("149 four") << qint64(2980) << "20" << false << "149" << good << 4;
    QTest::newRow("100 three") << qint64(3000) << "30" << false << "100" << good << 3;
    QTest::newRow("99.5 light, three") << qint64(2985) << "30" << false << "100" << good << 3;
    QTest::newRow("99 red, two") << qint64(2970) << "30" << false << "99" << low << 2;
    QTest::newRow("70 red, one") << qint64(1400) << "20" << false << "70" << low << 1;
    QTest::newRow("71.5 two") << qint64(1430) << "20" << false << "72" << low << 2;
    QTest::newRow("200 six") << qint64(4000) << "20" << false << "200" << good << 6;
    QTest::newRow("240 six") << qint64(4800) << "20" << false << "240" << good << 6;
    QTest::newRow("no pixel width") << qint64(0) << "20" << false << "-" << low << 1;
    QTest::newRow("no print width") << qint64(3000) << "" << true << "-" << low << 1;
    QTest::newRow("comma width") << qint64(3000) << "50,8" << true << "150" << good << 5;
  }
  void quality() {
    QFETCH(qint64, pixels);
    QFETCH(QString, width);
    QFETCH(bool, metric);
    // Label, colour and stars are all taken from this one result, so they cannot rest on different
    // resolutions.
    const quality::Resolution r = quality::outputResolution(pixels, width, metric);
    QTEST(quality::labelText(r), "label");
    QTEST(uint(quality::labelColour(r)), "colour");
    QTEST(quality::stars(r.dpi), "stars");
  }

  void edgeChoice_data() {
    // Row 0 has no edge: the field is disabled and holds "0", and a missing selection (-1) acts
    // the same. The other rows fill in 3 cm or 1.5 inches. The colour control is shown for Color
    // only, but White and Color both set white.
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("white");
    QTest::newRow("None") << 0 << true << false << "0" << false << false;
    QTest::newRow("Mirror") << 1 << true << true << "3" << false << false;
    QTest::newRow("White") << 2 << true << true << "3" << false << true;
    QTest::newRow("Color") << 3 << true << true << "3" << true << true;
    QTest::newRow("Mirror, inches: the canvas minimum") << 1 << false << true << "1.5" << false << false;
    QTest::newRow("Color, inches") << 3 << false << true << "1.5" << true << true;
    QTest::newRow("no row") << -1 << true << false << "0" << false << false;
  }
  void edgeChoice() {
    QFETCH(int, row);
    QFETCH(bool, metric);
    const canvasedge::EdgeChoice c = canvasedge::choose(row, metric);
    QTEST(c.fieldEnabled, "enabled");
    // The text is optional; this check has to come before the dereference in the next line.
    QVERIFY(c.fieldText);
    QTEST(*c.fieldText, "text");
    QTEST(c.colourShown, "shown");
    QFETCH(bool, white);
    // Whether a colour is set is compared first, so its value is read only in the rows that have
    // one.
    QCOMPARE(c.colour.has_value(), white);
    if (white) QCOMPARE(*c.colour, QColor(Qt::white));
  }

  void edgeCheck_data() {
    // A canvas needs an edge of at least 3 cm or 1.5 inches, and the minimum itself passes. Other
    // media pass whatever the edge, even with an empty width.
    QTest::addColumn<bool>("canvas");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("edge");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<canvasedge::Verdict>("verdict");
    using V = canvasedge::Verdict;
    QTest::newRow("not a canvas, None") << false << 0 << "" << true << V::Pass;
    // The selected row counts before the width: with None the verdict is NoEdge although the field
    // says 3.
    QTest::newRow("canvas, None") << true << 0 << "3" << true << V::NoEdge;
    QTest::newRow("canvas, Mirror 3 cm") << true << 1 << "3" << true << V::Pass;
    QTest::newRow("canvas, Mirror 2.9 cm") << true << 1 << "2.9" << true << V::TooNarrow;
    QTest::newRow("canvas, White 1.5 inch") << true << 2 << "1.5" << false << V::Pass;
    QTest::newRow("canvas, Color 1.49 inch") << true << 3 << "1.49" << false << V::TooNarrow;
    QTest::newRow("2 is narrow in cm") << true << 1 << "2" << true << V::TooNarrow;
    QTest::newRow("2 passes in inches") << true << 1 << "2" << false << V::Pass;
    QTest::newRow("empty width") << true << 1 << "" << true << V::TooNarrow;
    // Ties the default width to the minimum of the check. Changing one without the other would
    // make the program refuse its own suggestion, and this row or the next would fail.
    QTest::newRow("the inch default passes")
        << true << 1 << canvasedge::defaultWidth(false) << false << V::Pass;
    QTest::newRow("the cm default passes") << true << 1 << canvasedge::defaultWidth(true) << true << V::Pass;
  }
  void edgeCheck() {
    QFETCH(bool, canvas);
    QFETCH(int, row);
    QFETCH(QString, edge);
    QFETCH(bool, metric);
    PrintState s;
    s.isCanvas = canvas;
    s.edgeRow = row;
    s.edgeText = edge;
    s.Metric = metric;
    const canvasedge::Verdict v = canvasedge::check(s);
    QTEST(v, "verdict");
    // Ties the reason to the verdict in both directions: Pass has an empty key, and the other
    // verdicts must have one.
    QCOMPARE(canvasedge::reasonKey(v).isEmpty(), v == canvasedge::Verdict::Pass);
  }

  void calculatorDpi_data() {
    // A print side is pixels / dpi: 3000 / 300 = 10 inches, shown as 254 mm when metric. Values
    // below 100 are flagged low, so 99.5 is and 100 is not.
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("pixels");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QString>("width");
    QTest::addColumn<bool>("low");
    // With no pixels the metric text stays empty, while inches show ".000" in the next row.
    QTest::newRow("no pixels, metric") << "150" << qint64(0) << true << 150.0 << "" << false;
    QTest::newRow("no pixels, inches") << "150" << qint64(0) << false << 150.0 << ".000" << false;
    QTest::newRow("3000 px at 300") << "300" << qint64(3000) << true << 300.0 << "254" << false;
    QTest::newRow("99.5 low") << "99.5" << qint64(0) << true << 99.5 << "" << true;
    QTest::newRow("100 not low") << "100" << qint64(0) << true << 100.0 << "" << false;
    QTest::newRow("negative low") << "-5" << qint64(0) << true << -5.0 << "" << true;
    QTest::newRow("1,5") << "1,5" << qint64(0) << true << 1.5 << "" << true;
    // The first comma is the decimal point and reading stops at the second one, which leaves
    // 1.234.
    QTest::newRow("1,234,5") << "1,234,5" << qint64(0) << true << 1.234 << "" << true;
    // A resolution of 0 cannot be divided by, so the side reads "-" although there are pixels.
    QTest::newRow("zero: no quotient") << "0" << qint64(3000) << true << 0.0 << "-" << true;
  }
  void calculatorDpi() {
    QFETCH(QString, text);
    QFETCH(qint64, pixels);
    QFETCH(bool, metric);
    // The same pixel count is passed for both sides, so the height text has to equal the width
    // text.
    const calculator::FromDpi f = calculator::fromDpi(text, pixels, pixels, metric);
    QTEST(f.dpi, "dpi");
    QTEST(f.widthText, "width");
    QCOMPARE(f.heightText, f.widthText);
    QTEST(f.low, "low");
  }

  void calculatorSide_data() {
    // The side is cut to whole millimetres and held between 1 and 10000, so 12.9 gives 12 and
    // 25000 gives 10000. Text that is not a number ends at 1 like 0, so the later division never
    // meets a zero side.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("mm");
    QTest::newRow("0") << "0" << 1.0;
    QTest::newRow("empty") << "" << 1.0;
    QTest::newRow("letters") << "abc" << 1.0;
    QTest::newRow("-5") << "-5" << 1.0;
    QTest::newRow("25000") << "25000" << 10000.0;
    QTest::newRow("12.9") << "12.9" << 12.0;
    QTest::newRow("12,9") << "12,9" << 12.0;
  }
  void calculatorSide() {
    QFETCH(QString, text);
    // With no pixels the resolution is 0 even though the side is valid, which also covers the
    // texts for that case.
    const calculator::FromSide h = calculator::fromHeight(text, 0, 0);
    QTEST(h.millimetres, "mm");
    QCOMPARE(h.dpi, 0.0);
    QCOMPARE(h.dpiText, QStringLiteral(".0000"));
    QCOMPARE(h.otherText, QStringLiteral("-"));  // no resolution to divide by
    const calculator::FromSide w = calculator::fromWidth(text, 3000, 2000);
    QTEST(w.millimetres, "mm");
  }
  // 254 mm are 10 inches. As a width they give 3000 / 10 = 300 dpi and a height of 2000 / 300 ×
  // 25.4 = 169.3, shown as 169. As a height they give 200 dpi and a width of 3000 / 200 × 25.4 =
  // 381.
  void calculatorSideWithPixels() {
    const calculator::FromSide w = calculator::fromWidth("254", 3000, 2000);
    QCOMPARE(w.dpiText, QStringLiteral("300.0000"));
    QCOMPARE(w.otherText, QStringLiteral("169"));
    const calculator::FromSide h = calculator::fromHeight("254", 3000, 2000);
    QCOMPARE(h.dpiText, QStringLiteral("200.0000"));
    QCOMPARE(h.otherText, QStringLiteral("381"));
  }
};

// No test here opens a window, so a QCoreApplication is enough.
TESSIVO_TEST_MAIN(PrintCoreTest, QCoreApplication)
#include "tst_print_core.moc"
