#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The artist's cost value per unit of print area and the lowest value each
// area unit allows.
namespace uploadform {

struct AreaUnitBound {
  const char* textKey;  // the unit's name in the texts table
  int code;             // its cost unit code (1, 2, 3, 5, 6; no 4)
  double bound;         // the lowest cost value allowed
  const char* boundText;
};

// The five units in the order they are tested.
const AreaUnitBound* areaUnitBounds(int* count);

// A cost value as typed: a comma counts as a decimal point, then the leading
// number is read ("0,5" is 0.5, "abc" is 0).
double readCostValue(const QString& text);

// The text that replaces a cost value below its unit's bound, or nothing when
// the value stands. unitText is the selected unit row's text, found among
// unitNames (the units' names in table order, any letter case); a text naming
// no unit (no row selected) leaves every value standing.
std::optional<QString> costValueReplacement(const QString& unitText, const QString& valueText,
                                            const QStringList& unitNames);

// A batch row's unit cell as a cost unit code: a valid code stays, anything
// else is square metres (5).
int batchCostUnit(const QString& cell);

}  // namespace uploadform
