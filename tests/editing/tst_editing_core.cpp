/*
 * Table-driven checks of free functions that turn stored artwork data into dialog text, and dialog
 * text back into request bodies. QtTest runs a slot named with the suffix _data first, then calls
 * the matching slot once per row; a slot without such a partner runs once. Inside a test slot,
 * QFETCH and QTEST find a column by its name, so the names and types in both halves must agree.
 * The slots share nothing but the German locale, set up before the first of them runs. Tags are
 * followed both ways: stored array to display text, display text to list, list to request body.
 */
#include <QCoreApplication>
#include <QtTest>

#include "editing/ArtworkRequests.h"
#include "editing/CostUnit.h"
#include "editing/EditValues.h"
#include "platform/json/Write.h"
#include "support/TestEnv.h"

// The plain functions of artwork editing: cost units, what the dialog shows,
// the request bodies and how an answer is judged. A German locale runs
// underneath: no number may notice it.
static const bool g_germanLocale = qputenv("LC_ALL", "de_DE.UTF-8");

using artworkedit::Outcome;
using ojson = nlohmann::ordered_json;

// Lets an Outcome travel in a QVariant, which is how QtTest stores table cells. The outcome column
// in judgeAnswer_data needs it.
Q_DECLARE_METATYPE(Outcome)

class TestEditingCore : public QObject {
  Q_OBJECT
 private slots:
  // QtTest calls this slot by its name before all the others. The environment variable was set
  // during static initialisation, ahead of the application object, because on Unix that object
  // takes the C locale from the environment when it is built. A failure here skips the remaining
  // tests.
  void initTestCase() {
    QVERIFY(g_germanLocale);
    // Covers QLocale objects built without arguments, which would now write and read a decimal
    // comma. A conversion that leaned on the default locale would turn "20.00" into "20,00" and
    // fail the tables below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  }

  // ---- Cost units ----------------------------------------------------------
  void pickedUnitText_data() {
    // The cost is per square millimetre and the text per square picked unit, so the factor is the
    // unit's length in millimetres squared. For cm, 0.00002 * 100 = 0.002, shown as ".0020"; for
    // feet, 0.00002 * 92903.04 = 1.8580608, shown as "1.858". The number of decimals depends on
    // the unit, and the zero before the point is dropped.
    QTest::addColumn<double>("cost");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logLine");
    // clang-format off
    QTest::newRow("mm")              << 0.00002    << 1 << ".00002000" << "unit set to mm(1)";
    QTest::newRow("cm")              << 0.00002    << 2 << ".0020"     << "unit set to cm(2)";
    QTest::newRow("inch")            << 0.00002    << 3 << ".0129"     << "unit set to inch(3)";
    QTest::newRow("metre")           << 0.00002    << 5 << "20.00"     << "unit set to M(5)";
    QTest::newRow("feet")            << 0.00002    << 6 << "1.858"     << "unit set to ft(6)";
    QTest::newRow("zero mm")         << 0.0        << 1 << ".00000000" << "unit set to mm(1)";
    QTest::newRow("zero metre")      << 0.0        << 5 << ".00"       << "unit set to M(5)";
    QTest::newRow("many digits")     << 0.12345678 << 5 << "123456.78" << "unit set to M(5)";
    // Codes without a unit, 0 and 4 here, are priced like square millimetres, while the log line
    // keeps the code that was passed in: "mm(0)", "mm(4)".
    QTest::newRow("row without tag") << 0.00002    << 0 << ".00002000" << "unit set to mm(0)";
    QTest::newRow("no code 4")       << 0.00002    << 4 << ".00002000" << "unit set to mm(4)";
    // clang-format on
  }
  void pickedUnitText() {
    QFETCH(double, cost);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, logLine);
    QCOMPARE(costunit::pickText(cost, code), text);
    QCOMPARE(costunit::pickLogLine(code), logLine);
  }

