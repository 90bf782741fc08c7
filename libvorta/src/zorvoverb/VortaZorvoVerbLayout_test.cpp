// Loudspeaker moves sent while audio runs: prepared on the sending thread, taken over between
// blocks. Checked against the same messages applied where they run (no audio): the same gains,
// the same output sample for sample, the same errors in the same order, and a source moved after
// a loudspeaker move panned onto the new layout.
#include "zorvoverb/VortaZorvoVerb.h"
#include "zorvoverb/VortaZorvoVerbTestSupport_test.h"

#include "memory/ZspAllocationCounter.h"

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscInterfaceTestSupport.h"
#include "osc/ZspOscMessage.h"
#include "pan/VortaAmplitudePanning.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Vorta::Pan;
using Vorta::ZorvoVerb;

constexpr double kLayoutRate = 48000.0;
constexpr unsigned int kLayoutBlock = 64;
constexpr unsigned int kLayoutSources = 2;

// N loudspeakers 2 m away on a ring turned by `turn` degrees; `tilt` degrees up and down in turn
// (0: a horizontal ring).
std::string LayoutRing(unsigned int n, double turn, double tilt)
{
    std::string text = "/speakers/aed";
    for (unsigned int k = 0; k < n; ++k)
        text.append(" ")
            .append(std::to_string(turn + 360.0 * k / n - 180.0))
            .append(" ")
            .append(std::to_string(k % 2 == 0 ? tilt : -tilt))
            .append(" 2");
    return text;
}

struct LayoutMoveCase
{
    char const* type;
    unsigned int speakers;
    double tilt; // the rings' tilt; negative: a line along x
};

// The fifth move makes two loudspeakers coincide: refused.
constexpr std::size_t kRefusedLayoutMove = 4;

std::vector<std::string> LayoutMoves(LayoutMoveCase const& c)
{
    if (c.tilt < 0)
        return {"/speakers/xyz -1.5 4 0 -0.5 4 0 0.5 4 0 1.5 4 0", "/speaker/2/xyz -0.6 4 0",
                "/speaker/{3}/xyz 0.45 4 0", "/speakers/xyz -1 4 0 -0.4 4 0 0.4 4 0 1 4 0",
                // coincident: refused by the panners
                "/speaker/2/xyz -1 4 0"};
    std::string const second = std::to_string(360.0 / c.speakers - 180.0 + 7.0);
    std::string const secondTilt = std::to_string(-c.tilt);
    return {LayoutRing(c.speakers, 10.0, c.tilt), "/speaker/2/aed " + second + " " + secondTilt + " 2",
            LayoutRing(c.speakers, -20.0, c.tilt), "/speaker/2/aed " + second + " " + secondTilt + " 1.5",
            // coincident: refused by the panners
            "/speaker/2/aed -200 " + std::to_string(c.tilt) + " 2", LayoutRing(c.speakers, 5.0, c.tilt)};
}

std::unique_ptr<ZorvoVerb> MakeLayoutEngine(LayoutMoveCase const& c)
{
    auto engine = std::make_unique<ZorvoVerb>(8);
    engine->Configure(kLayoutRate, kLayoutBlock, kLayoutSources, c.speakers);
    std::string const layout = c.tilt < 0 ? "/speakers/xyz -1.4 4 0 -0.5 4 0 0.5 4 0 1.4 4 0" : LayoutRing(c.speakers, 0.0, c.tilt);
    // A line of loudspeakers is laid out in "dbap2d", which takes any layout: the vector-base
    // panners of a new box refuse it, "laap" refuses their ring.
    std::string const via = c.tilt < 0 ? "/panning/type dbap2d" : "/panning/type vbap";
    for (std::string const& text : {via, layout, "/panning/type " + std::string(c.type), std::string("/source/1/aed 30 10 2"),
                                   std::string("/source/2/aed -100 -5 3"), std::string("/source/1/spread 25"),
                                   std::string("/source/2/mute 1")})
    {
        // A bundle, whose failures are reported.
        zsp::OscBundle setup;
        setup.Add(zsp::OscMessage::CreateFromText(zsp::String(text)));
        engine->ProcessOsc(setup, 0, false);
    }
    return engine;
}

// One block of a fixed signal (every source a different square wave).
zsp::AudioBuffer<float> LayoutBlock(ZorvoVerb& engine, int block)
{
    return ZorvoVerbTest::RunSquareBlock(engine, kLayoutBlock, block, 5);
}

