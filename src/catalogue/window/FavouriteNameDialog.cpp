/*
 * Asks for the name of a new favourites list in a small window-modal dialog and passes the answer
 * to the main window. Opening shows the dialog and returns at once, so the outcome arrives later
 * through the button slots. Text changes decide whether OK is enabled, and each way out sets
 * InputReturned and the pop-up's row on the main window.
 */
#include "catalogue/window/FavouriteNameDialog.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/Controls.h"

namespace {
// Becomes null by itself once the closed dialog is deleted, so it never dangles.
QPointer<Window_Input> s_open;
}

// A closed dialog waits for its deletion; it no longer counts as open.
Window_Input* Window_Input::existing() {
  return s_open && s_open->isVisible() ? s_open.data() : nullptr;
}

Window_Input* Window_Input::open(W_Main& main) {
  if (!existing()) {
    s_open = new Window_Input(main);
    s_open->show();
  }
  return s_open.data();
}

Window_Input::Window_Input(W_Main& main)
    : QDialog(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_main(main) {
  setObjectName(QStringLiteral("Window_Input"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("New Favorite"));
  setWindowModality(Qt::WindowModal);
  setFixedSize(308, 118);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(0x28, 0x28, 0x28));
  setPalette(p);

  PushButton_Cancel = new PushButton(this);
  PushButton_Cancel->setText(Strings::text(QStringLiteral("Strings.Cancel")));
  PushButton_Cancel->setObjectName(QStringLiteral("PushButton_Cancel"));
  PushButton_Cancel->setGeometry(20, 86, 80, 20);

  PushButton_OK = new PushButton(this);
  PushButton_OK->setText(QStringLiteral("OK"));
  PushButton_OK->setObjectName(QStringLiteral("PushButton_OK"));
  PushButton_OK->setGeometry(208, 86, 80, 20);
  PushButton_OK->setDefault(true);
  // The field starts empty without emitting textChanged, so the first state is set by hand; the
  // placeholder does not count as text.
  PushButton_OK->setEnabled(false);

  TextField1 = new TextField(this);
  TextField1->setObjectName(QStringLiteral("TextField1"));
  TextField1->setGeometry(20, 36, 268, 22);
  TextField1->setPlaceholderText(QStringLiteral("My Favorites"));
  QPalette field = TextField1->palette();
  field.setColor(QPalette::Base, Qt::white);
  field.setColor(QPalette::Text, Qt::black);
  TextField1->setPalette(field);

  Label1 = new Label(this);
  Label1->setText(Strings::text(QStringLiteral("Strings.newFavorites")));
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(20, 12, 268, 20);
  Label1->setAlignment(Qt::AlignCenter);
  QPalette label = Label1->palette();
  label.setColor(QPalette::WindowText, Qt::white);
  Label1->setPalette(label);

  setTabOrder(PushButton_Cancel, PushButton_OK);
  setTabOrder(PushButton_OK, TextField1);
  connect(PushButton_Cancel, &QPushButton::clicked, this, &Window_Input::PushButton_Cancel_Action);
  connect(PushButton_OK, &QPushButton::clicked, this, &Window_Input::PushButton_OK_Action);
  connect(TextField1, &QLineEdit::textChanged, this, &Window_Input::TextField1_TextChange);
  // Typing can start at once.
  TextField1->setFocus();

  // Centres the client area: at 308 by 118 its centre is (153, 58), so a screen centre of (959,
  // 539) puts the dialog at (806, 481).
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void Window_Input::TextField1_TextChange() {
  PushButton_OK->setEnabled(!TextField1->text().isEmpty());
}

void Window_Input::PushButton_OK_Action() {
  if (TextField1->text().isEmpty()) return;
  // Must come before AddFav, which builds the list's name from InputReturned.
  m_main.InputReturned = TextField1->text();
  m_main.AddFav();
  // If AddFav found no free row it added nothing, and this picks whichever row was already last.
  m_main.PopupMenu_Fav->SetSelectedRowIndex(m_main.PopupMenu_Fav->RowCount() - 1);
  done(QDialog::Accepted);
}

void Window_Input::PushButton_Cancel_Action() {
  App::debuglog(QStringLiteral("Input Cancel"));
  m_main.InputReturned.clear();
  done(QDialog::Rejected);
  // The dialog still exists after done(), since delete-on-close waits for the event loop. Row 0
  // takes the pop-up off the add-new row.
  m_main.PopupMenu_Fav->SetSelectedRowIndex(0);
}

// Escape and the window system's close request come here; done() does not.
void Window_Input::reject() {
  PushButton_Cancel_Action();
}
