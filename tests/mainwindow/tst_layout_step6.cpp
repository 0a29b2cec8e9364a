#include "support/TestEnv.h"

#include <QApplication>
#include <QtTest>

#include "LayoutTableCheck.h"
#include "mainwindow/W_Main.h"

// The sixth building step: the media pricing form and the publisher's rates
// and identity inside the pricing group, the group's caption, and the frame
// of the System group with its first button.

using namespace layoutcheck;

namespace {

const QStringList kStep6Names = {"Label_MediaFactor",
                                 "TextField_MediaFactor",
                                 "PopupMenu_MediaCostUnit",
                                 "Label_PremiumMedia",
                                 "CheckBox_isPremium",
                                 "Label_paperMediaType",
                                 "Label_IDname",
                                 "TextField_MediaID",
                                 "PushButton_updateMedia",
                                 "PushButton_AddNewMedia",
                                 "PushButton_RemoveMedia",
                                 "Label_Available",
                                 "CheckBox_isAvailable",
                                 "TextField_GBP",
                                 "TextField_EUR",
                                 "TextField_USD",
                                 "Label_exchGBP",
                                 "Label_exchEUR",
                                 "Label_ExchUSD",
                                 "Label_publisherNamelabel",
                                 "Label_currentPublisherName",
                                 "Label_Curr",
                                 "Label_currency",
                                 "Label_CurrentPublisherID",
                                 "Label_ID2",
                                 "Label_upDate",
                                 "CheckBox_JobImmediately",
                                 "Label_PrintServiceSection",
                                 "Rectangle_System",
                                 "PushButton_showPVXfolder"};

const QString kUnitRows = "Square mm|Square cm|Square Inch|Square Meter|Square feet";

}  // namespace

class TestLayoutStep6 : public QObject {
  Q_OBJECT

  testenv::DialogScope m_dialogs;

