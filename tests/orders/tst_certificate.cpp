/*
 * Checks the layout arithmetic, texts and file names of a printed certificate, then the page drawn
 * from them. The pure functions run on data tables whose expected values pin down where fractions
 * are dropped. The whole page goes through certificate::draw in two ways: into a painter that only
 * records its calls, so that positions, sizes and order can be compared exactly, and into a real
 * one whose result is written as a JPEG and read back. The page tests start from the same
 * content() and change only the fields they are about.
 */
#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

#include "orders/CertificateLayout.h"
#include "orders/CertificatePage.h"
#include "platform/Exceptions.h"
#include "platform/ImageFiles.h"
#include "support/TestEnv.h"

// The certificate's numbers, its drawing steps and its file.
namespace {
// Records what the steps draw; a text is 10 pixels per character wide.
struct Op {
  QString kind;  // "picture", "text", "size", "colour", "face"
  // Holds the drawn text, the font face or the colour as #rrggbb, depending on kind; a picture or
  // size step leaves it empty.
  QString text;
  QRectF target, source;
  // Size of the picture as handed over, which shows whether it was scaled beforehand or is left to
  // the target rectangle.
  QSize pictureSize;
  double x = 0, y = 0, wrap = 0, size = 0;
  // Lets a step be written as Op{"face", f}, with the numbers left at 0 for drawText and
  // setFontSize to fill.
  Op(const QString& k, const QString& t = QString()) : kind(k), text(t) {}
};
// Stands in for the page: each call is appended to ops in the order it arrives and nothing is
// rasterised, so a test can look at positions and sequence without comparing pixels.
class RecordingPainter : public certificate::Painter {
 public:
  QList<Op> ops;
  // Font size in force, as set last; drawText copies it into its step, so a text can be checked
  // without walking back to the size step before it.
  double size = 0;
  void drawPicture(const QImage& p, const QRectF& t, const QRectF& s) override {
    Op o{"picture"};
    o.target = t;
    o.source = s;
    o.pictureSize = p.size();
    ops << o;
  }
  void setFontFace(const QString& f) override { ops << Op{"face", f}; }
  void setFontSize(double s) override {
    size = s;
    Op o{"size"};
    o.size = s;
    ops << o;
  }
  void setColour(const QColor& c) override { ops << Op{"colour", c.name()}; }
  // The half pixel per character gives a text of odd length a fractional width: the 27 characters
  // of the title make 283.5, which titleX has to cut.
  double textWidth(const QString& t) override { return t.size() * 10.5; }
  void drawText(const QString& t, double x, double y, double wrap) override {
    Op o{"text", t};
    o.x = x;
    o.y = y;
    o.wrap = wrap;
    o.size = size;
    ops << o;
  }
  // Copies the steps of one kind and keeps their order, so an index into the result counts within
  // that kind.
  QList<Op> of(const QString& kind) const {
    QList<Op> out;
    for (const Op& o : ops)
      if (o.kind == kind) out << o;
    return out;
  }
  // Returns the first text that matches exactly, or nullptr. The pointer goes into ops and holds
  // only until another step is recorded.
  const Op* text(const QString& t) const {
    for (const Op& o : ops)
      if (o.kind == "text" && o.text == t) return &o;
    return nullptr;
  }
};

QImage picture(int w, int h, QColor colour = Qt::darkCyan) {
  QImage i(w, h, QImage::Format_ARGB32);
  i.fill(colour);
  return i;
}

// A page with its optional parts present, the edition and the customer logo. Neither canvas nor
// unit is set here, and the page tests rely on the defaults: a plain print measured in cm.
certificate::Content content() {
  certificate::Content c;
  c.texts.title = "Certificate of Authenticity";
  c.texts.labelTitle = "Title";
  c.texts.labelArtist = "Artist";
  c.texts.labelDate = "Print Date";
  c.texts.labelSize = "Print Size";
  c.texts.labelPaper = "Paper Type";
  c.texts.labelMethod = "Print Method";
  c.texts.labelPrintedBy = "Printed by";
  c.texts.labelEdition = "Limited Edition";
  c.texts.labelSignature = "Signature/Stamp";
  c.texts.payOff1 = "One.";
  c.texts.payOff2 = "Two.";
  c.texts.payOff3 = "Three";
  c.backdrop = picture(700, 500, Qt::white);
  c.preview = picture(400, 300);
  c.serviceLogo = picture(1000, 333);
  c.customerLogo = picture(1200, 300);
  c.artPixelWidth = 600;
  c.artPixelHeight = 450;
  c.widthText = "60";
  c.heightText = "40";
  c.artworkTitle = "Sunset";
  c.artist = "Ann";
  c.latestJob = "4711";
  c.dateText = certificate::undatedLine();
  c.paperType = "Fine Art Paper";
  c.printedBy = "Shop";
  // With 98 left of 100 the edition row reads "3 - 100": two are gone, so this is the third.
  c.limitedEdition = 100;
  c.printLimit = 98;
  return c;
}
}  // namespace

