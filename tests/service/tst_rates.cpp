/*
 * Checks the exchange rates at three depths: the parsing of an answer and the building of the
 * address as plain functions, the window's handler called directly with a body, and whole
 * refreshes that go over the network to a fake service. The tests share one window and one fake,
 * so what a test leaves in the fields, the account flags or the log would reach the next one. For
 * that reason init() puts the starting state back, and cleanup() waits until the window's
 * connection is idle. The common rule under test is that an answer is applied as a whole or not at
 * all.
 */
#include <QSignalSpy>
#include <QTest>
#include <optional>

#include "app/App.h"
#include "printing/ExchangeRates.h"
#include "publisher/PublisherFactors.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using servicewindow::logTexts;

// The exchange rates: which answers may change the rate fields, the
// request on the window's connection, and the publisher factors that the
// refresh sends back.
class TestRates : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls these four by name: the first and last once for the run, init() and cleanup()
  // around each test and around each row of its data. The other private slots run as tests in the
  // order declared.
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();

  // A slot whose name ends in _data only fills the table for the test of the same name; that test
  // then runs once per row.
  void readAnswer_data();
  void readAnswer();
  void requestUrl_data();
  void requestUrl();
  void handlerWritesOnlyUsableAnswers_data();
  void handlerWritesOnlyUsableAnswers();

  void printShopRefresh();
  void publisherRefreshSendsLoadedDefaults();
  void noFactorsAfterFailedDefaults_data();
  void noFactorsAfterFailedDefaults();
  void connectionBoundOnce();
  void failedRequestChangesNothing();
  void oversizedAnswerChangesNothing();

 private:
  // Not a slot, so Qt Test does not take it for a test.
  void resetFields();
  FakeService m_fake;
};

namespace {
// The values are picked to tell sources apart. CostValue has more decimals than its field shows
// (12.346), and the rates 0.8734 and 1.0912 differ from the 0.86 and 1.11 of the rates answer, so
// a factor taken from the wrong place shows in the body sent.
const QByteArray kDefaults =
    R"({"PublisherID":"7","PublisherName":"Studio Seven","CostUnit":2,"CostValue":12.3456789,)"
    R"("FixedCostValue":4.0,"PremiumFactor":1.25,"FactorP":2.0,"CurrencyCode":"GBP",)"
    R"("CurrencyExchangeGBP":0.8734,"CurrencyExchangeUSD":1.0912,"CurrencyExchangeEUR":1.0})";
}  // namespace

// A failed check here makes Qt Test skip all tests of the class, since none can work without the
// fake. The window is fetched once now, so that whatever its opening does is over before the first
// init() clears the log.
void TestRates::initTestCase() {
  QVERIFY(servicewindow::start(m_fake));
  servicewindow::window();
}

// Runs before each data row too, so a row never depends on the one before it.
void TestRates::init() {
  servicewindow::clearFake(m_fake);
  testenv::clearLog();
  W_Main& w = servicewindow::window();
  // The fake's own key goes into the window, because the body expected by the publisher test is
  // built from that same key.
  w.APIkey = m_fake.apiKey();
  // The publisher tests set one of these flags and do not take it back. printShopRefresh() needs
  // both off, or defaults would be requested as well.
  w.isPub = w.isArt = false;
  resetFields();
}

void TestRates::cleanup() {
  // No answer of this test may land in the next one.
  W_Main& w = servicewindow::window();
  // The check is repeated while the event loop runs, so a request still under way can finish;
  // after 5 seconds the test fails instead.
  QTRY_VERIFY_WITH_TIMEOUT(!w.WebConnection->IsBusy(), 5000);
  // Gives events still in the queue their turn now, before the next init() resets the fields.
  QCoreApplication::processEvents();
}

void TestRates::cleanupTestCase() {
  m_fake.stop();
}

