/*
 * Checks the output lookup in both directions, known names to indices and unknown names to the
 * exact error, then the constants computed from it at load time. The last test also pins the
 * default source position, one unit along y.
 */
#include "liravo/LiravoHelper.h"

#include "common/ZspExceptions.h"
#include "utils/VortaDefault.h"

#include <gtest/gtest.h>

TEST(LiravoHelper, OutputIndexByExactName)
{
    char const* const names[] = {"L", "C", "R", "Ls", "Rs", "LFE", "BinL", "BinR"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Liravo::Mixer::GetOutputIndex(names[i]), i) << names[i];

    // Wrong case, an empty name and a trailing space: the lookup neither trims nor folds case, and
    // the message quotes the name unchanged.
    for (auto const& [name, message] : {std::pair{"l", "invalid output : \"l\""}, std::pair{"", "invalid output : \"\""},
                                        std::pair{"LFE ", "invalid output : \"LFE \""}, std::pair{"ls", "invalid output : \"ls\""}})
    {
        try
        {
            Liravo::Mixer::GetOutputIndex(name);
            // ADD_FAILURE records the failure without throwing, so the loop goes on to the next
            // name.
            ADD_FAILURE() << "no exception for " << name;
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_STREQ(e.what(), message);
            EXPECT_EQ(e.GetLocation().GetFile(), "LiravoHelper");
        }
    }
}

TEST(LiravoHelper, ConstantsSetAtLoad)
{
    EXPECT_EQ(LiravoMixerHelper::channelL, 0);
    EXPECT_EQ(LiravoMixerHelper::channelC, 1);
    EXPECT_EQ(LiravoMixerHelper::channelR, 2);
    EXPECT_EQ(LiravoMixerHelper::channelLs, 3);
    EXPECT_EQ(LiravoMixerHelper::channelRs, 4);
    EXPECT_EQ(LiravoMixerHelper::channelLFE, 5);
    EXPECT_EQ(LiravoMixerHelper::channelBinL, 6);
    EXPECT_EQ(LiravoMixerHelper::channelBinR, 7);

    // 10^(dB/20): -3, +3 and -12 dB in the usual rounded values.
    EXPECT_NEAR(LiravoDownmixerHelper::gainC, 0.7079457843841379, 1e-15);
    EXPECT_NEAR(LiravoDownmixerHelper::gainLsRs, 1.4125375446227544, 1e-15);
    EXPECT_NEAR(LiravoDownmixerHelper::gainLFE, 0.25118864315095796, 1e-15);
    // Compared exactly, because 10 to the power 0 is exactly 1.
    EXPECT_EQ(LiravoDownmixerHelper::gainLR, 1.0);

    EXPECT_EQ(Vorta::Default::SourcePosition.x, 0.0);
    EXPECT_EQ(Vorta::Default::SourcePosition.y, 1.0);
    EXPECT_EQ(Vorta::Default::SourcePosition.z, 0.0);
}
