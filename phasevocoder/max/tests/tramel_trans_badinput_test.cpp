// Bad input as a user meets it through maxhost, one row a case: the console says what was clamped
// or refused, the output stays finite and within the row's level, and the 0.1 sine that follows
// still comes through.
#include "TramelTransHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace tramel;

using TramelTransBadInput = HostTest;

// The input: 1 s of a 0.1 sine at 440 Hz, its first half spoiled as the row says.
enum class Spoil { none, oneHuge, hugeBurst, hugeSquare };

std::vector<float> spoiledSine(Spoil spoil) {
  std::vector<float> x = sine(440, 48000, 0.1);
  if (spoil == Spoil::oneHuge) x[15000] = 1e30f;
  for (size_t i = 10000; i < 24000; ++i) {
    const float sign = (i / 55) % 2 == 0 ? 1.0f : -1.0f;  // a square wave near 436 Hz
    if (spoil == Spoil::hugeBurst && i < 12000) x[i] = 3e38f * sign;
    if (spoil == Spoil::hugeSquare) x[i] = 3e38f * sign;
  }
  return x;
}

TEST_F(TramelTransBadInput, IsClampedOrRefusedWithAWordAndTheOutputStaysFinite) {
  struct Case {
    std::vector<std::string> box;
    std::vector<std::string> script;
    Spoil spoil;
    std::vector<std::string> console;  // these lines, in this order
    double level;                      // the output's peak at most
    double tail = 0.03;                // the last quarter second's RMS at least (0: silent)
  };
  const std::string error = "error tramel.trans~: ";
  // Input beyond full scale is held at +-65536 before the kernel: the output's level follows
  // from that bound (the kernel's gain on a square wave is below 4).
  const double held = 4 * 65536.0;
  const Case cases[] = {
      {{}, {}, Spoil::oneHuge, {}, held},
      {{"@transpose", "0"}, {}, Spoil::oneHuge, {}, held},
      // A lone sine a fifth up with its envelope kept loses 15 to 45 dB.
      {{"@transpose", "700", "@envpres", "1"}, {}, Spoil::hugeBurst, {}, held, 1e-3},
      {{"@transpose", "-1200", "@transients", "1"}, {}, Spoil::hugeSquare, {}, held},
      {{"@enable-remix", "1", "@transpose", "300"}, {}, Spoil::hugeSquare, {}, held},
      {{"1", "4096"}, {}, Spoil::hugeBurst, {}, held},
      // Settings beyond their ranges: raised or clamped with the note every setting gives.
      {{"@maxfreq", "0"}, {"getmaxfreq"}, Spoil::none,
       {error + "argument maxfreq too small (set to 10.000000)", "outlet 1: maxfreq 10."}, 1},
      {{"@envpres", "1"}, {":dsp 1", "maxfreq -5 0.5", "getmaxfreq"}, Spoil::none,
       {error + "argument maxfreq too small (set to 10.000000)", error + "argument maxfreq too small (set to 10.000000)",
        "outlet 1: maxfreq 10."},
       1},
      // A noise error level at or below 0 takes every peak for noise: with the noise gain at 0
      // nothing is left, and the console says why.
      {{"@enable-remix", "1", "@remix", "1", "0", "1", "1", "-40"}, {}, Spoil::none,
       {error + "argument remix noise error level too small (set to 0.000000)",
        "warn tramel.trans~: remix noise error level 0: every peak counts as noise (the sinusoid gain has no effect)"},
       1, 0.0},
      {{"@enable-remix", "1"}, {":dsp 1", "remix 1 1 1 0 7", "getremix"}, Spoil::none,
       {error + "argument remix noise error level too big (set to 1.000000)", "outlet 1: remix 1. 1. 1. 0. 1."}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.box) + " " + ::testing::PrintToString(c.script));
    writeWav("in.wav", 1, spoiledSine(c.spoil));
    const Result r = script(c.script, c.box, {"--in", path("in.wav"), "--out", path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    size_t from = 0;
    for (const std::string& line : c.console) {
      const size_t at = r.out.find(line + "\n", from);
      ASSERT_NE(at, std::string::npos) << line << "\n" << r.out;
      from = at + line.size();
    }
    int channels = 0;
    const std::vector<float> out = readWav("out.wav", channels);
    ASSERT_EQ(out.size(), 48000u);
    double peak = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      ASSERT_TRUE(std::isfinite(out[i])) << "frame " << i;
      peak = std::max(peak, double(std::fabs(out[i])));
    }
    EXPECT_LE(peak, c.level);
    const double tail = rms(out, 36000, 48000);
    if (c.tail > 0)
      EXPECT_GT(tail, c.tail);
    else
      EXPECT_EQ(tail, 0.0);
  }
}

// The extremes of the input, one after the other on both channels: samples at the float range's
// end, +1e38 then -1e38, +-FLT_MAX alternating (the channels in opposite phases), a full-scale
// square, NaN and infinities mixed in; then silence, which the kernel's latency fills. Settings
// that reach every stage of the kernel with its largest gains: transients, the envelope kept or
// scaled by its largest factor, the remix at its largest gains. The input is held at +-65536
// before the kernel, so every output sample stays finite and below the stated level.
TEST_F(TramelTransBadInput, InputExtremesStayFiniteAndBelowTheStatedLevel) {
  constexpr int kChannels = 2, kSegment = 4096, kExtremes = 5;
  const float big = std::numeric_limits<float>::max(), inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float mixed[] = {big, nan, -inf, -big, inf, 1e30f};
  std::vector<float> x;
  for (int e = 0; e <= kExtremes; ++e)
    for (int t = 0; t < kSegment; ++t)
      for (int c = 0; c < kChannels; ++c) {
        const float values[] = {big, t < kSegment / 2 ? 1e38f : -1e38f, (t + c) % 2 == 0 ? big : -big,
                                (t / 55) % 2 == 0 ? 1.0f : -1.0f, mixed[(t + c) % 6], 0.0f};
        x.push_back(values[e]);
      }
  writeWav("extremes.wav", kChannels, x);
  struct Case {
    std::vector<std::string> box;
    double level;  // the output's peak at most
  };
  // The kernel's gain on these inputs stays below 4 (the square), times what the settings add:
  // up to 24 dB from the envelope scaling or from the remix gains (16), which leaves 16 x 4 x 65536.
  const double held = 4 * 65536.0, loudest = 16 * held;
  const Case cases[] = {
      {{"2"}, held},
      {{"2", "@transpose", "1200", "@envpres", "1"}, held},
      {{"2", "@transpose", "-1200", "@transients", "1", "@shapeinv", "1", "@stereopres", "1"}, held},
      {{"2", "@transpose", "700", "@envpres", "1", "@enable-envscale", "1", "@envscale", "100", "100"}, loudest},
      {{"2", "@enable-remix", "1", "@remix", "16", "16", "16", "0", "0.1", "@transpose", "-500"}, loudest},
      {{"2", "@enable-remix", "1", "@sinmode", "additive", "@transpose", "300"}, held},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.box));
    const Result r = script({}, c.box, {"--in", path("extremes.wav"), "--out", path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
    int channels = 0;
    const std::vector<float> out = readWav("out.wav", channels);
    ASSERT_EQ(channels, kChannels);
    ASSERT_EQ(out.size(), x.size());
    double peak = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      ASSERT_TRUE(std::isfinite(out[i])) << "frame " << i / kChannels;
      peak = std::max(peak, double(std::fabs(out[i])));
    }
    EXPECT_LE(peak, c.level);
    EXPECT_GT(peak, 1.0);  // the extremes come through, held
  }
}

}  // namespace