void TestRates::resetFields() {
  W_Main& w = servicewindow::window();
  // "1.00" is not what an answer writes: a euro base writes "1.000". The third decimal therefore
  // shows whether the euro field was touched.
  w.TextField_EUR->setText(QStringLiteral("1.00"));
  w.TextField_GBP->setText(QStringLiteral("0.86"));
  w.TextField_USD->setText(QStringLiteral("1.11"));
  w.Label_upDate->setText(QStringLiteral("-"));
}

void TestRates::readAnswer_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QString>("problem");  // empty: usable
  QTest::addColumn<bool>("euroBase");
  QTest::addColumn<QString>("date");  // "-": none
  QTest::addColumn<double>("gbp");    // 0: none
  QTest::addColumn<double>("usd");

  const QString ok;
  QTest::newRow("euro answer") << QByteArray(
                                      R"({"base":"EUR","date":"2019-10-25","rates":{"GBP":0.86,"USD":1.11}})")
                               << ok << true << "2019-10-25" << 0.86 << 1.11;
  QTest::newRow("lower-case base") << QByteArray(R"({"base":"eur","rates":{"GBP":0.9}})") << ok << true << "-"
                                   << 0.9 << 0.0;
  // Without a base the rates still count, but the date does not: the answer names 2019-10-25 and
  // the expected date is "-".
  QTest::newRow("no base") << QByteArray(R"({"date":"2019-10-25","rates":{"GBP":0.86,"USD":1.11}})") << ok
                           << false << "-" << 0.86 << 1.11;
  QTest::newRow("gbp alone") << QByteArray(R"({"base":"EUR","rates":{"GBP":0.86,"JPY":161.7}})") << ok << true
                             << "-" << 0.86 << 0.0;
  // Just GBP and USD are checked. The null for XAU is passed over, while the same null for USD
  // further down refuses the answer.
  QTest::newRow("other currencies ignored")
      << QByteArray(R"({"rates":{"XAU":null,"USD":1.2}})") << ok << false << "-" << 0.0 << 1.2;
  // Nothing received is usable and empty, not an error: there is nothing to write and no problem
  // to log. The same holds for blanks and for an object with neither base nor rates.
  QTest::newRow("empty") << QByteArray() << ok << false << "-" << 0.0 << 0.0;
  QTest::newRow("blanks") << QByteArray(" \n\t ") << ok << false << "-" << 0.0 << 0.0;
  QTest::newRow("error object") << QByteArray(R"({"message":"not found"})") << ok << false << "-" << 0.0
                                << 0.0;
  // The whole body is encoded, so its first byte is a percent sign and not a brace; it must be
  // decoded before it can be parsed.
  QTest::newRow("percent-encoded") << QByteArray(
                                          "%7B%22base%22%3A%22EUR%22%2C%22date%22%3A%222020-01-02%22%2C%"
                                          "22rates%22%3A%7B%22USD%22%3A1.2%7D%7D")
                                   << ok << true << "2020-01-02" << 0.0 << 1.2;
  // A date given as a number is taken over as its digits, 20200102 becoming "20200102".
  QTest::newRow("numeric date") << QByteArray(R"({"base":"EUR","date":20200102})") << ok << true << "20200102"
                                << 0.0 << 0.0;

  const QString notEuro = QStringLiteral("No euro base: not updating exchange rates");
  // Rates on another base would be wrong by the factor between the two currencies, so a base that
  // is present must be the euro. A base that is no text, as in the next row, gets the same
  // message.
  QTest::newRow("dollar base") << QByteArray(R"({"base":"USD","rates":{"GBP":0.7}})") << notEuro << false
                               << "-" << 0.0 << 0.0;
  QTest::newRow("numeric base") << QByteArray(R"({"base":1,"rates":{"GBP":0.7}})") << notEuro << false << "-"
                                << 0.0 << 0.0;
  QTest::newRow("html page") << QByteArray("<html><body>502 Bad Gateway</body></html>")
                             << "Exchange rates not updated: the answer is not a JSON object" << false << "-"
                             << 0.0 << 0.0;
  // The GBP digits 0.8 have arrived but the object is not closed. A partial number must not pass
  // for a rate.
  QTest::newRow("cut short") << QByteArray(R"({"base":"EUR","rates":{"GBP":0.8)")
                             << "Exchange rates not updated: the answer is not a JSON object" << false << "-"
                             << 0.0 << 0.0;
  QTest::newRow("array") << QByteArray(R"([{"base":"EUR"}])")
                         << "Exchange rates not updated: the answer is not a JSON object" << false << "-"
                         << 0.0 << 0.0;
  const QString notObject = QStringLiteral("Exchange rates not updated: rates is not an object");
  // A null under rates is refused, although an answer with no rates member at all is usable.
  QTest::newRow("rates null") << QByteArray(R"({"base":"EUR","rates":null})") << notObject << false << "-"
                              << 0.0 << 0.0;
  QTest::newRow("rates list") << QByteArray(R"({"base":"EUR","rates":[0.86,1.11]})") << notObject << false
                              << "-" << 0.0 << 0.0;
  // One bad rate refuses the whole answer: the good USD rate of 1.1 is not handed out either.
  QTest::newRow("gbp zero") << QByteArray(R"({"base":"EUR","rates":{"GBP":0,"USD":1.1}})")
                            << "Exchange rates not updated: GBP rate is 0" << false << "-" << 0.0 << 0.0;
  QTest::newRow("gbp negative") << QByteArray(R"({"rates":{"GBP":-0.86}})")
                                << "Exchange rates not updated: GBP rate is -0.86" << false << "-" << 0.0
                                << 0.0;
  // The message quotes the value as it stands in the JSON, so the text "0.86" keeps its quotes and
  // can be told from the number 0.86.
  QTest::newRow("gbp text") << QByteArray(R"({"rates":{"GBP":"0.86"}})")
                            << "Exchange rates not updated: GBP rate is \"0.86\"" << false << "-" << 0.0
                            << 0.0;
  QTest::newRow("usd null") << QByteArray(R"({"rates":{"GBP":0.86,"USD":null}})")
                            << "Exchange rates not updated: USD rate is null" << false << "-" << 0.0 << 0.0;
  // 1e400 is past the largest double, about 1.8e308. It already fails in the parse, hence the
  // message about the JSON object and not one about the USD rate.
  QTest::newRow("usd overflow") << QByteArray(R"({"rates":{"USD":1e400}})")
                                << "Exchange rates not updated: the answer is not a JSON object" << false
                                << "-" << 0.0 << 0.0;
}

