/*
 * Drives the menu bar, the About box and the edit commands through their actions, on the real main
 * window. The window and the bar are fetched once in initTestCase and shared by the slots that
 * follow. Slots that open the About box close it again through closeAbout, so that the next one
 * starts without a box. Exit closes the windows, so its slot has to stay the last.
 */
#include <QClipboard>
#include <QDir>
#include <QPointer>
#include <QtTest>

#include "app/AboutBox.h"
#include "app/App.h"
#include "app/MenuBar.h"
#include "mainwindow/W_Main.h"
#include "platform/Folders.h"
#include "support/TestEnv.h"

namespace {
// Counts visible boxes only, so one that is closed but not yet deleted does not count.
int aboutBoxes() {
  int n = 0;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (qobject_cast<Window_About*>(top) && top->isVisible()) ++n;
  return n;
}
}  // namespace

// w and bar are borrowed pointers to the application's single instances; the test does not delete
// them.
class MenusAboutTest : public QObject {
  Q_OBJECT

  W_Main* w = nullptr;
  MainMenuBar* bar = nullptr;

  // Does nothing when no box is open. The wait runs the event loop until no box is visible; if it
  // fails, only this helper returns and the calling slot goes on.
  void closeAbout() {
    if (Window_About* about = Window_About::existing()) about->PushButton_OK->click();
    QTRY_COMPARE(aboutBoxes(), 0);
  }

 private slots:
  // Qt Test calls this before the other slots. The PVXapp folder is made before the window is.
  void initTestCase() {
    QVERIFY(QDir().mkpath(Folders::PVXapp()));
    w = &W_Main::instance();
    bar = &MainMenuBar::instance();
  }

