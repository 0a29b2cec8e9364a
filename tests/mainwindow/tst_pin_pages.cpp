/*
 * Tests what happens when the main window changes pages: preferences are saved on leaving their
 * page, a four-character PIN locks that page behind a dialog, and entering Wall Art fills in a
 * width and a medium. It also tests how account roles show, hide or lock controls, and how a
 * slider value becomes width text. initTestCase() makes sure the needed controls exist, and init()
 * brings the shared window back to the Selection page with no PIN, no dialog and a cleared log.
 * Many results are read from that log, so the counts in a test cover only what happened since it
 * was last cleared.
 */
#include <QDir>
#include <QTabBar>
#include <QtTest>

#include "mainwindow/PinDialog.h"
#include "mainwindow/W_Main.h"
#include "platform/CredentialStore.h"
#include "platform/Folders.h"
#include "printing/Units.h"
#include "support/TestEnv.h"

namespace {
// Adds a control under the given name only where the window has none yet, so existing ones keep
// their state. The new control gets the window as its parent, which owns it.
template <class Cls>
void ensure(W_Main& w, Cls*& member, const char* name) {
  // The member is not assigned here: the window is expected to set it while registering the name.
  // As it is passed by reference, the check below sees the new pointer, and a name that does not
  // belong to the member fails there.
  if (!member) w._AddControl(QString::fromLatin1(name), new Cls(&w));
  QVERIFY(member);
}

// Counts the saves since the log was last cleared. The separator in front of the text ties the
// match to the beginning of a log entry.
int saves() {
  return int(testenv::logLines().filter(QStringLiteral(" : SavePrefs starts")).size());
}

// Read from the tab bar itself, so the tests see the captions as the user does.
QStringList captions(W_Main& w) {
  QStringList out;
  for (int i = 0; i < w.TabPanel1->tabBar()->count(); ++i) out << w.TabPanel1->tabBar()->tabText(i);
  return out;
}

// The expected captions with the open page in upper case: 1 gives "Selection", "WALL ART",
// "Preferences". With -1 none of them is changed.
QStringList captionsShowing(int page) {
  QStringList c{QStringLiteral("Selection"), QStringLiteral("Wall Art"), QStringLiteral("Preferences")};
  if (page >= 0) c[page] = c[page].toUpper();
  return c;
}

// The log's texts without their date and time.
QStringList logTexts() {
  QStringList out;
  // Cuts after the first separator and its three characters, so a further " : " inside the text
  // itself is kept.
  for (const QString& line : testenv::logLines()) out << line.mid(line.indexOf(QStringLiteral(" : ")) + 3);
  return out;
}
}  // namespace

// All runs share one window. init() resets the page, the PIN, the dialog and the log, but not the
// role flags, Metric or the timer's period; tests that change those put them back themselves.
class PinPagesTest : public QObject {
  Q_OBJECT

  std::unique_ptr<testenv::DialogScope> dialogs;
  W_Main& w() { return W_Main::instance(); }

 private slots:
  void initTestCase() {
    dialogs = std::make_unique<testenv::DialogScope>();
    // The credential store and the folder are put in place before w() is first used here, so the
    // window has them from the start. The store is kept in memory, so nothing a test saves there
    // outlasts the run.
    CredentialStore::install(std::make_unique<InMemoryCredentialStore>());
    QDir().mkpath(Folders::PVXapp());
    W_Main& m = w();
    ensure(m, m.TextField_PIN, "TextField_PIN");
    ensure(m, m.PSPsection, "PSPsection");
    ensure(m, m.Label_PrintServiceSection, "Label_PrintServiceSection");
    ensure(m, m.RoundRectangle_Upload, "RoundRectangle_Upload");
    ensure(m, m.Label_UploadSection, "Label_UploadSection");
    ensure(m, m.PopupMenu_ArtistSearch, "PopupMenu_ArtistSearch");
    ensure(m, m.Popup_Rooms, "Popup_Rooms");
    ensure(m, m.Slider_FrameSize, "Slider_FrameSize");
    ensure(m, m.TextField_RLwidth, "TextField_RLwidth");
    ensure(m, m.PopupMenu_PVXmedia, "PopupMenu_PVXmedia");
    ensure(m, m.CanvasRoom, "CanvasRoom");
    // A slider limits its value to its range, and enteringWallArt() needs both 0 and 1600 to
    // arrive unchanged.
    m.Slider_FrameSize->setRange(0, 10000);
    // Filled only when empty, so that a list the window already loaded is left alone.
    if (m.Popup_Rooms->RowCount() == 0) m.Popup_Rooms->AddRows({"Kitchen", "Hall"});
  }

