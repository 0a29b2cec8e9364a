#pragma once
#include <QString>
#include <QVector>

#include "platform/LogFn.h"

// The room library on disk: one JPEG per room in the Rooms folder, its real
// width carried in the file name. "Loft*%420.jpg" is the room "Loft",
// calibrated to 420 cm; "Kitchen%%250.jpg" an imported room.
namespace roomfiles {

// The width an imported or untagged room is taken to have, in centimetres.
constexpr int kImportWidth = 250;

// The name without its extension: what stands before the last point.
QString nameWithoutExtension(const QString& fileName);
// The text after the last point; empty when there is none.
QString extension(const QString& fileName);
// The file name of a path: what follows the last separator ('/' or '\').
QString fileNameOf(const QString& path);

// The text the room pop-up shows: the name cut before the first "*%", else
// before the first "%%", else the whole name without extension, at most 99
// characters.
QString displayName(const QString& fileName);

// The room's real width in whole centimetres from its file name (never the
// folders above it): every digit after the first "*%"; without "*%", the
// digits after the first "%%"; without either, kImportWidth. A trailing
// "*%" tag is read whole, wherever other markers stand. 0 when the tag
// holds no usable number, which the caller must not use as a width.
qint64 widthFromName(const QString& fileName);
// True when the name carries the calibration marker "*%".
bool hasCalibratedWidth(const QString& fileName);
// The three characters after the first "*%" (fewer where the name ends
// sooner), as the log shows the width tag; empty without the marker.
QString widthTagText(const QString& fileName);

// The name without extension with a trailing calibration tag ("*%" and
// digits) taken off; anything else stays, an import tag "%%250" included.
QString baseWithoutCalibration(const QString& nameWithoutExt);
// The digits of a calibration tag: at least three, leading zeros ("085").
QString widthDigits(qint64 widthCm);
// The file name that stores a calibrated width: base + "*%" + digits + ".jpg".
QString calibratedFileName(const QString& base, qint64 widthCm);

// The room name an imported file gives: its name without extension, made a
// single path component with no width marker of its own ("Room" when
// nothing is left).
QString importRoomName(const QString& chosenFileName);
// The import's file name for a room name and a counter: "Kitchen%%250.jpg",
// then "Kitchen 2%%250.jpg", "Kitchen 3%%250.jpg", ...
QString importFileName(const QString& roomName, int counter = 1);

// True when path names an entry directly inside folder (both made absolute
// and clean, links resolved where they exist).
bool isInsideFolder(const QString& path, const QString& folder);
// The same, and the folder is really where it is named: one replaced by a
// link leads elsewhere, and what lies there is no entry of it. (The folders
// above it may be links.)
bool isInRealFolder(const QString& path, const QString& folder);

// One row of the room pop-up.
struct RoomRow {
  QString text;  // display name
  QString path;  // full native path of the photo
  bool operator==(const RoomRow& o) const { return text == o.text && path == o.path; }
};

// The rows for a set of full paths: only names whose extension is "jpg" in
// any letter case, in ascending order of the paths without regard to case.
QVector<RoomRow> rowsFor(const QStringList& paths);

// Lists the folder's entries into rows, logging as the listing does. A
// missing folder gives no rows.
QVector<RoomRow> listFolder(const QString& folder, const LogFn& log);

// The row to choose after a listing: the remembered index when it lies in
// range (RoomIndex over lastRoom as the preferences keep them), else row 0;
// -1 only when there are no rows.
int restoredRow(qint64 lastRoom, qint64 roomIndex, int rows);

}  // namespace roomfiles