void ExpectSameGains(Pan const* queued, Pan const* inPlace, std::string const& where)
{
    auto const* a = dynamic_cast<Vorta::AmplitudePanning const*>(queued);
    auto const* b = dynamic_cast<Vorta::AmplitudePanning const*>(inPlace);
    if (a == nullptr || b == nullptr)
        return; // the output comparison covers the others
    for (unsigned int s = 0; s < a->GetNumInputs(); ++s)
        for (unsigned int k = 0; k < a->GetNumOutputs(); ++k)
            ASSERT_EQ(a->GetPendingGain(s, k), b->GetPendingGain(s, k)) << where << ", source " << s << ", output " << k;
}

TEST(ZorvoVerbLayoutTest, QueuedMovesMatchMovesAppliedInPlace)
{
    LayoutMoveCase const cases[] = {
        {"vbap", 6, 0.0},      {"vbap", 6, 30.0},    {"vbip", 6, 30.0},    {"vbap2d", 6, 0.0},
        {"vbip3d", 6, 30.0},   {"vbap3d", 6, 30.0},  {"angular", 6, 0.0},  {"dbap2d", 6, 20.0},
        {"dbap3d", 6, 20.0},   {"knn", 6, 20.0},     {"subwoofers", 6, 0.0}, {"dualbandvbp", 6, 30.0},
        {"lbap", 6, 30.0},     {"laap", 4, -1.0},    {"spcap", 6, 20.0},   {"aep3d", 6, 20.0},
        {"panr", 6, 0.0},      {"hoa2d", 5, 0.0},    {"binaural", 2, 0.0},
    };
    for (LayoutMoveCase const& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.tilt));
        auto queued = MakeLayoutEngine(c);
        auto inPlace = MakeLayoutEngine(c);
        zsp::testing::ConsoleRecorder queuedPosts(*queued), inPlacePosts(*inPlace);
        ASSERT_EQ(queued->GetPanningType(), Pan::getPanTypeMap().GetValueOrThrow(c.type, "", ZSP_HERE));
        int block = 0;
        LayoutBlock(*queued, block);
        LayoutBlock(*inPlace, block++);
        bool const keepsTables = Pan::KeepsLayoutTables(queued->GetPanningType());
        std::vector<std::string> const moves = LayoutMoves(c);
        for (std::size_t move = 0; move < moves.size(); ++move)
        {
            std::string const& text = moves[move];
            // The move, then a source move that must see the new layout.
            for (std::string const& message : {text, std::string("/source/1/aed ") + std::to_string(15 + block) + " 5 2"})
            {
                ZorvoVerbTest::SendQueuedAndInPlace(*queued, *inPlace, message);
            }
            bool const refused = move == kRefusedLayoutMove;
            if (!refused)
            {
                EXPECT_EQ(queued->GetPreparedChanges().GetNumWaiting(), 1u) << text;
            }
            zsp::AudioBuffer<float> const a = LayoutBlock(*queued, block);
            zsp::AudioBuffer<float> const b = LayoutBlock(*inPlace, block++);
            EXPECT_EQ(queued->GetPreparedChanges().GetNumWaiting(), 0u);
            EXPECT_TRUE(queued->GetSpeakerPositions() == inPlace->GetSpeakerPositions()) << text;
            ExpectSameGains(queued->GetDirectPanner(), inPlace->GetDirectPanner(), text);
            ExpectSameGains(queued->GetEarlyPanner(), inPlace->GetEarlyPanner(), text);
            for (unsigned int ch = 0; ch < a.GetNumChannels(); ++ch)
                for (unsigned int i = 0; i < kLayoutBlock; ++i)
                    ASSERT_EQ(a.GetChannel(ch)[i], b.GetChannel(ch)[i]) << text << ", channel " << ch << ", sample " << i;
            // The live panners kept their per-source settings.
            EXPECT_TRUE(queued->GetDirectPanner()->IsSourceMuted(1));
            EXPECT_EQ(queued->GetDirectPanner()->GetOmniSpreadFactor(0), inPlace->GetDirectPanner()->GetOmniSpreadFactor(0));
            if (keepsTables && !refused)
            {
                EXPECT_EQ(queued->GetPreparedChanges().GetNumInstalled(), 1u) << text;
            }
        }
        EXPECT_EQ(queuedPosts.Texts(), inPlacePosts.Texts());
        // Both refusals were reported, with the same text.
        int errors = 0;
        for (std::string const& line : queuedPosts.Texts())
            errors += line.find("Reason: invalid loudspeaker setup") != std::string::npos ? 1 : 0;
        EXPECT_EQ(errors, 1) << (queuedPosts.Texts().empty() ? "" : queuedPosts.Texts().back());
    }
}

