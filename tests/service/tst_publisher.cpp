/*
 * Checks how a publisher's defaults, pricing factors, media list and business defaults travel
 * between JSON, the main window and the service. The first group of tests calls the plain
 * functions with literal JSON or typed texts and compares what they write, return or log. The
 * second group calls the window's request methods against a fake HTTP service and compares the
 * bodies sent, the controls filled and the log lines. The tests share one fake service and the
 * window that servicewindow hands out, so init clears the requests and the log and sets the key
 * before each data row. Field texts are not reset there, so a test has to set the controls its
 * result depends on.
 */
#include <QSignalSpy>
#include <QTest>

#include "app/App.h"
#include "platform/Exceptions.h"
#include "publisher/BusinessDefaults.h"
#include "publisher/PublisherDefaults.h"
#include "publisher/PublisherFactors.h"
#include "publisher/PublisherMediaList.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using Json = nlohmann::ordered_json;
using servicewindow::logTexts;
using servicewindow::rows;

// The publisher administration's requests: the defaults and what they show,
// the factors update, the publisher's media list and the business defaults.
class TestPublisher : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test finds these three slots by name: initTestCase runs once at the start, init before each
  // test function and each of its data rows, cleanupTestCase once at the end.
  void initTestCase();
  void init();
  void cleanupTestCase();

  // A slot ending in _data fills the table for the slot of the same name without the ending, which
  // then runs once per row. Renaming only one of a pair breaks the link.
  void applyDefaults_data();
  void applyDefaults();
  void applyStopsAtWrongKind();
  void factorsBody_data();
  void factorsBody();
  void factorsRead_data();
  void factorsRead();
  void readPublisherMedia_data();
  void readPublisherMedia();

  void defaultsLoad();
  void defaultsOddAnswers_data();
  void defaultsOddAnswers();
  void factorsFromFields_data();
  void factorsFromFields();
  void decimalCommaSentAndReloaded();
  void factorsAnswers_data();
  void factorsAnswers();
  void factorsWithoutAControl();
  void updateAllSendsFieldsForAnyAccount();
  void publisherMediaLoad();
  void publisherMediaEndsWithOneAddNew_data();
  void publisherMediaEndsWithOneAddNew();
  void publisherMediaManyRows();
  void businessDefaults_data();
  void businessDefaults();

 private:
  // Started in initTestCase and stopped in cleanupTestCase, so answers and recorded requests would
  // carry over from test to test if init did not clear them.
  FakeService m_fake;
};

namespace {

using publisherdefaults::Field;

// Gives the short label under which Recorder notes a write. The switch has no default, so a
// compiler that warns about unhandled enumerators can point out a new Field; until it has a case
// here, its writes would show as "=text".
QString fieldName(Field f) {
  switch (f) {
    case Field::PublisherID:
      return QStringLiteral("ID");
    case Field::PublisherName:
      return QStringLiteral("Name");
    case Field::CostValue:
      return QStringLiteral("Cost");
    case Field::FixedCostValue:
      return QStringLiteral("Fixed");
    case Field::PremiumFactor:
      return QStringLiteral("Premium");
    case Field::FactorP:
      return QStringLiteral("Factor");
    case Field::CurrencyCode:
      return QStringLiteral("Currency");
    case Field::CurrencyExchangeGBP:
      return QStringLiteral("GBP");
    case Field::CurrencyExchangeUSD:
      return QStringLiteral("USD");
    case Field::CurrencyExchangeEUR:
      return QStringLiteral("EUR");
  }
  return {};
}

// Records what the answer writes, in order.
struct Recorder {
  // Texts and unit rows go into one list, so a test comparing it checks the order across both
  // kinds of write as well as the values.
  QStringList writes;
  // The callbacks capture this, so the Recorder must outlive the sink and stay where it is while
  // apply runs.
  publisherdefaults::Sink sink() {
    publisherdefaults::Sink s;
    s.setText = [this](Field f, const QString& t) { writes << fieldName(f) + "=" + t; };
    s.selectCostUnitRow = [this](int row) { writes << "row=" + QString::number(row); };
    return s;
  }
};

// Holds every member apply needs to return its factors. FixedCostValue has three decimals on
// purpose for the tests: the field shows 1.86 while the returned factor must still be 1.857.
const char* kFullDefaults =
    R"({"PublisherID":"7","PublisherName":"Studio Seven","CostUnit":5,"CostValue":12.5,"FixedCostValue":1.857,)"
    R"("PremiumFactor":1.5,"FactorP":2,"CurrencyCode":"GBP","CurrencyExchangeGBP":1.25,)"
    R"("CurrencyExchangeUSD":1.5,"CurrencyExchangeEUR":1.0})";

// Builds one complete medium whose ID and name carry the index, so a test can tell from "PM-1" or
// "Medium 1" which list entry ended up in a row.
Json publisherMedium(int i, bool premium = false) {
  Json m;
  m["MediaID"] = "PM-" + std::to_string(i);
  m["MediaName"] = "Medium " + std::to_string(i);
  m["CostValue"] = 45.5;
  m["CostUnit"] = 5;
  m["FixedCostValue"] = 5.0;
  m["MediaFactor"] = 1.2;
  m["Premium"] = premium;
  m["Available"] = true;
  return m;
}

// Takes the stated count and the real list length separately, so an answer can contradict itself:
// (3, 2) says three media but lists "Medium 0" and "Medium 1" only.
QByteArray publisherMediaAnswer(int count, int listed) {
  Json list = Json::array();
  for (int i = 0; i < listed; ++i) list.push_back(publisherMedium(i));
  return QByteArray::fromStdString(Json{{"Count", count}, {"Medias", list}}.dump());
}

}  // namespace

