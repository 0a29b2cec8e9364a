#pragma once

// Marks of the start-up's phases, for the start-up benchmark. Only when the
// environment variable TESSIVO_STARTUP_TRACE names a file: each mark then
// appends "name nanoseconds" to it, read from the monotonic clock that the
// benchmark reads before it launches the program. Otherwise a mark does
// nothing.
namespace startuptrace {
void mark(const char* name);
// Appends "library <path>" for each shared library the process has loaded,
// by the path the loader opened it under (links not followed),
// so that the benchmark sees what a phase needed, not what came after it.
void libraries();
}  // namespace startuptrace
