// The panners' OSC receiver on the audio thread: once warm, the queued messages a user automates
// (source moves in every coordinate form and through wildcards, mutes, spreads, loudspeaker
// moves) run without allocating or freeing, for every panner type. Loudspeaker moves are
// sent as a host sends them while audio runs (ProcessOsc, queued): the layout and its tables are
// made on the sending thread. Listener moves are among them for the types without layout tables;
// for the others a listener move relocates the layout, and they rebuild their tables
// (triangulation, gains) where it runs. This program's operator new/delete family counts per
// thread (memory/ZspAllocationCounter.h).
#define ZSP_ALLOCATION_COUNTER_DEFINE_HOOK
#include "memory/ZspAllocationCounter.h"

#include "geometry/ZspPoint3Array.h"
#include "pan/VortaNullPanning.h"
#include "pan/VortaPan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Vorta::Pan;
using Type = Pan::Type;

constexpr unsigned int kSources = 3;

// Four loudspeakers above and four below the horizontal plane: a layout every 2-D and 3-D type
// takes.
zsp::Point3Array Cube()
{
    zsp::Point3Array layout;
    for (int k = 0; k < 8; ++k)
    {
        zsp::Point3 p;
        p.SetFromSpherical(0.25 * 3.141592653589793 * (2 * (k % 4) + 1), (k < 4 ? 0.6 : -0.6), 2.0);
        layout.PushBack(p);
    }
    return layout;
}

std::vector<std::string> Round(int round)
{
    std::string const a = std::to_string(-150 + 11 * round);
    std::string const d = std::to_string(1.5 + 0.25 * (round % 4));
    std::string const s = std::to_string(0.1 * (round % 5));
    std::vector<std::string> texts;
    for (unsigned int i = 1; i <= kSources; ++i)
    {
        std::string const n = std::to_string(i);
        texts.push_back("/source/" + n + "/aed " + a + " 10 " + d);
        texts.push_back("/source/" + n + "/xyz " + s + " " + d + " 0.3");
        texts.push_back("/source/" + n + "/xy " + d + " " + s);
    }
    texts.push_back("/source/*/aed " + a + " 0 " + d);
    texts.push_back("/source/[1-2]/azim " + a);
    texts.push_back("/source/{1,3}/dist " + d);
    texts.push_back("/source/2/mute " + std::to_string(round % 2));
    texts.push_back("/source/2/mute 0");
    texts.push_back("/source/1/spread " + s);
    return texts;
}

zsp::OscMessage Parse(std::string const& text) { return zsp::OscMessage::CreateFromText(zsp::String(text)); }

std::string PanRealtimeNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// The layout scaled about the listener (a layout every type that took it takes again: planar
// stays planar, a line along the x axis stays one).
zsp::Point3Array PanRealtimeScaled(zsp::Point3Array const& layout, double factor)
{
    zsp::Point3Array scaled = layout;
    for (zsp::Point3& p : scaled)
        p = zsp::Point3(factor * p.x, factor * p.y, factor * p.z);
    return scaled;
}

double PanRealtimeFactor(int round, int move) { return 1.0 + 0.02 * (round % 5) + 0.01 * move; }

std::string PanRealtimeXyz(zsp::Point3 const& p)
{
    return PanRealtimeNumber(p.x) + " " + PanRealtimeNumber(p.y) + " " + PanRealtimeNumber(p.z);
}

// Two whole-layout moves and single-loudspeaker moves (spelt out and through a wildcard that
// selects one, in the index or in the first word), with source moves between them: the layout
// last set is `layout` scaled by PanRealtimeFactor(round, 1).
std::vector<std::string> PanRealtimeSpeakerMoves(zsp::Point3Array const& layout, int round)
{
    std::vector<std::string> texts;
    for (int move = 0; move < 2; ++move)
    {
        zsp::Point3Array const turned = PanRealtimeScaled(layout, PanRealtimeFactor(round, move));
        std::string list = "/speakers/xyz";
        for (zsp::Point3 const& p : turned)
            list.append(" ").append(PanRealtimeXyz(p));
        texts.push_back(list);
        texts.push_back("/source/1/xyz 1 " + PanRealtimeNumber(0.5 + 0.1 * round) + " 0");
        texts.push_back("/speaker/1/xyz " + PanRealtimeXyz(turned[0]));
        if (turned.Size() > 1)
            texts.push_back("/speaker/[2]/xyz " + PanRealtimeXyz(turned[1]));
        if (move == 1)
        {
            // The same layout again through a wildcard first word selecting one loudspeaker word.
            texts.push_back("/speake?s" + list.substr(std::string("/speakers").size()));
            texts.push_back("/sp*r/1/xyz " + PanRealtimeXyz(turned[0]));
        }
    }
    return texts;
}

