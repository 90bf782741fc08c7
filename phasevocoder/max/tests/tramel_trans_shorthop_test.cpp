// tramel.trans~ at every window, oversampling factor and transposition of its ranges, as a user
// meets it in maxhost. Transposing up in time mode shortens the analysis hop by the
// transposition factor: window / factor / 2^(cents / 1200) falls below one sample at the high end
// (256 / 32 / 16 = 0.5), where two or more analysis frames start at the same input sample. Every
// combination sounds: a sine comes out at its transposed frequency and near its level, and
// nothing is posted.
#include "TramelTransHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace tramel;

using TramelTransShortHops = HostTest;

struct Combination {
  int window;
  const char* factor;
  int cents;
};

// The output of a sine of amplitude 0.5 through the box of c (its range just wide enough:
// "mintrans" and "maxtrans" at their defaults or at the transposition), measured from the
// latency on against the closed form: the strongest frequency in cents from the tone's times
// 2^(cents / 1200), and the level in dB against the input's. Nothing may be posted. The tone is
// 440 Hz, and 1100 Hz for windows shorter than 256: a window shorter than about two periods
// loses level and spreads the transposed tone at every factor (440 Hz at window 64: 2 to 5 dB
// down, its strongest partial 230 cents low at +4800).
struct Measured {
  double centsOff = 1e9;
  double levelDb = -1e9;
};

class ShortHopRuns : public TramelTransShortHops {
protected:
  Measured measure(const Combination& c, const std::vector<std::string>& extra = {}) {
    const std::string cents = std::to_string(c.cents);
    std::vector<std::string> box = {"1", std::to_string(c.window), "0", c.factor, "@transpose", cents};
    if (c.cents > 1200) box.insert(box.end(), {"@maxtrans", cents});
    if (c.cents < -1200) box.insert(box.end(), {"@mintrans", cents});
    box.insert(box.end(), extra.begin(), extra.end());
    // Long enough for the latency and 0.2 s after it (a wide downward range holds the output
    // back by up to 1.1 s: window 4096, -4800), and 1.3 s (36 periods of 27.5 Hz) after it at
    // window 4096 down.
    const size_t frames = c.cents < -1200 ? (c.window <= 256 ? 24000 : c.window <= 1024 ? 36000 : 120000)
                                          : (c.window <= 512 ? 14400 : 24000);
    const double hz = c.window < 256 ? 1100 : 440;
    const std::vector<float> tone = sine(hz, frames);
    Result r;
    const std::vector<float> out = render(tone, box, 64, {":dsp 1", "getlatency"}, &r);
    EXPECT_EQ(errors(r.out), std::vector<std::string>{});
    const long latency = outletValue(r.out, "outlet 1: latency ");
    EXPECT_GT(latency, 0) << r.out;
    Measured m;
    const size_t from = size_t(std::max(latency, 0L)) + size_t(c.window);
    if (out.size() < frames || from + 9600 > frames) {
      ADD_FAILURE() << "output of " << out.size() << " frames, latency " << latency;
      return m;
    }
    const double expected = hz * std::exp2(c.cents / 1200.0);
    m.centsOff = tramel::cents(dominantFrequency(out, from, frames - from, expected / 1.5, std::min(expected * 1.5, 23000.0)),
                               expected);
    m.levelDb = 20 * std::log10(std::max(rms(out, from, frames), 1e-12) / (0.5 / std::sqrt(2.0)));
    return m;
  }

  void expectSounds(const Combination& c, const Measured& m) {
    SCOPED_TRACE("window " + std::to_string(c.window) + ", oversamp " + c.factor + ", transpose " +
                 std::to_string(c.cents));
    EXPECT_NEAR(m.centsOff, 0.0, 5.0);
    EXPECT_NEAR(m.levelDb, 0.0, 1.0);
  }
};

// Windows, factors and the extremes of the transposition; the factors 3 (the hop at +4800 a
// little over one sample at window 64), 16 and 48.
std::vector<Combination> extremes(std::initializer_list<int> windows) {
  std::vector<Combination> table;
  for (int window : windows)
    for (const char* factor : {"3", "16", "48"})
      for (int cents : {-4800, 4800}) table.push_back({window, factor, cents});
  return table;
}

