// A short step of a handler lets the window repaint and timers fire but
// holds the person's input back. What it held is taken by the loop around
// the step as soon as the step ends, not whenever something else next wakes
// that loop: a click queued just before the step, in a loop that nothing
// else wakes (a wait whose transfer stalls), is handled at once after it.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>

#include "platform/PendingEvents.h"
#include "support/Journey.h"
#include "support/TestEnv.h"

class TestPendingEvents : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    m_button = new QPushButton(QStringLiteral("Search"), &m_window);
    m_button->setGeometry(10, 10, 120, 30);
    connect(m_button, &QPushButton::clicked, this, [this] {
      ++m_clicks;
      m_clicked.release();
    });
    m_window.resize(200, 60);
    m_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
  }

  void inputHeldByAShortStepIsTakenRightAfterIt_data() {
    QTest::addColumn<bool>("responsiveWait");
    QTest::newRow("in a wait on work aside") << true;
    QTest::newRow("in an event loop of its own") << false;
  }

  void inputHeldByAShortStepIsTakenRightAfterIt() {
    QFETCH(bool, responsiveWait);
    m_clicks = 0;
    m_clicked.tryAcquire(m_clicked.available());
    // Far above the few milliseconds the click takes, far below forever.
    constexpr int kLimitMs = 10000;
    bool queued = false, heldByTheStep = false;
    QTimer::singleShot(0, this, [&] {
      queued = journey::queueClick(m_button, m_button->rect().center());
      pendingevents::runExceptInput();
      heldByTheStep = m_clicks == 0;
    });
    QElapsedTimer clock;
    clock.start();
    bool came = false;
    if (responsiveWait) {
      came = runAside([this] { return m_clicked.tryAcquire(1, kLimitMs); });
    } else {
      QEventLoop loop;
      connect(m_button, &QPushButton::clicked, &loop, &QEventLoop::quit);
      QTimer::singleShot(kLimitMs, &loop, &QEventLoop::quit);
      loop.exec();
      came = m_clicks == 1;
    }
    QVERIFY(queued);
    QVERIFY(heldByTheStep);
    QVERIFY2(came, qPrintable(QStringLiteral("the click waited %1 ms").arg(clock.elapsed())));
    QCOMPARE(m_clicks, 1);
  }

 private:
  QWidget m_window;
  QPushButton* m_button = nullptr;
  int m_clicks = 0;
  QSemaphore m_clicked;
};

TESSIVO_TEST_MAIN(TestPendingEvents, QApplication)
#include "tst_pending_events.moc"
