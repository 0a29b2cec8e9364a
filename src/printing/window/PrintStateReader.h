#pragma once
#include <QString>

#include "printing/PrintState.h"
#include "printing/Quality.h"

class W_Main;
class QWidget;

// A snapshot of the print state as the main window holds it now (see
// printing/PrintState.h for what each member means and its unit).
PrintState printStateOf(const W_Main& w);

// What the print adapters keep between calls beside the window's properties.
struct PrintWindowState {
  // The caption whose pixel width the quality indicator has asked for; the
  // details are fetched once per selection, never from inside a paint.
  QString detailsAskedFor;
  bool detailsPending = false;
};
PrintWindowState& printWindowState();

// The text colour of a size field (0xRRGGBB).
void setFieldTextColour(QWidget* field, unsigned rgb);

// Label_outdpi shows a resolution: its number and colour, "-" when unknown.
void showResolution(W_Main& w, const quality::Resolution& r);

// True while the application is starting up.
bool printBooting();
