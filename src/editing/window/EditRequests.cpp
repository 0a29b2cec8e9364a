// The Selection page's Edit button, the edit dialog's update request and the
// removal of an artwork: thin adapters over editing/ArtworkRequests.
#include <QCoreApplication>

#include "app/App.h"
#include "app/Strings.h"
#include "catalogue/SelectedArtwork.h"
#include "catalogue/window/ItemDetailsFetch.h"
#include "editing/ArtworkRequests.h"
#include "editing/EditValues.h"
#include "editing/window/EditDialog.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "platform/Dialogs.h"
#include "platform/PendingEvents.h"
#include "platform/ScopeExit.h"

using Strings::text;

namespace {

struct ToEdit {
  std::optional<SelectedArtwork> artwork;
  bool replaced = false;  // another card or a search came during the fetch
};

// The artwork to edit, from a full record of its own. A favourites card
// carries none (and the selection keeps the last search card's
// availability): its details are fetched first. No artwork when no full
// record of the artwork can be had.
ToEdit artworkToEdit(W_Main& w, const QString& caption) {
  const QString key = selection::keyOfCaption(caption);
  if (!w.FavMode && editvalues::isFullRecord(w.Legend) && editvalues::recordIsOf(w.Legend, key))
    return {editvalues::artworkOfRecord(w.Legend, caption)};
  const qsizetype before = w.Results.size();
  const std::function<bool()> stillWanted = whileSelectionStands(w);
  fetchItemDetails(w, key, stillWanted);
  if (!stillWanted()) return {std::nullopt, true};
  // Only what this fetch brought counts.
  for (qsizetype i = w.Results.size() - 1; i >= before && i >= 0; --i) {
    const QString& record = w.Results.at(i);
    if (editvalues::isFullRecord(record) && editvalues::recordIsOf(record, key))
      return {editvalues::artworkOfRecord(record, caption)};
  }
  return {};
}

}  // namespace

void W_Main::PushButton_Edit_Action() {
  // Events run while a favourite's details are fetched: a second press then
  // is not nested into the first.
  if (waitactions::refused(waitactions::Work::EditOpen)) return;
  pageBefore = PVXfirstPage;
  scrollBefore = qint64(piDogSimpleList->ScrollPositionY());
  Window_Edit& dialog = Window_Edit::instance();
  const QString caption = Label_SelectedPVX->text();
  if (dialog.isVisible() || caption.isEmpty() || caption == QLatin1String("-")) {
    dialog.hide();
    return;
  }
  const waitactions::Running opening(waitactions::Work::EditOpen);
  const ToEdit toEdit = artworkToEdit(*this, caption);
  if (toEdit.replaced) {
    App::debuglog(QStringLiteral("Edit of ") + caption + QStringLiteral(" replaced by another choice"));
    return;
  }
  const std::optional<SelectedArtwork>& artwork = toEdit.artwork;
  if (!artwork) {
    App::debuglog(QStringLiteral("No details to edit for ") + caption);
    Dialogs::current().message(Strings::text("Strings.DetailsNotFetched") + caption);
    return;
  }
  dialog.showFor(*artwork);
}

void W_Main::PVXdelete(const QString& key) {
  if (key.isEmpty()) return;
  const auto ids = artworkedit::idsOfCaption(key);
  if (!ids) {
    App::debuglog(QStringLiteral("No artwork to delete in: ") + key);
    return;
  }
  const artworkedit::Verdict verdict = artworkedit::sendRemove(APIkey, key, *ids, int(timeout), logFn());
  const QString shown =
      artworkedit::verdictText(verdict, text("Strings.ArtworkDeleted"), text("Strings.CannotDelete"));
  if (verdict.outcome != artworkedit::Outcome::Success) {
    Dialogs::current().message(shown);
    return;
  }
  PVXsearch();
  PreviewImage = QImage();
  Canvas_LargePreview->update();
  Label_SelectedPVX->setText(QString());
  Window_Edit::instance().hide();
  Dialogs::current().message(shown);
}

void Window_Edit::pvx_Update() {
  W_Main& w = W_Main::instance();
  const QString caption = m_artwork.caption;
  if (caption.isEmpty()) return;
  const auto ids = artworkedit::idsOfCaption(caption);
  if (!ids) {
    App::debuglog(QStringLiteral("No artwork to update in: ") + caption);
    return;
  }
  w.PreviewImage = QImage();
  w.Canvas_LargePreview->update();

  artworkedit::UpdateForm form;
  form.imageAvailable = CheckBox_ImageAvailable->Value();
  form.artist = TextField_Artist->text();
  form.category = TextField_Category->text();
  form.reference = TextField_Ref->text();
  form.title = TextField_Title->text();
  form.costText = TextField_CostValue->text();
  form.costUnit = PopupMenu_CostUnit->SelectedRowTag().toInt();
  form.limitedEdition = CheckBox_LimitedEdition->Value();
  form.editionLocked = m_artwork.limitedEdition >= 0 && m_artwork.printLimit != m_artwork.limitedEdition;
  form.editionSize = m_artwork.printLimit;
  form.editionText = TextField_PrintLimit2->text();
  form.tagsText = TextArea_Tags->Text();
  form.tagRowText = PopupMenu_Tags->SelectedRowText();

  const artworkedit::Verdict verdict =
      artworkedit::sendUpdate(w.APIkey, caption, *ids, form, int(w.timeout), W_Main::logFn());
  const QString shown =
      artworkedit::verdictText(verdict, text("Strings.ArtworkUpdated"), text("Strings.CannotDelete"));
  if (verdict.outcome != artworkedit::Outcome::Success) {
    Dialogs::current().message(shown);
    return;
  }
  hide();
  Dialogs::current().message(shown);
  pendingevents::runExceptInput();
  w.PVXfirstPage = w.pageBefore;
  w.PVXsearch();
  w.pageMemory = 0;
  w.piDogSimpleList->SetScrollPositionY(int(w.scrollBefore));
}
