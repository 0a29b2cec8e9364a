#pragma once
#include <QString>

#include "printing/PrintState.h"

// The largest print side and the cuts that keep a print within it. The side
// along the artwork's shorter pixel side must fit across the medium.
namespace sizelimits {

constexpr double kDefaultMaxPrintCm = 400;  // MaxPrintSize until set, and the metric fallback
constexpr double kMediaMarginMm = 6;

struct Limit {
  double size = 0;         // from MaxPrintSize less one edge, current unit
  double media = 0;        // from the medium's width less 6 mm and two edges
  bool mediaWins = false;  // a medium is chosen and its limit is strictly smaller
  double value = 0;        // the limit in force
};
// MaxPrintSize is centimetres, the medium's width millimetres, the edge and
// the result the current unit. In centimetres a size limit of exactly 0
// counts as 400. A limit of 0 or less never cuts a side.
Limit limit(const PrintState& s);

// The smallest print side: 10 cm or 4 inches.
double smallestSide(bool metric);

// A cut of one side to the limit and the other side by the artwork's aspect,
// both written "####.0" in either unit. The cut side is the limit rounded
// down to that one decimal, so that it always passes the size check.
struct Cut {
  bool cut = false;
  QString sideText;   // the limit, into the cut side's field
  QString otherText;  // the other side, from sideText as written
};
// The height of a landscape artwork above a positive limit.
Cut cutHeight(const PrintState& s, const Limit& l);
// The width of an artwork that is not landscape, above a positive limit.
Cut cutWidth(const PrintState& s, const Limit& l);

// A size beyond the limit, cut on the side the limit holds (the height of a
// landscape artwork, else the width) and the other side by the aspect; no
// cut without a picture or a positive limit.
struct SizeCut {
  bool cut = false;
  QString widthText, heightText;
};
SizeCut cutSize(const PrintState& s, const Limit& l);

// The size fields in millimetres for the hidden calculator, as plain number
// text with a decimal point.
struct Millimetres {
  QString width, height;
};
Millimetres calculatorMillimetres(const PrintState& s);

}  // namespace sizelimits
