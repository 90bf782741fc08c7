// Source moves run by the audio thread, many to a block: the early pair is placed once per run of
// moves (it follows the source positioned last). Checked against the same messages applied one
// by one where they run (no audio): the same pair positions, the same pending gains and the same
// output sample for sample, block after block, with the messages that must see the pair placed
// (early width, per-source settings the panners take, a panning type change) between moves.
#include "zorvoverb/VortaZorvoVerb.h"
#include "zorvoverb/VortaZorvoVerbTestSupport_test.h"

#include "geometry/ZspCoordinatesConverter.h"
#include "geometry/ZspCoordinatesFormat.h"
#include "memory/ZspAllocationCounter.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscInterfaceTestSupport.h"
#include "osc/ZspOscMessage.h"
#include "pan/VortaAmplitudePanning.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Vorta::Pan;
using Vorta::ZorvoVerb;

constexpr double kMovesRate = 48000.0;
constexpr unsigned int kMovesBlock = 64;
constexpr unsigned int kMovesSources = 4;
constexpr unsigned int kMovesSpeakers = 8;

std::unique_ptr<ZorvoVerb> MakeMovesEngine()
{
    auto engine = std::make_unique<ZorvoVerb>(8);
    engine->Configure(kMovesRate, kMovesBlock, kMovesSources, kMovesSpeakers);
    return engine;
}

zsp::AudioBuffer<float> MovesBlock(ZorvoVerb& engine, int block)
{
    return ZorvoVerbTest::RunSquareBlock(engine, kMovesBlock, block, 4);
}

void ExpectSameMovesGains(Pan const* queued, Pan const* inPlace, std::string const& where)
{
    ASSERT_TRUE(queued->GetSourcePositions() == inPlace->GetSourcePositions()) << where;
    auto const* a = dynamic_cast<Vorta::AmplitudePanning const*>(queued);
    auto const* b = dynamic_cast<Vorta::AmplitudePanning const*>(inPlace);
    if (a == nullptr || b == nullptr)
        return; // the output comparison covers the others
    for (unsigned int s = 0; s < a->GetNumInputs(); ++s)
        for (unsigned int k = 0; k < a->GetNumOutputs(); ++k)
        {
            ASSERT_EQ(a->GetPendingGain(s, k), b->GetPendingGain(s, k)) << where << ", source " << s << ", output " << k;
            ASSERT_EQ(a->GetCurrentGain(s, k), b->GetCurrentGain(s, k)) << where << ", source " << s << ", output " << k;
        }
}

