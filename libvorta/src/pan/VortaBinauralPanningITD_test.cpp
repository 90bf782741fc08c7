/*
 * Checks the panner at two levels: the delays and gains a position leaves in a voice, and the
 * samples that come out. Sources are placed with Immediate by default, so the first block already
 * plays the final values rather than a glide towards them. The remaining tests cover silence
 * before placement and under mute, and which settings take effect.
 */
#include "pan/VortaBinauralPanningITD.h"

#include "dsp/ZspAudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using Vorta::BinauralPanningITD;

class ItdPan : public BinauralPanningITD
{
public:
    using BinauralPanningITD::BinauralPanningITD;
    // Bypasses the public position handling and calls the protected update directly.
    void place(unsigned int i, zsp::Point3 const& p, zsp::Immediateness how = zsp::Immediateness::Immediate)
    {
        updateSourcePosition(i, p, how);
    }
};

// Feeds the same signal to each of the sources, so a difference between them can come from their
// voices alone.
std::vector<std::vector<float>> renderItd(BinauralPanningITD& pan, std::vector<float> const& in, unsigned int sources,
                                       bool adding = false)
{
    zsp::AudioBuffer<float> inputs(sources, in.size());
    for (unsigned int c = 0; c < sources; ++c)
        std::copy(in.begin(), in.end(), inputs.GetChannel(c));
    zsp::AudioBuffer<float> outputs(2, in.size());
    if (adding)
        pan.ProcessAdding(outputs, inputs);
    else
        pan.Process(outputs, inputs);
    return {std::vector<float>(outputs.GetChannel(0), outputs.GetChannel(0) + in.size()),
            std::vector<float>(outputs.GetChannel(1), outputs.GetChannel(1) + in.size())};
}

TEST(BinauralPanningITD, DelaysAndGainsOfTheLateralOffset)
{
    // k = −0.35 · x / max(d, 1): delays 1 − k and 1 + k ms, gains √½ + k and √½ − k.
    double const h = std::sqrt(0.5);
    struct Case
    {
        zsp::Point3 p;
        double k;
    };
    // Front, back, above and the origin have x = 0 and so no offset. Inside 1 m x counts as it is:
    // (0.3, 0.4, 0) lies at 0.5 m and gives −0.105, not the −0.21 of the same direction at 1 m. On
    // the left the sign turns: x = −0.5 gives 0.175, so the left ear gets 0.825 ms.
    for (Case const c : {Case{{2, 0, 0}, -0.35}, Case{{-0.5, 0, 0}, 0.175}, Case{{0, 3, 0}, 0.0},
                         Case{{0, -1, 0}, 0.0}, Case{{0, 0, 2}, 0.0}, Case{{0, 0, 0}, 0.0},
                         Case{{0.6, 0.8, 0}, -0.35 * 0.6}, Case{{0.3, 0.4, 0}, -0.35 * 0.3}})
    {
        ItdPan pan(1);
        pan.place(0, c.p);
        BinauralPanningITD::Voice const& v = pan.GetVoice(0);
        EXPECT_NEAR(v.leftDelay.GetDelay().count(), 1.0 - c.k, 1e-12) << c.p.x << " " << c.p.y;
        EXPECT_NEAR(v.rightDelay.GetDelay().count(), 1.0 + c.k, 1e-12);
        EXPECT_NEAR(v.leftGain.GetTargetValue(), h + c.k, 1e-12);
        EXPECT_NEAR(v.rightGain.GetTargetValue(), h - c.k, 1e-12);
    }
}

