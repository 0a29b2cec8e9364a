// Answers shaped to hurt: nesting deep enough to exhaust the stack of any
// recursive walk, and a probe answer whose header lines arrive byte by byte.
#include <QElapsedTimer>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include "app/App.h"
#include "editing/EditValues.h"
#include "mainwindow/W_Main.h"
#include "platform/Exceptions.h"
#include "platform/Http.h"
#include "printing/ExchangeRates.h"
#include "service/Probe.h"
#include "service/Requests.h"
#include "support/ServiceWindow.h"
#include "upload/UploadRequest.h"

using fakeservice::FakeService;
using fakeservice::Fault;
using servicewindow::logTexts;

namespace {
// The members every list, login and defaults answer is recognised by, so the
// marker test passes and the parse is reached.
const QByteArray kMarkers =
    R"("APIKey":"k","Artists":[],"Categories":[],"Medias":[],"PublisherID":1,"PaperMediaID":1,"Success":1,"Count":0)";

QByteArray nestedArrays(int depth) {
  return QByteArray(depth, '[') + QByteArray(depth, ']');
}
QByteArray nestedObjects(int depth) {
  QByteArray out;
  out.reserve(depth * 6 + 1);
  for (int i = 0; i < depth; ++i) out += "{\"a\":";
  out += '1';
  out += QByteArray(depth, '}');
  return out;
}
// An answer object holding the markers and one member nested `depth` deep
// (the answer itself counts as the first level).
QByteArray answerWith(const QByteArray& nested) {
  return "{" + kMarkers + ",\"Deep\":" + nested + "}";
}

constexpr int kHuge = 100000;  // 200 KB of brackets at least
}  // namespace

