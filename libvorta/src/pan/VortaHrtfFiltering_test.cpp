#include "pan/VortaHrtfFiltering.h"

#include "math/ZspScopedNoDenormals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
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

namespace
{

std::unique_ptr<HrtfFiltering> Stage(Mode mode, double delayMs, zsp::Vector<double> const& filter)
{
    auto stage = std::make_unique<HrtfFiltering>(mode);
    stage->Configure(48000, 64, true);
    stage->SetDelayEnabled(true);
    stage->GetDelayLine().SetDelay(HrtfFiltering::Milliseconds(delayMs), zsp::Immediateness::Immediate);
    if (mode == Mode::FirFiltering)
    {
        stage->GetFirStage().SetNumCoefficients(filter.Size());
        stage->GetFirStage().SetCoefficients(filter, zsp::Immediateness::Immediate);
    }
    else
        stage->GetBiquadStage().SetCoefficients(filter, zsp::Immediateness::Immediate);
    return stage;
}

} // namespace

// A stage of another kind replacing one (a set of cells by a FIR set with a longer delay): the
// replaced stage goes on exactly as it would have (its own delay, filter and memory) while the new
// one's path runs unheard until its delay line and its FIR's history hold the signal (the delay,
// 4 samples, the FIR's taps); then the output fades over the cross-fade time, linearly (1 − k/L,
// k/L) for the linear curve, as squared cosines for the cosine curve, from the stage replaced to a
// stage that always rendered the new set; at 0 ms it switches there.
TEST(HrtfFiltering, AStageOfAnotherKindTakesOverAfterItsWarmUp)
{
    zsp::Vector<double> cells(36);
    for (unsigned long k = 0; k < 36; ++k)
        cells[k] = k % 6 == 0 || k % 6 == 3 ? 1.0 : 0.0;
    cells[0] = 0.6;
    cells[4] = -2 * 0.9 * std::cos(0.4);
    cells[5] = 0.81;
    zsp::Vector<double> taps(64);
    for (unsigned long k = 0; k < 64; ++k)
        taps[k] = 0.25 * std::pow(-0.9, double(k));
    struct Case
    {
        double fade; // ms
        zsp::Crossfade::Type curve;
    };
    for (Case c : {Case{5.0, zsp::Crossfade::Type::Linear}, Case{2.0, zsp::Crossfade::Type::Cosine},
                   Case{0.0, zsp::Crossfade::Type::Linear}})
    {
        SCOPED_TRACE(std::to_string(c.fade) + " ms, " + zsp::Crossfade::GetTypeName(c.curve).GetStdString());
        auto before = Stage(Mode::BiquadFiltering, 1.1, cells); // renders the set in use throughout
        auto after = Stage(Mode::FirFiltering, 6.06, taps);     // renders the new set throughout
        auto slot = Stage(Mode::BiquadFiltering, 1.1, cells);    // replaced at 0.1 s
        std::vector<float> in(64), a(64), b(64), out(64), heard;
        std::vector<float> expectedBefore, expectedAfter;
        unsigned seed = 1;
        auto fill = [&] {
            for (float& v : in)
            {
                seed = seed * 1664525u + 1013904223u;
                v = float(int(seed >> 8) - (1 << 23)) / float(1 << 23);
            }
        };
        for (int block = 0; block < 75; ++block)
        {
            fill();
            before->Process(a.data(), in.data(), 64);
            after->Process(b.data(), in.data(), 64);
            slot->Process(out.data(), in.data(), 64);
        }
        auto fresh = std::make_unique<HrtfFiltering>(Mode::FirFiltering);
        fresh->Configure(48000, 64, true);
        fresh->GetFirStage().SetNumCoefficients(64);
        fresh->SilenceFilters();
        fresh->SetDelayEnabled(true);
        fresh->SetCrossFadeTime(HrtfFiltering::Milliseconds(c.fade));
        fresh->SetCrossFadeType(c.curve);
        HrtfFiltering::Replace(slot, fresh);
        EXPECT_EQ(fresh, nullptr); // nothing before the stage replaced
        EXPECT_TRUE(slot->IsHandingOver());
        // The position update of the new stage.
        slot->GetDelayLine().SetDelay(HrtfFiltering::Milliseconds(6.06), zsp::Immediateness::Ramped);
        slot->GetFirStage().SetCoefficients(taps, zsp::Immediateness::Ramped);
        for (int block = 0; block < 20; ++block)
        {
            fill();
            before->Process(a.data(), in.data(), 64);
            after->Process(b.data(), in.data(), 64);
            slot->Process(out.data(), in.data(), 64);
            heard.insert(heard.end(), out.begin(), out.end());
            expectedBefore.insert(expectedBefore.end(), a.begin(), a.end());
            expectedAfter.insert(expectedAfter.end(), b.begin(), b.end());
        }
        EXPECT_FALSE(slot->IsHandingOver());
        // 6.06 ms: 290.88 samples, 291 + 4 of delay, 64 taps: the warm-up ends with the block that
        // holds sample 359, the fade starts at 384.
        std::size_t const start = 384;
        auto const length = static_cast<std::size_t>(std::ceil(c.fade * 48.0));
        for (std::size_t t = 0; t < start; ++t)
            ASSERT_EQ(heard[t], expectedBefore[t]) << t;
        for (std::size_t t = start; t < heard.size(); ++t)
        {
            double const x = t < start + length ? double(t - start) / double(length) : 1.0;
            double g1 = 1.0 - x, g2 = x;
            if (c.curve == zsp::Crossfade::Type::Cosine && t < start + length)
            {
                g1 = std::cos(std::numbers::pi / 2 * x) * std::cos(std::numbers::pi / 2 * x);
                g2 = std::sin(std::numbers::pi / 2 * x) * std::sin(std::numbers::pi / 2 * x);
            }
            ASSERT_NEAR(heard[t], g1 * expectedBefore[t] + g2 * expectedAfter[t], 2e-5) << t;
        }
    }
}
