/*
 * Checks how the name and media lists of the service are read, first on the readers alone and then
 * through the main window's loaders. The reader tests hand built or parsed JSON straight to the
 * functions and compare what they return, store and log. The loader tests set an answer or a fault
 * on the fake service, call a loader of the window, and compare the pop-ups, the requests received
 * and the log. One fake and one window serve all tests, so each test relies on init() to undo what
 * an earlier one left behind.
 */
#include <QSignalSpy>
#include <QTest>

#include "app/App.h"
#include "catalogue/FilterLists.h"
#include "platform/Exceptions.h"
#include "platform/json/Read.h"
#include "printing/MediaList.h"
#include "support/ServiceWindow.h"
#include "support/TestEnv.h"

using fakeservice::FakeService;
using fakeservice::Fault;
using Json = nlohmann::ordered_json;
using servicewindow::logTexts;
using servicewindow::rows;

// QtTest carries table values in QVariant, so the Json type must be known to Qt's metatype system
// before addColumn<Json>() and QFETCH(Json, ...) can use it.
Q_DECLARE_METATYPE(Json)

// The artist, category and print media lists: reading the answers, and the
// loaders of the main window against the fake service.
class TestLists : public QObject {
  Q_OBJECT
 private slots:
  // QtTest finds these slots by name: a slot ending in _data fills the table for the slot with the
  // same name without that ending, so the two must be renamed together. init() runs again before
  // every row of such a table, not just once per test function.
  void initTestCase();
  void init();
  void cleanupTestCase();

  // Reading the answers
  void readNameList_data();
  void readNameList();
  void nameListWithoutCount_data();
  void nameListWithoutCount();
  void readMedia_data();
  void readMedia();
  void longMediaNameIsCut();
  void mediaFailureKeepsEarlierRows();
  void mediaTableGrows();

  // Artist and category loaders
  void artistsLoad();
  void categoriesLoadFillsBothPopups();
  void noPublisherSelected();
  void countAboveListAddsWhatExists();
  void countBelowListTakesCount();
  void countZeroAddsNothing();
  void answerWithoutMarker_data();
  void answerWithoutMarker();
  void markerButNoJsonIsRaised();
  void listMemberMissing();
  void artistAccountLocksTheFilter_data();
  void artistAccountLocksTheFilter();
  void publisherChange();

  // Media loader
  void mediaLoad();
  void mediaWithoutPublisher();
  void mediaOddAnswers_data();
  void mediaOddAnswers();
  void mediaCountAboveList();
  void mediaManyRows();

 private:
  // Started once in initTestCase() and stopped in cleanupTestCase(). Answers, faults and recorded
  // requests belong to one test only, and init() clears them before the next.
  FakeService m_fake;
};

namespace {

Json parse(const char* text) {
  return Json::parse(text);
}

// Builds one entry of a Medias list. The medium's own MaxWidth (999) differs from the server's
// (1200) on purpose, so a test can tell which of the two was stored. With server false the member
// is present but null, which the reader skips; a member missing altogether is a different case,
// and raises.
Json mediumJson(const QString& name, const QString& profile = QStringLiteral("P"), bool server = true) {
  Json m;
  m["WebName"] = name.toStdString();
  m["ProfileName"] = profile.toStdString();
  m["MaxWidth"] = 999;
  m["UnitCost"] = 1.5;
  if (server)
    m["Server"] = Json{{"ServerID", "S-" + name.toStdString()},
                       {"QueueName", "Q-" + name.toStdString()},
                       {"MaxWidth", 1200}};
  else
    m["Server"] = nullptr;
  return m;
}

// The count and the length of the list are set apart from each other, so that an answer can
// contradict itself: mediaAnswer(5, 2) says Count 5 but lists only M0 and M1.
QByteArray mediaAnswer(int count, int listed) {
  Json list = Json::array();
  for (int i = 0; i < listed; ++i) list.push_back(mediumJson(QStringLiteral("M%1").arg(i)));
  // A braced list whose elements are all pairs starting with a string becomes a JSON object, not
  // an array, which is why this yields {"Count":...,"Medias":[...]}.
  return QByteArray::fromStdString(Json{{"Count", count}, {"Medias", list}}.dump());
}

}  // namespace

void TestLists::initTestCase() {
  // When initTestCase() fails, QtTest runs none of the test functions, so a fake that cannot start
  // shows up as one failure here rather than as one in every loader test.
  QVERIFY(servicewindow::start(m_fake));
  servicewindow::window();
}

