#include "support/TestEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QtTest>

#include "mainwindow/W_Main.h"

// The sixth building step: the media pricing form and the publisher's rates
// and identity inside the pricing group, the group's caption, and the frame
// of the System group with its first button.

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

QWidget* widget(const QString& name) {
  return qobject_cast<QWidget*>(W_Main::instance()._ControlByName(name));
}

// The page of TabPanel1 a widget lies on, -1 for none.
int pageOf(QWidget* w) {
  TabPanel* tabs = W_Main::instance().TabPanel1;
  for (int i = 0; i < tabs->PageCount(); ++i)
    if (tabs->Page(i)->isAncestorOf(w)) return i;
  return -1;
}

QRect windowRect(QWidget* w) {
  return QRect(w->mapTo(W_Main::instance().centralWidget(), QPoint(0, 0)), w->size());
}

// What the control shows: text, or a pop-up's rows joined by "|".
QString shownText(QWidget* w) {
  if (auto* p = qobject_cast<PopupMenu*>(w)) {
    QStringList rows;
    for (int i = 0; i < p->RowCount(); ++i) rows << p->RowText(i);
    return rows.join('|');
  }
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  if (auto* f = qobject_cast<QLineEdit*>(w)) return f->text();
  return QString();
}

// A pop-up's selected row or a check box's value; invalid for other kinds.
QVariant valueOf(QWidget* w) {
  if (auto* p = qobject_cast<PopupMenu*>(w)) return p->SelectedRowIndex();
  if (auto* c = qobject_cast<CheckBox*>(w)) return int(c->Value());
  return {};
}

// The names the Tab key visits from start until it comes back (at most limit presses).
QStringList tabWalk(QWidget* start, int limit = 400) {
  W_Main& w = W_Main::instance();
  start->setFocus(Qt::TabFocusReason);
  QStringList seen;
  for (int i = 0; i < limit; ++i) {
    seen << QApplication::focusWidget()->objectName();
    QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
    if (QApplication::focusWidget() == start) break;
  }
  return seen;
}

// Records which keys reached a control.
class KeyRecorder : public QObject {
 public:
  QList<int> keys;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) keys << static_cast<QKeyEvent*>(e)->key();
    return false;
  }
};

}  // namespace

class TestLayoutStep6 : public QObject {
  Q_OBJECT

  testenv::DialogScope m_dialogs;

  void setCentralSize(const QSize& size) {
    W_Main& w = W_Main::instance();
    w.resize(w.size() + (size - w.centralWidget()->size()));
    QTRY_COMPARE(w.centralWidget()->size(), size);
  }

  void showPage(int page) {
    W_Main& w = W_Main::instance();
    // Only the page is wanted here, not what a page change does.
    const QSignalBlocker quiet(w.TabPanel1);
    w.TabPanel1->SetValue(page);
  }

