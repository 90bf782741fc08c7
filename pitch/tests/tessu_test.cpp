// tessu~ as a user meets it: maxhost feeds generated WAV files and prints its three float outlets
// (left to right: frequency, level, periodicity; sent right to left).
#include "PitchHost.h"

#include "maxsdk_host.h"

namespace pitchtest {
namespace {

class Tessu : public HostTest {
protected:
  // The estimates of a run, in the order sent.
  struct Estimate {
    double frequency, level, periodicity;
  };
  std::vector<Estimate> estimates(const Result& r) {
    std::vector<Value> v = floats(r.out);
    std::vector<Estimate> e;
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
      EXPECT_EQ(v[i].outlet, 2);
      EXPECT_EQ(v[i + 1].outlet, 1);
      EXPECT_EQ(v[i + 2].outlet, 0);
      e.push_back({v[i + 2].value, v[i + 1].value, v[i].value});
    }
    return e;
  }
  std::vector<Estimate> analyse(const std::vector<float>& input, std::vector<std::string> args) {
    std::vector<std::string> all{"--in", writeWav("in.wav", input)};
    all.insert(all.end(), args.begin(), args.end());
    Result r = run(all);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return estimates(r);
  }
};

TEST_F(Tessu, SinesAndHarmonicTonesGiveFrequencyLevelAndPeriodicity) {
  // Averaging 4 samples attenuates a sine by |sin(4 pi f / sr) / (4 sin(pi f / sr))|; the level is
  // the RMS of W = 186 samples divided by L = 188.
  for (double f : {65.0, 150.0, 440.0, 1000.0, 1500.0}) {
    std::vector<Estimate> e = analyse(harmonicTone(f, 0.3, 0.5, 1), {"tessu~"});
    ASSERT_GT(e.size(), 40u);
    const Estimate& last = e.back();
    EXPECT_NEAR(cents(last.frequency, f), 0.0, 5.0) << f;
    EXPECT_GT(last.periodicity, 0.9) << f;
    double gain = std::fabs(std::sin(4 * std::numbers::pi * f / kRate) / (4 * std::sin(std::numbers::pi * f / kRate)));
    EXPECT_NEAR(last.level, 0.5 / std::sqrt(2.0) * gain * std::sqrt(186.0 / 188.0), 0.02) << f;
  }
  for (double f : {82.0, 220.0, 500.0}) {
    std::vector<Estimate> e = analyse(harmonicTone(f, 0.3, 0.3, 5), {"tessu~"});
    ASSERT_FALSE(e.empty());
    EXPECT_NEAR(cents(e.back().frequency, f), 0.0, 5.0) << f;
    EXPECT_GT(e.back().periodicity, 0.95) << f;
  }
  // Full rate and a lower minfreq reach further down.
  std::vector<Estimate> low = analyse(harmonicTone(45.0, 0.5, 0.5, 4), {"tessu~", "0", "40"});
  EXPECT_NEAR(cents(low.back().frequency, 45.0), 0.0, 5.0);
}

TEST_F(Tessu, OneEstimatePerHopOfWholeBlocks) {
  std::vector<float> tone = harmonicTone(220, 1.0, 0.3, 3); // 689.06 blocks -> 690 rendered
  // period 5 ms: f = ceil(0.005 * 11025 / 16) = 4 blocks a hop; 20 ms: 14 blocks; down 0 and
  // 5 ms: ceil(220.5 / 64) = 4 blocks.
  EXPECT_EQ(analyse(tone, {"tessu~"}).size(), 690u / 4);
  EXPECT_EQ(analyse(tone, {"tessu~", "@period", "20"}).size(), 690u / 14);
  EXPECT_EQ(analyse(tone, {"tessu~", "0"}).size(), 690u / 4);
  EXPECT_EQ(analyse(tone, {"tessu~", "2", "60", "2.9"}).size(), 690u / 2); // ceil(1.998) blocks
}

TEST_F(Tessu, SilenceGivesTheDownsampledRateOverTheWindow) {
  struct Case {
    std::vector<std::string> box;
    double frequency; // e / W
  };
  const Case cases[] = {
      {{"tessu~"}, 11025.0 / 186},                     // W = ceil(183.75) + 2
      {{"tessu~", "@minfreq", "0"}, 11025.0 / 2207},   // clamped to 5 Hz: W = ceil(2205) + 2
      {{"tessu~", "@down", "3", "@minfreq", "-5"}, 5512.5 / 1105}, // clamped to 5 Hz
      {{"tessu~", "3", "0"}, 5512.5 / 1105},                       // creation argument 0 too
      {{"tessu~", "@minfreq", "5000"}, 11025.0 / 6},   // capped at e / 4
      {{"tessu~", "@down", "7"}, 5512.5 / 94},         // down clipped to 3
      {{"tessu~", "-1"}, 44100.0 / 737},               // down clipped to 0
      {{"tessu~", "1", "100", "10"}, 22050.0 / 223},
      {{"tessu~", "x", "100"}, 11025.0 / 113},         // a non-number keeps the default
  };
  for (const Case& c : cases) {
    std::vector<Estimate> e = analyse(silence(0.1), c.box);
    ASSERT_FALSE(e.empty()) << c.box.back();
    for (const Estimate& x : e) {
      ASSERT_DOUBLE_EQ(x.frequency, c.frequency) << c.box.back();
      ASSERT_EQ(x.level, 0.0);
      ASSERT_EQ(x.periodicity, 0.0);
    }
  }
  std::vector<Estimate> n = analyse(noise(0.5, 0.5), {"tessu~"});
  double mean = 0;
  for (const Estimate& x : n) mean += x.periodicity / double(n.size());
  EXPECT_LT(mean, 0.5);
  EXPECT_NEAR(n.back().level, 0.5 / std::sqrt(3.0) / 2, 0.1); // averaging 4 halves white noise
}

TEST_F(Tessu, PeriodZeroWaitsForBang) {
  std::string in = writeWav("in.wav", harmonicTone(300, 1.0, 0.3, 3));
  Result r = run({"--in", in, "-e", ":tick 20", "-e", "bang", "-e", ":tick 1", "-e", ":tick 20", "-e", "bang",
                  "-e", ":tick 1", "tessu~", "@period", "0"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<Estimate> e = estimates(r);
  ASSERT_EQ(e.size(), 2u); // one per bang, each at the end of the next hop (one block)
  EXPECT_NEAR(cents(e[1].frequency, 300), 0, 5);
}

TEST_F(Tessu, ActiveAndEnableStopTheAnalysis) {
  std::string in = writeWav("in.wav", harmonicTone(300, 1.0, 0.3, 3));
  Result r = run({"--in", in, "-e", "active 0", "-e", ":tick 40", "-e", "active foo", "-e", ":tick 8",
                  "-e", "active 1", "-e", ":tick 8", "-e", ":enable 0", "-e", ":tick 40", "-e", ":enable 1",
                  "-e", ":tick 8", "tessu~"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "maxhost: rendered 6656 of 44100 input frames\n"); // 104 blocks of 64
  EXPECT_EQ(estimates(r).size(), 4u); // 8 blocks active, then 8 blocks enabled: 2 hops each
}

// Settings sent at their current values change nothing: the hop goes on where it stood (a
// restarted hop would shift every later estimate by the blocks already filled).
TEST_F(Tessu, SettingsAtTheirCurrentValuesLeaveTheHopAsItIs) {
  std::string in = writeWav("in.wav", harmonicTone(220, 0.5, 0.3, 5));
  Result plain = run({"--in", in, "-e", ":tick 10", "-e", ":tick 100", "tessu~"});
  Result same = run({"--in", in, "-e", ":tick 10", "-e", "down 2", "-e", "minfreq 60", "-e", "period 5", "-e",
                     "threshold 0.1", "-e", "active 1", "-e", ":tick 100", "tessu~"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(estimates(same).size(), 110u / 4);
  EXPECT_EQ(same.out, plain.out);
}

// A change that gives another analysis (averaging, window or hop) restarts it: the hop begins
// anew, and a new frame length or hop empties the frame. A setting moved every block (a slider)
// then stops the estimates until it rests; a value with the same analysis changes nothing.
TEST_F(Tessu, ChangesOfTheAnalysisRestartIt) {
  std::string in = writeWav("in.wav", harmonicTone(220, 1.0, 0.3, 5));
  // At 44.1 kHz and down 2: minfreq 60 gives W = 186 (L = 188), 61 gives W = 183 (L = 184), 60.2
  // W = 186 again; period 5 a hop of 4 blocks, 6 of 5 blocks; down 1 averages by 2.
  const std::vector<std::pair<std::string, std::string>> moves = {
      {"minfreq 61", "minfreq 60"}, {"period 6", "period 5"}, {"down 1", "down 2"}};
  for (const auto& [there, back] : moves) {
    std::vector<std::string> args{"--in", in};
    for (int i = 0; i < 25; ++i) args.insert(args.end(), {"-e", there, "-e", ":tick 1", "-e", back, "-e", ":tick 1"});
    args.insert(args.end(), {"-e", ":tick 8", "tessu~"});
    Result r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(estimates(r).size(), 2u) << there; // none in 50 blocks, then one a hop of 4 blocks
  }
  Result same = run({"--in", in, "-e", ":tick 10", "-e", "minfreq 60.2", "-e", ":tick 100", "tessu~"});
  EXPECT_EQ(estimates(same).size(), 110u / 4);
  // A new frame length: the next estimate, a hop after the change, sees the emptied frame (its
  // level is that of the oldest W samples, zeros still).
  Result moved = run({"--in", in, "-e", ":tick 40", "-e", "minfreq 61", "-e", ":tick 4", "tessu~"});
  std::vector<Estimate> e = estimates(moved);
  ASSERT_EQ(e.size(), 40u / 4 + 1);
  EXPECT_GT(e[e.size() - 2].level, 0.05);
  EXPECT_EQ(e.back().level, 0.0);
}

TEST_F(Tessu, RelativeThresholdChoosesBetweenPeriodAndSubharmonic) {
  // 400 Hz over a 200 Hz component: a fair minimum at the 400 Hz lag, a perfect one at twice it.
  std::vector<float> x(size_t(0.3 * kRate));
  for (size_t i = 0; i < x.size(); ++i) {
    double t = double(i) / kRate;
    x[i] = float(0.4 * std::sin(2 * std::numbers::pi * 400 * t) + 0.3 * std::sin(2 * std::numbers::pi * 200 * t + 1));
  }
  auto lastFrequency = [&](const std::string& threshold) {
    return analyse(x, {"-e", "threshold " + threshold, "tessu~"}).back().frequency;
  };
  EXPECT_NEAR(lastFrequency("7"), 400, 10);  // clipped to 1: the first minimum
  EXPECT_NEAR(lastFrequency("-3"), 200, 1);  // clipped to 0: the best minimum
  EXPECT_NEAR(lastFrequency("0.1"), 200, 1);
}

// Bad input as a user meets it: arguments, attributes and message values outside their ranges
// are clamped with a note (or refused with the setting's name), faulty input samples are read as
// silence, and tessu~ goes on estimating a 220 Hz tone. Every estimate is finite; the level stays
// within the input limit of 1e6.
TEST_F(Tessu, BadInputIsClampedOrRefusedAndTheAnalysisGoesOn) {
  struct Case {
    std::vector<std::string> box;
    std::vector<std::string> script;
    Fault fault;
    std::vector<std::string> console; // in this order
    double last;                      // the last frequency within 10 cents of it; 0: not checked
  };
  const std::string error = "error tessu~: ";
  const Case cases[] = {
      {{"3", "0", "5"}, {}, Fault::none, {error + "argument minfreq too small (set to 5.000000)"}, 220},
      {{"@down", "3", "@minfreq", "-1e9", "@period", "1e9"}, {}, Fault::none,
       {error + "argument minfreq too small (set to 5.000000)", error + "argument period too big (set to 250.000000)"},
       220},
      {{"@minfreq", "100000"}, {}, Fault::none, {error + "argument minfreq too big (set to 2756.250000)"}, 0},
      {{"0", "60", "0"}, {":tick 80", "bang", ":tick 2"}, Fault::none,
       {"post tessu~: period 0: an estimate is made on bang only"}, 220},
      {{"@period", "-3"}, {":tick 80", "bang", ":tick 2"}, Fault::none,
       {error + "argument period too small (set to 0.000000)", "post tessu~: period 0: an estimate is made on bang only"},
       220},
      {{"@down", "7"}, {}, Fault::none, {error + "argument down too big (set to 3.000000)"}, 220},
      {{"-1"}, {}, Fault::none, {error + "argument down too small (set to 0.000000)"}, 220},
      {{"x", "y", "z", "w"}, {}, Fault::none,
       {error + "missing or invalid argument for down", error + "missing or invalid argument for minfreq",
        error + "missing or invalid argument for period",
        error + "extra arguments ignored (tessu~ takes down, minfreq and period)"},
       220},
      {{}, {"threshold 7", "threshold -1", "threshold foo", "threshold", "threshold 0.1"}, Fault::none,
       {error + "argument threshold too big (set to 1.000000)", error + "argument threshold too small (set to 0.000000)",
        error + "missing or invalid argument for threshold", error + "missing or invalid argument for threshold"},
       220},
      {{}, {"down foo", "minfreq", "period inf", "active bar", "active", "down 2.5"}, Fault::none,
       {error + "missing or invalid argument for down", error + "missing or invalid argument for minfreq",
        error + "missing or invalid argument for period", error + "missing or invalid argument for active",
        error + "missing or invalid argument for active"},
       220},
      {{}, {}, Fault::nanInfHuge, {}, 220},
      {{}, {}, Fault::nanStart, {}, 220},
  };
  const std::vector<float> tone = harmonicTone(220, 0.4, 0.3, 5);
  for (const Case& c : cases) {
    std::vector<std::string> args{"--in", writeWav("in.wav", withFault(tone, c.fault))};
    for (const std::string& line : c.script) args.insert(args.end(), {"-e", line});
    args.push_back("tessu~");
    args.insert(args.end(), c.box.begin(), c.box.end());
    SCOPED_TRACE(::testing::PrintToString(args));
    Result r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(linesInOrder(r.out, c.console)) << r.out;
    EXPECT_EQ(r.out.find("bug tessu~"), std::string::npos) << r.out;
    std::vector<Estimate> e = estimates(r);
    ASSERT_FALSE(e.empty()) << r.out;
    for (const Estimate& x : e) {
      ASSERT_TRUE(std::isfinite(x.frequency) && std::isfinite(x.periodicity)) << r.out;
      ASSERT_TRUE(x.level >= 0 && x.level <= 1e6) << x.level;
    }
    if (c.last > 0) {
      EXPECT_NEAR(cents(e.back().frequency, c.last), 0.0, 10.0);
    }
  }
}

TEST_F(Tessu, AttributesClipAndCarryLabelsAndOrder) {
  maxsdk::host::Settings settings;
  settings.sampleRate = kRate;
  maxsdk::host::configure(settings);
  std::string lines;
  maxsdk::host::setLineSink([&](std::string_view l) { lines += std::string(l) + "\n"; });
  auto loaded = maxsdk::host::loadExternal("tessu~", ZORVO_BINARY_DIR "/externals");
  ASSERT_NE(loaded.cls, nullptr) << loaded.error;
  // The entry point runs once a process, and another test of this program may have loaded tessu~
  // first: the version line is checked in a process of its own.
  const std::string version = "post : tessu~ (pitch analysis), version 6/2015 (13)\n";
  EXPECT_TRUE(lines.empty() || lines == version) << lines;
  const Result fresh = run({"tessu~"});
  EXPECT_EQ(fresh.out.rfind(version, 0), 0u) << fresh.out;
  struct Attr {
    const char* name;
    const char* label;
    long order;
  };
  for (Attr a : {Attr{"down", "Downsampling Exponent", 100}, Attr{"minfreq", "Lowest Estimated Frequency", 101},
                 Attr{"period", "Analysis Period", 102}}) {
    long ac = 0;
    t_atom* av = nullptr;
    ASSERT_EQ(class_attr_attr_getvalueof(loaded.cls, gensym(a.name), gensym("label"), &ac, &av), MAX_ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_STREQ(atom_getsym(av)->s_name, a.label);
    sysmem_freeptr(av);
    av = nullptr;
    ASSERT_EQ(class_attr_attr_getvalueof(loaded.cls, gensym(a.name), gensym("order"), &ac, &av), MAX_ERR_NONE);
    EXPECT_EQ(atom_getlong(av), a.order);
    sysmem_freeptr(av);
  }
  std::string error;
  std::vector<t_atom> box(3);
  atom_setlong(&box[0], 9);
  atom_setfloat(&box[1], -2);
  atom_setfloat(&box[2], 900);
  t_object* x = maxsdk::host::newObject(loaded.cls, box, error);
  ASSERT_NE(x, nullptr) << error;
  EXPECT_EQ(object_attr_getlong(x, gensym("down")), 3);
  EXPECT_EQ(object_attr_getfloat(x, gensym("minfreq")), 5.0);
  EXPECT_EQ(object_attr_getfloat(x, gensym("period")), 250.0);
  object_attr_setlong(x, gensym("down"), -4);
  object_attr_setfloat(x, gensym("period"), -1);
  object_attr_setfloat(x, gensym("minfreq"), 80);
  EXPECT_EQ(object_attr_getlong(x, gensym("down")), 0);
  EXPECT_EQ(object_attr_getfloat(x, gensym("period")), 0.0);
  EXPECT_EQ(object_attr_getfloat(x, gensym("minfreq")), 80.0);
  maxsdk::host::freeObject(x);
  maxsdk::host::setLineSink(nullptr);
}

} // namespace
} // namespace pitchtest
