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
