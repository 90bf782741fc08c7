/*
 * Checks the band layout and energies against bin numbers worked out by hand, and the
 * equal-loudness weights against records loaded from a fixture file. The band tests size a fresh
 * object with init, read the bands back, then feed it constant or rising amplitudes whose sums are
 * easy to predict. The loudness test walks the file in groups of three records and ends with the
 * error expected for zero bins.
 */
#include "envelope/bark_bands.h"

#include "envelope/envelope_fixture_test.h"
#include "globals/equal_loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

// 100 / 21.533203 is 4.64, which rounds to 5, so the first band ends at bin 4. 7700 Hz gives bin
// 358 and closes the last band at 357; 12000 Hz gives 557, past the 371 bins, so 21 bands remain.
TEST(BarkBands, BandsOfA2048PointSpectrumAt44100)
{
    tmx_internal::BarkBands<float> bands;
    EXPECT_TRUE(bands.getCritBandEner({}).empty()); // before init
    bands.init(371, 21.533203f);
    const int expected[21][2] = {{0, 4},     {5, 8},     {9, 13},    {14, 18},   {19, 23},   {24, 28},   {29, 35},
                                 {36, 42},   {43, 49},   {50, 58},   {59, 68},   {69, 79},   {80, 92},   {93, 107},
                                 {108, 124}, {125, 145}, {146, 171}, {172, 203}, {204, 245}, {246, 296}, {297, 357}};
    ASSERT_EQ(bands.bandCount(), 21);
    for (int i = 0; i < 21; ++i)
    {
        EXPECT_EQ(bands.band(i).first, expected[i][0]) << i;
        EXPECT_EQ(bands.band(i).last, expected[i][1]) << i;
    }
    // Ones give each band its bin count; squares are summed.
    zorevi::Container::ZorEVIVector<float> ones(371, 1.0f);
    // e refers to the object's own result vector, so it must be read before the ramp call below
    // overwrites it.
    const auto& e = bands.getCritBandEner(ones);
    ASSERT_EQ(e.size(), 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(e[i], static_cast<float>(expected[i][1] - expected[i][0] + 1));
    zorevi::Container::ZorEVIVector<float> ramp(371);
    for (int k = 0; k < 371; ++k)
        ramp[k] = static_cast<float>(k);
    EXPECT_FLOAT_EQ(bands.getCritBandEner(ramp)[1], 25.0f + 36.0f + 49.0f + 64.0f);
    bands.clear();
    EXPECT_EQ(bands.bandCount(), 0);
}

TEST(BarkBands, EdgesRoundingToOneBinGiveEmptyBands)
{
    tmx_internal::BarkBands<float> bands;
    bands.init(40, 250.0f); // 100 and 200 Hz round to bins 0 and 1 (ties to even: 0.4 → 0, 0.8 → 1)
    ASSERT_GE(bands.bandCount(), 2);
    EXPECT_EQ(bands.band(0).first, 0);
    EXPECT_EQ(bands.band(0).last, -1);
    zorevi::Container::ZorEVIVector<float> ones(40, 1.0f);
    EXPECT_EQ(bands.getCritBandEner(ones)[0], 0.0f);
    int covered = 0;
    for (int i = 0; i < bands.bandCount(); ++i)
        covered += std::max(0, bands.band(i).last - bands.band(i).first + 1);
    // The 7700 Hz edge lands on bin 31 and the 12000 Hz edge on bin 48, which is past 40, so bins
    // 0 to 30 are covered and 31 to 39 are not.
    EXPECT_LT(covered, 40); // bins above the last edge used are in no band
}

TEST(EqualLoudnessWeights, MatchTheIsoContourFormula)
{
    int cases = 0;
    const auto records = envfixture::load("envelope_loudness.txt");
    // The bound is the same as i + 3 <= size, so only whole groups are read: the case line, then
    // the amplitude weights, then the power weights.
    for (std::size_t i = 0; i + 2 < records.size() + 1; i += 3)
    {
        ASSERT_EQ(records[i].tag, "case");
        const int bins = static_cast<int>(records[i].values[0]);
        const float width = static_cast<float>(records[i].values[1]);
        const float level = static_cast<float>(records[i].values[2]);
        const bool normalise = records[i].values[3] != 0;
        EqualLoudness<float> el;
        el.setWeights(bins, width, level, normalise);
        ASSERT_EQ(el.amplitudeWeights.size(), bins);
        ASSERT_EQ(el.powerWeights.size(), bins);
        for (int k = 0; k < bins; ++k)
        {
            // The tolerance is relative, with a tiny absolute part so that an expected value of
            // zero can still match.
            EXPECT_NEAR(el.amplitudeWeights[k], records[i + 1].values[k], 2e-4 * records[i + 1].values[k] + 1e-12)
                << "level " << level << " bin " << k;
            EXPECT_NEAR(el.powerWeights[k], records[i + 2].values[k], 4e-4 * records[i + 2].values[k] + 1e-15)
                << "level " << level << " bin " << k;
        }
        EXPECT_EQ(el.phon, std::min(std::max(level, 0.0f), 90.0f));
        if (normalise)
        {
            EXPECT_NEAR(std::accumulate(el.amplitudeWeights.begin(), el.amplitudeWeights.end(), 0.0), 1.0, 1e-5);
            EXPECT_NEAR(std::accumulate(el.powerWeights.begin(), el.powerWeights.end(), 0.0), 1.0, 1e-5);
        }
        else
            EXPECT_EQ(*std::max_element(el.amplitudeWeights.begin(), el.amplitudeWeights.end()), 1.0f);
        ++cases;
    }
    // Without this count an empty fixture file would pass, because the loop would never run.
    EXPECT_EQ(cases, 3);
    EqualLoudness<float> el;
    try
    {
        el.setWeights(0, 10.0f, 50.0f, true);
        // FAIL returns from the test, so it is reached only if zero bins raise no error.
        FAIL();
    }
    catch (const zorevi::error& e)
    {
        EXPECT_STREQ(e.what(), "min/max_elem called for empty expression \n");
    }
}