// Puts the shared window back into the state the tests assume: a key the fake knows, an account
// that is not an artist's, and publisher row 1 selected. A test that needs something else, such as
// no publisher, sets it itself after this.
void TestLists::init() {
  servicewindow::clearFake(m_fake);
  testenv::clearLog();
  W_Main& w = servicewindow::window();
  w.APIkey = m_fake.apiKey();
  w.isArt = false;
  servicewindow::setPublishers(w, 1);
  // A failed artist load disables this button, and answerWithoutMarker() checks for that. Left
  // disabled by an earlier row, it would let the check pass without the loader having done
  // anything.
  w.PushButton_Search->setEnabled(true);
  // While this flag is set, a change of publisher loads nothing and choosing a medium stops early.
  // The tests can therefore move the publisher selection without causing requests;
  // publisherChange() clears the flag to see the handler at work.
  App::instance().BootFlag = true;
}

void TestLists::cleanupTestCase() {
  m_fake.stop();
}

// ---- Reading the answers -----------------------------------------------------------

void TestLists::readNameList_data() {
  QTest::addColumn<Json>("answer");
  // QtTest wants a value of exactly the column's type, hence qint64(2) in the rows below; a bare 2
  // is an int and would be refused.
  QTest::addColumn<qint64>("count");
  QTest::addColumn<bool>("hasList");
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QString>("mismatch");

  QTest::newRow("complete") << parse(R"({"Count":2,"Artists":["A","B"]})") << qint64(2) << true
                            << QStringList{"A", "B"} << QString();
  QTest::newRow("count below list") << parse(R"({"Count":2,"Artists":["A","B","C","D","E"]})") << qint64(2)
                                    << true << QStringList{"A", "B"} << QString();
  // The count is reported as it came (5), while the names are just the two that exist. Only this
  // direction gives a mismatch line: in the row above, Count 2 with five names takes the first two
  // and says nothing.
  QTest::newRow("count above list") << parse(R"({"Count":5,"Artists":["A","B"]})") << qint64(5) << true
                                    << QStringList{"A", "B"} << "Artists answer counts 5 but lists 2";
  QTest::newRow("count zero") << parse(R"({"Count":0,"Artists":["A"]})") << qint64(0) << true << QStringList{}
                              << QString();
  // A negative count is handed on unchanged as -3 and takes no names, so a caller must not use it
  // as a size without looking at its sign.
  QTest::newRow("negative count") << parse(R"({"Count":-3,"Artists":["A"]})") << qint64(-3) << true
                                  << QStringList{} << QString();
  // Without a list there is no mismatch line either, although the count says 3. Null, an object
  // and a plain text in place of the array all count as having no list in the rows that follow.
  QTest::newRow("no list") << parse(R"({"Count":3})") << qint64(3) << false << QStringList{} << QString();
  QTest::newRow("null list") << parse(R"({"Count":3,"Artists":null})") << qint64(3) << false << QStringList{}
                             << QString();
  QTest::newRow("object list") << parse(R"({"Count":1,"Artists":{"a":"A"}})") << qint64(1) << false
                               << QStringList{} << QString();
  QTest::newRow("plain value list") << parse(R"({"Count":1,"Artists":"A"})") << qint64(1) << false
                                    << QStringList{} << QString();
  // Duplicates stay, since the names mirror the answer row by row, and a number among them is
  // turned into its text, 42 into "42".
  QTest::newRow("duplicates and a number") << parse(R"({"Count":3,"Artists":["A","A",42]})") << qint64(3)
                                           << true << QStringList{"A", "A", "42"} << QString();
  QTest::newRow("count as text") << parse(R"({"Count":"2","Artists":["A","B","C"]})") << qint64(2) << true
                                 << QStringList{"A", "B"} << QString();
  // The fraction is dropped, not rounded: 2.7 becomes 2, so C is left out.
  QTest::newRow("fractional count") << parse(R"({"Count":2.7,"Artists":["A","B","C"]})") << qint64(2) << true
                                    << QStringList{"A", "B"} << QString();
}

void TestLists::readNameList() {
  QFETCH(Json, answer);
  const filterlists::NameList list = filterlists::readNameList(answer, "Artists");
  QTEST(list.count, "count");
  QTEST(list.hasList, "hasList");
  QTEST(list.names, "names");
  QTEST(filterlists::countMismatchLine(filterlists::Kind::Artists, list), "mismatch");
}

void TestLists::nameListWithoutCount_data() {
  QTest::addColumn<Json>("answer");
  QTest::newRow("no count") << parse(R"({"Artists":["A"]})");
  // Member names are matched with their case, so "count" does not stand in for "Count".
  QTest::newRow("count in another case") << parse(R"({"count":1,"Artists":["A"]})");
  // An array at the top raises the same exception as an object without the member, so callers have
  // one type to catch for both.
  QTest::newRow("not an object") << parse(R"(["Artists"])");
}

