#pragma once
#include <chrono>
#include <future>

#include "platform/PendingEvents.h"
#include "platform/Quitting.h"

// Runs a long step (decoding a picture, reading a large file) on a worker
// thread while the caller's thread keeps painting and answering. The
// person's input is taken as it comes (pendingevents::runAll): what would
// start the same step again is the caller's to disable or guard. What the
// step throws comes out here. When the program is on its way out meanwhile,
// the step is waited for (a step that can last looks at quitting::requested
// itself) and QuitRequested thrown.
// `waiting` runs on the caller's thread before each such turn (a progress
// bar read from what the step shares).
template <typename F, typename W>
auto runAside(F step, W waiting) -> decltype(step()) {
  auto result = std::async(std::launch::async, std::move(step));
  while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    waiting();
    QCoreApplication::processEvents();
    if (quitting::requested()) {
      result.wait();
      quitting::leaveIfRequested();
    }
  }
  return result.get();
}

template <typename F>
auto runAside(F step) -> decltype(step()) {
  return runAside(std::move(step), [] {});
}
