/*
 * Runs a modal PIN prompt over the main window and decides which page that window shows.
 * instance() builds the dialog, registers it and opens it, which turns the main window to page 0.
 * The OK handler compares the typed text with the main window's own PIN field: a match turns to
 * page 2, frees the tabs and closes, while a mismatch locks the tabs and leaves the dialog up.
 * Cancel, or a close from outside, frees the tabs without turning the page. Closing clears the
 * shared s_instance, so a later request gets a new dialog.
 */
#include "mainwindow/PinDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QScreen>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/PendingEvents.h"

Window_PIN* Window_PIN::s_instance = nullptr;

namespace {
// Null when there is no main window or it has no tab panel; the two helpers below then do nothing.
TabPanel* mainTabs() {
  W_Main* w = W_Main::existing();
  return w ? w->TabPanel1 : nullptr;
}

void setTabsEnabled(bool enabled) {
  if (TabPanel* tabs = mainTabs()) tabs->setEnabled(enabled);
}

void turnMainWindowTo(int page) {
  if (TabPanel* tabs = mainTabs()) tabs->SetValue(page);
}
}  // namespace

Window_PIN& Window_PIN::instance() {
  if (!s_instance) {
    auto* w = new Window_PIN(W_Main::existing());
    // Registered before it opens: the page change its opening causes may ask
    // for the dialog again and must get this one.
    s_instance = w;
    // The controls must exist before Event_Open(), which uses TextField1 without a null check.
    w->Layout();
    w->CreateControls();
    w->show();
    w->Event_Open();
  }
  return *s_instance;
}

Window_PIN* Window_PIN::existing() {
  return s_instance;
}

Window_PIN::Window_PIN(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  // Closing also deletes the object, so s_instance has to be cleared on the way out and no caller
  // may keep the reference from instance() past a close.
  setAttribute(Qt::WA_DeleteOnClose, true);
}

Window_PIN::~Window_PIN() {
  // Deletion follows the close with a delay, so a newer dialog may be registered by then; the test
  // keeps this one from wiping that pointer.
  if (s_instance == this) s_instance = nullptr;
}

void Window_PIN::Layout() {
  setObjectName(QStringLiteral("Window_PIN"));
  setWindowTitle(QStringLiteral("PIN Code"));
  setFixedSize(308, 118);
  // While it is up the main window takes no input.
  setWindowModality(Qt::ApplicationModal);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0x28, 0x28, 0x28));
  setPalette(pal);
  setAutoFillBackground(true);
  // Needs the fixed size set above: half of 308 by 118 is 154 by 59, so on a 1920 by 1080 screen
  // at the origin, with its centre at (959, 539), the corner lands at (805, 480).
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
}

void Window_PIN::CreateControls() {
  _CreateControls0();
}

void Window_PIN::_CreateControls0() {
  PushButton_Cancel = new PushButton(this);
  PushButton_Cancel->setObjectName(QStringLiteral("PushButton_Cancel"));
  PushButton_Cancel->setText(Strings::text(QStringLiteral("Strings.Cancel")));
  PushButton_Cancel->setGeometry(20, 86, 80, 20);
  connect(PushButton_Cancel, &QPushButton::clicked, this, &Window_PIN::PushButton_Cancel_Action);

  PushButton_OK = new PushButton(this);
  PushButton_OK->setObjectName(QStringLiteral("PushButton_OK"));
  PushButton_OK->setText(QStringLiteral("OK"));
  PushButton_OK->setGeometry(208, 86, 80, 20);
  connect(PushButton_OK, &QPushButton::clicked, this, &Window_PIN::PushButton_OK_Action);

  TextField1 = new TextField(this);
  TextField1->setObjectName(QStringLiteral("TextField1"));
  TextField1->setGeometry(125, 55, 58, 22);
  TextField1->setEchoMode(QLineEdit::Password);
  TextField1->setMaxLength(4);
  // Four digit places, as the Preferences page's PIN field.
  TextField1->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), TextField1));
  QPalette fieldPal = TextField1->palette();
  fieldPal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
  fieldPal.setColor(QPalette::Text, QColor(0xFF, 0xFF, 0xFF));
  TextField1->setPalette(fieldPal);
  connect(TextField1, &QLineEdit::textChanged, this, &Window_PIN::TextField1_TextChange);

  Label1 = new Label(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setText(Strings::text(QStringLiteral("Strings.PinCodeEnter")));
  Label1->setGeometry(20, 28, 268, 20);
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

  Label2 = new Label(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setText(Strings::text(QStringLiteral("Strings.PinCodeRequired")));
  Label2->setGeometry(20, 2, 268, 20);
  Label2->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

  setTabOrder(PushButton_Cancel, PushButton_OK);
  setTabOrder(PushButton_OK, TextField1);

  // The controls' Open handlers, once every control exists.
  TextField1_Open();
  Label1_Open();
  Label2_Open();
}

void Window_PIN::TextField1_Open() {
  if (W_Main* w = W_Main::existing()) w->TextField_Keyword_Open(TextField1);
}

namespace {
void whiteText(QLabel* label) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, QColor(0xFF, 0xFF, 0xFF));
  label->setPalette(pal);
}
}  // namespace

