/*
 * Drives the program's window as a person would and reads back what its controls show. start()
 * comes first: it puts the fake service, the dialog answers and the login in place before the
 * window is shown. Functions named Directly hand input over and have it handled before they
 * return, while the public queue functions leave it in Qt's window system queue for a busy program
 * to find. Mouse input passes through targetOf or an own visibility check, and waits go through
 * waitFor, which keeps the event loop running. ModalAnswers works from a timer, since a modal box
 * runs its own loop beneath the call that opened it.
 */
#include "support/Journey.h"

#include <qpa/qwindowsysteminterface.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QTabBar>
#include <QTest>
#include <QWindow>
#include <cmath>
#include <memory>

#include "app/App.h"
#include "app/MenuBar.h"
#include "app/Strings.h"
#include "editing/window/EditDialog.h"
#include "mainwindow/PrefsFile.h"
#include "mainwindow/W_Main.h"
#include "platform/BlockingWait.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"
#include "support/ServiceWindow.h"

namespace journey {

namespace {

// Why an input could not be given, for the test's output.
bool refuse(const QString& why) {
  // The result is false throughout, so a caller can report and fail in one statement.
  qWarning("journey: %s", qPrintable(why));
  return false;
}

QString nameOf(const QWidget* w) {
  // Null is accepted because callers build their message from the same pointer they have just
  // found to be null.
  if (!w) return QStringLiteral("(none)");
  return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The top-level window that takes input at a point of the widget, and the
// point in its coordinates.
struct Target {
  QWindow* window = nullptr;
  QPoint local;
  QPoint global;
};

std::optional<Target> targetOf(QWidget* widget, QPoint at) {
  // Null is passed over without a message, as control() has already reported the missing name.
  if (!widget) return std::nullopt;
  if (!widget->isVisible()) {
    refuse(nameOf(widget) + QStringLiteral(" is not shown"));
    return std::nullopt;
  }
  QWidget* top = widget->window();
  QWindow* handle = top->windowHandle();
  if (!handle) {
    refuse(nameOf(widget) + QStringLiteral(" has no window"));
    return std::nullopt;
  }
  Target t;
  t.window = handle;
  // A point (10, 5) in a widget that sits at (100, 50) in its window becomes (110, 55) here; the
  // global point adds the window's place on the screen.
  t.local = widget->mapTo(top, at);
  t.global = widget->mapToGlobal(at);
  // What lies on top at that point takes the click, as on a screen.
  QWidget* hit = top->childAt(t.local);
  // childAt gives null where no child lies, and then the window itself takes the click.
  if (!hit) hit = top;
  // A child of the widget counts as the widget, such as the viewport inside a scrolling list.
  if (hit != widget && !widget->isAncestorOf(hit)) {
    refuse(nameOf(widget) + QStringLiteral(" is covered by ") + nameOf(hit) + QStringLiteral(" there"));
    return std::nullopt;
  }
  return t;
}

ulong nextTimestamp() {
  // After QTest's own, and far enough apart that no two clicks make a double click.
  QTest::lastMouseTimestamp += 1000;
  // The counter is QTest's own, so clicks made here and those made through QTest::mousePress stay
  // in one order of time. A stamp of 6000 is followed by 7000, which leaves room for the release
  // at 6001.
  return ulong(QTest::lastMouseTimestamp);
}

// What a window manager does that the offscreen platform leaves undone:
// when a menu or a box closes and no window is active, the topmost window
// left (a modal box, else the main window) gets the keyboard back.
void windowManager() {
  if (QGuiApplication::focusWindow()) return;
  QWidget* top = QApplication::activeModalWidget();
  if (!top) top = W_Main::existing();
  if (!top || !top->isVisible() || !top->windowHandle()) return;
  // Synchronous, because keyWindow() reads the focus window right after this and would still find
  // none if the activation were merely queued.
  QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
      top->windowHandle(), Qt::ActiveWindowFocusReason);
}

// The window that gets the keys.
QWindow* keyWindow() {
  windowManager();
  return QGuiApplication::focusWindow();
}

// Borrowed: ownership moves to Dialogs in start(), and the pointer is null until then.
Desktop* s_desktop = nullptr;

}  // namespace

// ---- The window ----------------------------------------------------------------

bool start(fakeservice::FakeService& fake, const Setup& setup) {
  // The order matters. The service must be listening and the dialog answers installed before
  // Event_Open runs, and the preferences and password must be stored by then too, because the
  // login is checked as soon as it returns. A failure at one step ends the start there, with the
  // reason in the test's output.
  if (!servicewindow::start(fake)) return refuse(QStringLiteral("the fake did not start"));
  auto dialogs = std::make_unique<Desktop>();
  // Taken before the move, which leaves the unique_ptr empty.
  s_desktop = dialogs.get();
  Dialogs::install(std::move(dialogs));

  PrefsFile::Record prefs;
  prefs.userName = setup.user;
  // With writePrefs off the file is left as it is, so a journey can begin with none or with one of
  // its own. The password is stored in both cases.
  if (setup.writePrefs && !PrefsFile::write(Folders::PVXapp() + QStringLiteral("/Prefs"), prefs))
    return refuse(QStringLiteral("the preferences file could not be written"));
  if (!CredentialStore::current().set(QStringLiteral("PVXpassword"), setup.password))
    return refuse(QStringLiteral("the password could not be stored"));

  if (!App::instance().Event_Open()) return refuse(QStringLiteral("the program's start-up ended it"));
  W_Main& w = W_Main::instance();
  if (!App::instance().logSuccess) return refuse(QStringLiteral("the start-up did not log in"));
  // The menu bar's height is added so that setup.height measures the area below it: 700 with a bar
  // of 24 gives a window 724 high. A width of 0 keeps the size the window chose itself.
  if (setup.width > 0) w.resize(setup.width, setup.height + w.menuBar()->sizeHint().height());
  w.show();
  w.raise();
  w.activateWindow();
  // Exposure and activation arrive as events, so both are waited for; keys sent earlier might find
  // no window with the keyboard.
  if (!QTest::qWaitForWindowExposed(&w)) return refuse(QStringLiteral("the window was not exposed"));
  if (!QTest::qWaitForWindowActive(&w)) return refuse(QStringLiteral("the window did not become active"));
  return true;
}

W_Main& window() {
  return W_Main::instance();
}

Desktop& desktop() {
  // Needs a start() that got as far as installing the answers.
  Q_ASSERT(s_desktop);
  return *s_desktop;
}

QStringList Desktop::nextFiles() {
  // No answer left means the person cancelled, which the callers pass on as an empty path or list.
  // Answers are used in the order they were added, one entry for one dialog, whichever kind of
  // file dialog asks.
  if (fileAnswers.empty()) return {};
  QStringList a = fileAnswers.front();
  fileAnswers.pop_front();
  return a;
}

QString Desktop::openFile(const QString&, const QString&) {
  // Takes a whole entry from the queue and uses its first path; further paths in that entry are
  // dropped with it.
  const QStringList a = nextFiles();
  return a.isEmpty() ? QString() : a.first();
}
QStringList Desktop::openFiles(const QString&, const QString&) {
  return nextFiles();
}
QStringList Desktop::chooseFiles(const FileChoice&) {
  return nextFiles();
}
QString Desktop::saveFile(const QString& t, const QString& f) {
  return openFile(t, f);
}
QString Desktop::saveFileOfType(const QString& t, const QString& name, const QString& filter) {
  // The filter is kept for the test to look at before the answer comes from the same queue as the
  // other file dialogs.
  saveFilters << filter;
  return saveFile(t, name);
}
QString Desktop::selectFolder(const QString& t) {
  return openFile(t, {});
}

bool Desktop::chooseColor(QColor& colour, const QString&) {
  // On a cancel the caller's colour stays untouched.
  if (colourAnswers.empty()) return false;
  colour = colourAnswers.front();
  colourAnswers.pop_front();
  return true;
}

void Desktop::openWithDesktop(const QString& pathOrUrl) {
  // Nothing is launched: the path is kept so that a test can check what would have been opened.
  opened << pathOrUrl;
}

bool Desktop::openFileWithDesktop(const QString& path) {
  // Reports success, so the program goes on as if the desktop had opened the file.
  opened << path;
  return true;
}

QWidget* control(const QString& name) {
  W_Main* w = W_Main::existing();
  // Null comes back when there is no main window yet, when the name is unknown, or when it belongs
  // to something that is not a widget. Callers have to expect it.
  QWidget* c = w ? qobject_cast<QWidget*>(w->_ControlByName(name)) : nullptr;
  if (!c) refuse(QStringLiteral("no control named ") + name);
  return c;
}

// ---- Mouse -------------------------------------------------------------------------

// A click into another window gives that window the keyboard, as window
// managers do; a window behind a modal box takes nothing.
static void clickToFocus(QWindow* window) {
  if (window == QGuiApplication::focusWindow()) return;
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal->windowHandle() != window) return;
  // Synchronous, so the change of focus is over before the press is queued.
  QWindowSystemInterface::handleWindowActivated<QWindowSystemInterface::SynchronousDelivery>(
      window, Qt::MouseFocusReason);
}