  // The design of every control of the step, shared by the design and resize checks.
  static void addDesignRows() {
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("takesFocus");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value");

    const QString g = "PSPsection";
    const QVariant none, clear = 0, noRow = -1;
    auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
    // clang-format off
    row("Label_MediaFactor")          << "Label"      << g << QRect(670, 182, 136, 20) << true  << true  << false << "Media Factor"     << none;
    row("TextField_MediaFactor")      << "TextField"  << g << QRect(810, 182, 94, 22)  << true  << true  << true  << ""                 << none;
    row("PopupMenu_MediaCostUnit")    << "PopupMenu"  << g << QRect(866, 135, 130, 20) << true  << true  << true  << kUnitRows          << noRow;
    row("Label_PremiumMedia")         << "Label"      << g << QRect(706, 206, 100, 20) << true  << true  << false << "Premium"          << none;
    row("CheckBox_isPremium")         << "CheckBox"   << g << QRect(810, 206, 20, 20)  << true  << true  << true  << ""                 << clear;
    row("Label_paperMediaType")       << "Label"      << g << QRect(683, 86, 123, 20)  << true  << true  << false << "Paper Media Type" << none;
    row("Label_IDname")               << "Label"      << g << QRect(683, 110, 123, 20) << true  << true  << false << "Media ID"         << none;
    row("TextField_MediaID")          << "TextField"  << g << QRect(810, 110, 186, 22) << true  << true  << true  << ""                 << none;
    row("PushButton_updateMedia")     << "PushButton" << g << QRect(810, 257, 186, 20) << true  << true  << true  << "Update Media"     << none;
    row("PushButton_AddNewMedia")     << "PushButton" << g << QRect(810, 282, 186, 20) << true  << false << true  << "Add New"          << none;
    row("PushButton_RemoveMedia")     << "PushButton" << g << QRect(810, 307, 186, 20) << true  << false << true  << "Remove"           << none;
    row("Label_Available")            << "Label"      << g << QRect(705, 230, 100, 20) << true  << true  << false << "Available"        << none;
    row("CheckBox_isAvailable")       << "CheckBox"   << g << QRect(811, 230, 20, 20)  << true  << true  << true  << ""                 << clear;
    row("TextField_GBP")              << "TextField"  << g << QRect(534, 192, 49, 22)  << true  << true  << true  << "0.86"             << none;
    row("TextField_EUR")              << "TextField"  << g << QRect(534, 215, 49, 22)  << true  << true  << true  << "1.00"             << none;
    row("TextField_USD")              << "TextField"  << g << QRect(534, 238, 49, 22)  << true  << true  << true  << "1.11"             << none;
    row("Label_exchGBP")              << "Label"      << g << QRect(373, 193, 157, 20) << true  << true  << false << "Exch. Rate GBP"   << none;
    row("Label_exchEUR")              << "Label"      << g << QRect(373, 216, 157, 20) << true  << true  << false << "Exch. Rate EUR"   << none;
    row("Label_ExchUSD")              << "Label"      << g << QRect(373, 240, 157, 20) << true  << true  << false << "Exch. Rate USD"   << none;
    row("Label_publisherNamelabel")   << "Label"      << g << QRect(421, 87, 108, 20)  << true  << true  << false << "Publisher Name"   << none;
    row("Label_currentPublisherName") << "Label"      << g << QRect(536, 88, 105, 20)  << true  << true  << false << "-"                << none;
    row("Label_Curr")                 << "Label"      << g << QRect(365, 173, 165, 20) << true  << true  << false << "Currency"         << none;
    row("Label_currency")             << "Label"      << g << QRect(534, 173, 49, 20)  << true  << true  << false << "-"                << none;
    row("Label_CurrentPublisherID")   << "Label"      << g << QRect(537, 112, 69, 20)  << true  << true  << false << "-"                << none;
    row("Label_ID2")                  << "Label"      << g << QRect(508, 111, 24, 20)  << true  << true  << false << "ID:"              << none;
    row("Label_upDate")               << "Label"      << g << QRect(569, 173, 137, 20) << true  << true  << false << "Last update 2019-10-25" << none;
    row("CheckBox_JobImmediately")    << "CheckBox"   << g << QRect(511, 142, 157, 20) << false << true  << true  << "Print Immediately" << clear;
    row("Label_PrintServiceSection")  << "Label"      << "Rectangle_P" << QRect(365, 50, 640, 20) << true << true << false << "Print Service Provider" << none;
    row("Rectangle_System")           << "RoundRectangle" << "Rectangle_P" << QRect(7, 248, 346, 208) << true << true << false << "" << none;
    row("PushButton_showPVXfolder")   << "PushButton" << "Rectangle_System" << QRect(91, 280, 88, 20) << true << true << true << "Open" << none;
    // clang-format on
  }

