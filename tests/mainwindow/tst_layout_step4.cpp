/*
 * Checks the next batch of the main window's controls, from the business lines to the manual panel
 * of the upload group, against a hand-written table. The table drives the checks of building
 * order, state and resizing, while smaller tables cover colours, frames and hints row by row, with
 * the control's name as the row's tag. The remaining slots test single controls directly: the PIN
 * field, the keyboard order, the keywords hint and the cost unit pop-up. They share one window,
 * fetched in initTestCase, and the PIN test empties its field again when done.
 */
#include <QtTest>

#include "mainwindow/W_Main.h"
#include "support/LayoutTableCheck.h"
#include "support/TestEnv.h"

// The tables here are laid out by hand, column by column, to be read
// against the window's design.
// clang-format off

using namespace layoutcheck;

namespace {
// Business lines, PIN, login caption, upload group, automatic options and
// the manual panel, in building order.
const Rows& rows() {
  // clang-format off
  static const Rows r = {
      {"Label_Bus", "Label", "RoundRectangle_TessivoPrefs", 2, {17, 170, 68, 20}, {}, true, true, false, "Business"},
      {"Label_Business", "Label", "RoundRectangle_TessivoPrefs", 2, {89, 172, 247, 20}, {}, true, true, false, "-"},
      {"Label_BusinessCurrency", "Label", "RoundRectangle_TessivoPrefs", 2, {105, 207, 39, 20}, {}, true, true, false, "-"},
      {"Label_BusinessCurrencySymbol", "Label", "RoundRectangle_TessivoPrefs", 2, {90, 207, 10, 20}, {}, true, true, false, "-"},
      {"Label1", "Label", "RoundRectangle_TessivoPrefs", 2, {8, 129, 81, 20}, {}, true, true, false, "PIN Code"},
      {"TextField_PIN", "TextField", "RoundRectangle_TessivoPrefs", 2, {89, 129, 56, 22}, {}, true, true, true, ""},
      {"Label_Business2", "Label", "RoundRectangle_TessivoPrefs", 2, {89, 190, 247, 20}, {}, true, true, false, "-"},
      {"Label_LoginSection", "Label", "Rectangle_P", 2, {8, 50, 318, 20}, {}, true, true, false, "Log in"},
      {"RoundRectangle_Upload", "RoundRectangle", "Rectangle_P", 2, {7, 477, 1009, 283}, {7, 477, 1109, 333}, true, true, false, ""},
      {"PushButton_upload", "PushButton", "RoundRectangle_Upload", 2, {15, 577, 87, 20}, {}, true, false, true, "Upload"},
      {"GroupBox_auto", "RoundRectangle", "RoundRectangle_Upload", 2, {15, 537, 388, 33}, {}, true, true, false, ""},
      {"CheckBox_AutoTag", "CheckBox", "GroupBox_auto", 2, {24, 545, 17, 19}, {}, true, true, true, ""},
      {"CheckBox_AutoExif", "CheckBox", "GroupBox_auto", 2, {150, 545, 17, 19}, {}, true, true, true, ""},
      // The colour option and its label: shown by design, hidden once the
      // upload method pop-up opens on Automatic.
      {"CheckBox_AutoColor", "CheckBox", "GroupBox_auto", 2, {253, 545, 17, 19}, {}, false, true, true, ""},
      {"Label_AutoTag", "Label", "GroupBox_auto", 2, {44, 544, 93, 20}, {}, true, true, false, "AutoTag"},
      {"Label_AutoExif", "Label", "GroupBox_auto", 2, {168, 543, 86, 20}, {}, true, true, false, "AutoExif"},
      {"Label_DetectColor", "Label", "GroupBox_auto", 2, {274, 544, 123, 20}, {}, false, true, false, "Detect Colors"},
      {"GroupBox_manual", "RoundRectangle", "RoundRectangle_Upload", 2, {410, 484, 478, 140}, {}, false, false, false, ""},
      {"TextField_Uitem", "TextField", "GroupBox_manual", 2, {496, 516, 255, 22}, {}, true, true, true, ""},
      {"Label_TitleManual", "Label", "GroupBox_manual", 2, {412, 517, 82, 20}, {}, true, true, false, "Title"},
      {"Label_Uartist", "Label", "GroupBox_manual", 2, {412, 491, 82, 20}, {}, true, true, false, "Artist"},
      {"Label_KeywordsManual", "Label", "GroupBox_manual", 2, {412, 568, 82, 20}, {}, true, true, false, "Keywords"},
      {"TextArea_TagsManual", "TextArea", "GroupBox_manual", 2, {496, 568, 364, 55}, {}, true, true, true, ""},
      {"Label_keywordsLanguage", "Label", "GroupBox_manual", 2, {412, 591, 82, 20}, {}, true, true, false, "English"},
      {"Label_EnterKeys", "Label", "GroupBox_manual", 2, {528, 585, 265, 20}, {}, true, true, false, "Enter keywords, separated by comma's"},
      {"Label_CostValueArtist", "Label", "GroupBox_manual", 2, {410, 542, 82, 20}, {}, true, true, false, "Costs Value"},
      {"TextField_CostValueArtist", "TextField", "GroupBox_manual", 2, {496, 541, 136, 22}, {}, true, true, true, "10"},
      {"PopupMenu_CostUnitArtist", "PopupMenu", "GroupBox_manual", 2, {635, 542, 116, 20}, {}, true, true, true, ""},
  };
  // clang-format on
  return r;
}

// The background expected of the four text inputs in the appearance table: PIN, title, keywords
// and cost value. It is passed through rgb() before it is compared.
constexpr unsigned kDark = 0x333333;
}  // namespace

