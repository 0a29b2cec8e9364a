/*
 * Builds and runs the single artwork edit dialog. showFor stores a copy of the artwork, and the
 * fields, the cost text and the tags are then derived from that copy, so changing the unit or the
 * tag language goes back to stored values and not to the field texts. OK and Delete hold both
 * buttons while their work runs and pass it on to pvx_Update and the main window. Hiding keeps the
 * object for the next showing, while Close gives it up.
 */
#include "editing/window/EditDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <memory>

#include "app/App.h"
#include "app/Strings.h"
#include "editing/CostUnit.h"
#include "editing/EditValues.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "platform/Dialogs.h"
#include "platform/PendingEvents.h"
#include "platform/PressGuard.h"
#include "platform/ScopeExit.h"

using Strings::text;

// Null while no dialog is registered; instance() sets it, and both Close and the destructor clear
// it.
Window_Edit* Window_Edit::s_instance = nullptr;

namespace {

const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kLightGrey(0xF1, 0xED, 0xED);

}  // namespace

Window_Edit& Window_Edit::instance() {
  if (!s_instance) {
    // Not registered until it is whole: a failed build leaves no dialog.
    std::unique_ptr<Window_Edit> dialog(new Window_Edit(W_Main::existing()));
    dialog->Layout();
    dialog->CreateControls();
    s_instance = dialog.release();
  }
  return *s_instance;
}

Window_Edit* Window_Edit::existing() {
  return s_instance;
}

// CustomizeWindowHint switches off the default title bar buttons and only the title is asked for
// again, so the dialog is left through Cancel, OK or the keyboard.
Window_Edit::Window_Edit(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {}

Window_Edit::~Window_Edit() {
  // A parent window deletes its children without calling Close, and the pointer must not outlive
  // the object. The comparison protects a newer dialog that was registered after Close had already
  // let go of this one.
  if (s_instance == this) s_instance = nullptr;
}

void Window_Edit::Layout() {
  setObjectName(QStringLiteral("Window_Edit"));
  setWindowTitle(QStringLiteral("Untitled"));
  // The controls sit at absolute positions without a layout, so the size is fixed to fit them: the
  // tags area ends at 180 + 365 = 545 of 570 across, the buttons at 292 + 20 = 312 of 332 down.
  setFixedSize(570, 332);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0x28, 0x28, 0x28));
  setPalette(pal);
  setAutoFillBackground(true);
  setVisible(false);
}

void Window_Edit::CreateControls() {
  _CreateControls0();
}

