/*
 * Judges a measured distance and turns it into the room's stored width. The ratio of previewWidth
 * to pixelDistance cancels the window's scale, and the ratio of canvas width to drawn photo width
 * then carries the result to the design canvas.
 */
#include "rooms/Calibration.h"

#include <cmath>

#include "rooms/Composition.h"

namespace calibration {

double distance(qint64 x1, qint64 y1, qint64 x2, qint64 y2) {
  const qint64 dx = x1 - x2, dy = y1 - y2;
  return std::sqrt(double(dx * dx + dy * dy));
}

bool accepted(double pixelDistance) {
  // The limit itself is refused: exactly 5.0 pixels does not end the measuring.
  return pixelDistance > kMinimumDistance;
}

std::optional<qint64> roomWidthCm(double knownSize, bool metric, double pixelDistance, qint64 previewWidth,
                                  const QSize& photo) {
  auto positive = [](double v) { return std::isfinite(v) && v > 0; };
  if (!positive(knownSize) || !positive(pixelDistance) || previewWidth <= 0 || photo.isEmpty())
    return std::nullopt;
  // Real width of the drawn photo, then carried to the design canvas.
  const double numerator = knownSize * double(previewWidth) * roomcomposition::kDesignCanvasWidth;
  const double denominator = pixelDistance * roomcomposition::designDrawnWidth(photo);
  // With a photo as wide as the canvas, a size of 50 measured as 100 of 800 pixels gives 50 * 800
  // / 100 = 400 cm, or 1016 cm if typed in inches.
  double width = numerator / denominator;
  if (!metric) width *= 2.54;
  // The upper bound keeps the cast to qint64 in range.
  if (!std::isfinite(width) || width >= 1e9) return std::nullopt;
  // A hair over: 400 computed as 399.9999999 is still 400.
  const qint64 whole = qint64(std::trunc(width + 1e-9));
  if (whole < 1) return std::nullopt;
  return whole;
}

}  // namespace calibration