TEST(ZorvoVerbMovesTest, MovesRunByTheAudioThreadMatchMovesAppliedOneByOne)
{
    // The messages sent before a block, and the number of blocks then run (2 by default). The
    // gains ramp over 1440 samples and settle after two such periods without a change.
    struct MovesStep
    {
        std::vector<std::string> messages;
        int numBlocks = 2;
    };
    std::vector<MovesStep> const blocks = {
        {{"/source/1/aed 30 0 2", "/source/2/aed -40 10 3", "/source/3/xyz 1 1 0", "/source/4/aed 170 0 1"}, 50},
        // the pair leaves source 4 and comes back to it: recomputed, as one by one, so a ramp
        // period starts here
        {{"/source/2/aed -45 10 3", "/source/4/aed 170 0 1"}},
        // nothing moves: nothing recomputed
        {{"/source/4/aed 170 0 1", "/source/4/aed 170 0 1"}},
        // the pair moves: its ramp lands at the end of the period started above
        {{"/source/1/aed 25 0 2"}, 30},
        // the same source several times, a wildcard, a list of every source
        {{"/source/1/aed 31 0 2", "/source/1/aed 35 0 2", "/source/*/xy 1 2", "/source/{1,3}/azim 20",
         "/sources/aed 10 0 2 20 0 2 30 0 2 40 0 2", "/source/2/elev 30"}},
        // messages that must see the pair placed, between moves
        {{"/source/3/aed 60 0 2", "/early/width 60", "/source/1/aed 80 0 2", "/source/1/spread 40",
         "/source/2/aed -80 0 2", "/source/2/mute 1", "/source/4/aed 100 0 2"}},
        // a refused move and an index out of range between moves
        {{"/source/1/aed 90 0 2", "/source/9/aed 1 0 2", "/source/2/aed 95 0 2", "/source/1/aperture 3",
         "/source/3/aed 97 0 2"}},
        // another type (its pair held as well), then back
        {{"/source/1/aed 120 0 2", "/panning/type dbap2d", "/source/2/aed 130 0 2", "/source/3/aed 135 0 2"}},
        {{"/source/4/aed 140 0 2", "/panning/type vbap", "/source/1/aed 150 0 2", "/source/2/aed 155 0 2"}},
        {{}},
        {{"/source/2/aed 155 0 2", "/source/3/aed -10 0 2"}, 50},
    };
    auto queued = MakeMovesEngine();
    auto inPlace = MakeMovesEngine();
    zsp::testing::ConsoleRecorder queuedPosts(*queued), inPlacePosts(*inPlace);
    int block = 0;
    for (MovesStep const& step : blocks)
    {
        std::string const where = "block " + std::to_string(block);
        for (std::string const& text : step.messages)
            ZorvoVerbTest::SendQueuedAndInPlace(*queued, *inPlace, text);
        // The block that runs the messages, then one more (the gain ramps go on).
        for (int repeat = 0; repeat < step.numBlocks; ++repeat)
        {
            zsp::AudioBuffer<float> const a = MovesBlock(*queued, block);
            zsp::AudioBuffer<float> const b = MovesBlock(*inPlace, block++);
            ExpectSameMovesGains(queued->GetEarlyPanner(), inPlace->GetEarlyPanner(), where + ", early");
            ExpectSameMovesGains(queued->GetDirectPanner(), inPlace->GetDirectPanner(), where + ", direct");
            for (unsigned int ch = 0; ch < a.GetNumChannels(); ++ch)
                for (unsigned int i = 0; i < kMovesBlock; ++i)
                    ASSERT_EQ(a.GetChannel(ch)[i], b.GetChannel(ch)[i]) << where << ", channel " << ch << ", sample " << i;
        }
    }
    EXPECT_EQ(queuedPosts.Texts(), inPlacePosts.Texts());
    EXPECT_FALSE(queuedPosts.Texts().empty()); // the refused messages were reported
}

// The other gain panners too take the early pair once per run of moves (their rows are pure
// functions of the positions): the same results as one by one, for a type of each family.
TEST(ZorvoVerbMovesTest, GainPannersPlaceTheEarlyPairOncePerRun)
{
    struct TypeCase
    {
        char const* type;
        unsigned int speakers;
    };
    for (TypeCase const c : {TypeCase{"hoa3d", 9}, TypeCase{"hoa2d", 7}, TypeCase{"aep3d", 8}, TypeCase{"dbap3d", 8},
                             TypeCase{"spcap", 8}, TypeCase{"knn", 8}, TypeCase{"angular", 8}, TypeCase{"surround", 4}})
    {
        SCOPED_TRACE(c.type);
        auto const make = [&c] {
            auto engine = std::make_unique<ZorvoVerb>(8);
            engine->Configure(kMovesRate, kMovesBlock, kMovesSources, c.speakers);
            engine->ProcessOsc(zsp::OscMessage::CreateFromText(zsp::String("/panning/type " + std::string(c.type))), 0,
                               false);
            return engine;
        };
        auto queued = make();
        auto inPlace = make();
        ASSERT_TRUE(queued->GetEarlyPanner()->LastSourceMoveWins());
        for (int block = 0; block < 12; ++block)
        {
            // Every source, one of them twice, the last going back to where it was two blocks ago.
            for (unsigned int s = 1; s <= kMovesSources; ++s)
                ZorvoVerbTest::SendQueuedAndInPlace(*queued, *inPlace,
                                                    "/source/" + std::to_string(s) + "/aed " +
                                                        std::to_string(30 * block + 80 * s) + " " +
                                                        std::to_string(5 * (s % 3)) + " " + std::to_string(1 + 0.5 * s));
            ZorvoVerbTest::SendQueuedAndInPlace(*queued, *inPlace,
                                                "/source/2/aed " + std::to_string(30 * (block & ~1)) + " 10 2");
            zsp::AudioBuffer<float> const a = MovesBlock(*queued, block);
            zsp::AudioBuffer<float> const b = MovesBlock(*inPlace, block);
            std::string const where = "block " + std::to_string(block);
            ExpectSameMovesGains(queued->GetEarlyPanner(), inPlace->GetEarlyPanner(), where + ", early");
            ExpectSameMovesGains(queued->GetDirectPanner(), inPlace->GetDirectPanner(), where + ", direct");
            for (unsigned int ch = 0; ch < a.GetNumChannels(); ++ch)
                for (unsigned int i = 0; i < kMovesBlock; ++i)
                    ASSERT_EQ(a.GetChannel(ch)[i], b.GetChannel(ch)[i]) << where << ", channel " << ch << ", sample " << i;
        }
    }
}

