/*
 * Checks whether the service can be reached, how the signed version file is fetched, and when an
 * update is offered, all against a fake service on the loopback. The parts are tested first and
 * then the window methods that use them: probe::answered before IsConnected and PVXlogin,
 * VersionFileClient and the version comparison before checkVersion. The update check is judged by
 * its log line, its dialogs, the addresses it opens and whether it asks to quit. Settings, window
 * and App are shared by all tests, so init points the settings at the fake again each time, and a
 * test changes a setting only after that.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "platform/InstallationSettings.h"
#include "service/Probe.h"
#include "service/ServiceCall.h"
#include "service/VersionFile.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;
using servicewindow::logTexts;

// The connectivity probe, the version-file client and the update check.
class TestProbeVersion : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();

  void probeAnswers_data();
  void probeAnswers();
  void probeRequest();
  void probeRefusedPort();
  void probeKeepsTheWindowResponsive();
  void probeWithoutAddressSendsNothing();
  void isConnectedUsesTheLoginAddress();
  void offlineLoginKeepsTheKey();

  void versionFileSignedRequest();
  void versionFileAsReturned_data();
  void versionFileAsReturned();
  void versionFileRefusedKeyPair();
  void versionFileMissingCredentials_data();
  void versionFileMissingCredentials();
  void versionFileUntrustedServer();

  void versionComparison_data();
  void versionComparison();
  void updateCheck_data();
  void updateCheck();
  void updateCheckWithRefusedKeys();
  void updateCheckWithSilentStorage();

 private:
  void setSetting(const QString& key, const QString& value);
  FakeService m_fake;
};

void TestProbeVersion::initTestCase() {
  // The window opens before the settings name the fake; each test names it.
  QVERIFY(servicewindow::start(m_fake, servicewindow::Settings::Later));
  servicewindow::window();  // its opening logs lines of its own
}

void TestProbeVersion::init() {
  // Comes first in each test and data row, because tests such as isConnectedUsesTheLoginAddress
  // leave settings behind that no longer lead to the fake.
  QVERIFY(servicewindow::useFake(m_fake));
  servicewindow::clearFake(m_fake);
  // The same version as the running program, so no update is offered unless a test publishes
  // another text.
  m_fake.setVersionText("1.0.31");
  testenv::clearLog();
}

void TestProbeVersion::cleanupTestCase() {
  m_fake.stop();
}

// Changes one value in the settings file and has the program read the file again. The change
// outlasts the test and is not undone here.
void TestProbeVersion::setSetting(const QString& key, const QString& value) {
  {
    // The inner block matters: QSettings writes pending changes at the latest when it is
    // destroyed, so the file is complete before reload reads it.
    QSettings ini(InstallationSettings::path(), QSettings::IniFormat);
    ini.setValue(key, value);
  }
  InstallationSettings::reload();
}

void TestProbeVersion::probeAnswers_data() {
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("fault");
  // What counts is that a whole header block arrived, not what it says: 404 and 500 are answers
  // too, since the question is only whether somebody is there.
  QTest::addColumn<bool>("answered");
  QTest::addColumn<int>("atLeastMs");
  QTest::addColumn<int>("belowMs");
  // The probe's time-out is 2 s; 100 ms (scaled) in the row that meets it.
  QTest::newRow("ok") << 200 << "" << true << 0 << 2000;
  // The Location header set in probeAnswers leads to another port, so following it would not end
  // in this one recorded request.
  QTest::newRow("redirect, not followed") << 301 << "" << true << 0 << 2000;
  QTest::newRow("not found") << 404 << "" << true << 0 << 2000;
  QTest::newRow("server error") << 500 << "" << true << 0 << 2000;
  // The lower bound sits 5 ms under the scaled 100 ms, and proves that the probe waited instead of
  // giving up at once.
  QTest::newRow("silent") << 200 << "silence" << false << 95 << 2000;
  QTest::newRow("closed without a byte") << 200 << "close" << false << 0 << 2000;
  // The header block is the whole answer of a HEAD: no need to wait for the close.
  QTest::newRow("headers then nothing") << 200 << "hold" << true << 0 << 2000;
  QTest::newRow("cut inside the headers") << 200 << "drop" << false << 0 << 2000;
}

void TestProbeVersion::probeAnswers() {
  QFETCH(int, status);
  QFETCH(QString, fault);
  QFETCH(bool, answered);
  QFETCH(int, atLeastMs);
  QFETCH(int, belowMs);
  // Rows with status 200 keep the fake's own page. The Location header also goes out with 404 and
  // 500, where it does not ask for a redirect.
  if (status != 200)
    m_fake.setAnswer(FakeService::probePath(), status, "moved", "text/plain",
                     {{"Location", "http://127.0.0.1:1/elsewhere"}});
  if (!fault.isEmpty()) {
    Fault f;
    // The row names its fault by a word; a word that cannot be parsed ends the row here instead of
    // running it without a fault.
    QVERIFY(fakeservice::parseFault(fault, f));
    m_fake.setFault(FakeService::probePath(), f);
  }
  // Must stand before scaledTimeoutMs is called, which turns the 2 s into 100 ms for the silent
  // row. The other rows keep the full 2 s, so finishing below 2000 ms shows that they did not end
  // by time-out.
  servicewindow::ShortTimeOuts shortTimeOuts(fault == QLatin1String("silence"));
  QElapsedTimer clock;
  clock.start();
  QCOMPARE(probe::answered(m_fake.probeUrl(), scaledTimeoutMs(2)), answered);
  QVERIFY2(clock.elapsed() >= atLeastMs && clock.elapsed() < belowMs,
           qPrintable(QString::number(clock.elapsed())));
  // One request; a redirect is not followed.
  QCOMPARE(m_fake.allRequests().size(), 1);
}

void TestProbeVersion::probeRequest() {
  // The address is given without a path, and the request must still ask for "/".
  QVERIFY(probe::answered(QStringLiteral("http://127.0.0.1:%1").arg(m_fake.probePort()), 500));
  const auto r = m_fake.requests(FakeService::probePath());
  QCOMPARE(r.size(), 1);
  QCOMPARE(r[0].method, QStringLiteral("HEAD"));
  QCOMPARE(r[0].target, QStringLiteral("/"));
  QCOMPARE(r[0].version, QStringLiteral("HTTP/1.0"));
  QCOMPARE(r[0].header("Host"), QStringLiteral("127.0.0.1:%1").arg(m_fake.probePort()).toUtf8());
  QCOMPARE(r[0].header("Accept"), QByteArray("*/*"));
  QCOMPARE(r[0].header("Accept-Language"), QByteArray("en"));
  QVERIFY(!r[0].hasHeader("Authorization"));
  QVERIFY(r[0].body.isEmpty());
}

