#pragma once
#include <QMenuBar>
#include <QPointer>

class QAction;
class QMenu;

// The program's one menu bar: File (Exit, About) and Edit. The main window
// shows it. Exit quits; the Edit items act on the focused text field; About
// is left to the main window, which binds it by name.
class MainMenuBar : public QMenuBar {
  Q_OBJECT
 public:
  // The one menu bar, made on first use. The window that shows it owns it;
  // should that window go, the next call makes a fresh bar.
  static MainMenuBar& instance();
  static MainMenuBar* existing();

  // The entry of this name anywhere in the bar; a menu answers with its
  // title entry. nullptr when there is none.
  QAction* Item(const QString& name) const;

  QMenu* FileMenu = nullptr;
  QAction* FileQuit = nullptr;
  QAction* FileAbout = nullptr;
  QMenu* EditMenu = nullptr;
  QAction* EditUndo = nullptr;
  QAction* EditSeparator1 = nullptr;
  QAction* EditCut = nullptr;
  QAction* EditCopy = nullptr;
  QAction* EditPaste = nullptr;
  QAction* EditClear = nullptr;
  QAction* EditSeparator2 = nullptr;
  QAction* EditSelectAll = nullptr;

 private:
  MainMenuBar();
  void Untitled0();  // the File menu
  void Untitled1();  // the Edit menu
  static QPointer<MainMenuBar> s_instance;
};
