// Draws every picture that ships in resources/: the interface pictures, the
// starter room photographs and the certificate backdrop. Run it with the
// resources folder as argument (QT_QPA_PLATFORM=offscreen works) and commit
// what it writes.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/ImageFiles.h"

namespace {

// The output folder is set once by main before the first picture is drawn, and save puts it in
// front of every name. Each drawing function ends in save, directly or through densities, so the
// pictures do not depend on one another or on the order of the calls in main.
QString g_out;
// Counted by save and read at the end of main, so one failed write does not stop the remaining
// pictures but still changes the exit status.
int g_failures = 0;

// JPEG for ".jpg" names, PNG for every other name.
void save(const QImage& image, const QString& name) {
  const QString path = g_out + QLatin1Char('/') + name;
  // Names may carry a subfolder, as the room pictures do with Rooms/, so the parent of the full
  // path is created and not just g_out.
  QDir().mkpath(QFileInfo(path).absolutePath());
  const bool jpeg = name.endsWith(QLatin1String(".jpg"));
  const ImageFiles::WriteResult r =
      jpeg ? ImageFiles::writeJpeg(image, path, 90) : ImageFiles::writePng(image, path);
  if (!r.ok()) {
    // The name is passed through %s and never used as the format itself, because the room file
    // names contain a percent sign.
    std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(r.reason));
    ++g_failures;
    return;
  }
  std::printf("%s %dx%d\n", qPrintable(name), image.width(), image.height());
}

QImage canvas(int w, int h, bool transparent) {
  // QImage leaves the pixels of a new image uninitialised, so the fill below is needed even when
  // the result should be fully transparent.
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(transparent ? QColor(Qt::transparent) : QColor(Qt::white));
  return image;
}

// A picture drawn in design units, written at 1x and at each higher density.
void densities(const QString& name, int w, int h, int count, const std::function<void(QPainter&)>& draw) {
  // The pixel size grows with s while the drawing code keeps its own units: a 20 x 20 picture with
  // count 2 is written at 20 x 20 and at 40 x 40.
  for (int s = 1; s <= count; ++s) {
    QImage image = canvas(w * s, h * s, true);
    {
      // The inner block destroys the painter before save reads the image, so painting has ended by
      // then.
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      p.setRenderHint(QPainter::TextAntialiasing);
      // Scaling the painter instead of enlarging a finished bitmap redraws shapes and text at the
      // higher resolution, so they stay sharp.
      p.scale(s, s);
      draw(p);
    }
    // The 1x file has the plain name and the others get a suffix such as @2x, the naming Qt itself
    // uses for high-density variants.
    save(image, s == 1 ? name + QStringLiteral(".png") : name + QStringLiteral("@%1x.png").arg(s));
  }
}

