// tramel.trans~ as a user meets it: maxhost creates it from box text, renders WAV files through it
// and prints what it posts and sends.
#include "TramelTransHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace tramel;

using TramelTransHostTest = HostTest;

TEST_F(TramelTransHostTest, CreationArgumentsAreClampedWithTheirMessages) {
  struct Case {
    std::vector<std::string> box;
    std::vector<std::string> errors;
  };
  const std::string e = "error tramel.trans~: argument ";
  const Case cases[] = {
      {{}, {}},
      {{"1", "1024", "0", "4"}, {}},
      {{"2000", "32", "5", "100"},
       {e + "channels too big (set to 1024.000000)", e + "window size too small (set to 64.000000)",
        e + "frequency oversampling too big (set to 3.000000)", e + "oversamp too big (set to 64.000000)",
        "error tramel.trans~: oversamp 64 refused: option -oversamp x,syntskip accepts values from 3 to 64, not "
        "85.3333 (the transposing kernel's synthesis skip is oversamp / 0.75, so oversamp takes up to 48); oversamp "
        "stays 4"}},
      {{"-3", "1e9", "-1", "2.5"},
       {e + "channels too small (set to 1.000000)", e + "window size too big (set to 65536.000000)",
        e + "frequency oversampling too small (set to 0.000000)", e + "oversamp too small (set to 3.000000)"}},
      // Floats are truncated toward zero (the oversampling factor is not), symbols leave their
      // position at its default, arguments past the fourth are ignored.
      {{"2.9", "512.7", "1.9", "3.5", "99999"}, {}},
      {{"foo", "bar", "baz", "qux"}, {}},
      {{"0.5"}, {e + "channels too small (set to 1.000000)"}},
  };
  for (const Case& c : cases) {
    const Result r = script({}, c.box);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(errors(r.out), c.errors) << ::testing::PrintToString(c.box);
  }
}

TEST_F(TramelTransHostTest, EveryOversamplingFactorWorksOrIsRefusedWithTheKernelsReason) {
  // Factors of 3 to 48 work at every window: a tone comes through, nothing is posted. Above 48
  // the transposing kernel would skip more synthesis frames than it takes: such a factor is
  // refused when it is set (box argument, creation attribute, message while DSP runs), with the
  // kernel's reason, and the object goes on sounding with the factor it had.
  const std::vector<float> tone = sine(440, 48000);
  auto sounds = [&](const std::vector<float>& out) { return out.size() >= 48000 && rms(out, 36000, 48000) > 0.2; };
  struct Works {
    const char* window;
    std::vector<const char*> factors;
  };
  for (const Works& w : {Works{"64", {"3", "48"}}, Works{"1024", {"3", "7.5", "16", "47.9", "48"}},
                         Works{"8192", {"3", "48"}}}) {
    for (const char* factor : w.factors) {
      Result r;
      const std::vector<float> out = render(tone, {"1", w.window, "0", factor}, 64, {}, &r);
      EXPECT_EQ(errors(r.out), std::vector<std::string>{}) << w.window << " " << factor;
      EXPECT_TRUE(sounds(out)) << w.window << " " << factor;
    }
  }
  auto refusal = [](const std::string& factor, const std::string& skip, const std::string& kept) {
    return "error tramel.trans~: oversamp " + factor +
           " refused: option -oversamp x,syntskip accepts values from 3 to 64, not " + skip +
           " (the transposing kernel's synthesis skip is oversamp / 0.75, so oversamp takes up to 48); oversamp "
           "stays " + kept;
  };
  struct Refused {
    const char* factor;
    const char* skip;
  };
  for (const Refused& f : {Refused{"48.5", "64.6667"}, Refused{"49", "65.3333"}, Refused{"64", "85.3333"}}) {
    SCOPED_TRACE(f.factor);
    Result r;
    std::vector<float> out = render(tone, {"1", "256", "0", f.factor}, 64, {"getoversamp"}, &r);
    EXPECT_EQ(errors(r.out), std::vector<std::string>{refusal(f.factor, f.skip, "4")});
    EXPECT_TRUE(contains(r.out, "outlet 1: oversamp 4.")) << r.out;
    EXPECT_TRUE(sounds(out));
    out = render(tone, {"1", "256", "0", "8", "@oversamp", f.factor}, 64, {}, &r);
    EXPECT_EQ(errors(r.out), std::vector<std::string>{refusal(f.factor, f.skip, "8")});
    EXPECT_TRUE(sounds(out));
    // While DSP runs: no re-creation, the blocks go on.
    out = render(tone, {"1", "256"}, 64,
                 {":dsp 1", ":tick 100", std::string("oversamp ") + f.factor, "getoversamp", ":tick 650"}, &r);
    EXPECT_EQ(errors(r.out), std::vector<std::string>{refusal(f.factor, f.skip, "4")});
    EXPECT_TRUE(contains(r.out, "outlet 1: oversamp 4.")) << r.out;
    EXPECT_FALSE(contains(r.out, "reinitialized")) << r.out;
    EXPECT_TRUE(sounds(out));
  }
}