// A refused loudspeaker move leaves the layout in use everywhere: in the engine, in its panners
// and in its state; the moves after it start from that layout and are taken over as prepared, as
// without audio. 64 loudspeakers 5.625 degrees apart at 1 m: speaker 3 moved 1.625 degrees from
// speaker 2 (2.8 cm) is refused; speaker 4 then moves.
TEST(ZorvoVerbLayoutTest, ARefusedMoveLeavesThePreviousLayoutEverywhere)
{
    auto const make = [] {
        auto engine = std::make_unique<ZorvoVerb>(8);
        engine->Configure(kLayoutRate, kLayoutBlock, 1, 64);
        return engine;
    };
    auto queued = make();
    auto inPlace = make();
    zsp::testing::ConsoleRecorder queuedPosts(*queued), inPlacePosts(*inPlace);
    struct Move
    {
        char const* text;
        bool refused;
        std::array<double, 4> azimuths; // of speakers 1 to 4 after it, as the state reports them
    };
    Move const moves[] = {{"/speaker/2/aed 7.625 0 1", false, {0.0, 7.625, 11.25, 16.875}},
                          {"/speaker/3/aed 9.25 0 1", true, {0.0, 7.625, 11.25, 16.875}},
                          {"/speaker/4/aed 18.875 0 1", false, {0.0, 7.625, 11.25, 18.875}},
                          {"/speaker/3/aed 12.5 0 1", false, {0.0, 7.625, 12.5, 18.875}}};
    int block = 0;
    for (Move const& move : moves)
    {
        SCOPED_TRACE(move.text);
        zsp::Point3Array const before = queued->GetSpeakerPositions();
        std::size_t const postsBefore = queuedPosts.Texts().size();
        ZorvoVerbTest::SendQueuedAndInPlace(*queued, *inPlace, move.text);
        EXPECT_EQ(queued->GetPreparedChanges().GetNumWaiting(), 1u);
        queued->ReleaseInstalledChanges();
        zsp::AudioBuffer<float> const a = LayoutBlock(*queued, block);
        zsp::AudioBuffer<float> const b = LayoutBlock(*inPlace, block++);
        // Taken over as prepared (refused there, reported at its turn).
        EXPECT_EQ(queued->GetPreparedChanges().GetNumInstalled(), 1u);
        EXPECT_EQ(queuedPosts.Texts().size(), postsBefore + (move.refused ? 1u : 0u));
        EXPECT_EQ(queued->GetSpeakerPositions() == before, move.refused);
        for (ZorvoVerb const* engine : {queued.get(), inPlace.get()})
        {
            EXPECT_TRUE(engine->GetSpeakerPositions() == queued->GetSpeakerPositions());
            for (Pan const* panner : {engine->GetDirectPanner(), engine->GetEarlyPanner()})
                EXPECT_TRUE(panner->GetSpeakersPositions(Pan::Positioning::Absolute) == queued->GetSpeakerPositions());
            std::vector<zsp::OscMessage> layout;
            zsp::OscBundle state = engine->GetCurrentStateAsOscBundle().Flattened();
            state.callMethodForEach([&](zsp::OscMessage& m) {
                if (m.PatternMatches("/speakers/aed"))
                    layout.push_back(m);
            });
            ASSERT_EQ(layout.size(), 1u);
            ASSERT_EQ(layout[0].GetNumArguments(), 3u * 64u);
            for (unsigned int k = 0; k < 4; ++k)
                EXPECT_NEAR(layout[0].GetArgument(3 * k).GetValueAsDouble(), move.azimuths[k], 1e-4) << k;
        }
        for (unsigned int ch = 0; ch < a.GetNumChannels(); ++ch)
            for (unsigned int i = 0; i < kLayoutBlock; ++i)
                ASSERT_EQ(a.GetChannel(ch)[i], b.GetChannel(ch)[i]) << "channel " << ch << ", sample " << i;
    }
    EXPECT_EQ(queuedPosts.Texts(), inPlacePosts.Texts());
    ASSERT_EQ(queuedPosts.Texts().size(), 1u);
    EXPECT_NE(queuedPosts.Texts()[0].find("\"/speaker/3/aed 9.25 0 1\". Reason: invalid loudspeaker setup: speaker #2 "
                                          "and #3 are almost coincident"),
              std::string::npos)
        << queuedPosts.Texts()[0];
}

