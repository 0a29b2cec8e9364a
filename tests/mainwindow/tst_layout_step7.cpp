/*
 * Checks one batch of the main window's controls against a hand-written design: where each sits,
 * how it looks, which of its signals reach the window, and how it answers keys, Tab and resizing.
 * The expected values stand in tables, and Qt Test runs each check once per row; the row's tag is
 * the control's name, by which the shared layoutcheck helpers or the window's registry find it.
 * All tests work on the single window from W_Main::instance(), shown by initTestCase(). They
 * therefore share its state, and tests that change text, rows or visibility restore them at their
 * end, a step that is skipped when an earlier check fails and returns.
 */
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include "mainwindow/W_Main.h"
#include "support/LayoutTableCheck.h"
#include "support/TestEnv.h"

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

// The seventh building step: the rest of the System group of the Preferences
// page, the page's System and Currency captions, the window-level fields
// outside the window and the exchange-rate connection.

using namespace layoutcheck;

namespace {

// The order counts, since buildingOrder() checks the names as one unbroken run. rows() lists the
// same controls in the same order, except WebConnection, which is no widget and has no rectangle;
// a visual control added to one list belongs in the other too.
const QStringList kStep7Names = {"Label_embedded",
                                 "PushButton_IPTC",
                                 "Label_artistCheck",
                                 "LabelIPTC",
                                 "Label_TitleCheck",
                                 "LabelImageDescription",
                                 "Label_PVXdefault",
                                 "PopupMenu_Units",
                                 "Label_Units",
                                 "Label_VAT",
                                 "TextField_VAT",
                                 "Label_PubFilter",
                                 "CheckBox_PubFilter",
                                 "CheckBox_ArtistFilter",
                                 "Label_PubFilter1",
                                 "Canvas_CertLogo",
                                 "PushButton_CertLogo",
                                 "CheckBox_PrintDate",
                                 "TextField_PVXprintedBy",
                                 "Label_PrintDate",
                                 "Label_PrintedBy",
                                 "Label_Logo",
                                 "CheckBox_ShowAll",
                                 "Label2",
                                 "Label_System",
                                 "Label_Bus1",
                                 "TextArea1",
                                 "Listbox_PVXmediaPrice",
                                 "Label_PVXpath",
                                 "WebConnection"};

// All three end left of the window's x = 0: TextArea1 runs from -402 to -402 + 167 = -235, the
// other two from -358 to -358 + 300 = -58.
const QStringList kOffWindow = {"TextArea1", "Listbox_PVXmediaPrice", "Label_PVXpath"};

// The design of every visual control of the step, shared by the design and
// resize checks. Every control of the step is enabled.
const Rows& rows() {
  // These are the names of the containers the controls sit in: the System group, the page around
  // it and the window's own content. Only the three fields outside the window use the last one,
  // with page -1 in place of page 2.
  const char *g = "Rectangle_System", *p = "Rectangle_P", *content = "W_Main_content";
  // none is an invalid QVariant, not a zero, which keeps a control without a value apart from a
  // checkbox that is off or a list without rows; both of those hold the int 0. In the text column
  // a bar separates entries: the popup's rows for PopupMenu_Units, but the column headings for the
  // list, which starts with no rows.
  const QVariant none, off = 0, on = 1, noRows = 0;
  // clang-format off
  static const Rows r = {
      {"Label_embedded",         "Label",      g,       2,  {2, 305, 88, 20},      {}, true,  true, false, "Meta Tags",          none},
      {"PushButton_IPTC",        "PushButton", g,       2,  {91, 305, 88, 20},     {}, true,  true, true,  "Check",              none},
      {"Label_artistCheck",      "Label",      g,       2,  {7, 339, 83, 20},      {}, true,  true, false, "Artist",             none},
      {"LabelIPTC",              "Label",      g,       2,  {92, 339, 233, 20},    {}, true,  true, false, "-",                  none},
      {"Label_TitleCheck",       "Label",      g,       2,  {7, 359, 83, 20},      {}, true,  true, false, "Title",              none},
      {"LabelImageDescription",  "Label",      g,       2,  {92, 359, 187, 20},    {}, true,  true, false, "-",                  none},
      {"Label_PVXdefault",       "Label",      g,       2,  {14, 280, 76, 20},     {}, true,  true, false, "Thumbnails",         none},
      {"PopupMenu_Units",        "PopupMenu",  g,       2,  {91, 255, 88, 20},     {}, true,  true, true,  "Metric|Imperial",    QVariant(0)},
      {"Label_Units",            "Label",      g,       2,  {10, 255, 80, 20},     {}, true,  true, false, "Units",              none},
      {"Label_VAT",              "Label",      g,       2,  {190, 255, 62, 20},    {}, true,  true, false, "% VAT",              none},
      {"TextField_VAT",          "TextField",  g,       2,  {259, 254, 66, 22},    {}, true,  true, true,  "21",                 none},
      {"Label_PubFilter",        "Label",      g,       2,  {230, 280, 102, 20},   {}, true,  true, false, "Publisher Filter",   none},
      {"CheckBox_PubFilter",     "CheckBox",   g,       2,  {212, 280, 19, 20},    {}, true,  true, true,  "",                   on},
      {"CheckBox_ArtistFilter",  "CheckBox",   g,       2,  {212, 301, 19, 20},    {}, true,  true, true,  "",                   on},
      {"Label_PubFilter1",       "Label",      g,       2,  {230, 300, 102, 20},   {}, true,  true, false, "Artist Filter",      none},
      {"Canvas_CertLogo",        "Canvas",     g,       2,  {202, 403, 100, 50},   {}, true,  true, false, "",                   none},
      {"PushButton_CertLogo",    "PushButton", g,       2,  {93, 427, 105, 20},    {}, true,  true, true,  "Image",              none},
      {"CheckBox_PrintDate",     "CheckBox",   g,       2,  {93, 405, 17, 19},     {}, true,  true, true,  "",                   off},
      {"TextField_PVXprintedBy", "TextField",  g,       2,  {93, 381, 145, 22},    {}, true,  true, true,  "",                   none},
      {"Label_PrintDate",        "Label",      g,       2,  {14, 404, 74, 20},     {}, true,  true, false, "Print Date",         none},
      {"Label_PrintedBy",        "Label",      g,       2,  {14, 382, 74, 20},     {}, true,  true, false, "Printed by",         none},
      {"Label_Logo",             "Label",      g,       2,  {15, 427, 74, 20},     {}, true,  true, false, "Logo",               none},
      {"CheckBox_ShowAll",       "CheckBox",   g,       2,  {212, 323, 20, 20},    {}, true,  true, true,  "",                   off},
      {"Label2",                 "Label",      g,       2,  {230, 322, 100, 20},   {}, true,  true, false, "Show all",           none},
      {"Label_System",           "Label",      p,       2,  {7, 228, 322, 20},     {}, true,  true, false, "System",             none},
      {"Label_Bus1",             "Label",      p,       2,  {16, 205, 68, 20},     {}, true,  true, false, "Currency",           none},
      {"TextArea1",              "TextArea",   content, -1, {-402, -147, 167, 86}, {}, false, true, false, "used for debugging", none},
      {"Listbox_PVXmediaPrice",  "Listbox",    content, -1, {-358, 44, 300, 67},   {}, false, true, false, "Name|Mark-up",       noRows},
      {"Label_PVXpath",          "Label",      content, -1, {-358, 123, 300, 20},  {}, true,  true, false, "",                   none},
  };
  // clang-format on
  return r;
}

}  // namespace

