// The pitch externals in maxhost --threaded: blocks run on the audio thread while the script sends
// the messages that reach perform's state (velqua~'s delays and modulations, which its onset steps
// read; morvi~'s settings and "print", which reads what perform writes; every message and
// attribute of tessu~), each between queued blocks. Under ThreadSanitizer a data race ends maxhost
// with a report (non-zero status).
#include "PitchHost.h"
#include "StressScript.h"

#include <cmath>
#include <string>
#include <vector>

namespace pitchtest {
namespace {

class PitchThreaded : public HostTest {
protected:
  // maxhost --threaded on a 220 Hz tone after a little silence, with `lines` (queued blocks
  // between them: the messages after ":tick N" run while those N blocks do) and a final :sync.
  Result threaded(const std::vector<std::string>& lines, const std::vector<std::string>& box, bool out) {
    std::vector<std::string> args{"--threaded", "--in", writeWav("in.wav", concat(silence(0.05), harmonicTone(220, 1.5, 0.3, 8)))};
    if (out) args.insert(args.end(), {"--out", path("out.wav")});
    for (const std::string& line : lines) args.insert(args.end(), {"-e", line});
    args.insert(args.end(), {"-e", ":sync"});
    args.insert(args.end(), box.begin(), box.end());
    Result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.err, "ThreadSanitizer")) << r.err;
    return r;
  }
  static std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
  }
};

TEST_F(PitchThreaded, VelquaDelaysAndModulationsWhileOnsetStepsRun) {
  std::vector<std::string> lines{":tick 40"}; // voiced grains exist before the messages start
  for (int i = 0; i < 30; ++i) {
    const int voice = i % 4; // 0 addresses every voice
    lines.push_back(":tick 24");
    lines.push_back("voice-delay " + std::to_string(voice) + " " + number(20.0 * (i % 7)));
    lines.push_back("pitchmod " + number(10.0 + 7 * (i % 5)) + " " + number(30.0 + 10 * (i % 3)) + " 120");
    lines.push_back(":tick 1");
    lines.push_back(i % 6 == 5 ? "tempmod off" : "tempmod " + number(5.0 + i % 9) + " 0.5 2");
    lines.push_back("delay " + number(10.0 * (i % 4)) + " 30 " + number(5.0 * (i % 8)));
    lines.push_back(i % 5 == 4 ? "pitchmod off" : "voice-trans " + std::to_string(voice) + " " + number(100.0 * (i % 5)));
    lines.push_back(":tick 1");
    lines.push_back(i % 2 ? "voice-octave-map 2 0 200 400 500 700 900 1100" : "voice-octave-map 2");
    lines.push_back("voice-pitch 3 " + number(57.0 + i % 12));
    lines.push_back(i % 3 ? "voice-respect 1 " + number(50.0 * (i % 4)) : "trans 0 700 -500");
    lines.push_back("tuning " + number(438.0 + i % 4) + " 69");
    lines.push_back("rootkey " + std::to_string(60 + i % 3));
    lines.push_back("threshold 0.1 " + number(0.25 + 0.01 * (i % 5)));
    if (i % 10 == 9) lines.push_back("resetoutputs");
  }
  threaded(lines, {"velqua~", "3"}, true);
  int channels = 0;
  std::vector<float> all = HostTest::readWav("out.wav", 0, &channels);
  ASSERT_EQ(channels, 3);
  for (int c = 0; c < channels; ++c) {
    std::vector<float> voice = HostTest::readWav("out.wav", c);
    EXPECT_TRUE(std::isfinite(peakOrInfinity(voice))) << c;
    EXPECT_GT(peakOrInfinity(voice), 0.05) << c; // the voices sound
  }
}

TEST_F(PitchThreaded, MorviPrintAndSettingsWhileBlocksRun) {
  std::vector<std::string> lines;
  for (int i = 0; i < 30; ++i) {
    lines.push_back(":tick 24");
    lines.push_back("print");
    lines.push_back("threshold " + number(0.1 + 0.01 * (i % 4)) + " 0.3");
    lines.push_back(i % 4 == 3 ? "pitch off" : "respect " + number(100.0 * (i % 3)) + " " + number(0.25 * (i % 5)));
    lines.push_back(":tick 1");
    lines.push_back("center " + std::to_string(i % 2));
    lines.push_back(i % 5 == 2 ? "freq 330" : "freq off");
    lines.push_back(i % 3 ? "trans 0 700" : "trans 0 400 700");
    lines.push_back("print");
    if (i % 10 == 9) lines.push_back("resetoutputs");
  }
  const Result r = threaded(lines, {"morvi~", "60", "700"}, true);
  // One "print" of each round: every line of the state, each a whole post.
  size_t prints = 0;
  for (size_t at = r.out.find("post :   idx: "); at != std::string::npos; at = r.out.find("post :   idx: ", at + 1)) {
    ++prints;
  }
  EXPECT_EQ(prints, 60u) << r.out;
  std::vector<float> out = HostTest::readWav("out.wav");
  EXPECT_TRUE(std::isfinite(peakOrInfinity(out)));
  EXPECT_GT(peakOrInfinity(out), 0.05);
}