// Press and release both in the window system's queue before the press is
// handled, as a quick click reaches a window that is busy: whatever the press
// starts finds the release already waiting.
static void queueClick(const Target& t) {
  const ulong when = nextTimestamp();
  using Queue = QWindowSystemInterface::AsynchronousDelivery;
  // The button state is the one after the event: the left button is down for the press, and no
  // button is down for the release one millisecond later.
  QWindowSystemInterface::handleMouseEvent<Queue>(t.window, when, t.local, t.global, Qt::LeftButton,
                                                  Qt::LeftButton, QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent<Queue>(t.window, when + 1, t.local, t.global, Qt::NoButton,
                                                  Qt::LeftButton, QEvent::MouseButtonRelease);
  // Flushing hands the queued input to the window; processEvents then runs what the handlers
  // posted, so the click's immediate effects are in place when the caller goes on.
  QWindowSystemInterface::flushWindowSystemEvents();
  QCoreApplication::processEvents();
}

bool clickDirectly(QWidget* widget, QPoint at) {
  windowManager();
  const auto t = targetOf(widget, at);
  if (!t) return false;
  // An open popup takes the mouse itself, so the active window is left alone while one is shown.
  if (!QApplication::activePopupWidget()) clickToFocus(t->window);
  queueClick(*t);
  return true;
}

bool clickDirectly(QWidget* widget) {
  // The null test comes first because a failed control() lookup is passed straight in, and the
  // centre could not be read from it.
  return widget && clickDirectly(widget, widget->rect().center());
}

bool clickDirectly(const QString& name) {
  return clickDirectly(control(name));
}

bool pressDirectly(QWidget* widget, QPoint at) {
  // Leaves the button held, so a releaseDirectly() belongs after it. Unlike clickDirectly() it
  // does not move the keyboard to the window first.
  const auto t = targetOf(widget, at);
  if (!t) return false;
  QTest::mousePress(t->window, Qt::LeftButton, Qt::NoModifier, t->local);
  return true;
}

bool moveDirectly(QWidget* widget, QPoint at) {
  if (!widget || !widget->isVisible()) return refuse(nameOf(widget) + QStringLiteral(" is not shown"));
  // While a button is held the pointer may leave the control: the one that
  // took the press keeps getting the moves.
  QWidget* top = widget->window();
  QTest::mouseMove(top->windowHandle(), widget->mapTo(top, at));
  return true;
}

bool releaseDirectly(QWidget* widget, QPoint at) {
  // No test for covering widgets here, since a drag may end over another control or outside this
  // one.
  if (!widget || !widget->isVisible()) return refuse(nameOf(widget) + QStringLiteral(" is not shown"));
  QWidget* top = widget->window();
  QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, at));
  return true;
}

bool dragDirectly(QWidget* widget, QPoint from, QPoint to, int steps) {
  if (!pressDirectly(widget, from)) return false;
  // Zero or negative steps become one single jump to the end point.
  const int n = qMax(1, steps);
  for (int i = 1; i <= n; ++i) {
    const double f = double(i) / n;
    // Each point is worked out from the start, so rounding does not add up. From x 10 to 50 in 4
    // steps the moves go to 20, 30, 40 and 50; from 0 to 5 in 2 steps they go to 3 (2.5 rounded)
    // and 5.
    const QPoint at(int(std::lround(from.x() + (to.x() - from.x()) * f)),
                    int(std::lround(from.y() + (to.y() - from.y()) * f)));
    if (!moveDirectly(widget, at)) return false;
  }
  return releaseDirectly(widget, to);
}

