// Building step 1: the window-level fields of the resolution calculator, the
// Wall Art timer, the tab panel and most of the Selection page, in building
// (and stacking) order.
#include <QPainter>

#include "app/Pictures.h"
#include "app/Strings.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/layout/Binding.h"
#include "mainwindow/layout/Steps.h"
#include "platform/FieldLeaving.h"

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

namespace {
constexpr unsigned kAllLocks = LockLeft | LockTop | LockRight | LockBottom;

// The categories offered before the service's own list replaces them.
const QStringList& standardCategories() {
  static const QStringList names = {
      "Photo",          "Animal Life",       "Ethic Art",  "Spirituality", "People & Passion",
      "Comic Kids Fun", "Historical & Vintage", "Modern Art", "Abstract Painting", "Flowers",
      "Home & Lifestyle", "Landscapes",      "City Life",  "Around the World", "Classic / Museum"};
  return names;
}

// The resolution calculator's fields lie outside the window; the keyboard
// must never reach them either.
void takeNoFocus(QObject* control, W_Main&) {
  if (auto* w = qobject_cast<QWidget*>(control)) w->setFocusPolicy(Qt::NoFocus);
}

void configureCardList(QObject* control, W_Main&) {
  auto* list = qobject_cast<piDogSimpleListView::ListView*>(control);
  if (!list) return;
  // Tab gives it the keyboard; a click does too, once the click has chosen
  // its card (the list takes it itself). It draws no ring.
  list->setFocusPolicy(Qt::TabFocus);
  list->MinWidth = 200;
  list->BackgroundColor = rgb(0x373737);
  list->SetBuiltInScrollers(false);
  list->SetUseNativeScrollers(false);
  list->DisableHorizontalBounce = true;
  list->ScrollToDuration = 0;
  list->MaxZoom = 1;
}

D resolutionField(const char* name, int top, int tabIndex) {
  return D(name).at(-102, top, 70, 22).tab(tabIndex).align(3).font("System", 0)
      .backColor(rgb(0xFFFFFF)).textColor(rgb(0x000000)).apply(takeNoFocus);
}

ControlDesign searchCaption(const char* name, int left, int top, int width, int tabIndex,
                            const char* key, bool visible) {
  return D(name).in("Rectangle_S", 0).at(left, top, width, 20).tab(tabIndex).visible(visible)
      .textKey(key).align(3).font("System", 0).textColor(rgb(0xFFFFFF));
}
}  // namespace