  void oneMenuBarShownByTheMainWindow() {
    QVERIFY(&MainMenuBar::instance() == bar);
    QVERIFY(w->menuBar() == bar);
    const QList<QAction*> menus = bar->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->objectName(), QStringLiteral("FileMenu"));
    QCOMPARE(menus[0]->text(), QStringLiteral("&File"));
    QCOMPARE(menus[1]->objectName(), QStringLiteral("EditMenu"));
    QCOMPARE(menus[1]->text(), QStringLiteral("&Edit"));
    for (QAction* m : menus) {
      QVERIFY(m->shortcut().isEmpty());
      QVERIFY(m->isVisible() && m->isEnabled());
    }
  }

  // Positions count from 0 and include the separators. The shortcut works without opening the
  // menu, while the access key comes from the letter after & in the caption.
  void itemsInOrder_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("accessKey");
    QTest::addColumn<QString>("kind");
    // Exit has no shortcut of its own, just the access key: E&xit gives Alt+X.
    QTest::newRow("Exit") << "FileMenu" << 0 << "FileQuit"
                          << "E&xit"
                          << ""
                          << "Alt+X"
                          << "quit";
    QTest::newRow("About") << "FileMenu" << 1 << "FileAbout"
                           << "About"
                           << ""
                           << ""
                           << "plain";
    QTest::newRow("Undo") << "EditMenu" << 0 << "EditUndo"
                          << "&Undo"
                          << "Ctrl+Z"
                          << "Alt+U"
                          << "plain";
    QTest::newRow("first separator") << "EditMenu" << 1 << "EditSeparator1"
                                     << ""
                                     << ""
                                     << ""
                                     << "separator";
    QTest::newRow("Cut") << "EditMenu" << 2 << "EditCut"
                         << "Cu&t"
                         << "Ctrl+X"
                         << "Alt+T"
                         << "plain";
    QTest::newRow("Copy") << "EditMenu" << 3 << "EditCopy"
                          << "&Copy"
                          << "Ctrl+C"
                          << "Alt+C"
                          << "plain";
    QTest::newRow("Paste") << "EditMenu" << 4 << "EditPaste"
                           << "&Paste"
                           << "Ctrl+V"
                           << "Alt+P"
                           << "plain";
    QTest::newRow("Delete") << "EditMenu" << 5 << "EditClear"
                            << "&Delete"
                            << ""
                            << "Alt+D"
                            << "plain";
    QTest::newRow("second separator") << "EditMenu" << 6 << "EditSeparator2"
                                      << ""
                                      << ""
                                      << ""
                                      << "separator";
    QTest::newRow("Select All") << "EditMenu" << 7 << "EditSelectAll"
                                << "Select &All"
                                << "Ctrl+A"
                                << "Alt+A"
                                << "plain";
  }
  // Checks each item both by its place in the menu and by its name through W_Main::MenuItem, which
  // must lead to the same action.
  void itemsInOrder() {
    QFETCH(QString, menu);
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(QString, accessKey);
    QFETCH(QString, kind);
    QMenu* m = menu == QLatin1String("FileMenu") ? bar->FileMenu : bar->EditMenu;
    // The 8 entries of Edit are six commands and two separators.
    QCOMPARE(m->actions().size(), menu == QLatin1String("FileMenu") ? 2 : 8);
    QAction* item = m->actions().at(position);
    QCOMPARE(item->objectName(), name);
    QVERIFY(w->MenuItem(name) == item);  // the window's named access
    QVERIFY(item->isVisible() && item->isEnabled());
    QCOMPARE(item->isSeparator(), kind == QLatin1String("separator"));
    // Compares two truth values, so it fails both when Exit lacks the quit role and when another
    // item has it.
    QCOMPARE(item->menuRole() == QAction::QuitRole, kind == QLatin1String("quit"));
    if (kind != QLatin1String("separator")) QCOMPARE(item->text(), caption);
    QCOMPARE(item->shortcut(), QKeySequence(shortcut));
    // Cu&t gives Alt+T; a caption without & gives an empty sequence, as About and the separators
    // expect.
    QCOMPARE(QKeySequence::mnemonic(item->text()), QKeySequence(accessKey));
  }

  void unknownItemIsNone() { QVERIFY(w->MenuItem(QStringLiteral("FileOpen")) == nullptr); }

  void aboutOpensOneBoxWithOurCredits() {
    QVERIFY(Window_About::existing() == nullptr);
    bar->FileAbout->trigger();
    Window_About* about = Window_About::existing();
    QVERIFY(about);
    QVERIFY(about->isVisible());
    QCOMPARE(about->windowTitle(), QStringLiteral("About"));
    // Five lines, the third of them blank.
    QCOMPARE(about->Label1->text().split(QLatin1Char('\n')),
             (QStringList{"Tessivo 1.0.31", "Made by the Tessivo team", "",
                          "Uses Tessivo print service technology,", "provided by Tessivo"}));

    // Choosing About again shows the same box.
    bar->FileAbout->trigger();
    QVERIFY(Window_About::existing() == about);
    QCOMPARE(aboutBoxes(), 1);
    // The window's own handler takes the same way as the menu item: it reports true and adds no
    // second box.
    QVERIFY(w->_FileAbout_Action());
    QCOMPARE(aboutBoxes(), 1);
    closeAbout();
  }

  // The numbers fit together: the button is centred, (478 - 80) / 2 = 199, and ends 20 above the
  // bottom, 204 + 20 + 20 = 244. The label leaves 20 on both sides, 20 + 438 + 20 = 478.
  void aboutBoxDesign() {
    Window_About& about = Window_About::instance();
    QVERIFY(about.isVisible());  // visible as soon as it is made
    QCOMPARE(about.size(), QSize(478, 244));
    // Equal smallest and largest sizes mean that the box cannot be resized.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    QVERIFY(!(about.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(about.windowFlags() & Qt::WindowMinMaxButtonsHint));
    QVERIFY(about.isModal() || about.windowModality() != Qt::NonModal);
    QCOMPARE(about.palette().color(QPalette::Window), QColor(0x28, 0x28, 0x28));
    QCOMPARE(about.PushButton_OK->geometry(), QRect(199, 204, 80, 20));
    QCOMPARE(about.PushButton_OK->text(), QStringLiteral("OK"));
    QVERIFY(about.PushButton_OK->isDefault());
    QCOMPARE(about.Label1->geometry(), QRect(20, 47, 438, 145));
    QCOMPARE(about.Label1->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFF));
    // The credits cannot be selected or copied with the mouse or keyboard.
    QCOMPARE(about.Label1->textInteractionFlags(), Qt::NoTextInteraction);
    QVERIFY(about.Label1->alignment() & Qt::AlignHCenter);
    QVERIFY(about.Label1->wordWrap());
    closeAbout();
  }

  void aboutClosesByOkOrReturnButNotEscape_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << "ok";
    QTest::newRow("Return") << "return";
  }
  void aboutClosesByOkOrReturnButNotEscape() {
    QFETCH(QString, how);
    bar->FileAbout->trigger();
    // A QPointer turns null when the box is deleted, so it can be tested after closing, where a
    // plain pointer would dangle.
    QPointer<Window_About> about = Window_About::existing();
    QVERIFY(about);
    // A QDialog closes on Escape by default; this box has to stay open and registered.
    QTest::keyClick(about, Qt::Key_Escape);
    QVERIFY(about && about->isVisible());
    QVERIFY(Window_About::existing() == about);

    if (how == QLatin1String("ok"))
      QTest::mouseClick(about->PushButton_OK, Qt::LeftButton);
    else
      QTest::keyClick(about, Qt::Key_Return);
    // existing() must forget the box at once, although the object itself may be deleted later by
    // the event loop; the next line waits for that.
    QVERIFY(Window_About::existing() == nullptr);  // closed is gone at once
    QTRY_VERIFY(about.isNull());

    // The next About makes a new box.
    bar->FileAbout->trigger();
    QVERIFY(Window_About::existing() != nullptr);
    QCOMPARE(aboutBoxes(), 1);
    closeAbout();
  }

  void labelStyleForOtherDialogs() {
    Label label;
    QPalette pal = label.palette();
    // Set to black first, so that the white checked below can only come from Label1_Open.
    pal.setColor(QPalette::WindowText, Qt::black);
    label.setPalette(pal);
    Window_About::Label1_Open(&label);
    QCOMPARE(label.palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFF));
    Window_About::Label1_Open(nullptr);  // nothing to style, no harm
  }

  // Follows one field through the commands, with each step building on the text, selection and
  // clipboard the step before left.
  void editCommandsActOnTheFocusedField() {
    w->show();
    w->activateWindow();
    // A widget gets the keyboard focus only in an active window, and the edit commands go by the
    // focused widget.
    QVERIFY(QTest::qWaitForWindowActive(w));
    auto* field = new TextField(w->centralWidget());
    field->setGeometry(400, 400, 200, 22);
    field->show();
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("hello world"));

    bar->EditSelectAll->trigger();
    QCOMPARE(field->selectedText(), QStringLiteral("hello world"));
    bar->EditCopy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hello world"));
    // The whole text is still selected from Select All, so Delete empties the field; Undo then
    // brings it back.
    bar->EditClear->trigger();
    QCOMPARE(field->text(), QString());
    bar->EditUndo->trigger();
    QCOMPARE(field->text(), QStringLiteral("hello world"));
    // Selects the six characters "hello ", blank included, so Cut leaves "world".
    field->setSelection(0, 6);
    bar->EditCut->trigger();
    QCOMPARE(field->text(), QStringLiteral("world"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hello "));
    // Position 5 is the end of "world", so the pasted text lands behind it.
    field->setCursorPosition(5);
    bar->EditPaste->trigger();
    QCOMPARE(field->text(), QStringLiteral("worldhello "));

    // A password never reaches the clipboard, and a read-only field is not changed.
    field->setEchoMode(QLineEdit::Password);
    field->setText(QStringLiteral("secret"));
    bar->EditSelectAll->trigger();
    bar->EditCopy->trigger();
    // The clipboard still holds what Cut put there, so copying from the password field changed
    // nothing.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hello "));
    field->setEchoMode(QLineEdit::Normal);
    field->setReadOnly(true);
    bar->EditSelectAll->trigger();
    // Everything is selected and the clipboard holds "hello ", so a Cut or Paste that took effect
    // would show in the text.
    bar->EditCut->trigger();
    bar->EditPaste->trigger();
    QCOMPARE(field->text(), QStringLiteral("secret"));

    // With no text field focused the commands do nothing.
    w->centralWidget()->setFocus();
    // The field still has its text but not the focus, so it must keep it.
    bar->EditClear->trigger();
    QCOMPARE(field->text(), QStringLiteral("secret"));
    // The field is a child of the shared window and would otherwise stay there for the slots that
    // follow.
    delete field;
  }

  // The same commands on a text area, with a text of two lines: the break must come through Copy
  // and Paste as \n.
  void editCommandsInATextArea() {
    auto* area = new TextArea(w->centralWidget());
    area->setGeometry(400, 400, 200, 80);
    area->show();
    area->setFocus();
    QCOMPARE(QApplication::focusWidget(), area);
    area->SetText(QStringLiteral("line one\nline two"));
    bar->EditSelectAll->trigger();
    bar->EditCopy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("line one\nline two"));
    bar->EditClear->trigger();
    QCOMPARE(area->Text(), QString());
    bar->EditPaste->trigger();
    QCOMPARE(area->Text(), QStringLiteral("line one\nline two"));
    delete area;
  }

  // Last: Exit ends the run.
  void exitClosesEveryWindow() {
    // Exit is tried with the About box open, so it has to close the box as well as the main
    // window.
    bar->FileAbout->trigger();
    QCOMPARE(aboutBoxes(), 1);
    QPointer<W_Main> window = w;
    bar->FileQuit->trigger();
    QVERIFY(W_Main::existing() == nullptr);  // the main window's close ran
    QCOMPARE(aboutBoxes(), 0);
    // The window is closed and no longer registered, but the object is still there, hidden.
    QVERIFY(window && !window->isVisible());
  }
};

TESSIVO_TEST_MAIN(MenusAboutTest, App)
#include "tst_menus_about.moc"
