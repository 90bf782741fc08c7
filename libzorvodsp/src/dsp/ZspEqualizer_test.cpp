/*
 * Drives the single-channel and multichannel equalisers from outside and reads back their
 * sections, coefficients and fade state, and in two of the tests their output. A section is
 * designed first, then its coefficients go to a fading cascade that renders them; the tests look
 * at both ends of that path. Each test builds its own equaliser, so none depends on the order they
 * run in.
 */
#include "dsp/ZspEqualizer.h"

#include "dsp/ZspAudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using zsp::BiquadCookbook;
using zsp::Immediateness;
using zsp::MonoEqualizer;
using zsp::MultiEqualizer;
using Type = BiquadCookbook::Type;

namespace
{

// All channels carry the same signal. The 0.5 offset adds a DC part, so sample 0 is 0.5 rather
// than 0 and a lost offset would show up too.
zsp::AudioBuffer<float> Sines(unsigned int channels, unsigned long frames, double f, double fs)
{
    zsp::AudioBuffer<float> in(channels, frames);
    for (unsigned int c = 0; c < channels; ++c)
        for (unsigned long k = 0; k < frames; ++k)
            in.GetChannel(c)[k] = static_cast<float>(std::sin(2.0 * std::numbers::pi * f * k / fs) + 0.5);
    return in;
}

} // namespace

TEST(MultiEqualizer, FreshBankPassesEveryChannel)
{
    MultiEqualizer eq(2, 3);
    eq.Configure(48000, 256, true);
    ASSERT_EQ(eq.GetNumChannels(), 2u);
    EXPECT_EQ(eq.GetChannel(1).GetNumCascades(), 3u);
    EXPECT_EQ(eq.GetChannel(1).GetCascade().GetNumCascades(), 3u);
    zsp::AudioBuffer<float> const in = Sines(2, 256, 440, 48000);
    zsp::AudioBuffer<float> out(2, 256);
    // The same block is fed three times and the last output is compared bit for bit.
    for (int b = 0; b < 3; ++b)
        eq.Process(out, in);
    for (unsigned int c = 0; c < 2; ++c)
        for (unsigned long k = 0; k < 256; ++k)
            ASSERT_EQ(out.GetChannel(c)[k], in.GetChannel(c)[k]) << c << " " << k;
}

// A low-pass with 6 dB of gain set at once: DC is doubled from the next block on, on that channel
// only; a ramped change cross-fades after one block.
TEST(MultiEqualizer, SettersDesignAndHandOverTheSections)
{
    MultiEqualizer eq(2, 1);
    eq.Configure(48000, 480, true);
    eq.SetFilterType(0, 0, Type::LowPass, Immediateness::Immediate);
    eq.SetFreq(0, 0, 125, Immediateness::Immediate);
    eq.SetQ(0, 0, 0.7, Immediateness::Immediate);
    eq.SetdBGain(0, 0, 6, Immediateness::Immediate);
    BiquadCookbook const& section = eq.GetChannel(0).GetSection(0);
    EXPECT_EQ(section.type, Type::LowPass);
    EXPECT_EQ(section.frequency, 125.0);
    zsp::AudioBuffer<float> in(2, 480), out(2, 480);
    for (unsigned int c = 0; c < 2; ++c)
        for (unsigned long k = 0; k < 480; ++k)
            in.GetChannel(c)[k] = 1.0f;
    // 20 blocks of 480 samples are 200 ms at 48 kHz, or 25 periods of 125 Hz, so the start-up
    // transient has died away. 6 dB is a factor of 10^(6/20) = 10^0.3, about 1.995.
    for (int b = 0; b < 20; ++b)
        eq.Process(out, in);
    EXPECT_NEAR(out.GetChannel(0)[479], std::pow(10.0, 0.3), 1e-3);
    EXPECT_EQ(out.GetChannel(1)[479], 1.0f);

    eq.SetdBGain(0, 0, 0, Immediateness::Ramped);
    // A ramped change is just stored until the next block starts, so the state is still the one
    // left by the last change at once.
    EXPECT_EQ(eq.GetChannel(0).GetCascade().GetFadeState(), zsp::FadedCascade::FadeState::SecondActive);
    eq.Process(out, in);
    EXPECT_NEAR(out.GetChannel(0)[479], std::pow(10.0, 0.3), 1e-3) << "armed: the old design heard";
    // The first of these blocks starts the fade; the rest give the new design time to settle at
    // gain 1.
    for (int b = 0; b < 20; ++b)
        eq.Process(out, in);
    EXPECT_NEAR(out.GetChannel(0)[479], 1.0, 1e-3); // single-precision taps of a 125 Hz low-pass
}

TEST(MonoEqualizer, SectionCountAndSampleRate)
{
    MonoEqualizer eq(3);
    eq.SetSamplerate(44100);
    eq.GetSection(0).type = Type::PeakingEQ;
    eq.GetSection(0).gain = 6;
    eq.GetSection(0).updateBiquadCookbook();
    eq.updateFilterTaps(Immediateness::Immediate);
    zsp::BiquadCoefficients const first = eq.GetSection(0).coefficients;
    eq.SetNumCascades(1);
    EXPECT_EQ(eq.GetNumCascades(), 1u);
    EXPECT_EQ(eq.GetCascade().GetNumCascades(), 1u);
    EXPECT_EQ(eq.GetSection(0).coefficients, first);
    // The two sections that come back are Null ones with default coefficients.
    eq.SetNumCascades(3);
    EXPECT_EQ(eq.GetSection(2).type, Type::Null);
    EXPECT_EQ(eq.GetCoefficients().GetCascade(2), zsp::BiquadCoefficients());

    // A new rate redesigns every section at the same frequency.
    eq.SetSamplerate(96000);
    EXPECT_EQ(eq.GetSection(0).samplerate, 96000.0);
    EXPECT_EQ(eq.GetSection(2).samplerate, 96000.0);
    EXPECT_DOUBLE_EQ(eq.GetSection(0).twoPiOverSamplerate, 2.0 * std::numbers::pi / 96000.0);
    double const w0 = 2.0 * std::numbers::pi * 1000.0 / 96000.0;
    // a1 is expected as -2 cos(w0) itself, not divided by a0. The test never sets a frequency, so
    // 1000 Hz is the one the section started with; w0 is about 0.0654 here.
    EXPECT_NEAR(eq.GetSection(0).coefficients.a1, -2.0 * std::cos(w0), 1e-15);

    // Growing after a rate change: the new sections take the equaliser's rate.
    eq.SetNumCascades(4);
    EXPECT_EQ(eq.GetSection(3).samplerate, 96000.0);
}

// A new channel takes the number of sections from channel 0 but not their designs: section 1 of
// channel 0 is a high-pass, yet all four sections of channel 2 are Null.
TEST(MultiEqualizer, ChannelsAddedLaterGetChannelZerosSectionCount)
{
    MultiEqualizer eq(1, 4);
    eq.SetFilterType(0, 1, Type::HighPass, Immediateness::Immediate);
    eq.SetNumChannels(3);
    ASSERT_EQ(eq.GetNumChannels(), 3u);
    EXPECT_EQ(eq.GetChannel(2).GetNumCascades(), 4u);
    for (unsigned int s = 0; s < 4; ++s)
        EXPECT_EQ(eq.GetChannel(2).GetSection(s).type, Type::Null);
    EXPECT_EQ(eq.GetChannel(0).GetSection(1).type, Type::HighPass);
}
