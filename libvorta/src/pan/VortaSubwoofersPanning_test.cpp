/*
 * Checks the subwoofer panner through its audio output and through the gains of its inner panner.
 * Most audio tests feed constant inputs by way of runConstant and look at the last block, when the
 * low-pass has settled and passes the constant unchanged. Gains are compared with a separate
 * planar panner that is given listener-relative positions directly.
 */
#include "pan/VortaSubwoofersPanning.h"

#include "pan/VortaNullPanning.h"
#include "pan/VortaPanTestSupport_test.h"
#include "pan/VortaVbap2DPanning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{

using namespace PanTest;
using Vorta::Pan;
using Vorta::SubwoofersPanning;

constexpr unsigned kBlock = 256;

// Runs `blocks` blocks of constant inputs (one value per source) and returns the last block.
zsp::AudioBuffer<float> runConstant(SubwoofersPanning& panner, std::vector<float> const& values, unsigned blocks,
                                    bool adding = false, float initial = 0.0f)
{
    // `values` may hold at most one entry per panner input, as each entry fills the input channel
    // of the same index.
    zsp::AudioBuffer<float> in(panner.GetNumInputs(), kBlock), out(panner.GetNumOutputs(), kBlock);
    for (unsigned c = 0; c < values.size(); ++c)
        std::fill(in.GetChannel(c), in.GetChannel(c) + kBlock, values[c]);
    for (unsigned b = 0; b < blocks; ++b)
    {
        // The output is refilled before each block, so an adding run returns `initial` plus one
        // block's contribution and not the sum over all blocks.
        for (unsigned c = 0; c < out.GetNumChannels(); ++c)
            std::fill(out.GetChannel(c), out.GetChannel(c) + kBlock, initial);
        if (adding)
            panner.ProcessAdding(out, in);
        else
            panner.Process(out, in);
    }
    return out;
}

TEST(SubwoofersPanning, FactoryNeedsOneOutput)
{
    // At n = 0 the factory falls back to a panner that is not planar, so both the class and
    // Is2DPanner change between 0 and 1.
    for (unsigned n = 0; n <= 5; ++n)
    {
        std::unique_ptr<Pan> const pan(Pan::Create(2, n, Pan::Type::Subwoofers, Pan::SubType::Direct));
        EXPECT_EQ(dynamic_cast<SubwoofersPanning*>(pan.get()) != nullptr, n >= 1) << n;
        EXPECT_EQ(pan->GetNumOutputs(), n);
        EXPECT_EQ(pan->Is2DPanner(), n >= 1);
    }
    std::unique_ptr<Pan> const none(SubwoofersPanning::Create(2, 0));
    EXPECT_NE(dynamic_cast<Vorta::NullPanning*>(none.get()), nullptr);
}

TEST(SubwoofersPanning, OneSubwooferSumsTheLowPassedSources)
{
    SubwoofersPanning panner(3, 1);
    // Source 1 gets no position and the others get different ones; the plain sum must not depend
    // on that.
    panner.SetSourcePosition(0, {3, 0, 0}, zsp::Immediateness::Immediate);
    panner.SetSourcePosition(2, {0, -2, 1}, zsp::Immediateness::Immediate);
    // The low-pass passes DC: the settled output is the sum of the inputs (within the rounding
    // of single-precision coefficients at so low a corner).
    zsp::AudioBuffer<float> const out = runConstant(panner, {1.0f, 0.5f, 0.25f}, 200);
    for (unsigned k = 0; k < kBlock; ++k)
        EXPECT_NEAR(out.GetChannel(0)[k], 1.75, 2e-3) << k;
    // The filter is still settled from the run above, so one block is enough: 2 + 1.75 = 3.75.
    zsp::AudioBuffer<float> const added = runConstant(panner, {1.0f, 0.5f, 0.25f}, 1, true, 2.0f);
    EXPECT_NEAR(added.GetChannel(0)[kBlock - 1], 3.75, 2e-3);
}

TEST(SubwoofersPanning, HighFrequenciesAreFilteredOut)
{
    // A second-order low-pass at 125 Hz attenuates 8 kHz by about (125 / 8000)², −36 dB.
    SubwoofersPanning panner(1, 1);
    double const fs = panner.GetSamplerate();
    zsp::AudioBuffer<float> in(1, kBlock), out(1, kBlock);
    double peak = 0.0;
    for (unsigned b = 0; b < 100; ++b)
    {
        // The sample index runs on across blocks (b * kBlock + k), so the sine has no phase jump
        // at block borders that would add low frequencies.
        for (unsigned k = 0; k < kBlock; ++k)
            in.GetChannel(0)[k] = static_cast<float>(std::sin(2 * std::numbers::pi * 8000.0 * (b * kBlock + k) / fs));
        panner.Process(out, in);
        // The first 50 blocks are left out, so the filter's start-up transient does not count
        // towards the peak.
        if (b >= 50)
            for (unsigned k = 0; k < kBlock; ++k)
                peak = std::max(peak, std::fabs(double(out.GetChannel(0)[k])));
    }
    // (125 / 8000)² is about 0.000244, so the peak must lie between about 0.000122 and 0.000366.
    // The lower bound catches an output that is merely silent.
    EXPECT_LT(peak, std::pow(125.0 / 8000.0, 2) * 1.5);
    EXPECT_GT(peak, std::pow(125.0 / 8000.0, 2) * 0.5);
}

