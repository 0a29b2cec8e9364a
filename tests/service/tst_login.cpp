/*
 * Drives the main window's login against a scripted fake service and checks what it leaves behind:
 * the session key, the business labels, the publisher popup, the search button, the requests sent
 * and the log. A case first scripts the fake's answers or faults, then logs in through loginAs or
 * the login button, and reads the outcome from the window, App and the fake. Those three live
 * through the whole run and init does not reset the window, so a case that needs a known session
 * makes a good or a refused login of its own first. Methods ending in _data supply the rows for
 * the test they are named after.
 */
#include <QTest>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "platform/Exceptions.h"
#include "service/Login.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;
using servicewindow::logTexts;
using ojson = nlohmann::ordered_json;

// The login and its publisher list against the fake service.
class TestLogin : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();

  void urlComponentEncoding_data();
  void urlComponentEncoding();
  void successfulLogin();
  void publisherRequestCarriesTheWholeLoginAnswer();
  void failedLoginClearsTheSession();
  void failedLoginHidesAVisibleSplash();
  void offlineLoginSendsNothing();
  void businessLabels_data();
  void businessLabels();
  void brokenLoginAnswers_data();
  void brokenLoginAnswers();
  void publisherLists_data();
  void publisherLists();
  void publisherRequestUnanswered();
  void cutLoginAnswerIsNoAnswer_data();
  void cutLoginAnswerIsNoAnswer();
  void loginButton_data();
  void loginButton();
  void loginButtonHidesTheWheelWhenAStepFails();

 private:
  void loginAs(const QString& user, const QString& password);
  static bool inOrder(const QStringList& lines, const QStringList& expected);
  // The window is one shared object: its key, labels and popup rows carry over from one test to
  // the next.
  W_Main& w() { return W_Main::instance(); }
  FakeService m_fake;
};

void TestLogin::initTestCase() {
  // When this check fails, Qt Test runs none of the test functions, so none of them has to ask
  // whether the fake is up.
  QVERIFY(servicewindow::start(m_fake));
  // Created here so that those lines are written before the first init clears the log; several
  // tests compare the log as an exact list.
  servicewindow::window();  // its opening logs lines of its own
  App::instance().BootFlag = false;
}

// Qt Test calls this before each test function and again before each data row, so an answer
// scripted for one row does not serve the next.
void TestLogin::init() {
  servicewindow::clearFake(m_fake);
  testenv::clearLog();
  // Lowered so that a true seen later was set by this test's own login and not left by an earlier
  // one.
  App::instance().logSuccess = false;
}

void TestLogin::cleanupTestCase() {
  m_fake.stop();
}

// Calls PVXlogin directly, past the button and its follow-up steps. An exception from the login
// passes through to the caller, which the tests for throwing answers rely on.
void TestLogin::loginAs(const QString& user, const QString& password) {
  w().TextField_username->setText(user);
  w().TextField_password->setText(password);
  w().PVXlogin();
}

// True when expected is a subsequence of lines: other lines may stand between the matches, but the
// order must hold. One line satisfies one entry at most, so {"OK", "OK"} needs two such lines in
// the log. An empty expected list is always met.
bool TestLogin::inOrder(const QStringList& lines, const QStringList& expected) {
  // Counts the entries matched so far and is at the same time the index of the next one. The size
  // test before the index keeps lines after the last match from reading past the end.
  int at = 0;
  for (const QString& line : lines)
    if (at < expected.size() && line == expected[at]) ++at;
  return at == expected.size();
}

void TestLogin::urlComponentEncoding_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("out");
  QTest::newRow("plain") << "demo42"
                         << "demo42";
  // A blank becomes %20 and not a plus sign; a literal plus is itself escaped, as %2B in the last
  // row.
  QTest::newRow("blank and at") << "a b@c.nl"
                                << "a%20b%40c.nl";
  // The escape works on UTF-8 bytes, not on characters: ä is the two bytes C3 A4 and so gives
  // %C3%A4.
  QTest::newRow("utf-8 bytes") << "pässwörd"
                               << "p%C3%A4ssw%C3%B6rd";
  QTest::newRow("reserved") << "a&b=c/d?e%f+g\""
                            << "a%26b%3Dc%2Fd%3Fe%25f%2Bg%22";
}

