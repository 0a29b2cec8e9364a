#include "platform/BlockingWait.h"

#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QWindow>
#include <algorithm>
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

// A password or PIN field: what it is given is never typed for it.
bool secret(QObject* field) {
  QInputMethodQueryEvent query(Qt::ImHints);
  QCoreApplication::sendEvent(field, &query);
  const auto hints = Qt::InputMethodHints(query.value(Qt::ImHints).toInt());
  return hints & (Qt::ImhHiddenText | Qt::ImhSensitiveData);
}

// Shift, Control and the like type nothing and do nothing by themselves.
bool onlyModifier(const QKeyEvent* key) {
  switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
      return true;
    default:
      return false;
  }
}

// What the person does reaches the program as Qt's input events (pointer,
// keys, wheel, tablet, touch, gestures, context menu) and as the events Qt
// makes of them: shortcuts, drags and drops, recognised gestures, kinetic
// scrolling, text an input method composed, a file opened from the desktop.
bool carriesInput(const QEvent* event) {
  switch (event->type()) {
    case QEvent::InputMethod:
    case QEvent::Shortcut:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Gesture:
    case QEvent::GestureOverride:
    case QEvent::ScrollPrepare:
    case QEvent::Scroll:
    case QEvent::WhatsThis:
    case QEvent::FileOpen:
      return true;
    default:
      return event->isInputEvent();
  }
}

// Of those, these change nothing: the pointer passing over the window, a
// pen coming near, and the question Qt asks a control before a key
// (whether it takes the key itself rather than a shortcut).
bool harmless(const QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
    case QEvent::ShortcutOverride:
      return true;
    default:
      return false;
  }
}

// Who gave the keyboard to the field that has it, window by window. The
// person does by a click, a Tab or a shortcut of theirs, and by a press on
// the field that has it already; a control the program disabled or hid
// passes the keyboard on as a Tab would, and a setFocus of the program's
// own gives it too: neither is the person's choice of where to type. Each
// window keeps its own choice: what a box's controls take is the box's, and
// when the box closes the keyboard comes back to the field with the choice.
class FocusWatch : public QObject {
 public:
  QSet<int> keysDown;  // keys pressed and not yet released

  // The person gave the keyboard to this field of the window that has it.
  bool chosen(const QObject* field) const {
    QWindow* window = QGuiApplication::focusWindow();
    for (const auto& [w, f] : m_chosen)
      if (w == window) return f && f == field;
    return false;
  }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && event->spontaneous() &&
        !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (event->type() == QEvent::KeyPress)
        keysDown.insert(key);
      else
        keysDown.remove(key);
    }
    // Controls only: the windows and the style hear of the keyboard too.
    if (!target->isWidgetType()) return false;
    if (event->type() == QEvent::MouseButtonPress && event->spontaneous()) {
      // The keyboard has moved with the press already, if it moves at all.
      QObject* focus = QGuiApplication::focusObject();
      if (focus && isOrIsInside(target, focus)) choose(QGuiApplication::focusWindow(), focus);
    } else if (event->type() == QEvent::FocusOut) {
      m_left = target;
      m_leftAny = true;
    } else if (event->type() == QEvent::FocusIn) {
      QWindow* window = windowWithFocusOn(target);
      switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::ShortcutFocusReason:
          choose(window, target);
          break;
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
          choose(window, leftStillThere() ? target : nullptr);
          break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason:
          break;
        default:
          choose(window, nullptr);
          break;
      }
      m_left = nullptr;
      m_leftAny = false;
    }
    return false;
  }

 private:
  // The control the keyboard left is still there to be left by a Tab.
  bool leftStillThere() const {
    if (!m_leftAny) return true;
    return m_left && m_left->property("enabled").toBool() && m_left->property("visible").toBool();
  }

  static bool isOrIsInside(const QObject* target, const QObject* control) {
    for (const QObject* o = target; o; o = o->parent())
      if (o == control) return true;
    return false;
  }

  // The window whose keyboard the control has; none for a focus event
  // that moved no keyboard (a dialog's own, sent as it shows).
  static QWindow* windowWithFocusOn(const QObject* control) {
    for (QWindow* w : QGuiApplication::topLevelWindows())
      if (w->focusObject() == control) return w;
    return nullptr;
  }

  void choose(QWindow* window, QObject* field) {
    if (!window) return;
    m_chosen.erase(std::remove_if(m_chosen.begin(), m_chosen.end(),
                                  [window](const auto& c) { return !c.first || c.first == window; }),
                   m_chosen.end());
    m_chosen.emplace_back(window, field);
  }

  std::vector<std::pair<QPointer<QWindow>, QPointer<QObject>>> m_chosen;
  QPointer<QObject> m_left;
  bool m_leftAny = false;
};