// QVERIFY returns from the function on failure, so the window is not asked for when the service
// did not start, and Qt Test then skips the test functions.
void TestPublisher::initTestCase() {
  QVERIFY(servicewindow::start(m_fake));
  servicewindow::window();
}

// Puts the valid key back, which businessDefaults replaces, and switches both account flags off,
// so a test that needs a publisher account has to set isPub itself.
void TestPublisher::init() {
  servicewindow::clearFake(m_fake);
  testenv::clearLog();
  W_Main& w = servicewindow::window();
  w.APIkey = m_fake.apiKey();
  w.isPub = w.isArt = false;
}

void TestPublisher::cleanupTestCase() {
  m_fake.stop();
}

// ---- Plain functions ---------------------------------------------------------------

void TestPublisher::applyDefaults_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QStringList>("writes");
  // True when apply is expected to return factors. The rows with members missing expect none, even
  // though the members that are present are still written.
  QTest::addColumn<bool>("complete");

  // The writes follow a fixed order with the unit row before the cost, because the unit decides
  // the decimals of the cost: unit 5 shows 12.5 as 12.50. The factors and rates get two decimals.
  QTest::newRow("all members") << QByteArray(kFullDefaults)
                               << QStringList{"ID=7",        "Name=Studio Seven", "row=3",
                                              "Cost=12.50",  "Fixed=1.86",        "Premium=1.50",
                                              "Factor=2.00", "Currency=GBP",      "GBP=1.25",
                                              "USD=1.50",    "EUR=1.00"}
                               << true;
  // The smallest unit gets the most decimals: unit 1 shows 2.25 as 2.250000, while units 2, 3 and
  // 6 show three decimals.
  QTest::newRow("square millimetre") << QByteArray(R"({"CostUnit":1,"CostValue":2.25})")
                                     << QStringList{"row=0", "Cost=2.250000"} << false;
  QTest::newRow("square centimetre") << QByteArray(R"({"CostUnit":2,"CostValue":1.5})")
                                     << QStringList{"row=1", "Cost=1.500"} << false;
  QTest::newRow("square inch") << QByteArray(R"({"CostUnit":3,"CostValue":1.5})")
                               << QStringList{"row=2", "Cost=1.500"} << false;
  // The popup row is not simply the unit minus one. Unit 4 has no row, so unit 5 sits in row 3 and
  // unit 6 in row 4.
  QTest::newRow("square foot") << QByteArray(R"({"CostUnit":6,"CostValue":1.5})")
                               << QStringList{"row=4", "Cost=1.500"} << false;
  // No unit: no row, and the plain number with a point.
  QTest::newRow("unit 4") << QByteArray(R"({"CostUnit":4,"CostValue":12})") << QStringList{"Cost=12.0"}
                          << false;
  QTest::newRow("unit 0") << QByteArray(R"({"CostUnit":0,"CostValue":12.5})") << QStringList{"Cost=12.5"}
                          << false;
  // Units outside the known range select nothing and raise no error, so the popup keeps its
  // selection.
  QTest::newRow("unit -1") << QByteArray(R"({"CostUnit":-1})") << QStringList{} << false;
  QTest::newRow("unit 7") << QByteArray(R"({"CostUnit":7})") << QStringList{} << false;
  // A missing unit is treated like an unknown one: the cost is still written, as the plain number
  // without padding.
  QTest::newRow("no unit") << QByteArray(R"({"CostValue":3.25})") << QStringList{"Cost=3.25"} << false;
  // An ID sent as a number is accepted and written as text. An empty name is written too, which
  // sets it apart from a missing one, where the label is left alone.
  QTest::newRow("numeric id, empty name")
      << QByteArray(R"({"PublisherID":42,"PublisherName":""})") << QStringList{"ID=42", "Name="} << false;
  // Member names are matched exactly, so these three count as missing and not as an error.
  QTest::newRow("names differ in case")
      << QByteArray(R"({"publisherid":"7","costvalue":3,"CURRENCYEXCHANGEGBP":1})") << QStringList{} << false;
  QTest::newRow("id and euro only") << QByteArray(R"({"PublisherID":"7","CurrencyExchangeEUR":1.5})")
                                    << QStringList{"ID=7", "EUR=1.50"} << false;
  // An array that merely contains the member's name as text yields no writes and no exception.
  QTest::newRow("array") << QByteArray(R"(["PublisherID"])") << QStringList{} << false;
}