QFont font(const QString& family, qreal pixels, int weight = QFont::Normal) {
  QFont f(family);
  // Qt accepts only pixel sizes above zero, so a size that rounds down to 0 is raised to 1.
  f.setPixelSize(qMax(1, int(std::lround(pixels))));
  f.setWeight(QFont::Weight(weight));
  // Without hinting, glyph shapes and spacing are not snapped to the pixel grid, so text keeps the
  // same proportions at each density.
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

// The woven mark: a 3 x 3 mosaic of tiles in warm and cool tones.
void drawMark(QPainter& p, const QRectF& box) {
  // QColor built from a plain RGB number ignores the alpha byte, so these six-digit values are
  // opaque. The same holds for the other hexadecimal colours below.
  static const QColor tiles[9] = {QColor(0xE0A526), QColor(0xC8553D), QColor(0x2F7F86),
                                  QColor(0x2F7F86), QColor(0xE0A526), QColor(0xC8553D),
                                  QColor(0xC8553D), QColor(0x2F7F86), QColor(0xE0A526)};
  // Three tiles and two gaps fill the width exactly: a box 100 wide gives gaps of 6 and tiles of
  // 29.33. The height of the box is never read, so callers should pass a square.
  const qreal gap = box.width() * 0.06;
  const qreal tile = (box.width() - 2 * gap) / 3.0;
  p.save();
  p.setPen(Qt::NoPen);
  for (int i = 0; i < 9; ++i) {
    // The index runs row by row, with i % 3 as column and i / 3 as row: tile 5 lands in the last
    // column of the middle row.
    const QRectF r(box.left() + (i % 3) * (tile + gap), box.top() + (i / 3) * (tile + gap), tile, tile);
    p.setBrush(tiles[i]);
    p.drawRoundedRect(r, tile * 0.18, tile * 0.18);
  }
  p.restore();
}

// ---------------------------------------------------------------- interface

void splash() {
  densities("Popup_image", 600, 400, 2, [](QPainter& p) {
    QLinearGradient bg(0, 0, 600, 400);
    bg.setColorAt(0, QColor(0x22283A));
    bg.setColorAt(1, QColor(0x0B0D13));
    p.fillRect(QRectF(0, 0, 600, 400), bg);
    QRadialGradient glow(QPointF(150, 90), 320);
    glow.setColorAt(0, QColor(47, 127, 134, 90));
    glow.setColorAt(1, QColor(47, 127, 134, 0));
    p.fillRect(QRectF(0, 0, 600, 400), glow);

    drawMark(p, QRectF(120, 92, 78, 78));
    p.setPen(QColor(0xF4F1EA));
    p.setFont(font("URW Gothic", 72, QFont::DemiBold));
    p.drawText(QPointF(214, 160), QStringLiteral("Tessivo"));
    p.setPen(QColor(0xA9B0BF));
    p.setFont(font("DejaVu Sans", 15));
    p.drawText(QPointF(217, 186), QStringLiteral("Fine art prints, made to order"));

    // The start-up writes its progress in black around (230, 220): a light band.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xECE8DF));
    // The corner radius is half the height of 30, which turns the ends of the band into half
    // circles.
    p.drawRoundedRect(QRectF(150, 200, 300, 30), 15, 15);

    p.setPen(QColor(0x5D6475));
    p.setFont(font("DejaVu Sans", 11));
    p.drawText(QRectF(0, 350, 600, 30), Qt::AlignHCenter, QStringLiteral("tessivo"));
  });
  // The mask has the same design size and densities as Popup_image, so the two match pixel for
  // pixel. It is opaque throughout: white inside the rounded outline, black in the corners. A
  // change of size must be made in both.
  densities("Popup_mask", 600, 400, 2, [](QPainter& p) {
    p.fillRect(QRectF(0, 0, 600, 400), Qt::black);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0, 0, 600, 400), 24, 24);
  });
}

void serviceLogo() {
  densities("VevUroze", 500, 150, 2, [](QPainter& p) {
    // A mark 112 high with its top at 19 leaves 19 units above and below in the 150 high picture.
    drawMark(p, QRectF(8, 19, 112, 112));
    p.setPen(QColor(0x2B2B2E));
    p.setFont(font("URW Gothic", 92, QFont::DemiBold));
    p.drawText(QPointF(140, 104), QStringLiteral("Tessivo"));
    p.setPen(QColor(0x7A6A4F));
    p.setFont(font("DejaVu Sans", 19));
    p.drawText(QPointF(144, 136), QStringLiteral("FINE ART PRINTS"));
  });
}

void shadowPicture() {
  // Drawn from the artwork's top-left corner at 1.05 x its width and 1.1 x
  // its height, before the artwork: only the right and bottom edges show.
  const int w = 210, h = 220;
  // The core is the area of full strength; around it the alpha fades with distance. It sits inside
  // a 210 x 220 image, which corresponds to an artwork of 200 x 200 under the two factors above.
  const QRectF core(8, 12, 198, 204);
  const qreal sigma = 4.0, strength = 0.55;
  // Straight alpha in 32 bits per pixel is what qRgba produces and what the QRgb cast on the scan
  // lines relies on. No fill is needed because the loops write every pixel.
  QImage image(w, h, QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const qreal cx = x + 0.5, cy = y + 0.5;
      // The distance to the core along one axis, measured from the pixel centre. Inside the core
      // both differences are negative and the outer qMax makes it 0.
      const qreal dx = qMax(0.0, qMax(core.left() - cx, cx - core.right()));
      const qreal dy = qMax(0.0, qMax(core.top() - cy, cy - core.bottom()));
      const qreal d2 = dx * dx + dy * dy;
      // A Gaussian falloff. Inside the core d2 is 0 and the alpha is 255 * 0.55, rounded to 140; a
      // pixel 3.5 to the right of the core gets 140.25 * exp(-12.25 / 32), rounded to 96.
      const int a = int(std::lround(255 * strength * std::exp(-d2 / (2 * sigma * sigma))));
      line[x] = qRgba(0, 0, 0, a);
    }
  }
  save(image, "shadow.png");
}

