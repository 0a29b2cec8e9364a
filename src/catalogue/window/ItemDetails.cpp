// One artwork's record asked of the service by its key.
#include "catalogue/ItemDetails.h"

#include "app/App.h"
#include "app/Strings.h"
#include "catalogue/SelectedArtwork.h"
#include "catalogue/window/ItemDetailsFetch.h"
#include "catalogue/window/SelectedFields.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "platform/Guarded.h"
#include "service/Requests.h"
#include "service/ServiceCall.h"

std::optional<artworkrecord::Record> fetchItemDetails(W_Main& w, const QString& argument,
                                                      const std::function<bool()>& stillWanted,
                                                      DetailsUse use) {
  const LogFn log = W_Main::logFn();
  // Everything the request needs is read before the wait: events run during
  // it and may change the selection or the login.
  const itemdetails::Key key = itemdetails::keyOf(argument);
  logLine(log, QStringLiteral("Getting Item Details for ") + argument);
  logLine(log, QStringLiteral("Publisher=") + key.publisher);
  logLine(log, QStringLiteral("ItemName=") + key.image);
  w.TextArea1->SetText(QString());
  const auto body = itemdetails::requestBody(w.APIkey, key.image,
                                             Strings::text(QStringLiteral("Strings.LangIso")), w.isPublisher);

  ServiceAnswer answer;
  QString failure;
  guardedOr(
      [&] {
        const waitactions::Running fetching(waitactions::Work::SingleArtwork);
        answer = callService(Request::ImageSearch, body, log, CallOptions{int(w.timeout), true, stillWanted});
      },
      [&](const QString& message) {
        failure = message.isEmpty() ? QStringLiteral("unreadable answer") : message;
      });
  // Events ran during the wait: a caller that moved on takes nothing from it.
  if (stillWanted && !stillWanted()) return std::nullopt;
  // A failure ends the request as an unhandled exception would, but the
  // caller goes on: one unreadable artwork does not stop a list.
  auto failed = [&](const QString& message) {
    logLine(log, QStringLiteral("Unhandled exception caught:") + message);
    return std::nullopt;
  };
  if (!failure.isEmpty()) return failed(failure);
  if (!answer.markerFound) {
    logLine(log, QStringLiteral("Failed to find images"));
    return std::nullopt;
  }
  const itemdetails::Answer found = itemdetails::readAnswer(answer.json, key, w.PVXitemsPerPage, log);
  switch (found.outcome) {
    case itemdetails::Outcome::Unreadable:
      return failed(found.problem);
    case itemdetails::Outcome::NoArtworks:
      w.Label_ImagesFound->setText(QStringLiteral("No artwork found"));
      return std::nullopt;
    case itemdetails::Outcome::NoImages:
      w.PVXtotalPages = found.totalPages;
      logLine(log, QStringLiteral("PVX getitemDetails succesfully completed"));
      return std::nullopt;
    case itemdetails::Outcome::NoMatch:
      w.PVXtotalPages = found.totalPages;
      return failed(found.problem);
    case itemdetails::Outcome::Found:
      break;
  }
  w.PVXtotalPages = found.totalPages;
  artworkrecord::Record record = artworkrecord::recordOf(found.entry);
  record.display = itemdetails::shortRecord(found.entry);
  // The full record serves the selection of the artwork's card and the edit dialog.
  w.Results.append(record.full);
  if (use == DetailsUse::SelectedArtwork) {
    const SelectedArtwork s = selection::readRecord(
        record.full, key.key(), Strings::text(QStringLiteral("Strings.Lingo")), w.Metric, LogFn());
    w.Legend = record.display;
    writeSelectedArtwork(w, s);
  }
  logLine(log, QStringLiteral("PVX getitemDetails succesfully completed"));
  return record;
}

std::function<bool()> whileSelectionStands(const W_Main& w) {
  const W_Main* window = &w;
  return [window, selection = w.selectionRun, search = w.searchRun] {
    return window->selectionRun == selection && window->searchRun == search;
  };
}

void W_Main::getItemDetails(const QString& key) {
  // A card chosen or a search started during the wait replaces this fetch.
  fetchItemDetails(*this, key, whileSelectionStands(*this));
}
