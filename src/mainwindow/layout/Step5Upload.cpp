// Building step 5: the rest of the upload form (artist, category, progress,
// batch table and buttons, upload method, section heading) and the upper part
// of the publisher pricing group (defaults, cost unit, media costs).
#include <QHeaderView>

#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Binding.h"
#include "mainwindow/layout/CostUnits.h"
#include "mainwindow/layout/Steps.h"

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

namespace {
constexpr unsigned kAllEdges = LockLeft | LockTop | LockRight | LockBottom;
const QColor kCaption = rgb(0xF1EDED);
const QColor kWhite = rgb(0xFFFFFF);
const QColor kBlack = rgb(0x000000);

const QString kUpload = QStringLiteral("RoundRectangle_Upload");
const QString kPricing = QStringLiteral("PSPsection");
constexpr int kPrefsPage = 2;

// A right-aligned caption of the pricing group.
D pricingCaption(const char* name, const char* text) {
  return D(QString::fromLatin1(name)).in(kPricing, kPrefsPage).text(QString::fromLatin1(text))
      .align(3).textColor(kCaption);
}

// A number field of the pricing group: black on white until it opens.
D pricingField(const char* name) {
  return D(QString::fromLatin1(name)).in(kPricing, kPrefsPage).backColor(kWhite).textColor(kBlack);
}
}  // namespace

