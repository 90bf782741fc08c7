// velqua~ as a user meets it: one signal outlet per voice, measured on harmonic-rich tones, with
// the 4K samples of latency (plus delay) the grain placement gives.
#include "PitchHost.h"

#include "maxsdk_host.h"

namespace pitchtest {
namespace {

constexpr size_t kLatency = 4 * 892; // K = ceil(44100 / (4 * 50) + 2) * 4 at the defaults

class Velqua : public HostTest {
protected:
  std::vector<std::vector<float>> render(const std::vector<float>& input, std::vector<std::string> args,
                                         Result* result = nullptr) {
    std::vector<std::string> all{"--in", writeWav("in.wav", input), "--out", path("out.wav")};
    all.insert(all.end(), args.begin(), args.end());
    Result r = run(all);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(maxhosttest::withoutRenderNote(r.err), "");
    if (result) *result = r;
    int channels = 0;
    std::vector<std::vector<float>> outs{readWav("out.wav", 0, &channels)};
    for (int c = 1; c < channels; ++c) outs.push_back(readWav("out.wav", c));
    return outs;
  }
  // A tone after silence: the marks step by 128 samples through the silence and the voice onsets
  // stay on them.
  std::vector<float> tone(double f0, double seconds = 1.0) const {
    return concat(silence(0.1), harmonicTone(f0, seconds, 0.25, 10));
  }
  static size_t firstSound(const std::vector<float>& x) {
    for (size_t i = 0; i < x.size(); ++i) {
      if (std::fabs(x[i]) > 1e-3f) return i;
    }
    return x.size();
  }
};

TEST_F(Velqua, OneVoiceReproducesTheInputFourKLater) {
  std::vector<float> in = tone(220);
  std::vector<float> out = render(in, {"velqua~"})[0];
  // 4K samples plus the offset that the first voiced mark leaves between onsets and marks (below
  // one unvoiced step and one period); the reads are then interpolated at 6-bit fractions.
  size_t from = size_t(0.4 * kRate), best = 0;
  double bestError = 1e9, peak = 0;
  for (size_t j = 0; j < 20000; ++j) peak = std::max(peak, std::fabs(double(in[from + j])));
  for (size_t delay = kLatency; delay < kLatency + 128 + 201; ++delay) {
    double error = 0;
    for (size_t j = 0; j < 20000; ++j) error = std::max(error, std::fabs(double(in[from + j]) - out[from + delay + j]));
    if (error < bestError) bestError = error, best = delay;
  }
  EXPECT_LT(bestError, 0.05 * peak) << "delay " << best;
  EXPECT_GE(firstSound(out), firstSound(in) + kLatency);
}

TEST_F(Velqua, VoicesFollowTheirPitchModels) {
  const double f0 = 220;
  struct Case {
    std::vector<std::string> args;
    double expected;
  };
  const Case cases[] = {
      {{"-e", "trans 700", "velqua~"}, f0 * std::exp2(7.0 / 12)},
      {{"-e", "voice-trans 0 -1200", "velqua~", "2"}, f0 / 2},
      {{"-e", "voice-pitch 1 69", "velqua~"}, 440},
      {{"-e", "tuning 432", "-e", "pitch 69", "velqua~"}, 432},
      {{"-e", "voice-freq 1 300", "velqua~"}, 300},
      {{"-e", "voice-trans 1 1200", "-e", "voice-respect 1 1200", "velqua~"}, 2 * f0},
      {{"-e", "freq 300", "-e", "trans 0", "velqua~"}, f0},
  };
  for (const Case& c : cases) {
    std::vector<float> out = render(tone(f0), c.args)[0];
    EXPECT_NEAR(cents(measureF0(out, size_t(0.6 * kRate), 4096), c.expected), 0.0, 3.0) << c.args[1];
  }
}

TEST_F(Velqua, OctaveMapRetunesTheAnalysedPitch) {
  // Keys 61.2, 62.6 and 71.8 map to 60, 62 and 72 with the map of the major scale on C.
  const std::string map = "voice-octave-map 1 0 0 200 200 400 500 500 700 700 900 900 1100";
  for (auto [key, target] : {std::pair{61.2, 60.0}, std::pair{62.6, 62.0}, std::pair{71.8, 72.0}}) {
    double f = 440 * std::exp2((key - 69) / 12), want = 440 * std::exp2((target - 69) / 12);
    std::vector<float> out = render(tone(f), {"-e", map, "velqua~"})[0];
    EXPECT_NEAR(cents(measureF0(out, size_t(0.6 * kRate), 4096), want), 0.0, 5.0) << key;
  }
}

TEST_F(Velqua, VoiceNumbersDelaysAndOutlets) {
  std::vector<std::vector<float>> outs =
      render(tone(220), {"-e", "voice-trans 9 700", "-e", "delay 0 100", "velqua~", "4"});
  ASSERT_EQ(outs.size(), 4u);
  const double fifth = 220 * std::exp2(7.0 / 12);
  for (size_t v = 0; v < 4; ++v) {
    double want = v == 3 ? fifth : 220; // 9 addresses the last voice
    EXPECT_NEAR(cents(measureF0(outs[v], size_t(0.7 * kRate), 4096), want), 0.0, 3.0) << v;
  }
  size_t start = size_t(0.1 * kRate);
  EXPECT_LT(firstSound(outs[0]), start + kLatency + 329);
  EXPECT_GE(firstSound(outs[1]), start + kLatency + 4410); // voice 2: 100 ms later
  EXPECT_LT(firstSound(outs[1]), start + kLatency + 4410 + 329);
}

TEST_F(Velqua, DisabledAndResetOutputsAreSilent) {
  std::vector<float> in = tone(220, 1.5);
  std::vector<std::vector<float>> off = render(in, {"-e", ":enable 0", "velqua~", "2"});
  for (const auto& o : off) {
    for (float s : o) ASSERT_EQ(s, 0.0f);
  }
  // After the reset the stream restarts from time 0: nothing sounds before 4K samples.
  std::vector<float> out = render(in, {"-e", ":tick 600", "-e", "resetoutputs", "-e", ":tick 400", "velqua~"})[0];
  double before = 0;
  for (size_t i = 590 * 64; i < 600 * 64; ++i) before = std::max(before, double(std::fabs(out[i])));
  EXPECT_GT(before, 0.1);
  for (size_t i = 600 * 64; i < 600 * 64 + 4 * 892; ++i) ASSERT_EQ(out[i], 0.0f) << i;
  EXPECT_GT(std::fabs(out[600 * 64 + kLatency + 500]), 0.0f);
}

TEST_F(Velqua, ModulationsStayWithinTheirRanges) {
  std::vector<float> in = tone(220, 2.5);
  std::vector<float> out = render(in, {"-e", "pitchmod 50 200 400", "velqua~"})[0];
  double low = 1e9, high = 0;
  for (size_t at = size_t(0.5 * kRate); at + 9000 < out.size(); at += 4410) {
    double c = cents(measureF0(out, at, 2048), 220);
    low = std::min(low, c);
    high = std::max(high, c);
  }
  EXPECT_GT(low, -55);
  EXPECT_LT(high, 55);
  EXPECT_GT(high - low, 20); // it does wander
  // The time modulation moves the delay between 0 and 20 ms; the pitch stays.
  out = render(in, {"-e", "tempmod 20", "-e", "pitchmod off", "velqua~"})[0];
  EXPECT_NEAR(cents(measureF0(out, size_t(1.5 * kRate), 4096), 220), 0.0, 20.0);
}

// Bad input as a user meets it: values outside their ranges are clamped with a note (or refused
// with the message's name), voice numbers above the count reach the last voice with a note,
// faulty input samples are read as silence (a huge one as the input limit of 1e6), and the voices
// go on. No voice sounds more than 1.5 times the input's peak (or that of the input limit where a
// huge sample came in): a voice keeps within two octaves of the analysed pitch.
TEST_F(Velqua, BadInputIsClampedOrRefusedAndTheVoicesGoOn) {
  struct Case {
    std::vector<std::string> args; // script lines and box
    Fault fault;
    std::vector<std::string> console;
    std::vector<double> pitches; // of each voice at the end; 0: not measured
  };
  const std::string error = "error velqua~: ";
  const double fifth = 220 * std::exp2(7.0 / 12), up2 = 4 * 220.0, down2 = 220 / 4.0;
  // 256 equal parts of the octave, each retuned to its own start (the input's pitch stays), and a
  // 257th entry.
  std::string even257 = "voice-octave-map 1";
  for (int k = 0; k < 257; ++k) even257 += " " + std::to_string(1200.0 * k / 256);
  const Case cases[] = {
      {{"-e", "voice-trans 99 700", "velqua~", "3"}, Fault::none, {error + "argument voice too big (set to 3.000000)"},
       {220, 220, fifth}},
      {{"-e", "trans 100000 -100000", "velqua~", "2"}, Fault::none,
       {error + "argument trans too big (set to 2400.000000)", error + "argument trans too small (set to -2400.000000)"},
       {up2, down2}},
      {{"-e", "freq 1e9 0.5", "velqua~", "2"}, Fault::none,
       {error + "argument freq too big (set to 20000.000000)", error + "argument freq too small (set to 1.000000)"},
       {up2, down2}},
      {{"-e", "pitch 200 -3", "velqua~", "2"}, Fault::none,
       {error + "argument pitch too big (set to 127.000000)", error + "argument pitch too small (set to 0.000000)"},
       {up2, down2}},
      {{"-e", "pitchmod 1e9", "-e", "pitchmod off", "-e", "voice-octave-map 1 1e30", "velqua~"}, Fault::none,
       {error + "argument pitchmod too big (set to 2400.000000)"}, {up2}},
      // Segments of DBL_MAX ms once overflowed to NaN slopes: grains at every sample, +33 dB.
      {{"-e", "pitchmod 2400 1.7e308 1.7e308", "velqua~"}, Fault::none,
       {error + "argument pitchmod too big (set to 3600000.000000)",
        error + "argument pitchmod too big (set to 3600000.000000)"},
       {0}},
      {{"-e", "respect 1e9", "-e", "delay 1e9", "-e", "delay -5", "-e", "tempmod 1e9", "-e", "tempmod off", "-e",
        "tuning 0 -1", "-e", "tuning 1e30 1e30", "-e", "tuning", "-e", "rootkey -1e9", "-e", "respect 0", "velqua~"},
       Fault::none,
       {error + "argument respect too big (set to 1200.000000)", error + "argument delay too big (set to 400.000000)",
        error + "argument delay too small (set to 0.000000)", error + "argument tempmod too big (set to 400.000000)",
        error + "argument tuning too small (set to 1.000000)", error + "argument tuning too small (set to 0.000000)",
        error + "argument tuning too big (set to 20000.000000)", error + "argument tuning too big (set to 127.000000)",
        error + "argument rootkey too small (set to -127.000000)"},
       {220}},
      {{"-e", "voice-trans foo 700", "-e", "voice-delay 1", "-e", "voice-octave-map", "-e", "tempmod foo", "-e",
        "threshold foo", "-e", "threshold 0.1 0.3", "-e", "trans 0 700 1200", "-e", "pitchmod 10 foo", "velqua~", "2"},
       Fault::none,
       {error + "missing or invalid argument for voice-trans", error + "missing or invalid argument for voice-delay",
        error + "missing or invalid argument for voice-octave-map", error + "missing or invalid argument for tempmod",
        error + "missing or invalid argument for threshold", error + "trans: 1 values beyond the 2 voices ignored",
        error + "missing or invalid argument for pitchmod"},
       {0, fifth}},
      // A map with one entry too many.
      {{"-e", even257, "velqua~"}, Fault::none,
       {error + "voice-octave-map: 1 entries beyond the 256 of a map ignored"}, {220}},
      {{"velqua~", "-3", "9", "1", "1e9", "5000", "7"}, Fault::none,
       {error + "argument voices too small (set to 1.000000)", error + "argument down too big (set to 3.000000)",
        error + "argument maxdelay too big (set to 1000.000000)",
        error + "extra arguments ignored (velqua~ takes voices, down, fmin, fmax and maxdelay)",
        error + "argument fmin too small (set to 5.000000)", error + "argument fmax too big (set to 4410.000000)"},
       {0}}, // K = 8840: the voice starts 4K = 0.8 s after the input
      {{"velqua~", "foo", "bar"}, Fault::none,
       {error + "missing or invalid argument for voices", error + "missing or invalid argument for down"}, {220}},
      {{"velqua~", "2"}, Fault::nanInfHuge, {}, {220, 220}},
      {{"velqua~"}, Fault::nanStart, {}, {220}},
  };
  const std::vector<float> clean = tone(220, 0.9);
  const double inputPeak = peakOrInfinity(clean);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Result r;
    std::vector<std::vector<float>> outs = render(withFault(clean, c.fault), c.args, &r);
    EXPECT_TRUE(linesInOrder(r.out, c.console)) << r.out;
    EXPECT_EQ(r.out.find("bug velqua~"), std::string::npos) << r.out;
    ASSERT_EQ(outs.size(), c.pitches.size());
    for (size_t v = 0; v < outs.size(); ++v) {
      EXPECT_LE(peakOrInfinity(outs[v]), (c.fault == Fault::nanInfHuge ? 1e6 : inputPeak) * 1.5) << v;
      if (c.pitches[v] > 0) {
        // The grains' random draws are seeded from the clock at load: the measure varies by a few
        // cents from run to run (5.2 seen), a wrong voice is 100 cents or more away.
        EXPECT_NEAR(cents(measureF0(outs[v], size_t(0.7 * kRate), 4096, 40, 1500), c.pitches[v]), 0.0, 10.0) << v;
      }
    }
  }
}

// The mended cases: grain arrays when the lowest frequency is high (steps of 128 samples longer
// than K), a maximum delay of 0 (the smallest pool), and a pool grown at a later DSP start.
TEST_F(Velqua, SmallWindowsAndSmallPoolsRunClean) {
  std::vector<float> in = concat(concat(noise(0.3, 0.3), silence(0.2)), tone(2200, 0.5));
  std::vector<float> out = render(in, {"velqua~", "1", "0", "4000", "4400", "400"})[0];
  EXPECT_EQ(out.size(), (in.size() + 63) / 64 * 64);
  std::vector<float> zero = render(tone(220), {"velqua~", "1", "2", "50", "200", "0"})[0];
  EXPECT_NEAR(cents(measureF0(zero, size_t(0.6 * kRate), 4096), 220), 0.0, 3.0);
  render(tone(220), {"velqua~", "1", "2", "50", "200", "-5"}); // clipped to 0
}

TEST_F(Velqua, PoolGrownAtALaterDspStartResizesEveryGrain) {
  maxsdk::host::Settings settings;
  settings.sampleRate = 22050;
  settings.blockSize = 64;
  maxsdk::host::configure(settings);
  maxsdk::host::setLineSink([](std::string_view) {});
  auto loaded = maxsdk::host::loadExternal("velqua~", ZORVO_BINARY_DIR "/externals");
  ASSERT_NE(loaded.cls, nullptr) << loaded.error;
  std::vector<t_atom> box(5);
  for (auto [i, v] : {std::pair{0, 2.0}, std::pair{1, 2.0}, std::pair{2, 50.0}, std::pair{3, 3000.0}, std::pair{4, 400.0}}) {
    atom_setfloat(&box[size_t(i)], v);
  }
  std::string error;
  t_object* x = maxsdk::host::newObject(loaded.cls, box, error);
  ASSERT_NE(x, nullptr) << error;
  maxsdk::host::DspRequest request;
  request.inletCordChannels = {1};
  request.outletsConnected = true;
  auto renderAt = [&](double rate, int blocks) {
    settings.sampleRate = rate;
    maxsdk::host::configure(settings);
    auto chain = maxsdk::host::startDsp(x, request, error);
    ASSERT_TRUE(chain) << error;
    std::vector<double> in(64), o1(64), o2(64);
    double* ins[] = {in.data()};
    double* outs[] = {o1.data(), o2.data()};
    for (int b = 0; b < blocks; ++b) {
      for (int i = 0; i < 64; ++i) {
        double t = (b * 64 + i) / rate;
        in[size_t(i)] = 0.3 * std::sin(2 * std::numbers::pi * 150 * t) + 0.1 * std::sin(2 * std::numbers::pi * 450 * t);
      }
      chain->perform(ins, outs);
    }
    maxsdk::host::stopDsp(x);
  };
  renderAt(22050, 400);  // fmax clipped to 2205: N = 882, K = 452
  renderAt(96000, 1200); // N = 1200, K = 1928: more records and longer grains
  renderAt(22050, 400);
  maxsdk::host::freeObject(x);
  maxsdk::host::setLineSink(nullptr);
}

} // namespace
} // namespace pitchtest
