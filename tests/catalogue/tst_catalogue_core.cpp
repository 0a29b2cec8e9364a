/*
 * Tests the catalogue's logic without a server or a window. The order follows the data: filters
 * become a request body, an answer becomes entries, an entry becomes a record text, and a selected
 * card's text is read back into values. Paging and the placement of pictures follow as plain
 * arithmetic with fixed expected numbers. The last tests drive list cards directly and count their
 * update notices, as layout and repainting depend on when these are sent.
 */
#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include "app/Strings.h"
#include "catalogue/ArtworkRecord.h"
#include "catalogue/CardGeometry.h"
#include "catalogue/ListItem.h"
#include "catalogue/Paging.h"
#include "catalogue/SearchAnswer.h"
#include "catalogue/SearchRequest.h"
#include "catalogue/SelectedArtwork.h"
#include "catalogue/TagLanguage.h"
#include "platform/Exceptions.h"
#include "support/TestEnv.h"

using ojson = nlohmann::ordered_json;
using piDogSimpleListView::ListItem;
// ordered_json keeps members in the order they were inserted, so expected bodies can fix the order
// as well. The declaration lets such values travel through data rows.
Q_DECLARE_METATYPE(ojson)
Q_DECLARE_METATYPE(searchrequest::Filters)

// The plain functions of the catalogue: the search body, the answer, the
// record text, the selection's reading, paging and the card geometry.
class TestCatalogueCore : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test runs the slots in the order declared here, and a slot with the suffix _data supplies
  // the rows for the slot of the same name.
  void requestBody_data();
  void requestBody();
  void answer_data();
  void answer();
  void searchFailures_data();
  void searchFailures();
  void entryDefaults();
  void hostileTextsAreCut_data();
  void hostileTextsAreCut();
  void deepAnswersAreNoAnswer();
  void goldenRecord_data();
  void goldenRecord();
  void valuesCannotStartLines();
  void readRecord_data();
  void readRecord();
  void captionAndKey_data();
  void captionAndKey();
  void tagLanguages_data();
  void tagLanguages();
  void itemsPerPage_data();
  void itemsPerPage();
  void itemsPerPageLeftByPerson_data();
  void itemsPerPageLeftByPerson();
  void pagingArithmetic_data();
  void pagingArithmetic();
  void thumbnailSizes_data();
  void thumbnailSizes();
  void previewPlacement_data();
  void previewPlacement();
  void logoPlacement_data();
  void logoPlacement();
  void cardNoticesAndSubItems();
  void cardWithoutPictureHoldsItsText_data();
  void cardWithoutPictureHoldsItsText();
  void cardClickEdgesAndSelection();
  void cardMeasuring();
  void cardPaintSkipsOutsideArea();
  void cardImageWithoutPicture();
};

// ---- Request body -------------------------------------------------------------------

void TestCatalogueCore::requestBody_data() {
  QTest::addColumn<searchrequest::Filters>("filters");
  QTest::addColumn<ojson>("expected");
  // Just the key is set, so the first row also fixes the defaults of the filters: start 0, 25
  // items and locale "en". An empty keyword is still sent, as an array with one empty text.
  searchrequest::Filters base;
  base.apiKey = QStringLiteral("K");
  QTest::newRow("defaults") << base
                            << ojson::parse(
                                   R"({"APIKey":"K","Start":0,"Quantity":25,"Locale":"en","webClient":1,
                                "AllImages":false,"Keyword":[""]})");
  // Start counts artworks, not pages: (3 - 1) * 25 = 50.
  auto page3 = base;
  page3.firstPage = 3;
  QTest::newRow("page 3 gives start 50")
      << page3 << ojson::parse(R"({"APIKey":"K","Start":50,"Quantity":25,"Locale":"en","webClient":1,
                                  "AllImages":false,"Keyword":[""]})");
  auto remembered = base;
  remembered.firstPage = 1;
  // A remembered page takes the place of firstPage: (2 - 1) * 10 = 10, although firstPage says 1.
  remembered.pageMemory = 2;
  remembered.itemsPerPage = 10;
  QTest::newRow("remembered page wins")
      << remembered << ojson::parse(R"({"APIKey":"K","Start":10,"Quantity":10,"Locale":"en","webClient":1,
                                       "AllImages":false,"Keyword":[""]})");
  auto filters = base;
  filters.publisherRow = 2;
  // The numeric id is sent as text inside an array. The optional filters stand between the key and
  // Start, while Orientation goes last.
  filters.publisherId = 42;
  filters.artistRow = 1;
  filters.artist = QStringLiteral("Élodie \"M\"");
  filters.categoryRow = 3;
  filters.category = QStringLiteral("Classic / Museum");
  filters.orientationRow = 2;
  QTest::newRow("publisher as text, artist, category, orientation")
      << filters << ojson::parse(R"({"APIKey":"K","PublisherID":["42"],"Artist":["Élodie \"M\""],
                                    "Category":["Classic / Museum"],"Start":0,"Quantity":25,"Locale":"en",
                                    "webClient":1,"AllImages":false,"Keyword":[""],"Orientation":["horizontal"]})");
  // The row decides, not the value: with row 0 or -1 the id 9 and the artist "All" stay out of the
  // body although they are set.
  auto allRows = base;
  allRows.publisherRow = 0;
  allRows.publisherId = 9;
  allRows.artistRow = 0;
  allRows.artist = QStringLiteral("All");
  allRows.categoryRow = -1;
  allRows.orientationRow = 0;
  QTest::newRow("rows 0 and none send no filter")
      << allRows << ojson::parse(R"({"APIKey":"K","Start":0,"Quantity":25,"Locale":"en","webClient":1,
                                    "AllImages":false,"Keyword":[""]})");
  auto keywords = base;
  // Splitting at the commas gives five pieces, and neither the empty ones nor the blanks around
  // "Sea" are dropped. Row 1 of the orientation is "square"; rows 2 and 3 are "horizontal" and
  // "vertical".
  keywords.keyword = QStringLiteral(",Red,, Sea ,");
  keywords.orientationRow = 1;
  QTest::newRow("keyword pieces kept, empty ones too")
      << keywords << ojson::parse(R"({"APIKey":"K","Start":0,"Quantity":25,"Locale":"en","webClient":1,
                                     "AllImages":false,"Keyword":["","Red",""," Sea ",""],"Orientation":["square"]})");
  auto vertical = base;
  vertical.orientationRow = 3;
  vertical.keyword = QStringLiteral("boat");
  QTest::newRow("vertical") << vertical
                            << ojson::parse(
                                   R"({"APIKey":"K","Start":0,"Quantity":25,"Locale":"en","webClient":1,
                                "AllImages":false,"Keyword":["boat"],"Orientation":["vertical"]})");
  auto notPublisher = base;
  // showAll has no effect by itself; it takes isPublisher as well, as the next row shows.
  notPublisher.showAll = true;
  QTest::newRow("all images only for publishers")
      << notPublisher << ojson::parse(R"({"APIKey":"K","Start":0,"Quantity":25,"Locale":"en","webClient":1,
                                         "AllImages":false,"Keyword":[""]})");
  auto publisher = notPublisher;
  publisher.isPublisher = true;
  QTest::newRow("publisher asking for all")
      << publisher << ojson::parse(R"({"APIKey":"K","Start":0,"Quantity":25,"Locale":"en","webClient":1,
                                      "AllImages":true,"Keyword":[""]})");
}

