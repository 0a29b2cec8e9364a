/*
 * Checks part of the main window, the upload form and the upper pricing group, against expected
 * values written by hand. One table of controls feeds three tests: creation order, the state of
 * each control, and its place after the window grows. The other tests carry their own expectations
 * for colours, focus, pop-up rows and the batch table. They all work on the one W_Main instance
 * that is shown at its design size before the first test, so a test that changes the window has to
 * put it back for those after it.
 */
#include <QHeaderView>
#include <QtTest>

#include "mainwindow/W_Main.h"
#include "support/LayoutTableCheck.h"
#include "support/TestEnv.h"

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

using namespace layoutcheck;

namespace {
// The rest of the upload form and the upper part of the pricing group, in
// building order.
const Rows& rows() {
  // clang-format off
  static const Rows r = {
      {"TextField_Uartist", "TextField", "GroupBox_manual", 2, {496, 490, 255, 22}, {}, true, true, true, ""},
      {"Label_Cat", "Label", "RoundRectangle_Upload", 2, {15, 508, 88, 20}, {}, true, true, false, "Category"},
      {"PopupMenu_Ucategory", "PopupMenu", "RoundRectangle_Upload", 2, {108, 509, 154, 20}, {}, true, true, true, ""},
      {"TextField_uCustomCat", "TextField", "RoundRectangle_Upload", 2, {266, 509, 136, 22}, {}, false, true, true, ""},
      {"Canvas_PV", "Canvas", "RoundRectangle_Upload", 2, {893, 484, 118, 118}, {}, true, true, false, ""},
      {"ProgressBar_Upload", "ProgressBar", "RoundRectangle_Upload", 2, {108, 577, 294, 20}, {}, false, true, false, ""},
      {"Listbox_tags", "Listbox", "RoundRectangle_Upload", 2, {14, 625, 998, 112}, {14, 625, 1098, 162}, false, true, true, ""},
      {"PushButton_Import", "PushButton", "RoundRectangle_Upload", 2, {14, 737, 115, 20}, {14, 787, 115, 20}, false, true, true, "Import CSV"},
      {"PushButton_processTags", "PushButton", "RoundRectangle_Upload", 2, {134, 737, 115, 20}, {134, 787, 115, 20}, false, false, true, "Process List"},
      {"Label_Method", "Label", "RoundRectangle_Upload", 2, {16, 483, 86, 20}, {}, true, true, false, "Method"},
      {"ProgressBar_Batch", "ProgressBar", "RoundRectangle_Upload", 2, {108, 601, 295, 20}, {}, false, true, false, ""},
      {"PopupMenu_Upload", "PopupMenu", "RoundRectangle_Upload", 2, {108, 482, 154, 20}, {}, true, true, true, ""},
      {"Label_uc", "Label", "RoundRectangle_Upload", 2, {15, 599, 87, 20}, {}, true, true, false, ""},
      {"Label_UploadSection", "Label", "Rectangle_P", 2, {7, 457, 100, 20}, {}, true, true, false, "Upload"},
      {"PSPsection", "RoundRectangle", "Rectangle_P", 2, {365, 72, 651, 384}, {365, 72, 751, 384}, true, true, false, ""},
      {"Label_publishFactor", "Label", "PSPsection", 2, {376, 263, 155, 20}, {}, true, true, false, "Default Factor"},
      {"TextField_FactorP", "TextField", "PSPsection", 2, {534, 262, 49, 22}, {}, true, true, true, "1.00"},
      {"Label_CostValuePublisher", "Label", "PSPsection", 2, {373, 286, 158, 20}, {}, true, true, false, "Default Cost Value"},
      {"Label_FixedCostPublisher", "Label", "PSPsection", 2, {365, 309, 166, 20}, {}, true, true, false, "Default Fixed Cost Value"},
      {"TextField_CostValue", "TextField", "PSPsection", 2, {534, 286, 89, 22}, {}, true, true, true, ""},
      {"TextField_FixedCostValue", "TextField", "PSPsection", 2, {534, 309, 49, 22}, {}, true, true, true, ""},
      {"Label_PremiumFactor", "Label", "PSPsection", 2, {365, 333, 166, 20}, {}, true, true, false, "Royalty Premium Factor"},
      {"TextField_PremiumFactor", "TextField", "PSPsection", 2, {534, 332, 49, 22}, {}, true, true, true, ""},
      {"PushButton_updateAll", "PushButton", "PSPsection", 2, {478, 358, 105, 20}, {}, true, false, true, "Update All"},
      {"PopupMenu_CostUnit", "PopupMenu", "PSPsection", 2, {623, 286, 116, 20}, {}, true, true, true, ""},
      {"PopupMenu_MediaPricing", "PopupMenu", "PSPsection", 2, {810, 86, 186, 20}, {}, true, true, true, ""},
      {"Label_CostValueMedia", "Label", "PSPsection", 2, {706, 134, 100, 20}, {}, true, true, false, "Cost Value"},
      {"Label_FixedCostValue", "Label", "PSPsection", 2, {706, 158, 100, 20}, {}, true, true, false, "Fixed Cost Value"},
      {"TextField_MediaFixedCostValue", "TextField", "PSPsection", 2, {810, 158, 54, 22}, {}, true, true, true, ""},
      {"TextField_MediaCostValues", "TextField", "PSPsection", 2, {810, 134, 54, 22}, {}, true, true, true, ""},
  };
  // clang-format on
  return r;
}
}  // namespace

