// Building step 2: the last four controls of the Selection page, then the
// Wall Art page's container, headings, room view, room group and the first
// part of the print group.
#include <QMimeData>
#include <QPainter>

#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Binding.h"
#include "mainwindow/layout/Steps.h"

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

namespace {
// The flags are ORed into one mask. The page frame Rectangle_W and the room view CanvasRoom both
// take it; the view starts at x 20 and is 984 wide, which leaves 20 free on either side of the
// 1024 wide frame.
constexpr unsigned kAllEdges = LockLeft | LockTop | LockRight | LockBottom;
// Taken by the controls inside both groups except Label_ScaleHelp. A mask is set per control and
// not derived from the parent: the groups themselves are locked to the bottom while their contents
// are locked to the top.
constexpr unsigned kLeftTop = LockLeft | LockTop;
// For controls along the foot of a page. The Art group also needs LockRight, so it writes out its
// own mask.
constexpr unsigned kLeftBottom = LockLeft | LockBottom;
// Serves both as caption text on the dark panels and as the background of the entry fields, so
// changing it alters both.
const QColor kWhite = rgb(0xFFFFFF);
// Text colour of the white entry fields, and the border colour of the page frame and the groups.
const QColor kBlack = rgb(0x000000);
// Shared by the room and print groups here. The print panel of step 3 writes out the same
// 0x424242, so a new shade must be set there too if the panels are to match.
const QColor kGroupGrey = rgb(0x424242);

// Matches only a string that is exactly one carriage return, code 13. An empty string, a line feed
// (10) or longer text compares unequal and counts as an ordinary key.
bool isReturn(const QString& key) { return key == QString(QChar(13)); }
}  // namespace