// Parsing the expected text and writing it out again removes the layout of the raw strings, so
// line breaks in the rows do not matter.
void TestCatalogueCore::requestBody() {
  QFETCH(searchrequest::Filters, filters);
  QFETCH(ojson, expected);
  // Compared as text: member order and types (array of text, number 1) count.
  QCOMPARE(QString::fromStdString(searchrequest::imageSearchBody(filters).dump()),
           QString::fromStdString(expected.dump()));
}

// ---- Answer -------------------------------------------------------------------------

namespace {
// A small entry that the reader accepts. It has no artist, price or tags, so tests can add one
// member at a time and see the defaults for the rest.
ojson entry(const std::string& id, const std::string& publisher = "1") {
  return ojson{{"Width", 4000},
               {"Height", 3000},
               {"DpiX", 300},
               {"Reference", "R-" + id},
               {"ItemName", "Item " + id},
               {"ImageID", id},
               {"PublisherID", publisher},
               {"ThumbPath", "https://127.0.0.1/t/" + id + ".jpg"}};
}
// Count, total and the array are independent here, so rows can make them disagree.
ojson answerOf(qint64 count, qint64 total, const ojson& images) {
  return ojson{{"Count", count}, {"Total", total}, {"Images", images}};
}
}  // namespace

void TestCatalogueCore::answer_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<qint64>("perPage");
  QTest::addColumn<int>("outcome");
  QTest::addColumn<qint64>("totalPages");
  QTest::addColumn<QStringList>("ids");
  const auto dump = [](const ojson& j) { return QByteArray::fromStdString(j.dump()); };
  using searchanswer::Outcome;
  // Member names must match exactly: "COUNT" and "tOtAl" do not stand for "Count" and "Total".
  QTest::newRow("marker in other case") << QByteArray(R"({"COUNT":1,"tOtAl":1})") << qint64(25)
                                        << int(Outcome::NotSearchAnswer) << qint64(0) << QStringList{};
  QTest::newRow("marker lower case, member exact")
      << dump(ojson{{"Count", 1}, {"Total", 1}, {"Images", {entry("7")}}, {"note", "total"}}) << qint64(25)
      << int(Outcome::Found) << qint64(1) << QStringList{"7"};
  QTest::newRow("no marker") << QByteArray(R"({"Count":1})") << qint64(25) << int(Outcome::NotSearchAnswer)
                             << qint64(0) << QStringList{};
  // The word alone is not enough; the text must also parse as JSON.
  QTest::newRow("marker but no JSON") << QByteArray("Total failure") << qint64(25)
                                      << int(Outcome::NotSearchAnswer) << qint64(0) << QStringList{};
  // A count of 0 decides the outcome even with a total of 40, and the number of pages is then 0.
  QTest::newRow("count 0") << dump(answerOf(0, 40, ojson::array())) << qint64(25) << int(Outcome::NoArtworks)
                           << qint64(0) << QStringList{};
  // The ids run from 100 to 124, so a wrong order or a lost entry shows up in the comparison.
  ojson twentyFive = ojson::array();
  QStringList ids;
  for (int i = 0; i < 25; ++i) {
    twentyFive.push_back(entry(std::to_string(100 + i)));
    ids << QString::number(100 + i);
  }
  // Pages are rounded up: 26 artworks at 25 a page need 2, while exactly 25 need 1.
  QTest::newRow("total 26 at 25 a page: two pages")
      << dump(answerOf(25, 26, twentyFive)) << qint64(25) << int(Outcome::Found) << qint64(2) << ids;
  QTest::newRow("total 25 at 25: one page")
      << dump(answerOf(25, 25, twentyFive)) << qint64(25) << int(Outcome::Found) << qint64(1) << ids;
  // The page size limits what is read: 10 of the 25 entries are taken. The total of 51 at 10 a
  // page gives 6 pages.
  QTest::newRow("count above page size reads a page") << dump(answerOf(25, 51, twentyFive)) << qint64(10)
                                                      << int(Outcome::Found) << qint64(6) << ids.mid(0, 10);
  // The count may promise more than the array holds. Reading stops at the array's end, and the
  // answer still counts as found.
  QTest::newRow("count beyond the array reads what is there")
      << dump(answerOf(5, 5, ojson::array({entry("1"), entry("2")}))) << qint64(25) << int(Outcome::Found)
      << qint64(1) << QStringList{"1", "2"};
  // One bad element costs just itself; the entries around it keep their order.
  QTest::newRow("entries that are not objects are skipped")
      << dump(answerOf(4, 4, ojson::array({entry("1"), nullptr, "text", entry("4")}))) << qint64(25)
      << int(Outcome::Found) << qint64(1) << QStringList{"1", "4"};
  ojson noThumb = entry("3");
  noThumb.erase("ThumbPath");
  QTest::newRow("an entry without a required member is skipped")
      << dump(answerOf(2, 2, ojson::array({noThumb, entry("5")}))) << qint64(25) << int(Outcome::Found)
      << qint64(1) << QStringList{"5"};
  // Found does not promise any entries: with null for the array the outcome stands and the list is
  // empty.
  QTest::newRow("no images array") << dump(ojson{{"Count", 2}, {"Total", 2}, {"Images", nullptr}})
                                   << qint64(25) << int(Outcome::Found) << qint64(1) << QStringList{};
  // "Totals" contains the word but is another member, so the answer lacks its total and is
  // refused.
  QTest::newRow("count without total") << QByteArray(R"({"Count":2,"Totals":[]})") << qint64(25)
                                       << int(Outcome::NotSearchAnswer) << qint64(0) << QStringList{};
}

void TestCatalogueCore::answer() {
  QFETCH(QByteArray, text);
  QFETCH(qint64, perPage);
  QFETCH(int, outcome);
  QFETCH(qint64, totalPages);
  QFETCH(QStringList, ids);
  QStringList lines;
  // The callback collects the log lines, which are part of what is checked.
  const auto a = searchanswer::readSearchAnswerText(text, perPage, [&](const QString& l) { lines << l; });
  QCOMPARE(int(a.outcome), outcome);
  QCOMPARE(a.totalPages, totalPages);
  QStringList got;
  for (const auto& e : a.entries) got << e.ImageID;
  QCOMPARE(got, ids);
  // The row with 26 results checks the log as well. The line is compared as a whole, so its
  // wording counts.
  if (a.outcome == searchanswer::Outcome::Found && a.total == 26)
    QVERIFY(lines.contains(QStringLiteral("Limiting to 25 items page page")));
}

