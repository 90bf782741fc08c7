// Auto-mute in the engine: the sources it holds inactive skip their path, in every stage that
// runs per source (the direct filter bank and the direct panner follow the engine's activity),
// once that path has settled: the panner's delay lines have emptied, its ramps and cross-fades
// have run. A change to a skipped source renders it on its silence for that time again.
#include "zorvoverb/VortaZorvoVerb.h"

#include "osc/ZspOscMessage.h"
#include "sdif/testing/SdifTestSupport_test.h"
#include "wfs/WfsTestSets_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Vorta::ZorvoVerb;

constexpr double kAutoMuteRate = 48000.0;
constexpr unsigned int kAutoMuteBlock = 64;

// Blocks of zeros on every source but `sounding` (none: -1), which carries a constant.
void RunAutoMuteBlocks(ZorvoVerb& engine, double seconds, int sounding)
{
    zsp::AudioBuffer<float> in(engine.GetNumInputs(), kAutoMuteBlock), out(engine.GetNumOutputs(), kAutoMuteBlock);
    in.Zero();
    if (sounding >= 0)
        for (unsigned int i = 0; i < kAutoMuteBlock; ++i)
            in.GetChannel(static_cast<unsigned int>(sounding))[i] = 0.25f;
    for (unsigned int b = 0; b < unsigned(seconds * kAutoMuteRate / kAutoMuteBlock); ++b)
        engine.Perform(out, in);
}

void Send(ZorvoVerb& engine, std::string const& text)
{
    ASSERT_TRUE(engine.ProcessMessage(zsp::OscMessage::CreateFromText(text), 0)) << text;
}

std::unique_ptr<ZorvoVerb> AutoMutedEngine(std::string const& type, unsigned int speakers)
{
    auto engine = std::make_unique<ZorvoVerb>(8);
    engine->Configure(kAutoMuteRate, kAutoMuteBlock, 4, speakers);
    Send(*engine, "/panning/type " + type);
    Send(*engine, "/dsp/automute/attack 1");
    return engine;
}

TEST(ZorvoVerbAutoMuteTest, InactiveSourcesSkipTheirPathInEveryStage)
{
    for (char const* type : {"vbap", "nfchoa3d", "binaural", "hoa3d", "dbap"})
    {
        SCOPED_TRACE(type);
        // The ambisonic types take (N + 1)² loudspeakers, binaural two ears.
        std::string const name = type;
        unsigned int const speakers = name == "binaural" ? 2 : (name == "nfchoa3d" || name == "hoa3d" ? 9 : 8);
        auto engine = AutoMutedEngine(name, speakers);
        // Within the attack, and for the path's settling time after it, every source is
        // rendered, silent or not.
        RunAutoMuteBlocks(*engine, 1.05, 1);
        EXPECT_EQ(engine->GetNumSourcesRendered(), 4u);
        EXPECT_EQ(engine->GetNumActiveInlets(), 1u);
        // Past both only the sounding one; the bank and the panner see the same activity.
        RunAutoMuteBlocks(*engine, 0.5, 1);
        EXPECT_EQ(engine->GetNumSourcesRendered(), 1u);
        ASSERT_NE(engine->GetDirectPanner(), nullptr);
        for (unsigned int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(engine->IsInletActive(i), i == 1) << i;
            EXPECT_EQ(engine->GetDirectPanner()->IsInletActive(i), i == 1) << i;
            EXPECT_EQ(engine->GetDirectFilter().IsInletActive(i), i == 1) << i;
        }
        // A move renders the moved source on its silence while its ramps run; then it settles.
        Send(*engine, "/source/3/aed 40 0 2");
        RunAutoMuteBlocks(*engine, 0.01, 1);
        EXPECT_EQ(engine->GetNumSourcesRendered(), 2u);
        EXPECT_TRUE(engine->GetDirectPanner()->IsInletActive(2));
        RunAutoMuteBlocks(*engine, 0.5, 1);
        EXPECT_EQ(engine->GetNumSourcesRendered(), 1u);
        // Any other change (here the direct filter's) renders every silent source so again.
        Send(*engine, "/direct/filter/params 0 -6 0 6 300 3000");
        RunAutoMuteBlocks(*engine, 0.01, 1);
        EXPECT_EQ(engine->GetNumSourcesRendered(), 4u);
        RunAutoMuteBlocks(*engine, 0.5, 1);
        EXPECT_EQ(engine->GetNumSourcesRendered(), 1u);
        // A sound wakes its source in the block that carries it (source 2, silent for one block
        // only, is still rendered).
        RunAutoMuteBlocks(*engine, 1.0 / 750.0, 0);
        EXPECT_EQ(engine->GetNumSourcesRendered(), 2u);
        EXPECT_TRUE(engine->GetDirectPanner()->IsInletActive(0));
        // Auto-mute off: every connected source is rendered again.
        Send(*engine, "/dsp/automute 0");
        RunAutoMuteBlocks(*engine, 1.0 / 750.0, -1);
        EXPECT_EQ(engine->GetNumSourcesRendered(), 4u);
    }
}