// Phantom loudspeakers and the triangulation chosen for the panners are used for the tables
// built on the sending thread: a move to a dome, which needs the phantom nadir, is taken over.
TEST(ZorvoVerbLayoutTest, PreparedTablesFollowThePannersLayoutSettings)
{
    auto engine = std::make_unique<ZorvoVerb>(8);
    engine->Configure(kLayoutRate, kLayoutBlock, 1, 5);
    zsp::testing::ConsoleRecorder posts(*engine);
    auto const send = [&](char const* text, bool queued) {
        engine->ProcessOsc(zsp::OscMessage::CreateFromText(zsp::String(text)), 0, queued);
    };
    send("/phantom/nadir 1", false);
    send("/triangulation/mode legacy", false);
    LayoutBlock(*engine, 0);
    send("/speakers/aed 0 0 2 90 0 2 180 0 2 -90 0 2 0 90 2", true);
    EXPECT_EQ(engine->GetPreparedChanges().GetNumWaiting(), 1u);
    LayoutBlock(*engine, 1);
    EXPECT_EQ(engine->GetPreparedChanges().GetNumInstalled(), 1u); // taken over, not rebuilt
    EXPECT_TRUE(engine->GetDirectPanner()->HasPhantomNadir());
    EXPECT_EQ(engine->GetDirectPanner()->GetTriangulationModeName(), zsp::String("legacy"));
    send("/source/1/aed 45 -60 2", true);
    LayoutBlock(*engine, 2);
    auto const* direct = dynamic_cast<Vorta::AmplitudePanning const*>(engine->GetDirectPanner());
    ASSERT_NE(direct, nullptr);
    double energy = 0.0;
    for (unsigned int k = 0; k < 5; ++k)
        energy += direct->GetPendingGain(0, k) * direct->GetPendingGain(0, k);
    EXPECT_GT(energy, 0.0); // below the ring: panned with the phantom nadir, not silenced
    for (std::string const& line : posts.Texts())
        EXPECT_EQ(line.find("error"), std::string::npos) << line;
}