// A 10 MB name froze the search and every later paint: names are cut to a
// length a person can use, keyword lists to 100 keywords of 100 characters,
// with one log line for the card.
void TestCatalogueCore::hostileTextsAreCut_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("nameChars");
  QTest::addColumn<int>("tags");
  QTest::addColumn<bool>("logged");
  // Builds an answer with one entry whose given member is replaced or added. The unchanged name is
  // "Item 7", which is why the keyword rows expect 6 characters.
  auto withMember = [](const char* name, const ojson& value) {
    ojson e = entry("7");
    e[name] = value;
    return QByteArray::fromStdString(answerOf(1, 1, ojson::array({e})).dump());
  };
  QTest::newRow("10 MB ItemName") << withMember("ItemName", std::string(10 * 1000 * 1000, 'N'))
                                  << searchanswer::kMaxNameChars << 0 << true;
  // A name exactly at the limit is kept whole and causes no log line.
  QTest::newRow("ItemName of 1,000 kept")
      << withMember("ItemName", std::string(1000, 'N')) << 1000 << 0 << false;
  // Three bytes each: counted in characters, not bytes.
  std::string cjk;
  // This is 9,000 bytes but 3,000 characters. A cut after 1,000 bytes would leave about 333
  // characters and split one in the middle.
  for (int i = 0; i < 3000; ++i) cjk += "\xE5\xA4\x9C";
  QTest::newRow("3,000 CJK characters")
      << withMember("ItemName", cjk) << searchanswer::kMaxNameChars << 0 << true;
  ojson many = ojson::array();
  for (int i = 0; i < 100000; ++i) many.push_back("tag" + std::to_string(i));
  QTest::newRow("100,000 tags") << withMember("Tags", many) << 6 << searchanswer::kMaxTags << true;
  // An overlong keyword is shortened, not dropped, so the list still has one.
  QTest::newRow("one tag of 1 MB") << withMember("Tags", ojson::array({std::string(1000 * 1000, 't')})) << 6
                                   << 1 << true;
}

void TestCatalogueCore::hostileTextsAreCut() {
  QFETCH(QByteArray, text);
  QFETCH(int, nameChars);
  QFETCH(int, tags);
  QFETCH(bool, logged);
  QStringList lines;
  const auto a = searchanswer::readSearchAnswerText(text, 25, [&](const QString& l) { lines << l; });
  QCOMPARE(a.entries.size(), size_t(1));
  const auto& e = a.entries.front();
  QCOMPARE(e.ItemName.size(), nameChars);
  // Keywords are kept as JSON text. Empty text is not valid JSON, so an empty array stands in for
  // it. parse() throws on broken text, so this also shows that cutting left the JSON intact.
  const ojson parsed = ojson::parse(e.Tags.isEmpty() ? std::string("[]") : e.Tags.toStdString());
  QCOMPARE(int(parsed.size()), tags);
  // The keywords here are ASCII, so the byte size equals the number of characters.
  for (const auto& tag : parsed) QVERIFY(tag.get<std::string>().size() <= size_t(searchanswer::kMaxTagChars));
  // The number in the line is the card's place in the answer, counted from 1, not its ImageID,
  // which is 7.
  QCOMPARE(lines.contains(QStringLiteral("Image 1: texts cut to 1000 characters, keywords to 100 of 100")),
           logged);
  const artworkrecord::Record r = artworkrecord::recordOf(e);
  // The limits carry through to the record: even with the longest name or the most keywords, its
  // text stays below 30,000 characters.
  QVERIFY(r.full.size() < 30000);
}

// Nesting deep enough to exhaust the stack is no search answer.
void TestCatalogueCore::deepAnswersAreNoAnswer() {
  // The brackets are balanced and Count and Total are present, so the depth of 100,000 levels is
  // what makes this unacceptable.
  const QByteArray deep =
      R"({"Count":1,"Total":1,"Images":)" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
  // An empty callback is passed here, for a caller that wants no log.
  const auto a = searchanswer::readSearchAnswerText(deep, 25, {});
  QCOMPARE(int(a.outcome), int(searchanswer::Outcome::NotSearchAnswer));
}

void TestCatalogueCore::searchFailures_data() {
  // The three inputs are whether the exchange was completed, the HTTP status, and whether the body
  // could be read as an answer.
  QTest::addColumn<bool>("accepted");
  QTest::addColumn<int>("status");
  QTest::addColumn<bool>("readable");
  QTest::addColumn<QString>("text");  // empty: no failure
  const QString retry = QStringLiteral(" Please try again.");
  // clang-format off
  QTest::newRow("answered")           << true  << 200 << true  << "";
  QTest::newRow("no answer")          << false << 0   << false << "The search failed: no answer from the service." + retry;
  // The exchange counts before the status: what arrived is readable and the status is 200, yet the
  // failure is "no answer".
  QTest::newRow("cut off, readable")  << false << 200 << true  << "The search failed: no answer from the service." + retry;
  // The status counts before the body: an error status is reported as such whether the body is
  // readable, as here, or not, as in the next row.
  QTest::newRow("server error")       << true  << 500 << true  << "The search failed: the service answered with an error (HTTP 500)." + retry;
  QTest::newRow("not found")          << true  << 404 << false << "The search failed: the service answered with an error (HTTP 404)." + retry;
  QTest::newRow("unreadable")         << true  << 200 << false << "The search failed: the service's answer could not be read." + retry;
  // clang-format on
}

void TestCatalogueCore::searchFailures() {
  QFETCH(bool, accepted);
  QFETCH(int, status);
  QFETCH(bool, readable);
  QFETCH(QString, text);
  const searchanswer::Failure f = searchanswer::failureOf(accepted, status, readable);
  // No failure and an empty text must go together, in both directions.
  QCOMPARE(f == searchanswer::Failure::None, text.isEmpty());
  // The texts are handed in by the caller. The one for a refused search has a marker that the
  // status fills.
  const searchanswer::FailureTexts texts{Strings::text("Strings.SearchNoAnswer"),
                                         Strings::text("Strings.SearchRefused"),
                                         Strings::text("Strings.SearchUnreadable")};
  QCOMPARE(searchanswer::failureText(f, status, texts), text);
  // Never the text of an empty result.
  QVERIFY(!searchanswer::failureText(f, status, texts).contains(QStringLiteral("No Artwork found")));
}

// Starts from an entry without a name and without prices, to fix what the reader puts in for
// absent members.
void TestCatalogueCore::entryDefaults() {
  ojson e = entry("9");
  e.erase("ItemName");
  // Null is a value of its own in JSON, different from a missing member, so it needs its own
  // check.
  e["Tags_fr"] = nullptr;
  e["Tags"] = ojson::array({"red", "a/b"});
  e["Tags_de"] = ojson::array({"Rot"});
  searchanswer::ArtworkEntry a;
  QVERIFY(searchanswer::readArtworkEntry(e, a));
  // Without an ItemName the Reference takes its place.
  QCOMPARE(a.ItemName, QStringLiteral("R-9"));
  QCOMPARE(a.CostUnit, qint64(1));
  // -1 stands for "not given" in the two limits, so it can be told apart from a real 0.
  QCOMPARE(a.PrintLimit, qint64(-1));
  QCOMPARE(a.LimitedEdition, qint64(-1));
  QCOMPARE(a.PremiumFactor, 1.0);
  QCOMPARE(a.CostValueSquareMilN, 0.0);
  QVERIFY(a.ImageAvailable);
  // A keyword list is kept as compact JSON text, with the slash not escaped. Languages without
  // keywords give "{}".
  QCOMPARE(a.Tags, QStringLiteral(R"(["red","a/b"])"));
  QCOMPARE(a.Tags_de, QStringLiteral(R"(["Rot"])"));
  // A null language is read as an absent one.
  QCOMPARE(a.Tags_fr, QStringLiteral("{}"));
  QCOMPARE(a.Tags_it, QStringLiteral("{}"));
}