// The table's second rectangle carries the resize check: for RoundRectangle_Upload it goes from
// 1009 by 283 to 1109 by 333 with the corner still at 7, 477, which is 100 wider and 50 taller.
// The other rows leave it empty because they stay where they are.
class TestLayoutStep4 : public QObject {
  Q_OBJECT
  std::unique_ptr<testenv::DialogScope> m_dialogs;
  // Null until initTestCase has run, which Qt Test calls before the other slots. It points to the
  // instance that W_Main hands out, so the test never deletes it.
  W_Main* m_w = nullptr;

 private slots:
  void initTestCase() {
    // Created before the window is fetched and shown, and kept until the test object goes, so it
    // spans the opening and the tests that follow.
    m_dialogs = std::make_unique<testenv::DialogScope>();
    m_w = &W_Main::instance();
    showAtDesignSize(*m_w);
  }

  void buildingOrder() {
    checkConsecutive(*m_w, namesOf(rows()));
    // The parents come from the step before.
    const QList<QObject*>& built = m_w->Controls();
    // Comparing with Label_Bus is enough: it is the table's first row, and the check above has
    // shown that the others follow it without a gap. Both parents are rows of the step 3 table.
    QVERIFY(built.indexOf(m_w->_ControlByName("RoundRectangle_TessivoPrefs")) <
            built.indexOf(m_w->Label_Bus));
    QVERIFY(built.indexOf(m_w->_ControlByName("Rectangle_P")) < built.indexOf(m_w->Label_Bus));
  }

  // These rows stop before the value column that the step 3 table fills, so it stays at its
  // default. What the cost unit pop-up has selected is checked in costUnitArtistOpen instead.
  void controls_data() { addRows(rows()); }
  void controls() { checkTableRow(*m_w); }

