// The room library's window methods: listing, choosing, importing, deleting
// rooms and saving the room view as a TIFF file.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/App.h"
#include "app/FileTypes.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Guarded.h"
#include "platform/ImageFiles.h"
#include "platform/PendingEvents.h"
#include "platform/ScopeExit.h"
#include "rooms/Composition.h"
#include "rooms/RoomExport.h"
#include "rooms/RoomFiles.h"
#include "rooms/RoomView.h"
#include "rooms/window/RoomState.h"

RoomWindowState& roomState() {
  static RoomWindowState state;
  return state;
}

QString roomsFolder() {
  return Folders::PVXapp() + QStringLiteral("/Rooms");
}

QString chosenRoomPath(const W_Main& w) {
  if (!w.Popup_Rooms || w.Popup_Rooms->SelectedRowIndex() < 0) return {};
  return w.Popup_Rooms->SelectedRowTag().toString();
}

namespace {
bool booting() {
  App* app = App::existing();
  return app && (app->BootFlag || app->splashFlag);
}
}  // namespace

void W_Main::scanRooms() {
  const LogFn log = logFn();
  log(QStringLiteral("Scanning Rooms"));
  if (!Popup_Rooms) return;
  Popup_Rooms->RemoveAllRows();
  const QVector<roomfiles::RoomRow> rows = roomfiles::listFolder(roomsFolder(), log);
  log(QStringLiteral("Rooms scanned, setting index"));
  for (const roomfiles::RoomRow& row : rows) Popup_Rooms->AddRow(row.text, row.path);
  if (PushButton_deleteRoom) PushButton_deleteRoom->setEnabled(!rows.isEmpty());
  if (rows.isEmpty()) return;
  if (Timer_FixPVX) Timer_FixPVX->Reset();
  const int row = roomfiles::restoredRow(lastRoom, RoomIndex, int(rows.size()));
  if (row >= 0) Popup_Rooms->SetSelectedRowIndex(row);
}

void W_Main::Popup_Rooms_Change() {
  const LogFn log = logFn();
  if (booting()) {
    log(QStringLiteral("not yet 2"));
    return;
  }
  log(QStringLiteral("Popup_Rooms Change event"));
  if (!Popup_Rooms) return;
  if (Popup_Rooms->RowCount() == 0) {
    log(QStringLiteral("No rooms in popup"));
    scanRooms();
    pendingevents::runExceptInput();
    // The listing's own choice has loaded its room already.
    return;
  }
  if (Popup_Rooms->SelectedRowIndex() < 0) {
    // Choosing runs this handler again, which loads the row.
    Popup_Rooms->SetSelectedRowIndex(roomfiles::restoredRow(RoomIndex, RoomIndex, Popup_Rooms->RowCount()));
    return;
  }
  const QString path = chosenRoomPath(*this);
  RoomWindowState& st = roomState();
  ImageFiles::ReadResult photo;
  const bool justImported = !st.imported.photo.isNull() && path == st.imported.path;
  // The listing after an import chooses its remembered row first and the
  // imported room next: that row's photo is not read in between.
  if (waitactions::running(waitactions::Work::RoomImport) && !st.imported.photo.isNull() && !justImported)
    return;
  if (justImported)
    photo.image = st.imported.photo;  // read back from its file by the import, aside
  else
    photo = ImageFiles::read(path);
  if (!photo.ok()) return;
  if (path != st.loadedPath) {
    // The artwork stays where it was in the view while it is on the new
    // photo; only off it is it placed anew.
    QSize canvas = CanvasRoom ? CanvasRoom->size() : QSize();
    if (canvas.isEmpty())
      canvas = QSize(roomcomposition::kDesignCanvasWidth, roomcomposition::kDesignCanvasHeight);
    const roomview::Offset kept =
        roomview::onNewPhoto({RoomXoff, RoomYoff}, RoomPic.size(), photo.image.size(), canvas);
    RoomXoff = kept.x;
    RoomYoff = kept.y;
    st.loadedPath = path;
    st.endCalibration();
  }
  RoomPic = photo.image;
  if (justImported) st.composer.keepRoom(RoomPic, st.imported.view);
  const qint64 width = roomfiles::widthFromName(roomfiles::fileNameOf(path));
  if (width > 0)
    RoomActualWidth = width;
  else
    log(QStringLiteral("Room width 0 in the name; keeping %1").arg(RoomActualWidth));
  log(QStringLiteral("CR fired by Popup_Rooms Change"));
  if (Timer_FixPVX) Timer_FixPVX->Reset();
}

