#pragma once
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <climits>
#include <exception>
#include <optional>
#include <type_traits>

#include "platform/Quitting.h"
#include "platform/ScopeExit.h"
#include "platform/ThreadPriority.h"

// What runs while a handler waits, and the work it waits for. Threads: runAside (QtConcurrent on the
// pools below) for work the window waits for; QtConcurrent on Qt's global pool for work nobody waits
// for; std::thread for threads a job keeps for its whole run (upload read-ahead, batch decoders).

namespace pendingevents {

// Inside a handler's own short, bounded step (a slider's change, a size
// field's LostFocus, the size checks, the pricing step) the screen may
// repaint, timers fire and transfers progress, but the person's input waits
// for the step's end: a release run here would be lost to the press still
// being handled (a slider click that repeats, a button that never clicks).
// Only for steps that cannot last: input held longer lands later on a
// window that has changed under it.
inline void runExceptInput() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // The pass took the wake-up that input queued meanwhile had raised and
  // left the input waiting: without a new one the loop around this step
  // would sleep on it until something else came (a click made while an
  // upload stalls would land when the transfer moves again).
  if (QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance()) events->wakeUp();
}

// Inside a wait on the service, a transfer, an import or other long work:
// everything pending runs, the person's input included, as it comes. What
// would start the same work again must be disabled or guarded by the
// caller. When the program is on its way out (its window closed, File >
// Exit) the wait ends here with QuitRequested.
inline void runAll() {
  QCoreApplication::processEvents();
  quitting::leaveIfRequested();
}

}  // namespace pendingevents

// How many responsive waits are on the stack now and the most seen at once:
// what a bench or a test reads to show that waits do not pile up.
namespace waitdepth {
inline std::atomic<int> now{0};
inline std::atomic<int> deepest{0};
struct Level {
  Level() {
    const int depth = ++now;
    for (int seen = deepest; depth > seen && !deepest.compare_exchange_weak(seen, depth);) {
    }
  }
  ~Level() { --now; }
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;
};
}  // namespace waitdepth

namespace aside {

// Decoding and drawing go below the window's thread, so that on a busy
// machine the window keeps its turn on the processor; a transfer or a short
// read stays level with it, or a busy machine would starve what the person
// waits for. A lowered thread cannot be raised again: each has its workers.
enum class Priority { LevelWithWindow, BelowWindow };

// Every step has its own wait on the window's thread, so as many run at once
// as waits are nested: none queues behind another.
inline QThreadPool& pool(Priority priority) {
  auto make = [](QThread::Priority threads) {
    auto* workers = new QThreadPool;  // lives as long as the process
    workers->setMaxThreadCount(INT_MAX);
    workers->setThreadPriority(threads);
    return workers;
  };
  static QThreadPool* const level = make(QThread::InheritPriority);
  static QThreadPool* const below = make(QThread::LowPriority);
  return *(priority == Priority::BelowWindow ? below : level);
}

// Runs a long step on a worker of the given priority while the caller's
// thread runs its event loop: the person's clicks and keys are taken as they
// come, so the caller keeps itself safe by its state (what would start the
// same work again is guarded or disabled). What the step throws comes out
// here. When the program is on its way out meanwhile, the step is waited for
// (a step that can last looks at quitting::requested itself) and
// QuitRequested thrown. `eachPass` runs on the caller's thread whenever the
// waiting loop has run what was pending (a check that tells the step to
// stop); it must not throw. A step that reports progress posts it to the
// window, which wakes for it.
template <typename F, typename P>
auto run(Priority priority, F step, P eachPass) -> decltype(step()) {
  using R = decltype(step());
  using Stored = std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>;
  Stored result{};
  std::exception_ptr failure;
  QFutureWatcher<void> watcher;
  // The step uses the caller's locals: it is done before they go, whatever way out.
  auto done = onScopeExit([&watcher] { watcher.waitForFinished(); });
  QEventLoop loop;
  QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
  QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance();
  if (events)
    QObject::connect(events, &QAbstractEventDispatcher::aboutToBlock, &loop, [&loop, &eachPass] {
      eachPass();
      // Before the program's own loop runs, quitting exits no loop: this one ends here.
      if (quitting::requested()) loop.quit();
    });
  QThread* const waiting = QThread::currentThread();
  watcher.setFuture(QtConcurrent::run(&pool(priority), [&] {
    // A step not started by the time its caller waits for it runs on the
    // caller's own thread, the window's: only a pool's thread is lowered.
    if (priority == Priority::BelowWindow && QThread::currentThread() != waiting)
      threadpriority::lowerThisThread();
    try {
      if constexpr (std::is_void_v<R>)
        step();
      else
        result.emplace(step());
    } catch (...) {  // nothing may leave the worker; it comes out on the caller's thread
      failure = std::current_exception();
    }
  }));
  const waitdepth::Level level;
  // Another loop's exit can end this one early; the step's locals live until it is done.
  while (events && !watcher.isFinished()) {
    // Input that a pass excluding it left waiting raises no wake-up of its
    // own: woken now, the loop takes it at once rather than with the next event.
    events->wakeUp();
    loop.exec();
    if (quitting::requested()) {
      watcher.waitForFinished();
      quitting::leaveIfRequested();
    }
  }
  watcher.waitForFinished();
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<R>) return std::move(*result);
}

}  // namespace aside

// A transfer, a file's head, an answer to read: level with the window.
template <typename F, typename P>
auto runAside(F step, P eachPass) -> decltype(step()) {
  return aside::run(aside::Priority::LevelWithWindow, std::move(step), std::move(eachPass));
}

template <typename F>
auto runAside(F step) -> decltype(step()) {
  return aside::run(aside::Priority::LevelWithWindow, std::move(step), [] {});
}

// Decoding a large picture, drawing and saving a page: below the window.
template <typename F>
auto runAsideBelowWindow(F step) -> decltype(step()) {
  return aside::run(aside::Priority::BelowWindow, std::move(step), [] {});
}