void TestLists::nameListWithoutCount() {
  QFETCH(Json, answer);
  QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, filterlists::readNameList(answer, "Artists"));
}

void TestLists::readMedia_data() {
  QTest::addColumn<Json>("answer");
  // The number of rows kept in the table, which can be lower than the number of "Adding media"
  // lines: a medium is logged before it is decided whether it is kept.
  QTest::addColumn<int>("stored");
  QTest::addColumn<QStringList>("webNames");
  QTest::addColumn<QStringList>("log");

  Json two = Json{{"Count", 2}, {"Medias", Json::array({mediumJson("A"), mediumJson("B")})}};
  QTest::newRow("two media") << two << 2 << QStringList{"A", "B"}
                             << QStringList{"There are 2 media types", "Adding media 1", "WebName=A",
                                            "Adding media 2", "WebName=B"};
  // A has a null server and B an empty profile, so only C is stored. It lands in row 0, yet its
  // log line says "Adding media 3": the log numbers follow the position in the answer, the table
  // rows do not.
  Json skipped =
      Json{{"Count", 3},
           {"Medias", Json::array({mediumJson("A", "P", false), mediumJson("B", ""), mediumJson("C")})}};
  QTest::newRow("no server, empty profile")
      << skipped << 1 << QStringList{"C"}
      << QStringList{"There are 3 media types", "Adding media 1", "WebName=A", "Adding media 2", "WebName=B",
                     "Adding media 3",          "WebName=C"};
  Json below = Json{{"Count", 1}, {"Medias", Json::array({mediumJson("A"), mediumJson("B")})}};
  QTest::newRow("count below list") << below << 1 << QStringList{"A"}
                                    << QStringList{"There are 1 media types", "Adding media 1", "WebName=A"};
  Json above = Json{{"Count", 4}, {"Medias", Json::array({mediumJson("A"), mediumJson("B")})}};
  // The mismatch line comes straight after the count and before the first medium, and the two
  // media that exist are still stored.
  QTest::newRow("count above list") << above << 2 << QStringList{"A", "B"}
                                    << QStringList{
                                           "There are 4 media types", "Medias answer counts 4 but lists 2",
                                           "Adding media 1",          "WebName=A",
                                           "Adding media 2",          "WebName=B"};
  QTest::newRow("count zero") << Json{{"Count", 0}, {"Medias", Json::array()}} << 0 << QStringList{}
                              << QStringList{"There are 0 media types"};
  // A null list stores nothing and, unlike a list that is too short, logs no mismatch, although
  // the count is 2.
  QTest::newRow("no array") << Json{{"Count", 2}, {"Medias", nullptr}} << 0 << QStringList{}
                            << QStringList{"There are 2 media types"};
}

void TestLists::readMedia() {
  QFETCH(Json, answer);
  QFETCH(QStringList, webNames);
  StringTable table(25, 6);
  QStringList log;
  const medialist::Read read = medialist::readMedia(answer, table, [&](const QString& l) { log << l; });
  QTEST(read.stored, "stored");
  QTEST(log, "log");
  // Kept media fill the table from row 0 without gaps, so the i-th expected name must stand in row
  // i even when media before it were skipped.
  for (int i = 0; i < webNames.size(); ++i) {
    const QString& n = webNames.at(i);
    QCOMPARE(table(i, medialist::WebName), n);
    QCOMPARE(table(i, medialist::Profile), QStringLiteral("P"));
    QCOMPARE(table(i, medialist::Server), "S-" + n);
    QCOMPARE(table(i, medialist::Queue), "Q-" + n);
    // The server's width, not the medium's.
    QCOMPARE(table(i, medialist::MaxWidth), QStringLiteral("1200"));
  }
}

// A name no person reads to its end is cut as the other texts of an answer
// are; what goes back to the service stays as it came.
void TestLists::longMediaNameIsCut() {
  Json medium = mediumJson(QStringLiteral("A"));
  // Replaced after mediumJson() has derived the server and queue names from "A", so those two
  // remain S-A and Q-A and only the name is overlong.
  medium["WebName"] = std::string(500000, 'm');
  StringTable table(25, 6);
  QStringList log;
  const medialist::Read read = medialist::readMedia(Json{{"Count", 1}, {"Medias", Json::array({medium})}},
                                                    table, [&](const QString& l) { log << l; });
  QCOMPARE(read.stored, 1);
  // The cut leaves exactly kMaxShownChars characters with no mark added at the end, and the log
  // line carries the same shortened name as the table.
  const QString shown(json::kMaxShownChars, QLatin1Char('m'));
  QCOMPARE(table(0, medialist::WebName), shown);
  QVERIFY(log.contains(QStringLiteral("WebName=") + shown));
  QCOMPARE(table(0, medialist::Server), QStringLiteral("S-A"));
  QCOMPARE(table(0, medialist::Queue), QStringLiteral("Q-A"));
}

