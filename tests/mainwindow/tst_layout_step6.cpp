/*
 * Compares thirty controls of the main window with a hand-written table, then drives them with
 * typing, tabbing, key presses and a reopened unit pop-up. The table supplies the design, creation
 * order and resize checks, and it also tells the tab walk which controls belong to this step. The
 * tests share the single W_Main instance, so those that alter a text or enable a button undo it
 * afterwards. Looks after opening, signal connections and tab stops are listed apart from the
 * table, next to the tests that use them.
 */
#include <QApplication>
#include <QtTest>

#include "mainwindow/W_Main.h"
#include "support/LayoutTableCheck.h"
#include "support/TestEnv.h"

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

// The sixth building step: the media pricing form and the publisher's rates
// and identity inside the pricing group, the group's caption, and the frame
// of the System group with its first button.

using namespace layoutcheck;

namespace {

// Holds the pop-up's rows in order, joined by a bar so that they fit the single text cell of the
// table; unitRowsFromOpen() splits them again. Comparison is case-sensitive, so the small f in
// "Square feet" counts.
const QString kUnitRows = "Square mm|Square cm|Square Inch|Square Meter|Square feet";

// The design of every control of the step, shared by the design and resize checks.
const Rows& rows() {
  // Names the parent for the controls inside the pricing frame. The table is static: these locals
  // are used when it is built on the first call, and later calls return the same object.
  const char* g = "PSPsection";
  // These fill the last column: clear is an unticked check box, noRow a pop-up with nothing
  // selected, and the invalid QVariant stands for controls that have neither state.
  const QVariant none, clear = 0, noRow = -1;
  // clang-format off
  static const Rows r = {
      {"Label_MediaFactor",          "Label",          g,                  2, {670, 182, 136, 20}, {}, true,  true,  false, "Media Factor",           none},
      {"TextField_MediaFactor",      "TextField",      g,                  2, {810, 182, 94, 22},  {}, true,  true,  true,  "",                       none},
      {"PopupMenu_MediaCostUnit",    "PopupMenu",      g,                  2, {866, 135, 130, 20}, {}, true,  true,  true,  kUnitRows,                noRow},
      {"Label_PremiumMedia",         "Label",          g,                  2, {706, 206, 100, 20}, {}, true,  true,  false, "Premium",                none},
      {"CheckBox_isPremium",         "CheckBox",       g,                  2, {810, 206, 20, 20},  {}, true,  true,  true,  "",                       clear},
      {"Label_paperMediaType",       "Label",          g,                  2, {683, 86, 123, 20},  {}, true,  true,  false, "Paper Media Type",       none},
      {"Label_IDname",               "Label",          g,                  2, {683, 110, 123, 20}, {}, true,  true,  false, "Media ID",               none},
      {"TextField_MediaID",          "TextField",      g,                  2, {810, 110, 186, 22}, {}, true,  true,  true,  "",                       none},
      {"PushButton_updateMedia",     "PushButton",     g,                  2, {810, 257, 186, 20}, {}, true,  false, true,  "Update Media",           none},
      {"PushButton_AddNewMedia",     "PushButton",     g,                  2, {810, 282, 186, 20}, {}, true,  false, true,  "Add New",                none},
      {"PushButton_RemoveMedia",     "PushButton",     g,                  2, {810, 307, 186, 20}, {}, true,  false, true,  "Remove",                 none},
      {"Label_Available",            "Label",          g,                  2, {705, 230, 100, 20}, {}, true,  true,  false, "Available",              none},
      {"CheckBox_isAvailable",       "CheckBox",       g,                  2, {811, 230, 20, 20},  {}, true,  true,  true,  "",                       clear},
      {"TextField_GBP",              "TextField",      g,                  2, {534, 192, 49, 22},  {}, true,  true,  true,  "0.86",                   none},
      {"TextField_EUR",              "TextField",      g,                  2, {534, 215, 49, 22},  {}, true,  true,  true,  "1.00",                   none},
      {"TextField_USD",              "TextField",      g,                  2, {534, 238, 49, 22},  {}, true,  true,  true,  "1.11",                   none},
      {"Label_exchGBP",              "Label",          g,                  2, {373, 193, 157, 20}, {}, true,  true,  false, "Exch. Rate GBP",         none},
      {"Label_exchEUR",              "Label",          g,                  2, {373, 216, 157, 20}, {}, true,  true,  false, "Exch. Rate EUR",         none},
      {"Label_ExchUSD",              "Label",          g,                  2, {373, 240, 157, 20}, {}, true,  true,  false, "Exch. Rate USD",         none},
      {"Label_publisherNamelabel",   "Label",          g,                  2, {421, 87, 108, 20},  {}, true,  true,  false, "Publisher Name",         none},
      {"Label_currentPublisherName", "Label",          g,                  2, {536, 88, 105, 20},  {}, true,  true,  false, "-",                      none},
      {"Label_Curr",                 "Label",          g,                  2, {365, 173, 165, 20}, {}, true,  true,  false, "Currency",               none},
      {"Label_currency",             "Label",          g,                  2, {534, 173, 49, 20},  {}, true,  true,  false, "-",                      none},
      {"Label_CurrentPublisherID",   "Label",          g,                  2, {537, 112, 69, 20},  {}, true,  true,  false, "-",                      none},
      {"Label_ID2",                  "Label",          g,                  2, {508, 111, 24, 20},  {}, true,  true,  false, "ID:",                    none},
      {"Label_upDate",               "Label",          g,                  2, {569, 173, 137, 20}, {}, true,  true,  false, "Last update 2019-10-25", none},
      {"CheckBox_JobImmediately",    "CheckBox",       g,                  2, {511, 142, 157, 20}, {}, false, true,  true,  "Print Immediately",      clear},
      {"Label_PrintServiceSection",  "Label",          "Rectangle_P",      2, {365, 50, 640, 20},  {}, true,  true,  false, "Print Service Provider", none},
      {"Rectangle_System",           "RoundRectangle", "Rectangle_P",      2, {7, 248, 346, 208},  {}, true,  true,  false, "",                       none},
      {"PushButton_showPVXfolder",   "PushButton",     "Rectangle_System", 2, {91, 280, 88, 20},   {}, true,  true,  true,  "Open",                   none},
  };
  // clang-format on
  return r;
}

}  // namespace

