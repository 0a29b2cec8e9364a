/*
 * Checks the JSON text written for single numbers and for whole request bodies. Single doubles are
 * compared with fixed texts and then parsed back to see what was kept. One hand-made object fixes
 * the exact bytes for the other kinds of value. Last, the program's request builders are fed very
 * small and very large numbers, and their trees go through json::dump. That text is parsed and
 * compared with the tree it came from by sameValues, which allows for the rounding of reals but
 * not for a changed name or order.
 */
#include <QCoreApplication>
#include <QtTest>
#include <charconv>
#include <cmath>
#include <limits>

#include "catalogue/ItemDetails.h"
#include "catalogue/SearchRequest.h"
#include "editing/ArtworkRequests.h"
#include "orders/PrintJob.h"
#include "platform/json/Write.h"
#include "printing/Price.h"
#include "publisher/MediaRequests.h"
#include "publisher/PublisherFactors.h"
#include "support/TestEnv.h"
#include "upload/UploadRequest.h"

using ojson = nlohmann::ordered_json;

namespace {
// The same members in the same order, reals within half the fifteenth decimal.
bool sameValues(const ojson& a, const ojson& b) {
  // Half of the fifteenth decimal is 0.5e-15. 1.0 / 65536 is 0.0000152587890625 and is written
  // 0.000015258789063, exactly that far off, so the factor leaves a little room for the error of
  // the subtraction itself.
  if (a.is_number_float() && b.is_number_float())
    return std::fabs(a.get<double>() - b.get<double>()) <= 0.5e-15 * (1 + 1e-9);
  // A real must come back as a real: 5.0 written as "5" would be parsed as an integer and fail
  // here.
  if (a.is_number_float() || b.is_number_float()) return false;
  // The parser stores 5 as unsigned while a body built from an int holds it as signed, so whole
  // numbers are compared by value before the types are.
  if (a.is_number() && b.is_number()) return a == b;  // signed or unsigned alike
  // Equal sizes also let the loops below step through b by a's length without running past its
  // end.
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    // ordered_json keeps the order of insertion, so stepping through both objects together checks
    // the order of the members as well as their values.
    for (auto x = a.begin(), y = b.begin(); x != a.end(); ++x, ++y)
      if (x.key() != y.key() || !sameValues(x.value(), y.value())) return false;
    return true;
  }
  if (a.is_array()) {
    for (size_t i = 0; i < a.size(); ++i)
      if (!sameValues(a[i], b[i])) return false;
    return true;
  }
  // Left for texts, booleans and null, which must match exactly.
  return a == b;
}
}  // namespace

// The one writer of the bodies the program sends: reals as the shortest
// decimals that read back as the same double where those are at most
// fifteen, else rounded to fifteen; always with a point and never an
// exponent; everything else as the JSON writer gives it.
class TestWireJson : public QObject {
  Q_OBJECT

