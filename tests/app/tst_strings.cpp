/*
 * Checks the program's text table against a separately kept list, then the ways a text can be
 * replaced by a translation. The fixture is read once for the key order and again to make one data
 * row per entry, so a wrong text is reported under its key. Translations, the active language and
 * installed Qt translators are state of the whole process. The tests that change them put them
 * back at their end, since the others expect plain English.
 */
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTranslator>
#include <QtTest>

#include "app/Strings.h"
#include "support/TestEnv.h"

namespace {
// One line of the fixture; the key includes its "Strings." prefix.
struct Entry {
  QString key;
  QString text;
};

// The whole table as written down independently of the code: one
// "key<TAB>text" line per entry, in the table's order.
QList<Entry> fixture() {
  // With the variable unset this path begins at the root and will normally not exist, so the
  // lookup by QFINDTESTDATA takes over.
  QString path =
      qEnvironmentVariable("TESSIVO_SOURCE_DIR") + QStringLiteral("/tests/app/fixtures/strings.tsv");
  if (!QFile::exists(path)) path = QFINDTESTDATA("fixtures/strings.tsv");
  QFile f(path);
  // qFatal ends the whole run. A QVERIFY cannot be used in a function that returns a value, and an
  // empty list would leave the data-driven test without rows.
  if (!f.open(QIODevice::ReadOnly)) qFatal("fixture strings.tsv is missing");
  QList<Entry> out;
  // The split is on the line feed alone, so a carriage return in the fixture would stay in the
  // text and fail the comparison.
  const QList<QByteArray> lines = f.readAll().split('\n');
  for (const QByteArray& line : lines) {
    // The line feed that closes the file leaves an empty last piece.
    if (line.isEmpty()) continue;
    const int tab = line.indexOf('\t');
    if (tab < 0) qFatal("fixture line without a tab: %s", line.constData());
    // Nothing is trimmed, because blanks at either end belong to the text. For "Strings.LangIso",
    // a tab and "en", the tab is at 15 and the text starts at 16.
    out.append({QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1))});
  }
  return out;
}

// Answers one key of the "Strings" context, as a loaded .qm file would.
class OneKeyTranslator : public QTranslator {
 public:
  OneKeyTranslator(QString key, QString text) : m_key(std::move(key)), m_text(std::move(text)) {}
  // A QTranslator without a loaded file counts as empty, and installTranslator() reports failure
  // for an empty one.
  bool isEmpty() const override { return false; }
  // A null string tells Qt that this translator has no answer, so the search goes on. Context and
  // key must both match exactly, including case.
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (qstrcmp(context, "Strings") == 0 && QString::fromUtf8(source) == m_key) return m_text;
    return QString();
  }

 private:
  QString m_key;
  QString m_text;
};
}  // namespace

class StringsTest : public QObject {
  Q_OBJECT
 private slots:
  void tableHasEveryKeyInOrder() {
    const QList<Entry> expected = fixture();
    // The count comes first, so a truncated fixture is reported as such and not as a difference in
    // the key lists.
    QCOMPARE(expected.size(), 198);
    QStringList keys;
    for (const Entry& e : expected) keys << e.key;
    QCOMPARE(Strings::keys(), keys);
  }

