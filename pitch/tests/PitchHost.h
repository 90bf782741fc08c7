// Helpers of the pitch externals' host tests: maxhost runs, generated WAV files, outlet lines and
// a pitch measurement independent of the externals (the mean squared difference of a long
// stretch against itself, minimised over the lag with parabolic refinement).
#pragma once

#include "AudioFiles.h"
#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace pitchtest {

namespace fs = std::filesystem;

constexpr double kRate = 44100.0;

using maxhosttest::Result;

// One outlet message "outlet K: float V".
struct Value {
  long outlet;
  double value;
};

inline std::vector<float> silence(double seconds) { return std::vector<float>(size_t(seconds * kRate), 0.0f); }

// sum_h sin(2 pi h f t + 0.3 h) / h, scaled by amplitude.
inline std::vector<float> harmonicTone(double f0, double seconds, double amplitude, int harmonics) {
  std::vector<float> x(size_t(seconds * kRate));
  for (size_t i = 0; i < x.size(); ++i) {
    double t = double(i) / kRate, s = 0;
    for (int h = 1; h <= harmonics && h * f0 < 0.45 * kRate; ++h) {
      s += std::sin(2 * std::numbers::pi * h * f0 * t + 0.3 * h) / h;
    }
    x[i] = float(amplitude * s);
  }
  return x;
}

inline std::vector<float> concat(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Deterministic white noise in [-amplitude, amplitude).
inline std::vector<float> noise(double seconds, double amplitude) {
  std::vector<float> x(size_t(seconds * kRate));
  std::uint32_t s = 12345;
  for (float& v : x) {
    s = s * 1664525u + 1013904223u;
    v = float(amplitude * (2.0 * (s / 4294967296.0) - 1.0));
  }
  return x;
}

// Fundamental frequency of x[from, from + 2 * span) by the lag that minimises the mean squared
// difference (the smallest lag whose minimum is within 2 % of the signal power of the best).
inline double measureF0(const std::vector<float>& x, size_t from, size_t span, double minHz = 60,
                        double maxHz = 1500) {
  int lo = int(kRate / maxHz), hi = int(kRate / minHz) + 2;
  std::vector<double> d(size_t(hi + 2), 0.0);
  double power = 0;
  for (size_t j = 0; j < span; ++j) power += double(x[from + j]) * x[from + j];
  power /= double(span);
  for (int tau = lo - 1; tau <= hi + 1; ++tau) {
    double s = 0;
    for (size_t j = 0; j < span; ++j) {
      double e = double(x[from + j]) - double(x[from + j + size_t(tau)]);
      s += e * e;
    }
    d[size_t(tau)] = s / double(span);
  }
  double best = *std::min_element(d.begin() + lo, d.begin() + hi + 1);
  for (int tau = lo; tau <= hi; ++tau) {
    if (d[size_t(tau)] <= best + 0.02 * power && d[size_t(tau)] <= d[size_t(tau - 1)] &&
        d[size_t(tau)] <= d[size_t(tau + 1)]) {
      double a = d[size_t(tau - 1)], b = d[size_t(tau)], c = d[size_t(tau + 1)];
      double den = a - 2 * b + c;
      double offset = den > 0 ? 0.5 * (a - c) / den : 0.0;
      return kRate / (tau + offset);
    }
  }
  return 0;
}

inline double cents(double f, double reference) { return 1200.0 * std::log2(f / reference); }

// The input faults of the bad-input tables: a NaN sample at 0.1 s, an infinite one at 0.15 s and
// a huge one (1e30) at 0.2 s; or NaN throughout the first 0.1 s.
enum class Fault { none, nanInfHuge, nanStart };

inline std::vector<float> withFault(std::vector<float> x, Fault fault) {
  const size_t at = size_t(0.1 * kRate);
  if (x.size() <= 2 * at) return x;
  if (fault == Fault::nanInfHuge) {
    x[at] = std::numeric_limits<float>::quiet_NaN();
    x[at + at / 2] = -std::numeric_limits<float>::infinity();
    x[2 * at] = 1e30f;
  }
  if (fault == Fault::nanStart) std::fill(x.begin(), x.begin() + long(at), std::numeric_limits<float>::quiet_NaN());
  return x;
}

// Each expected line appears in `out` as a whole line, in this order.
inline ::testing::AssertionResult linesInOrder(const std::string& out, const std::vector<std::string>& expected) {
  size_t from = 0;
  for (const std::string& line : expected) {
    size_t at = out.find(line + "\n", from);
    while (at != std::string::npos && at > 0 && out[at - 1] != '\n') at = out.find(line + "\n", at + 1);
    if (at == std::string::npos) return ::testing::AssertionFailure() << "missing or out of order: " << line;
    from = at + line.size() + 1;
  }
  return ::testing::AssertionSuccess();
}

// The largest magnitude of x, or infinity when a sample is not finite.
inline double peakOrInfinity(const std::vector<float>& x) {
  double peak = 0;
  for (float v : x) {
    if (!std::isfinite(v)) return std::numeric_limits<double>::infinity();
    peak = std::max(peak, double(std::fabs(v)));
  }
  return peak;
}

class HostTest : public maxhosttest::HostFolderTest {
protected:
  HostTest() : HostFolderTest("pitch_test_", false) {}

  std::string writeWav(const std::string& name, const std::vector<float>& samples) const {
    std::string error;
    auto writer = maxhost::AudioWriter::create(path(name), 1, kRate, error);
    EXPECT_TRUE(writer) << error;
    if (writer) writer->write(samples.data(), long(samples.size()), error);
    return path(name);
  }

  // Channel `channel` of a rendered file.
  std::vector<float> readWav(const std::string& name, int channel = 0, int* channels = nullptr) const {
    std::string error;
    auto reader = maxhost::AudioReader::open(path(name), error);
    EXPECT_TRUE(reader) << error;
    if (!reader) return {};
    int c = reader->channels();
    if (channels) *channels = c;
    std::vector<float> all(size_t(reader->frames() * c));
    reader->read(all.data(), reader->frames());
    std::vector<float> one(size_t(reader->frames()));
    for (size_t f = 0; f < one.size(); ++f) one[f] = all[f * size_t(c) + size_t(channel)];
    return one;
  }

  static std::vector<Value> floats(const std::string& out) {
    std::vector<Value> values;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      long k = 0;
      char rest[64] = {};
      if (std::sscanf(line.c_str(), "outlet %ld: float %63s", &k, rest) == 2) {
        values.push_back({k, std::strtod(rest, nullptr)});
      }
    }
    return values;
  }
  static std::vector<double> outlet(const std::vector<Value>& values, long k) {
    std::vector<double> v;
    for (const Value& x : values) {
      if (x.outlet == k) v.push_back(x.value);
    }
    return v;
  }
};

} // namespace pitchtest
