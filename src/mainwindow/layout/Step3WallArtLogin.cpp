/*
 * Describes the controls of building step 3: the rest of the Art group, the print panel with its
 * media, edge, proof and order controls, the publisher filter, and the Preferences backdrop with
 * its login fields. Each entry gives a control its parent, place and starting state, and ties its
 * signals to W_Main members. The steps lean on one another by name: RoundRectangle_Art and
 * Rectangle_W are described in step 2, while step 4 adds controls to Rectangle_P and
 * RoundRectangle_TessivoPrefs from here. The one handler defined below passes the Save As click on
 * to SaveRoomAs.
 */
#include <QPainter>

#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Binding.h"
#include "mainwindow/layout/Steps.h"

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

namespace {
// The usual mask in this table, equal to kLeftTop in step 2. The exceptions are the print panel,
// locked right and bottom, its caption Label_OutputMedia, locked top and right, and the
// Preferences backdrop, which takes kAll.
constexpr unsigned kLT = LockLeft | LockTop;
// Used once, for the Preferences backdrop Rectangle_P; it holds the same flags as kAllEdges in the
// neighbouring steps.
constexpr unsigned kAll = LockLeft | LockTop | LockRight | LockBottom;

// Page indexes of TabPanel1.
constexpr int kSelection = 0;
// Nested controls repeat the page index of their parent. RoundRectangle_Art and Rectangle_W were
// placed with a literal 1 in step 2, so this value must stay equal to that one or parent and child
// would name different pages.
constexpr int kWallArt = 1;
// Steps 4 and 5 hold the same index as kPrefsPage and put further controls on Rectangle_P, so
// reordering the pages means changing all three constants together.
constexpr int kPreferences = 2;
}  // namespace

