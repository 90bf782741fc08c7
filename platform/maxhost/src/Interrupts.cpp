#include "Interrupts.h"

#include "maxsdk_host.h"

#include <atomic>
#include <csignal>

namespace maxhost {

namespace {

std::atomic<int> noted{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores into it");

extern "C" void noteSignal(int signal) {
  int expected = 0;
  noted.compare_exchange_strong(expected, signal, std::memory_order_relaxed);
}

void handle(int signal, int flags) {
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

} // namespace

void installInterruptHandlers() {
  // SA_RESETHAND: the first signal is noted and the run ends cleanly; a second one ends it now.
  handle(SIGINT, SA_RESETHAND);
  handle(SIGTERM, SA_RESETHAND);
  // A closed pipe keeps being noted: later writes to it fail with EPIPE instead of ending the
  // process before the output file is complete.
  handle(SIGPIPE, 0);
  // A file-size limit makes a write fail with EFBIG, reported, instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // The main thread's deferred work (saves, exports) stops at the next item too, rather than
  // running every queued save before the signal is heard.
  maxsdk::host::setServiceStop([] { return interruptSignal() != 0; });
}

int interruptSignal() { return noted.load(std::memory_order_relaxed); }

void clearInterrupt() { noted.store(0, std::memory_order_relaxed); }

} // namespace maxhost