// In the table the first rectangle is the place at design size and the second the place after
// growing, with {} for a control that stays put. Listbox_tags goes from 998 by 112 to 1098 by 162,
// so the window grows by 100 across and 50 down, and PushButton_Import accordingly moves from y
// 737 to 787. Qt Test runs the slots in the order they are declared and feeds each one from the
// slot of the same name ending in _data.
class TestLayoutStep5 : public QObject {
  Q_OBJECT
  std::unique_ptr<testenv::DialogScope> m_dialogs;
  // Points at the instance W_Main hands out by reference; this class does not own it and must not
  // delete it.
  W_Main* m_w = nullptr;

 private slots:
  // The dialog scope is created before the first call to W_Main::instance(), so it is already in
  // place when this test first touches the window, and it stays until the test object goes. The
  // design size matters as well, because the coordinates in the table hold for that size only.
  void initTestCase() {
    m_dialogs = std::make_unique<testenv::DialogScope>();
    m_w = &W_Main::instance();
    showAtDesignSize(*m_w);
  }

  // Right after the last control of the step before, one after the other.
  void buildingOrder() { checkConsecutive(*m_w, QStringList{"PopupMenu_CostUnitArtist"} + namesOf(rows())); }

  // The same table serves here as in buildingOrder() and resizing(), so a new control is entered
  // once and all three pick it up. Its position in the table counts, because buildingOrder() takes
  // the names in sequence.
  void controls_data() { addRows(rows()); }
  void controls() { checkTableRow(*m_w); }

  // Colours and alignment once the window has opened: every entry field is
  // dark but the publisher's fixed cost value, whose Open handler does nothing.
  void appearance_data() {
    // An invalid colour means that the row leaves that colour unchecked: Label_Cat has no
    // background entry, so only its text colour and alignment are compared.
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("back");
    QTest::addColumn<int>("align");
    // A default-constructed QColor is invalid, which is what appearance() tests for; black would
    // be a valid colour and would be compared.
    const QColor none, caption = rgb(0xF1EDED), white = rgb(0xFFFFFF), dark = rgb(0x333333);
    const int left = Qt::AlignLeft, right = Qt::AlignRight;
    QTest::newRow("TextField_Uartist") << white << dark << left;
    QTest::newRow("Label_Cat") << white << none << right;
    QTest::newRow("TextField_uCustomCat") << white << dark << left;
    QTest::newRow("Label_Method") << caption << none << right;
    QTest::newRow("Label_uc") << white << none << right;
    QTest::newRow("Label_UploadSection") << rgb(0x2E6EFB) << none << left;
    // The frame has no text colour to compare, and its 0 is a filler, since alignment is read from
    // QLabel and QLineEdit controls only.
    QTest::newRow("PSPsection") << QColor() << rgb(0x333333) << 0;
    QTest::newRow("Label_publishFactor") << caption << none << right;
    QTest::newRow("TextField_FactorP") << white << dark << left;
    QTest::newRow("Label_CostValuePublisher") << caption << none << right;
    QTest::newRow("Label_FixedCostPublisher") << caption << none << right;
    QTest::newRow("TextField_CostValue") << white << dark << right;
    QTest::newRow("TextField_FixedCostValue") << rgb(0x000000) << white << right;
    QTest::newRow("Label_PremiumFactor") << caption << none << right;
    QTest::newRow("TextField_PremiumFactor") << white << dark << left;
    QTest::newRow("Label_CostValueMedia") << caption << none << right;
    QTest::newRow("Label_FixedCostValue") << caption << none << right;
    QTest::newRow("TextField_MediaFixedCostValue") << white << dark << right;
    QTest::newRow("TextField_MediaCostValues") << white << dark << right;
  }
  void appearance() {
    QFETCH(QColor, colour);
    QFETCH(QColor, back);
    QFETCH(int, align);
    // The lookup takes no argument, so the tag given to newRow() has to be the control's exact
    // name. A misspelt tag ends in the check below.
    QWidget* c = rowWidget();
    QVERIFY(c);
    if (colour.isValid()) QCOMPARE(textColour(c), colour);
    if (back.isValid()) QCOMPARE(backColour(c), back);
    // The mask drops the vertical flags, so a label set to right and vertically centred still
    // compares equal to plain Qt::AlignRight.
    if (auto* l = qobject_cast<QLabel*>(c)) QCOMPARE(int(l->alignment() & Qt::AlignHorizontal_Mask), align);
    if (auto* f = qobject_cast<QLineEdit*>(c))
      QCOMPARE(int(f->alignment() & Qt::AlignHorizontal_Mask), align);
  }