 private slots:
  void initTestCase() {
    W_Main& w = W_Main::instance();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.centralWidget()->size(), QSize(1024, 768));
  }

  void controlsAsDesigned_data() { addDesignRows(); }

  void controlsAsDesigned() {
    QFETCH(QString, cls);
    QFETCH(QString, parent);
    QFETCH(QRect, rect);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    QFETCH(bool, takesFocus);
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    QWidget* c = widget(name);
    checkDesigned(c, name, cls, 2, rect, visible, enabled, takesFocus, text);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(c->parentWidget()->objectName(), parent);
    QCOMPARE(valueOf(c), value);
    // Names, identifiers and currencies come from the service: never markup.
    checkPlainTextAndNoDefault(c);
  }

  void buildingOrder() {
    // The thirty follow one another in the registry's building order.
    checkConsecutive(W_Main::instance(), kStep6Names);
  }

  void handlersBound_data() {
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
    if (QTest::currentTestFailed()) return;
    QCOMPARE(l->palette().color(QPalette::WindowText), textColor);
    QCOMPARE(int(l->alignment() & Qt::AlignHorizontal_Mask), alignment);
    QVERIFY(!l->wordWrap());
    QCOMPARE(l->textInteractionFlags() & Qt::TextSelectableByMouse, Qt::TextInteractionFlags());
    // The shown size holds when the text changes later.
    const QString before = l->text();
    l->setText(QStringLiteral("<b>Acme & Sons</b>"));
    QCOMPARE(l->text(), QStringLiteral("<b>Acme & Sons</b>"));
    if (pointSize > 0) QCOMPARE(l->font().pointSizeF(), pointSize);
    l->setText(before);
  }

  void fieldsAfterOpen_data() {
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<int>("alignment");
    const int left = int(Qt::AlignLeft), right = int(Qt::AlignRight);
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
    QCOMPARE(f->maxLength(), 32767);  // no limit of its own
    QCOMPARE(f->echoMode(), QLineEdit::Normal);

    // Typing changes an editable field only.
    showPage(w, 2);
    QVERIFY(activate(w));
    const QString before = f->text();
    f->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), f);
    f->setCursorPosition(int(before.size()));
    QTest::keyClick(w.windowHandle(), '7');
    QCOMPARE(f->text(), readOnly ? before : before + QStringLiteral("7"));
    f->setText(before);
  }

  void unitRowsFromOpen() {
    W_Main& w = W_Main::instance();
    PopupMenu* units = w.PopupMenu_MediaCostUnit;
    // A later choice or a second opening leaves exactly the five fixed rows, none chosen.
    units->SetSelectedRowIndex(2);
    units->AddRow(QStringLiteral("stray"), 99);
    w.PopupMenu_MediaCostUnit_Open();
    QCOMPARE(units->RowCount(), 5);
    const QList<int> codes = {1, 2, 3, 5, 6};
    const QStringList texts = kUnitRows.split('|');
    for (int i = 0; i < 5; ++i) {
      QCOMPARE(units->RowText(i), texts[i]);
      QCOMPARE(units->RowTag(i).toInt(), codes[i]);
    }
    QCOMPARE(units->SelectedRowIndex(), -1);
    QCOMPARE(units->SelectedRowTag(), QVariant());
  }

  void tabOrderWithinTheGroups() {
    W_Main& w = W_Main::instance();
    showPage(w, 2);
    QVERIFY(activate(w));
    const QList<QWidget*> walked = tabWalk(w, w.TextField_MediaFactor);
    QCOMPARE(walked.first(), static_cast<QWidget*>(w.TextField_MediaFactor));
    // This step's stops, in the order their tab indexes give; disabled and
    // hidden controls are skipped, labels and frames take no focus.
    const QStringList expected = {"TextField_MediaFactor", "PopupMenu_MediaCostUnit", "CheckBox_isPremium",
                                  "TextField_MediaID",     "PushButton_updateMedia",  "CheckBox_isAvailable",
                                  "TextField_GBP",         "TextField_EUR",           "TextField_USD",
                                  "PushButton_showPVXfolder"};
    QStringList mine;
    for (QWidget* f : walked) {
      QVERIFY(f);
      if (kStep6Names.contains(f->objectName())) mine << f->objectName();
    }
    QCOMPARE(mine, expected);
  }

  void escapeAndReturnPressNoButton_data() {
    QTest::addColumn<int>("unused");
    for (const char* name : {"PushButton_showPVXfolder", "PushButton_updateMedia", "TextField_MediaFactor",
                             "TextField_MediaID", "TextField_GBP", "CheckBox_isPremium",
                             "PopupMenu_MediaCostUnit"})
      QTest::newRow(name) << 0;
  }

  void escapeAndReturnPressNoButton() {
    W_Main& w = W_Main::instance();
    QWidget* target = rowWidget();
    showPage(w, 2);
    // The form as it is once the "Add New" row is chosen: every button live.
    w.PushButton_AddNewMedia->setEnabled(true);
    w.PushButton_RemoveMedia->setEnabled(true);
    QVERIFY(activate(w));
    QVERIFY(focusOn(target));

    // The keys reached the focused control, and no button took them.
    checkKeysPressNoButton(w, target);
    w.PushButton_AddNewMedia->setEnabled(false);
    w.PushButton_RemoveMedia->setEnabled(false);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(w.CheckBox_isPremium->Value(), false);
  }

  void resizeKeepsEveryControlInPlace_data() { addDesignRows(); }

  void resizeKeepsEveryControlInPlace() {
    // Every control is held by its left and top edges inside a group that
    // keeps its left and top: growing the window moves and stretches none.
    QFETCH(QRect, rect);
    checkInPlaceWhenGrown(W_Main::instance(), rowWidget(), rect);
  }
};

TESSIVO_TEST_MAIN(TestLayoutStep6, QApplication)
#include "tst_layout_step6.moc"
