/*
 * Proposes a file name for the picture, settles its extension and writes it as a TIFF, reporting
 * failure with a reason.
 */
#include "rooms/RoomExport.h"

#include <QFile>
#include <QFileInfo>

#include "platform/ImageFiles.h"

namespace roomexport {

QString proposedName(const QDateTime& now) {
  const QDate d = now.date();
  const QTime t = now.time();
  return QStringLiteral("%1_%2_%3__%4_%5.tif")
      .arg(d.year())
      .arg(d.month())
      .arg(d.day())
      .arg(t.hour())
      .arg(t.minute());
}

QString withTiffExtension(const QString& path) {
  if (path.isEmpty()) return path;
  // Only the text after the last point counts: "wall.jpg" becomes "wall.jpg.tif".
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff")) return path;
  return path + QStringLiteral(".tif");
}

Outcome writeTiff(const QImage& picture, const QString& path) {
  if (picture.isNull()) return {false, QStringLiteral("no picture")};
  // Must be asked before writing; afterwards a partial new file could not be told from one that
  // was already there.
  const bool existed = QFileInfo::exists(path);
  const ImageFiles::WriteResult written = ImageFiles::writeTiff(picture, path);
  if (written.ok()) return {true, {}};
  if (!existed && QFileInfo::exists(path)) QFile::remove(path);
  return {false, written.reason};
}

}  // namespace roomexport