bool clickArrivingTogetherDirectly(QWidget* widget, QPoint at) {
  // The same pair of events as clickDirectly() sends, but without giving the window the keyboard
  // first.
  const auto t = targetOf(widget, at);
  if (!t) return false;
  queueClick(*t);
  return true;
}

bool clickArrivingTogetherDirectly(const QString& name) {
  QWidget* c = control(name);
  return c && clickArrivingTogetherDirectly(c, c->rect().center());
}

bool queueClick(QWidget* widget, QPoint at) {
  // Whether the widget is visible and uncovered is judged now, not when the program takes the
  // click. Nothing is flushed, so the function returns before the click has had an effect.
  const auto t = targetOf(widget, at);
  if (!t) return false;
  const ulong when = nextTimestamp();
  using Queue = QWindowSystemInterface::AsynchronousDelivery;
  QWindowSystemInterface::handleMouseEvent<Queue>(t->window, when, t->local, t->global, Qt::LeftButton,
                                                  Qt::LeftButton, QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent<Queue>(t->window, when + 1, t->local, t->global, Qt::NoButton,
                                                  Qt::LeftButton, QEvent::MouseButtonRelease);
  return true;
}

bool queueClick(const QString& name) {
  // Aims at the control's centre; an unknown name has been reported by control() and gives false.
  QWidget* c = control(name);
  return c && queueClick(c, c->rect().center());
}

bool chooseDirectly(const QString& popupName, const QString& rowText) {
  auto* popup = qobject_cast<QComboBox*>(control(popupName));
  if (!popup) return false;
  // Looked up before the list is opened, so a missing row is refused without leaving an open popup
  // behind. findText matches the whole text, upper and lower case included.
  const int row = popup->findText(rowText);
  if (row < 0) return refuse(popupName + QStringLiteral(" has no row ") + rowText);
  if (!clickDirectly(popup)) return false;
  if (!waitFor([popup] { return popup->view()->isVisible(); }, 5000))
    return refuse(popupName + QStringLiteral(" did not open"));
  // The list opens at the chosen row; the arrow keys walk to the wanted one.
  int at = popup->view()->currentIndex().isValid() ? popup->view()->currentIndex().row() : -1;
  // With no current row the first Down gives the list one, and the walk is counted from there.
  if (at < 0) {
    keyDirectly(Qt::Key_Down);
    at = popup->view()->currentIndex().row();
  }
  // At most one of the two loops runs. From row 1 to row 4 it is three Downs; from 4 to 1 it is
  // three Ups. One key press is counted as one row.
  for (; at < row; ++at) keyDirectly(Qt::Key_Down);
  for (; at > row; --at) keyDirectly(Qt::Key_Up);
  // Return takes the row and closes the list, so the closed list is the sign that the choice went
  // through.
  keyDirectly(Qt::Key_Return);
  return waitFor([popup] { return !popup->view()->isVisible(); }, 5000);
}

bool clickPageTabDirectly(int page) {
  // Needs an existing main window. The tab's rectangle is in the tab bar's own coordinates, which
  // is why the bar is the widget clicked.
  QTabBar* tabs = W_Main::existing()->TabPanel1->tabBar();
  return clickDirectly(tabs, tabs->tabRect(page).center());
}

bool toPageDirectly(int page) {
  // A click that lands does not prove the page changed, so the panel's own value is waited for.
  return clickPageTabDirectly(page) &&
         waitFor([page] { return W_Main::existing()->TabPanel1->Value() == page; });
}

// ---- Keyboard ----------------------------------------------------------------------

QWidget* focus() {
  // An open popup is asked first, because it receives the keys while QApplication::focusWidget()
  // still names a control in the window beneath.
  windowManager();
  if (QWidget* popup = QApplication::activePopupWidget())
    return popup->focusWidget() ? popup->focusWidget() : popup;
  return QApplication::focusWidget();
}

bool keyDirectly(int k, Qt::KeyboardModifiers modifiers) {
  // The window is looked up for this one key, so a sequence of calls follows the keyboard when a
  // key opens or closes a window.
  QWindow* w = keyWindow();
  if (!w) return refuse(QStringLiteral("no window has the keyboard"));
  QTest::keyClick(w, Qt::Key(k), modifiers);
  return true;
}

bool typeArrivingTogetherDirectly(const QString& text) {
  QWindow* w = keyWindow();
  if (!w) return refuse(QStringLiteral("no window has the keyboard"));
  using Queue = QWindowSystemInterface::AsynchronousDelivery;
  // The whole text is in the queue before the first character is handled, so a handler that is
  // slow or changes the focus finds the rest already waiting. The key code is 0; the text carries
  // the character.
  for (const QChar c : text) {
    QWindowSystemInterface::handleKeyEvent<Queue>(w, QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QWindowSystemInterface::handleKeyEvent<Queue>(w, QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
  }
  QWindowSystemInterface::flushWindowSystemEvents();
  QCoreApplication::processEvents();
  return true;
}

bool composeDirectly(const QString& preedit, const QString& commit) {
  if (!keyWindow()) return refuse(QStringLiteral("no window has the keyboard"));
  // Composed text goes to the object with the focus, not to the window, as input methods address
  // the control being edited.
  QObject* control = QGuiApplication::focusObject();
  if (!control) return refuse(QStringLiteral("no control has the keyboard"));
  QList<QInputMethodEvent::Attribute> shown;
  // The cursor stands behind the composed text: for a preedit of two characters it is at position
  // 2. The length 1 makes it visible; 0 would hide it.
  if (!preedit.isEmpty())
    shown << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()), 1);
  QInputMethodEvent composed(preedit, shown);
  // One event carries both parts: the commit string is inserted and the preedit stays on show.
  // With an empty preedit the composition ends.
  composed.setCommitString(commit);
  QCoreApplication::sendEvent(control, &composed);
  return true;
}

bool typeDirectly(const QString& text) {
  QWindow* w = keyWindow();
  if (!w) return refuse(QStringLiteral("no window has the keyboard"));
  for (const QChar c : text) {
    // A character may close the window it is typed into. The guarded pointer turns null when the
    // window is deleted, so the next character is not sent to a dead object.
    const QPointer<QWindow> alive(w);
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key(0), QString(c), Qt::NoModifier);
    if (!alive) return refuse(QStringLiteral("the window went away while typing"));
  }
  return true;
}

