/*
 * Runs the order's note form and hands what was typed back to the main window. instance() builds
 * the dialog on demand and loads the stored address last, because that step writes into controls
 * that must already exist. ShowModal() then waits in a nested event loop. OK and Cancel both store
 * their result in the main window first and then go through finish(), which ends that loop. Escape
 * and outside closing take the Cancel path, and m_finished lets only the first answer count.
 */
#include "orders/window/NotesDialog.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/Folders.h"
#include "platform/SafeOpen.h"

using Strings::text;

// Not an owner: the dialog deletes itself, and finish() or the destructor clears this pointer.
Window_Notes* Window_Notes::s_instance = nullptr;

namespace {
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kBlack(0x00, 0x00, 0x00);

// The parent owns the new control, so callers keep plain pointers and never delete them. Positions
// are fixed pixels inside the parent.
template <typename T>
T* make(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* control = new T(parent);
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(left, top, width, height);
  return control;
}

Label* label(QWidget* parent, const char* name, const char* key, int left, int top, int width, int height,
             Qt::Alignment alignment = Qt::AlignLeft) {
  Label* l = make<Label>(parent, name, left, top, width, height);
  l->setText(text(key));
  l->setAlignment(alignment | Qt::AlignVCenter);
  setRoleColour(l, QPalette::WindowText, kWhite);
  return l;
}

// Every field spans 179 to 458 (179 + 279), which leaves a 20 pixel margin in the 478 wide window
// and lines up with the right edge of OK (378 + 80).
TextField* field(QWidget* parent, const char* name, int top) {
  TextField* f = make<TextField>(parent, name, 179, top, 279, 22);
  setRoleColour(f, QPalette::Base, kWhite);
  setRoleColour(f, QPalette::Text, kBlack);
  return f;
}
}  // namespace

Window_Notes& Window_Notes::instance() {
  if (!s_instance) {
    auto* dialog = new Window_Notes(W_Main::existing());
    // Stored before the build steps, so a call to instance() or existing() made during them finds
    // this dialog instead of building a second one.
    s_instance = dialog;
    dialog->Layout();
    dialog->CreateControls();
    dialog->Event_Open();
  }
  return *s_instance;
}

Window_Notes* Window_Notes::existing() {
  return s_instance;
}

