// Building step 7: the rest of the System group of the Preferences page, the
// page's System and Currency captions, the window-level fields that lie
// outside the window, and the exchange-rate connection, in building (and
// stacking) order.
#include <QHeaderView>
#include <QPainter>

#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Binding.h"
#include "mainwindow/layout/Steps.h"

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

namespace {
constexpr unsigned kLT = LockLeft | LockTop;
constexpr int kPreferences = 2;  // page index of TabPanel1
const QString kGroup = QStringLiteral("Rectangle_System");

// A label of the System group.
D groupLabel(const char* name, int left, int top, int width, int tabIndex, unsigned colour, int alignment) {
  D d(name);
  d.in(kGroup, kPreferences).at(left, top, width, 20).locks(kLT).tab(tabIndex).textColor(rgb(colour))
      .align(alignment);
  return d;
}

// A check box of the System group; its caption is the label beside it.
D groupSwitch(const char* name, int left, int top, int width, int height, int tabIndex, bool checked) {
  D d(name);
  d.in(kGroup, kPreferences).at(left, top, width, height).locks(kLT).tab(tabIndex).value(checked ? 1 : 0);
  return d;
}

// The user may select the caption's text.
void selectableText(QObject* control, W_Main&) {
  if (auto* l = qobject_cast<QLabel*>(control)) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void scratchArea(QObject* control, W_Main&) {
  auto* area = qobject_cast<TextArea*>(control);
  if (!area) return;
  area->setTabChangesFocus(true);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// Two headed columns, no sorting, one row at a time, nothing to drag or resize.
void mediaPriceColumns(QObject* control, W_Main&) {
  auto* list = qobject_cast<Listbox*>(control);
  if (!list) return;
  list->setColumnCount(2);
  list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Mark-up")});
  list->setHeaderHidden(false);
  list->header()->setSectionsMovable(false);
  list->header()->setSectionResizeMode(QHeaderView::Fixed);
  list->setSortingEnabled(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setDragEnabled(false);
  list->setDropIndicatorShown(false);
  list->setItemsExpandable(false);
}
}  // namespace

DesignTable designStep7() {
  return {
      // ---- Metadata check
      groupLabel("Label_embedded", 2, 305, 88, 2, 0xFFFFFF, 3).textKey("Strings.Embedded"),
      D("PushButton_IPTC").in(kGroup, kPreferences).at(91, 305, 88, 20).locks(kLT).tab(3)
          .textKey("Strings.ShowTags")
          .on(&QPushButton::clicked, &W_Main::PushButton_IPTC_Action),
      groupLabel("Label_artistCheck", 7, 339, 83, 4, 0xFFFFFF, 3).textKey("Strings.Artist")
          .apply(selectableText),
      // Shows what an image file names as its artist: plain text, size 10.
      groupLabel("LabelIPTC", 92, 339, 233, 5, 0xFFFFFF, 0).text("-")
          .open([](W_Main& w) { w.Label_PVXqueue_Open(w.LabelIPTC); }),
      groupLabel("Label_TitleCheck", 7, 359, 83, 6, 0xFFFFFF, 3).textKey("Strings.Title")
          .apply(selectableText),
      groupLabel("LabelImageDescription", 92, 359, 187, 7, 0xF1EDED, 0).text("-")
          .open([](W_Main& w) { w.Label_PVXqueue_Open(w.LabelImageDescription); }),

      // ---- Thumbnails caption, units and VAT
      groupLabel("Label_PVXdefault", 14, 280, 76, 8, 0xFFFFFF, 3).textKey("Strings.ArtThumbnails"),
      D("PopupMenu_Units").in(kGroup, kPreferences).at(91, 255, 88, 20).locks(kLT).tab(10)
          .on(&PopupMenu::Change, &W_Main::PopupMenu_Units_Change)
          .open([](W_Main& w) { w.PopupMenu_Units_Open(); }),
      groupLabel("Label_Units", 10, 255, 80, 9, 0xFFFFFF, 3).textKey("Strings.Units"),
      groupLabel("Label_VAT", 190, 255, 62, 11, 0xF1EDED, 3).textKey("Strings.VAT"),
      D("TextField_VAT").in(kGroup, kPreferences).at(259, 254, 66, 22).locks(kLT).tab(12).text("21")
          .backColor(rgb(0xFFFFFF)).textColor(rgb(0x000000))
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_VAT); }),

      // ---- Catalogue filter switches
      groupLabel("Label_PubFilter", 230, 280, 102, 13, 0xFFFFFF, 0).text("Publisher Filter"),
      // Created ticked: the filter pop-ups are offered until a switch pins one.
      groupSwitch("CheckBox_PubFilter", 212, 280, 19, 20, 14, true)
          .on(&CheckBox::Action, &W_Main::CheckBox_PubFilter_Action),
      groupSwitch("CheckBox_ArtistFilter", 212, 301, 19, 20, 15, true)
          .on(&CheckBox::Action, &W_Main::CheckBox_ArtistFilter_Action),
      groupLabel("Label_PubFilter1", 230, 300, 102, 16, 0xFFFFFF, 0).text("Artist Filter"),

      // ---- Certificate settings
      D("Canvas_CertLogo").in(kGroup, kPreferences).at(202, 403, 100, 50).locks(kLT).tab(17, false)
          .on(&Canvas::Paint, &W_Main::Canvas_CertLogo_Paint),
      // Never the window's cancel button: Escape presses nothing here.
      D("PushButton_CertLogo").in(kGroup, kPreferences).at(93, 427, 105, 20).locks(kLT).tab(18).text("Image")
          .on(&QPushButton::clicked, &W_Main::PushButton_CertLogo_Action),
      groupSwitch("CheckBox_PrintDate", 93, 405, 17, 19, 19, false),
      D("TextField_PVXprintedBy").in(kGroup, kPreferences).at(93, 381, 145, 22).locks(kLT).tab(20)
          .hint(Strings::text(QStringLiteral("Strings.EnterText")))
          .backColor(rgb(0xFFFFFF)).textColor(rgb(0x000000))
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_PVXprintedBy); }),
      groupLabel("Label_PrintDate", 14, 404, 74, 21, 0xFFFFFF, 3).textKey("Strings.PrintDate"),
      groupLabel("Label_PrintedBy", 14, 382, 74, 22, 0xFFFFFF, 3).textKey("Strings.printedBy"),
      groupLabel("Label_Logo", 15, 427, 74, 23, 0xFFFFFF, 3).textKey("Strings.Logo"),

      // ---- Show all
      groupSwitch("CheckBox_ShowAll", 212, 323, 20, 20, 24, false),
      groupLabel("Label2", 230, 322, 100, 25, 0xF1EDED, 0).textKey("Strings.ShowAll"),

      // ---- Captions on the page's backdrop
      D("Label_System").in("Rectangle_P", kPreferences).at(7, 228, 322, 20).locks(kLT).tab(15)
          .textKey("Strings.System_").textColor(rgb(0x4F88FA)),
      D("Label_Bus1").in("Rectangle_P", kPreferences).at(16, 205, 68, 20).locks(kLT).tab(16)
          .textKey("Strings.Currency_").textColor(rgb(0xF1EDED)).align(3),

      // ---- Window-level fields outside the window: the keyboard never reaches them
      D("TextArea1").onWindow().at(-402, -147, 167, 86).locks(kLT).tab(19, false).hidden()
          .text("used for debugging").backColor(rgb(0xFFFFFF)).textColor(rgb(0x000000))
          .apply(scratchArea),
      D("Listbox_PVXmediaPrice").onWindow().at(-358, 44, 300, 67).locks(kLT).tab(24, false).hidden()
          .apply(mediaPriceColumns),
      D("Label_PVXpath").onWindow().at(-358, 123, 300, 20).locks(kLT).tab(30, false).text("")
          .textColor(rgb(0xFFFFFF))
          .open([](W_Main& w) { w.Label_PVXqueue_Open(w.Label_PVXpath); }),

      // ---- Exchange-rate connection
      D("WebConnection").on(&URLConnection::ContentReceived, &W_Main::WebConnection_ContentReceived)
          .on(&URLConnection::Error, &W_Main::WebConnection_Error),
  };
}

// ---- Handlers bound by this step ----------------------------------------------

void W_Main::PopupMenu_Units_Open() {
  PopupMenu_Units->RemoveAllRows();
  PopupMenu_Units->AddRow(Strings::text(QStringLiteral("Strings.Metric")));
  PopupMenu_Units->AddRow(Strings::text(QStringLiteral("Strings.Imperial")));
  // Selecting raises Change, which applies the metric units.
  PopupMenu_Units->SetSelectedRowIndex(0);
}

// clang-format on