// Handlers are member pointers, so the compiler catches a renamed one, but control names, parent
// names and text keys are plain strings that it cannot check. The open callbacks reach controls
// through W_Main's members, as in w.Label_calculatedPrice, so those members must be set before the
// callbacks run.
DesignTable designStep2() {
  // Positions are in page coordinates, not relative to the parent. PushButton_deleteRoom at y 691
  // lies 54 below the top of its group at y 637, so moving a group means moving each of its
  // children by the same amount.
  return {
      // ---- Selection page: favourites, edit and publisher wheel
      D("PushButton_DelFav").in("Rectangle_S", 0).at(401, 117, 68, 20).locks(kLeftTop).tab(25)
          .disabled().text("-")
          .on(&PushButton::clicked, &W_Main::PushButton_DelFav_Action),
      D("PushButton_AddFav").in("Rectangle_S", 0).at(473, 117, 68, 20).locks(kLeftTop).tab(26)
          .disabled().text("+")
          .on(&PushButton::clicked, &W_Main::PushButton_AddFav_Action),
      D("PushButton_Edit").in("Rectangle_S", 0).at(7, 744, 105, 20).locks(kLeftBottom).tab(27)
          .hidden().textKey("Strings.Edit_")
          .on(&PushButton::clicked, &W_Main::PushButton_Edit_Action),
      D("ProgressWheel_Pub").in("Rectangle_S", 0).at(285, 53, 16, 16).locks(kLeftTop).tab(28).hidden(),

      // ---- Wall Art page frame and headings
      D("Rectangle_W").in("TabPanel1", 1).at(0, 32, 1024, 738).locks(kAllEdges).tab(8, false)
          .backColor(rgb(0x2A2A2A)).border(kBlack, 1),
      D("Label_PVXtab").in("Rectangle_W", 1).at(682, 617, 150, 20).locks(LockRight | LockBottom).tab(0)
          .textKey("Strings.Output").textColor(kWhite),
      D("Label_ArtSection").in("Rectangle_W", 1).at(310, 617, 100, 20).locks(kLeftBottom).tab(1)
          .textKey("Strings.Art").textColor(kWhite),

      // ---- Room view
      D("CanvasRoom").in("Rectangle_W", 1).at(20, 39, 984, 577).locks(kAllEdges).tab(2, false)
          .on(&Canvas::Paint, &W_Main::CanvasRoom_Paint)
          .hook(&Canvas::MouseDown, &W_Main::CanvasRoom_MouseDown)
          .on(&Canvas::MouseEnter, &W_Main::CanvasRoom_MouseEnter)
          .on(&Canvas::MouseMove, &W_Main::CanvasRoom_MouseMove)
          .on(&Canvas::DropObject, &W_Main::CanvasRoom_DropObject)
          .on(&Canvas::MouseDrag, &W_Main::CanvasRoom_MouseDrag)
          .open([](W_Main& w) { w.CanvasRoom_Open(); }),
      D("Label_Rooms").in("Rectangle_W", 1).at(9, 617, 100, 20).locks(kLeftBottom).tab(3)
          .textKey("Strings.Rooms").textColor(kWhite),

      // ---- Room group: import, delete, calibration, chooser
      D("RoundRectangle_Rooms").in("Rectangle_W", 1).at(0, 637, 296, 130).locks(kLeftBottom).tab(4, false)
          .backColor(kGroupGrey).border(kBlack, 0).corner(4),
      D("PushButton_deleteRoom").in("RoundRectangle_Rooms", 1).at(175, 691, 95, 20).locks(kLeftTop).tab(0)
          .disabled().textKey("Strings.Delete")
          .on(&PushButton::clicked, &W_Main::PushButton_deleteRoom_Action),
      D("PushButton_ImportRoom").in("RoundRectangle_Rooms", 1).at(81, 691, 91, 20).locks(kLeftTop).tab(1)
          .textKey("Strings.Import")
          .on(&PushButton::clicked, &W_Main::PushButton_ImportRoom_Action),
      D("Label_CM").in("RoundRectangle_Rooms", 1).at(218, 667, 26, 20).locks(kLeftTop).tab(2)
          .text("cm").textColor(kWhite),
      D("TextField_SizeRef").in("RoundRectangle_Rooms", 1).at(176, 666, 41, 22).locks(kLeftTop).tab(3)
          .backColor(kWhite).textColor(kBlack)
          .on(&TextField::LostFocus, &W_Main::TextField_SizeRef_LostFocus)
          .keyDown(&W_Main::TextField_SizeRef_KeyDown)
          .on(&TextField::textChanged, &W_Main::TextField_SizeRef_TextChange)
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_SizeRef); }),
      D("PushButton_ScaleRoom").in("RoundRectangle_Rooms", 1).at(81, 667, 91, 20).locks(kLeftTop).tab(4)
          .textKey("Strings.AdjustScale")
          .on(&PushButton::clicked, &W_Main::PushButton_ScaleRoom_Action),
      D("Label_RoomScale").in("RoundRectangle_Rooms", 1).at(10, 667, 66, 20).locks(kLeftTop).tab(5)
          .textKey("Strings.Scale").align(3).textColor(kWhite),
      D("Popup_Rooms").in("RoundRectangle_Rooms", 1).at(81, 643, 136, 20).locks(kLeftTop).tab(6)
          .selected(0)
          .on(&PopupMenu::Change, &W_Main::Popup_Rooms_Change),
      D("Label_RoomSelect").in("RoundRectangle_Rooms", 1).at(10, 644, 66, 20).locks(kLeftTop).tab(7)
          .textKey("Strings.SelectRoom").align(3).textColor(kWhite),
      D("Label_ScaleHelp").in("RoundRectangle_Rooms", 1).at(7, 715, 286, 45).locks(kLeftBottom).tab(8)
          .multiline().align(2).textColor(kWhite),

      // ---- Print group: size row
      D("RoundRectangle_Art").in("Rectangle_W", 1).at(305, 637, 362, 130)
          .locks(LockLeft | LockRight | LockBottom).tab(5, false)
          .backColor(kGroupGrey).border(kBlack, 0).corner(4),
      D("Slider_FrameSize").in("RoundRectangle_Art", 1).at(547, 647, 106, 23).locks(kLeftTop).tab(1)
          .range(5, 400).value(50)
          .apply([](QObject* o, W_Main&) {
            // The callback receives a plain QObject and static_cast checks nothing at run time, so
            // this entry must keep naming a Slider.
            auto* s = static_cast<Slider*>(o);
            // Arrow keys move the size by 1 and page steps by 20. From the starting 50, paging
            // down gives 30, then 10, then stops at the lower bound 5, since Qt clamps the value
            // to the range.
            s->setSingleStep(1);
            s->setPageStep(20);
            // Without tracking, Qt would emit valueChanged only on release. With it,
            // Slider_FrameSize_ValueChanged runs many times in one drag, so slow work there would
            // make the thumb lag.
            s->setTracking(true);  // the handler follows the thumb while it is dragged
            s->setTickPosition(QSlider::NoTicks);
          })
          .on(&Slider::valueChanged, &W_Main::Slider_FrameSize_ValueChanged),
      D("Label_CMwa").in("RoundRectangle_Art", 1).at(509, 645, 34, 20).locks(kLeftTop).tab(2)
          .text("cm").textColor(kWhite),
      D("Label_size").in("RoundRectangle_Art", 1).at(305, 645, 61, 20).locks(kLeftTop).tab(3)
          .text("Formaat").align(3).textColor(kWhite),
      D("TextField_RLheight").in("RoundRectangle_Art", 1).at(445, 644, 57, 22).locks(kLeftTop).tab(4)
          .backColor(kWhite).textColor(kBlack)
          .on(&TextField::LostFocus, &W_Main::TextField_RLheight_LostFocus)
          .keyDown(&W_Main::TextField_RLheight_KeyDown)
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_RLheight); }),
      D("Label_X").in("RoundRectangle_Art", 1).at(433, 643, 12, 20).locks(kLeftTop).tab(5)
          .text("x").textColor(kWhite),
      D("TextField_RLwidth").in("RoundRectangle_Art", 1).at(372, 644, 57, 22).locks(kLeftTop).tab(6)
          .backColor(kWhite).textColor(kBlack)
          .on(&TextField::LostFocus, &W_Main::TextField_RLwidth_LostFocus)
          .keyDown(&W_Main::TextField_RLwidth_KeyDown)
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_RLwidth); }),

      // ---- Print group: price and quality
      // Wide enough for a price with VAT in both currencies, up to the group's edge.
      D("Label_calculatedPrice").in("RoundRectangle_Art", 1).at(374, 709, 286, 20).locks(kLeftTop).tab(8)
          .text("-").textColor(kWhite)
          .open([](W_Main& w) { w.Label_calculatedPrice->setNarrowToFit(true); }),
      D("Canvas_Q").in("RoundRectangle_Art", 1).at(373, 676, 100, 20).locks(kLeftTop).tab(9, false)
          .on(&Canvas::Paint, &W_Main::Canvas_Q_Paint),
      D("Label_outdpi").in("RoundRectangle_Art", 1).at(478, 675, 35, 20).locks(kLeftTop).tab(10)
          .text("-").align(3).textColor(rgb(0xF1EDED)),
      D("Label_PVXdpi").in("RoundRectangle_Art", 1).at(526, 674, 24, 20).locks(kLeftTop).tab(11)
          .text("dpi").textColor(kWhite),
  };
}

// ---- Handlers bound by this step ------------------------------------------------

void W_Main::PushButton_deleteRoom_Action() { deleteRoom(); }

// The table starts this button enabled, whereas the delete button beside it starts disabled.
void W_Main::PushButton_ImportRoom_Action() { importRoom(); }

// Nothing is passed on, not even the length typed in TextField_SizeRef, so setScale has to take
// what it needs from the window's own state.
void W_Main::PushButton_ScaleRoom_Action() { setScale(); }

// The commit is a direct call to the LostFocus handler and moves no focus itself. The same handler
// is also bound to the field's LostFocus signal, so it must tolerate running again on unchanged
// text when the user later leaves the field.
bool W_Main::TextField_RLheight_KeyDown(const QString& key) {
  // Return commits like leaving the field; every key still reaches the field.
  if (isReturn(key)) TextField_RLheight_LostFocus();
  return false;
}

// Works like the height field's handler. Typing 4, 0 and Return calls this three times, but only
// the third call commits, so the width is taken as 40 and never as a passing 4.
bool W_Main::TextField_RLwidth_KeyDown(const QString& key) {
  // Return commits like leaving the field; every key still reaches the field.
  if (isReturn(key)) TextField_RLwidth_LostFocus();
  return false;
}
// clang-format on