void TestRates::readAnswer() {
  QFETCH(QByteArray, body);
  QFETCH(QString, problem);
  QFETCH(QString, date);
  QFETCH(double, gbp);
  QFETCH(double, usd);
  const exchangerates::Update u = exchangerates::readAnswer(body);
  QCOMPARE(u.usable, problem.isEmpty());
  QCOMPARE(u.problem, problem);
  // For a refused answer the other columns are only placeholders, so the row ends here.
  if (!u.usable) return;
  // QTEST fetches the expected value from the named column itself, which is why euroBase has no
  // QFETCH above.
  QTEST(u.euroBase, "euroBase");
  QCOMPARE(u.date.value_or(QStringLiteral("-")), date);
  QCOMPARE(u.gbp.value_or(0.0), gbp);
  QCOMPARE(u.usd.value_or(0.0), usd);
}

void TestRates::requestUrl_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("url");
  QTest::newRow("plain") << "https://rates.example"
                         << "https://rates.example/api/latest";
  QTest::newRow("trailing slash") << "https://rates.example/"
                                  << "https://rates.example/api/latest";
  // The blanks at both ends are dropped and the port is kept.
  QTest::newRow("blanks") << "  https://127.0.0.1:8443 "
                          << "https://127.0.0.1:8443/api/latest";
  QTest::newRow("no setting") << ""
                              << "";
}