TEST_F(ShortHopRuns, ShortWindowsSoundAtEveryFactorAndTransposition) {
  std::vector<Combination> table = extremes({64, 256});
  // The combinations that were silent while two frames on one input sample ended a block: an
  // analysis hop of half a sample or less.
  for (const Combination& c : {Combination{256, "40", 4800}, Combination{128, "32", 3600}, Combination{128, "16", 4800},
                               Combination{64, "32", 2400}, Combination{64, "16", 3600}, Combination{64, "8", 4800}})
    table.push_back(c);
  for (const Combination& c : table) expectSounds(c, measure(c));
}

TEST_F(ShortHopRuns, LongWindowsSoundAtEveryFactorAndTransposition) {
  std::vector<Combination> table = extremes({1024, 4096});
  table.push_back({512, "48", 4800});
  for (const Combination& c : table) expectSounds(c, measure(c));
}

TEST_F(ShortHopRuns, ARangeWiderThanTheTranspositionAndEveryFeatureSound) {
  // "maxtrans" sets the shortest hop the kernel is built for; the transposition below it. And
  // each feature at a hop of half a sample (window 256, factor 32, +4800).
  expectSounds({256, "32", 1200}, measure({256, "32", 1200}, {"@maxtrans", "4800"}));
  expectSounds({1024, "48", -2400}, measure({1024, "48", -2400}, {"@maxtrans", "4800", "@mintrans", "-4800"}));
  for (const std::vector<std::string>& feature :
       {std::vector<std::string>{"@transients", "1"}, {"@stereopres", "1"}, {"@enable-remix", "1"}, {"@shapeinv", "1"}}) {
    SCOPED_TRACE(feature[0]);
    expectSounds({256, "32", 4800}, measure({256, "32", 4800}, feature));
  }
}

TEST_F(ShortHopRuns, TranspositionRaisedWhileRunningKeepsSounding) {
  // DSP runs at transposition 0 (window 256, factor 32, range up to +4800); "transpose 4800"
  // while it runs takes the hop to half a sample at the next block, with no re-creation; a new
  // "maxtrans" or "oversamp" while it runs re-creates the kernel ("reinitialized") and it sounds
  // again. Each stretch of the output is measured against the closed form.
  const size_t frames = 900 * 64;  // the blocks of the script's ticks
  const std::vector<float> tone = sine(440, frames);
  Result r;
  const std::vector<float> out =
      render(tone, {"1", "256", "0", "32", "@maxtrans", "4800"}, 64,
             {":dsp 1", "getlatency", ":tick 200", "transpose 4800", ":tick 300", "oversamp 48", ":tick 200",
              "maxtrans 3600", ":tick 200"},
             &r);
  EXPECT_EQ(errors(r.out), std::vector<std::string>{});
  const long latency = outletValue(r.out, "outlet 1: latency ");
  ASSERT_GT(latency, 0) << r.out;
  ASSERT_GE(out.size(), frames);
  struct Stretch {
    size_t from, to;  // output frames
    double hz;
  };
  // Blocks of 64 frames: the transposition from block 200 on, the re-creations at blocks 500
  // and 700 (silent until the new kernel's latency has passed). "maxtrans 3600" leaves the
  // stored 4800 beyond the range: 3600 cents are applied.
  const size_t at = size_t(latency);
  const Stretch stretches[] = {{at + 2000, 12800 + at - 500, 440},
                               {12800 + at + 3000, 32000 - 500, 7040},
                               {32000 + 6000, 44800 - 500, 7040},
                               {44800 + 6000, frames, 3520}};
  for (const Stretch& s : stretches) {
    SCOPED_TRACE(std::to_string(s.from) + " .. " + std::to_string(s.to));
    ASSERT_LT(s.from + 4800, s.to);
    EXPECT_NEAR(cents(dominantFrequency(out, s.from, s.to - s.from, s.hz / 1.5, std::min(s.hz * 1.5, 23000.0)), s.hz), 0.0,
                5.0);
    EXPECT_NEAR(20 * std::log10(std::max(rms(out, s.from, s.to), 1e-12) / (0.5 / std::sqrt(2.0))), 0.0, 1.0);
  }
  size_t reinitialized = 0;
  for (const std::string& line : lines(r.out)) reinitialized += line == "outlet 1: reinitialized";
  EXPECT_EQ(reinitialized, 2u) << r.out;
}

} // namespace
