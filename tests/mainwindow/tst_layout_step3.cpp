/*
 * Checks one batch of the main window's controls against a hand-written table of geometry, state
 * and text, then against smaller tables for bindings, looks, field behaviour and keys. Qt Test
 * calls a slot once per row of its _data companion, and the row's tag is the control's name, which
 * is how the slot finds its widget. The slots work on the single W_Main instance, so what one of
 * them changes is still there for the next. They run in the order of declaration, and the checks
 * of the opened state have to come before the slot that enables the order button and the edge
 * field.
 */
#include <QApplication>
#include <QtTest>

#include "mainwindow/W_Main.h"
#include "support/LayoutTableCheck.h"
#include "support/TestEnv.h"

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

// The third building step: the rest of the Wall Art art group, the print
// group, the publisher pop-up of the Selection page and the Preferences
// page's backdrop with its login group.

using namespace layoutcheck;

namespace {

// The step's controls as the built and opened window shows them; grown:
// with the window 100 wider and 50 taller. The art group grows wider and
// moves down, its children with it; the print group moves right and down as
// one block; the publisher filter and the login group keep their place.
const Rows& rows() {
  // Parent names that many rows repeat. The rectangles are in window coordinates, not relative to
  // the parent: Label_UserName at 10, 79 lies only 2 to the right of and 7 below the corner of its
  // parent at 8, 72. An empty second rectangle stands for a control that keeps its place when the
  // window grows. Of the three flags the first is visible and the second enabled, and the third is
  // true for the controls that take input.
  const char *art = "RoundRectangle_Art", *media = "RoundRectanglePVXMedia", *login = "RoundRectangle_TessivoPrefs";
  // An invalid QVariant marks a row without a value of its own. Pop-ups give the selected row
  // instead: -1 while nothing is selected, 0 for the edge pop-up, which opens on "None", the first
  // of its four texts.
  const QVariant none;
  // clang-format off
  static const Rows r = {
      {"Label_Q",                     "Label",          art,               1, {313, 675, 54, 20},   {313, 725, 54, 20},   true,  true,  false, "Quality",                 none},
      {"PushButton_SaveRoom",         "PushButton",     art,               1, {310, 743, 131, 20},  {310, 793, 131, 20},  true,  true,  true,  "Save As",                 none},
      {"Label_pricedebug",            "Label",          art,               1, {447, 743, 213, 20},  {447, 793, 213, 20},  true,  true,  false, "-",                       none},
      {"Label_Pricing",               "Label",          art,               1, {305, 708, 62, 20},   {305, 758, 62, 20},   true,  true,  false, "Price",                   none},
      // Hidden in the design; the page control's opening (PrepWallArt) shows it.
      {"RoundRectanglePVXMedia",      "RoundRectangle", "Rectangle_W",     1, {676, 637, 348, 130}, {776, 687, 348, 130}, true,  true,  false, "",                        none},
      {"Canvas_bordercolor",          "Canvas",         media,             1, {977, 672, 27, 20},   {1077, 722, 27, 20},  false, true,  false, "",                        none},
      {"Label_OutputMedia",           "Label",          media,             1, {683, 645, 63, 20},   {783, 695, 63, 20},   true,  true,  false, "Paper",                   none},
      {"PopupMenu_PVXmedia",          "PopupMenu",      media,             1, {753, 644, 205, 20},  {853, 694, 205, 20},  true,  true,  true,  "",                        QVariant(-1)},
      {"Label_PrintQueue",            "Label",          media,             1, {681, 728, 64, 20},   {781, 778, 64, 20},   true,  true,  false, "Printer",                 none},
      {"Label_IccProfile",            "Label",          media,             1, {681, 744, 63, 20},   {781, 794, 63, 20},   true,  true,  false, "Profile",                 none},
      {"Label_PVXqueue",              "Label",          media,             1, {752, 728, 261, 20},  {852, 778, 261, 20},  true,  true,  false, "-",                       none},
      {"LabelPVXprofile",             "Label",          media,             1, {752, 744, 259, 20},  {852, 794, 259, 20},  true,  true,  false, "-",                       none},
      {"PushButton_PVXorder",         "PushButton",     media,             1, {752, 695, 205, 20},  {852, 745, 205, 20},  true,  false, true,  "Place PVX order",         none},
      {"Label_edge",                  "Label",          media,             1, {681, 669, 65, 20},   {781, 719, 65, 20},   true,  true,  false, "Edge",                    none},
      {"PopupMenu_PVXedge",           "PopupMenu",      media,             1, {753, 670, 80, 20},   {853, 720, 80, 20},   true,  true,  true,  "None|Mirror|White|Color", QVariant(0)},
      {"TextField_PVXedge",           "TextField",      media,             1, {838, 670, 42, 22},   {938, 720, 42, 22},   true,  false, true,  "",                        none},
      {"Label_edgeUnit",              "Label",          media,             1, {884, 670, 31, 20},   {984, 720, 31, 20},   true,  true,  false, "cm",                      none},
      {"Label_borderColor",           "Label",          media,             1, {905, 671, 64, 20},   {1005, 721, 64, 20},  false, true,  false, "Color",                   none},
      {"CheckBox_Proof",              "CheckBox",       media,             1, {677, 695, 17, 19},   {777, 745, 17, 19},   true,  true,  true,  "",                        QVariant(0)},
      {"Label_PROOF",                 "Label",          media,             1, {695, 694, 58, 20},   {795, 744, 58, 20},   true,  true,  false, "Proof",                   none},
      {"Label_WhyNot",                "Label",          media,             1, {752, 713, 204, 20},  {852, 763, 204, 20},  true,  true,  false, "",                        none},
      {"PopupMenu_Publishers",        "PopupMenu",      "TabPanel1_page0", 0, {119, 73, 164, 20},   {},                   true,  true,  true,  "",                        QVariant(-1)},
      {"Rectangle_P",                 "Rectangle",      "TabPanel1_page2", 2, {0, 30, 1023, 738},   {0, 30, 1123, 788},   true,  true,  false, "",                        none},
      {"RoundRectangle_TessivoPrefs", "RoundRectangle", "Rectangle_P",     2, {8, 72, 345, 153},    {},                   true,  true,  false, "",                        none},
      {"TextField_username",          "TextField",      login,             2, {89, 79, 239, 22},    {},                   true,  true,  true,  "",                        none},
      {"TextField_password",          "TextField",      login,             2, {89, 104, 131, 22},   {},                   true,  true,  true,  "",                        none},
      {"Label_UserName",              "Label",          login,             2, {10, 79, 75, 20},     {},                   true,  true,  false, "User name",               none},
      {"Label_Password",              "Label",          login,             2, {10, 104, 77, 20},    {},                   true,  true,  false, "Password",                none},
      {"PushButton_PVXlogin",         "PushButton",     login,             2, {221, 104, 109, 20},  {},                   true,  true,  true,  "Log in",                  none},
      {"ProgressWheel_login",         "ProgressWheel",  login,             2, {265, 128, 22, 25},   {},                   false, true,  false, "",                        none},
  };
  // clang-format on
  return r;
}

}  // namespace

