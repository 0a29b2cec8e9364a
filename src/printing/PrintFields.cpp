#include "printing/PrintFields.h"

#include "platform/NumberText.h"

namespace printfields {

double number(const QString& text) {
  QString t = text;
  const int comma = t.indexOf(QLatin1Char(','));
  if (comma >= 0 && !t.left(comma).contains(QLatin1Char('.'))) t[comma] = QLatin1Char('.');
  return NumberText::Val(t);
}

PrintSize read(const QString& widthText, const QString& heightText) {
  return {number(widthText), number(heightText)};
}

QString fromMillimetres(double millimetres, bool metric) {
  return metric ? NumberText::Format(millimetres / 10.0, QStringLiteral("####.0"))
                : NumberText::Format(millimetres / 25.4, QStringLiteral("###.000"));
}

}  // namespace printfields