void TestLogin::urlComponentEncoding() {
  QFETCH(QString, in);
  QFETCH(QString, out);
  QCOMPARE(login::urlComponentEncode(in), out);
}

void TestLogin::successfulLogin() {
  loginAs("demo", "demo-pass");
  QVERIFY(App::instance().logSuccess);
  QCOMPARE(w().APIkey, m_fake.apiKey());
  QVERIFY(w().isPublisher);
  // The demo account is a CS account: the business labels take the bare values.
  QCOMPARE(w().Label_Business->text(), QStringLiteral("Demo Print Shop"));
  QCOMPARE(w().Label_Business2->text(), QStringLiteral("(ID:42)"));
  QCOMPARE(w().Label_BusinessCurrency->text(), QStringLiteral("EUR"));
  QCOMPARE(w().Label_BusinessCurrencySymbol->text(), QStringLiteral("€"));
  QVERIFY(!w().RoundRectangle_Upload->isHidden());
  QVERIFY(!w().Label_UploadSection->isHidden());

  PopupMenu* p = w().PopupMenu_Publishers;
  // Three publishers make four rows, because row 0 is "All" with an empty tag. The other rows
  // carry the publisher's ID as their tag, which is how a chosen row leads back to its publisher.
  QCOMPARE(p->RowCount(), 4);
  QCOMPARE(p->RowText(0), QStringLiteral("All"));
  QCOMPARE(p->RowTag(0).toString(), QString());
  QCOMPARE(p->RowText(1), QStringLiteral("Tessivo Editions"));
  QCOMPARE(p->RowTag(1).toLongLong(), 1);
  QCOMPARE(p->RowText(3), QStringLiteral("Atelier Rousseau"));
  QCOMPARE(p->RowTag(3).toLongLong(), 3);
  QCOMPARE(p->SelectedRowIndex(), 0);
  QVERIFY(w().PushButton_Search->isEnabled());

  // The login body: exactly the two encoded members, in this order.
  const auto logins = m_fake.requests("/core/apikey");
  QCOMPARE(logins.size(), 1);
  QCOMPARE(logins[0].body, QByteArray("{\"Username\":\"demo\",\"Password\":\"demo-pass\"}"));

  const QStringList texts = logTexts();
  // Compared as a subsequence, so lines in between are allowed; the first and last line are pinned
  // separately below. "Adding Publisher" repeats the total, 3, on each turn, while "Found
  // Publisher" counts 1, 2, 3. The texts must match the log letter for letter, odd spelling
  // included.
  QVERIFY2(inOrder(texts, {"PVX CORE login", "OK", "Core initialised", "OK",
                           "There are 3 publishers linked to this APIkey", "Adding Publisher 3",
                           "Found Publisher1 Tessivo Editions", "Adding Publisher 3",
                           "Found Publisher2 Northlight Gallery", "Adding Publisher 3",
                           "Found Publisher3 Atelier Rousseau", "PVX login succesfully completed"}),
           qPrintable(texts.join('\n')));
  QCOMPARE(texts.first(), QStringLiteral("PVX CORE login"));
  QCOMPARE(texts.last(), QStringLiteral("PVX login succesfully completed"));
  // Neither the password nor the key reaches the log.
  const QString all = texts.join('\n');
  QVERIFY(!all.contains("demo-pass"));
  QVERIFY(!all.contains(m_fake.apiKey()));
}

