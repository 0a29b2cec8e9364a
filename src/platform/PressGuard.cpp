/*
 * Filters left-button presses on an object by the time since the last one let through.
 * ignoreSecondPressOf hangs a filter on the button, and that filter puts each left press to
 * accepts, with the interval read afresh. Other events go on as usual.
 */
#include "platform/PressGuard.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>

namespace pressguard {

bool accepts(qint64 sinceLastPressMs, int intervalMs) {
  return sinceLastPressMs < 0 || sinceLastPressMs >= intervalMs;
}

int doubleClickInterval() {
  return QGuiApplication::styleHints() ? QGuiApplication::styleHints()->mouseDoubleClickInterval() : 400;
}

namespace {
class SecondPressFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick)
      return QObject::eventFilter(watched, e);
    const auto* press = static_cast<QMouseEvent*>(e);
    if (press->button() != Qt::LeftButton) return QObject::eventFilter(watched, e);
    const qint64 at = qint64(press->timestamp());
    // A double click's second press comes as a press and then as a double
    // click, both measured from the first press: both go.
    if (!accepts(m_seen ? at - m_last : -1, doubleClickInterval())) return true;
    m_seen = true;
    // Only a press let through moves this time. With an interval of 400, presses at 1000, 1300 and
    // 1450 give pass, drop, pass, as 1450 is measured from 1000.
    m_last = at;
    return QObject::eventFilter(watched, e);
  }

 private:
  bool m_seen = false;
  qint64 m_last = 0;
};
}  // namespace

void ignoreSecondPressOf(QObject* button) {
  if (!button || button->property("pressguard").toBool()) return;
  // The property keeps a repeated call from stacking another filter.
  button->setProperty("pressguard", true);
  button->installEventFilter(new SecondPressFilter(button));
}

}  // namespace pressguard
