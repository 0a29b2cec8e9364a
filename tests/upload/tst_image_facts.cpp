/*
 * Writes small JPEG, TIFF and PNG files into a temporary folder and checks what the picture
 * readers report about them. initTestCase has to run first, since the later tests name its files
 * without making them. The helpers build the files in different ways: a hand-made EXIF block
 * spliced into an encoded JPEG, libtiff calls, and Magick++ for grey and CMYK. Tests pass a path
 * to readImageFacts and compare the result, or hand that result on to metadataCaptions. Others
 * load the metadata module from a chosen folder, or call the text, size and name helpers directly.
 */
#include <sys/stat.h>

// Facts of local image files built here: size, resolution, colour space, the
// artist and description they carry, and the captions and log lines of the
// metadata check.
#include <Magick++.h>
#include <tiffio.h>

#include <QtEndian>
#include <QtTest>

#include "platform/ImageFiles.h"
#include "support/PipeReleaser.h"
#include "support/TestEnv.h"
#include "upload/ImageFacts.h"

using namespace uploadform;

namespace {
// An EXIF block (APP1) with the artist, the description and the horizontal
// resolution as a rational.
QByteArray exifSegment(const QByteArray& artist, const QByteArray& description, quint32 num, quint32 den) {
  // One row of the TIFF directory inside the EXIF block. The count is in values of the type, not
  // in bytes: a text counts its characters and the closing zero, while the 8-byte rational counts
  // as 1.
  struct Entry {
    quint16 tag, type;
    quint32 count;
    QByteArray data;
  };
  // Numerator first, then denominator, both little-endian to agree with the "II" byte order mark
  // written below.
  QByteArray rational(8, 0);
  qToLittleEndian<quint32>(num, rational.data());
  qToLittleEndian<quint32>(den, rational.data() + 4);
  // An empty text is left out of the block, as a camera leaves out what it lacks.
  QList<Entry> entries;
  // The rows are appended in rising tag order (0x010E, 0x011A, 0x013B), as TIFF requires of a
  // directory. A new tag has to be put in at its place, not simply at the end.
  if (!description.isEmpty())
    entries.append({0x010E, 2, quint32(description.size() + 1), description + '\0'});
  entries.append({0x011A, 5, 1, rational});
  if (!artist.isEmpty()) entries.append({0x013B, 2, quint32(artist.size() + 1), artist + '\0'});
  // The explicit length keeps the zero byte, at which a plain C string would end. The next four
  // bytes are the offset of the directory: 8, right behind this header.
  QByteArray tiff("II*\0", 4);
  tiff += QByteArray("\x08\0\0\0", 4);
  // Offsets count from the "II" mark, not from the start of the segment. With three entries the
  // data starts at 8 + 2 + 36 + 4 = 50. "Harbour at dusk" then takes 16 bytes at 50, the rational
  // 8 bytes at 66, and "Ann Vermeer" 12 bytes at 74.
  const int dataStart = 8 + 2 + int(entries.size()) * 12 + 4;
  QByteArray ifd(2, 0), data;
  qToLittleEndian<quint16>(quint16(entries.size()), ifd.data());
  for (const Entry& e : entries) {
    QByteArray row(12, 0);
    qToLittleEndian<quint16>(e.tag, row.data());
    qToLittleEndian<quint16>(e.type, row.data() + 2);
    qToLittleEndian<quint32>(e.count, row.data() + 4);
    // TIFF keeps a value of up to four bytes in the row itself and puts an offset there for a
    // longer one. A one-letter text with its zero takes 2 bytes and stays in the row, and the
    // unused bytes remain zero from the row's creation.
    if (e.data.size() <= 4) {
      memcpy(row.data() + 8, e.data.constData(), size_t(e.data.size()));
    } else {
      qToLittleEndian<quint32>(quint32(dataStart + data.size()), row.data() + 8);
      data += e.data;
      // Keeps the next value on an even offset, as TIFF asks: a value of 5 bytes takes up 6.
      if (data.size() % 2) data += '\0';
    }
    ifd += row;
  }
  // A next-directory offset of zero ends the chain after this one directory.
  ifd += QByteArray(4, 0);
  const QByteArray body = QByteArray("Exif\0\0", 6) + tiff + ifd + data;
  QByteArray segment("\xff\xe1", 2);
  QByteArray length(2, 0);
  // JPEG lengths are big-endian, unlike the block inside, and count their own two bytes but not
  // the marker. The field has 16 bits, so the body may have at most 65533 bytes.
  qToBigEndian<quint16>(quint16(body.size() + 2), length.data());
  return segment + length + body;
}

QImage picture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(qRgb(90, 120, 200));
  return img;
}

