/*
 * Edits lists of keys held as one text in which a comma ends each key, as in "12_345,12_346,", and
 * looks after the names and remembered records that go with them.
 */
#include "catalogue/Favourites.h"

#include "catalogue/ArtworkRecord.h"

namespace favourites {

QStringList keysOf(const QString& keyList) {
  QStringList pieces = keyList.split(QLatin1Char(','), Qt::KeepEmptyParts);
  // The piece after the last comma is no key: "12_3,12_4," splits into three pieces and keeps two.
  // An empty list gives no keys, and a tail without its comma is dropped.
  pieces.removeLast();  // split always gives at least one piece
  return pieces;
}

int keyCount(const QString& keyList) {
  return int(keysOf(keyList).size());
}

bool containsKey(const QString& keyList, const QString& key) {
  return keysOf(keyList).contains(key);
}

QString withKey(const QString& keyList, const QString& key) {
  return keyList + key + QLatin1Char(',');
}

QString withoutKey(const QString& keyList, const QString& key) {
  qsizetype start = 0;
  while (start < keyList.size()) {
    const qsizetype comma = keyList.indexOf(QLatin1Char(','), start);
    if (comma < 0) break;
    // Whole pieces are compared, so "2_3" does not hit inside "12_3,". Only the first match is cut
    // out, together with its comma.
    if (QStringView(keyList).mid(start, comma - start) == key)
      return keyList.left(start) + keyList.mid(comma + 1);
    start = comma + 1;
  }
  return keyList;
}

QString cleanName(const QString& typed) {
  return artworkrecord::oneLine(typed);
}

QString uniqueName(const QString& typed, const QStringList& taken) {
  const QString name = cleanName(typed);
  QString candidate = name;
  // The number is added to the cleaned name, not to the last try: with "Sea" and "sea_02" taken,
  // the result is "Sea_03".
  for (int k = 2; taken.contains(candidate, Qt::CaseInsensitive); ++k)
    candidate = name + QLatin1Char('_') + QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
  return candidate;
}

QStringList listNames(const StringTable& table) {
  QStringList names;
  for (int row = 1; row <= table.LastRowIndex(); ++row)
    if (!table.at(row, kNameColumn).isEmpty()) names << table.at(row, kNameColumn);
  return names;
}

int freeRow(const StringTable& table) {
  for (int row = 0; row <= kLastNewRow && row <= table.LastRowIndex(); ++row)
    if (table.at(row, kNameColumn).isEmpty()) return row;
  return -1;
}

QString showCaption(const QString& showText, int count, const QString& itemsText) {
  return showText + QStringLiteral(" (") + QString::number(count) + QLatin1Char(' ') + itemsText +
         QLatin1Char(')');
}

void remember(QStringList& memory, const QString& key, const QString& record, const LogFn& log) {
  // The equals sign belongs to the head, or "12_3" would also match the entry of "12_34".
  const QString head = key + QLatin1Char('=');
  for (QString& entry : memory) {
    if (!entry.startsWith(head)) continue;
    logLine(log, QStringLiteral("Already in LegendMemory: update"));
    entry = head + record;
    return;
  }
  logLine(log, QStringLiteral("Adding to LegendMemory"));
  memory.append(head + record);
}

}  // namespace favourites