bool retypeDirectly(const QString& field, const QString& text) {
  // Ctrl+A selects the old text so that the first character typed replaces it. For an empty text
  // there is no such character, so Delete has to clear the field.
  return clickDirectly(field) && keyDirectly(Qt::Key_A, Qt::ControlModifier) &&
         (text.isEmpty() ? keyDirectly(Qt::Key_Delete) : typeDirectly(text));
}

// ---- Input that arrives while the program is busy ----------------------------------

namespace {
using Queued = QWindowSystemInterface::AsynchronousDelivery;

void queuePressAndRelease(const Target& t, ulong when) {
  QWindowSystemInterface::handleMouseEvent<Queued>(t.window, when, t.local, t.global, Qt::LeftButton,
                                                   Qt::LeftButton, QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent<Queued>(t.window, when + 1, t.local, t.global, Qt::NoButton,
                                                   Qt::LeftButton, QEvent::MouseButtonRelease);
}
}  // namespace

bool queueClickPageTab(int page) {
  // Returns with the click still in the queue; toPageDirectly() is the one that waits for the
  // page.
  QTabBar* tabs = W_Main::existing()->TabPanel1->tabBar();
  return queueClick(tabs, tabs->tabRect(page).center());
}

bool queueDoubleClick(const QString& name) {
  QWidget* c = control(name);
  if (!c) return false;
  const auto t = targetOf(c, c->rect().center());
  if (!t) return false;
  const ulong when = nextTimestamp();
  // A quarter of the system's interval is well within a double click, and the floor of 2 keeps the
  // second press behind the first release. With an interval of 400 ms and a start at 6000 the
  // events come at 6000, 6001, 6100 and 6101.
  const ulong apart = ulong(qMax(2, QGuiApplication::styleHints()->mouseDoubleClickInterval() / 4));
  queuePressAndRelease(*t, when);
  queuePressAndRelease(*t, when + apart);
  // Later input comes later.
  QTest::lastMouseTimestamp = int(when + apart + 1);
  return true;
}

bool queueKey(int key, const QString& text) {
  QWindow* w = keyWindow();
  if (!w) return refuse(QStringLiteral("no window has the keyboard"));
  // The receiving window is fixed here, at queueing time. If the keyboard moves before the key is
  // handled, the key still goes to this window.
  const ulong when = nextTimestamp();
  QWindowSystemInterface::handleKeyEvent<Queued>(w, when, QEvent::KeyPress, key, Qt::NoModifier, text);
  QWindowSystemInterface::handleKeyEvent<Queued>(w, when + 1, QEvent::KeyRelease, key, Qt::NoModifier, text);
  return true;
}

bool queueClose(QWidget* widget) {
  QWindow* w = widget ? widget->window()->windowHandle() : nullptr;
  // A null widget leaves w null, so the visibility test is not reached with it.
  if (!w || !widget->isVisible()) return refuse(nameOf(widget) + QStringLiteral(" has no shown window"));
  QWindowSystemInterface::handleCloseEvent<Queued>(w);
  return true;
}

bool queueRelease(QWidget* widget, QPoint at) {
  if (!widget || !widget->isVisible()) return refuse(nameOf(widget) + QStringLiteral(" is not shown"));
  QWidget* top = widget->window();
  // The point may lie outside the widget and no cover test is made: this ends a press that is
  // already held, and the control that took the press receives the release.
  const QPoint local = widget->mapTo(top, at);
  QWindowSystemInterface::handleMouseEvent<Queued>(top->windowHandle(), nextTimestamp(), local,
                                                   top->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                                                   QEvent::MouseButtonRelease);
  return true;
}

bool queueKeyboardToAnotherProgram() {
  // A null window means that no window of this program is active. A later call that looks for the
  // key window hands the keyboard back through windowManager().
  QWindowSystemInterface::handleWindowActivated<Queued>(nullptr, Qt::ActiveWindowFocusReason);
  return true;
}

bool queueKey(QEvent::Type type, int k, bool repeat) {
  // Sends one half of a key stroke, which lets HeldKey space the press, the repeats and the
  // release itself. The window is looked up for each event.
  QWindow* w = keyWindow();
  if (!w) return refuse(QStringLiteral("no window has the keyboard"));
  QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
      w, nextTimestamp(), type, k, Qt::NoModifier, QString(), repeat);
  return true;
}

// ---- Waiting ------------------------------------------------------------------------

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
  // The condition is tried at once and then again while events are processed, so timers and
  // replies go on during the wait. It may run many times and should have no side effects.
  return QTest::qWaitFor(condition, timeoutMs);
}

bool listSettled() {
  W_Main* w = W_Main::existing();
  if (!w || !w->piDogSimpleList) return false;
  const auto* list = w->piDogSimpleList;
  return waitFor([list] {
    // Without a completed pass a fresh list with nothing pending would look settled. The other
    // three must be quiet together, as one can start another.
    return list->PassesRun() > 0 && !list->UpdatePending() && !list->Measuring() && !list->LayoutPending();
  });
}

namespace {
// A timer of the window's that starts work is armed: work that may open a
// wait of its own. Beneath a wait that blocks the window they start nothing
// (they wait for its end), so they count only where none is open.
bool windowWorkDue() {
  W_Main* w = W_Main::existing();
  if (!w || BlockingWait::depth() > 0) return false;
  return (w->Timer_Pricing && w->Timer_Pricing->isActive()) ||
         (w->Timer_FixPVX && w->Timer_FixPVX->isActive());
}
}  // namespace

