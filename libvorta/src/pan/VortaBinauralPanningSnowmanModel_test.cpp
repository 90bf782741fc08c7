/*
 * Checks the snowman panner's geometry against fixed reference delays, then its shadow decision,
 * its setters and its rendered sound. Geometry tests either call the static model functions or
 * place a source through a small subclass and read the delays and shadow flags back from the
 * voice. Rendering tests feed constant input through whole blocks and look at the settled level,
 * or at whether the output stays finite without allocating.
 */
#include "pan/VortaBinauralPanningSnowmanModel.h"

#include "dsp/ZspAudioBuffer.h"
#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace
{

using Vorta::BinauralPanningSnowmanModel;
using Milliseconds = Vorta::Pan::Milliseconds;

// Opens the protected position update to the tests, so that a position reaches the voice directly
// and, by default, at once. The delays read back afterwards are then the targets of that very
// position.
class Snowman : public BinauralPanningSnowmanModel
{
public:
    using BinauralPanningSnowmanModel::BinauralPanningSnowmanModel;
    void place(unsigned int i, zsp::Point3 const& p, zsp::Immediateness how = zsp::Immediateness::Immediate)
    {
        updateSourcePosition(i, p, how);
    }
};

// The delay in milliseconds, the unit of the reference values.
double directDelay(BinauralPanningSnowmanModel::SnowmanProcessing const& ear)
{
    return ear.directDelay.GetDelay().count();
}

TEST(BinauralPanningSnowmanModel, DelaysMatchTheReferenceGeometry)
{
    // Reference values from scripts/generate/head_models.py (default head 8.75 cm, torso 16.9 cm).
    struct Case
    {
        zsp::Point3 p;
        double leftDirect, leftReflection, rightDirect, rightReflection;
    };
    // The direct delays follow from the angle θ between ear axis and source, with a / c = 0.0875 /
    // 343.2 s = 0.25495 ms. Facing the ear it is a (1 − cos θ) / c: the third source has cos θ = 1
    // / √1.2 = 0.9129 at the left ear, hence 0.0222 ms. Beyond 90° it is a (1 + θ − π/2) / c,
    // 0.548 ms at the right ear. Straight ahead θ is 90° and both ears get a / c.
    for (Case const c : {Case{{0, 1, 0}, 0.254953379953, 25.986223456244, 0.254953379953, 25.986223456244},
                         Case{{0.3, 2, -0.5}, 0.291795933817, 19.742647561164, 0.218238918359, 19.813019162938},
                         Case{{-1, -0.2, 0.4}, 0.022213851099, 35.615367408124, 0.548216562521, 35.166467323301}})
    {
        Snowman pan(1);
        pan.place(0, c.p);
        auto const& v = pan.GetVoice(0);
        EXPECT_FALSE(v.left.isShadowed);
        EXPECT_FALSE(v.right.isShadowed);
        EXPECT_NEAR(directDelay(v.left), c.leftDirect, 1e-9) << c.p.x << " " << c.p.y << " " << c.p.z;
        EXPECT_NEAR(directDelay(v.right), c.rightDirect, 1e-9);
        EXPECT_NEAR(v.left.reflectionDelay.GetDelay().count(), c.leftReflection, 1e-8);
        EXPECT_NEAR(v.right.reflectionDelay.GetDelay().count(), c.rightReflection, 1e-8);
    }
    // On the right ear's axis both direct delays are 0 (0 and π); just off it the left ear
    // goes around the head: a (π/2 + 1) / c.
    Snowman pan(1);
    pan.place(0, {1, 0, 0});
    EXPECT_EQ(directDelay(pan.GetVoice(0).right), 0.0);
    EXPECT_EQ(directDelay(pan.GetVoice(0).left), 0.0);
    // The expected value includes the tiny step itself: a (π/2 + 1) / c is 0.65543321 ms, and
    // turning 1e-6 rad away from π takes off 2.5e-7 ms, which the tolerance of 1e-8 can tell
    // apart.
    pan.place(0, {1, 1e-6, 0});
    EXPECT_NEAR(directDelay(pan.GetVoice(0).left), 0.655432957723, 1e-8);
}

TEST(BinauralPanningSnowmanModel, ShadowConeBelowTheListener)
{
    zsp::Point3 const torso{0, 0, -8.972};
    zsp::Point3 const ear{-0.0875, 0, 0};
    // Straight down is atan(0.0875 / 8.972) ≈ 0.56° off the line from the ear to the torso centre,
    // so it lies inside the cone of 1.08°.
    EXPECT_TRUE(BinauralPanningSnowmanModel::IsShadowed({0, 0, -1}, ear, 0.169, torso));
    EXPECT_FALSE(BinauralPanningSnowmanModel::IsShadowed({0, 1, 0}, ear, 0.169, torso));
    // A zero vector has no direction; this pins the convention that it counts as hidden.
    EXPECT_TRUE(BinauralPanningSnowmanModel::IsShadowed({0, 0, 0}, ear, 0.169, torso));
    // The cone's half-angle is asin(b / |D|) ≈ 1.08° around the line to the torso centre.
    zsp::Point3 const d = torso - ear;
    double const half = std::asin(0.169 / d.Length());
    EXPECT_NEAR(half * 180.0 / std::numbers::pi, 1.08, 0.005);
    auto tilted = [&](double angle) { // d turned by `angle` about the y axis
        return zsp::Point3{d.x * std::cos(angle) + d.z * std::sin(angle), 0.0,
                           -d.x * std::sin(angle) + d.z * std::cos(angle)};
    };
    // One percent to either side of the half-angle, about 0.01°, must flip the decision.
    EXPECT_TRUE(BinauralPanningSnowmanModel::IsShadowed(tilted(half * 0.99), ear, 0.169, torso));
    EXPECT_FALSE(BinauralPanningSnowmanModel::IsShadowed(tilted(half * 1.01), ear, 0.169, torso));

    Snowman pan(1);
    pan.place(0, {0, 0, -1});
    EXPECT_TRUE(pan.GetVoice(0).left.isShadowed);
    EXPECT_TRUE(pan.GetVoice(0).right.isShadowed);
    // On the cone's border the delay angle is 77.5°: a delay of Wd(b, 77.5°).
    double head = 0.0;
    double torsoAngle = 0.0;
    double delayAngle = 0.0;
    BinauralPanningSnowmanModel::computeTorsoShadowSubModel(tilted(half), ear, 0.169, torso, 0.0875, head, torsoAngle,
                                                            delayAngle);
    EXPECT_NEAR(delayAngle, 77.5 * std::numbers::pi / 180.0, 1e-6);
    // Straight along the ear-to-torso line: π.
    BinauralPanningSnowmanModel::computeTorsoShadowSubModel(d, ear, 0.169, torso, 0.0875, head, torsoAngle,
                                                            delayAngle);
    // Here source direction and torso line coincide and span no plane, so the head angle is
    // checked only for being a number.
    EXPECT_NEAR(delayAngle, std::numbers::pi, 1e-9);
    EXPECT_TRUE(std::isfinite(head));
}

TEST(BinauralPanningSnowmanModel, SettingsAndClamps)
{
    // Two sources, so that reading voice 1 shows that a setter reaches more than the first voice.
    Snowman pan(2);
    EXPECT_EQ(pan.GetListenerTorsoRadius(), 16.9);
    EXPECT_EQ(pan.GetListenerNeckHeight(), 5.3);
    EXPECT_EQ(pan.GetTorsoReflectionCoefficient(), 0.3);
    pan.SetTorsoReflectionCoefficient(1.5);
    EXPECT_EQ(pan.GetTorsoReflectionCoefficient(), 1.0);
    EXPECT_EQ(pan.GetVoice(1).right.reflectionCoefficient, 1.0);
    pan.SetTorsoReflectionCoefficient(-2.0);
    EXPECT_EQ(pan.GetTorsoReflectionCoefficient(), 0.0);
    // Radii and neck height have a floor of 1 cm: 0, −3 and 0.2 all come back as 1.
    pan.SetListenerTorsoRadius(0.0);
    EXPECT_EQ(pan.GetListenerTorsoRadius(), 1.0);
    pan.SetListenerNeckHeight(-3.0);
    EXPECT_EQ(pan.GetListenerNeckHeight(), 1.0);
    pan.SetListenerHeadRadius(0.2);
    EXPECT_EQ(pan.GetListenerHeadRadius(), 1.0);
    // The type is ignored by this panner, so the getter still reports Linear after Cosine was
    // asked for.
    pan.SetCrossFadeType(zsp::Crossfade::Type::Cosine);
    EXPECT_EQ(pan.GetCrossFadeType(), zsp::Crossfade::Type::Linear);
    pan.SetFilterCrossFadeTime(Milliseconds(-1.0));
    EXPECT_EQ(pan.GetFilterCrossFadeTime().count(), 0.0);
    pan.SetInterpolationTime(Milliseconds(12.0));
    EXPECT_EQ(pan.GetInterpolationTime().count(), 12.0);
    EXPECT_EQ(pan.GetVoice(1).right.directDelay.GetInterpolationTime().count(), 12.0);
    EXPECT_EQ(pan.GetTorsoCenter(), (zsp::Point3{0, 0, -8.972}));
}

// The last sample of each ear after a long constant input: the DC gain of the ear's mix.
std::pair<float, float> settledDc(BinauralPanningSnowmanModel& pan, unsigned int sources)
{
    zsp::AudioBuffer<float> in(sources, 512);
    for (unsigned int s = 0; s < sources; ++s)
        std::fill_n(in.GetChannel(s), 512, 1.0f);
    zsp::AudioBuffer<float> out(2, 512);
    // 20 blocks are 10240 samples. The reflection of a source straight ahead comes about 26 ms
    // late, 1247 samples at 48 kHz, so it has long arrived when the last sample is read.
    for (int block = 0; block < 20; ++block)
        pan.Process(out, in);
    return {out.GetChannel(0)[511], out.GetChannel(1)[511]};
}

TEST(BinauralPanningSnowmanModel, DirectAndReflectionMixAndFiniteOutputForAHugeTorso)
{
    // Every filter passes DC at 1, so a visible source settles at (1 + g) / (1 + g) = 1 and a
    // hidden one at 1 (direct path only).
    for (double g : {0.0, 0.3, 1.0})
    {
        Snowman pan(1);
        pan.SetTorsoReflectionCoefficient(g);
        pan.SetSourcePosition(0, {0, 1, 0}, zsp::Immediateness::Immediate, true);
        pan.SetInterpolationTime(Milliseconds(0.0));
        auto const dc = settledDc(pan, 1);
        EXPECT_NEAR(dc.first, 1.0, 1e-4) << g;
        EXPECT_NEAR(dc.second, 1.0, 1e-4) << g;
    }
    // A torso wider than the ear-to-torso distance (≈ 897 cm): the stored radius is kept, the
    // geometry uses a smaller one, and nothing turns into NaN.
    Snowman pan(2);
    // 2000 cm is 20 m, far beyond the 8.97 m between ear and torso centre, so without the reduced
    // radius the ear would lie inside the torso.
    pan.SetListenerTorsoRadius(2000.0);
    EXPECT_EQ(pan.GetListenerTorsoRadius(), 2000.0);
    double const inf = std::numeric_limits<double>::infinity();
    // Non-finite positions go straight to the update, before any audio runs, so whatever they left
    // behind would show in the blocks below.
    pan.place(0, {std::nan(""), 0, 0});
    pan.place(1, {inf, 0, -inf});
    zsp::AudioBuffer<float> in(2, 256);
    std::fill_n(in.GetChannel(0), 256, 0.5f);
    std::fill_n(in.GetChannel(1), 256, -1.0f);
    zsp::AudioBuffer<float> out(2, 256);
    // Counting starts after the panners and buffers exist, so only moves and processing are
    // measured.
    zsp::testing::AllocationCounter const counter;
    for (int block = 0; block < 12; ++block)
    {
        // Source 0 circles the listener while sinking by 0.5 m per block; source 1 moves straight
        // down, within the torso's shadow cone.
        pan.SetSourcePosition(0, {std::sin(block * 0.9), std::cos(block * 0.9), -0.5 * block},
                              zsp::Immediateness::Ramped);
        pan.SetSourcePosition(1, {0, 0, -1.0 - block}, zsp::Immediateness::Ramped);
        pan.Process(out, in);
        for (unsigned int c = 0; c < 2; ++c)
            for (unsigned long i = 0; i < 256; ++i)
                ASSERT_TRUE(std::isfinite(out.GetChannel(c)[i])) << block;
    }
    EXPECT_EQ(counter.GetCount(), 0u);
}

} // namespace
