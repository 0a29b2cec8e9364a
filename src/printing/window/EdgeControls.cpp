// The edge controls of the print group: edge type, edge width and the
// colour of a coloured edge.
#include <QPainter>

#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "platform/Dialogs.h"
#include "printing/CanvasEdge.h"

void W_Main::PopupMenu_PVXedge_Change() {
  if (!PopupMenu_PVXedge || !TextField_PVXedge) return;
  const int row = PopupMenu_PVXedge->SelectedRowIndex();
  const canvasedge::EdgeChoice c = canvasedge::choose(row, Metric);
  TextField_PVXedge->setEnabled(c.fieldEnabled);
  if (row >= edgetype::None && row <= edgetype::Color) {
    if (Label_borderColor) Label_borderColor->setVisible(c.colourShown);
    if (c.colour) EdgeColorValue = *c.colour;
    if (Canvas_bordercolor) {
      Canvas_bordercolor->setVisible(c.colourShown);
      Canvas_bordercolor->update();
    }
  }
  // Writing the width runs the field's own checks when the text changes.
  if (c.fieldText) TextField_PVXedge->setText(*c.fieldText);
  PVXcheckSize();
  PVXcheckWidth();
  PVXcheckHeight();
}

void W_Main::TextField_PVXedge_TextChange() {
  PVXcheckSize();
  PVXcheckWidth();
  PVXcheckHeight();
}

void W_Main::Canvas_bordercolor_Paint(QPainter& g) {
  if (!Canvas_bordercolor) return;
  const QRect r(0, 0, Canvas_bordercolor->width(), Canvas_bordercolor->height());
  g.fillRect(r, EdgeColorValue);
  g.setPen(QColor(0x22, 0x22, 0x22));
  g.setBrush(Qt::NoBrush);
  g.drawRect(r.adjusted(0, 0, -1, -1));
}

bool W_Main::Canvas_bordercolor_MouseDown(int, int) {
  // The picker opens at the colour in use, and Cancel keeps it.
  QColor chosen = EdgeColorValue;
  const bool confirmed =
      Dialogs::current().chooseColor(chosen, Strings::text(QStringLiteral("Strings.SelectColor")));
  EdgeColorValue = canvasedge::pickedColour(EdgeColorValue, confirmed, chosen);
  if (Canvas_bordercolor) Canvas_bordercolor->update();
  return false;
}
