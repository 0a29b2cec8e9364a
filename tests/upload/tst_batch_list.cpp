/*
 * Tests a batch list's way from raw bytes to rows with thumbnails. The single steps (splitting,
 * cells, header, names, sizes, overlong lines) are compared on plain values, while the import
 * tests write a list with listFile() and pass it to importBatchList(). Those rows name pictures,
 * links and a pipe that initTestCase() puts into m_dir once, beside the lists, so they depend on
 * it having run. The camera test adds its own picture there, and the held-folder test works in a
 * separate folder because it changes what it reads.
 */
#include <sys/stat.h>
#include <unistd.h>

// The batch list file: lines, fields, header, rows, refused names and
// pictures, thumbnails.
#include <QDir>
#include <QtTest>
#include <memory>

#include "platform/ImageFiles.h"
#include "support/CameraJpeg.h"
#include "support/PipeReleaser.h"
#include "support/TestEnv.h"
#include "upload/BatchList.h"

using namespace uploadform;

namespace {
// Eight columns, as many as the cells of a row; the header check depends on the last one alone.
const QByteArray kHeader = "File Name;Title;Category;Artist;Keywords;Costs Value;Units;Limited Edition";

QImage picture(int w, int h, QRgb colour = qRgb(200, 40, 40)) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

// A failed QVERIFY leaves this helper and not the test that called it. The file is closed on
// return, so a reader that follows sees all the bytes.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}
}  // namespace

