// A setting whose analysis cannot keep real time is said, once, on the main thread: each external
// times one analysis when DSP starts (or tessu~ when a setting changes its analysis) and warns
// when it takes longer than a host block lasts. A block of one frame at 384 kHz (2.6 us) is
// shorter than any analysis; the boxes' defaults at 44.1 kHz in 64-frame blocks keep up easily.
#include "PitchHost.h"

namespace pitchtest {
namespace {

class SlowSettings : public HostTest {};

TEST_F(SlowSettings, AreSaidOnceWhenDspStarts) {
  struct Case {
    std::vector<std::string> box;
    std::string warning; // the start of the line
  };
  const Case cases[] = {
      {{"tessu~"}, "warn tessu~: minfreq 60, down 2 and period 5: the estimates of a block of 1 frame take "},
      {{"morvi~"}, "warn morvi~: f_min 50: one analysis takes "},
      {{"velqua~", "2"}, "warn velqua~: fmin 50 with down 2: one analysis takes "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fast{"-e", ":dsp 1", "-e", ":tick 4", "-e", ":dsp 0", "-e", ":dsp 1", "-e", ":tick 4"};
    std::vector<std::string> slow{"--sr", "384000", "--vs", "1"};
    slow.insert(slow.end(), fast.begin(), fast.end());
    fast.insert(fast.end(), c.box.begin(), c.box.end());
    slow.insert(slow.end(), c.box.begin(), c.box.end());
    Result keeps = run(fast), cannot = run(slow);
    ASSERT_EQ(keeps.status, 0) << keeps.err;
    ASSERT_EQ(cannot.status, 0) << cannot.err;
    EXPECT_EQ(keeps.out.find("warn"), std::string::npos) << keeps.out;
    size_t at = cannot.out.find(c.warning);
    ASSERT_NE(at, std::string::npos) << cannot.out;
    EXPECT_EQ(cannot.out.find("warn", at + 1), std::string::npos) << "said again at the second DSP start";
    const std::string line = cannot.out.substr(at, cannot.out.find('\n', at) - at);
    EXPECT_NE(line.find("lasts (0.0026 ms); the audio thread cannot keep real time"), std::string::npos) << line;
    EXPECT_NE(line.find("a block of 1 frame "), std::string::npos) << line;
  }
  // tessu~ times a setting that changes its analysis when it changes, and says it once.
  Result moved = run({"--sr", "384000", "--vs", "1", "-e", ":dsp 1", "-e", "minfreq 300", "-e", "minfreq 301", "tessu~"});
  ASSERT_EQ(moved.status, 0) << moved.err;
  size_t first = moved.out.find("warn tessu~");
  ASSERT_NE(first, std::string::npos) << moved.out;
  EXPECT_EQ(moved.out.find("warn tessu~", first + 1), std::string::npos) << moved.out;
}

} // namespace
} // namespace pitchtest