FocusWatch& focusWatch() {
  static FocusWatch* const instance = new FocusWatch;  // lives as long as the process
  return *instance;
}

// Where the keyboard is has to be known before any wait begins.
void watchFocus() {
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QCoreApplication::instance()->installEventFilter(&focusWatch());
}
Q_COREAPP_STARTUP_FUNCTION(watchFocus)

class InputHold : public QObject {
 public:
  int depth = 0;
  BlockingWait::LiveTest liveTest;
  // Work queued to start once no wait is open, waiting for the outermost's end.
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> afterwards;

  void open() {
    if (depth++ == 0) {
      m_droppedButtons = {};
      m_heldFromBefore = QGuiApplication::mouseButtons();
      m_keysFromBefore = focusWatch().keysDown;
      m_droppedKeys.clear();
      m_kept.clear();
      // Typing is kept only for the field the person chose, and never for a secret one.
      QObject* field = QGuiApplication::focusObject();
      m_typingFor =
          field && focusWatch().chosen(field) && takesText(field) && !secret(field) ? field : nullptr;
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
    // Typed and composed text goes to its field in the order given, behind
    // what is queued already, while the field still has the keyboard; once
    // it has not, the rest is dropped with it.
    QPointer<QObject> field = m_typingFor;
    m_typingFor = nullptr;
    auto stopped = std::make_shared<bool>(false);
    for (std::unique_ptr<QEvent>& k : m_kept) {
      if (!field) break;
      std::shared_ptr<QEvent> typed(k.release());
      QMetaObject::invokeMethod(
          field.data(),
          [this, field, typed, stopped] {
            if (*stopped || !field || QGuiApplication::focusObject() != field || !takesText(field)) {
              *stopped = true;
              return;
            }
            m_delivering = true;
            const auto done = qScopeGuard([this] { m_delivering = false; });
            QCoreApplication::sendEvent(field, typed.get());
          },
          Qt::QueuedConnection);
    }
    m_kept.clear();
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> later;
    later.swap(afterwards);
    for (auto& [context, work] : later)
      if (context) BlockingWait::runWhenNoneOpen(context, std::move(work));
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
        keepNothing();
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::NonClientAreaMouseButtonRelease: {
        if (!event->spontaneous()) return false;
        auto* release = static_cast<QMouseEvent*>(event);
        const Qt::MouseButton button = release->button();
        if (m_droppedButtons & button) {
          m_droppedButtons &= ~button;
          return true;
        }
        if (!(m_heldFromBefore & button)) return false;
        m_heldFromBefore &= ~button;
        if (event->type() != QEvent::MouseButtonRelease || !target->isWindowType()) return false;
        endPressFromBefore(target, *release);
        return true;
      }
      case QEvent::MouseMove:
      case QEvent::NonClientAreaMouseMove:
        // A press dropped, or held since before the wait, drags nothing meanwhile.
        return (static_cast<QMouseEvent*>(event)->buttons() & (m_droppedButtons | m_heldFromBefore)) != 0;
      case QEvent::KeyPress:
        return holdKey(target, static_cast<QKeyEvent*>(event));
      case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Up again, whether or not its release gets through.
        if (key->spontaneous() && !key->isAutoRepeat()) focusWatch().keysDown.remove(key->key());
        if (key->spontaneous() && !key->isAutoRepeat() && m_keysFromBefore.remove(key->key())) {
          m_droppedKeys.remove(key->key());
          endKeyFromBefore(target);
          return true;
        }
        if (!m_droppedKeys.contains(key->key())) return false;
        if (!key->isAutoRepeat()) m_droppedKeys.remove(key->key());
        return true;
      }
      case QEvent::InputMethod:
        // Qt's input method sends it straight to the field, never as the
        // window system's: whatever comes while no kept text is being
        // delivered is the person's.
        if (m_delivering || boxOpenedMeanwhile()) return false;
        keepTyping(target, event);
        return true;
      default:
        // Anything else the person does is dropped, and so is what they typed around it.
        if (!carriesInput(event) || harmless(event) || boxOpenedMeanwhile()) return false;
        keepNothing();
        return true;
    }
  }

 private:
  // A message box or dialog that came up during the wait is answered as usual.
  bool boxOpenedMeanwhile() const {
    QWindow* modal = QGuiApplication::modalWindow();
    return modal && modal != m_modalAtOpen.back();
  }

  // A press that came before the wait ends with its release, so that no
  // button stays down and no slider or drag stays held; but nothing it was
  // on acts on it inside the wait: the release is given far from every
  // control, where no button, menu, card or tab takes it for a click.
  static void endPressFromBefore(QObject* window, const QMouseEvent& release) {
    const QPointF away(-100000.0, -100000.0);
    QMouseEvent ended(QEvent::MouseButtonRelease, away, away, away, release.button(), release.buttons(),
                      release.modifiers(), release.pointingDevice());
    ended.setTimestamp(release.timestamp());
    QCoreApplication::sendEvent(window, &ended);
  }

  // A key that came before the wait (Space on a button) ends there too: the
  // button it holds down is let go, but not clicked.
  static void endKeyFromBefore(QObject* target) {
    QObject* control = target->isWindowType() ? QGuiApplication::focusObject() : target;
    if (control && control->property("down").toBool()) control->setProperty("down", false);
  }

  // Whatever else the person did in the wait was dropped (a click, a Tab,
  // Return, a shortcut): the text typed around it would land where they did
  // not mean it, or mean other than it says (the digit kept, the Return that
  // asked for its price dropped). None of it arrives, before or after.
  void keepNothing() {
    m_kept.clear();
    m_typingFor = nullptr;
  }

  bool holdKey(QObject* target, QKeyEvent* key) {
    if (!key->spontaneous() || boxOpenedMeanwhile()) return false;
    m_droppedKeys.insert(key->key());
    if (onlyModifier(key)) return true;
    if (typesText(key))
      keepTyping(target, key);
    else
      keepNothing();
    return true;
  }

  // Text typed or composed for the field it is kept for is kept, in order;
  // given anywhere else, it voids what was kept.
  void keepTyping(QObject* target, const QEvent* typed) {
    // The window system's key goes to the window; the field is where the keyboard is.
    QObject* field = target->isWindowType() ? QGuiApplication::focusObject() : target;
    if (m_typingFor && field == m_typingFor && takesText(field))
      m_kept.emplace_back(typed->clone());
    else
      keepNothing();
  }

  std::vector<QPointer<QWindow>> m_modalAtOpen;
  Qt::MouseButtons m_droppedButtons;
  Qt::MouseButtons m_heldFromBefore;  // pressed before the wait, not released yet
  QSet<int> m_keysFromBefore;         // the same for keys
  QSet<int> m_droppedKeys;
  QPointer<QObject> m_typingFor;  // the field typing is kept for in this wait
  std::vector<std::unique_ptr<QEvent>> m_kept;
  bool m_delivering = false;  // kept text is being handed to its field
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

void BlockingWait::runWhenNoneOpen(QObject* context, std::function<void()> work) {
  QMetaObject::invokeMethod(
      context,
      [context = QPointer<QObject>(context), work = std::move(work)]() mutable {
        if (!context) return;
        if (depth() > 0)
          hold().afterwards.emplace_back(context, std::move(work));
        else
          work();
      },
      Qt::QueuedConnection);
}

void BlockingWait::setLiveTest(LiveTest test) {
  hold().liveTest = std::move(test);
}
