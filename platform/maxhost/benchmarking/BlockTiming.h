// Support for benchmarks that time an external block by block: clock readings in seconds, the
// quantiles of the sorted per-block times, and an optional real-time scheduling class for the
// timing thread.
#pragma once

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace maxhostbench {

// The clock's reading in seconds (CLOCK_MONOTONIC, CLOCK_THREAD_CPUTIME_ID, ...).
inline double clockSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// With ZORVO_BENCH_FIFO=1 in the environment: the calling thread pinned to its current core and
// scheduled SCHED_FIFO (priority 80) when the system grants it. True when granted.
inline bool enterFifoIfAsked() {
  const char* asked = std::getenv("ZORVO_BENCH_FIFO");
  if (asked == nullptr || std::string(asked) != "1") return false;
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  CPU_SET(sched_getcpu(), &cpus);
  pthread_setaffinity_np(pthread_self(), sizeof(cpus), &cpus);
  sched_param parameter{};
  parameter.sched_priority = 80;
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter) == 0;
}

// Back to the ordinary scheduling class.
inline void leaveFifo() {
  sched_param parameter{};
  pthread_setschedparam(pthread_self(), SCHED_OTHER, &parameter);
}

// The q-quantile (0 .. 1) of sorted, non-empty values.
inline double quantile(const std::vector<double>& sorted, double q) {
  return sorted[std::min(sorted.size() - 1, std::size_t(q * double(sorted.size())))];
}

} // namespace maxhostbench