class TestCertificate : public QObject {
  Q_OBJECT
 private slots:
  void title_data();
  void title();
  void artwork_data();
  void artwork();
  void artworkRefused_data();
  void artworkRefused();
  void sizeRow_data();
  void sizeRow();
  void edition_data();
  void edition();
  void logos_data();
  void logos();
  void fileNames_data();
  void fileNames();
  void longTitlesFitAFileName_data();
  void longTitlesFitAFileName();
  void pageSteps();
  void pageWithoutEditionOrLogo();
  void missingPicturesFail_data();
  void missingPicturesFail();
  void realJpeg();
};

// The title is centred on x = 1754, half of the 3508 pixel page, and the position is cut to a
// whole number.
void TestCertificate::title_data() {
  QTest::addColumn<double>("width");
  QTest::addColumn<int>("x");
  // The width loses its fraction first: 1754 - 1234 / 2 = 1137, where 1234.7 would end at 1136.
  QTest::newRow("fraction dropped") << 1234.7 << 1137;
  // Halving is not an integer division: 1754 - 617.5 = 1136.5 is cut to 1136, where 1235 / 2 = 617
  // would give 1137.
  QTest::newRow("odd width") << 1235.2 << 1136;
  QTest::newRow("zero") << 0.0 << 1754;
}

void TestCertificate::title() {
  QFETCH(double, width);
  QFETCH(int, x);
  QCOMPARE(certificate::titleX(width), x);
}

