/*
 * Checks the tables that the constructor loads, first by size, order and chosen entries, then by
 * putting them through the contour formula at 1 kHz. Neither test calls setWeights.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "globals/equal_loudness.h"

TEST(EqualLoudnessTables, IsoTablesWithTheAddedPoint) {
    EqualLoudness<float> e;
    ASSERT_EQ(e.frequencies.size(), 30);
    ASSERT_EQ(e.alphaF.size(), 30);
    ASSERT_EQ(e.lU.size(), 30);
    ASSERT_EQ(e.tF.size(), 30);
    // The derived vectors stay empty until setWeights sizes them.
    EXPECT_TRUE(e.aF.empty() && e.lP.empty() && e.amplitudeWeights.empty() && e.powerWeights.empty());
    EXPECT_EQ(e.phon, 0.f);
    EXPECT_EQ(e.frequencies[0], 20.f);
    EXPECT_EQ(e.frequencies[29], 18000.f);
    for (int i = 1; i < 30; ++i) EXPECT_LT(e.frequencies[i - 1], e.frequencies[i]);
    EXPECT_EQ(e.alphaF[29], e.alphaF[0]);
    EXPECT_EQ(e.lU[29], e.lU[0]);
    EXPECT_EQ(e.tF[29], e.tF[0]);
    EXPECT_EQ(e.alphaF[29], 0.532f);
    EXPECT_EQ(e.lU[29], -31.6f);
    EXPECT_EQ(e.tF[29], 78.5f);
    EXPECT_EQ(e.frequencies[17], 1000.f);
    EXPECT_EQ(e.alphaF[17], 0.25f);
    EXPECT_EQ(e.lU[17], 0.f);
    EXPECT_EQ(e.tF[17], 2.4f);
}

// The standard's contour formula: at 1 kHz the contour of L phon lies at L dB (within the
// rounding of the tabulated parameters).
TEST(EqualLoudnessTables, ContoursPassThroughTheirLevelAt1kHz) {
    EqualLoudness<float> e;
    // Repeats the formula in double on the object's float tables, so it tests the table values and
    // must be kept in step with setWeights by hand.
    auto lp = [&](int i, double phon) {
        const double af = 4.47e-3 * (std::pow(10.0, 0.025 * phon) - 1.15) +
                          std::pow(0.4 * std::pow(10.0, (e.tF[i] + e.lU[i]) / 10.0 - 9.0), e.alphaF[i]);
        return 10.0 / e.alphaF[i] * std::log10(af) - e.lU[i] + 94.0;
    };
    // Index 17 is the 1000 Hz entry; 40 phon gives about 40.01 dB there.
    for (double phon : {20.0, 40.0, 60.0, 80.0, 90.0}) EXPECT_NEAR(lp(17, phon), phon, 0.15) << phon;
}