void TestLists::mediaFailureKeepsEarlierRows() {
  Json broken = mediumJson("B");
  // The server is there but incomplete. That raises, in contrast to a null server, which merely
  // skips the medium.
  broken["Server"].erase("QueueName");
  const Json answer{{"Count", 3}, {"Medias", Json::array({mediumJson("A"), broken, mediumJson("C")})}};
  StringTable table(25, 6);
  // Marks the row that the broken medium would have taken. Finding "older" there afterwards shows
  // that the missing member was noticed before the row's name was written, so a failure leaves no
  // new name beside old values.
  table(1, medialist::WebName) = QStringLiteral("older");
  QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, medialist::readMedia(answer, table, [](const QString&) {}));
  QCOMPARE(table(0, medialist::WebName), QStringLiteral("A"));
  QCOMPARE(table(1, medialist::WebName), QStringLiteral("older"));
}

void TestLists::mediaTableGrows() {
  Json list = Json::array();
  // Forty media go well past the size the table is created with. The table must grow while it is
  // being filled, and must end at row 39, the last one stored.
  for (int i = 0; i < 40; ++i) list.push_back(mediumJson(QStringLiteral("M%1").arg(i)));
  StringTable table(25, 6);
  const medialist::Read read =
      medialist::readMedia(Json{{"Count", 40}, {"Medias", list}}, table, [](const QString&) {});
  QCOMPARE(read.stored, 40);
  QCOMPARE(table.LastRowIndex(), 39);
  QCOMPARE(table(39, medialist::WebName), QStringLiteral("M39"));
}

// ---- Artist and category loaders ---------------------------------------------------

void TestLists::artistsLoad() {
  W_Main& w = servicewindow::window();
  w.PopupMenu_ArtistSearch->RemoveAllRows();
  // This row and the text set next are leftovers the loader has to remove; without them, the
  // checks below could not tell clearing from never having been filled.
  w.PopupMenu_ArtistSearch->AddRow(QStringLiteral("placeholder"));
  w.TextArea1->SetText(QStringLiteral("used for debugging"));
  w.PVXartistInit();
  // Comparing with a list of one body also proves that a single request was sent, and that it
  // carried nothing but the key.
  QCOMPARE(servicewindow::bodies(m_fake, "/pvx/artists"), QList<QByteArray>{servicewindow::keyBody(m_fake)});
  QCOMPARE(rows(w.PopupMenu_ArtistSearch), (QStringList{"All", "Mara Lindqvist", "Jonas Verbeek",
                                                        "Élodie Martin", "Kenji Watanabe", "Sofia Russo"}));
  QCOMPARE(w.PopupMenu_ArtistSearch->SelectedRowIndex(), 0);
  QCOMPARE(w.TextArea1->Text(), QString());
  QCOMPARE(logTexts(),
           (QStringList{"PVX Artist init, remove old entries", "Artist init for publisher 1", "OK",
                        "There are 5 artists in  this collection", "Adding Artist 1: Mara Lindqvist",
                        "Adding Artist 2: Jonas Verbeek", "Adding Artist 3: Élodie Martin",
                        "Adding Artist 4: Kenji Watanabe", "Adding Artist 5: Sofia Russo",
                        "PVX Artists init succesfully completed"}));
}

void TestLists::categoriesLoadFillsBothPopups() {
  W_Main& w = servicewindow::window();
  // The "All" row of the publisher pop-up: identifier 0, the same request.
  w.PopupMenu_Publishers->SetSelectedRowIndex(0);
  // Counts the Change signals of the upload pop-up. Filling it with seven rows must give one
  // signal, not one for each row added.
  QSignalSpy uploadChanges(w.PopupMenu_Ucategory, &PopupMenu::Change);
  w.PVXcategoryInit();
  QCOMPARE(servicewindow::bodies(m_fake, "/pvx/categories"),
           QList<QByteArray>{servicewindow::keyBody(m_fake)});
  const QStringList names{"Abstract", "Architecture", "Botanical", "Landscape", "Seascape"};
  QCOMPARE(rows(w.PopupMenu_Category), QStringList{"All"} + names);
  // The upload pop-up frames the same names with its own first and last rows, so a category's row
  // is the same in both pop-ups, but the last row here is not a category.
  QCOMPARE(rows(w.PopupMenu_Ucategory), QStringList{"Select Category"} + names + QStringList{"Custom"});
  QCOMPARE(w.PopupMenu_Category->SelectedRowIndex(), 0);
  QCOMPARE(w.PopupMenu_Ucategory->SelectedRowIndex(), 0);
  QCOMPARE(uploadChanges.count(), 1);
  const QStringList log = logTexts();
  QCOMPARE(log.first(), QStringLiteral("Category init for publisher 0"));
  // The number in this line is the answer's count, not a running number, so the same text appears
  // once for each of the five categories.
  QCOMPARE(log.count(QStringLiteral("Adding Category 5")), 5);
  QCOMPARE(log.last(), QStringLiteral("PVX Categories init succesfully completed"));
}

