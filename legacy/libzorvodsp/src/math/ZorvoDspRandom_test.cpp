#include "math/ZorvoDspRandom.h"

#include <gtest/gtest.h>

namespace legacy::zorvodsp {
namespace {

TEST(LegacyRandom, FifteenBitsSeededLikeSrand) {
    // The published start of the sequence of this generator for seed 1.
    SeedRandom(1);
    EXPECT_EQ(Random(), 41);
    EXPECT_EQ(Random(), 18467);
    EXPECT_EQ(Random(), 6334);
    SeedRandom(1);
    EXPECT_EQ(Random(), 41);
    int largest = 0, smallest = kRandomMaximum;
    for (int i = 0; i < 100000; ++i) {
        const int r = Random();
        largest = r > largest ? r : largest;
        smallest = r < smallest ? r : smallest;
    }
    EXPECT_EQ(largest, kRandomMaximum);
    EXPECT_EQ(smallest, 0);
}

}  // namespace
}  // namespace legacy::zorvodsp