void TestPublisher::applyDefaults() {
  QFETCH(QByteArray, answer);
  QFETCH(bool, complete);
  Recorder r;
  const auto factors = publisherdefaults::apply(Json::parse(answer.toStdString()), r.sink());
  QTEST(r.writes, "writes");
  QCOMPARE(factors.has_value(), complete);
  // The factors carry the numbers of the answer, not the rounded texts: 1.857 here against
  // "Fixed=1.86" in the writes.
  if (complete) {
    QCOMPARE(factors->CostUnit, 5);
    QCOMPARE(factors->CostValue, 12.5);
    QCOMPARE(factors->FixedCostValue, 1.857);
    QCOMPARE(factors->FactorP, 2.0);
    QCOMPARE(factors->CurrencyExchangeGBP, 1.25);
  }
}

// Apply writes as it reads and takes nothing back. The text "cheap" where a number belongs throws
// after the ID and the unit row are written, and the FactorP behind it is never reached.
void TestPublisher::applyStopsAtWrongKind() {
  Recorder r;
  const Json answer = Json::parse(R"({"PublisherID":"7","CostUnit":5,"CostValue":"cheap","FactorP":2})");
  QVERIFY_THROWS_EXCEPTION(JSONException, publisherdefaults::apply(answer, r.sink()));
  // The extra parentheses are needed because the preprocessor does not treat braces as grouping
  // and would split the macro's argument at the comma.
  QCOMPARE(r.writes, (QStringList{"ID=7", "row=3"}));
}

void TestPublisher::factorsBody_data() {
  QTest::addColumn<double>("factor");
  QTest::addColumn<double>("costValue");
  QTest::addColumn<qint64>("unit");
  QTest::addColumn<QByteArray>("expected");
  // The factors are doubles and keep a decimal even when whole, so 300 is sent as 300.0, while the
  // unit is an integer and is sent as 5.
  QTest::newRow("whole numbers get a decimal")
      << 2.0 << 300.0 << qint64(5)
      << QByteArray(R"({"APIKey":"k","FactorP":2.0,"CurrencyExchangeGBP":0.86,"CurrencyExchangeEUR":1.0,)"
                    R"("CurrencyExchangeUSD":1.11,"CostValue":300.0,"CostUnit":5,"FixedCostValue":0.0,)"
                    R"("PremiumFactor":1.5})");
  // Numbers are sent with the digits needed to read them back, not with the rounding used for
  // display: 12.3456789 stays whole although a field would show fewer decimals.
  QTest::newRow("fractions as they are")
      << 0.1 << 12.3456789 << qint64(1)
      << QByteArray(R"({"APIKey":"k","FactorP":0.1,"CurrencyExchangeGBP":0.86,"CurrencyExchangeEUR":1.0,)"
                    R"("CurrencyExchangeUSD":1.11,"CostValue":12.3456789,"CostUnit":1,"FixedCostValue":0.0,)"
                    R"("PremiumFactor":1.5})");
  // The body builder does not limit its input: a negative factor passes through, and even the sign
  // of a negative zero is kept.
  QTest::newRow("negative") << -2.5 << -0.0 << qint64(6)
                            << QByteArray(
                                   R"({"APIKey":"k","FactorP":-2.5,"CurrencyExchangeGBP":0.86,)"
                                   R"("CurrencyExchangeEUR":1.0,"CurrencyExchangeUSD":1.11,"CostValue":-0.0,)"
                                   R"("CostUnit":6,"FixedCostValue":0.0,"PremiumFactor":1.5})");
}

void TestPublisher::factorsBody() {
  QFETCH(double, factor);
  QFETCH(double, costValue);
  QFETCH(qint64, unit);
  PublisherFactors f;
  f.FactorP = factor;
  f.CurrencyExchangeGBP = 0.86;
  f.CurrencyExchangeEUR = 1;
  f.CurrencyExchangeUSD = 1.11;
  f.CostValue = costValue;
  f.CostUnit = unit;
  f.FixedCostValue = 0;
  f.PremiumFactor = 1.5;
  // Compared as text, so the order of the members and the form of each number are part of the
  // check, not just their values.
  QTEST(QByteArray::fromStdString(publisherfactors::requestBody(QStringLiteral("k"), f).dump()), "expected");
}

// Every field of the pricing group read by the one comma rule of the
// program's cost and size fields.
void TestPublisher::factorsRead_data() {
  QTest::addColumn<QString>("typed");  // the same text in every field
  QTest::addColumn<double>("value");
  QTest::newRow("decimal comma") << "12,5" << 12.5;
  QTest::newRow("decimal point") << "12.5" << 12.5;
  // A comma after a point is no second decimal mark. Reading stops there, so "1.5,2" gives 1.5 and
  // the rest is dropped.
  QTest::newRow("comma after a point ends it") << "1.5,2" << 1.5;
  QTest::newRow("leading blank, comma") << " 0,25" << 0.25;
  QTest::newRow("no leading digit") << ",5" << 0.5;
  // Whatever follows the number is ignored, so a typed remark does not turn the value into an
  // error.
  QTest::newRow("words after") << "1,5 apples" << 1.5;
  // An empty field reads as zero and cannot be told apart from a typed 0.
  QTest::newRow("empty") << "" << 0.0;
}

