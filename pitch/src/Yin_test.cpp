// The estimator against the YIN definition computed directly in double precision, and the
// behaviour at its edges.
#include "Yin.h"
#include "YinEstimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace {

struct Estimate {
  double lag;
  double aperiodicity;
};

// d(tau) = sum_j (x[j] - x[j + tau])^2 over a window of n, the cumulative-mean normalisation,
// parabolic refinement of strict minima, at most `cap` candidates, the first within the relative
// threshold of the best one.
Estimate reference(const std::vector<float>& x, int n, double rel, double abs, int cap = 64) {
  auto d = [&](int tau) {
    double s = 0;
    for (int j = 0; j < n; ++j) {
      double diff = double(x[size_t(j)]) - double(x[size_t(j + tau)]);
      s += diff * diff;
    }
    return s;
  };
  std::vector<double> dv(size_t(n), 0.0);
  for (int tau = 1; tau < n; ++tau) dv[size_t(tau)] = d(tau);
  std::vector<std::pair<double, double>> records;
  double bestV = 1.0, bestLag = n, sum = dv[1];
  for (int tau = 2; tau < n - 1 && int(records.size()) < cap; ++tau) {
    sum += dv[size_t(tau)];
    double a = dv[size_t(tau - 1)], m = dv[size_t(tau)], b = dv[size_t(tau + 1)];
    if (!(a > m && b > m)) continue;
    double c = a + b - 2 * m, h = (b - a) * 0.5;
    double v = std::max(0.0, (m - h * h / (2 * c)) * tau / sum);
    if (!(abs > v)) continue;
    records.emplace_back(v, tau - h / c);
    if (v < bestV) {
      bestV = v;
      bestLag = tau - h / c;
    }
  }
  for (auto [v, lag] : records) {
    if (v < rel + bestV) return {lag, v};
  }
  return {bestLag, bestV};
}

Estimate estimate(const std::vector<float>& x, int n, double rel, double abs) {
  std::vector<float> corr(static_cast<size_t>(n));
  Estimate e{};
  e.lag = yin_calculate_lag(x.data(), corr.data(), n, rel, abs, &e.aperiodicity);
  return e;
}

std::vector<float> harmonic(int samples, double period, int harmonics, double phase = 0.3) {
  std::vector<float> x(static_cast<size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    double s = 0;
    for (int h = 1; h <= harmonics; ++h) s += std::sin(2 * std::numbers::pi * h * i / period + phase * h) / h;
    x[size_t(i)] = float(s);
  }
  return x;
}

TEST(Yin, PeriodicFramesGiveTheirPeriodWithLowAperiodicity) {
  for (double period : {3.0, 7.0, 20.25, 61.7, 120.0}) {
    for (int harmonics : {1, 5}) {
      int n = 128;
      auto x = harmonic(2 * n - 1, period, harmonics);
      Estimate e = estimate(x, n, 0.1, 1.0);
      EXPECT_NEAR(e.lag, period, 0.05 * std::max(1.0, period / 10)) << period << " " << harmonics;
      EXPECT_LT(e.aperiodicity, 0.02) << period;
    }
  }
}

TEST(Yin, MatchesTheDefinitionOnNoiseAndTones) {
  std::mt19937 rng(7);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  for (int trial = 0; trial < 20; ++trial) {
    int n = 16 + 23 * trial;
    auto x = harmonic(2 * n - 1, 3.0 + trial * 4.3, 1 + trial % 4);
    for (float& v : x) v += 0.3f * noise(rng);
    for (auto [rel, abs] : {std::pair{0.1, 1.0}, std::pair{0.0, 0.5}, std::pair{0.3, 0.3}}) {
      Estimate got = estimate(x, n, rel, abs), want = reference(x, n, rel, abs);
      EXPECT_NEAR(got.lag, want.lag, 1e-3) << trial << " " << rel;
      EXPECT_NEAR(got.aperiodicity, want.aperiodicity, 1e-4) << trial << " " << rel;
    }
  }
}