void TestLists::noPublisherSelected() {
  testenv::DialogScope dialogs;
  W_Main& w = servicewindow::window();
  // With no publisher selected the two loaders differ: the artist loader returns silently, the
  // category loader also shows a message. The messages are therefore checked between the two
  // calls, or it would be unclear which one spoke.
  servicewindow::setPublishers(w, -1);
  w.PVXartistInit();
  QCOMPARE(rows(w.PopupMenu_ArtistSearch), QStringList{"All"});
  QCOMPARE(w.PopupMenu_ArtistSearch->SelectedRowIndex(), -1);
  QVERIFY(dialogs->messages.isEmpty());
  w.PVXcategoryInit();
  QCOMPARE(dialogs->messages, QStringList{"Incorrect User/Password combination"});
  QCOMPARE(rows(w.PopupMenu_Category), QStringList{"All"});
  QVERIFY(m_fake.allRequests().isEmpty());
  QCOMPARE(logTexts(), (QStringList{"PVX Artist init, remove old entries", "Art popupindex empty",
                                    "Art popupindex empty"}));
}

void TestLists::countAboveListAddsWhatExists() {
  W_Main& w = servicewindow::window();
  m_fake.setAnswer("/pvx/categories", 200, R"({"Count":5,"Categories":["A","B"]})", "application/json");
  w.PVXcategoryInit();
  QCOMPARE(rows(w.PopupMenu_Category), (QStringList{"All", "A", "B"}));
  QCOMPARE(rows(w.PopupMenu_Ucategory), (QStringList{"Select Category", "A", "B", "Custom"}));
  QCOMPARE(w.PopupMenu_Category->SelectedRowIndex(), 0);
  const QStringList log = logTexts();
  QVERIFY(log.contains(QStringLiteral("Categories answer counts 5 but lists 2")));
  // Two names were added, but the line still says 5, because the number comes from Count and not
  // from the length of the list.
  QCOMPARE(log.count(QStringLiteral("Adding Category 5")), 2);
  QCOMPARE(log.last(), QStringLiteral("PVX Categories init succesfully completed"));
}

void TestLists::countBelowListTakesCount() {
  W_Main& w = servicewindow::window();
  m_fake.setAnswer("/pvx/artists", 200, R"({"Count":2,"Artists":["A","B","C","D","E"]})", "application/json");
  w.PVXartistInit();
  QCOMPARE(rows(w.PopupMenu_ArtistSearch), (QStringList{"All", "A", "B"}));
}

void TestLists::countZeroAddsNothing() {
  W_Main& w = servicewindow::window();
  m_fake.setAnswer("/pvx/artists", 200, R"({"Count":0,"Artists":[]})", "application/json");
  w.PVXartistInit();
  QCOMPARE(rows(w.PopupMenu_ArtistSearch), QStringList{"All"});
  // With a count of zero the loader stops after logging it: "All" is in the pop-up but not
  // selected, and the line reporting completion is not written.
  QCOMPARE(w.PopupMenu_ArtistSearch->SelectedRowIndex(), -1);
  const QStringList log = logTexts();
  QCOMPARE(log.last(), QStringLiteral("There are 0 artists in  this collection"));
}

void TestLists::answerWithoutMarker_data() {
  QTest::addColumn<QString>("fault");  // empty: an answer without the marker
  QTest::newRow("no marker") << QString();
  QTest::newRow("refused connection") << QStringLiteral("close");
}