// Puts one text into all seven number fields and checks each result, so a field that is read by
// another rule than its neighbours fails here.
void TestPublisher::factorsRead() {
  QFETCH(QString, typed);
  QFETCH(double, value);
  publisherfactors::FieldTexts t;
  t.factorP = t.costValue = t.fixedCostValue = t.premiumFactor = typed;
  t.exchangeGBP = t.exchangeUSD = t.exchangeEUR = typed;
  // Differs from the fallback of 5 tested below, so the first check proves that the chosen unit is
  // used.
  t.costUnit = 2;
  const PublisherFactors f = publisherfactors::readFields(t);
  for (double read : {f.FactorP, f.CostValue, f.FixedCostValue, f.PremiumFactor, f.CurrencyExchangeGBP,
                      f.CurrencyExchangeUSD, f.CurrencyExchangeEUR})
    QCOMPARE(read, value);
  QCOMPARE(f.CostUnit, qint64(2));
  t.costUnit.reset();
  QCOMPARE(publisherfactors::readFields(t).CostUnit, qint64(5));  // no unit chosen: square metres
}

void TestPublisher::readPublisherMedia_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QStringList>("listed");
  QTest::addColumn<QStringList>("log");
  // The log counts media from one while the table and the names count from zero, so "Adding media
  // 1" belongs to "Medium 0".
  QTest::newRow("two") << publisherMediaAnswer(2, 2) << QStringList{"Medium 0", "Medium 1"}
                       << QStringList{"There are 2 media types", "Adding media 1", "Adding media 2"};
  // The count limits the reading: with 1 stated and 3 listed, only the first is stored. No
  // mismatch is logged in this direction.
  QTest::newRow("count below list") << publisherMediaAnswer(1, 3) << QStringList{"Medium 0"}
                                    << QStringList{"There are 1 media types", "Adding media 1"};
  // The list limits the reading as well: with 3 stated and 2 listed, two are stored, and the
  // mismatch is logged before the first medium is added.
  QTest::newRow("count above list") << publisherMediaAnswer(3, 2) << QStringList{"Medium 0", "Medium 1"}
                                    << QStringList{"There are 3 media types",
                                                   "Medias answer counts 3 but lists 2", "Adding media 1",
                                                   "Adding media 2"};
  // An object in place of the array is read as no media, without an exception and without the
  // mismatch line.
  QTest::newRow("no array") << QByteArray(R"({"Count":2,"Medias":{"a":1}})") << QStringList{}
                            << QStringList{"There are 2 media types"};
}

void TestPublisher::readPublisherMedia() {
  QFETCH(QByteArray, answer);
  QFETCH(QStringList, listed);
  StringTable table(25, 7);
  QStringList log, names;
  const publishermedia::Read read = publishermedia::readMedia(
      Json::parse(answer.toStdString()), table, [&](const QString& l) { log << l; },
      [&](const QString& n) { names << n; });
  QCOMPARE(names, listed);
  // The number stored equals the number of names handed out, so a caller can use it as the count
  // of filled table rows.
  QCOMPARE(read.stored, int(listed.size()));
  QTEST(log, "log");
  // Table rows are filled from 0 without gaps. Each cell is text: 45.5 becomes "45.5", false
  // becomes "False" and true becomes "True".
  for (int i = 0; i < listed.size(); ++i) {
    QCOMPARE(table(i, publishermedia::MediaID), "PM-" + QString::number(i));
    QCOMPARE(table(i, publishermedia::CostValue), QStringLiteral("45.5"));
    QCOMPARE(table(i, publishermedia::CostUnit), QStringLiteral("5"));
    QCOMPARE(table(i, publishermedia::MediaFactor), QStringLiteral("1.2"));
    QCOMPARE(table(i, publishermedia::Premium), QStringLiteral("False"));
    QCOMPARE(table(i, publishermedia::Available), QStringLiteral("True"));
  }
}

// ---- Against the fake service ------------------------------------------------------

void TestPublisher::defaultsLoad() {
  W_Main& w = servicewindow::window();
  m_fake.setAnswer("/core/publisher", 200, kFullDefaults, "application/json");
  // Attached before the request so that the change raised by the load is caught. The check further
  // down allows one signal only.
  QSignalSpy unitChanges(w.PopupMenu_CostUnit, &PopupMenu::Change);
  w.PVXgetPublisherDefaults();
  // Comparing the whole list also proves that one request was sent and not several.
  QCOMPARE(servicewindow::bodies(m_fake, "/core/publisher"),
           QList<QByteArray>{servicewindow::keyBody(m_fake)});
  QCOMPARE(w.Label_CurrentPublisherID->text(), QStringLiteral("7"));
  QCOMPARE(w.Label_currentPublisherName->text(), QStringLiteral("Studio Seven"));
  QCOMPARE(w.Label_currency->text(), QStringLiteral("GBP"));
  QCOMPARE(w.PopupMenu_CostUnit->SelectedRowIndex(), 3);
  QCOMPARE(w.PopupMenu_CostUnit->SelectedRowTag().toInt(), 5);
  QCOMPARE(unitChanges.count(), 1);
  QCOMPARE(w.TextField_CostValue->text(), QStringLiteral("12.50"));
  QCOMPARE(w.TextField_FixedCostValue->text(), QStringLiteral("1.86"));
  QCOMPARE(w.TextField_PremiumFactor->text(), QStringLiteral("1.50"));
  QCOMPARE(w.TextField_FactorP->text(), QStringLiteral("2.00"));
  QCOMPARE(w.TextField_GBP->text(), QStringLiteral("1.25"));
  QCOMPARE(w.TextField_USD->text(), QStringLiteral("1.50"));
  QCOMPARE(w.TextField_EUR->text(), QStringLiteral("1.00"));
  // A successful load sets the flag and records the key it was made with, so both have to be kept
  // in step.
  QVERIFY(w.publisherDefaultsLoaded);
  QCOMPARE(w.publisherDefaultsKey, m_fake.apiKey());
  QCOMPARE(logTexts(), (QStringList{"PVX GetPublisherDefaults", "OK", "Defaults Received"}));
}