TEST(VortaPanOscRealtime, QueuedAutomationNeitherAllocatesNorFreesForEveryPannerType)
{
    int tested = 0;
    for (int v = 0; v < static_cast<int>(Type::Null); ++v)
    {
        Type const type = static_cast<Type>(v);
        unsigned int outputs = 0;
        for (unsigned int candidate : {8u, 2u, 4u, 9u, 16u, 6u})
            if (Pan::SupportsConfiguration(type, candidate))
            {
                outputs = candidate;
                break;
            }
        std::unique_ptr<Pan> pan(Pan::Create(kSources, outputs, type, Pan::SubType::Direct));
        if (outputs == 0 || dynamic_cast<Vorta::NullPanning*>(pan.get()) != nullptr)
            continue; // no panner of this type is built here
        SCOPED_TRACE(Pan::GetTypeName(type).c_str());
        ++tested;
        pan->SetSamplerate(48000.0);
        pan->SetMaxBlockSize(64);
        if (outputs == 8)
        {
            zsp::Point3Array const own = pan->GetSpeakersPositions(Pan::Positioning::Absolute);
            try
            {
                pan->SetLoudspeakerPositions(Cube(), zsp::Immediateness::Immediate);
            }
            catch (std::exception const&)
            {
                // A planar or line type refuses it (and stores it all the same): its own layout
                // back.
                pan->SetLoudspeakerPositions(own, zsp::Immediateness::Immediate);
            }
        }

        zsp::Point3Array const layout = pan->GetSpeakersPositions(Pan::Positioning::Absolute);
        // The triangulating vector-base types also get phantom and triangulation changes.
        bool const triangulated = Pan::LayoutSettingsShapeTables(type);
        // The types without layout tables follow a listener move in place without allocating.
        bool const followsListenerInPlace = !Pan::KeepsLayoutTables(type);
        bool const planar = pan->Is2DPanner();
        // A wildcard selecting several loudspeakers (the line array refuses it: not on its line).
        bool const severalAtOnce = type != Type::Laap;
        auto const speakerMoves = [&](int round) {
            std::vector<std::string> texts = PanRealtimeSpeakerMoves(layout, round);
            if (severalAtOnce)
                texts.insert(texts.begin() + 1, "/speaker/[1-2]/dist " + PanRealtimeNumber(2.0 + 0.05 * round));
            if (triangulated)
            {
                // Both phantoms off at the start of a round and at its end.
                texts.insert(texts.begin() + 1, "/phantom/nadir 1");
                texts.push_back(round % 2 == 0 ? "/triangulation/mode legacy" : "/triangulation/mode delaunay");
                texts.push_back("/phantom/zenith 1");
                texts.push_back("/phantom/* 0");
            }
            if (followsListenerInPlace)
            {
                // Listener moves in each form (planar types keep the listener in the plane),
                // then loudspeaker and source moves after them.
                std::string const tilt = planar ? "0" : PanRealtimeNumber(2.0 + round);
                std::vector<std::string> const listener = {
                    "/listener/xyz 0.1 " + PanRealtimeNumber(0.02 * round) + " 0",
                    "/listener/aed " + PanRealtimeNumber(10.0 * round) + " " + tilt + " 0.15",
                    "/listener/ypr " + PanRealtimeNumber(-20.0 + 7.0 * round) + " " + tilt + " " + tilt,
                    "/reference/yaw " + PanRealtimeNumber(3.0 * round),
                    // An address whose rest ("/{yaw,w2}") no thread has read before.
                    "/listener/{yaw,w" + std::to_string(round) + "} " + PanRealtimeNumber(5.0 * round)};
                texts.insert(texts.begin(), listener.begin(), listener.end());
            }
            return texts;
        };

        // Warm-up: the first sight of each address text stores it, the queue grows to a round.
        for (int round = 0; round < 2; ++round)
        {
            for (std::string const& text : Round(round))
                pan->AddToQueue(Parse(text));
            for (std::string const& text : speakerMoves(round))
                pan->ProcessOsc(Parse(text), zsp::MessageFlag::kNotify, true);
            pan->ProcessMessageOrBundleInQueue(zsp::MessageFlag::kNotify, false);
            pan->ReleaseInstalledChanges();
        }
        for (int round = 2; round < 6; ++round)
        {
            for (std::string const& text : Round(round))
                pan->AddToQueue(Parse(text));
            for (std::string const& text : speakerMoves(round))
                pan->ProcessOsc(Parse(text), zsp::MessageFlag::kNotify, true);
            {
                zsp::testing::AllocationCounter const counter;
                pan->ProcessMessageOrBundleInQueue(zsp::MessageFlag::kNotify, false);
                ZSP_EXPECT_NO_HEAP_USE(counter.GetHeapUse()) << "round " << round;
            }
            EXPECT_EQ(pan->GetPreparedChanges().GetNumInstalled(), (triangulated ? 12u : 8u) + (severalAtOnce ? 1u : 0u))
                << "round " << round;
            pan->ReleaseInstalledChanges();
            // The moves were applied: the last layout is in place.
            zsp::Point3Array const expected = PanRealtimeScaled(layout, PanRealtimeFactor(round, 1));
            zsp::Point3Array const& now = pan->GetSpeakersPositions(Pan::Positioning::Absolute);
            ASSERT_EQ(now.Size(), expected.Size());
            for (std::size_t k = 0; k < now.Size(); ++k)
            {
                EXPECT_NEAR(now[k].x, expected[k].x, 1e-6) << "round " << round;
                EXPECT_NEAR(now[k].y, expected[k].y, 1e-6) << "round " << round;
                EXPECT_NEAR(now[k].z, expected[k].z, 1e-6) << "round " << round;
            }
        }
    }
    EXPECT_GE(tested, 20);
}


