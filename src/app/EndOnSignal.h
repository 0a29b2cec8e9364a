#pragma once

// SIGTERM, SIGINT and SIGHUP (a desktop's shutdown, kill, Ctrl+C, a closed
// terminal) end the program as File > Exit does: the main window closes,
// which saves the preferences, and the event loop returns, which frees the
// single-instance lock. The handler only writes a byte into a pipe; the
// window's thread reads it. A second signal ends the process at once.
namespace endonsignal {

// Once, on the window's thread, after the application object exists.
void install();

}  // namespace endonsignal
