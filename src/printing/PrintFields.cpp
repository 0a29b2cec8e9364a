#include "printing/PrintFields.h"

#include "platform/NumberText.h"

namespace printfields {

double number(const QString& text) {
  return NumberText::ValDecimalComma(text);
}

PrintSize read(const QString& widthText, const QString& heightText) {
  return {number(widthText), number(heightText)};
}

QString fromMillimetres(double millimetres, bool metric) {
  return metric ? NumberText::Format(millimetres / 10.0, QStringLiteral("####.0"))
                : NumberText::Format(millimetres / 25.4, QStringLiteral("###.000"));
}

}  // namespace printfields