class TestHardening : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    QVERIFY(servicewindow::start(m_fake));
    servicewindow::window();
  }
  void init() {
    m_fake.clearFaults();
    m_fake.clearAnswers();
    m_fake.clearRequests();
    testenv::clearLog();
  }
  void cleanupTestCase() { m_fake.stop(); }

  // Every decoded endpoint, every way of nesting: a parse error, no crash.
  void deepAnswersEndInAParseError_data() {
    QTest::addColumn<int>("request");
    QTest::addColumn<QByteArray>("body");
    const QByteArray arrays = answerWith(nestedArrays(kHuge));
    const QByteArray objects = answerWith(nestedObjects(kHuge));
    QByteArray mixed;
    for (int i = 0; i < kHuge / 2; ++i) mixed += "[{\"b\":";
    mixed += "0";
    for (int i = 0; i < kHuge / 2; ++i) mixed += "}]";
    const QByteArray encoded = answerWith(nestedArrays(kHuge)).toPercentEncoding();
    QVERIFY(arrays.size() >= 200 * 1000);
    // Every request of the table, so a new one is covered too.
    for (int i = int(Request::Login); i <= int(Request::MediaRemove); ++i) {
      const char* path = requestRow(Request(i)).path;
      QTest::addRow("%s arrays", path) << i << arrays;
      QTest::addRow("%s objects", path) << i << objects;
    }
    QTest::newRow("mixed") << int(Request::Artists) << answerWith(mixed);
    QTest::newRow("wholly encoded") << int(Request::Publishers) << encoded;
  }
  void deepAnswersEndInAParseError() {
    QFETCH(int, request);
    QFETCH(QByteArray, body);
    const QString path = QString::fromLatin1(requestRow(Request(request)).path);
    m_fake.setAnswer(path, 200, body, "application/json");
    QStringList log;
    try {
      const ServiceAnswer a = callService(Request(request), apiKeyBody(m_fake.apiKey()),
                                          [&](const QString& line) { log << line; });
      // Only a request that reads no JSON takes it, as text.
      QVERIFY2(!requestRow(Request(request)).parseAnswer, "the answer was taken");
      QVERIFY(a.json.is_null());
    } catch (const JSONException& e) {
      QVERIFY(requestRow(Request(request)).parseAnswer);
      QVERIFY2(QByteArray(e.what()).startsWith("JSON parse error: nested deeper than 64"), e.what());
    }
    QCOMPARE(m_fake.requests(path).size(), 1);
    QCOMPARE(log.size(), 1);  // the exchange's own line
  }

  // Answers past their size are refused as unreadable: nothing of them is
  // read, the exchange counts as failed (23) and says why in the log.
  void oversizedAnswersAreRefused_data() {
    QTest::addColumn<int>("request");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("taken");
    const qint64 mb = 1024 * 1024;
    QTest::newRow("login at 1 MB") << int(Request::Login) << mb << true;
    QTest::newRow("login past 1 MB") << int(Request::Login) << mb + 1 << false;
    QTest::newRow("media past 1 MB") << int(Request::Medias) << 3 * mb << false;
    QTest::newRow("search of 3 MB") << int(Request::ImageSearch) << 3 * mb << true;
    QTest::newRow("search past 64 MB") << int(Request::ImageSearch) << kMaxSearchAnswerBytes + 1 << false;
  }
  void oversizedAnswersAreRefused() {
    QFETCH(int, request);
    QFETCH(qint64, size);
    QFETCH(bool, taken);
    const QString path = QString::fromLatin1(requestRow(Request(request)).path);
    // A valid answer made long by one text member.
    const QByteArray head = "{" + kMarkers + ",\"Total\":0,\"Pad\":\"";
    const QByteArray body = head + QByteArray(size - head.size() - 2, 'x') + "\"}";
    QCOMPARE(qint64(body.size()), size);
    m_fake.setAnswer(path, 200, body, "application/json");
    QStringList log;
    const ServiceAnswer a =
        callService(Request(request), apiKeyBody(m_fake.apiKey()), [&](const QString& line) { log << line; });
    QCOMPARE(a.accepted(), taken);
    QCOMPARE(a.tooLarge, !taken);
    if (taken) {
      QCOMPARE(a.json.at("Pad").get_ref<const std::string&>().size(), size_t(size - head.size() - 2));
    } else {
      QCOMPARE(a.transportCode, 23);
      QVERIFY(a.text.isEmpty());
      QVERIFY(a.json.is_null());
      QVERIFY2(log.last().startsWith("Answer of " + path + " larger than"),
               qPrintable(log.join(QLatin1Char(10))));
    }
  }

  // The upload's answer grows with the files: a thousand signed addresses
  // with a temporary security token, or with 80-character CJK names, came to
  // more than 1 MB after the service had registered every artwork.
  void uploadAnswerFollowsTheFiles_data() {
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("answered");  // entries in the answer
    QTest::addColumn<int>("tokenBytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    const QString cjk = QString(80, QChar(0x6D77));  // 海
    QTest::newRow("one file") << 1 << 1 << 1200 << "dunes.jpg" << true;
    QTest::newRow("1,000 files, 2 KB addresses") << 1000 << 1000 << 1400 << "dunes-0000.jpg" << true;
    QTest::newRow("1,000 files, CJK names") << 1000 << 1000 << 900 << cjk + ".jpg" << true;
    QTest::newRow("1,000 entries for one file") << 1 << 1000 << 1400 << "dunes.jpg" << false;
  }
  void uploadAnswerFollowsTheFiles() {
    QFETCH(int, files);
    QFETCH(int, answered);
    QFETCH(int, tokenBytes);
    QFETCH(QString, name);
    QFETCH(bool, taken);
    // As a storage signs: the key percent-encoded in the path, a session
    // token in the query; the names as \u escapes in the JSON.
    const QString token = QString(tokenBytes, QLatin1Char('A')) + QStringLiteral("%2F%2B%3D");
    nlohmann::ordered_json answer = {{"Count", answered}, {"ImageKeys", nlohmann::ordered_json::array()}};
    qint64 longestUrl = 0;
    for (int i = 0; i < answered; ++i) {
      const QString key = QStringLiteral("Ann/%1-%2").arg(i).arg(name);
      const QString url =
          QStringLiteral("https://tessivo-vault.s3.eu-central-1.amazonaws.com/1/") +
          QString::fromLatin1(QUrl::toPercentEncoding(key, "/")) +
          QStringLiteral(
              "?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=ASIAZ7EXAMPLE4KEYID%2F20261218%2F"
              "eu-central-1%2Fs3%2Faws4_request&X-Amz-Date=20261218T031500Z&X-Amz-Expires=3600"
              "&X-Amz-SignedHeaders=content-type%3Bhost&X-Amz-Security-Token=") +
          token + QStringLiteral("&X-Amz-Signature=") + QString(64, QLatin1Char('f'));
      longestUrl = std::max<qint64>(longestUrl, url.size());
      answer["ImageKeys"].push_back(
          {{"ImageKey", key.toStdString()}, {"URL", url.toStdString()}, {"Existing", false}});
    }
    QVERIFY(longestUrl >= 1024 && longestUrl <= 2048);
    const QByteArray text = QByteArray::fromStdString(answer.dump(-1, ' ', true));
    // Past the 1 MB that every other answer is held to.
    if (answered == 1000) QVERIFY(text.size() > ServiceRequest::kDefaultMaxAnswerBytes);
    m_fake.setAnswer("/core/vault/upload", 200, text, "application/json");
    std::vector<nlohmann::ordered_json> entries(size_t(files), {{"ImageKey", "Ann/" + name.toStdString()}});
    QStringList log;
    const ServiceAnswer a = callService(Request::Upload, uploadrequest::requestBody(m_fake.apiKey(), entries),
                                        [&](const QString& line) { log << line; });
    QCOMPARE(a.accepted(), taken);
    QCOMPARE(a.tooLarge, !taken);
    if (taken) QCOMPARE(a.text.toUtf8(), text);
  }

  // The limit: an answer of 64 levels is read, one of 65 is not.
  void depthLimit_data() {
    QTest::addColumn<QByteArray>("nested");
    QTest::addColumn<bool>("read");
    QTest::newRow("arrays to level 64") << nestedArrays(63) << true;
    QTest::newRow("arrays to level 65") << nestedArrays(64) << false;
    QTest::newRow("objects to level 64") << nestedObjects(63) << true;
    QTest::newRow("objects to level 65") << nestedObjects(64) << false;
  }
  void depthLimit() {
    QFETCH(QByteArray, nested);
    QFETCH(bool, read);
    const QByteArray body = answerWith(nested);
    const QByteArray encoded = body.toPercentEncoding();
    for (const QByteArray& answer : {body, encoded}) {
      if (read) {
        const auto json = parseServiceAnswer(answer, true);
        QCOMPARE(QByteArray::fromStdString(json.at("Deep").dump()), nested);
      } else {
        QVERIFY_THROWS_EXCEPTION(JSONException, parseServiceAnswer(answer, true));
        QVERIFY_THROWS_EXCEPTION(JSONException, parseServiceAnswer(answer, false));
      }
    }
  }

  // Inside the window: the login's handler ends with the logged parse error,
  // the media loader logs its own failure, the rates stay as they were.
  void deepAnswersInTheWindow() {
    // Every JSON reader of the program goes through the one bounded parser.
    QCOMPARE(uploadrequest::colourWords(nestedArrays(kHuge)), QStringList{QString(nestedArrays(kHuge))});
    QCOMPARE(editvalues::tagsForDisplay(QString(nestedArrays(kHuge))), QString(nestedArrays(kHuge)));

    W_Main& w = servicewindow::window();
    const QByteArray deep = answerWith(nestedArrays(kHuge));

    m_fake.setAnswer(QStringLiteral("/core/apikey"), 200, deep, "application/json");
    w.TextField_username->setText(m_fake.options().user);
    w.TextField_password->setText(m_fake.options().password);
    bool after = false;
    QTimer::singleShot(0, this, [&] {
      w.PVXlogin();
      after = true;
    });
    QTRY_VERIFY(logTexts().join('\n').contains("Unhandled exception caught:"));
    QVERIFY(!after);
    QVERIFY2(logTexts().contains("Unhandled exception caught:JSON parse error: nested deeper than 64 levels"),
             qPrintable(logTexts().join('\n')));
    QVERIFY(!App::instance().logSuccess);

    testenv::clearLog();
    servicewindow::setPublishers(w, 1);
    m_fake.setAnswer(QStringLiteral("/pvx/medias"), 200, deep, "application/json");
    w.PVXmediaInit();
    QVERIFY(logTexts().contains("PVXmedia exception error"));

    const exchangerates::Update rates =
        exchangerates::readAnswer("{\"base\":\"EUR\",\"rates\":" + nestedObjects(kHuge) + "}");
    QVERIFY(!rates.usable);
    QCOMPARE(rates.problem, QStringLiteral("Exchange rates not updated: the answer is not a JSON object"));
  }

  // Header lines arriving one byte at a time, each byte well inside the
  // time-out: the wait restarts with every byte, so the answer is had.
  void probeWaitsForTricklingHeaders_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("answered");
    QTest::newRow("probe, bytes inside the time-out") << QByteArray("HEAD") << 30 << 300 << true;
    QTest::newRow("GET, bytes inside the time-out") << QByteArray("GET") << 30 << 300 << true;
    QTest::newRow("probe, bytes slower than the time-out") << QByteArray("HEAD") << 1000 << 300 << false;
    QTest::newRow("GET, bytes slower than the time-out") << QByteArray("GET") << 1000 << 300 << false;
  }
  void probeWaitsForTricklingHeaders() {
    QFETCH(QByteArray, method);
    QFETCH(int, intervalMs);
    QFETCH(int, timeoutMs);
    QFETCH(bool, answered);
    m_fake.setFault(FakeService::probePath(), Fault::trickle(intervalMs));
    QElapsedTimer clock;
    clock.start();
    bool got = false;
    if (method == "HEAD") {
      got = probe::answered(m_fake.probeUrl(), timeoutMs);
    } else {
      Http http;
      http.setMethod(method);
      http.setUrl(m_fake.probeUrl());
      http.setPlainHttpAllowed(true);
      http.setIdleTimeoutMs(timeoutMs);
      // A blocking wait would end on its total time first.
      http.setKeepResponsive(true);
      const HttpResult r = http.perform();
      got = r.headerBlockComplete;
      QCOMPARE(r.transportCode, answered ? HttpResult::Completed : 28);
    }
    QCOMPARE(got, answered);
    if (answered)  // far longer than one time-out: the header block alone took that long
      QVERIFY2(clock.elapsed() > 4 * timeoutMs, qPrintable(QString::number(clock.elapsed())));
    else
      QVERIFY2(clock.elapsed() < 4 * intervalMs, qPrintable(QString::number(clock.elapsed())));
  }

 private:
  FakeService m_fake;
};

TESSIVO_TEST_MAIN(TestHardening, App)
#include "tst_hardening.moc"
