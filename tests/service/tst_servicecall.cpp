/*
 * Checks one service call from the bytes sent to the parsed JSON, against a fake service. The call
 * posts a JSON body, logs how the exchange went, tests the answer for an optional marker text, and
 * parses it only if the marker is there or none was asked for. A failed parse throws, so tests of
 * failing exchanges either set a marker or expect the exception. request() gives each test the
 * same starting request to alter; the fake is shared, and init() clears its answers, faults and
 * records.
 */
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "app/App.h"
#include "platform/Exceptions.h"
#include "service/ServiceCall.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;
using servicewindow::logTexts;
using ojson = nlohmann::ordered_json;

// The service call convention against the fake service: what goes on the
// wire, the idle time-out, the log line, decoding, the marker and the parse.
class TestServiceCall : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();

  void requestOnTheWire();
  void acceptedAndRefusedLogLines();
  void trickleUnderTheTimeOutCompletes();
  void silentServerIsGivenUp();
  void cutAnswerIsNotRead_data();
  void cutAnswerIsNotRead();
  void markerIgnoresLetterCase_data();
  void markerIgnoresLetterCase();
  void decodingOnlyWhereAsked_data();
  void decodingOnlyWhereAsked();
  void encodedQuoteCannotReshapeTheAnswer();
  void whollyEncodedAnswerIsDecodedFirst();
  void errorPageWithMarkerFailsTheParse();
  void emptyAnswerWithoutMarkerFailsTheParse();
  void printJobOrderDecodesAfterTheMarker();
  void percentDecode_data();
  void percentDecode();

 private:
  ServiceRequest request(const QString& path) const;
  FakeService m_fake;
};

namespace {
const QString kPath = QStringLiteral("/pvx/artists");
}  // namespace

void TestServiceCall::initTestCase() {
  QVERIFY(servicewindow::start(m_fake));
}

void TestServiceCall::init() {
  servicewindow::clearFake(m_fake);
  testenv::clearLog();
}

void TestServiceCall::cleanupTestCase() {
  m_fake.stop();
}

// Sets no marker and leaves the decoding switches at their defaults, so the answer is decoded and
// must parse. The prefix is the one the log lines below are compared with.
ServiceRequest TestServiceCall::request(const QString& path) const {
  ServiceRequest r;
  r.path = path;
  r.body["APIKey"] = m_fake.apiKey().toStdString();
  r.timeoutSeconds = 5;
  r.refusedPrefix = QStringLiteral("PVXError: API Error:");
  return r;
}

void TestServiceCall::requestOnTheWire() {
  ServiceRequest r = request(kPath);
  r.body["Zeta"] = 300.0;
  // Set after Zeta on purpose: sorted members would put Alpha first, and the body compared below
  // would differ. The é also makes the length in bytes larger than the number of letters.
  r.body["Alpha"] = "blank and é";
  const ServiceAnswer a = ServiceCall(r, &App::debuglog);
  // 102 is the code the tests expect from an exchange that ran to its end; the HTTP status plays
  // no part in it.
  QCOMPARE(a.transportCode, 102);
  const auto recorded = m_fake.requests(kPath);
  QCOMPARE(recorded.size(), 1);
  const auto& q = recorded[0];
  QCOMPARE(q.method, QStringLiteral("POST"));
  QCOMPARE(q.version, QStringLiteral("HTTP/1.0"));
  QCOMPARE(q.header("Accept"), QByteArray("*/*"));
  QCOMPARE(q.header("Accept-Language"), QByteArray("en"));
  QCOMPARE(q.header("Content-Type"), QByteArray("application/json"));
  QCOMPARE(q.header("Content-Length"), QByteArray::number(q.body.size()));
  // Compact, members in the order set, 300.0 kept as written.
  const QByteArray expected =
      "{\"APIKey\":\"" + m_fake.apiKey().toUtf8() + "\",\"Zeta\":300.0,\"Alpha\":\"blank and é\"}";
  QCOMPARE(q.body, expected);
  QVERIFY(a.json.contains("Artists"));
}

void TestServiceCall::acceptedAndRefusedLogLines() {
  ServiceCall(request(kPath), &App::debuglog);
  m_fake.setFault(kPath, Fault::closeAtOnce());
  ServiceRequest r = request(kPath);
  // Without a marker the empty answer of the closed connection would go on to the parse, and the
  // call would throw instead of returning the refused answer.
  r.marker = QStringLiteral("Artists");
  const ServiceAnswer refused = ServiceCall(r, &App::debuglog);
  QVERIFY(refused.transportCode != 102);
  QVERIFY(!refused.accepted());
  QVERIFY(!refused.markerFound);
  // An accepted call logs only "OK"; a refused one logs the request's prefix followed by the
  // transport code.
  QCOMPARE(logTexts(), (QStringList{"OK", "PVXError: API Error:" + QString::number(refused.transportCode)}));
}