// Qt Test calls the private slots in the order they are declared and pairs each name with the slot
// of the same name ending in _data. The order matters for the connection: handlersBound() takes
// its Error binding apart before webConnection() checks it.
class TestLayoutStep7 : public QObject {
  Q_OBJECT

  testenv::DialogScope m_dialogs;

 private slots:
  // Runs once, before all the other slots, so the geometry checks start from a window that is
  // already shown.
  void initTestCase() { showAtDesignSize(W_Main::instance()); }

  // The 29 visual controls give 29 runs of the check below; WebConnection has its own test
  // instead.
  void controlsAsDesigned_data() { addRows(rows()); }

  void controlsAsDesigned() { checkDesignedRow(); }

  // Covers what the table checks cannot: each control may be right by itself and still be built at
  // the wrong point in the sequence.
  void buildingOrder() {
    // The thirty follow one another in the registry's building order, the
    // connection last.
    checkConsecutive(W_Main::instance(), kStep7Names);
  }

  // The tag names the control and the first column one of its signals, written as a normalised
  // signature without spaces or parameter names. A row with false states that the signal must not
  // be bound, so adding a handler to such a control means changing its row here.
  void handlersBound_data() {
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<bool>("connected");
    QTest::newRow("PushButton_IPTC") << QByteArray("clicked(bool)") << true;
    QTest::newRow("PopupMenu_Units") << QByteArray("Change()") << true;
    QTest::newRow("CheckBox_PubFilter") << QByteArray("Action()") << true;
    QTest::newRow("CheckBox_ArtistFilter") << QByteArray("Action()") << true;
    QTest::newRow("Canvas_CertLogo") << QByteArray("Paint(QPainter&)") << true;
    QTest::newRow("PushButton_CertLogo") << QByteArray("clicked(bool)") << true;
    QTest::newRow("WebConnection") << QByteArray("ContentReceived(QString,int,QByteArray)") << true;
    // Only the connection's answers and failures go to the window; nothing
    // else of these controls is bound.
    QTest::newRow("CheckBox_PrintDate") << QByteArray("Action()") << false;
    // The state of this checkbox is still checked elsewhere: escapeAndReturnPressNoButton() reads
    // its Value() directly.
    QTest::newRow("CheckBox_ShowAll") << QByteArray("Action()") << false;
    QTest::newRow("TextField_VAT") << QByteArray("textChanged(QString)") << false;
    QTest::newRow("TextField_PVXprintedBy") << QByteArray("textChanged(QString)") << false;
  }

