// The input stage: samples held to the bound, and group means that do not depend on how the
// stream is cut into blocks (compared with the means of the whole stream computed here).
#include "InputStage.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(InputStage, SamplesAreHeldAndNonFiniteOnesAreSilence) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double in;
    float held;
  } cases[] = {{0.25, 0.25f},           {-1.0, -1.0f},          {1e6, 1e6f},  {-1e6, -1e6f},
               {1e6 + 1, 1e6f},         {double(FLT_MAX), 1e6f}, {-1e38, -1e6f}, {1e300, 1e6f},
               {inf, 0.0f},             {-inf, 0.0f},           {std::nan(""), 0.0f}};
  for (const auto& c : cases) EXPECT_EQ(heldInput(c.in), c.held) << c.in;
}

TEST(InputStage, GroupMeansDoNotDependOnTheBlocks) {
  std::vector<double> stream(1000);
  for (size_t i = 0; i < stream.size(); ++i) stream[i] = std::sin(0.1 * double(i)) + (i % 97 == 0 ? 1e30 : 0.0);
  stream[500] = std::nan("");
  for (int exponent = 0; exponent <= 3; ++exponent) {
    const size_t size = size_t(1) << exponent;
    // The means of whole groups counted from the stream's start, as a double sum of held floats.
    std::vector<float> expected;
    for (size_t g = 0; (g + 1) * size <= stream.size(); ++g) {
      double sum = 0;
      for (size_t k = 0; k < size; ++k) sum += double(heldInput(stream[g * size + k]));
      expected.push_back(float(sum / double(size)));
    }
    for (long block : {1L, 3L, 5L, 64L, 1000L}) {
      GroupAverager averager;
      averager.restart(exponent);
      std::vector<float> full(stream.size()), down(stream.size());
      long groups = 0;
      for (size_t at = 0; at < stream.size(); at += size_t(block)) {
        const long n = std::min<long>(block, long(stream.size() - at));
        groups += averager.write(stream.data() + at, n, full.data() + at, down.data() + groups);
      }
      ASSERT_EQ(size_t(groups), expected.size()) << exponent << " " << block;
      for (size_t g = 0; g < expected.size(); ++g) ASSERT_EQ(down[g], expected[g]) << exponent << " " << block << " " << g;
      for (size_t i = 0; i < stream.size(); ++i) ASSERT_EQ(full[i], heldInput(stream[i]));
      EXPECT_EQ(size_t(averager.pending()), stream.size() % size);
      // What the next groups need: the rest of the open group, then whole groups.
      EXPECT_EQ(averager.samplesFor(2), long(2 * size - stream.size() % size));
    }
  }
}

} // namespace