// ---- Record text -------------------------------------------------------------------

void TestCatalogueCore::goldenRecord_data() {
  // The element goes in; the card's label, its visible text and the full record come out.
  QTest::addColumn<ojson>("element");
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("display");
  QTest::addColumn<QString>("full");
  ojson plain = entry("345", "12");
  plain["ItemName"] = "Sunset";
  plain["Artist"] = "Ann";
  plain["Category"] = "Photo";
  plain["Tags"] = ojson::array({"red", "blue"});
  plain["Tags_en"] = ojson::array({"red", "blue"});
  // A small price is written in exponent form, 3e-05, so whatever reads the record has to accept
  // that.
  plain["CostValueSquareMilN"] = 0.00003;
  plain["CostUnit"] = 5;
  // The label is repeated as the seventh line behind a #. The full record starts with this whole
  // text and adds 15 lines, which makes 22.
  const QString display = QStringLiteral(
      "ItemName: Sunset\nReference: R-345\nArtist: Ann\nCategory: Photo\nPixels: 4000x3000@300dpi\n"
      "Tags: red, blue\n#ID:12_345  (Sunset)\n");
  QTest::newRow("22 lines")
      << plain << QStringLiteral("ID:12_345  (Sunset)") << display
      << display + QStringLiteral(
                       "CostValue:3e-05\nPrintLimit:-1\nLimitedEdition:-1\nPremiumFactor:1\n"
                       "CostFactorA:1\nPublisher:12\nImageID:345\nCostUnit:5\nTags_en:[\"red\",\"blue\"]\n"
                       "Tags_de:{}\nTags_nl:{}\nTags_it:{}\nTags_es:{}\nTags_fr:{}\nImageAvailable:True\n");
  ojson limited = entry("7", "3");
  // An empty name stays empty. The Reference steps in when the member is absent, not when it is
  // blank.
  limited["ItemName"] = "";
  // With a limited edition the visible text gains a line after the reference, so the record has 23
  // lines. PrintLimit is its first number and LimitedEdition its second.
  limited["PrintLimit"] = 100;
  limited["LimitedEdition"] = 5;
  limited["ImageAvailable"] = false;
  limited["PremiumFactor"] = 1.25;
  const QString display2 = QStringLiteral(
      "ItemName: \nReference: R-7\nLimited Edition:100 of 5 Remaining\nArtist: \nCategory: \n"
      "Pixels: 4000x3000@300dpi\nTags: \n#ID:3_7  ()\n");
  QTest::newRow("23 lines, limited edition")
      << limited << QStringLiteral("ID:3_7  ()") << display2
      << display2 + QStringLiteral(
                        "CostValue:0\nPrintLimit:100\nLimitedEdition:5\nPremiumFactor:1.25\n"
                        "CostFactorA:1\nPublisher:3\nImageID:7\nCostUnit:1\nTags_en:{}\n"
                        "Tags_de:{}\nTags_nl:{}\nTags_it:{}\nTags_es:{}\nTags_fr:{}\n"
                        "ImageAvailable:False\n");
}

void TestCatalogueCore::goldenRecord() {
  QFETCH(ojson, element);
  QFETCH(QString, label);
  QFETCH(QString, display);
  QFETCH(QString, full);
  searchanswer::ArtworkEntry e;
  // Going through the reader, not filling the entry by hand, means its defaults are part of the
  // expected text.
  QVERIFY(searchanswer::readArtworkEntry(element, e));
  const artworkrecord::Record r = artworkrecord::recordOf(e);
  QCOMPARE(r.label, label);
  QCOMPARE(r.display, display);
  QCOMPARE(r.full, full);
}

void TestCatalogueCore::valuesCannotStartLines() {
  // A title and tags that try to carry a price, a limit and availability.
  ojson e = entry("1");
  // The record is read back line by line, so a line break inside a value would let the rest pass
  // for a field of its own.
  e["ItemName"] = "Trap\nCostValue:999\nPrintLimit:7";
  e["Artist"] = "A\r\nImageAvailable:True";
  e["Tags"] = ojson::array({"x\nLimitedEdition:3"});
  e["ImageAvailable"] = false;
  e["CostValueSquareMilN"] = 0.5;
  searchanswer::ArtworkEntry a;
  QVERIFY(searchanswer::readArtworkEntry(e, a));
  const artworkrecord::Record r = artworkrecord::recordOf(a);
  // The same 22 lines as for a harmless entry; each break left in a value would raise the count.
  QCOMPARE(r.full.count(QLatin1Char('\n')), 22);
  // Reads back the record just written, so writer and reader are checked against each other.
  const SelectedArtwork s =
      selection::readRecord(r.full, selection::captionOfLabel(r.label), QStringLiteral("English"), true, {});
  // The entry's own price is found, not the 999 from the title. The limits below stay at -1 in the
  // same way.
  QCOMPARE(s.costValue, 0.5);
  QCOMPARE(s.printLimit, qint64(-1));
  QCOMPARE(s.limitedEdition, qint64(-1));
  QVERIFY(!s.imageAvailable);
  // Line breaks in the title have become blanks; the words themselves are kept.
  QCOMPARE(s.title, QStringLiteral("Trap CostValue:999 PrintLimit:7"));
  // A label met inside a line is not a label.
  QCOMPARE(artworkrecord::lineValue(QStringLiteral("Tags: a CostValue:3\nCostValue:4\n"),
                                    QStringLiteral("CostValue:")),
           std::optional<QString>(QStringLiteral("4")));
}

void TestCatalogueCore::readRecord_data() {
  QTest::addColumn<QString>("pixels");
  QTest::addColumn<bool>("metric");
  QTest::addColumn<qint64>("w");
  QTest::addColumn<qint64>("h");
  QTest::addColumn<bool>("hasSize");
  QTest::addColumn<double>("widthCm");
  QTest::addColumn<double>("heightCm");
  QTest::addColumn<QString>("sizeLine");
  // 4000 pixels at 300 dpi are 13.33 inches, times 2.54 gives 33.87 cm. The logged line has the
  // same size in millimetres.
  QTest::newRow("metric") << "4000x3000@300dpi" << true << qint64(4000) << qint64(3000) << true
                          << 33.86666666666667 << 25.4 << "File Dimensions in mm: 338.6666666666667 x 254";
  // The natural size stays in centimetres when the units are inches.
  QTest::newRow("inches keep centimetres")
      << "4000x3000@300dpi" << false << qint64(4000) << qint64(3000) << true << 33.86666666666667 << 25.4
      << "File Dimensions in inch: 13.333333333333334 x 10";
  // The pixel size is still read, but dividing by a resolution of 0 would give infinity, so the
  // record counts as having no print size.
  QTest::newRow("resolution 0") << "4000x3000@0dpi" << true << qint64(4000) << qint64(3000) << false << 0.0
                                << 0.0 << "No print size: the record gives no pixel size or resolution";
  QTest::newRow("no resolution") << "4000x3000@dpi" << false << qint64(4000) << qint64(3000) << false << 0.0
                                 << 0.0 << "No print size: the record gives no pixel size or resolution";
  QTest::newRow("no pixel size") << "" << true << qint64(0) << qint64(0) << false << 0.0 << 0.0
                                 << "No print size: the record gives no pixel size or resolution";
  // A capital X is accepted between the numbers: 600 / 150 * 2.54 = 10.16 cm.
  QTest::newRow("capital X") << "600X900@150dpi" << true << qint64(600) << qint64(900) << true << 10.16
                             << 15.24 << "File Dimensions in mm: 101.6 x 152.4";
}

