/*
 * Sizes a print against a room photo and draws photo, shadow and artwork in that order. layout()
 * turns the measurements into rectangles in photo pixels or refuses with a reason, so its ok flag
 * must be tested before the rectangles are used. Composer::compose() then scales them to the
 * output: at the photo's own size it goes through paint(), at other sizes it draws from copies
 * kept between calls. Both ways clip with visiblePart(), and the kept copies are matched by QImage
 * cache key and size.
 */
#include "rooms/Composition.h"

#include <QPainter>
#include <cmath>

namespace roomcomposition {
namespace {
// NaN and infinity fail here as well as zero and negative values, so one test covers a print field
// before it is divided by.
bool positive(double v) {
  return std::isfinite(v) && v > 0;
}
QString num(double v) {
  return QString::number(v, 'g', 6);
}
// Far beyond any print, and far within a 64-bit integer.
constexpr double kMaxPrintWidth = 1e15;
}  // namespace

// A 3000 x 2000 photo has ratio 1.5, below the canvas's 1.705, so it gives trunc(1.5 * 577) = 865.
// A 2000 x 3000 one gives about 384.67, with the fraction kept. The photo's height must not be 0.
double designDrawnWidth(const QSize& photo) {
  const double pw = photo.width(), ph = photo.height();
  if (ph < pw) {
    const double cw = kDesignCanvasWidth, ch = kDesignCanvasHeight;
    if (cw / ch > pw / ph) return std::trunc(pw / ph * ch);  // fitted by height
    return cw;
  }
  return pw / ph * kDesignCanvasHeight;
}

// For a 3000 x 2000 photo this is 984 / 865, about 1.138, or about 2.889 when print sizes are in
// inches.
double scf(const QSize& photo, bool metric) {
  const double s = kDesignCanvasWidth / designDrawnWidth(photo);
  return metric ? s : s * 2.54;
}

// A stored width of 300 with a 3000 x 2000 photo gives 300 * 865 / 984, about 263.7 cm, because
// the photo does not fill the canvas width.
double photoRealWidthCm(const QSize& photo, qint64 roomWidthCm) {
  return double(roomWidthCm) * designDrawnWidth(photo) / kDesignCanvasWidth;
}

Layout layout(const Input& in, const LogFn& log) {
  Layout l;
  l.photo = in.photo;
  // Fields worked out before the refusal stay in the returned layout; only ok and problem mean
  // anything then.
  auto refuse = [&](const QString& why) {
    l.ok = false;
    l.problem = why;
    logLine(log, QStringLiteral("CreateRoom kept the picture: ") + why);
    return l;
  };
  if (in.photo.isEmpty()) return refuse(QStringLiteral("no room photo"));
  if (in.art.isEmpty()) return refuse(QStringLiteral("no artwork picture"));
  if (in.roomWidthCm <= 0) return refuse(QStringLiteral("room width is 0"));
  if (!positive(in.printWidth)) return refuse(QStringLiteral("print width is not above 0"));

  const double pw = in.photo.width(), ph = in.photo.height();
  const double iw = in.art.width(), ih = in.art.height();
  const double perCm = pw / double(in.roomWidthCm);

  const double scaleFactor = in.previewWidth > 0 ? pw / double(in.previewWidth) : 0.0;
  logLine(log, QStringLiteral("actualPreviewWidth=%1").arg(in.previewWidth));
  logLine(log, QStringLiteral("scaleFactor=") + num(scaleFactor) +
                   QStringLiteral("  (WallArtPic.Width/actualPreviewWidth)"));
  // Whole units of the print width, as a 64-bit number only when one holds it.
  if (!(in.printWidth < kMaxPrintWidth)) return refuse(QStringLiteral("print width out of range"));
  // The fraction is dropped: 50.8 is drawn as 50, and 0.5 becomes 0 and is refused below.
  l.picFrameWidth = qint64(std::trunc(in.printWidth));
  logLine(log, QStringLiteral("picFrameWidth=%1").arg(l.picFrameWidth));
  if (l.picFrameWidth <= 0) return refuse(QStringLiteral("print width is below 1"));
  l.scf = scf(in.photo, in.metric);
  // With a 3000 x 2000 photo, a 300 cm room and a 60 cm print, perCm is 10 and w is 10 * 60 * 984
  // / 865, about 682.5, cut to 682 pixels.
  const double w = perCm * double(l.picFrameWidth) * l.scf;
  // The height follows the artwork's own proportions, not printHeight, and is cut to whole print
  // units first: a 1200 x 600 picture at width 60 gives 30.
  const double hu = std::trunc(ih / iw * double(l.picFrameWidth));
  const double h = hu * perCm * l.scf;
  // Written as a negated "less than" so that NaN is refused too. It must come before the casts,
  // since converting a double that does not fit a 64-bit integer is undefined.
  if (!(w < 1e9 && h < 1e9)) return refuse(QStringLiteral("artwork size out of range"));
  l.artPixelWidth = qint64(std::trunc(w));
  l.artPixelHeight = qint64(std::trunc(h));
  logLine(log, QStringLiteral("scf=") + num(l.scf));
  logLine(log, QStringLiteral("CanvasRoom.width=%1").arg(in.canvasWidth));
  logLine(log, QStringLiteral("RoomActualWidth=%1").arg(in.roomWidthCm));
  logLine(log, QStringLiteral("ArtPixel Dimensions: %1 x %2").arg(l.artPixelWidth).arg(l.artPixelHeight));
  logLine(log, QStringLiteral("W=(Roompic.Width/RoomActualWidth)*picFrameWidth*scf"));
  if (l.artPixelWidth < 1 || l.artPixelHeight < 1) return refuse(QStringLiteral("artwork below one pixel"));

  l.xoff = in.xoff;
  l.yoff = in.yoff;
  // xoff alone decides: when it is 0, a yoff that was set is replaced as well. A 3000 x 2000 photo
  // gets the centre (1500, 666).
  if (l.xoff == 0) {
    l.xoff = qint64(std::trunc(pw * 0.5));
    l.yoff = qint64(std::trunc(ph / 3));
  }
  logLine(log, QStringLiteral("RoomXoff=%1").arg(l.xoff));
  // The offsets are the artwork's centre, so half its size is taken off. The corner may be
  // negative when the print reaches past the photo; drawing clips it.
  l.x0 = qint64(std::trunc(double(l.xoff) - double(l.artPixelWidth) * 0.5));
  l.y0 = qint64(std::trunc(double(l.yoff) - double(l.artPixelHeight) * 0.5));

  double faceW = double(l.artPixelWidth), faceH = double(l.artPixelHeight);
  l.artSource = QRectF(0, 0, iw, ih);
  if (in.canvas) {
    if (!positive(in.printHeight)) return refuse(QStringLiteral("print height is not above 0"));
    const double r = in.printWidth / in.printHeight;
    double mx = 0, my = 0;
    // Only one axis loses a strip: the height when the print is proportionally wider than the
    // picture, otherwise the width.
    l.higher = r > iw / ih;
    if (l.higher) {
      logLine(log, QStringLiteral("Higher"));
      // With remainderY 2, printHeight 40 and 400 pixels of height, my is 2 / 40 * 400 * 0.5 = 10,
      // leaving a face 390 pixels high.
      my = in.remainderY / in.printHeight * double(l.artPixelHeight) * 0.5;
    } else {
      logLine(log, QStringLiteral("Lower"));
      mx = in.remainderX / in.printWidth * double(l.artPixelWidth) * 0.5;
    }
    logLine(log, QStringLiteral("original=%1 x %2").arg(in.art.width()).arg(in.art.height()));
    faceW -= mx;
    faceH -= my;
    // The face sizes are divisors in the next step, so a remainder that uses up the whole face has
    // to be refused first.
    if (!positive(faceW) || !positive(faceH) || !std::isfinite(mx) || !std::isfinite(my))
      return refuse(QStringLiteral("canvas face is empty"));
    // Converts the strip to artwork pixels and crops half of it from each side: for a picture 780
    // high with faceH 390 and my 10, cy is 20, so rows 10 to 770 are drawn.
    const double cx = iw / faceW * mx, cy = ih / faceH * my;
    l.artSource = QRectF(cx * 0.5, cy * 0.5, iw - cx, ih - cy);
    if (l.artSource.isEmpty()) return refuse(QStringLiteral("canvas face is empty"));
  }
  // The shadow shares the artwork's top-left corner and is 5% wider and 10% taller, so it shows
  // only at the right and below.
  l.shadowTarget = QRectF(double(l.x0), double(l.y0), faceW * 1.05, faceH * 1.1);
  l.artTarget = QRectF(double(l.x0), double(l.y0), faceW, faceH);
  l.ok = true;
  return l;
}

namespace {
QRectF scaled(const QRectF& r, double s) {
  return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s);
}
}  // namespace