void TestProbeVersion::probeRefusedPort() {
  // A loopback port that was free a moment ago: nobody listens there.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so the port stays 0, which asks the system to pick a free one at bind; getsockname
  // then tells which one it was. The socket is closed without ever listening.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Goes in as the size of the buffer and comes back as the size used, so it has to be set before
  // the call.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  // The port is stored in network byte order; without ntohs the address would name a different
  // port on a little-endian machine.
  const quint16 port = ntohs(addr.sin_port);
  ::close(fd);
  QElapsedTimer clock;
  clock.start();
  QVERIFY(!probe::answered(QStringLiteral("http://127.0.0.1:%1/").arg(port), 2000));
  QVERIFY(clock.elapsed() < 1500);  // reported sooner than the time-out
}

void TestProbeVersion::probeKeepsTheWindowResponsive() {
  m_fake.setFault(FakeService::probePath(), Fault::silence());
  bool fired = false;
  // Fires only if the probe lets events run while it waits. 20 ms lies well within the 300 ms
  // wait, and no event loop runs between the probe's return and the check, so a blocking probe
  // would leave fired false.
  QTimer::singleShot(20, this, [&] { fired = true; });
  QVERIFY(!probe::answered(m_fake.probeUrl(), 300));
  QVERIFY(fired);
}

