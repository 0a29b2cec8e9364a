/*
 * Computes positions, sizes, label texts and file names for a printed certificate; it draws
 * nothing, writes no file and keeps no state between calls. Artwork is fitted to a thumbnail
 * first, and the target and source rectangles are then derived from that thumbnail, so both depend
 * on its rounded size. Missing pictures, logos or print sizes mostly raise NilObjectException,
 * while an unusable edition or preview logo yields an empty result instead. File names are cleaned
 * before they are shortened, so the byte count applies to the text that is really used.
 */
#include "orders/CertificateLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/Exceptions.h"
#include "platform/NumberText.h"
#include "printing/PrintFields.h"

namespace certificate {

namespace {
// Drops the fraction toward zero, so 749.9 gives 749. The value must be finite and fit 64 bits, or
// the conversion is undefined.
qint64 trunc64(double v) {
  return qint64(std::trunc(v));
}
bool positive(double v) {
  return std::isfinite(v) && v > 0;
}
}  // namespace

// Centres the title on x = 1754: a measured width of 1001 starts at 1253.
int titleX(double measuredWidth) {
  const qint64 w = trunc64(measuredWidth);
  return int(trunc64(1754 - double(w) * 0.5));
}

// Scales the longer side to 1000 and centres the other in a 1000 by 1000 box whose corner is at
// (500, 600). A 4000 x 3000 preview becomes 1000 x 750 at (500, 725).
ArtPlacement placeArtwork(const ArtInput& in) {
  const qint64 W = in.preview.width(), H = in.preview.height();
  if (W <= 0 || H <= 0) throw NilObjectException("no artwork picture");
  const qint64 longer = W >= H ? W : H;
  const double f = 1000.0 / double(longer);
  const qint64 TW = trunc64(double(W) * f), TH = trunc64(double(H) * f);
  // A 3000 x 2 picture ends up here, because its height truncates to 0.
  if (TW <= 0 || TH <= 0) throw NilObjectException("artwork picture too narrow for a thumbnail");

  ArtPlacement p;
  p.thumbnail = QSize(int(TW), int(TH));
  qint64 X = TW >= TH ? 500 : trunc64(double(1000 - TW) * 0.5 + 500);
  qint64 Y = TH >= TW ? 600 : trunc64(double(1000 - TH) * 0.5 + 600);

  if (!in.canvas) {
    p.target = QRectF(double(X), double(Y), double(TW), double(TH));
    p.source = QRectF(0, 0, double(TW), double(TH));
    return p;
  }

  // The artwork's size in the room picture, at the thumbnail's scale; a copy,
  // the room view keeps its own. With no room drawn yet, the size the room
  // would give up to its scale: the whole print width, the height by the
  // picture's aspect.
  qint64 artWidth = in.artPixelWidth, artHeight = in.artPixelHeight;
  // The upper bound keeps the conversion to an integer in range; a larger width leaves the size
  // unset and the check below throws.
  if ((artWidth <= 0 || artHeight <= 0) && positive(in.frameWidth) && in.frameWidth < 1e9) {
    artWidth = trunc64(in.frameWidth);
    artHeight = trunc64(double(H) / double(W) * double(artWidth));
  }
  if (artWidth <= 0 || artHeight <= 0) throw NilObjectException("no artwork size in the room");
  // Brings the room size to a width of 1000, so 400 x 300 becomes 1000 x 750.
  const double g = 1000.0 / double(artWidth);
  const qint64 AW = trunc64(double(artWidth) * g);
  const qint64 AH = trunc64(double(artHeight) * g);
  const double FW = in.frameWidth, FH = in.frameHeight;
  if (!positive(FW) || !positive(FH)) throw NilObjectException("no print size");

  const double A = FW / FH;
  const double R = double(W) / double(H);
  qint64 w = 0, h = 0;
  double cutX = 0, cutY = 0;
  if (A > R) {
    p.logLines << QStringLiteral("Higher");
    w = TW;
    h = trunc64(double(TW) / A);
    // Moves the top down by half the height the print lacks. A square picture with a 200 x 100
    // print has AW = AH = 1000 and A = 2, so Y goes from 600 to 850.
    Y = trunc64(double(Y) + (double(AH) - double(AW) / A) * 0.5);
    // With that print and a remainderY of 20, cutY is 20 / 100 * 1000 * 0.5 = 100.
    cutY = (in.remainderY / FH) * double(AH) * 0.5;
  } else {
    p.logLines << QStringLiteral("Lower");
    w = trunc64(double(TH) / A);
    h = TH;
    cutX = double(AW) * (in.remainderX / FW) * 0.5;
  }
  p.logLines << QStringLiteral("xs,ys,w,h=%1,%2   %3,%4").arg(X).arg(Y).arg(w).arg(h);
  p.logLines << QStringLiteral("original=%1 x %2").arg(W).arg(H);

  qint64 DW = 0, DH = 0;
  if (h < w) {
    DW = TW;
    DH = trunc64(double(TW) * (FH / FW));
  } else {
    DH = TH;
    DW = trunc64(double(TH) * (FW / FH));
  }
  // Converts the cut to thumbnail pixels, measured against what is left after it: a cutY of 100
  // gives 1000 / 900 * 100, about 111. The source rectangle loses half of that at each edge.
  const double KX = (double(TW) / (double(AW) - cutX)) * cutX;
  const double KY = (double(TH) / (double(AH) - cutY)) * cutY;
  // A cut as large as AW or AH divides by zero or turns negative; the finite test catches the
  // division by zero, and the size tests keep the source rectangle from becoming empty.
  if (!std::isfinite(KX) || !std::isfinite(KY) || KX >= double(TW) || KY >= double(TH))
    throw NilObjectException("canvas band larger than the picture");
  p.target = QRectF(double(X), double(Y), double(DW), double(DH));
  p.source = QRectF(KX * 0.5, KY * 0.5, double(TW) - KX, double(TH) - KY);
  return p;
}

// The decimal point matters only for inches, since the metric pattern has no fraction.
QString sizeText(const QString& widthText, const QString& heightText, bool metric, QChar decimalPoint) {
  const double width = printfields::number(widthText);
  const double height = printfields::number(heightText);
  if (metric) {
    const QString pattern = QStringLiteral("##0");
    return NumberText::Format(width, pattern) + QStringLiteral(" x ") + NumberText::Format(height, pattern) +
           QStringLiteral(" cm");
  }
  const QString pattern = QStringLiteral("##0.000");
  auto shown = [&](double v) {
    return NumberText::Format(v, pattern).replace(QLatin1Char('.'), decimalPoint);
  };
  return shown(width) + QStringLiteral(" x ") + shown(height) + QStringLiteral(" inch");
}

// Gives the range of numbers still open: an edition of 100 with a limit of 40 reads "61 - 100". No
// text results without an edition or with a limit outside it.
std::optional<QString> editionText(qint64 limitedEdition, qint64 printLimit) {
  if (limitedEdition <= 0 || printLimit < 0 || printLimit > limitedEdition) return std::nullopt;
  return QString::number(limitedEdition - printLimit + 1) + QStringLiteral(" - ") +
         QString::number(limitedEdition);
}

int serviceLogoHeight(int width, int height) {
  if (width <= 0 || height <= 0) throw NilObjectException("no service logo");
  return int(trunc64(double(height) / double(width) * 500));
}

// Fits the logo into 900 x 300, enlarging small ones too: 1200 x 300 becomes 900 x 225. The
// comparison is done in 64 bits so that tripling the height cannot overflow.
QSize customerLogoSize(int width, int height) {
  if (width <= 0 || height <= 0) throw NilObjectException("no customer logo");
  qint64 w = 0, h = 0;
  if (qint64(3) * height < width) {
    w = 900;
    h = trunc64(double(height) * (900.0 / double(width)));
  } else {
    h = 300;
    w = trunc64(double(width) * (300.0 / double(height)));
  }
  // A very flat logo such as 4000 x 1 would truncate to height 0, hence the minimum of 1.
  return QSize(int(qMax<qint64>(1, w)), int(qMax<qint64>(1, h)));
}

// Same proportions test as customerLogoSize, for a 150 x 50 box and without rounding.
QSizeF logoPreviewSize(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const double s = qint64(3) * height < width ? 150.0 / double(width) : 50.0 / double(height);
  return QSizeF(double(width) * s, double(height) * s);
}

// Separators become underscores and other unlisted characters vanish, so "A/B: C?" gives "A_B__C".
// Letters of any script stay, provided they fit one UTF-16 unit.
QString safeName(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char(',') || c == QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char(':') ||
        c.isSpace())
      out += QLatin1Char('_');
    else if (c.isLetterOrNumber() || QStringLiteral("._()-").contains(c))
      out += c;
  }
  return out;
}