// The dialog scope is a plain member, so it exists from the construction of the test object and is
// in place before initTestCase() asks for the window.
class TestLayoutStep6 : public QObject {
  Q_OBJECT

  testenv::DialogScope m_dialogs;

 private slots:
  // Has to come before the table checks, whose rectangles are given for the design size.
  void initTestCase() { showAtDesignSize(W_Main::instance()); }

  void controlsAsDesigned_data() { addRows(rows()); }

  // Takes no arguments: the expected values come from the current data row and the control from
  // its tag, so the table is the only place to edit when the design changes.
  void controlsAsDesigned() { checkDesignedRow(); }

  // The list starts with this step's own first control, so the test fixes the order among these
  // controls but not what precedes them.
  void buildingOrder() {
    // The thirty follow one another in the registry's building order.
    checkConsecutive(W_Main::instance(), namesOf(rows()));
  }

  void handlersBound_data() {
    // Signals are written in Qt's normalized form, with parameter types only and no names or
    // spaces, as the meta-object lists them.
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<bool>("connected");
    QTest::newRow("PushButton_updateMedia") << QByteArray("clicked(bool)") << true;
    QTest::newRow("PushButton_AddNewMedia") << QByteArray("clicked(bool)") << true;
    QTest::newRow("PushButton_RemoveMedia") << QByteArray("clicked(bool)") << true;
    QTest::newRow("PushButton_showPVXfolder") << QByteArray("clicked(bool)") << true;
    // The unit pop-up only gets its rows; the check boxes and fields bind nothing.
    QTest::newRow("PopupMenu_MediaCostUnit") << QByteArray("Change()") << false;
    QTest::newRow("CheckBox_isPremium") << QByteArray("Action()") << false;
    QTest::newRow("CheckBox_isAvailable") << QByteArray("Action()") << false;
    QTest::newRow("CheckBox_JobImmediately") << QByteArray("Action()") << false;
    QTest::newRow("TextField_MediaFactor") << QByteArray("textChanged(QString)") << false;
    QTest::newRow("TextField_GBP") << QByteArray("textChanged(QString)") << false;
  }

  void handlersBound() {
    QFETCH(QByteArray, signal);
    // False is a real expectation and not a skipped row: a handler newly bound to one of those
    // controls makes its row fail.
    QFETCH(bool, connected);
    W_Main& w = W_Main::instance();
    QWidget* c = rowWidget();
    checkBoundToWindow(w, c, signal, connected);
  }

