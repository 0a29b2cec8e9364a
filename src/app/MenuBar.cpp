#include "app/MenuBar.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "platform/Quitting.h"

QPointer<MainMenuBar> MainMenuBar::s_instance;

namespace {
enum class EditCommand { Undo, Cut, Copy, Paste, Clear, SelectAll };

// The standard edit commands act on whichever text field has the focus; with
// none focused they do nothing. Read-only fields are only copied from and
// selected. A password field never gives its text away: QLineEdit refuses to
// copy it.
void applyToFocusedText(EditCommand command) {
  QWidget* focus = QApplication::focusWidget();
  if (auto* line = qobject_cast<QLineEdit*>(focus)) {
    const bool editable = !line->isReadOnly();
    switch (command) {
      case EditCommand::Undo:
        if (editable) line->undo();
        break;
      case EditCommand::Cut:
        if (editable) line->cut();
        break;
      case EditCommand::Copy:
        line->copy();
        break;
      case EditCommand::Paste:
        if (editable) line->paste();
        break;
      case EditCommand::Clear:
        if (editable && line->hasSelectedText()) line->del();
        break;
      case EditCommand::SelectAll:
        line->selectAll();
        break;
    }
    return;
  }
  auto apply = [command](auto* edit) {
    const bool editable = !edit->isReadOnly();
    switch (command) {
      case EditCommand::Undo:
        if (editable) edit->undo();
        break;
      case EditCommand::Cut:
        if (editable) edit->cut();
        break;
      case EditCommand::Copy:
        edit->copy();
        break;
      case EditCommand::Paste:
        if (editable) edit->paste();
        break;
      case EditCommand::Clear:
        if (editable) {
          QTextCursor c = edit->textCursor();
          c.removeSelectedText();
          edit->setTextCursor(c);
        }
        break;
      case EditCommand::SelectAll:
        edit->selectAll();
        break;
    }
  };
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
    apply(plain);
  else if (auto* rich = qobject_cast<QTextEdit*>(focus))
    apply(rich);
}

QAction* namedItem(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(name);
  item->setVisible(true);
  item->setEnabled(true);
  if (!shortcut.isEmpty()) item->setShortcut(QKeySequence(shortcut));
  return item;
}

QAction* namedSeparator(QMenu* menu, const QString& name) {
  QAction* item = menu->addSeparator();
  item->setObjectName(name);
  return item;
}
}  // namespace

MainMenuBar& MainMenuBar::instance() {
  if (!s_instance) s_instance = new MainMenuBar();
  return *s_instance;
}

MainMenuBar* MainMenuBar::existing() {
  return s_instance;
}

MainMenuBar::MainMenuBar() : QMenuBar(nullptr) {
  setObjectName(QStringLiteral("MainMenuBar"));
  // No native (global) menu bar: the bar stays inside the window on every
  // desktop, as the window's layout expects.
  setNativeMenuBar(false);
  Untitled0();
  Untitled1();
}

void MainMenuBar::Untitled0() {
  FileMenu = addMenu(QStringLiteral("&File"));
  FileMenu->setObjectName(QStringLiteral("FileMenu"));
  FileMenu->menuAction()->setObjectName(QStringLiteral("FileMenu"));

  // Exit is the quit item: it closes every window (the main window saves its
  // preferences on the way) and ends the program.
  FileQuit = namedItem(FileMenu, QStringLiteral("FileQuit"), QStringLiteral("E&xit"), QString());
  FileQuit->setMenuRole(QAction::QuitRole);
  connect(FileQuit, &QAction::triggered, qApp, [] {
    // A running wait or transfer underneath ends at its next pass.
    quitting::request();
    QApplication::closeAllWindows();
    QCoreApplication::quit();
  });

  FileAbout = namedItem(FileMenu, QStringLiteral("FileAbout"), QStringLiteral("About"), QString());
  // Not Qt's AboutRole: on macOS that would move the item into the
  // application menu, and the File menu keeps Exit and About together.
  FileAbout->setMenuRole(QAction::NoRole);
}

void MainMenuBar::Untitled1() {
  EditMenu = addMenu(QStringLiteral("&Edit"));
  EditMenu->setObjectName(QStringLiteral("EditMenu"));
  EditMenu->menuAction()->setObjectName(QStringLiteral("EditMenu"));

  EditUndo =
      namedItem(EditMenu, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z"));
  EditSeparator1 = namedSeparator(EditMenu, QStringLiteral("EditSeparator1"));
  EditCut = namedItem(EditMenu, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Ctrl+X"));
  EditCopy =
      namedItem(EditMenu, QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Ctrl+C"));
  EditPaste =
      namedItem(EditMenu, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Ctrl+V"));
  EditClear = namedItem(EditMenu, QStringLiteral("EditClear"), QStringLiteral("&Delete"), QString());
  EditSeparator2 = namedSeparator(EditMenu, QStringLiteral("EditSeparator2"));
  EditSelectAll = namedItem(EditMenu, QStringLiteral("EditSelectAll"), QStringLiteral("Select &All"),
                            QStringLiteral("Ctrl+A"));

  const std::pair<QAction*, EditCommand> commands[] = {
      {EditUndo, EditCommand::Undo},   {EditCut, EditCommand::Cut},
      {EditCopy, EditCommand::Copy},   {EditPaste, EditCommand::Paste},
      {EditClear, EditCommand::Clear}, {EditSelectAll, EditCommand::SelectAll}};
  for (const auto& [item, command] : commands) {
    const EditCommand c = command;
    connect(item, &QAction::triggered, this, [c] { applyToFocusedText(c); });
  }
}

QAction* MainMenuBar::Item(const QString& name) const {
  for (QMenu* menu : {FileMenu, EditMenu}) {
    if (menu->menuAction()->objectName() == name) return menu->menuAction();
    for (QAction* item : menu->actions())
      if (item->objectName() == name) return item;
  }
  return nullptr;
}