void W_Main::importRoom() {
  const LogFn log = logFn();
  RoomWindowState& st = roomState();
  // The window answers while a photo is read and stored: one import at a time.
  if (waitactions::refused(waitactions::Work::RoomImport)) return;
  const waitactions::Running importing(waitactions::Work::RoomImport);
  auto done = onScopeExit([&st] { st.imported = {}; });
  const QString filter =
      FileTypes::join(FileTypes::join(FileTypes1::Jpeg(), FileTypes1::ImageXTiff()), FileTypes1::Png());
  const QString chosen = Dialogs::current().openFile(QString(), FileTypes::dialogFilter(filter));
  pendingevents::runExceptInput();
  if (chosen.isEmpty() || !QFileInfo(chosen).isFile()) return;

  const QString roomName = roomfiles::importRoomName(chosen);
  // A camera's photo takes seconds to decode and store: aside, below the window.
  ImageFiles::ReadResult picture = runAsideBelowWindow([chosen] { return ImageFiles::read(chosen); });
  if (!picture.ok() || picture.image.isNull()) {
    Dialogs::current().message(Strings::text(QStringLiteral("Strings.ImportOnly")));
    return;
  }
  switch (picture.format) {
    case ImageFiles::Format::Jpeg:
      log(QStringLiteral("JPG room picture import"));
      break;
    case ImageFiles::Format::Tiff:
      log(QStringLiteral("Tiff room picture import"));
      break;
    case ImageFiles::Format::Png:
      log(QStringLiteral("PNG room picture import"));
      break;
    case ImageFiles::Format::Unknown:
      break;
  }
  // Never replace a room already in the library: number the new one.
  const QString folder = roomsFolder();
  QString fileName;
  for (int n = 1; n < 10000 && fileName.isEmpty(); ++n) {
    const QString candidate = roomfiles::importFileName(roomName, n);
    if (!QFileInfo::exists(folder + QLatin1Char('/') + candidate)) fileName = candidate;
  }
  const QString destination = QDir::toNativeSeparators(folder + QLatin1Char('/') + fileName);
  if (fileName.isEmpty() || !QFileInfo(folder).isDir() || !roomfiles::isInsideFolder(destination, folder)) {
    log(QStringLiteral("PVXError: Error no place for the room in ") + QDir::toNativeSeparators(folder));
    Dialogs::current().message(Strings::text(QStringLiteral("Strings.ErrorSaving")));
    return;
  }
  // Stored, then read back as choosing the room would read it, with the
  // view's copy; one full-size picture at a time.
  const QSize viewSize = roomViewSize(*this, picture.image.size());
  struct Stored {
    ImageFiles::WriteResult written;
    RoomWindowState::Imported room;
  };
  Stored stored = runAsideBelowWindow([image = std::move(picture.image), destination, viewSize]() mutable {
    Stored out;
    {
      // Converted in place: the encoder takes these pixels without a copy.
      const QImage pixels =
          std::move(image).convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_RGBA8888);
      out.written = ImageFiles::writeJpeg(pixels, destination, 100);
    }
    if (!out.written.ok()) return out;
    out.room.path = destination;
    out.room.photo = ImageFiles::read(destination).image;
    if (!out.room.photo.isNull()) out.room.view = roomcomposition::viewRoom(out.room.photo, viewSize);
    return out;
  });
  const ImageFiles::WriteResult& written = stored.written;
  if (!written.ok()) {
    log(QStringLiteral("PVXError: Error ") + written.reason + QStringLiteral(" exporting ") + destination);
    Dialogs::current().message(Strings::text(QStringLiteral("Strings.ErrorSaving")));
  }
  st.imported = std::move(stored.room);
  scanRooms();
  if (!written.ok() || !Popup_Rooms) return;
  bool selected = false;
  for (int i = 0; i < Popup_Rooms->RowCount(); ++i)
    if (Popup_Rooms->RowTag(i).toString() == destination) {
      Popup_Rooms->SetSelectedRowIndex(i);
      selected = true;
    }
  if (selected || st.imported.photo.isNull()) return;
  // Not listed after all: the listing's own choice is loaded now.
  st.imported = {};
  if (Popup_Rooms->SelectedRowIndex() >= 0) Popup_Rooms_Change();
}

void W_Main::deleteRoom() {
  const LogFn log = logFn();
  if (!Popup_Rooms || Popup_Rooms->SelectedRowIndex() < 0) return;
  const QString path = chosenRoomPath(*this);
  if (path.isEmpty()) return;
  // The file's real folder is checked: a Rooms folder replaced by a link
  // would have the deletion reach a file elsewhere.
  if (!roomfiles::isInRealFolder(path, roomsFolder())) {
    log(QStringLiteral("PVXError: not deleting a room outside the Rooms folder: ") + path);
    return;
  }
  if (QFileInfo::exists(path)) {
    const QString question =
        Strings::text(QStringLiteral("Strings.AreYouSure")) + Popup_Rooms->SelectedRowText();
    const int answer =
        Dialogs::current().confirm(question, QString(), {QStringLiteral("OK"), QStringLiteral("Cancel")});
    if (answer == 0 && !QFile::remove(path)) {
      log(QStringLiteral("PVXError: Error deleting room ") + path);
      Dialogs::current().message(Strings::text(QStringLiteral("Strings.ErrorSaving")));
      return;
    }
  }
  scanRooms();
}

void W_Main::SaveRoomAs() {
  const LogFn log = logFn();
  log(QStringLiteral("CR fired by SaveRoomAs"));
  const QImage picture = CreateRoomFullSize();
  if (picture.isNull()) {
    Dialogs::current().message(Strings::text("Strings.NothingToSave"));
    return;
  }
  // The one type the export writes.
  FileType tif;
  tif.Name = QStringLiteral("image/tif");
  tif.Extensions = QStringLiteral(".tif;.tiff");
  tif.MacType = QStringLiteral("TIF");
  const QString typed = Dialogs::current().saveFileOfType(
      QString(), roomexport::proposedName(QDateTime::currentDateTime()), FileTypes::dialogFilter(tif.text()));
  if (typed.isEmpty()) return;
  const QString chosen = roomexport::withTiffExtension(typed);
  const roomexport::Outcome outcome = roomexport::writeTiff(picture, chosen);
  if (!outcome.ok) {
    Dialogs::current().message(Strings::text(QStringLiteral("Strings.ErrorSaving")));
    log(QStringLiteral("PVXError: Error saving tiff ") + QDir::toNativeSeparators(chosen) +
        (outcome.reason.isEmpty() ? QString() : QStringLiteral(" (") + outcome.reason + QLatin1Char(')')));
  }
}