void star() {
  densities("Star", 20, 20, 2, [](QPainter& p) {
    QPainterPath path;
    // The centre lies below the middle because a five-pointed star reaches higher than it hangs
    // down: the top point is at 1.4 and the two lowest at about 18.0, which leaves similar margins
    // in a height of 20.
    const QPointF c(10, 10.6);
    // Ten corners, 36 degrees apart, alternate between the outer radius 9.2 and the inner 3.9. The
    // angle starts at -90 degrees, which points up because y grows downwards, so corner 0 is at
    // (10, 1.4).
    for (int i = 0; i < 10; ++i) {
      const qreal r = i % 2 ? 3.9 : 9.2;
      const qreal a = -M_PI / 2 + i * M_PI / 5;
      const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
      // The first corner has to be a moveTo, otherwise the outline would start with a line from
      // the origin.
      i ? path.lineTo(pt) : path.moveTo(pt);
    }
    path.closeSubpath();
    QLinearGradient gold(0, 1, 0, 19);
    gold.setColorAt(0, QColor(0xFFE07A));
    gold.setColorAt(1, QColor(0xE89A12));
    p.setBrush(gold);
    p.setPen(QPen(QColor(0x9A5F00), 0.8));
    p.drawPath(path);
  });
}

void trashcan() {
  densities("Trashcan", 25, 20, 3, [](QPainter& p) {
    const QColor ink(0xD8D8D8);
    p.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(7, 4.8), QPointF(18, 4.8));           // lid
    p.drawRoundedRect(QRectF(10.5, 2.4, 4, 2.4), 0.8, 0.8);  // handle
    QPainterPath body;
    body.moveTo(8.2, 6.6);
    body.lineTo(16.8, 6.6);
    body.lineTo(15.9, 17.6);
    body.lineTo(9.1, 17.6);
    body.closeSubpath();
    p.drawPath(body);
    p.setPen(QPen(ink, 1.0, Qt::SolidLine, Qt::RoundCap));
    for (const qreal x : {10.6, 12.5, 14.4})
      p.drawLine(QPointF(x, 8.8), QPointF(x + (x - 12.5) * 0.08, 15.6));
  });
}

// ---------------------------------------------------------------- rooms

struct Room {
  const char* name;
  // Used twice: roomPicture derives the drawing scale from it, and rooms writes it into the file
  // name, so the name always states the width the furniture was drawn for.
  int widthCm;  // the real width of the photographed wall
  QColor wall;
  QColor floor;
  // Called by roomPicture after wall and floor are painted. It receives the scale, so furniture
  // can be sized in centimetres, and the y where wall and floor meet.
  std::function<void(QPainter&, qreal pxPerCm, qreal floorY)> furnish;
};

constexpr int kRoomW = 1600, kRoomH = 1067;

// Fakes a flat elliptical shadow by drawing a circle as wide as r with a radial fade and squashing
// it vertically to the height of r. The width must not be zero, since it divides the scale.
void softShadow(QPainter& p, const QRectF& r) {
  QRadialGradient g(r.center(), r.width() / 2);
  g.setColorAt(0, QColor(0, 0, 0, 70));
  g.setColorAt(1, QColor(0, 0, 0, 0));
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  // Moving the centre to the origin, scaling and moving back keeps the shadow in place; scaling
  // alone would shift it towards the top of the picture.
  p.translate(r.center());
  p.scale(1.0, r.height() / r.width());
  p.translate(-r.center());
  p.drawEllipse(QRectF(r.left(), r.center().y() - r.width() / 2, r.width(), r.width()));
  p.restore();
}

