#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/Pictures.h"
#include "mainwindow/W_Main.h"
#include "platform/Folders.h"
#include "support/LayoutTableCheck.h"
#include "support/TestEnv.h"

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

using namespace layoutcheck;

namespace {

const QStringList kCategories = {"All",
                                 "Photo",
                                 "Animal Life",
                                 "Ethic Art",
                                 "Spirituality",
                                 "People & Passion",
                                 "Comic Kids Fun",
                                 "Historical & Vintage",
                                 "Modern Art",
                                 "Abstract Painting",
                                 "Flowers",
                                 "Home & Lifestyle",
                                 "Landscapes",
                                 "City Life",
                                 "Around the World",
                                 "Classic / Museum"};

// The first building step's controls in building order, with what the built
// and opened window must show of each; grown: after growing the window by
// 100 x 50. The text of a pop-up is its rows.
const Rows& rows() {
  const char* S = "Rectangle_S";
  const char* W = "W_Main_content";
  static const Rows r = {
      {"Indicator", "RoundRectangle", W, -1, {1215, 731, 15, 15}, {1215, 781, 15, 15}, false, true, false, ""},
      {"Text_dpi", "TextField", W, -1, {-102, -100, 70, 22}, {-102, -100, 70, 22}, true, true, false, ""},
      {"Text_Height", "TextField", W, -1, {-102, -124, 70, 22}, {-102, -124, 70, 22}, true, true, false, ""},
      {"Text_Width", "TextField", W, -1, {-102, -147, 70, 22}, {-102, -147, 70, 22}, true, true, false, ""},
      {"Timer_FixPVX", "Timer", "", -1, {}, {}, false, false, false, ""},
      {"TabPanel1", "TabPanel", W, -1, {0, 12, 1024, 756}, {0, 12, 1124, 806}, true, true, true, ""},
      {"Rectangle_S", "Rectangle", "TabPanel1_page0", 0, {0, 32, 1024, 739}, {0, 32, 1124, 789}, true, true, false, ""},
      {"ProgressBar_Scan", "ProgressBar", S, 0, {29, 36, 80, 20}, {29, 36, 80, 20}, false, true, false, ""},
      {"PushButton_Search", "PushButton", S, 0, {29, 50, 80, 20}, {29, 50, 80, 20}, true, false, true, "Search"},
      {"Label_CatSearch", "Label", S, 0, {10, 94, 100, 20}, {10, 94, 100, 20}, true, true, false, "Category"},
      {"Label_ArtistSearch", "Label", S, 0, {10, 116, 100, 20}, {10, 116, 100, 20}, false, true, false, "Artist"},
      {"Label_OrientationSearch", "Label", S, 0, {11, 139, 100, 20}, {11, 139, 100, 20}, true, true, false, "Orientation"},
      {"TextField_Keyword", "TextField", S, 0, {119, 49, 164, 22}, {119, 49, 164, 22}, true, true, true, ""},
      // Design rows stay; the Open handler adds its own behind them.
      {"PopupMenu_Category", "PopupMenu", S, 0, {119, 95, 164, 20}, {119, 95, 164, 20}, true, true, true, (kCategories + kCategories).join('|')},
      {"PopupMenu_ArtistSearch", "PopupMenu", S, 0, {119, 117, 164, 20}, {119, 117, 164, 20}, true, true, true, "All|Artist A|Artist B|Artist C"},
      {"PopupMenu_Orientation", "PopupMenu", S, 0, {119, 139, 164, 20}, {119, 139, 164, 20}, true, true, true, "All|Square|Horizontal|Vertical"},
      {"Canvas_LargePreview", "Canvas", S, 0, {20, 178, 543, 546}, {20, 178, 643, 596}, true, true, false, ""},
      {"Label_ImagesFound", "Label", S, 0, {583, 46, 429, 20}, {683, 46, 429, 20}, true, true, false, "-"},
      {"piDogSimpleList", "piDogSimpleListView::ListView", S, 0, {583, 71, 433, 671}, {683, 71, 433, 721}, true, true, true, ""},
      {"Label_itemsPerPage", "Label", S, 0, {687, 743, 148, 20}, {787, 793, 148, 20}, true, true, false, "Items per page"},
      {"TextField_PVXitemsPerPage", "TextField", S, 0, {843, 744, 40, 22}, {943, 794, 40, 22}, true, true, true, "25"},
      {"Label_PVXpages", "Label", S, 0, {887, 743, 93, 20}, {987, 793, 93, 20}, false, true, false, "-"},
      {"UpDownArrows1", "UpDownArrows", S, 0, {986, 744, 13, 23}, {1086, 794, 13, 23}, false, true, false, ""},
      {"PushButton_confirmPVXselection", "PushButton", S, 0, {455, 744, 120, 20}, {455, 794, 120, 20}, false, true, true, "Submit"},
      {"Label_SelectedPVX", "Label", S, 0, {113, 746, 341, 20}, {113, 796, 341, 20}, true, true, false, "-"},
      {"Label_PublisherSearch", "Label", S, 0, {10, 74, 98, 20}, {10, 74, 98, 20}, false, true, false, "Publishers"},
      {"Label_Favs", "Label", S, 0, {401, 50, 100, 20}, {401, 50, 100, 20}, true, true, false, "Favorites"},
      {"PopupMenu_Fav", "PopupMenu", S, 0, {401, 73, 140, 20}, {401, 73, 140, 20}, true, true, true, "Default|Add New"},
      {"TrashButton", "Canvas", S, 0, {545, 73, 25, 20}, {545, 73, 25, 20}, true, true, false, ""},
      {"PushButton_ShowFavs", "PushButton", S, 0, {401, 95, 140, 20}, {401, 95, 140, 20}, true, true, true, "Show"},
  };
  return r;
}

QStringList contentOf(QObject* o) {
  if (auto* l = qobject_cast<QLabel*>(o)) return {l->text()};
  if (auto* b = qobject_cast<QPushButton*>(o)) return {b->text()};
  if (auto* f = qobject_cast<QLineEdit*>(o)) return {f->text()};
  if (auto* p = qobject_cast<PopupMenu*>(o)) {
    QStringList out;
    for (int i = 0; i < p->RowCount(); ++i) out << p->RowText(i);
    return out;
  }
  return {};
}

bool takesFocus(QWidget* w) {
  // The tab panel is reached through its tab bar.
  if (auto* tabs = qobject_cast<TabPanel*>(w)) return tabs->tabBar()->focusPolicy() != Qt::NoFocus;
  return w->focusPolicy() != Qt::NoFocus;
}

const QColor kTrashColour(0xC0, 0x30, 0x30);

}  // namespace