void TestLogin::publisherRequestCarriesTheWholeLoginAnswer() {
  // Zeta and Nested are members the labels have no use for, and the order is not alphabetical, so
  // a copy that dropped unknown members or sorted them would differ. The %20 in the name shows
  // whether values are decoded.
  const QByteArray answer = "{\"APIKey\":\"" + m_fake.apiKey().toUtf8() +
                            "\",\"Zeta\":1,\"BusinessName\":\"Shop%20One\",\"BusinessID\":7,"
                            "\"IsCS\":true,\"Nested\":{\"b\":2,\"a\":[1,2.5]}}";
  m_fake.setAnswer("/core/apikey", 200, answer, "application/json");
  loginAs("a b@c", "pässwörd");
  QVERIFY(App::instance().logSuccess);
  const auto login = m_fake.requests("/core/apikey");
  QCOMPARE(login.size(), 1);
  // Parsed as ordered_json because the plain json type sorts its members, which would put Password
  // before Username and hide the order that was really sent.
  const ojson body = login[0].json();
  QCOMPARE(QString::fromStdString(body.dump()),
           QStringLiteral("{\"Username\":\"a%20b%40c\",\"Password\":\"p%C3%A4ssw%C3%B6rd\"}"));
  const auto pubs = m_fake.requests("/pvx/publishers");
  QCOMPARE(pubs.size(), 1);
  // The answer written out again, member order kept, values decoded.
  QCOMPARE(pubs[0].body, "{\"APIKey\":\"" + m_fake.apiKey().toUtf8() +
                             "\",\"Zeta\":1,\"BusinessName\":\"Shop One\",\"BusinessID\":7,"
                             "\"IsCS\":true,\"Nested\":{\"b\":2,\"a\":[1,2.5]}}");
  QCOMPARE(w().Label_Business->text(), QStringLiteral("Shop One"));
  QCOMPARE(w().Label_Business2->text(), QStringLiteral("(ID:7)"));
  // This answer does not say that the account is a publisher, so the flag must end false and the
  // upload label hidden, even if an earlier login had turned both on.
  QVERIFY(!w().isPublisher);
  QVERIFY(w().Label_UploadSection->isHidden());
}

void TestLogin::failedLoginClearsTheSession() {
  // A good login comes first so that there is a session to lose; otherwise the empty key and the
  // "-" labels could simply mean that nothing was ever filled in.
  loginAs("demo", "demo-pass");
  QVERIFY(App::instance().logSuccess);
  QVERIFY(!w().APIkey.isEmpty());
  // Forgets the good login's request, so that index 0 further down is the refused one and an empty
  // publisher list request means none was made after the refusal.
  m_fake.clearRequests();
  testenv::clearLog();

  loginAs("demo", "wrong");
  QVERIFY(!App::instance().logSuccess);
  QVERIFY(w().APIkey.isEmpty());
  for (Label* l : {w().Label_Business, w().Label_Business2, w().Label_BusinessCurrency,
                   w().Label_BusinessCurrencySymbol})
    QCOMPARE(l->text(), QStringLiteral("-"));
  QCOMPARE(w().PopupMenu_Publishers->RowCount(), 0);
  QVERIFY(!w().PushButton_Search->isEnabled());
  QVERIFY(!w().isPublisher && !w().isPub && !w().isCS);
  // "OK" still appears before the failure: the service did answer, it only refused. When no answer
  // comes, that place holds a PVXError line instead, as in failedLoginHidesAVisibleSplash.
  QCOMPARE(logTexts(), (QStringList{"PVX CORE login", "OK", "Failed to login to PVX"}));
  QVERIFY(m_fake.requests("/pvx/publishers").isEmpty());
  QCOMPARE(m_fake.requests("/core/apikey")[0].body,
           QByteArray("{\"Username\":\"demo\",\"Password\":\"wrong\"}"));
}

