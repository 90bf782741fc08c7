// The spherical-head and snowman binaural models: shadow filters and diffraction delays against
// their closed forms, the head radius floor, the torso's fixed centre and which ears it hides.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pan/VortaBinauralHeadModels.h"

namespace {

using legacy::Vorta::BinauralPanningSnowmanModel;
using legacy::Vorta::BinauralPanningSphericalHeadModel;
using legacy::zorvodsp::Point3;

TEST(LegacyBinauralHeadModels, ShadowFilterAndDiffractionDelay) {
    // Past 150 degrees the strength rises again: 0.1 is the lowest value, and straight behind, at
    // 180 degrees, it is back to about 0.281.
    EXPECT_NEAR(legacy::Vorta::HeadShadowAlpha(0.0), 2.0, 1e-7);
    EXPECT_NEAR(legacy::Vorta::HeadShadowAlpha(150.0 * M_PI / 180.0), 0.1, 1e-7);
    EXPECT_NEAR(legacy::Vorta::HeadShadowAlpha(M_PI), 1.05 + 0.95 * std::cos(1.2 * M_PI), 1e-7);
    // At a right angle the extra path is one radius, 0.0875 m x 2.9137528 ms/m = 0.25495 ms. The
    // next check sits just below the angle, so the delay must not jump there.
    EXPECT_NEAR(legacy::Vorta::HeadDiffractionDelay(static_cast<float>(M_PI / 2), 0.0875f), 0.25495f, 1e-5f);
    EXPECT_NEAR(legacy::Vorta::HeadDiffractionDelay(static_cast<float>(M_PI / 2) - 1e-6f, 0.0875f), 0.25495f, 1e-5f);
    EXPECT_EQ(legacy::Vorta::HeadDiffractionDelay(static_cast<float>(M_PI) + 1e-6f, 0.0875f), 0.0f);
    EXPECT_NEAR(legacy::Vorta::HeadDiffractionDelay(0.5f, 0.1f), 0.1 * 2.9137528 * (1 - std::cos(0.5)), 1e-6);
}

TEST(LegacyBinauralHeadModels, SphericalHeadEarsAndRadius) {
    BinauralPanningSphericalHeadModel panner(1, 2);
    EXPECT_EQ(panner.GetItd().model, 3);
    panner.SetSourcePosition(0, Point3::Cartesian(1, 0, 0), true, false);
    // Right ear facing the source (alpha 2), left ear opposite (alpha 0.281); w = 3922.286 / 44100.
    const std::vector<float>& right = panner.GetShadowCoefficients(0, 1);
    // With w = 0.08894 and alpha = 2, b0 = (w + alpha) / (w + 1) = 2.08894 / 1.08894 and b1 = (w -
    // alpha) / (w + 1). Since b0 + b1 equals 1 + a1, the gain at DC is 1 whatever alpha is.
    EXPECT_NEAR(right[0], 1.9183f, 1e-4f);
    EXPECT_NEAR(right[1], -1.7550f, 1e-4f);
    EXPECT_EQ(right[2], 1.0f);
    EXPECT_NEAR(right[3], -0.8366f, 1e-4f);
    const double w = 3922.2857 / 44100.0, alpha = 1.05 + 0.95 * std::cos(1.2 * M_PI);
    EXPECT_NEAR(panner.GetShadowCoefficients(0, 0)[0], (w + alpha) / (w + 1), 1e-5);
    // Lateral Woodworth delays with fixed latency: c = (1 + pi/2) a K / 2.
    const double c = (1 + M_PI / 2) * 0.0875 * 2.9137528 * 0.5;
    // c is about 0.3277 ms, so the far left ear waits 58.55 samples and the near right ear 29.65.
    // The 1 ms in both keeps the nearer ear's delay positive.
    EXPECT_NEAR(panner.GetDelay(0, 0).GetDelayRamp().GetTarget(), (1 + c) * 44.1, 1e-3);
    EXPECT_NEAR(panner.GetDelay(0, 1).GetDelayRamp().GetTarget(), (1 - c) * 44.1, 1e-3);

    panner.SetListenerHeadRadius(0.005f);
    EXPECT_EQ(panner.GetHeadRadius(), 0.01f);
    EXPECT_NEAR(panner.GetCornerFrequency(), 34320.0f, 0.01f);
    EXPECT_EQ(panner.GetItd().headRadius, 0.0875f);
    panner.SetListenerHeadRadius(NAN);
    EXPECT_EQ(panner.GetHeadRadius(), 0.01f);
}

TEST(LegacyBinauralHeadModels, SnowmanTorso) {
    BinauralPanningSnowmanModel panner(2, 2);
    // The depth is the sum of head radius, neck height and torso radius: 0.0875 + 0.053 + 0.169 =
    // 0.3095 m.
    const Point3 centre = Point3::Cartesian(0, 0, -0.3095f);
    EXPECT_NEAR(panner.GetTorsoCentre().z, centre.z, 1e-6f);
    panner.SetListenerTorsoRadius(0.2f);
    panner.SetListenerNeckHeight(0.1f);
    EXPECT_NEAR(panner.GetTorsoCentre().z, centre.z, 1e-6f);
    EXPECT_EQ(panner.GetTorsoRadius(), 0.2f);
    panner.SetListenerTorsoRadius(0.169f);

    // Source 0 is straight below, so the lines to both ears cross the torso. Source 1 is level
    // with the ears, and its lines stay above the torso's top at z = -0.1405.
    panner.SetSourcePosition(0, Point3::Cartesian(0, 0, -1), true, false);
    panner.SetSourcePosition(1, Point3::Cartesian(0, 1, 0), true, false);
    EXPECT_TRUE(panner.IsShadowed(0, 0));
    EXPECT_TRUE(panner.IsShadowed(0, 1));
    EXPECT_FALSE(panner.IsShadowed(1, 0));
    EXPECT_FALSE(panner.IsShadowed(1, 1));
    // The listener's own position is taken as hidden by the torso.
    EXPECT_TRUE(legacy::Vorta::ShadowOfSphere(Point3(), Point3::Cartesian(0.0875f, 0, 0), 0.169f, centre));

    // Both renderings are finite and not silent.
    panner.Prepare(44100.0f, 64, true);
    std::vector<float> a(64, 0.0f), b(64, 0.0f), l(64), r(64);
    a[0] = 1.0f;
    b[0] = 1.0f;
    const float* in[2] = {a.data(), b.data()};
    float* out[2] = {l.data(), r.data()};
    double energy = 0;
    for (int block = 0; block < 4; ++block) {
        panner.Process(out, in, 64);
        for (int k = 0; k < 64; ++k) {
            ASSERT_TRUE(std::isfinite(l[k]) && std::isfinite(r[k]));
            energy += double(l[k]) * l[k] + double(r[k]) * r[k];
        }
        // The impulse is fed once. The three later blocks get silence, so sound that the delays
        // push past the first 64 samples still counts towards the energy.
        a[0] = b[0] = 0.0f;
    }
    EXPECT_GT(energy, 0.1);
}

}  // namespace