  void handlersBound() {
    QFETCH(QByteArray, signal);
    QFETCH(bool, connected);
    W_Main& w = W_Main::instance();
    // The tag is looked up as a name in the window's registry, so a misspelt row yields no control
    // to check.
    QObject* c = w._ControlByName(QString::fromLatin1(QTest::currentDataTag()));
    // The connection's design binds its failures too: free them for binding again.
    if (c && c == w.WebConnection) QObject::disconnect(w.WebConnection, &URLConnection::Error, &w, nullptr);
    // Since Error was just disconnected for the connection's row, this call has to leave it bound
    // again: webConnection() runs later and fails if it finds no Error handler to disconnect.
    checkBoundToWindow(w, c, signal, connected);
  }

  void webConnection() {
    // findChildren() searches the whole tree under the window, so a second connection owned by
    // some child control would also be counted.
    W_Main& w = W_Main::instance();
    // One connection, owned by the window, registered under its name.
    QCOMPARE(w.findChildren<URLConnection*>().size(), 1);
    QVERIFY(w.WebConnection);
    QCOMPARE(w._ControlByName(QStringLiteral("WebConnection")), w.WebConnection);
    // The class name is compared exactly, so an object of a derived class with its own Q_OBJECT
    // would fail here even though the pointer type fits.
    QCOMPARE(QString::fromLatin1(w.WebConnection->metaObject()->className()),
             QStringLiteral("URLConnection"));
    QCOMPARE(w.WebConnection->parent(), static_cast<QObject*>(&w));
    // An empty design rectangle marks it as a control without a place on the screen, which is why
    // rows() leaves it out.
    QVERIFY(w.DesignOf(QStringLiteral("WebConnection"))->rect.isNull());
    // No request may be under way yet: setting up the window must not start one.
    QVERIFY(!w.WebConnection->IsBusy());
    // Both of its events reach the window, once each.
    QVERIFY(QObject::disconnect(w.WebConnection, &URLConnection::Error, &w, &W_Main::WebConnection_Error));
    QVERIFY(!QObject::disconnect(w.WebConnection, &URLConnection::Error, &w, &W_Main::WebConnection_Error));
    QVERIFY(QObject::disconnect(w.WebConnection, &URLConnection::ContentReceived, &w,
                                &W_Main::WebConnection_ContentReceived));
    QVERIFY(!QObject::disconnect(w.WebConnection, &URLConnection::ContentReceived, &w,
                                 &W_Main::WebConnection_ContentReceived));
    // The checks above took both handlers off, so the design's own binding step runs again to give
    // the window its connection events back.
    w.DesignOf(QStringLiteral("WebConnection"))->bind(w);
  }

