// Building step 6: the media pricing form and the publisher's rates and
// identity inside the pricing group, the group's caption, and the frame of
// the System group with its first button, in building (and stacking) order.
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WaitActions.h"
#include "mainwindow/layout/Binding.h"
#include "mainwindow/layout/Steps.h"

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

namespace {
constexpr unsigned kLT = LockLeft | LockTop;
constexpr int kPreferences = 2;  // page index of TabPanel1
const QString kGroup = QStringLiteral("PSPsection");

// A right-aligned caption of the pricing group.
D caption(const char* name, int left, int top, int width, int tabIndex, const char* text,
          unsigned colour = 0xF1EDED) {
  D d(name);
  d.in(kGroup, kPreferences).at(left, top, width, 20).locks(kLT).tab(tabIndex).text(text)
      .textColor(rgb(colour)).align(3);
  return d;
}

// A field of the pricing group: white at design, dark once the window opens.
D darkField(const char* name, int left, int top, int width, int tabIndex, void (*open)(W_Main&)) {
  D d(name);
  d.in(kGroup, kPreferences).at(left, top, width, 22).locks(kLT).tab(tabIndex)
      .backColor(rgb(0xFFFFFF)).textColor(rgb(0x000000)).open(open);
  return d;
}

// A value label of the pricing group.
D valueLabel(const char* name, int left, int top, int width, int tabIndex, const char* text) {
  D d(name);
  d.in(kGroup, kPreferences).at(left, top, width, 20).locks(kLT).tab(tabIndex).text(text)
      .textColor(rgb(0xFFFFFF));
  return d;
}
}  // namespace

