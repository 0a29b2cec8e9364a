#pragma once
#include <QWidget>

#include "platform/Controls.h"

// The dialog that guards the Preferences page with the user's PIN. One at a
// time: instance() returns the open one or makes a new one, which opens at
// once, turns the main window to the Selection page and waits for the PIN.
// It acts on the main window's tab panel directly and keeps nothing.
class Window_PIN : public QWidget {
  Q_OBJECT
 public:
  // The open dialog, created (and opened) when none is.
  static Window_PIN& instance();
  // The open dialog, or nullptr.
  static Window_PIN* existing();
  ~Window_PIN() override;

  // Shows the dialog and returns at once; an open one comes to the front.
  void Show();
  // Closes the dialog; the next instance() makes a new one.
  void Close();

  PushButton* PushButton_Cancel = nullptr;
  PushButton* PushButton_OK = nullptr;
  TextField* TextField1 = nullptr;
  Label* Label1 = nullptr;
  Label* Label2 = nullptr;

  void Event_Open();
  void TextField1_TextChange();
  void PushButton_OK_Action();
  void PushButton_Cancel_Action();
  void TextField1_Open();
  void Label1_Open();
  void Label2_Open();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  explicit Window_PIN(QWidget* parent);
  void Layout();
  void CreateControls();
  void _CreateControls0();

  bool m_closing = false;
  static Window_PIN* s_instance;
};