TEST(BinauralPanningITD, RendersDelayedAndWeightedImpulses)
{
    // 48 kHz, a source at 1 m with x = 5/7: k = −0.25, so the left ear is 1.25 ms (60 samples)
    // late with the gain √½ − 0.25 and the right ear 0.75 ms (36 samples) with √½ + 0.25.
    ItdPan pan(1);
    pan.SetSamplerate(48000.0);
    pan.SetMaxBlockSize(128);
    // Read linearly at a whole number of samples, the impulse comes back as a single sample, as
    // the loop below expects.
    pan.SetInterpolationMode(zsp::Delay::InterpolationMode::Linear);
    // The y value puts the source at exactly 1 m, since 25/49 + 24/49 = 1.
    pan.place(0, zsp::Point3(5.0 / 7.0, std::sqrt(24.0) / 7.0, 0.0));
    std::vector<float> impulse(128, 0.0f);
    impulse[0] = 1.0f;
    auto const out = renderItd(pan, impulse, 1);
    double const h = std::sqrt(0.5);
    for (unsigned int i = 0; i < 128; ++i)
    {
        EXPECT_NEAR(out[0][i], i == 60 ? h - 0.25 : 0.0, 1e-6) << i;
        EXPECT_NEAR(out[1][i], i == 36 ? h + 0.25 : 0.0, 1e-6) << i;
    }
}

TEST(BinauralPanningITD, SilentUntilPlacedMutedSourcesSkipped)
{
    ItdPan pan(2);
    std::vector<float> ones(64, 1.0f);
    // No source has been placed yet, so the gains are still at their initial 0 despite the
    // constant input.
    auto out = renderItd(pan, ones, 2);
    for (float s : out[0])
        EXPECT_EQ(s, 0.0f);
    // Placed first, with a gain of √½ in each ear, so that the silence below can only come from
    // the mute.
    pan.place(0, zsp::Point3(0, 1, 0));
    pan.place(1, zsp::Point3(0, 1, 0));
    pan.SetSourceMuted(0, true);
    pan.SetSourceMuted(1, true);
    out = renderItd(pan, ones, 2);
    for (float s : out[1])
        EXPECT_EQ(s, 0.0f);

    // The same with a single source, placed fully to the right.
    ItdPan one(1);
    one.place(0, zsp::Point3(1, 0, 0));
    one.SetSourceMuted(0, true);
    out = renderItd(one, ones, 1);
    for (float s : out[0])
        EXPECT_EQ(s, 0.0f);
}

TEST(BinauralPanningITD, SettingsItHasAndTheOnesItIgnores)
{
    ItdPan pan(2);
    EXPECT_EQ(pan.GetInterpolationTime().count(), 30.0);
    EXPECT_EQ(pan.GetInterpolationMode(), zsp::Delay::InterpolationMode::Allpass);
    pan.SetInterpolationTime(BinauralPanningITD::Milliseconds(12.0));
    // The second voice and its right side are read on purpose: the getters look at the first
    // voice's left delay and would miss a setter that stops there.
    EXPECT_EQ(pan.GetVoice(1).rightGain.GetTimeConstant().count(), 12.0);
    EXPECT_EQ(pan.GetVoice(1).rightDelay.GetInterpolationTime().count(), 12.0);
    pan.SetFilterCrossFadeTime(BinauralPanningITD::Milliseconds(40.0));
    // This panner has no filters to fade, so the time reads 0 whatever was set.
    EXPECT_EQ(pan.GetFilterCrossFadeTime().count(), 0.0);
    pan.SetItdAdaptation(150.0);
    // The requested 150 comes back limited to 100.
    EXPECT_EQ(pan.GetItdAdaptation(), 100.0);
    // The ITD model and head radius change nothing.
    pan.SetListenerHeadRadius(20.0);
    pan.SetItdType(Vorta::InterauralTimeDifference::Type::Woodworth);
    pan.place(0, zsp::Point3(2, 0, 0));
    // Still 1 + 0.35 ms, as with the default head.
    EXPECT_NEAR(pan.GetVoice(0).leftDelay.GetDelay().count(), 1.35, 1e-12);

    // Without voices the getters must not reach for the first one; they fall back to Pan, whose
    // time is 0 and not the 30 ms of this class.
    ItdPan none(0);
    EXPECT_EQ(none.GetInterpolationTime().count(), 0.0);
    EXPECT_EQ(none.GetInterpolationMode(), zsp::Delay::InterpolationMode::Allpass);
}

} // namespace