  // Runs before every data row, not just before every test function, so each row starts from the
  // same page and an empty log.
  void init() {
    W_Main& m = w();
    // A dialog can be left over on purpose: cancelGivesTheTabsBack() ends with one open.
    if (Window_PIN* open = Window_PIN::existing()) open->Close();
    // Objects given to deleteLater() go only when this event is handled. Sending it now removes an
    // old dialog before the next run starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The PIN is cleared and previousTab reset before the page turns, so that the turn starts from
    // an unlocked state.
    m.TextField_PIN->clear();
    m.previousTab = 0;
    m.TabPanel1->SetValue(0);
    m.TabPanel1->setEnabled(true);
    // Comes last, so that lines written while closing the dialog and turning the page are not
    // counted by the test.
    testenv::clearLog();
  }

  void openHandlerLeavesNoCaptionInUpperCase() {
    // The window was opened by initTestCase; nothing has changed pages since
    // but init's turn to Selection, so undo that one.
    W_Main& m = w();
    m.TabPanel1_Open();
    // Selection is the page showing, yet its caption must stay in normal case, since the open
    // handler marks no page.
    QCOMPARE(captions(m), captionsShowing(-1));
  }

  // The expected number is how often the path leaves page 2, counted from page 0, where init()
  // starts. For 2, 1, 2, 0 these are the steps 2 to 1 and 2 to 0, so two saves; 1, 2 ends on
  // Preferences and saves nothing.
  void leavingPreferencesSavesOnce_data() {
    QTest::addColumn<QList<int>>("pages");
    QTest::addColumn<int>("saved");
    QTest::newRow("Selection, Wall Art, Selection") << QList<int>{1, 0} << 0;
    QTest::newRow("Preferences to Wall Art") << QList<int>{2, 1} << 1;
    QTest::newRow("Preferences to Selection") << QList<int>{2, 0} << 1;
    QTest::newRow("Wall Art to Preferences") << QList<int>{1, 2} << 0;
    QTest::newRow("in and out twice") << QList<int>{2, 1, 2, 0} << 2;
  }
  void leavingPreferencesSavesOnce() {
    QFETCH(QList<int>, pages);
    QFETCH(int, saved);
    W_Main& m = w();
    for (int page : pages) {
      m.TabPanel1->SetValue(page);
      QCOMPARE(captions(m), captionsShowing(page));
      // previousTab follows every turn, as it has to name the page being left when the next turn
      // comes.
      QCOMPARE(m.previousTab, qint64(page));
      QVERIFY(m.TabPanel1->isEnabled());
    }
    QCOMPARE(saves(), saved);
    // With no PIN set, even the visits to Preferences open no dialog.
    QVERIFY(!Window_PIN::existing());
  }

  // Only a PIN of exactly four characters locks the page. Shorter ones count as no PIN, so the
  // page opens directly.
  void pinOfOtherLengthsLocksNothing_data() {
    QTest::addColumn<QString>("pin");
    QTest::newRow("empty") << "";
    QTest::newRow("3 characters") << "123";
    QTest::newRow("1 character") << "7";
  }
  void pinOfOtherLengthsLocksNothing() {
    QFETCH(QString, pin);
    W_Main& m = w();
    m.TextField_PIN->setText(pin);
    m.TabPanel1->SetValue(2);
    QCOMPARE(m.TabPanel1->Value(), 2);
    QVERIFY(m.TabPanel1->isEnabled());
    QVERIFY(!Window_PIN::existing());
    QCOMPARE(captions(m), captionsShowing(2));
  }