// Returns the longest beginning that fits in maxBytes of UTF-8; "né" cut to 2 bytes is "n", as the
// accented letter needs two.
QString cutToBytes(const QString& text, int maxBytes) {
  int bytes = 0;
  qsizetype end = 0;
  while (end < text.size()) {
    // A character outside the basic plane is two units: kept or cut whole.
    const qsizetype units = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    const int size = int(text.mid(end, units).toUtf8().size());
    if (bytes + size > maxBytes) break;
    bytes += size;
    end += units;
  }
  return text.left(end);
}

// Date and time go through safeName as well, because short forms often hold slashes and colons.
QString certificateFileName(const QString& caption, const QString& shortDate, const QString& shortTime) {
  const QString prefix = QStringLiteral("Tessivo_Print");
  const QString suffix =
      safeName(QLatin1Char('_') + shortDate + QLatin1Char('_') + shortTime) + QStringLiteral(".jpg");
  // The title gives way so that the whole name fits the file system.
  const int room = kMaxFileNameBytes - int((prefix + suffix).toUtf8().size());
  return prefix + cutToBytes(safeName(caption), std::max(0, room)) + suffix;
}

QString snapshotFileName(const QString& caption) {
  QString name = safeName(caption);
  if (!name.contains(QLatin1Char('.'))) {
    // The 4 bytes held back are for ".jpg".
    name = cutToBytes(name, kMaxFileNameBytes - 4) + QStringLiteral(".jpg");
  } else if (name.toUtf8().size() > kMaxFileNameBytes) {
    // Keep the caption's own ending (its extension) and shorten what is before it.
    const QString ending = name.mid(name.lastIndexOf(QLatin1Char('.')));
    // Capping the ending leaves room for the name even when a long text follows the last dot.
    const QString ends = cutToBytes(ending, 16);
    name = cutToBytes(name.left(name.size() - ending.size()), kMaxFileNameBytes - int(ends.toUtf8().size())) +
           ends;
  }
  // Only dots would name this folder or its parent.
  if (name.count(QLatin1Char('.')) == name.size()) name.prepend(QLatin1Char('_'));
  return name;
}

}  // namespace certificate
