#pragma once
// Journeys: tests that use the shown main window as a person does. Once the
// window is up they give it input events only (clicks, drags and keys at
// widget positions, the focus moving with them) and read what the person
// sees; they never call a handler or set a field. The real modal boxes come
// up and are answered with keys and clicks as well.
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>
#include <optional>
#include <thread>

#include "fakeservice/FakeService.h"
#include "platform/Dialogs.h"

class QAbstractSlider;
class QWidget;
class W_Main;
class Window_Edit;

namespace journey {

// ---- The window --------------------------------------------------------------

struct Setup {
  // The size of the window's content (the menu bar comes on top); a width
  // of 0: the size the program opens its window at.
  int width = 1024;
  int height = 768;
  // The account the preferences file names; its password is in the
  // credential store, as an earlier run would have left it.
  QString user = QStringLiteral("demo");
  QString password = QStringLiteral("demo-pass");
  // False: the preferences an earlier run left are read as they are.
  bool writePrefs = true;
};

// Starts the fake and points the program at it, writes the preferences file,
// runs the program's own start-up (splash, login, lists) and shows the main
// window at the given size, active, with the keyboard in it. False, with the
// reason as a warning, when any of that fails.
bool start(fakeservice::FakeService& fake, const Setup& setup = {});
W_Main& window();

// The desktop's own dialogs (files, colours) and viewers are the desktop's,
// not the program's: journeys answer them from code. Messages and
// confirmations are the program's real boxes (see ModalAnswers).
class Desktop : public DesktopDialogs {
 public:
  std::deque<QStringList> fileAnswers;  // one entry per dialog; empty: cancelled
  std::deque<QColor> colourAnswers;     // none left: cancelled
  QStringList opened;                   // files and addresses handed to the desktop

  QString openFile(const QString&, const QString&) override;
  QStringList openFiles(const QString&, const QString&) override;
  QStringList chooseFiles(const FileChoice&) override;
  QString saveFile(const QString&, const QString&) override;
  QStringList saveFilters;  // the filter of each typed save dialog
  QString saveFileOfType(const QString&, const QString&, const QString&) override;
  QString selectFolder(const QString&) override;
  bool chooseColor(QColor& colour, const QString&) override;
  void openWithDesktop(const QString& pathOrUrl) override;
  bool openFileWithDesktop(const QString& path) override;

