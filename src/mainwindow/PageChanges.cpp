// The main window's three pages: their captions, the save on leaving the
// Preferences page, the PIN lock in front of it, and the room picture made
// ready on entering the Wall Art page.

#include <QCoreApplication>
#include <QTabBar>

#include "app/App.h"
#include "app/Strings.h"
#include "mainwindow/PinDialog.h"
#include "mainwindow/PrefsFile.h"
#include "mainwindow/W_Main.h"
#include "platform/BlockingWait.h"
#include "platform/PendingEvents.h"
#include "printing/PrintFields.h"
#include "printing/Units.h"

namespace {
constexpr int kSelection = 0;
constexpr int kWallArt = 1;
constexpr int kPreferences = 2;

// The captions from the texts table, the shown page's in upper case; -1
// puts none in upper case.
void setCaptions(W_Main& w, int shown) {
  if (!w.TabPanel1) return;
  const QString captions[3] = {Strings::text(QStringLiteral("Strings.Selection")),
                               Strings::text(QStringLiteral("Strings.WallArt")),
                               Strings::text(QStringLiteral("Strings.Preferences"))};
  QTabBar* bar = w.TabPanel1->tabBar();
  for (int i = 0; i < 3 && i < bar->count(); ++i)
    bar->setTabText(i, i == shown ? captions[i].toUpper() : captions[i]);
}

void repaintRoom(W_Main& w) {
  if (w.CanvasRoom) w.CanvasRoom->repaint();
}
}  // namespace

void W_Main::TabPanel1_Open() {
  setCaptions(*this, -1);
  PrepWallArt();
}

void W_Main::TabPanel1_Change() {
  if (!TabPanel1) return;
  // Leaving the Preferences page saves, before anything of the next page.
  if (previousTab == kPreferences) SavePrefs();
  previousTab = TabPanel1->Value();

  switch (TabPanel1->Value()) {
    case kSelection:
      setCaptions(*this, kSelection);
      break;

    case kPreferences:
      if (TextField_PIN && TextField_PIN->text().length() == 4) {
        // The dialog's opening turns back to the Selection page; it gives
        // the tabs back once the PIN is right or the user cancels.
        TabPanel1->setEnabled(false);
        Window_PIN::instance().Show();
      }
      // The PIN dialog turns back to the Selection page as it opens: the
      // captions name the page on view.
      setCaptions(*this, TabPanel1->Value());
      break;

    case kWallArt: {
      setCaptions(*this, kWallArt);
      App::debuglog(QStringLiteral("Calling PrepWallArt"));
      if (!Popup_Rooms || Popup_Rooms->RowCount() == 0) {
        scanRooms();
        if (Popup_Rooms && RoomIndex >= 0 && RoomIndex < Popup_Rooms->RowCount())
          Popup_Rooms->SetSelectedRowIndex(int(RoomIndex));
        PrepWallArt();
      }
      App::debuglog(QStringLiteral("PrepWallArt done"));
      App::debuglog(QStringLiteral("Setting WallArtPic"));
      WallArtPic = PreviewImage;

      if (Slider_FrameSize && TextField_RLwidth && Slider_FrameSize->value() > 0 &&
          printfields::number(TextField_RLwidth->text()) == 0.0) {
        TextField_RLwidth->setText(units::widthTextForSlider(Slider_FrameSize->value(), Metric));
        // The height follows at the artwork's proportions, as the slider
        // gives it: a height left at 0 would be ordered as 0.
        if (TextField_RLheight && !PreviewImage.isNull()) {
          const double height =
              printfields::number(TextField_RLwidth->text()) * PreviewImage.height() / PreviewImage.width();
          const bool wasSkipping = skip;
          skip = true;
          TextField_RLheight->setText(units::sizeText(height, Metric));
          skip = wasSkipping;
        }
        pendingevents::runExceptInput();
      }

      App::debuglog(QStringLiteral("CR fired by TabPanel1 change"));
      if (Timer_FixPVX) Timer_FixPVX->Reset();
      App::debuglog(QStringLiteral("CreateRoom done"));
      App::debuglog(QStringLiteral("Updating Canvas"));
      WallArtPic = CreateRoom();
      repaintRoom(*this);
      App::debuglog(QStringLiteral("Canvas updated"));

      if (PopupMenu_PVXmedia && PopupMenu_PVXmedia->RowCount() > 0 &&
          PopupMenu_PVXmedia->SelectedRowIndex() < 0) {
        PopupMenu_PVXmedia->SetSelectedRowIndex(0);
        pendingevents::runExceptInput();
        CheckCanvasEdge();
      }
      break;
    }

    default:
      break;
  }
}

void W_Main::Timer_FixPVX_Action() {
  // The checks wait for the end of a wait that blocks the window: its
  // handler may be half-way through what they check.
  if (BlockingWait::depth() > 0) {
    if (Timer_FixPVX) Timer_FixPVX->Reset();
    return;
  }
  App::debuglog(QStringLiteral("Timer PVX fix fires"));
  PVXcheckSize();
  WallArtPic = CreateRoom();
  repaintRoom(*this);
  CheckCanvasEdge();
}
