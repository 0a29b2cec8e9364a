/*
 * Raises an artist's cost value to the minimum of its area unit and turns batch unit cells into
 * unit codes, both without keeping state.
 */
#include "upload/ArtistCost.h"

#include "platform/NumberText.h"

namespace uploadform {

namespace {
// The row order matters: costValueReplacement pairs each row with the name at the same index in
// unitNames.
const AreaUnitBound kUnits[] = {
    {"Strings.SquareMM", 1, 0.000001, "0.000001"}, {"Strings.SquareCM", 2, 0.001, "0.001"},
    {"Strings.SquareInch", 3, 0.00065, "0.00065"}, {"Strings.SquareMeter", 5, 10.0, "10"},
    {"Strings.SquareFeet", 6, 0.0929, "0.0929"},
};
}  // namespace

const AreaUnitBound* areaUnitBounds(int* count) {
  if (count) *count = int(std::size(kUnits));
  return kUnits;
}

double readCostValue(const QString& text) {
  return NumberText::ValDecimalComma(text);
}

std::optional<QString> costValueReplacement(const QString& unitText, const QString& valueText,
                                            const QStringList& unitNames) {
  if (unitText.isEmpty()) return std::nullopt;
  for (int i = 0; i < int(std::size(kUnits)) && i < unitNames.size(); ++i) {
    if (unitText.compare(unitNames.at(i), Qt::CaseInsensitive) != 0) continue;
    // A value equal to the bound stands. For square feet, "0,05" reads as 0.05, which is below
    // 0.0929, so "0.0929" replaces it.
    if (readCostValue(valueText) < kUnits[i].bound) return QString::fromLatin1(kUnits[i].boundText);
    return std::nullopt;
  }
  return std::nullopt;
}

int batchCostUnit(const QString& cell) {
  const QString t = cell.trimmed();
  bool ok = false;
  const int code = t.toInt(&ok);
  // 4 is no unit code, so "4" becomes 5, as an empty cell does.
  if (ok && (code == 1 || code == 2 || code == 3 || code == 5 || code == 6)) return code;
  return 5;
}

}  // namespace uploadform