void Window_Edit::_CreateControls0() {
  QList<QWidget*> order;
  // Creates a control of the member's own pointer type as a child of the dialog, which therefore
  // owns it, and appends it to order. The sequence of the calls below thus also becomes the Tab
  // sequence; moving a call changes keyboard navigation.
  auto place = [&](auto*& member, const char* name, int left, int top, int width, int height) {
    using Control = std::remove_reference_t<decltype(*member)>;
    member = new Control(this);
    member->setObjectName(QString::fromLatin1(name));
    member->setGeometry(left, top, width, height);
    order << member;
    return member;
  };
  auto field = [&](TextField*& member, const char* name, int left, int top, int width) {
    place(member, name, left, top, width, 22);
    setRoleColour(member, QPalette::Base, kWhite);
    setRoleColour(member, QPalette::Text, Qt::black);
  };
  auto label = [&](Label*& member, const char* name, int left, int top, int width, const QString& caption,
                   Qt::Alignment align, const QColor& colour) {
    place(member, name, left, top, width, 20);
    member->setText(caption);
    member->setAlignment(align | Qt::AlignVCenter);
    setRoleColour(member, QPalette::WindowText, colour);
  };
  const Qt::Alignment right = Qt::AlignRight, left = Qt::AlignLeft;

  place(PushButton_DeleteImage, "PushButton_DeleteImage", 20, 292, 80, 20)->setText(text("Strings.Delete"));
  place(PushButton_Cancel, "PushButton_Cancel", 245, 292, 80, 20)->setText(text("Strings.Cancel"));
  place(PushButton_OK, "PushButton_OK", 470, 292, 80, 20)->setText(QStringLiteral("OK"));
  field(TextField_Artist, "TextField_Artist", 180, 20, 236);
  label(Label_Artist, "Label_Artist", 20, 21, 147, text("Strings.Artist"), right, kWhite);
  place(CheckBox_ImageAvailable, "CheckBox_ImageAvailable", 179, 260, 20, 20);
  label(Label_Category, "Label_Category", 21, 48, 147, text("Strings.Category"), right, kWhite);
  field(TextField_Category, "TextField_Category", 180, 47, 236);
  label(Label_Category1, "Label_Category1", 21, 102, 147, text("Strings.Reference"), right, kWhite);
  field(TextField_Ref, "TextField_Ref", 180, 101, 236);
  field(TextField_CostValue, "TextField_CostValue", 180, 128, 236);
  field(TextField_PrintLimit1, "TextField_PrintLimit1", 180, 155, 61);
  // The edition size is for display only: pvx_Update sends the artwork's stored printLimit as the
  // size and reads the typed number from TextField_PrintLimit2.
  TextField_PrintLimit1->setReadOnly(true);
  label(Label_Category2, "Label_Category2", 21, 129, 147, text("Strings.CostsValue"), right, kWhite);
  label(Label_Category4, "Label_Category4", 19, 184, 147, QStringLiteral("Max Print Size"), right, kWhite);
  field(TextField_MaxPrintSize, "TextField_MaxPrintSize", 180, 182, 236);
  place(PopupMenu_Tags, "PopupMenu_Tags", 56, 209, 113, 20);
  place(TextArea_Tags, "TextArea_Tags", 180, 209, 365, 48);
  setRoleColour(TextArea_Tags, QPalette::Base, kWhite);
  setRoleColour(TextArea_Tags, QPalette::Text, Qt::black);
  TextArea_Tags->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  TextArea_Tags->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Tab moves on to the next control here; otherwise it would put a tab character among the tags.
  TextArea_Tags->setTabChangesFocus(true);
  label(Label_CostUnit, "Label_CostUnit", 470, 156, 100, QStringLiteral("-"), left, Qt::black);
  field(TextField_Title, "TextField_Title", 180, 74, 236);
  label(Label_Title, "Label_Title", 20, 75, 147, text("Strings.Title"), right, kWhite);
  place(CheckBox_LimitedEdition, "CheckBox_LimitedEdition", 56, 156, 20, 20);
  label(Label_of, "Label_of", 245, 156, 31, text("Strings.of_"), Qt::AlignHCenter, kWhite);
  Label_of->setVisible(false);
  field(TextField_PrintLimit2, "TextField_PrintLimit2", 277, 155, 55);
  TextField_PrintLimit2->setVisible(false);
  label(Label_Remain, "Label_Remain", 337, 156, 79, text("Strings.Remaining"), left, kWhite);
  Label_Remain->setVisible(false);
  place(PopupMenu_CostUnit, "PopupMenu_CostUnit", 428, 128, 117, 20);
  label(Label_LimtedE, "Label_LimtedE", 79, 156, 100, text("Strings.LimitedEdition"), left, kLightGrey);
  label(Label_Visable, "Label_Visable", 200, 260, 100, text("Strings.Visible_"), left, kLightGrey);

  // setTabOrder links one pair at a time, so the pairs must be chained from first to last.
  for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

  // The Open handlers run before the others are bound: building raises no Change or Action.
  for (Label* l : {Label_Artist, Label_Category, Label_Category1, Label_Category2, Label_Category4,
                   Label_CostUnit, Label_Title, Label_of, Label_Remain})
    setRoleColour(l, QPalette::WindowText, kWhite);
  PopupMenu_Tags_Open();
  PopupMenu_CostUnit_Open();

  pressguard::ignoreSecondPressOf(PushButton_DeleteImage);
  pressguard::ignoreSecondPressOf(PushButton_OK);
  connect(PushButton_DeleteImage, &QPushButton::clicked, this, &Window_Edit::PushButton_DeleteImage_Action);
  connect(PushButton_Cancel, &QPushButton::clicked, this, &Window_Edit::PushButton_Cancel_Action);
  connect(PushButton_OK, &QPushButton::clicked, this, &Window_Edit::PushButton_OK_Action);
  connect(PopupMenu_Tags, &PopupMenu::Change, this, &Window_Edit::PopupMenu_Tags_Change);
  connect(CheckBox_LimitedEdition, &CheckBox::Action, this, &Window_Edit::CheckBox_LimitedEdition_Action);
  connect(PopupMenu_CostUnit, &PopupMenu::Change, this, &Window_Edit::PopupMenu_CostUnit_Change);
}