  // QWidget::isEnabled() is also false when a parent is disabled. That is how the artist field can
  // read as disabled here although its own table entry has it enabled.
  void cueTexts() {
    QCOMPARE(m_w->TextField_Uartist->placeholderText(), QString("Enter a name"));
    QVERIFY(m_w->TextField_uCustomCat->placeholderText().isEmpty());
    // The artist field can be used only with its panel.
    QVERIFY(!m_w->TextField_Uartist->isEnabled());
  }

  void pricingFrame() {
    RoundRectangle* frame = m_w->PSPsection;
    QCOMPARE(frame->BorderThickness, 0);
    QCOMPARE(frame->BorderColor, rgb(0x000000));
    QCOMPARE(frame->CornerWidth, 16);
    // Hiding the frame hides all it holds, with no call for any of them.
    frame->hide();
    // isVisibleTo() answers as if Rectangle_P itself were shown, so the result depends on the
    // frame and not on which page is on screen.
    QVERIFY(!m_w->TextField_FactorP->isVisibleTo(m_w->Rectangle_P));
    QVERIFY(!m_w->PopupMenu_MediaPricing->isVisibleTo(m_w->Rectangle_P));
    // Brings the frame back for the tests that follow, and proves that the children return with
    // it, again without a call of their own.
    frame->show();
    QVERIFY(m_w->TextField_FactorP->isVisibleTo(m_w->Rectangle_P));
  }

  // The blank square, the bars and the buttons take part in no keyboard or
  // default-button handling they should not.
  void focusAndButtons() {
    QCOMPARE(m_w->Canvas_PV->focusPolicy(), Qt::NoFocus);
    QVERIFY(!m_w->Canvas_PV->autoFillBackground());
    for (ProgressBar* bar : {m_w->ProgressBar_Upload, m_w->ProgressBar_Batch}) {
      QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
      QCOMPARE(bar->minimum(), 0);
      QCOMPARE(bar->maximum(), 100);
      QCOMPARE(bar->value(), 0);
    }
    // In a dialog Qt lets Enter press a default or auto-default button, so both properties must be
    // off.
    for (PushButton* b : {m_w->PushButton_Import, m_w->PushButton_processTags, m_w->PushButton_updateAll}) {
      QVERIFY(!b->autoDefault());
      QVERIFY(!b->isDefault());
    }
    // The names are passed in exactly the reverse of the expected order, so a result that merely
    // echoed its input would fail. PushButton_updateAll is listed although it is disabled: the
    // check concerns its position in the focus order, not whether Tab can stop there now.
    QCOMPARE(focusOrder(*m_w, {"TextField_MediaCostValues", "TextField_MediaFixedCostValue",
                               "PopupMenu_MediaPricing", "PopupMenu_CostUnit", "PushButton_updateAll",
                               "TextField_PremiumFactor", "TextField_FixedCostValue", "TextField_CostValue",
                               "TextField_FactorP"}),
             QStringList({"TextField_FactorP", "TextField_CostValue", "TextField_FixedCostValue",
                          "TextField_PremiumFactor", "PushButton_updateAll", "PopupMenu_CostUnit",
                          "PopupMenu_MediaPricing", "TextField_MediaFixedCostValue",
                          "TextField_MediaCostValues"}));
    QCOMPARE(
        focusOrder(*m_w, {"PopupMenu_Upload", "PushButton_processTags", "PushButton_Import", "Listbox_tags",
                          "TextField_uCustomCat", "PopupMenu_Ucategory", "PushButton_upload"}),
        QStringList({"PushButton_upload", "PopupMenu_Ucategory", "TextField_uCustomCat", "Listbox_tags",
                     "PushButton_Import", "PushButton_processTags", "PopupMenu_Upload"}));
  }