// The source is cut in the same proportion as the target. A target from x -100, 400 wide, with a
// source 800 wide and bounds starting at 0, keeps 300 target pixels and takes the source from x
// 200, 600 wide.
Visible visiblePart(const QRectF& target, const QRectF& source, const QRectF& bounds) {
  if (target.isEmpty() || source.isEmpty()) return {};
  const QRectF t = target.intersected(bounds);
  if (t.isEmpty()) return {};
  const double sx = source.width() / target.width(), sy = source.height() / target.height();
  return {t, QRectF(source.x() + (t.x() - target.x()) * sx, source.y() + (t.y() - target.y()) * sy,
                    t.width() * sx, t.height() * sy)};
}

void paint(QPainter& g, const QImage& room, const QImage& art, const QRectF& artSource, const QImage& shadow,
           const Layout& l, double scale) {
  g.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QRectF whole(0, 0, l.photo.width() * scale, l.photo.height() * scale);
  // An exact match in whole pixels is copied without resampling; a fractional or different size
  // goes through the smooth scaling.
  if (room.size() == whole.size().toSize() && whole.size() == QSizeF(whole.size().toSize()))
    g.drawImage(QPointF(0, 0), room);
  else
    g.drawImage(whole, room);
  if (!shadow.isNull()) {
    const Visible s = visiblePart(scaled(l.shadowTarget, scale), QRectF(shadow.rect()), whole);
    if (!s.target.isEmpty()) g.drawImage(s.target, shadow, s.source);
  }
  const Visible a = visiblePart(scaled(l.artTarget, scale), artSource, whole);
  if (!a.target.isEmpty()) g.drawImage(a.target, art, a.source);
}

