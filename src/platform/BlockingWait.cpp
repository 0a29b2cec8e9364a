#include "platform/BlockingWait.h"

#include <QCursor>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QWindow>
#include <memory>
#include <vector>

namespace {

// Keys that type into a field: text of their own, no command modifier, and
// none of the keys that act on the form rather than on the text.
bool typesText(const QKeyEvent* key) {
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return false;
    default:
      break;
  }
  // Putting a typo right is typing too: without it the digits after it
  // would make another number.
  if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return true;
  const QString text = key->text();
  if (text.isEmpty()) return false;
  for (const QChar c : text)
    if (!c.isPrint()) return false;
  return true;
}

// A field that takes typed text now: enabled, editable, not read-only.
bool takesText(QObject* target) {
  if (!target) return false;
  const QVariant enabled = target->property("enabled");
  if (enabled.isValid() && !enabled.toBool()) return false;
  QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImReadOnly);
  QCoreApplication::sendEvent(target, &query);
  return query.value(Qt::ImEnabled).toBool() && !query.value(Qt::ImReadOnly).toBool();
}

class InputHold : public QObject {
 public:
  int depth = 0;
  BlockingWait::LiveTest liveTest;

  void open() {
    if (depth++ == 0) {
      m_droppedButtons = {};
      m_droppedKeys.clear();
      qApp->installEventFilter(this);
      QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    m_modalAtOpen.push_back(QGuiApplication::modalWindow());
  }

  void close() {
    m_modalAtOpen.pop_back();
    if (--depth > 0) return;
    qApp->removeEventFilter(this);
    QGuiApplication::restoreOverrideCursor();
    // Typed text goes to its field in the order typed, behind what is queued already.
    std::vector<Kept> kept;
    kept.swap(m_kept);
    for (Kept& k : kept)
      if (k.field) QCoreApplication::postEvent(k.field, k.key.release());
  }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::NonClientAreaMouseButtonPress:
      case QEvent::NonClientAreaMouseButtonDblClick:
        if (!event->spontaneous() || boxOpenedMeanwhile()) return false;
        if (liveTest && liveTest(target, *static_cast<QMouseEvent*>(event))) return false;
        m_droppedButtons |= static_cast<QMouseEvent*>(event)->button();
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonRelease: {
        // A release whose press came before the wait goes through: a slider
        // pressed then is not left held.
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (!(m_droppedButtons & button)) return false;
        m_droppedButtons &= ~button;
        return true;
      }
      case QEvent::MouseMove:
      case QEvent::NonClientAreaMouseMove:
        return (static_cast<QMouseEvent*>(event)->buttons() & m_droppedButtons) != 0;
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::TouchCancel:
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease:
      case QEvent::NativeGesture:
      case QEvent::Shortcut:
        return !boxOpenedMeanwhile();
      case QEvent::KeyPress:
        return holdKey(target, static_cast<QKeyEvent*>(event));
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!m_droppedKeys.contains(key->key())) return false;
        if (!key->isAutoRepeat()) m_droppedKeys.remove(key->key());
        return true;
      }
      default:
        return false;
    }
  }

 private:
  struct Kept {
    QPointer<QObject> field;
    std::unique_ptr<QEvent> key;
  };

  // A message box or dialog that came up during the wait is answered as usual.
  bool boxOpenedMeanwhile() const {
    QWindow* modal = QGuiApplication::modalWindow();
    return modal && modal != m_modalAtOpen.back();
  }

  bool holdKey(QObject* target, QKeyEvent* key) {
    if (!key->spontaneous() || boxOpenedMeanwhile()) return false;
    // The window system's key goes to the window; the field is where the keyboard is.
    QObject* field = target->isWindowType() ? QGuiApplication::focusObject() : target;
    if (typesText(key) && takesText(field))
      m_kept.push_back({QPointer<QObject>(field), std::unique_ptr<QEvent>(key->clone())});
    m_droppedKeys.insert(key->key());
    return true;
  }

  std::vector<QPointer<QWindow>> m_modalAtOpen;
  Qt::MouseButtons m_droppedButtons;
  QSet<int> m_droppedKeys;
  std::vector<Kept> m_kept;
};

InputHold& hold() {
  static InputHold* const instance = new InputHold;  // lives as long as the process
  return *instance;
}

bool onWindowThread() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

BlockingWait::BlockingWait() : m_active(onWindowThread()) {
  if (m_active) hold().open();
}

BlockingWait::~BlockingWait() {
  if (m_active) hold().close();
}

int BlockingWait::depth() {
  return onWindowThread() ? hold().depth : 0;
}

void BlockingWait::setLiveTest(LiveTest test) {
  hold().liveTest = std::move(test);
}
