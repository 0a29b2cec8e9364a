#pragma once
#include <QPoint>
#include <QString>

class OverlayMBS;

// The progress line that the start-up writes on the splash.
namespace startup {

// Where every progress text starts on a splash of width x height pixels.
QPoint splashTextPosition(int width, int height);
// Stage 1 "Loading", 2 adds ",Log in", 3 adds ",Initializing" (in the
// active language, looked up now).
QString progressText(int stage);
// Draws the text in black into the splash's picture at the point (over
// what is there) and redraws the splash. Does nothing without a splash.
void drawProgress(OverlayMBS* splash, const QPoint& at, const QString& text);

}  // namespace startup
