/*
 * Copies the window's print fields and controls into one plain value for the checks, and puts text
 * colours and the resolution back on the controls. The copy does not follow later changes, so code
 * that alters a field must take a new one before judging again. Controls that do not exist are
 * passed over, leaving the defaults of PrintState.
 */
#include "printing/window/PrintStateReader.h"

#include <QPalette>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "printing/MediaList.h"

PrintState printStateOf(const W_Main& w) {
  PrintState s;
  s.Metric = w.Metric;
  s.isCanvas = w.isCanvas;
  s.MaxPrintSize = w.MaxPrintSize;
  s.RemainderX = w.RemainderX;
  s.RemainderY = w.RemainderY;
  s.EdgeColorValue = w.EdgeColorValue;
  if (!w.PreviewImage.isNull()) s.picture = w.PreviewImage.size();
  s.pvxpixW = w.pvxpixW;
  s.pvxpixH = w.pvxpixH;
  if (w.TextField_RLwidth) s.widthText = w.TextField_RLwidth->text();
  if (w.TextField_RLheight) s.heightText = w.TextField_RLheight->text();
  if (w.PopupMenu_PVXedge) s.edgeRow = w.PopupMenu_PVXedge->SelectedRowIndex();
  if (w.TextField_PVXedge) s.edgeText = w.TextField_PVXedge->text();
  if (w.PopupMenu_PVXmedia) {
    s.mediaIndex = w.PopupMenu_PVXmedia->SelectedRowIndex();
    s.mediaName = w.PopupMenu_PVXmedia->SelectedRowText();
  }
  // Has to follow the pop-up block, because the row copied there selects the width limit.
  s.mediaMaxWidthMm = w.PVXmedias.at(s.mediaIndex, medialist::MaxWidth);
  if (w.LabelPVXprofile) s.profile = w.LabelPVXprofile->text();
  if (w.Label_PVXqueue) s.queue = w.Label_PVXqueue->text();
  // The panel's own flag: the page it lies on need not be the one shown.
  if (w.RoundRectanglePVXMedia) s.panelVisible = !w.RoundRectanglePVXMedia->isHidden();
  return s;
}

// One instance, created at the first call and shared by every caller until the program ends.
PrintWindowState& printWindowState() {
  static PrintWindowState state;
  return state;
}

void setFieldTextColour(QWidget* field, unsigned rgb) {
  if (!field) return;
  QPalette pal = field->palette();
  // QColor ignores the alpha byte of a QRgb, so 0xFF0000 gives an opaque red.
  pal.setColor(QPalette::Text, QColor(QRgb(rgb)));
  field->setPalette(pal);
}

// Without an App object the answer is false, so callers go on as after start-up.
bool printBooting() {
  App* app = App::existing();
  return app && (app->BootFlag || app->splashFlag);
}

void showResolution(W_Main& w, const quality::Resolution& r) {
  if (!w.Label_outdpi) return;
  w.Label_outdpi->setText(quality::labelText(r));
  QPalette pal = w.Label_outdpi->palette();
  pal.setColor(QPalette::WindowText, QColor(quality::labelColour(r)));
  w.Label_outdpi->setPalette(pal);
}
