/*
 * Checks the recommended delay structure against worked rooms and the editor ranges, then the
 * constraint step on its own. Recommend gathers the output parameters of
 * RecommendedDelaysDistribution into one value, and Params fills a RoomIRParameters for direct
 * calls of ApplyConstraints. The recommendation ends in that same constraint step, so a change
 * there can move the results of both groups. Where density bounds are needed, fdensFixed supplies
 * them for the span in question.
 */
#include "room/VortaDelgen.h"
#include "zorvoverb/VortaRoomIRParameters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Vorta
{
namespace
{

using Ms = Delgen::Milliseconds;
using Seconds = Delgen::Seconds;

struct Recommendation
{
    double earlyMin, earlyMax, earlyDistribution, clusterMin, clusterMax, clusterDistribution, reverbMin,
        reverbDensity;
};

Recommendation Recommend(unsigned n, double volume, double t)
{
    // No recommended value can be negative, so an output left unwritten would show up as -1.
    Ms eMin{-1}, eMax{-1}, cMin{-1}, cMax{-1}, rMin{-1};
    double eD = -1, cD = -1, density = -1;
    Delgen::RecommendedDelaysDistribution(n, volume, Seconds(t), eMin, eMax, eD, cMin, cMax, cD, rMin, density, 0.2,
                                          4.0);
    // Positional initialisation: the order must follow the fields of Recommendation, since all are
    // doubles and a swap would still compile.
    return {eMin.count(), eMax.count(), eD, cMin.count(), cMax.count(), cD, rMin.count(), density};
}

// Four significant digits, as the worked examples are given.
void ExpectFourDigits(double actual, double expected, char const* what)
{
    EXPECT_NEAR(actual, expected, 0.6e-4 * std::max(1.0, std::abs(expected))) << what;
}

TEST(DelayRecommendations, WorkedRooms)
{
    {
        Recommendation const r = Recommend(8, 1000, 2.0);
        ExpectFourDigits(r.earlyMin, 18.4203, "earlyMin");
        ExpectFourDigits(r.earlyMax, 25.2982, "earlyMax");
        ExpectFourDigits(r.earlyDistribution, 0.6, "earlyDistribution");
        ExpectFourDigits(r.clusterMin, 22.7684, "clusterMin");
        ExpectFourDigits(r.clusterMax, 47.2514, "clusterMax");
        ExpectFourDigits(r.clusterDistribution, 0.7, "clusterDistribution");
        ExpectFourDigits(r.reverbMin, 42.5262, "reverbMin");
        // The span is 42.5262 - 22.7684 = 19.7578 ms, so the highest density is 36 * 0.0197578 =
        // 0.7113. The recommendation reaches it, which also puts both distributions at their upper
        // ends, 0.6 and 0.7.
        ExpectFourDigits(r.reverbDensity, 0.7113, "reverbDensity");
    }
    {
        Recommendation const r = Recommend(8, 10, 1.0);
        ExpectFourDigits(r.earlyMin, 1.5298, "earlyMin");
        ExpectFourDigits(r.earlyMax, 2.5298, "earlyMax");
        // 0.9 * 2.5298 = 2.2768 is less than 1 ms after the early start, so the constraint step
        // raises it to 1.5298 + 1.
        ExpectFourDigits(r.clusterMin, 2.5298, "clusterMin");
        ExpectFourDigits(r.clusterMax, 7.2768, "clusterMax");
        ExpectFourDigits(r.reverbMin, 6.5492, "reverbMin");
        // The highest bound, about 0.15, is under the floor, so the floor of 0.2 wins and the
        // comparison is exact.
        EXPECT_EQ(r.reverbDensity, 0.2);
        ExpectFourDigits(r.earlyDistribution, 0.4, "earlyDistribution");
        ExpectFourDigits(r.clusterDistribution, 0.4, "clusterDistribution");
    }
    {
        Recommendation const r = Recommend(8, 15000, 3.0);
        ExpectFourDigits(r.earlyMax, 97.9796, "earlyMax");
        ExpectFourDigits(r.earlyMin, 7.9796, "earlyMin");
        EXPECT_EQ(r.clusterMax, 300.0);
        // Derived from the cluster end before its cap: 0.9 * 388.18 = 349.36, which is why it lies
        // beyond 300.
        ExpectFourDigits(r.reverbMin, 349.3635, "reverbMin");
        ExpectFourDigits(r.reverbDensity, 3.1342, "reverbDensity");
    }
    {
        Recommendation const r = Recommend(16, 2000, 2.5);
        // The bounds double for two groups of eight lines, but the recommendation does not: (448 /
        // 6000 + 0.036527) * 8 = 0.8895, just above the doubled lower bound.
        ExpectFourDigits(r.reverbDensity, 0.8895, "reverbDensity");
        double lowest = 0, highest = 0;
        Delgen::fdensFixed(lowest, highest, Seconds(2.5), Ms(r.reverbMin - r.clusterMin), 16, 3.0);
        ExpectFourDigits(lowest, 0.8766, "lowest");
        ExpectFourDigits(highest, 2.6299, "highest");
    }
}

TEST(DelayRecommendations, ValuesStayInTheEditorRanges)
{
    // Two lines make both density bounds equal, 3 times the span in seconds; 12 lines count as one
    // whole group and share the bounds of 8.
    for (unsigned n : {2u, 4u, 8u, 12u, 16u})
        for (double volume : {10.0, 55.0, 300.0, 2500.0, 15000.0})
            for (double t : {0.2, 1.0, 4.0, 20.0})
            {
                Recommendation const r = Recommend(n, volume, t);
                EXPECT_TRUE(r.earlyMin >= 1 && r.earlyMax <= 120 && r.earlyMin < r.earlyMax);
                EXPECT_TRUE(r.clusterMin > r.earlyMin && r.clusterMax <= 300 && r.clusterMin < r.clusterMax);
                EXPECT_TRUE(r.reverbMin >= r.clusterMin && r.reverbMin <= 500);
                EXPECT_TRUE(r.earlyDistribution >= 0.1 && r.earlyDistribution <= 0.9);
                EXPECT_TRUE(r.clusterDistribution >= 0.1 && r.clusterDistribution <= 0.9);
                EXPECT_GE(r.reverbDensity, 0.2);
            }
}

RoomIRParameters Params(double eMin, double eMax, double cMin, double cMax, double rMin, double density)
{
    RoomIRParameters p;
    p.earlyMin = eMin;
    p.earlyMax = eMax;
    p.earlyDistribution = 0.5;
    p.clusterMin = cMin;
    p.clusterMax = cMax;
    p.clusterDistribution = 0.5;
    p.reverbMin = rMin;
    p.reverbDensity = density;
    p.earlyReserved = 7;
    p.reverbReserved = 9;
    return p;
}

TEST(RoomIRParameters, ApplyConstraints)
{
    RoomIRParameters p = Params(50, 40, 60, 70, 100, 1.0);
    p.ApplyConstraints(Seconds(2), 8);
    EXPECT_EQ(p.earlyMax, 51.0);
    EXPECT_EQ(p.earlyReserved, 7.0);
    EXPECT_EQ(p.reverbReserved, 9.0);

    // clusterMin - earlyMin = 30, clusterMax - earlyMax = 10.5: the end moves 20 whole ms.
    p = Params(10, 20, 40, 30.5, 100, 1.0);
    p.ApplyConstraints(Seconds(2), 8);
    // Whole steps keep the fraction; the direct formula for huge gaps would give 20 + 30 = 50.
    EXPECT_EQ(p.clusterMax, 50.5);
    // ... and is capped at 300.
    p = Params(10, 110, 290, 120, 400, 1.0);
    p.ApplyConstraints(Seconds(2), 8);
    EXPECT_EQ(p.clusterMax, 300.0);

    // Density held between the admissible bounds, floor 0.2.
    double lowest = 0, highest = 0;
    Delgen::fdensFixed(lowest, highest, Seconds(2), Ms(100 - 40), 8, 3.0);
    for (double density : {100.0, 0.0001})
    {
        p = Params(10, 20, 40, 60, 100, density);
        p.ApplyConstraints(Seconds(2), 8);
        EXPECT_EQ(p.reverbDensity, density > 1 ? highest : lowest);
    }
    p = Params(10, 20, 40, 60, 40.5, 0.0001); // a tiny span: every bound below the floor
    p.ApplyConstraints(Seconds(2), 8);
    EXPECT_EQ(p.reverbDensity, 0.2);
}

TEST(RoomIRParameters, EndlessClusterEndsStillFinish)
{
    // Both negative ends take the direct route to 20 + 30 = 50; adding 1 to -1e300 would never
    // change it. The positive infinite end needs no step and is cut to 300.
    for (double end : {-std::numeric_limits<double>::infinity(), -1e300, std::numeric_limits<double>::infinity()})
    {
        RoomIRParameters p = Params(10, 20, 40, end, 100, 1.0);
        p.ApplyConstraints(Seconds(2), 8);
        EXPECT_TRUE(std::isfinite(p.clusterMax)) << end;
        EXPECT_GE(p.clusterMax - p.earlyMax, p.clusterMin - p.earlyMin - 1e-9) << end;
        EXPECT_LE(p.clusterMax, 300.0) << end;
    }
}

} // namespace
} // namespace Vorta
