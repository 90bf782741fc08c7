// tramel.trans~'s level with the spectral envelope kept (the external loaded in this process) and
// its output at transposition 0 (maxhost with WAV files). References: the level of the input's
// partials read on the input's own envelope at their transposed frequencies (a closed form), and
// the input itself.
#include "TramelTransHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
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

// A voice band-limited as resampled speech is: the harmonics up to 7 kHz of a fundamental gliding
// from 110 to 170 Hz, at the amplitudes of three formant resonators that move from /a/ (700,
// 1200, 2600 Hz) to /i/ (300, 2300, 3000 Hz); nothing above 7 kHz but the float's rounding. Peak
// 0.25 (-12 dBFS).
std::vector<float> levelVoice(size_t frames) {
  std::vector<double> x(frames, 0.0);
  double phase = 0, peak = 0;
  for (size_t i = 0; i < frames; ++i) {
    const double u = double(i) / double(frames);
    const double f0 = 110 + 60 * u;
    phase += 2 * std::numbers::pi * f0 / kRate;
    const double formants[3][2] = {
        {700 - 400 * u, 90}, {1200 + 1100 * u, 120}, {2600 + 400 * u, 200}};  // centre, bandwidth (Hz)
    for (int h = 1; h * f0 < 7000; ++h) {
      const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * h * f0 / kRate);  // 1/z
      double a = 1;
      for (const auto& f : formants) {
        const double r = std::exp(-std::numbers::pi * f[1] / kRate);
        a *= (1 - r) / std::abs(1.0 - 2 * r * std::cos(2 * std::numbers::pi * f[0] / kRate) * z + r * r * z * z);
      }
      x[i] += a * std::sin(h * phase + 0.4 * h);
    }
    peak = std::max(peak, std::fabs(x[i]));
  }
  std::vector<float> out(frames);
  for (size_t i = 0; i < frames; ++i) out[i] = float(0.25 * x[i] / peak);
  return out;
}

TEST_F(TramelTransLevel, LpcEnvelopeKeepsTheLevelOfTheTrueEnvelope) {
  // "envmode lpc" against the true envelope on the same input, both with "envpres", over -2400 ..
  // 2400 cents and the orders from the smallest to the largest: a band-limited voice and a tone of
  // 20 partials 1/h at 220 Hz (nothing above 4.4 kHz), both float signals. Their all-pole envelopes
  // span 150 dB and more; evaluated in single precision they rose tens of dB at their poles, and
  // the transposed sound with them: 15 to 25 dB above the true envelope's level at -700 and 700
  // cents (orders 12 and 1024), up to 33 dB two octaves up. Order 0 is a flat envelope, which
  // keeps nothing: the level of the transposition alone, the input's (measured within 0.2 dB).
  // From order 1 (a tilt) the level stays within 5 dB of the true envelope's (measured -3.2 to
  // +4.6 dB), within 10 dB two octaves up (measured up to +7.6 dB). There the true envelope comes
  // out 8.6 dB below the level of the voice's partials read on its formants (the all-pole one 1
  // to 2 dB below), and 0.8 dB above that of the tone's partials (the all-pole one 4 to 4.6 dB).
  struct Input {
    const char* name;
    std::vector<float> signal;
  };
  std::vector<double> amplitudes;
  const size_t frames = 20000;
  const Input inputs[] = {{"voice", levelVoice(frames)}, {"tone", levelTone(220, 20, 1.0, frames, amplitudes)}};
  for (const Input& in : inputs) {
    // One object a mode, the transposition and the order set by messages as a user changes them
    // (the kernel made once), the input rendered anew for each setting; the level against the
    // input where the output comes from (the voice changes along the window).
    InProcess trueEnvelopeHost, lpcHost;
    const std::string box = "@mintrans -2400 @maxtrans 2400 @envpres 1";
    ASSERT_TRUE(trueEnvelopeHost.open(box, 64)) << trueEnvelopeHost.error;
    ASSERT_TRUE(lpcHost.open(box + " @envmode lpc", 64)) << lpcHost.error;
    auto level = [&](InProcess& host, const std::vector<std::string>& messages) {
      for (const std::string& m : messages) EXPECT_TRUE(host.send(m)) << m;
      const size_t latency = size_t(host.latency());
      const std::vector<float> out = host.run(in.signal);
      EXPECT_GE(out.size(), 19000u);
      return 20 * std::log10(rms(out, 10000, 19000) / rms(in.signal, 10000 - latency, 19000 - latency));
    };
    for (int cents : {-2400, -700, 700, 2400}) {
      const std::string transpose = "transpose " + std::to_string(cents);
      const double trueEnvelope = level(trueEnvelopeHost, {transpose});
      for (int order : {0, 1, 12, 1024}) {
        const double lpc = level(lpcHost, {transpose, "lpcorder " + std::to_string(order)});
        std::fprintf(stderr, "%s, %+d cents, order %d: %+.2f dB (true envelope %+.2f dB)\n", in.name, cents, order,
                     lpc, trueEnvelope);
        if (order == 0) {
          EXPECT_NEAR(lpc, 0.0, 0.5) << in.name << " at " << cents << " cents";
          continue;
        }
        const double within = cents == 2400 ? 10.0 : 5.0;
        EXPECT_NEAR(lpc, trueEnvelope, within) << in.name << " at " << cents << " cents, order " << order;
      }
    }
  }
}

TEST_F(TramelTransLevel, LpcEnvelopeThroughMaxhostKeepsTheLevelOfTheTrueEnvelope) {
  // The band-limited voice a fifth up through maxhost, with the true envelope and with the all-pole
  // one at the default order and the largest: within 5 dB of each other (measured +3.2 and +3.1
  // dB; 18 and 12 dB above, peaks at -3 dBFS, when the all-pole envelope was evaluated in single
  // precision), and the -12 dBFS input stays below -6 dBFS.
  const std::vector<float> voice = levelVoice(20000);
  auto level = [&](const std::vector<std::string>& mode, double& peak) {
    std::vector<std::string> box = {"@transpose", "700", "@envpres", "1"};
    box.insert(box.end(), mode.begin(), mode.end());
    const std::vector<float> out = render(voice, box, 64);
    EXPECT_GE(out.size(), 19000u);
    peak = 0;
    for (float v : out) peak = std::max(peak, double(std::fabs(v)));
    return 20 * std::log10(rms(out, 10000, 19000) / rms(voice, 10000 - 2112, 19000 - 2112));
  };
  double peak = 0;
  const double trueEnvelope = level({}, peak);
  using Words = std::vector<std::string>;
  for (const Words& mode : {Words{"@envmode", "lpc"}, Words{"@envmode", "lpc", "@lpcorder", "1024"}}) {
    const double lpc = level(mode, peak);
    std::fprintf(stderr, "%s: %+.2f dB, peak %.1f dBFS (true envelope %+.2f dB)\n",
                 ::testing::PrintToString(mode).c_str(), lpc, 20 * std::log10(peak), trueEnvelope);
    EXPECT_NEAR(lpc, trueEnvelope, 5.0) << ::testing::PrintToString(mode);
    EXPECT_LT(peak, 0.5) << ::testing::PrintToString(mode);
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
