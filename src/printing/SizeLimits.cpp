/*
 * Works out the largest side a print may have and shrinks a print beyond it. limit weighs the
 * general maximum against the chosen medium, and its result is passed to cutSize. That tries the
 * height of a landscape artwork, then the width of one that is not, so at most one cut applies.
 */
#include "printing/SizeLimits.h"

#include <cmath>

#include "platform/NumberText.h"
#include "printing/PrintFields.h"

namespace sizelimits {

Limit limit(const PrintState& s) {
  const double maxCm = NumberText::Val(s.MaxPrintSize);
  const double edge = printfields::number(s.edgeText);
  Limit l;
  if (s.Metric) {
    l.size = maxCm - edge;
    if (l.size == 0) l.size = kDefaultMaxPrintCm;
  } else {
    // The edge is in inches here: 400 cm with an edge of 1 gives (400 - 2.54) / 2.54, about 156.48
    // inches.
    l.size = (maxCm - edge * 2.54) / 2.54;
  }
  l.value = l.size;
  if (s.mediaChosen()) {
    const double mm = NumberText::Val(s.mediaMaxWidthMm);
    // A 610 mm medium with a 2 cm edge allows (610 - 6) / 10 - 4 = 56.4 cm.
    l.media = (mm - kMediaMarginMm) / (s.Metric ? 10.0 : 25.4) - 2 * edge;
    if (l.size > l.media) {
      l.mediaWins = true;
      l.value = l.media;
    }
  }
  return l;
}

double smallestSide(bool metric) {
  return metric ? 10.0 : 4.0;
}

namespace {
const QString kCutPattern = QStringLiteral("####.0");

// The limit written with one decimal, never above it: rounding up would
// write a size that the size check refuses right after the cut.
QString downToPattern(double limit) {
  // The small addition keeps binary error from costing a tenth; where it lifts the text above the
  // limit, the loop takes a tenth off again. 56.47 gives 564 tenths, "56.4".
  double tenths = std::floor(limit * 10.0 + 1e-6);
  QString text = NumberText::Format(tenths / 10.0, kCutPattern);
  while (tenths > 0 && printfields::number(text) > limit) {
    tenths -= 1;
    text = NumberText::Format(tenths / 10.0, kCutPattern);
  }
  return text;
}

Cut cutTo(double limit, double along, double across) {
  Cut c;
  c.cut = true;
  c.sideText = downToPattern(limit);
  // Works from the side as written, so both fields agree: "56.4" high at 3000 x 2000 pixels gives
  // 56.4 * 3000 / 2000 = 84.6 wide.
  c.otherText = NumberText::Format(printfields::number(c.sideText) * along / across, kCutPattern);
  return c;
}
}  // namespace

Cut cutHeight(const PrintState& s, const Limit& l) {
  const double h = printfields::number(s.heightText);
  const bool landscape = s.picture.height() < s.picture.width();
  // hasPicture also keeps a pixel side of 0 out of the division in cutTo.
  if (!s.hasPicture() || !landscape || !(l.value > 0) || !(h > l.value)) return {};
  return cutTo(l.value, s.picture.width(), s.picture.height());
}

Cut cutWidth(const PrintState& s, const Limit& l) {
  const double w = printfields::number(s.widthText);
  // A square counts as not landscape, so its width is the side that is cut.
  const bool notLandscape = s.picture.width() <= s.picture.height();
  if (!s.hasPicture() || !notLandscape || !(l.value > 0) || !(w > l.value)) return {};
  return cutTo(l.value, s.picture.height(), s.picture.width());
}

SizeCut cutSize(const PrintState& s, const Limit& l) {
  const Cut height = cutHeight(s, l);
  if (height.cut) return {true, height.otherText, height.sideText};
  const Cut width = cutWidth(s, l);
  if (width.cut) return {true, width.sideText, width.otherText};
  return {};
}

Millimetres calculatorMillimetres(const PrintState& s) {
  return {NumberText::Str(printfields::millimetres(s.widthText, s.Metric)),
          NumberText::Str(printfields::millimetres(s.heightText, s.Metric))};
}

}  // namespace sizelimits