  // One row for each of the seventeen labels in rows(). Only Label_artistCheck and
  // Label_TitleCheck have text that can be selected with the mouse.
  void fontsColoursAlignment_data() {
    QTest::addColumn<double>("pointSize");  // 0: the default size, left unset
    QTest::addColumn<QColor>("textColor");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("selectable");
    // QColor ignores the top byte of a QRgb value and makes the colour opaque, so six hex digits
    // are enough for an exact match with the palette.
    const QColor white(0xFFFFFF), light(0xF1EDED), blue(0x4F88FA);
    const int left = int(Qt::AlignLeft), right = int(Qt::AlignRight);
    QTest::newRow("Label_embedded") << 0.0 << white << right << false;
    QTest::newRow("Label_artistCheck") << 0.0 << white << right << true;
    QTest::newRow("LabelIPTC") << 10.0 << white << left << false;
    QTest::newRow("Label_TitleCheck") << 0.0 << white << right << true;
    QTest::newRow("LabelImageDescription") << 10.0 << light << left << false;
    QTest::newRow("Label_PVXdefault") << 0.0 << white << right << false;
    QTest::newRow("Label_Units") << 0.0 << white << right << false;
    QTest::newRow("Label_VAT") << 0.0 << light << right << false;
    QTest::newRow("Label_PubFilter") << 0.0 << white << left << false;
    QTest::newRow("Label_PubFilter1") << 0.0 << white << left << false;
    QTest::newRow("Label_PrintDate") << 0.0 << white << right << false;
    QTest::newRow("Label_PrintedBy") << 0.0 << white << right << false;
    QTest::newRow("Label_Logo") << 0.0 << white << right << false;
    QTest::newRow("Label2") << 0.0 << light << left << false;
    QTest::newRow("Label_System") << 0.0 << blue << left << false;
    QTest::newRow("Label_Bus1") << 0.0 << light << right << false;
    QTest::newRow("Label_PVXpath") << 10.0 << white << left << false;
  }

  void fontsColoursAlignment() {
    QFETCH(double, pointSize);
    QFETCH(QColor, textColor);
    QFETCH(int, alignment);
    QFETCH(bool, selectable);
    // The cast gives null for a control that is not a QLabel, and the check after it ends the run
    // before the pointer is used.
    auto* l = qobject_cast<QLabel*>(rowWidget());
    QVERIFY(l);
    checkPointSize(l, pointSize);
    // A failed check inside a helper returns only from that helper. Without this line the test
    // would carry on and report follow-up failures.
    if (QTest::currentTestFailed()) return;
    QCOMPARE(l->palette().color(QPalette::WindowText), textColor);
    // alignment() also carries the vertical flags; the mask leaves the horizontal part, which is
    // all the table states.
    QCOMPARE(int(l->alignment() & Qt::AlignHorizontal_Mask), alignment);
    QVERIFY(!l->wordWrap());
    QCOMPARE(bool(l->textInteractionFlags() & Qt::TextSelectableByMouse), selectable);
    // Text from a file's metadata shows as it stands, at the label's size.
    const QString before = l->text();
    l->setText(QStringLiteral("<i>Jan & Piet</i>"));
    QCOMPARE(l->text(), QStringLiteral("<i>Jan & Piet</i>"));
    // Only labels with a size of their own are measured again, since 0 means the size was left
    // unset and gives no number to compare. The second look catches a setText() that changes the
    // font.
    if (pointSize > 0) QCOMPARE(l->font().pointSizeF(), pointSize);
    // Puts the label's text back, as controlsAsDesigned() and others work on the same label
    // objects.
    l->setText(before);
  }

  void fieldsAfterOpen_data() {
    QTest::addColumn<QString>("hint");
    QTest::newRow("TextField_VAT") << "";
    QTest::newRow("TextField_PVXprintedBy") << "Enter Text";
  }

