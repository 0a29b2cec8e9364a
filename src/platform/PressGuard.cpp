#include "platform/PressGuard.h"

#include <QGuiApplication>
#include <QStyleHints>

namespace pressguard {

bool accepts(bool running, qint64 sinceLastPressMs, int intervalMs) {
  if (running) return false;
  return sinceLastPressMs < 0 || sinceLastPressMs >= intervalMs;
}

bool Guard::take(int intervalMs) {
  const qint64 since = m_lastPress.isValid() ? m_lastPress.elapsed() : -1;
  if (!accepts(m_running, since, intervalMs)) return false;
  m_running = true;
  m_lastPress.start();
  return true;
}

int doubleClickInterval() {
  return QGuiApplication::styleHints() ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : 400;
}

}  // namespace pressguard
