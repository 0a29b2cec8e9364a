// The catalogue search: the Selection page's filters to the service, the
// answer to cards with thumbnails, one record per card.
#include <QCoreApplication>
#include <QThread>

#include "app/App.h"
#include "app/Strings.h"
#include "catalogue/ArtworkRecord.h"
#include "catalogue/Paging.h"
#include "catalogue/SearchAnswer.h"
#include "catalogue/SearchRequest.h"
#include "catalogue/ThumbnailCache.h"
#include "catalogue/window/ListShowing.h"
#include "catalogue/window/SelectedFields.h"
#include "mainwindow/W_Main.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Folders.h"
#include "platform/Guarded.h"
#include "platform/PendingEvents.h"
#include "service/Requests.h"
#include "service/ServiceCall.h"

namespace {

searchrequest::Filters filtersOf(const W_Main& w) {
  searchrequest::Filters f;
  f.apiKey = w.APIkey;
  f.publisherRow = w.PopupMenu_Publishers->SelectedRowIndex();
  if (f.publisherRow >= 1) f.publisherId = w.PopupMenu_Publishers->SelectedRowTag().toLongLong();
  f.artistRow = w.PopupMenu_ArtistSearch->SelectedRowIndex();
  f.artist = w.PopupMenu_ArtistSearch->SelectedRowText();
  f.categoryRow = w.PopupMenu_Category->SelectedRowIndex();
  f.category = w.PopupMenu_Category->SelectedRowText();
  f.firstPage = w.PVXfirstPage;
  f.pageMemory = w.pageMemory;
  f.itemsPerPage = w.PVXitemsPerPage;
  f.locale = Strings::text(QStringLiteral("Strings.LangIso"));
  f.isPublisher = w.isPublisher;
  f.showAll = w.CheckBox_ShowAll && w.CheckBox_ShowAll->Value();
  f.keyword = w.TextField_Keyword->text();
  f.orientationRow = w.PopupMenu_Orientation->SelectedRowIndex();
  return f;
}

// A search that found nothing to show: the list shown and empty; the labels,
// the page count and the arrows keep what the last search left.
void showEmptyList(W_Main& w) {
  w.ProgressBar_Scan->setVisible(false);
  w.piDogSimpleList->setVisible(true);
}

// A failed search changes no label, so the person is told it failed.
void tellFailure(W_Main& w, searchanswer::Failure failure, int httpStatus) {
  showEmptyList(w);
  Dialogs::current().message(searchanswer::failureText(
      failure, httpStatus,
      {Strings::text("Strings.SearchNoAnswer"), Strings::text("Strings.SearchRefused"),
       Strings::text("Strings.SearchUnreadable")}));
}

}  // namespace