class TestLayoutStep1 : public QObject {
  Q_OBJECT
  std::unique_ptr<testenv::DialogScope> m_dialogs;
  QTemporaryDir m_resources;
  W_Main* w = nullptr;

private slots:
  void initTestCase() {
    // A small trash picture of one colour, so that the button's painting shows.
    QImage trash(8, 8, QImage::Format_ARGB32);
    trash.fill(kTrashColour);
    QVERIFY(trash.save(m_resources.path() + "/Trashcan.png"));
    Folders::setResourcesOverride(m_resources.path());
    Pictures::reset();

    m_dialogs = std::make_unique<testenv::DialogScope>();
    w = &W_Main::instance();
  }

  void controls_data() { addRows(rows()); }

  void controls() {
    QFETCH(Row, row);
    QObject* o = w->_ControlByName(row.name);
    QVERIFY(o);
    QCOMPARE(o->objectName(), QString(row.name));
    QCOMPARE(QString(o->metaObject()->className()), QString(row.cls));

    auto* c = qobject_cast<QWidget*>(o);
    if (!c) {
      // The timer: owned by the window, off, 1500 ms.
      auto* t = qobject_cast<Timer*>(o);
      QVERIFY(t);
      QCOMPARE(t->parent(), static_cast<QObject*>(w));
      QCOMPARE(t->RunMode(), 0);
      QCOMPARE(t->Period(), 1500);
      return;
    }
    QCOMPARE(c->parentWidget()->objectName(), QString(row.parent));
    QCOMPARE(pageOf(c), row.page);
    QCOMPARE(windowRect(*w, c), row.rect);
    QCOMPARE(!c->isHidden(), row.visible);
    QCOMPARE(c->isEnabled(), row.enabled);
    QCOMPARE(takesFocus(c), row.takesFocus);
    QCOMPARE(contentOf(c).join('|'), row.text);
    // Every label of the page: white, and never read as markup.
    checkPlainTextAndNoDefault(c);
    if (QTest::currentTestFailed()) return;
    if (auto* l = qobject_cast<QLabel*>(c)) QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::white));
  }

  void buildingAndStackingOrder() {
    const QList<QObject*>& built = w->Controls();
    QVERIFY(built.size() >= int(rows().size()));
    for (size_t i = 0; i < rows().size(); ++i) QCOMPARE(built[int(i)]->objectName(), QString(rows()[i].name));

    // Siblings stack in building order: a later control lies above an earlier one.
    QWidget* previous = nullptr;
    for (const Row& row : rows()) {
      auto* c = qobject_cast<QWidget*>(w->_ControlByName(row.name));
      if (!c) continue;
      if (previous && previous->parentWidget() == c->parentWidget()) {
        const QObjectList& siblings = c->parentWidget()->children();
        QVERIFY2(siblings.indexOf(previous) < siblings.indexOf(c), row.name);
      }
      previous = c;
    }
    QCOMPARE(w->TabPanel1->PageCount(), 3);
    QCOMPARE(w->TabPanel1->Value(), 0);
  }

  void openHandlers() {
    for (QWidget* field : {static_cast<QWidget*>(w->TextField_Keyword), static_cast<QWidget*>(w->TextField_PVXitemsPerPage)}) {
      QCOMPARE(field->palette().color(QPalette::Base), QColor(0x33, 0x33, 0x33));
      QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::white));
    }
    // The other fields keep their design colours.
    QCOMPARE(w->Text_dpi->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(w->Text_dpi->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    for (PopupMenu* p : {w->PopupMenu_Orientation, w->PopupMenu_Fav, w->PopupMenu_Category, w->PopupMenu_ArtistSearch})
      QCOMPARE(p->SelectedRowIndex(), 0);

    // The trash picture fills the whole button, whatever its own size.
    QCOMPARE(w->TrashButton->Backdrop, Pictures::Trashcan());
    const QImage trash = w->TrashButton->grab().toImage();
    QCOMPARE(trash.size(), QSize(25, 20));
    QCOMPARE(trash.pixelColor(22, 17), kTrashColour);

    // The empty card list shows its background colour and no scroll bar,
    // however tall its layer.
    auto* list = w->piDogSimpleList;
    list->SetScrollingLayerSize(QSize(433, 5000));
    for (QScrollBar* bar : list->findChildren<QScrollBar*>()) QVERIFY(!bar->isVisibleTo(list));
    QCOMPARE(list->ViewWidth(), list->width());
    const QImage shot = list->grab().toImage();
    QCOMPARE(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(0x37, 0x37, 0x37));
    QCOMPARE(shot.pixelColor(shot.width() - 2, 2), QColor(0x37, 0x37, 0x37));
    list->SetScrollingLayerSize(QSize());
  }

  void keyboardAndHandlers() {
    // Typing in the keyword field reaches it and resets the result page;
    // Return searches without swallowing the key.
    w->PVXfirstPage = 4;
    QTest::keyClicks(w->TextField_Keyword, "ab");
    QCOMPARE(w->TextField_Keyword->text(), QString("ab"));
    QCOMPARE(w->PVXfirstPage, qint64(1));
    QVERIFY(!w->TextField_Keyword->KeyDown("\r", Qt::Key_Return));
    w->TextField_Keyword->clear();

    // Tab goes from the favourites pop-up straight to Show: the trash takes no focus.
    QWidget* next = w->PopupMenu_Fav->nextInFocusChain();
    while (next != w->PopupMenu_Fav && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
    QCOMPARE(next, static_cast<QWidget*>(w->PushButton_ShowFavs));

    // Neither Escape nor Return presses a button of the window, not even the
    // shown confirm button.
    w->PushButton_confirmPVXselection->show();
    QSignalSpy clicks(w->PushButton_confirmPVXselection, &QPushButton::clicked);
    QTest::keyClick(w->centralWidget(), Qt::Key_Escape);
    QTest::keyClick(w->centralWidget(), Qt::Key_Return);
    QTest::keyClick(w, Qt::Key_Escape);
    QCOMPARE(clicks.count(), 0);
    w->PushButton_confirmPVXselection->hide();
  }

  void cardList() {
    QWidget host;
    auto& list = *new piDogSimpleListView::ListView(&host);
    host.resize(400, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QCOMPARE(list.MinWidth, 150);
    QVERIFY(list.Interpolation);
    QVERIFY(list.UseNativeScrollers());
    QVERIFY(list.BuiltInScrollers());

    // The window's list carries its design settings over the constructor's.
    auto* designed = w->piDogSimpleList;
    QCOMPARE(designed->MinWidth, 200);
    QCOMPARE(designed->BackgroundColor, QColor(0x37, 0x37, 0x37));
    QVERIFY(!designed->BuiltInScrollers());
    QVERIFY(!designed->UseNativeScrollers());
    QVERIFY(designed->Interpolation);
    QVERIFY(designed->DisableHorizontalBounce);
    QCOMPARE(designed->ScrollToDuration, 0.0);
    QCOMPARE(designed->MaxZoom, 1.0);

    // A layer once sized is never narrower than MinWidth, and keeps its height.
    list.MinWidth = 200;
    list.resize(150, 100);
    QCOMPARE(list.ScrollingLayerSize(), QSize());
    list.SetScrollingLayerSize(QSize(150, 1000));
    list.resize(120, 100);
    QCOMPARE(list.ScrollingLayerSize(), QSize(200, 1000));
    list.resize(260, 100);
    QCOMPARE(list.ScrollingLayerSize(), QSize(260, 1000));

    // SelectionChanged: once per newly selected card, the old one deselected.
    auto* a = new piDogSimpleListView::ListItem;
    auto* b = new piDogSimpleListView::ListItem;
    list.AddItem(a);
    list.AddItem(b);
    QSignalSpy spy(&list, &piDogSimpleListView::ListView::SelectionChanged);
    list.SelectItem(a);
    list.SelectItem(a);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy[0][1].value<piDogSimpleListView::ListItem*>(), a);
    list.SelectItem(b);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!a->Selected);
    QVERIFY(b->Selected);
    piDogSimpleListView::ListItem stranger;
    list.SelectItem(&stranger);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(list.SelectedItem(), b);
    list.RemoveAll();
    QCOMPARE(list.SelectedItem(), nullptr);
  }

  // A long column is measured in steps that each use up their time slice,
  // not one card per turn of the event loop, and stacked without gaps once
  // the pass is done. Counted in work per turn, not in turns: how many cards
  // fit in a slice depends on the machine.
  void cardListMeasuresInSlices() {
    using piDogSimpleListView::ListView;
    QWidget host;
    auto& list = *new ListView(&host);
    host.resize(433, 600);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const int cards = 500;
    for (int i = 0; i < cards; ++i) {
      auto* card = new piDogSimpleListView::ListItem(QStringLiteral("ID:%1  (Quiet Harbour)").arg(i),
                                                     QStringLiteral("Artist: Mara Lindqvist\nSize: 4000 x 3000"));
      card->SetHeight(150);
      list.AddItem(card);
    }
    const int passes = list.PassesRun();
    // Counted from the pass's first turn to its end. A polling wait can miss
    // a whole pass, and cards whose height changed ask for another one, which
    // may start in the very turn the first ends.
    QDeadlineTimer deadline(5000);
    while (!list.Measuring() && !deadline.hasExpired()) QCoreApplication::processEvents();
    QVERIFY(list.Measuring());
    int turns = 0;
    int measuringTurns = 0;
    // Turns that measured one card, left cards for later and took less than
    // a slice: a step that stopped before its time was up.
    int cutShort = 0;
    QElapsedTimer turn;
    while (list.PassesRun() == passes && turns < 10 * cards) {
      const int before = list.CardsMeasured();
      turn.start();
      QCoreApplication::processEvents();
      const qint64 ns = turn.nsecsElapsed();
      ++turns;
      if (!list.Measuring()) continue;
      const int measured = list.CardsMeasured() - before;
      if (measured > 0) ++measuringTurns;
      if (measured == 1 && list.CardsMeasured() < cards && ns < ListView::MeasureSliceNs) ++cutShort;
    }
    QCOMPARE(list.PassesRun(), passes + 1);
    QVERIFY2(measuringTurns > 0, qPrintable(QStringLiteral("%1 turns").arg(turns)));
    QVERIFY2(cutShort == 0, qPrintable(QStringLiteral("%1 of %2 measuring turns took one card and stopped early")
                                           .arg(cutShort)
                                           .arg(measuringTurns)));
    QTRY_VERIFY(!list.LayoutPending());
    for (int i = 1; i < cards; ++i)
      QCOMPARE(list.Item(i)->Top(), list.Item(i - 1)->Top() + list.Item(i - 1)->Height());
  }

  // Last: grows the window.
  void anchors_data() { controls_data(); }
  void anchors() {
    static bool grown = false;
    if (!grown) {
      w->show();
      QVERIFY(QTest::qWaitForWindowExposed(w));
      QCOMPARE(w->centralWidget()->size(), QSize(1024, 768));
      resizeContentBy(*w, 100, 50);
      if (QTest::currentTestFailed()) return;
      grown = true;
    }
    QFETCH(Row, row);
    auto* c = qobject_cast<QWidget*>(w->_ControlByName(row.name));
    if (!c) {
      QCOMPARE(qobject_cast<Timer*>(w->_ControlByName(row.name))->RunMode(), 0);
      return;
    }
    QCOMPARE(windowRect(*w, c), grownRect(row));
  }

  void cleanupTestCase() {
    delete w;
    m_dialogs.reset();
  }
};

TESSIVO_TEST_MAIN(TestLayoutStep1, QApplication)
#include "tst_layout_step1.moc"
// clang-format on
