/*
 * Exercises the functions that keep favourites as plain text and read the service's answer for one
 * artwork. Nearly all cases are table-driven: a slot whose name ends in _data fills rows, and Qt
 * Test runs the slot without that ending once per row, fetching the columns by name and type. The
 * two halves meet in the key, publisher and image joined by an underscore, which the list
 * functions store and the itemdetails functions split and match. The tests keep their data in
 * local variables, so they share nothing and can run in any order.
 */
#include <QCoreApplication>
#include <QtTest>

#include "catalogue/Favourites.h"
#include "catalogue/ItemDetails.h"
#include "support/TestEnv.h"

using ojson = nlohmann::ordered_json;

// The favourites lists' key texts and names, and the single artwork request's
// key, body and answer, without window or service.
class TestFavouritesCore : public QObject {
  Q_OBJECT

 private slots:
  // A comma ends a key here rather than separating two, so a list of n keys holds n commas.
  void keyLists_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("keys");
    // clang-format off
    QTest::newRow("empty")            << ""               << QStringList{};
    QTest::newRow("one")              << "12_345,"        << QStringList{"12_345"};
    QTest::newRow("two")              << "12_345,67_890," << QStringList{"12_345", "67_890"};
    // 67_890 has no comma after it and so is not a key yet: the result is one key, where a plain
    // split at commas would give two.
    QTest::newRow("no final comma")   << "12_345,67_890"  << QStringList{"12_345"};
    // Nothing between two commas still makes a key, an empty one, so this list counts 3.
    QTest::newRow("empty key inside") << "1_2,,3_4,"      << QStringList{"1_2", "", "3_4"};
    QTest::newRow("comma only")       << ","              << QStringList{""};
    // clang-format on
  }
  void keyLists() {
    QFETCH(QString, list);
    QFETCH(QStringList, keys);
    QCOMPARE(favourites::keysOf(list), keys);
    QCOMPARE(favourites::keyCount(list), int(keys.size()));
  }

  // Keys have to be compared whole. A bare substring search would find 12_3 inside 12_34 and
  // report a favourite that was never added.
  void addAndRemove_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("contained");
    QTest::addColumn<QString>("without");
    // clang-format off
    QTest::newRow("prefix of a longer key") << "12_34,"           << "12_3"   << false << "12_34,";
    QTest::newRow("longer key of a prefix") << "12_3,"            << "12_34"  << false << "12_3,";
    QTest::newRow("both, shorter removed")  << "12_34,12_3,"      << "12_3"   << true  << "12_34,";
    QTest::newRow("both, longer removed")   << "12_3,12_34,"      << "12_34"  << true  << "12_3,";
    // The text "12_3," does occur in "112_3,", so a match must also begin at the start of the list
    // or just after a comma.
    QTest::newRow("suffix of a longer key") << "112_3,"           << "12_3"   << false << "112_3,";
    // Removal takes out the first equal key and leaves later ones, so a list holding a key twice
    // still contains it after one call.
    QTest::newRow("first of two equal")     << "1_1,2_2,1_1,"     << "1_1"    << true  << "2_2,1_1,";
    QTest::newRow("empty list")             << ""                 << "1_1"    << false << "";
    // Without its comma 2_2 is not contained, and the list comes back unchanged, in line with
    // keysOf.
    QTest::newRow("last without comma")     << "1_1,2_2"          << "2_2"    << false << "1_1,2_2";
    // clang-format on
  }
  void addAndRemove() {
    QFETCH(QString, list);
    QFETCH(QString, key);
    QFETCH(bool, contained);
    QFETCH(QString, without);
    QCOMPARE(favourites::containsKey(list, key), contained);
    QCOMPARE(favourites::withoutKey(list, key), without);
    // withKey appends without looking for the key first: "12_34,12_3," with 12_3 becomes
    // "12_34,12_3,12_3,". A caller that wants no duplicates has to ask containsKey before.
    QCOMPARE(favourites::withKey(list, key), list + key + ",");
  }

  void names_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("name");
    // These two entries count as taken names like any other, so a user's list can't be given
    // either of them in any letter case.
    const QStringList fixed{"Default", "Add New"};
    // clang-format off
    QTest::newRow("free")                 << "Summer"   << (fixed + QStringList{"Winter"})                << "Summer";
    // The comparison ignores case, but the result keeps the letters as typed and adds the suffix
    // to them.
    QTest::newRow("case ignored")         << "Summer"   << (fixed + QStringList{"summer"})                << "Summer_02";
    QTest::newRow("third")                << "Summer"   << (fixed + QStringList{"Summer", "Summer_02"})   << "Summer_03";
    QTest::newRow("third, other order")   << "Summer"   << (fixed + QStringList{"Summer_02", "Summer"})   << "Summer_03";
    // A suffixed name doesn't block its stem: numbering starts only when the typed name itself is
    // taken.
    QTest::newRow("suffixed alone")       << "Summer"   << (fixed + QStringList{"Summer_02"})             << "Summer";
    // The number is padded to two digits, so 9 is written _09 and the next free one is _10, not
    // _010.
    QTest::newRow("two digits")           << "A"        << (fixed + QStringList{"A", "A_02", "A_03", "A_04", "A_05",
                                                            "A_06", "A_07", "A_08", "A_09"})             << "A_10";
    QTest::newRow("default")              << "Default"  << fixed                                          << "Default_02";
    QTest::newRow("default other case")   << "DEFAULT"  << fixed                                          << "DEFAULT_02";
    QTest::newRow("add new")              << "add new"  << fixed                                          << "add new_02";
    // A line break turns into one space, and \r\n counts as a single break; otherwise "b" and "c"
    // would stand two spaces apart.
    QTest::newRow("line breaks")          << "a\nb\r\nc" << fixed                                         << "a b c";
    QTest::newRow("blank name kept")      << "  "       << fixed                                          << "  ";
    // clang-format on
  }
  void names() {
    QFETCH(QString, typed);
    QFETCH(QStringList, taken);
    QFETCH(QString, name);
    QCOMPARE(favourites::uniqueName(typed, taken), name);
  }

  // freeRow gives the first row whose name in column 0 is empty, or -1 when there is none to give.
  void tableRows() {
    StringTable t(100, 2);
    QCOMPARE(favourites::freeRow(t), 0);
    for (int r = 0; r <= 99; ++r) t(r, 0) = QStringLiteral("L%1").arg(r);
    QCOMPARE(favourites::freeRow(t), -1);           // row 100 is never taken
    QCOMPARE(favourites::listNames(t).size(), 99);  // row 0 is the default list
    // Emptying the name is enough to free a row: rows 0 to 2 are still filled, so the search stops
    // at 3.
    t(3, 0).clear();
    QCOMPARE(favourites::freeRow(t), 3);
    QCOMPARE(favourites::showCaption("Show", 1, "Items"), QStringLiteral("Show (1 Items)"));
  }

  void legendMemory() {
    QStringList memory;
    QStringList lines;
    const LogFn log = [&](const QString& l) { lines << l; };
    favourites::remember(memory, "12_34", "rec a=1", log);
    favourites::remember(memory, "12_3", "rec b", log);
    favourites::remember(memory, "12_34", "rec c", log);
    // An update replaces the text in place, so 12_34 stays first. The lookup must compare up to
    // the equals sign, or 12_3 would be taken for the stored 12_34 and overwrite it.
    QCOMPARE(memory, (QStringList{"12_34=rec c", "12_3=rec b"}));
    QCOMPARE(lines, (QStringList{"Adding to LegendMemory", "Adding to LegendMemory",
                                 "Already in LegendMemory: update"}));
  }

  void keyOfArgument_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("publisher");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("key");
    // Longer than the 99 characters an image part may have: with the "1_" in front, the resulting
    // key is cut to 101 characters.
    const QString long120 = QString(120, QLatin1Char('x'));
    // clang-format off
    QTest::newRow("bare")              << "12_345"           << "12" << "345"  << "12_345";
    QTest::newRow("with equals")       << "12_345="          << "12" << "345"  << "12_345";
    QTest::newRow("equals and more")   << "12_345=rec=x"     << "12" << "345"  << "12_345";
    // The first underscore divides publisher from image; later ones belong to the image.
    QTest::newRow("underscore inside") << "12_34_5="         << "12" << "34_5" << "12_34_5";
    QTest::newRow("caption")           << "12_345  (Sunset)" << "12" << "345"  << "12_345";
    // With no underscore the whole text is the image, and key() adds none for the empty publisher,
    // so the argument survives the round trip.
    QTest::newRow("no underscore")     << "-"                << ""   << "-"    << "-";
    QTest::newRow("long image")        << "1_" + long120     << "1"  << long120.left(99) << "1_" + long120.left(99);
    QTest::newRow("equals after 99")   << "1_" + long120 + "=" << "1" << long120.left(99) << "1_" + long120.left(99);
    // clang-format on
  }
  void keyOfArgument() {
    QFETCH(QString, argument);
    QFETCH(QString, publisher);
    QFETCH(QString, image);
    QFETCH(QString, key);
    const itemdetails::Key k = itemdetails::keyOf(argument);
    QCOMPARE(k.publisher, publisher);
    QCOMPARE(k.image, image);
    QCOMPARE(k.key(), key);
  }

  // The comparison is on the dumped text, so the order of the members counts too; ordered_json
  // keeps them as inserted. The body names the image without its publisher, so matching the
  // publisher is left to readAnswer.
  void requestBody() {
    QCOMPARE(
        QString::fromStdString(itemdetails::requestBody("K", "34_5", "en", true).dump()),
        QStringLiteral(R"({"APIKey":"K","ImageID":"34_5","Locale":"en","webClient":1,"AllImages":true})"));
  }

  void answers_data() {
    QTest::addColumn<QByteArray>("answer");
    // The outcome is stored as an int, so the enum needs no metatype registration to travel in a
    // column.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<qint64>("pages");
    QTest::addColumn<QString>("itemName");
    const QByteArray mine =
        R"({"Width":3000,"Height":2000,"DpiX":300,"Reference":"R","ItemName":"Mine","ImageID":"345","PublisherID":"12"})";
    const QByteArray other =
        R"({"Width":10,"Height":10,"DpiX":300,"Reference":"R","ItemName":"Other","ImageID":"345","PublisherID":"9"})";
    // The ids are JSON numbers here and have to match the text parts of the key all the same.
    const QByteArray numeric =
        R"({"Width":10,"Height":10,"DpiX":300,"Reference":"R","ItemName":"Numeric","ImageID":345,"PublisherID":12})";
    // The ids match, but Height is missing. The missing ItemName alone would do no harm, since
    // shortRecord's defaults row reads without one.
    const QByteArray broken = R"({"Width":10,"DpiX":300,"Reference":"R","ImageID":"345","PublisherID":"12"})";
    using O = itemdetails::Outcome;
    // clang-format off
    QTest::newRow("match")            << R"({"Count":1,"Total":1,"Images":[)" + mine + "]}"  << int(O::Found) << qint64(1) << "Mine";
    // The match may stand anywhere in the list. 26 artworks at 25 a page need a second page for
    // the last one, hence 2.
    QTest::newRow("match second")     << R"({"Count":2,"Total":26,"Images":[)" + other + "," + mine + "]}" << int(O::Found) << qint64(2) << "Mine";
    QTest::newRow("other publisher")  << R"({"Count":1,"Total":1,"Images":[)" + other + "]}" << int(O::NoMatch) << qint64(1) << "";
    QTest::newRow("numbers as ids")   << R"({"Count":1,"Total":1,"Images":[)" + numeric + "]}" << int(O::Found) << qint64(1) << "Numeric";
    QTest::newRow("unreadable match") << R"({"Count":1,"Total":1,"Images":[)" + broken + "]}" << int(O::NoMatch) << qint64(1) << "";
    // Count and Total are read before the list, so the page number is known even though there are
    // no images to look through.
    QTest::newRow("no images")        << QByteArray(R"({"Count":1,"Total":1})")                           << int(O::NoImages) << qint64(1) << "";
    QTest::newRow("images object")    << QByteArray(R"({"Count":1,"Total":1,"Images":{}})")               << int(O::NoImages) << qint64(1) << "";
    // A count of zero is decided before the list is looked at: NoArtworks, not NoMatch.
    QTest::newRow("count zero")       << QByteArray(R"({"Count":0,"Total":0,"Images":[]})")               << int(O::NoArtworks) << qint64(0) << "";
    // Count and Total are both required; if either is missing, the answer is unreadable and the
    // pages stay 0.
    QTest::newRow("no count")         << QByteArray(R"({"Total":1,"Images":[]})")                         << int(O::Unreadable) << qint64(0) << "";
    QTest::newRow("no total")         << QByteArray(R"({"Count":1,"Images":[]})")                         << int(O::Unreadable) << qint64(0) << "";
    QTest::newRow("array")            << QByteArray(R"([1])")                                              << int(O::Unreadable) << qint64(0) << "";
    // clang-format on
  }
  void answers() {
    QFETCH(QByteArray, answer);
    QFETCH(int, outcome);
    QFETCH(qint64, pages);
    QFETCH(QString, itemName);
    using O = itemdetails::Outcome;
    // The last argument is the log function; an empty one is passed here, so readAnswer has to
    // work without a log.
    const itemdetails::Answer a =
        itemdetails::readAnswer(ojson::parse(answer.toStdString()), itemdetails::keyOf("12_345="), 25, {});
    QCOMPARE(int(a.outcome), outcome);
    QCOMPARE(a.totalPages, pages);
    if (outcome == int(itemdetails::Outcome::Found)) QCOMPARE(a.entry.ItemName, itemName);
    // Every answer that gives no record says why, but a plain "none found".
    const bool explained = outcome == int(O::Unreadable) || outcome == int(O::NoMatch);
    QCOMPARE(!a.problem.isEmpty(), explained);
  }

  // The short record a favourites card shows, and the lines the request logs.
  void shortRecord_data() {
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("lines");
    // clang-format off
    QTest::newRow("all members")
        << QByteArray(R"({"Width":3000,"Height":2000,"DpiX":300,"Category":"Sea","Reference":"R-1","ItemName":"Mine",)"
                      R"("Artist":"Mara","Tags":["red","blue"],"ImageID":"345","PublisherID":"12"})")
        << "Reference: R-1\nItemName: Mine\nArtist: Mara\nCategory: Sea\nPixels: 3000x2000@300dpi\nTags: red, blue\n12_345"
        << QStringList{"Tags=[\"red\",\"blue\"]", "Pixels=3000x2000@300", "Width=3000", "Height=2000", "Res=300"};
    // A missing ItemName falls back to the Reference, other missing texts stay empty, and a
    // resolution of 0 is still a readable record.
    QTest::newRow("defaults")
        << QByteArray(R"({"Width":10,"Height":20,"DpiX":0,"Reference":"R","ImageID":"345","PublisherID":"12"})")
        << "Reference: R\nItemName: R\nArtist: \nCategory: \nPixels: 10x20@0dpi\nTags: \n12_345"
        << QStringList{"Tags=", "Pixels=10x20@0", "Width=10", "Height=20", "Res=0"};
    // The record has one field per line, so a break inside a name must become a space. The tag's
    // comma gets a space for display, while the log keeps the tags as JSON.
    QTest::newRow("line breaks and a comma in a tag")
        << QByteArray(R"({"Width":1,"Height":1,"DpiX":72,"Reference":"R","ItemName":"Two\nlines",)"
                      R"("Tags":["a,b"],"ImageID":"345","PublisherID":"12"})")
        << "Reference: R\nItemName: Two lines\nArtist: \nCategory: \nPixels: 1x1@72dpi\nTags: a, b\n12_345"
        << QStringList{"Tags=[\"a,b\"]", "Pixels=1x1@72", "Width=1", "Height=1", "Res=72"};
    // clang-format on
  }
  void shortRecord() {
    QFETCH(QByteArray, element);
    QFETCH(QString, record);
    QFETCH(QStringList, lines);
    QStringList logged;
    const ojson answer = ojson::parse(R"({"Count":1,"Total":1,"Images":[)" + element.toStdString() + "]}");
    // The log lines come from readAnswer itself; shortRecord is given the finished entry and no
    // log.
    const itemdetails::Answer a = itemdetails::readAnswer(answer, itemdetails::keyOf("12_345="), 25,
                                                          [&](const QString& l) { logged << l; });
    QCOMPARE(int(a.outcome), int(itemdetails::Outcome::Found));
    QCOMPARE(itemdetails::shortRecord(a.entry), record);
    // The whole list is compared, so an extra, missing or moved line fails as well.
    QCOMPARE(logged, QStringList{QStringLiteral("There are 1 images found")} + lines);
  }
};

// The class has Q_OBJECT in a .cpp file, so moc's output must be included below, after the class,
// for its slots to be known.
TESSIVO_TEST_MAIN(TestFavouritesCore, QCoreApplication)
#include "tst_favourites_core.moc"
