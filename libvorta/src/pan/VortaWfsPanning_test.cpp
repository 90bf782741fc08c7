/*
 * Exercises the WFS panner with generated filter sets written to temporary SDIF files. The tests
 * cover the choice of class by output count, loading and its error, the forwarded settings, ramped
 * moves and the adding render path. Expected delays and gains come from the same fixture
 * functions, addressed by grid point and output, and the renderer behind the panner is inspected
 * directly to see what reached it.
 */
#include "pan/VortaWfsPanning.h"

#include "common/ZspExceptions.h"
#include "pan/VortaNullPanning.h"
#include "sdif/testing/SdifTestSupport_test.h"
#include "wfs/WfsTestSets_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using namespace wfs::testing;
using zsp::testing::TemporarySdifFile;
using Vorta::Pan;

class WfsPanningTest : public zsp::testing::SdifTest
{
protected:
    // The block size of 64 matches the buffers of the audio test, so ProcessAdding renders each of
    // those blocks in a single piece.
    std::unique_ptr<Vorta::WfsPanning> make(unsigned inputs, unsigned outputs)
    {
        auto p = std::make_unique<Vorta::WfsPanning>(inputs, outputs);
        p->Configure(48000.0, 64, true);
        return p;
    }
};

TEST_F(WfsPanningTest, FactoryServesEightOutputsAndMore)
{
    // Seven outputs are one below the limit, and the result is a real null panner that also
    // reports the null type.
    std::unique_ptr<Pan> seven(Pan::Create(2, 7, Pan::Type::Wfs, Pan::SubType::Direct));
    EXPECT_NE(dynamic_cast<Vorta::NullPanning*>(seven.get()), nullptr);
    EXPECT_EQ(seven->GetType(), Pan::Type::Null);
    std::unique_ptr<Pan> eight(Pan::Create(2, 8, Pan::Type::Wfs, Pan::SubType::Direct));
    EXPECT_NE(dynamic_cast<Vorta::WfsPanning*>(eight.get()), nullptr);
    EXPECT_EQ(eight->GetType(), Pan::Type::Wfs);
    EXPECT_TRUE(eight->Is2DPanner());
    // The early role of the engine is served by the same class.
    std::unique_ptr<Pan> early(Pan::Create(2, 16, Pan::Type::Wfs, Pan::SubType::Early));
    EXPECT_NE(dynamic_cast<Vorta::WfsPanning*>(early.get()), nullptr);
    // Calls the class's own creator, without going through the factory.
    std::unique_ptr<Pan> small(Vorta::WfsPanning::Create(1, 7));
    EXPECT_NE(dynamic_cast<Vorta::NullPanning*>(small.get()), nullptr);
}