bool nothingElseDue(int waitsHeld) {
  // waitsHeld is the number of blocking waits the caller expects to be open: 0 for an idle window,
  // 1 while a single wait is held on purpose. A different depth, lower or higher, gives false.
  return W_Main::existing() && BlockingWait::depth() == waitsHeld && !windowWorkDue();
}

// The repeating step a held press keeps going: Qt keeps it to the slider and
// its subclasses, so it is read through a pointer to the member.
struct SliderRepeat : QAbstractSlider {
  // Naming the protected member through the subclass is allowed, and the resulting pointer has the
  // type of a QAbstractSlider member, so it works on a slider of another class without a cast.
  static SliderAction of(const QAbstractSlider& s) { return (s.*(&SliderRepeat::repeatAction))(); }
};

bool sliderAtRest(const QAbstractSlider* slider) {
  if (!slider) return refuse(QStringLiteral("no slider"));
  // Two tests, because a held handle sets isSliderDown() while a press on the groove or an arrow
  // shows up as a repeating action.
  return !slider->isSliderDown() && SliderRepeat::of(*slider) == QAbstractSlider::SliderNoAction;
}

// ---- What a person sees -------------------------------------------------------------

QString shownText(const QString& name) {
  QWidget* c = control(name);
  // qobject_cast passes null through, so an unknown control falls past all the casts and gives an
  // empty text, as does a control of a kind not listed.
  if (auto* label = qobject_cast<QLabel*>(c)) return label->text();
  if (auto* field = qobject_cast<QLineEdit*>(c)) return field->text();
  if (auto* area = qobject_cast<QPlainTextEdit*>(c)) return area->toPlainText();
  if (auto* button = qobject_cast<QAbstractButton*>(c)) return button->text();
  if (auto* popup = qobject_cast<QComboBox*>(c))
    return popup->currentIndex() < 0 ? QString() : popup->currentText();
  return {};
}

bool shown(const QString& name) {
  QWidget* c = control(name);
  // isVisible() is false when a parent is hidden as well, so a control on a page that is not in
  // front does not count as shown.
  return c && c->isVisible();
}

bool enabled(const QString& name) {
  QWidget* c = control(name);
  // A disabled parent disables the control too, so this tells whether a person could use it.
  return c && c->isEnabled();
}

std::optional<QPoint> cardInView(int index) {
  W_Main* w = W_Main::existing();
  auto* list = w ? w->piDogSimpleList : nullptr;
  if (!list || !list->isVisible()) return std::nullopt;
  // The limit ends the search when the list cannot scroll far enough to show the card.
  for (int turn = 0; turn < 200; ++turn) {
    // Fetched anew on each turn, because scrolling may make the list measure or replace its items.
    // A card that has no height yet cannot be aimed at.
    const piDogSimpleListView::ListItem* card = list->Item(index);
    if (!card || card->Height() <= 0) return std::nullopt;
    // The card's middle in view coordinates. Top 900, height 100 and a scroll position of 600 give
    // 350; a list 300 high accepts values between 4 and 296, so the wheel turns down by one notch
    // and the sum is done again.
    const qint64 middle = card->Top() + card->Height() / 2 - list->ScrollPositionY();
    if (middle > 4 && middle < list->height() - 4) {
      // Half of the narrower width, so the point lies on the card and also within the visible part
      // of the list.
      const int x = int(qMin<qint64>(card->Width(), list->ViewWidth()) / 2);
      return QPoint(x, int(middle));
    }
    // One notch of the wheel towards the card, over the list.
    QWidget* top = list->window();
    const QPoint over = list->rect().center();
    const QPoint notch(0, middle > 0 ? -120 : 120);
    QWindowSystemInterface::handleWheelEvent(top->windowHandle(), nextTimestamp(), list->mapTo(top, over),
                                             list->mapToGlobal(over), QPoint(), notch);
    // The notch has to be handled before the next turn reads the scroll position.
    QWindowSystemInterface::flushWindowSystemEvents();
  }
  return std::nullopt;
}

// ---- The Selection page ---------------------------------------------------------------

bool onPage(int page) {
  // The text after the number keeps page 1 from matching "Page 12 / ".
  const QString prefix = QStringLiteral("Page %1 / ").arg(page);
  // The label can change before the cards do, so the list and the arrows must be back in use, and
  // the list's layout at rest, before the page counts as reached.
  return waitFor([&] {
           return shownText(QStringLiteral("Label_PVXpages")).startsWith(prefix) &&
                  shown(QStringLiteral("piDogSimpleList")) && enabled(QStringLiteral("UpDownArrows1"));
         }) &&
         listSettled();
}

bool clickPageArrowDirectly(bool forward) {
  QWidget* arrows = control(QStringLiteral("UpDownArrows1"));
  if (!arrows) return false;
  // Aims at the middle of one half: in a control 40 high, forward clicks at 10 and back at 30.
  const int quarter = arrows->height() / 4;
  return clickDirectly(arrows, QPoint(arrows->width() / 2, forward ? quarter : arrows->height() - quarter));
}

QString clickCardDirectly(int index) {
  const auto at = cardInView(index);
  if (!at) return {};
  W_Main* w = W_Main::existing();
  // Read before the click, so the result names the card aimed at, whatever the click does to the
  // list. An empty result means that no click was made.
  const QString label = w->piDogSimpleList->Item(index)->Label();
  if (!clickDirectly(w->piDogSimpleList, *at)) return {};
  return label;
}

bool searchAndChooseCard(const QString& key) {
  if (!clickDirectly("PushButton_Search")) return false;
  // Without a main window the search click above has already failed, so w is not null from here
  // on.
  W_Main* w = W_Main::existing();
  const auto cardOf = [&]() -> int {
    // The space after the key makes it match as a whole: "12" finds "ID:12 " but not "ID:123 ".
    for (int i = 0; i < w->piDogSimpleList->Count(); ++i)
      if (w->piDogSimpleList->Item(i)->Label().startsWith(QStringLiteral("ID:") + key + QLatin1Char(' ')))
        return i;
    return -1;
  };
  if (!waitFor([&] { return cardOf() >= 0; }) || !listSettled()) return false;
  // The index is looked up again, since the list may have changed while it was settling.
  const auto at = cardInView(cardOf());
  if (!at || !clickDirectly(w->piDogSimpleList, *at)) return false;
  // The label naming the chosen key shows that the program took the click. The space has the same
  // purpose as in the search above.
  return waitFor([&] { return shownText("Label_SelectedPVX").startsWith(key + QLatin1Char(' ')); });
}

