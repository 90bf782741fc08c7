// Near-silence as a user meets it: a tone decaying through the float subnormal range (below
// 1.2e-38) down to 1e-45, a constant of 1e-19 (what the older reverberator zorvoverb~ puts out
// while idle), a constant subnormal and white noise at -600 dB (the end of a noisy tail). Each
// pitch external flushes subnormal numbers in its own work, so that none of them leaves by a
// signal outlet (where the next object would pay for them) or as a float message; what holds
// no tone is given no periodicity.
#include "PitchHost.h"

#include <cfloat>

namespace pitchtest {
namespace {

struct Quiet {
  const char* name;
  std::vector<float> (*samples)();
  bool tone; // holds a periodic stretch
};

// 0.3 s of a 220 Hz tone, then 0.7 s of its exponential decay to 1e-45 and 0.1 s at that level.
std::vector<float> decayToSubnormal() {
  std::vector<float> x = harmonicTone(220, 1.1, 0.3, 5);
  const size_t start = size_t(0.3 * kRate), end = size_t(1.0 * kRate);
  const double rate = std::log(1e-45 / 0.3) / double(end - start);
  for (size_t i = start; i < x.size(); ++i) x[i] = float(x[i] * std::exp(rate * double(std::min(i, end) - start)));
  return x;
}

const Quiet kQuiet[] = {
    {"a decay to 1e-45", decayToSubnormal, true},
    {"a constant of 1e-19", [] { return std::vector<float>(size_t(1.0 * kRate), 1e-19f); }, false},
    {"a constant subnormal", [] { return concat(harmonicTone(220, 0.2, 0.3, 5), std::vector<float>(size_t(0.5 * kRate), 3e-40f)); }, true},
    {"white noise at -600 dB", [] { return noise(1.0, 1e-30); }, false},
};

bool subnormalAsFloat(double v) { return v != 0 && std::fabs(v) < FLT_MIN; }

class NearSilence : public HostTest {};

TEST_F(NearSilence, NoSubnormalLeavesAnyOutlet) {
  ASSERT_TRUE(subnormalAsFloat(decayToSubnormal().back())); // the input does reach the range
  const std::vector<std::vector<std::string>> boxes = {{"morvi~", "50", "0", "700"}, {"velqua~", "3"}, {"tessu~"}};
  for (const Quiet& quiet : kQuiet) {
    const std::string in = writeWav("in.wav", quiet.samples());
    for (const auto& box : boxes) {
      SCOPED_TRACE(quiet.name + std::string(" into ") + box[0]);
      const bool signal = box[0] != "tessu~"; // tessu~ has float outlets only
      std::vector<std::string> args{"--in", in};
      if (signal) args.insert(args.end(), {"--out", path("out.wav")});
      args.insert(args.end(), box.begin(), box.end());
      const Result r = run(args);
      ASSERT_EQ(r.status, 0) << r.err;
      long messages = 0;
      for (const Value& v : floats(r.out)) {
        ++messages;
        EXPECT_FALSE(subnormalAsFloat(v.value)) << "outlet " << v.outlet << ": " << v.value;
        if (!quiet.tone && v.outlet == 2) { // the periodicity, of tessu~ and morvi~ alike
          EXPECT_EQ(v.value, 0.0);
        }
      }
      if (box[0] != "velqua~") {
        EXPECT_GT(messages, 0);
      }
      if (!signal) continue;
      int channels = 0;
      readWav("out.wav", 0, &channels);
      for (int c = 0; c < channels; ++c) {
        const std::vector<float> out = readWav("out.wav", c);
        const long subnormals = std::count_if(out.begin(), out.end(), [](float s) { return subnormalAsFloat(s); });
        EXPECT_EQ(subnormals, 0) << "channel " << c;
      }
    }
  }
}

} // namespace
} // namespace pitchtest