  // Follows one dialog from locking to unlocking, in order: the opening state, an empty OK,
  // filtered typing, wrong PINs by button and by Return, and at last the right one. Each step
  // relies on the text and message the step before left behind.
  void pinLocksPreferencesUntilTheRightPin() {
    W_Main& m = w();
    m.TextField_PIN->setText(QStringLiteral("1234"));
    m.TabPanel1->SetValue(2);

    // Locked: the dialog over the Selection page, the tabs off.
    Window_PIN* dialog = Window_PIN::existing();
    // Everything below uses this pointer, so the test ends here if no dialog came up.
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("PIN Code"));
    QCOMPARE(dialog->size(), QSize(308, 118));
    QVERIFY(dialog->isModal());
    QCOMPARE(dialog->TextField1->text(), QString());
    QCOMPARE(dialog->TextField1->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog->TextField1->palette().color(QPalette::Base), QColor(0x33, 0x33, 0x33));
    QCOMPARE(dialog->Label1->text(), QStringLiteral("Please enter the 4 digit PIN code"));
    QCOMPARE(dialog->Label2->text(), QStringLiteral("PIN Code required"));
    QCOMPARE(dialog->PushButton_Cancel->text(), QStringLiteral("Cancel"));
    // The page asked for was 2, but the panel is back on 0, so the Preferences page is not showing
    // while the dialog waits.
    QCOMPARE(m.TabPanel1->Value(), 0);
    QVERIFY(!m.TabPanel1->isEnabled());
    // The dialog turned back to the Selection page, and the tabs say so.
    QCOMPARE(captions(m), captionsShowing(0));
    QCOMPARE(saves(), 1);  // the dialog's turn to Selection left Preferences

    // OK starts enabled; with nothing typed it takes the wrong-PIN path.
    QVERIFY(dialog->PushButton_OK->isEnabled());
    QTest::mouseClick(dialog->PushButton_OK, Qt::LeftButton);
    // The same object must still be there: a wrong PIN keeps the dialog open instead of closing it
    // and opening a new one.
    QCOMPARE(Window_PIN::existing(), dialog);
    QCOMPARE(dialog->Label1->text(), QStringLiteral("Invalid PIN code, please try again"));
    QVERIFY(!m.TabPanel1->isEnabled());
    // The click on OK may have moved the focus, so it goes back to the field before typing.
    dialog->TextField1->setFocus(Qt::MouseFocusReason);

    // Typing: OK only with four digits; nothing else gets in.
    QTest::keyClicks(dialog->TextField1, QStringLiteral("12"));
    QVERIFY(!dialog->PushButton_OK->isEnabled());
    QTest::keyClicks(dialog->TextField1, QStringLiteral("x3"));
    // Of "x3" only the digit is taken, which turns "12" into "123". That is still one short, so OK
    // stays off.
    QCOMPARE(dialog->TextField1->text(), QStringLiteral("123"));
    QVERIFY(!dialog->PushButton_OK->isEnabled());
    QTest::keyClick(dialog->TextField1, Qt::Key_Return);  // OK is off: nothing
    QVERIFY(Window_PIN::existing());
    QTest::keyClicks(dialog->TextField1, QStringLiteral("95"));
    // The 9 fills the fourth place and the 5 is refused as a fifth digit, leaving "1239".
    QCOMPARE(dialog->TextField1->text(), QStringLiteral("1239"));
    QVERIFY(dialog->PushButton_OK->isEnabled());

