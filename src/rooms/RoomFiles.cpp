/*
 * Reads and builds room file names, whose markers "*%" and "%%" carry the room's width, and lists
 * the rooms folder. A listing runs from listFolder() through rowsFor() to displayName(), and
 * restoredRow() then picks the row. Calibration strips the old tag with baseWithoutCalibration()
 * before calibratedFileName() adds the new one, so tags do not pile up. The functions keep no
 * state, and the two folder tests are the ones that ask the disk about links.
 */
#include "rooms/RoomFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace roomfiles {
namespace {
const QString kCalibrated = QStringLiteral("*%");
const QString kImported = QStringLiteral("%%");

// Every digit right after position `from`; -1 when none follows.
qint64 digitsAt(const QString& text, int from) {
  qint64 value = 0;
  int count = 0;
  // isDigit() also accepts digits of other scripts, for which subtracting '0' would give nonsense,
  // hence the ASCII limit.
  for (int i = from; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
    // Tested before the multiplication, so the value never passes 1,000,000,009; a further digit
    // then gives -1.
    if (value > 100'000'000) return -1;  // no room is that wide; keep the integer sane
    value = value * 10 + (text.at(i).unicode() - '0');
    ++count;
  }
  return count == 0 ? -1 : value;
}
}  // namespace

QString nameWithoutExtension(const QString& fileName) {
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? fileName : fileName.left(dot);
}

QString extension(const QString& fileName) {
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : fileName.mid(dot + 1);
}

QString fileNameOf(const QString& path) {
  // With no separator both searches give -1, and the whole text is returned.
  const int cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return path.mid(cut + 1);
}

QString displayName(const QString& fileName) {
  const QString name = nameWithoutExtension(fileName);
  // "*%" wins even when "%%" stands before it: "A%%250*%300.jpg" shows as "A%%250". The
  // 99-character limit applies only to names without a marker.
  int cut = name.indexOf(kCalibrated);
  if (cut < 0) cut = name.indexOf(kImported);
  if (cut >= 0) return name.left(cut);
  return name.left(99);
}

bool hasCalibratedWidth(const QString& fileName) {
  return fileName.contains(kCalibrated);
}

QString widthTagText(const QString& fileName) {
  const int at = fileName.indexOf(kCalibrated);
  // A fixed three characters, not the parsed width: "Loft*%1200.jpg" gives "120" and
  // "Loft*%85.jpg" gives "85.".
  return at < 0 ? QString() : fileName.mid(at + 2, 3);
}

qint64 widthFromName(const QString& fileName) {
  // The tag a calibration writes stands last; read it whole when it is there.
  static const QRegularExpression trailingTag(QStringLiteral("\\*%([0-9]+)$"));
  // For "A*%x*%420.jpg" this finds 420, where the search for the first marker below would meet "x"
  // and give 0.
  const QRegularExpressionMatch tag = trailingTag.match(nameWithoutExtension(fileName));
  if (tag.hasMatch()) {
    const qint64 digits = digitsAt(tag.captured(1), 0);
    return digits > 0 ? digits : 0;
  }
  int at = fileName.indexOf(kCalibrated);
  if (at < 0) at = fileName.indexOf(kImported);
  if (at < 0) return kImportWidth;
  const qint64 digits = digitsAt(fileName, at + 2);
  // Missing digits, a plain 0 and a number too large all end as 0: "Hall%%.jpg" gives 0, not the
  // import width.
  return digits > 0 ? digits : 0;
}

QString baseWithoutCalibration(const QString& nameWithoutExt) {
  static const QRegularExpression trailingTag(QStringLiteral("\\*%[0-9]+$"));
  QString base = nameWithoutExt;
  // Takes off one tag at most: "Loft*%420*%300" becomes "Loft*%420".
  base.remove(trailingTag);
  return base;
}

QString widthDigits(qint64 widthCm) {
  return QStringLiteral("%1").arg(widthCm, 3, 10, QLatin1Char('0'));
}

QString calibratedFileName(const QString& base, qint64 widthCm) {
  return base + kCalibrated + widthDigits(widthCm) + QStringLiteral(".jpg");
}