void TestLogin::failedLoginHidesAVisibleSplash() {
  // App only points at the splash through o; this test creates it and deletes it at the end.
  auto* splash = new OverlayMBS(0, 0, 60, 40, false, false);
  App::instance().o = splash;
  splash->show();
  QVERIFY(splash->isVisible());
  // Unanswered: the refused line and then the failed marker.
  m_fake.setFault("/core/apikey", Fault::silence());
  // Declared before the login, since a silent service is ended only by the time-out. The 28 in the
  // expected log line is libcurl's code for an operation that timed out.
  servicewindow::ShortTimeOuts shortTimeOuts;
  loginAs("demo", "demo-pass");
  QVERIFY(!splash->isVisible());
  QCOMPARE(logTexts(), (QStringList{"PVX CORE login", "PVXError: API Error:28", "Failed to login to PVX"}));
  // Cleared before the delete, so that App is not left with a pointer to a destroyed overlay.
  App::instance().o = nullptr;
  delete splash;
}

// Being offline is treated differently from being refused: logSuccess drops, but the key and the
// four popup rows of the earlier session stay.
void TestLogin::offlineLoginSendsNothing() {
  loginAs("demo", "demo-pass");
  QVERIFY(App::instance().logSuccess);
  const QString key = w().APIkey;
  m_fake.clearRequests();
  testenv::clearLog();
  // Only the probe is silenced and the login address would still answer. The empty log and the
  // missing login request therefore show that the login stops at the probe, before its first log
  // line.
  m_fake.setFault(FakeService::probePath(), Fault::silence());
  servicewindow::ShortTimeOuts shortTimeOuts;
  loginAs("demo", "demo-pass");
  QVERIFY(!App::instance().logSuccess);
  QCOMPARE(w().APIkey, key);
  QCOMPARE(w().PopupMenu_Publishers->RowCount(), 4);
  QVERIFY(logTexts().isEmpty());
  QVERIFY(m_fake.requests("/core/apikey").isEmpty());
  // The probe gave up on the silent page; on a busy machine the fake's own
  // thread may read the request it was sent only after that.
  QTRY_COMPARE(m_fake.requests(FakeService::probePath()).size(), 1);
}

void TestLogin::businessLabels_data() {
  QTest::addColumn<QByteArray>("members");
  QTest::addColumn<QString>("business");
  QTest::addColumn<QString>("business2");
  QTest::addColumn<QString>("currency");
  // Without IsCS the label is built as company, blank, then the business name in "(PSP:...)". The
  // ID is a string here and a number in the next row, and both must give "(ID:42)". With no
  // currency in the answer, its label keeps the "-".
  QTest::newRow("psp account with company")
      << QByteArray("\"CompanyName\":\"Acme\",\"BusinessName\":\"Print Shop\",\"BusinessID\":\"42\"")
      << "Acme (PSP:Print Shop)"
      << "(ID:42)"
      << "-";
  // With no company the blank before the bracket remains, so the expected text begins with a
  // space.
  QTest::newRow("psp account without company")
      << QByteArray(
             "\"BusinessName\":\"Print "
             "Shop\",\"BusinessID\":42,\"CurrencyCode\":\"GBP\",\"CurrencySymbol\":\"£\"")
      << " (PSP:Print Shop)"
      << "(ID:42)"
      << "GBP";
  // A missing name leaves the "-" alone and does not stop the ID from being shown.
  QTest::newRow("cs account without business name") << QByteArray("\"IsCS\":true,\"BusinessID\":9") << "-"
                                                    << "(ID:9)"
                                                    << "-";
}

void TestLogin::businessLabels() {
  QFETCH(QByteArray, members);
  QFETCH(QString, business);
  QFETCH(QString, business2);
  QFETCH(QString, currency);
  // A "-" expected by a row then means that this login did not fill the label. It must run before
  // setAnswer, because the scripted answer is given whatever the password and would let this login
  // succeed.
  loginAs("demo", "wrong");  // a clean session: labels "-"
  m_fake.setAnswer("/core/apikey", 200, "{\"APIKey\":\"" + m_fake.apiKey().toUtf8() + "\"," + members + "}",
                   "application/json");
  loginAs("demo", "demo-pass");
  QVERIFY(App::instance().logSuccess);
  QCOMPARE(w().Label_Business->text(), business);
  QCOMPARE(w().Label_Business2->text(), business2);
  QCOMPARE(w().Label_BusinessCurrency->text(), currency);
}

