/*
 * Works out what the media form shows for a chosen pop-up row, as a View value that touches no
 * control. forChoice picks between an empty form and one filled from the media table, and the cost
 * helpers turn stored texts into display texts.
 */
#include "publisher/MediaForm.h"

#include "platform/NumberText.h"
#include "publisher/PublisherDefaults.h"
#include "publisher/PublisherMediaList.h"

namespace mediaform {

namespace {
// Any text other than "true" in any letter case counts as false, an empty one included.
bool storedTrue(const QString& stored) {
  return stored.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}
}  // namespace

View newMedium(const QString& cue) {
  View v;
  v.mode = Mode::New;
  v.idCaption = QStringLiteral("Media Type Name");
  v.idReadOnly = false;
  v.idCue = cue;
  v.idText = QString();
  v.costValue = QStringLiteral("0.00");
  v.fixedCostValue = QStringLiteral("0.00");
  v.costUnitRow = publisherdefaults::costUnitRow(5);  // square metre
  v.factor = QStringLiteral("1.0");
  v.updateEnabled = false;
  v.addEnabled = true;
  v.removeEnabled = false;
  return v;
}

// The key is read-only and adding is off, so a stored medium can only be updated or removed.
View existingMedium(const StringTable& media, int row) {
  using namespace publishermedia;
  View v;
  v.mode = Mode::Existing;
  v.idCaption = QStringLiteral("Media  ID");
  v.idReadOnly = true;
  v.idText = media.at(row, MediaID);
  v.costValue = costText(media.at(row, CostValue), media.at(row, CostUnit));
  v.fixedCostValue = fixedCostText(media.at(row, FixedCostValue));
  v.costUnitRow = costUnitRow(media.at(row, CostUnit));
  v.factor = media.at(row, MediaFactor);
  v.premium = storedTrue(media.at(row, Premium));
  v.available = storedTrue(media.at(row, Available));
  v.updateEnabled = true;
  v.addEnabled = false;
  v.removeEnabled = true;
  v.logLine = QStringLiteral("PREMIUM=") + media.at(row, Premium);
  return v;
}

// The last pop-up row stands for a new medium: with rowCount 4, rows 0 to 2 are looked up in the
// table and row 3 opens the empty form. No value comes back for a row outside the pop-up or one
// the table does not hold.
std::optional<View> forChoice(int index, int rowCount, const StringTable& media, const QString& cue) {
  if (index < 0 || index >= rowCount) return std::nullopt;
  if (index == rowCount - 1) return newMedium(cue);
  if (!media.contains(index, publishermedia::Available)) return std::nullopt;
  return existingMedium(media, index);
}

// Codes are compared as text, so "5" matches but "05", "4" and an empty text give no row.
std::optional<int> costUnitRow(const QString& storedCode) {
  for (const qint64 code : {1, 2, 3, 5, 6})
    if (storedCode == QString::number(code)) return publisherdefaults::costUnitRow(code);
  return std::nullopt;
}

namespace {
// The decimals of a pattern beyond the second shown only where the value has
// them: "##.000000" gives 12.50 for 12.5 and .000123 for 0.000123.
QString withoutTrailingZeros(const QString& pattern) {
  QString p = pattern;
  const qsizetype point = p.indexOf(QLatin1Char('.'));
  if (point < 0) return p;
  // Starts at the third decimal, so two always remain: "##.000000" becomes "##.00####".
  for (qsizetype i = point + 3; i < p.size(); ++i)
    if (p.at(i) == QLatin1Char('0')) p[i] = QLatin1Char('#');
  return p;
}
}  // namespace

QString costText(const QString& storedCost, const QString& storedCode) {
  const double value = NumberText::Val(storedCost);
  const auto row = costUnitRow(storedCode);
  // The code is converted to a number only after costUnitRow has recognised it; any other code
  // gets the general pattern, with at least two decimals.
  const QString pattern = row ? publisherdefaults::costValuePattern(storedCode.toLongLong())
                              : QStringLiteral("###.00###############");
  return NumberText::Format(value, withoutTrailingZeros(pattern));
}

QString fixedCostText(const QString& storedCost) {
  return publisherdefaults::twoDecimals(NumberText::Val(storedCost));
}

}  // namespace mediaform
