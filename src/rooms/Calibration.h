#pragma once
#include <QSize>
#include <optional>

// Scale calibration: an object of known width, measured in the room view,
// gives the room's stored width (the real width that the design canvas's
// 984 pixels span, so the same room gives the same width at any window size).
namespace calibration {

// The calibration points must lie further apart than this, in view pixels.
constexpr double kMinimumDistance = 5.0;

// The distance between two view points.
double distance(qint64 x1, qint64 y1, qint64 x2, qint64 y2);
// True when a second click at that distance ends the measuring.
bool accepted(double pixelDistance);

// The room width in whole centimetres for a known size typed in the view's
// unit (inches when !metric), measured pixelDistance view pixels wide while
// the photo was drawn previewWidth pixels wide. Nothing when any input is
// not above 0 or not finite, or the width would be below 1 cm.
std::optional<qint64> roomWidthCm(double knownSize, bool metric, double pixelDistance, qint64 previewWidth,
                                  const QSize& photo);

}  // namespace calibration