Window_Notes::Window_Notes(W_Main* main)
    : QDialog(main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_main(main) {
  setAttribute(Qt::WA_DeleteOnClose, true);
}

Window_Notes::~Window_Notes() {
  // After finish() the pointer may already name a newer dialog, which this destructor must leave
  // alone.
  if (s_instance == this) s_instance = nullptr;
}

void Window_Notes::Layout() {
  setObjectName(QStringLiteral("Window_Notes"));
  setWindowTitle(QStringLiteral("New Note"));
  setFixedSize(478, 408);
  // Only the main window is blocked while it waits.
  setWindowModality(Qt::WindowModal);
  setRoleColour(this, QPalette::Window, QColor(0x28, 0x28, 0x28));
  setAutoFillBackground(true);
}

void Window_Notes::CreateControls() {
  _CreateControls0();
}

void Window_Notes::_CreateControls0() {
  PushButton_Cancel = make<PushButton>(this, "PushButton_Cancel", 20, 376, 80, 20);
  PushButton_Cancel->setText(text("Strings.Cancel"));
  // Push buttons in a QDialog are auto-default. Turned off here, Return still means OK while
  // Cancel has the keyboard.
  PushButton_Cancel->setAutoDefault(false);
  connect(PushButton_Cancel, &QPushButton::clicked, this, &Window_Notes::PushButton_Cancel_Action);

  PushButton_OK = make<PushButton>(this, "PushButton_OK", 378, 376, 80, 20);
  PushButton_OK->setText(QStringLiteral("OK"));
  PushButton_OK->setDefault(true);
  connect(PushButton_OK, &QPushButton::clicked, this, &Window_Notes::PushButton_OK_Action);

  TextArea_Note = make<TextArea>(this, "TextArea_Note", 20, 292, 438, 72);
  // Otherwise Tab would be typed into the note and the keyboard order set below would stop here.
  TextArea_Note->setTabChangesFocus(true);
  TextArea_Note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TextArea_Note->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TextArea_Note->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setRoleColour(TextArea_Note, QPalette::Base, kWhite);
  connect(TextArea_Note, &QPlainTextEdit::textChanged, this, &Window_Notes::TextArea_Note_TextChange);

  Label1 = label(this, "Label1", "Strings.NewNote", 20, 271, 438, 18);
  Label1->setWordWrap(true);
  TextField_OrderRef = field(this, "TextField_OrderRef", 20);
  Label2 = label(this, "Label2", "Strings.orderReference", 20, 22, 154, 20, Qt::AlignRight);
  Delivery_Name = label(this, "Delivery_Name", "Strings.shippingDetails", 12, 44, 100, 20);
  setRoleColour(Delivery_Name, QPalette::WindowText, QColor(0x00, 0x80, 0xFF));
  TextField_ShipName = field(this, "TextField_ShipName", 62);
  Delivery_Name1 = label(this, "Delivery_Name1", "Strings.FullName", 20, 63, 154, 20, Qt::AlignRight);
  Delivery_Name2 = label(this, "Delivery_Name2", "Strings.Address1", 20, 87, 154, 20, Qt::AlignRight);
  TextField_Address1 = field(this, "TextField_Address1", 86);
  TextField_Address2 = field(this, "TextField_Address2", 110);
  Delivery_Name3 = label(this, "Delivery_Name3", "Strings.Address2", 20, 111, 154, 20, Qt::AlignRight);
  TextField_City = field(this, "TextField_City", 134);
  TextField_State = field(this, "TextField_State", 158);
  Delivery_Name4 = label(this, "Delivery_Name4", "Strings.City", 20, 135, 154, 20, Qt::AlignRight);
  Delivery_Name5 = label(this, "Delivery_Name5", "Strings.State", 20, 159, 154, 20, Qt::AlignRight);
  Delivery_Name6 = label(this, "Delivery_Name6", "Strings.ZIP", 20, 183, 154, 20, Qt::AlignRight);
  TextField_ZIP = field(this, "TextField_ZIP", 182);
  // The box carries no text; Delivery_Def beside it is its caption.
  CheckBox_Address = make<CheckBox>(this, "CheckBox_Address", 179, 231, 21, 20);
  Delivery_Name7 = label(this, "Delivery_Name7", "Strings.Phone", 20, 208, 154, 20, Qt::AlignRight);
  TextField_Phone = field(this, "TextField_Phone", 207);
  Delivery_Def = label(this, "Delivery_Def", "Strings.SaveAsDefault", 199, 231, 154, 20);

  // The keyboard order is the creation order.
  QWidget* const order[] = {PushButton_Cancel,  PushButton_OK,      TextArea_Note,      TextField_OrderRef,
                            TextField_ShipName, TextField_Address1, TextField_Address2, TextField_City,
                            TextField_State,    TextField_ZIP,      CheckBox_Address,   TextField_Phone};
  // Links neighbours pairwise: 12 controls give 11 calls, and the i + 1 test keeps the last one
  // from reading past the array.
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

  TextArea_Note_Open();
  Label1_Open();
  Label2_Open();
}

// A call while the dialog is already up only brings it forward and returns at once, so a return
// alone does not prove that an answer was given.
void Window_Notes::ShowModal() {
  if (isVisible()) {
    raise();
    activateWindow();
    return;
  }
  // exec() deletes a WA_DeleteOnClose dialog before it returns. Touch no member after this line;
  // callers read the result from the main window.
  exec();
}

ordernotes::Shipping Window_Notes::shipping() const {
  // The values are positional and follow the same order as the array in LoadDefaultAddress();
  // change both together or a saved address comes back in the wrong fields.
  return {TextField_ShipName->text(), TextField_Address1->text(), TextField_Address2->text(),
          TextField_City->text(),     TextField_State->text(),    TextField_ZIP->text(),
          TextField_Phone->text()};
}

QString Window_Notes::defaultAddressPath() {
  return Folders::PVXapp() + QStringLiteral("/DefaultAddress");
}

void Window_Notes::finish() {
  // Must come before the closing calls: closeEvent() would otherwise take them for a Cancel and
  // replace an OK result with "cancel".
  m_finished = true;
  // The next order gets a new dialog even before this one is gone.
  if (s_instance == this) s_instance = nullptr;
  // Cancel ends with Accepted too, so the dialog's result code says nothing; InputReturned tells
  // the two apart.
  done(QDialog::Accepted);
  close();
}

void Window_Notes::PushButton_OK_Action() {
  if (m_finished) return;
  const QString block = ordernotes::noteText(shipping(), TextArea_Note->toPlainText(), text("Strings.Phone"),
                                             text("Strings.Comment"));
  if (m_main) {
    m_main->InputReturned = block;
    m_main->orderReftext = ordernotes::orderReference(
        m_main->TextField_username ? m_main->TextField_username->text() : QString(),
        TextField_OrderRef->text());
    // PVXsubmit() sets this before showing the dialog and treats a value still true afterwards as
    // a cancelled order.
    m_main->noteMode = false;
  }
  // Only OK saves. An unticked box leaves an earlier default file untouched.
  if (CheckBox_Address->isChecked()) SaveDefaultAddress();
  finish();
}

void Window_Notes::PushButton_Cancel_Action() {
  if (m_finished) return;
  App::debuglog(QStringLiteral("Input Cancel"));
  if (m_main) {
    m_main->noteMode = false;
    // PVXsubmit() looks for this word, in any letter case, to stop the order. Changed here alone,
    // the new word would go out as the order's note.
    m_main->InputReturned = QStringLiteral("cancel");
  }
  finish();
}

void Window_Notes::reject() {
  // Escape: the Cancel button's job.
  PushButton_Cancel_Action();
}

void Window_Notes::closeEvent(QCloseEvent* e) {
  // Closed by the system or on quitting: the order must not wait for ever.
  if (!m_finished) PushButton_Cancel_Action();
  // The base handler may call reject() while the dialog is still visible; m_finished turns that
  // into a no-op.
  QDialog::closeEvent(e);
}

void Window_Notes::TextArea_Note_TextChange() {}

void Window_Notes::TextArea_Note_Open() {
  setRoleColour(TextArea_Note, QPalette::Text, kBlack);
}

// One body for both labels; white stays readable on the dark background.
void Window_Notes::Label1_Open() {
  setRoleColour(Label1, QPalette::WindowText, kWhite);
}
void Window_Notes::Label2_Open() {
  setRoleColour(Label2, QPalette::WindowText, kWhite);
}

void Window_Notes::Event_Open() {
  LoadDefaultAddress();
}

void Window_Notes::SaveDefaultAddress() {
  const App* app = App::existing();
  // Nothing is saved while BootFlag is set; without an App object the save goes ahead.
  if (app && app->BootFlag) return;
  App::debuglog(QStringLiteral("SaveAddress starts"));
  if (!Folders::makePrivateFolder(Folders::PVXapp())) return;
  // A failure leaves the older file as it was, without a message.
  ordernotes::saveAddressFile(defaultAddressPath(), shipping());
}

void Window_Notes::LoadDefaultAddress() {
  // Loading also creates a missing folder. If that fails, the fields stay empty and the dialog
  // still opens.
  if (!Folders::makePrivateFolder(Folders::PVXapp())) return;
  const QString path = defaultAddressPath();
  if (!QFileInfo::exists(path)) return;
  QString problem;
  const ordernotes::AddressLines lines = ordernotes::loadAddressFile(path, &problem);
  if (safeopen::isNotAFile(problem))
    App::debuglog(QStringLiteral("DefaultAddress is not a file: read as missing"));
  TextField* const fields[] = {TextField_ShipName, TextField_Address1, TextField_Address2, TextField_City,
                               TextField_State,    TextField_ZIP,      TextField_Phone};
  // Entry 0 fills the name and entry 6 the phone; an absent entry leaves its field alone. The loop
  // is bounded by lines, so AddressLines must not outgrow the seven fields.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i]) fields[i]->setText(*lines[i]);
}