  void filledUnitText_data() {
    // Same conversion as pickText but with its own decimals, so the two can't be swapped: feet
    // give four places here (0.02 * 92903.04 = 1858.0608) against three there, and cm three here
    // against four there. Unknown codes again fall back to square millimetres.
    QTest::addColumn<double>("cost");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // clang-format off
    QTest::newRow("inch")      << 0.02 << 3 << "12.9032";
    QTest::newRow("feet")      << 0.02 << 6 << "1858.0608";
    QTest::newRow("metre")     << 0.02 << 5 << "20000.00";
    QTest::newRow("cm")        << 0.02 << 2 << "2.000";
    QTest::newRow("mm")        << 1.5  << 1 << "1.50000000";
    QTest::newRow("unknown 7") << 1.5  << 7 << "1.50000000";
    QTest::newRow("no tag")    << 1.5  << 0 << "1.50000000";
    // clang-format on
  }
  void filledUnitText() {
    QFETCH(double, cost);
    QFETCH(int, code);
    QFETCH(QString, text);
    QCOMPARE(costunit::fillText(cost, code), text);
  }

  // Fixes both the order of the units and the code that belongs to each text. Codes skip 4, so a
  // row's position can't stand in for its code: "Square Meter" is at index 3 but has code 5.
  void unitRows() {
    QStringList texts;
    QList<int> codes;
    for (const costunit::Unit& u : costunit::units()) {
      texts << QString::fromLatin1(u.rowText);
      codes << u.code;
    }
    QCOMPARE(texts, (QStringList{"Square mm", "Square cm", "Square Inch", "Square Meter", "Square feet"}));
    QCOMPARE(codes, (QList<int>{1, 2, 3, 5, 6}));
    // A cost of 1 per square millimetre makes the result the bare factor: 25.4 mm to the inch,
    // 304.8 mm to the foot, each squared. QCOMPARE on doubles allows a tiny relative difference,
    // so rounding in the last digits does no harm.
    QCOMPARE(costunit::perUnit(1.0, 3), 25.4 * 25.4);
    QCOMPARE(costunit::perUnit(1.0, 6), 304.8 * 304.8);
  }