Window_Edit* openEditDialog() {
  if (!clickDirectly(QStringLiteral("PushButton_Edit"))) return nullptr;
  if (!waitFor([] { return Window_Edit::existing() && Window_Edit::existing()->isVisible(); }))
    return nullptr;
  Window_Edit* d = Window_Edit::existing();
  // The dialog can be visible before it is filled in, and a title is taken as the sign that it has
  // been. An item with an empty title would run into the timeout.
  if (!waitFor([d] { return !d->TextField_Title->text().isEmpty(); })) return nullptr;
  return d;
}

bool fillManualUpload(const QString& title, const QString& keywords, const QString& artist) {
  W_Main& w = window();
  // Each step needs the one before it, and the chain stops at the first that fails. The row count
  // is checked before row 1 is read; row 0 is passed over. The form is filled in but not sent.
  return clickPageTabDirectly(2) && waitFor([] { return shown("PopupMenu_Upload"); }) &&
         chooseDirectly("PopupMenu_Upload", QStringLiteral("Manual")) &&
         w.PopupMenu_Ucategory->RowCount() > 1 &&
         chooseDirectly("PopupMenu_Ucategory", w.PopupMenu_Ucategory->RowText(1)) &&
         retypeDirectly("TextField_Uartist", artist) && retypeDirectly("TextField_Uitem", title) &&
         retypeDirectly("TextArea_TagsManual", keywords);
}

bool priceSettled() {
  W_Main* w = W_Main::existing();
  return w && waitFor([w] {
           const QString price = shownText("Label_calculatedPrice");
           // The waiting message comes from the same string table the program uses, so the test
           // holds in whichever language is set. Both timers must be idle as well, or the price
           // shown could be about to change.
           return !price.isEmpty() && price != Strings::text(QStringLiteral("Strings.PleaseWait")) &&
                  !w->Timer_FixPVX->isActive() && !w->Timer_Pricing->isActive();
         });
}

bool measureOnTheRoomDirectly(int pixels) {
  QWidget* canvas = control(QStringLiteral("CanvasRoom"));
  const auto helpSays = [](const char* key) {
    return waitFor([key] { return shownText("Label_ScaleHelp") == Strings::text(QString::fromLatin1(key)); });
  };
  // The help text shows that the program is ready for the first point; a click made earlier would
  // not count as one.
  if (!canvas || !clickDirectly("PushButton_ScaleRoom") || !helpSays("Strings.ChooseFirst")) return false;
  const int y = canvas->height() / 2;
  // Centres the two points so that they lie exactly pixels apart: on a canvas 800 wide, 200 pixels
  // give x 300 and 500. Pixels has to be smaller than the width, or the clicks miss the canvas.
  const int left = (canvas->width() - pixels) / 2;
  return clickDirectly(canvas, QPoint(left, y)) && clickDirectly(canvas, QPoint(left + pixels, y)) &&
         helpSays("Strings.ChooseSize");
}

bool toWallArt() {
  W_Main* w = W_Main::existing();
  // The list must hold a card and be at rest before one is aimed at, or the card could move away
  // under the click.
  if (!w || !clickPageTabDirectly(0) || !waitFor([] { return shown("PushButton_Search"); }) ||
      !clickDirectly("PushButton_Search") || !waitFor([w] { return w->piDogSimpleList->Count() > 0; }) ||
      !listSettled())
    return false;
  const auto card = cardInView(0);
  // The confirm button becomes enabled once the choice has been taken, so it is waited for. The
  // price comes last, because the new page still works it out after its slider has appeared.
  return card && clickDirectly(w->piDogSimpleList, *card) &&
         waitFor([] { return enabled("PushButton_confirmPVXselection"); }) &&
         clickDirectly("PushButton_confirmPVXselection") &&
         waitFor([] { return shown("Slider_FrameSize"); }) && priceSettled();
}

bool queueFileMenuClick() {
  MainMenuBar* bar = MainMenuBar::existing();
  // A menu title is an action and not a widget, so the click goes to the bar at the place where
  // the title is drawn.
  return bar && queueClick(bar, bar->actionGeometry(bar->FileMenu->menuAction()).center());
}

bool openBatchUpload() {
  // The popup is waited for before it is used, and the Import button afterwards, since both the
  // page and the chosen form can take a moment to appear.
  if (!clickPageTabDirectly(2)) return false;
  if (!waitFor([] { return shown("PopupMenu_Upload"); })) return false;
  if (!chooseDirectly("PopupMenu_Upload", QStringLiteral("Batch (CSV)"))) return false;
  return waitFor([] { return shown("PushButton_Import"); });
}

bool importBatchList(const QString& path) {
  // The answer has to be waiting before the click, as the file dialog may be asked for while the
  // click is being handled.
  desktop().fileAnswers.push_back({path});
  if (!clickDirectly("PushButton_Import")) return false;
  // An empty queue shows that the path was taken, not that the import has finished. Answers left
  // over from earlier steps would hold this up.
  return waitFor([] { return desktop().fileAnswers.empty(); });
}

// ---- Modal boxes and dialogs ----------------------------------------------------------

namespace {
QString boxText(QWidget* box) {
  if (auto* m = qobject_cast<QMessageBox*>(box)) {
    // The informative text goes on a line of its own, so a test can compare both parts in one
    // string. Windows other than message boxes are known by their title.
    return m->informativeText().isEmpty() ? m->text() : m->text() + QLatin1Char('\n') + m->informativeText();
  }
  return box->windowTitle();
}

QList<QAbstractButton*> buttonsOf(QWidget* box) {
  if (auto* m = qobject_cast<QMessageBox*>(box)) return m->buttons();
  QList<QAbstractButton*> out;
  // Hidden buttons are left out, because a person could not press them.
  for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
    if (b->isVisible()) out << b;
  return out;
}

QString plain(QString caption) {
  // Removes the mnemonic mark, so "&Save" is matched as "Save". The caption is a copy, so the
  // button keeps its own.
  return caption.remove(QLatin1Char('&'));
}
}  // namespace

