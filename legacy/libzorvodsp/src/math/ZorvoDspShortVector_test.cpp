/*
 * Checks that ShortVector counts elements other than 1, fills and resizes.
 */
#include "math/ZorvoDspShortVector.h"

#include <gtest/gtest.h>

namespace legacy::zorvodsp {
namespace {

TEST(LegacyShortVector, CountFillAndResize) {
    ShortVector flags;
    EXPECT_EQ(flags.CountNotOne(), 0);
    flags.Fill(7);  // nothing to write
    EXPECT_TRUE(flags.empty());

    // The 0, -1, 2 and 257 count; 257 would pass for 1 if cut to a byte.
    flags = ShortVector{1, 0, -1, 2, 1, 257};
    EXPECT_EQ(flags.CountNotOne(), 4);

    flags.Fill(255);  // widened without sign
    for (std::int16_t v : flags) EXPECT_EQ(v, 255);

    flags = ShortVector{1, 1};
    // Growth appends zero.
    flags.Resize(3);
    EXPECT_EQ(flags, (ShortVector{1, 1, 0}));
    flags.Resize(1);
    EXPECT_EQ(flags, (ShortVector{1}));
}

}  // namespace
}  // namespace legacy::zorvodsp