  // Colours, alignment and font size once the window has opened.
  void appearance_data() {
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("back");
    QTest::addColumn<int>("align");
    QTest::addColumn<double>("pointSize");  // 0: the default size
    // An invalid QColor means that the row makes no statement about the background, and the test
    // then skips that comparison. The labels use it.
    const QColor none;
    const QColor caption = rgb(0xF1EDED), white = rgb(0xFFFFFF), dark = rgb(kDark);
    const int left = Qt::AlignLeft, right = Qt::AlignRight;
    QTest::newRow("Label_Bus") << caption << none << right << 0.0;
    QTest::newRow("Label_Business") << caption << none << left << 10.0;
    QTest::newRow("Label_BusinessCurrency") << caption << none << left << 10.0;
    QTest::newRow("Label_BusinessCurrencySymbol") << caption << none << left << 10.0;
    QTest::newRow("Label1") << caption << none << right << 0.0;
    QTest::newRow("TextField_PIN") << white << dark << left << 0.0;
    QTest::newRow("Label_Business2") << caption << none << left << 10.0;
    QTest::newRow("Label_LoginSection") << rgb(0x4B85FA) << none << left << 0.0;
    QTest::newRow("Label_AutoTag") << white << none << left << 0.0;
    QTest::newRow("Label_AutoExif") << white << none << left << 0.0;
    QTest::newRow("Label_DetectColor") << white << none << left << 0.0;
    QTest::newRow("TextField_Uitem") << white << dark << left << 0.0;
    QTest::newRow("Label_TitleManual") << white << none << right << 0.0;
    QTest::newRow("Label_Uartist") << white << none << right << 0.0;
    QTest::newRow("Label_KeywordsManual") << white << none << right << 0.0;
    QTest::newRow("TextArea_TagsManual") << white << dark << left << 0.0;
    QTest::newRow("Label_keywordsLanguage") << white << none << right << 0.0;
    QTest::newRow("Label_EnterKeys") << rgb(0x494949) << none << right << 0.0;
    QTest::newRow("Label_CostValueArtist") << white << none << right << 0.0;
    QTest::newRow("TextField_CostValueArtist") << white << dark << right << 0.0;
  }
  void appearance() {
    QFETCH(QColor, colour);
    QFETCH(QColor, back);
    QFETCH(int, align);
    QFETCH(double, pointSize);
    auto* c = rowWidget();
    QVERIFY(c);
    QCOMPARE(textColour(c), colour);
    if (back.isValid()) QCOMPARE(backColour(c), back);
    // Starts empty and is filled by whichever cast fits the control. If none did, it would stay 0
    // and match neither left (1) nor right (2), so an unexpected class fails here instead of
    // slipping through.
    Qt::Alignment a;
    if (auto* l = qobject_cast<QLabel*>(c)) a = l->alignment();
    if (auto* f = qobject_cast<QLineEdit*>(c)) a = f->alignment();
    // A plain text edit has no alignment property of its own; it is kept in the default text
    // option of its document.
    if (auto* t = qobject_cast<QPlainTextEdit*>(c)) a = t->document()->defaultTextOption().alignment();
    // Only the horizontal part is stated in the table, so the vertical bits are masked away before
    // comparing.
    QCOMPARE(int(a & Qt::AlignHorizontal_Mask), align);
    // Two different checks: a size above 0 must match exactly, while 0 demands that no font was
    // set at all. A control given the default size explicitly would look the same but carry
    // WA_SetFont, and would fail.
    if (pointSize > 0)
      QCOMPARE(c->font().pointSizeF(), pointSize);
    else
      QVERIFY(!c->testAttribute(Qt::WA_SetFont));  // the platform's default, untouched
  }

  void frames_data() {
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<int>("borderWidth");
    QTest::addColumn<int>("corner");
    QTest::newRow("RoundRectangle_Upload") << rgb(0x343434) << 0 << 16;
    QTest::newRow("GroupBox_auto") << rgb(0x272727) << 1 << 16;
    QTest::newRow("GroupBox_manual") << rgb(0x272727) << 0 << 4;
  }
  // The controls are named RoundRectangle in the table but are read through Rectangle, where the
  // fill, border and corner members are reached. A control that can't be cast to it ends the test
  // at the check.
  void frames() {
    QFETCH(QColor, fill);
    QFETCH(int, borderWidth);
    QFETCH(int, corner);
    auto* r = qobject_cast<Rectangle*>(rowWidget());
    QVERIFY(r);
    QCOMPARE(r->FillColor, fill);
    // Compared for the two frames with border width 0 as well, where the colour is not seen but
    // must still be black.
    QCOMPARE(r->BorderColor, rgb(0x000000));
    QCOMPARE(r->BorderThickness, borderWidth);
    QCOMPARE(r->CornerWidth, corner);
    // A frame that accepted the focus would become a stop in the Tab order between the controls it
    // surrounds.
    QCOMPARE(r->focusPolicy(), Qt::NoFocus);
  }

