// What stops a run from outside: SIGINT (Ctrl-C), SIGTERM, SIGHUP (a closed terminal or a dropped
// remote connection), SIGQUIT (Ctrl-\), SIGXCPU (the soft CPU-time limit), SIGXFSZ sent by another
// process, and SIGPIPE (a reader of standard output that went away). The handlers only note the
// signal; the renderer looks at the note between blocks, the script between lines and the main
// thread's service between deferred calls, so that a stopped render still ends with a complete
// output file and no save is cut short.
#pragma once

namespace maxhost {

// Installs the handlers (once per process). A second SIGINT, SIGTERM or SIGQUIT ends the process
// at once, as the default action would have done the first time. SIGHUP stays ignored when the
// process was started with it ignored (nohup).
void installInterruptHandlers();
// The signal that asked the run to stop, or 0. Safe on any thread.
int interruptSignal();
// The exit status of a run stopped by `signal`: 128 + its number, as shells report it.
inline int interruptedStatus(int signal) { return 128 + signal; }
// For tests only: forgets the signal noted.
void clearInterrupt();

} // namespace maxhost
