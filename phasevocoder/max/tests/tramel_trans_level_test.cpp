// tramel.trans~'s level with the spectral envelope kept, the external loaded in this process.
// Reference: the level of the input's partials read on the input's own envelope at their
// transposed frequencies (a closed form).
#include "TramelTransHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace tramel;

using TramelTransLevel = HostTest;

// A harmonic tone of `count` partials of amplitude 1 / h^slope (phases 0.4·h), scaled to a peak
// of 0.5 (-6 dBFS); the partials' amplitudes, before that scaling, in `amplitudes`.
std::vector<float> levelTone(double f0, int count, double slope, size_t frames, std::vector<double>& amplitudes) {
  amplitudes.clear();
  for (int h = 1; h <= count; ++h) amplitudes.push_back(std::pow(double(h), -slope));
  std::vector<double> x(frames, 0.0);
  double peak = 0;
  for (size_t i = 0; i < frames; ++i) {
    for (int h = 1; h <= count; ++h)
      x[i] += amplitudes[size_t(h - 1)] * std::sin(2 * std::numbers::pi * f0 * h * double(i) / kRate + 0.4 * h);
    peak = std::max(peak, std::fabs(x[i]));
  }
  std::vector<float> out(frames);
  for (size_t i = 0; i < frames; ++i) out[i] = float(0.5 * x[i] / peak);
  return out;
}

// The level change (dB) of envelope preservation in closed form: the partials at T·h·f0 take the
// input's envelope there, the straight line in log amplitude between the input's partials, the
// first partial's level below it and nothing above the last; partials at or above Nyquist are
// gone.
double keptEnvelopeLevel(double f0, const std::vector<double>& amplitudes, double cents) {
  const double T = std::exp2(cents / 1200.0);
  const size_t n = amplitudes.size();
  double in = 0, out = 0;
  for (double a : amplitudes) in += a * a;
  for (size_t h = 1; h <= n; ++h) {
    const double f = T * double(h) * f0;
    if (f >= kRate / 2) continue;
    const double x = f / f0;  // the partial index the envelope is read at
    double a = 0;
    if (x <= 1)
      a = amplitudes[0];
    else if (x <= double(n) + 1e-9) {
      const size_t i = std::min(size_t(x), n - 1);  // between partials i and i + 1
      const double w = x - double(i);
      a = std::exp((1 - w) * std::log(amplitudes[i - 1]) + w * std::log(amplitudes[i]));
    }
    out += a * a;
  }
  return 10 * std::log10(out / in);
}

TEST_F(TramelTransLevel, KeptEnvelopeSetsTheLevelOverTwoOctavesEitherWay) {
  // -6 dBFS tones at 220 Hz, rendered over -2400 .. 2400 cents (the range set to match). With
  // "envpres" the level is that of the partials read on the envelope: partials falling 6 dB an
  // octave (1/h, 10 of them, the last at 2.2 kHz) come out louder down and softer up, as the
  // closed form says (measured within 0.1 dB of it downward; 2.1 and 2.6 dB above it an octave
  // and two up, where the envelope beyond the last partial falls off gradually rather than at
  // once). Equal partials up to 7.9 kHz keep their level downward (measured +0.2 and 0 dB; 2.4
  // and 1.8 dB more before the correction was floored, the band they vacate filled with lifted
  // noise). Without "envpres" the level is kept (measured within 0.05 dB).
  struct Case {
    int count;
    double slope;
    int cents;
    bool envpres;
    double low, high;  // measured minus reference, dB
  };
  const Case cases[] = {
      {10, 1.0, -2400, true, -1, 1}, {10, 1.0, -1200, true, -1, 1}, {10, 1.0, 1200, true, -1, 3},
      {10, 1.0, 2400, true, -1, 3},  {36, 0.0, -2400, true, -1, 1}, {36, 0.0, -1200, true, -1, 1},
      {10, 1.0, -2400, false, -0.5, 0.5}, {10, 1.0, 2400, false, -0.5, 0.5},
  };
  const size_t frames = 26000;
  for (const Case& c : cases) {
    std::vector<double> amplitudes;
    const std::vector<float> tone = levelTone(220, c.count, c.slope, frames, amplitudes);
    InProcess host;
    ASSERT_TRUE(host.open("@transpose " + std::to_string(c.cents) + " @mintrans -2400 @maxtrans 2400 @envpres " +
                              (c.envpres ? "1" : "0"),
                          64))
        << host.error;
    const std::vector<float> out = host.run(tone);
    ASSERT_GE(out.size(), 25000u);
    const double level = 20 * std::log10(rms(out, 12000, 25000) / rms(tone, 12000, 25000));
    const double reference = c.envpres ? keptEnvelopeLevel(220, amplitudes, c.cents) : 0.0;
    std::fprintf(stderr, "%d partials 1/h^%g, %+d cents, envpres %d: %+.2f dB (reference %+.2f dB)\n", c.count,
                 c.slope, c.cents, c.envpres ? 1 : 0, level, reference);
    EXPECT_GE(level - reference, c.low) << c.count << " partials at " << c.cents << " cents";
    EXPECT_LE(level - reference, c.high) << c.count << " partials at " << c.cents << " cents";
  }
}

}  // namespace
