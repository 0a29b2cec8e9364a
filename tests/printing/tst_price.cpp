/*
 * Checks how the price of a print is asked for, read and shown. The first tests call the plain
 * functions of the price namespace with fixed texts and numbers; the later ones drive the real
 * main window against a fake service. There configure() fills the window's fields,
 * PVXupdatePrice() or the pricing timer sends the request, and the labels, the log and the
 * recorded requests are compared. Window and fake live for the whole run, so init() puts the
 * labels, the VAT rate, the log and the fake back to a known start.
 */
#include <QTest>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "platform/json/Read.h"
#include "printing/Price.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using servicewindow::logTexts;

// The price of the configured print: the request, the answer, the label,
// and the timer that asks for it once after a burst of changes.
class TestPrice : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();

  void ids_data();
  void ids();
  void amounts_data();
  void amounts();
  void labels_data();
  void labels();
  void refusals_data();
  void refusals();
  void quoteNeedsNumbers();

  void requestBody_data();
  void requestBody();
  void priceLabel();
  void refusedAnswers_data();
  void refusedAnswers();
  void failedAnswers_data();
  void failedAnswers();
  void unusablePricesShowNoPrice_data();
  void unusablePricesShowNoPrice();
  void noArtworkNoRequest_data();
  void noArtworkNoRequest();
  void realFakePrice();
  void burstGivesOneRequest();

 private:
  // Answers are set and requests are counted under this one path, so a request sent to another
  // path would show up as a missing one.
  const QString kPath = QStringLiteral("/pvx/images/price");
  // Started once in initTestCase() and stopped in cleanupTestCase(). Several tests expect exactly
  // one request or none, which holds only because init() clears the fake before them.
  FakeService m_fake;
  W_Main& w() { return servicewindow::window(); }
  void configure(const QString& caption, const QString& width, const QString& height, bool metric);
};

// When the QVERIFY here fails, Qt Test skips the test functions, so none of them runs against a
// fake that did not start.
void TestPrice::initTestCase() {
  QVERIFY(servicewindow::start(m_fake));
  w();
  App::instance().BootFlag = false;
  App::instance().splashFlag = false;
}

// Qt Test calls this before each test function and again before each data row, so a row does not
// start with the labels or requests of the row before it.
void TestPrice::init() {
  servicewindow::clearFake(m_fake);
  testenv::clearLog();
  w().APIkey = m_fake.apiKey();
  // This text and "before" below are markers. failedAnswers() finds both unchanged, which shows
  // that a failed answer writes neither label, while a good or a refused answer replaces them.
  w().Label_calculatedPrice->setText(QStringLiteral("Please wait"));
  w().Label_pricedebug->setText(QStringLiteral("before"));
  // 21 is the rate behind the expected EUR 121.00. priceLabel() and realFakePrice() change the
  // field and rely on this line to put it back for the next test.
  w().TextField_VAT->setText(QStringLiteral("21"));
}

void TestPrice::cleanupTestCase() {
  m_fake.stop();
}

// Writes the fields that PVXupdatePrice() builds its request from: the caption yields both ids,
// and metric decides whether the sizes count as centimetres or inches. It sends nothing itself, as
// requestBody() finds a single request after one explicit update.
void TestPrice::configure(const QString& caption, const QString& width, const QString& height, bool metric) {
  w().Label_SelectedPVX->setText(caption);
  w().LabelPVXprofile->setText(QStringLiteral("FAP310_Epson9900"));
  w().TextField_RLwidth->setText(width);
  w().TextField_RLheight->setText(height);
  w().Metric = metric;
}

// ---- core ----------------------------------------------------------------------

void TestPrice::ids_data() {
  // The caption is split at the underscore: what stands before it is the publisher, what follows
  // is the image id, and the blanks before an item name end that id.
  QTest::addColumn<QString>("caption");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QString>("publisher");
  QTest::addColumn<QString>("image");
  QTest::newRow("with item name") << "12_345  (Sunset)" << true << "12"
                                  << "345";
  QTest::newRow("key alone") << "12_345" << true << "12"
                             << "345";
  // A blank straight after the underscore does not end the image id but stays in it, unlike the
  // blanks before "(Sunset)".
  QTest::newRow("blank right after _") << "12_ 345" << true << "12"
                                       << " 345";
  QTest::newRow("no _: the placeholder") << "-" << false << ""
                                         << "";
  // 120 characters follow the underscore and 99 of them are kept; the caption still counts as
  // valid.
  QTest::newRow("long rest cut at 99") << "1_" + QString(120, 'a') << true << "1" << QString(99, 'a');
}

