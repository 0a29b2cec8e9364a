#pragma once
#include <QCoreApplication>
#include <QEventLoop>

#include "platform/Quitting.h"

namespace pendingevents {

// Inside a handler's own short, bounded step (a slider's change, a size
// field's LostFocus, the size checks, the pricing step) the screen may
// repaint, timers fire and transfers progress, but the person's input waits
// for the step's end: a release run here would be lost to the press still
// being handled (a slider click that repeats, a button that never clicks).
// Only for steps that cannot last: input held longer lands later on a
// window that has changed under it.
inline void runExceptInput() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Inside a wait on the service, a transfer, an import or other long work:
// everything pending runs, the person's input included, as it comes. What
// would start the same work again must be disabled or guarded by the
// caller. When the program is on its way out (its window closed, File >
// Exit) the wait ends here with QuitRequested.
inline void runAll() {
  QCoreApplication::processEvents();
  quitting::leaveIfRequested();
}

}  // namespace pendingevents
