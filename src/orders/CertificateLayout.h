#pragma once
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

// The numbers of the certificate page (3508 x 2480, A4 landscape at 300
// pixels per inch) and the names of the files the order leaves behind.
// Reals are doubles and every real-to-whole conversion truncates.
namespace certificate {

constexpr int kPageWidth = 3508;
constexpr int kPageHeight = 2480;
// Certificates and snapshots are written at this JPEG quality.
constexpr int kJpegQuality = 85;

// The title's left end for a measured text width: centred on x 1754.
int titleX(double measuredWidth);

// Where the artwork's thumbnail goes, inside the 1000 x 1000 box at (500, 600).
struct ArtInput {
  QSize preview;             // the artwork's picture
  qint64 artPixelWidth = 0;  // the artwork in the room picture
  qint64 artPixelHeight = 0;
  bool canvas = false;
  double frameWidth = 0, frameHeight = 0;  // print size fields (any unit)
  double remainderX = 0, remainderY = 0;   // canvas rounding, same unit
};
struct ArtPlacement {
  QSize thumbnail;       // the preview scaled so its longer side is (about) 1000
  QRectF target;         // on the page
  QRectF source;         // in the thumbnail
  QStringList logLines;  // "Higher"/"Lower" and the numbers, canvas only
};
// Throws NilObjectException when there is nothing sensible to draw: no
// preview, a side that scales to nothing, or (canvas) a print or art size
// that is not positive.
ArtPlacement placeArtwork(const ArtInput& in);

// The size row: "60 x 40 cm", or "23.622 x 15.748 inch" with the locale's
// decimal separator. A comma in either field is a decimal point.
QString sizeText(const QString& widthText, const QString& heightText, bool metric, QChar decimalPoint);

// The edition row's value, "3 - 100": only for an edition of at least one
// print that still counts this one (0 <= prints left <= edition size).
std::optional<QString> editionText(qint64 limitedEdition, qint64 printLimit);

// The service logo's drawn height at a width of 500.
int serviceLogoHeight(int width, int height);
// The customer logo fitted to the 900 x 300 box (both sides at least 1).
QSize customerLogoSize(int width, int height);
// The logo preview's drawn size on the Preferences page (a 150 x 50 box).
QSizeF logoPreviewSize(int width, int height);

// A name made safe for one entry of the certificates folder: ",", "/", ":"
// and blanks of any kind become "_"; anything but letters, digits and "._()-" is dropped.
QString safeName(const QString& text);
// The longest file name (in UTF-8 bytes) that common file systems take.
constexpr int kMaxFileNameBytes = 255;
// The text's first characters that fit in maxBytes bytes of UTF-8; never
// half a character.
QString cutToBytes(const QString& text, int maxBytes);
// "Tessivo_Print" + caption_date_time (made safe) + ".jpg", at most
// kMaxFileNameBytes bytes: a long caption (a title in CJK characters takes
// three bytes each) is cut, the date and time always stay.
QString certificateFileName(const QString& caption, const QString& shortDate, const QString& shortTime);
// The Wall Art snapshot: the caption made safe, ".jpg" added when it holds
// no "."; never "." or ".."; at most kMaxFileNameBytes bytes.
QString snapshotFileName(const QString& caption);

}  // namespace certificate
