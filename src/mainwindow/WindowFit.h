#pragma once
#include <QSize>

// The main window's size on a screen. The design size, unless the screen's
// available area (less what the window manager adds around the window) is
// smaller: then the window fits the area, and may be made that small. The
// controls follow their locks below the design size as above it.
namespace windowfit {

// available: the screen's area for windows, empty when unknown; frame: the
// window manager's title bar and borders around the window's content.
QSize fitted(const QSize& design, const QSize& available, const QSize& frame);

}  // namespace windowfit