void TestServiceCall::trickleUnderTheTimeOutCompletes() {
  // One byte every 100 ms against an idle time-out of a second: never cut
  // off, although the whole answer takes longer than the time-out.
  servicewindow::ShortTimeOuts idleOfASecond(true, 0.2);
  // 21 bytes at 100 ms each take about 2.1 seconds: longer than the idle second, but below the
  // bound of three such time-outs after which an answer is cut off.
  const QByteArray body = "{\"Artists\":[\"A\",\"B\"]}";
  m_fake.setAnswer(kPath, 200, body, "application/json");
  m_fake.setFault(kPath, Fault::trickle(100));
  QElapsedTimer clock;
  clock.start();
  ServiceRequest r = request(kPath);
  r.marker = QStringLiteral("Artists");
  const ServiceAnswer a = ServiceCall(r, &App::debuglog);
  // Proves that the answer really outlasted the time-out; a fake that sent it faster would make
  // the test prove nothing.
  QVERIFY2(clock.elapsed() > 1000, qPrintable(QString::number(clock.elapsed())));
  QCOMPARE(a.transportCode, 102);
  QCOMPARE(a.text, QString::fromUtf8(body));
  QCOMPARE(a.json["Artists"][0].get<std::string>(), std::string("A"));
}

void TestServiceCall::silentServerIsGivenUp() {
  m_fake.setFault(kPath, Fault::silence());
  servicewindow::ShortTimeOuts shortTimeOuts;
  QElapsedTimer clock;
  clock.start();
  ServiceRequest r = request(kPath);
  r.marker = QStringLiteral("Artists");
  const ServiceAnswer a = ServiceCall(r, &App::debuglog);
  const qint64 took = clock.elapsed();
  // The lower limit shows that the call did wait, the upper one that the shortened time-out held,
  // since request() asks for 5 seconds.
  QVERIFY2(took >= 240 && took < 3000, qPrintable(QString::number(took)));
  QCOMPARE(a.transportCode, 28);  // libcurl's time-out
  QVERIFY(a.text.isEmpty());
  QVERIFY(!a.markerFound);
  QVERIFY(a.json.is_null());
  QCOMPARE(logTexts(), QStringList{"PVXError: API Error:28"});
}

void TestServiceCall::cutAnswerIsNotRead_data() {
  QTest::addColumn<int>("fault");
  QTest::addColumn<bool>("withMarker");
  QTest::addColumn<bool>("parse");
  // The kinds travel through the table as plain int, which Qt's meta-type system knows without any
  // registration.
  const int trickle = int(Fault::Kind::Trickle), drop = int(Fault::Kind::DropMidBody);
  QTest::newRow("past its bound, marker") << trickle << true << true;
  QTest::newRow("dropped, marker") << drop << true << true;
  // With no marker asked for there is nothing to stop the parse, and an empty text is no JSON.
  QTest::newRow("dropped, no marker: the parse of nothing fails") << drop << false << true;
  QTest::newRow("dropped, no marker, not parsed") << drop << false << false;
}

// Whatever part of the answer came, the marker in it, is no answer.
void TestServiceCall::cutAnswerIsNotRead() {
  QFETCH(int, fault);
  QFETCH(bool, withMarker);
  QFETCH(bool, parse);
  // 233 bytes at 100 ms would take about 23 seconds, far past the bound of 3. The marker lies
  // within the first 10 bytes, so it has arrived by the time the trickle is cut.
  m_fake.setAnswer(kPath, 200, "{\"Artists\":[\"A\",\"B\"],\"Filler\":\"" + QByteArray(200, 'x') + "\"}",
                   "application/json");
  // A byte every 100 ms against a bound of three idle time-outs of a second.
  servicewindow::ShortTimeOuts idleOfASecond(true, 0.2);
  m_fake.setFault(kPath, Fault{Fault::Kind(fault), 100});
  ServiceRequest r = request(kPath);
  if (withMarker) r.marker = QStringLiteral("Artists");
  r.parse = parse;
  if (!withMarker && parse) {
    // A call that throws returns no answer to look at, so in this row only the log line at the end
    // is checked besides the exception.
    QVERIFY_THROWS_EXCEPTION(JSONException, ServiceCall(r, &App::debuglog));
  } else {
    const ServiceAnswer a = ServiceCall(r, &App::debuglog);
    QVERIFY(a.transportCode != 102);
    QVERIFY(a.text.isEmpty());
    // A call that asks for no marker reports it as found. With a marker it is not found, although
    // its bytes came, because the cut text was thrown away first.
    QCOMPARE(a.markerFound, !withMarker);
    QVERIFY(a.json.is_null());
  }
  QVERIFY(logTexts().contains("Answer of /pvx/artists cut short: not read"));
}

