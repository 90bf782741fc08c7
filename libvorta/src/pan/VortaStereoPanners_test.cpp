/*
 * Tests the four two-channel panners: which class the factories return, the gains for chosen
 * positions, and when those gains change. For the XY, MS and pan-law panners the gains are read
 * back directly. The spaced pair is tested through the delay and gain targets of its voices, and
 * by sending an impulse through it and looking for its place and height on each channel. Many
 * expected values are written as formulas, so a case shows which share or level difference it
 * stands for.
 */
#include "pan/VortaStereoPanners.h"

#include "pan/VortaNullPanning.h"
#include "pan/VortaPanTestSupport_test.h"
#include "pan/VortaStereoABPanning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using namespace PanTest;
using Vorta::Pan;
using Law = Vorta::PanningLaw::Type;

// About 0.7071: the sine of 45 degrees in the cardioid formulas, and also the centre gain of the
// constant-power laws.
double const h = std::sqrt(0.5);

TEST(StereoPanners, FactoryServesTwoOutputsOnly)
{
    struct Case
    {
        Pan::Type type;
        bool planar;
        // A type can't be stored in the table, so each case carries its own dynamic_cast; lambdas
        // without captures convert to this plain function pointer.
        bool (*isClass)(Pan const*);
    };
    std::vector<Case> const cases = {
        {Pan::Type::StereoXY, false, [](Pan const* p) { return dynamic_cast<Vorta::StereoXYPanning const*>(p) != nullptr; }},
        {Pan::Type::StereoMS, false, [](Pan const* p) { return dynamic_cast<Vorta::StereoMSPanning const*>(p) != nullptr; }},
        {Pan::Type::StereoAB, false, [](Pan const* p) { return dynamic_cast<Vorta::StereoABPanning const*>(p) != nullptr; }},
        {Pan::Type::StereoPan, true, [](Pan const* p) { return dynamic_cast<Vorta::StereoPanLaw const*>(p) != nullptr; }},
    };
    for (Case const& c : cases)
        for (unsigned n = 0; n <= 4; ++n)
        {
            // Output counts 0, 1, 3 and 4 must still give a panner, just not of the requested
            // class, and it must report the count it was asked for.
            std::unique_ptr<Pan> const pan(Pan::Create(3, n, c.type, Pan::SubType::Direct));
            EXPECT_EQ(c.isClass(pan.get()), n == 2) << Pan::GetTypeName(c.type).c_str() << " " << n;
            EXPECT_EQ(pan->GetNumOutputs(), n);
            if (n == 2)
            {
                EXPECT_EQ(pan->Is2DPanner(), c.planar);
            }
        }
    // The classes' own factories, called without going through Pan::Create, must make the same
    // choice.
    for (auto create : {&Vorta::StereoXYPanning::Create, &Vorta::StereoMSPanning::Create,
                        &Vorta::StereoPanLaw::Create, &Vorta::StereoABPanning::Create})
    {
        std::unique_ptr<Pan> const three(create(1, 3)), two(create(1, 2));
        EXPECT_NE(dynamic_cast<Vorta::NullPanning*>(three.get()), nullptr);
        EXPECT_EQ(dynamic_cast<Vorta::NullPanning*>(two.get()), nullptr);
    }
}

// Builds a new panner for each position, so no gains carry over from one check to the next.
template <class Panner>
std::vector<double> gainsAt(zsp::Point3 const& p)
{
    Panner panner(1, 2);
    panner.SetSourcePosition(0, p, zsp::Immediateness::Immediate, true);
    return row(panner, 0);
}

