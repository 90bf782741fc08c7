// tramel.trans~ driven by its attributes and messages in maxhost: the reported latency against the
// delay a click takes (and what shape invariance moves from it), transposition and envelope
// preservation measured on the rendered files, "reset", "reinitialized" after a structural change,
// and a transposition swept every block.
#include "TramelTransHost.h"

#include "testsupport/test_voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace tramel;

class TramelTransAttributes : public HostTest {
protected:
  // The latency "getlatency" reports once DSP runs at vector size vs.
  long reportedLatency(const std::vector<std::string>& box, long vs) {
    const Result r = script({":dsp 1", "getlatency"}, box, {"--vs", std::to_string(vs)});
    EXPECT_EQ(r.status, 0) << r.err;
    return outletValue(r.out, "outlet 1: latency ");
  }
};

TEST_F(TramelTransAttributes, ClickComesOutExactlyGetlatencyFramesLater) {
  // At transposition 0, for settings that change the kernel's delay (the transposition range and
  // mode, transient preservation, the window), at 64- and 100-frame vectors.
  struct Case {
    std::vector<std::string> box;
    long vs;
  };
  const Case cases[] = {{{}, 64},
                        {{}, 100},
                        {{"@mintrans", "-2400"}, 64},
                        {{"@mintrans", "0"}, 64},
                        {{"@maxtrans", "2400"}, 64},
                        {{"@transients", "1"}, 64},
                        {{"@transmode", "freq"}, 64},
                        {{"@transmode", "freq"}, 100},
                        {{"1", "2048", "@mintrans", "-600"}, 100},
                        {{"@shapeinv", "1"}, 64}};
  for (const Case& c : cases) {
    std::vector<float> click(12000, 0.0f);
    click[1500] = 0.5f;
    Result r;
    const std::vector<float> out = render(click, c.box, c.vs, {":dsp 1", "getlatency"}, &r);
    const long latency = outletValue(r.out, "outlet 1: latency ");
    const std::string what = ::testing::PrintToString(c.box) + " at " + std::to_string(c.vs);
    ASSERT_GT(latency, 0) << r.out;
    EXPECT_EQ(latency % c.vs, 0) << what;
    EXPECT_EQ(long(peakIndex(out)), 1500 + latency) << what;
    EXPECT_GT(out[peakIndex(out)], 0.4f) << what;
  }
  // The rule at the defaults (window 1024, oversampling 4), whatever the sample rate.
  EXPECT_EQ(reportedLatency({}, 64), 2112);
  EXPECT_EQ(reportedLatency({}, 100), 2100);
}

// The lag in [lo, hi] at which out best matches in[from, from + n) (normalised cross-correlation).
long bestLag(const std::vector<float>& in, const std::vector<float>& out, size_t from, size_t n, long lo, long hi) {
  double energy = 0;
  for (size_t i = 0; i < n; ++i) energy += double(in[from + i]) * in[from + i];
  long best = lo;
  double bestValue = -2;
  for (long lag = lo; lag <= hi; ++lag) {
    double c = 0, e = 0;
    for (size_t i = 0; i < n; ++i) {
      const double y = out[from + size_t(lag) + i];
      c += double(in[from + i]) * y;
      e += y * y;
    }
    const double value = c / std::sqrt(energy * e + 1e-30);
    if (value > bestValue) bestValue = value, best = lag;
  }
  return best;
}