// Each answer arrives with status 200 and holds the letters of the key's name in some mix of
// capitals, yet cannot be taken as a full login. These raise an exception, where a refused
// password ends quietly with a log line.
void TestLogin::brokenLoginAnswers_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::newRow("key member in small letters") << QByteArray("{\"apikey\":\"k\",\"IsCS\":true}");
  QTest::newRow("refusal naming the key") << QByteArray("{\"Message\":\"Invalid APIkey\"}");
  // The key itself is readable here, so this row shows that a login failing halfway also gives up
  // the key it had already been handed.
  QTest::newRow("code without symbol")
      << QByteArray("{\"APIKey\":\"k\",\"IsCS\":true,\"CurrencyCode\":\"USD\"}");
  QTest::newRow("marker in no JSON") << QByteArray("<html>APIKey</html>");
}

void TestLogin::brokenLoginAnswers() {
  QFETCH(QByteArray, answer);
  loginAs("demo", "demo-pass");
  QVERIFY(App::instance().logSuccess);
  m_fake.clearRequests();
  m_fake.setAnswer("/core/apikey", 200, answer, "application/json");
  QVERIFY_THROWS_EXCEPTION(RuntimeException, loginAs("demo", "demo-pass"));
  QVERIFY(!App::instance().logSuccess);
  // Nothing of the earlier session, nor half of this one, stays.
  QVERIFY(w().APIkey.isEmpty());
  QCOMPARE(w().PopupMenu_Publishers->RowCount(), 0);
  QCOMPARE(w().Label_Business->text(), QStringLiteral("-"));
  QCOMPARE(w().Label_BusinessCurrency->text(), QStringLiteral("-"));
  QVERIFY(!w().PushButton_Search->isEnabled());
  QVERIFY(m_fake.requests("/pvx/publishers").isEmpty());
}

void TestLogin::publisherLists_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QStringList>("rows");
  // Success and search are separate columns because they can differ: an answer without a usable
  // list still counts as a login, but leaves nothing to search.
  QTest::addColumn<bool>("throws");
  QTest::addColumn<bool>("success");
  QTest::addColumn<bool>("searchEnabled");
  QTest::addColumn<QStringList>("messages");
  // The middle ID is a string between two numbers, so both forms must be accepted within one list.
  const QByteArray three =
      "[{\"ID\":5,\"Name\":\"A\"},{\"ID\":\"6\",\"Name\":\"B\"},{\"ID\":7,\"Name\":\"C\"}]";
  const QByteArray two = "[{\"ID\":5,\"Name\":\"A\"},{\"ID\":6,\"Name\":\"B\"}]";
  // The smaller of Count and the list's length decides. Here Count 2 cuts the three elements to A
  // and B; in the next row Count 3 over two elements also gives A and B, without reading past the
  // end.
  QTest::newRow("count below the list")
      << "{\"Count\":2,\"Publishers\":" + three + "}" << QStringList{"All", "A", "B"} << false << true << true
      << QStringList{};
  QTest::newRow("count beyond the list")
      << "{\"Count\":3,\"Publishers\":" + two + "}" << QStringList{"All", "A", "B"} << false << true << true
      << QStringList{};
  // With no usable list even the "All" row is left out, here and in the next row.
  QTest::newRow("no list") << QByteArray("{\"Count\":1}") << QStringList{} << false << true << false
                           << QStringList{};
  QTest::newRow("list is an object") << QByteArray("{\"Count\":1,\"Publishers\":{\"ID\":1}}") << QStringList{}
                                     << false << true << false << QStringList{};
  // An honest zero is the one case with a message for the user; it ends as a failed login without
  // an exception.
  QTest::newRow("none") << QByteArray("{\"Count\":0,\"Publishers\":[]}") << QStringList{} << false << false
                        << false << QStringList{"No publishers found for this account"};
  QTest::newRow("no count") << QByteArray("{\"Publishers\":[]}") << QStringList{} << true << false << false
                            << QStringList{};
  // "All" is added before the elements are read, so it is the one row left when the first element
  // throws.
  QTest::newRow("element without name") << QByteArray("{\"Count\":1,\"Publishers\":[{\"ID\":1}]}")
                                        << QStringList{"All"} << true << false << false << QStringList{};
}

