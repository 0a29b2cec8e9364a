// What starts a search from the Selection page, paging through the results,
// and the publisher and artist filters of the Preferences page.
#include "app/App.h"
#include "app/Strings.h"
#include "catalogue/Paging.h"
#include "catalogue/window/ListShowing.h"
#include "mainwindow/W_Main.h"
#include "platform/Dialogs.h"
#include "platform/FieldLeaving.h"
#include "platform/ScopeExit.h"

void W_Main::PushButton_Search_Action() {
  Label_PVXtab->setVisible(false);
  PVXfirstPage = 1;
  pageMemory = 0;
  piDogSimpleList->Invalidate();
  PushButton_Edit->setVisible(false);
  PVXsearch();
}

bool W_Main::TextField_Keyword_KeyDown(const QString& key) {
  // Return searches as it stands, without touching the paging; the key still
  // reaches the field.
  if (key == QString(QChar(13))) PVXsearch();
  return false;
}

void W_Main::TextField_Keyword_TextChange() {
  // A new keyword starts from the first page, whatever page was remembered.
  PVXfirstPage = 1;
  pageMemory = 0;
}

void W_Main::TextField_PVXitemsPerPage_LostFocus() {
  // A menu or another window that takes the keyboard for a moment leaves the
  // field the window's place for typing: the person has not left it. Nor
  // has the person when the program moved the keyboard.
  if (focusWidget() == TextField_PVXitemsPerPage) return;
  const auto reason = fieldleaving::reason(TextField_PVXitemsPerPage);
  if (reason && !paging::personLeftField(*reason)) return;
  const paging::ItemsPerPage n = paging::itemsPerPageFromField(TextField_PVXitemsPerPage->text());
  if (n.fieldText != TextField_PVXitemsPerPage->text()) TextField_PVXitemsPerPage->setText(n.fieldText);
  PVXitemsPerPage = n.value;
  PVXfirstPage = 1;
  pageMemory = 0;
  // Left by a click: the search starts once the click's press has reached
  // its control, so that the click still happens.
  fieldleaving::runAfterClick(reason.value_or(Qt::OtherFocusReason), this, [this] { PVXsearch(); });
}

namespace {
// The page count moves with every press, at once; only its search waits.
void movePage(W_Main& w, bool forward) {
  w.pageMemory = 0;
  w.PVXfirstPage =
      forward ? paging::followingPage(w.PVXfirstPage, w.PVXtotalPages) : paging::previousPage(w.PVXfirstPage);
  w.Label_PVXpages->setText(paging::pageLabel(QStringLiteral("Page"), w.PVXfirstPage, w.PVXtotalPages));
  if (forward) w.pageMemory = w.PVXfirstPage;
  w.piDogSimpleList->RemoveAll();
  w.piDogSimpleList->Invalidate();
}
}  // namespace

namespace listshowing {

void showTurnedPage(W_Main& w) {
  if (listshowing::deferred(w, listshowing::Kind::PageTurn)) return;
  w.UpDownArrows1->setEnabled(false);
  // The arrows come back whatever the search does.
  auto restore = onScopeExit([&w] { w.UpDownArrows1->setEnabled(true); });
  w.PVXsearch();
  w.piDogSimpleList->SetScrollPositionY(1);
}

}  // namespace listshowing

void W_Main::PrevPage() {
  movePage(*this, false);
  listshowing::showTurnedPage(*this);
}

void W_Main::nextPage() {
  movePage(*this, true);
  listshowing::showTurnedPage(*this);
}

namespace {
// Checked: the choice is offered. Unchecked: the choice is hidden and pinned
// to the row chosen, which the next searches keep sending.
void applyFilterBox(CheckBox* box, PopupMenu* choice, QWidget* caption, QString& filter,
                    const QString& refusal) {
  if (box->Value()) {
    choice->setVisible(true);
    caption->setVisible(true);
    filter.clear();
    return;
  }
  if (choice->SelectedRowIndex() <= 0) {
    Dialogs::current().message(refusal);
    box->SetValue(true);
    return;
  }
  choice->setVisible(false);
  caption->setVisible(false);
  filter = choice->SelectedRowText();
}

void applyStoredFilter(const QString& filter, PopupMenu* choice, CheckBox* box) {
  if (filter.isEmpty()) return;
  for (int row = 0; row < choice->RowCount(); ++row)
    if (choice->RowText(row).compare(filter, Qt::CaseInsensitive) == 0) choice->SetSelectedRowIndex(row);
  box->SetValue(choice->SelectedRowIndex() < 1);
}
}  // namespace

void W_Main::CheckBox_PubFilter_Action() {
  applyFilterBox(CheckBox_PubFilter, PopupMenu_Publishers, Label_PublisherSearch, FilterPublisher,
                 QStringLiteral("First select a publisher in Selection Tab"));
}

void W_Main::CheckBox_ArtistFilter_Action() {
  applyFilterBox(CheckBox_ArtistFilter, PopupMenu_ArtistSearch, Label_ArtistSearch, FilterArtist,
                 QStringLiteral("First select an Artist in Selection Tab"));
}

void W_Main::SetFilters() {
  applyStoredFilter(FilterPublisher, PopupMenu_Publishers, CheckBox_PubFilter);
  applyStoredFilter(FilterArtist, PopupMenu_ArtistSearch, CheckBox_ArtistFilter);
}
