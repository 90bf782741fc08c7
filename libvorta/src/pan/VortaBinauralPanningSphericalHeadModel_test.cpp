/*
 * Compares the spherical-head panner with a bilinear transform and an ITD model set up apart from
 * it, then checks settings, odd positions and allocation. Most tests place a source and read
 * filter coefficients or delays from its voice; one measures the gains from rendered audio
 * instead. Since coefficients are computed only when a position is updated, tests that depend on
 * the sample rate set it before placing the source.
 */
#include "pan/VortaBinauralPanningSphericalHeadModel.h"
#include "pan/VortaHeadShadow.h"

#include "dsp/ZspAudioBuffer.h"
#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace
{

using Vorta::BinauralPanningSphericalHeadModel;
using Vorta::InterauralTimeDifference;
using Milliseconds = Vorta::Pan::Milliseconds;

// Opens the protected position update, which by default applies at once, so that the voice can be
// inspected without rendering any ramp.
class SphereHead : public BinauralPanningSphericalHeadModel
{
public:
    using BinauralPanningSphericalHeadModel::BinauralPanningSphericalHeadModel;
    void place(unsigned int i, zsp::Point3 const& p, zsp::Immediateness how = zsp::Immediateness::Immediate)
    {
        updateSourcePosition(i, p, how);
    }
};

// The section (b0, b1, 0, 1, a1, 0) the ear's filter runs (or fades to).
zsp::BiquadCoefficients const& section(BinauralPanningSphericalHeadModel::DelayAndFilter const& ear)
{
    return ear.filter.GetAudibleOrIncoming().GetSection();
}

// Independent of the panner: the bilinear transform of H(s) = (α s + 2ω₀)/(s + 2ω₀), ω₀ = c/a,
// with s = 2 fs (1 − z⁻¹)/(1 + z⁻¹), normalised so that the denominator starts with 1.
struct Expected
{
    double b0, b1, a1;
};
Expected bilinear(double alpha, double radius, double fs)
{
    // For a = 0.0875 m and 44.1 kHz, w2 is 7844.6 and k2 is 88200. With α = 2 this gives b0 =
    // 1.9183, b1 = −1.7550 and a1 = −0.8367. The gain at DC is (b0 + b1) / (1 + a1) = 1 and at
    // Nyquist (b0 − b1) / (1 − a1) = 2, which is α.
    double const w2 = 2.0 * 343.2 / radius;
    double const k2 = 2.0 * fs;
    double const d0 = k2 + w2;
    return {(alpha * k2 + w2) / d0, (w2 - alpha * k2) / d0, (w2 - k2) / d0};
}

TEST(BinauralPanningSphericalHeadModel, HeadShadowFiltersOnAndOppositeAnEarAxis)
{
    // K = c / (a fs) at 44.1 kHz with the default 8.75 cm head.
    EXPECT_NEAR(Vorta::HeadShadow::ShadowK(0.0875, 44100.0), 0.0889, 5e-5);
    // The treble gain is 1.05 + 0.95 cos(180° · θ / 150°), lowest at 150° and rising again behind
    // it. Opposite the ear θ is 180°, so the cosine is taken of 216°, that is 1.2π. At 90° it is
    // taken of 108°, which gives 0.756.
    double const opposite = 1.05 + 0.95 * std::cos(1.2 * std::numbers::pi);
    EXPECT_NEAR(opposite, 0.281, 5e-4);
    struct Case
    {
        zsp::Point3 p;
        double alphaLeft, alphaRight;
    };
    // On the left axis, on the right axis, straight ahead (90° from both: α = 1.05 + 0.95 cos(0.6π)),
    // and a source at the listener (counted on the right ear's axis).
    double const side = 1.05 + 0.95 * std::cos(0.6 * std::numbers::pi);
    for (Case const c : {Case{{-2, 0, 0}, 2.0, opposite}, Case{{3, 0, 0}, opposite, 2.0},
                         Case{{0, 1, 0}, side, side}, Case{{0, 0, 0}, opposite, 2.0}})
    {
        SphereHead pan(1);
        // The rate has to be set before the source is placed, since changing it alone leaves the
        // old coefficients in the filters.
        pan.SetSamplerate(44100.0);
        pan.place(0, c.p);
        auto const& v = pan.GetVoice(0);
        Expected const l = bilinear(c.alphaLeft, 0.0875, 44100.0);
        Expected const r = bilinear(c.alphaRight, 0.0875, 44100.0);
        EXPECT_NEAR(section(v.left).b0, l.b0, 1e-12) << c.p.x << " " << c.p.y;
        EXPECT_NEAR(section(v.left).b1, l.b1, 1e-12);
        EXPECT_NEAR(section(v.left).a1, l.a1, 1e-12);
        EXPECT_NEAR(section(v.right).b0, r.b0, 1e-12);
        EXPECT_NEAR(section(v.right).b1, r.b1, 1e-12);
        EXPECT_NEAR(section(v.right).a1, r.a1, 1e-12);
    }
}

TEST(BinauralPanningSphericalHeadModel, RenderedResponseHasTheModelsDcAndNyquistGains)
{
    // The filter passes DC at 1 and Nyquist at α; the delays come from the Larcher-Jot model.
    // A source on the left axis: the left ear gets the +6 dB treble, the right ear 0.281.
    SphereHead pan(1);
    pan.SetSamplerate(48000.0);
    pan.SetSourcePosition(0, {-2, 0, 0}, zsp::Immediateness::Immediate, true);
    unsigned long const n = 4096;
    auto measure = [&](bool nyquist) {
        // Both measurements use the same panner, so what the first left in delays and filters is
        // cleared before the second.
        pan.Clear();
        zsp::AudioBuffer<float> in(1, n);
        // Alternating +1 and −1 is a sinusoid at exactly half the sample rate, the highest
        // frequency there is; a constant is DC.
        for (unsigned long i = 0; i < n; ++i)
            in.GetChannel(0)[i] = nyquist ? (i % 2 == 0 ? 1.0f : -1.0f) : 1.0f;
        zsp::AudioBuffer<float> out(2, n);
        // 4096 samples go through in eight blocks of 512, so state has to carry over from block to
        // block for the last sample to be right.
        for (unsigned long at = 0; at < n; at += 512)
        {
            zsp::AudioBuffer<float> bi(1, 512);
            zsp::AudioBuffer<float> bo(2, 512);
            std::copy_n(in.GetChannel(0) + at, 512, bi.GetChannel(0));
            pan.Process(bo, bi);
            std::copy_n(bo.GetChannel(0), 512, out.GetChannel(0) + at);
            std::copy_n(bo.GetChannel(1), 512, out.GetChannel(1) + at);
        }
        // The sign of the last alternating sample depends on the delay, so only its size is
        // compared. That size is the filter's gain alone, because the allpass interpolation of the
        // delay has unit gain at Nyquist too. Linear interpolation halfway between two samples
        // would cancel the signal.
        return std::pair<double, double>{std::fabs(out.GetChannel(0)[n - 1]), std::fabs(out.GetChannel(1)[n - 1])};
    };
    auto const dc = measure(false);
    EXPECT_NEAR(dc.first, 1.0, 1e-3);
    EXPECT_NEAR(dc.second, 1.0, 1e-3);
    auto const ny = measure(true);
    EXPECT_NEAR(ny.first, 2.0, 2e-2);
    EXPECT_NEAR(ny.second, 1.05 + 0.95 * std::cos(1.2 * std::numbers::pi), 2e-2);
}

TEST(BinauralPanningSphericalHeadModel, DelaysFollowTheItdModelScaledByTheAdaptation)
{
    SphereHead pan(1);
    EXPECT_EQ(pan.GetItdType(), InterauralTimeDifference::Type::LarcherJot);
    zsp::Point3 const p{1.0, 1.0, 0.5};
    // A model of its own, with the same type and its default radius, supplies the unscaled delays.
    InterauralTimeDifference reference;
    reference.SetType(InterauralTimeDifference::Type::LarcherJot);
    double left = 0.0;
    double right = 0.0;
    reference.GetMonauralDelays(p, nullptr, left, right);
    // Makes sure that the ears differ clearly; with equal delays a swap of left and right would go
    // unnoticed.
    ASSERT_GT(std::fabs(left - right), 0.1);
    // 10 and 500 lie outside the range and are stored as 50 and 200, and the delays must follow
    // the stored value: 10 percent halves them.
    for (double const percent : {100.0, 150.0, 10.0, 500.0})
    {
        pan.SetItdAdaptation(percent);
        double const stored = std::clamp(percent, 50.0, 200.0);
        EXPECT_EQ(pan.GetItdAdaptation(), stored);
        pan.place(0, p);
        EXPECT_NEAR(pan.GetVoice(0).left.delayLine.GetDelay().count(), left * stored / 100.0, 1e-9);
        EXPECT_NEAR(pan.GetVoice(0).right.delayLine.GetDelay().count(), right * stored / 100.0, 1e-9);
    }
    pan.SetItdAdaptation(std::nan(""));
    // 200 is what the last pass of the loop, 500 percent, was clamped to.
    EXPECT_EQ(pan.GetItdAdaptation(), 200.0);
}

TEST(BinauralPanningSphericalHeadModel, HeadRadiusMovesEarsAndFiltersNotTheItd)
{
    SphereHead pan(1);
    pan.SetSamplerate(44100.0);
    // 0.5 cm is raised to 1 cm, which puts the left ear at x = −0.01 m.
    pan.SetListenerHeadRadius(0.5);
    EXPECT_EQ(pan.GetListenerHeadRadius(), 1.0);
    EXPECT_EQ(pan.GetLeftEarPosition(), (zsp::Point3{-0.01, 0, 0}));
    pan.SetListenerHeadRadius(std::nan(""));
    EXPECT_EQ(pan.GetListenerHeadRadius(), 1.0);

    zsp::Point3 const p{-1.0, 2.0, 0.0};
    pan.SetListenerHeadRadius(8.75);
    pan.place(0, p);
    double const delayBefore = pan.GetVoice(0).left.delayLine.GetDelay().count();
    pan.SetListenerHeadRadius(12.0);
    // Placing the source again applies the new radius at once, where the setter itself only ramps
    // towards it.
    pan.place(0, p);
    EXPECT_EQ(pan.GetRightEarPosition(), (zsp::Point3{0.12, 0, 0}));
    // The delay must be the same before and after the head grows from 8.75 to 12 cm, while the
    // ears and the filter below follow the new radius.
    EXPECT_DOUBLE_EQ(pan.GetVoice(0).left.delayLine.GetDelay().count(), delayBefore);
    double const angle = std::acos(1.0 / std::sqrt(5.0)); // left ear axis to (−1, 2, 0)
    // The angle is 63.43°, and scaled by 180 / 150 it is 76.12°, whose cosine is 0.2399. The
    // expected treble gain is therefore 1.05 + 0.95 · 0.2399 = 1.278.
    Expected const l = bilinear(1.05 + 0.95 * std::cos(angle / (5.0 * std::numbers::pi / 6.0) * std::numbers::pi),
                                0.12, 44100.0);
    EXPECT_NEAR(section(pan.GetVoice(0).left).b0, l.b0, 1e-12);
    EXPECT_NEAR(section(pan.GetVoice(0).left).a1, l.a1, 1e-12);
}

TEST(BinauralPanningSphericalHeadModel, SettingsReachEveryVoiceAndGettersReadTheFirst)
{
    SphereHead pan(3);
    // A negative time is stored as 0 and not refused; the valid time that follows replaces it.
    pan.SetFilterCrossFadeTime(Milliseconds(-4.0));
    EXPECT_EQ(pan.GetFilterCrossFadeTime().count(), 0.0);
    pan.SetFilterCrossFadeTime(Milliseconds(12.0));
    pan.SetInterpolationTime(Milliseconds(7.0));
    pan.SetInterpolationMode(zsp::Delay::InterpolationMode::Linear);
    pan.SetCrossFadeType(zsp::Crossfade::Type::Cosine);
    // The getters look at the first voice's left ear only, so each ear of each voice is read here
    // to show that the setters reached them all.
    for (unsigned int i = 0; i < 3; ++i)
        for (auto const* ear : {&pan.GetVoice(i).left, &pan.GetVoice(i).right})
        {
            EXPECT_EQ(ear->filter.GetCrossFadeTime().count(), 12.0);
            EXPECT_EQ(ear->filter.GetCrossFadeType(), zsp::Crossfade::Type::Cosine);
            EXPECT_EQ(ear->delayLine.GetInterpolationTime().count(), 7.0);
            EXPECT_EQ(ear->delayLine.GetInterpolationMode(), zsp::Delay::InterpolationMode::Linear);
        }
    EXPECT_EQ(pan.GetInterpolationTime().count(), 7.0);
    EXPECT_EQ(pan.GetCrossFadeType(), zsp::Crossfade::Type::Cosine);

    // No voice: the base's answers.
    BinauralPanningSphericalHeadModel empty(0);
    EXPECT_EQ(empty.GetFilterCrossFadeTime().count(), 0.0);
}

TEST(BinauralPanningSphericalHeadModel, OutputStaysFiniteForNonFinitePositionsAndMovesDoNotAllocate)
{
    SphereHead pan(2);
    // Source 0 starts from a finite position. The NaN that follows must leave that rendering in
    // place, and since the source is not moved again, the loop keeps hearing it.
    pan.SetSourcePosition(0, {0.3, 1.0, 0.0}, zsp::Immediateness::Immediate, true);
    double const inf = std::numeric_limits<double>::infinity();
    pan.place(0, {std::nan(""), 1.0, 0.0});
    pan.place(1, {inf, -inf, 0.0});
    zsp::AudioBuffer<float> in(2, 256);
    std::fill_n(in.GetChannel(0), 256, 0.5f);
    std::fill_n(in.GetChannel(1), 256, -0.25f);
    zsp::AudioBuffer<float> out(2, 256);
    // Counting starts once the panner and the buffers have been built, so only moves and
    // processing count.
    zsp::testing::AllocationCounter const counter;
    for (int block = 0; block < 8; ++block)
    {
        // Source 1 recovers from its infinite position by circling the listener, with a ramped
        // change before every block.
        pan.SetSourcePosition(1, {std::sin(block * 0.7), std::cos(block * 0.7), 0.1}, zsp::Immediateness::Ramped);
        pan.Process(out, in);
        for (unsigned int c = 0; c < 2; ++c)
            for (unsigned long i = 0; i < 256; ++i)
                ASSERT_TRUE(std::isfinite(out.GetChannel(c)[i]));
    }
    EXPECT_EQ(counter.GetCount(), 0u);
    // Muted single source: silence.
    SphereHead one(1);
    one.SetSourceMuted(0, true);
    zsp::AudioBuffer<float> in1(1, 64);
    std::fill_n(in1.GetChannel(0), 64, 1.0f);
    zsp::AudioBuffer<float> out1(2, 64);
    // The output is filled with 3 beforehand, so a 0 afterwards proves that the muted source's
    // block was overwritten and not just left alone.
    std::fill_n(out1.GetChannel(0), 64, 3.0f);
    one.Process(out1, in1);
    EXPECT_EQ(out1.GetChannel(0)[10], 0.0f);
}

} // namespace
