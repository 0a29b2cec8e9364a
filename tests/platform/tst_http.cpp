/*
 * Runs the HTTP client, and the signal-based connection beside it, against a fake service on the
 * loopback address. A test gives the fake an answer or a fault for a path, sets up an Http object,
 * calls perform(), then checks both the result and the requests the fake recorded. Transport code
 * 102 stands for a completed exchange, whatever the HTTP status; failures carry a libcurl code.
 * The fake is shared by all tests and cleared after each, so the counts of recorded requests
 * belong to one test or one data row. The check that libcurl is not loaded yet has to run before
 * any other exchange.
 */
#include <curl/curl.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <stdexcept>
#include <thread>

#include "platform/Exceptions.h"
#include "platform/Http.h"
#include "platform/InstallationSettings.h"
#include "platform/Quitting.h"
#include "platform/URLConnection.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;

// An answer that trickles for longer than the idle time-out.
const QByteArray kSlowBody = "123456789012345678901234567890";

// A table of one row per kind of wait: kept responsive, and blocking.
static void bothKindsOfWait() {
  QTest::addColumn<bool>("responsive");
  QTest::newRow("kept responsive") << true;
  QTest::newRow("blocking") << false;
}

class TestHttp : public QObject {
  Q_OBJECT

  FakeService m_fake;

  QString url(const QString& path, const QString& host = QStringLiteral("127.0.0.1")) const {
    return QStringLiteral("https://%1:%2%3").arg(host).arg(m_fake.port()).arg(path);
  }

 private slots:
  void initTestCase() {
    QVERIFY(servicewindow::startFake(m_fake));
    QVERIFY(servicewindow::useFake(m_fake));
    // Most tests set no CA bundle on their Http object, so they depend on this setting naming the
    // fake's own bundle; without it their https exchanges would fail verification.
    QCOMPARE(InstallationSettings::value(QStringLiteral("tls/caBundle")), m_fake.caBundlePath());
  }

  // Qt Test calls this after every test and every data row, also after a failed one, so a fault or
  // answer set for a path does not leak into the next.
  void cleanup() { servicewindow::clearFake(m_fake); }

  // libcurl is not part of a start: the first exchange opens it.
  void libcurlOpensOnTheFirstExchange() {
    // Linux lists the files mapped into the process here, so a loaded shared libcurl shows up by
    // its file name. A file that cannot be opened counts as not mapped, which would make the check
    // at the end of the test fail.
    const auto curlMapped = [] {
      QFile maps(QStringLiteral("/proc/self/maps"));
      return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcurl");
    };
    // Qt Test runs the slots in the order they are declared. Any test with an exchange placed
    // before this one would load the library first and break this line.
    QVERIFY(!curlMapped());
    m_fake.setAnswer(QStringLiteral("/test/first"), 200, "first", "text/plain");
    Http http;
    http.setUrl(url(QStringLiteral("/test/first")));
    http.setIdleTimeout(5);
    const HttpResult r = http.perform();
    QCOMPARE(r.transportCode, 102);
    QCOMPARE(r.body, QByteArray("first"));
    QVERIFY(curlMapped());
  }

