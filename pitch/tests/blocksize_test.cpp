// The host's block size as a user meets it (maxhost --vs): the averaging of tessu~, morvi~ and
// velqua~ runs along the stream, so blocks shorter than an averaging group (2^down samples, or
// morvi~'s 8), or not a multiple of it, give the same analysis as any other cutting of the input.
// tessu~'s hops are whole 64-frame steps of the input, so its estimates fall on the same frames at
// every block size.
#include "PitchHost.h"

namespace pitchtest {
namespace {

constexpr long kBlockSizes[] = {1, 3, 64, 4096};

class BlockSize : public HostTest {
protected:
  // maxhost at block size `vs`: its standard output and, with `out`, the rendered signal.
  // performVs: the frames handed to perform per block, when not vs (maxhost --perform-vs).
  Result render(long vs, const std::vector<float>& input, const std::vector<std::string>& box,
                std::vector<float>* out = nullptr, long performVs = 0) {
    std::vector<std::string> args{"--vs", std::to_string(vs), "--in", writeWav("in.wav", input)};
    if (performVs != 0) args.insert(args.end(), {"--perform-vs", std::to_string(performVs)});
    if (out) args.insert(args.end(), {"--out", path("out.wav")});
    args.insert(args.end(), box.begin(), box.end());
    Result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(maxhosttest::withoutRenderNote(r.err), "");
    if (out) *out = readWav("out.wav");
    return r;
  }
  // The rendered frames: whole blocks covering the input.
  static size_t rendered(size_t frames, long vs) { return (frames + size_t(vs) - 1) / size_t(vs) * size_t(vs); }

  // Each run's values (in order) hold those of the first run, which renders the fewest frames
  // (blocks of 1), to `relative` of each value plus `absolute`.
  static void expectSamePrefix(const std::vector<std::vector<double>>& runs, double relative, double absolute = 0) {
    const std::vector<double>& reference = runs.front();
    for (size_t k = 1; k < runs.size(); ++k) {
      ASSERT_GE(runs[k].size(), reference.size()) << "vs " << kBlockSizes[k];
      for (size_t i = 0; i < reference.size(); ++i) {
        ASSERT_NEAR(runs[k][i], reference[i], relative * std::fabs(reference[i]) + absolute)
            << "vs " << kBlockSizes[k] << ", value " << i;
      }
    }
  }
  static std::vector<double> values(const std::vector<Value>& v) {
    std::vector<double> out;
    for (const Value& x : v) out.push_back(x.value);
    return out;
  }
};

// The estimates at every block size agree with those at blocks of one frame to 1e-12 (relative):
// they are made of the same frames of the input, averaged alike. Their number is one per hop of
// the frames rendered.
TEST_F(BlockSize, TessuEstimatesAreTheSameAtEveryBlockSize) {
  struct Case {
    std::vector<std::string> box;
    size_t hopFrames;
  };
  const Case cases[] = {
      {{"tessu~"}, 256},                   // down 2, 5 ms: 4 steps of 64 frames
      {{"tessu~", "3", "60", "2.9"}, 128}, // down 3: groups of 8 frames across blocks of 1 and 3
  };
  const std::vector<float> tone = harmonicTone(220, 0.3, 0.3, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.box));
    std::vector<std::vector<double>> runs;
    for (long vs : kBlockSizes) {
      runs.push_back(values(floats(render(vs, tone, c.box).out)));
      EXPECT_EQ(runs.back().size(), 3 * (rendered(tone.size(), vs) / c.hopFrames)) << vs;
    }
    ASSERT_GT(runs.front().size(), 3 * 40u);
    expectSamePrefix(runs, 1e-12);
    EXPECT_NEAR(cents(runs.front().back(), 220), 0.0, 5.0); // the last frequency
  }
}

// morvi~'s analysis (its frequency and periodicity outlets, one pair per analysed period, to
// 1e-12 relative) and velqua~'s voice (to 1e-6 of full scale) are the same at every block size too.
TEST_F(BlockSize, MorviAnalysisAndVelquaVoicesAreTheSameAtEveryBlockSize) {
  const std::vector<float> tone = concat(silence(0.02), harmonicTone(220, 0.3, 0.3, 8));
  std::vector<std::vector<double>> reports, voices;
  for (long vs : kBlockSizes) {
    reports.push_back(values(floats(render(vs, tone, {"morvi~"}).out)));
    std::vector<float> out;
    render(vs, tone, {"velqua~", "1", "3"}, &out);
    voices.emplace_back(out.begin(), out.end());
  }
  ASSERT_GT(reports.front().size(), 2 * 50u); // one a period once 2 max_lag samples are in
  expectSamePrefix(reports, 1e-12);
  EXPECT_NEAR(reports.front().back(), 220, 1.0);
  ASSERT_EQ(voices.front().size(), tone.size());
  EXPECT_GT(peakOrInfinity(std::vector<float>(voices.front().begin(), voices.front().end())), 0.1);
  expectSamePrefix(voices, 0, 1e-6);
}

// A block longer than the host announced at DSP start (maxhost --perform-vs, a host fault) is
// taken in pieces of the announced 64 frames, as that many blocks: tessu~'s estimates, morvi~'s
// analyses and velqua~'s voice are those of announced blocks, nothing is posted, and no buffer is
// outgrown (blocks of 4096 frames: beyond morvi~'s input buffer).
TEST_F(BlockSize, BlocksLongerThanAnnouncedAreTakenInPiecesOfTheAnnouncedSize) {
  const std::vector<float> tone = concat(silence(0.02), harmonicTone(220, 0.3, 0.3, 8));
  for (const std::vector<std::string>& box :
       std::vector<std::vector<std::string>>{{"tessu~"}, {"morvi~"}, {"velqua~", "1", "3"}}) {
    SCOPED_TRACE(box.front());
    const bool sounds = box.front() != "tessu~";
    std::vector<float> announced, longer;
    const Result a = render(64, tone, box, sounds ? &announced : nullptr);
    const Result l = render(64, tone, box, sounds ? &longer : nullptr, 4096);
    std::vector<std::vector<double>> runs{values(floats(a.out)), values(floats(l.out))};
    for (const std::string& line : {std::string("\nerror "), std::string("\nwarn ")})
      EXPECT_EQ(("\n" + l.out).find(line), std::string::npos) << l.out;
    if (box.front() != "velqua~") {
      ASSERT_GT(runs.front().size(), 10u);
      expectSamePrefix(runs, 1e-12);
    }
    if (!sounds) continue;
    ASSERT_GE(longer.size(), announced.size());
    EXPECT_GT(peakOrInfinity(longer), 0.1);
    EXPECT_LT(peakOrInfinity(longer), 4.0);
    if (box.front() == "velqua~")
      expectSamePrefix({std::vector<double>(announced.begin(), announced.end()),
                        std::vector<double>(longer.begin(), longer.end())},
                       0, 1e-6);
  }
}

} // namespace
} // namespace pitchtest