void Window_Edit::Close() {
  // Must be set before close(), since closeEvent would otherwise refuse the event and merely hide
  // the dialog. The pointer is cleared beforehand too, so that instance() no longer hands out a
  // dialog that is about to be deleted.
  m_closing = true;
  if (s_instance == this) s_instance = nullptr;
  setAttribute(Qt::WA_DeleteOnClose, true);
  close();
}

void Window_Edit::showFor(const SelectedArtwork& artwork) {
  // Stored before the window is shown, because activation can already pick a tag row, and tags are
  // read from m_artwork. The fields are filled last, once the dialog is up.
  m_artwork = artwork;
  show();
  raise();
  activateWindow();
  showValues();
}

// ---- Handlers ------------------------------------------------------------------

void Window_Edit::PushButton_Cancel_Action() {
  hide();
}

// Cancel is left enabled, so the user can still hide the dialog while a request is running.
void Window_Edit::holdButtons(bool held) {
  PushButton_DeleteImage->setEnabled(!held);
  PushButton_OK->setEnabled(!held);
}

void Window_Edit::PushButton_OK_Action() {
  if (waitactions::refused(waitactions::Work::ArtworkUpdate)) return;
  // This object lives until the function returns and so spans the whole of pvx_Update. Being
  // declared before release, it is destroyed after the buttons have been given back.
  const waitactions::Running updating(waitactions::Work::ArtworkUpdate);
  holdButtons(true);
  // The dialog may be closed for good meanwhile, with the main window.
  const auto release = onScopeExit([self = QPointer<Window_Edit>(this)] {
    if (self) self->holdButtons(false);
  });
  App::debuglog(QStringLiteral("Updating Artwork details"));
  pvx_Update();
}

void Window_Edit::PushButton_DeleteImage_Action() {
  if (waitactions::refused(waitactions::Work::ArtworkRemoval)) return;
  const waitactions::Running removing(waitactions::Work::ArtworkRemoval);
  holdButtons(true);
  // The dialog may be closed for good meanwhile, with the main window.
  const auto release = onScopeExit([self = QPointer<Window_Edit>(this)] {
    if (self) self->holdButtons(false);
  });
  const QString question =
      text("Strings.DoYouWantToRemove") + QStringLiteral("\n\n") + text("Strings.onlyUnordered");
  // The answer is the index into the button list, so 0 is Delete; with any other answer nothing is
  // removed. The buttons are already held while the question is open.
  const int chosen =
      Dialogs::current().caution(QString(), question, {QStringLiteral("Delete"), text("Strings.Cancel")});
  // The artwork this dialog edits, whatever the main window selected since.
  if (chosen == 0) W_Main::instance().PVXdelete(m_artwork.caption);
}

// Row 0 has to be English and row 1 the interface language, because firstTagRow answers with
// exactly these indexes: 1 for "Deutsch", 0 for "English".
void Window_Edit::PopupMenu_Tags_Open() {
  PopupMenu_Tags->RemoveAllRows();
  PopupMenu_Tags->AddRow(QStringLiteral("English"));
  PopupMenu_Tags->AddRow(text("Strings.Lingo"));
}

void Window_Edit::PopupMenu_Tags_Change() {
  showTags();
}

void Window_Edit::CheckBox_LimitedEdition_Action() {
  // Changes visibility only. Both numbers keep their text, so unticking and ticking again brings
  // them back.
  const bool on = CheckBox_LimitedEdition->Value();
  for (QWidget* w :
       std::initializer_list<QWidget*>{TextField_PrintLimit1, Label_of, TextField_PrintLimit2, Label_Remain})
    w->setVisible(on);
}

void Window_Edit::PopupMenu_CostUnit_Open() {
  PopupMenu_CostUnit->RemoveAllRows();
  // Each row carries its unit code as the tag, since row index and code are different things: row
  // 3 is "Square Meter" with code 5.
  for (const costunit::Unit& u : costunit::units())
    PopupMenu_CostUnit->AddRow(QString::fromLatin1(u.rowText), u.code);
  // Without a selected row the unit would be undefined to the user, so the first one, square mm,
  // is picked; an existing choice is left alone.
  if (PopupMenu_CostUnit->SelectedRowIndex() < 0) PopupMenu_CostUnit->SetSelectedRowIndex(0);
}

