/*
 * Checks the fake outside servers mostly from the outside, with real HTTP requests to a running
 * instance. One FakeService, m_fake, is started before the first test and shared by the rest;
 * cleanup resets it after each row, and the tests that count requests or set faults rely on that.
 * Slots ending in _data supply the rows for the slot of the same name. A few tests build a second
 * fake with other options, or run the fake's own program as a process and judge it by its output
 * and exit code.
 */
#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QtTest>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "fakeservice/ServiceLogic.h"
#include "platform/Http.h"
#include "platform/InstallationSettings.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;
using ojson = nlohmann::ordered_json;

// Lets JSON values travel through the QVariant-based columns of the test tables. It has to stand
// at global scope, outside the class.
Q_DECLARE_METATYPE(ojson)

// The fake outside servers answer as the program expects, so that the other
// tests can lean on them.
class TestFakeService : public QObject {
  Q_OBJECT

  FakeService m_fake;

  // Sends JSON to the shared fake. The idle timeout turns a missing answer into a failed
  // comparison after 5 seconds instead of a test that hangs.
  HttpResult post(const QString& path, const ojson& body) {
    Http http;
    http.setMethod("POST");
    http.setUrl(m_fake.baseUrl() + path);
    http.setHttpVersion(Http::Version::Http10);
    http.setBody(QByteArray::fromStdString(body.dump()), "application/json");
    http.setIdleTimeout(5);
    return http.perform();
  }
  HttpResult get(const QString& path) {
    Http http;
    http.setUrl(m_fake.baseUrl() + path);
    http.setIdleTimeout(5);
    return http.perform();
  }
  ojson key() const { return ojson{{"APIKey", m_fake.apiKey().toStdString()}}; }
  // The ordered JSON type keeps insertion order, so starting from key() puts APIKey first;
  // everyPathAnswersWithItsMarker checks that place. A body with an APIKey of its own would
  // replace the value but not the position.
  ojson withKey(ojson body) const {
    ojson out = key();
    for (auto it = body.begin(); it != body.end(); ++it) out[it.key()] = it.value();
    return out;
  }

 private slots:
  // Runs once before the other tests. The fake has to be running before its addresses can be put
  // into the settings, and a failure here keeps Qt Test from running the rest.
  void initTestCase() {
    QVERIFY(servicewindow::startFake(m_fake));
    QVERIFY(servicewindow::useFake(m_fake));
  }
  // Runs after each row too. Two tests each expect exactly two requests to "/api/latest", and the
  // "no fault" row of storageFaultsApply follows rows with lasting faults, so both requests and
  // faults must be gone by then.
  void cleanup() { servicewindow::clearFake(m_fake); }

  // Reads the INI file at the path the program itself uses, so it covers what initTestCase wrote
  // there. The services share the HTTPS base address, while both probe entries name the plain-HTTP
  // one.
  void settingsPointTheProgramHere() {
    QSettings ini(InstallationSettings::path(), QSettings::IniFormat);
    QCOMPARE(ini.value("service/apiBase").toString(), m_fake.baseUrl());
    QCOMPARE(ini.value("probe/startupUrl").toString(), m_fake.probeUrl());
    QCOMPARE(ini.value("probe/loginUrl").toString(), m_fake.probeUrl());
    QCOMPARE(ini.value("rates/url").toString(), m_fake.baseUrl());
    QCOMPARE(ini.value("versionFile/endpoint").toString(), m_fake.baseUrl());
    QCOMPARE(ini.value("versionFile/bucket").toString(), QStringLiteral("tessivo-releases"));
    QCOMPARE(ini.value("versionFile/region").toString(), QStringLiteral("us-east-1"));
    QCOMPARE(ini.value("versionFile/accessKeyId").toString(), m_fake.versionAccessKeyId());
    QCOMPARE(ini.value("versionFile/secretAccessKey").toString(), m_fake.versionSecretAccessKey());
    QCOMPARE(ini.value("translate/domain").toString(), m_fake.translateDomain());
    QCOMPARE(ini.value("translate/accessKeyId").toString(), m_fake.translateAccessKeyId());
    QCOMPARE(ini.value("tls/caBundle").toString(), m_fake.caBundlePath());
    QVERIFY(QFile::exists(m_fake.caBundlePath()));
    QVERIFY(ini.value("versionFile/downloadUrl").toString().endsWith("/setupPVX.exe"));
    // The setting is compared by its ending only, so the installer's path is fetched as well to
    // show that something answers there.
    QCOMPARE(get("/tessivo-releases/setupPVX.exe").httpStatus, 200);
  }