QImage roomPicture(const Room& room) {
  QImage image = canvas(kRoomW, kRoomH, false);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // The scale ties drawn sizes to the real wall: 420 cm gives about 3.8 pixels per centimetre and
  // 250 cm gives 6.4, so the same furniture looks larger in a narrower room.
  const qreal s = qreal(kRoomW) / room.widthCm;  // pixels per centimetre on the wall
  const qreal floorY = kRoomH - 150;

  // Wall, lit from the upper left.
  QLinearGradient wall(0, 0, 0, floorY);
  wall.setColorAt(0, room.wall.lighter(106));
  wall.setColorAt(1, room.wall.darker(108));
  p.fillRect(QRectF(0, 0, kRoomW, floorY), wall);
  QRadialGradient light(QPointF(kRoomW * 0.25, floorY * 0.2), kRoomW * 0.8);
  light.setColorAt(0, QColor(255, 250, 235, 60));
  light.setColorAt(1, QColor(255, 250, 235, 0));
  p.fillRect(QRectF(0, 0, kRoomW, floorY), light);
  QLinearGradient corner(0, 0, kRoomW, 0);
  corner.setColorAt(0.0, QColor(0, 0, 0, 0));
  // The repeated transparent stop keeps the first 85 percent of the width, up to x 1360,
  // unchanged; only the strip to its right darkens.
  corner.setColorAt(0.85, QColor(0, 0, 0, 0));
  corner.setColorAt(1.0, QColor(0, 0, 0, 40));
  p.fillRect(QRectF(0, 0, kRoomW, floorY), corner);

  // Floor with boards running towards the viewer.
  QLinearGradient floor(0, floorY, 0, kRoomH);
  floor.setColorAt(0, room.floor.darker(115));
  floor.setColorAt(1, room.floor.lighter(108));
  p.fillRect(QRectF(0, floorY, kRoomW, kRoomH - floorY), floor);
  p.setPen(QPen(room.floor.darker(130), 1.2));
  const QPointF vanish(kRoomW / 2.0, floorY - 900);
  // Boards meet the wall every 60 pixels. With i from -14 to 14 they start at x -40 to 1640, just
  // past both picture edges, so the whole floor is covered.
  for (int i = -14; i <= 14; ++i) {
    const qreal xTop = kRoomW / 2.0 + i * 60;
    // Extends each line from the vanishing point to the bottom edge. With floorY 917 the point is
    // at y 17, so t is 1050 / 900, about 1.17, and a board starting 60 from the middle ends 70
    // from it.
    const qreal t = (kRoomH - vanish.y()) / (floorY - vanish.y());
    p.drawLine(QPointF(xTop, floorY), QPointF(vanish.x() + (xTop - vanish.x()) * t, kRoomH));
  }
  // Skirting board, 10 cm.
  p.fillRect(QRectF(0, floorY - 10 * s, kRoomW, 10 * s), room.wall.lighter(125));
  p.fillRect(QRectF(0, floorY - 1, kRoomW, 3), QColor(0, 0, 0, 50));

  room.furnish(p, s, floorY);
  return image;
}

void sofa(QPainter& p, qreal s, qreal floorY, qreal centreX, const QColor& fabric) {
  // Sizes are centimetres times s, while the offset below floorY is in pixels. It places the feet
  // on the floor in front of the wall; pieces with a larger offset appear nearer to the viewer.
  const qreal w = 220 * s, h = 85 * s, x = centreX - w / 2, base = floorY + 40;
  softShadow(p, QRectF(x - 20, base - 25, w + 40, 50));
  p.setPen(Qt::NoPen);
  p.setBrush(fabric.darker(115));
  p.drawRoundedRect(QRectF(x, base - h, w, h * 0.62), 14, 14);  // back
  p.setBrush(fabric);
  p.drawRoundedRect(QRectF(x + 6, base - h * 0.52, w - 12, h * 0.34), 10, 10);  // seat
  p.setBrush(fabric.darker(108));
  p.drawRoundedRect(QRectF(x - 10, base - h * 0.66, 24 * s, h * 0.6), 12, 12);  // arms
  // Mirrors the left arm: its right edge is 10 pixels outside the body, so the 24 cm width is
  // subtracted from there.
  p.drawRoundedRect(QRectF(x + w + 10 - 24 * s, base - h * 0.66, 24 * s, h * 0.6), 12, 12);
  p.setBrush(QColor(0x3B2F25));
  for (const qreal lx : {x + 18 * s, x + w - 22 * s})
    p.drawRect(QRectF(lx, base - h * 0.18, 4 * s, h * 0.18));
  p.setBrush(fabric.lighter(120));
  p.drawRoundedRect(QRectF(x + 30 * s, base - h * 0.82, 40 * s, 30 * s), 12, 12);  // cushions
  p.drawRoundedRect(QRectF(x + w - 70 * s, base - h * 0.82, 40 * s, 30 * s), 12, 12);
}

