#include "pan/VortaHrtfFiltering.h"

#include "math/ZspScopedNoDenormals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using Vorta::HrtfFiltering;
using Mode = Vorta::BinauralPanning::ProcessingMode;

// An ear's stage is at rest, so that auto-mute may skip it, once silence in gives exact silence out
// with its state kept: its delay line has read only zeros over its whole length (5 ms here, and
// the interpolation's neighbours), its allpass reading is 0 and it glides nowhere, and its filter
// is at rest (a cascade's memory zeros, put to rest below 1e-30; a FIR's history zeros). Skipped
// samples count as silence heard.
TEST(HrtfFiltering, SilenceBringsTheStageToRest)
{
    zsp::ScopedNoDenormals const flushToZero;
    for (Mode mode : {Mode::BiquadFiltering, Mode::FirFiltering})
    {
        SCOPED_TRACE(mode == Mode::FirFiltering ? "FIR" : "biquads");
        HrtfFiltering stage(mode);
        stage.Configure(48000, 64, true);
        stage.SetDelayEnabled(true);
        stage.GetDelayLine().SetDelay(HrtfFiltering::Milliseconds(1.27), zsp::Immediateness::Immediate);
        if (mode == Mode::FirFiltering)
        {
            zsp::Vector<double> taps(512);
            for (unsigned long k = 0; k < taps.Size(); ++k)
                taps[k] = 0.3 * std::pow(-0.99, double(k));
            stage.GetFirStage().SetCoefficients(taps, zsp::Immediateness::Immediate);
        }
        else
            stage.GetBiquadStage().SetCoefficients(
                zsp::Vector<double>{0.3, 0.1, -0.1, 1, -2 * 0.985 * std::cos(0.9), 0.985 * 0.985, 1, 0, 0, 1, 0, 0,
                                    1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0},
                zsp::Immediateness::Immediate);
        std::vector<float> in(64), out(64);
        for (unsigned long k = 0; k < 64; ++k)
            in[k] = float(std::sin(0.2 * double(k)));
        stage.Process(out.data(), in.data(), 64);
        EXPECT_FALSE(stage.IsAtRest());
        std::vector<float> const silence(64, 0.0f);
        // The line's 5 ms (240 samples) and the FIR's 512 taps, or the cascade's ring, must pass.
        int blocks = 0;
        for (; blocks < 750 && !stage.IsAtRest(); ++blocks)
            stage.Process(out.data(), silence.data(), 64);
        EXPECT_GE(blocks, mode == Mode::FirFiltering ? 12 : 4);
        EXPECT_LT(blocks, 750);
        stage.Process(out.data(), silence.data(), 64);
        for (float v : out)
            EXPECT_EQ(v, 0.0f);
        // A glide of the delay is no rest; nor is a new sound, until it has passed in its turn
        // (skipped samples count as silence heard, not as memory emptied: the allpass reading
        // still holds the sound's last sample).
        stage.GetDelayLine().SetDelay(HrtfFiltering::Milliseconds(0.5), zsp::Immediateness::Ramped);
        EXPECT_FALSE(stage.IsAtRest());
        for (int k = 0; k < 10; ++k)
            stage.Process(out.data(), silence.data(), 64);
        EXPECT_TRUE(stage.IsAtRest());
        stage.Process(out.data(), in.data(), 64);
        EXPECT_FALSE(stage.IsAtRest());
        stage.SkipSamples(48000);
        EXPECT_FALSE(stage.IsAtRest());
    }
}

} // namespace