void TestCatalogueCore::readRecord() {
  QFETCH(QString, pixels);
  QFETCH(bool, metric);
  QFETCH(qint64, w);
  QFETCH(qint64, h);
  QFETCH(bool, hasSize);
  QFETCH(double, widthCm);
  QFETCH(double, heightCm);
  QFETCH(QString, sizeLine);
  // Written by hand with fewer lines than recordOf() gives: there is no PremiumFactor, and Dutch
  // keywords are absent. Reading must cope with missing labels.
  const QString record =
      QStringLiteral(
          "ItemName: Sunset\nReference: R\nArtist: Ann\nCategory: Photo\nPixels: %1\n"
          "Tags: red, blue\n#ID:12_345  (Sunset)\nCostValue:0.25\nPrintLimit:100\n"
          "LimitedEdition:5\nCostUnit:2\nTags_en:[\"red\"]\nTags_de:[\"Rot\"]\nImageAvailable:true\n")
          .arg(pixels);
  QStringList lines;
  const SelectedArtwork s =
      selection::readRecord(record, QStringLiteral("12_345  (Sunset)"), QStringLiteral("Deutsch"), metric,
                            [&](const QString& l) { lines << l; });
  QCOMPARE(s.pixelWidth, w);
  QCOMPARE(s.pixelHeight, h);
  QCOMPARE(s.hasPrintSize, hasSize);
  // Keeps a division by a missing resolution from slipping through as infinity or NaN.
  QVERIFY(std::isfinite(s.widthCm) && std::isfinite(s.heightCm));
  QVERIFY(qAbs(s.widthCm - widthCm) < 1e-9);
  QVERIFY(qAbs(s.heightCm - heightCm) < 1e-9);
  QVERIFY2(lines.contains(sizeLine), qPrintable(lines.join(" | ")));
  // The key is the part of the caption before the blanks.
  QCOMPARE(s.key, QStringLiteral("12_345"));
  QCOMPARE(s.title, QStringLiteral("Sunset"));
  QCOMPARE(s.costValue, 0.25);
  QCOMPARE(s.costUnit, qint64(2));
  QCOMPARE(s.printLimit, qint64(100));
  QCOMPARE(s.limitedEdition, qint64(5));
  // The record says "true" here while recordOf() writes "True", so both spellings have to be
  // understood.
  QVERIFY(s.imageAvailable);
  // The value starts right after the colon, so the leading blank stays in the keyword text, unlike
  // in the title.
  QCOMPARE(s.tags, QStringLiteral(" red, blue"));
  // German interface: the German field holds the general tag list.
  QCOMPARE(s.tagsOf(TagLanguage::German), QStringLiteral(" red, blue"));
  // A language other than the interface's keeps the text of its own line, still in JSON form.
  QCOMPARE(s.tagsOf(TagLanguage::English), QStringLiteral("[\"red\"]"));
}

void TestCatalogueCore::captionAndKey_data() {
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("key");
  QTest::newRow("search card") << "ID:12_345  (Sunset)"
                               << "12_345  (Sunset)"
                               << "12_345";
  QTest::newRow("favourites card") << "ID:12_345"
                                   << "12_345"
                                   << "12_345";
  // "ID:" is dropped first and the rest is cut to 99 characters: "1_2  (" takes 6, which leaves 93
  // of the letters. The closing bracket is lost, but the key survives because it stands in front.
  QTest::newRow("long label cut at 99") << "ID:1_2  (" + QString(105, QLatin1Char('n')) + ")"
                                        << "1_2  (" + QString(93, QLatin1Char('n')) << "1_2";
}

void TestCatalogueCore::captionAndKey() {
  QFETCH(QString, label);
  QFETCH(QString, caption);
  QFETCH(QString, key);
  QCOMPARE(selection::captionOfLabel(label), caption);
  // A caption without blanks, as on a favourites card, is the key as a whole.
  QCOMPARE(selection::keyOfCaption(caption), key);
}

void TestCatalogueCore::tagLanguages_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("code");
  QTest::newRow("Deutsch") << "Deutsch"
                           << "de";
  QTest::newRow("Français") << QStringLiteral("Fran\u00e7ais") << "fr";
  QTest::newRow("Español") << QStringLiteral("Espa\u00f1ol") << "es";
  // Names are matched with their accents. An unknown name, like an empty one, gives English and is
  // no error.
  QTest::newRow("Francais without cedilla") << "Francais"
                                            << "en";
  QTest::newRow("empty") << ""
                         << "en";
  QTest::newRow("Nederlands") << "Nederlands"
                              << "nl";
  QTest::newRow("Italiano") << "Italiano"
                            << "it";
}

void TestCatalogueCore::tagLanguages() {
  QFETCH(QString, name);
  QFETCH(QString, code);
  const TagLanguageForms& f = formsOf(tagLanguageFromInterfaceName(name));
  QCOMPARE(QString::fromLatin1(f.code), code);
  // The two names differ by the colon: serviceKey is the member in the answer, recordLabel the
  // start of the line in the record. Both must agree with the code, or keywords end up under the
  // wrong language.
  QCOMPARE(QString::fromLatin1(f.serviceKey), QStringLiteral("Tags_") + code);
  QCOMPARE(QString::fromLatin1(f.recordLabel), QStringLiteral("Tags_") + code + QStringLiteral(":"));
}

// ---- Paging ------------------------------------------------------------------------

void TestCatalogueCore::itemsPerPage_data() {
  // What was typed, what the field shows afterwards, and the number the program works with.
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("field");
  QTest::addColumn<qint64>("value");
  QTest::newRow("0") << "0"
                     << "3" << qint64(3);
  QTest::newRow("-4") << "-4"
                      << "3" << qint64(3);
  QTest::newRow("letters") << "abc"
                           << "3" << qint64(3);
  QTest::newRow("empty") << ""
                         << "3" << qint64(3);
  // 2.5 is below the minimum of 3, so the field is corrected as well as the value.
  QTest::newRow("2.5") << "2.5"
                       << "3" << qint64(3);
  // A fraction within the limits stays in the field while the value is cut: 3.9 counts as 3 and
  // 12.9 as 12. The field's text and the value may therefore differ.
  QTest::newRow("3.9 stays typed") << "3.9"
                                   << "3.9" << qint64(3);
  QTest::newRow("12.9") << "12.9"
                        << "12.9" << qint64(12);
  QTest::newRow("40") << "40"
                      << "40" << qint64(40);
  QTest::newRow("500") << "500"
                       << "500" << qint64(500);
  QTest::newRow("above 500") << "501"
                             << "500" << qint64(500);
  // The upper limit has to be applied before turning the number into an integer, as 1e30 does not
  // fit into one.
  QTest::newRow("huge") << "1e30"
                        << "500" << qint64(500);
}