QString importRoomName(const QString& chosenFileName) {
  QString name = nameWithoutExtension(fileNameOf(chosenFileName));
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  name.replace(QLatin1Char('\\'), QLatin1Char('_'));
  name.remove(QChar(0));
  // Removing one marker can make another ("*%%%" -> "%%"): repeat until none.
  while (name.contains(kCalibrated) || name.contains(kImported)) {
    name.remove(kCalibrated);
    name.remove(kImported);
  }
  // Trimming and the checks for empty, "." and ".." come after the markers are gone, because
  // removing them can leave just such a name.
  name = name.trimmed();
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
    name = QStringLiteral("Room");
  return name;
}

QString importFileName(const QString& roomName, int counter) {
  const QString name = counter <= 1 ? roomName : roomName + QLatin1Char(' ') + QString::number(counter);
  return name + kImported + QString::number(kImportWidth) + QStringLiteral(".jpg");
}

// Only the parent folder is compared, so a file that does not exist yet can be tested, as a rename
// target is. Entries in subfolders do not match.
bool isInsideFolder(const QString& path, const QString& folder) {
  if (path.isEmpty() || folder.isEmpty()) return false;
  auto clean = [](const QString& p) {
    const QFileInfo info(p);
    // Empty when the path does not exist; the absolute path then stands in, with links unresolved.
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
  };
  const QFileInfo entry(path);
  // The entry itself may be a link; its folder is what must match.
  const QString parent = clean(entry.absolutePath());
  const QString name = entry.fileName();
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  return parent == clean(folder);
}

bool isInRealFolder(const QString& path, const QString& folder) {
  if (!isInsideFolder(path, folder)) return false;
  const QFileInfo named(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
  const QString real = named.canonicalFilePath();
  // A folder that is not there holds nothing to reach.
  if (real.isEmpty() && !named.isSymLink()) return true;
  // Resolves the folder above and adds the folder's own name; the real path must equal that. If
  // /a/Rooms links to /b/Rooms, the real path differs from /a/Rooms and the answer is false. A
  // link with no target has an empty real path and fails too.
  const QString above = QFileInfo(named.absolutePath()).canonicalFilePath();
  return !above.isEmpty() && real == QDir::cleanPath(above + QLatin1Char('/') + named.fileName());
}

QVector<RoomRow> rowsFor(const QStringList& paths) {
  QStringList kept;
  for (const QString& p : paths)
    if (extension(fileNameOf(p)).compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0) kept << p;
  // Compares full paths, not display names; paths differing only in case keep the order they came
  // in.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  QVector<RoomRow> rows;
  for (const QString& p : kept) rows.push_back({displayName(fileNameOf(p)), QDir::toNativeSeparators(p)});
  return rows;
}

QVector<RoomRow> listFolder(const QString& folder, const LogFn& log) {
  const QFileInfo info(folder);
  if (!info.isDir()) return {};
  logLine(log, QStringLiteral("Rooms found"));
  const QDir dir(folder);
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  // The number logged counts every entry found, folders and other file types included, so it can
  // exceed the rows returned.
  logLine(log,
          QStringLiteral("Found %1 rooms in %2").arg(entries.size()).arg(QDir::toNativeSeparators(folder)));
  // A link whose target is gone is kept too, although isFile() is false for it.
  QStringList paths;
  // Files only: a folder named like a photo is no room.
  for (const QFileInfo& e : entries)
    if (e.isFile() || (e.isSymLink() && !e.exists())) paths << e.absoluteFilePath();
  return rowsFor(paths);
}

// When both indexes are in range the smaller one wins: 5 and 2 give 2, and so do 2 and 5. When
// only one is in range, that one is taken.
int restoredRow(qint64 lastRoom, qint64 roomIndex, int rows) {
  if (rows <= 0) return -1;
  auto inRange = [rows](qint64 i) { return i >= 0 && i < rows; };
  int chosen = -1;
  if (inRange(lastRoom)) chosen = int(lastRoom);
  if (lastRoom >= roomIndex && inRange(roomIndex)) chosen = int(roomIndex);
  if (chosen < 0 && inRange(roomIndex)) chosen = int(roomIndex);
  return chosen < 0 ? 0 : chosen;
}

}  // namespace roomfiles