TEST(StereoPanners, CoincidentPairs)
{
    // Written out again because the panner's constant is local to its own source file; changing
    // the level there means changing it here.
    double const xy = 0.41421;
    // XY: cardioids at ±45 degrees, directivity fading inside distance 1.
    expectGains(gainsAt<Vorta::StereoXYPanning>({0, 1, 0}), {xy * (1 + h), xy * (1 + h)}, 1e-12, "xy front");
    // Distance 5 is clamped to 1, so the gains equal those at distance 1.
    expectGains(gainsAt<Vorta::StereoXYPanning>({0, 5, 0}), {xy * (1 + h), xy * (1 + h)}, 1e-12, "xy far front");
    expectGains(gainsAt<Vorta::StereoXYPanning>({-1, 0, 0}), {xy * (1 + h), xy * (1 - h)}, 1e-12, "xy left");
    expectGains(gainsAt<Vorta::StereoXYPanning>({0, 0, 0}), {xy, xy}, 1e-12, "xy centre");
    expectGains(gainsAt<Vorta::StereoXYPanning>({0, 0.5, 0}), {xy * (1 + 0.5 * h), xy * (1 + 0.5 * h)}, 1e-12,
                "xy half way");
    // Heights: only the horizontal distance counts.
    expectGains(gainsAt<Vorta::StereoXYPanning>({0, 0.5, 3}), {xy * (1 + 0.5 * h), xy * (1 + 0.5 * h)}, 1e-12,
                "xy raised");
    // The looser tolerance is needed because 0.41421 is rounded: 0.41421 × 1.70711 misses √0.5 by
    // about 6e-6.
    EXPECT_NEAR(gainsAt<Vorta::StereoXYPanning>({0, 1, 0})[0], h, 1e-5);

    // MS: mid cardioid forward, side figure-of-eight positive on the left.
    expectGains(gainsAt<Vorta::StereoMSPanning>({0, 2, 0}), {1, 0}, 1e-12, "ms front");
    // The source is level with the listener, so the forward term is 0 and mid is 0.5; side is −0.5
    // × cos(π) = 0.5.
    expectGains(gainsAt<Vorta::StereoMSPanning>({-1, 0, 0}), {0.5, 0.5}, 1e-12, "ms left");
    expectGains(gainsAt<Vorta::StereoMSPanning>({1, 0, 0}), {0.5, -0.5}, 1e-12, "ms right");
    expectGains(gainsAt<Vorta::StereoMSPanning>({0, -1, 0}), {0, 0}, 1e-12, "ms back");

    Vorta::StereoMSPanning ms(1, 2);
    EXPECT_EQ(std::string(ms.GetOutletDescription(0, {}).c_str()), "mid");
    EXPECT_EQ(std::string(ms.GetOutletDescription(1, {}).c_str()), "side");
    EXPECT_EQ(std::string(ms.GetOutletDescription(2, {}).c_str()), "dumpout");
}

TEST(StereoPanners, PanLaws)
{
    double const pi = std::numbers::pi;
    // The left gain as a function of the level difference in dB. The cases pass the difference
    // worked out by hand, so the azimuth mapping is tested too.
    auto const pmapLeft = [](double dB) { return std::sqrt(1 / (std::pow(10.0, dB / 10) + 1)); };
    struct Case
    {
        Law law;
        double azimuth;
        double left, right;
    };
    // At 15 degrees the right-hand share is 45 / 60 = 0.75, which gives the sines of π/8 and 3π/8.
    // The "pmap" cases cover both slopes: −25 degrees is 0.85 × −25 + 8.5 = −12.75 dB. The law
    // with value 9 doesn't exist and must give 0.5 on both sides.
    std::vector<Case> const cases = {
        {Law::SinCos3dB, 0, h, h},
        {Law::SinCos3dB, -30, 1, 0},
        {Law::SinCos3dB, 30, 0, 1},
        {Law::SinCos3dB, -180, h, h},
        {Law::SinCos3dB, 90, std::sin(0.2 * pi / 2), std::sin(0.8 * pi / 2)}, // f = 0.8
        {Law::SinCos3dB, -105, std::sin(0.75 * pi / 2), std::sin(0.25 * pi / 2)}, // f = 0.25
        {Law::Sqrt6dB, 0, 0.5, 0.5},
        {Law::SinCos6dB, 15, std::pow(std::sin(pi / 8), 2), std::pow(std::sin(3 * pi / 8), 2)},
        {Law::SinCos4_5dB, 15, std::pow(std::sin(pi / 8), 1.5), std::pow(std::sin(3 * pi / 8), 1.5)},
        {Law::Sqrt4_5dB, 15, std::pow(0.25, 0.75), std::pow(0.75, 0.75)},
        {Law::Sqrt3dB, 15, 0.5, std::sqrt(0.75)},
        {Law::PMap, 0, h, h},
        {Law::PMap, 10, pmapLeft(4.25), std::sqrt(1 - pmapLeft(4.25) * pmapLeft(4.25))},
        {Law::PMap, 20, pmapLeft(8.5), std::sqrt(1 - pmapLeft(8.5) * pmapLeft(8.5))},
        {Law::PMap, 30, pmapLeft(17), std::sqrt(1 - pmapLeft(17) * pmapLeft(17))},
        {Law::PMap, -25, pmapLeft(-12.75), std::sqrt(1 - pmapLeft(-12.75) * pmapLeft(-12.75))},
        {Law::PMap, 90, h, h}, // no level difference outside ±30: as at the centre
        {static_cast<Law>(9), 12, 0.5, 0.5},
    };
    for (Case const& c : cases)
    {
        Vorta::StereoPanLaw panner(1, 2);
        // Set before the position, so the immediate update that follows already uses the law under
        // test.
        panner.SetStereoPanLawType(c.law);
        EXPECT_EQ(panner.GetPanningLaw(), c.law);
        panner.SetSourcePosition(0, aed(c.azimuth, 0, 2), zsp::Immediateness::Immediate, true);
        expectGains(row(panner, 0), {c.left, c.right}, 1e-9,
                    "law " + std::to_string(static_cast<int>(c.law)) + " at " + std::to_string(c.azimuth));
    }
}

