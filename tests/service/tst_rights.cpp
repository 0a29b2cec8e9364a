/*
 * Checks how the window asks the service's script for the user's rights and what it makes of the
 * answer. The user name and password go out as a form, and only an answer that is exactly one
 * letter W, in either case, gives full rights; a failure or silence gives none. The form is tested
 * both as a plain function and as it reaches the fake service, and the answers are tested by the
 * result and by the log lines. The window and the fake are shared, so init() clears the fake and
 * the log before each row.
 */
#include <QTest>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "service/Rights.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;
using servicewindow::logTexts;

// The rights query of the service's web script.
class TestRights : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();
  void formBody_data();
  void formBody();
  void answers_data();
  void answers();
  void realScript();
  void unanswered();

 private:
  // Path under which the fake records the request, and to which answers and faults are bound.
  const QString kScript = QStringLiteral("/app/client/QOR-Interface.php");
  FakeService m_fake;
};

void TestRights::initTestCase() {
  QVERIFY(servicewindow::start(m_fake));
  servicewindow::window();  // its opening logs lines of its own
}

void TestRights::init() {
  servicewindow::clearFake(m_fake);
  testenv::clearLog();
}

void TestRights::cleanupTestCase() {
  m_fake.stop();
}

void TestRights::formBody_data() {
  QTest::addColumn<QString>("user");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QByteArray>("body");
  QTest::newRow("plain") << "demo"
                         << "demo-pass"
                         << QByteArray("cmdId=6&username=demo&password=demo-pass&javascript=0");
  QTest::newRow("blank") << "a b"
                         << "x" << QByteArray("cmdId=6&username=a+b&password=x&javascript=0");
  QTest::newRow("empty") << ""
                         << "" << QByteArray("cmdId=6&username=&password=&javascript=0");
  // Unescaped, the & and = of the user name would start a new form field, and the + would read as
  // a blank. The é becomes its two UTF-8 bytes, %C3%A9.
  QTest::newRow("reserved and utf-8")
      << "a&b=c+d"
      << "é%" << QByteArray("cmdId=6&username=a%26b%3Dc%2Bd&password=%C3%A9%25&javascript=0");
}

void TestRights::formBody() {
  QFETCH(QString, user);
  QFETCH(QString, password);
  QFETCH(QByteArray, body);
  // First the function alone, then the same bytes as they arrive at the fake, so a change on the
  // way would be noticed too.
  QCOMPARE(rights::requestBody(user, password), body);
  W_Main& w = W_Main::instance();
  w.TextField_username->setText(user);
  w.TextField_password->setText(password);
  w.PVXcheckRights();
  const auto r = m_fake.requests(kScript);
  QCOMPARE(r.size(), 1);
  QCOMPARE(r[0].body, body);
  QCOMPARE(r[0].version, QStringLiteral("HTTP/1.0"));
  QCOMPARE(r[0].header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
  // The credentials travel only in the body.
  QVERIFY(!testenv::logLines().join('\n').contains("demo-pass"));
}

void TestRights::answers_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<bool>("full");
  QTest::addColumn<QStringList>("log");
  QTest::newRow("W") << QByteArray("W") << true
                     << QStringList{"PVX Rights check", "Rights:W", "PVX rights read", "Full rights"};
  QTest::newRow("w") << QByteArray("w") << true
                     << QStringList{"PVX Rights check", "Rights:w", "PVX rights read", "Full rights"};
  // %57 is the letter W: the answer is decoded before it is compared, and the log shows the
  // decoded text.
  QTest::newRow("encoded W") << QByteArray("%57") << true
                             << QStringList{"PVX Rights check", "Rights:W", "PVX rights read", "Full rights"};
  // The answer is not trimmed, so a line end after the W is enough to lose full rights.
  QTest::newRow("W and line end") << QByteArray("W\n") << false
                                  << QStringList{"PVX Rights check", "Rights:W\n", "PVX rights read",
                                                 "Read only"};
  // A W somewhere in the answer does not do; the whole text must be the letter.
  QTest::newRow("RW") << QByteArray("RW") << false
                      << QStringList{"PVX Rights check", "Rights:RW", "PVX rights read", "Read only"};
  // DATABASEFAIL is found in the middle of the text and ends the check early, so neither "PVX
  // rights read" nor a verdict is logged.
  QTest::newRow("database failure") << QByteArray("error: DATABASEFAIL here") << false
                                    << QStringList{"PVX Rights check", "Rights:error: DATABASEFAIL here",
                                                   "Failed to retrieve rights"};
  QTest::newRow("error page") << QByteArray("<html>oops</html>") << false
                              << QStringList{"PVX Rights check", "Rights:<html>oops</html>",
                                             "PVX rights read", "Read only"};
}

void TestRights::answers() {
  QFETCH(QByteArray, answer);
  QFETCH(bool, full);
  QFETCH(QStringList, log);
  m_fake.setAnswer(kScript, 200, answer, "text/plain");
  QCOMPARE(W_Main::instance().PVXcheckRights(), full);
  // Log lines can hold a line end of the answer: compare the file's text.
  QCOMPARE(logTexts().join('\n'), log.join('\n'));
}

// No answer is set here, so the fake's own script decides by the credentials sent.
void TestRights::realScript() {
  W_Main& w = W_Main::instance();
  w.TextField_username->setText("demo");
  w.TextField_password->setText("demo-pass");
  QVERIFY(w.PVXcheckRights());
  w.TextField_password->setText("other");
  QVERIFY(!w.PVXcheckRights());
}

void TestRights::unanswered() {
  m_fake.setFault(kScript, Fault::silence());
  // Has to be a named object, so that it is still alive during the call on the next line.
  servicewindow::ShortTimeOuts shortTimeOuts;
  QVERIFY(!W_Main::instance().PVXcheckRights());
  // No answer reads as an empty text and falls to "Read only" like any other text that is not W.
  QCOMPARE(logTexts(), (QStringList{"PVX Rights check", "Rights:", "PVX rights read", "Read only"}));
}

TESSIVO_TEST_MAIN(TestRights, App)
#include "tst_rights.moc"
