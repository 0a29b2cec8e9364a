#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QGesture>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QtTest>

#include "platform/BlockingWait.h"
#include "support/TestEnv.h"

// A wait that blocks the window, as input from the window system meets it:
// clicks, wheel turns and command keys are dropped, never delivered later;
// text typed into the field the person put the keyboard in reaches it once
// the outermost wait ends, in order, unless anything else they did in the
// wait was dropped; a release whose press came before the wait ends that
// press but clicks nothing.
class TestBlockingWait : public QObject {
  Q_OBJECT

  QWidget m_window;
  QLineEdit* m_secret = nullptr;
  QLineEdit* m_field = nullptr;
  QPushButton* m_button = nullptr;
  QPushButton* m_greyed = nullptr;  // greys itself when clicked
  QLineEdit* m_next = nullptr;
  QSlider* m_slider = nullptr;
  int m_clicks = 0;
  int m_returns = 0;

  QWindow* window() { return m_window.windowHandle(); }
  // What was kept has come by the time a key posted after it is delivered.
  static void allKeptDelivered() {
    QLineEdit probe;
    QCoreApplication::postEvent(&probe, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    QTRY_COMPARE(probe.text(), QStringLiteral("x"));
  }
  QPoint buttonCentre() { return centreOf(m_button); }
  QPoint centreOf(QWidget* w) { return w->mapTo(&m_window, w->rect().center()); }
  void clickOn(QWidget* w) { QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centreOf(w)); }