// Phantom loudspeakers and triangulation changed while audio runs: the direct and early panners
// are re-triangulated on the sending thread and take the result between blocks, and the
// loudspeaker moves queued after such a change in the same block are prepared with the new
// settings. The same layouts, settings, gains and output to the bit as the messages applied
// where they run, with a refused change (an unknown mode) and the moves after it.
TEST(ZorvoVerbLayoutTest, LayoutSettingsChangesMatchChangesAppliedInPlace)
{
    LayoutMoveCase const cases[] = {
        {"vbap", 6, 30.0},   {"vbip", 6, 30.0},       {"vbap3d", 6, 30.0},
        {"vbip3d", 6, 30.0}, {"dualbandvbp", 6, 30.0}, {"vbap", 6, 0.0}};
    for (LayoutMoveCase const& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.tilt));
        auto queued = MakeLayoutEngine(c);
        auto inPlace = MakeLayoutEngine(c);
        zsp::testing::ConsoleRecorder queuedPosts(*queued), inPlacePosts(*inPlace);
        std::string const second = std::to_string(360.0 / c.speakers - 180.0 + 7.0);
        std::string const secondTilt = std::to_string(-c.tilt);
        // The messages of each block; each settings change is followed by loudspeaker moves.
        std::vector<std::vector<std::string>> const blocks = {
            {"/phantom/nadir 1", LayoutRing(c.speakers, 10.0, c.tilt)},
            {"/triangulation/mode LEGACY", "/speaker/2/aed " + second + " " + secondTilt + " 2"},
            {"/phantom/zenith 1", "/phantom/nadir 0", LayoutRing(c.speakers, -20.0, c.tilt),
             "/speaker/2/aed " + second + " " + secondTilt + " 1.5"},
            {"/phantom/zenith 1", "/phantom/* 1"}, // the zenith unchanged, then both
            {"/triangulation/mode nonsense", LayoutRing(c.speakers, 5.0, c.tilt)}, // refused in 3-D
            {"/triangulation/mode delaunay", "/phantom/zenith 0", LayoutRing(c.speakers, 15.0, c.tilt)},
            {"/phantom/* 0", "/speaker/2/aed " + second + " " + secondTilt + " 1.8"}};
        std::vector<unsigned int> const preparedBefore = {2, 2, 4, 1};
        bool const spatial = c.tilt != 0.0;
        int block = 0;
        LayoutBlock(*queued, block);
        LayoutBlock(*inPlace, block++);
        for (std::size_t b = 0; b < blocks.size(); ++b)
        {
            std::string const& text = blocks[b].front();
            std::vector<std::string> messages = blocks[b];
            messages.push_back("/source/1/aed " + std::to_string(15 + block) + " 5 2");
            for (std::string const& message : messages)
            {
                ZorvoVerbTest::SendQueuedAndInPlace(*queued, *inPlace, message);
            }
            // Before the refused mode, every change of the block is prepared off the audio thread
            // (a phantom already there changes nothing: it runs at its turn).
            if (b < preparedBefore.size())
            {
                EXPECT_EQ(queued->GetPreparedChanges().GetNumWaiting(), preparedBefore[b]) << text;
            }
            zsp::AudioBuffer<float> const qa = LayoutBlock(*queued, block);
            zsp::AudioBuffer<float> const pb = LayoutBlock(*inPlace, block++);
            EXPECT_EQ(queued->GetPreparedChanges().GetNumWaiting(), 0u);
            EXPECT_TRUE(queued->GetSpeakerPositions() == inPlace->GetSpeakerPositions()) << text;
            for (auto const& [q, p] : {std::pair(queued->GetDirectPanner(), inPlace->GetDirectPanner()),
                                       std::pair(queued->GetEarlyPanner(), inPlace->GetEarlyPanner())})
            {
                EXPECT_EQ(q->HasPhantomZenith(), p->HasPhantomZenith()) << text;
                EXPECT_EQ(q->HasPhantomNadir(), p->HasPhantomNadir()) << text;
                EXPECT_EQ(q->GetTriangulationModeName(), p->GetTriangulationModeName()) << text;
                EXPECT_EQ(q->Is2DPanner(), !spatial) << text;
            }
            ExpectSameGains(queued->GetDirectPanner(), inPlace->GetDirectPanner(), text);
            ExpectSameGains(queued->GetEarlyPanner(), inPlace->GetEarlyPanner(), text);
            for (unsigned int ch = 0; ch < qa.GetNumChannels(); ++ch)
                for (unsigned int i = 0; i < kLayoutBlock; ++i)
                    ASSERT_EQ(qa.GetChannel(ch)[i], pb.GetChannel(ch)[i]) << text << ", channel " << ch << ", sample " << i;
            EXPECT_TRUE(queued->GetDirectPanner()->IsSourceMuted(1));
        }
        EXPECT_EQ(queuedPosts.Texts(), inPlacePosts.Texts());
        // The unknown mode is refused by a 3-D panner only (by the combined types also when the
        // next layout is given to their 3-D inner panner).
        int errors = 0;
        for (std::string const& line : queuedPosts.Texts())
            errors += line.find("Reason: invalid triangulation mode") != std::string::npos ? 1 : 0;
        EXPECT_EQ(errors > 0, spatial);
    }
}

// A panning type change sent while audio runs is built for the layout the moves queued before it
// make, and the moves queued after it in the same block are prepared for the new panners (their
// settings): all taken between blocks, with the same results as the messages applied in place.
TEST(ZorvoVerbLayoutTest, TypeChangesAndTheMovesAroundThemMatchInPlace)
{
    LayoutMoveCase const c{"vbap", 6, 30.0};
    auto queued = MakeLayoutEngine(c);
    auto inPlace = MakeLayoutEngine(c);
    zsp::testing::ConsoleRecorder queuedPosts(*queued), inPlacePosts(*inPlace);
    std::string const second = std::to_string(360.0 / c.speakers - 180.0 + 7.0);
    std::vector<std::vector<std::string>> const blocks = {
        {"/panning/type vbap3d", LayoutRing(c.speakers, 10.0, c.tilt), "/speaker/2/aed " + second + " -30 2"},
        {"/phantom/nadir 1", "/panning/type dbap2d", LayoutRing(c.speakers, -20.0, c.tilt)},
        {LayoutRing(c.speakers, 5.0, c.tilt), "/panning/type vbap", "/speaker/2/aed " + second + " -30 1.5"},
        {"/panning/type vbip", "/phantom/zenith 1", LayoutRing(c.speakers, 15.0, c.tilt)},
        {"/panning/type dualbandvbp", "/speaker/2/aed " + second + " -30 1.8", "/panning/type vbap"}};
    int block = 0;
    LayoutBlock(*queued, block);
    LayoutBlock(*inPlace, block++);
    for (std::vector<std::string> const& texts : blocks)
    {
        std::string const& text = texts.front();
        std::vector<std::string> messages = texts;
        messages.push_back("/source/1/aed " + std::to_string(15 + block) + " 5 2");
        for (std::string const& message : messages)
        {
            ZorvoVerbTest::SendQueuedAndInPlace(*queued, *inPlace, message);
        }
        EXPECT_EQ(queued->GetPreparedChanges().GetNumWaiting(), texts.size()) << text;
        zsp::AudioBuffer<float> const qa = LayoutBlock(*queued, block);
        zsp::AudioBuffer<float> const pb = LayoutBlock(*inPlace, block++);
        EXPECT_EQ(queued->GetPanningType(), inPlace->GetPanningType()) << text;
        EXPECT_TRUE(queued->GetSpeakerPositions() == inPlace->GetSpeakerPositions()) << text;
        EXPECT_TRUE(queued->GetDirectPanner()->GetSpeakersPositions(Pan::Positioning::Absolute) ==
                    inPlace->GetDirectPanner()->GetSpeakersPositions(Pan::Positioning::Absolute))
            << text;
        EXPECT_TRUE(queued->GetDirectPanner()->GetLayoutSettings() == inPlace->GetDirectPanner()->GetLayoutSettings())
            << text;
        ExpectSameGains(queued->GetDirectPanner(), inPlace->GetDirectPanner(), text);
        ExpectSameGains(queued->GetEarlyPanner(), inPlace->GetEarlyPanner(), text);
        for (unsigned int ch = 0; ch < qa.GetNumChannels(); ++ch)
            for (unsigned int i = 0; i < kLayoutBlock; ++i)
                ASSERT_EQ(qa.GetChannel(ch)[i], pb.GetChannel(ch)[i]) << text << ", channel " << ch << ", sample " << i;
    }
    EXPECT_EQ(queuedPosts.Texts(), inPlacePosts.Texts());
}

