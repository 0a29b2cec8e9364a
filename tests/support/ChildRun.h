#pragma once
// A journey that runs this program again as a child, to watch the process
// itself: the child reports lines on its standard output, the parent reads
// them. Times are the system's monotonic clock, the same in both processes.
#include <QByteArray>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace childrun {

inline qint64 now() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One line to the parent, at once.
inline void say(const QByteArray& line) {
  std::fputs(line.constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Tells the parent why and ends the child.
[[noreturn]] inline void fail(const char* why) {
  say(QByteArray("failed: ") + why);
  std::_Exit(2);
}

}  // namespace childrun
