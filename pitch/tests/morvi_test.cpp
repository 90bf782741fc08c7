// morvi~ as a user meets it: voices measured on harmonic-rich tones (pure sines would cancel in
// two-period grains), its frequency and periodicity outlets, and its requests under perform.
#include "PitchHost.h"

namespace pitchtest {
namespace {

class Morvi : public HostTest {
protected:
  // Renders `input` through morvi~ with the script lines and box; returns the signal outlet.
  std::vector<float> render(const std::vector<float>& input, std::vector<std::string> args, Result* result = nullptr) {
    std::vector<std::string> all{"--in", writeWav("in.wav", input), "--out", path("out.wav")};
    all.insert(all.end(), args.begin(), args.end());
    Result r = run(all);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(maxhosttest::withoutRenderNote(r.err), "");
    if (result) *result = r;
    return readWav("out.wav");
  }
  std::vector<float> tone(double f0) const { return concat(silence(0.05), harmonicTone(f0, 1.0, 0.25, 10)); }
};

TEST_F(Morvi, PrintShowsTheSizesDerivedFromTheLowestFrequency) {
  Result r = run({"--in", writeWav("in.wav", silence(0.01)), "-e", "print", "morvi~"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("post : morvi~ (pitch synchcronous yin-based choral harmonizer), version 6/2015 (14)\n"
                       "post : morvi~\npost :   n_in: 2784\npost :   n_out: 10248\npost :   max_lag: 904\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("post :   max_lag_low: 904\npost :   unvoiced_period: 128\npost :   sr: 44100\n"
                       "post :   n_tick: 64\n"),
            std::string::npos);
  Result high = run({"--in", writeWav("in.wav", silence(0.01)), "-e", "print", "morvi~", "5000"});
  EXPECT_NE(high.out.find("post :   n_in: 456\npost :   n_out: 3264\npost :   max_lag: 128\n"), std::string::npos)
      << high.out;
  EXPECT_NE(high.out.find("post :   f_min: 5000\n"), std::string::npos); // stored as given
}

TEST_F(Morvi, SilenceIsUnvoiced) {
  Result r;
  std::vector<float> out = render(silence(0.3), {"morvi~"}, &r);
  std::vector<Value> v = floats(r.out);
  ASSERT_GT(v.size(), 100u); // one analysis every 128 samples
  for (size_t i = 0; i + 1 < v.size(); i += 2) {
    ASSERT_EQ(v[i].outlet, 2); // periodicity first, then frequency
    ASSERT_EQ(v[i].value, 0.0);
    ASSERT_EQ(v[i + 1].outlet, 1);
    ASSERT_EQ(v[i + 1].value, 0.0);
  }
  for (float s : out) ASSERT_EQ(s, 0.0f);
}

TEST_F(Morvi, VoicesComeOutAtTheirRatios) {
  const double f0 = 220;
  struct Case {
    std::vector<std::string> args;
    double expected;
  };
  const Case cases[] = {
      {{"morvi~"}, f0},
      {{"-e", "trans 700", "morvi~"}, f0 * std::exp2(7.0 / 12)},
      {{"-e", "trans -1200", "morvi~"}, f0 / 2},
      {{"morvi~", "50", "500"}, f0 * std::exp2(5.0 / 12)},
      {{"-e", "pitch 6900", "morvi~"}, 440},
      {{"-e", "pitch 6900", "-e", "pitch off", "morvi~"}, f0},
      {{"-e", "freq 330", "morvi~"}, 330},
      {{"-e", "respect 1200", "-e", "center 1", "morvi~"}, f0}, // formants move, the pitch stays
  };
  for (const Case& c : cases) {
    Result r;
    std::vector<float> out = render(tone(f0), c.args, &r);
    ASSERT_GT(out.size(), size_t(0.9 * kRate));
    EXPECT_NEAR(cents(measureF0(out, size_t(0.6 * kRate), 4096), c.expected), 0.0, 3.0) << c.args[1];
    std::vector<double> frequencies = outlet(floats(r.out), 1);
    ASSERT_FALSE(frequencies.empty());
    EXPECT_NEAR(frequencies.back(), f0, 1.0); // the analysed pitch
    EXPECT_GT(outlet(floats(r.out), 2).back(), 0.9);
  }
}

TEST_F(Morvi, UntransposedVoiceIsTheInputDelayedByTwoLongestLags) {
  std::vector<float> in = tone(220);
  std::vector<float> out = render(in, {"morvi~"});
  // The mark is analysed once 2 max_lag samples follow it; the grain is placed within the next
  // block and period.
  size_t from = size_t(0.3 * kRate), span = 20000;
  size_t best = 0;
  double bestError = 1e9, power = 0;
  for (size_t j = 0; j < span; ++j) power += double(in[from + j]) * in[from + j];
  for (size_t d = 2 * 904; d < 2 * 904 + 64 + 2 * 201 + 16; ++d) {
    double e = 0;
    for (size_t j = 0; j < span; ++j) e += std::pow(double(in[from + j]) - out[from + d + j], 2);
    if (e < bestError) bestError = e, best = d;
  }
  EXPECT_LT(bestError, 1e-4 * power) << "delay " << best;
}

TEST_F(Morvi, ThresholdsDecideVoicing) {
  Result r;
  render(tone(220), {"-e", "threshold 0.1 0", "morvi~"}, &r); // nothing is voiced
  for (double f : outlet(floats(r.out), 1)) ASSERT_EQ(f, 0.0);
  render(tone(220), {"-e", "threshold 5 -2", "-e", "threshold 0.1 3", "morvi~"}, &r); // clipped: voiced
  EXPECT_NEAR(outlet(floats(r.out), 1).back(), 220, 1);
}

// Bad input as a user meets it: values outside their ranges are clamped with a note (or refused
// with the setting's name), faulty input samples are read as silence (a huge one as the input
// limit of 1e6), and the voices go on following a 220 Hz tone. No voice sounds more than 1.5 times
// the input's peak (or that of the input limit where a huge sample came in): a voice keeps within
// two octaves of the analysed pitch, where its grains overlap four times.
TEST_F(Morvi, BadInputIsClampedOrRefusedAndTheVoicesGoOn) {
  struct Case {
    std::vector<std::string> args; // script lines and box
    Fault fault;
    std::vector<std::string> console;
    int voices;
    double last;            // the pitch of the output at the end (one voice); 0: not measured
    double analysed = 220;  // the last frequency out of the middle outlet
  };
  const std::string error = "error morvi~: ";
  const double up2 = 4 * 220.0;
  const Case cases[] = {
      {{"-e", "trans 0 100000 -100000", "morvi~"}, Fault::none,
       {error + "argument trans too big (set to 2400.000000)", error + "argument trans too small (set to -2400.000000)"}, 3,
       0},
      {{"-e", "trans 100000", "morvi~"}, Fault::none, {error + "argument trans too big (set to 2400.000000)"}, 1, up2},
      {{"-e", "freq 1e9", "morvi~"}, Fault::none, {error + "argument freq too big (set to 20000.000000)"}, 1, up2},
      {{"-e", "pitch 1e30", "morvi~"}, Fault::none, {error + "argument pitch too big (set to 12700.000000)"}, 1, up2},
      {{"-e", "pitch -5", "morvi~"}, Fault::none, {error + "argument pitch too small (set to 0.000000)"}, 1, 0},
      {{"-e", "freq 0", "-e", "freq -3", "morvi~"}, Fault::none, {}, 1, 220}, // 0 or less: follow the input
      {{"-e", "respect 1e9 7", "-e", "respect -1e9 -7", "morvi~"}, Fault::none,
       {error + "argument respect too big (set to 2400.000000)", error + "argument respect too big (set to 1.000000)",
        error + "argument respect too small (set to -2400.000000)", error + "argument respect too small (set to -1.000000)"},
       1, 220},
      {{"-e", "trans foo 700", "-e", "threshold 5 foo", "-e", "freq foo", "-e", "pitch", "-e", "center bar", "-e",
        "respect", "-e", "threshold 0.1 0.3", "morvi~"},
       Fault::none,
       {error + "missing or invalid argument for trans", error + "argument threshold too big (set to 1.000000)",
        error + "missing or invalid argument for threshold", error + "missing or invalid argument for freq",
        error + "missing or invalid argument for pitch", error + "missing or invalid argument for center",
        error + "missing or invalid argument for respect"},
       2, 0},
      {{"morvi~", "1"}, Fault::none, {error + "argument f_min too small (set to 5.000000)"}, 1, 220},
      // Lags up to 128 only: 220 Hz is not analysed (unvoiced), the input comes through unchanged.
      {{"morvi~", "1e9"}, Fault::none, {error + "argument f_min too big (set to 4410.000000)"}, 1, 220, 0},
      {{"morvi~", "foo", "0"}, Fault::none, {error + "missing or invalid argument for f_min"}, 1, 220},
      {{"morvi~"}, Fault::nanInfHuge, {}, 1, 220},
      {{"morvi~"}, Fault::nanStart, {}, 1, 220},
  };
  const std::vector<float> clean = tone(220);
  const double inputPeak = peakOrInfinity(clean);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    Result r;
    std::vector<float> out = render(withFault(clean, c.fault), c.args, &r);
    EXPECT_TRUE(linesInOrder(r.out, c.console)) << r.out;
    EXPECT_EQ(r.out.find("bug morvi~"), std::string::npos) << r.out;
    const double limit = (c.fault == Fault::nanInfHuge ? 1e6 : inputPeak) * 1.5 * c.voices;
    EXPECT_LE(peakOrInfinity(out), limit);
    for (const Value& v : floats(r.out)) ASSERT_TRUE(std::isfinite(v.value)) << r.out;
    EXPECT_NEAR(outlet(floats(r.out), 1).back(), c.analysed, 1.0); // the analysis goes on
    if (c.last > 0) {
      EXPECT_NEAR(cents(measureF0(out, size_t(0.8 * kRate), 4096, 40, 1500), c.last), 0.0, 5.0);
    }
  }
}

TEST_F(Morvi, TransAndResetoutputsAreTakenAtBlockStarts) {
  std::vector<float> in = tone(220);
  // The same rendering with and without a reset after 200 blocks: identical before it, the
  // queued grains gone after it.
  std::vector<float> plain = render(in, {"-e", ":tick 200", "-e", ":tick 400", "morvi~"});
  std::vector<float> reset = render(in, {"-e", ":tick 200", "-e", "resetoutputs", "-e", ":tick 400", "morvi~"});
  ASSERT_EQ(plain.size(), reset.size());
  for (size_t i = 0; i < 200 * 64; ++i) ASSERT_EQ(plain[i], reset[i]) << i;
  double difference = 0;
  for (size_t i = 200 * 64; i < 202 * 64; ++i) difference += std::fabs(plain[i] - reset[i]);
  EXPECT_GT(difference, 0.1);

  // Voice counts changing while perform runs concurrently on the audio thread.
  std::vector<std::string> args{"--threaded", "--in", writeWav("in.wav", in), "--out", path("out.wav")};
  const char* lines[] = {":tick 8", "trans 0 700 -500 1200", ":tick 3", "resetoutputs", "trans 300", "trans",
                         ":tick 2", "trans 0 700"};
  for (int i = 0; i < 30; ++i) {
    for (const char* line : lines) {
      args.push_back("-e");
      args.push_back(line);
    }
  }
  args.push_back("-e");
  args.push_back(":sync");
  args.push_back("morvi~");
  Result r = run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "maxhost: rendered 24960 of 46305 input frames\n"); // 390 blocks of 64
}

} // namespace
} // namespace pitchtest