void Window_PIN::Label1_Open() {
  whiteText(Label1);
}
void Window_PIN::Label2_Open() {
  whiteText(Label2);
}

void Window_PIN::Event_Open() {
  TextField1->clear();
  // The Preferences page must not show behind the dialog.
  turnMainWindowTo(0);
  pendingevents::runExceptInput();
  TextField1->setFocus();
}

void Window_PIN::Show() {
  show();
  raise();
  activateWindow();
}

void Window_PIN::Close() {
  // Set before close(), so that closeEvent() skips its Cancel handling for a close that a handler
  // has already dealt with.
  m_closing = true;
  if (s_instance == this) s_instance = nullptr;
  close();
}

// OK is enabled at exactly four characters. Any other length also brings the prompt back, so the
// message for a wrong PIN stays until the text changes length, for example when one of the four
// digits is deleted.
void Window_PIN::TextField1_TextChange() {
  if (TextField1->text().length() == 4) {
    PushButton_OK->setEnabled(true);
    return;
  }
  Label1->setText(Strings::text(QStringLiteral("Strings.PinCodeEnter")));
  PushButton_OK->setEnabled(false);
}

void Window_PIN::PushButton_OK_Action() {
  // The PIN is read now, not when the dialog opened.
  W_Main* w = W_Main::existing();
  const QString pin = w && w->TextField_PIN ? w->TextField_PIN->text() : QString();
  if (TextField1->text().compare(pin, Qt::CaseInsensitive) == 0) {
    // The dialog is still registered while the page turns, so a request for it during that change
    // finds this one instead of opening a second prompt.
    turnMainWindowTo(2);
    setTabsEnabled(true);
    Close();
    return;
  }
  // The dialog and the typed digits stay; the tabs remain locked until a matching PIN or a cancel
  // frees them.
  setTabsEnabled(false);
  Label1->setText(Strings::text(QStringLiteral("Strings.PinCodeInvalid")));
  turnMainWindowTo(0);
}

void Window_PIN::PushButton_Cancel_Action() {
  App::debuglog(QStringLiteral("Input Cancel"));
  // An earlier wrong PIN may have locked the tabs, so leaving the dialog has to free them.
  setTabsEnabled(true);
  Close();
}

void Window_PIN::keyPressEvent(QKeyEvent* e) {
  // Return presses OK only while OK is enabled.
  if (!pressDialogButton(e, PushButton_OK, PushButton_Cancel)) QWidget::keyPressEvent(e);
}

void Window_PIN::closeEvent(QCloseEvent* e) {
  // The dialog has no close button, but the window system can still close
  // it: that counts as Cancel, so the tabs never stay locked.
  if (!m_closing) {
    App::debuglog(QStringLiteral("Input Cancel"));
    setTabsEnabled(true);
    m_closing = true;
  }
  // Close() has already done this for its own calls; a close that comes from the window system
  // gets here without it.
  if (s_instance == this) s_instance = nullptr;
  e->accept();
}
