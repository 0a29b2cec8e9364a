/*
 * Checks the text an order carries as its notes and the small file that keeps a default shipping
 * address. The first tests are pure text: fields go in, and the exact block, reference or file
 * bytes must come out, then raw bytes are read back into seven optional lines. The later ones go
 * through a real file in a temporary folder of their own, so no test depends on what another left
 * behind. They cover permissions, replacement, a save that cannot succeed and a path that holds
 * something other than a file.
 */
#include <sys/stat.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "orders/OrderNotes.h"
#include "platform/SafeOpen.h"
#include "support/PipeReleaser.h"
#include "support/TestEnv.h"

// The notes block an order sends and the default shipping address file.
using ordernotes::Shipping;

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the rows for the
// slot of the same name without that ending, so the two have to be renamed together.
class TestOrderNotes : public QObject {
  Q_OBJECT
 private slots:
  void noteBlock_data();
  void noteBlock();
  void orderReference();
  void fileText_data();
  void fileText();
  void fileLines_data();
  void fileLines();
  void savedFileIsPrivateAndRoundTrips();
  void failedSaveKeepsOlderFile();
  void notAFileIsReadAsMissing_data();
  void notAFileIsReadAsMissing();
};

void TestOrderNotes::noteBlock_data() {
  QTest::addColumn<QStringList>("fields");  // name .. phone, then the note
  QTest::addColumn<QString>("block");
  // Empty fields keep their places. The first four give four bare line ends, and the fifth line
  // still holds the three blanks that stand between post code and state.
  QTest::newRow("all empty") << QStringList(8, QString())
                             << QStringLiteral("\n\n\n\n   \n\nPhone Number: \n\nComment: ");
  // The post code is the sixth field and the state the fifth, but the block writes the post code
  // first: "LS1   Yorks".
  QTest::newRow("filled") << QStringList{"Ann Lee", "1 Main St", "Flat 2", "Leeds",
                                         "Yorks",   "LS1",       "0113",   "Hi"}
                          << QStringLiteral(
                                 "Ann Lee\n1 Main St\nFlat 2\nLeeds\nLS1   Yorks\n\nPhone Number: 0113\n\n"
                                 "Comment: Hi");
  QTest::newRow("no state") << QStringList{"", "", "", "", "", "9000", "", ""}
                            << QStringLiteral("\n\n\n\n9000   \n\nPhone Number: \n\nComment: ");
  QTest::newRow("note of lines") << QStringList{"", "", "", "", "", "", "", "a\nb"}
                                 << QStringLiteral("\n\n\n\n   \n\nPhone Number: \n\nComment: a\nb");
  // A customer may type the word in both the first and the last field. The block still differs
  // from a bare "cancel" because the phone and comment labels are part of it.
  QTest::newRow("cancel typed") << QStringList{"cancel", "", "", "", "", "", "", "cancel"}
                                << QStringLiteral("cancel\n\n\n\n   \n\nPhone Number: \n\nComment: cancel");
}