void plant(QPainter& p, qreal s, qreal floorY, qreal centreX, qreal heightCm) {
  const qreal potW = 38 * s, potH = 42 * s, base = floorY + 30;
  softShadow(p, QRectF(centreX - potW, base - 14, potW * 2, 28));
  p.setPen(Qt::NoPen);
  QColor leaf(0x3F6B3A);
  // Fourteen leaves fan out evenly around the vertical, up to about 63 degrees to each side. They
  // are drawn before the pot, which then covers their lower ends.
  for (int i = 0; i < 14; ++i) {
    const qreal a = -M_PI / 2 + (i - 6.5) * 0.17;
    // Leaves shorten towards the sides, from nearly full length in the middle to about 42 percent
    // at the edge. The 40 taken off roughly accounts for the pot, so heightCm is about the total
    // height and must be above 40.
    const qreal len = (heightCm - 40) * s * (0.65 + 0.35 * std::cos((i - 6.5) * 0.35));
    const QPointF tip(centreX + std::cos(a) * len * 0.55, base - potH - len * std::abs(std::sin(a)));
    p.save();
    // The ellipse is centred halfway between pot rim and tip and turned along that line. The
    // transform is saved and restored per leaf, since the rotations would otherwise add up.
    p.translate((QPointF(centreX, base - potH) + tip) / 2);
    // atan2 returns radians and rotate expects degrees.
    p.rotate(std::atan2(tip.y() - (base - potH), tip.x() - centreX) * 180 / M_PI);
    p.setBrush(i % 2 ? leaf : leaf.lighter(118));
    p.drawEllipse(QPointF(0, 0), len / 2, 9 * s);
    p.restore();
  }
  QLinearGradient pot(centreX - potW / 2, 0, centreX + potW / 2, 0);
  pot.setColorAt(0, QColor(0xC9BFAF));
  pot.setColorAt(1, QColor(0x8E8474));
  p.setBrush(pot);
  QPainterPath body;
  body.moveTo(centreX - potW / 2, base - potH);
  body.lineTo(centreX + potW / 2, base - potH);
  body.lineTo(centreX + potW * 0.38, base);
  body.lineTo(centreX - potW * 0.38, base);
  body.closeSubpath();
  p.drawPath(body);
}

void floorLamp(QPainter& p, qreal s, qreal floorY, qreal x) {
  const qreal base = floorY + 20;
  softShadow(p, QRectF(x - 30 * s, base - 10, 60 * s, 20));
  p.setPen(QPen(QColor(0x2D2D2D), 2.2 * s));
  p.drawLine(QPointF(x, base), QPointF(x, base - 150 * s));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2D2D2D));
  p.drawEllipse(QPointF(x, base), 14 * s, 3 * s);
  QRadialGradient glow(QPointF(x, base - 150 * s), 90 * s);
  glow.setColorAt(0, QColor(255, 236, 190, 110));
  glow.setColorAt(1, QColor(255, 236, 190, 0));
  p.setBrush(glow);
  p.drawEllipse(QPointF(x, base - 150 * s), 90 * s, 90 * s);
  // The shade is drawn after the pole and the glow, so it covers the top of the pole and stays
  // opaque in front of the light.
  QPainterPath shade;
  shade.moveTo(x - 14 * s, base - 175 * s);
  shade.lineTo(x + 14 * s, base - 175 * s);
  shade.lineTo(x + 22 * s, base - 145 * s);
  shade.lineTo(x - 22 * s, base - 145 * s);
  shade.closeSubpath();
  p.setBrush(QColor(0xF1E7D0));
  p.drawPath(shade);
}

void table(QPainter& p, qreal s, qreal floorY, qreal centreX, qreal wCm, qreal hCm, const QColor& wood) {
  // The base offset of 16 is repeated in rooms, where the vase is placed on this table; change
  // both together.
  const qreal w = wCm * s, h = hCm * s, x = centreX - w / 2, base = floorY + 16;
  softShadow(p, QRectF(x - 10, base - 12, w + 20, 24));
  p.setPen(Qt::NoPen);
  p.setBrush(wood);
  p.drawRect(QRectF(x, base - h, w, 4 * s));
  p.setBrush(wood.darker(120));
  // Both legs are 4 cm wide and set in by 3 cm, hence the 7 on the right. They start below the 4
  // cm top, so hCm is the full height including it.
  for (const qreal lx : {x + 3 * s, x + w - 7 * s})
    p.drawRect(QRectF(lx, base - h + 4 * s, 4 * s, h - 4 * s));
}

