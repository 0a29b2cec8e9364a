// The favourites group of the Selection page: the lists' pop-up, creating,
// showing and deleting a list, adding and removing the selected artwork.
#include "catalogue/Favourites.h"

#include <QRandomGenerator>

#include "app/App.h"
#include "app/Strings.h"
#include "catalogue/ItemDetails.h"
#include "catalogue/SelectedArtwork.h"
#include "catalogue/ThumbnailCache.h"
#include "catalogue/window/FavouriteNameDialog.h"
#include "catalogue/window/ItemDetailsFetch.h"
#include "catalogue/window/ListShowing.h"
#include "catalogue/window/SelectedFields.h"
#include "mainwindow/W_Main.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"

using favourites::kKeysColumn;
using favourites::kNameColumn;

namespace {

QString text(const char* key) {
  return Strings::text(QLatin1String(key));
}

// The table row a pop-up row stands for; -1 for the add-new row, no row or
// a row that names nothing.
int tableRowOf(const W_Main& w, int popupRow) {
  bool ok = false;
  const int row = w.PopupMenu_Fav->RowTag(popupRow).toInt(&ok);
  if (!ok || row < 0 || row > w.Favorites.LastRowIndex()) return -1;
  return row;
}

bool isAddNewRow(const W_Main& w, int popupRow) {
  return popupRow >= 0 && w.PopupMenu_Fav->RowTag(popupRow) == QVariant(favourites::kAddNewTag);
}

}  // namespace

void W_Main::PopupMenu_Fav_Open() {
  PopupMenu_Fav->RemoveAllRows();
  PopupMenu_Fav->AddRow(text("Strings.Default"), 0);
  PopupMenu_Fav->AddRow(text("Strings.AddNew"), favourites::kAddNewTag);
  PopupMenu_Fav->SetSelectedRowIndex(0);
}

void W_Main::PopupMenu_Fav_Change() {
  App::debuglog(QStringLiteral("PopupMenu_Fav Change event"));
  const int selected = PopupMenu_Fav->SelectedRowIndex();
  if (isAddNewRow(*this, selected)) {
    App::debuglog(QStringLiteral("Adding New Favorites list"));
    Window_Input::open(*this);
    return;
  }
  const int row = tableRowOf(*this, selected);
  // Row 0 is named only once the window has opened.
  if (row < 0 || Favorites.at(row, kNameColumn).isEmpty()) return;
  ArrayIndex = row;
  updateShowButton();
}

void W_Main::updateShowButton() {
  const int selected = PopupMenu_Fav->SelectedRowIndex();
  if (isAddNewRow(*this, selected)) return;
  App::debuglog(QStringLiteral("updateShowButton starts"));
  const int row = tableRowOf(*this, selected);
  if (row < 0 || Favorites.at(row, kNameColumn).isEmpty()) return;
  const int count = favourites::keyCount(Favorites.at(row, kKeysColumn));
  App::debuglog(QStringLiteral("updateShowButton now has ") + QString::number(count));
  PushButton_ShowFavs->setText(favourites::showCaption(text("Strings.Show_"), count, text("Strings.items_")));
}

void W_Main::AddFav() {
  // The fixed rows' texts count as taken, so no list can pass for one of them.
  const QStringList taken = favourites::listNames(Favorites)
                            << text("Strings.Default") << text("Strings.AddNew");
  const QString name = favourites::uniqueName(InputReturned, taken);
  App::debuglog(QStringLiteral("Adding ") + name);
  const int row = favourites::freeRow(Favorites);
  if (row < 0) {
    Dialogs::current().message(text("Strings.maxFav"));
    return;
  }
  Favorites(row, kNameColumn) = name;
  Favorites(row, kKeysColumn).clear();
  PopupMenu_Fav->AddRow(name, row);
  // Its change handling makes the new list current and counts it.
  PopupMenu_Fav->SetSelectedRowIndex(PopupMenu_Fav->RowCount() - 1);
  ArrayIndex = row;
}