void TestRates::requestUrl() {
  QFETCH(QString, address);
  QTEST(exchangerates::requestUrl(address), "url");
}

void TestRates::handlerWritesOnlyUsableAnswers_data() {
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<int>("status");
  QTest::addColumn<QStringList>("fields");  // EUR, GBP, USD, date label
  QTest::addColumn<QStringList>("log");
  // Must stay equal to the texts set in resetFields(); a change in one needs the same change in
  // the other.
  const QStringList untouched{"1.00", "0.86", "1.11", "-"};
  // The rates 0.5 and 1.25 differ from the starting 0.86 and 1.11, so a field that was not written
  // is noticed.
  QTest::newRow("euro answer") << QByteArray(
                                      R"({"base":"EUR","date":"2019-10-25","rates":{"GBP":0.5,"USD":1.25}})")
                               << 200 << QStringList{"1.000", "0.5", "1.25", "Last update 2019-10-25"}
                               << QStringList{};
  // What the answer does not carry stays as it was: GBP keeps 0.86 and the date label keeps "-".
  QTest::newRow("euro without date") << QByteArray(R"({"base":"EUR","rates":{"USD":1.25}})") << 200
                                     << QStringList{"1.000", "0.86", "1.25", "-"} << QStringList{};
  // Without a base the GBP field is written, while the euro field keeps "1.00" because nothing
  // confirmed the euro.
  QTest::newRow("rates without base") << QByteArray(R"({"rates":{"GBP":0.5}})") << 200
                                      << QStringList{"1.00", "0.5", "1.11", "-"} << QStringList{};
  // The 404 leaves no trace in the log: the body is an object without rates, so it counts as
  // usable with nothing to write.
  QTest::newRow("error status, json body")
      << QByteArray(R"({"message":"not found"})") << 404 << untouched << QStringList{};
  QTest::newRow("dollar base") << QByteArray(R"({"base":"USD","date":"2019-10-25","rates":{"GBP":0.5}})")
                               << 200 << untouched
                               << QStringList{"No euro base: not updating exchange rates"};
  // Nothing half-applied: the euro field and date stay as well.
  QTest::newRow("rates null after euro base")
      << QByteArray(R"({"base":"EUR","date":"2019-10-25","rates":null})") << 200 << untouched
      << QStringList{"Exchange rates not updated: rates is not an object"};
  QTest::newRow("error page") << QByteArray("<html>503</html>") << 503 << untouched
                              << QStringList{"Exchange rates not updated: the answer is not a JSON object"};
}

void TestRates::handlerWritesOnlyUsableAnswers() {
  QFETCH(QByteArray, body);
  QFETCH(int, status);
  W_Main& w = servicewindow::window();
  // The handler is called like a plain method, without network or event loop, so the fields can be
  // read as soon as it returns.
  w.WebConnection_ContentReceived(QStringLiteral("https://rates.example/api/latest"), status, body);
  const QStringList fields{w.TextField_EUR->text(), w.TextField_GBP->text(), w.TextField_USD->text(),
                           w.Label_upDate->text()};
  QTEST(fields, "fields");
  QTEST(logTexts(), "log");
}

void TestRates::printShopRefresh() {
  W_Main& w = servicewindow::window();
  // The spy must exist before the refresh; it records only signals sent after it was made.
  QSignalSpy answers(w.WebConnection, &URLConnection::ContentReceived);
  w.updateExchangeRates();
  // Neither defaults nor factors for an account that is neither publisher nor artist.
  QVERIFY(m_fake.requests("/core/publisher").isEmpty());
  QVERIFY(m_fake.requests("/core/publisher/update").isEmpty());
  // Nothing changes before the event loop runs.
  QCOMPARE(w.TextField_GBP->text(), QStringLiteral("0.86"));
  // Waiting runs the event loop, and only then can the answer arrive and the handler fill the
  // fields.
  QVERIFY(answers.wait(5000));
  const auto rates = m_fake.requests("/api/latest");
  QCOMPARE(rates.size(), 1);
  QCOMPARE(rates[0].method, QStringLiteral("GET"));
  QVERIFY(rates[0].body.isEmpty());
  QCOMPARE(w.TextField_EUR->text(), QStringLiteral("1.000"));
  QCOMPARE(w.TextField_GBP->text(), exchangerates::rateText(0.86));
  QCOMPARE(w.TextField_USD->text(), exchangerates::rateText(1.11));
  // Only the start of the date is checked, so the test does not depend on the exact day the fake
  // reports.
  QVERIFY(w.Label_upDate->text().startsWith(QStringLiteral("Last update 20")));
}