void TestProbeVersion::probeWithoutAddressSendsNothing() {
  // An empty address counts as answered: with nothing to ask, the probe must not report the
  // computer as offline.
  QVERIFY(probe::answered(QString(), 100));
  QVERIFY(m_fake.allRequests().isEmpty());
}

void TestProbeVersion::isConnectedUsesTheLoginAddress() {
  W_Main& w = W_Main::instance();
  // The startup address now leads nowhere, yet IsConnected stays true and the fake sees one probe,
  // so the login address is the one in use.
  setSetting(probe::StartupUrlKey, "http://127.0.0.1:1/");
  QVERIFY(w.IsConnected());
  QCOMPARE(m_fake.requests(FakeService::probePath()).size(), 1);
  // Breaking the login address as well turns the result around. A failed probe writes nothing to
  // the log.
  setSetting(probe::LoginUrlKey, "http://127.0.0.1:1/");
  QVERIFY(!w.IsConnected());
  QVERIFY(logTexts().isEmpty());
}

void TestProbeVersion::offlineLoginKeepsTheKey() {
  W_Main& w = W_Main::instance();
  // Key and logSuccess are set by hand, so the test needs no login before it and can see one kept
  // and the other lowered.
  w.APIkey = "earlier key";
  App::instance().logSuccess = true;
  m_fake.setFault(FakeService::probePath(), Fault::silence());
  servicewindow::ShortTimeOuts shortTimeOuts;
  w.PVXlogin();
  QVERIFY(!App::instance().logSuccess);
  QCOMPARE(w.APIkey, QStringLiteral("earlier key"));
  QVERIFY(m_fake.requests("/core/apikey").isEmpty());
  QVERIFY(logTexts().isEmpty());
}

void TestProbeVersion::versionFileSignedRequest() {
  VersionFileClient client;
  client.AWSaccessKeyId = m_fake.versionAccessKeyId();
  client.AWSSecretAccessKey = m_fake.versionSecretAccessKey();
  QCOMPARE(client.CheckVersion(), QStringLiteral("1.0.31"));
  QVERIFY(client.ErrorType.isEmpty());
  QCOMPARE(client.HttpStatus, 200);
  const auto all = m_fake.allRequests();
  QCOMPARE(all.size(), 1);
  // Refers into the list held by all, which therefore has to stay in scope while r is used.
  const auto& r = all[0];
  QCOMPARE(r.method, QStringLiteral("GET"));
  // The target has no query part: the signature travels in the Authorization header and not in the
  // address.
  QCOMPARE(r.target, QStringLiteral("/tessivo-releases/version.txt"));
  QVERIFY(r.body.isEmpty());
  const QByteArray auth = r.header("Authorization");
  // In AWS Signature Version 4 the credential reads key id, date, region, service and
  // aws4_request, parted by slashes. The date changes from day to day, so the parts before and
  // after it are checked separately.
  QVERIFY2(auth.startsWith("AWS4-HMAC-SHA256 Credential=" + m_fake.versionAccessKeyId().toUtf8() + "/"),
           auth);
  QVERIFY(auth.contains("/us-east-1/s3/aws4_request"));
  // The signing time and the hash of the body are sent along, because the server needs both to
  // work out the same signature.
  QVERIFY(r.hasHeader("x-amz-date"));
  QVERIFY(r.hasHeader("x-amz-content-sha256"));
}

// The client hands the text over untouched; blanks and line ends are dealt with later by
// parseVersion. An empty file gives the same empty string as a failed call, so callers have to
// look at the client's other fields to tell the two apart.
void TestProbeVersion::versionFileAsReturned_data() {
  QTest::addColumn<QString>("text");
  QTest::newRow("line end kept") << "1.0.32\n";
  QTest::newRow("blanks kept") << "  1.0.32  ";
  QTest::newRow("empty") << "";
}

