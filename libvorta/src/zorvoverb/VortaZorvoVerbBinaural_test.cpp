// The engine with the panning type "binaural": its three binaural panners, and HRTF sets read off
// the audio thread while blocks run.
#include "zorvoverb/VortaZorvoVerb.h"
#include "zorvoverb/VortaZorvoVerbTestSupport_test.h"

#include "memory/ZspAllocationCounter.h"

#include "hrtf/VortaHrtfSdifSets_test.h"
#include "osc/ZspOscMessage.h"
#include "pan/VortaBinauralPanningDirect.h"
#include "pan/VortaBinauralPanningNearfield.h"
#include "pan/VortaBinauralPanningIACC.h"
#include "pan/VortaBinauralPanningITD.h"
#include "sdif/testing/SdifTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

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

// Sets of another filter kind (biquads, FIR) or size read while blocks run: the voices they need
// are built on the sending thread and swapped in between blocks, so the block that installs such
// a set neither allocates nor frees; the voices then have the kind, size and settings (cross-fade,
// delay interpolation) they have when the set is loaded where the message runs.
TEST(ZorvoVerbBinaural, SetsOfAnotherKindOrSizeAllocateNothingOnTheAudioThread)
{
    zsp::testing::TemporarySdifFile const biquads(Vorta::testing::biquadHrtfSet(4, 13).Bytes(), ".hrtf");
    zsp::testing::TemporarySdifFile const longFir(Vorta::testing::firHrtfSet(4, 256).Bytes(), ".hrtf");
    zsp::testing::TemporarySdifFile const shortFir(Vorta::testing::firHrtfSet(4, 128).Bytes(), ".hrtf");
    auto engine = binauralEngine(3);
    auto inPlace = binauralEngine(3);
    for (ZorvoVerb* e : {engine.get(), inPlace.get()})
        for (char const* line : {"/crossfade/duration 12", "/interpolation/time 7", "/source/2/aed 40 0 2"})
            e->ProcessOsc(text(line), 0, false);
    oneBlock(*engine);
    struct Step
    {
        std::string name;
        Vorta::BinauralPanning::ProcessingMode mode;
        unsigned long size; // FIR taps or biquad cells
    };
    using Mode = Vorta::BinauralPanning::ProcessingMode;
    Step const steps[] = {{longFir.Path(), Mode::FirFiltering, 256},   {shortFir.Path(), Mode::FirFiltering, 128},
                          {biquads.Path(), Mode::BiquadFiltering, 3},  {"kemar", Mode::BiquadFiltering, 6},
                          {shortFir.Path(), Mode::FirFiltering, 128}};
    for (Step const& step : steps)
    {
        SCOPED_TRACE(step.name);
        engine->ReleaseInstalledChanges();
        engine->ProcessOsc(text("/hrtf " + step.name), 0, true);
        engine->ProcessOsc(text("/source/1/aed -30 0 2"), 0, true);
        inPlace->ProcessOsc(text("/hrtf " + step.name), 0, false);
        zsp::AudioBuffer<float> in(engine->GetNumInputs(), 64);
        zsp::AudioBuffer<float> out(engine->GetNumOutputs(), 64);
        for (unsigned int c = 0; c < in.GetNumChannels(); ++c)
            for (unsigned int i = 0; i < 64; ++i)
                in.GetChannel(c)[i] = (i / 7) % 2 == 0 ? 0.5f : -0.5f;
        ZorvoVerbTest::BlockAllocations const counted = ZorvoVerbTest::PerformCounted(*engine, out, in);
        ZSP_EXPECT_NO_HEAP_USE(counted);
        Vorta::BinauralPanningDirect const* direct = directOf(*engine);
        ASSERT_NE(direct, nullptr);
        Vorta::HrtfFiltering const& ear = *direct->GetVoice(2).right;
        EXPECT_EQ(ear.GetFilterType(), step.mode);
        EXPECT_EQ(step.mode == Mode::FirFiltering ? ear.GetFirStage().GetNumCoefficients()
                                                  : ear.GetBiquadStage().GetNumCascades(),
                  step.size);
        Vorta::BinauralPanningDirect const* reference = directOf(*inPlace);
        EXPECT_EQ(direct->GetFilterCrossFadeTime().count(), reference->GetFilterCrossFadeTime().count());
        EXPECT_EQ(direct->GetCrossFadeType(), reference->GetCrossFadeType());
        EXPECT_EQ(direct->GetInterpolationTime().count(), reference->GetInterpolationTime().count());
        EXPECT_EQ(direct->GetInterpolationMode(), reference->GetInterpolationMode());
        EXPECT_EQ(ear.IsDelayEnabled(), reference->GetVoice(2).right->IsDelayEnabled());
        for (int b = 0; b < 20; ++b)
            oneBlock(*engine);
        for (unsigned int c = 0; c < out.GetNumChannels(); ++c)
            for (unsigned int i = 0; i < 64; ++i)
                ASSERT_TRUE(std::isfinite(out.GetChannel(c)[i]));
    }
}

