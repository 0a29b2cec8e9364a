/*
 * Checks AWSTranslator in two ways: its parts on their own (language map, request body, endpoint,
 * reading of an answer) and whole Translate calls that go to a FakeService started by the test.
 * The fake is started once, cleared before each test or data row, and stopped at the end, so
 * requests and prepared answers do not carry over. Tests of the exchange take a client from
 * client(), set target and text, call Translate and read the outcome from the client's fields.
 * Failures arrive there too, as ErrorType and ErrorMessage.
 */
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

#include "fakeservice/FakeService.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"
#include "upload/Translator.h"

using fakeservice::FakeService;
using fakeservice::Fault;

// The translation client: its defaults and languages, the checks made
// before sending, the signed request against the fake's translation
// operation, and how every kind of answer or failure ends.
class TestTranslator : public QObject {
  Q_OBJECT
 private slots:
  // Has to come before a client is made: newClient expects a freshly constructed client to carry
  // the fake's domain already.
  void initTestCase() { QVERIFY(servicewindow::start(m_fake)); }
  // Qt Test calls this before each data row as well. The request counts depend on it, both the
  // single request in signedRequest and the empty list in refusedInputs.
  void init() { servicewindow::clearFake(m_fake); }
  void cleanupTestCase() { m_fake.stop(); }

  // A new client has a region and a source language but neither credentials nor a target, so
  // Translate refuses it until the caller fills those in.
  void newClient() {
    const AWSTranslator t;
    QCOMPARE(t.AWSRegion, QStringLiteral("us-east-1"));
    QCOMPARE(t.SourceLanguageCode, QStringLiteral("en"));
    for (const QString& v : {t.AWSAccessKeyId, t.AWSSecretAccessKey, t.TargetLanguageCode, t.SourceText,
                             t.TranslatedText, t.ErrorType, t.ErrorMessage})
      QVERIFY(v.isEmpty());
    QCOMPARE(t.Domain, m_fake.translateDomain());
  }