void TestLogin::publisherLists() {
  QFETCH(QByteArray, answer);
  QFETCH(QStringList, rows);
  QFETCH(bool, throws);
  QFETCH(bool, success);
  QFETCH(bool, searchEnabled);
  QFETCH(QStringList, messages);
  loginAs("demo", "wrong");  // search disabled, no rows
  m_fake.setAnswer("/pvx/publishers", 200, answer, "application/json");
  // Opened after the refused login, so it holds only the messages of the login under test.
  testenv::DialogScope dialogs;
  if (throws)
    QVERIFY_THROWS_EXCEPTION(RuntimeException, loginAs("demo", "demo-pass"));
  else
    loginAs("demo", "demo-pass");
  QCOMPARE(App::instance().logSuccess, success);
  QStringList got;
  for (int i = 0; i < w().PopupMenu_Publishers->RowCount(); ++i) got << w().PopupMenu_Publishers->RowText(i);
  QCOMPARE(got, rows);
  QCOMPARE(w().PushButton_Search->isEnabled(), searchEnabled);
  QCOMPARE(dialogs->messages, messages);
  // The key of this login stays: the service accepted it.
  QCOMPARE(w().APIkey, m_fake.apiKey());
}

void TestLogin::publisherRequestUnanswered() {
  // After a good login, a login whose publisher list never comes is a failure.
  loginAs("demo", "demo-pass");
  QVERIFY(App::instance().logSuccess);
  QVERIFY(w().PushButton_Search->isEnabled());
  m_fake.setFault("/pvx/publishers", Fault::silence());
  servicewindow::ShortTimeOuts shortTimeOuts;
  // A silent login service ends in a log line, but a silent publisher list throws. Both logSuccess
  // and the search button were on from the first login and have to be turned off on this path.
  QVERIFY_THROWS_EXCEPTION(JSONException, loginAs("demo", "demo-pass"));
  QVERIFY(!App::instance().logSuccess);
  QVERIFY(!w().PushButton_Search->isEnabled());
  QVERIFY(logTexts().contains("PVXError: API Error:28"));
}

void TestLogin::cutLoginAnswerIsNoAnswer_data() {
  // The fault kind travels as an int, a type QFETCH knows without registration, and is cast back
  // in the test.
  QTest::addColumn<int>("fault");
  QTest::addColumn<int>("code");
  // 28 is libcurl's time-out code; 18, in the next row, is its code for a transfer that ended
  // before the announced length.
  QTest::newRow("trickled past its bound") << int(Fault::Kind::Trickle) << 28;
  QTest::newRow("dropped mid-answer") << int(Fault::Kind::DropMidBody) << 18;
}