DesignTable designStep5() {
  return {
      // ---- Artist and category
      D("TextField_Uartist").in("GroupBox_manual", kPrefsPage).at(496, 490, 255, 22).tab(0)
          .hint(Strings::text("Strings.EnterAName")).backColor(kWhite).textColor(kBlack)
          .on(&QLineEdit::textChanged, &W_Main::TextField_Uartist_TextChange)
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_Uartist); }),
      D("Label_Cat").in(kUpload, kPrefsPage).at(15, 508, 88, 20).tab(20)
          .text("Category").align(3).textColor(kWhite),
      D("PopupMenu_Ucategory").in(kUpload, kPrefsPage).at(108, 509, 154, 20).tab(21)
          .on(&PopupMenu::Change, &W_Main::PopupMenu_Ucategory_Change)
          .open([](W_Main& w) { w.PopupMenu_Ucategory_Open(); }),
      D("TextField_uCustomCat").in(kUpload, kPrefsPage).at(266, 509, 136, 22).tab(22).hidden()
          // A custom category name decides the upload button as the title does.
          .on(&QLineEdit::textChanged, &W_Main::TextField_Uitem_TextChange)
          .backColor(kWhite).textColor(kBlack)
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_uCustomCat); }),

      // ---- Blank square and upload progress
      // Paints nothing of its own: the frame shows through.
      D("Canvas_PV").in(kUpload, kPrefsPage).at(893, 484, 118, 118).tab(23, false),
      D("ProgressBar_Upload").in(kUpload, kPrefsPage).at(108, 577, 294, 20).tab(24, false).hidden()
          .range(0, 100).value(0),

      // ---- Batch table and its buttons
      D("Listbox_tags").in(kUpload, kPrefsPage).at(14, 625, 998, 112).locks(kAllEdges).tab(25).hidden()
          .apply([](QObject* c, W_Main&) {
            auto* list = static_cast<Listbox*>(c);
            list->setColumnCount(8);
            list->setHeaderLabels({"File", "Name", "Category", "Artist", "Keywords", "Costs", "Units",
                                   "Limited Edition"});
            list->setHeaderHidden(false);
            // No widths of their own: the columns share the width; the user may resize them.
            list->header()->setSectionResizeMode(QHeaderView::Interactive);
            list->header()->setStretchLastSection(false);
            list->header()->setSortIndicatorShown(false);
            list->setSortingEnabled(false);
            list->SetDefaultRowHeight(50);
            list->setSelectionMode(QAbstractItemView::SingleSelection);
            list->setSelectionBehavior(QAbstractItemView::SelectRows);
            list->setDragEnabled(false);
            list->setDragDropMode(QAbstractItemView::NoDragDrop);
            list->setItemsExpandable(false);
            list->setEditTriggers(QAbstractItemView::NoEditTriggers);
            list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            list->setFrameShape(QFrame::StyledPanel);
            const int share = 998 / 8;
            for (int col = 0; col < 8; ++col) list->setColumnWidth(col, share);
          })
          .hook(&Listbox::CellBackgroundPaint, &W_Main::Listbox_tags_CellBackgroundPaint)
          .hook(&Listbox::CellTextPaint, &W_Main::Listbox_tags_CellTextPaint)
          .hook(&Listbox::CellClick, &W_Main::Listbox_tags_CellClick)
          .open([](W_Main& w) { w.Listbox_tags_Open(); }),
      // Neither button answers Escape or Return.
      D("PushButton_Import").in(kUpload, kPrefsPage).at(14, 737, 115, 20).locks(LockLeft | LockBottom)
          .tab(26).hidden().textKey("Strings.importCSV")
          .on(&QPushButton::clicked, &W_Main::PushButton_Import_Action),
      D("PushButton_processTags").in(kUpload, kPrefsPage).at(134, 737, 115, 20).locks(LockLeft | LockBottom)
          .tab(27).hidden().disabled().textKey("Strings.processBatch")
          .on(&QPushButton::clicked, &W_Main::PushButton_processTags_Action),

      // ---- Upload method, batch progress, file counter, heading
      D("Label_Method").in(kUpload, kPrefsPage).at(16, 483, 86, 20).tab(31)
          .textKey("Strings.Method_").align(3).textColor(kCaption),
      D("ProgressBar_Batch").in(kUpload, kPrefsPage).at(108, 601, 295, 20).tab(33, false).hidden()
          .range(0, 100).value(0),
      D("PopupMenu_Upload").in(kUpload, kPrefsPage).at(108, 482, 154, 20).tab(34)
          .on(&PopupMenu::Change, &W_Main::PopupMenu_Upload_Change)
          .open([](W_Main& w) { w.PopupMenu_Upload_Open(); }),
      D("Label_uc").in(kUpload, kPrefsPage).at(15, 599, 87, 20).tab(35).align(3).textColor(kWhite),
      D("Label_UploadSection").in("Rectangle_P", kPrefsPage).at(7, 457, 100, 20).tab(3)
          .text("Upload").textColor(rgb(0x2E6EFB)),

      // ---- Publisher pricing group: defaults
      D("PSPsection").in("Rectangle_P", kPrefsPage).at(365, 72, 651, 384)
          .locks(LockLeft | LockTop | LockRight).tab(4)
          .backColor(rgb(0x333333)).border(kBlack, 0).corner(16),
      pricingCaption("Label_publishFactor", "Default Factor").at(376, 263, 155, 20).tab(7),
      pricingField("TextField_FactorP").at(534, 262, 49, 22).tab(8).text("1.00")
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_FactorP); }),
      pricingCaption("Label_CostValuePublisher", "Default Cost Value").at(373, 286, 158, 20).tab(9),
      pricingCaption("Label_FixedCostPublisher", "Default Fixed Cost Value").at(365, 309, 166, 20).tab(11),
      pricingField("TextField_CostValue").at(534, 286, 89, 22).tab(12).align(3)
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_CostValue); }),
      // Its Open handler does nothing: the one light field of the group.
      pricingField("TextField_FixedCostValue").at(534, 309, 49, 22).tab(14).align(3),
      pricingCaption("Label_PremiumFactor", "Royalty Premium Factor").at(365, 333, 166, 20).tab(15),
      pricingField("TextField_PremiumFactor").at(534, 332, 49, 22).tab(16)
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_PremiumFactor); }),
      D("PushButton_updateAll").in(kPricing, kPrefsPage).at(478, 358, 105, 20).tab(17).disabled()
          .text("Update All")
          .on(&QPushButton::clicked, &W_Main::PushButton_updateAll_Action),
      D("PopupMenu_CostUnit").in(kPricing, kPrefsPage).at(623, 286, 116, 20).tab(18)
          .on(&PopupMenu::Change, &W_Main::PopupMenu_CostUnit_Change)
          .open([](W_Main& w) { w.PopupMenu_CostUnit_Open(); }),

      // ---- Publisher pricing group: media costs
      D("PopupMenu_MediaPricing").in(kPricing, kPrefsPage).at(810, 86, 186, 20).tab(19)
          .on(&PopupMenu::Change, &W_Main::PopupMenu_MediaPricing_Change),
      pricingCaption("Label_CostValueMedia", "Cost Value").at(706, 134, 100, 20).tab(20),
      pricingCaption("Label_FixedCostValue", "Fixed Cost Value").at(706, 158, 100, 20).tab(22),
      // A cost keeps every digit in view: narrower letters before the field scrolls.
      pricingField("TextField_MediaFixedCostValue").at(810, 158, 54, 22).tab(23).align(3)
          .open([](W_Main& w) {
            w.TextField_Keyword_Open(w.TextField_MediaFixedCostValue);
            w.TextField_MediaFixedCostValue->setNarrowToFit(true);
          }),
      pricingField("TextField_MediaCostValues").at(810, 134, 54, 22).tab(25).align(3)
          .open([](W_Main& w) {
            w.TextField_Keyword_Open(w.TextField_MediaCostValues);
            w.TextField_MediaCostValues->setNarrowToFit(true);
          }),
  };
}

// ---- Handlers ------------------------------------------------------------------

void W_Main::PushButton_updateAll_Action() {
  PVXupdateFactors();
  if (isPub || isArt) PVXgetPublisherDefaults();
}

// Rows only: the publisher's stored unit or the user selects one.
void W_Main::PopupMenu_CostUnit_Open() {
  if (!PopupMenu_CostUnit) return;
  PopupMenu_CostUnit->RemoveAllRows();
  addCostUnitRows(*PopupMenu_CostUnit);
}
// clang-format on
