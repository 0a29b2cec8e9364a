// Work below the window's priority lowers the pool's threads, never the
// window's own: a step that has not started when its caller waits for it
// (the program on its way out) runs on the waiting thread itself, which
// must keep its priority for the rest of the run.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QTimer>
#include <QtTest>
#include <cerrno>

#include "platform/Exceptions.h"
#include "platform/PendingEvents.h"
#include "platform/Quitting.h"
#include "support/TestEnv.h"

namespace {
int ownNice() {
  errno = 0;
  return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
}
}  // namespace

class TestAsidePriority : public QObject {
  Q_OBJECT

 private slots:
  void windowThreadKeepsItsPriority() {
    const int before = ownNice();
    QCOMPARE(errno, 0);
    QVERIFY2(before < 19, "the test's thread already runs at the lowest priority");

    // The pool's one thread is busy, so the step stays queued until its
    // caller waits for it.
    QThreadPool& below = aside::pool(aside::Priority::BelowWindow);
    below.setMaxThreadCount(1);
    QSemaphore busy, letGo;
    below.start([&] {
      busy.release();
      letGo.acquire();
    });
    busy.acquire();

    QThread* ranOn = nullptr;
    int niceInStep = -100;
    // On the way out the waiting loop ends and waits for the step.
    QTimer::singleShot(0, [] { quitting::request(); });
    bool left = false;
    try {
      runAsideBelowWindow([&] {
        ranOn = QThread::currentThread();
        niceInStep = ownNice();
      });
    } catch (const QuitRequested&) {
      left = true;
    }
    letGo.release();
    below.waitForDone();

    QVERIFY(left);
    // The step did run on this thread: the case the rule is about.
    QCOMPARE(ranOn, QThread::currentThread());
    QCOMPARE(niceInStep, before);
    QCOMPARE(ownNice(), before);
  }
};

TESSIVO_TEST_MAIN(TestAsidePriority, QCoreApplication)
#include "tst_aside_priority.moc"