void TestLists::answerWithoutMarker() {
  QFETCH(QString, fault);
  W_Main& w = servicewindow::window();
  if (fault.isEmpty()) {
    m_fake.setAnswer("/pvx/artists", 200, R"({"Message":"Unauthorized"})", "application/json");
  } else {
    Fault f;
    QVERIFY(fakeservice::parseFault(fault, f));
    m_fake.setFault("/pvx/artists", f);
  }
  w.PVXartistInit();
  // The "All" row is there even after a failure, because the loader rebuilds the pop-up before it
  // looks at the answer. Nothing is selected, which sets this apart from a load that found names,
  // where row 0 is chosen.
  QCOMPARE(rows(w.PopupMenu_ArtistSearch), QStringList{"All"});
  QCOMPARE(w.PopupMenu_ArtistSearch->SelectedRowIndex(), -1);
  QVERIFY(!w.PushButton_Search->isEnabled());
  const QStringList log = logTexts();
  QCOMPARE(log.last(), QStringLiteral("Failed to find Artists"));
  // The loader logs the result of the exchange first and its own verdict last, so the line before
  // the last tells a service that answered without the marker ("OK") from one that could not be
  // reached.
  const QString transport = log.at(log.size() - 2);
  if (fault.isEmpty())
    QCOMPARE(transport, QStringLiteral("OK"));
  else
    QVERIFY2(
        transport.startsWith(QStringLiteral("Artists API error: ")) && transport != "Artists API error: 102",
        qPrintable(transport));
}

void TestLists::markerButNoJsonIsRaised() {
  W_Main& w = servicewindow::window();
  // The word "Categories" in the page is enough to pass the marker test, and status 500 does not
  // stop the loader. The failure therefore appears only when the text is parsed, and unlike an
  // answer without the marker it reaches the caller as an exception.
  m_fake.setAnswer("/pvx/categories", 500, "<html>Categories unavailable</html>", "text/html");
  QVERIFY_THROWS_EXCEPTION(JSONException, w.PVXcategoryInit());
  QCOMPARE(rows(w.PopupMenu_Category), QStringList{"All"});
  QCOMPARE(w.PopupMenu_Category->SelectedRowIndex(), -1);
}

void TestLists::listMemberMissing() {
  W_Main& w = servicewindow::window();
  // The marker stands in another member's text only.
  m_fake.setAnswer("/pvx/artists", 200, R"({"Count":3,"Note":"Artists follow"})", "application/json");
  w.PVXartistInit();
  QCOMPARE(rows(w.PopupMenu_ArtistSearch), QStringList{"All"});
  QCOMPARE(w.PopupMenu_ArtistSearch->SelectedRowIndex(), -1);
  // A count of 3 without a list still ends with the completion line, while a count of 0 ends
  // before it. The log alone does not prove that names were added.
  QCOMPARE(logTexts().last(), QStringLiteral("PVX Artists init succesfully completed"));
}

void TestLists::artistAccountLocksTheFilter_data() {
  QTest::addColumn<QByteArray>("answer");  // empty: the fake's own list
  QTest::addColumn<int>("selected");
  // The account name is set in lower case and the list has "Sofia Russo", so the match ignores
  // case. She is the fifth artist, and with "All" in row 0 her row is 5.
  QTest::newRow("complete load") << QByteArray() << 5;
  // The role step runs after a load without a list as well.
  QTest::newRow("no list") << QByteArray(R"({"Count":3,"Note":"Artists follow"})") << -1;
}

void TestLists::artistAccountLocksTheFilter() {
  QFETCH(QByteArray, answer);
  W_Main& w = servicewindow::window();
  w.isArt = true;
  w.subCompanyName = QStringLiteral("sofia russo");
  if (!answer.isEmpty()) m_fake.setAnswer("/pvx/artists", 200, answer, "application/json");
  w.PVXartistInit();
  // Reset before the first check, since a failing check returns at once and would leave the window
  // in the artist role. The call to setInterface() below also needs the role gone: it is what
  // unlocks the filter again.
  w.isArt = false;
  QTEST(w.PopupMenu_ArtistSearch->SelectedRowIndex(), "selected");
  QVERIFY(!w.PopupMenu_ArtistSearch->isEnabled());
  w.setInterface();
  QVERIFY(w.PopupMenu_ArtistSearch->isEnabled());
  QVERIFY(logTexts().contains(QStringLiteral("Filter Artists for sofia russo")));
}

