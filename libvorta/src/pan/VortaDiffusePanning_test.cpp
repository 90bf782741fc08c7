/*
 * Checks the diffuse panner from outside: the rendered audio against the expected sums and
 * differences, its indifference to positions, the case without inputs, and its creation through
 * the Pan factory.
 */
#include "pan/VortaDiffusePanning.h"

#include "dsp/ZspAudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

void fill(zsp::AudioBuffer<float>& in)
{
    // Channel c alternates between (c + 1) · 0.25 and −(c + 1) · 0.125, so no two channels are
    // equal and a wrongly routed input shows up in the result.
    for (unsigned c = 0; c < in.GetNumChannels(); ++c)
        for (unsigned long t = 0; t < in.GetNumSamples(); ++t)
            in.GetChannel(c)[t] = static_cast<float>(c + 1) * (t % 2 == 0 ? 0.25f : -0.125f);
}

TEST(DiffusePanning, RendersTheMixingMatrix)
{
    Vorta::DiffusePanning p(8, 8);
    p.Configure(48000, 64, true);
    zsp::AudioBuffer<float> in(8, 64), out(8, 64);
    fill(in);
    p.Process(out, in);
    float const r = static_cast<float>(std::sqrt(0.5));
    for (unsigned long t = 0; t < 64; ++t)
    {
        // Outputs 0 and 7 take the same two inputs with opposite signs: at even t, 0.7071 · (0.25
        // + 2.0) ≈ 1.591 and 0.7071 · (0.25 − 2.0) ≈ −1.237.
        EXPECT_NEAR(out.GetChannel(0)[t], r * (in.GetChannel(0)[t] + in.GetChannel(7)[t]), 1e-5f);
        EXPECT_NEAR(out.GetChannel(4)[t], r * (in.GetChannel(3)[t] - in.GetChannel(4)[t]), 1e-5f);
        EXPECT_NEAR(out.GetChannel(7)[t], r * (in.GetChannel(0)[t] - in.GetChannel(7)[t]), 1e-5f);
    }
    // Positions change nothing.
    zsp::AudioBuffer<float> again(8, 64);
    p.SetSourcePosition(3, {4, -2, 1}, zsp::Immediateness::Ramped);
    p.SetListenerPosition({1, 1, 0}, zsp::Immediateness::Immediate, true);
    p.Process(again, in);
    for (unsigned c = 0; c < 8; ++c)
        for (unsigned long t = 0; t < 64; ++t)
            EXPECT_EQ(again.GetChannel(c)[t], out.GetChannel(c)[t]);
    // Adding mixes on top of what is there.
    p.ProcessAdding(again, in);
    // The buffer already holds one rendering of the same input, so adding a second one doubles it.
    for (unsigned long t = 0; t < 64; ++t)
        EXPECT_NEAR(again.GetChannel(2)[t], 2.0f * out.GetChannel(2)[t], 1e-5f);

    EXPECT_EQ(p.GetInterpolationTime().count(), 0.0);
    EXPECT_FALSE(p.Is2DPanner());
    EXPECT_NEAR(p.GetGain(7, 0), std::sqrt(0.5), 1e-15);
}

TEST(DiffusePanning, NoInputRendersSilence)
{
    Vorta::DiffusePanning p(0, 4);
    p.Configure(48000, 32, true);
    zsp::AudioBuffer<float> in(0, 32), out(4, 32);
    // One nonzero sample per output beforehand shows that Process overwrites the outputs even when
    // no input contributes to them.
    for (unsigned c = 0; c < 4; ++c)
        out.GetChannel(c)[5] = 1.0f;
    p.Process(out, in);
    for (unsigned c = 0; c < 4; ++c)
        for (unsigned long t = 0; t < 32; ++t)
            EXPECT_EQ(out.GetChannel(c)[t], 0.0f);
}

TEST(DiffusePanning, FactoryServesTheDiffuseRole)
{
    using Pan = Vorta::Pan;
    for (Pan::Type type : {Pan::Type::Vbap, Pan::Type::Angular, Pan::Type::Dbap2D, Pan::Type::Wfs,
                           static_cast<Pan::Type>(40)})
    {
        std::unique_ptr<Pan> p(Pan::Create(8, 12, type, Pan::SubType::Diffuse));
        auto const* d = dynamic_cast<Vorta::DiffusePanning*>(p.get());
        ASSERT_NE(d, nullptr) << static_cast<int>(type);
        EXPECT_EQ(p->GetType(), type);
        EXPECT_EQ(p->GetSubType(), Pan::SubType::Diffuse);
        // Output 3 takes input 4 alone once columns 4 and 3 are exchanged; a single one has norm
        // 1, so the gain is exact.
        EXPECT_EQ(d->GetGain(4, 3), 1.0);
    }
    std::unique_ptr<Pan> p(Pan::Create(4, 6, Pan::Type::Vbap, Pan::SubType::Diffuse));
    zsp::StringArray infos;
    p->PrintInfos(infos);
    ASSERT_EQ(infos.Size(), 2u);
    EXPECT_EQ(infos[0], "panning type : vbap");
    EXPECT_EQ(infos[1], "panning subtype : diffuse");
}

} // namespace
