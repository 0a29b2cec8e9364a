#pragma once
#include <QString>
#include <functional>

class QWidget;
class W_Main;

// Pieces of the main window's own event handling that tests reach directly.
namespace windowevents {

// The key line of the debug log: "Key:" and the code for keys that type
// nothing (arrows, Return, Escape, Tab and the other control codes); for a
// typed character only that a key was pressed, so a password typed while the
// focus is not in its field never reaches the log.
QString keyLogText(const QString& key);

// Steps and pixels of one smooth scroll of the card list.
constexpr int SmoothScrollSteps = 125;
constexpr int SmoothScrollPixels = 2;

// True for a line edit that hides what is typed (a password or PIN field).
bool isSecretEntry(const QWidget* widget);

// True for a widget that takes typed text (line edits, text areas, spin
// boxes, editable pop-ups): its keys are never the window's.
bool isTextEntry(const QWidget* widget);

// Selects the remembered room row (lastRoom) of Popup_Rooms when the pop-up
// has that row, and logs it with the version; otherwise does nothing.
void selectRememberedRoom(W_Main& window);

// Moves the card list by step pixels, SmoothScrollSteps times, repainting and
// letting pending events run after each step. A scroll asked for while one
// runs (a held arrow key) is dropped. Returns false when dropped or when
// there is no list.
bool smoothScroll(W_Main& window, int step);
bool smoothScrollRunning();

// Told just before the keyboard turns the result page: -1 before PrevPage,
// +1 before nextPage. Empty unless a test watches.
extern std::function<void(int direction)> pageTurnObserver;

}  // namespace windowevents