  void loginChecksTheDemoAccount_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("demo account") << "demo"
                                  << "demo-pass" << true;
    // "%64" is "d" and "%2D" is "-", so these decode to the demo account of the row above; the
    // service must decode before it compares.
    QTest::newRow("percent-encoded as the client sends it") << "%64emo"
                                                            << "demo%2Dpass" << true;
    QTest::newRow("wrong password") << "demo"
                                    << "demo-pas" << false;
    QTest::newRow("unknown user") << "someone"
                                  << "demo-pass" << false;
  }
  void loginChecksTheDemoAccount() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    const HttpResult r =
        post("/core/apikey", ojson{{"Username", user.toStdString()}, {"Password", password.toStdString()}});
    QCOMPARE(r.transportCode, 102);
    // A refused login still completes the exchange, so the refusal shows only in the body.
    // Lower-casing makes the search independent of spelling: a refusal may not mention the key in
    // any case.
    QCOMPARE(r.body.toLower().contains("apikey"), accepted);
    // The rest reads members that only an accepted login has.
    if (!accepted) return;
    const ojson answer = ojson::parse(r.body.toStdString());
    QCOMPARE(QString::fromStdString(answer["APIKey"].get<std::string>()), m_fake.apiKey());
    QCOMPARE(answer["IsPublisher"].get<bool>(), true);
    // Each member is named in the failure message, so a missing one can be told from the others.
    for (const char* member : {"BusinessName", "BusinessID", "CurrencyCode", "CurrencySymbol"})
      QVERIFY2(answer[member].is_string(), member);
    // The publisher list takes the login answer back as its body.
    const HttpResult publishers = post("/pvx/publishers", answer);
    const ojson list = ojson::parse(publishers.body.toStdString());
    // The count is sent beside the array, so both are compared, lest they drift apart.
    QCOMPARE(list["Count"].get<int>(), 3);
    QCOMPARE(list["Publishers"].size(), size_t(3));
    QVERIFY(list["Publishers"][0]["ID"].is_number_integer());
  }

  // "count" is the number of artworks on the returned page and "total" the number of matches over
  // all pages; "firstId" pins the order.
  void searchFilters_data() {
    QTest::addColumn<ojson>("filters");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("firstId");
    // The inner braces make a JSON array with one empty string. Such a keyword filters nothing
    // out, so all 11 available artworks count.
    QTest::newRow("everything available, first page")
        << ojson{{"Start", 0}, {"Quantity", 5}, {"AllImages", false}, {"Keyword", {""}}} << 5 << 11 << "1001";
    // Start is an offset in artworks, not a page number: from offset 10 of 11 only one is left,
    // although 5 were asked for.
    QTest::newRow("second page") << ojson{{"Start", 10}, {"Quantity", 5}, {"Keyword", {""}}} << 1 << 11
                                 << "1012";
    QTest::newRow("publisher 3") << ojson{{"PublisherID", {"3"}}, {"Start", 0}, {"Quantity", 25}} << 4 << 4
                                 << "1009";
    QTest::newRow("artist and category")
        << ojson{{"Artist", {"Sofia Russo"}}, {"Category", {"Botanical"}}, {"Start", 0}, {"Quantity", 25}}
        << 3 << 3 << "1005";
    // No locale is sent here, so a German word has to be found without one.
    QTest::newRow("a German tag") << ojson{{"Keyword", {"Meer"}}, {"Start", 0}, {"Quantity", 25}} << 3 << 3
                                  << "1001";
    QTest::newRow("two keywords") << ojson{{"Keyword", {"red", " boat"}}, {"Start", 0}, {"Quantity", 25}} << 1
                                  << 1 << "1012";
    QTest::newRow("vertical") << ojson{{"Orientation", {"vertical"}}, {"Start", 0}, {"Quantity", 25}} << 3
                              << 3 << "1002";
    QTest::newRow("unavailable ones for a publisher asking for all")
        << ojson{{"PublisherID", {"2"}}, {"AllImages", true}, {"Start", 0}, {"Quantity", 25}} << 4 << 4
        << "1005";
    // A request for one artwork carries neither Start nor Quantity and must still answer in the
    // form of a list.
    QTest::newRow("single artwork") << ojson{{"ImageID", "1008"},
                                             {"Locale", "en"},
                                             {"webClient", 1},
                                             {"AllImages", false}}
                                    << 1 << 1 << "1008";
    // The empty first id is not compared, because the test returns when no artwork is expected.
    QTest::newRow("nothing") << ojson{{"Keyword", {"zebra"}}, {"Start", 0}, {"Quantity", 25}} << 0 << 0 << "";
  }
  // Posts the row's filters with the key, checks the numbers, then looks closely at the first
  // artwork and follows its thumbnail address.
  void searchFilters() {
    QFETCH(ojson, filters);
    QFETCH(int, count);
    QFETCH(int, total);
    QFETCH(QString, firstId);
    const HttpResult r = post("/pvx/images", withKey(filters));
    const ojson answer = ojson::parse(r.body.toStdString());
    QCOMPARE(answer["Count"].get<int>(), count);
    QCOMPARE(answer["Total"].get<int>(), total);
    QCOMPARE(answer["Images"].size(), size_t(count));
    if (count == 0) return;
    const ojson& first = answer["Images"][0];
    QCOMPARE(QString::fromStdString(first["ImageID"].get<std::string>()), firstId);
    // Collects the member names in the order they were sent, which the ordered JSON type
    // preserves. A sorting JSON type would lose it and make the checks of the first and last
    // member meaningless.
    QStringList members;
    for (auto it = first.begin(); it != first.end(); ++it) members << QString::fromStdString(it.key());
    QCOMPARE(members.first(), QStringLiteral("Width"));
    QCOMPARE(members.last(), QStringLiteral("ThumbPath"));
    for (const char* m : {"Tags_en", "Tags_nl", "Tags_de", "Tags_it", "Tags_es", "Tags_fr", "PublisherID"})
      QVERIFY2(members.contains(QString::fromLatin1(m)), m);

    // The thumbnail address serves a JPEG of the artwork's shape.
    Http thumb;
    thumb.setUrl(QString::fromStdString(first["ThumbPath"].get<std::string>()));
    const HttpResult t = thumb.perform();
    QCOMPARE(t.transportCode, 102);
    QCOMPARE(t.header("Content-Type"), QByteArray("image/jpeg"));
    const QImage picture = QImage::fromData(t.body, "JPG");
    QVERIFY(!picture.isNull());
    // Only the shape is compared, so the thumbnail may be smaller than the artwork. Together the
    // two comparisons tell landscape, portrait and square apart.
    const long w = first["Width"].get<long>(), h = first["Height"].get<long>();
    QCOMPARE(picture.width() > picture.height(), w > h);
    QCOMPARE(picture.width() == picture.height(), w == h);
  }

  // The marker is a piece of text that the path's proper answer contains and a refusal must not,
  // so one column serves both halves of the test.
  void everyPathAnswersWithItsMarker_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<ojson>("body");
    QTest::addColumn<QByteArray>("marker");
    const ojson none = ojson::object();
    QTest::newRow("artists") << "/pvx/artists" << none << QByteArray("\"Artists\"");
    QTest::newRow("categories") << "/pvx/categories" << none << QByteArray("\"Categories\"");
    QTest::newRow("images") << "/pvx/images" << ojson{{"Start", 0}, {"Quantity", 25}}
                            << QByteArray("\"Total\"");
    QTest::newRow("medias") << "/pvx/medias" << none << QByteArray("\"Medias\"");
    QTest::newRow("price") << "/pvx/images/price"
                           << ojson{{"PublisherID", "1"},
                                    {"ImageID", "1001"},
                                    {"ProfileName", "FAP310_Epson9900"},
                                    {"FrameWidth", 500.0},
                                    {"FrameHeight", 400.0}}
                           << QByteArray("\"MediaCost\"");
    // The marker reaches into the array, so an empty list of jobs would not match.
    QTest::newRow("job") << "/pvx/jobs/submit"
                         << ojson{{"PublisherID", "1"},
                                  {"ImageID", "1001"},
                                  {"ServerID", "7"},
                                  {"QueueName", "EPSON-9900-A"},
                                  {"ProfileName", "FAP310_Epson9900"},
                                  {"FrameWidth", 500.0},
                                  {"FrameHeight", 400.0},
                                  {"Quantity", 1}}
                         << QByteArray("\"JobID\":[\"J");
    // The braces read from outside in as the array's list, one object and its single name and
    // value pair.
    QTest::newRow("upload") << "/core/vault/upload"
                            << ojson{{"ImageKeys", ojson::array({{{"ImageKey", "A/b.jpg"}}})}}
                            << QByteArray("\"ImageKeys\"");
    QTest::newRow("update") << "/core/vault/update"
                            << ojson{{"PublisherID", "1"}, {"ImageID", "1002"}, {"ItemName", "Birches"}}
                            << QByteArray("Success!");
    QTest::newRow("remove") << "/core/vault/remove" << ojson{{"PublisherID", "1"}, {"ImageID", "1004"}}
                            << QByteArray("Success!");
    QTest::newRow("publisher") << "/core/publisher" << none << QByteArray("\"PublisherID\"");
    QTest::newRow("publisher update")
        << "/core/publisher/update" << ojson{{"FactorP", 1.5}} << QByteArray("Success");
    QTest::newRow("business") << "/core/publisher/business" << ojson{{"BusinessID", "9"}}
                              << QByteArray("\"PublisherID\"");
    QTest::newRow("publisher medias") << "/core/publisher/medias" << none << QByteArray("\"Medias\"");
    QTest::newRow("media add") << "/core/publisher/medias/add"
                               << ojson{{"MediaName", "Baryta"},  {"MediaFactor", "1.0"},
                                        {"PremiumFactor", false}, {"CostValue", 0.0},
                                        {"CostUnit", 5},          {"FixedCostValue", 0.0},
                                        {"Available", true}}
                               << QByteArray("PaperMediaID");
    QTest::newRow("media update") << "/core/publisher/medias/update"
                                  << ojson{{"MediaID", "PM-1"},
                                           {"MediaName", "Fine Art Paper 310g"},
                                           {"MediaFactor", 1.1}}
                                  << QByteArray("Success");
    QTest::newRow("media remove") << "/core/publisher/medias/remove" << ojson{{"MediaID", "PM-3"}}
                                  << QByteArray("Success");
  }
  // Posts twice to each path, first with a wrong key and then with the right one.
  void everyPathAnswersWithItsMarker() {
    QFETCH(QString, path);
    QFETCH(ojson, body);
    QFETCH(QByteArray, marker);
    // Without the account's key the marker never comes.
    ojson stranger{{"APIKey", "not-the-key"}};
    // Copied in after the key, so that both requests have the same layout and differ only in the
    // key's value.
    for (auto it = body.begin(); it != body.end(); ++it) stranger[it.key()] = it.value();
    const HttpResult refused = post(path, stranger);
    // The refusal must be a complete answer and not a broken connection; otherwise the missing
    // marker would prove nothing.
    QCOMPARE(refused.transportCode, 102);
    QVERIFY2(!refused.body.contains(marker), refused.body.constData());

    const HttpResult r = post(path, withKey(body));
    QCOMPARE(r.transportCode, 102);
    QVERIFY2(r.body.contains(marker), r.body.constData());
    // Refused requests are recorded as well, hence two. Index 1 is the accepted one, and its first
    // member has to be the key.
    QCOMPARE(m_fake.requests(path).size(), 2);
    QCOMPARE(QString::fromStdString(m_fake.requests(path)[1].json().begin().key()), QStringLiteral("APIKey"));
  }

  // Each row uses a storage key of its own, so an object stored by one row cannot be mistaken for
  // the result of another.
  void storageRefusesWhatWasNotSigned_data() {
    QTest::addColumn<bool>("tamper");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("key");
    QTest::newRow("as signed") << false << QByteArray("image/jpeg") << 200 << "Z/a.jpg";
    QTest::newRow("another signature") << true << QByteArray("image/jpeg") << 403 << "Z/b.jpg";
    QTest::newRow("another content type") << false << QByteArray("image/tiff") << 403 << "Z/c.jpg";
  }
  // Registers an image key, takes the signed address from the answer, uploads to it and then asks
  // the fake what it stored.
  void storageRefusesWhatWasNotSigned() {
    QFETCH(bool, tamper);
    QFETCH(QByteArray, contentType);
    QFETCH(int, status);
    QFETCH(QString, key);
    const HttpResult reg =
        post("/core/vault/upload",
             withKey(ojson{{"ImageKeys", ojson::array({{{"ImageKey", key.toStdString()}}})}}));
    QString address = QString::fromStdString(
        ojson::parse(reg.body.toStdString())["ImageKeys"][0]["URL"].get<std::string>());
    // The content type is part of the signed address, which is why the row that sends image/tiff
    // must be refused.
    QVERIFY(address.contains("image%2Fjpeg"));
    // Replaces the first digit of the signature by "g", which is no hex digit, so the result
    // differs from the real signature whatever that digit was. The length stays the same.
    if (tamper) address.replace(QRegularExpression("X-Amz-Signature=[0-9a-f]"), "X-Amz-Signature=g");
    Http put;
    put.setMethod("PUT");
    put.setUrl(address);
    put.setBody("JPEGDATA", contentType);
    const HttpResult r = put.perform();
    QCOMPARE(r.httpStatus, status);
    QCOMPARE(m_fake.storedObject("tessivo-vault/1/" + key).has_value(), status == 200);
    // The body "JPEGDATA" has 8 bytes. The -1 stands for no object, so a refused upload must leave
    // nothing behind.
    QCOMPARE(m_fake.storedObjectSize("tessivo-vault/1/" + key).value_or(-1), status == 200 ? 8 : -1);
  }

  // For transfers larger than the disk: the body is counted, checked against
  // its announced length and dropped; refusals stay as they are.
  void storageCanCountBodiesWithoutKeepingThem_data() {
    QTest::addColumn<bool>("tamper");
    QTest::addColumn<int>("status");
    QTest::newRow("as signed") << false << 200;
    QTest::newRow("another signature") << true << 403;
  }
  // Needs a fake of its own, because the option is given at construction and the shared one is
  // built with the defaults.
  void storageCanCountBodiesWithoutKeepingThem() {
    QFETCH(bool, tamper);
    QFETCH(int, status);
    fakeservice::Options options;
    options.storageKeepsBodies = false;
    FakeService counting(options);
    QVERIFY(counting.start());
    Http reg;
    reg.setMethod("POST");
    // The settings name the CA bundle of the shared fake, so requests to this second one are given
    // its own bundle.
    reg.setCaBundle(counting.caBundlePath());
    reg.setUrl(counting.baseUrl() + "/core/vault/upload");
    reg.setBody(QByteArray::fromStdString(ojson{{"APIKey", counting.apiKey().toStdString()},
                                                {"ImageKeys", ojson::array({{{"ImageKey", "Z/big.jpg"}}})}}
                                              .dump()),
                "application/json");
    const HttpResult r = reg.perform();
    QCOMPARE(r.httpStatus, 200);
    QString address =
        QString::fromStdString(ojson::parse(r.body.toStdString())["ImageKeys"][0]["URL"].get<std::string>());
    if (tamper) address.replace(QRegularExpression("X-Amz-Signature=[0-9a-f]"), "X-Amz-Signature=g");
    // 3145733 bytes: large enough to arrive in several pieces, and the odd 5 make a short last
    // piece likely.
    const QByteArray body(3 * 1024 * 1024 + 5, 'x');
    qint64 at = 0;
    Http put;
    put.setMethod("PUT");
    put.setCaBundle(counting.caBundlePath());
    put.setUrl(address);
    put.setHeader("Content-Type", "image/jpeg");
    // Called repeatedly for up to max bytes. It hands out what is left and moves the offset on,
    // and returns 0 once everything is sent. The offset and body are captured by reference, so
    // they must outlive perform().
    put.setBodySource(body.size(), [&](char* out, qint64 max) {
      const qint64 n = std::min<qint64>(max, body.size() - at);
      std::memcpy(out, body.constData() + at, size_t(n));
      at += n;
      return n;
    });
    const HttpResult sent = put.perform();
    QCOMPARE(sent.transportCode, 102);
    QCOMPARE(sent.httpStatus, status);
    const QString key = QStringLiteral("tessivo-vault/1/Z/big.jpg");
    // The size is known although nothing was kept; the two checks below make sure that neither
    // content nor a file can be had.
    QCOMPARE(counting.storedObjectSize(key).value_or(-1), status == 200 ? body.size() : -1);
    QVERIFY(!counting.storedObject(key));
    QVERIFY(!counting.storedObjectPath(key));
    counting.stop();
  }

  // A wrong password is not an error for this script: it answers "R" where the right one gets "W".
  void rightsScript_data() {
    QTest::addColumn<QByteArray>("form");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("full rights") << QByteArray("cmdId=6&username=demo&password=demo-pass&javascript=0")
                                 << QByteArray("W");
    QTest::newRow("read only") << QByteArray("cmdId=6&username=demo&password=nope&javascript=0")
                               << QByteArray("R");
  }
  void rightsScript() {
    QFETCH(QByteArray, form);
    QFETCH(QByteArray, answer);
    Http http;
    http.setMethod("POST");
    http.setUrl(m_fake.baseUrl() + "/app/client/QOR-Interface.php");
    http.setBody(form, "application/x-www-form-urlencoded");
    // The whole body is compared, so the answer has to be the bare letter, without a line break or
    // markup.
    QCOMPARE(http.perform().body, answer);
  }

  void tagTranslation_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("expected");
    // The blank after the first comma stays and none is added after the second: only the words
    // change, not the text between them.
    QTest::newRow("English to German") << "blue, sea,boat"
                                       << "en"
                                       << "de"
                                       << "Blau, Meer,Boot";
    QTest::newRow("Dutch to French") << "Zee"
                                     << "nl"
                                     << "fr"
                                     << "mer";
    QTest::newRow("unknown words stay") << "Zeppelin,red"
                                        << "en"
                                        << "it"
                                        << "Zeppelin,rosso";
    // With no words for the target language, the text comes back unchanged instead of empty.
    QTest::newRow("a language without words") << "blue"
                                              << "en"
                                              << "ja"
                                              << "blue";
  }
  // Calls the translation function directly, without a request, so a failure here points at the
  // word lists or the splitting and not at the transport.
  void tagTranslation() {
    QFETCH(QString, text);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(fakeservice::ServiceLogic::translateTags(
                 text.toStdString(), from.toStdString(), to.toStdString())),
             expected);
  }

  // An interval of 400 is the default and is expected even where no interval is given. A times
  // value of 0 means no limit on the number of requests, as when the "*N" suffix is absent.
  void faultTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("times");
    QTest::newRow("silence") << "silence" << true << int(Fault::Kind::Silence) << 400 << 0;
    QTest::newRow("trickle") << "trickle:250" << true << int(Fault::Kind::Trickle) << 250 << 0;
    QTest::newRow("once") << "drop*1" << true << int(Fault::Kind::DropMidBody) << 400 << 1;
    QTest::newRow("error page") << "error" << true << int(Fault::Kind::ErrorPage) << 400 << 0;
    QTest::newRow("close") << "close*3" << true << int(Fault::Kind::CloseAtOnce) << 400 << 3;
    QTest::newRow("hold") << "hold" << true << int(Fault::Kind::HoldAfterHeaders) << 400 << 0;
    // For refused texts the three numbers are mere fillers; the test returns before it compares
    // them.
    QTest::newRow("unknown") << "explode" << false << 0 << 0 << 0;
    QTest::newRow("bad interval") << "trickle:x" << false << 0 << 0 << 0;
    // A count of 0 must be refused, since 0 already stands for a fault without a limit.
    QTest::newRow("bad count") << "silence*0" << false << 0 << 0 << 0;
  }
  void faultTexts() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(int, kind);
    QFETCH(int, interval);
    QFETCH(int, times);
    Fault f;
    QCOMPARE(fakeservice::parseFault(text, f), valid);
    if (!valid) return;
    QCOMPARE(int(f.kind), kind);
    QCOMPARE(f.intervalMs, interval);
    QCOMPARE(f.times, times);
  }

  void aFaultForOneRequestThenTheNormalAnswer() {
    // The limit of one request makes the fault use itself up, so the second request shows that the
    // normal answer returns without any reset.
    m_fake.setFault("/api/latest", Fault::errorPage().onlyFor(1));
    QCOMPARE(get("/api/latest").httpStatus, 500);
    const HttpResult normal = get("/api/latest");
    QCOMPARE(normal.httpStatus, 200);
    const ojson rates = ojson::parse(normal.body.toStdString());
    QCOMPARE(QString::fromStdString(rates["base"].get<std::string>()), QStringLiteral("EUR"));
    QVERIFY(rates["rates"]["GBP"].is_number());
    QVERIFY(rates["rates"]["USD"].is_number());
    // The request answered with the fault is recorded too.
    QCOMPARE(m_fake.requests("/api/latest").size(), 2);
  }

  // A held request gets nothing until the test lets it go, then its answer.
  void heldAnswerWaitsForItsRelease() {
    m_fake.setFault("/api/latest", Fault::hold());
    Http waiting;
    waiting.setUrl(m_fake.baseUrl() + "/api/latest");
    // Shorter than the 5 seconds of the other requests, because this one is meant to run out while
    // the fake holds it.
    waiting.setIdleTimeoutMs(1000);
    QCOMPARE(waiting.perform().transportCode, 28);
    // The fake lets go of the request its client left; only then is the one
    // held next surely the second.
    QTRY_COMPARE_WITH_TIMEOUT(m_fake.held("/api/latest"), 0, 30000);
    HttpResult released;
    // The request blocks until the release, so it needs a thread of its own. The thread writes
    // "released", which is read only after join().
    std::thread client([&] { released = get("/api/latest"); });
    // The outcome is kept and checked after join(). A failing QVERIFY returns from the slot at
    // once, and destroying a thread that is still joinable would terminate the program.
    const bool heldSecond = QTest::qWaitFor(
        [&] { return m_fake.requests("/api/latest").size() == 2 && m_fake.held("/api/latest") == 1; }, 30000);
    // Called whether or not the wait succeeded, so that a held client can finish and join()
    // returns.
    m_fake.release("/api/latest");
    client.join();
    QVERIFY(heldSecond);
    QCOMPARE(released.httpStatus, 200);
    QVERIFY(ojson::parse(released.body.toStdString())["rates"]["GBP"].is_number());
    QCOMPARE(m_fake.requests("/api/latest").size(), 2);
  }

  // A storage PUT held halfway takes no more of the body, so its sender
  // stops short of the end, until the test lets it go; then all of it is
  // stored. Only a storage PUT has a body to hold so.
  void aStorageBodyHeldHalfwayGoesOnOnRelease() {
    // The first check shows the fault refused on an ordinary path, the second shows it taken for
    // the storage.
    QVERIFY(!fakeservice::faultProblem("/pvx/images", Fault::holdMidBody()).isEmpty());
    QVERIFY(fakeservice::faultProblem("/storage/", Fault::holdMidBody()).isEmpty());
    // Limited to one request, so only the upload below is held. The registration goes to another
    // path.
    m_fake.setFault("/storage/", Fault::holdMidBody().onlyFor(1));
    const HttpResult reg = post(
        "/core/vault/upload", withKey(ojson{{"ImageKeys", ojson::array({{{"ImageKey", "Z/halfway.jpg"}}})}}));
    QCOMPARE(reg.httpStatus, 200);
    // Larger than half of it and every buffer on the way together.
    const qint64 size = 96 * 1024 * 1024;
    // Atomic because the client thread adds to it while the test thread reads it.
    std::atomic<qint64> handed{0};
    HttpResult sent;
    std::thread client([&] {
      Http put;
      put.setMethod("PUT");
      put.setUrl(QString::fromStdString(
          ojson::parse(reg.body.toStdString())["ImageKeys"][0]["URL"].get<std::string>()));
      put.setHeader("Content-Type", "image/jpeg");
      // The bytes are made up on demand, so the test needs no 96 MiB buffer. Only their number is
      // checked later.
      put.setBodySource(size, [&](char* out, qint64 max) {
        const qint64 n = std::min<qint64>(max, size - handed);
        std::memset(out, 'h', size_t(n));
        handed += n;
        return n;
      });
      // Longer than elsewhere, since the transfer stands still while it is held and must not be
      // given up in that time.
      put.setIdleTimeout(30);
      sent = put.perform();
    });
    const bool held = QTest::qWaitFor([&] { return m_fake.held("/storage/") == 1; }, 30000);
    // Taken before the release; afterwards the sender goes on and the number would climb to the
    // full size. The checks wait until after join(), as a failure before it would leave the thread
    // unjoined.
    const qint64 handedWhileHeld = handed;
    m_fake.release("/storage/");
    client.join();
    QVERIFY(held);
    // Of the 100663296 bytes, at least 50331648 must have been handed over, since the fake took
    // half, and fewer than all, since the sender has to stall.
    QVERIFY2(handedWhileHeld >= size / 2 && handedWhileHeld < size,
             qPrintable(QString::number(handedWhileHeld)));
    QCOMPARE(sent.httpStatus, 200);
    QCOMPARE(m_fake.storedObjectSize("tessivo-vault/1/Z/halfway.jpg").value_or(-1), size);
  }

  void versionTextCanChange() {
    m_fake.setVersionText("1.0.32\n");
    Http http;
    http.setUrl(m_fake.baseUrl() + "/tessivo-releases/version.txt");
    // Region and service enter the signature, so they must be the ones the fake checks with.
    http.setAwsSigV4(m_fake.versionAccessKeyId(), m_fake.versionSecretAccessKey(), "us-east-1", "s3");
    QCOMPARE(http.perform().body, QByteArray("1.0.32\n"));
    // Puts back the text of the options, because the fake is shared with the tests that follow.
    m_fake.setVersionText(m_fake.options().versionText);
  }

  // Every fault the fake takes for the storage shapes a PUT's answer there;
  // none is answered at once as if no fault were set.
  void storageFaultsApply_data() {
    // A status of 0 means that none is compared, because the exchange is not expected to complete.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("completes");
    QTest::addColumn<int>("status");
    QTest::newRow("hold") << "hold" << false << 0;
    // The 3000 ms between bytes exceed the client's idle timeout of 1000 ms, so the client gives
    // up before the answer is whole.
    QTest::newRow("trickle") << "trickle:3000" << false << 0;
    QTest::newRow("silence") << "silence" << false << 0;
    QTest::newRow("close") << "close" << false << 0;
    QTest::newRow("error page") << "error" << true << 500;
    // The control row: the same upload without a fault has to succeed, so the failures above come
    // from the faults and not from the request.
    QTest::newRow("no fault") << "" << true << 200;
  }
  void storageFaultsApply() {
    QFETCH(QString, fault);
    QFETCH(bool, completes);
    QFETCH(int, status);
    if (!fault.isEmpty()) {
      Fault f;
      QVERIFY(fakeservice::parseFault(fault, f));
      m_fake.setFault("/storage/", f);
    }
    // Static, so it goes on counting from row to row and each upload gets a new key:
    // "Z/faulted-1.jpg", then "Z/faulted-2.jpg".
    static int serial = 0;
    const std::string key = "Z/faulted-" + std::to_string(++serial) + ".jpg";
    const HttpResult reg =
        post("/core/vault/upload", withKey(ojson{{"ImageKeys", ojson::array({{{"ImageKey", key}}})}}));
    QCOMPARE(reg.httpStatus, 200);
    Http put;
    put.setMethod("PUT");
    put.setUrl(QString::fromStdString(
        ojson::parse(reg.body.toStdString())["ImageKeys"][0]["URL"].get<std::string>()));
    put.setBody(QByteArray(4096, 'j'), "image/jpeg");
    put.setIdleTimeoutMs(1000);
    const HttpResult r = put.perform();
    // Compares two truth values: the code 102 must appear exactly in the rows that are expected to
    // complete.
    QCOMPARE(r.transportCode == 102, completes);
    if (status) QCOMPARE(r.httpStatus, status);
  }

  // A fault the fake could not apply is refused where it is set, and the
  // fake's program refuses it, like an unknown one, before it starts.
  void faultsThatCannotApplyAreRefused_data() {
    // The refusal text has two uses: the program's error output must contain it, and "no request
    // has" in it marks the rows that fail for an unreachable path and not for a bad fault.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("refusal");  // empty: taken
    QTest::addColumn<QString>("answer");   // an answer of the path's own, given first
    QTest::newRow("storage hold") << "/storage/"
                                  << "hold" << QString() << QString();
    QTest::newRow("probe hold after headers") << "probe:/"
                                              << "hold" << QString() << QString();
    QTest::newRow("path without its slash") << "storage/"
                                            << "hold"
                                            << "Fault cannot be applied" << QString();
    QTest::newRow("path with a query") << "/pvx/images?all"
                                       << "error"
                                       << "Fault cannot be applied" << QString();
    QTest::newRow("unknown fault") << "/storage/"
                                   << "wait"
                                   << "Unknown fault" << QString();
    QTest::newRow("path no request has") << "/nothing/here"
                                         << "hold"
                                         << "no request has the path" << QString();
    // The same path as in the row above, now with an answer given first, which makes it a path
    // that can be reached and so takes the fault.
    QTest::newRow("path with an answer of its own") << "/nothing/here"
                                                    << "hold" << QString() << "200:here";
    QTest::newRow("probe path no request has") << "probe:/x"
                                               << "close"
                                               << "no request has the path" << QString();
    QTest::newRow("probe path with an answer of its own") << "probe:/x"
                                                          << "close" << QString() << "200:here";
    // Not a fixed path like the others but one that belongs to a sample artwork; the fake has to
    // know it before any request came.
    QTest::newRow("a thumbnail") << "/thumbs/1001.jpg"
                                 << "silence" << QString() << QString();
    QTest::newRow("the version file") << "/tessivo-releases/version.txt"
                                      << "drop" << QString() << QString();
  }
  // Tests the same decision in several places: answersPath for reachable paths, faultProblem and
  // setFault for the pair of path and fault, and last the program's exit code and message.
  void faultsThatCannotApplyAreRefused() {
    QFETCH(QString, path);
    QFETCH(QString, fault);
    QFETCH(QString, refusal);
    QFETCH(QString, answer);
    Fault f;
    {
      // This fake is not started, which shows that the question can be answered before any server
      // runs, as the program needs it.
      FakeService unstarted;
      if (!answer.isEmpty()) unstarted.setAnswer(path, 200, "here");
      // Rows refused for a malformed path or an unknown fault are left out, as reachability is not
      // what they test.
      if (refusal.isEmpty() || refusal.contains("no request has"))
        QCOMPARE(unstarted.answersPath(path), refusal.isEmpty());
    }
    // A fault on a path the fake has no answer for is refused by its program.
    if (fakeservice::parseFault(fault, f) && !refusal.contains("no request has")) {
      QCOMPARE(fakeservice::faultProblem(path, f).isEmpty(), refusal.isEmpty());
      bool thrown = false;
      // setFault signals a refusal by throwing, and it must agree with faultProblem: it throws
      // exactly where a refusal is expected.
      try {
        FakeService unstarted;
        unstarted.setFault(path, f);
      } catch (const std::invalid_argument&) {
        thrown = true;
      }
      QCOMPARE(thrown, !refusal.isEmpty());
    }
    const QString program = qEnvironmentVariable("TESSIVO_FAKESERVICE_PROGRAM");
    // Skips only the rest of this row; the checks inside the process have already run.
    if (program.isEmpty()) QSKIP("run through CTest, which names the fake's program");
    QProcess fake;
    // Passing both values in one arg() call replaces the markers together, so a "%" inside the
    // path is not taken for a marker.
    QStringList arguments{QStringLiteral("--fault=%1=%2").arg(path, fault)};
    if (!answer.isEmpty()) arguments << QStringLiteral("--answer=%1=%2").arg(path, answer);
    fake.start(program, arguments);
    QVERIFY(fake.waitForStarted());
    if (refusal.isEmpty()) {
      QByteArray said;
      // The output may arrive in pieces and each read empties the buffer, so the pieces are
      // gathered until the line is complete.
      QTRY_VERIFY_WITH_TIMEOUT((said += fake.readAllStandardOutput()).contains("Ready."), 30000);
      // Sends SIGTERM on Unix, which the program waits for. Exit code 0 then shows that it stopped
      // in order and was not killed by the signal.
      fake.terminate();
      QVERIFY(fake.waitForFinished(30000));
      QCOMPARE(fake.exitCode(), 0);
    } else {
      QVERIFY(fake.waitForFinished(30000));
      // 2 is the program's code for an argument it cannot use; a failed start would give 1. It has
      // to exit by itself, as nothing terminates it here.
      QCOMPARE(fake.exitCode(), 2);
      QVERIFY2(fake.readAllStandardError().contains(refusal.toUtf8()), qPrintable(refusal));
    }
  }

  void cleanupTestCase() { m_fake.stop(); }
};

TESSIVO_TEST_MAIN(TestFakeService, QApplication)
#include "tst_fakeservice.moc"