void TestProbeVersion::versionFileAsReturned() {
  QFETCH(QString, text);
  m_fake.setVersionText(text);
  VersionFileClient client;
  client.AWSaccessKeyId = m_fake.versionAccessKeyId();
  client.AWSSecretAccessKey = m_fake.versionSecretAccessKey();
  QCOMPARE(client.CheckVersion(), text);
}

void TestProbeVersion::versionFileRefusedKeyPair() {
  VersionFileClient client;
  client.AWSaccessKeyId = m_fake.versionAccessKeyId();
  client.AWSSecretAccessKey = "not the secret";
  const QString answer = client.CheckVersion();
  // A refusal is not an empty result: the server's XML error document comes back as if it were the
  // file's text. A caller must look at HttpStatus before taking the text for a version.
  QVERIFY2(answer.startsWith("<?xml"), qPrintable(answer));
  QVERIFY(answer.contains("SignatureDoesNotMatch"));
  QCOMPARE(client.HttpStatus, 403);
  // The same value must not appear in versionFileUntrustedServer, where no answer arrives.
  // Together with the empty ErrorType it means that the exchange itself went through, and only the
  // status 403 tells of the refusal.
  QCOMPARE(client.TransportCode, 102);
  QVERIFY(client.ErrorType.isEmpty());
  // The same client object is used again, and an unknown key id must be refused just like a wrong
  // secret.
  client.AWSaccessKeyId = "AKIDUNKNOWN";
  QVERIFY(client.CheckVersion().startsWith("<?xml"));
  QCOMPARE(client.HttpStatus, 403);
}

void TestProbeVersion::versionFileMissingCredentials_data() {
  QTest::addColumn<QString>("keyId");
  QTest::addColumn<QString>("secret");
  QTest::addColumn<QString>("type");
  QTest::addColumn<QString>("message");
  QTest::newRow("no key id") << ""
                             << "s"
                             << "-1"
                             << "No AWSAccessKeyId was specified.";
  // With both values empty only the key id is reported, because it is checked first.
  QTest::newRow("nothing") << ""
                           << ""
                           << "-1"
                           << "No AWSAccessKeyId was specified.";
  QTest::newRow("no secret") << "k"
                             << ""
                             << "-2"
                             << "No AWSSecretAccessKey was specified.";
}

void TestProbeVersion::versionFileMissingCredentials() {
  QFETCH(QString, keyId);
  QFETCH(QString, secret);
  QFETCH(QString, type);
  QFETCH(QString, message);
  VersionFileClient client;
  client.AWSaccessKeyId = keyId;
  client.AWSSecretAccessKey = secret;
  // The credentials are checked before anything is sent, so the result is empty and the fake
  // records no request.
  QVERIFY(client.CheckVersion().isEmpty());
  QCOMPARE(client.ErrorType, type);
  QCOMPARE(client.ErrorMessage, message);
  QVERIFY(m_fake.allRequests().isEmpty());
  // A good call afterwards clears the error.
  client.AWSaccessKeyId = m_fake.versionAccessKeyId();
  // The same object is used for the good call, so an error left over from the first one would
  // show.
  client.AWSSecretAccessKey = m_fake.versionSecretAccessKey();
  QCOMPARE(client.CheckVersion(), QStringLiteral("1.0.31"));
  QVERIFY(client.ErrorType.isEmpty());
  QVERIFY(client.ErrorMessage.isEmpty());
}

void TestProbeVersion::versionFileUntrustedServer() {
  setSetting("tls/caBundle", QString());  // the system store does not know the run's CA
  VersionFileClient client;
  client.AWSaccessKeyId = m_fake.versionAccessKeyId();
  client.AWSSecretAccessKey = m_fake.versionSecretAccessKey();
  QVERIFY(client.CheckVersion().isEmpty());
  // The connection fails while the certificate is checked, before an HTTP request goes out, which
  // is why the fake has none on record.
  QVERIFY(client.TransportCode != 102);
  QVERIFY(m_fake.allRequests().isEmpty());
}