void TestServiceCall::markerIgnoresLetterCase_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<bool>("found");
  QTest::newRow("same case") << QByteArray("{\"APIkey\":1}") << true;
  QTest::newRow("capitals") << QByteArray("{\"APIKEY\":1}") << true;
  // The marker is searched in the text, not looked up as a member: here it stands inside a value
  // and still counts.
  QTest::newRow("small letters") << QByteArray("{\"x\":\"my apikey\"}") << true;
  // %41 is the letter A, so the marker appears only once the text is decoded.
  QTest::newRow("encoded letters, decoded first") << QByteArray("{\"%41PIkey\":1}") << true;
  QTest::newRow("absent") << QByteArray("{\"Message\":\"Invalid username\"}") << false;
}

void TestServiceCall::markerIgnoresLetterCase() {
  QFETCH(QByteArray, answer);
  QFETCH(bool, found);
  m_fake.setAnswer(kPath, 200, answer, "application/json");
  ServiceRequest r = request(kPath);
  r.marker = QStringLiteral("APIkey");
  const ServiceAnswer a = ServiceCall(r, &App::debuglog);
  QCOMPARE(a.markerFound, found);
  // Without the marker the answer is not parsed and json stays null, even though the text of the
  // last row is valid JSON.
  QCOMPARE(a.json.is_object(), found);
}

void TestServiceCall::decodingOnlyWhereAsked_data() {
  QTest::addColumn<bool>("decode");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("text");
  QTest::newRow("decoded") << true << "AB é"
                           << "{\"Title\":\"AB é\"}";
  QTest::newRow("not decoded") << false << "%41B%20%C3%A9"
                               << "{\"Title\":\"%41B%20%C3%A9\"}";
}

void TestServiceCall::decodingOnlyWhereAsked() {
  QFETCH(bool, decode);
  QFETCH(QString, title);
  QFETCH(QString, text);
  m_fake.setAnswer(kPath, 200, "{\"Title\":\"%41B%20%C3%A9\"}", "application/json");
  ServiceRequest r = request(kPath);
  r.decode = decode;
  const ServiceAnswer a = ServiceCall(r, &App::debuglog);
  // The switch must act on both views of the answer: the parsed value here and the text below.
  QCOMPARE(QString::fromStdString(a.json["Title"].get<std::string>()), title);
  QCOMPARE(a.text, text);
}

void TestServiceCall::encodedQuoteCannotReshapeTheAnswer() {
  // Decoding the whole text first would turn the title into two members
  // and let it replace the key.
  m_fake.setAnswer(kPath, 200, "{\"Title\":\"x%22,%22APIKey%22:%22evil\",\"APIKey\":\"good\"}",
                   "application/json");
  const ServiceAnswer a = ServiceCall(request(kPath), &App::debuglog);
  // The text is parsed as received and the strings are decoded afterwards, so %22 becomes a quote
  // inside the title and cannot end it.
  QCOMPARE(a.json.size(), std::size_t(2));
  QCOMPARE(a.json["Title"].get<std::string>(), std::string("x\",\"APIKey\":\"evil"));
  QCOMPARE(a.json["APIKey"].get<std::string>(), std::string("good"));
  QCOMPARE(a.json.begin().key(), std::string("Title"));
  // The marker test still reads the decoded text.
  QVERIFY(a.text.contains("\"APIKey\":\"evil"));
}

void TestServiceCall::whollyEncodedAnswerIsDecodedFirst() {
  // As received, this text is no JSON because its braces and quotes are encoded. Here the whole
  // text has to be decoded before the parse, the reverse of the order used for an answer that
  // parses as it is.
  m_fake.setAnswer(kPath, 200, "%7B%22Count%22%3A2%2C%22Name%22%3A%22a%20b%22%7D", "text/plain");
  ServiceRequest r = request(kPath);
  r.marker = QStringLiteral("count");
  const ServiceAnswer a = ServiceCall(r, &App::debuglog);
  QVERIFY(a.markerFound);
  QCOMPARE(a.json["Count"].get<int>(), 2);
  QCOMPARE(a.json["Name"].get<std::string>(), std::string("a b"));
  // Without decoding the same answer is no JSON.
  r.decode = false;
  r.marker.reset();
  QVERIFY_THROWS_EXCEPTION(JSONException, ServiceCall(r, &App::debuglog));
}