bool W_Main::TrashButton_MouseDown(int, int) {
  const int selected = PopupMenu_Fav->SelectedRowIndex();
  const int row = tableRowOf(*this, selected);
  // The default list and the add-new row stay.
  if (row <= 0) return false;
  App::debuglog(QStringLiteral("Delete Favorite"));
  Favorites(row, kNameColumn).clear();
  Favorites(row, kKeysColumn).clear();
  PopupMenu_Fav->RemoveRow(selected);
  PopupMenu_Fav->SetSelectedRowIndex(0);
  return false;
}

void W_Main::PushButton_ShowFavs_Action() {
  App::debuglog(QStringLiteral("Showing Art stored in Favorite: ") +
                Favorites.at(int(ArrayIndex), kNameColumn));
  App::debuglog(QStringLiteral("The artworks are: ") + Favorites.at(int(ArrayIndex), kKeysColumn));
  PVXshowFavorites();
}

void W_Main::PVXshowFavorites() {
  if (listshowing::deferred(*this, listshowing::Kind::Favourites)) return;
  const listshowing::Running showing(*this);
  const LogFn log = logFn();
  // A later showing or search supersedes this one: it stops after its wait.
  const qint64 run = ++searchRun;
  const int listRow = int(ArrayIndex);
  const QStringList keys = favourites::keysOf(Favorites.at(listRow, kKeysColumn));
  Results.clear();
  FavMode = true;
  PushButton_Edit->setEnabled(false);
  piDogSimpleList->RemoveAll();
  Label_ImagesFound->setText(text("Strings.Favorites") + QLatin1Char(' ') +
                             Favorites.at(listRow, kNameColumn));
  // The chosen artwork stays chosen, caption, preview and "+" included, so
  // that it can be added to the list on show; "-" has nothing to take from
  // an empty list.
  if (keys.isEmpty()) PushButton_DelFav->setEnabled(false);

  thumbnails::Cache cache(Folders::PVXapp());
  for (const QString& entry : keys) {
    const itemdetails::Key key = itemdetails::keyOf(entry);
    App::debuglog(QStringLiteral("Getting Thumb for ") + key.image + QStringLiteral(" by Publisher ") +
                  key.publisher);
    const QImage thumb = cache.cached(key.image, log);
    App::debuglog(QStringLiteral("Not found in LegendMemory: look up on-line"));
    const std::optional<artworkrecord::Record> record = fetchItemDetails(
        *this, key.key() + QLatin1Char('='), [this, run] { return run == searchRun; }, DetailsUse::Card);
    if (run != searchRun) return;
    const QString label = QStringLiteral("ID:") + key.key();
    auto* card = new piDogSimpleListView::ListItem(
        label, record ? record->display : label + Strings::text("Strings.NotAvailable"), thumb);
    if (record) card->Record = record->full;
    card->SetHeight(210);
    piDogSimpleList->AddItem(card);
    card->SetBGColor(QColor::fromHsvF(float(QRandomGenerator::global()->generateDouble()), 1.0f, 0.3f));
  }
  piDogSimpleList->setVisible(true);
  piDogSimpleList->Invalidate();
}

void W_Main::PushButton_AddFav_Action() {
  const LogFn log = logFn();
  const QString caption = Label_SelectedPVX->text();
  App::debuglog(QStringLiteral("Adding ") + caption + QStringLiteral(" to Favorites: ") +
                Favorites.at(int(ArrayIndex), kNameColumn));
  const QString key = selection::keyOfCaption(caption);
  App::debuglog(QStringLiteral("Actual Name=\"") + key + QLatin1Char('"'));
  // "-" stands for no choice yet.
  if (key.isEmpty() || key == QLatin1String("-")) return;
  QString& keys = Favorites(int(ArrayIndex), kKeysColumn);
  if (favourites::containsKey(keys, key)) {
    App::debuglog(QStringLiteral("Already added, no action needed"));
    return;
  }
  keys = favourites::withKey(keys, key);
  updateShowButton();
  favourites::remember(LegendMemory, pvx_ID, Legend, log);
}

void W_Main::PushButton_DelFav_Action() {
  const QString caption = Label_SelectedPVX->text();
  App::debuglog(QStringLiteral("Selected image =") + caption + QLatin1Char(','));
  if (caption.isEmpty()) return;
  QString& keys = Favorites(int(ArrayIndex), kKeysColumn);
  keys = favourites::withoutKey(keys, selection::keyOfCaption(caption));
  updateShowButton();
  PVXshowFavorites();
}