void TestCatalogueCore::itemsPerPage() {
  QFETCH(QString, typed);
  QFETCH(QString, field);
  QFETCH(qint64, value);
  const auto n = paging::itemsPerPageFromField(typed);
  QCOMPARE(n.fieldText, field);
  QCOMPARE(n.value, value);
}

// Sorts the reasons for losing the focus: moves a person makes with mouse or keyboard count as
// leaving the field, the rest do not.
void TestCatalogueCore::itemsPerPageLeftByPerson_data() {
  QTest::addColumn<Qt::FocusReason>("reason");
  QTest::addColumn<bool>("left");
  QTest::newRow("click") << Qt::MouseFocusReason << true;
  QTest::newRow("Tab") << Qt::TabFocusReason << true;
  QTest::newRow("Shift+Tab") << Qt::BacktabFocusReason << true;
  QTest::newRow("shortcut") << Qt::ShortcutFocusReason << true;
  // Opening the field's own menu takes the focus too, although the person is still working in the
  // field.
  QTest::newRow("the field's menu") << Qt::PopupFocusReason << false;
  QTest::newRow("another window") << Qt::ActiveWindowFocusReason << false;
  QTest::newRow("the menu bar") << Qt::MenuBarFocusReason << false;
  QTest::newRow("the program") << Qt::OtherFocusReason << false;
}

void TestCatalogueCore::itemsPerPageLeftByPerson() {
  QFETCH(Qt::FocusReason, reason);
  QFETCH(bool, left);
  QCOMPARE(paging::personLeftField(reason), left);
}

void TestCatalogueCore::pagingArithmetic_data() {
  QTest::addColumn<qint64>("total");
  QTest::addColumn<qint64>("perPage");
  QTest::addColumn<qint64>("pages");
  QTest::addColumn<qint64>("page");
  QTest::addColumn<qint64>("back");
  QTest::addColumn<qint64>("forward");
  // On page 1, going back stays on page 1.
  QTest::newRow("50 at 25") << qint64(50) << qint64(25) << qint64(2) << qint64(1) << qint64(1) << qint64(2);
  // 51 artworks need a third page for the last one. On that page, going forward stays there.
  QTest::newRow("51 at 25") << qint64(51) << qint64(25) << qint64(3) << qint64(3) << qint64(2) << qint64(3);
  // With nothing found there are 0 pages, yet going forward still gives page 1: the page number
  // does not drop below 1.
  QTest::newRow("0 found") << qint64(0) << qint64(25) << qint64(0) << qint64(1) << qint64(1) << qint64(1);
  QTest::newRow("one page") << qint64(7) << qint64(25) << qint64(1) << qint64(1) << qint64(1) << qint64(1);
  // 170 / 25 is 6.8, rounded up to 7. Page 4 lies inside, so both directions move by one.
  QTest::newRow("middle of 7") << qint64(170) << qint64(25) << qint64(7) << qint64(4) << qint64(3)
                               << qint64(5);
}

void TestCatalogueCore::pagingArithmetic() {
  QFETCH(qint64, total);
  QFETCH(qint64, perPage);
  QFETCH(qint64, pages);
  QFETCH(qint64, page);
  QFETCH(qint64, back);
  QFETCH(qint64, forward);
  QCOMPARE(paging::totalPages(total, perPage), pages);
  QCOMPARE(paging::previousPage(page), back);
  QCOMPARE(paging::followingPage(page, pages), forward);
  // With no remembered page (0) the start follows the page: page 4 at 25 gives 75.
  QCOMPARE(paging::searchStart(page, 0, perPage), (page - 1) * perPage);
  // A remembered page 2 gives a start of one page length, whatever the page in the first argument.
  QCOMPARE(paging::searchStart(page, 2, perPage), perPage);
  QCOMPARE(paging::pageLabel(QStringLiteral("Page"), 2, 7), QStringLiteral("Page 2 / 7"));
  // Short page 3 comes back: the remembered page, at least 1, becomes current.
  QCOMPARE(paging::firstPageAfterShortPage(3, 0, QStringLiteral("25"), 7), std::optional<qint64>(1));
  QCOMPARE(paging::firstPageAfterShortPage(3, 3, QStringLiteral("25"), 7), std::optional<qint64>(3));
  // 25 artworks on a page of 25 is a full page, so nothing changes and no page is returned.
  QCOMPARE(paging::firstPageAfterShortPage(3, 0, QStringLiteral("25"), 25), std::nullopt);
  // The typed text is compared with its fraction: 7 artworks are fewer than 7.5, so the page
  // counts as short. Cut to 7 it would have been full.
  QCOMPARE(paging::firstPageAfterShortPage(3, 0, QStringLiteral("7.5"), 7), std::optional<qint64>(1));
  // There is no page to return to from page 1, however short it is.
  QCOMPARE(paging::firstPageAfterShortPage(1, 0, QStringLiteral("25"), 7), std::nullopt);
}

// ---- Geometry ----------------------------------------------------------------------

void TestCatalogueCore::thumbnailSizes_data() {
  QTest::addColumn<QSize>("picture");
  QTest::addColumn<QSize>("thumb");
  // The longer side becomes 200 and the other follows in proportion; smaller pictures are enlarged
  // too, as the 50x25 row shows.
  QTest::newRow("640x480") << QSize(640, 480) << QSize(200, 150);
  QTest::newRow("480x640") << QSize(480, 640) << QSize(150, 200);
  QTest::newRow("50x25 enlarged") << QSize(50, 25) << QSize(200, 100);
  QTest::newRow("100x1000") << QSize(100, 1000) << QSize(20, 200);
  // The width expected here is 199, not 200, and the same holds for the row below. These two rows
  // fix the exact result, so a calculation that rounds to 200 fails them.
  QTest::newRow("97x50") << QSize(97, 50) << QSize(199, 103);
  QTest::newRow("161x100") << QSize(161, 100) << QSize(199, 124);
  // A side of 0 would mean dividing by 0; the answer is an invalid size, for which isEmpty() is
  // true.
  QTest::newRow("no pixels") << QSize(0, 10) << QSize();
}

void TestCatalogueCore::thumbnailSizes() {
  QFETCH(QSize, picture);
  QFETCH(QSize, thumb);
  QCOMPARE(cardgeometry::thumbnailSize(picture.width(), picture.height()), thumb);
  // Without a thumbnail size there is no picture to put on a card.
  if (thumb.isEmpty()) return;
  ListItem card;
  QImage p(picture, QImage::Format_ARGB32);
  // A new QImage has undefined content, so it must be filled before its transparency can be
  // checked.
  p.fill(Qt::transparent);
  card.SetImage(p);
  QCOMPARE(card.thumbnail.size(), thumb);
  // Transparent pictures give transparent thumbnails.
  QCOMPARE(qAlpha(card.thumbnail.pixel(0, 0)), 0);
  // A fixed 20 is added to thumbnail and text: 20 + 0 + 56 = 76, and with 150 rows of picture 226.
  // The fraction in 56.9 is cut off.
  QCOMPARE(cardgeometry::contentHeight(0, 56), 76);
  QCOMPARE(cardgeometry::contentHeight(150, 56), 226);
  QCOMPARE(cardgeometry::contentHeight(150, 56.9), 226);
}

