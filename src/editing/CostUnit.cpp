/*
 * Turns a cost per square millimetre into the cost per chosen unit and into its display and log
 * text. Every function here finds its unit through unitOf, so an unknown code is treated alike in
 * the number, the pattern and the name.
 */
#include "editing/CostUnit.h"

#include "platform/NumberText.h"

namespace costunit {

const std::array<Unit, 5>& units() {
  static const std::array<Unit, 5> table = {{
      {1, "Square mm", 1.0, "mm", "##.00000000", "##.00000000"},
      {2, "Square cm", 100.0, "cm", "##.000", "####.0000"},
      {3, "Square Inch", 645.16, "inch", "##.0000", "####.0000"},
      {5, "Square Meter", 1000000.0, "M", "##.00", "#####.00"},
      {6, "Square feet", 92903.04, "ft", "##.0000", "#####.000"},
  }};
  return table;
}

const Unit& unitOf(int code) {
  for (const Unit& u : units())
    if (u.code == code) return u;
  // The fallback is simply the first row, so square mm has to stay at the front of the table.
  return units()[0];
}

double perUnit(double costPerMm2, int code) {
  // 0.01 per square mm becomes 1.0 per square cm (times 100) and 6.4516 per square inch.
  return costPerMm2 * unitOf(code).squareMm;
}

QString fillText(double costPerMm2, int code) {
  return NumberText::Format(perUnit(costPerMm2, code), QString::fromLatin1(unitOf(code).fillPattern));
}

QString pickText(double costPerMm2, int code) {
  return NumberText::Format(perUnit(costPerMm2, code), QString::fromLatin1(unitOf(code).pickPattern));
}

QString pickLogLine(int code) {
  return QStringLiteral("unit set to ") + QString::fromLatin1(unitOf(code).logName) + QLatin1Char('(') +
         QString::number(code) + QLatin1Char(')');
}

}  // namespace costunit
