/*
 * Divides the artwork's pixel width by the print width in inches; the label text, its colour and
 * the acceptance test share the resulting Resolution, while stars takes the bare dpi.
 */
#include "printing/Quality.h"

#include <cmath>

#include "platform/NumberText.h"
#include "printing/PrintFields.h"

namespace quality {

Resolution outputResolution(qint64 pixelWidth, const QString& widthText, bool metric) {
  const double width = printfields::number(widthText);
  const double inches = metric ? width / 2.54 : width;
  Resolution r;
  // Written as !(inches > 0) so that a NaN is refused too. 3000 pixels over 50 cm (19.685 inches)
  // give 152.4 dpi.
  if (pixelWidth <= 0 || !(inches > 0)) return r;
  const double dpi = double(pixelWidth) / inches;
  if (!std::isfinite(dpi)) return r;
  r.known = true;
  r.dpi = dpi;
  return r;
}

QString labelText(const Resolution& r) {
  return r.known ? NumberText::Format(r.dpi, QStringLiteral("####")) : QStringLiteral("-");
}

QRgb labelColour(const Resolution& r) {
  return r.known && r.dpi >= 99.5 ? kGoodColour : kLowColour;
}

int stars(double dpi) {
  if (dpi >= 200) return 6;
  if (dpi > 149) return 5;
  if (dpi > 119) return 4;
  if (dpi > 99) return 3;
  if (dpi > 71) return 2;
  return 1;
}

bool accepted(const Resolution& r) {
  // 98.5 becomes 99 and is accepted, though labelColour still shows it red; 98.4 becomes 98 and is
  // not.
  return r.known && std::floor(r.dpi + 0.5) >= kLowestAccepted;
}

}  // namespace quality