TEST_F(TramelTransAttributes, ShapeInvarianceMovesOnlyTheVoicedPartFromTheLatency) {
  // At transposition 0 with "shapeinv 1" what has no voiced partials (white noise; the clicks of
  // the test above) comes out exactly "getlatency" later, stretch after stretch; the voiced part
  // of each frame is moved by its shape delay, within 0.3 window either way, and a steady tone
  // keeps one shift throughout (searched within half its period, where no other period matches).
  const std::vector<std::string> box = {"@shapeinv", "1"};
  constexpr size_t kFrames = 96000, kStretch = 2400;
  std::vector<float> noise(kFrames);
  std::uint32_t seed = 9;
  for (float& v : noise) {
    seed = seed * 1664525u + 1013904223u;
    v = float(0.6 * (double(seed >> 8) / 16777216.0 - 0.5));
  }
  std::vector<float> tone(kFrames);
  for (size_t i = 0; i < kFrames; ++i) {
    double s = 0;
    for (int h = 1; h <= 8; ++h) s += std::sin(2 * std::numbers::pi * 200.0 * h * double(i) / kRate + 0.4 * h) / h;
    tone[i] = float(0.25 * s);
  }
  Result r;
  const std::vector<float> noiseOut = render(noise, box, 64, {":dsp 1", "getlatency"}, &r);
  const long latency = outletValue(r.out, "outlet 1: latency ");
  ASSERT_EQ(latency, 2880) << r.out;
  const std::vector<float> toneOut = render(tone, box, 64);
  ASSERT_GE(noiseOut.size(), kFrames);
  ASSERT_GE(toneOut.size(), kFrames);
  std::vector<long> toneLags;
  for (size_t from = 12000; from + kStretch + size_t(latency) + 400 < kFrames; from += 2 * kStretch) {
    EXPECT_EQ(bestLag(noise, noiseOut, from, kStretch, latency - 400, latency + 400), latency) << "noise at " << from;
    toneLags.push_back(bestLag(tone, toneOut, from, kStretch, latency - 119, latency + 119));
  }
  ASSERT_GT(toneLags.size(), 10u);
  for (long lag : toneLags) EXPECT_EQ(lag, toneLags[0]);
  EXPECT_LE(std::labs(toneLags[0] - latency), 307);
}

TEST_F(TramelTransAttributes, OutputsAtTwoVectorSizesAgreeWhenTransposed) {
  // Each output aligned by its own reported latency.
  const std::vector<float> input = sine(330, 30000, 0.4);
  std::vector<std::vector<float>> aligned;
  for (long vs : {64L, 100L}) {
    Result r;
    const std::vector<float> out = render(input, {"@transpose", "-300"}, vs, {":dsp 1", "getlatency"}, &r);
    const long latency = outletValue(r.out, "outlet 1: latency ");
    ASSERT_GT(latency, 0) << r.out;
    ASSERT_GE(out.size(), input.size());
    aligned.emplace_back(out.begin() + latency, out.begin() + long(input.size()));
  }
  const size_t n = std::min(aligned[0].size(), aligned[1].size());
  double worst = 0;
  for (size_t i = 0; i < n; ++i) worst = std::max(worst, double(std::fabs(aligned[0][i] - aligned[1][i])));
  // Tolerance: 1e-5 of full scale (float rounding of the kernel's steps).
  EXPECT_LE(worst, 1e-5);
  EXPECT_GT(rms(aligned[0], 6000, n), 0.1);
}

TEST_F(TramelTransAttributes, SineTransposedBySevenHundredCents) {
  // 440 Hz up 700 cents is 659.26 Hz; as a box attribute and as a message while running.
  const double expected = 440.0 * std::pow(2.0, 700.0 / 1200.0);
  const std::vector<float> tone = sine(440, 48000, 0.5);
  for (int asMessage = 0; asMessage < 2; ++asMessage) {
    const std::vector<float> out = asMessage ? render(tone, {}, 64, {"transpose 700"})
                                             : render(tone, {"@transpose", "700"}, 64);
    const double f = dominantFrequency(out, 16000, 16384, 400, 1000);
    EXPECT_NEAR(cents(f, expected), 0.0, 1.0) << f << " Hz";
    EXPECT_GT(rms(out, 16000, 32000), 0.2);
  }
}

TEST_F(TramelTransAttributes, EnvelopePreservationKeepsTheFormants) {
  // A 120 Hz pulse train through resonators at 600, 1400 and 2600 Hz, up 700 cents, the true
  // envelope's maximum frequency set to the voice's F0 (the default, 500 Hz, smooths 100 Hz wide
  // formants away). With "envpres" the output's LPC envelope peaks (order 14) stay within 5 % of
  // the formants; without it they move with the harmonics, to within 5 % of 1.498 times them.
  const double ratio = std::exp2(700.0 / 1200.0);
  const std::vector<double> formants = {600, 1400, 2600};
  const std::vector<float> voice = pvtest::formantPulseTrain(48000, kRate, 120, {600, 1400, 2600});
  const std::vector<double> in = lpcPeaks(voice, 16000, 8192, 14, 200, 6000);
  for (double f : formants) ASSERT_NEAR(nearestPeak(in, f) / f, 1.0, 0.02) << f;

  const std::vector<float> kept = render(voice, {"@maxfreq", "120", "@transpose", "700", "@envpres", "1"}, 64);
  const std::vector<double> keptPeaks = lpcPeaks(kept, 16000, 8192, 14, 200, 6000);
  const std::vector<float> moved = render(voice, {"@maxfreq", "120", "@transpose", "700", "@envpres", "0"}, 64);
  const std::vector<double> movedPeaks = lpcPeaks(moved, 16000, 8192, 14, 200, 6000);
  for (double f : formants) {
    EXPECT_NEAR(nearestPeak(keptPeaks, f) / f, 1.0, 0.05) << "formant " << f << ": " << ::testing::PrintToString(keptPeaks);
    EXPECT_NEAR(nearestPeak(movedPeaks, f * ratio) / (f * ratio), 1.0, 0.05)
        << "formant " << f << ": " << ::testing::PrintToString(movedPeaks);
  }
  // The harmonics are transposed either way: the strongest one near the first formant is a
  // multiple of 120 x 1.498 Hz.
  const double h = dominantFrequency(kept, 16000, 16384, 400, 800);
  EXPECT_NEAR(std::remainder(h, 120 * ratio), 0.0, 2.0) << h;
}