  void fontsColoursAlignment_data() {
    QTest::addColumn<double>("pointSize");  // 0: the default size, left unset
    QTest::addColumn<QColor>("textColor");
    QTest::addColumn<int>("alignment");
    const QColor white(0xFFFFFF), light(0xF1EDED), blue(0x4682FA);
    const int left = int(Qt::AlignLeft), right = int(Qt::AlignRight);
    QTest::newRow("Label_MediaFactor") << 0.0 << light << right;
    QTest::newRow("Label_PremiumMedia") << 0.0 << light << right;
    QTest::newRow("Label_paperMediaType") << 0.0 << light << right;
    QTest::newRow("Label_IDname") << 0.0 << light << right;
    QTest::newRow("Label_Available") << 0.0 << light << right;
    // White here, while the EUR and USD captions below use the lighter grey, so the three rows
    // cannot share one expectation.
    QTest::newRow("Label_exchGBP") << 0.0 << white << right;
    QTest::newRow("Label_exchEUR") << 0.0 << light << right;
    QTest::newRow("Label_ExchUSD") << 0.0 << light << right;
    QTest::newRow("Label_publisherNamelabel") << 0.0 << light << right;
    QTest::newRow("Label_currentPublisherName") << 10.0 << white << left;
    QTest::newRow("Label_Curr") << 0.0 << white << right;
    QTest::newRow("Label_currency") << 0.0 << white << left;
    QTest::newRow("Label_CurrentPublisherID") << 10.0 << white << left;
    QTest::newRow("Label_ID2") << 0.0 << white << right;
    QTest::newRow("Label_upDate") << 9.0 << light << left;
    QTest::newRow("Label_PrintServiceSection") << 0.0 << blue << left;
  }

  void fontsColoursAlignment() {
    QFETCH(double, pointSize);
    QFETCH(QColor, textColor);
    QFETCH(int, alignment);
    auto* l = qobject_cast<QLabel*>(rowWidget());
    QVERIFY(l);
    checkPointSize(l, pointSize);
    // A failed QCOMPARE inside a helper returns from the helper only. Without this test the method
    // would carry on after the failure.
    if (QTest::currentTestFailed()) return;
    QCOMPARE(l->palette().color(QPalette::WindowText), textColor);
    QCOMPARE(int(l->alignment() & Qt::AlignHorizontal_Mask), alignment);
    QVERIFY(!l->wordWrap());
    // Masking leaves just the mouse selection flag, and comparing with an empty set requires it to
    // be off.
    QCOMPARE(l->textInteractionFlags() & Qt::TextSelectableByMouse, Qt::TextInteractionFlags());
    // The shown size holds when the text changes later.
    const QString before = l->text();
    // Uses markup and an ampersand because text() must give the string back unchanged, with
    // neither tags nor the ampersand stripped.
    l->setText(QStringLiteral("<b>Acme & Sons</b>"));
    QCOMPARE(l->text(), QStringLiteral("<b>Acme & Sons</b>"));
    // With a size of 0 the label has no size of its own to keep, so there is nothing to compare.
    if (pointSize > 0) QCOMPARE(l->font().pointSizeF(), pointSize);
    // The window outlives this row, so the original caption goes back for the later tests.
    l->setText(before);
  }