void bed(QPainter& p, qreal s, qreal floorY, qreal centreX) {
  const qreal w = 170 * s, base = floorY + 50;
  softShadow(p, QRectF(centreX - w / 2 - 30, base - 30, w + 60, 60));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x6E5B4A));
  // The parts are painted from back to front: headboard, mattress, cover, pillows, base. The order
  // matters because each later part overlaps an earlier one.
  p.drawRoundedRect(QRectF(centreX - w / 2 - 6 * s, base - 115 * s, w + 12 * s, 80 * s), 10,
                    10);  // headboard
  p.setBrush(QColor(0xF2EFE9));
  p.drawRoundedRect(QRectF(centreX - w / 2, base - 50 * s, w, 40 * s), 8, 8);  // mattress
  p.setBrush(QColor(0x8FA3B5));
  p.drawRoundedRect(QRectF(centreX - w / 2, base - 36 * s, w, 30 * s), 8, 8);  // cover
  p.setBrush(QColor(0xFBFAF7));
  p.drawRoundedRect(QRectF(centreX - w / 2 + 12 * s, base - 66 * s, 65 * s, 22 * s), 10, 10);  // pillows
  // 77 is the 12 cm inset plus the 65 cm pillow width, which mirrors the left pillow.
  p.drawRoundedRect(QRectF(centreX + w / 2 - 77 * s, base - 66 * s, 65 * s, 22 * s), 10, 10);
  p.setBrush(QColor(0x4A3C30));
  p.drawRect(QRectF(centreX - w / 2, base - 8 * s, w, 8 * s));
}

void nightstand(QPainter& p, qreal s, qreal floorY, qreal centreX) {
  const qreal w = 45 * s, h = 55 * s, base = floorY + 30;
  softShadow(p, QRectF(centreX - w / 2 - 8, base - 8, w + 16, 16));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x6E5B4A));
  p.drawRect(QRectF(centreX - w / 2, base - h, w, h));
  p.setPen(QPen(QColor(0x4A3C30), 1.5));
  p.drawLine(QPointF(centreX - w / 2, base - h / 2), QPointF(centreX + w / 2, base - h / 2));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xEDE3CC));
  p.drawRect(QRectF(centreX - 3 * s, base - h - 30 * s, 6 * s, 30 * s));
  // The lamp shade spans 25 to 47 cm above the top, so it hides the upper 5 cm of the 30 cm stem.
  p.drawEllipse(QPointF(centreX, base - h - 36 * s), 14 * s, 11 * s);
}

void chair(QPainter& p, qreal s, qreal floorY, qreal centreX) {
  const qreal base = floorY + 60;
  softShadow(p, QRectF(centreX - 35 * s, base - 10, 70 * s, 20));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2E3440));
  p.drawRoundedRect(QRectF(centreX - 24 * s, base - 95 * s, 48 * s, 45 * s), 8, 8);  // back
  p.drawRoundedRect(QRectF(centreX - 26 * s, base - 50 * s, 52 * s, 9 * s), 4, 4);   // seat
  p.drawRect(QRectF(centreX - 2 * s, base - 41 * s, 4 * s, 35 * s));
  p.drawRoundedRect(QRectF(centreX - 28 * s, base - 7 * s, 56 * s, 4 * s), 2, 2);
}

// Unlike the other pieces this one stands on a surface, so it takes the y of that surface instead
// of floorY.
void vase(QPainter& p, qreal s, qreal topY, qreal centreX) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2F7F86));
  p.drawEllipse(QRectF(centreX - 9 * s, topY - 28 * s, 18 * s, 28 * s));
  p.setPen(QPen(QColor(0x4C6B3C), 1.6 * s));
  // Five stems spread up to 16 cm sideways. The middle one reaches 67 cm above the surface and the
  // outer two 55, which gives a rounded top.
  for (int i = -2; i <= 2; ++i)
    p.drawLine(QPointF(centreX, topY - 24 * s),
               QPointF(centreX + i * 8 * s, topY - (55 + 6 * (2 - std::abs(i))) * s));
}