TEST(StereoPanners, GainsFollowSourcesNotTheLayoutOrTheSameLaw)
{
    Vorta::StereoPanLaw panner(1, 2);
    EXPECT_EQ(panner.GetPanningLaw(), Law::SinCos3dB);
    expectGains(row(panner, 0), {0, 0}, 0.0, "after construction");
    // The gains stay at 0 because only a moved source or listener makes them appear, and a layout
    // of ±45 degrees must not shift the result at −30 below.
    panner.SetLoudspeakerPositions(ring({-45, 45}), zsp::Immediateness::Immediate);
    expectGains(row(panner, 0), {0, 0}, 0.0, "after a layout");
    panner.SetSourcePosition(0, aed(-30), zsp::Immediateness::Immediate);
    expectGains(row(panner, 0), {1, 0}, 1e-12, "moved");

    // Muting alone leaves the computed gains as they are; they fall to 0 only when the source is
    // panned again. So a row still at {1, 0} proves that nothing was recomputed.
    panner.SetSourceMuted(0, true); // shows whether a re-pan happens
    panner.SetStereoPanLawType(Law::SinCos3dB);
    expectGains(row(panner, 0), {1, 0}, 1e-12, "same law: no re-pan");
    panner.SetStereoPanLawType(Law::Sqrt6dB);
    expectGains(row(panner, 0), {0, 0}, 0.0, "new law: re-pan");
    // The new target is already 0, but no audio has been processed, so the ramp hasn't left its
    // old value.
    EXPECT_NEAR(panner.GetCurrentGain(0, 0), 1.0, 1e-12); // ramped
}

// ---- spaced pair ----

std::vector<float> impulseThrough(Vorta::StereoABPanning& ab, unsigned frames, unsigned source = 0)
{
    // Sends a single 1 into the chosen source and returns the left channel's frames followed by
    // the right's, so right sample k is found at frames + k.
    zsp::AudioBuffer<float> in(ab.GetNumInputs(), frames), out(2, frames);
    in.GetChannel(source)[0] = 1.0f;
    ab.Process(out, in);
    std::vector<float> both(out.GetChannel(0), out.GetChannel(0) + frames);
    both.insert(both.end(), out.GetChannel(1), out.GetChannel(1) + frames);
    return both;
}

TEST(StereoABPanning, DelaysAndGainsOfASource)
{
    Vorta::StereoABPanning ab(2);
    double const g = 0.44936;
    struct Case
    {
        zsp::Point3 source;
        double leftMs, rightMs, left, right;
    };
    // The shift is 0.25 ms × distance × sine: the source at 0.5 on the right gives 1 ± 0.125 ms,
    // and the one at −3 is clamped to distance 1, so it gets 0.75 and 1.25 ms.
    std::vector<Case> const cases = {
        {{1, 0, 0}, 1.25, 0.75, g * (1 - h), g * (1 + h)},
        {{-3, 0, 0}, 0.75, 1.25, g * (1 + h), g * (1 - h)},
        {{0, 0, 0}, 1, 1, g, g},
        {{0, 1, 0}, 1, 1, g * (1 + h), g * (1 + h)},
        {{0.5, 0, 0}, 1.125, 0.875, g * (1 - 0.5 * h), g * (1 + 0.5 * h)},
    };
    for (Case const& c : cases)
    {
        // Source 1 of 2 is moved, which leaves source 0 free to show the state before any position
        // is given. Each case replaces the position of the one before.
        ab.SetSourcePosition(1, c.source, zsp::Immediateness::Immediate);
        Vorta::StereoABPanning::Voice const& v = ab.GetVoice(1);
        EXPECT_NEAR(v.leftDelay.GetDelay().count(), c.leftMs, 1e-9);
        EXPECT_NEAR(v.rightDelay.GetDelay().count(), c.rightMs, 1e-9);
        EXPECT_NEAR(v.leftGain.GetTargetValue(), c.left, 1e-12);
        EXPECT_NEAR(v.rightGain.GetTargetValue(), c.right, 1e-12);
    }
    // Source 0 was never positioned: silent targets.
    EXPECT_EQ(ab.GetVoice(0).leftGain.GetTargetValue(), 0.0);
}