  void fieldsAfterOpen_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("alignment");
    const int left = int(Qt::AlignLeft), right = int(Qt::AlignRight);
    // The only editable field of the five. The others take their text from code, and typing must
    // leave them as they are.
    QTest::newRow("TextField_MediaFactor") << false << left;
    QTest::newRow("TextField_MediaID") << true << left;
    QTest::newRow("TextField_GBP") << true << right;
    QTest::newRow("TextField_EUR") << true << right;
    QTest::newRow("TextField_USD") << true << right;
  }

  void fieldsAfterOpen() {
    QFETCH(bool, readOnly);
    QFETCH(int, alignment);
    W_Main& w = W_Main::instance();
    auto* f = qobject_cast<TextField*>(rowWidget());
    QVERIFY(f);
    // The dark style replaces the white design colours, whatever the state.
    checkDarkField(f);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(f->isReadOnly(), readOnly);
    QCOMPARE(int(f->alignment() & Qt::AlignHorizontal_Mask), alignment);
    QCOMPARE(f->placeholderText(), QString());
    // This is QLineEdit's built-in default, so any limit set on the field would show up here.
    QCOMPARE(f->maxLength(), 32767);  // no limit of its own
    QCOMPARE(f->echoMode(), QLineEdit::Normal);

    // Typing changes an editable field only.
    showPage(w, 2);
    // Keyboard focus and key events depend on an active window, so the typing below makes sense
    // only after this succeeds.
    QVERIFY(activate(w));
    const QString before = f->text();
    f->setFocus(Qt::TabFocusReason);
    // Focus may arrive only after events have been processed, so the comparison is retried instead
    // of made once.
    QTRY_COMPARE(QApplication::focusWidget(), f);
    // Focus gained by Tab selects the whole text of a line edit. Placing the cursor at the end
    // clears that selection, so the digit is appended instead of replacing the text.
    f->setCursorPosition(int(before.size()));
    // The key goes to the window and not to the field, so it travels through Qt's own focus
    // handling as a real key press does.
    QTest::keyClick(w.windowHandle(), '7');
    // The empty TextField_MediaFactor becomes "7", while the read-only TextField_GBP keeps the
    // text it had.
    QCOMPARE(f->text(), readOnly ? before : before + QStringLiteral("7"));
    f->setText(before);
  }

  void unitRowsFromOpen() {
    W_Main& w = W_Main::instance();
    PopupMenu* units = w.PopupMenu_MediaCostUnit;
    // A later choice or a second opening leaves exactly the five fixed rows, none chosen.
    units->SetSelectedRowIndex(2);
    // Makes a sixth row, so the count of five below proves that the handler clears the list before
    // filling it.
    units->AddRow(QStringLiteral("stray"), 99);
    w.PopupMenu_MediaCostUnit_Open();
    QCOMPARE(units->RowCount(), 5);
    // Value 4 is skipped, so a tag cannot be worked out from its row index: index 3 has tag 5.
    const QList<int> codes = {1, 2, 3, 5, 6};
    const QStringList texts = kUnitRows.split('|');
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(units->RowText(i), texts[i]);
      QCOMPARE(units->RowTag(i).toInt(), codes[i]);
    }
    QCOMPARE(units->SelectedRowIndex(), -1);
    // With no row chosen the tag is an invalid QVariant, not 0, so it cannot be mistaken for a
    // unit code.
    QCOMPARE(units->SelectedRowTag(), QVariant());
  }

  // Relies on the three media buttons being disabled, as the design has them; a test that enables
  // them must switch them off again or they would appear among the stops. Read-only fields still
  // count as stops.
  void tabOrderWithinTheGroups() {
    W_Main& w = W_Main::instance();
    showPage(w, 2);
    QVERIFY(activate(w));
    const QList<QWidget*> walked = tabWalk(w, w.TextField_MediaFactor);
    QCOMPARE(walked.first(), static_cast<QWidget*>(w.TextField_MediaFactor));
    // This step's stops, in the order their tab indexes give; disabled and
    // hidden controls are skipped, labels and frames take no focus.
    const QStringList expected = {
        "TextField_MediaFactor", "PopupMenu_MediaCostUnit", "CheckBox_isPremium",
        "TextField_MediaID",     "CheckBox_isAvailable",    "TextField_GBP",
        "TextField_EUR",         "TextField_USD",           "PushButton_showPVXfolder"};
    QStringList mine;
    // The walk may also pass controls of other steps. Keeping only this table's names preserves
    // the relative order, so stops added elsewhere do not disturb the result.
    for (QWidget* f : walked) {
      QVERIFY(f);
      if (namesOf(rows()).contains(f->objectName())) mine << f->objectName();
    }
    QCOMPARE(mine, expected);
  }

  void escapeAndReturnPressNoButton_data() {
    // Qt Test wants at least one column before rows can be added. The value is not read; the tag
    // alone selects the control.
    QTest::addColumn<int>("unused");
    for (const char* name :
         {"PushButton_showPVXfolder", "PushButton_updateMedia", "TextField_MediaFactor", "TextField_MediaID",
          "TextField_GBP", "CheckBox_isPremium", "PopupMenu_MediaCostUnit"})
      QTest::newRow(name) << 0;
  }

  void escapeAndReturnPressNoButton() {
    W_Main& w = W_Main::instance();
    QWidget* target = rowWidget();
    showPage(w, 2);
    // Every button of the form live, as no single choice leaves them.
    w.PushButton_updateMedia->setEnabled(true);
    w.PushButton_AddNewMedia->setEnabled(true);
    w.PushButton_RemoveMedia->setEnabled(true);
    QVERIFY(activate(w));
    // Each row repeats the key presses from a different focused control, because a button, a line
    // edit, a check box and a pop-up each handle keys in their own way.
    QVERIFY(focusOn(target));

    // The keys reached the focused control, and no button took them.
    checkKeysPressNoButton(w, target);
    // The buttons are disabled before the failure test below, so that a failed key check does not
    // leave them enabled for the next row.
    w.PushButton_updateMedia->setEnabled(false);
    w.PushButton_AddNewMedia->setEnabled(false);
    w.PushButton_RemoveMedia->setEnabled(false);
    if (QTest::currentTestFailed()) return;
    // Also covers the row where the check box itself has the focus: the keys must not tick it.
    QCOMPARE(w.CheckBox_isPremium->Value(), false);
  }

  void resizeKeepsEveryControlInPlace_data() { addRows(rows()); }

  void resizeKeepsEveryControlInPlace() {
    // Every control is held by its left and top edges inside a group that
    // keeps its left and top: growing the window moves and stretches none.
    QFETCH(Row, row);
    // Passes the design rectangle as the expected place after growing, so Rectangle_System must
    // still be at 7, 248 and measure 346 by 208.
    checkInPlaceWhenGrown(W_Main::instance(), rowWidget(), row.rect);
  }
};

// Widgets need a QApplication rather than a plain QCoreApplication, hence the second argument.
TESSIVO_TEST_MAIN(TestLayoutStep6, QApplication)
#include "tst_layout_step6.moc"
// clang-format on