TEST_F(WfsPanningTest, LoadingAndForwarding)
{
    auto p = make(1, 8);
    // An empty path counts as success, yet no filter set gets installed.
    EXPECT_TRUE(p->LoadWfsFrom(zsp::File()));
    EXPECT_EQ(p->GetProcessor().GetFilterSet(), nullptr);
    std::string const missing = "/nonexistent/folder/set.sdif";
    try
    {
        p->LoadWfsFrom(zsp::File(missing));
        ADD_FAILURE() << "no exception";
    }
    catch (zsp::exceptions::NoSuchFile const& e)
    {
        // The message, file name and number are compared literally, so a change to the throw in
        // ResolveWfsFile must be made here too.
        EXPECT_EQ(std::string(e.what()), "Could not find file \"" + missing + "\"");
        EXPECT_EQ(e.GetLocation().GetFile(), "VortaWfsPanning");
        EXPECT_EQ(e.GetLocation().GetLine(), 127u);
    }
    // A loaded set is applied to the sources where they are.
    p->SetSourcePosition(0, {1, 3, 0}, zsp::Immediateness::Immediate);
    // The source was placed before the load, so finding it at grid point 2 shows that the load
    // itself placed it again.
    TemporarySdifFile const set(filterSet(4, 8));
    EXPECT_TRUE(p->LoadWfsFrom(zsp::File(set.Path())));
    EXPECT_EQ(p->GetProcessor().GetDelayGainBlock(0).GetCurrentGridPoint(), 2);

    p->SetRampTime(Pan::Milliseconds(12));
    EXPECT_EQ(p->GetRampTime().count(), 12.0);
    p->SetInterpolationTime(Pan::Milliseconds(7));
    EXPECT_EQ(p->GetInterpolationTime().count(), 7.0);
    p->SetInterpolationMode(zsp::Delay::InterpolationMode::Linear);
    EXPECT_EQ(p->GetInterpolationMode(), zsp::Delay::InterpolationMode::Linear);
    p->SetDelayMode(zsp::GenericTapOutMode::VDelay);
    EXPECT_EQ(p->GetDelayMode(), zsp::GenericTapOutMode::VDelay);
    p->SetDelayScalingForWfs(50.0);
    // At 50 percent the delay of grid point 2 for output 1 is half the fixture's, without the
    // source being moved again.
    EXPECT_NEAR(p->GetProcessor().GetDelayGainBlock(0).GetCurrentDelays()[1], fixtureDelay(2, 1) / 2, 1e-12);
}

// "At once" on the panner still ramps the WFS gains.
TEST_F(WfsPanningTest, AtOnceMovesStillRamp)
{
    auto p = make(1, 8);
    TemporarySdifFile const set(filterSet(4, 8));
    p->LoadWfsFrom(zsp::File(set.Path()));
    p->SetSourcePosition(0, {-1, 2, 0}, zsp::Immediateness::Immediate);
    // No audio has been processed since the move, so the current gain must still differ from the
    // pending one, which already holds the target of grid point 0.
    auto const& gains = p->GetProcessor().GetDelayGainBlock(0).GetGainMatrix();
    EXPECT_EQ(gains.GetPendingGain(3), fixtureGain(0, 3));
    EXPECT_NE(gains.GetCurrentGain(3), gains.GetPendingGain(3));
}

TEST_F(WfsPanningTest, ProcessAddingAdds)
{
    auto p = make(1, 8);
    TemporarySdifFile const set(filterSet(4, 8));
    p->LoadWfsFrom(zsp::File(set.Path()));
    // Goes to the renderer directly, because the panner would turn an immediate move into a ramped
    // one.
    p->GetProcessor().SetSourcePosition(0, {1, 3, 0}, true, zsp::Immediateness::Immediate);
    // A second panner in the same state is needed, since rendering advances the renderer and one
    // panner could not play the same block twice.
    auto q = make(1, 8);
    q->LoadWfsFrom(zsp::File(set.Path()));
    q->GetProcessor().SetSourcePosition(0, {1, 3, 0}, true, zsp::Immediateness::Immediate);
    zsp::AudioBuffer<float> in(1, 64), replaced(8, 64), added(8, 64);
    for (unsigned block = 0; block < 4; ++block)
    {
        in.Zero();
        // A sawtooth from -3 to 3 with a period of 7 samples: t = 9 gives 2 - 3 = -1.
        for (unsigned t = 0; t < 64; ++t)
            in.GetChannel(0)[t] = float(t % 7) - 3.0f;
        // Refilled for each block, so an output that was overwritten instead of added to would
        // come out 0.5 too low.
        for (unsigned c = 0; c < 8; ++c)
            std::fill(added.GetChannel(c), added.GetChannel(c) + 64, 0.5f);
        p->Process(replaced, in);
        q->ProcessAdding(added, in);
        for (unsigned c = 0; c < 8; ++c)
            for (unsigned t = 0; t < 64; ++t)
                EXPECT_FLOAT_EQ(added.GetChannel(c)[t], replaced.GetChannel(c)[t] + 0.5f) << block << " " << c;
    }
}

} // namespace