  // Input as a comma-separated list: "click", "type:<text>", "backspace",
  // "return", "ctrl:<letter>", "tab", "shift", what an input method
  // composed ("preedit:<text>", "commit:<text>"), "gesture" (a pinch Qt
  // recognised on a touchpad).
  void give(const QString& steps) {
    for (const QString& step : steps.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      if (step == QLatin1String("click")) {
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, buttonCentre());
      } else if (step.startsWith(QLatin1String("type:"))) {
        for (const QChar c : step.mid(5)) QTest::keyClick(window(), c.toLatin1());
      } else if (step == QLatin1String("backspace")) {
        QTest::keyClick(window(), Qt::Key_Backspace);
      } else if (step == QLatin1String("return")) {
        QTest::keyClick(window(), Qt::Key_Return);
      } else if (step.startsWith(QLatin1String("ctrl:"))) {
        QTest::keyClick(window(), step.at(5).toLatin1(), Qt::ControlModifier);
      } else if (step == QLatin1String("tab")) {
        QTest::keyClick(window(), Qt::Key_Tab);
      } else if (step == QLatin1String("shift")) {
        QTest::keyClick(window(), Qt::Key_Shift);
      } else if (step.startsWith(QLatin1String("preedit:")) || step.startsWith(QLatin1String("commit:"))) {
        // Qt's input method hands it straight to the control with the keyboard.
        const bool commit = step.startsWith(QLatin1String("commit:"));
        QInputMethodEvent composed(commit ? QString() : step.mid(8), {});
        if (commit) composed.setCommitString(step.mid(7));
        QCoreApplication::sendEvent(QGuiApplication::focusObject(), &composed);
      } else if (step == QLatin1String("gesture")) {
        QPinchGesture pinch;
        QGestureEvent gesture({&pinch});
        QCoreApplication::sendEvent(QApplication::focusWidget(), &gesture);
      }
    }
  }

 private slots:
  void initTestCase() {
    auto* layout = new QVBoxLayout(&m_window);
    m_secret = new QLineEdit;
    m_secret->setEchoMode(QLineEdit::Password);
    m_field = new QLineEdit;
    m_button = new QPushButton(QStringLiteral("Remove"));
    m_greyed = new QPushButton(QStringLiteral("Log in"));
    m_next = new QLineEdit;
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setRange(0, 100);
    m_slider->setValue(50);
    m_field->grabGesture(Qt::PinchGesture);
    const QList<QWidget*> shown = {m_secret, m_field, m_button, m_greyed, m_next, m_slider};
    for (QWidget* w : shown) layout->addWidget(w);
    connect(m_button, &QPushButton::clicked, this, [this] { ++m_clicks; });
    connect(m_greyed, &QPushButton::clicked, this, [this] { m_greyed->setEnabled(false); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { ++m_returns; });
    m_window.resize(300, 240);
    m_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    m_window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_window));
  }

  void init() {
    m_secret->clear();
    m_next->clear();
    m_greyed->setEnabled(true);
    m_field->setText(QStringLiteral("40"));
    clickOn(m_field);
    QTRY_VERIFY(m_field->hasFocus());
    m_field->end(false);
    m_clicks = m_returns = 0;
  }

  // The same input without a wait does what it says: the rows below are
  // no rows about input that does nothing anyway.
  void inputWithoutAWait_data() { inputDuringAWait_data(); }
  void inputWithoutAWait() {
    QFETCH(QString, input);
    QFETCH(int, clicksWithoutWait);
    give(input);
    QCOMPARE(m_clicks, clicksWithoutWait);
  }

  void inputDuringAWait_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("fieldAfter");
    QTest::addColumn<int>("clicksWithoutWait");
    // clang-format off
    QTest::newRow("a click on a button")    << "click"               << "40"    << 1;
    QTest::newRow("digits typed")           << "type:125"            << "40125" << 0;
    QTest::newRow("a click between digits") << "type:1,click,type:5" << "40"    << 1;
    QTest::newRow("Return in the field")    << "return"              << "40"    << 0;
    QTest::newRow("digits, then Return")    << "type:5,return"       << "40"    << 0;
    QTest::newRow("a command key")          << "ctrl:a,type:7"       << "40"    << 0;
    QTest::newRow("a Tab, then digits")     << "tab,type:40"         << "40"    << 0;
    QTest::newRow("a typo put right")       << "type:12,backspace,type:5" << "4015" << 0;
    QTest::newRow("Shift alone")            << "type:1,shift,type:2" << "4012"  << 0;
    QTest::newRow("composed text")          << "commit:é"            << "40é"   << 0;
    QTest::newRow("a pre-edit, its word")   << "preedit:か,commit:カ" << "40カ" << 0;
    QTest::newRow("typed and composed")     << "type:1,commit:é,type:2" << "401é2" << 0;
    QTest::newRow("a click, composed text") << "click,commit:é"      << "40"    << 1;
    QTest::newRow("a pre-edit, a click")    << "preedit:か,click,commit:カ" << "40" << 1;
    QTest::newRow("composed text, Return")  << "commit:é,return"     << "40"    << 0;
    QTest::newRow("a gesture, then digits") << "gesture,type:5"      << "40"    << 0;
    // clang-format on
  }
  void inputDuringAWait() {
    QFETCH(QString, input);
    QFETCH(QString, fieldAfter);
    {
      BlockingWait wait;
      QCOMPARE(BlockingWait::depth(), 1);
      QVERIFY(QGuiApplication::overrideCursor());
      QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
      give(input);
      QCoreApplication::processEvents();
      // Nothing arrives while the wait lasts.
      QCOMPARE(m_field->text(), QStringLiteral("40"));
      QCOMPARE(m_clicks, 0);
      QCOMPARE(m_returns, 0);
    }
    QCOMPARE(BlockingWait::depth(), 0);
    QVERIFY(!QGuiApplication::overrideCursor());
    // Typed text comes once the wait is over; nothing else ever does.
    QTRY_COMPARE(m_field->text(), fieldAfter);
    allKeptDelivered();
    QCOMPARE(m_field->text(), fieldAfter);
    QCOMPARE(m_clicks, 0);
    QCOMPARE(m_returns, 0);
    QVERIFY(m_field->hasFocus());
  }

  // Kept text goes to its field only while the field has the keyboard: the
  // program moving the keyboard on as the wait ends drops it, there and in
  // the field that has the keyboard now.
  void keptTextIsDroppedOnceTheKeyboardIsElsewhere() {
    {
      BlockingWait wait;
      give(QStringLiteral("type:12,commit:é"));
    }
    m_next->setFocus();
    allKeptDelivered();
    QCOMPARE(m_field->text(), QStringLiteral("40"));
    QCOMPARE(m_next->text(), QString());
  }

  // A press taken before the wait gets its release: the button or slider is
  // not left held down, but the button does not click inside the wait; a
  // click whose press came during the wait stays dropped.
  void aReleaseWhosePressCameBeforeEndsItWithoutAClick() {
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, buttonCentre());
    QVERIFY(m_button->isDown());
    {
      BlockingWait wait;
      QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, buttonCentre());
      QVERIFY(!m_button->isDown());
      QCOMPARE(m_clicks, 0);
      QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, buttonCentre());
      QVERIFY(!m_button->isDown());
    }
    QCoreApplication::processEvents();
    QCOMPARE(m_clicks, 0);
    // Released, the button takes the next click again.
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, buttonCentre());
    QCOMPARE(m_clicks, 1);

    const QPoint handle = centreOf(m_slider);
    QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, handle);
    QVERIFY(m_slider->isSliderDown());
    const int value = m_slider->value();
    {
      BlockingWait wait;
      // A drag meanwhile moves nothing; the release lets the slider go.
      QTest::mouseMove(window(), handle + QPoint(60, 0));
      QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, handle + QPoint(60, 0));
      QVERIFY(!m_slider->isSliderDown());
      QCOMPARE(m_slider->value(), value);
    }
  }

  // The one control the window layer names stays live through the waits
  // (a running batch's stop button); every other click is still dropped.
  void aLiveControlTakesItsClick() {
    BlockingWait::setLiveTest([this](QObject* target, const QMouseEvent& press) {
      QWidget* hit = qobject_cast<QWidget*>(target);
      if (!hit && target->isWindowType()) hit = m_window.childAt(press.position().toPoint());
      return hit == m_button;
    });
    {
      BlockingWait wait;
      give(QStringLiteral("click"));
      QCOMPARE(m_clicks, 1);
      // A click into the field would move its cursor to the end of "40".
      m_field->setCursorPosition(0);
      QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, m_field->geometry().center());
      QCOMPARE(m_field->cursorPosition(), 0);
    }
    BlockingWait::setLiveTest({});
    {
      BlockingWait wait;
      give(QStringLiteral("click"));
    }
    QCoreApplication::processEvents();
    QCOMPARE(m_clicks, 1);
  }

  // Waits nested in one another share one hold: typed text comes when the
  // outermost ends.
  void nestedWaitsShareOneHold() {
    {
      BlockingWait outer;
      give(QStringLiteral("type:1"));
      {
        BlockingWait inner;
        QCOMPARE(BlockingWait::depth(), 2);
        give(QStringLiteral("type:2"));
      }
      QCOMPARE(BlockingWait::depth(), 1);
      QCoreApplication::processEvents();
      QCOMPARE(m_field->text(), QStringLiteral("40"));
      QVERIFY(QGuiApplication::overrideCursor());
      give(QStringLiteral("type:3"));
    }
    QTRY_COMPARE(m_field->text(), QStringLiteral("40123"));
    QCOMPARE(m_clicks, 0);
    QVERIFY(!QGuiApplication::overrideCursor());
  }

  // Work queued to start once no wait is open runs when the outermost has
  // ended, never inside one; with none open, at the loop's next pass; not at
  // all once its context is gone.
  void queuedWorkWaitsForTheWaitsToEnd() {
    int ran = 0, ranInAWait = 0;
    const auto work = [&] {
      ++ran;
      if (BlockingWait::depth() > 0) ++ranInAWait;
    };
    {
      BlockingWait outer;
      BlockingWait::runWhenNoneOpen(this, work);
      {
        BlockingWait inner;
        QCoreApplication::processEvents();
      }
      QCoreApplication::processEvents();
      QCOMPARE(ran, 0);
    }
    QTRY_COMPARE(ran, 1);
    QCOMPARE(ranInAWait, 0);

    BlockingWait::runWhenNoneOpen(this, work);
    QCOMPARE(ran, 1);
    QTRY_COMPARE(ran, 2);

    auto* gone = new QObject;
    {
      BlockingWait wait;
      BlockingWait::runWhenNoneOpen(gone, work);
      QCoreApplication::processEvents();
      delete gone;
    }
    BlockingWait::runWhenNoneOpen(this, work);
    QTRY_COMPARE(ran, 3);
    QCoreApplication::processEvents();
    QCOMPARE(ran, 3);
    QCOMPARE(ranInAWait, 0);
  }

  // Typing is kept for the field the person gave the keyboard to, by a
  // click or a Tab, or a press on it once it has the keyboard; a box that
  // opened and closed since gives the keyboard back with the choice. Not for
  // a field the program moved the keyboard to (its own setFocus, a control
  // it greyed passing the keyboard on), nor for a password field.
  void typingIsKeptOnlyForTheFieldThePersonChose_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fieldNow");
    QTest::addColumn<QString>("textAfter");
    // clang-format off
    QTest::newRow("a click in the field")   << "click"   << "type:7"   << "field"  << "407";
    QTest::newRow("a Tab into the field")   << "tab"     << "type:7"   << "field"  << "407";
    QTest::newRow("the program's setFocus") << "program" << "type:7"   << "field"  << "40";
    QTest::newRow("then a press on it")     << "program,press" << "type:7" << "field" << "407";
    QTest::newRow("a box opened and closed") << "box"    << "type:7"   << "field"  << "407";
    QTest::newRow("a greyed button")        << "greyed"  << "type:7"   << "next"   << "";
    QTest::newRow("a password field")       << "secret"  << "type:7"   << "secret" << "";
    QTest::newRow("composed, the program's setFocus") << "program" << "commit:7" << "field" << "40";
    QTest::newRow("composed, a greyed button") << "greyed" << "commit:7" << "next" << "";
    QTest::newRow("composed, a password field") << "secret" << "commit:7" << "secret" << "";
    // clang-format on
  }
  void typingIsKeptOnlyForTheFieldThePersonChose() {
    QFETCH(QString, how);
    QFETCH(QString, typed);
    QFETCH(QString, fieldNow);
    QFETCH(QString, textAfter);
    if (how == QLatin1String("tab")) {
      clickOn(m_secret);
      QTest::keyClick(window(), Qt::Key_Tab);
    } else if (how.startsWith(QLatin1String("program"))) {
      clickOn(m_button);
      m_field->setFocus();
      if (how.endsWith(QLatin1String("press"))) clickOn(m_field);
    } else if (how == QLatin1String("box")) {
      clickOn(m_button);
      clickOn(m_field);
      QDialog box(&m_window);
      auto* ok = new QPushButton(QStringLiteral("OK"), &box);
      ok->setDefault(true);
      box.show();
      QVERIFY(QTest::qWaitForWindowActive(&box));
      QTRY_VERIFY(ok->hasFocus());
      box.close();
      // The window manager gives the keyboard back to the window.
      m_window.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&m_window));
    } else if (how == QLatin1String("greyed")) {
      clickOn(m_greyed);
    } else if (how == QLatin1String("secret")) {
      clickOn(m_secret);
    }
    QLineEdit* field = fieldNow == QLatin1String("next")     ? m_next
                       : fieldNow == QLatin1String("secret") ? m_secret
                                                             : m_field;
    QTRY_VERIFY(field->hasFocus());
    field->end(false);
    {
      BlockingWait wait;
      give(typed);
    }
    allKeptDelivered();
    QCOMPARE(field->text(), textAfter);
    QVERIFY(field->hasFocus());
  }
};

TESSIVO_TEST_MAIN(TestBlockingWait, QApplication)
#include "tst_blocking_wait.moc"
