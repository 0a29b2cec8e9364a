#pragma once
#include <QThread>
#include <QtGlobal>

#if defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#endif

// Work aside (decoding pictures, drawing pages) runs below the window's
// thread, so that on a busy machine the window keeps its turn on the
// processor and answers the person while the work goes on.
namespace threadpriority {

// How far below its starting priority a worker runs, in nice steps.
constexpr int kNiceBelowWindow = 10;

// Lowers the calling thread once; call it first thing on a worker thread,
// never on the window's thread. The lowering lasts for the thread's life.
inline void lowerThisThread() {
  thread_local bool lowered = false;
  if (lowered) return;
  lowered = true;
#if defined(Q_OS_LINUX)
  // Linux keeps a nice value per thread; Qt's LowPriority changes nothing
  // under the default scheduling policy there.
  const id_t tid = id_t(syscall(SYS_gettid));
  errno = 0;
  const int now = getpriority(PRIO_PROCESS, tid);
  if (errno == 0) setpriority(PRIO_PROCESS, tid, std::min(now + kNiceBelowWindow, 19));
#else
  if (QThread* t = QThread::currentThread()) t->setPriority(QThread::LowPriority);
#endif
}

}  // namespace threadpriority