// A wildcard in the first word ("/*/2/aed" moves source 2 and loudspeaker 2): the message runs
// whole at its turn, its loudspeaker part taking the layout prepared for it. The same results as
// the messages applied where they run.
TEST(ZorvoVerbLayoutTest, WildcardMovesMatchMovesAppliedInPlace)
{
    LayoutMoveCase const cases[] = {{"vbap", 6, 0.0}, {"vbap", 6, 30.0}, {"dbap2d", 6, 20.0}, {"knn", 6, 20.0},
                                    {"hoa2d", 5, 0.0}};
    for (LayoutMoveCase const& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.tilt));
        auto queued = MakeLayoutEngine(c);
        auto inPlace = MakeLayoutEngine(c);
        zsp::testing::ConsoleRecorder queuedPosts(*queued), inPlacePosts(*inPlace);
        std::string const ring = LayoutRing(c.speakers, 12.0, c.tilt);
        std::string const second = std::to_string(360.0 / c.speakers - 180.0 + 9.0);
        // A ring whose second loudspeaker stands on the first: refused by the panners.
        std::string coincident = "/speaker?/aed";
        for (unsigned int k = 0; k < c.speakers; ++k)
        {
            unsigned int const at = k == 1 ? 0 : k;
            coincident += " " + std::to_string(360.0 * at / c.speakers - 180.0) + " " +
                          std::to_string(at % 2 == 0 ? c.tilt : -c.tilt) + " 2";
        }
        // The messages of each block.
        std::vector<std::vector<std::string>> const moves = {
            {"/*/2/aed " + second + " " + std::to_string(-c.tilt) + " 2"}, // source 2 and loudspeaker 2
            {"/speake?s" + ring.substr(std::string("/speakers").size())},
            {"/s*/1/aed " + std::to_string(-176.0) + " " + std::to_string(c.tilt) + " 2.5"},
            {coincident, "/*/2/aed " + second + " " + std::to_string(-c.tilt) + " 1.5"},
            {"/*/3/aed 20 0 2", "/*/2/aed " + second + " " + std::to_string(-c.tilt) + " 1.8"}};
        int block = 0;
        LayoutBlock(*queued, block);
        LayoutBlock(*inPlace, block++);
        for (std::vector<std::string> const& texts : moves)
        {
            std::string const text = texts.back();
            std::vector<std::string> messages = texts;
            messages.push_back("/source/1/aed " + std::to_string(15 + block) + " 5 2");
            for (std::string const& message : messages)
            {
                ZorvoVerbTest::SendQueuedAndInPlace(*queued, *inPlace, message);
            }
            zsp::AudioBuffer<float> const a = LayoutBlock(*queued, block);
            zsp::AudioBuffer<float> const b = LayoutBlock(*inPlace, block++);
            EXPECT_TRUE(queued->GetSpeakerPositions() == inPlace->GetSpeakerPositions()) << text;
            EXPECT_TRUE(queued->GetSourcePositions() == inPlace->GetSourcePositions()) << text;
            ExpectSameGains(queued->GetDirectPanner(), inPlace->GetDirectPanner(), text);
            ExpectSameGains(queued->GetEarlyPanner(), inPlace->GetEarlyPanner(), text);
            for (unsigned int ch = 0; ch < a.GetNumChannels(); ++ch)
                for (unsigned int i = 0; i < kLayoutBlock; ++i)
                    ASSERT_EQ(a.GetChannel(ch)[i], b.GetChannel(ch)[i]) << text << ", channel " << ch << ", sample " << i;
        }
        EXPECT_EQ(queuedPosts.Texts(), inPlacePosts.Texts());
    }
}

