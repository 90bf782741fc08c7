// The WFS renderer on the audio thread: with a set installed, blocks, source moves (queued
// messages) and the installation of a set read on another thread between two blocks run without
// allocating or freeing (this program's operator new/delete family counts per thread,
// memory/ZspAllocationCounter.h).
#include "memory/ZspAllocationCounter.h"

#include "sdif/testing/SdifTestSupport_test.h"
#include "wfs/WFSProcessor.h"
#include "wfs/WfsTestSets_test.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace wfs::testing;
using zsp::testing::TemporarySdifFile;

zsp::OscMessage loadMessage(std::string const& address, std::string const& path)
{
    zsp::OscMessage m{zsp::OscAddressPattern(zsp::String(address.c_str()))};
    m.Add(zsp::String(path.c_str()));
    return m;
}

using WfsProcessorRealtime = zsp::testing::SdifTest;

TEST_F(WfsProcessorRealtime, BlocksMovesAndInstalledLoadsDoNotAllocate)
{
    TemporarySdifFile const filters(filterSet(4, 8));
    TemporarySdifFile const otherFilters(filterSet(3, 8));
    TemporarySdifFile const directivity(directivitySet(4, 8, 3, 16));
    TemporarySdifFile const otherDirectivity(directivitySet(2, 8, 2, 16));
    wfs::WFSProcessor p(2, 8);
    p.Configure(48000.0, 64, true);
    p.LoadFromFile(zsp::File(filters.Path()));
    p.LoadFromFile(zsp::File(directivity.Path()));
    p.ProcessMessage(zsp::OscMessage::CreateFromText("/source/2/directivity/enable 1"), {});
    zsp::AudioBuffer<float> in(2, 64), out(8, 64);
    in.GetChannel(0)[3] = 1.0f;
    in.GetChannel(1)[9] = -0.5f;

    auto move = [&](int round) {
        p.ProcessOsc(zsp::OscMessage::CreateFromText(round % 2 == 0 ? "/source/1/xyz 1 3 0" : "/source/1/xyz -1 2 0"),
                     {}, true);
        p.ProcessOsc(zsp::OscMessage::CreateFromText(round % 2 == 0 ? "/source/2/xyz 0 2.5 0" : "/source/2/xyz 2 3.5 0"),
                     {}, true);
    };
    // Warm-up: address texts stored, queues grown.
    for (int round = 0; round < 4; ++round)
    {
        move(round);
        p.ProcessOsc(loadMessage("/load", round % 2 == 0 ? otherFilters.Path() : filters.Path()), {}, true);
        p.ProcessOsc(loadMessage("/load", round % 2 == 0 ? otherDirectivity.Path() : directivity.Path()), {}, true);
        p.Perform(out, in);
        p.Perform(out, in);
        p.ReleaseInstalledChanges();
    }
    for (int round = 4; round < 8; ++round)
    {
        move(round);
        p.ProcessOsc(loadMessage("/filters/file", round % 2 == 0 ? otherFilters.Path() : filters.Path()), {}, true);
        p.ProcessOsc(loadMessage("/directivity/file", round % 2 == 0 ? otherDirectivity.Path() : directivity.Path()),
                     {}, true);
        {
            zsp::testing::AllocationCounter const counter;
            p.Perform(out, in); // installs the sets, runs the moves, renders
            p.Perform(out, in);
            ZSP_EXPECT_NO_HEAP_USE(counter.GetHeapUse()) << "round " << round;
        }
        EXPECT_EQ(p.GetPreparedChanges().GetNumInstalled(), 2u);
        p.ReleaseInstalledChanges();
        ASSERT_NE(p.GetFilterSet(), nullptr);
        EXPECT_EQ(p.GetFilterSet()->GetNumPoints(), round % 2 == 0 ? 3u : 4u);
    }
}

} // namespace
