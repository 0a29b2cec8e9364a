// Scale calibration: Adjust, two clicks in the room view (RoomPicture.cpp),
// the known size typed, then the width stored in the room's file name.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/Dialogs.h"
#include "platform/PendingEvents.h"
#include "printing/PrintFields.h"
#include "rooms/Calibration.h"
#include "rooms/RoomFiles.h"
#include "rooms/window/RoomState.h"

namespace {
void setHelp(W_Main& w, const QString& key) {
  if (!w.Label_ScaleHelp) return;
  w.Label_ScaleHelp->setText(key.isEmpty() ? QString() : Strings::text(key));
  w.Label_ScaleHelp->repaint();
}

// Stores the calibrated width in the chosen room's file name. Never
// overwrites another file; a refused rename is told to the user.
void saveWidth(W_Main& w, const QString& logLine) {
  const LogFn log = W_Main::logFn();
  RoomWindowState& st = roomState();
  const QString path = chosenRoomPath(w);
  // Only a size typed after an accepted measurement of this very room counts.
  if (path.isEmpty() || !st.sizeTyped || st.measuredPath != path) return;
  log(QStringLiteral("saving size to file"));
  const QString digits = roomfiles::widthDigits(w.RoomActualWidth);
  log(QStringLiteral("CM distance tag=") + digits);
  const QFileInfo file(path);
  const QString base = roomfiles::baseWithoutCalibration(roomfiles::nameWithoutExtension(file.fileName()));
  const QString target = QDir::toNativeSeparators(file.absolutePath() + QLatin1Char('/') +
                                                  roomfiles::calibratedFileName(base, w.RoomActualWidth));
  const QString folder = roomsFolder();
  bool renamed = target == QDir::toNativeSeparators(file.absoluteFilePath());
  if (!renamed && roomfiles::isInsideFolder(path, folder) && roomfiles::isInsideFolder(target, folder) &&
      !QFileInfo::exists(target))
    renamed = QFile::rename(path, target);
  if (renamed) {
    w.Popup_Rooms->SetRowTag(w.Popup_Rooms->SelectedRowIndex(), target);
    st.loadedPath = target;
  } else {
    log(QStringLiteral("PVXError: Error renaming room ") + path + QStringLiteral(" to ") + target);
    Dialogs::current().message(Strings::text(QStringLiteral("Strings.ErrorSaving")));
  }
  st.endCalibration();
  setHelp(w, {});
  log(logLine);
  w.WallArtPic = w.CreateRoom();
  if (w.CanvasRoom) w.CanvasRoom->update();
  w.RoomMode = 0;
  if (w.TextField_SizeRef) w.TextField_SizeRef->clear();
}
}  // namespace

void W_Main::setScale() {
  const LogFn log = logFn();
  const QString path = chosenRoomPath(*this);
  if (path.isEmpty()) return;
  // The file keeps its name until a new width is saved: a calibration left
  // half way must not lose the width the room had.
  RoomWindowState& st = roomState();
  st.endCalibration();
  st.calibratingPath = path;
  log(QStringLiteral("keeping size in file until a new one is saved"));
  setHelp(*this, {});
  WallArtPic = CreateRoom();
  if (CanvasRoom) CanvasRoom->update();
  RoomMode = 1;
  setHelp(*this, QStringLiteral("Strings.ChooseFirst"));
  pendingevents::runExceptInput();
}

void W_Main::TextField_SizeRef_TextChange() {
  if (!TextField_SizeRef) return;
  const QString text = TextField_SizeRef->text();
  // Emptying the field (after a save, or while retyping) is no new size.
  if (text.trimmed().isEmpty()) return;
  if (Scale1X == 0 || Scale1Y == 0 || Scale2X == 0 || Scale2Y == 0) {
    Dialogs::current().message(Strings::text(QStringLiteral("Strings.DefineKnownSize")));
    RoomMode = 1;
    return;
  }
  const double size = printfields::number(text);
  if (size <= 0) {
    if (RoomMode > 0) Dialogs::current().message(Strings::text(QStringLiteral("Strings.PleaseValidSize")));
    return;
  }
  const std::optional<qint64> width =
      calibration::roomWidthCm(size, Metric, pixelDistance, actualPreviewWidth, RoomPic.size());
  if (!width) {
    logFn()(QStringLiteral("Known size gives no room width; width kept at %1").arg(RoomActualWidth));
    return;
  }
  RoomActualWidth = *width;
  RoomWindowState& st = roomState();
  const QString path = chosenRoomPath(*this);
  if (!path.isEmpty() && path == st.measuredPath) st.sizeTyped = true;
  logFn()(QStringLiteral("CR fired by TextField_SizeRef TextChange"));
  WallArtPic = CreateRoom();
  if (CanvasRoom) CanvasRoom->update();
}

void W_Main::TextField_SizeRef_LostFocus() {
  setHelp(*this, {});
  saveWidth(*this, QStringLiteral("CR fired by TextField_SizeRef Lostfocus"));
}

bool W_Main::TextField_SizeRef_KeyDown(const QString& key) {
  // Return saves; every key still reaches the field.
  if (key == QString(QChar(13))) saveWidth(*this, QStringLiteral("CR fired by TextField_SizeRef Keydown"));
  return false;
}
