#pragma once
#include <QDialog>

class Label;
class PushButton;
class TextField;
class W_Main;

// The small sheet that names a new favourites list. One at a time: opening
// it again while it is open gives the same dialog; closing destroys it, so
// every opening starts empty with OK disabled. It returns nothing to its
// opener: OK hands the name to the main window (InputReturned, then AddFav),
// Cancel puts the favourites pop-up back on the default list.
class Window_Input : public QDialog {
  Q_OBJECT
 public:
  // The open dialog, or a new one shown as a sheet of the main window.
  static Window_Input* open(W_Main& main);
  // The open dialog, or nullptr.
  static Window_Input* existing();

  PushButton* PushButton_Cancel = nullptr;
  PushButton* PushButton_OK = nullptr;
  TextField* TextField1 = nullptr;
  Label* Label1 = nullptr;

  void PushButton_OK_Action();
  void PushButton_Cancel_Action();
  void TextField1_TextChange();

  // Escape cancels like the Cancel button.
  void reject() override;

 private:
  explicit Window_Input(W_Main& main);
  W_Main& m_main;
};