// The window outlives the single tests, so a slot that resizes it or fills a field puts that back
// before it ends. The exception is escapeAndReturnPressNoButton, which leaves the order button and
// the edge field enabled. A new test that relies on their opened, disabled state belongs above it.
class TestLayoutStep3 : public QObject {
  Q_OBJECT

  testenv::DialogScope m_dialogs;

 private slots:
  // Qt Test runs this once, before any other slot, so the window is already shown at its design
  // size when the first row is compared.
  void initTestCase() { showAtDesignSize(W_Main::instance()); }

  // The same table feeds the resize test further down, so changing a rectangle here affects both.
  void controlsAsDesigned_data() { addRows(rows()); }

  void controlsAsDesigned() { checkDesignedRow(); }

  // The order of the table's rows is itself under test: sorting them, or putting a new control in
  // the wrong place, fails here even if its geometry is right.
  void buildingOrder() {
    // The thirty follow one another in the registry's building order.
    checkConsecutive(W_Main::instance(), namesOf(rows()));
  }

  // Signals are named by their normalized Qt signature, with argument types but no argument names.
  // The rows with false count as much as the others: they fail as soon as somebody connects a
  // handler to that control.
  void handlersBound_data() {
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<bool>("connected");
    QTest::newRow("PushButton_SaveRoom") << QByteArray("clicked(bool)") << true;
    QTest::newRow("PushButton_PVXorder") << QByteArray("clicked(bool)") << true;
    QTest::newRow("PushButton_PVXlogin") << QByteArray("clicked(bool)") << true;
    QTest::newRow("PopupMenu_PVXmedia") << QByteArray("Change()") << true;
    QTest::newRow("PopupMenu_PVXedge") << QByteArray("Change()") << true;
    QTest::newRow("PopupMenu_Publishers") << QByteArray("Change()") << true;
    QTest::newRow("TextField_PVXedge") << QByteArray("textChanged(QString)") << true;
    QTest::newRow("Canvas_bordercolor") << QByteArray("Paint(QPainter&)") << true;
    // The proof switch and the credential fields bind nothing.
    QTest::newRow("CheckBox_Proof") << QByteArray("Action()") << false;
    QTest::newRow("TextField_username") << QByteArray("textChanged(QString)") << false;
    QTest::newRow("TextField_password") << QByteArray("textChanged(QString)") << false;
  }