// "/reference/..." reaches the engine's panners and moves their listener: its re-localisations
// (prepared on the sending thread, taken by the panners' listener setters) and the loudspeaker
// moves and settings changes after it (prepared for that listener) leave the engine as in place.
TEST(ZorvoVerbLayoutTest, ReferenceMovesAndTheMovesAfterThemMatchInPlace)
{
    LayoutMoveCase const cases[] = {{"vbap", 6, 0.0}, {"vbap3d", 6, 30.0}, {"dbap2d", 6, 20.0}, {"knn", 6, 20.0}};
    for (LayoutMoveCase const& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.tilt));
        auto queued = MakeLayoutEngine(c);
        auto inPlace = MakeLayoutEngine(c);
        zsp::testing::ConsoleRecorder queuedPosts(*queued), inPlacePosts(*inPlace);
        std::vector<std::string> const moves = LayoutMoves(c);
        std::vector<std::vector<std::string>> const blocks = {
            {"/reference/yaw 20", "/reference/xyz 0.1 0.05 0"},
            {moves[0], "/source/1/aed 40 5 2", moves[1]},
            {"/phantom/nadir 1", moves[2]},
            {"/reference/yaw -15"},
            {moves[3], "/triangulation/mode legacy", moves[5]}};
        int block = 0;
        LayoutBlock(*queued, block);
        LayoutBlock(*inPlace, block++);
        unsigned int prepared = 0;
        for (std::vector<std::string> const& texts : blocks)
        {
            std::string const text = texts.front();
            for (std::string const& message : texts)
            {
                ZorvoVerbTest::SendQueuedAndInPlace(*queued, *inPlace, message);
            }
            prepared += queued->GetPreparedChanges().GetNumWaiting();
            zsp::AudioBuffer<float> const a = LayoutBlock(*queued, block);
            zsp::AudioBuffer<float> const b = LayoutBlock(*inPlace, block++);
            queued->ReleaseInstalledChanges();
            EXPECT_TRUE(queued->GetSpeakerPositions() == inPlace->GetSpeakerPositions()) << text;
            EXPECT_TRUE(queued->GetDirectPanner()->GetListenerOrientation() ==
                        inPlace->GetDirectPanner()->GetListenerOrientation())
                << text;
            ExpectSameGains(queued->GetDirectPanner(), inPlace->GetDirectPanner(), text);
            ExpectSameGains(queued->GetEarlyPanner(), inPlace->GetEarlyPanner(), text);
            for (unsigned int ch = 0; ch < a.GetNumChannels(); ++ch)
                for (unsigned int i = 0; i < kLayoutBlock; ++i)
                    ASSERT_EQ(a.GetChannel(ch)[i], b.GetChannel(ch)[i]) << text << ", channel " << ch << ", sample " << i;
        }
        EXPECT_GE(prepared, 4u);
        EXPECT_EQ(queuedPosts.Texts(), inPlacePosts.Texts());
    }
}