TEST(StereoABPanning, RendersTheTimeAndLevelDifference)
{
    // At 48 kHz the delays of a source on the right are whole samples: 60 left, 36 right.
    for (unsigned sources : {1u, 2u})
    {
        // One source takes the path that writes straight into the outputs, two take the one that
        // clears and mixes; both must give the same samples.
        Vorta::StereoABPanning ab(sources);
        ab.Configure(48000, 128, true);
        ab.SetSourcePosition(0, {1, 0, 0}, zsp::Immediateness::Immediate);
        std::vector<float> const out = impulseThrough(ab, 128);
        double const g = 0.44936;
        for (unsigned k = 0; k < 128; ++k)
        {
            // With whole-sample delays the impulse stays a single sample, so every other frame has
            // to be 0.
            EXPECT_NEAR(out[k], k == 60 ? g * (1 - h) : 0.0, 1e-6) << sources << " left " << k;
            EXPECT_NEAR(out[128 + k], k == 36 ? g * (1 + h) : 0.0, 1e-6) << sources << " right " << k;
        }
    }
}

TEST(StereoABPanning, MutedSourcesAndAddingMode)
{
    Vorta::StereoABPanning one(1);
    one.Configure(48000, 64, true);
    one.SetSourcePosition(0, {0, 0, 0}, zsp::Immediateness::Immediate);
    // A single muted source takes the early exit in Process, which clears the outputs; that is why
    // exact zeros are expected.
    one.SetSourceMuted(0, true);
    for (float v : impulseThrough(one, 64))
        EXPECT_EQ(v, 0.0f);

    // Two sources, one muted: only the other is heard; adding keeps what was there.
    Vorta::StereoABPanning two(2);
    two.Configure(48000, 64, true);
    two.SetSourcePosition(0, {0, 0, 0}, zsp::Immediateness::Immediate);
    two.SetSourcePosition(1, {0, 0, 0}, zsp::Immediateness::Immediate);
    two.SetSourceMuted(0, true);
    // The muted source gets the louder impulse. If it were heard it would land on the same frame
    // as the other and add another 0.44936.
    zsp::AudioBuffer<float> in(2, 64), out(2, 64);
    in.GetChannel(0)[0] = 1.0f;
    in.GetChannel(1)[0] = 0.5f;
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned k = 0; k < 64; ++k)
            out.GetChannel(c)[k] = 0.25f;
    two.ProcessAdding(out, in);
    // The delay of 1 ms puts the impulse at frame 48, where the sum is 0.25 + 0.5 × 0.44936 ≈
    // 0.475; the other frames keep their 0.25.
    for (unsigned c = 0; c < 2; ++c)
        for (unsigned k = 0; k < 64; ++k)
            EXPECT_NEAR(out.GetChannel(c)[k], 0.25 + (k == 48 ? 0.5 * 0.44936 : 0.0), 1e-6) << c << " " << k;
}

TEST(StereoABPanning, InterpolationSettings)
{
    Vorta::StereoABPanning ab(3);
    EXPECT_EQ(ab.GetInterpolationTime().count(), 30.0);
    EXPECT_EQ(ab.GetInterpolationMode(), zsp::Delay::InterpolationMode::Allpass);
    ab.SetInterpolationTime(Pan::Milliseconds(12.5));
    ab.SetInterpolationMode(zsp::Delay::InterpolationMode::Linear);
    // The getters look at the left line of the first voice only, so the settings of the other
    // voices and of the right side are read here one by one.
    for (unsigned s = 0; s < 3; ++s)
    {
        auto const& v = ab.GetVoice(s);
        EXPECT_EQ(v.rightDelay.GetInterpolationTime().count(), 12.5);
        EXPECT_EQ(v.leftGain.GetTimeConstant().count(), 12.5);
        EXPECT_EQ(v.rightGain.GetTimeConstant().count(), 12.5);
        EXPECT_EQ(v.rightDelay.GetInterpolationMode(), zsp::Delay::InterpolationMode::Linear);
    }
    EXPECT_EQ(ab.GetInterpolationTime().count(), 12.5);
    EXPECT_EQ(ab.GetInterpolationMode(), zsp::Delay::InterpolationMode::Linear);

    // Without a source there is no voice to read: the values voices start with.
    Vorta::StereoABPanning none(0);
    // Has nothing to store the value in, so the getter still returns 30.
    none.SetInterpolationTime(Pan::Milliseconds(5));
    EXPECT_EQ(none.GetInterpolationTime().count(), 30.0);
    // With no inputs Process clears the outputs and the mixing loop runs zero times; the call just
    // has to finish without touching a voice.
    zsp::AudioBuffer<float> in(0, 16), out(2, 16);
    none.Process(out, in);
}

} // namespace
