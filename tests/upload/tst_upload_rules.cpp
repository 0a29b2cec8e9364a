// The upload form's plain rules: key cleaner, cost bounds, batch units, the
// mode table, the category and upload-button rules, the files taken.
#include <QtTest>

#include "support/TestEnv.h"
#include "upload/ArtistCost.h"
#include "upload/KeyCleaner.h"
#include "upload/UploadForm.h"

using namespace uploadform;

// Checks the upload form's decisions as plain function calls, with no form on screen. Most checks
// come in pairs: a slot ending in _data fills a table, and Qt Test then runs the slot of the same
// base name once for each row, so the two must agree on column names and types. The form checks
// copy a row into an UploadFields value, call one rule on it and compare the answer. Nothing is
// carried from one row to the next, so rows can be added or reordered freely.
class TestUploadRules : public QObject {
  Q_OBJECT

 private slots:
  // Backslash and ampersand each become one underscore, while a forward slash is dropped with
  // nothing in its place. So a\b&c/d gives a_b_cd, and a key made only of slashes ends up empty.
  // Replacement goes character by character: two backslashes give two underscores, not one.
  void keyCleaner_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("one of each") << "a\\b&c/d"
                                 << "a_b_cd";
    QTest::newRow("two backslashes") << "x\\\\y"
                                     << "x__y";
    QTest::newRow("one backslash") << "\\"
                                   << "_";
    QTest::newRow("only slashes") << "///"
                                  << "";
    QTest::newRow("digits round a slash") << "12/34"
                                          << "1234";
    QTest::newRow("blanks round &") << "Tom & Jerry"
                                    << "Tom _ Jerry";
    // Blanks at either end and characters such as ë and the apostrophe must survive, so the
    // cleaner may neither trim nor reduce the text to ASCII.
    QTest::newRow("leading and trailing blanks") << "  Zoë O'Neil  "
                                                 << "  Zoë O'Neil  ";
    QTest::newRow("& / &") << "&/&"
                           << "__";
  }
  void keyCleaner() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(cleanArtworkKeyPart(in), out);
  }

  // Each known unit has a lower bound, and a value under it is replaced by the bound's own text. A
  // value equal to the bound stays, as 10 does for Square Meter. Text that passes is kept exactly
  // as typed, so 12.50 does not turn into 12.5.
  void costBounds_data() {
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("after");  // the field's text after the check
    QTest::newRow("m2 equal bound") << "Square Meter"
                                    << "10"
                                    << "10";
    QTest::newRow("m2 below") << "Square Meter"
                              << "9.99"
                              << "10";
    QTest::newRow("m2 five") << "Square Meter"
                             << "5"
                             << "10";
    QTest::newRow("m2 keeps text") << "Square Meter"
                                   << "12.50"
                                   << "12.50";
    // Only the number at the front is weighed: 15 is above 10, so the whole text stays, trailing
    // letters included.
    QTest::newRow("m2 trailing text") << "Square Meter"
                                      << "15 EUR"
                                      << "15 EUR";
    // Empty text, a negative number and plain letters all count as below the bound, so the field
    // ends up holding 10.
    QTest::newRow("m2 empty") << "Square Meter"
                              << ""
                              << "10";
    QTest::newRow("m2 negative") << "Square Meter"
                                 << "-3"
                                 << "10";
    QTest::newRow("m2 letters") << "Square Meter"
                                << "abc"
                                << "10";
    QTest::newRow("m2 comma above") << "Square Meter"
                                    << "10,5"
                                    << "10,5";
    // A comma works as a decimal sign, not as a thousands mark: 9,99 is under 10 and is replaced,
    // where a reading of 999 would have let it stay.
    QTest::newRow("m2 comma below") << "Square Meter"
                                    << "9,99"
                                    << "10";
    QTest::newRow("inch below") << "Square Inch"
                                << "0.0005"
                                << "0.00065";
    QTest::newRow("inch above") << "Square Inch"
                                << "0.001"
                                << "0.001";
    QTest::newRow("inch comma above") << "Square Inch"
                                      << "0,001"
                                      << "0,001";
    QTest::newRow("inch big") << "Square Inch"
                              << "250"
                              << "250";
    QTest::newRow("cm below") << "Square cm"
                              << "0.0001"
                              << "0.001";
    // This row fails if the number is cut off at the comma: 0,5 would then read as 0, fall below
    // 0.001 and be replaced.
    QTest::newRow("cm comma half") << "Square cm"
                                   << "0,5"
                                   << "0,5";
    // The bound has to come back in plain decimal notation; a number formatted as 1e-06 would not
    // match this text.
    QTest::newRow("mm below") << "Square mm"
                              << "0.0000005"
                              << "0.000001";
    QTest::newRow("mm ten") << "Square mm"
                            << "10"
                            << "10";
    QTest::newRow("feet below") << "Square Feet"
                                << "0.05"
                                << "0.0929";
    QTest::newRow("feet zero") << "Square Feet"
                               << "0"
                               << "0.0929";
    // The unit is matched without regard to case, so the Square Meter bound of 10 still applies.
    QTest::newRow("unit in other case") << "square meter"
                                        << "5"
                                        << "10";
    // Without a known unit there is no bound to apply, so even 0 is left alone. The same holds for
    // a unit that is not in the list of names.
    QTest::newRow("no unit") << ""
                             << "0"
                             << "0";
    QTest::newRow("unknown unit") << "Acre"
                                  << "0"
                                  << "0";
  }
  void costBounds() {
    QFETCH(QString, unit);
    QFETCH(QString, value);
    QFETCH(QString, after);
    const QStringList names{"Square mm", "Square cm", "Square Inch", "Square Meter", "Square Feet"};
    const auto r = costValueReplacement(unit, value, names);
    // An empty result means that the field keeps its text, so the row's own value stands in for
    // it. The outcome is then fed back in: a bound that failed its own check would make the field
    // change again on every pass.
    const QString result = r ? *r : value;
    QCOMPARE(result, after);
    // A second check right after changes nothing.
    QVERIFY(!costValueReplacement(unit, result, names));
  }

  // Codes 1, 2, 3, 5 and 6 stand for themselves, and everything else falls back to 5. The gap at 4
  // is deliberate in the table: 4 gives 5, just as 7, an empty cell and letters do. Blanks round a
  // digit are ignored, but a digit inside other text is not picked out, so m2 gives 5 and not 2.
  void batchUnits_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("code");
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("2") << "2" << 2;
    QTest::newRow("3") << "3" << 3;
    QTest::newRow("4 is no unit") << "4" << 5;
    QTest::newRow("5") << "5" << 5;
    QTest::newRow("6") << "6" << 6;
    QTest::newRow("7") << "7" << 5;
    QTest::newRow("empty") << "" << 5;
    QTest::newRow("letters") << "m2" << 5;
    QTest::newRow("blanks") << " 2 " << 2;
  }
  void batchUnits() {
    QFETCH(QString, cell);
    QFETCH(int, code);
    QCOMPARE(batchCostUnit(cell), code);
  }

  // Indexes -1 and 0 both mean that no category is chosen, which shuts Upload and the manual group
  // in these rows. From index 1 on the manual group opens, even where Upload stays shut. Mode 0 is
  // satisfied with the category alone, while mode 1 also wants keywords and, for a custom
  // category, its text.
  void categoryGate_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<bool>("customVisible");
    QTest::addColumn<bool>("upload");
    QTest::addColumn<bool>("manualGroup");
    QTest::newRow("auto placeholder") << 0 << 0 << "Select Category"
                                      << ""
                                      << "" << false << false << false;
    QTest::newRow("auto none") << 0 << -1 << ""
                               << ""
                               << "" << false << false << false;
    QTest::newRow("auto chosen") << 0 << 1 << "Abstract"
                                 << ""
                                 << "" << false << true << true;
    // In automatic mode the custom field shows but may stay empty without holding Upload back; the
    // same choice in manual mode does hold it back.
    QTest::newRow("auto custom empty") << 0 << 3 << "Custom"
                                       << ""
                                       << "" << true << true << true;
    QTest::newRow("manual no keywords") << 1 << 1 << "Abstract"
                                        << ""
                                        << "" << false << false << true;
    QTest::newRow("manual all") << 1 << 1 << "Abstract"
                                << ""
                                << "k" << false << true << true;
    // Keywords are tested for being empty, not for being blank, so a single space is enough.
    QTest::newRow("manual blank keywords") << 1 << 1 << "Abstract"
                                           << ""
                                           << " " << false << true << true;
    QTest::newRow("manual custom empty") << 1 << 3 << "Custom"
                                         << ""
                                         << "k" << true << false << true;
    QTest::newRow("manual custom typed") << 1 << 3 << "Custom"
                                         << "Mine"
                                         << "k" << true << true << true;
    // The custom category is known by its text in any case, not by its position: here it sits at
    // index 2, in other rows at 3 or 4.
    QTest::newRow("manual CUSTOM service row") << 1 << 2 << "CUSTOM"
                                               << ""
                                               << "k" << true << false << true;
    QTest::newRow("manual placeholder") << 1 << 0 << "Select Category"
                                        << ""
                                        << "k" << false << false << false;
    QTest::newRow("batch chosen") << 2 << 1 << "Abstract"
                                  << ""
                                  << "k" << false << true << true;
  }
  void categoryGate() {
    QFETCH(int, mode);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, custom);
    QFETCH(QString, keywords);
    QFETCH(bool, customVisible);
    QFETCH(bool, upload);
    QFETCH(bool, manualGroup);
    UploadFields f;
    f.mode = mode;
    // Title and artist are filled in for every row, so a shut Upload button can only come from the
    // category, the custom text or the keywords.
    f.title = QStringLiteral("T");
    f.artist = QStringLiteral("A");
    f.keywords = keywords;
    f.categoryIndex = index;
    f.categoryText = text;
    f.customCategory = custom;
    // The namespace has to be spelled out because this slot has the same name as the rule;
    // unqualified, the name would find the slot itself.
    const CategoryGate g = uploadform::categoryGate(f);
    QCOMPARE(g.customFieldVisible, customVisible);
    QCOMPARE(g.uploadEnabled, upload);
    QCOMPARE(g.manualGroupEnabled, manualGroup);
  }

  // Title, artist and a chosen category are all required, plus the custom text when the category
  // is Custom. A title of one space passes because the text is not trimmed first.
  void manualReady_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<bool>("ready");
    QTest::newRow("all given") << "T"
                               << "A" << 1 << "Abstract"
                               << "" << true;
    QTest::newRow("blank title counts") << " "
                                        << "A" << 1 << "Abstract"
                                        << "" << true;
    QTest::newRow("no title") << ""
                              << "A" << 1 << "Abstract"
                              << "" << false;
    QTest::newRow("no artist") << "T"
                               << "" << 1 << "Abstract"
                               << "" << false;
    QTest::newRow("placeholder") << "T"
                                 << "A" << 0 << "Select Category"
                                 << "" << false;
    QTest::newRow("no row") << "T"
                            << "A" << -1 << ""
                            << "" << false;
    QTest::newRow("custom without text") << "T"
                                         << "A" << 4 << "Custom"
                                         << "" << false;
    QTest::newRow("custom with text") << "T"
                                      << "A" << 4 << "Custom"
                                      << "Seascapes" << true;
  }
  void manualReady() {
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, custom);
    QFETCH(bool, ready);
    // Keywords stay unset here and rows still come out ready, so this rule does not ask for them,
    // unlike the manual rows of the category gate.
    UploadFields f;
    f.mode = kManual;
    f.title = title;
    f.artist = artist;
    f.categoryIndex = index;
    f.categoryText = text;
    f.customCategory = custom;
    QCOMPARE(manualUploadReady(f), ready);
  }

  // At most 1000 files are taken, counted from the front. The list runs from /p/0.jpg to
  // /p/1000.jpg, so the cut drops only the last one and /p/999.jpg ends the result. A list of
  // exactly 1000 passes whole, which guards the limit against being off by one. Tags get through
  // only in manual mode with a second argument of 1; the automatic mode or a 2 gives an empty
  // string.
  void filesAndTags() {
    QStringList chosen;
    for (int i = 0; i < 1001; ++i) chosen << QStringLiteral("/p/%1.jpg").arg(i);
    const QStringList taken = filesTaken(chosen);
    QCOMPARE(taken.size(), 1000);
    QCOMPARE(taken.last(), QStringLiteral("/p/999.jpg"));
    QCOMPARE(filesTaken(chosen.mid(0, 1000)).size(), 1000);
    QCOMPARE(uploadTags(kManual, 1, QStringLiteral("a,b")), QStringLiteral("a,b"));
    QCOMPARE(uploadTags(kManual, 1, QString()), QString());
    QCOMPARE(uploadTags(kAutomatic, 1, QStringLiteral("a,b")), QString());
    QCOMPARE(uploadTags(kManual, 2, QStringLiteral("a,b")), QString());
  }

  // What an upload gives back: Upload by the mode's rule on the form as it
  // is then, Process List as the last import left it, the rest free.
  void releasedStates_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<bool>("listReady");
    QTest::addColumn<bool>("upload");
    // clang-format off
    QTest::newRow("manual, form whole")          << int(kManual)    << "T" << 1 << "Abstract"        << ""    << false << true;
    // The mode constants are cast because the column is declared as int, and Qt Test insists that
    // the type of each streamed cell matches its column.
    QTest::newRow("manual, title cleared")       << int(kManual)    << ""  << 1 << "Abstract"        << ""    << false << false;
    QTest::newRow("manual, categories refilled") << int(kManual)    << "T" << 0 << "Select Category" << ""    << false << false;
    QTest::newRow("automatic, category chosen")  << int(kAutomatic) << ""  << 1 << "Abstract"        << ""    << false << true;
    QTest::newRow("automatic, refilled")         << int(kAutomatic) << ""  << 0 << "Select Category" << ""    << false << false;
    QTest::newRow("batch, list read whole")      << int(kBatch)     << "T" << 1 << "Abstract"        << "k"   << true  << true;
    // With Upload visible, a batch gets it back whatever the category or the list state: here the
    // placeholder is selected, the list is not ready, and the button is still enabled.
    QTest::newRow("batch, no whole list")        << int(kBatch)     << "T" << 0 << "Select Category" << "k"   << false << true;
    // clang-format on
  }
  void releasedStates() {
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(QString, keywords);
    QFETCH(bool, listReady);
    UploadFields f;
    f.mode = mode;
    f.title = title;
    f.artist = QStringLiteral("A");
    f.keywords = keywords;
    f.categoryIndex = index;
    f.categoryText = text;
    const ReleasedStates r = uploadform::releasedStates(f, listReady, true);
    // QTEST compares with the named column of the current row directly, which is why the upload
    // column is not fetched above.
    QTEST(r.upload, "upload");
    // Hidden in a batch, Upload is what the category and manual rules last
    // said; elsewhere the mode's rule decides.
    QCOMPARE(uploadform::releasedStates(f, listReady, false).upload, mode == kBatch ? false : r.upload);
    // The list state is passed straight through and does not depend on the mode or the fields.
    QCOMPARE(r.processList, listReady);
    QVERIFY(r.import && r.mode && r.category);
  }

  // The values -1 and 3 lie just outside the modes 0 to 2. Both must give an empty set of changes,
  // whichever way the two flags are set.
  void noModeChangesNothing() {
    QVERIFY(modeChanges(-1, false, false).isEmpty());
    QVERIFY(modeChanges(3, true, true).isEmpty());
  }
};

// A core application is enough since the rules work on plain values and need no widgets. The moc
// output is included after the class because Q_OBJECT is used in a source file; without it the
// class's meta-object code would be missing at link time.
TESSIVO_TEST_MAIN(TestUploadRules, QCoreApplication)
#include "tst_upload_rules.moc"