void TestLists::publisherChange() {
  W_Main& w = servicewindow::window();
  // During start-up the change does nothing.
  w.Label_ImagesFound->setText(QStringLiteral("12 found"));
  w.PopupMenu_Publishers->SetSelectedRowIndex(2);
  QVERIFY(m_fake.allRequests().isEmpty());
  QCOMPARE(w.Label_ImagesFound->text(), QStringLiteral("12 found"));

  // From here on the publisher handler does its work. The image set next is there to be thrown
  // away, just as the label text above is.
  App::instance().BootFlag = false;
  w.PreviewImage = QImage(4, 4, QImage::Format_RGB32);
  w.PopupMenu_Publishers->SetSelectedRowIndex(3);
  QCOMPARE(m_fake.requests("/pvx/artists").size(), 1);
  QCOMPARE(m_fake.requests("/pvx/categories").size(), 1);
  QCOMPARE(w.Label_ImagesFound->text(), QString());
  QVERIFY(w.PreviewImage.isNull());
  QVERIFY(!w.ProgressWheel_Pub->isVisible());
  QVERIFY(logTexts().contains(QStringLiteral("Category init for publisher 3")));

  // A failing artist load ends the handler before the categories, and the
  // wheel does not keep turning.
  m_fake.clearRequests();
  m_fake.setAnswer("/pvx/artists", 200, "Artists: none", "text/plain");
  // The exception raised in the artist loader passes through the pop-up's change handler and comes
  // out of the call that changed the selection, so whoever sets the row has to expect it.
  QVERIFY_THROWS_EXCEPTION(JSONException, w.PopupMenu_Publishers->SetSelectedRowIndex(1));
  QCOMPARE(m_fake.requests("/pvx/artists").size(), 1);
  QVERIFY(m_fake.requests("/pvx/categories").isEmpty());
  QVERIFY(!w.ProgressWheel_Pub->isVisible());
}

// ---- Media loader ------------------------------------------------------------------

void TestLists::mediaLoad() {
  W_Main& w = servicewindow::window();
  QSignalSpy changes(w.PopupMenu_PVXmedia, &PopupMenu::Change);
  w.PVXmediaInit();
  QCOMPARE(servicewindow::bodies(m_fake, "/pvx/medias"), QList<QByteArray>{servicewindow::keyBody(m_fake)});
  const QStringList names{"Fine Art Paper 310g", "Canvas Satin 380g", "Photo Lustre 260g",
                          "Metallic Pearl 255g"};
  QCOMPARE(rows(w.PopupMenu_PVXmedia), names);
  QCOMPARE(w.PopupMenu_PVXmedia->SelectedRowIndex(), 0);
  // The first medium is selected by the loader itself, and that must give exactly one change,
  // however many rows were added before it.
  QCOMPARE(changes.count(), 1);
  QCOMPARE(w.Listbox_PVXmediaPrice->RowCount(), 4);
  for (int i = 0; i < 4; ++i) {
    QCOMPARE(w.Listbox_PVXmediaPrice->Cell(i, 0), names.at(i));
    // Loading fills only the name column of the price list; the second column stays empty until
    // something else sets it.
    QCOMPARE(w.Listbox_PVXmediaPrice->Cell(i, 1), QString());
    QCOMPARE(w.PVXmedias(i, medialist::WebName), names.at(i));
  }
  QCOMPARE(w.PVXmedias(1, medialist::Profile), QStringLiteral("CANVAS380_HPZ6"));
  QCOMPARE(w.PVXmedias(1, medialist::Server), QStringLiteral("8"));
  QCOMPARE(w.PVXmedias(1, medialist::MaxWidth), QStringLiteral("1600"));
  QCOMPARE(w.PVXmedias(1, medialist::Queue), QStringLiteral("HP-Z6-CANVAS"));
  const QStringList log = logTexts();
  QCOMPARE(log.mid(0, 3), (QStringList{"OK", "Found medias", "There are 4 media types"}));
  // Then the first medium is chosen, which waits for the end of start-up.
  QCOMPARE(log.mid(log.size() - 2), (QStringList{"Medias", "not yet, still booting"}));
}

void TestLists::mediaWithoutPublisher() {
  W_Main& w = servicewindow::window();
  // A normal load comes first so that there are rows to lose. The second call must empty both
  // lists even though it gives up before sending a request.
  w.PVXmediaInit();
  QVERIFY(w.PopupMenu_PVXmedia->RowCount() > 0);
  servicewindow::setPublishers(w, -1);
  testenv::clearLog();
  m_fake.clearRequests();
  w.PVXmediaInit();
  QCOMPARE(w.PopupMenu_PVXmedia->RowCount(), 0);
  QCOMPARE(w.Listbox_PVXmediaPrice->RowCount(), 0);
  QVERIFY(m_fake.allRequests().isEmpty());
  QCOMPARE(logTexts(), QStringList{"Cannot Start PVXMediaInit; no publishers yet"});
}