void TestServiceCall::errorPageWithMarkerFailsTheParse() {
  m_fake.setAnswer(kPath, 500, "<html><body><h1>Artists are unavailable</h1></body></html>", "text/html");
  ServiceRequest r = request(kPath);
  r.marker = QStringLiteral("Artists");
  // The page contains the word Artists and so passes the marker test; it is the parse that stops
  // it.
  QVERIFY_THROWS_EXCEPTION(JSONException, ServiceCall(r, &App::debuglog));

  // Inside a handler, the failure ends the handler and is logged as
  // unhandled; the program goes on.
  testenv::clearLog();
  bool after = false;
  // The lambda holds references to locals. That works because it runs inside the wait below,
  // before this function returns.
  QTimer::singleShot(0, this, [&] {
    ServiceCall(r, &App::debuglog);
    after = true;
  });
  QTRY_VERIFY(testenv::logLines().join('\n').contains("Unhandled exception caught:"));
  QVERIFY(!after);
  const QStringList texts = logTexts();
  QCOMPARE(texts.size(), 2);
  QCOMPARE(texts[0], QStringLiteral("OK"));  // HTTP 500 is an answer like any other
  QVERIFY(texts[1].startsWith("Unhandled exception caught:JSON parse error"));
}

void TestServiceCall::emptyAnswerWithoutMarkerFailsTheParse() {
  m_fake.setFault(kPath, Fault::closeAtOnce());
  // The closed connection leaves an empty text, and without a marker that goes straight to the
  // parse.
  QVERIFY_THROWS_EXCEPTION(JSONException, ServiceCall(request(kPath), &App::debuglog));
  m_fake.setAnswer(kPath, 200, "[1,2]", "application/json");
  // The fault must go, or the connection would close again and the answer just set would never be
  // sent.
  m_fake.clearFaults();
  // [1,2] is valid JSON but not an object, and that fails the same way.
  QVERIFY_THROWS_EXCEPTION(JSONException, ServiceCall(request(kPath), &App::debuglog));
}

void TestServiceCall::printJobOrderDecodesAfterTheMarker() {
  // The marker is tested on the answer as received, then it is decoded.
  m_fake.setAnswer(kPath, 200, "{\"Message\":\"%49nvalid Request\"}", "application/json");
  ServiceRequest r = request(kPath);
  r.decodeAfterMarker = true;
  r.marker = QStringLiteral("Invalid Request");
  ServiceAnswer a = ServiceCall(r, &App::debuglog);
  QVERIFY(!a.markerFound);
  // The text is decoded even though the marker was not found.
  QCOMPARE(a.text, QStringLiteral("{\"Message\":\"Invalid Request\"}"));
  // The same answer in the usual order: decoded first, the marker is found.
  r.decodeAfterMarker = false;
  a = ServiceCall(r, &App::debuglog);
  QVERIFY(a.markerFound);
}

void TestServiceCall::percentDecode_data() {
  QTest::addColumn<QByteArray>("in");
  QTest::addColumn<QString>("out");
  QTest::newRow("letter") << QByteArray("%41") << "A";
  QTest::newRow("small hex") << QByteArray("%c3%a9") << "é";
  QTest::newRow("utf8 bytes") << QByteArray("%C3%A9t%C3%A9") << "été";
  // Unlike in form data, a plus is not a blank here.
  QTest::newRow("plus stays") << QByteArray("a+b") << "a+b";
  // A percent sign without two hex digits after it is kept as it stands, and what follows is still
  // decoded: %zz%41 gives %zzA.
  QTest::newRow("lone percent") << QByteArray("100%") << "100%";
  QTest::newRow("one digit") << QByteArray("%4") << "%4";
  QTest::newRow("not hex") << QByteArray("%zz%41") << "%zzA";
  // %25 gives a percent sign, which is not joined with the 41 behind it; a second pass would
  // wrongly make it A.
  QTest::newRow("encoded percent decoded once") << QByteArray("%2541") << "%41";
}

void TestServiceCall::percentDecode() {
  QFETCH(QByteArray, in);
  QFETCH(QString, out);
  // The leading :: is needed, since the test slot of the same name hides the function inside this
  // class.
  QCOMPARE(::percentDecode(in), out);
}

TESSIVO_TEST_MAIN(TestServiceCall, App)
#include "tst_servicecall.moc"
