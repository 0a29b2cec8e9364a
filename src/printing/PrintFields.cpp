#include "printing/PrintFields.h"

#include <cmath>

#include "platform/NumberText.h"
#include "printing/Units.h"

namespace printfields {

double number(const QString& text) {
  return NumberText::ValDecimalComma(text);
}

PrintSize read(const QString& widthText, const QString& heightText) {
  return {number(widthText), number(heightText)};
}

double millimetres(const QString& text, bool metric) {
  // A size whose millimetres overflow a double reads as 0, as a number too
  // large to read does: the service and the calculator never get an infinity.
  const double mm = units::toMillimetres(number(text), metric);
  return std::isfinite(mm) ? mm : 0.0;
}

QString fromMillimetres(double millimetres, bool metric) {
  return units::sizeText(millimetres / (metric ? 10.0 : 25.4), metric);
}

}  // namespace printfields