TEST(Yin, ScanStopsAfterSixtyFourCandidates) {
  // White noise with a high absolute threshold records every minimum; the best one beyond the
  // 64th record must not be seen.
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  int n = 1024;
  std::vector<float> x(size_t(2 * n - 1));
  for (float& v : x) v = noise(rng);
  Estimate got = estimate(x, n, 0.0, 10.0);
  Estimate capped = reference(x, n, 0.0, 10.0, 64), uncapped = reference(x, n, 0.0, 10.0, 100000);
  ASSERT_NE(capped.lag, uncapped.lag) << "the frame does not exercise the cap";
  EXPECT_NEAR(got.lag, capped.lag, 1e-3);
  EXPECT_NEAR(got.aperiodicity, capped.aperiodicity, 1e-4);
}

TEST(Yin, FramesWithoutCandidates) {
  std::vector<float> silence(255, 0.0f);
  std::vector<float> corr(128, -1.0f);
  double ap = 0;
  EXPECT_EQ(yin_calculate_lag(silence.data(), corr.data(), 128, 0.1, 1.0, &ap), 128.0);
  EXPECT_EQ(ap, 1.0);
  EXPECT_EQ(corr[0], 0.0f);

  auto tone = harmonic(255, 10.0, 3);
  EXPECT_EQ(yin_calculate_lag(tone.data(), corr.data(), 128, 0.1, 0.0, &ap), 128.0); // absolute 0
  EXPECT_EQ(ap, 1.0);
  for (int n : {1, 2, 3}) {
    EXPECT_EQ(yin_calculate_lag(tone.data(), corr.data(), n, 0.1, 1.0, &ap), double(n));
    EXPECT_EQ(ap, 1.0);
  }
}

TEST(Yin, EnergyAndThresholds) {
  int n = 128;
  auto x = harmonic(2 * n - 1, 16.0, 1);
  std::vector<float> corr(static_cast<size_t>(n));
  double ap = 0;
  yin_calculate_lag(x.data(), corr.data(), n, 0.1, 1.0, &ap);
  double energy = 0;
  for (int j = 0; j < n; ++j) energy += double(x[size_t(j)]) * x[size_t(j)];
  EXPECT_NEAR(corr[0], energy, 1e-4 * energy);

  // Minima at every multiple of the period: relative 0.1 takes the first, relative 0 the best.
  Estimate first = estimate(x, n, 0.1, 1.0), best = estimate(x, n, 0.0, 1.0),
           wantBest = reference(x, n, 0.0, 1.0);
  EXPECT_NEAR(first.lag, 16.0, 0.01);
  EXPECT_NEAR(best.lag, wantBest.lag, 1e-3);
}

// A constant that drifts slowly (a filter's anti-denormal offset, a DC offset settling) has a
// difference function within the rounding of its float correlation at the short lags: no
// period, at any level (the rounding once passed for periods of 2 to 30 samples).
TEST(Yin, DriftingConstantsHaveNoPeriod) {
  for (double level : {1.4e-19, 0.5}) {
    for (double slope : {1e-5, 1e-4}) {
      for (int n : {113, 128, 500, 2000}) {
        std::vector<float> x(static_cast<size_t>(2 * n));
        for (int i = 0; i < 2 * n; ++i) x[size_t(i)] = float(level * (1.0 - slope * i + 1e-5 * std::sin(i * 0.001)));
        std::vector<float> corr(static_cast<size_t>(n));
        YinEstimator estimator(n);
        double ap = 0;
        EXPECT_EQ(estimator.estimate(x.data(), corr.data(), n, 0.1, 0.3, &ap), double(n)) << level << " " << slope << " " << n;
        EXPECT_EQ(ap, 1.0);
      }
    }
  }
}

// Noise so far below full scale that its float products underflow (the end of a decaying tail)
// has no period, through the direct sums and the transforms alike: its float r(0) is 0 while the
// energies carried in double are not, which once read as perfect periods at random lags.
TEST(Yin, NoiseWhoseProductsUnderflowHasNoPeriod) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (float level : {1e-25f, 1e-30f, 1e-35f}) {
    for (int n : {128, 1024, 2402}) {
      std::vector<float> x(size_t(2 * n - 1));
      for (float& v : x) v = level * noise(rng);
      YinEstimator estimator(n);
      std::vector<float> corr(static_cast<size_t>(n));
      double ap = 0;
      EXPECT_EQ(estimator.estimate(x.data(), corr.data(), n, 0.1, 0.3, &ap), double(n)) << level << " " << n;
      EXPECT_EQ(ap, 1.0) << level << " " << n;
    }
  }
}