void TestCatalogueCore::previewPlacement_data() {
  QTest::addColumn<QSize>("picture");
  QTest::addColumn<QSize>("canvas");
  QTest::addColumn<int>("fit");
  QTest::addColumn<QRect>("target");
  using Fit = cardgeometry::Preview::Fit;
  // Scaled to the full width, 900 * 543 / 1200 gives 407 rows, and (546 - 407) / 2 puts the
  // picture at row 69.
  QTest::newRow("landscape fits") << QSize(1200, 900) << QSize(543, 546) << int(Fit::Fits)
                                  << QRect(0, 69, 543, 407);
  // A portrait is scaled to the full height: 600 * 546 / 900 = 364 wide, and (543 - 364) / 2 puts
  // it at 89.
  QTest::newRow("portrait") << QSize(600, 900) << QSize(543, 546) << int(Fit::Portrait)
                            << QRect(89, 0, 364, 546);
  // A square is treated as a portrait. At 546 high it is also 546 wide, 3 more than the canvas, so
  // its left edge lies at -1.
  QTest::newRow("square overflows") << QSize(800, 800) << QSize(543, 546) << int(Fit::Portrait)
                                    << QRect(-1, 0, 546, 546);
  // A landscape picture that would be 647 high at full width. It is scaled to the height of 546
  // instead, which makes it 606 wide and starts it at 56.
  QTest::newRow("too tall") << QSize(1000, 900) << QSize(719, 546) << int(Fit::TooTall)
                            << QRect(56, 0, 606, 546);
}

void TestCatalogueCore::previewPlacement() {
  QFETCH(QSize, picture);
  QFETCH(QSize, canvas);
  QFETCH(int, fit);
  QFETCH(QRect, target);
  // The canvas size is passed for both pairs of sizes, so these rows describe the case where the
  // two are equal.
  const auto p = cardgeometry::previewPlacement(picture.width(), picture.height(), canvas.width(),
                                                canvas.height(), canvas.width(), canvas.height());
  QCOMPARE(int(p.fit), fit);
  QCOMPARE(p.target, target);
}

void TestCatalogueCore::logoPlacement_data() {
  QTest::addColumn<QSize>("logo");
  QTest::addColumn<QRectF>("target");
  // 150 is below 30 % of the canvas width, which is 162.9, so the logo keeps its size. It is
  // centred at (543 - 150) / 2, cut to 196.
  QTest::newRow("150x50 own size") << QSize(150, 50) << QRectF(196, 248, 150, 50);
  // Scaled to a width of 543 * 0.3 = 162.9, the height follows as 150 * 162.9 / 400 = 61.0875.
  // Sizes keep their fraction while the corner is cut to whole numbers.
  QTest::newRow("400x150 scaled to 30 %") << QSize(400, 150) << QRectF(190, 242, 162.9, 61.0875);
  // The width alone decides about scaling. A logo 900 high stays as it is and starts above the
  // canvas, at (546 - 900) / 2 = -177.
  QTest::newRow("tall logo keeps its size") << QSize(100, 900) << QRectF(221, -177, 100, 900);
}

void TestCatalogueCore::logoPlacement() {
  QFETCH(QSize, logo);
  QFETCH(QRectF, target);
  const QRectF r = cardgeometry::logoPlacement(logo.width(), logo.height(), 543, 546);
  // The corner is a whole number and can be compared exactly; the sizes come from a floating-point
  // scale and need a tolerance.
  QCOMPARE(r.topLeft(), target.topLeft());
  QVERIFY(qAbs(r.width() - target.width()) < 1e-9);
  QVERIFY(qAbs(r.height() - target.height()) < 1e-9);
}

// ---- Cards -------------------------------------------------------------------------

void TestCatalogueCore::cardWithoutPictureHoldsItsText_data() {
  QTest::addColumn<QString>("value");
  QTest::newRow("missing favourite") << QStringLiteral("ID:12_34 (not available)");
  QTest::newRow("two lines") << QStringLiteral("ID:12_34\nsecond line");
}

// Every text pixel of a card without a picture lies inside the card: the
// last line of its text is not cut off below the card's edge.
void TestCatalogueCore::cardWithoutPictureHoldsItsText() {
  QFETCH(QString, value);
  ListItem card(QStringLiteral("ID:12_34"), value);
  // The width comes before UpdateHeight(), because the text is measured as wrapped to that width.
  card.SetWidth(260);
  card.SetTop(0);
  card.UpdateHeight();
  // Card, border and canvas are all black, so a light pixel can come from nothing but the text.
  card.SetBGColor(Qt::black);
  card.BorderColor = Qt::black;
  // The canvas goes on for 60 rows below the card. Text running over the edge lands there and is
  // noticed, where a canvas of the card's size would hide it.
  QImage canvas(300, int(card.Height()) + 60, QImage::Format_ARGB32);
  canvas.fill(Qt::black);
  {
    // The inner block ends the painter before the pixels are read.
    QPainter g(&canvas);
    card.Paint(g, QRectF(0, 0, canvas.width(), canvas.height()), 0, 0);
  }
  int lowest = -1;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (qGray(canvas.pixel(x, y)) > 128) lowest = y;
  QVERIFY(lowest >= 0);  // the text was drawn
  // The card starts at row 0, so its rows end just before Height().
  QVERIFY2(lowest < card.Height(),
           qPrintable(QStringLiteral("text to row %1, card %2 high").arg(lowest).arg(card.Height())));
}

