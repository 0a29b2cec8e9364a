#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QtTest>

#include "app/App.h"
#include "mainwindow/W_Main.h"
#include "mainwindow/WindowEvents.h"
#include "platform/Folders.h"
#include "support/TestEnv.h"

namespace {
// The texts of the log lines, without their date and time.
QStringList logTexts() {
  QStringList out;
  for (const QString& line : testenv::logLines()) {
    const int at = line.indexOf(QStringLiteral(" : "));
    out << (at < 0 ? line : line.mid(at + 3));
  }
  return out;
}

QStringList keyLines() {
  static const QRegularExpression keyLine(QStringLiteral("^(Up|Down|Key:\\d+|Key: a character)$"));
  return logTexts().filter(keyLine);
}

// Counts paint events of a widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++count;
    return false;
  }
};

QString keyText(int code) {
  return QString(QChar(code));
}
}  // namespace

class WindowEventsTest : public QObject {
  Q_OBJECT

  W_Main* w = nullptr;
  piDogSimpleListView::ListView* list = nullptr;

  // A card list of our own, tall enough to scroll, in place of the built one.
  void useOwnList() {
    if (list) return;
    list = new piDogSimpleListView::ListView(w->centralWidget());
    list->setGeometry(10, 40, 300, 200);
    list->show();
    w->_AddControl(QStringLiteral("piDogSimpleList"), list);
    list->SetScrollingLayerSize(QSize(300, 5000));
  }

 private slots:
  void initTestCase() {
    QVERIFY(QDir().mkpath(Folders::PVXapp()));  // the log goes nowhere without it
    w = &W_Main::instance();
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // It opens with no text field focused, so the arrow keys are its own.
    QVERIFY(QApplication::focusWidget() != nullptr);
    QVERIFY(!windowevents::isTextEntry(QApplication::focusWidget()));
  }

  void init() {
    // Nothing typed anywhere: the window's background has the focus.
    w->centralWidget()->setFocus();
    windowevents::pageTurnObserver = nullptr;
    testenv::clearLog();
  }

  void openingSetsTitleAndFirstFavouritesName() {
    QCOMPARE(w->windowTitle(), QStringLiteral("Tessivo 1.0.31"));
    QCOMPARE(w->Favorites(0, 0), QStringLiteral("Default"));
    // Whatever list 0 was called, opening names it again.
    w->Favorites(0, 0) = QStringLiteral("Mine");
    w->setWindowTitle(QStringLiteral("Tessivo"));
    w->Event_Open();
    QCOMPARE(w->Favorites(0, 0), QStringLiteral("Default"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Tessivo 1.0.31"));
    QVERIFY(&W_Main::instance() == w);  // still the one window
  }

  void rememberedRoom_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("lastRoom");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("logged");
    const QString version = App::ShortVersion();
    QTest::newRow("last of five") << 5 << 4 << 4 << QStringList{"Room set to 4", version};
    QTest::newRow("first of five") << 5 << 0 << 0 << QStringList{"Room set to 0", version};
    QTest::newRow("past the end") << 5 << 5 << -1 << QStringList{};
    QTest::newRow("empty pop-up") << 0 << 0 << -1 << QStringList{};
    QTest::newRow("none, empty pop-up") << 0 << -1 << -1 << QStringList{"Room set to -1", version};
    QTest::newRow("below none") << 3 << -4 << -1 << QStringList{"Room set to -4", version};
  }
  void rememberedRoom() {
    QFETCH(int, rows);
    QFETCH(int, lastRoom);
    QFETCH(int, selected);
    QFETCH(QStringList, logged);
    if (!w->Popup_Rooms) {
      auto* popup = new PopupMenu(w->centralWidget());
      w->_AddControl(QStringLiteral("Popup_Rooms"), popup);
    }
    w->Popup_Rooms->RemoveAllRows();
    for (int i = 0; i < rows; ++i) w->Popup_Rooms->AddRow(QStringLiteral("Room %1").arg(i));
    w->Popup_Rooms->SetSelectedRowIndex(-1);
    w->lastRoom = lastRoom;
    testenv::clearLog();

    windowevents::selectRememberedRoom(*w);

    QCOMPARE(w->Popup_Rooms->SelectedRowIndex(), selected);
    const QStringList texts = logTexts();
    const int at = int(texts.indexOf(QRegularExpression(QStringLiteral("Room set to .*"))));
    QCOMPARE(at < 0 ? QStringList() : texts.mid(at, 2), logged);
  }

  void arrowKeysAndOthers_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<QList<int>>("turns");
    QTest::newRow("up") << int(Qt::Key_Up) << QStringList{"Up", "Key:30"} << QList<int>{};
    QTest::newRow("down") << int(Qt::Key_Down) << QStringList{"Down", "Key:31"} << QList<int>{};
    QTest::newRow("left") << int(Qt::Key_Left) << QStringList{"Key:28"} << QList<int>{-1};
    QTest::newRow("right") << int(Qt::Key_Right) << QStringList{"Key:29"} << QList<int>{+1};
    // A typed character is logged as a key press, never as which.
    QTest::newRow("letter a") << int(Qt::Key_A) << QStringList{"Key: a character"} << QList<int>{};
  }