void TestOrderNotes::noteBlock() {
  QFETCH(QStringList, fields);
  QFETCH(QString, block);
  // Filled by position, so the order of the row's fields must match the order of the members of
  // Shipping. The eighth field, the note, is passed on its own.
  const Shipping s{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
  const QString made =
      ordernotes::noteText(s, fields[7], QStringLiteral("Phone Number"), QStringLiteral("Comment"));
  QCOMPARE(made, block);
  // Checked for every row, in any letter case: no block may be the single word "cancel", whatever
  // the fields hold.
  QVERIFY(made.compare(QStringLiteral("cancel"), Qt::CaseInsensitive) != 0);
}

void TestOrderNotes::orderReference() {
  QCOMPARE(ordernotes::orderReference("demo", "PO-7"), QStringLiteral("demo: PO-7"));
  // The separator stays when either side is empty, so the two parts keep their places.
  QCOMPARE(ordernotes::orderReference("", "PO-7"), QStringLiteral(": PO-7"));
  QCOMPARE(ordernotes::orderReference("demo", ""), QStringLiteral("demo: "));
}

void TestOrderNotes::fileText_data() {
  QTest::addColumn<QStringList>("fields");
  QTest::addColumn<QByteArray>("text");
  QTest::newRow("full") << QStringList{"Ann", "1 Main", "Flat", "Leeds", "Yorks", "LS1", "0113"}
                        << QByteArray("Ann\n1 Main\nFlat\nLeeds\nYorks\nLS1\n0113\n");
  // Seven fields always make seven line ends. The position of a line is what tells which field it
  // is, so leaving out an empty one would shift all that follow.
  QTest::newRow("empties keep their lines")
      << QStringList{"Ann", "", "", "Leeds", "", "", ""} << QByteArray("Ann\n\n\nLeeds\n\n\n\n");
  // A line break inside a field would push the later fields down by a line. CR LF counts as one
  // break and gives one blank: "a\r\nb" becomes "a b".
  QTest::newRow("line break becomes a blank")
      << QStringList{"Ann\nLee", "a\r\nb", "", "", "", "", ""} << QByteArray("Ann Lee\na b\n\n\n\n\n\n");
  QTest::newRow("utf-8") << QStringList{"Élodie", "", "", "", "", "", ""}
                         << QByteArray("\xC3\x89lodie\n\n\n\n\n\n\n");
}

void TestOrderNotes::fileText() {
  QFETCH(QStringList, fields);
  QFETCH(QByteArray, text);
  const Shipping s{fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
  QCOMPARE(ordernotes::addressFileText(s), text);
}

void TestOrderNotes::fileLines_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QStringList>("lines");  // "-": left unchanged
  QTest::newRow("seven") << QByteArray("a\nb\nc\nd\ne\nf\ng\n")
                         << QStringList{"a", "b", "c", "d", "e", "f", "g"};
  QTest::newRow("three") << QByteArray("a\nb\nc\n") << QStringList{"a", "b", "c", "-", "-", "-", "-"};
  // An empty line sets nothing but still uses up its place: "c" is read as the third line, not the
  // second.
  QTest::newRow("empty second") << QByteArray("a\n\nc\n") << QStringList{"a", "-", "c", "-", "-", "-", "-"};
  QTest::newRow("ten, only seven read")
      << QByteArray("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n") << QStringList{"1", "2", "3", "4", "5", "6", "7"};
  QTest::newRow("blanks are text") << QByteArray("  \n") << QStringList{"  ", "-", "-", "-", "-", "-", "-"};
  QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b", "-", "-", "-", "-", "-"};
  QTest::newRow("no last line end") << QByteArray("a\nb") << QStringList{"a", "b", "-", "-", "-", "-", "-"};
  QTest::newRow("empty file") << QByteArray() << QStringList(7, QStringLiteral("-"));
  // Files written elsewhere (an old Mac editor) or damaged.
  QTest::newRow("CR only") << QByteArray("Ann\r1 Main\r\rLeeds\rYorks\rLS1\r0113\r")
                           << QStringList{"Ann", "1 Main", "-", "Leeds", "Yorks", "LS1", "0113"};
  // LF followed by CR is two line ends, unlike CR LF. After "d" the LF ends the fourth line, the
  // CR ends an empty fifth one, and "e" is the sixth.
  QTest::newRow("mixed line ends") << QByteArray("a\rb\nc\r\nd\n\re")
                                   << QStringList{"a", "b", "c", "d", "-", "e", "-"};
  // The length of 14 has to be given, as the array would otherwise end at the first NUL. The
  // second line holds only a NUL, so it is empty once that is dropped and counts as unset.
  QTest::newRow("NUL dropped") << QByteArray("A\0nn\n\0\n1 Main\n", 14)
                               << QStringList{"Ann", "-", "1 Main", "-", "-", "-", "-"};
  // Longer than the cap for one field. The rest of the long line is skipped, so "Leeds" is still
  // the second line and not a leftover of the name.
  const QString longName(70000, QLatin1Char('x'));
  QTest::newRow("64 KB name capped")
      << (longName.toUtf8() + "\nLeeds\n")
      << QStringList{
             QString(ordernotes::kMaxAddressFieldChars, QLatin1Char('x')), "Leeds", "-", "-", "-", "-", "-"};
}

void TestOrderNotes::fileLines() {
  QFETCH(QByteArray, text);
  QFETCH(QStringList, lines);
  const ordernotes::AddressLines read = ordernotes::readAddressLines(text);
  for (int i = 0; i < 7; ++i) {
    const QString expected = lines[i];
    // Whether a line is set is compared first, and the text only where there is one, since an
    // unset optional has no value to read.
    QCOMPARE(read[size_t(i)].has_value(), expected != QLatin1String("-"));
    if (read[size_t(i)]) QCOMPARE(*read[size_t(i)], expected);
  }
}

void TestOrderNotes::savedFileIsPrivateAndRoundTrips() {
  QTemporaryDir dir;
  const QString path = dir.filePath("DefaultAddress");
  const Shipping s{"Ann", "1 Main", "", "Leeds", "Yorks", "LS1", "0113"};
  QVERIFY(ordernotes::saveAddressFile(path, s));
  // Masks out the owner's bits, which may differ, and requires that none of the four group and
  // other bits is left.
  QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                       QFileDevice::WriteGroup | QFileDevice::WriteOther),
           QFileDevice::Permissions());
  const ordernotes::AddressLines lines = ordernotes::loadAddressFile(path);
  QCOMPARE(*lines[0], QStringLiteral("Ann"));
  // The empty third field was written as an empty line and comes back as unset, so the file does
  // not tell an empty field from an absent one.
  QVERIFY(!lines[2]);
  QCOMPARE(*lines[6], QStringLiteral("0113"));
  // A second save replaces the file whole.
  QVERIFY(ordernotes::saveAddressFile(path, Shipping{"Bo", "", "", "", "", "", ""}));
  // Reads the bytes directly. The second text is shorter than the first, so anything left of the
  // older file would show after it.
  QFile f(path);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), QByteArray("Bo\n\n\n\n\n\n\n"));
  QVERIFY(!ordernotes::loadAddressFile(dir.filePath("missing"))[0]);
}