void TestPrice::ids() {
  QFETCH(QString, caption);
  const price::ArtworkIds ids = price::idsOfCaption(caption);
  QTEST(ids.ok, "ok");
  QTEST(ids.publisher, "publisher");
  QTEST(ids.image, "image");
}

void TestPrice::amounts_data() {
  // Amounts have two decimals, no grouping of thousands and no zero before the point, so 0.5
  // becomes ".50" and 0 becomes ".00".
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("whole") << 80.0 << "80.00";
  QTest::newRow("half") << 12.5 << "12.50";
  QTest::newRow("below 1") << 0.5 << ".50";
  QTest::newRow("zero") << 0.0 << ".00";
  QTest::newRow("large") << 1234567.891 << "1234567.89";
}

void TestPrice::amounts() {
  QFETCH(double, value);
  QTEST(price::amount(value), "text");
}

void TestPrice::labels_data() {
  // A rate that is 0, empty or not a number gives the short label without VAT. Other rates add the
  // tax to the total of 100.00, so "21,5" gives 100 + 21.5 = 121.50.
  QTest::addColumn<QString>("vat");
  QTest::addColumn<QString>("label");
  QTest::newRow("21") << "21"
                      << "EUR 100.00 + 21% VAT = EUR 121.00";
  QTest::newRow("0") << "0"
                     << "EUR 100.00";
  QTest::newRow("empty") << ""
                         << "EUR 100.00";
  QTest::newRow("not a number") << "abc"
                                << "EUR 100.00";
  // The rate shown is the rate used.
  QTest::newRow("decimal comma") << "21,5"
                                 << "EUR 100.00 + 21.5% VAT = EUR 121.50";
  QTest::newRow("decimal point") << "7.7"
                                 << "EUR 100.00 + 7.7% VAT = EUR 107.70";
  QTest::newRow("negative counts") << "-10"
                                   << "EUR 100.00 + -10% VAT = EUR 90.00";
}

void TestPrice::labels() {
  QFETCH(QString, vat);
  price::Quote q;
  // The three parts add up to 100.00, so a part left out of the total would change the label of
  // each row.
  q.price = 80;
  q.royalty = 12.5;
  q.mediaCost = 7.5;
  q.currency = QStringLiteral("EUR");
  QTEST(price::label(q, vat, QStringLiteral("% VAT")), "label");
}

void TestPrice::refusals_data() {
  // The whole answer is compared without regard to case. One spelling, "Unathorized", counts as a
  // refusal only with its quotation marks, and a refusal word inside a longer text does not count.
  QTest::addColumn<QString>("answer");
  QTest::addColumn<bool>("refusal");
  QTest::newRow("Unauthorized") << "Unauthorized" << true;
  QTest::newRow("any case") << "uNAUTHORIZED" << true;
  QTest::newRow("quoted misspelling") << "\"Unathorized\"" << true;
  QTest::newRow("Unathorised") << "Unathorised" << true;
  QTest::newRow("Unauthorised") << "UNAUTHORISED" << true;
  QTest::newRow("misspelling without quotes") << "Unathorized" << false;
  QTest::newRow("inside other text") << "Error: Unauthorized" << false;
  QTest::newRow("empty") << "" << false;
}

void TestPrice::refusals() {
  QFETCH(QString, answer);
  QTEST(price::isRefusal(answer), "refusal");
}

// readQuote() wants the price as a JSON number and the currency present, and throws a
// RuntimeException otherwise. Keys it does not know, such as "X", do no harm.
void TestPrice::quoteNeedsNumbers() {
  const price::Json good =
      price::Json::parse(R"({"Price":80,"Royalty":12.5,"MediaCost":7.5,"Currency":"EUR","X":1})");
  QCOMPARE(price::readQuote(good).total(), 100.0);
  // A currency no person reads to its end is cut as the other texts of an answer are.
  price::Json longCurrency = good;
  longCurrency["Currency"] = std::string(500000, 'C');
  QCOMPARE(price::readQuote(longCurrency).currency, QString(json::kMaxShownChars, QLatin1Char('C')));
  // All four texts are valid JSON, so the exception must come from reading the quote and not from
  // parsing. The second one holds the price as the string "80", which is not converted.
  for (const char* bad : {R"({"Royalty":1,"MediaCost":1,"Currency":"EUR"})",
                          R"({"Price":"80","Royalty":1,"MediaCost":1,"Currency":"EUR"})",
                          R"({"Price":80,"Royalty":1,"MediaCost":1})", "{}"}) {
    bool threw = false;
    try {
      price::readQuote(price::Json::parse(bad));
    } catch (const RuntimeException&) {
      threw = true;
    }
    // Passing the text as the message shows which of the four answers was accepted when the check
    // fails.
    QVERIFY2(threw, bad);
  }
}