void TestLists::mediaOddAnswers_data() {
  QTest::addColumn<QByteArray>("answer");
  // Just the last lines of the log are compared, so a row lists as many as it takes to show where
  // the loader stopped.
  QTest::addColumn<QStringList>("logTail");
  QTest::newRow("no marker") << QByteArray(R"({"Message":"Unauthorized"})")
                             << QStringList{"OK", "Failed to find medias"};
  QTest::newRow("empty") << QByteArray() << QStringList{"OK", "Failed to find medias"};
  // The marker is searched in the whole text and without regard to case, since real answers have
  // "Medias" and this one has it in lower case inside a note. The loader goes on, finds no list
  // and adds nothing.
  QTest::newRow("medias only in a text") << QByteArray(R"({"Count":2,"Note":"no medias"})")
                                         << QStringList{"OK", "Found medias", "There are 2 media types"};
  QTest::newRow("not json") << QByteArray("medias: none")
                            << QStringList{"OK", "PVXmedia exception error",
                                           "Error updating PVX media popupmedia"};
  // The Server member is absent here, not null, so reading the medium raises. The media loader
  // catches this itself and logs two lines, whereas the artist and category loaders let a parse
  // error out.
  QTest::newRow("missing member")
      << QByteArray(R"({"Count":1,"Medias":[{"WebName":"A","ProfileName":"P"}]})")
      << QStringList{"Found medias", "There are 1 media types",  "Adding media 1",
                     "WebName=A",    "PVXmedia exception error", "Error updating PVX media popupmedia"};
  // A count that is no number is read as 0 and does not raise, so the load ends as an empty one
  // and no error is logged.
  QTest::newRow("count not a number") << QByteArray(R"({"Count":"many","Medias":[]})")
                                      << QStringList{"Found medias", "There are 0 media types", "Medias"};
  QTest::newRow("element not an object")
      << QByteArray(R"({"Count":1,"Medias":[42]})")
      << QStringList{"There are 1 media types", "Adding media 1", "PVXmedia exception error",
                     "Error updating PVX media popupmedia"};
}

void TestLists::mediaOddAnswers() {
  QFETCH(QByteArray, answer);
  QFETCH(QStringList, logTail);
  W_Main& w = servicewindow::window();
  // Fills the lists with the fake's own four media, so that the empty lists checked after the odd
  // answer are the work of the second load.
  w.PVXmediaInit();
  QCOMPARE(w.PopupMenu_PVXmedia->RowCount(), 4);
  testenv::clearLog();
  m_fake.setAnswer("/pvx/medias", 200, answer, "application/json");
  w.PVXmediaInit();  // raises nothing
  QCOMPARE(w.PopupMenu_PVXmedia->RowCount(), 0);
  QCOMPARE(w.PopupMenu_PVXmedia->SelectedRowIndex(), -1);
  QCOMPARE(w.Listbox_PVXmediaPrice->RowCount(), 0);
  const QStringList log = logTexts();
  QCOMPARE(log.mid(log.size() - logTail.size()), logTail);
}

void TestLists::mediaCountAboveList() {
  W_Main& w = servicewindow::window();
  m_fake.setAnswer("/pvx/medias", 200, mediaAnswer(5, 2), "application/json");
  w.PVXmediaInit();
  QCOMPARE(rows(w.PopupMenu_PVXmedia), (QStringList{"M0", "M1"}));
  QCOMPARE(w.PopupMenu_PVXmedia->SelectedRowIndex(), 0);
  QVERIFY(logTexts().contains(QStringLiteral("Medias answer counts 5 but lists 2")));
}

void TestLists::mediaManyRows() {
  W_Main& w = servicewindow::window();
  m_fake.setAnswer("/pvx/medias", 200, mediaAnswer(30, 30), "application/json");
  // The pop-up, the price list and the window's table must agree row by row, because the same row
  // number is used in all three; row 29 is the last of the thirty.
  w.PVXmediaInit();
  QCOMPARE(w.PopupMenu_PVXmedia->RowCount(), 30);
  QCOMPARE(w.Listbox_PVXmediaPrice->RowCount(), 30);
  QCOMPARE(w.PVXmedias(29, medialist::WebName), QStringLiteral("M29"));
  QCOMPARE(w.PopupMenu_PVXmedia->RowText(29), QStringLiteral("M29"));
  // A second, shorter load shows only its own media.
  m_fake.setAnswer("/pvx/medias", 200, mediaAnswer(2, 2), "application/json");
  w.PVXmediaInit();
  QCOMPARE(rows(w.PopupMenu_PVXmedia), (QStringList{"M0", "M1"}));
}

// The include that follows has to stay: the test class with Q_OBJECT is defined in this source
// file and not in a header, so its generated code is compiled in here.
TESSIVO_TEST_MAIN(TestLists, App)
#include "tst_lists.moc"