void TestPublisher::defaultsOddAnswers_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QStringList>("log");
  // "OK" in the log stands for the reply as such. Whether defaults arrived is decided afterwards
  // by looking for PublisherID in the text.
  QTest::newRow("no marker") << QByteArray(R"({"Message":"Unauthorized"})")
                             << QStringList{"PVX GetPublisherDefaults", "OK", "Failed to retrieve defaults"};
  QTest::newRow("empty") << QByteArray()
                         << QStringList{"PVX GetPublisherDefaults", "OK", "Failed to retrieve defaults"};
  // The search runs on the raw text before parsing, so this answer is first logged as received and
  // then fails in the parser. The request method catches that exception and logs it.
  QTest::newRow("not json") << QByteArray("PublisherID unknown")
                            << QStringList{"PVX GetPublisherDefaults", "OK", "Defaults Received",
                                           "PVXgetPublisherDefaults exception error"};
  // The marker in another case passes the test, the exact lookup misses it.
  QTest::newRow("marker in lower case") << QByteArray(R"({"publisherid":"9"})")
                                        << QStringList{"PVX GetPublisherDefaults", "OK", "Defaults Received"};
  // The answer is percent-decoded before the search. %50 is the letter P, so the text holds
  // PublisherID and passes, but there is no such member to read.
  QTest::newRow("percent-encoded marker")
      << QByteArray(R"({"Message":"no %50ublisherID"})")
      << QStringList{"PVX GetPublisherDefaults", "OK", "Defaults Received"};
}

void TestPublisher::defaultsOddAnswers() {
  QFETCH(QByteArray, answer);
  W_Main& w = servicewindow::window();
  // Known texts put in beforehand: the answer must leave both as they are, which shows that
  // nothing was written.
  w.Label_CurrentPublisherID->setText(QStringLiteral("-"));
  w.TextField_FactorP->setText(QStringLiteral("1.00"));
  m_fake.setAnswer("/core/publisher", 200, answer, "application/json");
  w.PVXgetPublisherDefaults();
  QTEST(logTexts(), "log");
  QCOMPARE(w.Label_CurrentPublisherID->text(), QStringLiteral("-"));
  QCOMPARE(w.TextField_FactorP->text(), QStringLiteral("1.00"));
  QVERIFY(!w.publisherDefaultsLoaded);
}

void TestPublisher::factorsFromFields_data() {
  QTest::addColumn<int>("unitRow");  // -1: none selected
  QTest::addColumn<QString>("factor");
  QTest::addColumn<QByteArray>("expectedTail");
  // Row 1 of the popup carries unit 2, and the request sends the unit, not the row.
  QTest::newRow("unit selected")
      << 1 << "2"
      << QByteArray(R"("FactorP":2.0,"CurrencyExchangeGBP":0.8,"CurrencyExchangeEUR":1.0,)"
                    R"("CurrencyExchangeUSD":1.125,"CostValue":12.5,"CostUnit":2,)"
                    R"("FixedCostValue":0.0,"PremiumFactor":1.5})");
  // With no row selected the unit falls back to 5, and "1,5 apples" is sent as 1.5.
  QTest::newRow("no unit, odd texts")
      << -1 << "1,5 apples"
      << QByteArray(R"("FactorP":1.5,"CurrencyExchangeGBP":0.8,"CurrencyExchangeEUR":1.0,)"
                    R"("CurrencyExchangeUSD":1.125,"CostValue":12.5,"CostUnit":5,)"
                    R"("FixedCostValue":0.0,"PremiumFactor":1.5})");
}