  void handlersBound() {
    QFETCH(QByteArray, signal);
    QFETCH(bool, connected);
    W_Main& w = W_Main::instance();
    QWidget* c = rowWidget();
    checkBoundToWindow(w, c, signal, connected);
    // The canvas takes its mouse press through the member MouseDown and not through a signal, so
    // the table can't cover it. Tested as a bool, the member tells whether a handler has been set.
    // Only the Canvas_bordercolor row gets here with a matching pointer.
    if (c == w.Canvas_bordercolor) QVERIFY(bool(w.Canvas_bordercolor->MouseDown));
  }

  void fontsColoursAlignment_data() {
    QTest::addColumn<double>("pointSize");  // 0: the default size, left unset
    QTest::addColumn<QVariant>("textColor");
    QTest::addColumn<QVariant>("alignment");
    // Colours are written 0xRRGGBB, and QColor takes such a number as opaque. The invalid none
    // makes the test skip that property, as for the two pop-ups, which have neither a label's text
    // colour nor its alignment to compare.
    const QVariant white = QColor(0xFFFFFF), light = QColor(0xF1EDED), red = QColor(0xFF3518), none;
    // Kept as int so that they fit a QVariant and compare directly with the masked flags in the
    // test.
    const QVariant left = int(Qt::AlignLeft), centre = int(Qt::AlignHCenter), right = int(Qt::AlignRight);
    QTest::newRow("Label_Q") << 0.0 << white << right;
    QTest::newRow("Label_pricedebug") << 9.0 << light << left;
    QTest::newRow("Label_Pricing") << 0.0 << light << right;
    QTest::newRow("Label_OutputMedia") << 0.0 << white << right;
    QTest::newRow("PopupMenu_PVXmedia") << 10.0 << none << none;
    QTest::newRow("Label_PrintQueue") << 0.0 << white << right;
    QTest::newRow("Label_IccProfile") << 0.0 << white << right;
    QTest::newRow("Label_PVXqueue") << 10.0 << white << left;
    QTest::newRow("LabelPVXprofile") << 9.0 << white << left;
    QTest::newRow("Label_edge") << 0.0 << white << right;
    QTest::newRow("Label_edgeUnit") << 0.0 << white << left;
    QTest::newRow("Label_borderColor") << 0.0 << white << right;
    QTest::newRow("Label_PROOF") << 0.0 << white << left;
    QTest::newRow("Label_WhyNot") << 10.0 << red << centre;
    QTest::newRow("PopupMenu_Publishers") << 0.0 << none << none;
    QTest::newRow("Label_UserName") << 0.0 << white << right;
    QTest::newRow("Label_Password") << 0.0 << white << right;
  }

  // Compares only what the row states: an invalid colour or alignment is passed over. A row that
  // states an alignment must belong to a label, since the cast is verified before the pointer is
  // used.
  void fontsColoursAlignment() {
    QFETCH(double, pointSize);
    QFETCH(QVariant, textColor);
    QFETCH(QVariant, alignment);
    QWidget* c = rowWidget();
    checkPointSize(c, pointSize);
    // A failed check inside a helper returns from the helper alone, so the test has to ask for the
    // failure and stop by itself.
    if (QTest::currentTestFailed()) return;
    if (textColor.isValid()) QCOMPARE(c->palette().color(QPalette::WindowText), textColor.value<QColor>());
    if (alignment.isValid()) {
      auto* l = qobject_cast<QLabel*>(c);
      QVERIFY(l);
      // The mask drops the vertical bits, which the table doesn't state. A label set to right and
      // vertically centred holds 0x82; masked with 0x1F it leaves 0x02, which is Qt::AlignRight.
      QCOMPARE(int(l->alignment() & Qt::AlignHorizontal_Mask), alignment.toInt());
      QVERIFY(!l->wordWrap());
      QCOMPARE(l->textInteractionFlags() & Qt::TextSelectableByMouse, Qt::TextInteractionFlags());
    }
  }

  // The edge field is expected disabled, in line with its second flag in the table above. This
  // holds only until escapeAndReturnPressNoButton has enabled it.
  void fieldsAfterOpen_data() {
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("TextField_PVXedge") << false << "size" << false;
    QTest::newRow("TextField_username") << false << "" << true;
    QTest::newRow("TextField_password") << true << "" << true;
  }

