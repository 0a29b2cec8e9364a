#pragma once
#include <QObject>

// The second press of a double click, within the desktop's double-click
// interval of the first, asks for nothing. (Whether a press may start work
// while other work runs is the window's table, mainwindow/WaitActions.h.)
namespace pressguard {

// Whether a press counts: not within intervalMs of the press before it
// (sinceLastPressMs < 0: none before).
bool accepts(qint64 sinceLastPressMs, int intervalMs);

// Swallows a press on the button that comes within the desktop's
// double-click interval of the press before it, by the presses' own times:
// the second click of a double click never reaches the button, however
// late a wait lets it through. Clicks from code or the keyboard pass.
void ignoreSecondPressOf(QObject* button);

// The desktop's double-click interval, in milliseconds.
int doubleClickInterval();

}  // namespace pressguard