void W_Main::PVXsearch() {
  if (listshowing::deferred(*this, listshowing::Kind::Search)) return;
  const listshowing::Running showing(*this);
  const LogFn log = logFn();
  App::debuglog(QStringLiteral("PVX Search button pressed"));
  // A newer search supersedes this one: it stops at its next wait point.
  const qint64 run = ++searchRun;
  auto superseded = [this, run] { return run != searchRun; };

  FavMode = false;
  PushButton_Edit->setEnabled(true);
  if (PopupMenu_Publishers->SelectedRowIndex() < 0) {
    PushButton_Search->setEnabled(false);
    return;
  }
  piDogSimpleList->setVisible(false);
  clearShownSelection(*this);

  const nlohmann::ordered_json body = searchrequest::imageSearchBody(filtersOf(*this));
  const qint64 itemsPerPage = PVXitemsPerPage;
  Results.clear();
  piDogSimpleList->RemoveAll();

  // The answer is parsed here, so that an unreadable one still tells how
  // the exchange went.
  // A newer search started during the wait ends it there.
  ServiceRequest request = serviceRequest(
      Request::ImageSearch, body, CallOptions{int(timeout), true, [superseded] { return !superseded(); }});
  request.parse = false;
  const ServiceAnswer answer = ServiceCall(request, log);
  if (superseded()) return;
  const bool accepted = answer.accepted();
  if (!answer.markerFound) {
    App::debuglog(QStringLiteral("Failed to find images"));
    tellFailure(*this, searchanswer::failureOf(accepted, answer.httpStatus, false), answer.httpStatus);
    return;
  }
  App::debuglog(QStringLiteral("PVX image query successful"));
  searchanswer::Answer found;
  QString problem;
  guardedOr(
      [&] {
        // A long answer takes a while to read: the window keeps painting
        // and answering meanwhile.
        found = runAside([&answer, itemsPerPage, &log] {
          return searchanswer::readSearchAnswer(parseServiceAnswer(answer.text.toUtf8(), false), itemsPerPage,
                                                log);
        });
        if (found.outcome == searchanswer::Outcome::NotSearchAnswer) problem = found.problem;
      },
      [&](const QString& message) {
        problem = message.isEmpty() ? QStringLiteral("unreadable answer") : message;
      });
  if (superseded()) return;
  // An answer that cannot be read fails as an unhandled exception would.
  if (!problem.isEmpty()) App::debuglog(QStringLiteral("Unhandled exception caught:") + problem);
  const searchanswer::Failure failure =
      searchanswer::failureOf(accepted, answer.httpStatus, problem.isEmpty());
  if (failure != searchanswer::Failure::None) {
    tellFailure(*this, failure, answer.httpStatus);
    return;
  }
  if (found.outcome == searchanswer::Outcome::NoArtworks) {
    Label_ImagesFound->setText(Strings::text(QStringLiteral("Strings.NoArtWorkFound")));
    showEmptyList(*this);
    return;
  }

  PVXtotalPages = found.totalPages;
  Label_ImagesFound->setText(
      searchanswer::countLabel(found.total, Strings::text(QStringLiteral("Strings.ArtWorkFound")),
                               Strings::text(QStringLiteral("Strings.ArtWorksFound"))));
  Label_PVXpages->setText(
      paging::pageLabel(Strings::text(QStringLiteral("Strings.Page")), PVXfirstPage, PVXtotalPages));
  Label_PVXpages->setVisible(PVXtotalPages >= 2);
  UpDownArrows1->setVisible(PVXtotalPages >= 2);

  ProgressBar_Scan->setValue(0);
  ProgressBar_Scan->setMaximum(int(found.entries.size()));
  ProgressBar_Scan->setVisible(true);
  thumbnails::Cache cache(Folders::PVXapp(), 5.0 * serviceTimeScale(),
                          thumbnails::kMaxTransferSeconds * serviceTimeScale());
  // A download waits with the window answering: a newer search or quitting
  // ends the wait.
  cache.setGiveUp([&superseded] {
    const App* app = App::existing();
    return superseded() || (app && app->quitPending());
  });
  const waitactions::Running fetchingThumbnails(waitactions::Work::Thumbnails);
  QStringList ids;
  for (const auto& entry : found.entries) ids.append(entry.ImageID);
  cache.readAhead(ids);
  for (size_t i = 0; i < found.entries.size(); ++i) {
    const searchanswer::ArtworkEntry& entry = found.entries[i];
    ProgressBar_Scan->setValue(int(i + 1));
    pendingevents::runAll();
    if (superseded()) return;
    const QImage thumb = cache.thumbnail(entry.ImageID, entry.ThumbPath, log);
    if (superseded()) return;
    const artworkrecord::Record record = artworkrecord::recordOf(entry);
    auto* card = new piDogSimpleListView::ListItem(record.label, record.display, thumb);
    card->Record = record.full;
    card->SetHeight(150);
    piDogSimpleList->AddItem(card);
    Legend = record.full;
    App::debuglog(Legend);
    card->SetBGColor(artworkrecord::cardGrey(qint64(i + 1)));
    Results.append(record.full);
  }

  ProgressBar_Scan->setVisible(false);
  if (auto page = paging::firstPageAfterShortPage(PVXfirstPage, pageMemory, TextField_PVXitemsPerPage->text(),
                                                  found.pageCardCount)) {
    PVXfirstPage = *page;
    App::debuglog(QStringLiteral("First page set to ") + QString::number(PVXfirstPage));
  }
  App::debuglog(QStringLiteral("PVX Images search init succesfully completed"));
  piDogSimpleList->setVisible(true);
  pendingevents::runAll();
  if (superseded()) return;
  piDogSimpleList->SetScrollPositionY(0);
  if (piDogSimpleList->Count() - 1 >= 4000) return;
  App::debuglog(QStringLiteral("less than 4"));
  pendingevents::runAll();
  // A short settling scroll that ends at the top.
  for (int y = 100; y >= 0; y -= 5) {
    if (superseded()) return;
    piDogSimpleList->SetScrollPositionY(y);
    piDogSimpleList->Invalidate();
    pendingevents::runAll();
    QThread::msleep(10);
  }
}