void rooms() {
  const Room list[] = {
      {"Living room", 420, QColor(0xD9D2C5), QColor(0xA47B55),
       [](QPainter& p, qreal s, qreal floorY) {
         floorLamp(p, s, floorY, 180);
         sofa(p, s, floorY, 800, QColor(0x5E6B73));
         plant(p, s, floorY, 1390, 150);
       }},
      {"Bedroom", 360, QColor(0xC9D3D6), QColor(0xB89472),
       [](QPainter& p, qreal s, qreal floorY) {
         // Horizontal positions are pixels in the 1600 wide picture, with 800 as the middle, and
         // distances between pieces are scaled centimetres. At 125 cm the nightstand begins 102.5
         // cm from the middle, clear of the headboard, which ends at 91.
         nightstand(p, s, floorY, 800 - 125 * s);
         nightstand(p, s, floorY, 800 + 125 * s);
         bed(p, s, floorY, 800);
       }},
      {"Study", 300, QColor(0xE4DED3), QColor(0x8C6A4E),
       [](QPainter& p, qreal s, qreal floorY) {
         table(p, s, floorY, 820, 140, 75, QColor(0x3B3B3B));
         // The chair comes after the table because it stands in front of it.
         chair(p, s, floorY, 820);
         plant(p, s, floorY, 1340, 110);
       }},
      {"Hallway", 250, QColor(0xB7C4B2), QColor(0x9C8468),
       [](QPainter& p, qreal s, qreal floorY) {
         table(p, s, floorY, 800, 110, 80, QColor(0x6B4E37));
         // Floor offset 16 and height 80 repeat the table's own numbers, so the vase rests on the
         // table top, 30 cm left of the middle.
         vase(p, s, floorY + 16 - 80 * s, 800 - 30 * s);
       }},
  };
  // In the pattern the percent sign before %2 is literal, and the width is padded to three digits.
  // The first room becomes Rooms/Living room*%420.jpg; a width of 90 would be written as 090.
  for (const Room& room : list)
    save(roomPicture(room), QStringLiteral("Rooms/%1*%%2.jpg")
                                .arg(QString::fromUtf8(room.name))
                                .arg(room.widthCm, 3, 10, QLatin1Char('0')));
}

// ---------------------------------------------------------------- certificate

void certificateBackdrop() {
  // A4 landscape at 300 pixels per inch; stretched over the whole page.
  const int w = 3508, h = 2480;
  QImage image = canvas(w, h, false);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient paper(0, 0, 0, h);
  paper.setColorAt(0, QColor(0xFBF8F1));
  paper.setColorAt(1, QColor(0xF2EDE1));
  p.fillRect(QRectF(0, 0, w, h), paper);
  const QColor bronze(0x8C7A5B);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(bronze, 10));
  p.drawRect(QRectF(60, 60, w - 120, h - 120));
  p.setPen(QPen(bronze, 3));
  p.drawRect(QRectF(88, 88, w - 176, h - 176));
  // The marks are centred on the corners of the inner frame and drawn after it, so they cover the
  // places where its lines meet.
  for (const QPointF c : {QPointF(88, 88), QPointF(w - 88, 88), QPointF(88, h - 88), QPointF(w - 88, h - 88)})
    drawMark(p, QRectF(c.x() - 22, c.y() - 22, 44, 44));
  // A rule under the title, which stands centred on the baseline y 500.
  p.setPen(QPen(bronze, 3));
  // The rule is 1200 long and centred on x 1754, half the page width.
  p.drawLine(QPointF(1154, 570), QPointF(2354, 570));
  // The painter lives in the same scope as the image, so it is ended explicitly before save reads
  // the pixels.
  p.end();
  // The program reads the backdrop under this name, as PNG.
  save(image, "resource.xct");
}

}  // namespace

int main(int argc, char** argv) {
  // Fonts and text drawing need a QGuiApplication, so it must exist before the first picture is
  // drawn.
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  g_out = args.size() > 1 ? args.at(1) : QStringLiteral("resources");
  // mkpath also succeeds when the folder already exists, so repeated runs write into the same
  // place.
  if (!QDir().mkpath(g_out)) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(g_out));
    return 1;
  }
  splash();
  serviceLogo();
  shadowPicture();
  star();
  trashcan();
  rooms();
  certificateBackdrop();
  // The count is reduced to 0 or 1 because an exit status can wrap: on common systems 256 failures
  // would otherwise read as success.
  return g_failures ? 1 : 0;
}
