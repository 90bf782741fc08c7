// Sets that change what the WFS sources' stages are made of, read on another thread and installed
// between two blocks: directivity FIRs of another length and delay lines made longer take stages
// built where the set was read. The audio across the change is the audio of the same change made
// in place (FIRs), or of lines that were long from the start (delays): nothing jumps, nothing is
// lost, and the installing block neither allocates nor frees.
#include "memory/ZspAllocationCounter.h"

#include "sdif/testing/SdifTestSupport_test.h"
#include "wfs/WFSProcessor.h"
#include "wfs/WfsTestSets_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace wfs::testing;
using zsp::testing::TemporarySdifFile;

constexpr unsigned int kStageSpeakers = 8;
constexpr unsigned int kStageBlock = 64;

zsp::OscMessage stageLoadMessage(std::string const& path)
{
    zsp::OscMessage m{zsp::OscAddressPattern("/load")};
    m.Add(zsp::String(path.c_str()));
    return m;
}

// Two processors fed the same tone block after block; per block, their outputs side by side.
class TwoProcessors
{
public:
    TwoProcessors()
        : a(1, kStageSpeakers), b(1, kStageSpeakers), in(1, kStageBlock), outA(kStageSpeakers, kStageBlock),
          outB(kStageSpeakers, kStageBlock)
    {
        for (wfs::WFSProcessor* p : {&a, &b})
            p->Configure(48000.0, kStageBlock, true);
    }

    // One block on each; with `counted`, what a's block allocated and freed.
    void Block(std::size_t* allocations = nullptr, std::size_t* frees = nullptr)
    {
        for (unsigned int i = 0; i < kStageBlock; ++i, ++frame)
            in.GetChannel(0)[i] = 0.5f * std::sin(0.037f * float(frame)) + 0.2f * std::sin(0.0041f * float(frame));
        {
            zsp::testing::AllocationCounter const counter;
            a.Perform(outA, in);
            if (allocations != nullptr)
                *allocations = counter.GetCount();
            if (frees != nullptr)
                *frees = counter.GetFreeCount();
        }
        b.Perform(outB, in);
    }

    // Every sample of both outputs equal and finite; true when a carried signal.
    bool ExpectEqualBlocks(std::string const& where) const
    {
        bool heard = false;
        for (unsigned int s = 0; s < kStageSpeakers; ++s)
            for (unsigned int i = 0; i < kStageBlock; ++i)
            {
                float const x = outA.GetChannel(s)[i];
                EXPECT_TRUE(std::isfinite(x)) << where;
                EXPECT_EQ(x, outB.GetChannel(s)[i]) << where << ", speaker " << s << ", frame " << i;
                heard = heard || x != 0.0f;
                if (x != outB.GetChannel(s)[i])
                    return heard;
            }
        return heard;
    }

    wfs::WFSProcessor a, b;
    zsp::AudioBuffer<float> in;
    zsp::AudioBuffer<float> outA, outB;
    long frame = 0;
};

using WfsProcessorStages = zsp::testing::SdifTest;

TEST_F(WfsProcessorStages, DirectivityFiltersOfAnotherLengthRenderAsResizedInPlace)
{
    TemporarySdifFile const filters(filterSet(4, kStageSpeakers));
    TemporarySdifFile const shortFirs(directivitySet(4, kStageSpeakers, 3, 16));
    TemporarySdifFile const longFirs(directivitySet(4, kStageSpeakers, 3, 40));
    TwoProcessors two;
    for (wfs::WFSProcessor* p : {&two.a, &two.b})
    {
        p->LoadFromFile(zsp::File(filters.Path()));
        p->LoadFromFile(zsp::File(shortFirs.Path()));
        p->ProcessMessage(zsp::OscMessage::CreateFromText("/source/1/directivity/enable 1"), {});
    }
    for (int k = 0; k < 10; ++k)
        two.Block();
    // Longer, then shorter again: a reads the set on this thread and installs it at its next
    // block; b resizes in place at the same boundary.
    for (TemporarySdifFile const* set : {&longFirs, &shortFirs})
    {
        SCOPED_TRACE(set->Path());
        two.a.ProcessOsc(stageLoadMessage(set->Path()), {}, true);
        two.b.LoadFromFile(zsp::File(set->Path()));
        std::size_t allocations = 0, frees = 0;
        two.Block(&allocations, &frees);
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(frees, 0u);
        EXPECT_EQ(two.a.GetDirectivityBlock(0).GetFiltersLength(),
                  two.a.GetDirectivitySet()->GetFiltersLength());
        bool heard = two.ExpectEqualBlocks("installing block");
        for (int k = 0; k < 12; ++k)
        {
            two.Block();
            heard = two.ExpectEqualBlocks("block " + std::to_string(k)) || heard;
        }
        EXPECT_TRUE(heard);
        two.a.ReleaseInstalledChanges();
    }
}

TEST_F(WfsProcessorStages, LongerDelayLinesKeepTheDelayedSignal)
{
    TemporarySdifFile const near(filterSet(4, kStageSpeakers));
    // 250 ms somewhere: a ring of 32768 samples at 48 kHz, the lines' first storage.
    TemporarySdifFile const mid(filterSet(4, kStageSpeakers, {"XDEL", 3, 0, 250.0}));
    // 500 ms on speaker 2 of the point nearest the origin, where the load places the source:
    // a ring of 65536 samples, beyond that storage.
    TemporarySdifFile const far(filterSet(4, kStageSpeakers, {"XDEL", 0, 2, 500.0}));
    TwoProcessors two;
    // a: lines of 32768 samples (made long enough for the set's 250 ms); b: lines of 1000 ms from
    // the start. The same loads, so that the taps' cross-fades stand alike.
    two.b.GetDelayGainBlock(0).GetTapOut().SetMaxDelay(zsp::GenericTapOut::Milliseconds(1000.0));
    for (wfs::WFSProcessor* p : {&two.a, &two.b})
    {
        p->LoadFromFile(zsp::File(mid.Path()));
        p->LoadFromFile(zsp::File(near.Path()));
    }
    EXPECT_EQ(two.a.GetDelayGainBlock(0).GetTapOut().GetCrossFadingTaps().GetLine().GetBufferSize(), 32768u);
    // Past a whole ring of a's: its older samples lie after the write index.
    for (int k = 0; k < 600; ++k)
        two.Block();
    two.ExpectEqualBlocks("before");

    two.a.ProcessOsc(stageLoadMessage(far.Path()), {}, true);
    two.b.ProcessOsc(stageLoadMessage(far.Path()), {}, true);
    std::size_t allocations = 0, frees = 0;
    two.Block(&allocations, &frees);
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(frees, 0u);
    EXPECT_EQ(two.a.GetDelayGainBlock(0).GetTapOut().GetCrossFadingTaps().GetLine().GetBufferSize(), 65536u);
    two.ExpectEqualBlocks("installing block");
    // Through the cross-fade to the 500 ms copy, read from samples written before the change.
    for (int k = 0; k < 40; ++k)
    {
        two.Block();
        two.ExpectEqualBlocks("block " + std::to_string(k));
    }
    double energy = 0.0;
    for (unsigned int i = 0; i < kStageBlock; ++i)
        energy += double(two.outA.GetChannel(2)[i]) * two.outA.GetChannel(2)[i];
    EXPECT_GT(energy, 0.0);
}

} // namespace