// Delays of up to 1000 ms, as long as the attack: a silent source's line still holds its sound
// when it falls inactive, and the source is rendered until that has come out.
TEST(ZorvoVerbAutoMuteTest, WfsSourcesStopOnceTheirDelayLinesHaveEmptied)
{
    auto engine = AutoMutedEngine("wfs", 16);
    zsp::testing::TemporarySdifFile const set(wfs::testing::longDelayFilterSet(4, 16));
    Send(*engine, "/load " + set.Path());
    RunAutoMuteBlocks(*engine, 1.8, 1); // inactive from 1 s, the lines not yet empty
    EXPECT_EQ(engine->GetNumActiveInlets(), 1u);
    EXPECT_EQ(engine->GetNumSourcesRendered(), 4u);
    RunAutoMuteBlocks(*engine, 0.6, 1); // 1 s of delay, the ramps and the margin have passed
    EXPECT_EQ(engine->GetNumSourcesRendered(), 1u);
}

} // namespace

namespace
{

// Blocks of noise on sources 0..3 (different directions) for `seconds`.
void RunNoiseBlocks(ZorvoVerb& engine, double seconds, unsigned int& seed)
{
    zsp::AudioBuffer<float> in(engine.GetNumInputs(), kAutoMuteBlock), out(engine.GetNumOutputs(), kAutoMuteBlock);
    for (unsigned int b = 0; b < unsigned(seconds * kAutoMuteRate / kAutoMuteBlock); ++b)
    {
        for (unsigned int c = 0; c < engine.GetNumInputs(); ++c)
            for (unsigned int i = 0; i < kAutoMuteBlock; ++i)
            {
                seed = seed * 1664525u + 1013904223u;
                in.GetChannel(c)[i] = float(int(seed >> 8) - (1 << 23)) / float(1 << 23) * 0.5f;
            }
        engine.Perform(out, in);
    }
}

// Sources that sounded are skipped once their filters are silent: the built-in set's cascades,
// which in single precision with flush-to-zero would ring on for ever at about 1e-37, and the
// near-field filters of distant sources (poles near 1), come to rest (their memory zeroed below
// 1e-30), so auto-mute saves their work as before.
TEST(ZorvoVerbAutoMuteTest, SourcesThatSoundedAreSkippedOnceTheirFiltersAreSilent)
{
    struct Case
    {
        char const* type;
        unsigned int speakers;
        char const* distance;
    };
    for (Case const& c : {Case{"binaural", 2, "0.7"}, Case{"nearfieldbinaural", 2, "0.7"}, Case{"nfchoa3d", 9, "30"}})
    {
        SCOPED_TRACE(c.type);
        auto engine = AutoMutedEngine(c.type, c.speakers);
        for (unsigned int i = 0; i < 4; ++i)
            Send(*engine, "/source/" + std::to_string(i + 1) + "/aed " + std::to_string(-135 + 77 * int(i)) + " " +
                              std::to_string(10 * int(i) - 15) + " " + c.distance);
        unsigned int seed = 17;
        RunNoiseBlocks(*engine, 0.5, seed);
        RunAutoMuteBlocks(*engine, 1.5, -1);
        EXPECT_EQ(engine->GetNumActiveInlets(), 0u);
        EXPECT_EQ(engine->GetNumSourcesRendered(), 0u);
    }
}

} // namespace