 private slots:
  void reals_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("16 inch in mm")        << 16 * 25.4            << "406.4";
    QTest::newRow("10.64 inch in mm")     << 10.64 * 25.4         << "270.256";
    QTest::newRow("whole")                << 5.0                  << "5.0";
    QTest::newRow("zero")                 << 0.0                  << "0.0";
    // The sign of zero is dropped, as it is for negative values that round to zero, such as -1e-16
    // further down.
    QTest::newRow("negative zero")        << -0.0                 << "0.0";
    QTest::newRow("300 mm")               << 300.0                << "300.0";
    QTest::newRow("one decimal")          << 2.5                  << "2.5";
    QTest::newRow("a tenth")              << 0.1                  << "0.1";
    QTest::newRow("ten millionth")        << 0.0000001            << "0.0000001";
    QTest::newRow("small cost")           << 0.00003              << "0.00003";
    QTest::newRow("scale of a tiny print") << 4.9212598425e-05    << "0.000049212598425";
    QTest::newRow("fifteen places")       << 1e-15                << "0.000000000000001";
    // Exactly fifteen decimals, so the shortest text is still written whole.
    QTest::newRow("pi, fifteen places")   << 3.141592653589793    << "3.141592653589793";
    QTest::newRow("natural height in mm") << 4000.0 / 300 * 25.4  << "338.6666666666667";
    // Fourteen decimals are within the limit, so the tail stays and is not tidied to 304.8.
    QTest::newRow("binary tail")          << 304.79999999999995   << "304.79999999999995";
    QTest::newRow("nine digits each side") << 123456789.123456789 << "123456789.12345679";
    // Past fifteen places: rounded to fifteen, trailing zeros dropped but one.
    QTest::newRow("20 cm over 25.4 cm")   << 20 / 25.4            << "0.78740157480315";
    // The sum is 0.30000000000000004; at fifteen decimals only zeros follow the 3.
    QTest::newRow("tenths summed")        << 0.1 + 0.2            << "0.3";
    QTest::newRow("sixteenth place")      << 0.0000000000000001   << "0.0";
    QTest::newRow("a third")              << 1.0 / 3.0            << "0.333333333333333";
    QTest::newRow("two thirds")           << 2.0 / 3.0            << "0.666666666666667";
    // The double is about 3.33333333333333348, whose shortest text ends in 35. Rounding that text
    // would give a final 4, so the rounding has to start from the double's own value.
    QTest::newRow("ten thirds")           << 10.0 / 3.0           << "3.333333333333333";
    // About 0.99999999999999989: the rounding carries through all the nines into the whole part.
    QTest::newRow("just below one")       << std::nextafter(1.0, 0.0) << "1.0";
    // An exact tie, since this double is 0.0000152587890625 with nothing after the 5. It goes up
    // to 3, not to the even digit 2.
    QTest::newRow("a sixteenth place five") << 1.0 / 65536        << "0.000015258789063";
    QTest::newRow("epsilon")              << std::numeric_limits<double>::epsilon() << "0.0";
    QTest::newRow("smallest subnormal")   << std::numeric_limits<double>::denorm_min() << "0.0";
    QTest::newRow("large")                << 1e15                 << "1000000000000000.0";
    QTest::newRow("1e20")                 << 1e20                 << "100000000000000000000.0";
    QTest::newRow("1e21")                 << 1e21                 << "1000000000000000000000.0";
    // This literal is 2 to the power 53, plus 1, which no double can hold; it has already become
    // the even neighbour before realText sees it.
    QTest::newRow("largest exact whole")  << 9007199254740993.0   << "9007199254740992.0";
    QTest::newRow("negative")             << -12.5                << "-12.5";
    QTest::newRow("negative whole")       << -1.0                 << "-1.0";
    QTest::newRow("negative small")       << -0.00003             << "-0.00003";
    QTest::newRow("negative large")       << -1e15                << "-1000000000000000.0";
    QTest::newRow("negative 1e20")        << -1e20                << "-100000000000000000000.0";
    QTest::newRow("negative, past fifteen") << -(20 / 25.4)       << "-0.78740157480315";
    QTest::newRow("negative tenths summed") << -(0.1 + 0.2)       << "-0.3";
    QTest::newRow("negative third")       << -1.0 / 3.0           << "-0.333333333333333";
    QTest::newRow("negative sixteenth place") << -1e-16           << "0.0";
    QTest::newRow("negative tiny")        << -1e-17               << "0.0";
    // JSON has no number for NaN or infinity, so null stands in for them.
    QTest::newRow("not a number")         << std::numeric_limits<double>::quiet_NaN() << "null";
    QTest::newRow("infinity")             << std::numeric_limits<double>::infinity()  << "null";
    // clang-format on
  }
  void reals() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(json::realText(value), text);
    // The same text has to come out of a whole dump, so the two ways of writing a real cannot
    // drift apart.
    QCOMPARE(QString::fromUtf8(json::dump(ojson(value))), text);
  }

  // Whatever the double, the text has a point, one to fifteen decimals and no
  // exponent; it reads back as the very same double where the shortest text
  // has at most fifteen decimals, and otherwise within half the fifteenth.
  void realsReadBack_data() {
    QTest::addColumn<double>("value");
    // True where the shortest text has at most fifteen decimals. A row with the wrong flag fails,
    // as the test checks both outcomes.
    QTest::addColumn<bool>("exact");
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << false;
    QTest::newRow("smallest normal") << std::numeric_limits<double>::min() << false;
    // A double this large has no fraction, so its text is 309 digits followed by ".0" and nothing
    // is lost.
    QTest::newRow("largest") << std::numeric_limits<double>::max() << true;
    QTest::newRow("epsilon") << std::numeric_limits<double>::epsilon() << false;
    QTest::newRow("pi") << 3.141592653589793 << true;
    QTest::newRow("e") << 2.718281828459045 << true;
    QTest::newRow("just below 1") << std::nextafter(1.0, 0.0) << false;
    // The shortest text, 1.0000000000000002, has sixteen decimals, so it is rounded to 1.0. Just
    // below 100 the doubles lie further apart, and 99.99999999999999 needs only fourteen.
    QTest::newRow("just above 1") << std::nextafter(1.0, 2.0) << false;
    QTest::newRow("just below 100") << std::nextafter(100.0, 0.0) << true;
    QTest::newRow("just above 406.4") << std::nextafter(406.4, 500.0) << true;
    QTest::newRow("negative third") << -1.0 / 3.0 << false;
    QTest::newRow("inch over 7") << 2.54 / 7 << false;
  }
  void realsReadBack() {
    QFETCH(double, value);
    QFETCH(bool, exact);
    const QString text = json::realText(value);
    QVERIFY2(!text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('E')), qPrintable(text));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    // Fails for a text without a point, where the index is -1, and for one that begins with it,
    // such as ".5".
    QVERIFY2(point > 0, qPrintable(text));
    const qsizetype decimals = text.size() - point - 1;
    QVERIFY2(decimals >= 1 && decimals <= 15, qPrintable(text));
    const std::string plain = text.toStdString();
    double back = 0;
    // from_chars takes no notice of the locale. It stops at the first character it cannot use, so
    // the check of end proves that the whole text is one number.
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), back);
    QVERIFY(error == std::errc() && end == plain.data() + plain.size());
    QCOMPARE(ojson::parse(plain).get<double>(), back);
    if (exact) {
      QCOMPARE(back, value);
    } else {
      // Asks for a real loss, so that a value which does survive cannot hide under a false flag.
      QVERIFY2(back != value, qPrintable(text));
      QVERIFY2(std::fabs(back - value) <= 0.5e-15 * (1 + 1e-9), qPrintable(text));
    }
  }

  // Order, texts, whole numbers, nesting: as the JSON writer, but for reals.
  void bodies() {
    ojson b = ojson::object();
    // Z goes in before A to show that members keep the order of insertion and are not sorted.
    b["Z"] = "a \"quoted\" text\n";
    b["A"] = 5;
    b["Neg"] = -1;
    // One more than 2 to the power 53: had it passed through a double, it would come out ending in
    // 992.
    b["Big"] = qint64(9007199254740993LL);
    b["Real"] = 5e-05;
    b["Flag"] = true;
    b["None"] = nullptr;
    // 1.0 keeps its point and 2 gets none, and the real inside the nested object is written by the
    // same rule as one at the top.
    b["List"] = ojson::array({1.0, 2, "x", ojson::object({{"k", 1e15}})});
    b["Empty"] = ojson::object();
    b["EmptyList"] = ojson::array();
    const QByteArray expected =
        "{\"Z\":\"a \\\"quoted\\\" text\\n\",\"A\":5,\"Neg\":-1,\"Big\":9007199254740993,\"Real\":0.00005,"
        "\"Flag\":true,\"None\":null,\"List\":[1.0,2,\"x\",{\"k\":1000000000000000.0}],\"Empty\":{},"
        "\"EmptyList\":[]}";
    QCOMPARE(json::dump(b), expected);
    // It reads back as the same values.
    const ojson back = ojson::parse(json::dump(b).toStdString());
    QCOMPARE(back["Real"].get<double>(), 5e-05);
    QCOMPARE(back["Big"].get<qint64>(), qint64(9007199254740993LL));
    QCOMPARE(back["Z"].get<std::string>(), b["Z"].get<std::string>());
  }

  // Every body the program builds, fed numbers that the JSON writer would
  // write with an exponent: none reaches the wire with one.
  void noBodyHasAnExponent_data() {
    QTest::addColumn<QString>("small");  // a number as typed
    QTest::addColumn<QString>("large");
    QTest::newRow("tiny and huge") << "0.00003"
                                   << "1000000000000000";
    // The same kind of input with a decimal comma, and a large number beyond the range of 64-bit
    // integers.
    QTest::newRow("tinier, comma") << "0,000005"
                                   << "25000000000000000000";
  }
  void noBodyHasAnExponent() {
    QFETCH(QString, small);
    QFETCH(QString, large);
    const QString key = QStringLiteral("K");
    // Each body is paired with a name, which appears only in failure messages.
    QList<QPair<QString, ojson>> made;

    searchrequest::Filters f;
    f.apiKey = key;
    f.keyword = small;
    made << qMakePair(QStringLiteral("search"), searchrequest::imageSearchBody(f));
    made << qMakePair(QStringLiteral("details"),
                      itemdetails::requestBody(key, QStringLiteral("345"), QStringLiteral("en"), true));

    price::ArtworkIds pids;
    pids.ok = true;
    pids.publisher = QStringLiteral("12");
    pids.image = QStringLiteral("345");
    made << qMakePair(QStringLiteral("price"),
                      price::requestBody(key, pids, QStringLiteral("P"), small, large, true));
    // The two sizes change places and the last flag is turned, so each size is tried with both
    // extremes.
    made << qMakePair(QStringLiteral("price, inches"),
                      price::requestBody(key, pids, QStringLiteral("P"), large, small, false));

    printjob::Input in;
    in.apiKey = key;
    in.artworkKey = QStringLiteral("12_345");
    in.serverId = QStringLiteral("1");
    in.widthText = small;
    in.heightText = small;
    in.naturalWidthCm = 200;
    in.canvas = true;
    in.edge = printjob::Edge::Mirror;
    in.edgeText = small;
    made << qMakePair(QStringLiteral("print job, small"), printjob::body(in));
    // The same Input is used again: the key, the ids, canvas and the mirrored edge carry over, and
    // only the texts and the natural width change.
    in.widthText = large;
    in.heightText = large;
    in.edgeText = large;
    in.naturalWidthCm = 0.001;
    made << qMakePair(QStringLiteral("print job, large"), printjob::body(in));

    artworkedit::UpdateForm u;
    u.costText = small;
    u.costUnit = 5;
    made << qMakePair(QStringLiteral("update, open"), artworkedit::updateBody(key, {"12", "345"}, u));
    // costUnit is still 5 from the first form; the large cost now comes together with an edition
    // text.
    u.costText = large;
    u.limitedEdition = true;
    u.editionText = large;
    made << qMakePair(QStringLiteral("update, edition"), artworkedit::updateBody(key, {"12", "345"}, u));
    made << qMakePair(QStringLiteral("removal"), artworkedit::removeBody(key, {"12", "345"}));

    mediarequests::FormInput m;
    m.idText = QStringLiteral("7");
    m.chosenName = QStringLiteral("Paper");
    m.factorText = small;
    m.costText = large;
    m.costUnit = 5;
    m.fixedCostText = small;
    made << qMakePair(QStringLiteral("media update"), mediarequests::updateBody(key, m));
    made << qMakePair(QStringLiteral("media add"), mediarequests::addBody(key, m));

    publisherfactors::FieldTexts t;
    t.factorP = small;
    t.costValue = small;
    t.fixedCostValue = large;
    t.premiumFactor = small;
    t.exchangeGBP = small;
    t.exchangeUSD = large;
    t.exchangeEUR = small;
    t.costUnit = 5;
    made << qMakePair(QStringLiteral("factors"),
                      publisherfactors::requestBody(key, publisherfactors::readFields(t)));

    uploadrequest::FormValues up;
    up.artist = up.cleanedArtist = QStringLiteral("Mara");
    up.itemTitle = QStringLiteral("Dawn");
    up.isArt = true;
    up.costValue = small;
    up.costUnitTag = QStringLiteral("5");
    made << qMakePair(
        QStringLiteral("upload"),
        uploadrequest::requestBody(key, {uploadrequest::entryFields(up, QStringLiteral("a.jpg"))}));
    // The form keeps its small costValue while the batch row gets the large one, so the two
    // sources of a cost differ.
    up.inBatchMode = true;
    up.mode = uploadrequest::Batch;
    up.row.costValue = large;
    up.row.units = QStringLiteral("5");
    up.row.limitedEdition = small;
    made << qMakePair(
        QStringLiteral("upload, batch"),
        uploadrequest::requestBody(key, {uploadrequest::entryFields(up, QStringLiteral("b.jpg"))}));

    // Counts bodies, not single numbers: a body with several such reals adds one.
    int reals = 0;
    for (const auto& [name, body] : made) {
      const QByteArray text = json::dump(body);
      // The JSON writer signs its exponents, as in 5e-05 or 1e+15, so these four pairs find them.
      // Names and texts are searched too, so a sample text containing "e-" would fail here.
      QVERIFY2(!text.contains("e-") && !text.contains("e+") && !text.contains("E-") && !text.contains("E+"),
               qPrintable(name + QStringLiteral(": ") + QString::fromUtf8(text)));
      // The same values come back, reals to their fifteenth decimal.
      QVERIFY2(sameValues(ojson::parse(text.toStdString()), body), qPrintable(name));
      // Count the reals that the JSON writer alone would have written with an exponent.
      const std::string plain = body.dump();
      // body.dump() is the JSON writer without the rules for reals, so an exponent here shows that
      // json::dump had something to change.
      if (plain.find("e-") != std::string::npos || plain.find("e+") != std::string::npos) ++reals;
    }
    // The inputs do reach the bodies as such numbers.
    QVERIFY2(reals >= 6, qPrintable(QString::number(reals)));
  }
};

// No case makes a widget, so a QCoreApplication is enough. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
TESSIVO_TEST_MAIN(TestWireJson, QCoreApplication)
#include "tst_wirejson.moc"