ModalAnswers::ModalAnswers() {
  // Filtering at the application shows this object the events of boxes that do not exist yet. The
  // timer goes on firing inside a box's own event loop, where the code that opened the box is
  // still waiting.
  qApp->installEventFilter(this);
  m_timer.setInterval(10);
  connect(&m_timer, &QTimer::timeout, this, &ModalAnswers::poll);
  m_timer.start();
}

ModalAnswers::~ModalAnswers() {
  m_timer.stop();
  // One may outlive the application object (a child run's static answers).
  if (qApp) qApp->removeEventFilter(this);
}

bool ModalAnswers::eventFilter(QObject* watched, QEvent* event) {
  // A box's waits are the ones its handler opened before showing it: waits
  // nest, so any more open later were opened beneath the box.
  if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
    auto* box = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Show && box->isModal())
      m_waitsAtShow.insert(box, BlockingWait::depth());
    else if (event->type() == QEvent::Hide)
      m_waitsAtShow.remove(box);
  }
  // The answer given reached the box: a wait open by then would have
  // dropped it before any filter installed earlier than its own saw it.
  if (m_answered && m_given && !m_taken && event->spontaneous()) {
    // Window system input reaches the QWindow first and the widget after it, so either one counts
    // as arrival. Events the program makes itself are not spontaneous and are not taken for the
    // answer.
    const bool toBox = watched == m_answered->windowHandle() || watched == m_answered.data();
    switch (m_given->kind) {
      case Answer::Kind::Escape:
      case Answer::Kind::Return:
        m_taken = toBox && event->type() == QEvent::KeyPress;
        break;
      case Answer::Kind::Close:
        m_taken = toBox && event->type() == QEvent::Close;
        break;
      case Answer::Kind::Button:
        // The release is what completes a click on a button, so the press alone is not enough.
        m_taken = toBox && event->type() == QEvent::MouseButtonRelease;
        break;
      case Answer::Kind::Act:
        break;
    }
  }
  // Watches without taking anything: the box must still get its input.
  return false;
}

QString ModalAnswers::holdingBack() const {
  QWidget* box = QApplication::activeModalWidget();
  // An empty result means that nothing speaks against answering now; otherwise the text names the
  // reason.
  if (!box || !box->isVisible()) return {};
  // The window has the keyboard once the window system made it active,
  // and one of its controls once Qt has finished activating it.
  const QWidget* control = QApplication::focusWidget();
  if (QGuiApplication::focusWindow() != box->windowHandle() || !control || control->window() != box)
    return QStringLiteral("the box without the keyboard: ") + boxText(box);
  // With one wait open when the box was shown, a depth of 2 holds the answer back. A box without
  // an entry is compared with the present depth and passes.
  if (BlockingWait::depth() > m_waitsAtShow.value(box, BlockingWait::depth()))
    return QStringLiteral("a wait open beneath the box: ") + boxText(box);
  if (windowWorkDue()) return QStringLiteral("the window's own work due beneath the box: ") + boxText(box);
  return {};
}

void ModalAnswers::escape() {
  // Answers are used in the order they were added, one for each time a box is dealt with, so a
  // journey adds them before the step that opens the box.
  m_answers.push_back({Answer::Kind::Escape, {}, {}});
}
void ModalAnswers::enter() {
  m_answers.push_back({Answer::Kind::Return, {}, {}});
}
void ModalAnswers::close() {
  m_answers.push_back({Answer::Kind::Close, {}, {}});
}
void ModalAnswers::press(const QString& buttonText) {
  // The caption is given without its mnemonic mark, as plain() removes it from the buttons before
  // comparing.
  m_answers.push_back({Answer::Kind::Button, buttonText, {}});
}
void ModalAnswers::queue(const QString& how) {
  // Words other than these three are taken as a button's caption.
  if (how == QLatin1String("escape"))
    escape();
  else if (how == QLatin1String("close"))
    close();
  else if (how == QLatin1String("return"))
    enter();
  else
    press(how);
}
void ModalAnswers::act(std::function<void(QWidget*)> steps) {
  // The steps run inside poll() and get the box itself. They may open further boxes, which are
  // answered from the same queue.
  m_answers.push_back({Answer::Kind::Act, {}, std::move(steps)});
}

void ModalAnswers::poll() {
  QWidget* box = QApplication::activeModalWidget();
  // While an act's steps run an event loop of their own, this timer fires again. The box in hand
  // is then left alone, but another box opened above it still gets its answer.
  if (!box || !box->isVisible() || m_inHand.contains(box)) return;
  // A box seen first here came before this answerer: its waits are the
  // ones open now.
  if (!m_waitsAtShow.contains(box)) m_waitsAtShow.insert(box, BlockingWait::depth());
  // An answer is judged once the program has taken it from the queue.
  if (box == m_answered && !inputQueueEmpty()) return;
  if (box == m_answered && m_given && !m_taken) {
    // Taken from the queue inside a wait that opened after it was given (a
    // price the timer that gave it ran in): dropped. A person answers again
    // once the window is idle.
    if (holdingBack().isEmpty()) give(box, *m_given);
    return;
  }
  // A person answers a box once it has the keyboard (a key sent before the
  // window system has made it active goes to the window that still has it)
  // and once the busy window beneath it is idle again, with nothing of its
  // own due that could open a wait before the answer is taken.
  if (!m_answers.empty() && !holdingBack().isEmpty()) return;
  if (box == m_answered) {
    // The last answer should have closed it.
    leftOpen << boxText(box);
    // Forgets the spent answer; the box then gets the next one in the queue, or is dismissed if
    // there is none.
    m_answered = nullptr;
  } else if (box != m_acted) {
    // Noted before the answer, as the box may be gone afterwards. A box seen again after an act is
    // not noted twice.
    texts << boxText(box);
    QStringList captions;
    for (QAbstractButton* b : buttonsOf(box)) captions << plain(b->text());
    buttons << captions;
  }
  if (m_answers.empty()) {
    // Nobody expected it: note it and get it out of the way.
    if (box != m_answered) unexpected << boxText(box);
    // reject() ends the dialog's exec() with the result of a cancel, so the code that opened it
    // can go on. Other modal windows have no such result and are hidden.
    if (auto* d = qobject_cast<QDialog*>(box))
      d->reject();
    else
      box->hide();
    return;
  }
  // Copied and removed before it is used, because an act can lead back into poll(), which must
  // then find the next answer at the front.
  const Answer a = m_answers.front();
  m_answers.pop_front();
  m_inHand.insert(box);
  if (a.kind == Answer::Kind::Act) {
    // Set before the steps run, so that a box still open after them is recognised at the next
    // look.
    m_acted = box;
    a.steps(box);
  } else {
    m_acted = nullptr;
    give(box, a);
  }
  m_inHand.remove(box);
}

