// tramel.trans~ in maxhost --threaded: blocks run on the audio thread while the script deletes
// and re-creates the object. Under ThreadSanitizer a race ends maxhost with a report (non-zero
// status); under AddressSanitizer a use after free does.
#include "TramelTransHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace tramel;

using TramelTransThreaded = HostTest;

TEST_F(TramelTransThreaded, DeletionWhileBlocksRunIsClean) {
  writeWav("in.wav", 2, spread(sine(440, 48000), 2));
  std::vector<std::string> lines = {":dsp 1"};
  for (int round = 0; round < 6; ++round) {
    lines.push_back(":tick " + std::to_string(10 + 17 * round));
    lines.push_back(":reopen");
    lines.push_back(":dsp 1");
  }
  lines.push_back(":tick 60");
  const Result r = script(lines, {"2", "512"}, {"--threaded", "--in", path("in.wav"), "--out", path("out.wav")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(errors(r.out).empty()) << r.out;
  int channels = 0;
  const std::vector<float> out = readWav("out.wav", channels);
  ASSERT_EQ(channels, 2);
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
  EXPECT_GT(rms(out, out.size() - 2000, out.size()), 0.05);
}

} // namespace