  void activate() {
    W_Main& w = W_Main::instance();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
  }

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
    row("Label_upDate")               << "Label"      << g << QRect(569, 173, 118, 20) << true  << true  << false << "Last update 2019-10-25" << none;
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
    QVERIFY2(c, qPrintable(name + " is not registered"));
    QCOMPARE(QString::fromLatin1(c->metaObject()->className()), cls);
    QCOMPARE(c->objectName(), name);
    QCOMPARE(c->parentWidget()->objectName(), parent);
    QCOMPARE(pageOf(c), 2);
    QCOMPARE(windowRect(c), rect);
    QCOMPARE(!c->isHidden(), visible);
    QCOMPARE(c->isEnabled(), enabled);
    QCOMPARE(bool(c->focusPolicy() & Qt::TabFocus), takesFocus);
    QCOMPARE(shownText(c), text);
    QCOMPARE(valueOf(c), value);
    // Names, identifiers and currencies come from the service: never markup.
    if (auto* l = qobject_cast<QLabel*>(c)) QCOMPARE(l->textFormat(), Qt::PlainText);
    // No button of the main window answers Return or Escape.
    if (auto* b = qobject_cast<QPushButton*>(c)) {
      QVERIFY(!b->isDefault());
      QVERIFY(!b->autoDefault());
    }
  }

  void buildingOrder() {
    // The thirty follow one another in the registry's building order.
    const QList<QObject*>& order = W_Main::instance().Controls();
    const int first = int(order.indexOf(W_Main::instance()._ControlByName(kStep6Names.first())));
    QVERIFY(first >= 0);
    QVERIFY(first + kStep6Names.size() <= order.size());
    for (int i = 0; i < kStep6Names.size(); ++i) QCOMPARE(order[first + i]->objectName(), kStep6Names[i]);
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
    QWidget* c = widget(QString::fromLatin1(QTest::currentDataTag()));
    const int index = c->metaObject()->indexOfSignal(signal.constData());
    QVERIFY2(index >= 0, signal.constData());
    // A binding to the window shows by being removable; the design binds it again.
    QCOMPARE(QObject::disconnect(c, c->metaObject()->method(index), &w, QMetaMethod()), connected);
    if (connected) w.DesignOf(c->objectName())->bind(w);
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
    auto* l = qobject_cast<QLabel*>(widget(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(l);
    if (pointSize > 0) {
      QCOMPARE(l->font().pointSizeF(), pointSize);
    } else {
      QVERIFY(!l->testAttribute(Qt::WA_SetFont));
      QCOMPARE(l->font().pointSizeF(), QApplication::font(l).pointSizeF());
    }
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
    auto* f = qobject_cast<TextField*>(widget(QString::fromLatin1(QTest::currentDataTag())));
    QVERIFY(f);
    // The dark style replaces the white design colours, whatever the state.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      QCOMPARE(f->palette().color(group, QPalette::Base), QColor(0x333333));
      QCOMPARE(f->palette().color(group, QPalette::Text), QColor(0xFFFFFF));
    }
    QCOMPARE(f->isReadOnly(), readOnly);
    QCOMPARE(int(f->alignment() & Qt::AlignHorizontal_Mask), alignment);
    QCOMPARE(f->placeholderText(), QString());
    QCOMPARE(f->maxLength(), 32767);  // no limit of its own
    QCOMPARE(f->echoMode(), QLineEdit::Normal);

    // Typing changes an editable field only.
    showPage(2);
    activate();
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
    showPage(2);
    activate();
    const QStringList walked = tabWalk(w.TextField_MediaFactor);
    QCOMPARE(walked.first(), QStringLiteral("TextField_MediaFactor"));
    // This step's stops, in the order their tab indexes give; disabled and
    // hidden controls are skipped, labels and frames take no focus.
    const QStringList expected = {"TextField_MediaFactor", "PopupMenu_MediaCostUnit", "CheckBox_isPremium",
                                  "TextField_MediaID",     "PushButton_updateMedia",  "CheckBox_isAvailable",
                                  "TextField_GBP",         "TextField_EUR",           "TextField_USD",
                                  "PushButton_showPVXfolder"};
    QStringList mine;
    for (const QString& n : walked)
      if (kStep6Names.contains(n)) mine << n;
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
    QWidget* target = widget(QString::fromLatin1(QTest::currentDataTag()));
    showPage(2);
    // The form as it is once the "Add New" row is chosen: every button live.
    w.PushButton_AddNewMedia->setEnabled(true);
    w.PushButton_RemoveMedia->setEnabled(true);
    activate();
    target->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), target);

    QObject guard;
    int clicks = 0;
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
      connect(b, &QAbstractButton::clicked, &guard, [&clicks] { ++clicks; });
    KeyRecorder seen;
    target->installEventFilter(&seen);
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(w.windowHandle(), key);
    target->removeEventFilter(&seen);
    w.PushButton_AddNewMedia->setEnabled(false);
    w.PushButton_RemoveMedia->setEnabled(false);

    // The keys reached the focused control, and no button took them.
    QCOMPARE(clicks, 0);
    QCOMPARE(seen.keys, (QList<int>{Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}));
    QCOMPARE(w.CheckBox_isPremium->Value(), false);
  }

  void resizeKeepsEveryControlInPlace_data() { addDesignRows(); }

  void resizeKeepsEveryControlInPlace() {
    // Every control is held by its left and top edges inside a group that
    // keeps its left and top: growing the window moves and stretches none.
    QFETCH(QRect, rect);
    QWidget* c = widget(QString::fromLatin1(QTest::currentDataTag()));
    setCentralSize(QSize(1124, 818));
    QCOMPARE(windowRect(c), rect);
    QCOMPARE(windowRect(W_Main::instance().Rectangle_P), QRect(0, 30, 1123, 788));
    setCentralSize(QSize(1024, 768));
    QCOMPARE(windowRect(c), rect);
  }
};

TESSIVO_TEST_MAIN(TestLayoutStep6, QApplication)
#include "tst_layout_step6.moc"