// ---- against the fake ---------------------------------------------------------------

void TestPrice::requestBody_data() {
  // The size goes out in millimetres with at least one decimal: 29.7 cm × 10 = 297.0 and 10 inches
  // × 25.4 = 254.0. An empty field counts as 0, and 1e308 cm overflows a double when multiplied by
  // 10 and is sent as 0.0.
  QTest::addColumn<QString>("width");
  QTest::addColumn<bool>("metric");
  QTest::addColumn<QByteArray>("sentWidth");
  QTest::newRow("29,7 cm") << "29,7" << true << QByteArray("297.0");
  QTest::newRow("29.7 cm") << "29.7" << true << QByteArray("297.0");
  QTest::newRow("30 cm") << "30" << true << QByteArray("300.0");
  QTest::newRow("empty") << "" << true << QByteArray("0.0");
  QTest::newRow("10 inch") << "10" << false << QByteArray("254.0");
  // As a person reads them: the shortest decimals of the same double.
  QTest::newRow("16 inch") << "16" << false << QByteArray("406.4");
  QTest::newRow("10.64 inch") << "10.64" << false << QByteArray("270.256");
  QTest::newRow("overflow") << "1e308" << true << QByteArray("0.0");
}

void TestPrice::requestBody() {
  QFETCH(QString, width);
  QFETCH(bool, metric);
  QFETCH(QByteArray, sentWidth);
  configure(QStringLiteral("12_345  (Sunset)"), width, QStringLiteral("20"), metric);
  w().PVXupdatePrice();
  const QList<QByteArray> bodies = servicewindow::bodies(m_fake, kPath);
  // A failed QCOMPARE leaves the function, so bodies[0] is read only when there is a body.
  QCOMPARE(bodies.size(), 1);
  const QByteArray height = metric ? "200.0" : "508.0";
  // The body is compared byte for byte, so the order of the keys, the missing blanks, the ids as
  // strings and the sizes as bare numbers are all part of what is checked.
  QCOMPARE(bodies[0],
           "{\"APIKey\":\"" + m_fake.apiKey().toUtf8() +
               "\",\"PublisherID\":\"12\",\"ImageID\":\"345\",\"ProfileName\":\"FAP310_Epson9900\","
               "\"FrameWidth\":" +
               sentWidth + ",\"FrameHeight\":" + height + "}");
  const QStringList log = logTexts();
  QVERIFY(log.contains("About to update price of 12_345  (Sunset)"));
  QVERIFY(log.contains("Publisher=12"));
  QVERIFY(log.contains("ItemName=345"));
  QVERIFY(log.contains("Valid request"));
  QVERIFY(log.contains("Let's check the result"));
}

void TestPrice::priceLabel() {
  configure(QStringLiteral("12_345  (Sunset)"), QStringLiteral("30"), QStringLiteral("20"), true);
  m_fake.setAnswer(kPath, 200, R"({"Price":80,"Royalty":12.5,"MediaCost":7.5,"Currency":"EUR"})",
                   "application/json");
  w().PVXupdatePrice();
  QCOMPARE(w().Label_calculatedPrice->text(), QStringLiteral("EUR 100.00 + 21% VAT = EUR 121.00"));
  // The debug label held "before" from init(); a good answer empties it.
  QCOMPARE(w().Label_pricedebug->text(), QString());
  const QStringList log = logTexts();
  QVERIFY(log.contains("Price=80.00"));
  QVERIFY(log.contains("Royalty=12.50"));
  QVERIFY(log.contains("MediaCost=7.50"));
  // A comma in the VAT field is a decimal point, and the label shows it so.
  w().TextField_VAT->setText(QStringLiteral("21,5"));
  // The fake gives the same answer again, so the new label comes from the VAT field alone, which
  // is read anew at each update.
  w().PVXupdatePrice();
  QCOMPARE(w().Label_calculatedPrice->text(), QStringLiteral("EUR 100.00 + 21.5% VAT = EUR 121.50"));
}