// Positions are page coordinates even for nested controls: PopupMenu_PVXedge at (753, 670) sits 77
// right of and 33 below the corner of its panel at (676, 637), so moving the panel means shifting
// its children too. Tab numbers count within one parent: the Art group goes on at 12 after step 2
// ended at 11, while the print panel's own children start again at 0.
DesignTable designStep3() {
  // The edge controls start in one consistent state: row 0, no edge, is selected, the size field
  // is disabled, and the colour canvas and its label are hidden. Keep these together when changing
  // the starting row. The row captions are fetched by Strings::text while this table is being
  // built, so the texts must be available before this call, whereas textKey hands over only the
  // key. Label_PVXqueue_Open serves three controls here and more in step 4, so a change to it
  // reaches them all.
  return {
      // ---- Art group: quality and price captions, price status, Save As
      D("Label_Q").in("RoundRectangle_Art", kWallArt).at(313, 675, 54, 20).locks(kLT).tab(12)
          .textKey("Strings.Quality").textColor(rgb(0xFFFFFF)).align(3),
      D("PushButton_SaveRoom").in("RoundRectangle_Art", kWallArt).at(310, 743, 131, 20).locks(kLT).tab(14)
          .textKey("Strings.SaveAs")
          .on(&QPushButton::clicked, &W_Main::PushButton_SaveRoom_Action),
      D("Label_pricedebug").in("RoundRectangle_Art", kWallArt).at(447, 743, 213, 20).locks(kLT).tab(15)
          .text("-").textColor(rgb(0xF1EDED))
          .open([](W_Main& w) { w.Label_pricedebug_Open(w.Label_pricedebug); }),
      D("Label_Pricing").in("RoundRectangle_Art", kWallArt).at(305, 708, 62, 20).locks(kLT).tab(16)
          .textKey("Strings.Price").textColor(rgb(0xF1EDED)).align(3),

      // ---- Print group panel; hidden until the Wall Art page is prepared
      D("RoundRectanglePVXMedia").in("Rectangle_W", kWallArt).at(676, 637, 348, 130)
          .locks(LockRight | LockBottom).tab(6, false).hidden()
          .backColor(rgb(0x424242)).border(rgb(0x000000), 0).corner(4),
      D("Canvas_bordercolor").in("RoundRectanglePVXMedia", kWallArt).at(977, 672, 27, 20).locks(kLT)
          .tab(0, false).hidden()
          .on(&Canvas::Paint, &W_Main::Canvas_bordercolor_Paint)
          .hook(&Canvas::MouseDown, &W_Main::Canvas_bordercolor_MouseDown),
      D("Label_OutputMedia").in("RoundRectanglePVXMedia", kWallArt).at(683, 645, 63, 20)
          .locks(LockTop | LockRight).tab(1)
          .textKey("Strings.PaperName").textColor(rgb(0xFFFFFF)).align(3),
      D("PopupMenu_PVXmedia").in("RoundRectanglePVXMedia", kWallArt).at(753, 644, 205, 20).locks(kLT).tab(2)
          .selected(0)
          .on(&PopupMenu::Change, &W_Main::PopupMenu_PVXmedia_Change)
          // The media pop-up reads at the queue line's size.
          .open([](W_Main& w) { w.Label_PVXqueue_Open(w.PopupMenu_PVXmedia); }),
      D("Label_PrintQueue").in("RoundRectanglePVXMedia", kWallArt).at(681, 728, 64, 20).locks(kLT).tab(3)
          .textKey("Strings.PrinterName").textColor(rgb(0xFFFFFF)).align(3),
      D("Label_IccProfile").in("RoundRectanglePVXMedia", kWallArt).at(681, 744, 63, 20).locks(kLT).tab(4)
          .textKey("Strings.Profile").textColor(rgb(0xFFFFFF)).align(3),
      D("Label_PVXqueue").in("RoundRectanglePVXMedia", kWallArt).at(752, 728, 261, 20).locks(kLT).tab(5)
          .text("-").textColor(rgb(0xFFFFFF))
          .open([](W_Main& w) { w.Label_PVXqueue_Open(w.Label_PVXqueue); }),
      D("LabelPVXprofile").in("RoundRectanglePVXMedia", kWallArt).at(752, 744, 259, 20).locks(kLT).tab(6)
          .text("-").textColor(rgb(0xFFFFFF))
          .open([](W_Main& w) { w.Label_pricedebug_Open(w.LabelPVXprofile); }),
      // Never the window's cancel button: Escape presses nothing here.
      D("PushButton_PVXorder").in("RoundRectanglePVXMedia", kWallArt).at(752, 695, 205, 20).locks(kLT).tab(7)
          .disabled().textKey("Strings.PlacePVXorder")
          .on(&QPushButton::clicked, &W_Main::PushButton_PVXorder_Action),
      D("Label_edge").in("RoundRectanglePVXMedia", kWallArt).at(681, 669, 65, 20).locks(kLT).tab(8)
          .textKey("Strings.Edge").textColor(rgb(0xFFFFFF)).align(3),
      // The row index is the edge type code: none, mirror, white, colour.
      D("PopupMenu_PVXedge").in("RoundRectanglePVXMedia", kWallArt).at(753, 670, 80, 20).locks(kLT).tab(9)
          .rows({Strings::text("Strings.EdgeNone"), Strings::text("Strings.Mirror"),
                 Strings::text("Strings.White"), Strings::text("Strings.CustomColor")})
          .selected(0)
          .on(&PopupMenu::Change, &W_Main::PopupMenu_PVXedge_Change),
      D("TextField_PVXedge").in("RoundRectanglePVXMedia", kWallArt).at(838, 670, 42, 22).locks(kLT).tab(10)
          .disabled().hint("size").backColor(rgb(0xFFFFFF)).textColor(rgb(0x000000))
          .on(&QLineEdit::textChanged, &W_Main::TextField_PVXedge_TextChange)
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_PVXedge); }),
      D("Label_edgeUnit").in("RoundRectanglePVXMedia", kWallArt).at(884, 670, 31, 20).locks(kLT).tab(11)
          .text("cm").textColor(rgb(0xFFFFFF)),
      D("Label_borderColor").in("RoundRectanglePVXMedia", kWallArt).at(905, 671, 64, 20).locks(kLT).tab(12)
          .hidden().textKey("Strings.CustomColor").textColor(rgb(0xFFFFFF)).align(3),
      // Its caption is the separate label beside it.
      D("CheckBox_Proof").in("RoundRectanglePVXMedia", kWallArt).at(677, 695, 17, 19).locks(kLT).tab(13)
          .value(0),
      D("Label_PROOF").in("RoundRectanglePVXMedia", kWallArt).at(695, 694, 58, 20).locks(kLT).tab(14)
          .textKey("Strings.Proof").textColor(rgb(0xFFFFFF)),
      D("Label_WhyNot").in("RoundRectanglePVXMedia", kWallArt).at(752, 713, 204, 20).locks(kLT).tab(15)
          .text("").textColor(rgb(0xFF3518)).align(2)
          .open([](W_Main& w) { w.Label_PVXqueue_Open(w.Label_WhyNot); }),

      // ---- Selection page: publisher filter, on the page itself
      D("PopupMenu_Publishers").in("TabPanel1", kSelection).at(119, 73, 164, 20).locks(kLT).tab(20)
          .selected(0)
          .on(&PopupMenu::Change, &W_Main::PopupMenu_Publishers_Change),

      // ---- Preferences page: backdrop and login group
      D("Rectangle_P").in("TabPanel1", kPreferences).at(0, 30, 1023, 738).locks(kAll).tab(0, false)
          .backColor(rgb(0x2A2A2A)).border(rgb(0x000000), 0),
      D("RoundRectangle_TessivoPrefs").in("Rectangle_P", kPreferences).at(8, 72, 345, 153).locks(kLT)
          .tab(0, false).backColor(rgb(0x343434)).border(rgb(0x000000), 0).corner(16),
      D("TextField_username").in("RoundRectangle_TessivoPrefs", kPreferences).at(89, 79, 239, 22).locks(kLT)
          .tab(4).backColor(rgb(0xFFFFFF)).textColor(rgb(0x000000))
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_username); }),
      D("TextField_password").in("RoundRectangle_TessivoPrefs", kPreferences).at(89, 104, 131, 22).locks(kLT)
          .tab(5).password().backColor(rgb(0xFFFFFF)).textColor(rgb(0x000000))
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_password); }),
      D("Label_UserName").in("RoundRectangle_TessivoPrefs", kPreferences).at(10, 79, 75, 20).locks(kLT)
          .tab(6).textKey("Strings.userName").textColor(rgb(0xFFFFFF)).align(3),
      D("Label_Password").in("RoundRectangle_TessivoPrefs", kPreferences).at(10, 104, 77, 20).locks(kLT)
          .tab(7).textKey("Strings.passWord").textColor(rgb(0xFFFFFF)).align(3),
      D("PushButton_PVXlogin").in("RoundRectangle_TessivoPrefs", kPreferences).at(221, 104, 109, 20)
          .locks(kLT).tab(9).textKey("Strings.login")
          .on(&QPushButton::clicked, &W_Main::PushButton_PVXlogin_Action),
      D("ProgressWheel_login").in("RoundRectangle_TessivoPrefs", kPreferences).at(265, 128, 22, 25)
          .locks(kLT).tab(25).hidden(),
  };
}

// ---- Handlers bound by this step ----------------------------------------------

void W_Main::PushButton_SaveRoom_Action() { SaveRoomAs(); }

// clang-format on