// The artwork has a 1000 x 1000 box with its corner at (500, 600). The preview is scaled until its
// longer side fills the box, and the free space on the shorter side is halved. For a canvas the
// target follows the proportions of the print instead, and source leaves out the band given by
// remainder.
void TestCertificate::artwork_data() {
  QTest::addColumn<QSize>("preview");
  QTest::addColumn<QSize>("art");
  QTest::addColumn<bool>("canvas");
  QTest::addColumn<QSizeF>("frame");
  QTest::addColumn<QPointF>("remainder");
  QTest::addColumn<QSize>("thumb");
  QTest::addColumn<QRectF>("target");
  QTest::addColumn<QRectF>("source");
  QTest::addColumn<QString>("fit");  // canvas log lines joined by "|"
  const QSize art(600, 450);
  // The height is 1000 * 3000 / 4000 = 750, and half of the 250 left over puts the top at 600 +
  // 125 = 725.
  QTest::newRow("landscape") << QSize(4000, 3000) << art << false << QSizeF() << QPointF() << QSize(1000, 750)
                             << QRectF(500, 725, 1000, 750) << QRectF(0, 0, 1000, 750) << "";
  QTest::newRow("portrait") << QSize(3000, 4000) << art << false << QSizeF() << QPointF() << QSize(750, 1000)
                            << QRectF(625, 600, 750, 1000) << QRectF(0, 0, 750, 1000) << "";
  QTest::newRow("square") << QSize(800, 800) << art << false << QSizeF() << QPointF() << QSize(1000, 1000)
                          << QRectF(500, 600, 1000, 1000) << QRectF(0, 0, 1000, 1000) << "";
  // Of the 249 free pixels 124 go above: the half pixel is dropped, so the top is 724.
  QTest::newRow("odd free space") << QSize(4000, 3004) << art << false << QSizeF() << QPointF()
                                  << QSize(1000, 751) << QRectF(500, 724, 1000, 751)
                                  << QRectF(0, 0, 1000, 751) << "";
  // Scaling by 1000 / 19 lands just under 1000 in floating point and is cut to 999. Rounding
  // instead of cutting would change this row.
  QTest::newRow("short of 1000") << QSize(19, 10) << art << false << QSizeF() << QPointF() << QSize(999, 526)
                                 << QRectF(500, 837, 999, 526) << QRectF(0, 0, 999, 526) << "";
  // 60 x 40 is flatter than the 4:3 picture, so the width stays 1000 and the height becomes 1000 *
  // 40 / 60 = 666.67. The top is worked out before the cut: 600 + 333.33 / 2 = 766.67 gives 766,
  // while a height already cut to 666 would give 767.
  QTest::newRow("canvas higher") << QSize(4000, 3000) << art << true << QSizeF(60, 40) << QPointF()
                                 << QSize(1000, 750) << QRectF(500, 766, 1000, 666) << QRectF(0, 0, 1000, 750)
                                 << "Higher|xs,ys,w,h=500,766   1000,666|original=4000 x 3000";
  // No room drawn yet: the print width and the picture's aspect, which the
  // room would only scale, give the same placing.
  QTest::newRow("canvas higher, no room drawn")
      << QSize(4000, 3000) << QSize() << true << QSizeF(60, 40) << QPointF() << QSize(1000, 750)
      << QRectF(500, 766, 1000, 666) << QRectF(0, 0, 1000, 750)
      << "Higher|xs,ys,w,h=500,766   1000,666|original=4000 x 3000";
  // The band takes 1000 / 59 = 16.95 pixels off the picture's width, half on either side: 8.47 +
  // 983.05 + 8.47 = 1000. The logged width is a figure of its own, 750 * 45 / 60 = 562.
  QTest::newRow("canvas lower, band, no room drawn")
      << QSize(4000, 3000) << QSize(0, 0) << true << QSizeF(60, 45) << QPointF(2, 0) << QSize(1000, 750)
      << QRectF(500, 725, 1000, 750) << QRectF(8.474576271186441, 0, 983.0508474576271, 750)
      << "Lower|xs,ys,w,h=500,725   562,750|original=4000 x 3000";
  // Along the height the band is 750 / 39 = 19.23 pixels, again split evenly around the 730.77
  // that are drawn.
  QTest::newRow("canvas higher, band")
      << QSize(4000, 3000) << art << true << QSizeF(60, 40) << QPointF(0, 2) << QSize(1000, 750)
      << QRectF(500, 766, 1000, 666) << QRectF(0, 9.615384615384615, 1000, 730.7692307692307)
      << "Higher|xs,ys,w,h=500,766   1000,666|original=4000 x 3000";
  // 60:45 and 4000:3000 are the same ratio, and a tie takes the Lower branch.
  QTest::newRow("canvas equal ratios")
      << QSize(4000, 3000) << art << true << QSizeF(60, 45) << QPointF(2, 0) << QSize(1000, 750)
      << QRectF(500, 725, 1000, 750) << QRectF(8.474576271186441, 0, 983.0508474576271, 750)
      << "Lower|xs,ys,w,h=500,725   562,750|original=4000 x 3000";
  // Here the height stays 750 and the width becomes 750 * 55 / 45 = 916. The target keeps the
  // thumbnail's corner at x = 500, so the spare 84 pixels fall on the right.
  QTest::newRow("canvas lower") << QSize(4000, 3000) << art << true << QSizeF(55, 45) << QPointF()
                                << QSize(1000, 750) << QRectF(500, 725, 916, 750) << QRectF(0, 0, 1000, 750)
                                << "Lower|xs,ys,w,h=500,725   613,750|original=4000 x 3000";
  // The target may outgrow the box: 750 * 65 / 45 = 1083 is taller than 1000, and the top stays at
  // 600.
  QTest::newRow("canvas past the box")
      << QSize(3000, 4000) << QSize(300, 400) << true << QSizeF(45, 65) << QPointF() << QSize(750, 1000)
      << QRectF(625, 600, 750, 1083) << QRectF(0, 0, 750, 1000)
      << "Lower|xs,ys,w,h=625,600   1444,1000|original=3000 x 4000";
}

void TestCertificate::artwork() {
  QFETCH(QSize, preview);
  QFETCH(QSize, art);
  QFETCH(bool, canvas);
  QFETCH(QSizeF, frame);
  QFETCH(QPointF, remainder);
  QFETCH(QSize, thumb);
  QFETCH(QRectF, target);
  QFETCH(QRectF, source);
  QFETCH(QString, fit);
  certificate::ArtInput in;
  in.preview = preview;
  in.artPixelWidth = art.width();
  in.artPixelHeight = art.height();
  in.canvas = canvas;
  in.frameWidth = frame.width();
  in.frameHeight = frame.height();
  in.remainderX = remainder.x();
  in.remainderY = remainder.y();
  const certificate::ArtPlacement p = certificate::placeArtwork(in);
  QCOMPARE(p.thumbnail, thumb);
  QCOMPARE(p.target, target);
  // The source consists of unrounded quotients, so it is compared within 1e-9; the message prints
  // 17 digits, enough to tell neighbouring doubles apart.
  QVERIFY2(qAbs(p.source.x() - source.x()) < 1e-9 && qAbs(p.source.y() - source.y()) < 1e-9 &&
               qAbs(p.source.width() - source.width()) < 1e-9 &&
               qAbs(p.source.height() - source.height()) < 1e-9,
           qPrintable(QStringLiteral("%1 %2 %3 %4")
                          .arg(p.source.x(), 0, 'g', 17)
                          .arg(p.source.y(), 0, 'g', 17)
                          .arg(p.source.width(), 0, 'g', 17)
                          .arg(p.source.height(), 0, 'g', 17)));
  QCOMPARE(p.logLines.join('|'), fit);
}