  // Cue texts and help tags from the texts table, and the fixed cue text.
  void cueTextsAndHelp_data() {
    QTest::addColumn<QString>("cue");
    QTest::addColumn<QString>("help");
    const QString pinHint = "Enter a PIN code to restrict access to preferences tab";
    QTest::newRow("Label1") << QString() << pinHint;
    QTest::newRow("TextField_PIN") << QString() << pinHint;
    QTest::newRow("TextField_Uitem") << "Enter the Artwork Title" << QString();
    QTest::newRow("TextArea_TagsManual") << QString() << "Enter keywords, separated by comma's";
    QTest::newRow("TextField_CostValueArtist") << QStringLiteral("> €10 per m2") << QString();
    // A control with neither text, so that a hint given to the wrong label would be noticed.
    QTest::newRow("Label_Bus") << QString() << QString();
  }
  void cueTextsAndHelp() {
    QFETCH(QString, cue);
    QFETCH(QString, help);
    auto* c = rowWidget();
    QVERIFY(c);
    // Stays empty for labels, which have no placeholder, so their rows must expect an empty cue.
    // The keywords area expects one too, because its hint is the separate Label_EnterKeys lying on
    // top of it.
    QString shown;
    if (auto* f = qobject_cast<QLineEdit*>(c)) shown = f->placeholderText();
    if (auto* a = qobject_cast<QPlainTextEdit*>(c)) shown = a->placeholderText();
    QCOMPARE(shown, cue);
    QCOMPARE(c->toolTip(), help);
  }

  // The PIN takes at most four digits and hides them.
  void pinField() {
    TextField* pin = m_w->TextField_PIN;
    QCOMPARE(pin->echoMode(), QLineEdit::Password);
    QCOMPARE(pin->maxLength(), 4);
    QVERIFY(!pin->isReadOnly());
    pin->clear();
    // Typed key by key, because setText would bypass a validator. Of "12a345" the 1 and 2 are
    // taken, the a is refused, 3 and 4 fill the four places and the 5 finds no room, which leaves
    // "1234".
    QTest::keyClicks(pin, "12a345");
    QCOMPARE(pin->text(), QString("1234"));
    pin->clear();
    // The same refusal with the letter first, in an empty field: only the 9 remains.
    QTest::keyClicks(pin, "x9");
    QCOMPARE(pin->text(), QString("9"));
    pin->clear();
  }

  // Texts from outside (business, currency) are never read as markup.
  void businessLinesArePlainText() {
    // Qt's default label format guesses from the content, so a business name containing tags could
    // be shown as rich text. Plain text shows it character by character.
    for (Label* l : {m_w->Label_Business, m_w->Label_Business2, m_w->Label_BusinessCurrency,
                     m_w->Label_BusinessCurrencySymbol})
      QCOMPARE(l->textFormat(), Qt::PlainText);
  }

  void upload_buttonAndOptions() {
    // In a dialog either of these flags would let Return press the upload button while another
    // control has the focus.
    QVERIFY(!m_w->PushButton_upload->autoDefault());
    QVERIFY(!m_w->PushButton_upload->isDefault());
    for (CheckBox* box : {m_w->CheckBox_AutoTag, m_w->CheckBox_AutoExif, m_w->CheckBox_AutoColor}) {
      QVERIFY(!box->isChecked());
      // The captions are separate labels, such as Label_AutoTag beside its box, so text on the box
      // itself would show twice.
      QVERIFY(box->text().isEmpty());
    }
    // The names are passed in another order than the expected one, so handing them back unsorted
    // would fail. The expected order runs from left to right, at x 24, 150 and 253.
    QCOMPARE(focusOrder(*m_w, {"CheckBox_AutoColor", "CheckBox_AutoExif", "CheckBox_AutoTag"}),
             QStringList({"CheckBox_AutoTag", "CheckBox_AutoExif", "CheckBox_AutoColor"}));
  }

