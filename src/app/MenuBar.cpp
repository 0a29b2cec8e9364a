#include "app/MenuBar.h"

#include <QAction>
#include <QKeySequence>

MainMenuBar::MainMenuBar(QWidget* parent) : QMenuBar(parent) {
  FileMenu = addMenu(tr("&File"));
  FileAbout = FileMenu->addAction(tr("About"));
  FileAbout->setObjectName(QStringLiteral("FileAbout"));
  FileQuit = FileMenu->addAction(tr("Exit"));
  FileQuit->setObjectName(QStringLiteral("FileQuit"));
  FileQuit->setShortcut(QKeySequence::Quit);
  EditMenu = addMenu(tr("&Edit"));
  EditUndo = EditMenu->addAction(tr("Undo"));
  EditMenu->addSeparator();
  EditCut = EditMenu->addAction(tr("Cut"));
  EditCopy = EditMenu->addAction(tr("Copy"));
  EditPaste = EditMenu->addAction(tr("Paste"));
  EditClear = EditMenu->addAction(tr("Delete"));
  EditMenu->addSeparator();
  EditSelectAll = EditMenu->addAction(tr("Select All"));
}
