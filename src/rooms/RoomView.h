#pragma once
#include <QPoint>
#include <QSize>

class QImage;
class QPainter;

// The room view: the composed picture fitted into the canvas and centred
// across it, the calibration markers over it, and dragging the artwork.
namespace roomview {

struct Fit {
  int width = 0;
  int height = 0;
  bool byHeight = false;  // the picture is proportionally taller than the canvas
};

// The largest undistorted size within the canvas; equal proportions fit by
// width. Empty when either size is empty.
Fit fitInto(const QSize& canvas, const QSize& picture);
// Where the drawn picture starts so that it stands centred across the canvas.
int centredLeft(int canvasWidth, int drawnWidth);

// Paints the picture at (left, 0) in the fitted size, then the markers of
// the calibration mode: mode 1 one marker at p1; mode 2 a horizontal line
// from p1 to (x2, p1.y) with a marker at each end. Points are in picture
// coordinates (the canvas's less left).
void paint(QPainter& g, const QImage& picture, const Fit& fit, int left, qint64 mode, const QPoint& p1,
           qint64 x2);

// Moving the artwork on the wall. The centre (photo pixels) is worked out
// from where the move is anchored: the pointer position (view pixels) and
// the centre then. Converting the whole travel since the anchor once, rather
// than each step's, loses no fraction of a pixel, so the artwork stays under
// the pointer whatever the photo's scale and the size of the steps.
struct Offset {
  qint64 x = 0;
  qint64 y = 0;
};
struct DragAnchor {
  QPoint pointer;
  Offset offset;
};
struct DragStep {
  Offset offset;
  DragAnchor anchor;  // for the next step; moved on where an edge held the artwork
};
// The centre for the pointer at `pointer`, `now` being the centre the last
// step left, at photoPerView photo pixels per view pixel. Moving right or
// down stops where the artwork's edge meets the photo's (an artwork already
// beyond stays); the centre never goes below 1, since 0 means "not placed".
// Where an edge holds the artwork, the anchor moves to that point, so that
// the artwork follows the pointer back at once.
DragStep dragTo(const DragAnchor& anchor, const Offset& now, const QPoint& pointer, double photoPerView,
                const QSize& photo, qint64 artPixelWidth, qint64 artPixelHeight);

}  // namespace roomview
