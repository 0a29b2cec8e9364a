#pragma once

// The program on its way out: its window closed or File > Exit chosen while
// some handler still waits (on the service, a transfer, an import). Every
// such wait looks here on each pass and ends at once, so the program ends
// within a moment rather than when the work would have finished. Worker
// threads may read it too, to drop work nobody will see.
namespace quitting {

void request(int exitCode = 0);
bool requested();
int exitCode();

// Throws QuitRequested when the program is on its way out: nothing after
// the caller's wait runs.
void leaveIfRequested();

// Takes a request back, for tests that quit within a program that goes on
// with other tests; the program itself never comes back from one.
void resetForTests();

}  // namespace quitting
