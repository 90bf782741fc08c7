// What stops a run from outside: SIGINT, SIGTERM, and SIGPIPE (a reader of standard output that
// went away). The handlers only note the signal; the renderer looks at the note between blocks,
// the script between lines and the main thread's service between deferred calls, so that a
// stopped render still ends with a complete output file and no save is cut short.
#pragma once

namespace maxhost {

// Installs the handlers (once per process). A second SIGINT or SIGTERM ends the process at once,
// as the default action would have done the first time.
void installInterruptHandlers();
// The signal that asked the run to stop, or 0. Safe on any thread.
int interruptSignal();
// The exit status of a run stopped by `signal`: 128 + its number, as shells report it.
inline int interruptedStatus(int signal) { return 128 + signal; }
// For tests only: forgets the signal noted.
void clearInterrupt();

} // namespace maxhost
