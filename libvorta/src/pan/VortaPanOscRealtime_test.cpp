// The panners' OSC receiver on the audio thread: once warm, the queued messages a user automates
// (source moves in every coordinate form and through wildcards, mutes, spreads) run without
// allocating or freeing, for every panner type (the near-field HOA ones at a constant source
// distance: a new distance redesigns their high-passes). A listener or loudspeaker move is not among them:
// it relocates the layout, and the layout types rebuild their tables (triangulation, gains). This program's operator new/delete
// family counts per thread (memory/ZspAllocationCounter.h).
#define ZSP_ALLOCATION_COUNTER_DEFINE_HOOK
#include "memory/ZspAllocationCounter.h"

#include "geometry/ZspPoint3Array.h"
#include "pan/VortaNullPanning.h"
#include "pan/VortaPan.h"

#include <gtest/gtest.h>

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

// keepDistance: every position lies exactly 2 m from the listener (axis points only, so the
// distance stays bit-exact), for the panners whose distance-dependent filters are redesigned
// through the general filter designer on every new distance.
std::vector<std::string> Round(int round, bool keepDistance)
{
    std::string const a = std::to_string(-150 + 11 * round);
    std::string const d = std::to_string(1.5 + 0.25 * (round % 4));
    std::string const s = std::to_string(0.1 * (round % 5));
    static char const* const axes3[] = {"2 0 0", "0 2 0", "0 0 2", "-2 0 0", "0 -2 0", "0 0 -2"};
    static char const* const axes2[] = {"2 0", "0 2", "-2 0", "0 -2"};
    std::vector<std::string> texts;
    for (unsigned int i = 1; i <= kSources; ++i)
    {
        std::string const n = std::to_string(i);
        if (keepDistance)
        {
            texts.push_back("/source/" + n + "/xyz " + axes3[(static_cast<unsigned int>(round) + i) % 6]);
            texts.push_back("/source/" + n + "/xy " + axes2[(static_cast<unsigned int>(round) + i) % 4]);
            continue;
        }
        texts.push_back("/source/" + n + "/aed " + a + " 10 " + d);
        texts.push_back("/source/" + n + "/xyz " + s + " " + d + " 0.3");
        texts.push_back("/source/" + n + "/xy " + d + " " + s);
    }
    if (keepDistance)
    {
        texts.push_back(std::string("/source/*/xyz ") + axes3[static_cast<unsigned int>(round) % 6]);
        texts.push_back(std::string("/source/{1,3}/xy ") + axes2[static_cast<unsigned int>(round) % 4]);
    }
    else
    {
        texts.push_back("/source/*/aed " + a + " 0 " + d);
        texts.push_back("/source/[1-2]/azim " + a);
        texts.push_back("/source/{1,3}/dist " + d);
    }
    texts.push_back("/source/2/mute " + std::to_string(round % 2));
    texts.push_back("/source/2/mute 0");
    texts.push_back("/source/1/spread " + s);
    return texts;
}

zsp::OscMessage Parse(std::string const& text) { return zsp::OscMessage::CreateFromText(zsp::String(text)); }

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
        // The near-field panners redesign a Butterworth high-pass per order for every new source
        // distance, through the general filter designer, which allocates: they are moved at a
        // constant distance here.
        bool const keepDistance = type == Type::NfcHoa2D || type == Type::NfcHoa3D;
        SCOPED_TRACE(Pan::GetTypeName(type).c_str());
        ++tested;
        pan->SetSamplerate(48000.0);
        pan->SetMaxBlockSize(64);
        if (outputs == 8)
        {
            try
            {
                pan->SetLoudspeakerPositions(Cube(), zsp::Immediateness::Immediate);
            }
            catch (std::exception const&)
            {
                // a fixed-output type keeps its own layout
            }
        }

        // Warm-up: the first sight of each address text stores it, the queue grows to a round.
        for (int round = 0; round < 2; ++round)
        {
            for (std::string const& text : Round(round, keepDistance))
                pan->AddToQueue(Parse(text));
            pan->ProcessMessageOrBundleInQueue(zsp::MessageFlag::kNotify, false);
        }
        for (int round = 2; round < 6; ++round)
        {
            for (std::string const& text : Round(round, keepDistance))
                pan->AddToQueue(Parse(text));
            zsp::testing::AllocationCounter const counter;
            pan->ProcessMessageOrBundleInQueue(zsp::MessageFlag::kNotify, false);
            EXPECT_EQ(counter.GetCount(), 0u) << "round " << round;
            EXPECT_EQ(counter.GetFreeCount(), 0u) << "round " << round;
        }
    }
    EXPECT_GE(tested, 20);
}

} // namespace
