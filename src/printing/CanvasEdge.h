#pragma once
#include <QColor>
#include <QString>
#include <optional>

#include "printing/PrintState.h"

// The edge around a print: what choosing an edge type does to the edge
// controls, and the rule that a canvas needs an edge of a minimum width.
namespace canvasedge {

// The width a freshly chosen Mirror, White or Color edge gets: 3 cm, or
// 1.5 inches, so a canvas never starts below its own minimum.
QString defaultWidth(bool metric);
// The narrowest canvas edge: 3 cm, 1.5 inches (separate figures, not a conversion).
double minimumWidth(bool metric);

struct EdgeChoice {
  bool fieldEnabled = false;
  std::optional<QString> fieldText;  // the edge width field's new text
  bool colourShown = false;          // Label_borderColor and the swatch
  std::optional<QColor> colour;      // EdgeColorValue's new value
};
// Row -1 (none): the field disabled and "0", nothing else.
EdgeChoice choose(int row, bool metric);

enum class Verdict { Pass, NoEdge, TooNarrow };
// Nothing for a medium that is not a canvas; else row None fails, and an
// edge width (read like the size fields) below the minimum fails.
Verdict check(const PrintState& s);
// The texts table key of the reason shown for a failing verdict.
QString reasonKey(Verdict v);

// The colour picker's starting colour and the kept colour on cancel.
QColor pickedColour(const QColor& current, bool confirmed, const QColor& chosen);

}  // namespace canvasedge