// The same for "nearfieldbinaural": HRTF and compensation sets of another kind or size read while
// blocks run take ear stages built on the sending thread, swapped in between blocks. The block
// that installs them neither allocates nor frees; across the change the output has no NaN and no
// level beyond the sets' before and after it or the same change made in place (the new stages
// play the ones they replace while their own path warms up, then cross-fade to it), and once the
// hand-over is over it is the output of the same set loaded in place, where the message runs.
TEST(ZorvoVerbBinaural, NearFieldSetsOfAnotherKindOrSizeAllocateNothingAndAreHeard)
{
    std::string const compensationType = "NearfieldCompensationFilter";
    using namespace Vorta::testing;
    zsp::testing::TemporarySdifFile const biquads(biquadHrtfSet(4, 13, 2, {}, "Binaural", "48000").Bytes(), ".hrtf");
    zsp::testing::TemporarySdifFile const longFir(firHrtfSet(4, 256).Bytes(), ".hrtf");
    zsp::testing::TemporarySdifFile const shortFir(firHrtfSet(4, 128).Bytes(), ".hrtf");
    zsp::testing::TemporarySdifFile const firNear(firHrtfSet(3, 64, compensationType).Bytes(), ".near");
    zsp::testing::TemporarySdifFile const cellsNear(biquadHrtfSet(3, 13, 2, {}, compensationType, "48000").Bytes(), ".near");
    zsp::testing::TemporarySdifFile const shortNear(firHrtfSet(3, 16, compensationType).Bytes(), ".near");
    std::unique_ptr<ZorvoVerb> engines[2];
    for (auto& e : engines)
    {
        e = std::make_unique<ZorvoVerb>(8);
        e->Configure(48000.0, 64, 2, 2);
        e->SetPanningType(Pan::Type::NearfieldBinaural);
        for (char const* line : {"/crossfade/duration 3", "/source/1/aed 30 0 0.5", "/source/2/aed -100 10 1.5"})
            e->ProcessOsc(text(line), 0, false);
    }
    ZorvoVerb& engine = *engines[0];  // queued, as while audio runs
    ZorvoVerb& inPlace = *engines[1]; // the same sets loaded where the message runs
    zsp::AudioBuffer<float> in(engine.GetNumInputs(), 64);
    zsp::AudioBuffer<float> out(2, 64), reference(2, 64);
    long frame = 0;
    float inPlacePeak = 0.0f; // over the blocks since it was last reset
    // One block on both; the peak of the engine's block.
    auto block = [&](std::size_t* allocations, std::size_t* frees) {
        for (unsigned int c = 0; c < in.GetNumChannels(); ++c)
            for (unsigned int i = 0; i < 64; ++i)
                in.GetChannel(c)[i] = 0.4f * std::sin(0.05f * float(frame + i) * float(c + 1));
        frame += 64;
        {
            zsp::testing::AllocationCounter const counter;
            engine.Perform(out, in);
            if (allocations != nullptr)
                *allocations = counter.GetCount();
            if (frees != nullptr)
                *frees = counter.GetFreeCount();
        }
        inPlace.Perform(reference, in);
        float peak = 0.0f;
        for (unsigned int c = 0; c < 2; ++c)
            for (unsigned int i = 0; i < 64; ++i)
            {
                EXPECT_TRUE(std::isfinite(out.GetChannel(c)[i]));
                peak = std::max(peak, std::fabs(out.GetChannel(c)[i]));
                inPlacePeak = std::max(inPlacePeak, std::fabs(reference.GetChannel(c)[i]));
            }
        return peak;
    };
    for (int k = 0; k < 30; ++k)
        block(nullptr, nullptr);
    struct Step
    {
        std::string message;
        bool compensation;
        Vorta::BinauralPanning::ProcessingMode mode;
        unsigned int size; // FIR taps or biquad cells
    };
    using Mode = Vorta::BinauralPanning::ProcessingMode;
    Step const steps[] = {
        {"/hrtf " + longFir.Path(), false, Mode::FirFiltering, 256},
        {"/nearfield/file " + firNear.Path(), true, Mode::FirFiltering, 64},
        {"/hrtf " + shortFir.Path(), false, Mode::FirFiltering, 128},
        {"/nearfield/file " + cellsNear.Path(), true, Mode::BiquadFiltering, 3},
        {"/hrtf " + biquads.Path(), false, Mode::BiquadFiltering, 3},
        {"/nearfield/file " + shortNear.Path(), true, Mode::FirFiltering, 16},
        {"/hrtf kemar", false, Mode::BiquadFiltering, 6},
    };
    for (Step const& step : steps)
    {
        SCOPED_TRACE(step.message);
        float before = 0.0f;
        for (int k = 0; k < 10; ++k)
            before = std::max(before, block(nullptr, nullptr));
        engine.ReleaseInstalledChanges();
        engine.ProcessOsc(text(step.message), 0, true);
        inPlace.ProcessOsc(text(step.message), 0, false);
        std::size_t allocations = 0, frees = 0;
        inPlacePeak = 0.0f;
        std::vector<float> across{block(&allocations, &frees)};
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(frees, 0u);
        auto const* nearfield = dynamic_cast<Vorta::BinauralPanningNearfield const*>(engine.GetDirectPanner());
        ASSERT_NE(nearfield, nullptr);
        Vorta::HrtfFiltering const& stage = step.compensation ? *nearfield->GetSource(1).rightEar.nearfieldFiltering
                                                              : *nearfield->GetSource(1).rightEar.hrtfFiltering;
        EXPECT_EQ(stage.GetFilterType(), step.mode);
        EXPECT_EQ(step.mode == Mode::FirFiltering ? stage.GetFirStage().GetNumCoefficients()
                                                  : stage.GetBiquadStage().GetNumCascades(),
                  step.size);
        auto const* inPlacePanner = dynamic_cast<Vorta::BinauralPanningNearfield const*>(inPlace.GetDirectPanner());
        ASSERT_NE(inPlacePanner, nullptr);
        EXPECT_EQ(nearfield->GetFilterCrossFadeTime().count(), inPlacePanner->GetFilterCrossFadeTime().count());
        EXPECT_EQ(nearfield->GetInterpolationTime().count(), inPlacePanner->GetInterpolationTime().count());
        for (int k = 0; k < 40; ++k)
            across.push_back(block(nullptr, nullptr));
        float after = 0.0f;
        for (std::size_t k = across.size() - 10; k < across.size(); ++k)
            after = std::max(after, across[k]);
        // A long FIR fixture of large low-frequency gain rises above both while the delays
        // glide: the change in place does as much.
        for (float const peak : across)
            EXPECT_LE(peak, 1.25f * std::max({before, after, inPlacePeak}));
        // Heard: the new set's output, as loaded in place.
        EXPECT_GT(after, 0.0f);
        for (unsigned int c = 0; c < 2; ++c)
            for (unsigned int i = 0; i < 64; ++i)
                ASSERT_NEAR(out.GetChannel(c)[i], reference.GetChannel(c)[i], 1e-4 * after) << c << ", " << i;
    }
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