void TestRates::publisherRefreshSendsLoadedDefaults() {
  W_Main& w = servicewindow::window();
  w.isPub = true;
  m_fake.setAnswer("/core/publisher", 200, kDefaults, "application/json");
  w.updateExchangeRates();
  // No event loop has been run by the test yet: the defaults are fetched within
  // updateExchangeRates() itself, and the factors below have already gone out when it returns.
  QCOMPARE(m_fake.requests("/core/publisher").size(), 1);
  // The loaded values go back, not the rounded texts of the fields; reals
  // as the shortest decimals of the same double.
  QCOMPARE(w.TextField_CostValue->text(), QStringLiteral("12.346"));
  // Order and number form count, as the body is compared byte by byte. The key comes first, reals
  // keep their ".0" (2.0, 4.0), the unit stays the integer 2, and PublisherID and the currency
  // code are not sent back.
  const QByteArray expected = R"({"APIKey":")" + m_fake.apiKey().toUtf8() +
                              R"(","FactorP":2.0,"CurrencyExchangeGBP":0.8734,"CurrencyExchangeEUR":1.0,)"
                              R"("CurrencyExchangeUSD":1.0912,"CostValue":12.3456789,"CostUnit":2,)"
                              R"("FixedCostValue":4.0,"PremiumFactor":1.25})";
  QCOMPARE(servicewindow::bodies(m_fake, "/core/publisher/update"), QList<QByteArray>{expected});
  // The rates answer may come while the update waits; it fills the field
  // and changes nothing that was sent.
  QTRY_COMPARE(w.TextField_USD->text(), exchangerates::rateText(1.11));
  const QStringList log = logTexts();
  QCOMPARE(log.mid(log.size() - 3),
           (QStringList{"Valid request", "Let's check the result", "Update success"}));
}

void TestRates::noFactorsAfterFailedDefaults_data() {
  QTest::addColumn<bool>("artist");
  QTest::addColumn<QByteArray>("defaults");
  QTest::newRow("no marker") << false << QByteArray(R"({"Message":"Unauthorized"})");
  // This body holds the text PublisherID but is no JSON, so the text alone must not count as a
  // load.
  QTest::newRow("not json") << true << QByteArray("PublisherID?");
  QTest::newRow("incomplete") << false << QByteArray(R"({"PublisherID":"7","CostUnit":5,"CostValue":3.0})");
  // All members are there; only the unit 4 keeps these defaults from counting as loaded.
  QTest::newRow("unknown unit")
      << true
      << QByteArray(
             R"({"PublisherID":"7","CostUnit":4,"CostValue":12.0,"FixedCostValue":4.0,"PremiumFactor":1.25,)"
             R"("FactorP":2.0,"CurrencyExchangeGBP":0.87,"CurrencyExchangeUSD":1.09,"CurrencyExchangeEUR":1.0})");
}