void ModalAnswers::give(QWidget* box, const Answer& a) {
  // Also called to repeat a dropped answer, so the record of the earlier attempt is started
  // afresh: m_taken stays false until eventFilter() sees the input arrive.
  m_answered = box;
  m_given = a;
  m_taken = false;
  // Queued, as a person's key or click comes: the program takes it when it
  // takes input. Handed over at once it would land wherever this timer
  // fires, a field's LostFocus step inside the box's own activation among
  // them, and close the box under Qt's feet.
  switch (a.kind) {
    case Answer::Kind::Escape:
      // Goes to the window that has the keyboard, which is the box: poll() gives an answer only
      // when holdingBack() has found nothing.
      queueKey(Qt::Key_Escape);
      break;
    case Answer::Kind::Return:
      queueKey(Qt::Key_Return);
      break;
    case Answer::Kind::Close:
      queueClose(box);
      break;
    case Answer::Kind::Button: {
      QAbstractButton* chosen = nullptr;
      for (QAbstractButton* b : buttonsOf(box))
        if (plain(b->text()) == a.button) chosen = b;
      if (chosen) {
        queueClick(chosen, chosen->rect().center());
      } else {
        // The message is put together before the reset, because on a repeat the answer passed in
        // is m_given itself.
        unexpected << QStringLiteral("no button ") + a.button + QStringLiteral(" in: ") + boxText(box);
        // With nothing given, the next look does not repeat this answer but goes on to the next
        // one, or dismisses the box.
        m_given.reset();
      }
      break;
    }
    case Answer::Kind::Act:
      break;
  }
}

// ---- Responsiveness ------------------------------------------------------------------

void GapProbe::start() {
  m_timer.setTimerType(Qt::PreciseTimer);
  m_timer.setInterval(1);
  // Connected once, so a probe that is started again does not run the handler twice for one tick.
  if (!m_connected) {
    connect(&m_timer, &QTimer::timeout, this, [this] {
      const qint64 now = m_clock.elapsed();
      // The timer asks for a tick every millisecond, so a longer distance between two ticks is
      // time the event loop was kept busy. A handler that blocks for 80 ms shows up as a gap of
      // about 80.
      m_longest = qMax(m_longest, now - m_last);
      m_last = now;
    });
    m_connected = true;
  }
  m_longest = 0;
  m_clock.start();
  // Matches the clock that has just been restarted; an older value would spoil the first gap.
  m_last = 0;
  m_timer.start();
}

void GapProbe::stop() {
  // A second stop() changes nothing; otherwise the idle time since the first would count as a gap.
  if (!m_timer.isActive()) return;
  // Includes the gap still open, since a block that lasted up to this call has had no tick to
  // record it.
  m_longest = qMax(m_longest, m_clock.elapsed() - m_last);
  m_timer.stop();
}

bool inputQueueEmpty() {
  // Covers input waiting in the window system's queue; events posted within Qt are the matter of
  // queuedSoFarHandled().
  return QWindowSystemInterface::windowSystemEventsQueued() == 0;
}

bool queuedSoFarHandled() {
  // Shared with the posted call, which may still run after the wait has timed out and this
  // function has returned.
  auto reached = std::make_shared<bool>(false);
  // A queued call lines up behind the events already posted with the same priority, so when it
  // runs, those have been delivered.
  QMetaObject::invokeMethod(
      qApp, [reached] { *reached = true; }, Qt::QueuedConnection);
  return waitFor([reached] { return *reached; });
}

// Both functions run on the new thread, so input can be given while the main thread is blocked and
// its timers stand still. They must therefore be fit to run outside the main thread.
InputFromOutside::InputFromOutside(std::function<bool()> due, std::function<bool()> give)
    : m_thread([this, due = std::move(due), give = std::move(give)] {
        while (!m_stop.load() && !due()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // If the object is destroyed before the moment comes, nothing is given.
        if (!m_stop.load()) m_given = give();
      }) {}

InputFromOutside::~InputFromOutside() {
  // Set before the join, or a condition that never comes true would keep the thread, and this
  // destructor, waiting. The join is needed because the thread uses this object's members.
  m_stop = true;
  m_thread.join();
}

DueSteps::DueSteps() {
  m_tick.setInterval(5);
}

void DueSteps::whenDue(std::function<bool()> due, std::function<void()> step) {
  // Shared by the copies of the connected function, so that the step runs a single time although
  // the connection stays.
  auto done = std::make_shared<bool>(false);
  ++m_pending;
  connect(&m_tick, &QTimer::timeout, this, [this, due = std::move(due), step = std::move(step), done] {
    if (*done || !due()) return;
    *done = true;
    // The step is marked done and taken off the count before it runs. It may open an event loop in
    // which this timer fires again, and must not be started a second time there.
    --m_pending;
    step();
  });
  if (!m_tick.isActive()) m_tick.start();
}

void DueSteps::everyTick(std::function<void()> watch) {
  // Runs at each tick until reset() and is not part of the pending count, so a watch does not make
  // steps look unfinished.
  connect(&m_tick, &QTimer::timeout, this, std::move(watch));
  if (!m_tick.isActive()) m_tick.start();
}

void DueSteps::reset() {
  m_tick.stop();
  // Drops the watches along with the steps, those not yet due included, and the count starts again
  // from zero. The timer runs again when something new is added.
  m_tick.disconnect();
  m_pending = 0;
}

}  // namespace journey
