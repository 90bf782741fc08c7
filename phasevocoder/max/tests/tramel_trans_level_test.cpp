// tramel.trans~'s level with the spectral envelope kept (the external loaded in this process) and
// its output at transposition 0 (maxhost with WAV files). References: the level of the input's
// partials read on the input's own envelope at their transposed frequencies (a closed form), and
// the input itself.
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
// input's envelope there: the straight line in log amplitude between the input's partials, the
// first partial's level below the first partial, nothing above the last; partials at or above
// Nyquist are gone.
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

// A 196 Hz tone with eight harmonics, and with a click of 0.8 every 0.25 s when clicks is set;
// zeros after `frames` for the output to come out.
std::vector<float> unityTone(size_t frames, size_t padding, bool clicks) {
  std::vector<float> x(frames + padding, 0.0f);
  for (size_t i = 0; i < frames; ++i) {
    double s = 0;
    for (int h = 1; h <= 8; ++h) s += std::sin(2 * std::numbers::pi * 196.0 * h * double(i) / kRate + 0.4 * h) / h;
    x[i] = float(0.25 * s);
  }
  if (clicks)
    for (size_t i = 6000; i < frames; i += 12000) x[i] += 0.8f;
  return x;
}

TEST_F(TramelTransLevel, TranspositionZeroGivesTheInputBack) {
  // The output against the input aligned by "getlatency" (error over the input's energy, frames
  // 4096 to the last 4096 of the tone). The default chain resamples at ratio 1 with its
  // anti-aliasing kernel, which passes up to 0.95 of Nyquist: a tone comes back to about its
  // stop-band floor (measured 72 dB), clicks lose what lies above (measured 45 dB). Transient
  // preservation rebuilds each attack from the frame that holds it (measured 44 dB). Without
  // transposition nothing is resampled: the input comes back to the float rounding (measured
  // 121 dB). The guards sit a few dB below. Each case is one maxhost run (about a second under
  // the sanitizers, most of it the start-up).
  struct Case {
    std::vector<std::string> box;
    bool clicks;
    double minSnr;
  };
  const Case cases[] = {
      {{}, false, 68},
      {{"@envpres", "1"}, false, 68},
      {{}, true, 42},
      {{"@transients", "1"}, true, 41},
      {{"@enable-transpose", "0"}, true, 110},
  };
  const size_t frames = 24000;
  for (const Case& c : cases) {
    const std::vector<float> input = unityTone(frames, 4096, c.clicks);
    Result r;
    const std::vector<float> out = render(input, c.box, 64, {":dsp 1", "getlatency"}, &r);
    const long latency = outletValue(r.out, "outlet 1: latency ");
    ASSERT_GT(latency, 0) << r.out;
    ASSERT_GE(out.size(), frames + size_t(latency));
    double signal = 0, error = 0;
    for (size_t i = 4096; i + 4096 < frames; ++i) {
      const double e = double(out[i + size_t(latency)]) - input[i];
      signal += double(input[i]) * input[i];
      error += e * e;
    }
    const double snr = 10 * std::log10(signal / std::max(error, 1e-30));
    std::fprintf(stderr, "%s%s: %.1f dB\n", ::testing::PrintToString(c.box).c_str(), c.clicks ? " with clicks" : "",
                 snr);
    EXPECT_GE(snr, c.minSnr) << ::testing::PrintToString(c.box) << (c.clicks ? " with clicks" : "");
  }
}

}  // namespace
