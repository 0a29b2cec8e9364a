#pragma once
#include <QString>
#include <array>

// The area units a cost is stated in: code, the edit dialog's row text and
// the square millimetres in one unit. The service keeps a cost per square
// millimetre; the dialog shows it per chosen unit. Codes skip 4; any code not
// in the table (0 for a row without a tag) counts as square millimetres.
namespace costunit {

struct Unit {
  int code;
  const char* rowText;      // "Square mm" ... (fixed, not from the texts table)
  double squareMm;          // 645.16 is 25.4 squared, 92903.04 is 304.8 squared
  const char* logName;      // "mm", "cm", "inch", "M", "ft"
  const char* fillPattern;  // when the dialog is filled for an artwork
  const char* pickPattern;  // when the user picks the unit
};

// Codes 1, 2, 3, 5, 6 in row order.
const std::array<Unit, 5>& units();
// The unit of a code; square millimetres for any code not in the table.
const Unit& unitOf(int code);

// A cost per square millimetre in the unit of code.
double perUnit(double costPerMm2, int code);
// The field's text when the dialog is filled, and when the unit is picked.
QString fillText(double costPerMm2, int code);
QString pickText(double costPerMm2, int code);
// "unit set to inch(3)"; an unknown code names mm with that code.
QString pickLogLine(int code);

}  // namespace costunit
