#pragma once
#include <QRgb>
#include <QString>

// How finely the artwork prints at the chosen width: the output resolution
// in dots per inch. The quality indicator and the size check both ask
// outputResolution, so the order button never follows an older painting.
namespace quality {

struct Resolution {
  bool known = false;  // false: no pixel width or no print width to divide by
  double dpi = 0.0;    // unrounded; 0 when not known
};
// pixelWidth / the print width in inches. The width text is read as the
// size fields are read (a comma is a decimal point); cm when metric.
Resolution outputResolution(qint64 pixelWidth, const QString& widthText, bool metric);

// The label's text: the rounded whole number, or "-" when not known.
QString labelText(const Resolution& r);
// The label's colour: red below 99.5 (and when not known), else light.
constexpr QRgb kLowColour = 0xFF2020;
constexpr QRgb kGoodColour = 0xEEEEEE;
QRgb labelColour(const Resolution& r);
// Stars by the unrounded resolution: 6 from 200, 5 above 149, 4 above 119,
// 3 above 99, 2 above 71, else 1.
int stars(double dpi);

// The lowest resolution an order may have, as the label shows it rounded.
constexpr int kLowestAccepted = 99;
// Known and at least 99 once rounded to a whole number.
bool accepted(const Resolution& r);

}  // namespace quality
