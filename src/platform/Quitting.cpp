#include "platform/Quitting.h"

#include <atomic>

#include "platform/Exceptions.h"

namespace {
std::atomic_bool s_requested{false};
std::atomic_int s_exitCode{0};
}  // namespace

namespace quitting {

void request(int exitCode) {
  // The first request names the exit code; later ones only confirm it.
  if (!s_requested.exchange(true)) s_exitCode = exitCode;
}

bool requested() {
  return s_requested.load();
}

int exitCode() {
  return s_exitCode.load();
}

void leaveIfRequested() {
  if (requested()) throw QuitRequested{exitCode()};
}

void resetForTests() {
  s_exitCode = 0;
  s_requested = false;
}

}  // namespace quitting
