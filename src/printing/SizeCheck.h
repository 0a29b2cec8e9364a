#pragma once
#include <QString>

#include "platform/LogFn.h"
#include "printing/PrintState.h"
#include "printing/Quality.h"

// The verdict on the configured print: may it be ordered, and if not, why.
// Canvas sizes are rounded to the canvas grid on the way.
namespace sizecheck {

enum class Reason { None, TooWide, TooSmall, TooTall, ResolutionIssue, NoMediaSelected };
enum class Button { Keep, Enable, Disable };

struct Verdict {
  bool ran = false;      // false: no artwork picture; only the button is touched
  QString maxPrintSize;  // to store in MaxPrintSize
  bool isCanvas = false;
  bool rounded = false;           // canvas: new field texts and remainders
  QString widthText, heightText;  // whole numbers
  double remainderX = 0, remainderY = 0;
  bool widthInRange = true, heightInRange = true;  // false: that field red
  Reason reason = Reason::None;
  Button button = Button::Keep;
  quality::Resolution resolution;
};

// The checks, in order: too wide, too small (width), too tall, too small
// (height), resolution; the last failure is the reason. The limit bounds the
// side along the artwork's shorter pixel side, the smallest side the other
// (both for a square). Without the media panel no size check runs and the
// button is kept. No picture, no pixel width or no print width: not
// orderable; nor a side that would be sent as 0. A valid print without a medium is not orderable either.
Verdict check(const PrintState& s, const LogFn& log);

// The texts table key of a reason; empty for None.
QString reasonKey(Reason r);

bool isCanvasName(const QString& mediaName);

// A canvas side on the grid (5 cm or 1 inch): the remainder is measured from
// the lower grid value and rounds up when above half a step.
struct Rounding {
  double step = 5;
  double lower = 0;
  double remainder = 0;
  bool up = false;
  double rounded() const;
};
Rounding canvasRound(double side, bool metric);

// Field colours.
constexpr unsigned kInRange = 0xFFFFFF;
constexpr unsigned kOutOfRange = 0xFF0000;

}  // namespace sizecheck
