// Input extremes as a user meets them: every sample of each pitch external is held within +-1e6
// before any processing (non-finite ones read as silence), so that the largest floats, the
// largest floats alternating in sign, a full-scale square and NaN or infinities among the samples
// give finite outputs of bounded level, finite values out of the float outlets, and an analysis
// that goes on with the tone that follows.
#include "PitchHost.h"

#include <cfloat>

namespace pitchtest {
namespace {

constexpr double kHeld = 1e6; // the input bound

struct Extreme {
  const char* name;
  float (*sample)(size_t i); // of the 0.15 s before the tone
  double peak;               // the input's peak after holding
};

const Extreme kExtremes[] = {
    {"FLT_MAX", [](size_t) { return FLT_MAX; }, kHeld},
    {"+1e38", [](size_t) { return 1e38f; }, kHeld},
    {"-1e38", [](size_t) { return -1e38f; }, kHeld},
    {"alternating FLT_MAX", [](size_t i) { return i % 2 ? -FLT_MAX : FLT_MAX; }, kHeld},
    {"full-scale square", [](size_t i) { return (i / 100) % 2 ? -1.0f : 1.0f; }, 1.0},
    {"NaN and infinities among 1e37", [](size_t i) {
       if (i % 37 == 0) return std::numeric_limits<float>::quiet_NaN();
       if (i % 53 == 0) return std::numeric_limits<float>::infinity();
       if (i % 71 == 0) return -std::numeric_limits<float>::infinity();
       return i % 2 ? 1e37f : -3e37f;
     }, kHeld},
};

class InputExtremes : public HostTest {
protected:
  // 0.15 s of the extreme, then 0.35 s of a 220 Hz tone (peak 0.43).
  std::vector<float> input(const Extreme& e) const {
    std::vector<float> x(size_t(0.15 * kRate));
    for (size_t i = 0; i < x.size(); ++i) x[i] = e.sample(i);
    return concat(x, harmonicTone(220, 0.35, 0.3, 5));
  }
  // maxhost on the extreme; with `signal`, the rendered outlets (every channel).
  Result render(const Extreme& e, const std::vector<std::string>& box, std::vector<std::vector<float>>* signal) {
    std::vector<std::string> args{"--in", writeWav("in.wav", input(e))};
    if (signal) args.insert(args.end(), {"--out", path("out.wav")});
    args.insert(args.end(), box.begin(), box.end());
    Result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
    for (const Value& v : floats(r.out)) EXPECT_TRUE(std::isfinite(v.value)) << r.out;
    if (signal) {
      int channels = 0;
      signal->assign(1, readWav("out.wav", 0, &channels));
      for (int c = 1; c < channels; ++c) signal->push_back(readWav("out.wav", c));
    }
    return r;
  }
};

// Every estimate finite, the level at most the input bound, the periodicity within 0 .. 1; the
// tone after the extreme is estimated.
TEST_F(InputExtremes, TessuEstimatesStayFiniteAndBounded) {
  for (const Extreme& e : kExtremes) {
    SCOPED_TRACE(e.name);
    std::vector<Value> v = floats(render(e, {"tessu~"}, nullptr).out);
    std::vector<double> frequency = outlet(v, 0), level = outlet(v, 1), periodicity = outlet(v, 2);
    ASSERT_GT(frequency.size(), 50u);
    for (double f : frequency) ASSERT_GT(f, 0.0);
    for (double l : level) ASSERT_TRUE(l >= 0 && l <= e.peak) << l;
    for (double p : periodicity) ASSERT_TRUE(p >= 0 && p <= 1) << p;
    EXPECT_NEAR(cents(frequency.back(), 220), 0.0, 10.0);
  }
}

// The output finite and within 1.5 times the held input's peak per voice (a voice rebuilds its
// input from overlapping Hann-weighted grains; four voices up to two octaves apart reach 4.25
// times it on these inputs); the frequency outlet follows the tone again.
TEST_F(InputExtremes, MorviVoicesStayFiniteAndBounded) {
  for (const Extreme& e : kExtremes) {
    SCOPED_TRACE(e.name);
    std::vector<std::vector<float>> out;
    Result r = render(e, {"morvi~", "50", "0", "700", "-1200", "2400"}, &out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_LE(peakOrInfinity(out[0]), 4 * 1.5 * e.peak);
    EXPECT_NEAR(outlet(floats(r.out), 1).back(), 220, 1.0);
  }
}

// Every voice finite and within twice the held input's peak (an octave up or down with the pitch
// wandering by 50 cents, its grains overlap unevenly: 1.72 times the peak of the square).
TEST_F(InputExtremes, VelquaVoicesStayFiniteAndBounded) {
  for (const Extreme& e : kExtremes) {
    SCOPED_TRACE(e.name);
    std::vector<std::vector<float>> out;
    render(e, {"-e", "trans 0 1200 -1200", "-e", "pitchmod 50 20 40", "velqua~", "3"}, &out);
    ASSERT_EQ(out.size(), 3u);
    for (const std::vector<float>& voice : out) EXPECT_LE(peakOrInfinity(voice), 2 * e.peak);
    // The first voice follows the tone again (within the 50 cents it wanders) once the grains of
    // the extreme have left the pool.
    EXPECT_NEAR(cents(measureF0(out[0], out[0].size() - 8192, 4096, 40, 1500), 220), 0.0, 60.0);
  }
}

} // namespace
} // namespace pitchtest