// Sizes that leave nothing to draw or to divide by must end in NilObjectException, not in an empty
// or infinite rectangle.
void TestCertificate::artworkRefused_data() {
  QTest::addColumn<QSize>("preview");
  QTest::addColumn<QSize>("art");
  QTest::addColumn<QSizeF>("frame");
  QTest::newRow("no preview") << QSize() << QSize(600, 450) << QSizeF(60, 40);
  // 2 * 1000 / 5000 = 0.4 is cut to a height of 0.
  QTest::newRow("side scales to nothing") << QSize(5000, 2) << QSize(600, 450) << QSizeF(60, 40);
  // Without an art width the print width takes its place, and 0.5 counts as 0 too.
  QTest::newRow("no art width, print width below 1") << QSize(400, 300) << QSize(0, 450) << QSizeF(0.5, 40);
  QTest::newRow("zero print height") << QSize(400, 300) << QSize(600, 450) << QSizeF(60, 0);
  QTest::newRow("zero print width") << QSize(400, 300) << QSize(600, 450) << QSizeF(0, 40);
}

void TestCertificate::artworkRefused() {
  QFETCH(QSize, preview);
  QFETCH(QSize, art);
  QFETCH(QSizeF, frame);
  certificate::ArtInput in;
  in.preview = preview;
  in.artPixelWidth = art.width();
  in.artPixelHeight = art.height();
  // The print size matters for a canvas; the plain rows of artwork_data are placed with an unset
  // frame.
  in.canvas = true;
  in.frameWidth = frame.width();
  in.frameHeight = frame.height();
  QVERIFY_THROWS_EXCEPTION(NilObjectException, certificate::placeArtwork(in));
}

// In cm both sides are rounded to whole numbers, so 59,6 becomes 60. In inches the digits stay as
// typed and the decimal sign is swapped for the locale's. A comma and a point are both read as the
// decimal sign.
void TestCertificate::sizeRow_data() {
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");
  QTest::addColumn<bool>("metric");
  QTest::addColumn<QString>("point");
  QTest::addColumn<QString>("text");
  QTest::newRow("metric commas") << "59,6"
                                 << "40,6" << true << "."
                                 << "60 x 41 cm";
  QTest::newRow("metric") << "60.96"
                          << "40.64" << true << "."
                          << "61 x 41 cm";
  QTest::newRow("inch, point") << "23.622"
                               << "15.748" << false << "."
                               << "23.622 x 15.748 inch";
  QTest::newRow("inch, comma locale") << "23.622"
                                      << "15,748" << false << ","
                                      << "23,622 x 15,748 inch";
  // Text that is no number and an empty field count as 0 instead of failing.
  QTest::newRow("letters") << "abc"
                           << "" << true << "."
                           << "0 x 0 cm";
}

void TestCertificate::sizeRow() {
  QFETCH(QString, width);
  QFETCH(QString, height);
  QFETCH(bool, metric);
  QFETCH(QString, point);
  QFETCH(QString, text);
  QCOMPARE(certificate::sizeText(width, height, metric, point.at(0)), text);
}

// The number shown is limited - left + 1. No row comes back unless limited is above 0 and left
// lies between 0 and limited.
void TestCertificate::edition_data() {
  QTest::addColumn<qint64>("limited");
  QTest::addColumn<qint64>("left");
  QTest::addColumn<QString>("text");  // "-": no row
  QTest::newRow("first print") << qint64(100) << qint64(100) << "1 - 100";
  QTest::newRow("third print") << qint64(100) << qint64(98) << "3 - 100";
  QTest::newRow("last print") << qint64(100) << qint64(0) << "101 - 100";
  QTest::newRow("no edition") << qint64(-1) << qint64(-1) << "-";
  QTest::newRow("zero edition") << qint64(0) << qint64(0) << "-";
  QTest::newRow("left unknown") << qint64(100) << qint64(-1) << "-";
  QTest::newRow("more left than made") << qint64(10) << qint64(11) << "-";
}

