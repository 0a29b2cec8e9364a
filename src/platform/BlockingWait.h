#pragma once
#include <functional>

class QMouseEvent;
class QObject;

// While one lives on the window's thread, the window is busy for the person:
// it paints, its timers run and its close is taken, but clicks, wheel turns,
// drops, touches, gestures and shortcut keys are dropped, never delivered
// later. Text typed, or composed by an input method, into the field the
// person put the keyboard in before the wait (by a click, a Tab, or a press
// on it once it has the keyboard) is kept and reaches that field, in order,
// once the outermost wait ends, and only while it still has the keyboard, so
// a digit typed while a price is asked is not lost; once anything else they
// did in the wait is dropped, all of it is dropped too. A box that opened
// and closed before gives the keyboard back to that field with the choice.
// A field the program moved the keyboard to, and a password or PIN field,
// get nothing. A button pressed before the wait, with the mouse or a key, is
// let go by its release there, without a click. A box or dialog that comes
// up during the wait takes input as usual. A busy cursor shows meanwhile.
// Nested waits share one filter. Made elsewhere than on the window's thread
// it does nothing.
class BlockingWait {
 public:
  BlockingWait();
  ~BlockingWait();
  BlockingWait(const BlockingWait&) = delete;
  BlockingWait& operator=(const BlockingWait&) = delete;

  // How many blocking waits are open now on the window's thread.
  static int depth();

  // Runs `work` from the window's event loop once no blocking wait is open:
  // at the loop's next pass, or when the outermost wait has ended. For a
  // queued start of work that waits itself (a request): begun under a
  // blocking wait, it would hold that wait's handler until it ends. Nothing
  // runs once `context` is gone.
  static void runWhenNoneOpen(QObject* context, std::function<void()> work);

  // A press that this test accepts passes during the waits: the one control
  // that stays live while its work blocks the window now and then (the
  // button that stops a running batch). Empty: every press is dropped.
  using LiveTest = std::function<bool(QObject* target, const QMouseEvent& press)>;
  static void setLiveTest(LiveTest test);

 private:
  bool m_active = false;
};