  void completedExchangeGivesBodyAndHeaders_data() {
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("wireVersion");
    // The enum travels through the table as an int, which needs no metatype of its own, and is
    // cast back in the test.
    QTest::newRow("HTTP/1.0 as the service calls go") << int(Http::Version::Http10) << "HTTP/1.0";
    QTest::newRow("HTTP/1.1") << int(Http::Version::Http11) << "HTTP/1.1";
  }
  void completedExchangeGivesBodyAndHeaders() {
    QFETCH(int, version);
    QFETCH(QString, wireVersion);
    // The members are out of alphabetical order and one value is not ASCII, so a body that was
    // parsed and written again, or converted to another encoding, would not match byte for byte.
    m_fake.setAnswer(QStringLiteral("/test/echo"), 200, "{\"Zulu\":1,\"Alpha\":\"ä\"}", "application/json",
                     {{"X-Extra", "yes"}});
    Http http;
    http.setMethod("POST");
    http.setUrl(url(QStringLiteral("/test/echo")));
    http.setHttpVersion(Http::Version(version));
    http.setHeader("Accept", "*/*");
    http.setHeader("Accept-Language", "en");
    http.setBody("{\"APIKey\":\"k\",\"Start\":0,\"Keyword\":[\"a\"]}", "application/json");
    http.setHeader("content-type", "application/json");
    http.setIdleTimeout(5);
    const HttpResult r = http.perform();

    QCOMPARE(r.transportCode, 102);
    QVERIFY(r.completed());
    QCOMPARE(r.httpStatus, 200);
    QCOMPARE(r.body, QByteArray("{\"Zulu\":1,\"Alpha\":\"ä\"}"));
    QVERIFY(r.headerBlockComplete);
    // The fake sent this as "X-Extra"; asking in lower case checks that header names are matched
    // without regard to case.
    QCOMPARE(r.header("x-extra"), QByteArray("yes"));
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));

    const auto sent = m_fake.requests(QStringLiteral("/test/echo"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].version, wireVersion);
    QCOMPARE(sent[0].header("Accept-Language"), QByteArray("en"));
    QCOMPARE(sent[0].header("Content-Length"), QByteArray::number(sent[0].body.size()));
    // libcurl can add "Expect: 100-continue" to a request with a body by itself and then hold the
    // body back until the server agrees; the requests must go out without that.
    QVERIFY(!sent[0].hasHeader("Expect"));
    const auto body = sent[0].json();
    QStringList members;
    // The members are collected in the order they were sent. Sorting them on the way would give
    // APIKey, Keyword, Start and fail the comparison.
    for (auto it = body.begin(); it != body.end(); ++it) members << QString::fromStdString(it.key());
    QCOMPARE(members, QStringList({"APIKey", "Start", "Keyword"}));
  }

  void tlsVerifiesPeerAndHost_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("runCa");
    QTest::addColumn<int>("code");
    QTest::newRow("the run's CA, address") << "127.0.0.1" << true << 102;
    QTest::newRow("the run's CA, named host") << "localhost" << true << 102;
    QTest::newRow("the system's store only") << "127.0.0.1" << false << int(CURLE_PEER_FAILED_VERIFICATION);
    // The name still leads to the fake, as the expected code shows: a failed lookup or connection
    // would give a different one. What fails is the match between the host name and the
    // certificate.
    QTest::newRow("a host the certificate does not name")
        << "elsewhere.localhost" << true << int(CURLE_PEER_FAILED_VERIFICATION);
  }
  void tlsVerifiesPeerAndHost() {
    QFETCH(QString, host);
    QFETCH(bool, runCa);
    QFETCH(int, code);
    Http http;
    if (!runCa) http.setCaBundle(QString());
    http.setUrl(url(QStringLiteral("/api/latest"), host));
    http.setIdleTimeout(5);
    const HttpResult r = http.perform();
    QCOMPARE(r.transportCode, code);
    if (code == 102) {
      QCOMPARE(r.httpStatus, 200);
      QVERIFY(r.body.contains("\"base\":\"EUR\""));
    } else {
      QVERIFY(r.body.isEmpty());
      // A failed verification has to end the exchange during the handshake. A recorded request
      // would mean that its headers and body had already gone to a server whose identity was not
      // established.
      QVERIFY(m_fake.requests(QStringLiteral("/api/latest")).isEmpty());
    }
  }

  void plainHttpOnlyWhenItIsTheJob_data() {
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("code");
    QTest::newRow("refused by default") << false << int(CURLE_UNSUPPORTED_PROTOCOL);
    QTest::newRow("allowed for the probe's kind of job") << true << 102;
  }
  void plainHttpOnlyWhenItIsTheJob() {
    QFETCH(bool, allowed);
    QFETCH(int, code);
    Http http;
    http.setUrl(m_fake.probeUrl());
    http.setPlainHttpAllowed(allowed);
    http.setIdleTimeout(5);
    QCOMPARE(http.perform().transportCode, code);
    // The count shows that the refusal comes before anything is sent: with plain HTTP not allowed
    // the fake sees no request at all, not one whose answer is then thrown away.
    QCOMPARE(m_fake.requests(FakeService::probePath()).size(), allowed ? 1 : 0);
  }

  // The time-out counts time without progress, not the length of the exchange.
  void idleTimeOutCountsTimeWithoutProgress_data() {
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("idleMs");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("body");
    // Every byte well inside the time-out, the whole answer three times as long.
    QTest::newRow("one byte every 100 ms under 1000 ms completes") << 100 << 1000 << 102 << kSlowBody;
    // The first gap of 3000 ms is already longer than the 1000 ms allowed, so the exchange ends
    // before any of the body has come.
    QTest::newRow("one byte every 3000 ms under 1000 ms gives up")
        << 3000 << 1000 << int(CURLE_OPERATION_TIMEDOUT) << QByteArray();
  }
  void idleTimeOutCountsTimeWithoutProgress() {
    QFETCH(int, intervalMs);
    QFETCH(int, idleMs);
    QFETCH(int, code);
    QFETCH(QByteArray, body);
    m_fake.setAnswer(QStringLiteral("/test/slow"), 200, kSlowBody);
    m_fake.setFault(QStringLiteral("/test/slow"), Fault::trickle(intervalMs));
    Http http;
    http.setUrl(url(QStringLiteral("/test/slow")));
    http.setIdleTimeoutMs(idleMs);
    // A blocking wait would end on its total time first.
    http.setKeepResponsive(true);
    QElapsedTimer clock;
    clock.start();
    const HttpResult r = http.perform();
    QCOMPARE(r.transportCode, code);
    QCOMPARE(r.body, body);
    // The 30 bytes at 100 ms each take about 3000 ms; asking for more than 2 * 1000 ms proves that
    // the exchange outlived its time-out while leaving room for timers that run a little fast.
    if (code == 102) QVERIFY2(clock.elapsed() > 2 * idleMs, "the whole exchange outlasted the time-out");
  }

  void silentServerIsGivenUpAfterTheTimeOut() {
    m_fake.setFault(QStringLiteral("/pvx/images"), Fault::silence());
    Http http;
    http.setMethod("POST");
    http.setUrl(url(QStringLiteral("/pvx/images")));
    http.setBody("{}", "application/json");
    http.setIdleTimeoutMs(500);
    QElapsedTimer clock;
    clock.start();
    const HttpResult r = http.perform();
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(r.transportCode, int(CURLE_OPERATION_TIMEDOUT));
    QVERIFY(r.body.isEmpty());
    QVERIFY(!r.headerBlockComplete);
    // The lower bound shows that the end came from the 500 ms time-out and not from an early
    // failure, with 50 ms of slack; the upper one leaves time for a loaded machine.
    QVERIFY2(elapsed >= 450 && elapsed < 3000, qPrintable(QString::number(elapsed)));
    // One request means that the client did reach the server and did not send the POST a second
    // time after giving up.
    QCOMPARE(m_fake.requests(QStringLiteral("/pvx/images")).size(), 1);
  }

  void brokenAnswers_data() {
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // The answer set in the test is "01234567", so half of it arrives. The status and those four
    // bytes stay available although the exchange did not complete.
    QTest::newRow("dropped mid-body keeps what came")
        << int(Fault::Kind::DropMidBody) << int(CURLE_PARTIAL_FILE) << 200 << QByteArray("0123");
    // Status 500 still counts as a completed exchange, so callers have to look at httpStatus as
    // well as at the transport code.
    QTest::newRow("an error page is an answer")
        << int(Fault::Kind::ErrorPage) << 102 << 500 << QByteArray("<!DOCTYPE html>");
    // The code -1 is a marker of this table and not a libcurl code: it asks for some failure
    // without naming which, since a connection closed early can be reported in more than one way.
    QTest::newRow("closed without a byte") << int(Fault::Kind::CloseAtOnce) << -1 << 0 << QByteArray();
  }
  void brokenAnswers() {
    QFETCH(int, fault);
    QFETCH(int, code);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    m_fake.setAnswer(QStringLiteral("/test/broken"), 200, "01234567");
    Fault f;
    f.kind = Fault::Kind(fault);
    m_fake.setFault(QStringLiteral("/test/broken"), f);
    Http http;
    http.setUrl(url(QStringLiteral("/test/broken")));
    http.setIdleTimeout(5);
    const HttpResult r = http.perform();
    if (code < 0)
      QVERIFY2(!r.completed() && r.transportCode != 0, qPrintable(QString::number(r.transportCode)));
    else
      QCOMPARE(r.transportCode, code);
    QCOMPARE(r.httpStatus, status);
    // The error page is given in the table by its beginning alone, hence the prefix check. The cut
    // answer is then compared in full, because more than the four bytes would pass a prefix check
    // too.
    QVERIFY(r.body.startsWith(body));
    if (code == int(CURLE_PARTIAL_FILE)) QCOMPARE(r.body, body);
  }

  // Both kinds of wait let the window's timers run: a blocking one drops
  // the person's input, not the rest.
  void timersRunWhileAnExchangeWaits_data() { bothKindsOfWait(); }
  void timersRunWhileAnExchangeWaits() {
    QFETCH(bool, responsive);
    m_fake.setFault(QStringLiteral("/test/wait"), Fault::silence());
    bool fired = false;
    // Gone with the test, whether it fired or not.
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, [&] { fired = true; });
    // 50 ms falls well inside the 400 ms wait. The timer belongs to this thread, so it can fire
    // before perform() returns just when the wait handles events.
    timer.start(50);
    Http http;
    http.setUrl(url(QStringLiteral("/test/wait")));
    http.setIdleTimeoutMs(400);
    http.setKeepResponsive(responsive);
    QCOMPARE(http.perform().transportCode, int(CURLE_OPERATION_TIMEDOUT));
    QVERIFY(fired);
  }

  // A nested event loop on the caller's thread (a modal box, an inner wait)
  // leaves the transfer flowing: the whole body reaches the server while
  // the nested loop still runs.
  void aTransferFlowsWhileANestedLoopRuns_data() {
    // The three rows cover both kinds of wait and both ways to give a body. A source is the harder
    // case, as its function has to be called for each piece while this thread is busy in the
    // nested loop.
    QTest::addColumn<bool>("responsive");
    QTest::addColumn<bool>("fromSource");
    QTest::newRow("kept responsive, body in memory") << true << false;
    QTest::newRow("kept responsive, body from a source") << true << true;
    QTest::newRow("blocking, body from a source") << false << true;
  }
  void aTransferFlowsWhileANestedLoopRuns() {
    QFETCH(bool, responsive);
    QFETCH(bool, fromSource);
    const QString path = QStringLiteral("/test/sink");
    m_fake.setAnswer(path, 200, "ok");
    // 16 << 20 is 16 MiB, far more than one upload buffer, so the body goes out in many pieces and
    // needs the transfer to be driven again and again.
    const QByteArray payload(16 << 20, 'p');
    qint64 sent = 0;
    Http http;
    http.setMethod("PUT");
    http.setUrl(url(path));
    if (fromSource)
      http.setBodySource(
          payload.size(),
          [&](char* out, qint64 max) {
            // The smaller of the room offered and what is left: the last piece is cut to fit, and
            // once everything is sent the function returns 0. The variable sent is shared with
            // this function by reference, so the test leaves it alone until perform() has
            // returned.
            const qint64 n = std::min<qint64>(max, payload.size() - sent);
            memcpy(out, payload.constData() + sent, size_t(n));
            sent += n;
            return n;
          },
          [&] {
            // The rewind function: it puts the source back at the start for a body that has to be
            // sent again, and true reports that this worked.
            sent = 0;
            return true;
          });
    else
      http.setBody(payload, "application/octet-stream");
    http.setIdleTimeout(60);
    http.setKeepResponsive(responsive);
    bool arrivedMeanwhile = false;
    bool nestedRan = false;
    QTimer nestedStart;
    nestedStart.setSingleShot(true);
    connect(&nestedStart, &QTimer::timeout, this, [&] {
      nestedRan = true;
      QEventLoop nested;
      QTimer look;
      // Looks at the fake every 5 ms and leaves the nested loop once the request is there. The
      // connection has the nested loop as its context, so it ends with it.
      connect(&look, &QTimer::timeout, &nested, [&] {
        if (!m_fake.requests(path).isEmpty()) nested.quit();
      });
      look.start(5);
      // A way out if the request never arrives: without it a stalled transfer would hang the test
      // in the nested loop instead of failing it.
      QTimer::singleShot(60000, &nested, &QEventLoop::quit);
      nested.exec();
      // Asked again after the loop, as it may have ended by the 60 s limit. It must be read here,
      // inside the timer's handler, since after perform() has returned the request would be there
      // in any case.
      arrivedMeanwhile = !m_fake.requests(path).isEmpty();
    });
    nestedStart.start(1);
    const HttpResult r = http.perform();
    QCOMPARE(r.transportCode, 102);
    QVERIFY(nestedRan);
    QVERIFY(arrivedMeanwhile);
    const auto got = m_fake.requests(path);
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().body.size(), payload.size());
  }

  // A wait that blocks the window ends on total time too: an answer that
  // trickles within the idle time-out cannot stretch it.
  void aBlockingWaitEndsOnTotalTime_data() {
    // A totalMs of 0 sets no limit of its own: a blocking wait then ends at three times the idle
    // time-out, 3 * 400 = 1200 ms, and a responsive one has no total limit. The bound of 0 in the
    // last row is not used, because that row completes.
    QTest::addColumn<bool>("responsive");
    QTest::addColumn<int>("totalMs");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("boundMs");
    QTest::newRow("blocking: three times the idle time-out")
        << false << 0 << int(CURLE_OPERATION_TIMEDOUT) << 1200;
    QTest::newRow("blocking: a total time-out of its own")
        << false << 700 << int(CURLE_OPERATION_TIMEDOUT) << 700;
    QTest::newRow("kept responsive: only the idle time-out") << true << 0 << 102 << 0;
  }
  void aBlockingWaitEndsOnTotalTime() {
    QFETCH(bool, responsive);
    QFETCH(int, totalMs);
    QFETCH(int, code);
    QFETCH(int, boundMs);
    const QString path = QStringLiteral("/test/trickle");
    // One byte every 100 ms for 3 s, well inside a 400 ms idle time-out.
    m_fake.setAnswer(path, 200, kSlowBody);
    m_fake.setFault(path, Fault::trickle(100));
    Http http;
    http.setUrl(url(path));
    http.setIdleTimeoutMs(400);
    http.setTotalTimeoutMs(totalMs);
    http.setKeepResponsive(responsive);
    QElapsedTimer clock;
    clock.start();
    const HttpResult r = http.perform();
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(r.transportCode, code);
    if (code == 102) {
      QCOMPARE(r.body, kSlowBody);
    } else {
      // Some bytes may have come before the end, so the check is for fewer than all 30. With a
      // bound of 1200 ms the elapsed time must lie from 1180 up to 1800 ms, with 700 ms from 680
      // up to 1050; the full answer would need about 3000.
      QVERIFY(r.body.size() < kSlowBody.size());
      // No sooner than the bound, and well before twice it.
      QVERIFY2(elapsed >= boundMs - 20 && elapsed < boundMs * 3 / 2, qPrintable(QString::number(elapsed)));
    }
  }

  // The progress handler runs on the caller's thread, with numbers that
  // end at the whole body, whichever kind of wait.
  void progressHandlerRunsOnTheCallersThread_data() { bothKindsOfWait(); }
  void progressHandlerRunsOnTheCallersThread() {
    QFETCH(bool, responsive);
    const QString path = QStringLiteral("/test/sink");
    m_fake.setAnswer(path, 200, "ok");
    const qint64 size = 4 << 20;
    qint64 sent = 0;
    QThread* const caller = QThread::currentThread();
    bool readAside = false;
    int calls = 0, elsewhere = 0;
    qint64 lastUploaded = -1;
    Http http;
    http.setMethod("PUT");
    http.setUrl(url(path));
    http.setBodySource(size, [&](char* out, qint64 max) {
      // Set by the source on whichever thread calls it and read after perform() has returned, when
      // no more calls come. Each call overwrites it, so the last read decides.
      readAside = QThread::currentThread() != caller;
      const qint64 n = std::min(max, size - sent);
      memset(out, 'q', size_t(n));
      sent += n;
      return n;
    });
    http.setProgressHandler([&](qint64, qint64, qint64 ulTotal, qint64 ulNow) {
      ++calls;
      // Counted instead of asserted on the spot: a QVERIFY in here would return from the handler
      // alone, and the test itself would go on.
      if (QThread::currentThread() != caller) ++elsewhere;
      // Calls that report another upload total, such as 0 before the upload is under way, are
      // passed over. The last value kept must then equal the whole 4 MiB; the start value of -1
      // shows that no fitting call came.
      if (ulTotal == size) lastUploaded = ulNow;
    });
    http.setIdleTimeout(30);
    http.setKeepResponsive(responsive);
    QCOMPARE(http.perform().transportCode, 102);
    QVERIFY(calls > 0);
    QCOMPARE(elsewhere, 0);
    QCOMPARE(lastUploaded, size);
    // The body itself is read where the transfer runs, beside the window.
    QVERIFY(readAside);
  }

  // A timer handler that runs inside the wait may call back into the object that is waiting. The
  // inner call is turned away with a code of its own, and the outer one goes on undisturbed to its
  // time-out.
  void aHandlerCannotReenterTheSameExchange() {
    m_fake.setFault(QStringLiteral("/test/wait"), Fault::silence());
    Http http;
    http.setUrl(url(QStringLiteral("/test/wait")));
    http.setIdleTimeoutMs(300);
    http.setKeepResponsive(true);
    int nestedCode = 0;
    // Fires 20 ms into the 300 ms wait. An inner call that really started an exchange would give
    // the time-out code here, not the recursion code.
    QTimer::singleShot(20, this, [&] { nestedCode = http.perform().transportCode; });
    QCOMPARE(http.perform().transportCode, int(CURLE_OPERATION_TIMEDOUT));
    QCOMPARE(nestedCode, int(CURLE_RECURSIVE_API_CALL));
  }

  // A caller that a newer one replaced during the wait (a newer search) is
  // asked after each pass: the exchange ends there, long before its time-out.
  void aCallerNoLongerWantingTheAnswerEndsTheWait() {
    m_fake.setFault(QStringLiteral("/test/wait"), Fault::silence());
    bool replaced = false;
    // The flag changes 50 ms into the wait while the idle time-out is 30 s, so an end within 10 s
    // can be put down to the question asked through setStillWanted.
    QTimer::singleShot(50, this, [&] { replaced = true; });
    Http http;
    http.setUrl(url(QStringLiteral("/test/wait")));
    http.setIdleTimeout(30);
    http.setKeepResponsive(true);
    http.setStillWanted([&] { return !replaced; });
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(http.perform().transportCode, int(CURLE_ABORTED_BY_CALLBACK));
    QVERIFY(replaced);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
  }

  void redirectsOnlyWhenAsked_data() {
    QTest::addColumn<bool>("follow");
    QTest::addColumn<int>("status");
    QTest::newRow("not followed") << false << 302;
    QTest::newRow("followed when asked") << true << 200;
  }
  void redirectsOnlyWhenAsked() {
    QFETCH(bool, follow);
    QFETCH(int, status);
    // The redirect points at a path that the fake answers with 200, so the status tells which of
    // the two answers came back. The request count below confirms it from the server's side.
    m_fake.setAnswer(QStringLiteral("/test/moved"), 302, "", "text/plain",
                     {{"Location", url(QStringLiteral("/api/latest")).toUtf8()}});
    Http http;
    http.setUrl(url(QStringLiteral("/test/moved")));
    http.setFollowRedirects(follow);
    http.setIdleTimeout(5);
    const HttpResult r = http.perform();
    QCOMPARE(r.transportCode, 102);
    // A redirect that is not followed is a completed exchange with status 302; it is left to the
    // caller to act on it.
    QCOMPARE(r.httpStatus, status);
    QCOMPARE(m_fake.requests(QStringLiteral("/api/latest")).size(), follow ? 1 : 0);
  }

  void signedRequestsAreCheckedByTheServer_data() {
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("keyId");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    // The fake holds two pairs of keys, one per service. The rows mix them to show that it tells
    // an unknown key from a bad signature, and that a pair valid for one service is refused by the
    // other.
    const QString vId = m_fake.versionAccessKeyId(), vSecret = m_fake.versionSecretAccessKey();
    const QString tId = m_fake.translateAccessKeyId(), tSecret = m_fake.translateSecretAccessKey();
    QTest::newRow("version file, right pair") << "s3" << vId << vSecret << 200 << QByteArray("1.0.31");
    QTest::newRow("version file, wrong secret")
        << "s3" << vId << "wrong" << 403 << QByteArray("SignatureDoesNotMatch");
    QTest::newRow("version file, unknown key")
        << "s3"
        << "AKIAUNKNOWN" << vSecret << 403 << QByteArray("InvalidAccessKeyId");
    QTest::newRow("version file, the other pair")
        << "s3" << tId << tSecret << 403 << QByteArray("InvalidAccessKeyId");
    QTest::newRow("translation, right pair")
        << "translate" << tId << tSecret << 200 << QByteArray("\"TranslatedText\":\"Blau,Meer\"");
    QTest::newRow("translation, wrong secret")
        << "translate" << tId << "wrong" << 403 << QByteArray("SignatureDoesNotMatch");
  }
  void signedRequestsAreCheckedByTheServer() {
    QFETCH(QString, service);
    QFETCH(QString, keyId);
    QFETCH(QString, secret);
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    Http http;
    http.setIdleTimeout(5);
    http.setAwsSigV4(keyId, secret, QStringLiteral("us-east-1"), service);
    QString path;
    // The two services are addressed differently: the version file by its path on the fake's own
    // address, the translation by a host name of its own and the root path, with the operation
    // named in a header.
    if (service == QLatin1String("s3")) {
      path = QStringLiteral("/tessivo-releases/version.txt");
      http.setUrl(url(path));
    } else {
      path = QStringLiteral("/");
      http.setMethod("POST");
      http.setUrl(QStringLiteral("https://translate.us-east-1.%1/").arg(m_fake.translateDomain()));
      http.setHeader("Content-Type", "application/x-amz-json-1.1");
      http.setHeader("X-Amz-Target", "AWSShineFrontendService_20170701.TranslateText");
      http.setBody("{\"SourceLanguageCode\":\"en\",\"TargetLanguageCode\":\"de\",\"Text\":\"blue,sea\"}");
    }
    const HttpResult r = http.perform();
    QCOMPARE(r.transportCode, 102);
    // The body is checked before the status so that a refusal prints the server's error text,
    // which says more than a bare 403.
    QVERIFY2(r.body.contains(answer), r.body.constData());
    QCOMPARE(r.httpStatus, status);
    const auto sent = m_fake.requests(path);
    QCOMPARE(sent.size(), 1);
    QVERIFY(
        sent[0].header("Authorization").startsWith("AWS4-HMAC-SHA256 Credential=" + keyId.toUtf8() + "/"));
    // The key ID travels openly in the credential part of the header. The secret is used just to
    // compute the signature and must not appear in it.
    QVERIFY(!sent[0].header("Authorization").contains(secret.toUtf8()));
    // S3 expects the hash of the body in a header of its own as part of this signing scheme; the
    // translation request is not checked for it.
    if (service == QLatin1String("s3")) QVERIFY(sent[0].hasHeader("x-amz-content-sha256"));
  }

  // Three exchanges that build on one another: the first registers with name and password, the
  // second sends the API key and gets an address for the image, the third puts the file there.
  // Each is checked before the next one starts, as the later ones would otherwise fail for a
  // reason that is hard to see.
  void bodySourceStreamsAFileToASignedAddress() {
    Http reg;
    reg.setMethod("POST");
    reg.setUrl(url(QStringLiteral("/core/apikey")));
    reg.setBody("{\"Username\":\"demo\",\"Password\":\"demo-pass\"}", "application/json");
    QCOMPARE(reg.perform().transportCode, 102);
    Http upload;
    upload.setMethod("POST");
    upload.setUrl(url(QStringLiteral("/core/vault/upload")));
    upload.setBody(QByteArray("{\"APIKey\":\"") + m_fake.apiKey().toUtf8() +
                       "\",\"ImageKeys\":[{\"ImageKey\":\"Ann/x.jpg\"}]}",
                   "application/json");
    const HttpResult answer = upload.perform();
    QCOMPARE(answer.transportCode, 102);
    const auto json = nlohmann::ordered_json::parse(answer.body.toStdString());
    const QString signedUrl = QString::fromStdString(json["ImageKeys"][0]["URL"].get<std::string>());

    QByteArray file(200000, '\0');
    // The bytes step by 7 and wrap at 256, so neighbours differ and a piece lost, doubled or
    // shifted would normally show in the comparison with the stored object. A file of equal bytes
    // would hide a shift.
    for (int i = 0; i < file.size(); ++i) file[i] = char(i * 7);
    qint64 position = 0;
    int rewinds = 0;
    Http put;
    put.setMethod("PUT");
    put.setUrl(signedUrl);
    put.setHeader("Content-Type", "image/jpeg");
    put.setBodySource(
        file.size(),
        [&](char* buffer, qint64 max) -> qint64 {
          const qint64 n = qMin(max, file.size() - position);
          memcpy(buffer, file.constData() + position, size_t(n));
          position += n;
          return n;
        },
        [&] {
          // Going back to 0 makes the next read start at the first byte again; a rewind that left
          // the position alone would send the rest of the file as if it were the beginning.
          position = 0;
          ++rewinds;
          return true;
        });
    qint64 lastUploaded = 0;
    put.setProgressHandler([&](qint64, qint64, qint64, qint64 ulNow) { lastUploaded = ulNow; });
    const HttpResult r = put.perform();
    QCOMPARE(r.transportCode, 102);
    QCOMPARE(r.httpStatus, 200);
    QCOMPARE(lastUploaded, qint64(file.size()));
    // An object that was not stored turns into an empty array, so the comparison fails with a
    // message instead of reading an optional that has no value.
    QCOMPARE(m_fake.storedObject(QStringLiteral("tessivo-vault/1/Ann/x.jpg")).value_or(QByteArray()), file);
    const auto sent = m_fake.requests(QStringLiteral("/storage/tessivo-vault/1/Ann/x.jpg"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method, QStringLiteral("PUT"));
    QCOMPARE(sent[0].header("Content-Type"), QByteArray("image/jpeg"));
    // The length is known beforehand from the size given to setBodySource, so the upload goes out
    // with a Content-Length and not in chunks of unknown total.
    QCOMPARE(sent[0].header("Content-Length"), QByteArray::number(file.size()));
  }

  void theUploadBufferIsTheLargestPieceAskedFor_data() {
    QTest::addColumn<qint64>("buffer");  // 0: libcurl's own
    QTest::addColumn<qint64>("largest");
    QTest::newRow("libcurl's own") << qint64(0) << qint64(64 * 1024);
    QTest::newRow("512 KiB") << qint64(512 * 1024) << qint64(512 * 1024);
    QTest::newRow("2 MiB") << qint64(2 * 1024 * 1024) << qint64(2 * 1024 * 1024);
  }
  void theUploadBufferIsTheLargestPieceAskedFor() {
    QFETCH(qint64, buffer);
    QFETCH(qint64, largest);
    m_fake.setAnswer(QStringLiteral("/test/sink"), 200, "ok");
    // More than twice the largest buffer of 2 MiB, so at least one read with the whole buffer free
    // is possible in each row.
    constexpr qint64 size = 5 * 1024 * 1024;
    Http http;
    http.setMethod("PUT");
    http.setUrl(url(QStringLiteral("/test/sink")));
    http.setUploadBufferSize(buffer);
    qint64 sent = 0, mostAsked = 0;
    http.setBodySource(size, [&](char* out, qint64 max) -> qint64 {
      // The source is told how much room there is, and the largest such number is the buffer's
      // real size. It is taken from max and not from n, which is cut to what is left of the body.
      mostAsked = std::max(mostAsked, max);
      const qint64 n = std::min<qint64>(max, size - sent);
      memset(out, 'x', size_t(n));
      sent += n;
      return n;
    });
    http.setKeepResponsive(true);
    QCOMPARE(http.perform().transportCode, 102);
    QCOMPARE(sent, size);
    QCOMPARE(mostAsked, largest);
  }

  // Callbacks are called from within libcurl, which is C code that an exception must not unwind
  // through. These rows check that one thrown in either callback, under either kind of wait, comes
  // out of perform() instead.
  void anExceptionInACallbackLeavesAfterTheTransfer_data() {
    QTest::addColumn<bool>("fromProgress");
    QTest::addColumn<bool>("responsive");
    QTest::newRow("body source, kept responsive") << false << true;
    QTest::newRow("body source, blocking") << false << false;
    QTest::newRow("progress handler, kept responsive") << true << true;
    QTest::newRow("progress handler, blocking") << true << false;
  }
  void anExceptionInACallbackLeavesAfterTheTransfer() {
    QFETCH(bool, fromProgress);
    QFETCH(bool, responsive);
    m_fake.setAnswer(QStringLiteral("/test/sink"), 200, "ok");
    Http http;
    http.setMethod("PUT");
    http.setUrl(url(QStringLiteral("/test/sink")));
    qint64 sent = 0;
    if (fromProgress) {
      // A source that works, so that in these rows the progress handler alone can be what throws.
      http.setBodySource(1000, [&sent](char* out, qint64 max) -> qint64 {
        const qint64 n = std::min<qint64>(max, 1000 - sent);
        memset(out, 'x', size_t(n));
        sent += n;
        return n;
      });
      http.setProgressHandler(
          [](qint64, qint64, qint64, qint64) { throw std::runtime_error("stream gone"); });
    } else {
      http.setBodySource(1000, [](char*, qint64) -> qint64 { throw std::runtime_error("stream gone"); });
    }
    http.setIdleTimeout(5);
    http.setKeepResponsive(responsive);
    bool caught = false;
    try {
      http.perform();
    } catch (const std::runtime_error& e) {
      // Comparing the text shows that the original exception arrived and not a general one thrown
      // in its place.
      caught = QByteArray(e.what()) == "stream gone";
    }
    QVERIFY(caught);
    // The object is usable again afterwards.
    http.setProgressHandler({});
    // This replaces the body source, which in half of the rows is the one that throws; with it and
    // the progress handler gone, the same object must complete an ordinary exchange.
    http.setBody("x");
    QCOMPARE(http.perform().transportCode, 102);
  }

  // A body source whose read fails ends the exchange there, kept responsive
  // or not, instead of ending the body short and leaving the far side to
  // wait for the rest it was promised.
  void aFailedReadEndsTheExchange_data() { bothKindsOfWait(); }
  void aFailedReadEndsTheExchange() {
    QFETCH(bool, responsive);
    m_fake.setAnswer(QStringLiteral("/test/sink"), 200, "ok");
    Http http;
    http.setMethod("PUT");
    http.setUrl(url(QStringLiteral("/test/sink")));
    qint64 sent = 0;
    int reads = 0;
    // The source promises 100,000 bytes, gives 1000 and then returns -1 for a failed read.
    // Returning 0 would mean the end of the body, a different case from a failure.
    http.setBodySource(100'000, [&](char* out, qint64 max) -> qint64 {
      ++reads;
      if (sent >= 1000) return -1;
      const qint64 n = std::min<qint64>(max, 1000 - sent);
      memset(out, 'x', size_t(n));
      sent += n;
      return n;
    });
    http.setKeepResponsive(responsive);
    QCOMPARE(http.perform().transportCode, int(CURLE_ABORTED_BY_CALLBACK));
    QCOMPARE(sent, qint64(1000));
    // The first read gives the 1000 bytes and the second fails. A third would mean that the source
    // was asked again after it had reported its failure.
    QCOMPARE(reads, 2);
  }

  void headRequestForTheProbe_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("answered");
    QTest::newRow("200") << 200 << int(Fault::Kind::None) << true;
    QTest::newRow("a redirect is an answer, not followed") << 301 << int(Fault::Kind::None) << true;
    QTest::newRow("a client error is an answer") << 404 << int(Fault::Kind::None) << true;
    QTest::newRow("a server error is an answer") << 500 << int(Fault::Kind::None) << true;
    // The probe is answered once the header block is complete, so a server that then keeps the
    // connection open does not turn the answer into a failure.
    QTest::newRow("headers, then the connection held") << 200 << int(Fault::Kind::HoldAfterHeaders) << true;
    QTest::newRow("a silent server") << 200 << int(Fault::Kind::Silence) << false;
    QTest::newRow("closed without a byte") << 200 << int(Fault::Kind::CloseAtOnce) << false;
  }
  void headRequestForTheProbe() {
    QFETCH(int, status);
    QFETCH(int, fault);
    QFETCH(bool, answered);
    const QString key = FakeService::probePath();
    // For status 200 the fake's own answer to the probe path is used. The other rows carry a
    // Location that leads away from the fake, so a probe that followed it would not come back with
    // the status set here.
    if (status != 200)
      m_fake.setAnswer(key, status, "moved", "text/html", {{"Location", "http://127.0.0.1:1/elsewhere"}});
    Fault f;
    f.kind = Fault::Kind(fault);
    m_fake.setFault(key, f);
    QElapsedTimer clock;
    clock.start();
    const HttpResult r = Http::head(m_fake.probeUrl(), 500);
    QCOMPARE(r.headerBlockComplete, answered);
    // Without an answer there is no status to compare, so the rows with a silent or closed
    // connection are checked by headerBlockComplete alone.
    if (answered) QCOMPARE(r.httpStatus, status);
    // The probe has 500 ms; the bound covers the silent and the held connection too, where nothing
    // from the server ends the exchange.
    QVERIFY(clock.elapsed() < 3000);
    const auto sent = m_fake.requests(key);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].method, QStringLiteral("HEAD"));
    QCOMPARE(sent[0].version, QStringLiteral("HTTP/1.0"));
    QCOMPARE(sent[0].header("Accept"), QByteArray("*/*"));
    QCOMPARE(sent[0].header("Accept-Language"), QByteArray("en"));
    QCOMPARE(sent[0].header("Host"), QStringLiteral("127.0.0.1:%1").arg(m_fake.probePort()).toUtf8());
  }

  void urlConnectionDeliversLater() {
    URLConnection connection;
    QSignalSpy content(&connection, &URLConnection::ContentReceived);
    QSignalSpy errors(&connection, &URLConnection::Error);
    m_fake.setAnswer(QStringLiteral("/test/rates"), 200, "{\"rates\":{}}", "application/json");
    // The answer is held until Send has returned: a Send that waited for it
    // would wait until its time-out.
    m_fake.setFault(QStringLiteral("/test/rates"), Fault::hold());
    const QString address = url(QStringLiteral("/test/rates"));
    connection.Send(QStringLiteral("GET"), address, 5);
    // Send has returned while the fake still holds the answer, so the connection must be busy and
    // neither signal may have come.
    QVERIFY(connection.IsBusy());
    QVERIFY(content.isEmpty());
    QVERIFY(errors.isEmpty());
    // Runs the event loop until the fake holds the request. Releasing before it has arrived would
    // find nothing to release.
    QTRY_COMPARE(m_fake.held(QStringLiteral("/test/rates")), 1);
    m_fake.release(QStringLiteral("/test/rates"));
    QVERIFY(content.wait(15000));
    QCOMPARE(content.size(), 1);
    QCOMPARE(content[0][0].toString(), address);
    QCOMPARE(content[0][1].toInt(), 200);
    QCOMPARE(content[0][2].toByteArray(), QByteArray("{\"rates\":{}}"));
    // One request ends in exactly one signal: the content once, no error beside it, and the
    // connection is idle again afterwards.
    QVERIFY(errors.isEmpty());
    QVERIFY(!connection.IsBusy());
  }

  void urlConnectionReportsFailures_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("silent");
    QTest::newRow("no answer within the time-out") << "127.0.0.1" << true;
    QTest::newRow("a certificate for another host") << "elsewhere.localhost" << false;
  }
  void urlConnectionReportsFailures() {
    QFETCH(QString, host);
    QFETCH(bool, silent);
    if (silent) m_fake.setFault(QStringLiteral("/api/latest"), Fault::silence());
    URLConnection connection;
    QSignalSpy content(&connection, &URLConnection::ContentReceived);
    QSignalSpy errors(&connection, &URLConnection::Error);
    // 300 ms is what the silent row has to sit out. The certificate row fails during the
    // handshake, so no fault is set for it and the time-out plays no part.
    connection.SendWithTimeoutMs(QStringLiteral("GET"), url(QStringLiteral("/api/latest"), host), 300);
    QVERIFY(errors.wait(5000));
    // A failure is told through Error alone; ContentReceived stays silent, so a listener does not
    // have to sort out empty answers.
    QVERIFY(content.isEmpty());
    QVERIFY(!connection.IsBusy());
  }

  void urlConnectionGoingAwayEndsItsRequests() {
    m_fake.setFault(QStringLiteral("/api/latest"), Fault::silence());
    QElapsedTimer clock;
    {
      URLConnection connection;
      connection.Send(QStringLiteral("GET"), url(QStringLiteral("/api/latest")), 60);
      // Waits until the request has reached the fake, so that the destructor meets an exchange
      // under way and not one still to be started.
      QTRY_COMPARE(m_fake.requests(QStringLiteral("/api/latest")).size(), 1);
      // Started as the last step of the block, so the time read after it is that of the
      // destructor.
      clock.start();
    }
    QVERIFY2(clock.elapsed() < 2000, "the destructor waited for the 60 s time-out");
  }

  // The program on its way out (its window closed, File > Exit) stays so. A
  // kept-responsive wait leaves with the quit at its next pass; an exchange
  // of a worker thread ends early. The request is taken back at the end, so
  // that tests after this one run as usual.
  void aQuitRequestEndsTheWaits() {
    // A scope guard, since a failed check returns from the test early; the quit request is shared
    // by the whole process and would end the waits of later tests.
    const auto takeBack = qScopeGuard([] { quitting::resetForTests(); });
    m_fake.setFault(QStringLiteral("/test/wait"), Fault::silence());
    Http worker;
    worker.setUrl(url(QStringLiteral("/test/wait")));
    worker.setIdleTimeout(30);
    int workerCode = 0;
    // The worker has an Http object of its own on a plain thread, so two exchanges wait at once.
    // Its result goes into workerCode, which this thread may read after join() and not before.
    std::thread aside([&] { workerCode = worker.perform().transportCode; });
    QTimer::singleShot(50, this, [] { quitting::request(); });
    Http http;
    http.setUrl(url(QStringLiteral("/test/wait")));
    http.setIdleTimeout(30);
    http.setKeepResponsive(true);
    QElapsedTimer clock;
    clock.start();
    // The same quit shows in two ways: on the window's thread it leaves perform() as an exception
    // that unwinds the caller, on the worker thread it is an ordinary result with the abort code.
    QVERIFY_THROWS_EXCEPTION(QuitRequested, http.perform());
    aside.join();
    QCOMPARE(workerCode, int(CURLE_ABORTED_BY_CALLBACK));
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
  }

  // Runs once after the last test, while each test's own clearing is done by cleanup().
  void cleanupTestCase() { m_fake.stop(); }
};

TESSIVO_TEST_MAIN(TestHttp, QApplication)
#include "tst_http.moc"