void TestCertificate::edition() {
  QFETCH(qint64, limited);
  QFETCH(qint64, left);
  QFETCH(QString, text);
  const std::optional<QString> shown = certificate::editionText(limited, left);
  // Presence is compared first, since an optional may be read only while it holds a value.
  QCOMPARE(shown.has_value(), text != QLatin1String("-"));
  if (shown) QCOMPARE(*shown, text);
}

// Two boxes are filled: 900 x 300 in whole pixels on the page, and 150 x 50 in the window's
// preview, where fractions stay. The side that meets its box first decides, so 1000 x 200 is
// scaled by 0.9 to 900 x 180. Small logos are enlarged the same way.
void TestCertificate::logos_data() {
  QTest::addColumn<QSize>("logo");
  QTest::addColumn<QSize>("drawn");
  QTest::addColumn<QSizeF>("preview");
  QTest::newRow("1000x200") << QSize(1000, 200) << QSize(900, 180) << QSizeF(150, 30);
  QTest::newRow("1200x300") << QSize(1200, 300) << QSize(900, 225) << QSizeF(150, 37.5);
  QTest::newRow("400x400") << QSize(400, 400) << QSize(300, 300) << QSizeF(50, 50);
  QTest::newRow("300x900") << QSize(300, 900) << QSize(100, 300) << QSizeF(50.0 / 3.0, 50);
  QTest::newRow("1500x500") << QSize(1500, 500) << QSize(900, 300) << QSizeF(150, 50);
  QTest::newRow("90x30") << QSize(90, 30) << QSize(900, 300) << QSizeF(150, 50);
  // 21 * (300 / 7) comes out a hair below 900 in floating point and is cut to 899.
  QTest::newRow("21x7") << QSize(21, 7) << QSize(899, 300) << QSizeF(21 * (50.0 / 7), 50);
  // The same cut on the other side: 21 * (900 / 84) ends just under 225.
  QTest::newRow("84x21") << QSize(84, 21) << QSize(900, 224) << QSizeF(150, 21 * (150.0 / 84));
  QTest::newRow("100x40") << QSize(100, 40) << QSize(750, 300) << QSizeF(125, 50);
  QTest::newRow("600x100") << QSize(600, 100) << QSize(900, 150) << QSizeF(150, 25);
  // The height scales to 0.09; on the page it is raised to 1 so that something is left to draw,
  // while the preview keeps its 0.015.
  QTest::newRow("very wide") << QSize(10000, 1) << QSize(900, 1) << QSizeF(150, 0.015);
}

void TestCertificate::logos() {
  QFETCH(QSize, logo);
  QFETCH(QSize, drawn);
  QFETCH(QSizeF, preview);
  QCOMPARE(certificate::customerLogoSize(logo.width(), logo.height()), drawn);
  QCOMPARE(certificate::logoPreviewSize(logo.width(), logo.height()), preview);
  // The service logo is drawn 500 wide: 500 * 333 / 1000 = 166.5 is cut to 166.
  QCOMPARE(certificate::serviceLogoHeight(1000, 333), 166);
  QCOMPARE(certificate::serviceLogoHeight(500, 500), 500);
}

// Blanks, slashes and colons become underscores, while a backslash, quotes and characters such as
// * and ? are dropped. A certificate is named by prefix, caption, date and time. A snapshot is
// named by the caption alone and gets .jpg only if the caption has no dot.
void TestCertificate::fileNames_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("date");
  QTest::addColumn<QString>("time");
  QTest::addColumn<QString>("certificate");
  QTest::addColumn<QString>("snapshot");
  QTest::newRow("search card") << "12_345 (Sunset)"
                               << "15/12/2024"
                               << "22:16"
                               << "Tessivo_Print12_345_(Sunset)_15_12_2024_22_16.jpg"
                               << "12_345_(Sunset).jpg";
  QTest::newRow("US date, PM") << "12_345"
                               << "12/15/2024"
                               << "10:16 PM"
                               << "Tessivo_Print12_345_12_15_2024_10_16_PM.jpg"
                               << "12_345.jpg";
  // U+202F is the narrow blank that some locales put before AM and PM; it becomes an underscore
  // like a plain blank.
  QTest::newRow("narrow blank before PM")
      << "1_2"
      << "12/15/24" << QString("10:16\u202FPM") << "Tessivo_Print1_2_12_15_24_10_16_PM.jpg"
      << "1_2.jpg";
  QTest::newRow("dots stay") << "a.b-c"
                             << "15.12.2024"
                             << "22:16"
                             << "Tessivo_Printa.b-c_15.12.2024_22_16.jpg"
                             << "a.b-c";
  QTest::newRow("empty caption") << ""
                                 << "15/12/2024"
                                 << "22:16"
                                 << "Tessivo_Print_15_12_2024_22_16.jpg"
                                 << ".jpg";
  QTest::newRow("no way out of the folder") << "../../etc\\x*?<>|\""
                                            << "1/2/3"
                                            << "4:5"
                                            << "Tessivo_Print.._.._etcx_1_2_3_4_5.jpg"
                                            << ".._.._etcx";
  // A file cannot be called just "..", the parent folder, so the snapshot gets an underscore in
  // front. The certificate's prefix already makes it a name. The empty date and time still leave
  // their two separators.
  QTest::newRow("only dots") << ".."
                             << ""
                             << ""
                             << "Tessivo_Print..__.jpg"
                             << "_..";
  QTest::newRow("letters of any script") << "Élodie 夜"
                                         << "d"
                                         << "t"
                                         << "Tessivo_PrintÉlodie_夜_d_t.jpg"
                                         << "Élodie_夜.jpg";
}

