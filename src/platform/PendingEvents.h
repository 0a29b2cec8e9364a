#pragma once
#include <QCoreApplication>
#include <QEventLoop>

// Inside a handler that a click, key or drag started, the screen may repaint,
// timers fire and transfers progress, but the person's input waits for the
// event loop: a release run here would be lost to the press still being
// handled (a slider click that repeats, a button that never clicks), and a
// second click would run half-way through the first.
namespace pendingevents {
inline void runExceptInput() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
}  // namespace pendingevents