    // A wrong PIN: told so, still locked, still the same dialog.
    QTest::mouseClick(dialog->PushButton_OK, Qt::LeftButton);
    QCOMPARE(Window_PIN::existing(), dialog);
    QCOMPARE(dialog->Label1->text(), QStringLiteral("Invalid PIN code, please try again"));
    QVERIFY(dialog->PushButton_OK->isEnabled());
    QCOMPARE(m.TabPanel1->Value(), 0);
    QVERIFY(!m.TabPanel1->isEnabled());
    // Back into the field, the cursor at its end, as a click there puts it.
    dialog->TextField1->setFocus(Qt::MouseFocusReason);
    dialog->TextField1->end(false);
    QTest::keyClick(dialog->TextField1, Qt::Key_Backspace);
    // Editing after a refusal brings the first message back, and with "123" left OK is off again.
    QCOMPARE(dialog->Label1->text(), QStringLiteral("Please enter the 4 digit PIN code"));
    QVERIFY(!dialog->PushButton_OK->isEnabled());
    QTest::keyClicks(dialog->TextField1, QStringLiteral("8"));
    QVERIFY(dialog->PushButton_OK->isEnabled());
    // "1238" is wrong as well. Return is used here to show that the key leads to the same refusal
    // as the button.
    QTest::keyClick(dialog->TextField1, Qt::Key_Return);
    QCOMPARE(dialog->Label1->text(), QStringLiteral("Invalid PIN code, please try again"));

    // The PIN is read when OK is pressed, not when the dialog opened.
    m.TextField_PIN->setText(QStringLiteral("4321"));
    // Replaces the "1238" still in the field. The PIN was 1234 when the dialog opened, so success
    // with 4321 shows that the current value is the one compared.
    dialog->TextField1->setText(QStringLiteral("4321"));
    QTest::keyClick(dialog->TextField1, Qt::Key_Return);
    QVERIFY(!Window_PIN::existing());
    QCOMPARE(m.TabPanel1->Value(), 2);
    QVERIFY(m.TabPanel1->isEnabled());
    QCOMPARE(m.previousTab, qint64(2));
    QCOMPARE(captions(m), captionsShowing(2));
    // Still the one save from locking: the unlock goes from Selection to Preferences and so leaves
    // nothing that needs saving.
    QCOMPARE(saves(), 1);
    // The PIN must not end up in the log, not even after a successful entry.
    QVERIFY(!logTexts().join(QLatin1Char('\n')).contains(QStringLiteral("4321")));

