#pragma once
#include <QDialog>
#include <QStringList>

#include "platform/Controls.h"

class QLabel;

// The About box: a small fixed dialog with the credits and an OK button.
// One at a time: instance() gives the open one or makes (and shows) a new
// one; once closed it is gone.
class Window_About : public QDialog {
  Q_OBJECT
 public:
  // The accessor Window_About.
  static Window_About& instance();
  static Window_About* existing();

  // The credit lines, top to bottom.
  static QStringList AboutLines();
  // Turns a label's text white; the Open handler of this box's label and of
  // the labels of the other dark dialogs.
  static void Label1_Open(QLabel* label);

  PushButton* PushButton_OK = nullptr;
  Label* Label1 = nullptr;

  void PushButton_OK_Action();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  explicit Window_About(QWidget* parent);
  ~Window_About() override;
  void Layout();
  void CreateControls();
  void _CreateControls0();
  static Window_About* s_instance;
};