void TestProbeVersion::versionComparison_data() {
  QTest::addColumn<QString>("published");
  QTest::addColumn<QString>("running");
  QTest::addColumn<int>("order");  // 2: the published text is no version
  QTest::newRow("same") << "1.0.31"
                        << "1.0.31" << 0;
  QTest::newRow("next bug fix") << "1.0.32"
                                << "1.0.31" << 1;
  QTest::newRow("older") << "1.0.30"
                         << "1.0.31" << -1;
  // Parts are compared from the left and the first difference decides: 1 equals 1, then 1 beats 0,
  // and the 0 against 31 no longer counts.
  QTest::newRow("minor beats a long bug number") << "1.1.0"
                                                 << "1.0.31" << 1;
  // Compared as text, "100" would sort before "99" and this update would be missed.
  QTest::newRow("numbers, not text") << "1.0.100"
                                     << "1.0.99" << 1;
  // A single number is a whole version, with its missing parts taken as 0.
  QTest::newRow("major") << "2"
                         << "1.0.31" << 1;
  QTest::newRow("missing part counts 0") << "1.0"
                                         << "1.0.0" << 0;
  QTest::newRow("fourth part") << "1.0.31.1"
                               << "1.0.31" << 1;
  // White space around the number is accepted, so a file that ends in a line break still holds a
  // version.
  QTest::newRow("line end") << "1.0.32\r\n"
                            << "1.0.31" << 1;
  QTest::newRow("blanks around") << " 1.0.32 "
                                 << "1.0.31" << 1;
  // This is the shape of text a refused request returns; it must give no version at all rather
  // than the 1.0 that stands inside it.
  QTest::newRow("error document") << "<?xml version=\"1.0\"?><Error/>"
                                  << "1.0.31" << 2;
  QTest::newRow("empty") << ""
                         << "1.0.31" << 2;
  QTest::newRow("sign") << "-1.0.40"
                        << "1.0.31" << 2;
}

void TestProbeVersion::versionComparison() {
  QFETCH(QString, published);
  QFETCH(QString, running);
  QFETCH(int, order);
  const auto a = versioncheck::parseVersion(published);
  const auto b = versioncheck::parseVersion(running);
  QVERIFY(b.has_value());
  if (order == 2) {
    QVERIFY(!a.has_value());
    // Leaves before the comparison, since reading an empty optional is undefined.
    return;
  }
  QVERIFY(a.has_value());
  QCOMPARE(versioncheck::compareVersions(*a, *b), order);
  // Swapping the two sides must give the mirrored result, so "1.0.32" against "1.0.31" is exactly
  // 1 one way and exactly -1 the other.
  QCOMPARE(versioncheck::compareVersions(*b, *a), -order);
}

void TestProbeVersion::updateCheck_data() {
  QTest::addColumn<QString>("published");
  // The value the dialog is made to return: 0 is download, 1 is cancel and -1 is closed in another
  // way.
  QTest::addColumn<int>("answer");  // -2: no dialog expected
  // Cancel quits just as download does; they differ only in whether the installer's address is
  // opened. Closing the dialog in another way lets the program go on.
  QTest::addColumn<bool>("quits");
  QTest::addColumn<bool>("opens");
  QTest::addColumn<QString>("logLine");
  QTest::newRow("same version") << "1.0.31" << -2 << false << false << "Latest version";
  // A published version below the running one is logged as the latest too, so nobody is offered a
  // step back.
  QTest::newRow("older") << "1.0.30\n" << -2 << false << false << "Latest version";
  QTest::newRow("empty file") << "" << -2 << false << false << "Version file empty";
  QTest::newRow("no version") << "latest" << -2 << false << false << "Version file holds no version";
  QTest::newRow("newer, download") << "1.0.32\n" << 0 << true << true << "Not the latest version";
  QTest::newRow("newer minor, cancel") << "1.1.0" << 1 << true << false << "Not the latest version";
  QTest::newRow("newer, dialog closed otherwise")
      << "1.0.32" << -1 << false << false << "Not the latest version";
}