TEST_F(PitchThreaded, TessuMessagesAndAttributesWhileBlocksRun) {
  std::vector<std::string> lines;
  for (int i = 0; i < 30; ++i) {
    lines.push_back(":tick 24");
    lines.push_back("threshold " + number(0.05 + 0.02 * (i % 5)));
    lines.push_back("down " + std::to_string(i % 4));
    lines.push_back(":tick 1");
    lines.push_back("minfreq " + number(50.0 + 10 * (i % 3)));
    lines.push_back("period " + number(i % 7 == 6 ? 0.0 : 2.0 + i % 5));
    lines.push_back("bang");
    lines.push_back(":tick 1");
    lines.push_back(i % 8 == 7 ? "active 0" : "active 1");
  }
  // The rounds' blocks may all run under an "active 0" or a bang-only period (the audio thread
  // runs the queued blocks at its own pace): the estimates counted come from blocks queued after
  // the last settings, 30 hops of 4 blocks.
  lines.insert(lines.end(), {":sync", "active 1", "period 5", "down 2", ":tick 120"});
  const Result r = threaded(lines, {"tessu~"}, false);
  std::vector<double> frequencies = outlet(floats(r.out), 0);
  ASSERT_GT(frequencies.size(), 20u) << r.out;
  EXPECT_NEAR(cents(frequencies.back(), 220), 0.0, 10.0);
}

// Each external's whole documented vocabulary (its page's tables), valid and spoiled values drawn
// at random, in rounds of queued blocks of a periodic input.
struct PitchVocabulary {
  const char* page;
  std::vector<std::string> box;
  maxhosttest::StressForms forms;  // beside those of the attribute table
  unsigned seed;
};

void PrintTo(const PitchVocabulary& v, std::ostream* os) { *os << v.page; }

class PitchVocabularyThreaded : public HostTest, public ::testing::WithParamInterface<PitchVocabulary> {};

TEST_P(PitchVocabularyThreaded, DocumentedVocabularyWhileBlocksRun) {
  const PitchVocabulary& v = GetParam();
  maxhosttest::StressForms forms = maxhosttest::tableForms(v.page, "## Attributes");
  for (const auto& [name, lines] : v.forms) forms[name] = lines;
  const unsigned seed = maxhosttest::stressSeed(v.seed);
  maxhosttest::StressGenerator g(maxhosttest::documentedVocabulary(v.page, {"## Attributes", "## Messages"}), forms,
                                 seed);
  ASSERT_FALSE(g.empty());
  const std::vector<std::string> lines = maxhosttest::stressRounds(12, 18, [&g] {
    return g.uniform(20) == 0 ? g.fill(":enable {0|1}\n:tick 2\n:enable 1") : g.next();
  }, 24);
  const bool signal = std::string(v.page) != "tessu~";  // tessu~ has no signal outlet
  maxhosttest::runStress(dir_, v.page, v.box, lines, seed, 1, signal);
  if (signal) {
    for (float s : HostTest::readWav("out.wav")) ASSERT_TRUE(std::isfinite(s));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Externals, PitchVocabularyThreaded,
    ::testing::Values(
        PitchVocabulary{"tessu~",
                        {},
                        // The lowest frequency sets the estimator's work per hop: 40 Hz and
                        // above keep each block short under the sanitizer.
                        {{"minfreq", {"minfreq {40..400.}"}},
                         {"bang", {"bang"}},
                         {"threshold", {"threshold {0..1.}"}},
                         {"active", {"active {0|1|1}"}}},
                        131},
        PitchVocabulary{"morvi~",
                        {"60", "700"},
                        {{"trans", {"trans {-2400..2400.} {-2400..2400.}", "trans {-1200..1200.}", "trans"}},
                         {"threshold", {"threshold {0..1.} {0..1.}", "threshold"}},
                         {"pitch", {"pitch {0..12700.}", "pitch off"}},
                         {"freq", {"freq {50..2000.}", "freq off"}},
                         {"respect", {"respect {-2400..2400.} {-1..1.}", "respect {-2400..2400.}"}},
                         {"center", {"center {0|1}"}},
                         {"resetoutputs", {"resetoutputs"}},
                         {"print", {"print"}}},
                        132},
        PitchVocabulary{"velqua~",
                        {"3"},
                        {{"voice-trans", {"voice-trans {0..3} {-2400..2400.}"}},
                         {"voice-pitch", {"voice-pitch {0..3} {0..127.}"}},
                         {"voice-freq", {"voice-freq {0..3} {1..20000.}"}},
                         {"voice-octave-map", {"voice-octave-map {0..3} 0. 200. 400. 500. {600..800.}", "voice-octave-map {0..3}"}},
                         {"voice-respect", {"voice-respect {0..3} {-1200..1200.}"}},
                         {"voice-delay", {"voice-delay {0..3} {0..400.}"}},
                         {"trans", {"trans {-2400..2400.} {-2400..2400.} {-2400..2400.}"}},
                         {"pitch", {"pitch {0..127.} {0..127.}"}},
                         {"freq", {"freq {1..2000.} {1..2000.} {1..2000.}"}},
                         {"respect", {"respect {-1200..1200.} {-1200..1200.}"}},
                         {"delay", {"delay {0..400.} {0..400.} {0..400.}"}},
                         {"pitchmod", {"pitchmod {0..2400.} {10..500.} {500..2000.}", "pitchmod off"}},
                         {"tempmod", {"tempmod {0..400.} {0.1..1.} {1..4.}", "tempmod off"}},
                         {"rootkey", {"rootkey {-127..127}"}},
                         {"tuning", {"tuning {400..480.} {60..72}", "tuning"}},
                         {"threshold", {"threshold {0..1.} {0..1.}"}},
                         {"resetoutputs", {"resetoutputs"}}},
                        133}),
    [](const ::testing::TestParamInfo<PitchVocabulary>& info) {
      std::string name = info.param.page;
      name.pop_back();  // the tilde
      return name;
    });

} // namespace
} // namespace pitchtest