void TestOrderNotes::failedSaveKeepsOlderFile() {
  QTemporaryDir dir;
  const QString path = dir.filePath("DefaultAddress");
  QVERIFY(ordernotes::saveAddressFile(path, Shipping{"Old", "", "", "", "", "", ""}));
  // Without write permission on the folder, no file can be created or renamed in it. The execute
  // permission stays so that the older file can still be reached.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const bool saved = ordernotes::saveAddressFile(path, Shipping{"New", "", "", "", "", "", ""});
  // Given back before any check, because a skip or a failed comparison leaves the function at once
  // and the temporary folder could then not be emptied.
  QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (saved) QSKIP("the folder stays writable here (running as root)");
  QCOMPARE(*ordernotes::loadAddressFile(path)[0], QStringLiteral("Old"));
}

void TestOrderNotes::notAFileIsReadAsMissing_data() {
  QTest::addColumn<QString>("kind");
  QTest::newRow("named pipe") << "pipe";
  QTest::newRow("folder") << "folder";
}

// A pipe would hold the opening until someone writes into it.
void TestOrderNotes::notAFileIsReadAsMissing() {
  QFETCH(QString, kind);
  QTemporaryDir dir;
  const QString path = dir.filePath("DefaultAddress");
  const QByteArray name = QFile::encodeName(path);
  // Both calls return 0 on success, so one comparison covers either kind.
  QCOMPARE(kind == "pipe" ? ::mkfifo(name.constData(), 0600) : ::mkdir(name.constData(), 0700), 0);
  PipeReleaser releaser(path);
  QString problem;
  const ordernotes::AddressLines lines = ordernotes::loadAddressFile(path, &problem);
  QCOMPARE(releaser.released(), 0);
  // The lines alone look the same as for a missing file. Only the problem text tells the two
  // apart.
  QVERIFY(safeopen::isNotAFile(problem));
  for (const auto& line : lines) QVERIFY(!line);
}

TESSIVO_TEST_MAIN(TestOrderNotes, QApplication)
#include "tst_ordernotes.moc"