// Whatever part of the answer arrived, with the key's name in it, is no
// answer: the login fails as for a silent service, and nothing throws.
void TestLogin::cutLoginAnswerIsNoAnswer() {
  QFETCH(int, fault);
  QFETCH(int, code);
  loginAs("demo", "demo-pass");
  QVERIFY(App::instance().logSuccess);
  // The key's name stands within the first ten bytes and so arrives within about a second of
  // trickling, while the 200 filler bytes stretch the whole answer beyond 20 s, far past the 3 s
  // bound.
  const QByteArray answer = "{\"APIKey\":\"k\",\"IsCS\":true,\"Filler\":\"" + QByteArray(200, 'x') + "\"}";
  m_fake.setAnswer("/core/apikey", 200, answer, "application/json");
  // A byte every 100 ms: the blocking wait's bound of three idle time-outs
  // (a second each here) ends it long before the answer is whole.
  servicewindow::ShortTimeOuts idleOfASecond(true, 0.2);
  m_fake.setFault("/core/apikey", Fault{Fault::Kind(fault), 100});
  m_fake.clearRequests();
  testenv::clearLog();
  loginAs("demo", "demo-pass");
  const QStringList log = logTexts();
  // contains on a string list matches whole lines, so the code must be exact; filter, used below,
  // searches inside the lines.
  QVERIFY2(log.contains("PVXError: API Error:" + QString::number(code)), qPrintable(log.join('\n')));
  QVERIFY(log.contains("Answer of /core/apikey cut short: not read"));
  QVERIFY(log.contains("Failed to login to PVX"));
  QVERIFY(log.filter("Unhandled exception").isEmpty());
  QVERIFY(!App::instance().logSuccess);
  QVERIFY(w().APIkey.isEmpty());
  QVERIFY(m_fake.requests("/pvx/publishers").isEmpty());
}

void TestLogin::loginButton_data() {
  QTest::addColumn<QString>("password");
  QTest::addColumn<bool>("success");
  QTest::addColumn<QString>("message");
  QTest::newRow("right password") << "demo-pass" << true << "Log in OK";
  QTest::newRow("wrong password") << "nope" << false << "Please enter a valid ID in Preferences";
}

void TestLogin::loginButton() {
  QFETCH(QString, password);
  QFETCH(bool, success);
  QFETCH(QString, message);
  w().TextField_username->setText("demo");
  w().TextField_password->setText(password);
  QStringList steps;
  // Both start true and can only fall, so a single step with the wheel hidden or the button
  // enabled is remembered. That they also stay true when no step runs is covered by the comparison
  // of the steps.
  bool wheelShown = true, buttonOff = true;
  W_Main::serviceStepObserver = [&](const QString& step) {
    steps << step;
    wheelShown = wheelShown && !w().ProgressWheel_login->isHidden();
    buttonOff = buttonOff && !w().PushButton_PVXlogin->isEnabled();
  };
  testenv::DialogScope dialogs;
  w().PushButton_PVXlogin->click();
  // The lambda refers to locals of this function, so the static hook must be emptied before they
  // go. It is done ahead of the first check because a failed check returns from the function at
  // once.
  W_Main::serviceStepObserver = nullptr;
  QCOMPARE(App::instance().logSuccess, success);
  QVERIFY(wheelShown);
  QVERIFY(buttonOff);
  QVERIFY(w().ProgressWheel_login->isHidden());
  QVERIFY(w().PushButton_PVXlogin->isEnabled());
  QCOMPARE(dialogs->messages.last(), message);
  // A refused login does not end the sequence: artists, categories, rates and setInterface still
  // follow, and only the two publisher steps are left out.
  QStringList expected{"login"};
  if (success)
    expected << "publisherMedia"
             << "publisherDefaults";  // the demo account is a publisher
  expected << "artists"
           << "categories"
           << "rates"
           << "setInterface";
  QCOMPARE(steps, expected);
}

void TestLogin::loginButtonHidesTheWheelWhenAStepFails() {
  w().TextField_username->setText("demo");
  w().TextField_password->setText("demo-pass");
  m_fake.setAnswer("/pvx/publishers", 200, "not json", "text/plain");
  testenv::DialogScope dialogs;
  // The handler is called directly rather than through click(), because an exception thrown in a
  // slot must not travel through Qt's signal code.
  QVERIFY_THROWS_EXCEPTION(JSONException, w().PushButton_PVXlogin_Action());
  QVERIFY(w().ProgressWheel_login->isHidden());
  QVERIFY(w().PushButton_PVXlogin->isEnabled());
  // The wait belonging to the login has to end on the exception path too, not only the visible
  // wheel.
  QVERIFY(!waitactions::running(waitactions::Work::Login));
  QVERIFY(dialogs->messages.isEmpty());
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
TESSIVO_TEST_MAIN(TestLogin, App)
#include "tst_login.moc"
