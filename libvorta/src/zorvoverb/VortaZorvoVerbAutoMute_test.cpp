// Auto-mute in the engine: the sources it holds inactive skip their own path, in every stage that
// runs per source (the direct filter bank and the direct panner follow the engine's activity).
#include "zorvoverb/VortaZorvoVerb.h"

#include "osc/ZspOscMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Vorta::ZorvoVerb;

constexpr double kAutoMuteRate = 48000.0;
constexpr unsigned int kAutoMuteBlock = 64;

// Blocks of zeros on every source but `sounding` (none: -1), which carries a constant.
void RunAutoMuteBlocks(ZorvoVerb& engine, unsigned int blocks, int sounding)
{
    zsp::AudioBuffer<float> in(engine.GetNumInputs(), kAutoMuteBlock), out(engine.GetNumOutputs(), kAutoMuteBlock);
    in.Zero();
    if (sounding >= 0)
        for (unsigned int i = 0; i < kAutoMuteBlock; ++i)
            in.GetChannel(static_cast<unsigned int>(sounding))[i] = 0.25f;
    for (unsigned int b = 0; b < blocks; ++b)
        engine.Perform(out, in);
}

TEST(ZorvoVerbAutoMuteTest, InactiveSourcesSkipTheirPathInEveryStage)
{
    for (char const* type : {"vbap", "nfchoa3d", "binaural", "hoa3d", "dbap"})
    {
        SCOPED_TRACE(type);
        // The ambisonic types take (N + 1)² loudspeakers, binaural two ears.
        std::string const name = type;
        unsigned int const speakers = name == "binaural" ? 2 : (name == "nfchoa3d" || name == "hoa3d" ? 9 : 8);
        auto engine = std::make_unique<ZorvoVerb>(8);
        engine->Configure(kAutoMuteRate, kAutoMuteBlock, 4, speakers);
        ASSERT_TRUE(engine->ProcessMessage(zsp::OscMessage::CreateFromText(std::string("/panning/type ") + type), 0));
        ASSERT_TRUE(engine->ProcessMessage(zsp::OscMessage::CreateFromText("/dsp/automute/attack 1"), 0));
        // Within the attack every source is rendered, silent or not.
        RunAutoMuteBlocks(*engine, unsigned(0.5 * kAutoMuteRate / kAutoMuteBlock), 1);
        EXPECT_EQ(engine->GetNumSourcesRendered(), 4u);
        // Past it only the sounding one; the bank and the panner see the same activity.
        RunAutoMuteBlocks(*engine, unsigned(0.6 * kAutoMuteRate / kAutoMuteBlock), 1);
        EXPECT_EQ(engine->GetNumSourcesRendered(), 1u);
        ASSERT_NE(engine->GetDirectPanner(), nullptr);
        for (unsigned int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(engine->IsInletActive(i), i == 1) << i;
            EXPECT_EQ(engine->GetDirectPanner()->IsInletActive(i), i == 1) << i;
            EXPECT_EQ(engine->GetDirectFilter().IsInletActive(i), i == 1) << i;
        }
        // A sound wakes its source in the block that carries it (source 2, silent for one block
        // only, stays active).
        RunAutoMuteBlocks(*engine, 1, 0);
        EXPECT_EQ(engine->GetNumSourcesRendered(), 2u);
        EXPECT_TRUE(engine->GetDirectPanner()->IsInletActive(0));
        // Auto-mute off: every connected source is rendered again.
        ASSERT_TRUE(engine->ProcessMessage(zsp::OscMessage::CreateFromText("/dsp/automute 0"), 0));
        RunAutoMuteBlocks(*engine, 1, -1);
        EXPECT_EQ(engine->GetNumSourcesRendered(), 4u);
    }
}

} // namespace