void TestPrice::refusedAnswers_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::newRow("Unauthorized") << QByteArray("Unauthorized");
  QTest::newRow("any case") << QByteArray("UNAUTHORIZED");
  QTest::newRow("quoted misspelling") << QByteArray("\"Unathorized\"");
  QTest::newRow("Unathorised") << QByteArray("Unathorised");
  // %6F is the letter o, so the answer has to be percent-decoded before it is compared with the
  // refusal words.
  QTest::newRow("Unauthorised, percent-encoded") << QByteArray("Unauth%6Frised");
}

// The refusal arrives with status 200, so the text alone marks it. Whatever its spelling, the
// debug label shows "Unauthorized" and the price becomes "-".
void TestPrice::refusedAnswers() {
  QFETCH(QByteArray, answer);
  configure(QStringLiteral("12_345"), QStringLiteral("30"), QStringLiteral("20"), true);
  m_fake.setAnswer(kPath, 200, answer, "text/plain");
  w().PVXupdatePrice();
  QCOMPARE(w().Label_calculatedPrice->text(), QStringLiteral("-"));
  QCOMPARE(w().Label_pricedebug->text(), QStringLiteral("Unauthorized"));
  QVERIFY(logTexts().contains("Error refreshing price"));
}

// 1e308 showed "EUR inf" and a negative price "EUR -100.00": a price that is
// not a finite amount of at least 0 is no price.
void TestPrice::unusablePricesShowNoPrice_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("shown");
  // Both numbers are finite, but their sum of 2e308 exceeds the largest double and becomes
  // infinite.
  QTest::newRow("1e308 overflows the total")
      << QByteArray(R"({"Price":1e308,"Royalty":1e308,"MediaCost":0,"Currency":"EUR"})") << "-";
  QTest::newRow("1e308 alone") << QByteArray(R"({"Price":1e308,"Royalty":0,"MediaCost":0,"Currency":"EUR"})")
                               << "-";
  QTest::newRow("negative price") << QByteArray(
                                         R"({"Price":-100,"Royalty":0,"MediaCost":0,"Currency":"EUR"})")
                                  << "-";
  // The total would be 99.50, a plausible price, so this row shows that a negative part is refused
  // on its own.
  QTest::newRow("negative media cost")
      << QByteArray(R"({"Price":100,"Royalty":0,"MediaCost":-0.5,"Currency":"EUR"})") << "-";
  QTest::newRow("above a trillion") << QByteArray(
                                           R"({"Price":2e12,"Royalty":0,"MediaCost":0,"Currency":"EUR"})")
                                    << "-";
  QTest::newRow("a large real price")
      << QByteArray(R"({"Price":25000,"Royalty":0,"MediaCost":0,"Currency":"EUR"})")
      << "EUR 25000.00 + 21% VAT = EUR 30250.00";
  QTest::newRow("zero is a price") << QByteArray(R"({"Price":0,"Royalty":0,"MediaCost":0,"Currency":"EUR"})")
                                   << "EUR .00 + 21% VAT = EUR .00";
}

void TestPrice::unusablePricesShowNoPrice() {
  QFETCH(QByteArray, answer);
  QFETCH(QString, shown);
  configure(QStringLiteral("12_345"), QStringLiteral("30"), QStringLiteral("20"), true);
  m_fake.setAnswer(kPath, 200, answer, "application/json");
  w().PVXupdatePrice();
  QCOMPARE(w().Label_calculatedPrice->text(), shown);
  QVERIFY(!w().Label_calculatedPrice->text().contains(QStringLiteral("inf")));
  // The log line has to appear when "-" is shown and must be absent when a price is shown; this
  // comparison checks both directions.
  QCOMPARE(logTexts().contains("Price not usable: no price shown"), shown == QLatin1String("-"));
}

void TestPrice::failedAnswers_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::newRow("misspelling without quotes") << QByteArray("Unathorized");
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("no price") << QByteArray(R"({"Royalty":1,"MediaCost":1,"Currency":"EUR"})");
  QTest::newRow("not JSON") << QByteArray("<html>oops</html>");
}

