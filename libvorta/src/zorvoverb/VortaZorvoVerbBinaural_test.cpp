// The engine with the panning type "binaural": its three binaural panners, and HRTF sets read off
// the audio thread while blocks run.
#include "zorvoverb/VortaZorvoVerb.h"

#include "hrtf/VortaHrtfSdifSets_test.h"
#include "osc/ZspOscMessage.h"
#include "pan/VortaBinauralPanningDirect.h"
#include "pan/VortaBinauralPanningIACC.h"
#include "pan/VortaBinauralPanningITD.h"
#include "sdif/testing/SdifTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Vorta::Pan;
using Vorta::ZorvoVerb;

std::unique_ptr<ZorvoVerb> binauralEngine(unsigned int sources)
{
    auto engine = std::make_unique<ZorvoVerb>(8);
    engine->Configure(48000.0, 64, sources, 2);
    engine->SetPanningType(Pan::Type::Binaural);
    return engine;
}

zsp::OscMessage text(std::string const& line) { return zsp::OscMessage::CreateFromText(line.c_str()); }

void oneBlock(ZorvoVerb& engine)
{
    zsp::AudioBuffer<float> in(engine.GetNumInputs(), 64);
    zsp::AudioBuffer<float> out(engine.GetNumOutputs(), 64);
    in.Zero();
    engine.Perform(out, in);
}

Vorta::BinauralPanningDirect const* directOf(ZorvoVerb const& engine)
{
    return dynamic_cast<Vorta::BinauralPanningDirect const*>(engine.GetDirectPanner());
}

TEST(ZorvoVerbBinaural, ThreeBinauralPanners)
{
    auto engine = binauralEngine(2);
    EXPECT_EQ(engine->GetPanningType(), Pan::Type::Binaural);
    ASSERT_NE(directOf(*engine), nullptr);
    EXPECT_NE(dynamic_cast<Vorta::BinauralPanningITD const*>(engine->GetEarlyPanner()), nullptr);
    EXPECT_NE(dynamic_cast<Vorta::BinauralPanningIACC const*>(engine->GetDiffusePanner()), nullptr);
    // Built at the engine's rate: the 48 kHz tables.
    EXPECT_EQ(directOf(*engine)->GetHrtfMetadata().samplerate, 48000.0);
}

TEST(ZorvoVerbBinaural, SetsAreReadOnTheSendingThreadAndInstalledBetweenBlocks)
{
    zsp::testing::TemporarySdifFile const file(Vorta::testing::biquadHrtfSet(4).Bytes(), ".hrtf");
    auto engine = binauralEngine(1);
    oneBlock(*engine);

    engine->ProcessOsc(text("/hrtf " + file.Path()), 0, true);
    // Read here, before any block; the panner still renders the built-in set.
    EXPECT_EQ(engine->GetPreparedChanges().GetNumWaiting(), 1u);
    EXPECT_EQ(directOf(*engine)->GetHrtfMetadata().name, zsp::String("kemar"));
    oneBlock(*engine);
    EXPECT_EQ(directOf(*engine)->GetHrtfMetadata().name, zsp::String(file.Path()));
    EXPECT_EQ(directOf(*engine)->GetHrtf()->GetNumPoints(), 4u);
    // The built-in set it replaced waits in the change, freed at the next message.
    EXPECT_EQ(engine->GetPreparedChanges().GetNumInstalled(), 1u);
    engine->ProcessOsc(text("/load kemar"), 0, true);
    EXPECT_EQ(engine->GetPreparedChanges().GetNumInstalled(), 0u);
    oneBlock(*engine);
    EXPECT_EQ(directOf(*engine)->GetHrtfMetadata().name, zsp::String("kemar"));
    EXPECT_EQ(directOf(*engine)->GetHrtfMetadata().samplerate, 48000.0);

    // A file that cannot be read fails on the sending thread and queues nothing.
    EXPECT_FALSE(engine->ProcessOsc(text("/hrtf /no/such/set.hrtf"), 0, true));
    EXPECT_EQ(engine->GetPreparedChanges().GetNumWaiting(), 0u);
    // A refused set (no points) queues a change that installs nothing.
    zsp::testing::TemporarySdifFile const empty(
        Vorta::testing::startHrtfSet(Vorta::testing::hrtfHeader("BiquadCells", 0, 25)).Bytes(), ".hrtf");
    engine->ProcessOsc(text("/hrtf " + empty.Path()), 0, true);
    oneBlock(*engine);
    EXPECT_EQ(directOf(*engine)->GetHrtfMetadata().name, zsp::String("kemar"));

    // With DSP off (not queued) the set loads at once.
    EXPECT_TRUE(engine->ProcessOsc(text("/hrtf " + file.Path()), 0, false));
    EXPECT_EQ(directOf(*engine)->GetHrtfMetadata().name, zsp::String(file.Path()));
}

TEST(ZorvoVerbBinaural, HeadRadiusReachesThePanners)
{
    auto engine = binauralEngine(1);
    EXPECT_TRUE(engine->ProcessOsc(text("/listener/head/radius 0.5"), 0, false));
    EXPECT_EQ(engine->GetDirectPanner()->GetListenerHeadRadius(), 1.0);
    EXPECT_TRUE(engine->ProcessOsc(text("/listener/head/radius 9.5"), 0, false));
    EXPECT_EQ(engine->GetEarlyPanner()->GetListenerHeadRadius(), 9.5);
}

} // namespace
