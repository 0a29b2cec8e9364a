#pragma once
#include <QElapsedTimer>

// The one press a button's work takes. While the work and what follows it
// run, the button takes no other press (a wait that lets input through
// would otherwise start the same work inside itself), and the second press
// of a double click, within the desktop's double-click interval of the
// first, asks for nothing.
namespace pressguard {

// Whether a press starts the work: not while it runs, nor within
// intervalMs of the press that started it last (sinceLastPressMs < 0: no
// press yet).
bool accepts(bool running, qint64 sinceLastPressMs, int intervalMs);

class Guard {
 public:
  // True when the press starts the work; the guard then runs until done().
  bool take(int intervalMs);
  void done() { m_running = false; }
  bool running() const { return m_running; }

 private:
  bool m_running = false;
  QElapsedTimer m_lastPress;
};

// The desktop's double-click interval, in milliseconds.
int doubleClickInterval();

}  // namespace pressguard
