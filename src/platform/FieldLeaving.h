#pragma once
#include <QObject>
#include <functional>
#include <optional>

// What a text field's LostFocus handler needs to know about the keyboard
// leaving it, and how work it starts lets the click that left it happen.
namespace fieldleaving {

// Keeps, from now on, why the keyboard leaves this field.
void watch(QObject* field);
// Why the keyboard last left the field (a click, Tab, a menu, another
// window, the program); nothing while it has not left since watch().
std::optional<Qt::FocusReason> reason(const QObject* field);

// Work that leaving a field starts, when a click left it. Qt takes the
// keyboard away as the press arrives, before the press reaches the control
// that was clicked; work that lets the person's input run at that moment
// takes the release first, and the click is lost half-way (a button that
// never acts and stays drawn pressed). So for a field left by a click the
// press goes on to its control first and the work runs right after it; the
// release, taken as it comes while the work waits, then completes the click.
// A field left any other way runs the work at once. Work whose context is
// gone by then does not run.
void runAfterClick(Qt::FocusReason reason, QObject* context, std::function<void()> work);

}  // namespace fieldleaving