    // Leaving again saves again.
    m.TabPanel1->SetValue(1);
    QCOMPARE(saves(), 2);
  }

  void cancelGivesTheTabsBack_data() {
    QTest::addColumn<int>("how");  // 0 button, 1 Escape, 2 closed by the window system
    QTest::newRow("Cancel button") << 0;
    QTest::newRow("Escape") << 1;
    QTest::newRow("window closed") << 2;
  }
  // Whichever way the dialog is closed, the result must be the same: the Selection page, usable
  // tabs, and one entry in the log.
  void cancelGivesTheTabsBack() {
    QFETCH(int, how);
    W_Main& m = w();
    m.TextField_PIN->setText(QStringLiteral("2468"));
    m.TabPanel1->SetValue(2);
    Window_PIN* dialog = Window_PIN::existing();
    QVERIFY(dialog);
    // A half-typed PIN, so that the empty field checked at the end shows that nothing is carried
    // over.
    QTest::keyClicks(dialog->TextField1, QStringLiteral("24"));
    if (how == 0) QTest::mouseClick(dialog->PushButton_Cancel, Qt::LeftButton);
    if (how == 1) QTest::keyClick(dialog->TextField1, Qt::Key_Escape);
    if (how == 2) dialog->close();
    QVERIFY(!Window_PIN::existing());
    QCOMPARE(m.TabPanel1->Value(), 0);
    QVERIFY(m.TabPanel1->isEnabled());
    // Exactly one entry, so a way of closing that runs through the cancel step twice would fail.
    QCOMPARE(logTexts().filter(QStringLiteral("Input Cancel")).size(), 1);
    // The one save came from locking, which left Preferences; cancelling adds none.
    QCOMPARE(saves(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The next visit asks again, with a new, empty dialog.
    m.TabPanel1->SetValue(2);
    QVERIFY(Window_PIN::existing());
    QCOMPARE(Window_PIN::existing()->TextField1->text(), QString());
    QVERIFY(!m.TabPanel1->isEnabled());
  }

  // The print section follows isPSP alone, and the artist filter is free unless isArt is set. The
  // upload section shows for isPub, for isArt, or for isCS together with isPublisher; neither isCS
  // nor isPublisher is enough alone, as their two single rows show.
  void roles_data() {
    QTest::addColumn<bool>("isPSP");
    QTest::addColumn<bool>("isArt");
    QTest::addColumn<bool>("isCS");
    QTest::addColumn<bool>("isPub");
    QTest::addColumn<bool>("isPublisher");
    QTest::addColumn<bool>("pspShown");
    QTest::addColumn<bool>("uploadShown");
    QTest::addColumn<bool>("artistFree");
    //                                          PSP    Art    CS     Pub    IsPub  | psp    upload artist free
    QTest::newRow("no role") << false << false << false << false << false << false << false << true;
    QTest::newRow("no role, IsPublisher")
        << false << false << false << false << true << false << false << true;
    QTest::newRow("print service provider")
        << true << false << false << false << false << true << false << true;
    QTest::newRow("publisher") << false << false << false << true << false << false << true << true;
    QTest::newRow("artist") << false << true << false << false << false << false << true << false;
    QTest::newRow("CS alone") << false << false << true << false << false << false << false << true;
    QTest::newRow("CS and IsPublisher") << false << false << true << false << true << false << true << true;
    QTest::newRow("PSP and publisher") << true << false << false << true << false << true << true << true;
    QTest::newRow("every role") << true << true << true << true << true << true << true << false;
  }
  void roles() {
    QFETCH(bool, isPSP);
    QFETCH(bool, isArt);
    QFETCH(bool, isCS);
    QFETCH(bool, isPub);
    QFETCH(bool, isPublisher);
    QFETCH(bool, pspShown);
    QFETCH(bool, uploadShown);
    QFETCH(bool, artistFree);
    W_Main& m = w();
    // Start from the opposite of what is expected, so every state is set.
    m.PSPsection->setVisible(!pspShown);
    m.Label_PrintServiceSection->setVisible(!pspShown);
    m.RoundRectangle_Upload->setVisible(!uploadShown);
    m.Label_UploadSection->setVisible(!uploadShown);
    m.PopupMenu_ArtistSearch->setEnabled(!artistFree);
    m.isPSP = isPSP;
    m.isArt = isArt;
    m.isCS = isCS;
    m.isPub = isPub;
    m.isPublisher = isPublisher;
    m.subCompanyName = QStringLiteral("Nobody");

    m.setInterface();
    // isHidden() reads the control's own flag. isVisible() would also be false whenever the page
    // holding the control is not the one showing, which would mix up the two causes.
    QCOMPARE(!m.PSPsection->isHidden(), pspShown);
    QCOMPARE(!m.Label_PrintServiceSection->isHidden(), pspShown);
    QCOMPARE(!m.RoundRectangle_Upload->isHidden(), uploadShown);
    QCOMPARE(!m.Label_UploadSection->isHidden(), uploadShown);
    QCOMPARE(m.PopupMenu_ArtistSearch->isEnabled(), artistFree);
    // The log line belongs to the artist lock, so it appears once for artists and not at all for
    // others, even if they have several other roles.
    QCOMPARE(logTexts().filter(QStringLiteral("Filter Artists for Nobody")).size(), isArt ? 1 : 0);
    // init() does not touch these flags, so they are cleared here for the next run.
    m.isPSP = m.isArt = m.isCS = m.isPub = m.isPublisher = false;
  }

  // Letter case is ignored, and the last match wins: in All, Acme, Bolt, acme the name Acme
  // selects row 3, not row 1. A name that is not listed leaves row 0 selected, and an empty list
  // has no selection, hence -1.
  void artistLock_data() {
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("company");
    QTest::addColumn<int>("selected");
    QTest::newRow("other letter case") << QStringList{"All", "Acme", "Bolt"} << "ACME" << 1;
    QTest::newRow("not listed") << QStringList{"All", "Acme"} << "Zed" << 0;
    QTest::newRow("empty name") << QStringList{"All", "", "Acme"} << "" << 1;
    QTest::newRow("listed twice") << QStringList{"All", "Acme", "Bolt", "acme"} << "Acme" << 3;
    QTest::newRow("no list loaded") << QStringList{} << "Acme" << -1;
  }
  void artistLock() {
    QFETCH(QStringList, rows);
    QFETCH(QString, company);
    QFETCH(int, selected);
    W_Main& m = w();
    m.PopupMenu_ArtistSearch->RemoveAllRows();
    m.PopupMenu_ArtistSearch->AddRows(rows);
    // Row 0 is selected first, so the "not listed" case shows that the earlier choice is kept. An
    // empty list has no row to select.
    if (!rows.isEmpty()) m.PopupMenu_ArtistSearch->SetSelectedRowIndex(0);
    m.PopupMenu_ArtistSearch->setEnabled(true);
    m.isArt = true;
    m.subCompanyName = company;

    m.setInterface();
    QCOMPARE(m.PopupMenu_ArtistSearch->SelectedRowIndex(), selected);
    QVERIFY(!m.PopupMenu_ArtistSearch->isEnabled());
    // The name is escaped and the pattern anchored at both ends. An unanchored search for the
    // empty name would match any company's line.
    QCOMPARE(logTexts()
                 .filter(QRegularExpression(
                     QStringLiteral("^Filter Artists for %1$").arg(QRegularExpression::escape(company))))
                 .size(),
             1);
    // Twice gives the same state.
    m.setInterface();
    QCOMPARE(m.PopupMenu_ArtistSearch->SelectedRowIndex(), selected);
    QVERIFY(!m.PopupMenu_ArtistSearch->isEnabled());

    // A later run for another account frees the filter, selection kept.
    m.isArt = false;
    // Cleared so that the last check sees only the run without the artist role and not the two
    // before it.
    testenv::clearLog();
    m.setInterface();
    QVERIFY(m.PopupMenu_ArtistSearch->isEnabled());
    QCOMPARE(m.PopupMenu_ArtistSearch->SelectedRowIndex(), selected);
    QVERIFY(logTexts().filter(QStringLiteral("Filter Artists")).isEmpty());
  }

  // Metric takes the slider value as whole centimetres with one decimal. Otherwise it is in
  // hundredths, shown with three decimals and no leading zero: 1600 / 100 gives "16.000" and 50 /
  // 100 gives ".500".
  void widthFromSlider_data() {
    QTest::addColumn<int>("slider");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("text");
    QTest::newRow("50 cm") << 50 << true << "50.0";
    QTest::newRow("1600 hundredths") << 1600 << false << "16.000";
    QTest::newRow("50 hundredths") << 50 << false << ".500";
    QTest::newRow("1 cm") << 1 << true << "1.0";
    QTest::newRow("12345 hundredths") << 12345 << false << "123.450";
  }
  void widthFromSlider() {
    QFETCH(int, slider);
    QFETCH(bool, metric);
    QFETCH(QString, text);
    // Even under a locale that writes a decimal comma.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    QCOMPARE(units::widthTextForSlider(slider, metric), text);
    // Sets the default locale back to C, which tests running later in this process also rely on,
    // and checks that the text is the same there.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(units::widthTextForSlider(slider, metric), text);
  }

  // Text without a usable width (empty, "0" or letters) is replaced by the slider's width, while
  // "12.5" stays. A slider at 0 has no width to offer, so the field stays empty. For the medium,
  // -1 means none chosen: entering selects row 0 if there is one, and an existing choice of row 2
  // is kept.
  void enteringWallArt_data() {
    QTest::addColumn<bool>("metric");
    QTest::addColumn<int>("slider");
    QTest::addColumn<QString>("widthBefore");
    QTest::addColumn<QString>("widthAfter");
    QTest::addColumn<int>("mediaRows");
    QTest::addColumn<int>("mediaSelected");
    QTest::addColumn<int>("mediaAfter");
    QTest::newRow("empty width, metric") << true << 50 << ""
                                         << "50.0" << 3 << -1 << 0;
    QTest::newRow("zero width, inches") << false << 1600 << "0"
                                        << "16.000" << 3 << 2 << 2;
    QTest::newRow("letters only") << true << 50 << "abc"
                                  << "50.0" << 0 << -1 << -1;
    QTest::newRow("a width stays") << true << 50 << "12.5"
                                   << "12.5" << 2 << -1 << 0;
    QTest::newRow("slider at 0") << true << 0 << ""
                                 << "" << 1 << -1 << 0;
  }
  void enteringWallArt() {
    QFETCH(bool, metric);
    QFETCH(int, slider);
    QFETCH(QString, widthBefore);
    QFETCH(QString, widthAfter);
    QFETCH(int, mediaRows);
    QFETCH(int, mediaSelected);
    QFETCH(int, mediaAfter);
    W_Main& m = w();
    m.Metric = metric;
    m.Slider_FrameSize->setValue(slider);
    // Set after the slider, so that the field holds the row's text whatever moving the slider
    // wrote there.
    m.TextField_RLwidth->setText(widthBefore);
    m.PopupMenu_PVXmedia->RemoveAllRows();
    for (int i = 0; i < mediaRows; ++i) m.PopupMenu_PVXmedia->AddRow(QStringLiteral("Medium %1").arg(i));
    // The rows must be there before one can be selected, so this follows the loop.
    m.PopupMenu_PVXmedia->SetSelectedRowIndex(mediaSelected);
    // Turned off first, so that the 1 found later can only come from entering the page.
    m.Timer_FixPVX->SetRunMode(0);
    // Any picture that is not null will do: it has to be there beforehand for the later check to
    // show that it was removed.
    m.WallArtPic = QImage(2, 2, QImage::Format_RGB32);

    testenv::clearLog();  // the set-up's own handlers log too
    m.TabPanel1->SetValue(1);
    QCOMPARE(m.TextField_RLwidth->text(), widthAfter);
    QCOMPARE(m.PopupMenu_PVXmedia->SelectedRowIndex(), mediaAfter);
    QCOMPARE(m.Timer_FixPVX->RunMode(), 1);
    QVERIFY(m.WallArtPic.isNull());  // no artwork, no room picture
    QCOMPARE(captions(m), captionsShowing(1));
    // The composition's two opening lines; with no artwork it stops there.
    QStringList expected({"Calling PrepWallArt", "PrepWallArt done", "Setting WallArtPic",
                          "CR fired by TabPanel1 change", "CreateRoom done", "Updating Canvas",
                          "VVVVVVVVVVVVV", "CreateRoom Starts", "Canvas updated"});
    // The page chose the first medium, whose handler tells what it is.
    if (mediaSelected < 0 && mediaRows > 0) expected << "Not a canvas";
    // Compares the whole log, so an extra, missing or reordered step fails, not just a changed
    // text.
    QCOMPARE(logTexts(), expected);
    // Stops the timer that entering the page started, so that it cannot fire into a later run and
    // its log.
    m.Timer_FixPVX->SetRunMode(0);
    m.Metric = true;
  }

  void fixTimerFiresOnceAfterWallArt() {
    W_Main& m = w();
    // The period is kept so that it can be restored at the end, as init() does not reset it.
    const int period = m.Timer_FixPVX->Period();
    m.Timer_FixPVX->SetPeriod(20);  // the design's 1500 ms is a parameter
    m.TabPanel1->SetValue(1);
    // Waits with the event loop running, which the timer needs in order to fire; with 20 ms this
    // takes only a moment.
    QTRY_COMPARE(logTexts().filter(QStringLiteral("Timer PVX fix fires")).size(), 1);
    // Off once fired: nothing is left to fire it again.
    QCOMPARE(m.Timer_FixPVX->RunMode(), 0);
    QCOMPARE(logTexts().filter(QStringLiteral("Timer PVX fix fires")).size(), 1);
    m.Timer_FixPVX->SetPeriod(period);
  }
};

TESSIVO_TEST_MAIN(PinPagesTest, QApplication)
#include "tst_pin_pages.moc"