 private:
  QStringList nextFiles();
};
// Installed by start().
Desktop& desktop();

// A control of the main window by its design name; nullptr (with a warning)
// when there is none.
QWidget* control(const QString& name);
template <class T>
T* control(const QString& name) {
  return qobject_cast<T*>(control(name));
}

// ---- Input delivered at once ------------------------------------------------
// The helpers named "...Directly" hand their input to the program and have
// it handled before they return, as input reaches a program that is idle.
// Called from a timer inside the program's work they would slip past a wait
// that holds the person's input back: input that arrives during work is
// given with the queue... helpers further down.

// ---- Mouse -------------------------------------------------------------------
// Each returns false (with a warning) when the control is missing or not
// shown: a person cannot click what is not there.

// A click at the control's centre, or at a point of it. A click into another
// window gives that window the keyboard, as window managers do, unless a
// modal box holds it. Press and release reach the program together, as a
// quick click reaches a busy window: the release is already waiting while
// the press's handlers run (a field's LostFocus, a slider's step, a drag's
// start).
bool clickDirectly(const QString& name);
bool clickDirectly(QWidget* widget);
bool clickDirectly(QWidget* widget, QPoint at);
// Press, moves, release: a drag in `steps` moves along the straight line,
// each move at the nearest whole pixel.
bool pressDirectly(QWidget* widget, QPoint at);
bool moveDirectly(QWidget* widget, QPoint at);
bool releaseDirectly(QWidget* widget, QPoint at);
bool dragDirectly(QWidget* widget, QPoint from, QPoint to, int steps);
// The same as clickDirectly(), named where a journey leans on the release waiting
// (remote desktops, touch screens and tablets deliver clicks that way too).
bool clickArrivingTogetherDirectly(QWidget* widget, QPoint at);
bool clickArrivingTogetherDirectly(const QString& name);
// A click (press and release) put in the window system's queue and left
// there: the program takes it when it next reads input, as with a click made
// while it is busy. Several queued in a row arrive in that order.
bool queueClick(QWidget* widget, QPoint at);
bool queueClick(const QString& name);

// Opens a pop-up menu with a click and clicks the row with that text.
bool chooseDirectly(const QString& popupName, const QString& rowText);

// A click on the tab of that page of the window's page panel.
bool clickPageTabDirectly(int page);
// That click, and the wait until the page shows.
bool toPageDirectly(int page);

// ---- Keyboard ----------------------------------------------------------------

// The widget that has the keyboard now (nullptr when none).
QWidget* focus();
// A key pressed and released where the keyboard is.
bool keyDirectly(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Text typed where the keyboard is, one key at a time.
bool typeDirectly(const QString& text);
// The named field clicked, all its text chosen and `text` typed over it
// (an empty text deletes it).
bool retypeDirectly(const QString& field, const QString& text);
// Text typed while the program is busy: every key is queued before the
// first is handled, so each key's handler finds the later keys waiting.
bool typeArrivingTogetherDirectly(const QString& text);

// What an input method hands the control that has the keyboard: the text it
// is composing (shown in the field until committed) and the text it commits
// (a dead key and its letter, a compose sequence, a word chosen in an IME).
// Qt's input method sends it straight to the control, not through the
// window system's queue, so it may be given from a step inside the
// program's wait as well.
bool composeDirectly(const QString& preedit, const QString& commit);

// ---- Input that arrives while the program is busy ------------------------------
// Put in the window system's queue and left there, as input arrives while a
// handler runs: the program takes it whenever it next takes the person's
// input, or holds it back. Give it from a timer that fires inside the work
// (while the fake holds an answer, while a list is read), or before a wait.
// Each returns false (with a warning) when the control cannot be clicked now.

// A press and its release, together: queueClick above.
// A click on the tab of that page of the window's page panel.
bool queueClickPageTab(int page);
// Both clicks of a double click, the second within the desktop's
// double-click interval.
bool queueDoubleClick(const QString& name);
// A key pressed and released where the keyboard is; text is what it types.
bool queueKey(int key, const QString& text = {});
// The window system's close button of the widget's window.
bool queueClose(QWidget* widget);
// The release of a button pressed with pressDirectly(), at a point of the
// widget, left in the queue: the press came before the program got busy.
bool queueRelease(QWidget* widget, QPoint at);
// A click into a window of another program: the window system takes the
// keyboard from this program's windows. Any helper that clicks or types
// gives it back first, as a click into this program's window would.
bool queueKeyboardToAnotherProgram();
// One key event put in the window system's queue for where the keyboard
// is, and nothing handled: it reaches the program when the program next
// takes input, as a key held down while the program works delivers its
// repeats (a press or a release; `repeat` marks an auto-repeat).
bool queueKey(QEvent::Type type, int key, bool repeat);

// ---- Waiting -----------------------------------------------------------------

// Lets the program run until the condition holds, at most timeoutMs.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);
// The card list has measured and stacked its cards and wants nothing more.
bool listSettled();
// Nothing the window set going by itself can come before input queued now:
// no wait that blocks the window is open but the `waitsHeld` the journey
// holds with the fake, and no timer of the window's is armed (the price, the
// room's checks). Such work may open a wait of its own before the program
// takes the input, which then drops it. Read from the window's thread: a
// journey queues input only once this holds, and leaves the window so at the
// end of each test function, since a price armed there runs in the next.
bool nothingElseDue(int waitsHeld = 0);
// The slider holds no press and repeats no step: nothing moves it again
// until new input comes (a lost release leaves a step repeating).
bool sliderAtRest(const QAbstractSlider* slider);

// ---- What a person sees --------------------------------------------------------

// The text a control shows: a label's caption, a field's text, a button's
// caption, a pop-up's chosen row.
QString shownText(const QString& name);
// Shown on screen now: the control and all its parents visible.
bool shown(const QString& name);
bool enabled(const QString& name);

// The centre of a card of the result list in the list's coordinates, after
// the list has been scrolled (by wheel turns) until the card is in view.
// Nothing when there is no such card.
std::optional<QPoint> cardInView(int index);

// ---- The Selection page ---------------------------------------------------------

// The page label reads this page, the list and the arrows are back, and the
// new page's cards stand still.
bool onPage(int page);
// A click on the upper (forward) or lower half of the page arrows.
bool clickPageArrowDirectly(bool forward);
// Clicks the card (scrolled into view first) and returns its label as drawn
// on it; empty when there is no such card or it could not be clicked.
QString clickCardDirectly(int index);
// Searches with the page's filters as they stand, clicks the card of the
// artwork "publisher_image" and waits until the caption names it.
bool searchAndChooseCard(const QString& key);

// Opens the edit dialog of the chosen artwork with the Edit button; the
// dialog once it is shown and filled (its title is the artwork's), else nullptr.
Window_Edit* openEditDialog();

// ---- The Wall Art page --------------------------------------------------------------

// The first card of a search with the page's filters as they stand, chosen
// and confirmed: the Wall Art page with its price settled.
bool toWallArt();
// A price is shown (not "Please wait") and no size check or pricing is due.
bool priceSettled();
// Adjust, then a click at each end of an object `pixels` wide across the
// middle of the room: true once the help line asks for the object's width.
bool measureOnTheRoomDirectly(int pixels);

// ---- The menu bar ----------------------------------------------------------------

// A click on the menu bar's File menu, left in the window system's queue.
bool queueFileMenuClick();

// ---- The Upload page --------------------------------------------------------------

// Fills a manual upload: the Preferences page opened by its tab, the
// upload form's Manual mode, its first category, and the artist, title and
// keywords typed over what the fields held (an empty one deleted). True
// when every step was given; Upload may still want other fields.
bool fillManualUpload(const QString& title, const QString& keywords,
                      const QString& artist = QStringLiteral("Ann"));
// Opens the Preferences page by its tab and chooses the batch mode of the
// upload form; true once Import is shown.
bool openBatchUpload();
// Presses Import with the file dialog answered by `path`.
bool importBatchList(const QString& path);

// ---- Modal boxes and dialogs ---------------------------------------------------

// Answers the real modal boxes and dialogs that come up while it lives, one
// queued answer per box, with keys and clicks; records what each said.
// A box that comes while no answer is queued is recorded as unexpected and
// closed (the test then fails on `unexpected`), so a journey never hangs.
// As a person does, it answers a box once the box has the keyboard and the
// window is not busy beneath it: while a wait opened after the box came up
// runs (a price asked under it), the window drops the answer, so it waits.
// The answer is queued as a person's key or click is; one the busy window
// dropped before the box got it is given again once the window is idle.
class ModalAnswers : public QObject {
  Q_OBJECT
 public:
  ModalAnswers();
  ~ModalAnswers() override;

  // Queue the next answer.
  void escape();
  void enter();
  // The window system's close button of the box.
  void close();
  void press(const QString& buttonText);
  // One of the above by name, as a data row gives it: "escape", "close",
  // "return", or else the caption of the button to press.
  void queue(const QString& how);
  // Anything else done to the dialog with input events (typing into its
  // fields, ...), before it is answered by a following entry if needed.
  void act(std::function<void(QWidget* dialog)> steps);

  // Per box, in order: its text (a message box's text and informative text
  // joined by a line break; another dialog's window title).
  QStringList texts;
  // Per box: the captions of its buttons in their order.
  QList<QStringList> buttons;
  // Boxes that came with no answer queued, and boxes an answer left open.
  QStringList unexpected;
  QStringList leftOpen;

  int pending() const { return int(m_answers.size()); }
  bool allUsed() const { return m_answers.empty(); }
  // Why the box up now is not answered yet (no keyboard, a wait beneath
  // it); empty when none waits: for a failure message.
  QString holdingBack() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Answer {
    enum class Kind { Escape, Return, Close, Button, Act } kind;
    QString button;
    std::function<void(QWidget*)> steps;
  };
  void poll();
  // Queues the answer's key, click or close for the box.
  void give(QWidget* box, const Answer& a);
  std::deque<Answer> m_answers;
  QTimer m_timer;
  QPointer<QWidget> m_answered;   // the box the last closing answer went to
  std::optional<Answer> m_given;  // that answer
  bool m_taken = false;           // the box got it
  QPointer<QWidget> m_acted;      // the box the last act() steps went to
  QSet<QWidget*> m_inHand;        // boxes being answered right now
  // How many waits that block the window were open as each box came up.
  QHash<const QWidget*, int> m_waitsAtShow;
};

// ---- Responsiveness --------------------------------------------------------------

// The longest time the event loop went without serving a 1 ms timer while
// the probe ran: how long the window stood still for a person.
class GapProbe : public QObject {
  Q_OBJECT
 public:
  void start();
  void stop();
  qint64 longestGapMs() const { return m_longest; }

 private:
  QTimer m_timer;
  QElapsedTimer m_clock;
  qint64 m_last = 0;
  qint64 m_longest = 0;
  bool m_connected = false;
};

// Steps run from the window's thread while it is busy (a timer fires inside
// its waits): each once, on the first tick at which its condition holds; a
// watch on every tick. reset() drops them all. Steps that must come in turn
// say so in their conditions.
class DueSteps : public QObject {
 public:
  DueSteps();
  void whenDue(std::function<bool()> due, std::function<void()> step);
  void everyTick(std::function<void()> watch);
  void reset();
  // The steps that have not run yet.
  int pending() const { return m_pending; }

 private:
  QTimer m_tick;
  int m_pending = 0;
};

// ---- The window system's queue ---------------------------------------------------

// No input waits in the window system's queue: what was queued has been
// taken by the program (or dropped by it).
bool inputQueueEmpty();
// What the program queued for itself so far has been handled: the text a
// wait kept, among it.
bool queuedSoFarHandled();

// Runs `give` on a thread of its own as soon as `due` holds: input queued
// from there reaches the window system's queue even while the window's
// thread is held up in a wait, as a person's input does. `due` may only read
// the fake; `give` only queues input (queueClick, queueKey, queueClose).
// The thread ends when the object goes.
class InputFromOutside {
 public:
  InputFromOutside(std::function<bool()> due, std::function<bool()> give);
  ~InputFromOutside();
  // `give` ran and returned true.
  bool given() const { return m_given.load(); }

 private:
  std::atomic_bool m_stop{false};
  std::atomic_bool m_given{false};
  std::thread m_thread;
};

}  // namespace journey