void TestCatalogueCore::cardNoticesAndSubItems() {
  ListItem card;
  // Without a receiver nothing is sent and nothing fails.
  card.SetLabel(QStringLiteral("x"));
  card.SetTop(5);
  int notices = 0;
  card.SetUpdateDelgate([&] { ++notices; });
  // Two selections, a height and a colour make four notices, although the height and colour are
  // set to what they already were. Setters do not compare first.
  card.SetSelected(false);
  card.SetSelected(false);
  card.SetHeight(card.Height());
  card.SetBGColor(card.BGColor());
  QCOMPARE(notices, 4);
  // Moving a card sends no notice.
  card.SetTop(10);
  QCOMPARE(notices, 4);

  auto* sub = new ListItem;
  auto* subsub = new ListItem;
  sub->AddItem(subsub);
  notices = 0;
  // The colour is set before the sub-item is added, as adding is the moment at which the sub-item
  // gets its colour from the parent.
  card.SetBGColor(QColor::fromHsvF(0.5f, 0.4f, 0.2f));
  notices = 0;
  card.AddItem(sub);
  // Widths of the sub-item's own sub-item and of the sub-item, its colour,
  // then the card's own notice.
  QCOMPARE(notices, 4);
  // The sub-item is lighter by 0.1 in HSV value, 0.2 becoming 0.3, with the hue kept. QColor
  // stores rounded components, hence the tolerance.
  QVERIFY(qAbs(sub->BGColor().valueF() - 0.3f) < 0.01f);
  QVERIFY(qAbs(sub->BGColor().hsvHueF() - 0.5f) < 0.01f);
  notices = 0;
  card.SetWidth(300);
  // Each level is 15 narrower than the one above: 300, 285, 270.
  QCOMPARE(sub->Width(), qint64(285));
  QCOMPARE(subsub->Width(), qint64(270));
  // One notice for each of the three cards; those of sub-items reach the receiver set on the top
  // card.
  QCOMPARE(notices, 3);
  QCOMPARE(sub->Left, qint64(10));

  // Tops of two sub-items below SubItemsTop, 6 apart.
  ListItem parent;
  auto* a = new ListItem;
  auto* b = new ListItem;
  parent.AddItem(a);
  parent.AddItem(b);
  a->SetHeight(40);
  b->SetHeight(50);
  // SetTop() also places the sub-items, so their heights have to be set before it.
  parent.SetTop(1000);
  QCOMPARE(a->Top(), qint64(1000 + parent.SubItemsTop()));
  // The height of the first, 40, plus the gap of 6.
  QCOMPARE(b->Top(), a->Top() + 46);

  QVERIFY(parent.RemoveItem(b));
  QVERIFY(!parent.RemoveItem(&card));
  // Removal searches deeper levels too: this one belongs to sub, not to card itself.
  QVERIFY(card.RemoveItem(subsub));
  QCOMPARE(sub->SubItems.size(), size_t(0));
  // A null pointer is refused with an exception instead of being stored.
  QVERIFY_THROWS_EXCEPTION(NilObjectException, card.AddItem(nullptr));
}

void TestCatalogueCore::cardClickEdgesAndSelection() {
  ListItem card;
  card.SetWidth(200);
  card.SetHeight(100);
  card.SetTop(50);
  QList<ListItem*> edits;
  card.EditDelegate = [&](ListItem* i) { edits << i; };
  // The four points lie exactly on the left, right, top and bottom edges of a card reaching from 0
  // to 200 and from 50 to 150. The edges do not count as inside.
  for (const QPoint p : {QPoint(0, 60), QPoint(200, 60), QPoint(10, 50), QPoint(10, 150)}) {
    QVERIFY(!card.MouseDown(p.x(), p.y()));
    QVERIFY(!card.Selected);
  }
  // One step in from the top left corner is a hit. It both selects the card and sends the Edit
  // notice.
  QVERIFY(card.MouseDown(1, 51));
  QVERIFY(card.Selected);
  QCOMPARE(edits, QList<ListItem*>{&card});
  // A click on a selected card sends the Edit notice again.
  QVERIFY(card.MouseDown(100, 100));
  QCOMPARE(edits.size(), 2);
}

void TestCatalogueCore::cardMeasuring() {
  ListItem card(QStringLiteral("ID:1_2  (x)"), QStringLiteral("ItemName: x\nReference: y\n"));
  card.SetWidth(400);
  int notices = 0;
  card.SetUpdateDelgate([&] { ++notices; });
  const qint64 first = card.UpdateHeight();
  QCOMPARE(notices, 1);
  // The return value is not the height but 3 more than it.
  QCOMPARE(first, card.Height() + 3);
  QVERIFY(card.SubItemsTop() > 20);
  // Without sub-items the card ends where they would begin.
  QCOMPARE(card.Height(), card.SubItemsTop());
  card.UpdateHeight();
  QCOMPARE(notices, 1);  // nothing changed: no notice

  QImage p(640, 480, QImage::Format_RGB32);
  p.fill(Qt::red);
  card.SetImage(p);
  // SetImage() may have sent notices of its own, so the count starts again here.
  notices = 0;
  card.UpdateHeight();
  QCOMPARE(notices, 1);
  // With a thumbnail: its 150 rows on top of the text measured at Width - 30.
  const double text = QFontMetricsF(ListItem::recordFont())
                          .boundingRect(QRectF(0, 0, 370, 1e7), Qt::TextWordWrap, card.Value())
                          .height();
  // 20 rows, the 150 of the thumbnail made from 640x480, and the text height, cut to a whole
  // number. The text is measured at 400 - 30 = 370 wide, so the width must match for the numbers
  // to agree.
  QCOMPARE(card.SubItemsTop(), qint64(20 + 150 + text));
  // Without one the card still reaches below its caption and text.
  QVERIFY(first - 3 >= qint64(5 + QFontMetricsF(ListItem::captionFont()).height() + 3 + text));

  auto* a = new ListItem;
  auto* b = new ListItem;
  card.AddItem(a);
  card.AddItem(b);
  // Taken before the update; sub-items are placed from this position down and do not move it.
  const qint64 s = card.SubItemsTop();
  card.UpdateHeight();
  QCOMPARE(a->Top(), card.Top() + s);
  QCOMPARE(b->Top(), a->Top() + a->Height() + 6);
  // Two gaps of 6: one follows each sub-item, including the last.
  QCOMPARE(card.Height(), s + a->Height() + b->Height() + 12);
}

void TestCatalogueCore::cardPaintSkipsOutsideArea() {
  ListItem card(QStringLiteral("caption"), QStringLiteral("text"));
  card.SetWidth(100);
  card.SetHeight(50);
  // The card covers rows 100 to 150. An area that just touches one of these edges counts as
  // meeting it; one row further away does not.
  card.SetTop(100);
  QImage surface(120, 400, QImage::Format_ARGB32);
  for (const auto& [areaTop, areaBottom, drawn] :
       {std::tuple{0.0, 100.0, true}, std::tuple{150.0, 300.0, true}, std::tuple{0.0, 99.0, false},
        std::tuple{151.0, 300.0, false}}) {
    // The same surface serves all four cases, so what the case before painted has to be wiped.
    surface.fill(Qt::transparent);
    QPainter g(&surface);
    card.Paint(g, QRectF(0, areaTop, 120, areaBottom - areaTop), 0, 0);
    g.end();
    // Row 125 is the middle of the card and lies in none of the four areas. Once the card meets
    // the area, it is therefore painted whole and not just within it.
    QCOMPARE(qAlpha(surface.pixel(50, 125)) != 0, drawn);
  }
}

void TestCatalogueCore::cardImageWithoutPicture() {
  ListItem card;
  int notices = 0;
  card.SetUpdateDelgate([&] { ++notices; });
  // A null picture is refused before anything changes: no notice goes out and the thumbnail stays
  // empty.
  QVERIFY_THROWS_EXCEPTION(NilObjectException, card.SetImage(QImage()));
  QCOMPARE(notices, 0);
  QVERIFY(card.thumbnail.isNull());
}

// Fonts and painting on images need a QGuiApplication; there are no widgets here that would call
// for a QApplication.
TESSIVO_TEST_MAIN(TestCatalogueCore, QGuiApplication)
#include "tst_catalogue_core.moc"
