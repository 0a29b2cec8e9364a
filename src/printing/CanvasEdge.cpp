/*
 * Decides how the edge controls change with the chosen edge type, and whether a canvas has a wide
 * enough edge. The optional fields of a choice stay empty where a control keeps its value.
 */
#include "printing/CanvasEdge.h"

#include "printing/PrintFields.h"

namespace canvasedge {

QString defaultWidth(bool metric) {
  return metric ? QStringLiteral("3") : QStringLiteral("1.5");
}

// Must not exceed the number in defaultWidth, or a freshly chosen edge would fail check().
double minimumWidth(bool metric) {
  return metric ? 3.0 : 1.5;
}

EdgeChoice choose(int row, bool metric) {
  EdgeChoice c;
  if (row < 1) {
    c.fieldText = QStringLiteral("0");
    return c;
  }
  c.fieldEnabled = true;
  // Rows past Color enable the field but keep its text.
  if (row > edgetype::Color) return c;
  c.fieldText = defaultWidth(metric);
  if (row == edgetype::White || row == edgetype::Color) c.colour = QColor(Qt::white);
  c.colourShown = row == edgetype::Color;
  return c;
}

Verdict check(const PrintState& s) {
  if (!s.isCanvas) return Verdict::Pass;
  if (s.edgeRow == edgetype::None) return Verdict::NoEdge;
  // A width equal to the minimum passes.
  return printfields::number(s.edgeText) < minimumWidth(s.Metric) ? Verdict::TooNarrow : Verdict::Pass;
}

QString reasonKey(Verdict v) {
  // One text for both: the edge a canvas has is not good enough.
  return v == Verdict::Pass ? QString() : QStringLiteral("Strings.invalidEdge");
}

QColor pickedColour(const QColor& current, bool confirmed, const QColor& chosen) {
  return confirmed ? chosen : current;
}

}  // namespace canvasedge