void TestPublisher::factorsFromFields() {
  QFETCH(int, unitRow);
  QFETCH(QString, factor);
  QFETCH(QByteArray, expectedTail);
  W_Main& w = servicewindow::window();
  w.TextField_FactorP->setText(factor);
  w.TextField_CostValue->setText(QStringLiteral("12.5"));
  w.PopupMenu_CostUnit->SetSelectedRowIndex(unitRow);
  // The texts cover forms a user may type: empty is sent as 0.0, a leading blank is skipped, ".8"
  // becomes 0.8 and "1.000" becomes 1.0.
  w.TextField_FixedCostValue->setText(QString());
  w.TextField_PremiumFactor->setText(QStringLiteral(" 1.5"));
  w.TextField_GBP->setText(QStringLiteral(".8"));
  w.TextField_USD->setText(QStringLiteral("1.125"));
  w.TextField_EUR->setText(QStringLiteral("1.000"));
  w.PVXupdateFactors();
  // The key is known only at run time, so it is joined in front of the fixed rest of the body that
  // the data row supplies.
  QCOMPARE(servicewindow::bodies(m_fake, "/core/publisher/update"),
           QList<QByteArray>{R"({"APIKey":")" + m_fake.apiKey().toUtf8() + "\"," + expectedTail});
  QCOMPARE(logTexts(), (QStringList{"Valid request", "Let's check the result", "Update success"}));
}

// "12,5" typed as the default cost is 12.5 at the service and comes back so,
// as the upload and edit costs read it; the factors and rates alike.
void TestPublisher::decimalCommaSentAndReloaded() {
  W_Main& w = servicewindow::window();
  const bool wasPub = w.isPub;
  // QCOMPARE leaves the function on failure, so the flag is restored by a guard and not by a last
  // line that might not be reached.
  auto restore = qScopeGuard([&] { w.isPub = wasPub; });
  // A publisher account is needed here because the button reloads the defaults after the update
  // only for such an account.
  w.isPub = true;
  w.PopupMenu_CostUnit->SetSelectedRowIndex(1);  // square centimetre
  w.TextField_CostValue->setText(QStringLiteral("12,5"));
  w.TextField_FixedCostValue->setText(QStringLiteral("3,75"));
  w.TextField_FactorP->setText(QStringLiteral("2,5"));
  w.TextField_PremiumFactor->setText(QStringLiteral("1,25"));
  w.TextField_GBP->setText(QStringLiteral("0,86"));
  w.TextField_USD->setText(QStringLiteral("1,125"));
  w.TextField_EUR->setText(QStringLiteral("1,0"));
  // A disabled button ignores mouse clicks, so without this the test would depend on the state the
  // window was left in.
  w.PushButton_updateAll->setEnabled(true);
  QTest::mouseClick(w.PushButton_updateAll, Qt::LeftButton);
  QCOMPARE(servicewindow::bodies(m_fake, "/core/publisher/update"),
           QList<QByteArray>{R"({"APIKey":")" + m_fake.apiKey().toUtf8() +
                             R"(","FactorP":2.5,"CurrencyExchangeGBP":0.86,"CurrencyExchangeEUR":1.0,)"
                             R"("CurrencyExchangeUSD":1.125,"CostValue":12.5,"CostUnit":2,)"
                             R"("FixedCostValue":3.75,"PremiumFactor":1.25})"});
  // The reload shows what the service now holds.
  QCOMPARE(m_fake.requests("/core/publisher").size(), 1);
  // The typed "12,5" returns as 12.500 because the selected unit 2 shows costs with three
  // decimals. The other fields show two.
  QCOMPARE(w.TextField_CostValue->text(), QStringLiteral("12.500"));
  QCOMPARE(w.TextField_FixedCostValue->text(), QStringLiteral("3.75"));
  QCOMPARE(w.TextField_FactorP->text(), QStringLiteral("2.50"));
  QCOMPARE(w.TextField_PremiumFactor->text(), QStringLiteral("1.25"));
  QCOMPARE(w.PopupMenu_CostUnit->SelectedRowTag().toInt(), 2);
}

void TestPublisher::factorsAnswers_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("outcome");
  QTest::newRow("json success") << QByteArray(R"({"Message":"Success"})") << "Update success";
  // The word is found in any case and in plain text too, so the answer need not be JSON.
  QTest::newRow("plain text, any case") << QByteArray("all fine: SUCCESS") << "Update success";
  // The marker counts only as a word of its own.
  QTest::newRow("inside another word")
      << QByteArray("unSUCCESSful? no, fine") << "Update Failure: unSUCCESSful? no, fine";
  QTest::newRow("failure") << QByteArray(R"({"Message":"Invalid factor"})")
                           << R"(Update Failure: {"Message":"Invalid factor"})";
  // The logged text is the decoded one: %20 appears as a blank.
  QTest::newRow("percent-encoded failure") << QByteArray("Not%20allowed") << "Update Failure: Not allowed";
}

void TestPublisher::factorsAnswers() {
  QFETCH(QByteArray, answer);
  QFETCH(QString, outcome);
  // The status is 200 in the failure rows as well, so the outcome is decided by the text of the
  // answer alone.
  m_fake.setAnswer("/core/publisher/update", 200, answer, "text/plain");
  servicewindow::window().PVXupdateFactors();
  QCOMPARE(logTexts(), (QStringList{"Valid request", "Let's check the result", outcome}));
}

