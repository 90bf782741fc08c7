// The nearfield binaural panner: each ear's projection onto the 2.08 m sphere, the distance gain,
// the lift of sources nearer than 0.2 m, the head radius bounds and the printed set headers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/ZorvoDspGeometry.h"
#include "hrtf/VortaHrtf.h"
#include "pan/VortaBinauralNearfieldPanning.h"

namespace {

using legacy::Vorta::BinauralPanningNearfield;
using legacy::zorvodsp::Point3;

float NearfieldAzimuthDegrees(const Point3& p) { return legacy::zorvodsp::vorta_azimuth_from_angle(std::atan2(p.y, p.x)); }

TEST(LegacyBinauralNearfield, ProjectionsAndGains) {
    BinauralPanningNearfield panner(3, 2);
    // Straight ahead at 1 m: the left ear's ray meets the sphere at (0.0943, 2.0779, 0).
    const Point3 left = panner.ProjectOnSphere(Point3::Cartesian(0, 1, 0), panner.GetEar(0));
    EXPECT_NEAR(left.x, 0.0943f, 1e-4f);
    EXPECT_NEAR(left.y, 2.0779f, 1e-4f);
    EXPECT_NEAR(NearfieldAzimuthDegrees(left), 2.6f, 0.05f);
    EXPECT_NEAR(NearfieldAzimuthDegrees(panner.ProjectOnSphere(Point3::Cartesian(0, 1, 0), panner.GetEar(1))), -2.6f, 0.05f);
    EXPECT_NEAR(NearfieldAzimuthDegrees(panner.ProjectOnSphere(Point3::Cartesian(0, 3, 0), panner.GetEar(0))), -0.74f, 0.01f);
    EXPECT_NEAR(NearfieldAzimuthDegrees(panner.ProjectOnSphere(Point3::Cartesian(0, 3, 0), panner.GetEar(1))), 0.74f, 0.01f);

    struct Case {
        Point3 at;
        float gain;
    };
    const Case cases[] = {{Point3::Cartesian(0, 1, 0), 2.08f}, {Point3::Cartesian(0, 0.1f, 0), 10.4f}, {Point3::Cartesian(0, 3, 0), 0.693333f}};
    for (const Case& c : cases) {
        panner.SetSourcePosition(1, c.at, false, false);
        EXPECT_NEAR(panner.GetGainTarget(1, 0), c.gain, 1e-5f);
        EXPECT_NEAR(panner.GetGainTarget(1, 1), c.gain, 1e-5f);
    }
    // At 0.1 m the source is looked up as (0, 0.1, 0.1732): both ears find points above the
    // horizontal plane, at their own sides of the median plane.
    panner.SetSourcePosition(1, Point3::Cartesian(0, 0.1f, 0), false, false);
    EXPECT_GT(panner.GetEarPoint(1, 0).z, 0.5f);
    EXPECT_GT(panner.GetEarPoint(1, 0).x, 0.0f);
    EXPECT_LT(panner.GetEarPoint(1, 1).x, 0.0f);
    // The delays come from the set's point nearest to the source itself (model 2, fixed latency).
    panner.SetSourcePosition(2, Point3::Cartesian(2, 0, 0), false, false);
    EXPECT_GT(panner.GetEarDelay(2, 0), 1.0f);
    EXPECT_LT(panner.GetEarDelay(2, 1), 1.0f);
}

TEST(LegacyBinauralNearfield, HeadRadiusAndInfos) {
    BinauralPanningNearfield panner(1, 2);
    panner.SetListenerHeadRadius(5.0f);
    EXPECT_EQ(panner.GetHeadRadius(), 2.08f);
    EXPECT_EQ(panner.GetEar(1).x, 2.08f);
    panner.SetListenerHeadRadius(-1.0f);
    EXPECT_EQ(panner.GetHeadRadius(), 0.0f);
    panner.SetListenerHeadRadius(NAN);
    EXPECT_EQ(panner.GetHeadRadius(), 0.0f);

    std::vector<std::string> lines;
    panner.PrintInfos(lines);
    ASSERT_EQ(lines.size(), 1u + 15u + 1u + 15u);
    EXPECT_EQ(lines[0], "HRTF INFOS : ");
    EXPECT_EQ(lines[16], "NEARFIELD INFOS : ");
    EXPECT_NE(lines[21].find("NearfieldCompensationFilter"), std::string::npos);
}

TEST(LegacyBinauralNearfield, RendersBothEarsWithTheDistanceGain) {
    BinauralPanningNearfield near(1, 2), far(1, 2);
    for (BinauralPanningNearfield* p : {&near, &far}) {
        p->Prepare(44100.0f, 64, true);
        p->SetItdLatencyMode(2);
    }
    near.SetSourcePosition(0, Point3::Cartesian(0, 1.04f, 0), true, false);
    far.SetSourcePosition(0, Point3::Cartesian(0, 2.08f, 0), true, false);
    // Let the gains and the filters settle (30 ms ramps, 5 ms fades), then compare one impulse.
    std::vector<float> in(64, 0.0f), l(64), r(64);
    const float* inputs[1] = {in.data()};
    float* outputs[2] = {l.data(), r.data()};
    for (int b = 0; b < 40; ++b) {
        near.Process(outputs, inputs, 64);
        far.Process(outputs, inputs, 64);
    }
    // Straight ahead, both sources' ears find the set's point at 0 degrees (the parallax of the
    // nearer one, 2.6 degrees, stays within the grid's 6.4), so the only difference is the
    // distance gain 2.08 / r: half the distance, twice each sample.
    for (int ear = 0; ear < 2; ++ear) {
        EXPECT_EQ(near.GetEarPoint(0, ear).x, far.GetEarPoint(0, ear).x) << ear;
        EXPECT_EQ(near.GetEarPoint(0, ear).y, far.GetEarPoint(0, ear).y) << ear;
        EXPECT_EQ(near.GetEarPoint(0, ear).z, far.GetEarPoint(0, ear).z) << ear;
    }
    std::vector<float> nearLeft(64), nearRight(64);
    float* nearOutputs[2] = {nearLeft.data(), nearRight.data()};
    double farEnergy = 0;
    for (int b = 0; b < 8; ++b) {
        in[0] = b == 0 ? 1.0f : 0.0f;
        near.Process(nearOutputs, inputs, 64);
        far.Process(outputs, inputs, 64);
        for (int k = 0; k < 64; ++k) {
            farEnergy += double(l[k]) * l[k];
            EXPECT_NEAR(nearLeft[k], 2.0f * l[k], 1e-6f * (1.0f + std::fabs(l[k]))) << b << ", " << k;
            EXPECT_NEAR(nearRight[k], 2.0f * r[k], 1e-6f * (1.0f + std::fabs(r[k]))) << b << ", " << k;
        }
    }
    EXPECT_GT(farEnergy, 1e-6);
}

}  // namespace
