// The continuous binaural panner: the ring of virtual loudspeakers from the built-in set, the
// squared pair gains with their floor, points that change only between pairs, and several sources
// summed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hrtf/VortaHrtf.h"
#include "pan/VortaBinauralContinuousPanning.h"

namespace {

using legacy::Vorta::BinauralPanningContinuous;
using legacy::zorvodsp::Point3;

TEST(LegacyBinauralContinuous, PairGainsAndPoints) {
    BinauralPanningContinuous panner(1, 2);
    // The built-in set's elevation-0 ring: 72 directions.
    EXPECT_EQ(panner.GetVirtualSpeakers().size(), 72u);
    // On a virtual loudspeaker (straight ahead, point 260): 1 there, the floor 0.1 on the other.
    panner.SetSourcePosition(0, Point3::Cartesian(0, 1, 0), true, false);
    const float a = panner.GetGainTarget(0, 0), b = panner.GetGainTarget(0, 1);
    EXPECT_NEAR(std::max(a, b), 1.0f, 1e-6f);
    EXPECT_NEAR(std::min(a, b), 0.1f, 1e-6f);
    // Halfway between two directions 5 degrees apart: both squared gains 0.5.
    panner.SetSourcePosition(0, Point3(2.5f, 0.0f, 1.0f), true, false);
    EXPECT_NEAR(panner.GetGainTarget(0, 0), 0.5f, 1e-5f);
    EXPECT_NEAR(panner.GetGainTarget(0, 1), 0.5f, 1e-5f);
    const int pointA = panner.GetPointIndex(0, 0), pointB = panner.GetPointIndex(0, 1);
    EXPECT_EQ(std::abs(pointA - pointB) % 70, 1);  // neighbours on the ring (or across its seam)
    // Within the same pair only the gains move.
    panner.SetSourcePosition(0, Point3(1.0f, 0.0f, 3.0f), true, false);
    EXPECT_EQ(panner.GetPointIndex(0, 0), pointA);
    EXPECT_EQ(panner.GetPointIndex(0, 1), pointB);
    EXPECT_NE(panner.GetGainTarget(0, 0), panner.GetGainTarget(0, 1));
}

TEST(LegacyBinauralContinuous, SeveralSourcesAreRenderedAndSummed) {
    // Two sources in one panner give what two one-source panners give, added; an inactive one
    // adds nothing; a single inactive source is muted.
    BinauralPanningContinuous first(1, 2), second(1, 2), both(2, 2);
    const Point3 p = Point3::Cartesian(1, 1, 0), q = Point3::Cartesian(-1, 0.3f, 0);
    std::vector<float> x(64, 0.0f), y(64, 0.0f);
    std::vector<float> l1(64), r1(64), l2(64), r2(64), l(64), r(64);
    x[0] = 1.0f;
    y[5] = -0.5f;
    first.Prepare(44100.0f, 64, true);
    second.Prepare(44100.0f, 64, true);
    both.Prepare(44100.0f, 64, true);
    first.SetSourcePosition(0, p, true, false);
    second.SetSourcePosition(0, q, true, false);
    both.SetSourcePosition(0, p, true, false);
    both.SetSourcePosition(1, q, true, false);
    const float* inX[1] = {x.data()};
    const float* inY[1] = {y.data()};
    const float* inXY[2] = {x.data(), y.data()};
    float* out1[2] = {l1.data(), r1.data()};
    float* out2[2] = {l2.data(), r2.data()};
    float* out[2] = {l.data(), r.data()};
    double energy = 0.0;
    for (int b = 0; b < 4; ++b) {
        first.Process(out1, inX, 64);
        second.Process(out2, inY, 64);
        both.Process(out, inXY, 64);
        for (int k = 0; k < 64; ++k) {
            EXPECT_NEAR(l[k], l1[k] + l2[k], 1e-6f) << b << " " << k;
            EXPECT_NEAR(r[k], r1[k] + r2[k], 1e-6f) << b << " " << k;
            energy += double(l2[k]) * l2[k] + double(r2[k]) * r2[k];
        }
        std::fill(x.begin(), x.end(), 0.0f);
        std::fill(y.begin(), y.end(), 0.0f);
    }
    EXPECT_GT(energy, 1e-3);

    BinauralPanningContinuous withInactive(2, 2), alone(1, 2);
    withInactive.Prepare(44100.0f, 64, true);
    alone.Prepare(44100.0f, 64, true);
    withInactive.SetSourcePosition(0, p, true, false);
    withInactive.SetSourcePosition(1, q, true, false);
    alone.SetSourcePosition(0, p, true, false);
    const int16_t secondOff[4] = {1, 0, 1, 1};
    const int16_t allOn[3] = {1, 1, 1};
    withInactive.SetConnections(secondOff);
    alone.SetConnections(allOn);
    double aloneEnergy = 0.0;
    for (int b = 0; b < 4; ++b) {
        std::fill(x.begin(), x.end(), 0.0f);
        std::fill(y.begin(), y.end(), 0.0f);
        if (b == 0) x[0] = y[0] = 1.0f;
        withInactive.Perform(out, inXY, 64, 0, 0, 0);
        alone.Perform(out1, inX, 64, 0, 0, 0);
        for (int k = 0; k < 64; ++k) {
            EXPECT_NEAR(l[k], l1[k], 1e-6f) << b << " " << k;
            EXPECT_NEAR(r[k], r1[k], 1e-6f) << b << " " << k;
            aloneEnergy += double(l1[k]) * l1[k] + double(r1[k]) * r1[k];
        }
    }
    EXPECT_GT(aloneEnergy, 1e-3);

    const int16_t off[3] = {0, 1, 1};
    alone.SetConnections(off);
    alone.Perform(out1, inX, 64, 0, 0, 0);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(l1[k] + r1[k], 0.0f);
}

}  // namespace