// The limit of 255 counts bytes, not characters, and U+591C takes three in UTF-8. Prefix and
// ending use 13 + 21 of them, which leaves 221 bytes for the title, or 73 such letters.
void TestCertificate::longTitlesFitAFileName_data() {
  QTest::addColumn<QString>("caption");
  // This one just fits: the caption has 9 + 70 * 3 + 1 = 220 bytes, which makes a name of 254.
  QTest::newRow("70 CJK characters") << "1_1003  (" + QString(70, QChar(0x591C)) + ")";
  QTest::newRow("200 CJK characters") << QString(200, QChar(0x591C));
  QTest::newRow("300 ASCII letters") << QString(300, QLatin1Char('a'));
  QTest::newRow("emoji (two units each, no letters)") << QString::fromUtf8("\xF0\x9F\x8C\x85").repeated(100);
  QTest::newRow("mixed widths") << QString::fromUtf8("a\xC3\xA9\xE5\xA4\x9C\xF0\x9F\x8C\x85").repeated(40);
}

// Every certificate gets a name the file system takes: the title is cut on
// a character boundary, the date and time stay.
void TestCertificate::longTitlesFitAFileName() {
  QFETCH(QString, caption);
  const QString date = QStringLiteral("15/12/2024"), time = QStringLiteral("22:16");
  const QString name = certificate::certificateFileName(caption, date, time);
  QVERIFY2(name.toUtf8().size() <= 255, qPrintable(QString::number(name.toUtf8().size())));
  // A title that fits may be short, so only captions that must be cut are held to the lower bound.
  // The cut can waste up to three bytes in front of a wide character, so a full 255 cannot be
  // demanded.
  if (certificate::safeName(caption).toUtf8().size() > 255)
    QVERIFY(name.toUtf8().size() > 240);  // the room is used, not thrown away
  QVERIFY(name.startsWith(QStringLiteral("Tessivo_Print")));
  QVERIFY(name.endsWith(QStringLiteral("_15_12_2024_22_16.jpg")));
  QVERIFY(!name.contains(QChar::ReplacementCharacter));
  // Half of a surrogate pair has no UTF-8 form and would come back as a different character.
  QCOMPARE(QString::fromUtf8(name.toUtf8()), name);  // no half character
  // 13 is the length of Tessivo_Print and 21 that of _15_12_2024_22_16.jpg, so the title as cut
  // remains.
  const QString title = name.mid(13, name.size() - 13 - 21);
  // Cutting may shorten the safe name but must not alter what is left of it.
  QVERIFY(certificate::safeName(caption).startsWith(title));

  const QString snapshot = certificate::snapshotFileName(caption);
  QVERIFY(snapshot.toUtf8().size() <= 255);
  // Every name ends with an empty string, so a caption with a dot would pass untested; the
  // captions above have none.
  QVERIFY(snapshot.endsWith(caption.contains('.') ? QString() : QStringLiteral(".jpg")));
  QCOMPARE(QString::fromUtf8(snapshot.toUtf8()), snapshot);
}

void TestCertificate::fileNames() {
  QFETCH(QString, caption);
  QFETCH(QString, date);
  QFETCH(QString, time);
  // Shares its name with the namespace, as QFETCH needs the column's name. The calls below still
  // compile because a lookup before :: skips variables.
  QFETCH(QString, certificate);
  QFETCH(QString, snapshot);
  QCOMPARE(certificate::certificateFileName(caption, date, time), certificate);
  QCOMPARE(certificate::snapshotFileName(caption), snapshot);
  QVERIFY(!certificate.contains('/') && !snapshot.contains('/'));
}