  // What the pop-ups hold once their Open handlers have run.
  void popupRowsAfterOpen_data() {
    // An empty tag list means that no row carries a valid tag, and a selected index of -1 means
    // that no row is chosen.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("tags");
    QTest::addColumn<int>("selected");
    const QStringList units = {"Square mm", "Square cm", "Square Inch", "Square Meter", "Square Feet"};
    QTest::newRow("PopupMenu_Upload")
        << QStringList({"Automatic", "Manual", "Batch (CSV)"}) << QList<int>() << 0;
    QTest::newRow("PopupMenu_Ucategory") << QStringList() << QList<int>() << -1;
    // The tags are not the row index plus one, because 4 is left out: "Square Meter" is at index 3
    // and has tag 5.
    QTest::newRow("PopupMenu_CostUnit") << units << QList<int>({1, 2, 3, 5, 6}) << -1;
    QTest::newRow("PopupMenu_MediaPricing") << QStringList() << QList<int>() << -1;
  }
  void popupRowsAfterOpen() {
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, tags);
    QFETCH(int, selected);
    auto* menu = qobject_cast<PopupMenu*>(rowWidget());
    QVERIFY(menu);
    QStringList shown;
    QList<int> codes;
    for (int i = 0; i < menu->RowCount(); ++i) {
      shown << menu->RowText(i);
      // Rows without a tag add nothing to codes, so PopupMenu_Upload yields three texts and an
      // empty list.
      if (menu->RowTag(i).isValid()) codes << menu->RowTag(i).toInt();
    }
    QCOMPARE(shown, texts);
    QCOMPARE(codes, tags);
    QCOMPARE(menu->SelectedRowIndex(), selected);
  }

  // No unit selected yet, so Update All stays unavailable; opening the unit
  // pop-up again gives the same five rows.
  void costUnitOpenAgain() {
    QVERIFY(!m_w->PushButton_updateAll->isEnabled());
    // Calls the handler directly on a pop-up that is already filled. A handler that only appended
    // would leave ten rows instead of five.
    m_w->PopupMenu_CostUnit_Open();
    QCOMPARE(m_w->PopupMenu_CostUnit->RowCount(), 5);
    QCOMPARE(m_w->PopupMenu_CostUnit->SelectedRowIndex(), -1);
    QCOMPARE(m_w->TextField_FactorP->text(), QString("1.00"));
  }

  void batchTable() {
    Listbox* list = m_w->Listbox_tags;
    // QCOMPARE leaves the test on a mismatch, so the loops below can rely on eight columns.
    QCOMPARE(list->columnCount(), 8);
    QVERIFY(!list->isHeaderHidden());
    QStringList headings;
    for (int c = 0; c < 8; ++c) headings << list->headerItem()->text(c);
    QCOMPARE(headings, QStringList({"File Name", "Title", "Category", "Artist", "Keywords", "Costs Value",
                                    "Units", "Limited Edition"}));
    // Qt sets this attribute once a widget is given a font of its own, which tells an explicit
    // size from an inherited one.
    QVERIFY(list->testAttribute(Qt::WA_SetFont));  // 9 may also be the default size
    QCOMPARE(list->font().pointSizeF(), 9.0);
    QCOMPARE(list->RowCount(), 0);
    QCOMPARE(list->DefaultRowHeight(), 50);
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(!list->isSortingEnabled());
    QCOMPARE(list->header()->sectionResizeMode(0), QHeaderView::Interactive);
    // The columns share the width.
    for (int c = 1; c < 8; ++c) QCOMPARE(list->columnWidth(c), list->columnWidth(0));
    // Checks only that the three handlers are set, not what they do.
    QVERIFY(list->CellBackgroundPaint && list->CellTextPaint && list->CellClick);

    // A row of an import stands 50 high.
    list->AddRow({"a.jpg", "Title", "Cat", "Artist", "k", "10", "5", ""});
    // Measures the row as the view lays it out, whereas DefaultRowHeight() above only reports the
    // setting.
    QCOMPARE(list->visualItemRect(list->topLevelItem(0)).height(), 50);
    // Leaves the table empty again, as the test found it.
    list->RemoveAllRows();
  }

  // Growing the window stretches the batch table and the pricing frame and
  // moves the batch buttons down; everything else keeps its place.
  void resizing() { checkResizing(*m_w, rows()); }
};

// A class with Q_OBJECT declared in a source file needs its generated moc code included after the
// declaration, so the line below has to stay.
TESSIVO_TEST_MAIN(TestLayoutStep5, QApplication)
#include "tst_layout_step5.moc"
// clang-format on
