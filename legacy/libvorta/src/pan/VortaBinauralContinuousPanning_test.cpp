// The continuous binaural panner: the ring of virtual loudspeakers from the built-in set, the
// squared pair gains with their floor, points that change only between pairs, and its silence
// with several sources.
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

TEST(LegacyBinauralContinuous, RendersOneSourceOnly) {
    BinauralPanningContinuous one(1, 2), two(2, 2);
    std::vector<float> x(64, 0.0f), y(64, 0.0f), l(64), r(64);
    x[0] = y[0] = 1.0f;
    const float* inputs[2] = {x.data(), y.data()};
    float* outputs[2] = {l.data(), r.data()};
    double energy = 0.0;
    one.Prepare(44100.0f, 64, true);
    one.SetSourcePosition(0, Point3::Cartesian(1, 1, 0), true, false);
    for (int b = 0; b < 4; ++b) {
        one.Process(outputs, inputs, 64);
        for (int k = 0; k < 64; ++k) energy += double(l[k]) * l[k] + double(r[k]) * r[k];
    }
    EXPECT_GT(energy, 0.01);
    two.Prepare(44100.0f, 64, true);
    two.SetSourcePosition(0, Point3::Cartesian(1, 1, 0), true, false);
    two.Process(outputs, inputs, 64);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(l[k] + r[k], 0.0f);
    // A single inactive source is muted.
    const int16_t flags[3] = {0, 1, 1};
    one.SetConnections(flags);
    one.Perform(outputs, inputs, 64, 0, 0, 0);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(l[k] + r[k], 0.0f);
}

}  // namespace