void TestProbeVersion::updateCheck() {
  QFETCH(QString, published);
  QFETCH(int, answer);
  QFETCH(bool, quits);
  QFETCH(bool, opens);
  QFETCH(QString, logLine);
  m_fake.setVersionText(published);
  auto* splash = new OverlayMBS(0, 0, 60, 40, false, false);
  App::instance().o = splash;
  splash->show();
  testenv::DialogScope dialogs;
  // An answer is queued only where a dialog is due, and in the other rows the empty message list
  // shows that none came up.
  if (answer != -2) dialogs->confirmAnswers.push_back(answer);
  bool quit = false;
  try {
    // A wish to quit arrives as a QuitRequested exception, so it is caught here and compared with
    // the row only after the splash and dialogs can still be read.
    W_Main::instance().checkVersion();
  } catch (const QuitRequested& q) {
    quit = true;
    QCOMPARE(q.exitCode, 0);
  }
  QCOMPARE(quit, quits);
  QCOMPARE(logTexts(), QStringList{logLine});
  if (answer == -2) {
    QVERIFY(dialogs->messages.isEmpty());
    QVERIFY(splash->isVisible());
  } else {
    QCOMPARE(dialogs->cautionTitles, QStringList{"Update Required"});
    // The dialog shows the trimmed text: "1.0.32\n" in the file appears as "1.0.32", with no line
    // break after it.
    QCOMPARE(dialogs->messages,
             QStringList{"There is a new version PVX available. Please download the new version.\r\n"
                         "Your version:1.0.31\r\nLatest version:" +
                         published.trimmed()});
    // The splash has to give way to the dialog, while in the rows without one it stays visible.
    QVERIFY(!splash->isVisible());
  }
  QCOMPARE(dialogs->opened,
           opens ? QStringList{m_fake.baseUrl() + "/tessivo-releases/setupPVX.exe"} : QStringList{});
  // App lets go of the splash before it is destroyed, as it does not own it.
  App::instance().o = nullptr;
  delete splash;
}

void TestProbeVersion::updateCheckWithRefusedKeys() {
  // Far above the running version, so a check that did read the file would bring up a dialog. The
  // empty message list at the end therefore shows that neither attempt did.
  m_fake.setVersionText("9.9.9");
  testenv::DialogScope dialogs;
  setSetting(versioncheck::SecretAccessKeyKey, "wrong secret");
  W_Main::instance().checkVersion();
  QCOMPARE(logTexts(), QStringList{"Version file not fetched: HTTP 403"});
  // The secret is still the wrong one, but the missing key id is noticed first, so this time the
  // check is skipped without reaching the service.
  setSetting(versioncheck::AccessKeyIdKey, "");
  testenv::clearLog();
  W_Main::instance().checkVersion();
  QCOMPARE(logTexts(), QStringList{"Version check skipped: No AWSAccessKeyId was specified."});
  QVERIFY(dialogs->messages.isEmpty());
  // The secrets never reach the log.
  const QString log = testenv::logLines().join('\n');
  QVERIFY(!log.contains("wrong secret"));
  QVERIFY(!log.contains(m_fake.versionAccessKeyId()));
}

void TestProbeVersion::updateCheckWithSilentStorage() {
  // 15 s without data, scaled to 750 ms: given up, nothing offered.
  m_fake.setVersionText("9.9.9");
  m_fake.setFault("/tessivo-releases/version.txt", Fault::silence());
  servicewindow::ShortTimeOuts shortTimeOuts;
  testenv::DialogScope dialogs;
  QElapsedTimer clock;
  clock.start();
  W_Main::instance().checkVersion();
  // The lower bound leaves 50 ms of slack under the scaled 750 ms; the upper one is generous for a
  // busy machine yet far below the unscaled 15 s.
  QVERIFY2(clock.elapsed() >= 700 && clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
  // No status ever arrived, so the line names libcurl's time-out code where a refusal names the
  // HTTP status.
  QCOMPARE(logTexts(), QStringList{"Version file not fetched: error 28"});
  QVERIFY(dialogs->messages.isEmpty());
}

TESSIVO_TEST_MAIN(TestProbeVersion, App)
#include "tst_probe_version.moc"
