// The media pop-up of the Wall Art page, loaded from the service.
#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "platform/Dialogs.h"
#include "platform/Guarded.h"
#include "printing/MediaList.h"
#include "service/Requests.h"

void W_Main::PVXmediaInit() {
  if (PopupMenu_PVXmedia) PopupMenu_PVXmedia->RemoveAllRows();
  if (Listbox_PVXmediaPrice) Listbox_PVXmediaPrice->RemoveAllRows();
  if (!PopupMenu_Publishers || PopupMenu_Publishers->SelectedRowIndex() < 0) {
    App::debuglog(QStringLiteral("Cannot Start PVXMediaInit; no publishers yet"));
    return;
  }
  guarded(logFn(),
          {QStringLiteral("PVXmedia exception error"), QStringLiteral("Error updating PVX media popupmedia")},
          [this] {
            const ServiceAnswer answer = callService(Request::Medias, apiKeyBody(APIkey), logFn());
            if (!answer.markerFound) {
              App::debuglog(QStringLiteral("Failed to find medias"));
              return;
            }
            App::debuglog(QStringLiteral("Found medias"));
            const medialist::Read read = medialist::readMedia(answer.json, PVXmedias, logFn());
            if (!read.hasList) return;
            App::debuglog(QStringLiteral("Medias"));
            // Row i of the pop-up is row i of the table; the rows come only once
            // the whole table is written.
            for (int row = 0; row < read.stored; ++row) {
              const QString name = PVXmedias(row, medialist::WebName);
              if (PopupMenu_PVXmedia) PopupMenu_PVXmedia->AddRow(name);
              if (Listbox_PVXmediaPrice) Listbox_PVXmediaPrice->AddRow({name, QString()});
            }
            if (read.stored > 0 && PopupMenu_PVXmedia) PopupMenu_PVXmedia->SetSelectedRowIndex(0);
          });
}
