#pragma once
#include <QString>
#include <functional>

// How code below the window writes a line of the debug log: the caller hands
// in where lines go. An empty LogFn drops them.
using LogFn = std::function<void(const QString& line)>;

inline void logLine(const LogFn& log, const QString& line) {
  if (log) log(line);
}
