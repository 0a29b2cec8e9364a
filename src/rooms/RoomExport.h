#pragma once
#include <QDateTime>
#include <QImage>
#include <QString>

// Saving the room view as a TIFF file.
namespace roomexport {

// "2019_12_25__14_30.tif": year, month, day, two underscores, hour, minute;
// no leading zeros.
QString proposedName(const QDateTime& now);

// The chosen file with ".tif" added unless it already ends in ".tif" or
// ".tiff" (any case): the file holds TIFF whatever name was typed.
QString withTiffExtension(const QString& path);

struct Outcome {
  bool ok = false;
  QString reason;
};
// Writes the picture as an RGB TIFF. A failed write leaves no new file
// behind (a file that was there before stays as it was).
Outcome writeTiff(const QImage& picture, const QString& path);

}  // namespace roomexport