// Encodes the picture in memory, splices the ready segment in and writes the result in one go. The
// file is closed when the function returns, so a test can read it straight away.
bool writeJpegWithExif(const QString& path, const QImage& img, const QByteArray& exif) {
  QByteArray jpeg = ImageFiles::encodeJpeg(img, 90);
  if (jpeg.isEmpty()) return false;
  jpeg.insert(2, exif);  // right after the start marker
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(jpeg) == jpeg.size();
}

// Writes an even grey RGB picture as a single strip. A null description leaves the tag out
// altogether, which is how bare.tif comes to have no caption.
bool writeTiff(const QString& path, int w, int h, const char* description, float dpi) {
  TIFF* t = TIFFOpen(path.toLocal8Bit().constData(), "w");
  if (!t) return false;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(t, TIFFTAG_XRESOLUTION, dpi);
  TIFFSetField(t, TIFFTAG_YRESOLUTION, dpi);
  if (description) TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, description);
  // One row of w pixels at three bytes each, which must match the 8-bit, three-sample contiguous
  // layout set above. The same buffer serves for each line.
  std::vector<uchar> row(size_t(w) * 3, 128);
  for (int y = 0; y < h; ++y) TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
  TIFFClose(t);
  return true;
}

// Makes a 40 x 30 grey picture in the format given by name. Grey and CMYK are converted and
// another colour space is left as it is. An exception becomes a warning and false, so the caller's
// QVERIFY reports it.
bool writeWithMagick(const QString& path, const char* magick, Magick::ColorspaceType space) {
  try {
    Magick::Image img(Magick::Geometry(40, 30), Magick::Color("gray50"));
    img.magick(magick);
    if (space == Magick::GRAYColorspace)
      img.type(Magick::GrayscaleType);
    else if (space == Magick::CMYKColorspace)
      img.colorSpace(Magick::CMYKColorspace);
    img.write(path.toStdString());
    return true;
  } catch (const std::exception& e) {
    qWarning("%s", e.what());
    return false;
  }
}
}  // namespace

