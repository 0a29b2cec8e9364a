/*
 * Drives the functions of uploadrequest and the transfer object UploadCURL with fixed input and
 * compares the JSON, texts and bytes they give with literals. Most checks are tables: Qt Test runs
 * the slot ending in _data to fill the rows, then the slot of the same name once per row, which
 * reads its columns by name through QFETCH and QTEST. Lambdas stand in for the translator and
 * pictures are written into temporary folders, so no server is needed. The rows of
 * batchFilesAtOpen share one folder and two flags kept in the test object, made by whichever row
 * runs first.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "app/Strings.h"
#include "platform/ImageFiles.h"
#include "platform/SafeOpen.h"
#include "support/TestEnv.h"
#include "upload/UploadRequest.h"
#include "upload/UploadTransfer.h"

using namespace uploadrequest;

// QTest::addColumn and QFETCH identify a column by its metatype, so FormValues is declared as one
// to stand in the table of entries_data. The macro specialises a template at global scope, so it
// belongs outside the namespaces and ahead of the first use.
Q_DECLARE_METATYPE(uploadrequest::FormValues)

namespace {

// The compact form makes a comparison byte for byte: an expected literal fixes the order of the
// members and the look of the numbers (3.0, not 3) as well as the values.
QByteArray dump(const ojson& j) {
  return QByteArray::fromStdString(j.dump());
}

// get throws for an element that is not a string, so a list holding a number ends the test instead
// of passing as text.
QStringList strings(const ojson& array) {
  QStringList out;
  for (const auto& s : array) out << QString::fromStdString(s.get<std::string>());
  return out;
}

// The base that rows vary. Fields that could be mixed up hold different values, so the expected
// JSON shows which one was read.
FormValues form(int mode, bool isArt) {
  FormValues f;
  f.mode = mode;
  // ArtistName must carry this text as typed, while the cleaned form goes into the image key: "Ann
  // _ Bo/x.jpg" beside "Ann & Bo".
  f.artist = "Ann & Bo";
  f.cleanedArtist = "Ann _ Bo";
  f.itemTitle = "Dunes";
  f.uploadCount = 1;
  f.autoTag = true;
  f.autoExif = false;
  f.categoryRow = "Landscape";
  f.customCategory = "Mine";
  f.isArt = isArt;
  // A decimal comma on purpose: the entry must hold the JSON number 12.5, neither the text nor a
  // 12 cut at the comma.
  f.costValue = "12,50";
  f.costUnitTag = "3";
  return f;
}

}  // namespace

// The request's values without the window: entry fields per mode and role,
// tag lists, the body, the answer, the log form, the closing report, and
// the transfer object's reading and progress.
class TestUploadRequest : public QObject {
  Q_OBJECT
 private slots:
  void entries_data() {
    QTest::addColumn<FormValues>("values");
    QTest::addColumn<QByteArray>("entry");
    // The automatic mode sends neither ArtistName nor ItemName, although the form has both.
    QTest::newRow("automatic") << form(Automatic, false)
                               << QByteArray(
                                      "{\"ImageKey\":\"Ann _ Bo/x.jpg\",\"AutoTag\":true,\"AutoExif\":false,"
                                      "\"Category\":\"Landscape\"}");
    // The artist role adds the cost members at the end; without it they are absent, not zero. The
    // tag "3" becomes the number 3.0.
    QTest::newRow("automatic, artist")
        << form(Automatic, true)
        << QByteArray(
               "{\"ImageKey\":\"Ann _ Bo/x.jpg\",\"AutoTag\":true,\"AutoExif\":false,"
               "\"Category\":\"Landscape\",\"CostValue\":12.5,\"CostUnit\":3.0}");
    QTest::newRow("manual") << form(Manual, false)
                            << QByteArray(
                                   "{\"ImageKey\":\"Ann _ Bo/x.jpg\",\"ArtistName\":\"Ann & Bo\","
                                   "\"ItemName\":\"Dunes\",\"AutoTag\":true,\"AutoExif\":false,"
                                   "\"Category\":\"Landscape\"}");
    QTest::newRow("manual, artist")
        << form(Manual, true)
        << QByteArray(
               "{\"ImageKey\":\"Ann _ Bo/x.jpg\",\"ArtistName\":\"Ann & Bo\",\"ItemName\":\"Dunes\","
               "\"AutoTag\":true,\"AutoExif\":false,\"Category\":\"Landscape\",\"CostValue\":12.5,"
               "\"CostUnit\":3.0}");
    // Two settings change in this row. With more than one file the common title is sent empty, and
    // the category row "custom" hands over to the customCategory field, "Mine".
    FormValues two = form(Manual, false);
    two.uploadCount = 2;
    two.categoryRow = "custom";
    QTest::newRow("manual, two files, custom category")
        << two
        << QByteArray(
               "{\"ImageKey\":\"Ann _ Bo/x.jpg\",\"ArtistName\":\"Ann & Bo\",\"ItemName\":\"\","
               "\"AutoTag\":true,\"AutoExif\":false,\"Category\":\"Mine\"}");
    FormValues batch = form(Batch, false);
    batch.inBatchMode = true;
    // The braces fill the row by position, and its members are texts: title, category, artist,
    // keywords, cost, unit and print limit, as the expected entry shows. Reordering the members of
    // the struct would shuffle these values without a compile error.
    batch.row = {"Row title", "Row cat", "Row artist", "sea", "12,50", "3", "10"};
    // The row's values replace those of the form, and AutoTag is false although the form has it
    // on. The cost is sent here without the artist role. The keyword "sea" is absent because
    // entryFields writes no tag lists.
    QTest::newRow("batch")
        << batch
        << QByteArray(
               "{\"ImageKey\":\"Ann _ Bo/x.jpg\",\"ArtistName\":\"Row artist\",\"ItemName\":\"Row title\","
               "\"Category\":\"Row cat\",\"AutoExif\":false,\"AutoTag\":false,\"CostValue\":12.5,"
               "\"CostUnit\":3.0,\"PrintLimit\":10.0}");
    FormValues batchArt = form(Batch, true);
    batchArt.inBatchMode = true;
    // The empty last value stands for no print limit: the member is left out rather than sent as
    // 0. With the artist role the cost members also come before AutoExif instead of after AutoTag.
    batchArt.row = {"T", "C", "A", "", "7", "6", ""};
    QTest::newRow("batch, artist")
        << batchArt
        << QByteArray(
               "{\"ImageKey\":\"Ann _ Bo/x.jpg\",\"ArtistName\":\"A\",\"ItemName\":\"T\",\"Category\":\"C\","
               "\"CostValue\":7.0,\"CostUnit\":6.0,\"AutoExif\":false,\"AutoTag\":false}");
    // inBatchMode is left as form() leaves it, so the mode alone does not select the row's values:
    // the form's own artist, title and category are sent, without the AutoTag, AutoExif and cost
    // members.
    FormValues batchOff = form(Batch, false);
    QTest::newRow("batch mode outside a batch run")
        << batchOff
        << QByteArray(
               "{\"ImageKey\":\"Ann _ Bo/x.jpg\",\"ArtistName\":\"Ann & Bo\",\"ItemName\":\"Dunes\","
               "\"Category\":\"Landscape\"}");
  }
  void entries() {
    QFETCH(FormValues, values);
    // The file name is joined to the cleaned artist with a slash, which gives the ImageKey of the
    // expected entries.
    QTEST(dump(entryFields(values, "x.jpg")), "entry");
  }

  // Each file of an upload is registered with the form as the upload took
  // it: a batch file with its own row, any other with the upload's keywords.
  void filesOfATakenForm_data() {
    QTest::addColumn<bool>("batch");
    QTest::addColumn<int>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tags");
    // clang-format off
    QTest::newRow("batch, first row")        << true  << 0 << "Dunes"  << "sand";
    QTest::newRow("batch, second row")       << true  << 1 << "Cliffs" << "rock,sea";
    // File 2 lies past the two rows and gets an empty title and no keywords. It must neither read
    // beyond the list nor fall back to the upload's keywords "taken".
    QTest::newRow("batch, past the rows")    << true  << 2 << ""       << "";
    QTest::newRow("dialog, first file")      << false << 0 << ""       << "taken";
    // Outside a batch the file number has no influence, so 5 gets the same as 0.
    QTest::newRow("dialog, any later file")  << false << 5 << ""       << "taken";
    // clang-format on
  }
  void filesOfATakenForm() {
    QFETCH(bool, batch);
    QFETCH(int, file);
    TakenForm taken;
    taken.form = form(batch ? Batch : Manual, false);
    taken.form.inBatchMode = batch;
    BatchRow dunes, cliffs;
    dunes.title = "Dunes";
    dunes.tags = "sand";
    cliffs.title = "Cliffs";
    cliffs.tags = "rock,sea";
    // Rows and common keywords are both filled in for each case. A dialog upload that looked at
    // the rows would show "Dunes", and a batch file that looked at the common keywords would show
    // "taken".
    taken.rows = {dunes, cliffs};
    taken.tags = "taken";
    const FormValues f = formOfFile(taken, file);
    QTEST(f.row.title, "title");
    QTEST(tagsOfFile(taken, file), "tags");
    // The form's own fields are the taken ones for every file.
    QCOMPARE(f.artist, taken.form.artist);
    // The batch rows carry titles of their own, so this also shows that a row's title stays in
    // f.row and does not overwrite the form's.
    QCOMPARE(f.itemTitle, taken.form.itemTitle);
    QCOMPARE(f.categoryRow, taken.form.categoryRow);
  }

  // Quotes and brackets in any text stay inside their own value.
  void textsStayText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("quote and bracket") << "Dune \"7\" ]";
    // Pasted between quotes without escaping, this text would close its value and add an AutoTag
    // member of its own.
    QTest::newRow("would-be member") << "a\",\"AutoTag\":true,\"x\":\"";
    QTest::newRow("bracket first") << "[\"sea\"]";
    // The backslash at the end would escape the closing quote if it were written as it is.
    QTest::newRow("backslash") << "C:\\art\\";
  }
  void textsStayText() {
    QFETCH(QString, text);
    FormValues f = form(Manual, false);
    f.itemTitle = text;
    f.artist = text;
    // The text goes into the file name as well, so the image key has to keep it inside its value
    // too.
    ojson entry = entryFields(f, text + ".jpg");
    TagInput tags;
    tags.tagText = text;
    // With English as the source language the typed keywords go to Tags_en without passing the
    // translator, so that list can be compared with sourceTags below.
    tags.interfaceLanguage = "English";
    addTagLists(
        entry, tags,
        [&](const QString&, const QString& t) {
          // The translator returns the text unchanged, so quotes and brackets reach the translated
          // lists as well.
          return Translation{t, {}};
        },
        [](const QString&) {});
    // The API key gets the same treatment: its quote and brace must not end the body early.
    const ojson body = requestBody("key\"}", {entry});
    // Writing and parsing again is the real check, because a value that broke out of its quotes
    // shows only in the text form: parse would throw or find other members.
    const ojson back = ojson::parse(body.dump());
    QCOMPARE(back.size(), size_t(2));
    QCOMPARE(QString::fromStdString(back["APIKey"].get<std::string>()), QStringLiteral("key\"}"));
    const ojson& e = back["ImageKeys"][0];
    // An equal number of members shows that no text has added one to the entry.
    QCOMPARE(e.size(), entry.size());
    QCOMPARE(QString::fromStdString(e["ItemName"].get<std::string>()), text);
    QCOMPARE(QString::fromStdString(e["ArtistName"].get<std::string>()), text);
    QVERIFY(e["Tags_en"].is_array());
    QCOMPARE(strings(e["Tags_en"]), sourceTags(text));
  }

  void sourceLanguage_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::newRow("English") << "English"
                             << "en";
    QTest::newRow("German") << "Deutsch"
                            << "de";
    // The name is matched without regard to case.
    QTest::newRow("German, capitals") << "DEUTSCH"
                                      << "de";
    QTest::newRow("Dutch") << "Nederlands"
                           << "nl";
    // The literal is split because a hex escape takes all hex digits that follow it: joined, the a
    // of "ais" would become part of \xa7. The Spanish name needs no split, since o is not a hex
    // digit.
    QTest::newRow("French") << QString::fromUtf8(
                                   "Fran\xc3\xa7"
                                   "ais")
                            << "fr";
    QTest::newRow("Spanish") << QString::fromUtf8("Espa\xc3\xb1ol") << "es";
    QTest::newRow("Italian") << "Italiano"
                             << "it";
    // A language outside the known ones counts as English instead of giving an empty code.
    QTest::newRow("other") << "Svenska"
                           << "en";
  }
  void sourceLanguage() {
    QFETCH(QString, name);
    QTEST(sourceLanguageCode(name), "code");
  }

  void tagPieces_data() {
    // Holds "source" or "colours" for those two functions; other values are language codes handed
    // to translatedTags.
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("pieces");
    // Typed keywords are lowered and cut at the commas, nothing more: the blank stays in " sky".
    // The translated lists drop it.
    QTest::newRow("source keeps blanks") << "source"
                                         << "Sea, Sky" << QStringList{"sea", " sky"};
    // The comma at the end yields a last empty piece, so three commas give four pieces.
    QTest::newRow("source keeps empty pieces") << "source"
                                               << "a,,b," << QStringList{"a", "", "b", ""};
    QTest::newRow("translation") << "en"
                                 << "Meer, Himmel" << QStringList{"meer", "himmel"};
    // Just the blank after a comma is dropped; the one before it stays with its keyword.
    QTest::newRow("translation, blank before comma") << "fr"
                                                     << "rot , blau" << QStringList{"rot ", "blau"};
    // An empty translation must give an empty list, not a list of one empty keyword, which would
    // be sent as a tag.
    QTest::newRow("empty translation") << "fr"
                                       << "" << QStringList{};
    QTest::newRow("German drops backslashes") << "de"
                                              << "a\\b, c" << QStringList{"ab", "c"};
    QTest::newRow("others keep them") << "nl"
                                      << "a\\b, c" << QStringList{"a\\b", "c"};
    // Colour words lose their quotes but keep their capitals, unlike keywords.
    QTest::newRow("colour words") << "colours"
                                  << "\"Red\",\"Black and White\"" << QStringList{"Red", "Black and White"};
    QTest::newRow("no colour words") << "colours"
                                     << "" << QStringList{};
  }
  void tagPieces() {
    QFETCH(QString, function);
    QFETCH(QString, text);
    if (function == "source")
      QTEST(sourceTags(text), "pieces");
    else if (function == "colours")
      QTEST(colourWords(text), "pieces");
    else
      QTEST(translatedTags(text, function), "pieces");
  }

  // The six lists with a scripted translator: which languages are asked,
  // in which order, and what each key receives.
  void tagLists_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("colours");
    // Codes of the languages whose translation fails, separated by commas and in the order of
    // asking, because the returned list is compared with them as it stands.
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QByteArray>("tags");
    QTest::addColumn<QStringList>("log");
    // Two orders are fixed here: the translator is asked for it before es, while the entry gets
    // Tags_es before Tags_it. The source language is not asked for.
    QTest::newRow("English")
        << "English"
        << ""
        << "" << QStringList{"de", "nl", "fr", "it", "es"}
        << QByteArray(
               "\"Tags_de\":[\"de:sea\",\"sky\"],\"Tags_nl\":[\"nl:sea\",\"sky\"],\"Tags_fr\":[\"fr:sea\","
               "\"sky\"],\"Tags_es\":[\"es:sea\",\"sky\"],\"Tags_it\":[\"it:sea\",\"sky\"],"
               "\"Tags_en\":[\"sea\",\" sky\"]")
        << QStringList{"Translations"};
    // With German as the source, English is asked for in its place after French. The colours are
    // added to the list of the source language alone, behind the typed keywords and with their
    // capitals.
    QTest::newRow("German, with colours")
        << "Deutsch"
        << "\"Red\",\"Blue\""
        << "" << QStringList{"nl", "fr", "en", "it", "es"}
        << QByteArray(
               "\"Tags_de\":[\"sea\",\" sky\",\"Red\",\"Blue\"],\"Tags_nl\":[\"nl:sea\",\"sky\"],"
               "\"Tags_fr\":[\"fr:sea\",\"sky\"],\"Tags_es\":[\"es:sea\",\"sky\"],\"Tags_it\":[\"it:sea\","
               "\"sky\"],\"Tags_en\":[\"en:sea\",\"sky\"]")
        << QStringList{"Translations"};
    // A failed language gets no tags: never the English keywords as French ones.
    QTest::newRow("a failed translation leaves its language empty")
        << "English"
        << ""
        << "fr" << QStringList{"de", "nl", "fr", "it", "es"}
        << QByteArray(
               "\"Tags_de\":[\"de:sea\",\"sky\"],\"Tags_nl\":[\"nl:sea\",\"sky\"],\"Tags_fr\":[],"
               "\"Tags_es\":[\"es:sea\",\"sky\"],\"Tags_it\":[\"it:sea\",\"sky\"],"
               "\"Tags_en\":[\"sea\",\" sky\"]")
        << QStringList{"Translations", "Translation to fr failed: 28 Timeout; no fr keywords"};
    // The failed languages keep their keys with empty lists, so the entry has six lists whatever
    // fails, and the languages after a failure are still asked. The colour "Rot" does not fill the
    // empty Tags_en.
    QTest::newRow("German source, two failures, colours stay German")
        << "Deutsch"
        << "\"Rot\""
        << "en,it" << QStringList{"nl", "fr", "en", "it", "es"}
        << QByteArray(
               "\"Tags_de\":[\"sea\",\" sky\",\"Rot\"],\"Tags_nl\":[\"nl:sea\",\"sky\"],"
               "\"Tags_fr\":[\"fr:sea\",\"sky\"],\"Tags_es\":[\"es:sea\",\"sky\"],\"Tags_it\":[],"
               "\"Tags_en\":[]")
        << QStringList{"Translations", "Translation to en failed: 28 Timeout; no en keywords",
                       "Translation to it failed: 28 Timeout; no it keywords"};
  }
  void tagLists() {
    QFETCH(QString, language);
    QFETCH(QString, colours);
    QFETCH(QString, failing);
    QStringList asked, log;
    // The outer braces hold a list of pairs, which the JSON library turns into an object because
    // the first element of the pair is a string.
    ojson entry = ojson{{"ImageKey", "a/x.jpg"}};
    TagInput input{"Sea, Sky", language, colours, [] { return QStringLiteral("Sea, Sky"); }};
    // Skipping empty parts matters for rows without a failure: splitting an empty text would
    // otherwise give a list of one empty string, which is not equal to the empty list returned.
    const QStringList failed = failing.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList untranslated = addTagLists(
        entry, input,
        [&](const QString& target, const QString& text) {
          asked << target;
          // A filled second member marks the failure; its text reappears in the log line, as in
          // "Translation to fr failed: 28 Timeout; no fr keywords".
          if (failed.contains(target)) return Translation{{}, "28 Timeout"};
          // The code is put before the whole text, not before each keyword, so "de:Sea, Sky"
          // becomes "de:sea" and "sky". The prefix proves that each list received the answer for
          // its own language.
          return Translation{target + ":" + text, {}};
        },
        [&](const QString& line) { log << line; });
    QCOMPARE(untranslated, failed);
    QTEST(asked, "asked");
    QTEST(log, "log");
    QFETCH(QByteArray, tags);
    // The column holds the members without braces. Comparing the whole entry also shows that
    // ImageKey is kept in front and nothing else was added.
    QCOMPARE(dump(entry), "{\"ImageKey\":\"a/x.jpg\"," + tags + "}");
  }

  // Without keywords the entry stays as it was: the colour given here is not sent on its own, no
  // key with an empty list appears, and neither the translator nor the log is called.
  void noKeywordsNoLists() {
    ojson entry = ojson{{"ImageKey", "a/x.jpg"}};
    int calls = 0;
    QStringList log;
    const QStringList untranslated = addTagLists(
        entry, TagInput{"", "English", "\"Red\"", {}},
        [&](const QString&, const QString&) {
          ++calls;
          return Translation{};
        },
        [&](const QString& line) { log << line; });
    QCOMPARE(dump(entry), QByteArray("{\"ImageKey\":\"a/x.jpg\"}"));
    QVERIFY(untranslated.isEmpty());
    QCOMPARE(calls, 0);
    QVERIFY(log.isEmpty());
  }

  void body() {
    // An upload without entries still sends a list, [] and not null.
    QCOMPARE(dump(requestBody("K", {})), QByteArray("{\"APIKey\":\"K\",\"ImageKeys\":[]}"));
    QCOMPARE(dump(requestBody("K", {ojson{{"ImageKey", "a/x.jpg"}}, ojson{{"ImageKey", "a/y.jpg"}}})),
             QByteArray(
                 "{\"APIKey\":\"K\",\"ImageKeys\":[{\"ImageKey\":\"a/x.jpg\"},{\"ImageKey\":\"a/y.jpg\"}]}"));
  }

  void answers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("ok");
    // What passes(3) returns for an upload of three files: the smallest of Count, the number of
    // entries and the number of files, and not below 0.
    QTest::addColumn<qint64>("passesForThree");
    QTest::addColumn<QStringList>("entries");  // "key|url|existing|usable"
    // Existing is accepted as a JSON boolean and as the text "True"; a missing one, as in the next
    // row, counts as false.
    QTest::newRow("two entries")
        << QByteArray(
               "{\"Count\":2,\"ImageKeys\":[{\"ImageKey\":\"a\",\"URL\":\"https://s/1\",\"Existing\":false},"
               "{\"ImageKey\":\"b\",\"URL\":\"https://s/2\",\"Existing\":\"True\"}]}")
        << true << qint64(2) << QStringList{"a|https://s/1|0|1", "b|https://s/2|1|1"};
    // Count claims 9 but the list has one entry, so there is one pass. Trusting Count would run
    // past the end of the list.
    QTest::newRow("count beyond the list")
        << QByteArray("{\"Count\":9,\"ImageKeys\":[{\"ImageKey\":\"a\",\"URL\":\"https://s/1\"}]}") << true
        << qint64(1) << QStringList{"a|https://s/1|0|1"};
    // All four entries are read, but with three files there are three passes.
    QTest::newRow("count beyond the files")
        << QByteArray(
               "{\"Count\":4,\"ImageKeys\":[{\"URL\":\"u1\"},{\"URL\":\"u2\"},{\"URL\":\"u3\"},"
               "{\"URL\":\"u4\"}]}")
        << true << qint64(3) << QStringList{"|u1|0|1", "|u2|0|1", "|u3|0|1", "|u4|0|1"};
    // An entry without a URL, and even the bare number 7, keeps its place in the list and is
    // marked unusable. Dropping it would move later addresses to other positions.
    QTest::newRow("entry without an address")
        << QByteArray("{\"Count\":2,\"ImageKeys\":[{\"ImageKey\":\"a\"},7]}") << true << qint64(2)
        << QStringList{"a||0|0", "||0|0"};
    // The entry is read as usual; the negative count becomes zero passes.
    QTest::newRow("negative count") << QByteArray("{\"Count\":-1,\"ImageKeys\":[{\"URL\":\"u\"}]}") << true
                                    << qint64(0) << QStringList{"|u|0|1"};
    // A missing Count makes the answer invalid, unlike a negative one, which is accepted with
    // nothing to do.
    QTest::newRow("no count") << QByteArray("{\"ImageKeys\":[]}") << false << qint64(0) << QStringList{};
    QTest::newRow("not an object") << QByteArray("[1]") << false << qint64(0) << QStringList{};
  }
  void answers() {
    QFETCH(QByteArray, answer);
    const Answer a = readAnswer(ojson::parse(answer.toStdString()));
    QTEST(a.ok, "ok");
    QTEST(a.passes(3), "passesForThree");
    QStringList entries;
    for (const AnswerEntry& e : a.entries)
      entries << QStringLiteral("%1|%2|%3|%4").arg(e.imageKey, e.url).arg(int(e.existing)).arg(int(e.usable));
    QTEST(entries, "entries");
  }

  // A signed storage address carries its permission in the query, so it must not reach the log.
  // The member stays with an empty value, which keeps the shape of the answer visible, and the
  // address inside More shows that nested objects are searched too.
  void answerLogHasNoAddresses() {
    const ojson answer = ojson::parse(
        "{\"Count\":1,\"ImageKeys\":[{\"ImageKey\":\"a\",\"URL\":\"https://s/1?X-Amz-Signature=abc\","
        "\"Existing\":false,\"More\":{\"URL\":\"https://s/2\"}}]}");
    QCOMPARE(answerForLog(answer),
             QStringLiteral("{\"Count\":1,\"ImageKeys\":[{\"ImageKey\":\"a\",\"URL\":\"\",\"Existing\":false,"
                            "\"More\":{\"URL\":\"\"}}]}"));
  }

  // A short text, and the files not sent as lines of the details: a
  // thousand of them made a box taller than any screen.
  void report_data() {
    // An item that starts with a dash is not a file but the code of a language that was not
    // translated, as "-es".
    QTest::addColumn<QStringList>("files");  // "name|sent|reason"
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("details");
    QTest::newRow("all sent") << QStringList{"a.jpg|1|", "b.jpg|1|"} << "2 of 2 files were uploaded."
                              << "";
    QTest::newRow("one refused") << QStringList{"a.jpg|1|", "b.jpg|0|The requested URL returned error: 403",
                                                "c.jpg|1|"}
                                 << "2 of 3 files were uploaded."
                                 << "Not uploaded:\nb.jpg: The requested URL returned error: 403";
    QTest::newRow("none") << QStringList{"a.png|0|not a JPEG or TIFF picture"}
                          << "0 of 1 files were uploaded."
                          << "Not uploaded:\na.png: not a JPEG or TIFF picture";
    QTest::newRow("missing file") << QStringList{"gone.jpg|0|the file was not found"}
                                  << "0 of 1 files were uploaded."
                                  << "Not uploaded:\ngone.jpg: the file was not found";
    // A reason that names its file is not preceded by the name a second time.
    QTest::newRow("reason naming the file")
        << QStringList{"x.jpg|0|x.jpg cannot be read as a picture: JPEG: Premature end",
                       "x|0|xx.jpg is a TIFF picture named .jpg"}
        << "0 of 2 files were uploaded."
        << "Not uploaded:\nx.jpg cannot be read as a picture: JPEG: Premature end\n"
           "x: xx.jpg is a TIFF picture named .jpg";
    // Languages once each, in the order of translation, whatever order the files met them in.
    QTest::newRow("untranslated languages")
        << QStringList{"a.jpg|1|", "b.jpg|1|", "-es", "-nl", "-de", "-nl"}
        << "2 of 2 files were uploaded.\nKeywords were not translated into: de, nl, es."
        << "";
    // The line about the languages belongs to the short text even when no file was sent; the
    // details list files alone.
    QTest::newRow("untranslated, a file refused")
        << QStringList{"a.jpg|0|The requested URL returned error: 403", "-de"}
        << "0 of 1 files were uploaded.\nKeywords were not translated into: de."
        << "Not uploaded:\na.jpg: The requested URL returned error: 403";
    QStringList thousand;
    QString lines = "Not uploaded:";
    for (int i = 0; i < 1000; ++i) {
      thousand << QString("f%1.jpg|0|the file was not found").arg(i);
      lines += QString("\nf%1.jpg: the file was not found").arg(i);
    }
    // However many files fail, the text stays one line and the details grow by one line per file.
    QTest::newRow("1,000 failed") << thousand << "0 of 1000 files were uploaded." << lines;
  }
  void report() {
    QFETCH(QStringList, files);
    QVector<FileOutcome> outcomes;
    QStringList untranslated;
    for (const QString& f : files) {
      if (f.startsWith('-')) {
        untranslated << f.mid(1);
        continue;
      }
      // The last section takes everything after the second bar, so a reason could itself contain
      // one.
      outcomes.append({f.section('|', 0, 0), f.section('|', 1, 1) == "1", f.section('|', 2)});
    }
    const Summary report =
        summary(outcomes,
                {Strings::text("Strings.FilesUploaded"), Strings::text("Strings.NotTranslated"),
                 Strings::text("Strings.NotUploaded")},
                untranslated);
    QTEST(report.text, "text");
    QTEST(report.details, "details");
  }

  void progressLines_data() {
    QTest::addColumn<qint64>("uploaded");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("line");
    QTest::newRow("a quarter") << qint64(500) << qint64(2000) << "Uploading 25% 500 of 2000";
    QTest::newRow("a third") << qint64(1) << qint64(3) << "Uploading 33% 1 of 3";
    // 2 of 3 is 66.7 % and shown as 67: the percentage is rounded, not cut. One third, 33.3 %,
    // goes down to 33.
    QTest::newRow("two thirds") << qint64(2) << qint64(3) << "Uploading 67% 2 of 3";
    QTest::newRow("done") << qint64(3) << qint64(3) << "Uploading 100% 3 of 3";
    // With a total of 0 there is no percentage to compute, and the line falls back to the first
    // pair of numbers given to progressLine.
    QTest::newRow("size not known") << qint64(0) << qint64(0) << "Uploading...7 of 9";
  }
  void progressLines() {
    QFETCH(qint64, uploaded);
    QFETCH(qint64, total);
    // In each pair the total comes before the amount done. 9 and 7 are the same for all rows and
    // show up in the one row whose upload total is 0.
    QTEST(UploadCURL::progressLine(9, 7, total, uploaded), "line");
  }

  // One log line per whole percent; the bar follows every report.
  void progressReports() {
    UploadCURL t;
    QStringList log;
    QList<double> bar;
    t.log = [&](const QString& line) { log << line; };
    t.bar = [&](double p) { bar << p; };
    // 100 and 101 of 1000 are both 10 whole percent, so the second adds no log line but still
    // moves the bar to 10.1. The repeated 1000 likewise moves the bar without a second line.
    for (qint64 sent : {0, 100, 101, 500, 1000, 1000}) t.Event_Progress(0, 0, 1000, sent);
    // A report without a total must not divide by it: the bar goes to 0 and the line has no
    // percentage.
    t.Event_Progress(0, 0, 0, 0);
    QCOMPARE(log,
             (QStringList{"Uploading 0% 0 of 1000", "Uploading 10% 100 of 1000", "Uploading 50% 500 of 1000",
                          "Uploading 100% 1000 of 1000", "Uploading...0 of 0"}));
    QCOMPARE(bar, (QList<double>{0, 10, 10.1, 50, 100, 100, 0}));
  }

  void readAndRewind() {
    QTemporaryDir dir;
    const QString path = dir.filePath("f.bin");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("0123456789");
    // Closing writes out the buffer of QFile; before that the second handle could find an empty
    // file instead of ten bytes.
    f.close();
    UploadCURL t;
    QVERIFY(t.openStream(path));
    QCOMPARE(t.OptionInFileSize, qint64(10));
    char buf[16];
    QCOMPARE(t.Event_Read(buf, 4), qint64(4));
    QCOMPARE(QByteArray(buf, 4), QByteArray("0123"));
    QCOMPARE(t.Event_Read(buf, 16), qint64(6));  // only the rest
    QCOMPARE(t.Event_Read(buf, 16), qint64(0));  // then nothing
    // False goes with a rewind that worked here: the next read starts at "01" again although the
    // stream had been read to its end.
    QCOMPARE(t.Event_RestartRead(), false);
    QCOMPARE(t.Event_Read(buf, 2), qint64(2));
    QCOMPARE(QByteArray(buf, 2), QByteArray("01"));
    QVERIFY(!t.openStream(dir.filePath("missing")));
  }

  // A batch row sends a plain file of its list's folder or nothing: links
  // (inside, outside, dangling), pipes, folders and files elsewhere are
  // refused, by the opening itself in the folder pinned at the import. A
  // file with a second name (a hard-linked backup) or of another owner (a
  // share with mapped owners) is a plain file of the folder and goes.
  void batchFilesAtOpen_data() {
    QTest::addColumn<QString>("name");
    // The refusal's text, or empty for a file that is sent.
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("plain file") << "plain.jpg"
                                << "" << QByteArray("inside bytes");
    QTest::newRow("link to a file of the folder") << "inner.jpg"
                                                  << "the file is a link" << QByteArray();
    QTest::newRow("link out of the folder") << "outer.jpg"
                                            << "the file is a link" << QByteArray();
    QTest::newRow("link that leads nowhere") << "dangling.jpg"
                                             << "the file is a link" << QByteArray();
    QTest::newRow("pipe") << "pipe.jpg"
                          << "not a file" << QByteArray();
    QTest::newRow("folder") << "folder.jpg"
                            << "not a file" << QByteArray();
    QTest::newRow("missing") << "missing.jpg"
                             << "the file was not found" << QByteArray();
    // The name climbs out of the folder with "..", and is refused although the file exists and is
    // a plain one.
    QTest::newRow("file of another folder") << "../outside/secret.jpg"
                                            << "not a file of the list's folder" << QByteArray();
    QTest::newRow("hard link to an outside file") << "hard.jpg"
                                                  << "" << QByteArray("outside bytes");
    QTest::newRow("another user's file") << "theirs.jpg"
                                         << "" << QByteArray("their bytes");
  }
  void batchFilesAtOpen() {
    QFETCH(QString, name);
    QFETCH(QString, problem);
    QFETCH(QByteArray, bytes);
    // The folder is made by the first row that runs, so a single row picked on the command line
    // works as well.
    if (!m_batchFolderMade) {
      makeBatchFolder();
      // A failed QVERIFY inside the helper returns from the helper alone. Without this check the
      // row would go on with a half-made folder and report a misleading second failure.
      if (QTest::currentTestFailed()) return;
    }
    if (name == "theirs.jpg" && !m_otherOwner) QSKIP("files of another user cannot be made here");
    const QString folder = m_batchRoot.filePath("list");
    const auto pinned = safeopen::PinnedFolder::pin(folder, nullptr);
    QVERIFY(pinned);
    // The check by name gives the same text as the opening below, so the person reads one reason
    // whichever of the two finds it.
    QCOMPARE(pinned->fileProblem(name), problem);
    UploadCURL t;
    QString why;
    // openFile runs first, as an argument, and may fill why. openStream gets the same pointer and
    // has to leave that reason in place, which the comparison below proves.
    const bool opened = t.openStream(pinned->openFile(name, &why), &why);
    QCOMPARE(opened, problem.isEmpty());
    if (!opened) {
      QCOMPARE(why, problem);
      // A refused file must leave no stream behind that a later transfer could read.
      QVERIFY(!t.stream);
      return;
    }
    char buf[32];
    QCOMPARE(t.OptionInFileSize, qint64(bytes.size()));
    // The buffer is larger than the longest content, 13 bytes, so one read fetches the whole file.
    // The bytes tell which file was opened: the hard link must give "outside bytes".
    QCOMPARE(QByteArray(buf, int(t.Event_Read(buf, sizeof buf))), bytes);
  }

  // Every keyword of a translation is kept: 120 typed were cut to 100 in
  // each translated language, with no word to the person.
  void translatedTagsKeepEveryKeyword_data() {
    QTest::addColumn<QString>("translated");
    QTest::addColumn<int>("count");
    QTest::newRow("short list") << "meer, himmel" << 2;
    QTest::newRow("100 tags") << QStringList(100, "x").join(',') << 100;
    // Joined with a comma and a blank, the usual form of a translation, so trimming and counting
    // are checked together.
    QTest::newRow("120 tags") << QStringList(120, "x").join(", ") << 120;
    // The length of a single keyword is not limited either.
    QTest::newRow("one tag of 1,000") << QString(1000, 'y') << 1;
  }
  void translatedTagsKeepEveryKeyword() {
    QFETCH(QString, translated);
    QFETCH(int, count);
    const QStringList tags = translatedTags(translated, "de");
    QCOMPARE(tags.size(), count);
    // The count alone would miss a shortened or changed keyword, so the joined list is compared
    // with the input, lowered and without the blanks after the commas.
    QCOMPARE(tags.join(','), translated.toLower().replace(", ", ","));
  }

  void contentTypes_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("type");
    QTest::newRow("JPEG") << "jpeg"
                          << "image/jpeg";
    QTest::newRow("TIFF") << "tiff"
                          << "image/tiff";
    // A valid picture, but of a kind that is not uploaded: the type is empty, as it is for text
    // and for a missing file.
    QTest::newRow("PNG") << "png"
                         << "";
    QTest::newRow("text named .jpg") << "text"
                                     << "";
    QTest::newRow("missing") << "missing"
                             << "";
  }
  void contentTypes() {
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // The name is the same for all kinds, so the type found can come from the content alone.
    const QString path = dir.filePath("picture.jpg");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    if (kind == "jpeg") QVERIFY(ImageFiles::writeJpeg(image, path).ok());
    if (kind == "tiff") QVERIFY(ImageFiles::writeTiff(image, path).ok());
    // The kind "missing" matches none of these branches, which leaves the path without a file.
    if (kind == "png") QVERIFY(ImageFiles::writePng(image, path).ok());
    if (kind == "text") {
      QFile f(path);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("not a picture");
    }
    QTEST(uploadContentType(path), "type");
  }

  // What is sent, and what is refused before its transfer: the name's type
  // against the content's, and a picture that does not decode whole.
  void uploadFileChecks_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("cutPercent");  // 100: the whole file
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("refusal");  // its start
    QTest::newRow("JPEG .jpg") << "jpeg"
                               << "a.jpg" << 100 << "image/jpeg"
                               << "";
    QTest::newRow("JPEG .JPEG") << "jpeg"
                                << "a.JPEG" << 100 << "image/jpeg"
                                << "";
    QTest::newRow("TIFF .tiff") << "tiff"
                                << "a.tiff" << 100 << "image/tiff"
                                << "";
    // A suffix that names no picture type contradicts nothing, so the file is sent with the type
    // of its content.
    QTest::newRow("JPEG without a picture suffix") << "jpeg"
                                                   << "a.bin" << 100 << "image/jpeg"
                                                   << "";
    // The column holds the type that belongs to the suffix, image/jpeg, while the content is TIFF.
    // The two disagreeing is what causes the refusal.
    QTest::newRow("TIFF named .jpg") << "tiff"
                                     << "t.jpg" << 100 << "image/jpeg"
                                     << "t.jpg is a TIFF picture named .jpg; rename it to .tif";
    // The message repeats the suffix as it is written, in capitals, although it is compared
    // without regard to case.
    QTest::newRow("JPEG named .TIF") << "jpeg"
                                     << "j.TIF" << 100 << "image/tiff"
                                     << "j.TIF is a JPEG picture named .TIF; rename it to .jpg";
    QTest::newRow("JPEG cut at 10 %") << "jpeg"
                                      << "c.jpg" << 10 << "image/jpeg"
                                      << "c.jpg cannot be read as a picture: JPEG: ";
    QTest::newRow("JPEG cut at 50 %") << "jpeg"
                                      << "c.jpg" << 50 << "image/jpeg"
                                      << "c.jpg cannot be read as a picture: JPEG: ";
    // The header and nearly all of the picture are there, so looking at the first bytes would
    // accept this file; it takes a full decode to notice the missing end.
    QTest::newRow("JPEG cut at 95 %") << "jpeg"
                                      << "c.jpg" << 95 << "image/jpeg"
                                      << "c.jpg cannot be read as a picture: JPEG: ";
    QTest::newRow("TIFF cut at 50 %") << "tiff"
                                      << "c.tif" << 50 << "image/tiff"
                                      << "c.tif cannot be read as a picture: TIFF";
  }
  void uploadFileChecks() {
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(int, cutPercent);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    // Noise, so the picture's data is most of the file.
    QImage image(400, 300, QImage::Format_RGB32);
    // A fixed start makes the same noise in each run, so file sizes and cut positions do not vary
    // by chance. The unsigned product wraps at 32 bits, which is well defined.
    quint32 seed = 7;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, seed = seed * 1664525u + 1013904223u);
    QVERIFY(kind == "tiff" ? ImageFiles::writeTiff(image, path).ok()
                           : ImageFiles::writeJpeg(image, path, 90).ok());
    if (cutPercent < 100) {
      QFile f(path);
      // ReadWrite keeps the content. WriteOnly alone would empty the file, and the cut would then
      // be made in a file of no bytes.
      QVERIFY(f.open(QIODevice::ReadWrite));
      // Multiplying before dividing keeps the precision: 950 bytes at 50 % give 475, while 950 /
      // 100 * 50 would give 450.
      QVERIFY(f.resize(f.size() * cutPercent / 100));
    }
    const UploadFileCheck check = checkUploadFile(path);
    // found follows the content in each row, also where the name says otherwise; contentType
    // follows a known picture suffix.
    QCOMPARE(check.found, kind == "tiff" ? QString("image/tiff") : QString("image/jpeg"));
    QTEST(check.contentType, "type");
    QFETCH(QString, refusal);
    if (refusal.isEmpty())
      QVERIFY2(check.refusal.isEmpty(), qPrintable(check.refusal));
    else
      QVERIFY2(check.refusal.startsWith(refusal), qPrintable(check.refusal));
  }

  void onlyHttps_data() {
    QTest::addColumn<QString>("url");
    // The loopback address with port 1 keeps the row off the network even if the scheme were let
    // through.
    QTest::newRow("plain http") << "http://127.0.0.1:1/storage/x";
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("ftp") << "ftp://127.0.0.1/x";
  }
  void onlyHttps() {
    QFETCH(QString, url);
    QTemporaryDir dir;
    QFile f(dir.filePath("x"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    UploadCURL t;
    // The stream is opened successfully first, so that the address is the one thing left for
    // Perform to refuse.
    QVERIFY(t.openStream(f.fileName()));
    t.OptionURL = url;
    QCOMPARE(t.Perform(), qint64(1));
    // The message matters more than the return value: a failed connection would be an error as
    // well, and only this text shows that the scheme was the reason.
    QCOMPARE(t.LasterrorMessage, QStringLiteral("Only https storage addresses are used"));
  }

 private:
  // The list's folder of batchFilesAtOpen, made once for all its rows.
  void makeBatchFolder() {
    const QString folder = m_batchRoot.filePath("list");
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(m_batchRoot.filePath("outside")));
    auto write = [](const QString& path, const QByteArray& bytes) {
      QFile f(path);
      // The byte count is compared too, so a short write does not pass as a finished file.
      return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    QVERIFY(write(folder + "/plain.jpg", "inside bytes"));
    QVERIFY(write(m_batchRoot.filePath("outside/secret.jpg"), "outside bytes"));
    // On Unix QFile::link makes a symbolic link. This one stays inside the folder and is still to
    // be refused.
    QVERIFY(QFile::link(folder + "/plain.jpg", folder + "/inner.jpg"));
    QVERIFY(QFile::link(m_batchRoot.filePath("outside/secret.jpg"), folder + "/outer.jpg"));
    // The target is not created anywhere. Making the link succeeds all the same, since the system
    // does not look at the target.
    QVERIFY(QFile::link(m_batchRoot.filePath("outside/none.jpg"), folder + "/dangling.jpg"));
    // Opening a pipe for reading in the ordinary way waits for a writer, and none comes here: a
    // wrong kind of opening would hang the test instead of failing it.
    QCOMPARE(::mkfifo(QFile::encodeName(folder + "/pipe.jpg").constData(), 0600), 0);
    QVERIFY(QDir().mkpath(folder + "/folder.jpg"));
    // A hard link needs both names on one file system, which holds because both folders lie under
    // m_batchRoot.
    QCOMPARE(::link(QFile::encodeName(m_batchRoot.filePath("outside/secret.jpg")).constData(),
                    QFile::encodeName(folder + "/hard.jpg").constData()),
             0);
    QVERIFY(write(folder + "/theirs.jpg", "their bytes"));
    // The bytes are written before the owner changes. A refusal by the system is no failure of the
    // test: it is remembered, and the one row that needs such a file is skipped.
    m_otherOwner = ::chown(QFile::encodeName(folder + "/theirs.jpg").constData(), 65534, 65534) == 0;
    // Set last, because a failed QVERIFY above returns early and the folder must then not count as
    // made.
    m_batchFolderMade = true;
  }

  // Lives as long as the test object, which Qt Test uses for all slots and rows, so the files and
  // both flags last from one row to the next; the folder is removed with it.
  QTemporaryDir m_batchRoot;
  bool m_batchFolderMade = false;
  bool m_otherOwner = false;  // only the superuser can give a file away
};

// The core application is enough, since QImage works without a window system. The moc output is
// included below because the Q_OBJECT class is declared in a source file rather than in a header.
TESSIVO_TEST_MAIN(TestUploadRequest, QCoreApplication)
#include "tst_uploadrequest.moc"