  // ---- What the dialog shows ---------------------------------------------------
  void tagsForDisplay_data() {
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two") << "[\"red\",\"tree\"]"
                         << "red,tree";
    QTest::newRow("one") << "[\"red\"]"
                         << "red";
    // An array without tags stays visible as "[]", which splitTags reads back as no tags. Text
    // that is no JSON array, such as the empty text or "rot, blau", passes through unchanged.
    QTest::newRow("empty array") << "[]"
                                 << "[]";
    QTest::newRow("empty text") << ""
                                << "";
    QTest::newRow("plain list") << "rot, blau"
                                << "rot, blau";
    // Decoded: what the person reads is the tags themselves, never their escapes.
    QTest::newRow("quote") << "[\"say \\\"hi\\\"\",\"sky\"]"
                           << "say \"hi\",sky";
    QTest::newRow("backslash") << "[\"C:\\\\art\",\"a\\/b\"]"
                               << "C:\\art,a/b";
    QTest::newRow("line break") << "[\"two\\nlines\"]"
                                << "two\nlines";
    QTest::newRow("non-ASCII") << QString::fromUtf8("[\"\\u00d6lgem\\u00e4lde\",\"海\"]")
                               << QString::fromUtf8("Ölgemälde,海");
    // Only a tag that would not read back as itself is quoted.
    QTest::newRow("comma inside") << "[\"salt, pepper\",\"sea\"]"
                                  << "\"salt, pepper\",sea";
    // Quoting wraps the tag in quotes and doubles the ones inside: the tag "quoted" art, with its
    // own two quotes, comes out with three at the start and two after the word.
    QTest::newRow("starts with a quote") << "[\"\\\"quoted\\\" art\"]"
                                         << "\"\"\"quoted\"\" art\"";
    // splitTags drops one trailing comma, so a bare "a," would read back as the single tag "a".
    // The quoted empty piece keeps the second tag alive. Between two commas an empty tag survives
    // unquoted, as the next row shows.
    QTest::newRow("empty last tag") << "[\"a\",\"\"]"
                                    << "a,\"\"";
    QTest::newRow("empty tag between") << "[\"a\",\"\",\"b\"]"
                                       << "a,,b";
    // Unquoted, this one tag would look the same as the empty array and be lost on the way back.
    QTest::newRow("lone tag []") << "[\"[]\"]"
                                 << "\"[]\"";
  }
  void tagsForDisplay() {
    QFETCH(QString, json);
    QFETCH(QString, shown);
    QCOMPARE(editvalues::tagsForDisplay(json), shown);
  }

  // What the dialog shows reads back as the same tags, shown again the same:
  // an untouched dialog sends the tags the artwork has, however often.
  void tagsRoundTrip_data() {
    // Tags picked to collide with the display syntax: separators, quotes, brackets, blanks and
    // empty pieces. A single empty tag must not become the empty text, since that reads back as no
    // tags at all. "[]" is special only when it is the whole text, so next to another tag it needs
    // no quotes.
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("plain") << QStringList{"red", "tree"};
    QTest::newRow("quotes") << QStringList{"say \"hi\"", "\"", "a\"\"b"};
    QTest::newRow("backslashes") << QStringList{"C:\\art", "\\", "end\\"};
    QTest::newRow("commas inside") << QStringList{"salt, pepper", ",", "a,", ",b"};
    QTest::newRow("line breaks") << QStringList{"two\nlines", "\n", "cr\r\nlf"};
    QTest::newRow("non-ASCII") << QStringList{QString::fromUtf8("Ölgemälde"), QString::fromUtf8("海"),
                                              QString::fromUtf8("café ☕")};
    QTest::newRow("quote first") << QStringList{"\"quoted\" art", "\"", "x"};
    QTest::newRow("blanks kept") << QStringList{" sky", "sea ", " "};
    QTest::newRow("empty tags") << QStringList{"", "a", "", ""};
    QTest::newRow("one empty tag") << QStringList{""};
    QTest::newRow("brackets") << QStringList{"[]"};
    QTest::newRow("brackets and more") << QStringList{"[]", "[x]"};
    QTest::newRow("array look-alike") << QStringList{"[\"a\"", "\"b\"]"};
    QTest::newRow("none") << QStringList{};
  }
  void tagsRoundTrip() {
    QFETCH(QStringList, tags);
    // The array is built with the JSON library rather than written by hand, so quotes, backslashes
    // and line breaks are escaped just as JSON demands before tagsForDisplay decodes them.
    ojson array = ojson::array();
    for (const QString& t : tags) array.push_back(t.toStdString());
    const QString shown = editvalues::tagsForDisplay(QString::fromStdString(array.dump()));
    const QStringList sent = artworkedit::splitTags(shown);
    QCOMPARE(sent, tags);
    // Twice: the tags sent the first time, shown and sent again.
    ojson again = ojson::array();
    // Starts from the parsed list, not from the original tags, so an error that grows with each
    // save, such as quotes doubled once more, shows up in the second pass.
    for (const QString& t : sent) again.push_back(t.toStdString());
    const QString shownAgain = editvalues::tagsForDisplay(QString::fromStdString(again.dump()));
    QCOMPARE(shownAgain, shown);
    QCOMPARE(artworkedit::splitTags(shownAgain), tags);
  }

  void tagLanguages_data() {
    // The row name decides two things: which tag row comes first and under which member name the
    // tags are sent. English and unknown names give row 0 and "Tags_en"; the other five languages
    // give row 1 and their own key.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<QString>("key");
    QTest::newRow("English") << "English" << 0 << "Tags_en";
    QTest::newRow("Deutsch") << "Deutsch" << 1 << "Tags_de";
    QTest::newRow("deutsch any case") << "DEUTSCH" << 1 << "Tags_de";
    QTest::newRow("Nederlands") << "Nederlands" << 1 << "Tags_nl";
    QTest::newRow("Italiano") << "Italiano" << 1 << "Tags_it";
    QTest::newRow("Espanol") << QString::fromUtf8("Español") << 1 << "Tags_es";
    QTest::newRow("Francais") << QString::fromUtf8("Français") << 1 << "Tags_fr";
    QTest::newRow("other name") << "Svenska" << 0 << "Tags_en";
    QTest::newRow("empty") << "" << 0 << "Tags_en";
  }
  void tagLanguages() {
    QFETCH(QString, name);
    QFETCH(int, firstRow);
    QFETCH(QString, key);
    QCOMPARE(editvalues::firstTagRow(name), firstRow);
    QCOMPARE(QString::fromLatin1(formsOf(editvalues::tagLanguageOfRow(name)).serviceKey), key);
  }

  void editionRow_data() {
    // The size and remaining cells are cast to qint64 because the type of a cell must match its
    // column exactly; a plain 25 would be an int and stop the test.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("remaining");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("sizeText");
    QTest::addColumn<QString>("remainingText");
    // clang-format off
    QTest::newRow("none sold")         << qint64(25) << qint64(25) << true  << true  << "25" << "25";
    QTest::newRow("some sold")         << qint64(25) << qint64(24) << true  << false << "25" << "24";
    QTest::newRow("zero of zero")      << qint64(0)  << qint64(0)  << true  << true  << "0"  << "0";
    QTest::newRow("sold out")          << qint64(10) << qint64(0)  << true  << false << "10" << "0";
    // No edition: cleared and open, whatever came before.
    QTest::newRow("no edition")        << qint64(-1) << qint64(-1) << false << true  << ""   << "";
    // A remaining count of -1 means no edition even where a size is stored, so the 50 is not
    // shown.
    QTest::newRow("size without one")  << qint64(50) << qint64(-1) << false << true  << ""   << "";
    // clang-format on
  }
  void editionRow() {
    QFETCH(qint64, size);
    QFETCH(qint64, remaining);
    const editvalues::Edition e = editvalues::editionOf(size, remaining);
    QTEST(e.ticked, "ticked");
    QTEST(e.enabled, "enabled");
    QTEST(e.sizeText, "sizeText");
    QTEST(e.remainingText, "remainingText");
  }

  void records_data() {
    // Two record layouts are told apart, and for each the question is whether it belongs to a
    // given key. The long one names publisher and image on lines of their own, the short one ends
    // with the key straight after its tags.
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("of");
    const QString full = QStringLiteral(
        "ItemName: Sunset\nReference: R\n#ID:12_345  (Sunset)\nCostValue:0.00002\nPrintLimit:-1\n"
        "LimitedEdition:-1\nPublisher:12\nImageID:345\nImageAvailable:True\n");
    const QString shortRecord = QStringLiteral(
        "Reference: R\nItemName: Sunset\nArtist: A\nCategory: C\nPixels: 10x10@300dpi\nTags: red 12_345");
    // clang-format off
    QTest::newRow("search record")          << full        << "12_345"  << true  << true;
    QTest::newRow("other image")            << full        << "12_3456" << true  << false;
    QTest::newRow("other publisher")        << full        << "1_345"   << true  << false;
    QTest::newRow("short record")           << shortRecord << "12_345"  << false << true;
    // The key has to match as a whole. "12_34" is contained in "12_345", so a plain substring
    // search would accept the wrong artwork.
    QTest::newRow("short, longer key")      << shortRecord << "12_34"   << false << false;
    // "-" stands for no artwork and must match nothing, although the record does contain that
    // character in "PrintLimit:-1".
    QTest::newRow("no key")                 << full        << "-"       << true  << false;
    // clang-format on
  }
  void records() {
    QFETCH(QString, record);
    QFETCH(QString, key);
    QTEST(editvalues::isFullRecord(record), "full");
    QTEST(editvalues::recordIsOf(record, key), "of");
  }

  // The title comes from the ItemName line, while the caption is the key handed in by the caller.
  // The plain "Tags" line holds a different list from the two language lines, so mixing them up
  // would show in the tag checks.
  void artworkOfRecordKeepsOwnTitle() {
    const QString record = QStringLiteral(
        "ItemName: Sunset\nReference: R\nArtist: A\nCategory: C\nCostValue:0.5\nPrintLimit:20\n"
        "LimitedEdition:19\nImageAvailable:False\nTags: rot, blau\nTags_de:[\"rot\"]\nTags_en:[\"red\"]\n");
    const SelectedArtwork a = editvalues::artworkOfRecord(record, QStringLiteral("12_345"));
    QCOMPARE(a.title, QStringLiteral("Sunset"));
    QCOMPARE(a.caption, QStringLiteral("12_345"));
    QCOMPARE(a.costValue, 0.5);
    QCOMPARE(a.printLimit, qint64(20));
    QCOMPARE(a.limitedEdition, qint64(19));
    QCOMPARE(a.imageAvailable, false);
    QCOMPARE(a.tagsOf(TagLanguage::English), QStringLiteral("[\"red\"]"));
    // Each language's own array, whatever the interface language.
    QCOMPARE(a.tagsOf(TagLanguage::German), QStringLiteral("[\"rot\"]"));
  }

  // ---- Requests --------------------------------------------------------------------
  void captionIds_data() {
    // The first underscore ends the publisher, and the image runs on to the next blank: "12_34_5
    // (x)" gives "12" and "34_5". Both parts must be non-empty, so "12_ 345" names nothing. An
    // image id is cut to 99 characters; the last row offers 120.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("publisher");
    QTest::addColumn<QString>("image");
    // clang-format off
    QTest::newRow("result card")       << "12_345  (Sunset)"   << true  << "12" << "345";
    QTest::newRow("favourites card")   << "12_345"             << true  << "12" << "345";
    QTest::newRow("underscore in id")  << "12_34_5  (x)"       << true  << "12" << "34_5";
    QTest::newRow("empty")             << ""                   << false << ""   << "";
    QTest::newRow("blank")             << "   "                << false << ""   << "";
    QTest::newRow("nothing chosen")    << "-"                  << false << ""   << "";
    QTest::newRow("no publisher")      << "_345  (x)"          << false << ""   << "";
    QTest::newRow("no image")          << "12_  (x)"           << false << ""   << "";
    QTest::newRow("blank after _")     << "12_ 345"            << false << ""   << "";
    // clang-format on
    QTest::newRow("99 characters") << QStringLiteral("7_") + QString(120, QLatin1Char('9')) << true << "7"
                                   << QString(99, QLatin1Char('9'));
  }
  void captionIds() {
    QFETCH(QString, caption);
    QFETCH(bool, named);
    const auto ids = artworkedit::idsOfCaption(caption);
    QCOMPARE(bool(ids), named);
    // Without ids there is nothing to dereference, and the empty publisher and image cells of such
    // rows are only placeholders.
    if (!ids) return;
    QTEST(ids->publisherId, "publisher");
    QTEST(ids->imageId, "image");
  }

  void splitTags_data() {
    // One trailing comma goes before the text is split, so "red,," keeps one empty tag and ","
    // leaves none. Blanks and line breaks belong to the tag and are not trimmed.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("trailing comma") << "red,blue," << QStringList{"red", "blue"};
    QTest::newRow("blank kept") << "red, blue" << QStringList{"red", " blue"};
    QTest::newRow("one comma dropped") << "red,," << QStringList{"red", ""};
    QTest::newRow("line break kept") << "red\nsea,blue" << QStringList{"red\nsea", "blue"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("comma only") << "," << QStringList{};
    QTest::newRow("shown empty array") << "[]" << QStringList{};
    QTest::newRow("array and a tag") << "[],red" << QStringList{"[]", "red"};
    QTest::newRow("one tag") << "red" << QStringList{"red"};
    // A quoted piece up to a comma or the end is one tag.
    QTest::newRow("quoted comma") << "\"salt, pepper\",sea" << QStringList{"salt, pepper", "sea"};
    QTest::newRow("doubled quote") << "\"\"\"hi\"\" there\"" << QStringList{"\"hi\" there"};
    QTest::newRow("quoted, trailing comma") << "\"a,b\"," << QStringList{"a,b"};
    QTest::newRow("quoted empty") << "a,\"\"" << QStringList{"a", ""};
    // Any other quote is text.
    QTest::newRow("quote inside") << "say \"hi\",sky" << QStringList{"say \"hi\"", "sky"};
    // A quote groups only if it is the first character of a piece and its closing partner is
    // followed by a comma or the end. Otherwise the commas split as usual: an unclosed "a,b gives
    // two tags, the first with its quote kept.
    QTest::newRow("unclosed quote") << "\"a,b" << QStringList{"\"a", "b"};
    QTest::newRow("text after quotes") << "\"a\"x,b" << QStringList{"\"a\"x", "b"};
    QTest::newRow("blank before quote") << "a, \"b,c\"" << QStringList{"a", " \"b", "c\""};
  }
  void splitTags() {
    QFETCH(QString, text);
    QTEST(artworkedit::splitTags(text), "tags");
  }

  void updateBody_data() {
    // Each row varies the cost, the edition and the tags; the other form fields are fixed in
    // updateBody. Cost text is read with either decimal mark, and text that is no number gives
    // 0.0. Without an edition PrintLimit is the integer -1 and the edition text is ignored, as
    // with the "9" in the first row; with one it goes out as a floating-point number, 50.0.
    QTest::addColumn<QString>("costText");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("edition");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("editionText");
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QString>("tagRow");
    QTest::addColumn<QString>("tail");
    // The members after "ItemName", as sent.
    // clang-format off
    QTest::newRow("decimal comma")      << "12,5"   << 5 << false << false << "9"  << "red,blue," << "English"
        << "\"CostValue\":12.5,\"CostUnit\":5,\"PrintLimit\":-1,\"Tags_en\":[\"red\",\"blue\"]";
    QTest::newRow("decimal point")      << ".0129"  << 3 << false << false << ""   << "red"       << "English"
        << "\"CostValue\":0.0129,\"CostUnit\":3,\"PrintLimit\":-1,\"Tags_en\":[\"red\"]";
    QTest::newRow("open edition")       << "20.00"  << 5 << true  << false << "50" << "a,b"       << "English"
        << "\"CostValue\":20.0,\"CostUnit\":5,\"PrintLimit\":50.0,\"Tags_en\":[\"a\",\"b\"]";
    // Prints sold: the stored size goes, not the remaining count in the field.
    QTest::newRow("locked edition")     << "20"     << 5 << true  << true  << "12" << "a"         << "English"
        << "\"CostValue\":20.0,\"CostUnit\":5,\"PrintLimit\":50.0,\"Tags_en\":[\"a\"]";
    QTest::newRow("German tags")        << "1"      << 1 << false << false << ""   << "rot,blau"  << "Deutsch"
        << "\"CostValue\":1.0,\"CostUnit\":1,\"PrintLimit\":-1,\"Tags_de\":[\"rot\",\"blau\"]";
    QTest::newRow("no tags")            << "abc"    << 6 << false << false << ""   << ""          << "English"
        << "\"CostValue\":0.0,\"CostUnit\":6,\"PrintLimit\":-1,\"Tags_en\":[]";
    // A small cost goes without an exponent.
    QTest::newRow("tiny cost")          << "0,00003" << 5 << false << false << ""  << "a"         << "English"
        << "\"CostValue\":0.00003,\"CostUnit\":5,\"PrintLimit\":-1,\"Tags_en\":[\"a\"]";
    // The tag text contains characters that would close the array and the object. They must arrive
    // escaped inside the string, so the body keeps its shape. The unknown language name falls back
    // to "Tags_en".
    QTest::newRow("quote stays text")   << "1"      << 1 << false << false << ""   << "a\"]},b"   << "Svenska"
        << "\"CostValue\":1.0,\"CostUnit\":1,\"PrintLimit\":-1,\"Tags_en\":[\"a\\\"]}\",\"b\"]";
    // clang-format on
  }
  void updateBody() {
    QFETCH(QString, costText);
    QFETCH(int, unit);
    QFETCH(bool, edition);
    QFETCH(bool, locked);
    QFETCH(QString, editionText);
    QFETCH(QString, tags);
    QFETCH(QString, tagRow);
    QFETCH(QString, tail);
    artworkedit::UpdateForm f;
    f.imageAvailable = false;
    f.artist = QStringLiteral("Mara");
    f.category = QStringLiteral("Sea");
    f.reference = QStringLiteral("R-1");
    f.title = QStringLiteral("Dawn");
    f.costText = costText;
    f.costUnit = unit;
    f.limitedEdition = edition;
    f.editionLocked = locked;
    // Same stored size in all rows. It matters for the locked row, where the field says 12 and 50
    // must be sent.
    f.editionSize = 50;
    f.editionText = editionText;
    f.tagsText = tags;
    f.tagRowText = tagRow;
    const ojson body =
        artworkedit::updateBody(QStringLiteral("K"), {QStringLiteral("12"), QStringLiteral("345")}, f);
    const QString head = QStringLiteral(
        "{\"APIKey\":\"K\",\"PublisherID\":\"12\",\"ImageID\":\"345\",\"ImageAvailable\":false,\"Artist\":"
        "\"Mara\",\"Category\":\"Sea\",\"Reference\":\"R-1\",\"ItemName\":\"Dawn\",");
    // Compared as text, so the order of the members and the spelling of numbers count as well as
    // the values. The project's json::dump is used because the library's own dump would write
    // 0.00003 as 3e-05.
    QCOMPARE(QString::fromUtf8(json::dump(body)), head + tail + QLatin1Char('}'));
  }

  // Only the key and the two ids go out, in this order. All values are text, so the library's own
  // dump serves here.
  void removeBody() {
    QCOMPARE(QString::fromStdString(
                 artworkedit::removeBody(QStringLiteral("K"), {QStringLiteral("12"), QStringLiteral("345")})
                     .dump()),
             QStringLiteral("{\"APIKey\":\"K\",\"PublisherID\":\"12\",\"ImageID\":\"345\"}"));
  }

  void judgeAnswer_data() {
    // The answer is percent-decoded, then unwrapped from a JSON "Message" or surrounding quotes,
    // and the remaining word is compared. The last row shows that decoding comes first: its braces
    // appear only after it.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("shown");
    // clang-format off
    QTest::newRow("plain success")     << "Success!"                         << Outcome::Success    << "done";
    QTest::newRow("lower case")        << "success!"                         << Outcome::Success    << "done";
    QTest::newRow("encoded")           << "Success%21"                       << Outcome::Success    << "done";
    QTest::newRow("json success")      << "{\"Message\":\"Success!\"}"        << Outcome::Success    << "done";
    QTest::newRow("json encoded")      << "{\"Message\":\"Success%21\"}"      << Outcome::Success    << "done";
    QTest::newRow("forbidden")         << "Forbidden"                        << Outcome::Forbidden  << "Invalid URL request";
    QTest::newRow("json forbidden")    << "{\"Message\":\"Forbidden\"}"       << Outcome::Forbidden  << "Invalid URL request";
    QTest::newRow("quoted")            << "\"Unathorized\""                  << Outcome::Refused    << "refused";
    QTest::newRow("Unathorized")       << "Unathorized"                      << Outcome::Refused    << "refused";
    QTest::newRow("Unauthorised")      << "Unauthorised"                     << Outcome::Refused    << "refused";
    QTest::newRow("Unauthrorized")     << "{\"Message\":\"Unauthrorized\"}"   << Outcome::Refused    << "refused";
    // Only the three spellings above count as a refusal. This one is an unexpected answer and is
    // shown to the person word for word.
    QTest::newRow("Unauthorized")      << "Unauthorized"                     << Outcome::Unexpected << "Unexpected result: Unauthorized";
    // When a text "Message" is found, its content alone is reported, not the JSON around it.
    // Without one, the whole answer is.
    QTest::newRow("not found")         << "{\"Message\":\"Not found\"}"       << Outcome::Unexpected << "Unexpected result: Not found";
    QTest::newRow("empty")             << ""                                 << Outcome::Unexpected << "Unexpected result: ";
    // Never silent: an answer with "}" that is no object with a text "Message".
    QTest::newRow("no Message")        << "{\"Status\":\"Success!\"}"         << Outcome::Unexpected << "Unexpected result: {\"Status\":\"Success!\"}";
    QTest::newRow("not JSON")          << "oops }"                           << Outcome::Unexpected << "Unexpected result: oops }";
    QTest::newRow("array")             << "[\"Success!\"]"                  << Outcome::Unexpected << "Unexpected result: [\"Success!\"]";
    QTest::newRow("number Message")    << "{\"Message\":1}"                 << Outcome::Unexpected << "Unexpected result: {\"Message\":1}";
    QTest::newRow("decoded braces")    << "%7B%22Message%22%3A%22Success!%22%7D" << Outcome::Success << "done";
    // clang-format on
  }
  void judgeAnswer() {
    QFETCH(QString, answer);
    const artworkedit::Verdict v = artworkedit::judgeAnswer(answer);
    QTEST(v.outcome, "outcome");
    // The caller supplies the wording for success and refusal. The other two outcomes have fixed
    // wording, and the unexpected one adds the answer's text.
    QTEST(artworkedit::verdictText(v, QStringLiteral("done"), QStringLiteral("refused")), "shown");
  }
};

// The test class is declared in a .cpp file, so the moc output has to be included below it;
// without that the class has no meta-object and does not link.
TESSIVO_TEST_MAIN(TestEditingCore, QCoreApplication)
#include "tst_editing_core.moc"
