#pragma once
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <exception>
#include <future>
#include <optional>
#include <type_traits>

#include "platform/ThreadPriority.h"

// Runs a long step (decoding a picture, reading a large file) on a worker
// thread while the caller's thread keeps painting and answering; the user's
// input waits until the step is done, so no second action starts inside it.
// What the step throws comes out here.
// `waiting` runs on the caller's thread before each such turn (a progress
// bar read from what the step shares).
template <typename F, typename W>
auto runAside(F step, W waiting) -> decltype(step()) {
  auto result = std::async(std::launch::async, std::move(step));
  while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    waiting();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  return result.get();
}

template <typename F>
auto runAside(F step) -> decltype(step()) {
  return runAside(std::move(step), [] {});
}

namespace aside {
// The workers of long steps: below the window's thread, so that on a busy
// machine the window keeps its turn on the processor.
inline QThreadPool& pool() {
  static QThreadPool* workers = [] {
    auto* p = new QThreadPool;  // lives as long as the process
    p->setThreadPriority(QThread::LowPriority);
    return p;
  }();
  return *workers;
}
}  // namespace aside

// Runs a long step (decoding a picture, drawing and saving a page) on a
// lowered worker thread while the caller's thread runs its event loop as
// usual: the person's clicks and keys are taken as they come, so the caller
// keeps itself safe by its state (what would start the same work again is
// guarded or disabled). What the step throws comes out here.
template <typename F>
auto runAsideTakingInput(F step) -> decltype(step()) {
  using R = decltype(step());
  using Stored = std::conditional_t<std::is_void_v<R>, bool, std::optional<R>>;
  Stored result{};
  std::exception_ptr failure;
  QFutureWatcher<void> watcher;
  QEventLoop loop;
  QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
  watcher.setFuture(QtConcurrent::run(&aside::pool(), [&] {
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
  // Another loop's exit can end this one early; the step's locals live until it is done.
  while (!watcher.isFinished()) {
    // Input that a pass excluding it left waiting raises no wake-up of its
    // own: woken now, the loop takes it at once rather than with the next event.
    if (QAbstractEventDispatcher* events = QAbstractEventDispatcher::instance()) events->wakeUp();
    loop.exec();
  }
  watcher.waitForFinished();
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<R>) return std::move(*result);
}