// With one control missing the update must give up before it sends or logs anything, since a
// partial set of factors would be wrong at the service.
void TestPublisher::factorsWithoutAControl() {
  W_Main& w = servicewindow::window();
  TextField* gbp = w.TextField_GBP;
  w.TextField_GBP = nullptr;
  w.PVXupdateFactors();  // returns normally
  // Put back before the checks: a failing QVERIFY returns at once and would leave the shared
  // window without its field for later tests.
  w.TextField_GBP = gbp;
  QVERIFY(m_fake.requests("/core/publisher/update").isEmpty());
  QVERIFY(logTexts().isEmpty());
}

void TestPublisher::updateAllSendsFieldsForAnyAccount() {
  W_Main& w = servicewindow::window();
  w.TextField_FactorP->setText(QStringLiteral("3"));
  // Calls the action directly, so the result does not depend on whether the button is enabled.
  // Both account flags are off here, as init set them.
  w.PushButton_updateAll_Action();
  QCOMPARE(m_fake.requests("/core/publisher/update").size(), 1);
  QCOMPARE(m_fake.requests("/core/publisher/update")[0].json()["FactorP"].get<double>(), 3.0);
  // A print shop does not reload the defaults.
  QVERIFY(m_fake.requests("/core/publisher").isEmpty());
}

void TestPublisher::publisherMediaLoad() {
  W_Main& w = servicewindow::window();
  QSignalSpy changes(w.PopupMenu_MediaPricing, &PopupMenu::Change);
  w.PVXpublisherMedia();
  QCOMPARE(servicewindow::bodies(m_fake, "/core/publisher/medias"),
           QList<QByteArray>{servicewindow::keyBody(m_fake)});
  QCOMPARE(rows(w.PopupMenu_MediaPricing),
           (QStringList{"Fine Art Paper 310g", "Canvas Satin 380g", "Photo Lustre 260g", "Add New"}));
  QCOMPARE(w.PopupMenu_MediaPricing->SelectedRowIndex(), 0);
  // Filling the popup must not raise a change per row. The single signal comes with the selection
  // of the first medium.
  QCOMPARE(changes.count(), 1);
  const StringTable& t = w.PVXpublisherMedias;
  // Columns are addressed by number here to pin their order. Whole numbers are stored without a
  // decimal, so a cost of 60 reads "60".
  const QStringList second{t(1, 0), t(1, 1), t(1, 2), t(1, 3), t(1, 4), t(1, 5), t(1, 6), t(1, 7)};
  QCOMPARE(second, (QStringList{"PM-2", "Canvas Satin 380g", "60", "5", "8.5", "1.2", "True", "True"}));
  QCOMPARE(logTexts(),
           (QStringList{"PVX Publisher Media query", "OK", "Found medias", "There are 3 media types",
                        "Adding media 1", "Adding media 2", "Adding media 3",
                        // the first medium, shown by the change the load raises
                        "PREMIUM=False"}));
}

void TestPublisher::publisherMediaEndsWithOneAddNew_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QStringList>("popup");
  QTest::addColumn<int>("selected");
  QTest::addColumn<QString>("lastLog");
  // Where at least one medium is listed, the first is selected, and the change this raises logs
  // the PREMIUM line last.
  QTest::newRow("count above list") << publisherMediaAnswer(3, 2)
                                    << QStringList{"Medium 0", "Medium 1", "Add New"} << 0 << "PREMIUM=False";
  QTest::newRow("count below list") << publisherMediaAnswer(1, 3) << QStringList{"Medium 0", "Add New"} << 0
                                    << "PREMIUM=False";
  // "Add New" alone is not selected: the selection is -1, no change follows, and the count line
  // stays last in the log.
  QTest::newRow("count zero") << publisherMediaAnswer(0, 0) << QStringList{"Add New"} << -1
                              << "There are 0 media types";
  // A negative count is logged as sent and then read as no media, even though two are listed.
  QTest::newRow("negative count") << publisherMediaAnswer(-1, 2) << QStringList{"Add New"} << -1
                                  << "There are -1 media types";
  QTest::newRow("medias null") << QByteArray(R"({"Count":2,"Medias":null})") << QStringList{"Add New"} << -1
                               << "There are 2 media types";
  QTest::newRow("no marker") << QByteArray(R"({"Message":"Unauthorized"})") << QStringList{"Add New"} << -1
                             << "Failed to find medias";
  QTest::newRow("empty") << QByteArray() << QStringList{"Add New"} << -1 << "Failed to find medias";
  // The text passes the search for the marker and fails in the parser. The popup must still end
  // with its "Add New" row.
  QTest::newRow("not json") << QByteArray("medias?") << QStringList{"Add New"} << -1
                            << "Error updating PVX media popupmedia";
  // One medium sent wrong costs its own row only, with a log line.
  QTest::newRow("second medium broken")
      << QByteArray(R"({"Count":2,"Medias":[)" + QByteArray::fromStdString(publisherMedium(0).dump()) +
                    R"(,{"MediaID":"x","MediaName":"y"}]})")
      << QStringList{"Medium 0", "Add New"} << 0 << "PREMIUM=False";
  // A medium left out does not end the reading: the third entry still gets its row, directly after
  // the first.
  QTest::newRow("middle medium broken")
      << QByteArray(R"({"Count":3,"Medias":[)" + QByteArray::fromStdString(publisherMedium(0).dump()) +
                    R"(,{"MediaID":"x","MediaName":"y","CostValue":null},)" +
                    QByteArray::fromStdString(publisherMedium(2).dump()) + "]}")
      << QStringList{"Medium 0", "Medium 2", "Add New"} << 0 << "PREMIUM=False";
  // Text is not converted to a number, even when it looks like one, so this medium is left out and
  // no row remains to select.
  QTest::newRow("cost as text")
      << QByteArray(R"({"Count":1,"Medias":[{"MediaID":"x","MediaName":"y","CostValue":"1","CostUnit":5,)"
                    R"("FixedCostValue":1,"MediaFactor":1,"Premium":false,"Available":true}]})")
      << QStringList{"Add New"} << -1 << "Medium 1 left out: not a number: \"1\"";
}

