/*
 * Fits the composed picture into the view, paints it with the calibration markers, and turns
 * pointer movement into a new artwork centre. fitInto() and centredLeft() give the size and left
 * edge that paint() needs. dragTo() keeps nothing itself: the caller passes back the offset and
 * anchor of each step for the next.
 */
#include "rooms/RoomView.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace roomview {

// An 800 x 600 canvas and a 3000 x 2000 picture give 800 x 533. A very narrow picture can be cut
// to a side of 0, which paint() skips.
Fit fitInto(const QSize& canvas, const QSize& picture) {
  Fit f;
  if (canvas.isEmpty() || picture.isEmpty()) return f;
  const double cw = canvas.width(), ch = canvas.height();
  const double pw = picture.width(), ph = picture.height();
  if (cw / ch > pw / ph) {
    f.byHeight = true;
    f.height = canvas.height();
    f.width = int(std::trunc(pw / ph * ch));
  } else {
    f.width = canvas.width();
    f.height = int(std::trunc(ph / pw * cw));
  }
  return f;
}

int centredLeft(int canvasWidth, int drawnWidth) {
  return std::max(0, (canvasWidth - drawnWidth) / 2);
}

namespace {
void marker(QPainter& g, const QPointF& at) {
  g.setPen(QPen(Qt::black, 1));
  g.setBrush(Qt::NoBrush);
  g.drawEllipse(QRectF(at.x() - 5, at.y() - 5, 10, 10));
}
void dot(QPainter& g, const QPointF& at) {
  g.setPen(Qt::NoPen);
  g.setBrush(Qt::white);
  g.drawEllipse(QRectF(at.x() - 2, at.y() - 2, 4, 4));
}
}  // namespace

void paint(QPainter& g, const QImage& picture, const Fit& fit, int left, qint64 mode, const QPoint& p1,
           qint64 x2) {
  if (picture.isNull() || fit.width <= 0 || fit.height <= 0) return;
  g.save();
  g.setRenderHint(QPainter::SmoothPixmapTransform, true);
  const QRect target(left, 0, fit.width, fit.height);
  if (picture.size() == target.size())
    g.drawImage(target.topLeft(), picture);
  else
    g.drawImage(target, picture);
  // From here on the origin is the picture's left edge, so marker points need no offset; restore()
  // undoes it for the caller.
  g.translate(left, 0);
  const QPointF a(p1.x(), p1.y());
  if (mode == 1) {
    marker(g, a);
    dot(g, a);
  } else if (mode == 2) {
    const QPointF b(double(x2), p1.y());
    g.setPen(QPen(Qt::black, 1));
    g.drawLine(a, b);
    marker(g, a);
    marker(g, b);
    dot(g, a);
    dot(g, b);
  }
  g.restore();
}

DragStep dragTo(const DragAnchor& anchor, const Offset& now, const QPoint& pointer, double photoPerView,
                const QSize& photo, qint64 artPixelWidth, qint64 artPixelHeight) {
  DragStep step{now, anchor};
  if (!std::isfinite(photoPerView) || photoPerView <= 0) return step;
  // One axis: the new centre, and whether an edge held it.
  auto axis = [photoPerView](qint64 from, int travel, qint64 current, double size, qint64 art, qint64& out) {
    const qint64 target = from + qint64(std::llround(double(travel) * photoPerView));
    // The furthest centre before the artwork passes the photo's edge: 3000 wide with artwork of
    // 682 gives 2659.
    const qint64 bound = qint64(std::trunc(size - double(art) * 0.5));
    // Stops only movement further out. An artwork already past the bound keeps its place through
    // the max() and can still be moved back.
    if (target > current && target > bound) {
      out = std::max(current, bound);
      return true;
    }
    if (target < 1) {
      out = 1;
      return true;
    }
    out = target;
    return false;
  };
  // The axes are handled apart, so an artwork held at the right edge still slides up and down.
  const QPoint travel = pointer - anchor.pointer;
  if (axis(anchor.offset.x, travel.x(), now.x, photo.width(), artPixelWidth, step.offset.x)) {
    // Anchoring again at the held position makes the next travel start here; otherwise the pointer
    // would first have to cover the overshoot on its way back.
    step.anchor.pointer.setX(pointer.x());
    step.anchor.offset.x = step.offset.x;
  }
  if (axis(anchor.offset.y, travel.y(), now.y, photo.height(), artPixelHeight, step.offset.y)) {
    step.anchor.pointer.setY(pointer.y());
    step.anchor.offset.y = step.offset.y;
  }
  return step;
}

}  // namespace roomview