  // The manual panel: keyboard order follows its rows, the hint lies over the
  // keywords area without taking its clicks, the cost unit rows carry codes.
  void manualPanel() {
    // Again passed out of order. The result goes from top to bottom, with the title at y 516, the
    // cost value and its unit beside it near 541, and the keywords at 568.
    QCOMPARE(focusOrder(*m_w, {"TextArea_TagsManual", "PopupMenu_CostUnitArtist", "TextField_CostValueArtist",
                               "TextField_Uitem", "TextField_Uartist"}),
             QStringList({"TextField_Uartist", "TextField_Uitem", "TextField_CostValueArtist",
                          "PopupMenu_CostUnitArtist", "TextArea_TagsManual"}));

    TextArea* area = m_w->TextArea_TagsManual;
    Label* hint = m_w->Label_EnterKeys;
    // By the table the area spans 496 to 860 across and 568 to 623 down; the hint, from 528 to 793
    // and 585 to 605, lies well inside.
    QVERIFY(windowRect(*m_w, area).contains(windowRect(*m_w, hint)));
    const QObjectList& siblings = area->parentWidget()->children();
    // Among siblings the later child is drawn on top, so the hint has to come after the area. If
    // it had another parent, indexOf would give -1 and the check would fail too.
    QVERIFY(siblings.indexOf(hint) > siblings.indexOf(area));
    QVERIFY(hint->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Tab has to leave the area rather than be typed into it, otherwise the keyboard order above
    // would end there.
    QVERIFY(area->tabChangesFocus());

    // A control inside the hidden, disabled panel can be neither seen nor used.
    QVERIFY(!m_w->TextField_Uitem->isEnabled());
    // Asked relative to the upload group, so the answer comes from the hidden panel between them
    // and not from which page is in front. The table lists this field as visible and enabled,
    // which is its own state without the panel's.
    QVERIFY(!m_w->TextField_Uitem->isVisibleTo(m_w->RoundRectangle_Upload));
  }

  // The codes are not the row numbers: they skip 4, so the preselected "Square Meter" is row 3
  // with code 5. Code that mixed up index and tag would fail on these two values.
  void costUnitArtistOpen() {
    PopupMenu* unit = m_w->PopupMenu_CostUnitArtist;
    const QStringList texts = {"Square mm", "Square cm", "Square Inch", "Square Meter", "Square Feet"};
    const QList<int> codes = {1, 2, 3, 5, 6};
    for (int pass = 0; pass < 2; ++pass) {
      // The first pass checks what the window's opening left behind; the second calls the handler
      // again. Rows added without removing the old ones would give 10 instead of 5.
      if (pass == 1) m_w->PopupMenu_CostUnitArtist_Open();  // the same rows however often it opens
      QCOMPARE(unit->RowCount(), 5);
      for (int i = 0; i < 5; ++i) {
        QCOMPARE(unit->RowText(i), texts.at(i));
        QCOMPARE(unit->RowTag(i).toInt(), codes.at(i));
      }
      QCOMPARE(unit->SelectedRowIndex(), 3);
      QCOMPARE(unit->SelectedRowTag().toInt(), 5);
    }
    // Filling the pop-up again must leave the cost value beside it at its initial "10".
    QCOMPARE(m_w->TextField_CostValueArtist->text(), QString("10"));
  }

  // Growing the window stretches the upload group alone; its contents stay.
  void resizing() { checkResizing(*m_w, rows()); }
};

TESSIVO_TEST_MAIN(TestLayoutStep4, QApplication)
#include "tst_layout_step4.moc"
// clang-format on