// A bundle of moves (as a patcher's automation frame arrives) is one run: the same result.
TEST(ZorvoVerbMovesTest, BundledMovesMatchMovesAppliedOneByOne)
{
    auto queued = MakeMovesEngine();
    auto inPlace = MakeMovesEngine();
    zsp::testing::ConsoleRecorder queuedPosts(*queued), inPlacePosts(*inPlace);
    for (int block = 0; block < 6; ++block)
    {
        std::vector<std::string> texts;
        for (unsigned int s = 1; s <= kMovesSources; ++s)
            texts.push_back("/source/" + std::to_string(s) + "/aed " + std::to_string(25 * block + 90 * s) + " 5 2");
        // Every other frame, the last source goes back to where the previous frame put it.
        if (block % 2 == 1)
            texts.push_back("/source/4/aed " + std::to_string(25 * (block - 1) + 360) + " 5 2");
        zsp::OscBundle frame;
        for (std::string const& text : texts)
        {
            frame.Add(zsp::OscMessage::CreateFromText(zsp::String(text)));
            inPlace->ProcessOsc(zsp::OscMessage::CreateFromText(zsp::String(text)), 0, false);
        }
        queued->ProcessOsc(frame, 0, true);
        zsp::AudioBuffer<float> const a = MovesBlock(*queued, block);
        zsp::AudioBuffer<float> const b = MovesBlock(*inPlace, block);
        ExpectSameMovesGains(queued->GetEarlyPanner(), inPlace->GetEarlyPanner(), "bundle " + std::to_string(block));
        for (unsigned int ch = 0; ch < a.GetNumChannels(); ++ch)
            for (unsigned int i = 0; i < kMovesBlock; ++i)
                ASSERT_EQ(a.GetChannel(ch)[i], b.GetChannel(ch)[i]) << "bundle " << block << ", channel " << ch;
    }
    EXPECT_TRUE(queuedPosts.Texts().empty());
}