// A listener move re-localises the loudspeakers: for the types with layout tables, the tables of
// each re-localisation the move makes ("/listener/ypr": three) are built on the sending thread
// and taken in order where it runs, and the loudspeaker moves queued after it are prepared for
// the listener it leaves. Neither allocates nor frees where the queue runs.
TEST(VortaPanOscRealtime, ListenerMovesAndTheMovesAfterThemNeitherAllocateNorFree)
{
    int tested = 0;
    for (int v = 0; v < static_cast<int>(Type::Null); ++v)
    {
        Type const type = static_cast<Type>(v);
        if (!Pan::KeepsLayoutTables(type))
            continue;
        SCOPED_TRACE(Pan::GetTypeName(type).c_str());
        std::unique_ptr<Pan> pan(Pan::Create(kSources, 8, type, Pan::SubType::Direct));
        ASSERT_EQ(dynamic_cast<Vorta::NullPanning*>(pan.get()), nullptr);
        ++tested;
        pan->SetSamplerate(48000.0);
        pan->SetMaxBlockSize(64);
        zsp::Point3Array const layout = pan->GetSpeakersPositions(Pan::Positioning::Absolute);
        // Loudspeaker 1 moved out after the layout scaled by 1.05 (along the line for the line
        // array).
        zsp::Point3 const moved = type == Type::Laap
                                      ? zsp::Point3(1.1 * layout[0].x, 1.05 * layout[0].y, 1.05 * layout[0].z)
                                      : 1.1 * layout[0];
        // The planar types keep the listener level (a tilt makes them refuse the layout).
        std::string const tilt = pan->Is2DPanner() ? "0" : "4";
        auto const list = [&](double factor) {
            std::string text = "/speakers/xyz";
            for (zsp::Point3 const& p : PanRealtimeScaled(layout, factor))
                text.append(" ").append(PanRealtimeXyz(p));
            return text;
        };
        // The queue run by the thread that runs the panner's messages; what it allocated and freed.
        auto const run = [&](std::vector<std::string> const& texts, zsp::testing::HeapUse& used) {
            for (std::string const& text : texts)
                pan->ProcessOsc(Parse(text), zsp::MessageFlag::kNotify, true);
            zsp::testing::AllocationCounter const counter;
            pan->ProcessMessageOrBundleInQueue(zsp::MessageFlag::kNotify, false);
            used = counter.GetHeapUse();
        };
        zsp::testing::HeapUse alone, withMoves, ignored;
        for (int round = 0; round < 4; ++round)
        {
            // The line array refuses its line turned off the x axis: no yaw there.
            std::string const yaw = type == Type::Laap ? "0" : PanRealtimeNumber(10.0 + 3.0 * round);
            run({"/listener/xyz 0.1 0.05 0", "/listener/aed " + yaw + " " + tilt + " 0.1",
                 "/listener/ypr " + yaw + " " + tilt + " " + tilt, "/reference/yaw -" + yaw},
                alone);
            pan->ReleaseInstalledChanges();
            // Each measured block starts from the listener at the origin and the first layout.
            run({"/listener/xyz 0 0 0", "/listener/ypr 0 0 0", list(1.0)}, ignored);
            pan->ReleaseInstalledChanges();
            run({"/listener/xyz 0.1 0.05 0", list(1.05), "/source/1/aed 20 5 2",
                 "/listener/ypr " + yaw + " " + tilt + " 0", "/speaker/1/xyz " + PanRealtimeXyz(moved)},
                withMoves);
            EXPECT_EQ(pan->GetPreparedChanges().GetNumInstalled(), 4u) << "round " << round;
            pan->ReleaseInstalledChanges();
            run({"/listener/xyz 0 0 0", "/listener/ypr 0 0 0", list(1.0)}, ignored);
            pan->ReleaseInstalledChanges();
            if (round < 2)
                continue; // warm-up: the address texts stored, the queue grown
            ZSP_EXPECT_NO_HEAP_USE(alone) << "round " << round;
            ZSP_EXPECT_NO_HEAP_USE(withMoves) << "round " << round;
        }
        EXPECT_NEAR(pan->GetSpeakersPositions(Pan::Positioning::Absolute)[0].x, layout[0].x, 1e-6); // (9 digits)
    }
    EXPECT_EQ(tested, 13);
}

} // namespace