TEST_F(TramelTransAttributes, ResetRestartsTheCountdownAndMutingCountsIdleFrames) {
  const std::vector<float> tone = sine(440, 48000, 0.5);
  writeWav("in.wav", 1, tone);
  // 100 muted blocks: "getlatency" answers the idle frames (6400, more than the 2112 of the
  // kernel); "reset" brings the count back, the kernel's latency is answered again, and the output
  // is silent for the latency after the reset.
  const Result r = script({":dsp 1", ":tick 100", ":enable 0", ":tick 100", "getlatency", ":enable 1", ":tick 50",
                           "reset", ":tick 1", "getlatency", ":tick 149"},
                          {}, {"--in", path("in.wav"), "--out", path("out.wav")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> answers = [&] {
    std::vector<std::string> found;
    for (const std::string& line : lines(r.out))
      if (line.rfind("outlet 1: latency", 0) == 0) found.push_back(line);
    return found;
  }();
  EXPECT_EQ(answers, (std::vector<std::string>{"outlet 1: latency 6400", "outlet 1: latency 2112"}));
  int channels = 0;
  const std::vector<float> out = readWav("out.wav", channels);
  ASSERT_EQ(out.size(), 400u * 64u);
  EXPECT_GT(rms(out, 250 * 64 - 2000, 250 * 64), 0.2);  // running before the reset
  EXPECT_EQ(rms(out, 250 * 64, 250 * 64 + 2112), 0.0);  // the countdown again
  EXPECT_GT(rms(out, 250 * 64 + 2112, 250 * 64 + 2112 + 64), 0.0);
  EXPECT_GT(rms(out, 300 * 64, 400 * 64), 0.2);
}

TEST_F(TramelTransAttributes, StructuralChangeReinitialisesWhileRunning) {
  for (int channels : {1, 8}) {
    const std::vector<float> tone = sine(440, 48000, 0.5);
    writeWav("in.wav", channels, spread(tone, channels));
    const Result r = script({":dsp 1", ":tick 100", "windowsize 512", ":tick 1", "getlatency", ":tick 99"},
                            {std::to_string(channels)}, {"--in", path("in.wav"), "--out", path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string info = "outlet " + std::to_string(channels) + ": ";
    EXPECT_TRUE(contains(r.out, info + "reinitialized\n")) << r.out;
    EXPECT_EQ(outletValue(r.out, info + "latency "), 1152) << r.out;  // window 512 at 64 frames
    int n = 0;
    const std::vector<float> out = readWav("out.wav", n);
    ASSERT_EQ(n, channels);
    const std::vector<float> last = channel(out, n, n - 1);
    EXPECT_GT(rms(last, 100 * 64 - 2000, 100 * 64), 0.2);
    EXPECT_EQ(rms(last, 100 * 64, 100 * 64 + 1152), 0.0);  // re-created, then its countdown
    EXPECT_GT(rms(last, 120 * 64, 200 * 64), 0.2);
  }
}

TEST_F(TramelTransAttributes, StructuralChangeBeforeADspRestartIsKept) {
  // The change's re-initialisation waits for the main thread's next turn; a DSP start (at the same
  // rate and vector size) before it makes the kernel anew instead of keeping the old one.
  writeWav("in.wav", 1, sine(440, 48000, 0.5));
  for (const char* restart : {":dsp 1", ":dsp 0\n:dsp 1"}) {
    std::vector<std::string> lines{":dsp 1", ":tick 10", "windowsize 2048"};
    std::istringstream starts(restart);
    for (std::string line; std::getline(starts, line);) lines.push_back(line);
    lines.insert(lines.end(), {":tick 10", "getlatency", "getwindowsize"});
    const Result r = script(lines, {"1"}, {"--in", path("in.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(outletValue(r.out, "outlet 1: latency "), 4160) << restart << "\n" << r.out;  // window 2048
    EXPECT_TRUE(contains(r.out, "outlet 1: windowsize 2048\n")) << r.out;
  }
}

TEST_F(TramelTransAttributes, TranspositionSweptEveryBlockStaysFiniteWithoutSpikes) {
  // -4800 to 4800 cents and back over 1.5 s, a new value every 64-frame block, on a 0.5 sine;
  // the output stays finite and below 0.75, 1.5 times the input's peak (measured: 0.51).
  const std::vector<float> tone = sine(300, 72000, 0.5);
  writeWav("in.wav", 1, tone);
  std::ofstream lines(path("sweep.txt"));
  lines << ":dsp 1\n";
  const int blocks = 72000 / 64;
  for (int b = 0; b < blocks; ++b) {
    const double phase = double(b) / blocks;
    const double cents = phase < 0.5 ? -4800 + 19200 * phase : 4800 - 19200 * (phase - 0.5);
    lines << "transpose " << cents << "\n:tick 1\n";
  }
  lines.close();
  const Result r = run({"-f", path("sweep.txt"), "--in", path("in.wav"), "--out", path("out.wav"), kClass});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(errors(r.out).empty()) << r.out;
  int channels = 0;
  const std::vector<float> out = readWav("out.wav", channels);
  ASSERT_EQ(out.size(), size_t(blocks) * 64u);
  float peak = 0;
  for (float v : out) {
    ASSERT_TRUE(std::isfinite(v));
    peak = std::max(peak, std::fabs(v));
  }
  EXPECT_LT(peak, 0.75f);
  EXPECT_GT(rms(out, 0, out.size()), 0.05);
}

} // namespace

namespace {

using namespace tramel;

TEST_F(TramelTransAttributes, FixedChannelsAndTheTranspositionRangeAreTold) {
  // A channel count after creation changes nothing and says so. A transposition beyond
  // "mintrans" .. "maxtrans" is applied as the nearest end of the range: told once per range,
  // and among the creation attributes only once all of them are in (whatever their order).
  struct Case {
    std::vector<std::string> box, script;
    std::vector<std::string> posts;  // the console's warning and error lines, in order
  };
  const std::string beyond = "warn tramel.trans~: transpose 4800 lies outside mintrans -1200 and maxtrans 1200: "
                             "1200 cents are applied";
  const Case cases[] = {
      {{"2"}, {"channels 8", "channels 2"}, {"error tramel.trans~: channels are fixed at creation (2)"}},
      {{}, {"transpose 4800", "transpose 3000", "transpose -3000"}, {beyond}},
      {{"@transpose", "4800"}, {}, {beyond}},
      {{"@transpose", "4800", "@maxtrans", "4800"}, {"transpose 1000"}, {}},
      {{"@transpose", "4800", "@maxtrans", "4800"},
       {"maxtrans 2400", "maxtrans 2000", "enable-transpose 0", "maxtrans 1000"},
       {"warn tramel.trans~: transpose 4800 lies outside mintrans -1200 and maxtrans 2400: 2400 cents are applied",
        "warn tramel.trans~: transpose 4800 lies outside mintrans -1200 and maxtrans 2000: 2000 cents are applied"}},
  };
  for (const Case& c : cases) {
    const Result r = script(c.script, c.box);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> posts;
    for (const std::string& line : lines(r.out))
      if (line.rfind("warn ", 0) == 0 || line.rfind("error ", 0) == 0) posts.push_back(line);
    EXPECT_EQ(posts, c.posts) << ::testing::PrintToString(c.box) << " " << ::testing::PrintToString(c.script);
  }
}

TEST_F(TramelTransAttributes, BadValuesWhileRunningLeaveTheObjectWorking) {
  // With DSP on: wrong types, missing and extra atoms, NaN, infinities, huge and negative values
  // for every attribute of live transposition. Each is refused or clamped with a message (but
  // those the vocabulary takes quietly: the first atom of a switch, arguments of "reset" and
  // "getlatency"); the output stays finite; afterwards the object still transposes 440 Hz to
  // 659.26 Hz.
  const std::vector<std::string> bad = {
      "windowsize foo", "windowsize", "windowsize -5", "windowsize 1e999", "fftover 99", "fftover nan",
      "oversamp -1", "oversamp inf", "transients maybe", "shapeinv", "stereopres foo", "transpose",
      "transpose foo", "transpose 1e999", "transpose nan", "transpose -inf", "transmode sideways", "mintrans 5",
      "mintrans -1e999", "maxtrans -5", "maxtrans nan", "envpres maybe", "enable-envtrans", "envtrans foo",
      "envtrans 1e999", "enable-envscale foo", "envscale foo", "envscale 1e999 nan", "envwarp 100",
      "envwarp 100 200 50 60", "envwarp foo", "envmode foo", "maxfreq -1e999", "maxfreq -3", "lpcorder -1",
      "lpcorder 1e30", "enable-remix x", "remix foo", "remix 1e999 -1e999 5 5 5", "sinmode foo", "stretch 2",
      "getnothing", "channels 5"};
  const std::vector<std::string> quiet = {"enable-transpose 1 2 3 foo", "reset 1 2", "getlatency foo"};
  // Each message is followed by "getchannels", whose answer marks where its posts end.
  std::vector<std::string> lines = {":dsp 1", ":tick 20"};
  for (const auto* list : {&bad, &quiet})
    for (const std::string& message : *list) {
      lines.push_back(message);
      lines.push_back("getchannels");
      lines.push_back(":tick 2");
    }
  // Back to the defaults the clamps moved, then a fifth up.
  for (const char* message : {"windowsize 1024", "fftover 0", "oversamp 4", "mintrans -1200", "maxtrans 1200",
                              "envpres 0", "enable-envtrans 0", "enable-envscale 0", "enable-remix 0",
                              "transmode time", "transpose 700"})
    lines.push_back(message);
  lines.push_back(":tick 600");
  writeWav("in.wav", 1, sine(440, 64 * (20 + 2 * (bad.size() + quiet.size()) + 600), 0.5));
  const Result r = script(lines, {}, {"--in", path("in.wav"), "--out", path("out.wav")});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> segments(1);
  for (const std::string& line : HostTest::lines(r.out)) {
    if (line == "outlet 1: channels 1")
      segments.emplace_back();
    else
      segments.back() += line + "\n";
  }
  ASSERT_EQ(segments.size(), bad.size() + quiet.size() + 1) << r.out;
  for (size_t i = 0; i < bad.size(); ++i)
    EXPECT_TRUE(contains(segments[i], "error tramel.trans~: ")) << bad[i] << ": " << segments[i];
  for (size_t i = 0; i < quiet.size(); ++i)
    EXPECT_FALSE(contains(segments[bad.size() + i], "error")) << quiet[i] << ": " << segments[bad.size() + i];
  int channels = 0;
  const std::vector<float> out = readWav("out.wav", channels);
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
  const double f = dominantFrequency(out, out.size() - 16384, 16384, 400, 1000);
  EXPECT_NEAR(cents(f, 440.0 * std::pow(2.0, 700.0 / 1200.0)), 0.0, 1.0) << f;
}

} // namespace

namespace {

using namespace tramel;

// The object's attributes as ":attributes" lists them ("attribute NAME: TYPE VALUES"), in order:
// each name with its values.
std::vector<std::pair<std::string, std::vector<std::string>>> listedAttributes(const std::string& out) {
  std::vector<std::pair<std::string, std::vector<std::string>>> listed;
  for (const std::string& line : HostTest::lines(out)) {
    std::istringstream words(line);
    std::string word, name, type;
    if (!(words >> word) || word != "attribute" || !(words >> name) || name.back() != ':' || !(words >> type))
      continue;
    name.pop_back();
    std::vector<std::string> values;
    while (words >> word) values.push_back(word);
    listed.emplace_back(name, values);
  }
  return listed;
}

// A box of the listed attributes ("@NAME VALUES ..."), in the listed order, or with each
// "enable-" switch moved after the value it switches and "envwarp" without points left out.
std::vector<std::string> boxOf(const std::vector<std::pair<std::string, std::vector<std::string>>>& listed,
                               bool switchesLast) {
  std::vector<std::pair<std::string, std::vector<std::string>>> order = listed;
  if (switchesLast) {
    std::erase_if(order, [](const auto& a) { return a.first == "envwarp" && a.second.empty(); });
    for (const char* value : {"transpose", "envtrans", "envscale", "remix"}) {
      const auto is = [](const std::string& name) { return [name](const auto& a) { return a.first == name; }; };
      const auto on = std::find_if(order.begin(), order.end(), is(std::string("enable-") + value));
      const auto at = std::find_if(order.begin(), order.end(), is(value));
      if (on < at) std::rotate(on, on + 1, at + 1);
    }
  }
  std::vector<std::string> box;
  for (const auto& [name, values] : order) {
    box.push_back("@" + name);
    box.insert(box.end(), values.begin(), values.end());
  }
  return box;
}

TEST_F(TramelTransAttributes, ABoxOfItsOwnAttributesIsTheObjectWithEachSwitchAfterItsValue) {
  // Every feature that has a value of its own off, with values other than a new box's. Its own
  // attributes given back as a box in the order listed switch those features on (each switch is
  // listed before its value, and a value given at creation switches its feature on), and the
  // empty "envwarp" is refused; with each switch after its value and no empty "envwarp", the box
  // lists the same attributes and renders the same samples.
  const std::vector<std::string> box{"@transpose", "700", "@enable-transpose", "0", "@envtrans", "300",
                                     "@enable-envtrans", "0", "@envscale", "1.5", "@enable-envscale", "0",
                                     "@remix", "0.5", "2", "@enable-remix", "0", "@maxfreq", "200",
                                     "@mintrans", "-2400", "@transients", "1"};
  std::vector<float> input = sine(220, 48000, 0.3);
  for (size_t i = 4000; i < input.size(); i += 9000) input[i] += 0.5f;
  Result first;
  const std::vector<float> out = render(input, box, 64, {":attributes"}, &first);
  const auto listed = listedAttributes(first.out);
  ASSERT_EQ(listed.size(), 24u) << first.out;
  auto value = [](const std::vector<std::pair<std::string, std::vector<std::string>>>& l, const std::string& name) {
    for (const auto& [n, v] : l)
      if (n == name) return v;
    return std::vector<std::string>{"(none)"};
  };
  for (const char* off : {"enable-transpose", "enable-envtrans", "enable-envscale", "enable-remix"})
    EXPECT_EQ(value(listed, off), std::vector<std::string>{"0"}) << off;

  Result inOrder;
  render(input, boxOf(listed, false), 64, {":attributes"}, &inOrder);
  const auto switched = listedAttributes(inOrder.out);
  for (const char* on : {"enable-transpose", "enable-envtrans", "enable-envscale", "enable-remix"})
    EXPECT_EQ(value(switched, on), std::vector<std::string>{"1"}) << on;
  EXPECT_TRUE(contains(inOrder.out, "error tramel.trans~: invalid argument for envwarp")) << inOrder.out;

  Result same;
  const std::vector<float> again = render(input, boxOf(listed, true), 64, {":attributes"}, &same);
  EXPECT_EQ(listedAttributes(same.out), listed) << same.out;
  EXPECT_TRUE(errors(same.out).empty()) << same.out;
  ASSERT_EQ(again.size(), out.size());
  EXPECT_TRUE(again == out);
  EXPECT_GT(rms(out, 10000, out.size()), 0.05);
}

TEST_F(TramelTransAttributes, DspRestartKeepsTheKernelAndItsSettings) {
  // DSP off and on again at the same rate and vector size: no re-creation, no new countdown, the
  // transposition still applied.
  writeWav("in.wav", 1, sine(440, 64 * 500, 0.5));
  const Result r = script({":dsp 1", ":tick 200", ":dsp 0", ":dsp 1", ":tick 300"}, {"@transpose", "700"},
                          {"--in", path("in.wav"), "--out", path("out.wav")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(contains(r.out, "reinitialized")) << r.out;
  int channels = 0;
  const std::vector<float> out = readWav("out.wav", channels);
  ASSERT_EQ(out.size(), 500u * 64u);
  EXPECT_GT(rms(out, 200 * 64, 201 * 64), 0.2);  // the first block after the restart
  const double f = dominantFrequency(out, out.size() - 16384, 16384, 400, 1000);
  EXPECT_NEAR(cents(f, 440.0 * std::pow(2.0, 700.0 / 1200.0)), 0.0, 1.0) << f;
}

} // namespace