// A move in "aed" keeps the source where the state reports it, as a move to the same point in
// any other form does: the position the state's aed values give back, to the bit (a move made
// from the very values it reports takes its point as it is). Values the state writes (32-bit
// floats within the ranges) and others: beyond the ranges, past the poles, negative, zero and
// tiny, a signed zero, and doubles no float holds.
TEST(ZorvoVerbMovesTest, MovesInAedKeepTheReportedPosition)
{
    struct Aed
    {
        double azimuth, elevation, distance;
    };
    Aed const cases[] = {{0.0, 0.0, 1.0},       {30.0, 5.0, 2.0},         {180.0, 0.0, 2.0},    {-180.0, 0.0, 2.0},
                         {190.0, 10.0, 3.0},    {-190.0, -10.0, 3.0},     {45.0, 90.0, 2.0},    {45.0, -90.0, 2.0},
                         {45.0, 95.0, 2.0},     {45.0, -95.0, 1.0},       {10.0, 0.0, 0.0},     {10.0, 0.0, -1.0},
                         {1e-30, 0.0, 2.0},     {0.0, 1e-30, 2.0},        {-0.0, -0.0, 2.0},    {359.9, 89.99, 1e-6},
                         {720.5, -270.0, 5.0},  {12.345678, -7.654321, 3.333333}, {-90.0, 45.0, 1e20},
                         {0.1, 0.2, 0.3},       {-123.456789012345, 67.8901234567, 4.56789012345}};
    auto engine = MakeMovesEngine();
    for (Aed const& c : cases)
        for (bool doubles : {false, true})
        {
            zsp::OscMessage move(zsp::OscAddressPattern("/source/2/aed"));
            double values[3] = {c.azimuth, c.elevation, c.distance};
            for (double& v : values)
            {
                if (!doubles)
                    v = static_cast<float>(v);
                if (doubles)
                    move.AddArgument(zsp::OscArgument::FromFloat64(v)); // as a binary message may
                else
                    move.Add(static_cast<float>(v));
            }
            ASSERT_TRUE(engine->ProcessMessage(move, {}));
            zsp::Point3 made;
            zsp::CoordinatesConverter::Float2Coordinates(made, zsp::Coordinates::Format::Aed, values, 3);
            zsp::Point3 const expected = ZorvoVerb::AsReported(made);
            zsp::Point3 const& kept = engine->GetSourcePositions()[1];
            std::string const where = std::to_string(c.azimuth) + " " + std::to_string(c.elevation) + " " +
                                      std::to_string(c.distance) + (doubles ? " (doubles)" : " (floats)");
            EXPECT_EQ(std::bit_cast<std::uint64_t>(kept.x), std::bit_cast<std::uint64_t>(expected.x)) << where;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(kept.y), std::bit_cast<std::uint64_t>(expected.y)) << where;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(kept.z), std::bit_cast<std::uint64_t>(expected.z)) << where;
        }
}

// More messages queued between two blocks than ever before (also beyond the 1024 messages the
// queue keeps for reuse): the block that runs them neither allocates nor frees, from the first
// block of each new count on. The queue's storage grows on the sending threads only.
TEST(ZorvoVerbMovesTest, AGrowingNumberOfQueuedMessagesAllocatesNothingOnTheAudioThread)
{
    std::unique_ptr<ZorvoVerb> engine = MakeMovesEngine();
    int block = 0;
    MovesBlock(*engine, block++);
    engine->ReleaseInstalledChanges();
    for (unsigned int count : {1u, 2u, 3u, 5u, 8u, 16u, 64u, 256u, 1024u, 1500u})
    {
        SCOPED_TRACE(std::to_string(count) + " messages");
        // As many messages one by one, then as many again in one bundle.
        zsp::OscBundle bundle;
        for (unsigned int m = 0; m < 2 * count; ++m)
        {
            std::string const text = "/source/" + std::to_string(m % kMovesSources + 1) + "/aed " +
                                     std::to_string(static_cast<int>((m * 37 + count) % 360) - 180) + " 0 1";
            zsp::OscMessage const message = zsp::OscMessage::CreateFromText(zsp::String(text));
            if (m < count)
                engine->ProcessOsc(message, 0, true);
            else
                bundle.Add(message);
        }
        engine->ProcessOsc(bundle, 0, true);
        zsp::AudioBuffer<float> in(engine->GetNumInputs(), kMovesBlock);
        zsp::AudioBuffer<float> out(engine->GetNumOutputs(), kMovesBlock);
        in.Zero();
        ZorvoVerbTest::BlockAllocations const counted = ZorvoVerbTest::PerformCounted(*engine, out, in);
        engine->ReleaseInstalledChanges();
        ZSP_EXPECT_NO_HEAP_USE(counted);
        ++block;
    }
}

} // namespace
