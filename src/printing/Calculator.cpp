/*
 * Works out print sizes from a resolution, or the resolution and the other side from one typed
 * side. Both directions read the typed text, calculate in doubles and format the results through
 * quotient(), which handles divisions without a usable result. No state is kept between calls.
 */
#include "printing/Calculator.h"

#include <QtGlobal>
#include <cmath>

#include "platform/NumberText.h"

namespace calculator {

namespace {
QString quotient(double numerator, double divisor, const QString& pattern) {
  if (divisor == 0) return QStringLiteral("-");
  const double q = numerator / divisor;
  return std::isfinite(q) ? NumberText::Format(q, pattern) : QStringLiteral("-");
}

// The fraction is dropped before the bounds apply, so 0.9 becomes 0 and then 1. The lower bound
// also keeps fromSide from dividing by zero.
double wholeMillimetres(const QString& text) {
  const double v = std::trunc(NumberText::ValDecimalComma(text));
  return qBound(1.0, v, 10000.0);
}

FromSide fromSide(const QString& text, qint64 pixelsAlong, qint64 pixelsAcross, const QString& otherPattern) {
  FromSide f;
  f.millimetres = wholeMillimetres(text);
  f.dpi = double(pixelsAlong) / f.millimetres * 25.4;
  f.dpiText = NumberText::Format(f.dpi, QStringLiteral("#######.0000"));
  // Uses the unrounded resolution: 3000 pixels along 254 mm make 300 dpi, and 2000 pixels across
  // then give 169 mm.
  f.otherText = quotient(double(pixelsAcross) * 25.4, f.dpi, otherPattern);
  return f;
}
}  // namespace

FromDpi fromDpi(const QString& dpiText, qint64 pixelWidth, qint64 pixelHeight, bool metric) {
  FromDpi f;
  QString t = dpiText;
  const int comma = t.indexOf(QLatin1Char(','));
  if (comma >= 0) t[comma] = QLatin1Char('.');
  f.dpi = NumberText::Val(t);
  const double scale = metric ? 25.4 : 1.0;
  const QString pattern = metric ? QStringLiteral("######") : QStringLiteral("###.000");
  // 3000 pixels at 300 dpi give 254 mm, or 10.000 inches.
  f.widthText = quotient(double(pixelWidth) * scale, f.dpi, pattern);
  f.heightText = quotient(double(pixelHeight) * scale, f.dpi, pattern);
  f.low = f.dpi < kLowDpi;
  return f;
}

FromSide fromHeight(const QString& heightText, qint64 pixelWidth, qint64 pixelHeight) {
  return fromSide(heightText, pixelHeight, pixelWidth, QStringLiteral("######"));
}

FromSide fromWidth(const QString& widthText, qint64 pixelWidth, qint64 pixelHeight) {
  return fromSide(widthText, pixelWidth, pixelHeight, QStringLiteral("#######"));
}

}  // namespace calculator
