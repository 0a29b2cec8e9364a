// The media pop-up of the print group: the chosen medium's profile and
// queue, canvas or not, the checks against its width and a new price.
#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "printing/MediaList.h"
#include "printing/SizeCheck.h"
#include "printing/window/PrintStateReader.h"

void W_Main::PopupMenu_PVXmedia_Change() {
  if (!PopupMenu_PVXmedia) return;
  const int row = PopupMenu_PVXmedia->SelectedRowIndex();
  if (row >= 0) {
    if (LabelPVXprofile) LabelPVXprofile->setText(PVXmedias.at(row, medialist::Profile));
    if (Label_PVXqueue) Label_PVXqueue->setText(PVXmedias.at(row, medialist::Queue));
  }
  if (printBooting()) {
    App::debuglog(QStringLiteral("not yet, still booting"));
    return;
  }
  if (row < 0) {
    setOrderButtonEnabled(false);
    App::debuglog(QStringLiteral("Disabled by PopupMenu_PVXmedia Paint due to no media selected"));
    return;
  }
  isCanvas = sizecheck::isCanvasName(PopupMenu_PVXmedia->SelectedRowText());
  App::debuglog(isCanvas ? QStringLiteral("It's a canvas") : QStringLiteral("Not a canvas"));
  PVXcheckSize();
  PVXcheckWidth();
  PVXcheckHeight();
  if (Timer_Pricing) Timer_Pricing->Reset();
}
