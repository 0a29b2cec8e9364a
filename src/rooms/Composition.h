#pragma once
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

#include "platform/LogFn.h"

class QPainter;

// The artwork on the room photo at true scale. All geometry is in photo
// pixels, so the same numbers serve the view-sized picture (scaled down)
// and the full-size one for export, order and certificate.
namespace roomcomposition {

// The canvas on which a stored room width keeps its meaning: the width in
// the file name is the real width that 984 pixels of this canvas span.
constexpr int kDesignCanvasWidth = 984;
constexpr int kDesignCanvasHeight = 577;

// The photo's drawn width on the design canvas: fitted by height when it is
// proportionally taller than the canvas (whole pixels, as the view records
// it), but for portrait and square photos taken straight from the canvas
// height.
double designDrawnWidth(const QSize& photo);
// Design-canvas pixels per drawn photo width, times 2.54 in the inch view.
double scf(const QSize& photo, bool metric);
// The photo's real width in centimetres for a stored room width.
double photoRealWidthCm(const QSize& photo, qint64 roomWidthCm);

struct Input {
  QSize photo;             // the room photo's pixel size
  QSize art;               // the artwork picture's pixel size
  qint64 roomWidthCm = 0;  // the stored room width
  double printWidth = 0;   // the print fields, in cm or inches by metric
  double printHeight = 0;
  bool metric = true;
  bool canvas = false;
  double remainderX = 0;  // canvas rounding of width and height
  double remainderY = 0;
  qint64 xoff = 0;  // artwork centre in photo pixels; xoff 0: not placed
  qint64 yoff = 0;
  // For the log only: the width at which the view last drew the picture
  // and the view's own width.
  qint64 previewWidth = 0;
  qint64 canvasWidth = 0;
};

struct Layout {
  bool ok = false;
  QString problem;  // why not, when !ok
  QSize photo;
  double scf = 0;
  qint64 picFrameWidth = 0;
  qint64 artPixelWidth = 0;
  qint64 artPixelHeight = 0;
  qint64 xoff = 0;  // after the first placement
  qint64 yoff = 0;
  qint64 x0 = 0;  // artwork rectangle's top-left corner
  qint64 y0 = 0;
  bool higher = false;  // canvas: the frame is wider than the image
  QRectF shadowTarget;
  QRectF artTarget;
  QRectF artSource;  // the part of the artwork picture drawn
};

// The layout of one composition. A zero or negative size, width or print
// field, or an artwork too small to draw, gives !ok with the reason and
// nothing else: the caller keeps what it had.
Layout layout(const Input& in, const LogFn& log);

// The part of a picture drawn from source into target that falls within
// bounds: the clipped target and the matching part of the source. Empty
// when nothing of it is within bounds.
struct Visible {
  QRectF target;
  QRectF source;
};
Visible visiblePart(const QRectF& target, const QRectF& source, const QRectF& bounds);

// Draws room, shadow and artwork for a layout, every rectangle multiplied by
// scale (1 for the full-size picture). room is drawn into the whole scaled
// photo rectangle; art's part artSource into the scaled artwork rectangle.
// Only what falls on the photo is drawn, so a print far larger than the
// room costs no more than one that fits.
void paint(QPainter& g, const QImage& room, const QImage& art, const QRectF& artSource, const QImage& shadow,
           const Layout& l, double scale);

// The room photo scaled to a view-sized picture's size, as the composition
// draws it. It takes a tenth of a second for a 24-megapixel photo, so a new
// photo's copy may be made aside and handed to the composer.
QImage viewRoom(const QImage& room, const QSize& out);

// Makes pictures from layouts, keeping the room photo and the visible parts
// of artwork and shadow scaled for the last view size so that a drag step
// only copies and blits. Nothing it makes is larger than the picture.
class Composer {
 public:
  // The composed picture of the given size (the photo's own size or a
  // view-sized one of the same proportions).
  QImage compose(const QImage& room, const QImage& art, const QImage& shadow, const Layout& l,
                 const QSize& out);
  void clear();
  // Takes room's copy made by viewRoom (aside), used while room and size match.
  void keepRoom(const QImage& room, const QImage& scaled);

 private:
  qint64 m_roomKey = 0;
  QImage m_room;
  // A visible part of a picture, scaled to the size it is drawn at.
  struct Piece {
    qint64 key = 0;
    QRectF source;
    QImage image;
    const QImage& of(const QImage& picture, const QRectF& part, const QSize& size);
  };
  Piece m_art;
  Piece m_shadow;
};

}  // namespace roomcomposition