DesignTable designStep1() {
  return {
      // ---- window level
      D("Indicator").at(1215, 731, 15, 15).locks(LockLeft | LockBottom).hidden().tab(10, false)
          .backColor(rgb(0xFFFFFF)).border(rgb(0x000000), 1).corner(16),
      resolutionField("Text_dpi", -100, 12)
          .on(&TextField::LostFocus, &W_Main::Text_dpi_LostFocus)
          .keyDown(&W_Main::Text_dpi_KeyDown)
          .on(&QLineEdit::textChanged, &W_Main::Text_dpi_TextChange),
      resolutionField("Text_Height", -124, 13).on(&TextField::LostFocus, &W_Main::Text_Height_LostFocus),
      resolutionField("Text_Width", -147, 14).on(&TextField::LostFocus, &W_Main::Text_Width_LostFocus),
      D("Timer_FixPVX").timer(0, 1500).on(&Timer::Action, &W_Main::Timer_FixPVX_Action),
      D("TabPanel1").at(0, 12, 1024, 756).locks(kAllLocks).tab(18).font("System", 0)
          .rows({"Selection", "WallArt", "Preferences"}).value(0)
          .on(&TabPanel::Change, &W_Main::TabPanel1_Change)
          .open([](W_Main& w) { w.TabPanel1_Open(); }),
      D("Rectangle_S").in("TabPanel1", 0).at(0, 32, 1024, 739).locks(kAllLocks).tab(19, false)
          .backColor(rgb(0x2A2A2A)).border(rgb(0x0000FE), 0),

      // ---- search and filter bar
      D("ProgressBar_Scan").in("Rectangle_S", 0).at(29, 36, 80, 20).tab(0, false).hidden()
          .range(0, 100).value(0),
      D("PushButton_Search").in("Rectangle_S", 0).at(29, 50, 80, 20).tab(1).disabled()
          .textKey("Strings.Search").font("System", 0)
          .on(&QPushButton::clicked, &W_Main::PushButton_Search_Action),
      searchCaption("Label_CatSearch", 10, 94, 100, 2, "Strings.Category", true),
      searchCaption("Label_ArtistSearch", 10, 116, 100, 3, "Strings.Artist", false),
      searchCaption("Label_OrientationSearch", 11, 139, 100, 4, "Strings.Orientation", true),
      D("TextField_Keyword").in("Rectangle_S", 0).at(119, 49, 164, 22).tab(5).font("System", 0)
          .backColor(rgb(0xFFFFFF)).textColor(rgb(0x000000))
          .keyDown(&W_Main::TextField_Keyword_KeyDown)
          .on(&QLineEdit::textChanged, &W_Main::TextField_Keyword_TextChange)
          .open([](W_Main& w) { w.TextField_Keyword_Open(w.TextField_Keyword); }),
      D("PopupMenu_Category").in("Rectangle_S", 0).at(119, 95, 164, 20).tab(6).font("System", 0)
          .rows(QStringList{"All"} + standardCategories()).selected(0)
          .open([](W_Main& w) { w.PopupMenu_Category_Open(); }),
      D("PopupMenu_ArtistSearch").in("Rectangle_S", 0).at(119, 117, 164, 20).tab(7).font("System", 0)
          .rows({"All", "Artist A", "Artist B", "Artist C"}).selected(0)
          .open([](W_Main& w) { w.PopupMenu_ArtistSearch_Open(); }),
      D("PopupMenu_Orientation").in("Rectangle_S", 0).at(119, 139, 164, 20).tab(8).font("System", 0)
          .selected(0)
          .open([](W_Main& w) { w.PopupMenu_Orientation_Open(); }),

      // ---- results list and large preview
      D("Canvas_LargePreview").in("Rectangle_S", 0).at(20, 178, 543, 546).locks(kAllLocks).tab(10)
          .on(&Canvas::Paint, &W_Main::Canvas_LargePreview_Paint),
      D("Label_ImagesFound").in("Rectangle_S", 0).at(583, 46, 429, 20).locks(LockTop | LockRight).tab(11)
          .text("-").align(2).font("System", 0).textColor(rgb(0xFFFFFF)),
      D("piDogSimpleList").in("Rectangle_S", 0).at(583, 71, 433, 671)
          .locks(LockTop | LockRight | LockBottom).tab(12)
          .apply(configureCardList)
          .bind([](W_Main& w) {
            QObject::connect(w.piDogSimpleList, &piDogSimpleListView::ListView::SelectionChanged, &w,
                             [&w](piDogSimpleListView::ListView*, piDogSimpleListView::ListItem* item) {
                               w.piDogSimpleList_SelectionChanged(item);
                             });
          }),

      // ---- caption, confirmation and paging bar
      D("Label_itemsPerPage").in("Rectangle_S", 0).at(687, 743, 148, 20).locks(LockRight | LockBottom).tab(13)
          .textKey("Strings.itemsPerPage").align(3).font("System", 0).textColor(rgb(0xFFFFFF)),
      D("TextField_PVXitemsPerPage").in("Rectangle_S", 0).at(843, 744, 40, 22).locks(LockRight | LockBottom)
          .tab(14).text("25").font("System", 0).backColor(rgb(0xFFFFFF)).textColor(rgb(0x000000))
          .on(&TextField::LostFocus, &W_Main::TextField_PVXitemsPerPage_LostFocus)
          .on(&QLineEdit::textChanged, &W_Main::TextField_PVXitemsPerPage_TextChange)
          .open([](W_Main& w) { w.TextField_PVXitemsPerPage_Open(); }),
      D("Label_PVXpages").in("Rectangle_S", 0).at(887, 743, 93, 20).locks(LockRight | LockBottom).tab(15)
          .hidden().text("-").align(3).font("System", 0).textColor(rgb(0xFFFFFF)),
      D("UpDownArrows1").in("Rectangle_S", 0).at(986, 744, 13, 23).locks(LockRight | LockBottom).tab(16)
          .hidden()
          .on(&UpDownArrows::Down, &W_Main::UpDownArrows1_Down)
          .on(&UpDownArrows::Up, &W_Main::UpDownArrows1_Up),
      // Neither Escape nor Return presses it: no button of this window is a
      // default or cancel button.
      D("PushButton_confirmPVXselection").in("Rectangle_S", 0).at(455, 744, 120, 20)
          .locks(LockLeft | LockBottom).tab(17).hidden().textKey("Strings.Submit").font("System", 0)
          .on(&QPushButton::clicked, &W_Main::PushButton_confirmPVXselection_Action),
      D("Label_SelectedPVX").in("Rectangle_S", 0).at(113, 746, 341, 20).locks(LockLeft | LockBottom).tab(18)
          .text("-").align(2).font("System", 0).textColor(rgb(0xFFFFFF)),
      searchCaption("Label_PublisherSearch", 10, 74, 98, 19, "Strings.Publishers", false),

      // ---- favourites group
      D("Label_Favs").in("Rectangle_S", 0).at(401, 50, 100, 20).tab(20)
          .textKey("Strings.Favorites").font("System", 0).textColor(rgb(0xFFFFFF)),
      D("PopupMenu_Fav").in("Rectangle_S", 0).at(401, 73, 140, 20).tab(21).font("System", 0).selected(0)
          .on(&PopupMenu::Change, &W_Main::PopupMenu_Fav_Change)
          .open([](W_Main& w) { w.PopupMenu_Fav_Open(); }),
      // A canvas takes no focus, so Tab goes from the pop-up straight to Show.
      D("TrashButton").in("Rectangle_S", 0).at(545, 73, 25, 20).tab(23)
          .apply([](QObject* c, W_Main&) {
            if (auto* canvas = qobject_cast<Canvas*>(c)) canvas->Backdrop = Pictures::Trashcan();
          })
          .on(&Canvas::Paint, &W_Main::TrashButton_Paint)
          .hook(&Canvas::MouseDown, &W_Main::TrashButton_MouseDown)
          .open([](W_Main& w) { w.TrashButton_Open(); }),
      D("PushButton_ShowFavs").in("Rectangle_S", 0).at(401, 95, 140, 20).tab(24)
          .textKey("Strings.Show_").font("System", 0)
          .on(&QPushButton::clicked, &W_Main::PushButton_ShowFavs_Action),
  };
}