void TestRates::noFactorsAfterFailedDefaults() {
  QFETCH(bool, artist);
  QFETCH(QByteArray, defaults);
  W_Main& w = servicewindow::window();
  (artist ? w.isArt : w.isPub) = true;
  // A complete load first, so that nothing older can stand in.
  m_fake.setAnswer("/core/publisher", 200, kDefaults, "application/json");
  w.PVXgetPublisherDefaults();
  QVERIFY(w.publisherDefaultsLoaded);
  m_fake.setAnswer("/core/publisher", 200, defaults, "application/json");
  w.updateExchangeRates();
  // One request comes from the direct load above and one from the refresh, which asks again
  // although defaults were already loaded.
  QCOMPARE(m_fake.requests("/core/publisher").size(), 2);
  QVERIFY(m_fake.requests("/core/publisher/update").isEmpty());
  // The failed load has to take the flag back. If it stayed set, the factors of the first load
  // would be sent as if they were current.
  QVERIFY(!w.publisherDefaultsLoaded);
  QVERIFY(logTexts().contains(
      QStringLiteral("Publisher factors not sent: no publisher defaults loaded for this account")));
}

void TestRates::connectionBoundOnce() {
  W_Main& w = servicewindow::window();
  QSignalSpy answers(w.WebConnection, &URLConnection::ContentReceived);
  // The refused answer leaves one log line per handling.
  m_fake.setAnswer("/api/latest", 200, R"({"base":"USD"})", "application/json");
  w.updateExchangeRates();
  w.updateExchangeRates();
  // The count of log lines depends on both answers having come. If each refresh bound the handler
  // again, the second answer would be handled more than once and leave more than two lines.
  QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 2, 5000);
  QCOMPARE(m_fake.requests("/api/latest").size(), 2);
  QCOMPARE(logTexts().count(QStringLiteral("No euro base: not updating exchange rates")), 2);
}

void TestRates::failedRequestChangesNothing() {
  W_Main& w = servicewindow::window();
  QSignalSpy errors(w.WebConnection, &URLConnection::Error);
  m_fake.setFault("/api/latest", fakeservice::Fault::closeAtOnce());
  w.updateExchangeRates();
  QVERIFY(errors.wait(5000));
  // One more pass of the event loop, so that a handler running late would still show in the fields
  // below.
  QCoreApplication::processEvents();
  QCOMPARE(w.TextField_EUR->text(), QStringLiteral("1.00"));
  QCOMPARE(w.TextField_GBP->text(), QStringLiteral("0.86"));
  QCOMPARE(w.TextField_USD->text(), QStringLiteral("1.11"));
  QCOMPARE(w.Label_upDate->text(), QStringLiteral("-"));
  QVERIFY(logTexts().isEmpty());
}

// A rates answer past 1 MB is refused as the exchange's failure (23),
// before anything of it is read.
void TestRates::oversizedAnswerChangesNothing() {
  W_Main& w = servicewindow::window();
  QSignalSpy errors(w.WebConnection, &URLConnection::Error);
  // Valid rates stand at the very start, so reading even the first part of the answer would change
  // the fields to 0.5 and 2.0.
  const QByteArray head = R"({"base":"EUR","rates":{"GBP":0.5,"USD":2.0},"pad":")";
  // The padding alone is as long as the limit; the head and the closing characters push the body
  // past it.
  m_fake.setAnswer("/api/latest", 200, head + QByteArray(URLConnection::kMaxAnswerBytes, 'x') + "\"}",
                   "application/json");
  w.updateExchangeRates();
  QVERIFY(errors.wait(5000));
  // 23 is libcurl's code for a failed write, which is how a transfer ends when the receiving side
  // refuses the data.
  QVERIFY2(errors.first().first().toString().endsWith(QStringLiteral("(23)")),
           qPrintable(errors.first().first().toString()));
  QCoreApplication::processEvents();
  QCOMPARE(w.TextField_GBP->text(), QStringLiteral("0.86"));
  QCOMPARE(w.TextField_USD->text(), QStringLiteral("1.11"));
  QCOMPARE(w.Label_upDate->text(), QStringLiteral("-"));
}

// The moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header.
TESSIVO_TEST_MAIN(TestRates, App)
#include "tst_rates.moc"