  // Checks the look and limits of both input fields first, then types into them through the window
  // as a user would.
  void fieldsAfterOpen() {
    QFETCH(QString, hint);
    W_Main& w = W_Main::instance();
    auto* f = qobject_cast<TextField*>(rowWidget());
    QVERIFY(f);
    checkDarkField(f);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(f->placeholderText(), hint);
    QVERIFY(!f->isReadOnly());
    QCOMPARE(f->maxLength(), 32767);  // no limit of its own
    QCOMPARE(f->echoMode(), QLineEdit::Normal);

    // Any text can be typed; Tab moves on instead of being typed.
    showPage(w, 2);
    // Key events sent to the window go to whichever widget has the focus, so the window must be
    // active before any are sent.
    QVERIFY(activate(w));
    const QString before = f->text();
    f->setFocus(Qt::TabFocusReason);
    // The focus change may need a turn of the event loop, so this waits for it instead of reading
    // it once.
    QTRY_COMPARE(QApplication::focusWidget(), f);
    // Focus by Tab selects a line edit's whole text, and a typed key would replace it. Placing the
    // cursor at the end drops the selection, so "21" becomes "21x" and not "x".
    f->setCursorPosition(int(before.size()));
    QTest::keyClick(w.windowHandle(), 'x');
    QCOMPARE(f->text(), before + QStringLiteral("x"));
    QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != f);
    // The text must still end in that one "x": a Tab taken as input would have added a character.
    QCOMPARE(f->text(), before + QStringLiteral("x"));
    f->setText(before);
  }

  // The rows vary what the open handler finds: the other unit chosen, the wanted one already
  // chosen, and a third row that does not belong there. All must lead to the same result.
  void unitsOpenFillsRowsAndSelectsMetric_data() {
    QTest::addColumn<int>("selectedBefore");
    QTest::addColumn<bool>("strayRow");
    QTest::newRow("after Imperial") << 1 << false;
    QTest::newRow("after Metric") << 0 << false;
    QTest::newRow("with a stray row") << 1 << true;
  }

  void unitsOpenFillsRowsAndSelectsMetric() {
    QFETCH(int, selectedBefore);
    QFETCH(bool, strayRow);
    W_Main& w = W_Main::instance();
    PopupMenu* units = w.PopupMenu_Units;
    units->SetSelectedRowIndex(selectedBefore);
    if (strayRow) units->AddRow(QStringLiteral("Furlongs"));
    // Created after the set-up, so it counts only the changes made by the handler and not those of
    // the selection above. In the "after Metric" row the selection is 0 before and after, yet one
    // Change is still expected.
    QSignalSpy changes(units, &PopupMenu::Change);
    w.PopupMenu_Units_Open();
    // Exactly the two rows, Metric chosen, and the choice applied once by Change.
    QCOMPARE(units->RowCount(), 2);
    QCOMPARE(units->RowText(0), QStringLiteral("Metric"));
    QCOMPARE(units->RowText(1), QStringLiteral("Imperial"));
    QCOMPARE(units->SelectedRowIndex(), 0);
    QCOMPARE(changes.count(), 1);
  }

  void offWindowListsAndArea() {
    W_Main& w = W_Main::instance();
    Listbox* list = w.Listbox_PVXmediaPrice;
    QCOMPARE(list->columnCount(), 2);
    QVERIFY(!list->isHeaderHidden());
    QCOMPARE(list->RowCount(), 0);
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(!list->isSortingEnabled());
    QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Fixed sections cannot be dragged by the user, so the column widths stay as the design sets
    // them.
    QCOMPARE(list->header()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(list->header()->sectionResizeMode(1), QHeaderView::Fixed);
    // A media load's row: the web name, and an empty mark-up cell.
    list->AddRow({QStringLiteral("Canvas 380g")});
    QCOMPARE(list->Cell(0, 0), QStringLiteral("Canvas 380g"));
    // A row given with fewer cells than the list has columns is accepted, and the missing cell
    // reads as empty text.
    QCOMPARE(list->Cell(0, 1), QString());
    // Leaves the list without rows again, the state the design and the check at the top of this
    // test expect.
    list->RemoveAllRows();

    TextArea* area = w.TextArea1;
    // Tab leaves the area instead of putting a tab character into the text.
    QVERIFY(area->tabChangesFocus());
    QVERIFY(!area->isReadOnly());
    QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(area->palette().color(QPalette::Base), QColor(0xFFFFFF));
    QCOMPARE(area->palette().color(QPalette::Text), QColor(Qt::black));
  }

  // Checks the focus policy first and then walks the real Tab chain, as a child widget inside a
  // field could take the focus even if the field itself does not.
  void tabNeverReachesTheOffWindowFields() {
    W_Main& w = W_Main::instance();
    for (const QString& name : kOffWindow) QCOMPARE(widget(name)->focusPolicy(), Qt::NoFocus);

    // Even shown, the fields outside the window stay out of the Tab chain.
    w.TextArea1->show();
    // A hidden widget is left out of the Tab chain in any case, so the walk would prove nothing
    // while these two stay hidden.
    w.Listbox_PVXmediaPrice->show();
    showPage(w, 2);
    // The result is kept and checked only after the fields are hidden again. A check here would
    // return at once on failure and leave them showing for the tests that follow.
    const bool active = activate(w);
    const QList<QWidget*> walked = tabWalk(w, w.PushButton_showPVXfolder);
    w.TextArea1->hide();
    w.Listbox_PVXmediaPrice->hide();
    QVERIFY(active);

    QStringList mine;
    for (QWidget* f : walked) {
      for (const QString& name : kOffWindow) {
        // isAncestorOf() covers the inner parts of the list and the text area, such as their
        // viewports, which are separate widgets.
        QVERIFY2(f != widget(name) && !widget(name)->isAncestorOf(f), qPrintable(name + " took the focus"));
      }
      // The walk may also pass stops outside the group, so only direct children of the System
      // rectangle are kept for the order check.
      if (f->parentWidget() == w.Rectangle_System) mine << f->objectName();
    }
    // The System group's stops, in the order their tab indexes give.
    const QStringList expected = {
        "PushButton_showPVXfolder", "PushButton_IPTC",       "PopupMenu_Units",     "TextField_VAT",
        "CheckBox_PubFilter",       "CheckBox_ArtistFilter", "PushButton_CertLogo", "CheckBox_PrintDate",
        "TextField_PVXprintedBy",   "CheckBox_ShowAll"};
    // Comparing whole lists checks order and number together: a stop that is missing, visited
    // twice or out of turn fails.
    QCOMPARE(mine, expected);
  }

  void escapeAndReturnPressNoButton_data() {
    // Qt Test needs at least one column before rows can be added; the test itself uses only the
    // tag.
    QTest::addColumn<int>("unused");
    for (const char* name :
         {"PushButton_CertLogo", "PushButton_IPTC", "PushButton_showPVXfolder", "TextField_VAT",
          "TextField_PVXprintedBy", "CheckBox_ShowAll", "CheckBox_PubFilter", "PopupMenu_Units"})
      QTest::newRow(name) << 0;
  }

  void escapeAndReturnPressNoButton() {
    W_Main& w = W_Main::instance();
    QWidget* target = rowWidget();
    showPage(w, 2);
    QVERIFY(activate(w));
    // The keys are meant for this control, so the run stops here if it cannot take the focus.
    QVERIFY(focusOn(target));

    // The keys reached the focused control, and no button took them.
    checkKeysPressNoButton(w, target);
    if (QTest::currentTestFailed()) return;
    // These are the design's starting values, off and on. They show that neither key toggled a
    // checkbox, even in the rows where that checkbox had the focus.
    QCOMPARE(w.CheckBox_ShowAll->Value(), false);
    QCOMPARE(w.CheckBox_PubFilter->Value(), true);
  }

  // Uses the same table as the design check, so a rectangle corrected there holds for both tests.
  void resizeKeepsEveryControlInPlace_data() { addRows(rows()); }

  void resizeKeepsEveryControlInPlace() {
    // Every control is held by its left and top edges, in groups that keep
    // theirs, or on the window itself: growing the window moves none.
    QFETCH(Row, row);
    // The expected place is the design rectangle itself, so a control that was misplaced from the
    // start fails here as well.
    checkInPlaceWhenGrown(W_Main::instance(), rowWidget(), row.rect);
  }
};

// The moc file is included below because the Q_OBJECT class is defined in a source file and not in
// a header; without it the class's meta-object code would be missing at link time.
TESSIVO_TEST_MAIN(TestLayoutStep7, QApplication)
#include "tst_layout_step7.moc"
// clang-format on
