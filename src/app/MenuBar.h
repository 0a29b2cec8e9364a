#pragma once
#include <QMenuBar>

class QAction;

// The program's menu bar: File (About, Exit) and Edit.
class MainMenuBar : public QMenuBar {
  Q_OBJECT
public:
  explicit MainMenuBar(QWidget* parent = nullptr);
  QMenu* FileMenu = nullptr;
  QAction* FileAbout = nullptr;
  QAction* FileQuit = nullptr;
  QMenu* EditMenu = nullptr;
  QAction* EditUndo = nullptr;
  QAction* EditCut = nullptr;
  QAction* EditCopy = nullptr;
  QAction* EditPaste = nullptr;
  QAction* EditClear = nullptr;
  QAction* EditSelectAll = nullptr;
};
