#include "Interrupts.h"

#include "maxsdk_host.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace maxhost {

namespace {

std::atomic<int> noted{0};
std::atomic<pid_t> self{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the signal handlers use them");

extern "C" void noteSignal(int signal) {
  int expected = 0;
  noted.compare_exchange_strong(expected, signal, std::memory_order_relaxed);
}

// The kernel raises SIGXFSZ on a write of ours that goes beyond the file-size limit, as if the
// process had sent it to itself; that write fails with EFBIG, which the writer reports as the
// write failure it is. Sent by another process, the signal stops the run as the others do.
extern "C" void noteFileSizeSignal(int signal, siginfo_t* info, void*) {
  if (info != nullptr && info->si_code == SI_USER && info->si_pid == self.load(std::memory_order_relaxed)) return;
  noteSignal(signal);
}

bool ignoredAtStart(int signal) {
  struct sigaction now {};
  return sigaction(signal, nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN;
}

// SA_RESTART: a call that the signal lands in (a line written to a full pipe, which a slow
// reader of standard output leaves) goes on once the signal is noted, rather than failing with
// EINTR, which would lose the line (stdio drops it) of a save the run still completes.
void handle(int signal, int flags) {
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags | SA_RESTART;
  sigaction(signal, &action, nullptr);
}

} // namespace

void installInterruptHandlers() {
  self.store(::getpid(), std::memory_order_relaxed);
  // SA_RESETHAND: the first signal is noted and the run ends cleanly; a second one ends it now.
  // Also where the process was started with them ignored (a shell's background job): a script
  // stops its background render with them.
  for (int signal : {SIGINT, SIGTERM, SIGQUIT}) handle(signal, SA_RESETHAND);
  // Each of these may come more than once for one cause, and each time is noted: a closed terminal
  // sends SIGHUP from the shell, which passes its own on to its jobs, and again from the kernel
  // when the shell has gone; the soft CPU-time limit sends SIGXCPU every second until the hard
  // limit ends the process. SIGHUP ignored from the start (nohup) stays ignored.
  if (!ignoredAtStart(SIGHUP)) handle(SIGHUP, 0);
  handle(SIGXCPU, 0);
  // A closed pipe keeps being noted: later writes to it fail with EPIPE instead of ending the
  // process before the output file is complete.
  handle(SIGPIPE, 0);
  // A file-size limit makes a write fail with EFBIG, reported, instead of ending the process.
  struct sigaction fileSize {};
  fileSize.sa_sigaction = noteFileSizeSignal;
  sigemptyset(&fileSize.sa_mask);
  fileSize.sa_flags = SA_SIGINFO | SA_RESTART;
  sigaction(SIGXFSZ, &fileSize, nullptr);
  // The main thread's deferred work (saves, exports) stops at the next item too, rather than
  // running every queued save before the signal is heard.
  maxsdk::host::setServiceStop([] { return interruptSignal() != 0; });
}

int interruptSignal() { return noted.load(std::memory_order_relaxed); }

void clearInterrupt() { noted.store(0, std::memory_order_relaxed); }

} // namespace maxhost
