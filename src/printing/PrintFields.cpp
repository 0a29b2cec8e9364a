#include "printing/PrintFields.h"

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
  return units::toMillimetres(number(text), metric);
}

QString fromMillimetres(double millimetres, bool metric) {
  return units::sizeText(millimetres / (metric ? 10.0 : 25.4), metric);
}

}  // namespace printfields