  // A sample of eleven of the 21 entries. Simplified Chinese has the bare code "zh", while the
  // traditional script needs the region, "zh-TW".
  void languages_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("Italian") << "Italian"
                             << "it";
    QTest::newRow("Hebrew") << "Hebrew"
                            << "he";
    QTest::newRow("Indonesian") << "Indonesian"
                                << "id";
    QTest::newRow("Simplified Chinese") << "Chinese (Simplified)"
                                        << "zh";
    QTest::newRow("Traditional Chinese") << "Chinese (Traditional)"
                                         << "zh-TW";
    QTest::newRow("English") << "English"
                             << "en";
    QTest::newRow("German") << "German"
                            << "de";
    QTest::newRow("Dutch") << "Dutch"
                           << "nl";
    QTest::newRow("French") << "French"
                            << "fr";
    QTest::newRow("Spanish") << "Spanish"
                             << "es";
    QTest::newRow("Turkish") << "Turkish"
                             << "tr";
  }
  void languages() {
    QFETCH(QString, name);
    QFETCH(QString, code);
    const AWSTranslator t;
    QCOMPARE(t.Languages.size(), 21);
    QCOMPARE(t.Languages.value(name), code);
    // No two entries share a code.
    QCOMPARE(QSet<QString>(t.Languages.begin(), t.Languages.end()).size(), 21);
  }

  // LanguagesLoad rebuilds the map instead of merging into it: the added entry is gone afterwards
  // and the changed one has its first value back.
  void languagesLoadStartsAgain() {
    AWSTranslator t;
    t.Languages.insert("Klingon", "tlh");
    t.Languages["German"] = "xx";
    // This copy shares its data with the client's map until one of them changes. It has to keep
    // the edited values after the reload.
    const QMap<QString, QString> before = t.Languages;
    t.LanguagesLoad();
    QCOMPARE(t.Languages.size(), 21);
    QCOMPARE(t.Languages.value("German"), QStringLiteral("de"));
    QVERIFY(!t.Languages.contains("Klingon"));
    QCOMPARE(before.value("Klingon"), QStringLiteral("tlh"));
    QCOMPARE(before.value("German"), QStringLiteral("xx"));
  }

  // The rows also fix the order of the checks. The first one lacks the key id and has equal
  // language codes as well, yet reports -1, so the key id is looked at before the languages.
  void refusedInputs_data() {
    QTest::addColumn<QString>("keyId");
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::newRow("no key id wins") << ""
                                    << "s"
                                    << "en"
                                    << "en"
                                    << "-1"
                                    << "No AWSAccessKeyId was specified.";
    QTest::newRow("no secret") << "k"
                               << ""
                               << "en"
                               << "de"
                               << "-2"
                               << "No AWSSecretAccessKey was specified.";
    // Two empty codes give -3 and not -4 or -5, so the comparison comes before the checks for an
    // empty code. Those two are reached when just one side is empty.
    QTest::newRow("two empty codes are the same")
        << "k"
        << "s"
        << ""
        << ""
        << "-3"
        << "The SourceLanguageCode and TargetLanguageCode are the same.";
    // The comparison ignores case: "EN" and "en" are one language.
    QTest::newRow("same code in other case") << "k"
                                             << "s"
                                             << "EN"
                                             << "en"
                                             << "-3"
                                             << "The SourceLanguageCode and TargetLanguageCode are the same.";
    QTest::newRow("no source") << "k"
                               << "s"
                               << ""
                               << "de"
                               << "-4"
                               << "No SourceLanguageCode was specified.";
    QTest::newRow("no target") << "k"
                               << "s"
                               << "en"
                               << ""
                               << "-5"
                               << "No TargetLanguageCode was specified.";
  }
  void refusedInputs() {
    QFETCH(QString, keyId);
    QFETCH(QString, secret);
    QFETCH(QString, source);
    QFETCH(QString, target);
    AWSTranslator t;
    t.AWSAccessKeyId = keyId;
    t.AWSSecretAccessKey = secret;
    t.SourceLanguageCode = source;
    t.TargetLanguageCode = target;
    // An earlier result must not survive a refused call, or the caller could take it for the new
    // translation.
    t.TranslatedText = "left over";
    t.Translate();
    // QTEST fetches the expected value from the data column of that name, which is why type and
    // message are not fetched above.
    QTEST(t.ErrorType, "type");
    QTEST(t.ErrorMessage, "message");
    QVERIFY(t.TranslatedText.isEmpty());
    QVERIFY(m_fake.requests("/").isEmpty());
  }

  // The body is compared byte by byte: compact JSON, the three members in this order, and an empty
  // text still sent as a member.
  void body_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("plain")
        << "sea, sky"
        << QByteArray("{\"SourceLanguageCode\":\"en\",\"TargetLanguageCode\":\"de\",\"Text\":\"sea, sky\"}");
    QTest::newRow("empty text")
        << "" << QByteArray("{\"SourceLanguageCode\":\"en\",\"TargetLanguageCode\":\"de\",\"Text\":\"\"}");
    // The text tries to close its string and add a second Text member. Escaping its quotes keeps
    // it a single value.
    QTest::newRow("quotes stay text") << "a\",\"Text\":\"b"
                                      << QByteArray(
                                             "{\"SourceLanguageCode\":\"en\",\"TargetLanguageCode\":\"de\","
                                             "\"Text\":\"a\\\",\\\"Text\\\":\\\"b\"}");
    QTest::newRow("umlaut") << QString::fromUtf8("Gr\xc3\xbcn")
                            << QByteArray(
                                   "{\"SourceLanguageCode\":\"en\",\"TargetLanguageCode\":\"de\","
                                   "\"Text\":\"Gr\xc3\xbcn\"}");
  }
  void body() {
    QFETCH(QString, text);
    QFETCH(QByteArray, body);
    QCOMPARE(AWSTranslator::requestBody("en", "de", text), body);
  }

  // The region stands between the service name and the domain. The closing slash is the path under
  // which the fake records the requests.
  void endpoint() {
    QCOMPARE(AWSTranslator::endpointUrl("eu-west-1", "amazonaws.com"),
             QStringLiteral("https://translate.eu-west-1.amazonaws.com/"));
  }

  void answers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("translated");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::newRow("translation") << QByteArray("{\"TranslatedText\":\"Meer\",\"SourceLanguageCode\":\"en\"}")
                                 << "Meer"
                                 << ""
                                 << "";
    QTest::newRow("error") << QByteArray("{\"__type\":\"ThrottlingException\",\"Message\":\"slow down\"}")
                           << ""
                           << "ThrottlingException"
                           << "slow down";
    // Only "Message" with a capital is read as the error text here. The type is still taken, so
    // the answer counts as an error with an empty message.
    QTest::newRow("lower-case message member") << QByteArray("{\"__type\":\"X\",\"message\":\"m\"}") << ""
                                               << "X"
                                               << "";
    // Nothing, or nothing but white space, sets neither a translation nor an error at this level.
    QTest::newRow("empty") << QByteArray() << ""
                           << ""
                           << "";
    QTest::newRow("blanks") << QByteArray(" \n\t ") << ""
                            << ""
                            << "";
    QTest::newRow("html page") << QByteArray("<html><body>Bad gateway</body></html>") << ""
                               << "JSONException"
                               << "The translation answer is not a JSON object";
    // Valid JSON is not enough: the outermost value has to be an object, and an array ends with
    // the same error as an HTML page.
    QTest::newRow("array") << QByteArray("[1,2]") << ""
                           << "JSONException"
                           << "The translation answer is not a JSON object";
  }
  void answers() {
    QFETCH(QByteArray, answer);
    // No credentials are needed, as the answer is handed to the client directly.
    AWSTranslator t;
    t.readAnswer(answer);
    QTEST(t.TranslatedText, "translated");
    QTEST(t.ErrorType, "type");
    QTEST(t.ErrorMessage, "message");
  }

  // The real client against the fake, which checks the signature.
  void signedRequest_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("translated");
    QTest::newRow("German") << "sea, sky"
                            << "de"
                            << "Meer, Himmel";
    QTest::newRow("Dutch") << "Sea,Tree"
                           << "nl"
                           << "zee,boom";
    // The text has 8 characters but takes 11 bytes in the body: the umlaut needs two, and each of
    // the two quotes gets a backslash. A length counted in characters would come out too small.
    QTest::newRow("umlaut counted in bytes")
        << QString::fromUtf8("Gr\xc3\xbcn \"x\"") << "fr" << QString::fromUtf8("Gr\xc3\xbcn \"x\"");
  }
  void signedRequest() {
    QFETCH(QString, text);
    QFETCH(QString, target);
    AWSTranslator t = client();
    t.TargetLanguageCode = target;
    t.SourceText = text;
    t.Translate();
    QCOMPARE(t.ErrorType, QString());
    QTEST(t.TranslatedText, "translated");
    const auto sent = m_fake.requests("/");
    // Exactly one request, so nothing was sent twice. A failed comparison leaves the function,
    // which also guards the access to the first element below.
    QCOMPARE(sent.size(), 1);
    const auto& r = sent[0];
    QCOMPARE(r.method, QStringLiteral("POST"));
    QCOMPARE(r.header("Content-Type"), QByteArray("application/x-amz-json-1.1"));
    QCOMPARE(r.header("X-Amz-Target"), QByteArray("AWSShineFrontendService_20170701.TranslateText"));
    QCOMPARE(r.header("Content-Length"), QByteArray::number(r.body.size()));
    // What arrived is what requestBody builds on its own, so the body tests above hold for the
    // real exchange too.
    QCOMPARE(r.body, AWSTranslator::requestBody("en", target, text));
    QCOMPARE(r.header("Host"), "translate.us-east-1." + m_fake.translateDomain().toUtf8());
    const QByteArray auth = r.header("Authorization");
    // The scope in the header has to name the region and the service the signature was made for.
    QVERIFY2(auth.contains("/us-east-1/translate/aws4_request"), auth.constData());
    // The secret goes into the computation of the signature and must not itself appear in the
    // header.
    QVERIFY(!auth.contains(m_fake.translateSecretAccessKey().toUtf8()));
  }

  // The fake refuses the signature with status 403, and its error type reaches the caller
  // unchanged. The text meant for the log must not contain the secret that was tried.
  void wrongSecretIsRefused() {
    AWSTranslator t = client();
    t.AWSSecretAccessKey = "not-the-secret";
    t.TargetLanguageCode = "de";
    t.SourceText = "sea";
    t.Translate();
    QCOMPARE(t.ErrorType, QStringLiteral("SignatureDoesNotMatch"));
    QVERIFY(t.TranslatedText.isEmpty());
    QCOMPARE(t.HttpStatus, 403);
    QVERIFY(!t.errorForLog().contains("not-the-secret"));
  }

  // Answers shaped to hurt, through the real exchange: nesting that would
  // exhaust the stack, a text far longer than any keyword list, a body past
  // the size limit. Each ends as an error or a cut text, never a crash.
  void hostileAnswers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("translatedChars");
    constexpr int deep = 100000;
    QTest::newRow("TranslatedText nested 100,000 arrays deep")
        << "{\"TranslatedText\":" + QByteArray(deep, '[') + QByteArray(deep, ']') + "}"
        << "JSONException" << 0;
    // Builds {"a":{"a": ... 1 ... }} with one closing brace for each opening one, so the JSON is
    // well formed and just its depth is extreme.
    QByteArray objects;
    for (int i = 0; i < deep; ++i) objects += "{\"a\":";
    objects += "1" + QByteArray(deep, '}');
    QTest::newRow("__type nested 100,000 objects deep") << "{\"__type\":" + objects + ",\"Message\":\"m\"}"
                                                        << "JSONException" << 0;
    // 63 arrays inside the outer object make 64 levels, which are still read. A type that is no
    // string is given back as its JSON text, here 126 brackets.
    QTest::newRow("__type nested 64 deep, dumped short")
        << "{\"__type\":" + QByteArray(63, '[') + QByteArray(63, ']') + "}"
        << QString(QByteArray(63, '[') + QByteArray(63, ']')) << 0;
    // This body is still accepted, but the text is cut to MaxTranslatedChars and TranslationCut is
    // set. The next row is refused whole and leaves no text.
    QTest::newRow("900 KB text cut") << "{\"TranslatedText\":\"" + QByteArray(900 * 1000, 'x') + "\"}"
                                     << "" << AWSTranslator::MaxTranslatedChars;
    QTest::newRow("10 MB text refused")
        << "{\"TranslatedText\":\"" + QByteArray(10 * 1000 * 1000, 'x') + "\"}"
        << "JSONException" << 0;
  }
  void hostileAnswers() {
    QFETCH(QByteArray, answer);
    QFETCH(int, translatedChars);
    // Status 200 makes sure that an error comes from the content of the answer and not from the
    // HTTP status.
    m_fake.setAnswer("/", 200, answer, "application/json");
    AWSTranslator t = client();
    t.TargetLanguageCode = "de";
    t.SourceText = "sea";
    t.Translate();
    QTEST(t.ErrorType, "type");
    QCOMPARE(t.TranslatedText.size(), translatedChars);
    QCOMPARE(t.TranslationCut, translatedChars > 0);
    QVERIFY(t.ErrorMessage.size() <= AWSTranslator::MaxErrorChars);
  }

  // A failed exchange or an unreadable answer is an error, never an empty
  // translation, and never an exception.
  void failuresAreErrors_data() {
    // The type tells how far the exchange got: a number when no answer came, JSONException for an
    // answer that is no JSON object, and the HTTP status for an object that names no type itself.
    QTest::addColumn<int>("fault");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("type");
    QTest::newRow("silence: idle time-out") << int(Fault::Kind::Silence) << QByteArray() << "28";
    QTest::newRow("closed at once") << int(Fault::Kind::CloseAtOnce) << QByteArray() << "52";
    QTest::newRow("error page") << int(Fault::Kind::ErrorPage) << QByteArray() << "JSONException";
    QTest::newRow("refusal without a type") << int(Fault::Kind::None) << QByteArray("{}") << "HTTP 502";
  }
  void failuresAreErrors() {
    QFETCH(int, fault);
    QFETCH(QByteArray, answer);
    if (fault != int(Fault::Kind::None)) m_fake.setFault("/", Fault{Fault::Kind(fault)});
    if (!answer.isEmpty()) m_fake.setAnswer("/", 502, answer, "application/json");
    // Shortens the wait for the silent service alone, where the test would otherwise sit out the
    // full idle time-out. As a local object it lasts beyond the call to Translate.
    servicewindow::ShortTimeOuts shortTimeOuts(fault == int(Fault::Kind::Silence));
    AWSTranslator t = client();
    t.TargetLanguageCode = "de";
    t.SourceText = "sea";
    t.TranslatedText = "left over";
    t.Translate();
    QTEST(t.ErrorType, "type");
    // Even the refusal with an empty object has to give the user some message.
    QVERIFY(!t.ErrorMessage.isEmpty());
    QVERIFY(t.TranslatedText.isEmpty());
  }

 private:
  // A client that the fake accepts. The target language is still empty, so a test has to set it or
  // Translate ends with -5.
  AWSTranslator client() const {
    AWSTranslator t;
    t.AWSAccessKeyId = m_fake.translateAccessKeyId();
    t.AWSSecretAccessKey = m_fake.translateSecretAccessKey();
    return t;
  }
  // Shared by the tests and declared as a member, so it outlives the clients they create.
  FakeService m_fake;
};

TESSIVO_TEST_MAIN(TestTranslator, QCoreApplication)
#include "tst_translator.moc"