DesignTable designStep6() {
  DesignTable table;

  const DesignTable rows = {
      // ---- Media pricing form, right-hand column of the pricing group
      caption("Label_MediaFactor", 670, 182, 136, 26, "Media Factor"),
      darkField("TextField_MediaFactor", 810, 182, 94, 27,
                [](W_Main& w) { w.TextField_Keyword_Open(w.TextField_MediaFactor); }),
      // Its rows come with the window's opening, not from the design.
      D("PopupMenu_MediaCostUnit").in(kGroup, kPreferences).at(866, 135, 130, 20).locks(kLT).tab(29)
          .selected(0)
          .open([](W_Main& w) { w.PopupMenu_MediaCostUnit_Open(); }),
      caption("Label_PremiumMedia", 706, 206, 100, 32, "Premium"),
      D("CheckBox_isPremium").in(kGroup, kPreferences).at(810, 206, 20, 20).locks(kLT).tab(33).value(0),
      caption("Label_paperMediaType", 683, 86, 123, 34, "Paper Media Type"),
      caption("Label_IDname", 683, 110, 123, 35, "Media ID"),
      darkField("TextField_MediaID", 810, 110, 186, 36,
                [](W_Main& w) { w.TextField_Keyword_Open(w.TextField_MediaID); })
          .readOnly(),
      // Live only while a medium is chosen: before the first load nothing is.
      D("PushButton_updateMedia").in(kGroup, kPreferences).at(810, 257, 186, 20).locks(kLT).tab(37)
          .disabled().text("Update Media")
          .on(&QPushButton::clicked, &W_Main::PushButton_updateMedia_Action),
      D("PushButton_AddNewMedia").in(kGroup, kPreferences).at(810, 282, 186, 20).locks(kLT).tab(38)
          .disabled().textKey("Strings.AddNew")
          .on(&QPushButton::clicked, &W_Main::PushButton_AddNewMedia_Action),
      D("PushButton_RemoveMedia").in(kGroup, kPreferences).at(810, 307, 186, 20).locks(kLT).tab(39)
          .disabled().textKey("Strings.Remove_")
          .on(&QPushButton::clicked, &W_Main::PushButton_RemoveMedia_Action),
      caption("Label_Available", 705, 230, 100, 40, "Available"),
      D("CheckBox_isAvailable").in(kGroup, kPreferences).at(811, 230, 20, 20).locks(kLT).tab(41).value(0),

      // ---- Publisher rates and identity, left-hand column
      // The rates are shown, never typed: only the service's answers write them.
      darkField("TextField_GBP", 534, 192, 49, 42, [](W_Main& w) { w.TextField_Keyword_Open(w.TextField_GBP); })
          .text("0.86").align(3).readOnly(),
      darkField("TextField_EUR", 534, 215, 49, 43, [](W_Main& w) { w.TextField_Keyword_Open(w.TextField_EUR); })
          .text("1.00").align(3).readOnly(),
      darkField("TextField_USD", 534, 238, 49, 44, [](W_Main& w) { w.TextField_Keyword_Open(w.TextField_USD); })
          .text("1.11").align(3).readOnly(),
      caption("Label_exchGBP", 373, 193, 157, 45, "Exch. Rate GBP", 0xFFFFFF),
      caption("Label_exchEUR", 373, 216, 157, 46, "Exch. Rate EUR"),
      caption("Label_ExchUSD", 373, 240, 157, 47, "Exch. Rate USD"),
      caption("Label_publisherNamelabel", 421, 87, 108, 48, "").textKey("Strings.PublisherName_"),
      valueLabel("Label_currentPublisherName", 536, 88, 105, 49, "-")
          .open([](W_Main& w) { w.Label_PVXqueue_Open(w.Label_currentPublisherName); }),
      caption("Label_Curr", 365, 173, 165, 50, "", 0xFFFFFF).textKey("Strings.Currency_"),
      valueLabel("Label_currency", 534, 173, 49, 51, "-"),
      valueLabel("Label_CurrentPublisherID", 537, 112, 69, 52, "-")
          .open([](W_Main& w) { w.Label_PVXqueue_Open(w.Label_CurrentPublisherID); }),
      caption("Label_ID2", 508, 111, 24, 53, "ID:", 0xFFFFFF),
      // As wide as the room up to the media column; a date that still does
      // not fit in the font there is drawn narrower, never cut off.
      valueLabel("Label_upDate", 569, 173, 137, 54, "Last update 2019-10-25").textColor(rgb(0xF1EDED))
          .open([](W_Main& w) {
            w.Label_pricedebug_Open(w.Label_upDate);
            w.Label_upDate->setNarrowToFit(true);
          }),
      // Read by the order only; nothing shows or ticks it.
      D("CheckBox_JobImmediately").in(kGroup, kPreferences).at(511, 142, 157, 20).locks(kLT).tab(55)
          .hidden().textKey("Strings.jobHold").value(0),

      // ---- Caption of the pricing group, System group frame and its first button
      D("Label_PrintServiceSection").in("Rectangle_P", kPreferences).at(365, 50, 640, 20).locks(kLT).tab(5)
          .textKey("Strings.PSP").textColor(rgb(0x4682FA)),
      D("Rectangle_System").in("Rectangle_P", kPreferences).at(7, 248, 346, 208).locks(kLT).tab(6, false)
          .backColor(rgb(0x343434)).border(rgb(0x000000), 0).corner(16),
      // Never the window's cancel button: Escape presses nothing here.
      D("PushButton_showPVXfolder").in("Rectangle_System", kPreferences).at(91, 280, 88, 20).locks(kLT)
          .tab(0).textKey("Strings.Open_")
          .on(&QPushButton::clicked, &W_Main::PushButton_showPVXfolder_Action),
  };
  table.insert(table.end(), rows.begin(), rows.end());
  return table;
}

// ---- Handlers bound by this step ----------------------------------------------

void W_Main::PopupMenu_MediaCostUnit_Open() {
  // Fixed English rows in every language; the tags are the area unit codes (no 4).
  PopupMenu* units = PopupMenu_MediaCostUnit;
  units->RemoveAllRows();
  units->AddRow(QStringLiteral("Square mm"), 1);
  units->AddRow(QStringLiteral("Square cm"), 2);
  units->AddRow(QStringLiteral("Square Inch"), 3);
  units->AddRow(QStringLiteral("Square Meter"), 5);
  units->AddRow(QStringLiteral("Square feet"), 6);
  units->SetSelectedRowIndex(-1);
}

void W_Main::PushButton_updateMedia_Action() {
  if (waitactions::refused(waitactions::Work::MediaUpdate)) return;
  const waitactions::Running updating(waitactions::Work::MediaUpdate);
  PVXupdateMedia();
  PVXpublisherMedia();
  PVXmediaInit();
}

void W_Main::PushButton_AddNewMedia_Action() {
  if (waitactions::refused(waitactions::Work::MediaAdd)) return;
  const waitactions::Running adding(waitactions::Work::MediaAdd);
  PVXaddMedia();
  PVXpublisherMedia();
}

// PushButton_RemoveMedia_Action: publisher/window/MediaFormWindow.cpp.

// clang-format on
