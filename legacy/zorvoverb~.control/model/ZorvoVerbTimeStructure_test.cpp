// The time-structure model against hand-derived values: the rows of three room volumes, the
// constraints' order of bounds, the modal-density scaling above eight channels, and the engine's
// delay sets and early gains as the editor uses them.
#include "ZorvoVerbTimeStructure.h"

#include "reverb/VortaDelayDistribution.h"
#include "reverb/VortaEarly.h"

#include <gtest/gtest.h>

#include <vector>

namespace legacy {
namespace zorvodsp {
namespace {

struct RoomRow {
    float volume;
    float earlyMin, earlyMax, earlyDistr, clusterMin, clusterMax, clusterDistr, reverbStart, modalDensity;
};

TEST(TimeStructureModel, RoomSizeRows) {
    // Worked by hand from sqrt(V) and x = (V - 10) / 14990 with 8 channels and 0.86 coming in.
    const RoomRow rows[] = {
        {10.0f, 1.53f, 2.53f, 0.40f, 2.53f, 7.28f, 0.40f, 6.55f, 0.20f},
        {2000.0f, 22.96f, 35.78f, 0.52f, 32.20f, 76.36f, 0.58f, 68.73f, 0.86f},
        {15000.0f, 7.98f, 97.98f, 0.46f, 88.18f, 300.0f, 0.50f, 349.36f, 3.13f},
    };
    for (const RoomRow& r : rows) {
        float md = 0.86f, eMin, eMax, eD, cMin, cMax, cD, rs;
        ComputeTimeStructureFromRoomSize(8, r.volume, md, eMin, eMax, eD, cMin, cMax, cD, rs);
        EXPECT_NEAR(eMin, r.earlyMin, 0.006f) << r.volume;
        EXPECT_NEAR(eMax, r.earlyMax, 0.006f) << r.volume;
        EXPECT_NEAR(eD, r.earlyDistr, 0.006f) << r.volume;
        EXPECT_NEAR(cMin, r.clusterMin, 0.006f) << r.volume;
        EXPECT_NEAR(cMax, r.clusterMax, 0.006f) << r.volume;
        EXPECT_NEAR(cD, r.clusterDistr, 0.006f) << r.volume;
        EXPECT_NEAR(rs, r.reverbStart, 0.006f) << r.volume;
        EXPECT_NEAR(md, r.modalDensity, 0.006f) << r.volume;
    }
}

TEST(TimeStructureModel, ModalDensityBoundsAndDistributions) {
    // V = 2000 with 8 channels: span 36.53 ms, bounds 0.438 and 1.315.
    float md = 5.0f, eMin, eMax, eD, cMin, cMax, cD, rs;
    ComputeTimeStructureFromRoomSize(8, 2000.0f, md, eMin, eMax, eD, cMin, cMax, cD, rs);
    EXPECT_NEAR(md, 36.0f * (rs - cMin) / 1000.0f, 1e-5f);
    EXPECT_NEAR(eD, 0.6f, 1e-5f);
    EXPECT_NEAR(cD, 0.7f, 1e-5f);
    // Below 0.2 with a smaller lower bound: 0.2, and both distributions at 0.4.
    md = 0.0f;
    ComputeTimeStructureFromRoomSize(2, 10.0f, md, eMin, eMax, eD, cMin, cMax, cD, rs);
    EXPECT_FLOAT_EQ(md, 0.2f);
    EXPECT_FLOAT_EQ(eD, 0.4f);
    EXPECT_FLOAT_EQ(cD, 0.4f);
    // Above eight channels the bounds of eight, times N / 8 rounded down.
    for (const unsigned n : {12u, 16u}) {
        TimeStructure t(20.0f, 40.0f, 0.5f, 0.5f, 50.0f, 100.0f, 0.5f, 150.0f, 100.0f);
        t.ApplyConstraints(n);
        EXPECT_NEAR(t.modalDensity, 36.0f * 0.1f * static_cast<float>(n / 8), 1e-5f) << n;
    }
}

TEST(TimeStructureModel, ConstraintsApplyTheUpperBoundFirst) {
    TimeStructure t(120.0f, 10.0f, 2.0f, 0.3f, 0.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    t.ApplyConstraints(8);
    EXPECT_FLOAT_EQ(t.earlyMin, 120.0f);
    EXPECT_FLOAT_EQ(t.earlyMax, 121.0f);  // earlyMin + 1 wins over the bound 120
    EXPECT_FLOAT_EQ(t.earlyDistr, 0.9f);
    EXPECT_FLOAT_EQ(t.earlyShape, 0.3f);
    EXPECT_FLOAT_EQ(t.clusterMin, 121.0f);
    EXPECT_FLOAT_EQ(t.clusterMax, 122.0f);
    EXPECT_FLOAT_EQ(t.clusterDistr, 0.1f);
    EXPECT_FLOAT_EQ(t.reverbStart, 121.0f);
    EXPECT_FLOAT_EQ(t.modalDensity, 0.2f);
}

TEST(TimeStructureModel, DelaySetsAndEarlyGainsOfTheEngine) {
    Vorta::DelayDistribution two(2, 20.0f, 40.0f);
    EXPECT_FLOAT_EQ(two.GetDelays()[0], 20.0f);
    EXPECT_FLOAT_EQ(two.GetDelays()[1], 40.0f);
    Vorta::DelayDistribution one(1, 20.0f, 40.0f);
    EXPECT_FLOAT_EQ(one.GetDelays()[0], 40.0f);
    two.SetRange(30.0f, 31.0f, 0.5f);
    EXPECT_FLOAT_EQ(two.GetDelays()[1], 30.0f + 3.2879817f);

    std::vector<float> gains;
    Vorta::ComputeEarlyGains(gains, 8, 0.5f, 30.0f, true);
    const float signs[8] = {-1, 1, 1, -1, -1, -1, 1, 1};
    ASSERT_EQ(gains.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(gains[i], signs[i]) << i;
    Vorta::ComputeEarlyGains(gains, 8, 0.0f, 30.0f, true);
    EXPECT_NEAR(gains[0], -8.0f, 1e-3f);
}

TEST(TimeStructureModel, ChannelLabelsAndWidthFactor) {
    EXPECT_EQ(GetChannelIndex(String("Ls")), 3);
    EXPECT_EQ(GetChannelIndex(String("BinR")), 7);
    EXPECT_EQ(GetChannelIndex(String("ls")), -1);
    // 180 degrees: c = 1 / ln 2, factor c (1 - exp(-1 / c)) = (1 - 1/2) / ln 2.
    EXPECT_NEAR(EarlyWidthFactor(3.14159265f), 0.5f / 0.69314718f, 1e-5f);
    EXPECT_FLOAT_EQ(EarlyWidthFactor(0.0f), EarlyWidthFactor(10.0f * 3.14159265f / 180.0f));
}

}  // namespace
}  // namespace zorvodsp
}  // namespace legacy