  // The log line of each key: control codes by number, typed characters
  // (letters, digits, blanks, punctuation, letters of any script) never.
  void keyLogText_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("line");
    QTest::newRow("up") << QString(QChar(30)) << "Key:30";
    QTest::newRow("tab") << QString(QChar(9)) << "Key:9";
    QTest::newRow("return") << QString(QChar(13)) << "Key:13";
    QTest::newRow("escape") << QString(QChar(27)) << "Key:27";
    QTest::newRow("backspace") << QString(QChar(8)) << "Key:8";
    QTest::newRow("delete") << QString(QChar(127)) << "Key:127";
    QTest::newRow("letter") << "d"
                            << "Key: a character";
    QTest::newRow("digit") << "7"
                           << "Key: a character";
    QTest::newRow("blank") << " "
                           << "Key: a character";
    QTest::newRow("hyphen") << "-"
                            << "Key: a character";
    QTest::newRow("accented") << QString::fromUtf8("\xc3\xa9") << "Key: a character";
    QTest::newRow("emoji") << QString::fromUtf8("\xf0\x9f\x98\x80") << "Key: a character";
  }
  void keyLogText() {
    QFETCH(QString, key);
    QFETCH(QString, line);
    QCOMPARE(windowevents::keyLogText(key), line);
  }
  void arrowKeysAndOthers() {
    QFETCH(int, key);
    QFETCH(QStringList, logged);
    QFETCH(QList<int>, turns);
    QList<int> seen;
    windowevents::pageTurnObserver = [&seen](int direction) { seen << direction; };
    w->PVXtotalPages = 0;  // no search yet: nothing scrolls
    QTest::keyClick(w, Qt::Key(key));
    QCOMPARE(keyLines(), logged);
    QCOMPARE(seen, turns);
  }

  void handlerNeverConsumesAKey() {
    windowevents::pageTurnObserver = [](int) {};
    w->PVXtotalPages = 0;
    for (int code : {30, 31, 28, 29, 97, 13}) QVERIFY(!w->Event_KeyDown(keyText(code), 0));
  }

  void keysTypedIntoFieldsStayThere_data() {
    QTest::addColumn<bool>("password");
    QTest::addColumn<bool>("area");
    QTest::newRow("text field") << false << false;
    QTest::newRow("password field") << true << false;
    QTest::newRow("text area") << false << true;
  }
  // Keys that reach the window while its password or PIN field has the
  // focus (the window not the active one, say) leave no line at all.
  void keysFromSecretFieldsLeaveNoLine_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("password") << "TextField_password";
    QTest::newRow("PIN") << "TextField_PIN";
  }
  void keysFromSecretFieldsLeaveNoLine() {
    QFETCH(QString, field);
    auto* secret = w->findChild<QLineEdit*>(field);
    QVERIFY(secret);
    QVERIFY(windowevents::isSecretEntry(secret));
    w->PVXtotalPages = 0;
    w->TabPanel1->SetValue(2);
    secret->setFocus();
    QCOMPARE(w->focusWidget(), secret);
    testenv::clearLog();
    for (int code : {97, 55, 32, 13, 30}) QVERIFY(!w->Event_KeyDown(keyText(code), 0));
    QVERIFY2(!logTexts().join('|').contains(QStringLiteral("Key:")), qPrintable(logTexts().join('|')));
    w->TabPanel1->SetValue(0);
  }

  void keysTypedIntoFieldsStayThere() {
    QFETCH(bool, password);
    QFETCH(bool, area);
    QWidget* field = nullptr;
    if (area) {
      field = new TextArea(w->centralWidget());
    } else {
      auto* line = new TextField(w->centralWidget());
      if (password) line->setEchoMode(QLineEdit::Password);
      field = line;
    }
    field->setGeometry(400, 400, 120, 40);
    field->show();
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
    QList<int> seen;
    windowevents::pageTurnObserver = [&seen](int direction) { seen << direction; };
    testenv::clearLog();
    // Up, Down and Return are keys a line edit passes on to its window.
    QTest::keyClicks(field, QStringLiteral("s3cr"));
    for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_Return, Qt::Key_Escape})
      QTest::keyClick(field, k);
    QVERIFY2(keyLines().isEmpty(), qPrintable(keyLines().join(',')));
    QVERIFY(seen.isEmpty());
    const QString typed =
        area ? static_cast<TextArea*>(field)->Text() : static_cast<TextField*>(field)->text();
    QVERIFY(typed.startsWith(QStringLiteral("s3cr")));

    // The same key with the focus back on the window's background is the window's.
    w->centralWidget()->setFocus();
    QTest::keyClick(w, Qt::Key_Up);
    QCOMPARE(keyLines(), (QStringList{"Up", "Key:30"}));
    delete field;
  }

  void smoothScroll_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    const int bottom = 5000 - 200;
    QTest::newRow("down") << int(Qt::Key_Down) << 1 << 0 << 250;
    QTest::newRow("down, no search") << int(Qt::Key_Down) << 0 << 0 << 0;
    QTest::newRow("down at the end") << int(Qt::Key_Down) << 3 << bottom << bottom;
    QTest::newRow("down near the end") << int(Qt::Key_Down) << 3 << bottom - 100 << bottom;
    QTest::newRow("up") << int(Qt::Key_Up) << 1 << 1000 << 750;
    QTest::newRow("up at the top") << int(Qt::Key_Up) << 1 << 0 << 0;
    QTest::newRow("up near the top") << int(Qt::Key_Up) << 2 << 100 << 0;
    QTest::newRow("up, no search") << int(Qt::Key_Up) << 0 << 1000 << 1000;
  }
  void smoothScroll() {
    QFETCH(int, key);
    QFETCH(int, pages);
    QFETCH(int, start);
    QFETCH(int, end);
    useOwnList();
    QCOMPARE(list->MaxScrollPositionY(), 5000 - 200);
    list->SetScrollPositionY(start);
    w->PVXtotalPages = pages;
    QTest::keyClick(w, Qt::Key(key));
    QCOMPARE(list->ScrollPositionY(), end);
    QVERIFY(!windowevents::smoothScrollRunning());
  }

  void heldKeyNeverNestsScrolls() {
    useOwnList();
    list->SetScrollPositionY(0);
    w->PVXtotalPages = 1;
    // The auto-repeat of a held key arrives while the first scroll lets
    // pending events run.
    for (int i = 0; i < 3; ++i)
      QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, {}, true));
    QTest::keyClick(w, Qt::Key_Down);
    QCoreApplication::processEvents();
    // The repeats were handled inside the first scroll (their lines come
    // between its two), but only that one scroll moved the list.
    QCOMPARE(keyLines(),
             (QStringList{"Down", "Down", "Key:31", "Down", "Key:31", "Down", "Key:31", "Key:31"}));
    QCOMPARE(list->ScrollPositionY(), windowevents::SmoothScrollSteps * windowevents::SmoothScrollPixels);
    QVERIFY(!windowevents::smoothScrollRunning());

    // Once it is over, the next press scrolls again.
    QTest::keyClick(w, Qt::Key_Down);
    QCOMPARE(list->ScrollPositionY(), 2 * windowevents::SmoothScrollSteps * windowevents::SmoothScrollPixels);
  }

  void resizingOnlyAsksResizedRedrawsAtOnce() {
    auto* room = new Canvas(w->centralWidget());
    auto* preview = new Canvas(w->centralWidget());
    auto* confirm = new PushButton(w->centralWidget());
    room->setGeometry(0, 300, 100, 100);
    preview->setGeometry(110, 300, 100, 100);
    confirm->setGeometry(220, 300, 80, 20);
    for (QWidget* c :
         {static_cast<QWidget*>(room), static_cast<QWidget*>(preview), static_cast<QWidget*>(confirm)})
      c->show();
    w->_AddControl(QStringLiteral("CanvasRoom"), room);
    w->_AddControl(QStringLiteral("Canvas_LargePreview"), preview);
    w->_AddControl(QStringLiteral("PushButton_confirmPVXselection"), confirm);
    PaintCounter roomPaints(room), previewPaints(preview), confirmPaints(confirm);
    // Let the first drawing of the three pass, until a pass of the event loop paints nothing.
    QTRY_VERIFY(roomPaints.count > 0 && previewPaints.count > 0 && confirmPaints.count > 0);
    QTRY_VERIFY([&] {
      roomPaints.count = previewPaints.count = confirmPaints.count = 0;
      QCoreApplication::processEvents();
      return roomPaints.count + previewPaints.count + confirmPaints.count == 0;
    }());

    w->Event_Resizing();
    QCOMPARE(roomPaints.count + previewPaints.count + confirmPaints.count, 0);  // a request only
    QTRY_VERIFY(roomPaints.count > 0);
    QCOMPARE(previewPaints.count, 0);

    roomPaints.count = 0;
    w->Event_Resized();
    QCOMPARE(previewPaints.count, 1);  // drawn before the handler returns
    QCOMPARE(confirmPaints.count, 1);
    QTRY_VERIFY(roomPaints.count > 0);
  }

  // Last: closing ends this window.
  void closingSavesThePreferencesAndEndsTheWindow() {
    // While starting, closing saves nothing.
    App::instance().BootFlag = true;
    testenv::clearLog();
    QPointer<W_Main> first = w;
    w->close();
    QVERIFY(!logTexts().contains(QStringLiteral("SavePrefs starts")));
    QVERIFY(W_Main::existing() == nullptr);
    // Hidden and forgotten; freed only when the program ends, as a handler
    // that let events run may still be using it.
    QVERIFY(first && !first->isVisible());
    w = nullptr;
    list = nullptr;

    // The next reference makes and opens a new window.
    W_Main& second = W_Main::instance();
    QCOMPARE(second.windowTitle(), QStringLiteral("Tessivo 1.0.31"));
    QVERIFY(&W_Main::instance() == &second);

    // After the start, closing saves exactly as SavePrefs itself does.
    App::instance().BootFlag = false;
    testenv::clearLog();
    second.SavePrefs();
    QCOMPARE(int(logTexts().count(QStringLiteral("SavePrefs starts"))), 1);
    testenv::clearLog();
    second.close();
    QCOMPARE(int(logTexts().count(QStringLiteral("SavePrefs starts"))), 1);
    QVERIFY(W_Main::existing() == nullptr);
  }
};

TESSIVO_TEST_MAIN(WindowEventsTest, App)
#include "tst_window_events.moc"
