/*
 * Checks which colour words a picture yields and where the limits between them lie, using pictures
 * painted in memory or written to a temporary folder. Small samples, with exact pixel counts and
 * colours set just on either side of a limit, go through a local helper that supplies the English
 * words, and the resulting text is compared whole. The hue ranges are also tested directly in
 * degrees. The remaining tests load files from disk: a large JPEG, a broken one and a named pipe.
 */
#include <sys/stat.h>

// Colour words of pictures made here: the classes, thresholds and the text.
#include <QtTest>

#include "app/Strings.h"
#include "platform/Exceptions.h"
#include "platform/ImageFiles.h"
#include "support/PipeReleaser.h"
#include "support/TestEnv.h"
#include "upload/ColourWords.h"

using namespace uploadform;

namespace {
// A 25 x 25 picture of one colour with `count` pixels of another.
QImage sample(QRgb background, QRgb spot = 0, int count = 0, QRgb spot2 = 0, int count2 = 0) {
  QImage img(kColourSampleSide, kColourSampleSide, QImage::Format_RGB32);
  img.fill(background);
  // The index runs on from the first loop into the second, so the two spots never overlap: with 3
  // and 3, columns 0 to 2 of the top row take the first colour and 3 to 5 the second. Together the
  // counts must stay within the 625 pixels.
  int i = 0;
  for (; i < count; ++i) img.setPixel(i % 25, i / 25, spot);
  for (int j = 0; j < count2; ++j, ++i) img.setPixel(i % 25, i / 25, spot2);
  return img;
}
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGrey = qRgb(128, 128, 128);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
// Saturation just above 0.1 and value 1, but not enough for a hue.
const QRgb kPale = qRgb(255, 229, 229);

QStringList englishWords() {
  QStringList texts;
  for (int w = 0; w < kColourWordCount; ++w) texts << Strings::english(QString::fromLatin1(colourWordKey(w)));
  return texts;
}
QString colourKeywords(const QImage& picture) {
  // The qualified name is needed: inside this namespace the one-argument helper hides the function
  // it calls.
  return uploadform::colourKeywords(picture, englishWords());
}
}  // namespace