// The recorder shows where things land, and the log lines passed to the callback show the order of
// the steps.
void TestCertificate::pageSteps() {
  RecordingPainter page;
  QStringList log;
  certificate::draw(page, content(), [&](const QString& l) { log << l; });
  const QList<Op> pictures = page.of("picture");
  // The count comes first, since the indexes below would otherwise run past the end of the list.
  QCOMPARE(pictures.size(), 4);
  // Backdrop over the whole page, from the whole picture.
  QCOMPARE(pictures[0].target, QRectF(0, 0, 3508, 2480));
  QCOMPARE(pictures[0].source, QRectF(0, 0, 700, 500));
  // Artwork: 400 x 300 makes a 1000 x 750 thumbnail at (500, 725).
  QCOMPARE(pictures[1].pictureSize, QSize(1000, 750));
  QCOMPARE(pictures[1].target, QRectF(500, 725, 1000, 750));
  // Service logo 1000 x 333 at (100, 200), 500 x 166.
  QCOMPARE(pictures[2].target, QRectF(100, 200, 500, 166));
  // The service logo is handed over at full size and scaled by its target; the artwork and the
  // customer logo arrive already scaled.
  QCOMPARE(pictures[2].source, QRectF(0, 0, 1000, 333));
  // Customer logo 1200 x 300 drawn 900 x 225 at (2100, 1400).
  QCOMPARE(pictures[3].pictureSize, QSize(900, 225));
  QCOMPARE(pictures[3].target, QRectF(2100, 1400, 900, 225));

  const Op* title = page.text("Certificate of Authenticity");
  QVERIFY(title);
  QCOMPARE(title->size, 150.0);
  // The text is 283.5 wide, so x is 1754 - 283 / 2 = 1612.5, cut to 1612.
  QCOMPARE(title->x, double(certificate::titleX(27 * 10.5)));
  QCOMPARE(title->y, 500.0);
  struct Row {
    const char* text;
    double x, y, wrap;
  };
  // Labels start at x = 1755 and values at 2100, in rows 100 apart from y = 650 down, with the
  // signature 200 below the edition. The artwork title and the pay-off alone have a wrap width.
  const Row rows[] = {{"Title", 1755, 650, 0},
                      {"Sunset( Job: 4711 )", 2100, 650, 850},
                      {"Artist", 1755, 750, 0},
                      {"Ann", 2100, 750, 0},
                      {"Print Date", 1755, 850, 0},
                      {".......................................", 2100, 850, 0},
                      {"Print Size", 1755, 950, 0},
                      {"60 x 40 cm", 2100, 950, 0},
                      {"Paper Type", 1755, 1050, 0},
                      {"Fine Art Paper", 2100, 1050, 0},
                      {"Print Method", 1755, 1150, 0},
                      {"Certified Tessivo Print", 2100, 1150, 0},
                      {"Printed by", 1755, 1250, 0},
                      {"Shop", 2100, 1250, 0},
                      {"Limited Edition", 1755, 1350, 0},
                      {"3 - 100", 2100, 1350, 0},
                      {"Signature/Stamp", 1755, 1550, 0},
                      {"One.\nTwo.\nThree ", 650, 1950, 2000}};
  for (const Row& r : rows) {
    const Op* op = page.text(QString::fromUtf8(r.text));
    QVERIFY2(op, r.text);
    QCOMPARE(op->x, r.x);
    QCOMPARE(op->y, r.y);
    QCOMPARE(op->wrap, r.wrap);
    if (op->y != 500) QCOMPARE(op->size, 40.0);
  }
  // Black is set once, for the pay-off, after everything else.
  const QList<Op> colours = page.of("colour");
  QCOMPARE(colours.size(), 1);
  QCOMPARE(colours[0].text, QStringLiteral("#000000"));
  QCOMPARE(page.ops.last().text, QStringLiteral("One.\nTwo.\nThree "));
  // The steps in their order.
  auto at = [&](const char* line) { return log.indexOf(QString::fromLatin1(line)); };
  // indexOf gives -1 for a line that was not logged, so this first line is checked by itself; a
  // missing right-hand line makes its comparison fail.
  QVERIFY(at("Backdrop drawn") >= 0);
  QVERIFY(at("Backdrop drawn") < at("Setting Title.."));
  QVERIFY(at("Creating thumbnail...") < at("Thumb created"));
  QVERIFY(at("Thumb drawn") < at("Drawing details:"));
  QVERIFY(at("Signature") < at("PVX Logo"));
  QVERIFY(at("PVX Logo") < log.indexOf("pvx title:Sunset"));
  QVERIFY(at("Show limited edition details (if applicable)") < at("Draw customer logo"));
  QVERIFY(at("begin...") < at("Show payoff"));
}