// The folder is shared by the tests and removed together with this object. Tests that add files of
// their own, such as the pipe, use names no other test reads.
class TestImageFacts : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;

 private slots:
  void initTestCase() {
    // Magick++ has to be initialised before its first image is made, which happens in the
    // writeWithMagick calls below.
    Magick::InitializeMagick(nullptr);
    QVERIFY(writeJpegWithExif(m_dir.filePath("exif.jpg"), picture(600, 400),
                              exifSegment("Ann Vermeer", "Harbour at dusk", 300, 1)));
    QVERIFY(writeJpegWithExif(m_dir.filePath("artist-only.jpg"), picture(60, 40),
                              exifSegment("Ann Vermeer", "", 300, 1)));
    QVERIFY(writeJpegWithExif(m_dir.filePath("description-only.jpg"), picture(60, 40),
                              exifSegment("", "Harbour at dusk", 300, 1)));
    QVERIFY(writeJpegWithExif(m_dir.filePath("unknownres.jpg"), picture(60, 40),
                              exifSegment("A", "D", 72000, 1000)));
    QVERIFY(ImageFiles::writeJpeg(picture(64, 48), m_dir.filePath("plain.jpg"), 90).ok());
    // Zeros after the scan before the end marker, as some cameras pad their files.
    QByteArray padded = ImageFiles::encodeJpeg(picture(64, 48), 90);
    // The end marker is the last two bytes, so inserting at size - 2 leaves it at the end of the
    // file.
    padded.insert(padded.size() - 2, QByteArray(4096, '\0'));
    QFile paddedFile(m_dir.filePath("padded.jpg"));
    QVERIFY(paddedFile.open(QIODevice::WriteOnly) && paddedFile.write(padded) == padded.size());
    paddedFile.close();
    QVERIFY(writeTiff(m_dir.filePath("river.tif"), 120, 80, "A river", 150.0f));
    QVERIFY(writeTiff(m_dir.filePath("bare.tif"), 20, 10, nullptr, 96.0f));
    QVERIFY(ImageFiles::writePng(picture(32, 16), m_dir.filePath("plain.png")).ok());
    QVERIFY(writeWithMagick(m_dir.filePath("grey.jpg"), "JPEG", Magick::GRAYColorspace));
    QVERIFY(writeWithMagick(m_dir.filePath("cmyk.jpg"), "JPEG", Magick::CMYKColorspace));
    // TIFF content under a JPEG name, for the row that expects the format to come from the content
    // and not from the suffix.
    QFile::copy(m_dir.filePath("river.tif"), m_dir.filePath("river-named.jpg"));
    QFile bogus(m_dir.filePath("script.jpg"));
    QVERIFY(bogus.open(QIODevice::WriteOnly));
    bogus.write("%!PS-Adobe-3.0\n(hello) print\n");
  }

  void facts_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("space");
    QTest::addColumn<QString>("exifRes");
    // A negative value means that the row does not compare this resolution. The JPEG and PNG rows
    // use -1, the TIFF rows expect the 150 dpi that writeTiff stored.
    QTest::addColumn<double>("ownRes");
    QTest::newRow("JPEG with EXIF") << "exif.jpg"
                                    << "JPEG" << QSize(600, 400) << "RGB"
                                    << "300/1" << -1.0;
    QTest::newRow("JPEG plain") << "plain.jpg"
                                << "JPEG" << QSize(64, 48) << "RGB"
                                << "" << -1.0;
    QTest::newRow("JPEG padded before its end") << "padded.jpg"
                                                << "JPEG" << QSize(64, 48) << "RGB"
                                                << "" << -1.0;
    QTest::newRow("JPEG grey") << "grey.jpg"
                               << "JPEG" << QSize(40, 30) << "Gray"
                               << "" << -1.0;
    QTest::newRow("JPEG CMYK") << "cmyk.jpg"
                               << "JPEG" << QSize(40, 30) << "CMYK"
                               << "" << -1.0;
    QTest::newRow("TIFF") << "river.tif"
                          << "TIFF" << QSize(120, 80) << "RGB"
                          << "" << 150.0;
    QTest::newRow("TIFF named .jpg") << "river-named.jpg"
                                     << "TIFF" << QSize(120, 80) << "RGB"
                                     << "" << 150.0;
    QTest::newRow("PNG") << "plain.png"
                         << "PNG" << QSize(32, 16) << "RGB"
                         << "" << -1.0;
  }
  void facts() {
    QFETCH(QString, file);
    QFETCH(QString, format);
    QFETCH(QSize, size);
    QFETCH(QString, space);
    QFETCH(QString, exifRes);
    QFETCH(double, ownRes);
    const ImageFacts f = readImageFacts(m_dir.filePath(file));
    QVERIFY2(f.ok, qPrintable(f.error));
    QCOMPARE(f.format, format);
    QCOMPARE(f.size, size);
    QCOMPARE(f.colourSpace, space);
    QCOMPARE(f.exifXResolution, exifRes);
    if (ownRes >= 0) QCOMPARE(f.xResolution, ownRes);
  }

  // A missing value shows up in two ways: the caption says "undefined", while the log line keeps
  // its label with nothing behind it, as in "Title=".
  void captions_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("log");
    QTest::newRow("JPEG with both") << "exif.jpg"
                                    << "Ann Vermeer"
                                    << "Harbour at dusk"
                                    << QStringList{"Reading Tags", "Artist=Ann Vermeer",
                                                   "Title=Harbour at dusk"};
    // A value the file lacks is "undefined", also beside one it has.
    QTest::newRow("JPEG with the artist only")
        << "artist-only.jpg"
        << "Ann Vermeer"
        << "undefined" << QStringList{"Reading Tags", "Artist=Ann Vermeer", "Title="};
    QTest::newRow("JPEG with the description only")
        << "description-only.jpg"
        << "undefined"
        << "Harbour at dusk" << QStringList{"Reading Tags", "Artist=", "Title=Harbour at dusk"};
    QTest::newRow("JPEG without") << "plain.jpg"
                                  << "undefined"
                                  << "undefined" << QStringList{"Reading Tags", "Artist=", "Title="};
    QTest::newRow("PNG without") << "plain.png"
                                 << "undefined"
                                 << "undefined" << QStringList{"Reading Tags", "Artist=", "Title="};
    // For a TIFF the log names just the kind of file and lists no values, even when a description
    // was found and is shown as the caption.
    QTest::newRow("TIFF comment") << "river.tif"
                                  << "undefined"
                                  << "A river" << QStringList{"Reading Tags", "tiff"};
    QTest::newRow("TIFF bare") << "bare.tif"
                               << "undefined"
                               << "undefined" << QStringList{"Reading Tags", "tiff"};
  }
  void captions() {
    QFETCH(QString, file);
    QFETCH(QString, artist);
    QFETCH(QString, description);
    QFETCH(QStringList, log);
    const MetadataCaptions c = metadataCaptions(readImageFacts(m_dir.filePath(file)));
    QCOMPARE(c.artist, artist);
    QCOMPARE(c.description, description);
    QCOMPARE(c.logLines, log);
  }

  // The metadata module is a plugin found beside the program (or in an
  // installation's lib/tessivo), never at a path of the build.
  void moduleFolders() {
    // The program's own folder comes first, then lib/tessivo beside bin. The list comparison
    // checks this order as well.
    QCOMPARE(metadataModuleFolders("/opt/tessivo/bin"),
             (QStringList{"/opt/tessivo/bin", "/opt/tessivo/lib/tessivo"}));
  }
  void moduleLoading_data() {
    QTest::addColumn<QString>("folder");  // "program", "empty" or "bogus"
    QTest::addColumn<bool>("loaded");
    // An empty text for a row that does not load means that some message is required but its
    // wording is left open.
    QTest::addColumn<QString>("error");
    QTest::newRow("beside the program") << "program" << true << "";
    QTest::newRow("missing") << "empty" << false << "the picture metadata module is missing";
    QTest::newRow("not a plugin") << "bogus" << false << "";
  }
  void moduleLoading() {
    QFETCH(QString, folder);
    QFETCH(bool, loaded);
    QFETCH(QString, error);
    QTemporaryDir other;
    QString place = other.path();
    if (folder == "program") place = QCoreApplication::applicationDirPath();
    if (folder == "bogus") {
      // Plain text under a library's file name has to end as a failed load with a message, not as
      // a reader. The file is closed at the end of this block, before the loader looks at the
      // folder.
      QFile f(other.filePath("libtessivo_magick.so"));
      QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a library") > 0);
    }
    const MetadataModule module = loadMetadataModule({place});
    QCOMPARE(module.reader != nullptr, loaded);
    if (!error.isEmpty()) QCOMPARE(module.error, error);
    if (!loaded) QVERIFY(!module.error.isEmpty());
  }
  // Without the module the picture is not "unreadable": its details are
  // unavailable, and nothing names a folder of the build.
  void missingModuleSaysDetailsAreUnavailable() {
    // The temporary folder holds pictures but no module. The picture asked for is one that facts()
    // reads well, so the failure below comes from the module alone.
    const MetadataModule none = loadMetadataModule({m_dir.path()});
    const ImageFacts f = readImageFacts(m_dir.filePath("exif.jpg"), none);
    QVERIFY(!f.ok);
    QVERIFY(f.detailsUnavailable);
    QCOMPARE(f.error,
             QStringLiteral("Picture details are unavailable: the picture metadata module is missing"));
  }
  // A pipe chosen for the check is refused at once, never waited on.
  void pipeIsNoPicture() {
    const QString pipe = m_dir.filePath("pipe.jpg");
    // A plain open of a pipe for reading blocks until a writer comes, which would hang the test.
    // The reader therefore has to notice the kind of file first.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const PipeReleaser releaser(pipe);
    const ImageFacts f = readImageFacts(pipe);
    QCOMPARE(releaser.released(), 0);
    QVERIFY(!f.ok);
    QCOMPARE(f.error, QStringLiteral("pipe.jpg cannot be read: not a file"));
  }

  // Only JPEG, TIFF and PNG content is read, whatever the name says; no
  // other decoder or outside program gets the file.
  void otherContentRefusedWithItsName_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("PostScript named .jpg") << "script.jpg";
    QTest::newRow("missing") << "nothing.jpg";
  }
  void otherContentRefusedWithItsName() {
    QFETCH(QString, file);
    const ImageFacts f = readImageFacts(m_dir.filePath(file));
    QVERIFY(!f.ok);
    QVERIFY2(f.error.contains(file), qPrintable(f.error));
  }

  // A fraction gives its quotient, so 72000/1000 is 72. "unknown" in either case stands for 72,
  // while a number without a slash or with a zero denominator gives 0 and no division.
  void resolutionTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("dpi");
    QTest::newRow("300/1") << "300/1" << 300.0;
    QTest::newRow("unknown") << "unknown" << 72.0;
    QTest::newRow("UNKNOWN") << "UNKNOWN" << 72.0;
    QTest::newRow("whole number") << "300" << 0.0;
    QTest::newRow("zero denominator") << "300/0" << 0.0;
    QTest::newRow("72000/1000") << "72000/1000" << 72.0;
  }
  void resolutionTexts() {
    QFETCH(QString, text);
    QFETCH(double, dpi);
    QCOMPARE(resolutionFromText(text), dpi);
  }

  // A resolution of 0 is printed like any other and not left out.
  void lines() {
    QCOMPARE(factsLine(6000, 4000, 300), QStringLiteral("6000 x 4000 @300 dpi"));
    QCOMPARE(factsLine(10, 5, 72), QStringLiteral("10 x 5 @72 dpi"));
    QCOMPARE(factsLine(10, 5, 0), QStringLiteral("10 x 5 @0 dpi"));
  }

  // The longer side becomes 500 and the other follows in proportion, cut down to whole pixels: 427
  // * 500 / 640 is 333.6 and gives 333. Smaller thumbnails are enlarged by the same rule.
  void previews_data() {
    QTest::addColumn<QSize>("thumb");
    QTest::addColumn<QSize>("preview");
    QTest::newRow("256x192") << QSize(256, 192) << QSize(500, 375);
    QTest::newRow("192x256") << QSize(192, 256) << QSize(375, 500);
    QTest::newRow("256x256") << QSize(256, 256) << QSize(500, 500);
    QTest::newRow("640x427") << QSize(640, 427) << QSize(500, 333);
  }
  void previews() {
    QFETCH(QSize, thumb);
    QFETCH(QSize, preview);
    QCOMPARE(previewSize(thumb, 500), preview);
  }

  // The last suffix decides, in either case of letters, so a name with ".pdf" in the middle does
  // not count.
  void pdfNames() {
    QVERIFY(isPdfName("a.pdf"));
    QVERIFY(isPdfName("A.PDF"));
    QVERIFY(!isPdfName("a.pdf.jpg"));
  }
};

TESSIVO_TEST_MAIN(TestImageFacts, QGuiApplication)
#include "tst_image_facts.moc"
