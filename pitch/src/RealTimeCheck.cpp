/*
 * Reads the calling thread's CPU clock around each of three estimates, so time spent preempted is
 * not counted, and keeps the smallest difference.
 */
#include "RealTimeCheck.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

} // namespace

double yin_estimate_seconds(YinEstimator& estimator, int n) {
  if (n <= 0) return 0.0;
  // An estimate reads 2n - 1 samples, so 2n floats are enough.
  std::vector<float> frame(2 * static_cast<size_t>(n)), corr(static_cast<size_t>(n));
  double least = 1e30;
  for (int i = 0; i < 3; ++i) { // the first also pays for cold memory
    double aperiodicity = 1.0;
    const double start = threadSeconds();
    estimator.estimate(frame.data(), corr.data(), n, 0.1, 0.3, &aperiodicity);
    least = std::min(least, threadSeconds() - start);
  }
  return least;
}