// Renders again only when the picture, the part or the size differs from last time. The reference
// is to the member image, so it holds only until the next call on this piece or until clear().
const QImage& Composer::Piece::of(const QImage& picture, const QRectF& part, const QSize& size) {
  if (key == picture.cacheKey() && source == part && image.size() == size) return image;
  image = QImage(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), picture, part);
  p.end();
  key = picture.cacheKey();
  source = part;
  return image;
}

QImage Composer::compose(const QImage& room, const QImage& art, const QImage& shadow, const Layout& l,
                         const QSize& out) {
  // An accepted layout has a photo that is not empty, which the division for scale below relies
  // on.
  if (!l.ok || out.isEmpty() || room.isNull() || art.isNull()) return {};
  // The pixels start uninitialised; the room, drawn first over the whole area, is what fills them.
  QImage picture(out, QImage::Format_RGB32);
  if (picture.isNull()) return {};
  const double scale = double(out.width()) / double(l.photo.width());
  QPainter g(&picture);
  if (out == l.photo) {  // full size: nothing worth keeping
    paint(g, room, art, l.artSource, shadow, l, 1.0);
    return picture;
  }
  g.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // The cache key changes when the room image is replaced or altered, so a stale copy is not
  // drawn. A copy given by keepRoom() passes this test if its size is right.
  if (m_roomKey != room.cacheKey() || m_room.size() != out) {
    m_room = viewRoom(room, out);
    m_roomKey = room.cacheKey();
  }
  g.drawImage(QPointF(0, 0), m_room);
  // Only the parts on the picture are scaled, once, to their drawn size.
  const QRectF bounds(QPointF(0, 0), QSizeF(out));
  auto draw = [&](Piece& piece, const QImage& from, const QRectF& target, const QRectF& source) {
    const Visible v = visiblePart(target, source, bounds);
    if (v.target.isEmpty()) return;
    // Rounding could give 0 for a sliver, and an image of no size cannot be painted on, so each
    // side is at least 1 pixel.
    const QSize size = v.target.size().toSize().expandedTo(QSize(1, 1)).boundedTo(out);
    g.drawImage(v.target, piece.of(from, v.source, size));
  };
  if (!shadow.isNull()) draw(m_shadow, shadow, scaled(l.shadowTarget, scale), QRectF(shadow.rect()));
  draw(m_art, art, scaled(l.artTarget, scale), l.artSource);
  return picture;
}

// The aspect ratio is ignored so that the result has exactly the size asked for, which compose()
// compares with.
QImage viewRoom(const QImage& room, const QSize& out) {
  return room.scaled(out, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_RGB32);
}

// A null image leaves the present copy alone. The size is not checked here; compose() rescales if
// it does not fit.
void Composer::keepRoom(const QImage& room, const QImage& scaled) {
  if (room.isNull() || scaled.isNull()) return;
  m_room = scaled;
  m_roomKey = room.cacheKey();
}

void Composer::clear() {
  *this = Composer();
}

}  // namespace roomcomposition