// "/set/<address>" runs the address (silently): a loudspeaker move, phantom or triangulation
// change, "/reference/..." move or wildcard first word sent so is prepared as the address itself. The layout never changes where the sending thread did not foresee it, so the moves
// queued after it are taken over as prepared too; the block that runs them allocates nothing and
// the output, layout and console lines are those of the same messages run where they arrive.
TEST(ZorvoVerbLayoutTest, MovesSentThroughSetArePreparedAndTheMovesAfterThemToo)
{
    auto const make = [] {
        auto engine = std::make_unique<ZorvoVerb>(8);
        engine->Configure(kLayoutRate, kLayoutBlock, kLayoutSources, 6);
        zsp::OscBundle setup;
        setup.Add(zsp::OscMessage::CreateFromText("/panning/type vbap"));
        engine->ProcessOsc(setup, 0, false);
        return engine;
    };
    auto queued = make();
    auto inPlace = make();
    // The lines kept in storage made here: a post on the audio thread allocates nothing in it.
    struct Lines : zsp::MaxConsoleNotifier::Listener
    {
        explicit Lines(ZorvoVerb& engine_) : engine(engine_)
        {
            for (std::string& text : texts)
                text.reserve(512);
            engine.AddMaxConsoleListener(this);
        }
        ~Lines() override { engine.RemoveMaxConsoleListener(this); }
        void Post(zsp::MaxConsoleNotifier const&, zsp::MaxConsoleNotifier::Notification const&,
                  zsp::String const& text) override
        {
            if (count < texts.size())
                texts[count].assign(text.ToStringView().substr(0, 511));
            ++count;
        }
        ZorvoVerb& engine;
        std::array<std::string, 4> texts;
        std::size_t count = 0;
    };
    Lines queuedPosts(*queued), inPlacePosts(*inPlace);
    std::string const turned = LayoutRing(6, 5.0, 20.0);
    std::vector<std::vector<std::string>> const blocks = {
        {"/set" + turned, "/speaker/2/aed -115 -20 2", "/source/1/aed 30 0 1"},
        {"/set/speaker/3/aed -60 20 2", "/speaker/4/aed 5 -20 2"},
        // Coincident: refused with the line that names the message as it was sent.
        {"/set/speaker/2/aed -175 20 2", "/speaker/5/aed 60 20 2"},
        // Settings, listener moves and a first word that reaches both loudspeakers and sources:
        // the address after "/set" is prepared and run at its turn as "/set" runs it.
        {"/set/phantom/nadir 1", "/speaker/6/aed 120 -20 2", "/source/2/aed -30 10 1"},
        {"/set/triangulation/mode legacy", "/speaker/4/aed 10 -20 2"},
        {"/set/phantom/* 0", "/source/1/aed 50 0 1"},
        {"/set/reference/yaw 30", "/speaker/5/aed 65 20 2", "/source/2/aed -40 10 1"},
        {"/set/reference/pitch 5", "/set/speaker/3/aed -65 20 2"},
        {"/set/*/2/aed -110 -20 2", "/speaker/3/aed -60 20 2"},
    };
    LayoutBlock(*queued, 0);
    LayoutBlock(*inPlace, 0);
    int block = 0;
    for (std::vector<std::string> const& texts : blocks)
    {
        SCOPED_TRACE(texts.front());
        for (std::string const& text : texts)
            ZorvoVerbTest::SendQueuedAndInPlace(*queued, *inPlace, text);
        queued->ReleaseInstalledChanges();
        zsp::AudioBuffer<float> in(queued->GetNumInputs(), kLayoutBlock);
        zsp::AudioBuffer<float> out(queued->GetNumOutputs(), kLayoutBlock);
        in.Zero();
        in.GetChannel(0)[0] = 1.0f;
        ZorvoVerbTest::BlockAllocations const counted = ZorvoVerbTest::PerformCounted(*queued, out, in);
        ZSP_EXPECT_NO_HEAP_USE(counted);
        queued->ReleaseInstalledChanges();
        zsp::AudioBuffer<float> other(inPlace->GetNumOutputs(), kLayoutBlock);
        inPlace->Perform(other, in);
        ++block;
        EXPECT_TRUE(queued->GetSpeakerPositions() == inPlace->GetSpeakerPositions());
        for (Pan const* panner : {queued->GetDirectPanner(), queued->GetEarlyPanner()})
            EXPECT_TRUE(panner->GetSpeakersPositions(Pan::Positioning::Absolute) == queued->GetSpeakerPositions());
        for (unsigned int ch = 0; ch < out.GetNumChannels(); ++ch)
            for (unsigned int i = 0; i < kLayoutBlock; ++i)
                ASSERT_EQ(out.GetChannel(ch)[i], other.GetChannel(ch)[i]) << "channel " << ch << ", sample " << i;
    }
    EXPECT_EQ(block, static_cast<int>(blocks.size()));
    EXPECT_EQ(queuedPosts.texts, inPlacePosts.texts);
    ASSERT_EQ(queuedPosts.count, 1u);
    ASSERT_EQ(inPlacePosts.count, 1u);
    EXPECT_EQ(queuedPosts.texts[0].rfind("when processing \"/set/speaker/2/aed -175 20 2\". Reason: invalid loudspeaker "
                                           "setup: speaker #1 and #2 are almost coincident",
                                           0),
              0u)
        << queuedPosts.texts[0];
}

} // namespace