class TestColourWords : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this before words() and then calls words() once for each row.
  void words_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QString>("text");
    QTest::newRow("uniform red") << sample(kRed) << "\"Red\"";
    // One source pixel is enough although two red pixels below are not, because the picture is
    // enlarged to the sample size before counting.
    QTest::newRow("one red pixel picture") << sample(kRed).scaled(1, 1) << "\"Red\"";
    QTest::newRow("white") << sample(kWhite) << "\"Black and White\"";
    QTest::newRow("mid grey") << sample(kGrey) << "\"Black and White\"";
    QTest::newRow("black") << sample(kBlack) << "\"Black and White\",\"Black\"";
    QTest::newRow("grey with dark areas") << sample(kGrey, kBlack, 40) << "\"Black and White\",\"Black\"";
    // The pale background has saturation 26/255, about 0.102: too much for black and white, too
    // little for a hue. It adds no word itself, so the spots alone decide, and the step from two
    // to three pixels shows the smallest count that matters.
    QTest::newRow("two red pixels") << sample(kPale, kRed, 2) << "";
    QTest::newRow("three red pixels") << sample(kPale, kRed, 3) << "\"Red\"";
    QTest::newRow("two black pixels") << sample(kPale, kBlack, 2) << "";
    QTest::newRow("three black pixels") << sample(kPale, kBlack, 3) << "\"Black\"";
    // Black covers 619 of the 625 pixels yet comes last, so the order of words does not follow the
    // area covered. Six coloured pixels also suffice to drop Black and White.
    QTest::newRow("red blue black") << sample(kBlack, kRed, 3, kBlue, 3) << "\"Red\",\"Blue\",\"Black\"";
    // Saturation exactly 0.1 (25 of 250) keeps the picture black and white.
    QTest::newRow("saturation 0.1") << sample(qRgb(250, 225, 225)) << "\"Black and White\"";
    QTest::newRow("saturation above 0.1") << sample(qRgb(250, 224, 224)) << "";
    // Saturation exactly 0.3 (75 of 250) counts in no bucket.
    QTest::newRow("saturation 0.3") << sample(qRgb(250, 175, 175)) << "";
    QTest::newRow("saturation above 0.3") << sample(qRgb(250, 174, 174)) << "\"Red\"";
    // Value exactly 0.25 would need 63.75; 64 is just above, 63 below.
    QTest::newRow("value above 0.25") << sample(qRgb(64, 0, 0)) << "\"Red\"";
    // 63/255 is about 0.247: too dark for a hue, too bright for black and too saturated for black
    // and white, so no word is left.
    QTest::newRow("value below 0.25") << sample(qRgb(63, 0, 0)) << "";
    // Value 0.1 is 25.5: 25 is black, 26 is not.
    QTest::newRow("value below 0.1") << sample(qRgb(25, 0, 0)) << "\"Black\"";
    QTest::newRow("value above 0.1") << sample(qRgb(26, 0, 0)) << "";
    QTest::newRow("orange") << sample(qRgb(255, 128, 0)) << "\"Orange\"";
    QTest::newRow("yellow") << sample(qRgb(255, 255, 0)) << "\"Yellow\"";
    QTest::newRow("chartreuse") << sample(qRgb(128, 255, 0)) << "\"Chartreuse Green\"";
    QTest::newRow("green") << sample(qRgb(0, 255, 0)) << "\"Green\"";
    QTest::newRow("spring green") << sample(qRgb(0, 255, 128)) << "\"Spring Green\"";
    QTest::newRow("cyan") << sample(qRgb(0, 255, 255)) << "\"Cyan\"";
    QTest::newRow("azure") << sample(qRgb(0, 128, 255)) << "\"Azure\"";
    QTest::newRow("blue") << sample(kBlue) << "\"Blue\"";
    QTest::newRow("violet") << sample(qRgb(128, 0, 255)) << "\"Violet\"";
    QTest::newRow("magenta") << sample(qRgb(255, 0, 255)) << "\"Magenta\"";
    // The hue here is about 329.9 degrees, against 269.9 for the violet row, and both give the
    // same word.
    QTest::newRow("rose") << sample(qRgb(255, 0, 128)) << "\"Violet\"";
    // Hue 16 degrees exactly (68 of 255 on red) is Orange; 67 gives 15.76, Red.
    QTest::newRow("hue 16") << sample(qRgb(255, 68, 0)) << "\"Orange\"";
    QTest::newRow("hue 15.76") << sample(qRgb(255, 67, 0)) << "\"Red\"";
    // A tall narrow picture is stretched over the whole sample.
    QImage tall(4, 100, QImage::Format_RGB32);
    tall.fill(kBlue);
    // The red part is 48 of 100 rows, which is 12 of the sample's 25, so the border falls between
    // two sample rows.
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 4; ++x) tall.setPixel(x, y, kRed);
    QTest::newRow("tall two colours") << tall << "\"Red\",\"Blue\"";
  }
  void words() {
    QFETCH(QImage, picture);
    QFETCH(QString, text);
    QCOMPARE(colourKeywords(picture), text);
  }

  void hueBuckets_data() {
    QTest::addColumn<double>("degrees");
    QTest::addColumn<int>("bucket");
    // Lower limits belong to the bucket they open, and the circle closes at 346, from where hues
    // count as bucket 0 again, 360 included.
    QTest::newRow("0") << 0.0 << 0;
    QTest::newRow("15.99") << 15.99 << 0;
    QTest::newRow("16.0") << 16.0 << 1;
    QTest::newRow("45.9") << 45.9 << 1;
    QTest::newRow("46") << 46.0 << 2;
    QTest::newRow("70.99") << 70.99 << 2;
    QTest::newRow("71.0") << 71.0 << 3;
    QTest::newRow("105.5") << 105.5 << 3;
    QTest::newRow("106") << 106.0 << 4;
    QTest::newRow("255.9") << 255.9 << 8;
    QTest::newRow("256") << 256.0 << 9;
    QTest::newRow("345.99") << 345.99 << 11;
    QTest::newRow("346.0") << 346.0 << 0;
    QTest::newRow("360") << 360.0 << 0;
  }
  void hueBuckets() {
    QFETCH(double, degrees);
    QFETCH(int, bucket);
    QCOMPARE(hueBucket(degrees), bucket);
  }

  // A null picture is an error, unlike a picture without any matching colour, which gives empty
  // text.
  void noPictureThrows() { QVERIFY_THROWS_EXCEPTION(NilObjectException, colourKeywords(QImage())); }

  // A large JPEG is read at a reduced size that still far exceeds the sample,
  // and gives the words of the full-size picture.
  void reducedDecodeGivesSameWords() {
    QTemporaryDir dir;
    QImage big(1600, 1200, QImage::Format_RGB32);
    big.fill(kWhite);
    // The edges at 400 and 576 are multiples of 16, so no JPEG block mixes two colours and blurs
    // the result.
    for (int y = 0; y < 1200; ++y)
      for (int x = 0; x < 400; ++x) big.setPixel(x, y, y < 576 ? kRed : qRgb(0, 128, 255));
    const QString path = dir.filePath("big.jpg");
    QVERIFY(ImageFiles::writeJpeg(big, path, 95).ok());
    QString error;
    const QImage reduced = readPictureForColours(path, &error);
    QVERIFY2(!reduced.isNull(), qPrintable(error));
    // Shows that the reduction really took place; otherwise the comparison below would prove
    // nothing.
    QVERIFY(reduced.width() < 1600);
    QVERIFY(reduced.width() >= 200 && reduced.height() >= 200);
    const QImage full = ImageFiles::read(path).image;
    QCOMPARE(colourKeywords(reduced), colourKeywords(full));
    // The fixed text guards against both readings being wrong in the same way.
    QCOMPARE(colourKeywords(reduced), QStringLiteral("\"Red\",\"Azure\""));
  }

  void undecodableFileNamesIt() {
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.jpg");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\xff\xd8\xff\xe0 not really a jpeg");
    // Closing flushes the buffered bytes, so the reader finds them on disk.
    f.close();
    QString error;
    QVERIFY(readPictureForColours(path, &error).isNull());
    QVERIFY2(error.contains(QStringLiteral("broken.jpg")), qPrintable(error));
  }

  // A named pipe chosen with Detect Colors on held the upload until
  // something was written into it: it is no picture, refused at once.
  void pipeIsNoPicture() {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe.jpg");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Created before the read, because opening a pipe for reading normally blocks until a writer
    // appears.
    const PipeReleaser releaser(pipe);
    QString error;
    QVERIFY(readPictureForColours(pipe, &error).isNull());
    QCOMPARE(error, QStringLiteral("The picture pipe.jpg cannot be read: not a file"));
    QCOMPARE(releaser.released(), 0);
  }
};

TESSIVO_TEST_MAIN(TestColourWords, QGuiApplication)
#include "tst_colour_words.moc"