TEST_F(TramelTransHostTest, EachChannelHasItsSignalInletAndOutletInOrder) {
  // Channel c of the input carries the tone at (c + 1) / N of the level; output c must follow.
  struct Case {
    std::vector<std::string> box;
    int channels;
  };
  // The "channels" attribute at creation decides too (after the positional argument).
  for (const Case& c : {Case{{}, 1}, Case{{"8"}, 8}, Case{{"2.9"}, 2}, Case{{"2", "@channels", "3"}, 3}}) {
    const std::vector<float> tone = sine(440, 24000);
    writeWav("in.wav", c.channels, spread(tone, c.channels));
    const Result r = script({}, c.box, {"--in", path("in.wav"), "--out", path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    int channels = 0;
    const std::vector<float> out = readWav("out.wav", channels);
    ASSERT_EQ(channels, c.channels);
    const double last = rms(channel(out, channels, channels - 1), 12000, 22000);
    ASSERT_GT(last, 0.3);
    for (int k = 0; k < channels; ++k)
      EXPECT_NEAR(rms(channel(out, channels, k), 12000, 22000) / last, double(k + 1) / channels, 0.01)
          << "channel " << k << " of " << channels;
  }
}

TEST_F(TramelTransHostTest, MutedObjectOutputsSilence) {
  const std::vector<float> tone = sine(440, 24000);
  const std::vector<float> muted = render(tone, {}, 64, {":enable 0"});
  ASSERT_EQ(muted.size(), tone.size());
  EXPECT_EQ(rms(muted, 0, muted.size()), 0.0);

  // Muted for a while, then enabled again: silence, then the kernel's output.
  writeWav("in.wav", 1, tone);
  const Result r = script({":dsp 1", ":enable 0", ":tick 100", ":enable 1", ":tick 200"}, {},
                          {"--in", path("in.wav"), "--out", path("out.wav")});
  ASSERT_EQ(r.status, 0) << r.err;
  int channels = 0;
  const std::vector<float> out = readWav("out.wav", channels);
  ASSERT_EQ(out.size(), 300u * 64u);
  EXPECT_EQ(rms(out, 0, 6400), 0.0);
  EXPECT_GT(rms(out, 16000, 19200), 0.3);
}

TEST_F(TramelTransHostTest, NonFiniteInputSamplesEnterAsZeros) {
  // NaN and infinities in bursts give the output of the same input with zeros in their place.
  std::vector<float> clean = sine(330, 24000);
  for (size_t i = 5000; i < 5400; ++i) clean[i] = 0.0f;
  clean[9000] = 0.0f;
  std::vector<float> bad = clean;
  for (size_t i = 5000; i < 5400; ++i)
    bad[i] = i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN()
                        : (i % 3 == 1 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity());
  bad[9000] = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> reference = render(clean, {}, 64);
  const std::vector<float> out = render(bad, {}, 64);
  ASSERT_EQ(out.size(), reference.size());
  for (size_t i = 0; i < out.size(); ++i) {
    ASSERT_TRUE(std::isfinite(out[i])) << "frame " << i;
    ASSERT_EQ(out[i], reference[i]) << "frame " << i;
  }
  EXPECT_GT(rms(out, 15000, 24000), 0.3);
}

TEST_F(TramelTransHostTest, KernelMessagesComeFromTheCatalogueBesideTheExternals) {
  // maxhost copied elsewhere and no TMXADMIN: the kernel still finds its catalogue through the
  // externals folder, so the kernel's reason for refusing an oversampling factor of 64 reads as
  // text, not as a catalogue key. The refused factor leaves the default, and the object sounds.
  namespace fs = std::filesystem;
  const fs::path host = dir_ / "maxhost";
  fs::copy_file(ZORVO_BINARY_DIR "/bin/maxhost", host);
  writeWav("in.wav", 1, sine(440, 4800));
  const char* admin = std::getenv("TMXADMIN");
  const std::string saved = admin != nullptr ? admin : "";
  unsetenv("TMXADMIN");
  std::vector<std::string> args = {"--externals", ZORVO_BINARY_DIR "/externals", "--in", path("in.wav"),
                                   "--out", path("out.wav"), kClass, "1", "64", "3", "64"};
  const Result r = maxhosttest::runMaxhost(dir_, args, {}, host.string());
  if (admin != nullptr) setenv("TMXADMIN", saved.c_str(), 1);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.out, "oversamp 64 refused: option -oversamp x,syntskip accepts values from 3 to 64")) << r.out;
  EXPECT_FALSE(contains(r.out, "leccmd:parameterrange")) << r.out;
  EXPECT_FALSE(contains(r.out, "Tramel init: ")) << r.out;
  int channels = 0;
  const std::vector<float> out = readWav("out.wav", channels);
  ASSERT_EQ(out.size(), 4800u);
  EXPECT_GT(rms(out, 2400, out.size()), 0.1);
}

} // namespace

