// The artist and category loaders of the Selection page and the reload on a
// change of publisher.
#include <QCoreApplication>
#include <QPointer>

#include "app/App.h"
#include "app/Strings.h"
#include "catalogue/FilterLists.h"
#include "mainwindow/W_Main.h"
#include "platform/Dialogs.h"
#include "platform/PendingEvents.h"
#include "platform/ScopeExit.h"

namespace {

using filterlists::Kind;

void loadFilterList(W_Main& w, Kind kind) {
  const filterlists::Texts& t = filterlists::texts(kind);
  const bool artists = kind == Kind::Artists;
  PopupMenu* search = artists ? w.PopupMenu_ArtistSearch : w.PopupMenu_Category;

  if (artists) App::debuglog(QStringLiteral("PVX Artist init, remove old entries"));
  if (search) {
    search->RemoveAllRows();
    search->AddRow(Strings::text(QStringLiteral("Strings.All")));
  }
  if (w.TextArea1) w.TextArea1->SetText(QString());

  if (!w.PopupMenu_Publishers || w.PopupMenu_Publishers->SelectedRowIndex() < 0) {
    // At start-up this message is how a failed login shows.
    if (!artists) Dialogs::current().message(Strings::text(QStringLiteral("Strings.Incorrect")));
    App::debuglog(QStringLiteral("Art popupindex empty"));
    return;
  }
  // The "All" row's empty tag reads as 0; the identifier only labels the log.
  const qint64 publisher = w.PopupMenu_Publishers->SelectedRowTag().toLongLong();
  const auto list = filterlists::fetch(kind, w.APIkey, publisher, W_Main::logFn());
  if (!list) {
    if (w.PushButton_Search) w.PushButton_Search->setEnabled(false);
    return;
  }
  if (list->count < 1) return;

  if (list->hasList) {
    PopupMenu* upload = artists ? nullptr : w.PopupMenu_Ucategory;
    if (upload) {
      upload->RemoveAllRows();
      upload->AddRow(Strings::text(QStringLiteral("Strings.PleaseSelectCat")));
    }
    for (const QString& name : list->names) {
      if (search) search->AddRow(name);
      if (upload) upload->AddRow(name);
    }
    if (upload) upload->AddRow(QStringLiteral("Custom"));
    if (search) search->SetSelectedRowIndex(0);
    if (upload) upload->SetSelectedRowIndex(0);
  }

  if (artists && w.isArt) w.setInterface();
  App::debuglog(t.completion);
}

}  // namespace

void W_Main::PVXartistInit() {
  loadFilterList(*this, Kind::Artists);
}

void W_Main::PVXcategoryInit() {
  loadFilterList(*this, Kind::Categories);
}

void W_Main::PopupMenu_Publishers_Change() {
  if (App* app = App::existing(); app && app->BootFlag) return;
  if (ProgressWheel_Pub) ProgressWheel_Pub->setVisible(true);
  // A failing loader ends the handler; the wheel must not keep turning.
  auto wheelOff = onScopeExit([wheel = QPointer<ProgressWheel>(ProgressWheel_Pub)] {
    if (wheel) wheel->setVisible(false);
  });

  PreviewImage = QImage();
  if (Canvas_LargePreview) Canvas_LargePreview->update();
  // The wheel and the emptied preview are drawn before the work starts.
  pendingevents::runExceptInput();
  if (piDogSimpleList) piDogSimpleList->RemoveAll();
  if (Label_ImagesFound) Label_ImagesFound->setText(QString());
  PVXartistInit();
  PVXcategoryInit();
}
