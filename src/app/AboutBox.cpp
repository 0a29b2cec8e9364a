#include "app/AboutBox.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "app/App.h"
#include "mainwindow/W_Main.h"

Window_About* Window_About::s_instance = nullptr;

Window_About& Window_About::instance() {
  if (!s_instance) {
    // A sheet of the main window where there is one.
    auto* about = new Window_About(W_Main::existing());
    s_instance = about;
    about->show();  // visible as soon as it is made
  }
  return *s_instance;
}

Window_About* Window_About::existing() {
  return s_instance;
}

QStringList Window_About::AboutLines() {
  return {QStringLiteral("Tessivo ") + App::ShortVersion(), QStringLiteral("Made by the Tessivo team"),
          QString(), QStringLiteral("Uses Tessivo print service technology,"),
          QStringLiteral("provided by Tessivo")};
}

void Window_About::Label1_Open(QLabel* label) {
  if (!label) return;
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, QColor(0xFF, 0xFF, 0xFF));
  label->setPalette(pal);
}

Window_About::Window_About(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Window_About"));
  setAttribute(Qt::WA_DeleteOnClose, true);
  Layout();
  CreateControls();
  Label1_Open(Label1);  // the label's Open event, once every control exists
}

Window_About::~Window_About() {
  if (s_instance == this) s_instance = nullptr;
}

void Window_About::Layout() {
  setWindowTitle(QStringLiteral("About"));
  // A title bar without buttons: OK is the only way out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
  setFixedSize(478, 244);
  setSizeGripEnabled(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0x28, 0x28, 0x28));
  setPalette(pal);
  setAutoFillBackground(true);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
}

void Window_About::CreateControls() {
  _CreateControls0();
}

void Window_About::_CreateControls0() {
  PushButton_OK = new PushButton(this);
  PushButton_OK->setObjectName(QStringLiteral("PushButton_OK"));
  PushButton_OK->setGeometry(199, 204, 80, 20);
  PushButton_OK->setText(QStringLiteral("OK"));
  PushButton_OK->setDefault(true);  // Return presses it
  connect(PushButton_OK, &QPushButton::clicked, this, &Window_About::PushButton_OK_Action);

  Label1 = new Label(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(20, 47, 438, 145);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label1->setTextInteractionFlags(Qt::NoTextInteraction);
  Label1->setFocusPolicy(Qt::NoFocus);
  Label1->setText(AboutLines().join(QLatin1Char('\n')));
  Label1_Open(Label1);
}

void Window_About::PushButton_OK_Action() {
  close();
}

void Window_About::keyPressEvent(QKeyEvent* e) {
  // OK is not a cancel button: Escape leaves the box open.
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void Window_About::closeEvent(QCloseEvent* e) {
  QDialog::closeEvent(e);
  // Closed is gone: the next About makes a new box even before this one is
  // deleted.
  if (e->isAccepted() && s_instance == this) s_instance = nullptr;
}
