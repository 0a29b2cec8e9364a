#pragma once
#include <QObject>

// The one press a button's work takes. While the work and what follows it
// run, the button takes no other press (a wait that lets input through
// would otherwise start the same work inside itself), and the second press
// of a double click, within the desktop's double-click interval of the
// first, asks for nothing.
namespace pressguard {

// Whether a press starts the work: not while it runs, nor within
// intervalMs of the press before it (sinceLastPressMs < 0: none before).
bool accepts(bool running, qint64 sinceLastPressMs, int intervalMs);

// The work's running state: a press that finds it running does nothing.
class Guard {
 public:
  // True when the press starts the work; the guard then runs until done().
  bool take() {
    if (!accepts(m_running, -1, 0)) return false;
    m_running = true;
    return true;
  }
  void done() { m_running = false; }
  bool running() const { return m_running; }

 private:
  bool m_running = false;
};

// Swallows a press on the button that comes within the desktop's
// double-click interval of the press before it, by the presses' own times:
// the second click of a double click never reaches the button, however
// late a wait lets it through. Clicks from code or the keyboard pass.
void ignoreSecondPressOf(QObject* button);

// The desktop's double-click interval, in milliseconds.
int doubleClickInterval();

}  // namespace pressguard