TEST(Yin, LanesSumAsThePlainLoopToTheBit) {
  // Several lags at once in vector lanes, each summed in the order of the definition: the same
  // floats as one lag at a time, for lengths on and off the lanes' multiples.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  for (int n : {1, 5, 31, 32, 128, 129, 333}) {
    std::vector<float> x(size_t(2 * n - 1));
    for (float& v : x) v = noise(rng);
    std::vector<float> got(static_cast<size_t>(n)), plain(static_cast<size_t>(n));
    yin_correlation(x.data(), got.data(), n);
    for (int tau = 0; tau < n; ++tau) {
      float sum = 0.0f;
      for (int j = 0; j < n; ++j) sum += x[size_t(j)] * x[size_t(j + tau)];
      plain[size_t(tau)] = sum;
    }
    EXPECT_EQ(std::memcmp(got.data(), plain.data(), sizeof(float) * size_t(n)), 0) << n;
  }
}

TEST(YinEstimator, LongWindowsThroughSpectraMatchTheDefinition) {
  std::mt19937 rng(5);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  for (int n : {1100, 2402}) {
    for (double period : {9.5, 180.3, 801.0}) {
      auto x = harmonic(2 * n - 1, period, 6);
      for (float& v : x) v += 0.05f * noise(rng);
      YinEstimator estimator(n);
      std::vector<float> corr(static_cast<size_t>(n));
      for (auto [rel, abs] : {std::pair{0.1, 1.0}, std::pair{0.1, 0.3}}) {
        Estimate got{};
        got.lag = estimator.estimate(x.data(), corr.data(), n, rel, abs, &got.aperiodicity);
        Estimate want = reference(x, n, rel, abs);
        EXPECT_NEAR(got.lag, want.lag, 1e-3) << n << " " << period;
        EXPECT_NEAR(got.aperiodicity, want.aperiodicity, 1e-4) << n << " " << period;
      }
      double energy = 0;
      for (int j = 0; j < n; ++j) energy += double(x[size_t(j)]) * x[size_t(j)];
      EXPECT_NEAR(corr[0], energy, 1e-6 * energy);
    }
  }
}

TEST(YinEstimator, ShortWindowsAreTheDirectSums) {
  auto x = harmonic(2 * 1024 - 1, 37.7, 4);
  YinEstimator estimator(3000); // a set-up for long windows, which short ones do not use
  for (int n : {128, 1024}) {
    std::vector<float> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
    double apA = 0, apB = 0;
    EXPECT_EQ(estimator.estimate(x.data(), a.data(), n, 0.1, 0.3, &apA), yin_calculate_lag(x.data(), b.data(), n, 0.1, 0.3, &apB));
    EXPECT_EQ(apA, apB);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), sizeof(float) * size_t(n)), 0);
  }
}

TEST(YinEstimator, ConstantAndSilentLongFramesHaveNoPeriod) {
  // Every lag of a constant matches: no strict minimum, as the direct sums find (exactly 0 at
  // every lag), not the rounding of the transforms.
  const int n = 3000;
  YinEstimator estimator(n);
  std::vector<float> corr(static_cast<size_t>(n));
  for (float level : {0.0f, 1e-15f, 0.5f, -1.0f}) {
    std::vector<float> x(size_t(2 * n - 1), level);
    double ap = 0;
    EXPECT_EQ(estimator.estimate(x.data(), corr.data(), n, 0.1, 1.0, &ap), double(n)) << level;
    EXPECT_EQ(ap, 1.0) << level;
    std::vector<float> direct(static_cast<size_t>(n));
    EXPECT_EQ(yin_calculate_lag(x.data(), direct.data(), n, 0.1, 1.0, &ap), double(n)) << level;
  }
}

} // namespace