// ---- Handlers bound by this step ------------------------------------------------

void W_Main::PopupMenu_Category_Open() {
  PopupMenu_Category->AddRow(Strings::text(QStringLiteral("Strings.All")));
  PopupMenu_Category->AddRows(standardCategories());
}

// The artist loader fills the list; nothing to do when the window opens.
void W_Main::PopupMenu_ArtistSearch_Open() {}

void W_Main::PopupMenu_Orientation_Open() {
  // The search maps rows 1 to 3 onto its orientation values by position.
  for (const char* key : {"Strings.All", "Strings.Square", "Strings.Horizontal", "Strings.Vertical"})
    PopupMenu_Orientation->AddRow(Strings::text(QLatin1String(key)));
  PopupMenu_Orientation->SetSelectedRowIndex(0);
}

void W_Main::TextField_PVXitemsPerPage_Open() {
  TextField_Keyword_Open(TextField_PVXitemsPerPage);
  TextField_PVXitemsPerPage->setText(QString::number(PVXitemsPerPage));
  // Its LostFocus searches only when the person has left it.
  fieldleaving::watch(TextField_PVXitemsPerPage);
}

// Typing alone starts nothing; leaving the field does.
void W_Main::TextField_PVXitemsPerPage_TextChange() {}

void W_Main::UpDownArrows1_Down() { PrevPage(); }
void W_Main::UpDownArrows1_Up() { nextPage(); }

void W_Main::TrashButton_Paint(QPainter& g) {
  const QImage& picture = Pictures::Trashcan();
  if (picture.isNull()) return;
  // Whatever its own size, the picture fills the button.
  g.setRenderHint(QPainter::SmoothPixmapTransform);
  g.drawImage(QRect(0, 0, g.device()->width(), g.device()->height()), picture);
}

void W_Main::TrashButton_Open() { TrashButton->update(); }
// clang-format on