void TestCertificate::pageWithoutEditionOrLogo() {
  certificate::Content c = content();
  c.limitedEdition = -1;
  c.customerLogo = QImage();
  c.proof = true;
  c.texts.title = "Proof Print (not for resale)";
  RecordingPainter page;
  QStringList log;
  certificate::draw(page, c, [&](const QString& l) { log << l; });
  QVERIFY(!page.text("Limited Edition"));
  // Without the edition row the signature moves up by 100, from 1550.
  QCOMPARE(page.text("Signature/Stamp")->y, 1450.0);
  // A proof has its title at 120 where a certificate has 150.
  QCOMPARE(page.text("Proof Print (not for resale)")->size, 120.0);
  QCOMPARE(page.of("picture").size(), 3);
  // No line such as begin... may come between the two, so the logo's own steps were skipped. If
  // both lines were missing, -1 would be compared with 0 and fail.
  QCOMPARE(log.indexOf("Show payoff"), log.indexOf("Draw customer logo") + 1);
}

// lastLine is the last thing logged before the exception and tells how far the page got. A missing
// backdrop is noticed before the first log line.
void TestCertificate::missingPicturesFail_data() {
  QTest::addColumn<QString>("missing");
  QTest::addColumn<QString>("lastLine");
  QTest::newRow("backdrop") << "backdrop"
                            << "";
  QTest::newRow("preview") << "preview"
                           << "Creating thumbnail...";
  QTest::newRow("service logo") << "logo"
                                << "PVX Logo";
}

void TestCertificate::missingPicturesFail() {
  QFETCH(QString, missing);
  QFETCH(QString, lastLine);
  certificate::Content c = content();
  if (missing == "backdrop") c.backdrop = QImage();
  if (missing == "preview") c.preview = QImage();
  if (missing == "logo") c.serviceLogo = QImage();
  RecordingPainter page;
  QStringList log;
  // The callback fills log while draw runs, so the lines up to the exception are still there
  // afterwards.
  QVERIFY_THROWS_EXCEPTION(NilObjectException,
                           certificate::draw(page, c, [&](const QString& l) { log << l; }));
  QCOMPARE(log.isEmpty() ? QString() : log.last(), lastLine);
}

void TestCertificate::realJpeg() {
  certificate::PagePainter page;
  // A null callback is accepted: the page is drawn without logging.
  certificate::draw(page, content(), nullptr);
  const QImage drawn = page.finish();
  QCOMPARE(drawn.size(), QSize(3508, 2480));
  QTemporaryDir dir;
  const QString path = dir.filePath("Tessivo_Print1_2.jpg");
  QVERIFY(ImageFiles::writeJpeg(drawn, path, certificate::kJpegQuality).ok());
  const ImageFiles::ReadResult back = ImageFiles::read(path);
  QVERIFY(back.ok());
  QCOMPARE(back.format, ImageFiles::Format::Jpeg);
  QCOMPARE(back.image.size(), QSize(3508, 2480));
  // The artwork's colour in the middle of its thumbnail, white backdrop at the corner.
  const QColor art = back.image.pixelColor(1000, 1100);
  // (1000, 1100) is the middle of the 1000 x 750 artwork at (500, 725). JPEG is lossy, so red and
  // green may each be off by up to 11.
  QVERIFY2(qAbs(art.red() - QColor(Qt::darkCyan).red()) < 12 &&
               qAbs(art.green() - QColor(Qt::darkCyan).green()) < 12,
           qPrintable(art.name()));
  QVERIFY(back.image.pixelColor(5, 5).lightness() > 240);
  // Text was drawn: the title row holds dark pixels.
  int dark = 0;
  // Samples every second pixel of a row 30 above the title's y of 500. More than 20 dark ones out
  // of 750 show that letters are there without depending on the shapes of a font.
  for (int x = 1000; x < 2500; x += 2)
    if (back.image.pixelColor(x, 470).lightness() < 128) ++dark;
  QVERIFY2(dark > 20, qPrintable(QString::number(dark)));
}

// Drawing text needs fonts, which a bare QCoreApplication does not provide.
TESSIVO_TEST_MAIN(TestCertificate, QApplication)
#include "tst_certificate.moc"