void TestPublisher::publisherMediaEndsWithOneAddNew() {
  QFETCH(QByteArray, answer);
  QFETCH(QStringList, popup);
  QFETCH(QString, lastLog);
  W_Main& w = servicewindow::window();
  // Fills the popup from the fake's own answer first, so the load under test has to replace old
  // rows and not append to them. The log is cleared afterwards so that only the second load is
  // judged.
  w.PVXpublisherMedia();
  testenv::clearLog();
  m_fake.setAnswer("/core/publisher/medias", 200, answer, "application/json");
  w.PVXpublisherMedia();  // raises nothing
  QCOMPARE(rows(w.PopupMenu_MediaPricing), popup);
  QTEST(w.PopupMenu_MediaPricing->SelectedRowIndex(), "selected");
  QCOMPARE(logTexts().last(), lastLog);
  if (popup.size() > 1) QVERIFY(logTexts().filter(QStringLiteral(" left out: ")).size() <= 1);
  // The two names mean different entries. The popup's "Medium 2" is the third medium, named by its
  // index from zero, while the log line counts from one and means the broken second entry.
  if (popup.contains(QStringLiteral("Medium 2")))
    QVERIFY(logTexts().contains(QStringLiteral("Medium 2 left out: not a number: null")));
}

void TestPublisher::publisherMediaManyRows() {
  W_Main& w = servicewindow::window();
  m_fake.setAnswer("/core/publisher/medias", 200, publisherMediaAnswer(30, 30), "application/json");
  w.PVXpublisherMedia();
  // Thirty media plus the "Add New" row. The last medium is checked in the table as well, since
  // popup and table must agree on the row index.
  QCOMPARE(w.PopupMenu_MediaPricing->RowCount(), 31);
  QCOMPARE(w.PopupMenu_MediaPricing->RowText(29), QStringLiteral("Medium 29"));
  QCOMPARE(w.PopupMenu_MediaPricing->RowText(30), QStringLiteral("Add New"));
  QCOMPARE(w.PVXpublisherMedias(29, publishermedia::MediaID), QStringLiteral("PM-29"));
}

void TestPublisher::businessDefaults_data() {
  QTest::addColumn<bool>("loggedIn");
  QTest::addColumn<QByteArray>("answer");  // empty: the fake's own
  QTest::addColumn<QStringList>("log");
  QTest::newRow("service answer") << true << QByteArray()
                                  << QStringList{"PVX BusinessDefault", "OK", "Defaults Received"};
  // Sent all the same before a login; the service refuses it.
  QTest::newRow("no key yet") << false << QByteArray()
                              << QStringList{"PVX BusinessDefault", "OK", "Failed to retrieve defaults"};
  // Unlike the success word of the factors update, this marker also counts inside a longer word
  // and in another case: "mypublisherIDs" is enough. With no fault in the JSON, nothing more is
  // logged.
  QTest::newRow("marker in a word") << true << QByteArray(R"({"Note":"see mypublisherIDs"})")
                                    << QStringList{"PVX BusinessDefault", "OK", "Defaults Received"};
  // Passes the marker search but is no JSON, so the exception is caught and logged after the line
  // that reports the defaults as received.
  QTest::newRow("not json") << true << QByteArray("PublisherID")
                            << QStringList{"PVX BusinessDefault", "OK", "Defaults Received",
                                           "Business defaults request ended by an exception"};
}

void TestPublisher::businessDefaults() {
  QFETCH(bool, loggedIn);
  QFETCH(QByteArray, answer);
  W_Main& w = servicewindow::window();
  // Setting an answer replaces the fake's own reply, so a row that wants that reply must skip this
  // call.
  if (!answer.isEmpty()) m_fake.setAnswer("/core/publisher/business", 200, answer, "application/json");
  const QString key = loggedIn ? m_fake.apiKey() : QString();
  w.APIkey = key;
  w.PVXgetBusinessdefault();
  // The request is sent with or without a login, and BusinessID is the same text in both cases;
  // only the key changes.
  QCOMPARE(servicewindow::bodies(m_fake, "/core/publisher/business"),
           QList<QByteArray>{R"({"APIKey":")" + key.toUtf8() + R"(","BusinessID":"9"})"});
  QTEST(logTexts(), "log");
}

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file gets
// its generated code compiled into that same file.
TESSIVO_TEST_MAIN(TestPublisher, App)
#include "tst_publisher.moc"