  void everyTextByteForByte_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The key serves as row name too. The temporary list lives until the loop ends.
    for (const Entry& e : fixture()) QTest::newRow(qPrintable(e.key)) << e.key << e.text;
  }
  void everyTextByteForByte() {
    QFETCH(QString, key);
    QFETCH(QString, text);
    QVERIFY(Strings::contains(key));
    // Comparing UTF-8 bytes shows differences in blanks and non-ASCII characters exactly.
    QCOMPARE(Strings::text(key).toUtf8(), text.toUtf8());
    // No translation is set for "xx", so the English text must come back.
    QCOMPARE(Strings::text(key, QStringLiteral("xx")).toUtf8(), text.toUtf8());
    QCOMPARE(Strings::english(key).toUtf8(), text.toUtf8());
  }

  void keysAndTextsKeepTheirShape() {
    const QStringList keys = Strings::keys();
    // A set drops duplicates, so equal sizes mean unique keys.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());  // each key once
    // The prefix, then letters and digits, then at most one underscore at the end: "Strings.Rose_"
    // fits, "Strings.Rose_2" does not.
    const QRegularExpression name(QStringLiteral("^Strings\\.[A-Za-z0-9]+_?$"));
    int underscored = 0;
    QStringList nonAscii;
    for (const QString& key : keys) {
      QVERIFY2(name.match(key).hasMatch(), qPrintable(key));
      if (key.endsWith(QLatin1Char('_'))) ++underscored;
      const QByteArray bytes = Strings::text(key).toUtf8();
      // The limits count UTF-8 bytes, not characters. The shortest allowed length is that of "en".
      QVERIFY2(bytes.size() >= 2 && bytes.size() <= 121, qPrintable(key));
      // Tabs and line feeds separate the fixture's fields and lines, so a text holding one could
      // not be written there.
      QVERIFY2(!bytes.contains('\t') && !bytes.contains('\n') && !bytes.contains('\r'), qPrintable(key));
      // A plain char may be signed, so the cast is needed for bytes above 0x7F to compare as such.
      // The break keeps a key from being listed twice.
      for (char c : bytes)
        if (static_cast<unsigned char>(c) > 0x7F) {
          nonAscii << key;
          break;
        }
    }
    QCOMPARE(underscored, 26);
    QCOMPARE(nonAscii, QStringList{QStringLiteral("Strings.CertPayOff3")});
  }

  void textsThatCallersRelyOn_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("closing blank") << "Strings.AreYouSure"
                                   << "Are you sure you want to delete ";
    QTest::newRow("leading blank") << "Strings.Thousand"
                                   << " files selected. Only the first 1000 files will be uploaded";
    QTest::newRow("certificate maker") << "Strings.CertPayOff3" << QString::fromUtf8(" \xC2\xA9 Tessivo");
    QTest::newRow("doubled blank")
        << "Strings.PVXorderPlaced"
        << "The job has been ordered  in the cloud and will arrive at the printshop within 3 minutes";
    QTest::newRow("closing quote") << "Strings.onlyUnordered"
                                   << "Only Artwork that has not been ordered can be deleted.\"";
    QTest::newRow("language code") << "Strings.LangIso"
                                   << "en";
    QTest::newRow("language name") << "Strings.Lingo"
                                   << "English";
    QTest::newRow("second copy") << "Strings.OneAtTheTime"
                                 << "You cannot have more than one copy of PVX running on one computer!";
    QTest::newRow("tab caption") << "Strings.WallArt"
                                 << "Wall Art";
  }
  void textsThatCallersRelyOn() {
    QFETCH(QString, key);
    QFETCH(QString, text);
    QCOMPARE(Strings::text(key), text);
  }

  // The program's own texts beyond the design's, as the window fills them in.
  void textsFilledIn_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("text");
    QTest::newRow("stop caption") << "Strings.StopUpload" << QStringList() << "Stop Upload";
    QTest::newRow("stopped batch") << "Strings.UploadStopped" << QStringList()
                                   << "Upload stopped: nothing was uploaded";
    // The values go in by position: the first is the number uploaded, the second the number tried.
    QTest::newRow("upload report") << "Strings.FilesUploaded" << QStringList{"2", "3"}
                                   << "2 of 3 files were uploaded.";
    // The languages are one value, already joined, not a list of two.
    QTest::newRow("untranslated") << "Strings.NotTranslated" << QStringList{"de, nl"}
                                  << "Keywords were not translated into: de, nl.";
    QTest::newRow("not uploaded") << "Strings.NotUploaded" << QStringList() << "Not uploaded:";
    QTest::newRow("list cut") << "Strings.ListCut" << QStringList{"100000"}
                              << "The list has more than 100000 rows: only the first 100000 were read";
    QTest::newRow("search, no answer") << "Strings.SearchNoAnswer" << QStringList()
                                       << "The search failed: no answer from the service. Please try again.";
    QTest::newRow("search, refused")
        << "Strings.SearchRefused" << QStringList{"502"}
        << "The search failed: the service answered with an error (HTTP 502). Please try again.";
    QTest::newRow("search, unreadable")
        << "Strings.SearchUnreadable" << QStringList()
        << "The search failed: the service's answer could not be read. Please try again.";
    QTest::newRow("card not available") << "Strings.NotAvailable" << QStringList() << " (not available)";
    QTest::newRow("no details to edit") << "Strings.DetailsNotFetched" << QStringList()
                                        << "The details of this artwork could not be fetched: ";
    QTest::newRow("certificate not opened")
        << "Strings.CertificateNotOpened" << QStringList{"/home/a/c.jpg"}
        << "The certificate was saved as /home/a/c.jpg, but no viewer could open it.";
    QTest::newRow("nothing to save")
        << "Strings.NothingToSave" << QStringList()
        << "There is no room picture to save yet: choose an artwork and a room first.";
    QTest::newRow("no network library")
        << "Strings.NoNetworkLibrary" << QStringList()
        << "The program's network library (libcurl) is missing. This application will now quit";
  }
  void textsFilledIn() {
    QFETCH(QString, key);
    QFETCH(QStringList, values);
    QFETCH(QString, text);
    QVERIFY(Strings::contains(key));
    // This holds while English is the active language and no translator is installed.
    QCOMPARE(Strings::english(key), Strings::text(key));
    QString filled = Strings::text(key);
    // Each arg() call replaces the lowest numbered marker still present, so the order of the
    // values decides where they go.
    for (const QString& v : values) filled = filled.arg(v);
    QCOMPARE(filled, text);
  }

  void onlyTheTwoPairsShareATextAndTextsStayConstant() {
    QCOMPARE(Strings::text("Strings.Rose_"), Strings::text("Strings.Violet_"));
    QCOMPARE(Strings::text("Strings.Edition"), Strings::text("Strings.LimitedEdition"));
    QSet<QString> texts;
    for (const QString& key : Strings::keys()) texts.insert(Strings::text(key));
    // Each pair costs the set one entry: 198 keys give 196 texts. Any further shared text would
    // lower the number.
    QCOMPARE(texts.size(), Strings::keys().size() - 2);
    const QString first = Strings::text("Strings.AddNew");
    QCOMPARE(Strings::text("Strings.AddNew"), first);
  }

  void unknownKeyGivesNothing() {
    QVERIFY(!Strings::contains("Strings.NoSuchText"));
    // An unknown key gives an empty text, not the key itself.
    QVERIFY(Strings::text("Strings.NoSuchText").isEmpty());
    QVERIFY(!Strings::contains("Strings.cancel"));  // case is part of the name
  }

  void translationsReplaceOnlyTheirKeys() {
    Strings::setTranslation("de", {{"Strings.Cancel", "Abbrechen"}, {"Strings.Lingo", "Deutsch"}});
    QCOMPARE(Strings::text("Strings.Cancel", "de"), QStringLiteral("Abbrechen"));
    QCOMPARE(Strings::text("Strings.Lingo", "de"), QStringLiteral("Deutsch"));
    QCOMPARE(Strings::text("Strings.Search", "de"), QStringLiteral("Search"));  // no translation: English
    QCOMPARE(Strings::text("Strings.Cancel"), QStringLiteral("Cancel"));        // active language is English

    // From here on, calls without a language use German; calls that name one are not affected.
    Strings::setActiveLanguage("de");
    QCOMPARE(Strings::text("Strings.Cancel"), QStringLiteral("Abbrechen"));
    // A named language without a translation falls back to English, not to the active German.
    QCOMPARE(Strings::text("Strings.Cancel", "fr"), QStringLiteral("Cancel"));
    Strings::setActiveLanguage(QString());
    // Once removed, asking for "de" by name gives English again.
    Strings::removeTranslation("de");
    QCOMPARE(Strings::text("Strings.Cancel", "de"), QStringLiteral("Cancel"));
  }

  void qtTranslatorsServeTheActiveLanguage() {
    OneKeyTranslator translator("Strings.Delete", QString::fromUtf8("L\xC3\xB6schen"));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // A call without a language asks Qt's translators, with "Strings" as context and the key as
    // source text.
    QCOMPARE(Strings::text("Strings.Delete"), QString::fromUtf8("L\xC3\xB6schen"));
    QCOMPARE(Strings::text("Strings.Edge"), QStringLiteral("Edge"));
    QCOMPARE(Strings::text("Strings.Delete", "fr"), QStringLiteral("Delete"));  // not the active language
    QCoreApplication::removeTranslator(&translator);
    // The English text is back at once, so the translator's answer was not kept.
    QCOMPARE(Strings::text("Strings.Delete"), QStringLiteral("Delete"));
  }
};

TESSIVO_TEST_MAIN(StringsTest, QApplication)
#include "tst_strings.moc"