int Window_Edit::costUnitCode() const {
  // A row without a tag reads as 0: square millimetres.
  return PopupMenu_CostUnit->SelectedRowTag().toInt();
}

void Window_Edit::PopupMenu_CostUnit_Change() {
  // From the stored cost every time, never from the field: no drift.
  const double cost = m_artwork.costValue;
  const int code = costUnitCode();
  App::debuglog(costunit::pickLogLine(code));
  // With a stored cost of 0.01, picking square cm gives 1 and picking square inch next gives
  // 6.4516, unaffected by the rounding of the text in between. A cost typed into the field is
  // replaced as well.
  TextField_CostValue->setText(costunit::pickText(cost, code));
  pendingevents::runExceptInput();
}

void Window_Edit::chooseTagRowIfNone() {
  // A row that is already picked is kept, so the tag language survives hiding and reopening. Two
  // rows are required because firstTagRow may answer 1.
  if (PopupMenu_Tags->SelectedRowIndex() >= 0 || PopupMenu_Tags->RowCount() < 2) return;
  PopupMenu_Tags->SetSelectedRowIndex(editvalues::firstTagRow(text("Strings.Lingo")));
}

void Window_Edit::Event_Activate() {
  chooseTagRowIfNone();
}

void Window_Edit::showValues() {
  // Comes first because showTags, at the end, does nothing while no row is selected.
  chooseTagRowIfNone();
  const SelectedArtwork& a = m_artwork;
  TextField_Artist->setText(a.artist);
  TextField_Title->setText(a.title);
  TextField_Category->setText(a.category);
  TextField_Ref->setText(a.reference);
  CheckBox_ImageAvailable->SetValue(a.imageAvailable);
  // An edition of 50 with 48 remaining gives a ticked box, "50", "48" and locked controls; a
  // remaining value of -1 gives an unticked box, empty texts and open controls. Every part is set
  // each time, so nothing carries over from the previous artwork.
  const editvalues::Edition e = editvalues::editionOf(a.printLimit, a.limitedEdition);
  CheckBox_LimitedEdition->SetValue(e.ticked);
  TextField_PrintLimit1->setText(e.sizeText);
  TextField_PrintLimit2->setText(e.remainingText);
  for (QWidget* w :
       std::initializer_list<QWidget*>{CheckBox_LimitedEdition, TextField_PrintLimit1, TextField_PrintLimit2})
    w->setEnabled(e.enabled);
  // The row follows the box also when the box kept its value.
  CheckBox_LimitedEdition_Action();
  // The unit pop-up keeps its row between showings, so the cost is stated in the unit picked last:
  // a stored 0.5 is filled in as 50 when square cm is selected.
  TextField_CostValue->setText(costunit::fillText(a.costValue, costUnitCode()));
  showTags();
}

void Window_Edit::showTags() {
  if (PopupMenu_Tags->SelectedRowIndex() < 0) return;
  // The row's text, not its index, decides the language, since row 1 differs with the interface
  // language. A text that names no tag language reads as English.
  const TagLanguage language = editvalues::tagLanguageOfRow(PopupMenu_Tags->SelectedRowText());
  TextArea_Tags->SetText(editvalues::tagsForDisplay(m_artwork.tagsOf(language)));
}

// ---- Window events -------------------------------------------------------------

bool Window_Edit::event(QEvent* e) {
  // QWidget handles the event first and its answer is returned unchanged; the activation step is
  // an addition and does not consume the event.
  const bool handled = QWidget::event(e);
  if (e->type() == QEvent::WindowActivate) Event_Activate();
  return handled;
}

void Window_Edit::keyPressEvent(QKeyEvent* e) {
  // Keys that trigger neither OK nor Cancel must still reach QWidget, or its default handling
  // would be lost.
  if (!pressDialogButton(e, PushButton_OK, PushButton_Cancel)) QWidget::keyPressEvent(e);
}

void Window_Edit::closeEvent(QCloseEvent* e) {
  // The window system may still close a dialog without a close button: that
  // hides it, as Cancel does; only the main window's closing ends it.
  if (!m_closing) {
    // Ignoring the event keeps the object alive with its field contents, so s_instance stays valid
    // for the next showing.
    e->ignore();
    hide();
    return;
  }
  e->accept();
}