// The status is 200 here too, so the failure lies in the body. Unlike a refusal it leaves both
// labels as init() set them and is seen in the log only.
void TestPrice::failedAnswers() {
  QFETCH(QByteArray, answer);
  configure(QStringLiteral("12_345"), QStringLiteral("30"), QStringLiteral("20"), true);
  m_fake.setAnswer(kPath, 200, answer, "text/plain");
  w().PVXupdatePrice();
  QCOMPARE(w().Label_calculatedPrice->text(), QStringLiteral("Please wait"));
  QCOMPARE(w().Label_pricedebug->text(), QStringLiteral("before"));
  QVERIFY(logTexts().contains("Error PVXupdatePrice"));
}

// An empty caption leaves the price label alone, while the placeholder "-" sets it to "-". Neither
// sends a request.
void TestPrice::noArtworkNoRequest_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("label");
  QTest::newRow("empty caption") << ""
                                 << "Please wait";
  QTest::newRow("placeholder") << "-"
                               << "-";
}

void TestPrice::noArtworkNoRequest() {
  QFETCH(QString, caption);
  configure(caption, QStringLiteral("30"), QStringLiteral("20"), true);
  w().PVXupdatePrice();
  QVERIFY(m_fake.requests(kPath).isEmpty());
  QTEST(w().Label_calculatedPrice->text(), "label");
  // Shows that the update did start, so the empty request list is due to the caption.
  QVERIFY(logTexts().contains("Updating Price starts"));
}

void TestPrice::realFakePrice() {
  // The fake prices its own catalogue: any number it returns is shown.
  configure(QStringLiteral("12_345"), QStringLiteral("30"), QStringLiteral("20"), true);
  // The extra key is ignored, the whole number 0 is accepted as an amount, and the currency is
  // taken from the answer. With a rate of 0 the label has no VAT part.
  m_fake.setAnswer(kPath, 200, R"({"Price":0.5,"Royalty":0,"MediaCost":0,"Currency":"GBP","Extra":true})");
  w().TextField_VAT->setText(QStringLiteral("0"));
  w().PVXupdatePrice();
  QCOMPARE(w().Label_calculatedPrice->text(), QStringLiteral("GBP .50"));
  QVERIFY(logTexts().contains("Royalty=.00"));
}

void TestPrice::burstGivesOneRequest() {
  configure(QStringLiteral("12_345"), QStringLiteral("50.0"), QStringLiteral("33.3"), true);
  m_fake.setAnswer(kPath, 200, R"({"Price":80,"Royalty":12.5,"MediaCost":7.5,"Currency":"EUR"})");
  w().PreviewImage = QImage(300, 200, QImage::Format_RGB32);
  w().PreviewImage.fill(Qt::gray);
  const int period = w().Timer_Pricing->Period();
  // The period has to outlast the gap between two slider steps. If the timer fired in the middle
  // of the drag, a second request would follow and the count of one below would fail.
  w().Timer_Pricing->SetPeriod(400);
  // A drag: many value changes, each arming the timer again, with the
  // window's events handled between them.
  for (int v = 51; v <= 70; ++v) {
    w().Slider_FrameSize->setValue(v);
    QCoreApplication::processEvents();
  }
  QCOMPARE(w().TextField_RLwidth->text(), QStringLiteral("70.0"));
  // QTRY_COMPARE keeps the event loop running until the value matches or its time is up, which
  // lets the timer fire and the answer arrive.
  QTRY_COMPARE(m_fake.requests(kPath).size(), 1);
  QTRY_COMPARE(w().Label_calculatedPrice->text(), QStringLiteral("EUR 100.00 + 21% VAT = EUR 121.00"));
  // The timer is off once it fired: nothing is left to ask again.
  QCOMPARE(w().Timer_Pricing->RunMode(), 0);
  QCOMPARE(m_fake.requests(kPath).size(), 1);
  // 70 cm is 700 mm: the single request carries the width of the last step, not that of the first.
  QCOMPARE(m_fake.requests(kPath)[0].json()["FrameWidth"].get<double>(), 700.0);
  QCOMPARE(w().Label_calculatedPrice->text(), QStringLiteral("EUR 100.00 + 21% VAT = EUR 121.00"));
  // The window outlives this test, so the timer's period and the preview image are put back.
  w().Timer_Pricing->SetPeriod(period);
  w().PreviewImage = QImage();
}

TESSIVO_TEST_MAIN(TestPrice, App)
#include "tst_price.moc"
