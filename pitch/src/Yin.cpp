#include "Yin.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

struct Candidate {
  double value;
  double lag;
};

constexpr int kMaxCandidates = 64;

// r(tau) for tau in [first, n) summed one lag at a time, in the order of j.
void correlatePlain(const float* values, float* corr, int n, int first) {
  for (int tau = first; tau < n; ++tau) {
    float sum = 0.0f;
    for (int j = 0; j < n; ++j) sum += values[j] * values[j + tau];
    corr[tau] = sum;
  }
}

// r(tau) for Lanes x Blocks lags at once: lane i of block b sums for lag tau + Lanes * b + i, in
// the order of j, one product and one sum rounded to float per step (no contraction), exactly as
// correlatePlain does. The blocks keep enough sums in flight to hide the latency of the adds.
template <int Bytes, int Blocks>
__attribute__((always_inline)) inline int correlateLanes(const float* values, float* corr, int n) {
  typedef float Vector __attribute__((vector_size(Bytes)));
  constexpr int lanes = Bytes / int(sizeof(float));
  constexpr int stride = lanes * Blocks;
  int tau = 0;
  for (; tau + stride <= n; tau += stride) {
    Vector sums[Blocks] = {};
    for (int j = 0; j < n; ++j) {
      Vector x = Vector{} + values[j];
      const float* shifted = values + j + tau;
      for (int b = 0; b < Blocks; ++b) {
        Vector y;
        std::memcpy(&y, shifted + lanes * b, sizeof y);
        sums[b] += x * y;
      }
    }
    for (int b = 0; b < Blocks; ++b) std::memcpy(corr + tau + lanes * b, &sums[b], sizeof sums[b]);
  }
  return tau;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void correlateWide(const float* values, float* corr, int n) {
  correlatePlain(values, corr, n, correlateLanes<32, 2>(values, corr, n));
}
#endif

void correlateNarrow(const float* values, float* corr, int n) {
  correlatePlain(values, corr, n, correlateLanes<16, 4>(values, corr, n));
}

} // namespace

void yin_correlation(const float* values, float* corr, int n) {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2")) {
    correlateWide(values, corr, n);
    return;
  }
#endif
  correlateNarrow(values, corr, n);
}

double yin_lag_from_correlation(const float* values, const float* corr, int n, double relativeThreshold,
                                double absoluteThreshold, double* aperiodicity) {
  *aperiodicity = 1.0;
  if (n <= 0) return n;

  Candidate records[kMaxCandidates];
  int count = 0;
  double bestValue = 1.0;
  double bestLag = n;

  // d(tau) needs the energy of the window shifted by tau; it is carried forward one lag at a
  // time instead of being summed again for every lag.
  const double r0 = corr[0];
  auto square = [](float v) { return double(v) * double(v); };
  auto difference = [&](int tau, double energy) {
    float twice = 2.0f * corr[tau];
    return r0 + energy - double(twice);
  };

  // The difference function is a cancellation, r(0) + E(tau) - 2 r(tau), of float sums each
  // rounded by some sqrt(n) float steps of its size. Where the mean of d over the lags 1 .. tau
  // is within that rounding (a near-constant frame: the idle output of a filter with an
  // anti-denormal offset, a slow drift), d's minima are rounding and its normalised values
  // rounding over rounding, which took such frames for periods of two samples; no minimum is
  // recorded there. A real period has the mean of the lags before it far above (a periodic frame
  // near half its energy).
  const double roundingOfD = std::sqrt(double(n)) * FLT_EPSILON;
  // A frame so far below full scale that its float products underflow (noise under about -320
  // dB, the last of a decaying tail) has a float r(0) and r(tau) that lost up to FLT_MIN a
  // product, while E(tau) is carried in double: d is then their disagreement, negative as often
  // as not, which read as perfect periods at random lags. Where that loss can exceed d's
  // rounding the frame holds no period.
  if (!(roundingOfD * r0 > 2.0 * double(n) * double(FLT_MIN))) return bestLag;
  if (n >= 4) {
    double energy = r0 + square(values[n]) - square(values[0]); // E(1)
    double dPrev = difference(1, energy);
    double cumulative = dPrev;                                   // S(1)
    energy += square(values[1 + n]) - square(values[1]);         // E(2)
    double dCur = difference(2, energy);
    cumulative += dCur;                                          // S(2)
    for (int tau = 2; tau < n - 1; ++tau) {
      energy += square(values[tau + n]) - square(values[tau]);   // E(tau + 1)
      double dNext = difference(tau + 1, energy);
      if (dPrev > dCur && dNext > dCur && cumulative > roundingOfD * double(tau) * (r0 + energy)) {
        double c = dPrev + dNext - 2.0 * dCur;
        double b = (dNext - dPrev) * 0.5;
        double v = (dCur - b * b / (2.0 * c)) * tau / cumulative;
        if (v < 0.0) v = 0.0;
        if (absoluteThreshold > v) {
          double lag = tau - b / c;
          records[count++] = {v, lag};
          if (v < bestValue) {
            bestValue = v;
            bestLag = lag;
          }
          if (count == kMaxCandidates) break;
        }
      }
      cumulative += dNext;
      dPrev = dCur;
      dCur = dNext;
    }
  }

  for (int i = 0; i < count; ++i) {
    if (records[i].value < relativeThreshold + bestValue) {
      *aperiodicity = records[i].value;
      return records[i].lag;
    }
  }
  *aperiodicity = bestValue;
  return bestLag;
}

double yin_calculate_lag(const float* values, float* corr, int n, double relativeThreshold,
                         double absoluteThreshold, double* aperiodicity) {
  *aperiodicity = 1.0;
  if (n <= 0) return n;
  yin_correlation(values, corr, n);
  return yin_lag_from_correlation(values, corr, n, relativeThreshold, absoluteThreshold, aperiodicity);
}