  void fieldsAfterOpen() {
    QFETCH(bool, masked);
    QFETCH(QString, hint);
    QFETCH(bool, enabled);
    // The cast gives null for a widget of another class, and the check after it ends the test
    // before the pointer is used.
    auto* f = qobject_cast<TextField*>(rowWidget());
    QVERIFY(f);
    checkDarkField(f);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(f->isEnabled(), enabled);
    QCOMPARE(f->placeholderText(), hint);
    QCOMPARE(f->maxLength(), 32767);  // no limit of its own
    QVERIFY(!f->isReadOnly());
    QCOMPARE(f->echoMode() == QLineEdit::Password, masked);

    // The text is what was typed; only the display is masked.
    const QString secret = QStringLiteral("s3cr3t;\"'<b>");
    // The sample holds a quote, an apostrophe, a semicolon and markup, so a field that filtered or
    // escaped its input would return something else. setText also works on the disabled edge
    // field, where typed keys would not arrive.
    f->setText(secret);
    QCOMPARE(f->text(), secret);
    // One line covers both kinds of field. In the plain ones display and text are equal; in the
    // password field the display has twelve mask characters for the twelve typed, so the
    // comparison is false, as masked requires.
    QCOMPARE(f->displayText() == secret, !masked);
    // Catches a display that is only partly masked: it would differ from the whole text and pass
    // the line above, yet still show the readable beginning.
    QCOMPARE(f->displayText().contains(QLatin1String("s3cr3t")), !masked);
    // The field belongs to the shared window, and the later Tab and key tests should find it
    // empty.
    f->clear();
  }

  void resizeMovesAnchoredControls_data() { addRows(rows()); }

  // Grows the window by 100 by 50 and shrinks it again. PushButton_PVXorder, for example, goes
  // from 752, 695 to 852, 745 and must return to exactly 752, 695, so an anchor that gathers an
  // offset with each resize is found as well.
  void resizeMovesAnchoredControls() {
    QFETCH(Row, row);
    W_Main& w = W_Main::instance();
    QWidget* c = rowWidget();
    // Taken from the window's own design record and copied before the first resize, so the way
    // back is measured against the design and not against the table.
    const QRect design = w.DesignOf(c->objectName())->rect;
    setCentralSize(w, QSize(1124, 818));
    QCOMPARE(windowRect(c), grownRect(row));
    // Besides being the second half of the check, this restores the size that the next row starts
    // from.
    setCentralSize(w, QSize(1024, 768));
    QCOMPARE(windowRect(c), design);
  }

  // Walks the login group by keyboard: user name, password, login button. The page has to be shown
  // and the window active first, because a hidden widget can't take the focus and an inactive
  // window reports none.
  void tabMovesFromUserNameToPassword() {
    W_Main& w = W_Main::instance();
    showPage(w, 2);
    QVERIFY(activate(w));
    w.TextField_username->setFocus(Qt::TabFocusReason);
    // The focus may arrive only after pending events are handled, so this waits for it instead of
    // comparing once.
    QTRY_COMPARE(QApplication::focusWidget(), w.TextField_username);
    // The key goes to the window and not to a widget, so it takes the way of a real key press to
    // whatever holds the focus.
    QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.TextField_password);
    QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.PushButton_PVXlogin);
    // A field that accepted Tab as input would hold the character; both must have passed it on as
    // a focus move.
    QVERIFY(!w.TextField_username->text().contains(QLatin1Char('\t')));
    QVERIFY(!w.TextField_password->text().contains(QLatin1Char('\t')));
  }

  // The page must be the one the control has in the table above, or the control stays hidden and
  // can't be focused.
  void escapeAndReturnPressNoButton_data() {
    QTest::addColumn<int>("page");
    QTest::newRow("PushButton_PVXorder") << 1;
    QTest::newRow("CheckBox_Proof") << 1;
    QTest::newRow("TextField_PVXedge") << 1;
    QTest::newRow("PopupMenu_PVXedge") << 1;
    QTest::newRow("PushButton_SaveRoom") << 1;
    QTest::newRow("PopupMenu_Publishers") << 0;
    QTest::newRow("TextField_username") << 2;
    QTest::newRow("TextField_password") << 2;
    QTest::newRow("PushButton_PVXlogin") << 2;
  }

  void escapeAndReturnPressNoButton() {
    QFETCH(int, page);
    W_Main& w = W_Main::instance();
    QWidget* target = rowWidget();
    showPage(w, page);
    // The order button as it is once a print is valid.
    w.RoundRectanglePVXMedia->show();
    // Enabled on purpose: a disabled button could not be pressed anyway, and the test would show
    // nothing. It also has to take the focus in its own row.
    w.PushButton_PVXorder->setEnabled(true);
    // Disabled when the window opens, yet a target in its own row, and a disabled widget refuses
    // the focus.
    w.TextField_PVXedge->setEnabled(true);
    QVERIFY(activate(w));
    QVERIFY(focusOn(target));

    // The keys reached the focused control, and no button took them.
    checkKeysPressNoButton(w, target);
    if (QTest::currentTestFailed()) return;
    // The box must still be off after the keys, also in its own row, where it had the focus
    // itself.
    QCOMPARE(w.CheckBox_Proof->Value(), false);
  }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after the class, hence the
// .moc line that follows.
TESSIVO_TEST_MAIN(TestLayoutStep3, QApplication)
#include "tst_layout_step3.moc"
// clang-format on