namespace {

using namespace tramel;

// A 196 Hz tone with eight harmonics and a click every 0.25 s.
std::vector<float> harmonicTone(size_t frames) {
  std::vector<float> x(frames);
  for (size_t i = 0; i < frames; ++i) {
    double s = 0;
    for (int h = 1; h <= 8; ++h) s += std::sin(2 * std::numbers::pi * 196.0 * h * double(i) / kRate + 0.4 * h) / h;
    x[i] = float(0.25 * s);
  }
  for (size_t i = 6000; i < frames; i += 12000) x[i] = 0.8f;
  return x;
}

TEST_F(TramelTransHostTest, OutputDoesNotDependOnTheVectorSize) {
  const std::vector<float> input = harmonicTone(36000);
  std::vector<std::vector<float>> aligned;
  for (long vs : {64L, 100L}) {
    InProcess probe;
    ASSERT_TRUE(probe.open("", vs)) << probe.error;
    const int latency = probe.latency();
    probe.close();
    const std::vector<float> out = render(input, {}, vs);
    ASSERT_GE(out.size(), input.size());
    aligned.emplace_back(out.begin() + latency, out.begin() + long(input.size()));
  }
  const size_t n = std::min(aligned[0].size(), aligned[1].size());
  double worst = 0;
  for (size_t i = 0; i < n; ++i) worst = std::max(worst, double(std::fabs(aligned[0][i] - aligned[1][i])));
  // Identical samples: the kernel's hops do not depend on how the input is cut, nor its resampler's
  // positions on where its runs stop.
  EXPECT_EQ(worst, 0.0);
  EXPECT_GT(rms(aligned[0], 4000, n), 0.1);
}

TEST_F(TramelTransHostTest, BlocksLongerThanAnnouncedAreTakenInPiecesOfTheAnnouncedSize) {
  // Blocks of 200 frames while DSP started at 64 (maxhost --perform-vs, a host fault): three
  // pieces of 64 and one of 8 each, as that many blocks. The output is the announced blocks'
  // sample for sample, so a click still comes out exactly the reported latency later, and
  // nothing is posted.
  InProcess probe;
  ASSERT_TRUE(probe.open("", 64)) << probe.error;
  const int latency = probe.latency();
  probe.close();
  std::vector<float> input = harmonicTone(12000);
  for (float& s : input) s *= 0.1f;
  input[1000] = 0.9f;
  Result longer;
  const std::vector<float> announced = render(input, {}, 64);
  writeWav("in.wav", 1, input);
  longer = script({}, {}, {"--in", path("in.wav"), "--out", path("long.wav"), "--vs", "64", "--perform-vs", "200"});
  ASSERT_EQ(longer.status, 0) << longer.err;
  EXPECT_EQ(errors(longer.out), std::vector<std::string>{});
  int channels = 0;
  const std::vector<float> out = readWav("long.wav", channels);
  ASSERT_GE(out.size(), input.size());
  for (size_t i = 0; i < input.size(); ++i) ASSERT_EQ(out[i], announced[i]) << "frame " << i;
  EXPECT_EQ(long(peakIndex(std::vector<float>(out.begin(), out.begin() + 3000 + latency))), 1000L + latency);
}

TEST_F(TramelTransHostTest, EveryChannelIsTheSameWhateverTheChannelsBesideIt) {
  // Each channel is transposed on its own: its output is the same samples in a box of 1, 24 or 64
  // channels, however the box spreads the channels' frames over the blocks of their hop (from a
  // few dozen channels on, the last channels' frames wait blocks for their share). Channel c
  // carries the tone with clicks c x 371 frames later; the transposition jumps every 8 blocks.
  constexpr size_t kFrames = 94 * 8 * 64;  // 94 jumps of 8 blocks
  constexpr int kShift = 371;
  const std::vector<float> tone = harmonicTone(kFrames);
  auto input = [&](int c) {
    std::vector<float> x(kFrames, 0.0f);
    for (size_t j = size_t(c) * kShift; j < kFrames; ++j) x[j] = tone[j - size_t(c) * kShift];
    return x;
  };
  std::vector<std::string> lines;
  std::uint32_t seed = 3;
  for (size_t block = 0; block < kFrames / 64; block += 8) {
    seed = seed * 1664525u + 1013904223u;
    lines.push_back("transpose " + std::to_string(int(seed % 2401) - 1200));
    lines.push_back(":tick 8");
  }
  // Channel c of a box of n channels, rendered from the inputs above.
  auto renderBox = [&](int n) {
    std::vector<float> interleaved(kFrames * size_t(n));
    for (int c = 0; c < n; ++c) {
      const std::vector<float> x = input(c);
      for (size_t j = 0; j < kFrames; ++j) interleaved[j * size_t(n) + size_t(c)] = x[j];
    }
    writeWav("in.wav", n, interleaved);
    const Result r = script(lines, {std::to_string(n)}, {"--in", path("in.wav"), "--out", path("out.wav")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(errors(r.out), std::vector<std::string>{});
    int channels = 0;
    const std::vector<float> out = readWav("out.wav", channels);
    EXPECT_EQ(channels, n);
    std::vector<std::vector<float>> split;
    for (int c = 0; c < n && channels == n; ++c) split.push_back(channel(out, n, c));
    return split;
  };
  const std::vector<std::vector<float>> box24 = renderBox(24), box64 = renderBox(64);
  ASSERT_EQ(box24.size(), 24u);
  ASSERT_EQ(box64.size(), 64u);
  for (int c = 0; c < 24; ++c) {
    ASSERT_EQ(box24[size_t(c)].size(), kFrames);
    EXPECT_TRUE(box64[size_t(c)] == box24[size_t(c)]) << "channel " << c + 1;
  }
  for (int c : {0, 1, 11, 22, 23, 40, 62, 63}) {
    const std::vector<std::vector<float>> alone = [&] {
      writeWav("in.wav", 1, input(c));
      const Result r = script(lines, {}, {"--in", path("in.wav"), "--out", path("out.wav")});
      EXPECT_EQ(r.status, 0) << r.err;
      int channels = 0;
      return std::vector<std::vector<float>>{readWav("out.wav", channels)};
    }();
    ASSERT_EQ(alone[0].size(), kFrames);
    // Not the silence of the latency alone.
    EXPECT_GT(rms(alone[0], kFrames / 2, kFrames), 0.05) << "channel " << c + 1;
    EXPECT_TRUE(box64[size_t(c)] == alone[0]) << "channel " << c + 1;
  }
}

} // namespace