// QTest runs the private slots in the order they are declared, initTestCase() first, and repeats a
// slot for each row of its _data partner. Members go in reverse order at the end, so the
// releaser's thread is joined before the folder with its pipe is removed.
class TestBatchList : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  // Stands apart from m_dir so that a link into it leads out of the list's folder.
  QTemporaryDir m_outside;
  std::unique_ptr<PipeReleaser> m_pipeReleaser;  // a fault fails the row instead of hanging

  // The counter gives each list a name of its own (list1.csv, list2.csv), so no test reads the
  // list of another. The list lies in m_dir because the import looks for the pictures beside it.
  QString listFile(const QByteArray& bytes) {
    static int n = 0;
    const QString path = m_dir.filePath(QStringLiteral("list%1.csv").arg(++n));
    writeBytes(path, bytes);
    return path;
  }

 private slots:
  // Each file here stands for one kind of entry a row may name. The order counts for secret.jpg,
  // which must exist before the hard link to it is made. Both folders must also be on one file
  // system, since a hard link cannot cross to another.
  void initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(ImageFiles::writeJpeg(picture(300, 200), m_dir.filePath("a.jpg"), 90).ok());
    QVERIFY(ImageFiles::writeTiff(picture(200, 300), m_dir.filePath("b.tif")).ok());
    // A PNG under a JPEG name.
    QVERIFY(ImageFiles::writePng(picture(40, 40), m_dir.filePath("fake.jpg")).ok());
    // Begins with the markers of a JPEG and goes on with filler, so a look at the first bytes
    // alone would accept it.
    writeBytes(m_dir.filePath("broken.jpg"), QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(64, 'x'));
    QVERIFY(ImageFiles::writeJpeg(picture(10, 10), m_outside.filePath("secret.jpg"), 90).ok());
    QVERIFY(QFile::link(m_outside.filePath("secret.jpg"), m_dir.filePath("link.jpg")));
    // Nothing creates later.jpg. A symbolic link can be made without its target, so the call still
    // succeeds.
    QVERIFY(QFile::link(m_outside.filePath("later.jpg"), m_dir.filePath("dangling.jpg")));
    QVERIFY(QFile::link(m_dir.filePath("a.jpg"), m_dir.filePath("inner-link.jpg")));
    // No program writes into this pipe, so a plain blocking open for reading would wait until the
    // releaser comes by.
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir.filePath("pipe.jpg")).constData(), 0600), 0);
    m_pipeReleaser = std::make_unique<PipeReleaser>(m_dir.filePath("pipe.jpg"));
    QCOMPARE(::link(QFile::encodeName(m_outside.filePath("secret.jpg")).constData(),
                    QFile::encodeName(m_dir.filePath("hard.jpg")).constData()),
             0);
  }

  // A line end closes a line and opens no further one: "a\nb\n" gives two lines, while the empty
  // line in "a\n\nb" counts and gives three.
  void lines_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    // The literal is in two parts because "a" is a hexadecimal digit: written together, it would
    // be read as part of the last escape.
    QTest::newRow("BOM") << QByteArray(
                                "\xef\xbb\xbf"
                                "a;b\n")
                         << QStringList{"a;b"};
    QTest::newRow("empty line kept") << QByteArray("a\n\nb") << QStringList{"a", "", "b"};
    QTest::newRow("UTF-8") << QByteArray("Zo\xc3\xab\n") << QStringList{QString::fromUtf8("Zoë")};
    QTest::newRow("empty") << QByteArray() << QStringList{};
  }
  void lines() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(batchLines(bytes), lines);
  }

  // A row gives eight cells whatever the line holds: missing fields become empty cells and a ninth
  // is dropped. Only the keywords change, to lower case; "12,5" stays text with its comma.
  void cells_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isArt");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("eight") << "a.jpg;T;C;A;Red,Sea;12,5;2;100" << false
                           << QStringList{"a.jpg", "T", "C", "A", "red,sea", "12,5", "2", "100"};
    QTest::newRow("three") << "a.jpg;T;C" << false << QStringList{"a.jpg", "T", "C", "", "", "", "", ""};
    // For an artist account the fourth cell is the account's own name: "Other" in the line gives
    // way to "Studio".
    QTest::newRow("artist account") << "a.jpg;T;C;Other" << true
                                    << QStringList{"a.jpg", "T", "C", "Studio", "", "", "", ""};
    // Quotes have no meaning in this format. The semicolon between them still separates, so three
    // quoted fields become four cells with the quotes left in.
    QTest::newRow("quotes kept") << "\"a.jpg\";\"T;x\";C" << false
                                 << QStringList{"\"a.jpg\"", "\"T", "x\"", "C", "", "", "", ""};
    QTest::newRow("blanks kept") << " a.jpg ; T " << false
                                 << QStringList{" a.jpg ", " T ", "", "", "", "", "", ""};
    QTest::newRow("nine fields") << "a;b;c;d;e;f;g;h;i" << false
                                 << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"};
  }
  void cells() {
    QFETCH(QString, line);
    QFETCH(bool, isArt);
    QFETCH(QStringList, cells);
    QCOMPARE(batchRowCells(line, isArt, QStringLiteral("Studio")), cells);
  }

  // Only the last field decides, in upper or lower case. A semicolon at the end makes that field
  // empty, and a blank at the end makes it a different text, so both are refused.
  void header_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::newRow("english") << QString::fromLatin1(kHeader) << true;
    QTest::newRow("lower case") << "file;title;limited edition" << true;
    QTest::newRow("only the last") << "Limited Edition" << true;
    QTest::newRow("other language") << "Datei;Titel;LIMITED EDITION" << true;
    QTest::newRow("trailing ;") << "File;Limited Edition;" << false;
    QTest::newRow("trailing blank") << "File;Limited Edition " << false;
    QTest::newRow("empty") << "" << false;
  }
  void header() {
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QCOMPARE(isBatchHeader(line), ok);
  }

  // A plain name is one that cannot lead out of the folder. Two dots are refused as a whole name
  // or as a path part but allowed inside a name. Backslash and drive forms are refused too,
  // although Linux takes them for ordinary characters.
  void fileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("plain") << "a.jpg" << true;
    QTest::newRow("dots inside") << "a..b.jpg" << true;
    QTest::newRow("blank") << " a.jpg" << true;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("traversal") << "../a.jpg" << false;
    QTest::newRow("sub folder") << "sub/a.jpg" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("backslash") << "..\\a.jpg" << false;
    QTest::newRow("drive") << "C:a.jpg" << false;
    // System calls end a name at the NUL, so this one would open "a". It is joined from pieces
    // because a plain literal would be cut at the same place.
    QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << false;
    QTest::newRow("empty") << "" << false;
  }
  void fileNames() {
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(isPlainFileName(name), plain);
  }

  // The longer side becomes 50 and the other is scaled and rounded down, but never below 1:
  // 640x480 gives 480 * 50 / 640 = 37.5, so 37, and 1000x1 gives 0.05, so 1. Smaller pictures are
  // enlarged: 49x10 becomes 50x10.
  void thumbnailSizes_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("thumb");
    QTest::newRow("300x200") << QSize(300, 200) << QSize(50, 33);
    QTest::newRow("200x300") << QSize(200, 300) << QSize(33, 50);
    QTest::newRow("100x100") << QSize(100, 100) << QSize(50, 50);
    QTest::newRow("640x480") << QSize(640, 480) << QSize(50, 37);
    QTest::newRow("192x108") << QSize(192, 108) << QSize(50, 28);
    QTest::newRow("49x10") << QSize(49, 10) << QSize(50, 10);
    QTest::newRow("1000x1") << QSize(1000, 1) << QSize(50, 1);
  }
  void thumbnailSizes() {
    QFETCH(QSize, picture);
    QFETCH(QSize, thumb);
    QCOMPARE(thumbnailSize(picture), thumb);
  }

  // Whole files: the outcome, the rows kept and which have thumbnails.
  void import_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("thumbs");   // one letter per row: t thumbnail, - none
    QTest::addColumn<QString>("message");  // part of the refusal
    using O = BatchImport::Outcome;
    QTest::newRow("good") << kHeader + "\na.jpg;One;C;A;K;10;5;\nb.tif;Two;C;A;K;10;5;50\n"
                          << int(O::Rows) << 2 << "tt"
                          << "";
    // Two columns are enough for a header as long as the last one is right.
    QTest::newRow("lower-case header")
        << QByteArray("file;limited edition\r\na.jpg;One\r\n") << int(O::Rows) << 1 << "t"
        << "";
    QTest::newRow("short lines") << kHeader + "\na.jpg\nb.tif;Two\n"
                                 << int(O::Rows) << 2 << "tt"
                                 << "";
    QTest::newRow("CR endings") << kHeader + "\ra.jpg;One\rb.tif;Two\r" << int(O::Rows) << 2 << "tt"
                                << "";
    QTest::newRow("BOM") << "\xef\xbb\xbf" + kHeader + "\na.jpg;One\n"
                         << int(O::Rows) << 1 << "t"
                         << "";
    // An empty line gives no row, so the two pictures stay rows 1 and 2.
    QTest::newRow("blank line skipped") << kHeader + "\na.jpg;One\n\nb.tif;Two\n"
                                        << int(O::Rows) << 2 << "tt"
                                        << "";
    // A picture that is not there does not refuse the list: its row is kept with a null thumbnail,
    // which holds its place so that the second thumbnail still belongs to the second row.
    QTest::newRow("missing picture") << kHeader + "\nnone.jpg;Gone\na.jpg;One\n"
                                     << int(O::Rows) << 2 << "-t"
                                     << "";
    // A header without rows and a file without bytes are separate outcomes, and neither carries a
    // message.
    QTest::newRow("header only") << kHeader + "\n"
                                 << int(O::HeaderOnly) << 0 << ""
                                 << "";
    QTest::newRow("empty file") << QByteArray() << int(O::Empty) << 0 << ""
                                << "";
    QTest::newRow("bad header") << QByteArray("File;Title;\na.jpg\n") << int(O::BadHeader) << 0 << ""
                                << "";
    // Empty lines are skipped among the rows only. The first line is taken as the header even when
    // it is empty, and so refused.
    QTest::newRow("empty first line") << QByteArray("\na.jpg\n") << int(O::BadHeader) << 0 << ""
                                      << "";
    // The content counts, not the ending. One refused row drops the whole list, the good first row
    // included. Rows are numbered from 1 without the header, hence "Row 2".
    QTest::newRow("PNG named jpg") << kHeader + "\na.jpg;One\nfake.jpg;Two\n"
                                   << int(O::Refused) << 0 << ""
                                   << "Row 2 (\"fake.jpg\")";
    QTest::newRow("broken JPEG") << kHeader + "\nbroken.jpg;One\n"
                                 << int(O::Refused) << 0 << ""
                                 << "Row 1 (\"broken.jpg\")";
    QTest::newRow("traversal") << kHeader + "\na.jpg\n../a.jpg;x\n"
                               << int(O::Refused) << 0 << ""
                               << "Row 2 (\"../a.jpg\")";
    QTest::newRow("absolute path") << kHeader + "\n/etc/hostname;x\n"
                                   << int(O::Refused) << 0 << ""
                                   << "Row 1 (\"/etc/hostname\")";
    QTest::newRow("link out of the folder") << kHeader + "\nlink.jpg;x\n"
                                            << int(O::Refused) << 0 << ""
                                            << "Row 1 (\"link.jpg\"): the file is a link";
    // Pointed at an outside file after the import, it would be uploaded.
    QTest::newRow("link that leads nowhere") << kHeader + "\na.jpg\ndangling.jpg;x\n"
                                             << int(O::Refused) << 0 << ""
                                             << "Row 2 (\"dangling.jpg\"): the file is a link";
    // The upload refuses a link to a file of the folder too: it is not
    // registered with the service only to be refused at its transfer.
    QTest::newRow("link inside the folder") << kHeader + "\na.jpg\ninner-link.jpg;x\n"
                                            << int(O::Refused) << 0 << ""
                                            << "Row 2 (\"inner-link.jpg\"): the file is a link";
    // A named pipe held the import until something was written into it.
    QTest::newRow("named pipe") << kHeader + "\na.jpg\npipe.jpg;x\n"
                                << int(O::Refused) << 0 << ""
                                << "Row 2 (\"pipe.jpg\"): not a file";
    // A second name of a file (a hard-linked backup) makes it no less a
    // plain file of the folder.
    QTest::newRow("hard-linked file") << kHeader + "\na.jpg\nhard.jpg;x\n"
                                      << int(O::Rows) << 2 << "tt"
                                      << "";
    // Rows are refused in their order: a picture refused earlier wins over
    // a name refused later.
    QTest::newRow("broken picture before a bad name") << kHeader + "\nbroken.jpg\n../a.jpg;x\n"
                                                      << int(O::Refused) << 0 << ""
                                                      << "Row 1 (\"broken.jpg\")";
    QTest::newRow("broken picture before a dangling link") << kHeader + "\nbroken.jpg\ndangling.jpg;x\n"
                                                           << int(O::Refused) << 0 << ""
                                                           << "Row 1 (\"broken.jpg\")";
    // Lines past the limit are refused before any row is kept (2 MB here;
    // the same check stops a 1 GB line).
    QTest::newRow("2 MB line") << kHeader + "\na.jpg;One\n\nb.tif;" + QByteArray(2 * 1024 * 1024, 'x') + "\n"
                               << int(O::Refused) << 0 << ""
                               << "Row 2: the line is longer than 64 KB";
    // The header would be row 0, so the message names it in words instead.
    QTest::newRow("2 MB header") << QByteArray(2 * 1024 * 1024, 'h') + ";Limited Edition\na.jpg\n"
                                 << int(O::Refused) << 0 << ""
                                 << "The header line: the line is longer than 64 KB";
    // "a.jpg;" has 6 characters, so the line comes to exactly 64 * 1024 bytes: the limit itself is
    // still allowed.
    QTest::newRow("line at the limit") << kHeader + "\na.jpg;" + QByteArray(64 * 1024 - 6, 'x') + "\n"
                                       << int(O::Rows) << 1 << "t"
                                       << "";
    // A line with an empty first field is not an empty line: it counts as a row and is refused for
    // its name.
    QTest::newRow("no file name") << kHeader + "\n;Title only\n"
                                  << int(O::Refused) << 0 << ""
                                  << "Row 1";
  }
  // The sizes are compared before the letters because rows and thumbnails belong together by
  // index. A message is compared by its beginning only, and a row that expects none requires the
  // import to give none.
  void import() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, outcome);
    QFETCH(int, rows);
    QFETCH(QString, thumbs);
    QFETCH(QString, message);
    const BatchImport r = importBatchList(listFile(bytes), false, QString());
    QCOMPARE(int(r.outcome), outcome);
    QCOMPARE(r.rows.size(), rows);
    QCOMPARE(r.thumbnails.size(), rows);
    QString got;
    for (const QImage& t : r.thumbnails) got += t.isNull() ? QLatin1Char('-') : QLatin1Char('t');
    QCOMPARE(got, thumbs);
    if (!message.isEmpty())
      QVERIFY2(r.message.startsWith(message), qPrintable(r.message));
    else
      QVERIFY(r.message.isEmpty());
  }

  // The first line over the limit, as the import numbers its rows.
  void overlongLines_data() {
    // Tested with a limit of 5 bytes, which "12345" meets and "123456" exceeds. The result is -1
    // when no line is too long, 0 for the header and otherwise the row's number from 1.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("row");
    QTest::newRow("all short") << QByteArray("h\r\n1234\r\n12345") << -1;
    QTest::newRow("header") << QByteArray("123456\n1") << 0;
    QTest::newRow("first row") << QByteArray("h\n123456\n") << 1;
    // After the header "h" come two empty lines, then "1" as row 1, another empty line and
    // "123456" as row 2.
    QTest::newRow("blank lines are no rows") << QByteArray("h\n\n\r\n1\r\r123456") << 2;
    // The CR is not part of the length: counted in, it would make "12345" six bytes long and the
    // answer 1.
    QTest::newRow("CR LF is one line end") << QByteArray("h\r\n12345\r\n123456") << 2;
    QTest::newRow("last line without end") << QByteArray("h\n1\n1234567") << 2;
  }
  void overlongLines() {
    QFETCH(QByteArray, bytes);
    QTEST(overlongBatchLine(bytes, 5), "row");
  }

  // A list of millions of short rows (65 MB, under the size limit) took
  // 3.8 GB: rows past the limit are not read, and the import says so.
  void rowsPastTheLimitAreNotRead_data() {
    // The first two rows differ by one line, which pins down where rowsLeftOut turns true: a list
    // that just fills the limit has lost nothing.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("leftOut");
    QTest::newRow("at the limit") << kMaxBatchRows << kMaxBatchRows << false;
    QTest::newRow("one past") << kMaxBatchRows + 1 << kMaxBatchRows << true;
    QTest::newRow("4.7 million") << 4700000 << kMaxBatchRows << true;
  }
  void rowsPastTheLimitAreNotRead() {
    QFETCH(int, rows);
    QFETCH(int, kept);
    QFETCH(bool, leftOut);
    QByteArray bytes = kHeader + "\n";
    // Each line takes 8 bytes: "n", six digits and the line end. The largest list comes to 37.6
    // million bytes, reserved at once to spare repeated copying. The remainder keeps the number at
    // six digits, so names repeat after a million. No such pictures exist, so no time goes into
    // decoding any.
    bytes.reserve(bytes.size() + qsizetype(rows) * 8);
    for (int i = 0; i < rows; ++i)
      bytes += "n" + QByteArray::number(i % 1000000).rightJustified(6, '0') + "\n";
    // A list over the size limit would not show what the row limit does.
    QVERIFY(bytes.size() < kMaxBatchListBytes);
    const BatchImport r = importBatchList(listFile(bytes), false, QString());
    QCOMPARE(int(r.outcome), int(BatchImport::Outcome::Rows));
    QCOMPARE(int(r.rows.size()), kept);
    QCOMPARE(r.rowsLeftOut, leftOut);
    // The rows kept are the first ones of the file, in order. Numbering starts at 0, so the last
    // has the number kept - 1.
    QCOMPARE(r.rows.last().first(), QString("n%1").arg((kept - 1) % 1000000, 6, 10, QLatin1Char('0')));
  }

  void importedThumbnailsAndCells() {
    // The artist "Ann" gives way to "Studio" because the account is an artist's. The wide and the
    // tall picture show by their sizes that each thumbnail went to its own row.
    const BatchImport r = importBatchList(
        listFile(kHeader + "\na.jpg;One;Cat;Ann;Red,SEA;12,5;2;\nb.tif;Two\n"), true, "Studio");
    QCOMPARE(r.rows.at(0), (QStringList{"a.jpg", "One", "Cat", "Studio", "red,sea", "12,5", "2", ""}));
    QCOMPARE(r.thumbnails.at(0).size(), QSize(50, 33));
    QCOMPARE(r.thumbnails.at(1).size(), QSize(33, 50));
  }

  // A camera's file carries a preview of the picture as it was shot; the
  // thumbnail is made from the picture itself, and a file whose picture is
  // cut is refused however whole its preview is.
  void cameraFileThumbnailIsThePicture_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QRgb>("top");     // the thumbnail's colour near its top; 0: refused
    QTest::addColumn<QRgb>("bottom");  // and near its bottom
    const QRgb green = qRgb(30, 200, 30), blue = qRgb(30, 30, 220), red = qRgb(220, 30, 30),
               grey = qRgb(128, 128, 128);
    // `now` becomes the picture itself and `shot` the preview inside it, so the two can differ as
    // they do after an edit that left the preview alone.
    auto camera = [](const QImage& now, const QImage& shot) {
      return camerajpeg::withExifPreview(camerajpeg::encode(now, 90), camerajpeg::preview(shot));
    };
    // Red over blue as shot; turned half a turn since.
    QImage shot = picture(1800, 1200, red);
    // The format has four bytes a pixel, so a scan line can be filled as 1800 colours. Rows 600 to
    // 1199 turn blue and the upper half stays red.
    for (int y = 600; y < 1200; ++y) std::fill_n(reinterpret_cast<QRgb*>(shot.scanLine(y)), 1800, blue);
    // The half turn brings blue to the top while the preview still has red there, so a thumbnail
    // made from the preview would show the colours the wrong way round.
    const QImage turned = shot.transformed(QTransform().rotate(180));
    const QByteArray whole = camera(picture(1800, 1200, green), picture(1800, 1200, blue));
    QTest::newRow("preview of another colour") << whole << green << green;
    QTest::newRow("turned grey since") << camera(picture(1800, 1200, grey), shot) << grey << grey;
    QTest::newRow("turned half a turn since") << camera(turned, shot) << blue << red;
    // 0 can stand for "refused" because qRgb() sets the alpha byte, so no colour made with it is
    // ever 0.
    QTest::newRow("picture cut at 50 %") << whole.left(whole.size() / 2) << QRgb(0) << QRgb(0);
  }
  void cameraFileThumbnailIsThePicture() {
    QFETCH(QByteArray, bytes);
    QFETCH(QRgb, top);
    QFETCH(QRgb, bottom);
    // Each data row writes over the same file, so only the list's name changes between them.
    writeBytes(m_dir.filePath("camera.jpg"), bytes);
    const BatchImport r = importBatchList(listFile(kHeader + "\ncamera.jpg;One\n"), false, QString());
    if (top == 0) {
      QCOMPARE(int(r.outcome), int(BatchImport::Outcome::Refused));
      QCOMPARE(r.message, QStringLiteral("Row 1 (\"camera.jpg\"): camera.jpg cannot be read as a picture: "
                                         "JPEG: Premature end of JPEG file"));
      return;
    }
    QCOMPARE(int(r.outcome), int(BatchImport::Outcome::Rows));
    const QImage thumbnail = r.thumbnails.at(0);
    QCOMPARE(thumbnail.size(), QSize(50, 33));
    // Encoding and scaling shift the colours a little, so 40 a channel is allowed. The test's
    // colours lie more than 90 apart in at least one channel, so none passes for another.
    auto near = [](QRgb a, QRgb b) {
      return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 &&
             qAbs(qBlue(a) - qBlue(b)) < 40;
    };
    // The halves of a 33-pixel-high thumbnail meet near row 16, where scaling mixes their colours.
    // The points keep to rows 2 to 6 above and 26 to 30 below, at the middle and near both sides.
    for (const QPoint at : {QPoint(25, 2), QPoint(2, 4), QPoint(47, 6)})
      QVERIFY2(near(thumbnail.pixel(at), top), qPrintable(QString::number(thumbnail.pixel(at), 16)));
    for (const QPoint at : {QPoint(25, 30), QPoint(2, 28), QPoint(47, 26)})
      QVERIFY2(near(thumbnail.pixel(at), bottom), qPrintable(QString::number(thumbnail.pixel(at), 16)));
  }

  // A refused header is no artwork: nothing of the list is kept, for an
  // artist account neither.
  void badHeaderKeepsNothing() {
    // The picture a.jpg exists and would give a row under a good header, so the empty result comes
    // from the header alone.
    const BatchImport r = importBatchList(listFile("File;Title;Whatever\na.jpg;One\n"), true, "Studio");
    QCOMPARE(int(r.outcome), int(BatchImport::Outcome::BadHeader));
    QVERIFY(r.rows.isEmpty());
    QVERIFY(r.thumbnails.isEmpty());
    QVERIFY(!r.headerMatched());
  }

  // A row's thumbnail is read in the folder held since its check, never by
  // name: the file that became a pipe, a folder or a link meanwhile is
  // refused at once, and the folder swapped for a link to another one still
  // gives its own file.
  void thumbnailsReadInTheHeldFolder_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("error");  // empty: the held folder's own picture
    QTest::newRow("unchanged") << "none"
                               << "";
    QTest::newRow("file became a pipe") << "pipe"
                                        << "not a file";
    QTest::newRow("file became a folder") << "folder"
                                          << "not a file";
    QTest::newRow("file became a link") << "link"
                                        << "the file is a link";
    QTest::newRow("file removed") << "remove"
                                  << "the file was not found";
    QTest::newRow("folder swapped for a link") << "swap"
                                               << "";
  }
  void thumbnailsReadInTheHeldFolder() {
    QFETCH(QString, change);
    QFETCH(QString, error);
    // A new folder for each data row: the changes below remove and rename things that other tests
    // must not lose.
    QTemporaryDir root;
    const QString folder = root.filePath("held");
    const QString elsewhere = root.filePath("elsewhere");
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
    const QString file = QDir(folder).filePath("view.jpg");
    // One picture is wide and cyan, the other tall and red, so both the size and the colour tell
    // which was read.
    QVERIFY(ImageFiles::writeJpeg(picture(300, 200, qRgb(0, 128, 160)), file, 90).ok());
    QVERIFY(
        ImageFiles::writeJpeg(picture(200, 300, qRgb(255, 0, 0)), QDir(elsewhere).filePath("view.jpg"), 90)
            .ok());
    // The folder is held and the file checked before anything changes. An empty problem here shows
    // that a later refusal comes from the change and not from the starting state.
    const auto held = safeopen::PinnedFolder::pin(folder, nullptr);
    QVERIFY(held);
    QCOMPARE(held->fileProblem("view.jpg"), QString());

    std::unique_ptr<PipeReleaser> releaser;  // a reader stuck on the pipe gets an empty file
    if (change == "pipe") {
      QVERIFY(QFile::remove(file));
      QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
      // Visits every half second instead of every three, so a reader that blocks is let go sooner.
      releaser = std::make_unique<PipeReleaser>(file, 500);
    } else if (change == "folder") {
      QVERIFY(QFile::remove(file) && QDir().mkpath(file));
    } else if (change == "link") {
      QVERIFY(QFile::remove(file) && QFile::link(QDir(elsewhere).filePath("view.jpg"), file));
    } else if (change == "remove") {
      QVERIFY(QFile::remove(file));
    } else if (change == "swap") {
      // The held folder lives on under the new name, and its old path now leads to the other
      // folder. Reading by path would give the tall red picture.
      QVERIFY(QDir().rename(folder, folder + ".orig") && QFile::link(elsewhere, folder));
    }
    QString why;
    const QImage thumbnail = batchThumbnail(*held, "view.jpg", &why);
    // The reason must be empty on success as well, and the image is null exactly when there is a
    // reason.
    QCOMPARE(why, error);
    QCOMPARE(thumbnail.isNull(), !error.isEmpty());
    // The releaser can open its end only while a reader has the pipe open, so a count of 0 means
    // it never met one waiting.
    if (releaser) QCOMPARE(releaser->released(), 0);
    // The held folder's own picture: wide and cyan, never the other one.
    if (error.isEmpty()) {
      QCOMPARE(thumbnail.size(), QSize(50, 33));
      // The middle pixel should be near blue 160 and red 0; the other picture, with blue 0 and red
      // 255, fails both bounds.
      QVERIFY(qBlue(thumbnail.pixel(25, 16)) > 100 && qRed(thumbnail.pixel(25, 16)) < 60);
    }
  }
};

// The macro calls isolate() before the QGuiApplication is made, so the application starts on the
// offscreen platform. The moc output is included after it because the class with Q_OBJECT is
// defined in a source file and not in a header.
TESSIVO_TEST_MAIN(TestBatchList, QGuiApplication)
#include "tst_batch_list.moc"
