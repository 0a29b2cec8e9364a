#pragma once
#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <future>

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