TEST(SubwoofersPanning, SeveralSubwoofersGetTheVectorBaseGains)
{
    for (unsigned n : {2u, 4u})
    {
        SubwoofersPanning panner(2, n);
        // Uses the same output count as the inner panner, which has two outputs below three
        // subwoofers.
        Vorta::Vbap2DPanning reference(2, n < 3 ? 2 : n);
        zsp::Point3Array const layout = n == 2 ? ring({-60, 60}) : ring({-45, 45, 135, -135});
        // The listener moves: the inner panner sees speakers and sources relative to it.
        zsp::Point3Array shifted = layout;
        for (zsp::Point3& p : shifted)
            p = p - zsp::Point3{0.5, 0, 0};
        panner.SetLoudspeakerPositions(layout, zsp::Immediateness::Immediate);
        reference.SetLoudspeakerPositions(shifted, zsp::Immediateness::Immediate);
        // Set after the layout, so the move itself has to pass the shifted speakers on to the
        // inner panner.
        panner.SetListenerPosition({0.5, 0, 0}, zsp::Immediateness::Immediate, true);
        zsp::Point3 const a = aed(20, 0, 2), b = aed(-100, 0, 1);
        // The offset cancels the listener's: (a + 0.5) - 0.5 leaves `a` along x, the position the
        // reference gets.
        panner.SetSourcePosition(0, a + zsp::Point3{0.5, 0, 0}, zsp::Immediateness::Immediate);
        panner.SetSourcePosition(1, b + zsp::Point3{0.5, 0, 0}, zsp::Immediateness::Immediate);
        reference.SetSourcePosition(0, a, zsp::Immediateness::Immediate);
        reference.SetSourcePosition(1, b, zsp::Immediateness::Immediate);

        Vorta::Vbap2DPanning const* inner = panner.GetInnerPanner();
        ASSERT_NE(inner, nullptr);
        for (unsigned s = 0; s < 2; ++s)
            expectGains(row(*inner, s), row(reference, s), 1e-12, "sub " + std::to_string(n));

        // Settled DC through the gains.
        zsp::AudioBuffer<float> const out = runConstant(panner, {1.0f, -0.5f}, 200);
        // Inputs of 1 and -0.5 make each output settle at gain(0, o) - 0.5 * gain(1, o).
        for (unsigned o = 0; o < n; ++o)
            EXPECT_NEAR(out.GetChannel(o)[kBlock - 1],
                        reference.GetPendingGain(0, o) - 0.5 * reference.GetPendingGain(1, o), 2e-3)
                << n << " output " << o;
    }
}

TEST(SubwoofersPanning, InterpolationTimeIsClamped)
{
    // Three outputs, so the time belongs to an inner panner that is in use.
    SubwoofersPanning panner(1, 3);
    EXPECT_EQ(panner.GetInterpolationTime().count(), 30.0);
    panner.SetInterpolationTime(Pan::Milliseconds(50000));
    EXPECT_EQ(panner.GetInterpolationTime().count(), 30000.0);
    // The clamped value must arrive in the inner gain matrix and not just in the getter.
    EXPECT_EQ(panner.GetInnerPanner()->GetGainMatrix().GetRampTime().count(), 30000.0);
    panner.SetInterpolationTime(Pan::Milliseconds(-3));
    EXPECT_EQ(panner.GetInterpolationTime().count(), 0.0);
}

// A single subwoofer without a source renders silence (nothing to sum).
TEST(SubwoofersPanning, NoSourceIsSilent)
{
    // The output is prefilled with 0.75, so zeros prove that Process wrote silence, while 0.75
    // after the adding run proves that it left the output alone.
    SubwoofersPanning panner(0, 1);
    zsp::AudioBuffer<float> const out = runConstant(panner, {}, 1, false, 0.75f);
    for (unsigned k = 0; k < kBlock; ++k)
        EXPECT_EQ(out.GetChannel(0)[k], 0.0f);
    zsp::AudioBuffer<float> const kept = runConstant(panner, {}, 1, true, 0.75f);
    for (unsigned k = 0; k < kBlock; ++k)
        EXPECT_EQ(kept.GetChannel(0)[k], 0.75f);
    // With three outputs the silence comes through the inner panner and not from the
    // single-subwoofer branch.
    SubwoofersPanning several(0, 3);
    zsp::AudioBuffer<float> const silent = runConstant(several, {}, 1, false, 0.75f);
    for (unsigned o = 0; o < 3; ++o)
        EXPECT_EQ(silent.GetChannel(o)[0], 0.0f);
}

} // namespace
