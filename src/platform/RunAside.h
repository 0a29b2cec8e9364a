#pragma once
#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <future>

// Runs a long step (decoding a picture, reading a large file) on a worker
// thread while the caller's thread keeps painting and answering; the user's
// input waits until the step is done, so no second action starts inside it.
// What the step throws comes out here.
template <typename F>
auto runAside(F step) -> decltype(step()) {
  auto result = std::async(std::launch::async, std::move(step));
  while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return result.get();
}
