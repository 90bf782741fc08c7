// Loudspeaker moves sent to a panner while audio runs (queued: the layout and its tables made on
// the sending thread, taken at the message's turn) leave the panner exactly as the same messages
// applied in place do: same layout, same output to the bit, block after block, also when the
// sending thread could not foresee the layout (a listener move queued just before, a refused
// layout, a wildcard selecting several loudspeakers). Phantom and triangulation changes of the
// triangulating vector-base types are prepared the same way.
#include "dsp/ZspAudioBuffer.h"
#include "geometry/ZspPoint3Array.h"
#include "pan/VortaNullPanning.h"
#include "pan/VortaPan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Vorta::Pan;

constexpr unsigned int kLayoutMovesSources = 3;
constexpr unsigned int kLayoutMovesFrames = 64;

std::string LayoutMovesXyz(zsp::Point3 const& p)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.9g %.9g %.9g", p.x, p.y, p.z);
    return text;
}

// One message to both panners: queued to one (prepared on this thread), run at once in the
// other; a refusal in place is not rethrown (the queued panner reports it where it runs).
void LayoutMovesSendToBoth(Pan& queued, Pan& inPlace, std::string const& text)
{
    zsp::OscMessage const message = zsp::OscMessage::CreateFromText(zsp::String(text));
    queued.ProcessOsc(message, zsp::MessageFlag::kNotify, true);
    try
    {
        inPlace.ProcessOsc(message, zsp::MessageFlag::kNotify, false);
    }
    catch (std::exception const&)
    {
    }
}

// The messages of one block: loudspeaker moves (whole layouts scaled about the listener, which
// every type that took a layout takes again, and single loudspeakers) among source moves, and
// per block one case the sending thread cannot foresee.
std::vector<std::string> LayoutMovesBlock(zsp::Point3Array const& layout, int block, bool vectorBase3D)
{
    std::vector<std::string> texts;
    double const factor = 1.0 + 0.03 * block;
    std::string list = "/speakers/xyz";
    for (zsp::Point3 const& p : layout)
        list.append(" ").append(LayoutMovesXyz(factor * p));
    texts.push_back("/source/1/aed " + std::to_string(-40 + 17 * block) + " 10 2");
    if (block == 1)
    {
        // Loudspeaker 1 raised: the planar and line types refuse it and keep it all the same;
        // the moves after it start from it.
        texts.push_back("/speaker/1/xyz " + LayoutMovesXyz(layout[0] + zsp::Point3(0.0, 0.0, 0.5)));
        texts.push_back("/speaker/2/xyz " + LayoutMovesXyz(layout[1]));
    }
    if (block == 2)
        texts.push_back("/listener/xyz 0.1 0.05 0"); // the prepared tables were made for the old listener
    if (vectorBase3D)
    {
        // Phantom and triangulation changes, prepared like the moves, and moves after them.
        if (block == 1)
            texts.push_back("/triangulation/mode legacy");
        if (block == 3)
            texts.push_back("/phantom/nadir 1");
        if (block == 4)
            texts.push_back("/triangulation/mode nonsense"); // refused
        if (block == 5)
        {
            texts.push_back("/phantom/zenith 1");
            texts.push_back("/phantom/nadir 0");
            texts.push_back("/triangulation/mode delaunay");
            texts.push_back("/phantom/* 1"); // both phantoms, then the moves below
        }
    }
    if (block == 4)
    {
        // Refused (coincident), then moves prepared from the layout it leaves.
        zsp::Point3Array coincident = layout;
        coincident[1] = coincident[0];
        std::string refused = "/speakers/xyz";
        for (zsp::Point3 const& p : coincident)
            refused.append(" ").append(LayoutMovesXyz(p));
        texts.push_back(refused);
    }
    texts.push_back(list);
    if (block == 3)
        texts.push_back("/speaker/[1-3]/dist 2.2"); // several, one after the other (the line refuses it)
    texts.push_back("/source/2/xyz 0.5 " + std::to_string(1.0 + 0.1 * block) + " 0.2");
    texts.push_back("/speaker/1/xyz " + LayoutMovesXyz((factor + 0.01) * layout[0]));
    if (block == 5)
        texts.push_back("/speaker/*/xyz " + LayoutMovesXyz(factor * layout[0])); // several: in place, refused
    texts.push_back("/source/*/dist " + std::to_string(1.5 + 0.2 * block));
    return texts;
}

TEST(VortaPanLayoutMoves, QueuedMovesMatchMovesAppliedInPlace)
{
    using Type = Pan::Type;
    int tested = 0;
    for (Type const type : {Type::Angular, Type::Vbap2D, Type::Vbip2D, Type::Vbap3D, Type::Vbip3D, Type::Vbap,
                            Type::Vbip, Type::Dbap2D, Type::Knn, Type::Subwoofers, Type::DualBandVbp, Type::Lbap,
                            Type::Laap, Type::Dbap3D, Type::Spcap})
    {
        SCOPED_TRACE(Pan::GetTypeName(type).c_str());
        unsigned int const outputs = 8;
        std::unique_ptr<Pan> queued(Pan::Create(kLayoutMovesSources, outputs, type, Pan::SubType::Direct));
        std::unique_ptr<Pan> inPlace(Pan::Create(kLayoutMovesSources, outputs, type, Pan::SubType::Direct));
        if (dynamic_cast<Vorta::NullPanning*>(queued.get()) != nullptr)
            continue;
        ++tested;
        for (Pan* pan : {queued.get(), inPlace.get()})
        {
            pan->SetSamplerate(48000.0);
            pan->SetMaxBlockSize(kLayoutMovesFrames);
        }
        zsp::Point3Array const layout = queued->GetSpeakersPositions(Pan::Positioning::Absolute);
        // The triangulating types (the 3-D and combined vector-base types, the dual-band type).
        bool const vectorBase3D = Pan::LayoutSettingsShapeTables(type);

        zsp::AudioBuffer<float> inputs(kLayoutMovesSources, kLayoutMovesFrames);
        zsp::AudioBuffer<float> queuedOut(outputs, kLayoutMovesFrames), inPlaceOut(outputs, kLayoutMovesFrames);
        for (unsigned int c = 0; c < kLayoutMovesSources; ++c)
            for (unsigned int k = 0; k < kLayoutMovesFrames; ++k)
                inputs.GetChannel(c)[k] = 0.25f * static_cast<float>(c + 1) + 0.01f * static_cast<float>(k % 7);

        unsigned int prepared = 0;
        for (int block = 0; block < 6; ++block)
        {
            SCOPED_TRACE("block " + std::to_string(block));
            for (std::string const& text : LayoutMovesBlock(layout, block, vectorBase3D))
            {
                LayoutMovesSendToBoth(*queued, *inPlace, text);
            }
            prepared += queued->GetPreparedChanges().GetNumWaiting();
            queued->ProcessMessageOrBundleInQueue(zsp::MessageFlag::kNotify, false);
            queued->ReleaseInstalledChanges();

            ASSERT_TRUE(queued->GetSpeakersPositions(Pan::Positioning::Absolute) ==
                        inPlace->GetSpeakersPositions(Pan::Positioning::Absolute));
            ASSERT_TRUE(queued->GetSpeakersPositions(Pan::Positioning::RelativeToListener) ==
                        inPlace->GetSpeakersPositions(Pan::Positioning::RelativeToListener));
            ASSERT_TRUE(queued->GetLayoutSettings() == inPlace->GetLayoutSettings());
            ASSERT_EQ(queued->GetTriangulationModeName(), inPlace->GetTriangulationModeName());
            for (int repeat = 0; repeat < 2; ++repeat)
            {
                queued->Process(queuedOut, inputs);
                inPlace->Process(inPlaceOut, inputs);
                for (unsigned int c = 0; c < outputs; ++c)
                    for (unsigned int k = 0; k < kLayoutMovesFrames; ++k)
                        ASSERT_EQ(queuedOut.GetChannel(c)[k], inPlaceOut.GetChannel(c)[k])
                            << "output " << c << " frame " << k;
            }
        }
        // The moves after the first block took the prepared path (before any message ran, the
        // sending thread has no published layout to start from); the line array refuses a
        // single loudspeaker moved off its line, in place as when queued.
        EXPECT_GE(prepared, type == Type::Laap ? 5u : 10u);
    }
    EXPECT_EQ(tested, 15);
}


// Listener moves of every form, queued (each re-localisation's tables built on the sending
// thread, taken by the listener setters one after the other, "/listener/ypr" three times) or
// applied in place: same listener, layouts, and output to the bit while the ramps they start
// run, with loudspeaker and source moves after them. A tilted listener makes the planar types
// refuse the layout: in place both ways.
std::vector<std::string> ListenerMovesBlock(zsp::Point3Array const& layout, int block)
{
    double const factor = 1.0 + 0.02 * block;
    std::string list = "/speakers/xyz";
    for (zsp::Point3 const& p : layout)
        list.append(" ").append(LayoutMovesXyz(factor * p));
    std::vector<std::vector<std::string>> const listener = {
        {"/source/1/aed 30 10 2"},
        {"/listener/xyz 0.1 0.05 0"},
        {"/listener/ypr 20 0 0", "/listener/aed 30 0 0.2"},
        {"/reference/yaw -10", "/listener/yaw 15", "/reference/xyz 0 0.1 0"},
        {"/listener/ypr 10 5 2"}, // tilted
        {"/listener/orientation 0 0 0.2 1", "/listener/ypr -30 0 0", "/listener/{yaw,pitch} 5"},
        {"/listener/xyz 0 0 0", "/listener/ypr 0 0 0"}};
    std::vector<std::string> texts = listener[static_cast<std::size_t>(block)];
    texts.push_back("/source/2/xyz 0.5 " + std::to_string(1.0 + 0.1 * block) + " 0.2");
    // Loudspeaker moves (which re-pan at once) after the listener every other block; the ramps
    // of the listener moves alone in the others.
    if (block % 2 == 1)
    {
        texts.push_back(list);
        texts.push_back("/speaker/1/xyz " + LayoutMovesXyz((factor + 0.01) * layout[0]));
    }
    texts.push_back("/source/*/dist " + std::to_string(1.5 + 0.2 * block));
    return texts;
}

// Two panners of the type given the same messages, block after block, one queued, one in place:
// same listener and layouts after each block and the same output to the bit over three blocks
// (the ramps the messages start). Returns how many changes were prepared.
unsigned int LayoutMovesCompareWithInPlace(Pan::Type const& type, int blocks,
                                           std::vector<std::string> (*block)(zsp::Point3Array const&, int))
{
    unsigned int const outputs = 8;
    std::unique_ptr<Pan> queued(Pan::Create(kLayoutMovesSources, outputs, type, Pan::SubType::Direct));
    std::unique_ptr<Pan> inPlace(Pan::Create(kLayoutMovesSources, outputs, type, Pan::SubType::Direct));
    EXPECT_EQ(dynamic_cast<Vorta::NullPanning*>(queued.get()), nullptr);
    for (Pan* pan : {queued.get(), inPlace.get()})
    {
        pan->SetSamplerate(48000.0);
        pan->SetMaxBlockSize(kLayoutMovesFrames);
    }
    zsp::Point3Array const layout = queued->GetSpeakersPositions(Pan::Positioning::Absolute);
    zsp::AudioBuffer<float> inputs(kLayoutMovesSources, kLayoutMovesFrames);
    zsp::AudioBuffer<float> queuedOut(outputs, kLayoutMovesFrames), inPlaceOut(outputs, kLayoutMovesFrames);
    for (unsigned int c = 0; c < kLayoutMovesSources; ++c)
        for (unsigned int k = 0; k < kLayoutMovesFrames; ++k)
            inputs.GetChannel(c)[k] = 0.3f * static_cast<float>(c + 1) - 0.02f * static_cast<float>(k % 9);
    unsigned int prepared = 0;
    for (int b = 0; b < blocks; ++b)
    {
        SCOPED_TRACE("block " + std::to_string(b));
        for (std::string const& text : block(layout, b))
        {
            LayoutMovesSendToBoth(*queued, *inPlace, text);
        }
        prepared += queued->GetPreparedChanges().GetNumWaiting();
        for (int repeat = 0; repeat < 3; ++repeat)
        {
            queued->Perform(queuedOut, inputs);
            inPlace->Perform(inPlaceOut, inputs);
            if (repeat == 0)
            {
                queued->ReleaseInstalledChanges();
                EXPECT_TRUE(queued->GetListenerPosition() == inPlace->GetListenerPosition());
                EXPECT_TRUE(queued->GetListenerOrientation() == inPlace->GetListenerOrientation());
                EXPECT_TRUE(queued->GetSpeakersPositions(Pan::Positioning::Absolute) ==
                            inPlace->GetSpeakersPositions(Pan::Positioning::Absolute));
                EXPECT_TRUE(queued->GetSpeakersPositions(Pan::Positioning::RelativeToListener) ==
                            inPlace->GetSpeakersPositions(Pan::Positioning::RelativeToListener));
            }
            for (unsigned int c = 0; c < outputs; ++c)
                for (unsigned int k = 0; k < kLayoutMovesFrames; ++k)
                    if (queuedOut.GetChannel(c)[k] != inPlaceOut.GetChannel(c)[k])
                    {
                        ADD_FAILURE() << "output " << c << " frame " << k << " repeat " << repeat;
                        return prepared;
                    }
        }
    }
    return prepared;
}

constexpr Pan::Type kLayoutMovesTableTypes[] = {
    Pan::Type::Angular, Pan::Type::Vbap2D, Pan::Type::Vbip2D,   Pan::Type::Vbap3D,     Pan::Type::Vbip3D,
    Pan::Type::Vbap,    Pan::Type::Vbip,   Pan::Type::Dbap2D,   Pan::Type::Knn,        Pan::Type::Subwoofers,
    Pan::Type::DualBandVbp, Pan::Type::Lbap, Pan::Type::Laap};

TEST(VortaPanLayoutMoves, ListenerMovesMatchListenerMovesAppliedInPlace)
{
    for (Pan::Type const type : kLayoutMovesTableTypes)
    {
        SCOPED_TRACE(Pan::GetTypeName(type).c_str());
        LayoutMovesCompareWithInPlace(type, 7, ListenerMovesBlock);
    }
    SCOPED_TRACE("dbap3d");
    LayoutMovesCompareWithInPlace(Pan::Type::Dbap3D, 7, ListenerMovesBlock);
}

// Loudspeaker moves whose first word is a wildcard selecting one loudspeaker word ("/speake?s",
// "/sp*r": prepared), also when it reaches the listener family as well ("/*r": refused there, after
// the move), or both loudspeaker words ("/*": in place).
std::vector<std::string> WildcardFirstWordBlock(zsp::Point3Array const& layout, int block)
{
    double const factor = 1.0 + 0.02 * block;
    std::string list = "/speake?s/xyz";
    for (zsp::Point3 const& p : layout)
        list.append(" ").append(LayoutMovesXyz(factor * p));
    std::string const one = LayoutMovesXyz((factor + 0.01) * layout[1]);
    std::vector<std::vector<std::string>> const blocks = {
        {"/source/1/aed 30 10 2"},
        {list, "/source/2/xyz 0.5 1 0.2"},
        {"/sp*r/2/xyz " + one, "/speake[r]/1/xyz " + LayoutMovesXyz(factor * layout[0])},
        {"/*r/2/xyz " + one, list},
        {"/*/2/xyz " + one, list, "/sp?aker/[1-2]/dist 2.1"}};
    return blocks[static_cast<std::size_t>(block)];
}

TEST(VortaPanLayoutMoves, WildcardFirstWordMovesMatchMovesAppliedInPlace)
{
    for (Pan::Type const type : kLayoutMovesTableTypes)
    {
        SCOPED_TRACE(Pan::GetTypeName(type).c_str());
        // The moves of blocks 1 to 4 but the one reaching both loudspeaker words.
        EXPECT_GE(LayoutMovesCompareWithInPlace(type, 5, WildcardFirstWordBlock), 6u);
    }
    for (Pan::Type const type : {Pan::Type::Dbap3D, Pan::Type::Spcap})
    {
        SCOPED_TRACE(Pan::GetTypeName(type).c_str());
        EXPECT_GE(LayoutMovesCompareWithInPlace(type, 5, WildcardFirstWordBlock), 6u);
    }
}

// Audio running, no message run yet: the first loudspeaker move queued is prepared off the audio
// thread all the same (the panner publishes its layout before its queue runs), and leaves the
// panner as the move applied in place does.
TEST(VortaPanLayoutMoves, FirstMoveOnceAudioRunsIsPrepared)
{
    using Type = Pan::Type;
    for (Type const type : {Type::Vbap3D, Type::Vbap, Type::Dbap2D, Type::Knn, Type::Spcap})
    {
        SCOPED_TRACE(Pan::GetTypeName(type).c_str());
        unsigned int const outputs = 8;
        std::unique_ptr<Pan> queued(Pan::Create(kLayoutMovesSources, outputs, type, Pan::SubType::Direct));
        std::unique_ptr<Pan> inPlace(Pan::Create(kLayoutMovesSources, outputs, type, Pan::SubType::Direct));
        ASSERT_EQ(dynamic_cast<Vorta::NullPanning*>(queued.get()), nullptr);
        zsp::AudioBuffer<float> inputs(kLayoutMovesSources, kLayoutMovesFrames);
        zsp::AudioBuffer<float> queuedOut(outputs, kLayoutMovesFrames), inPlaceOut(outputs, kLayoutMovesFrames);
        for (unsigned int c = 0; c < kLayoutMovesSources; ++c)
            for (unsigned int k = 0; k < kLayoutMovesFrames; ++k)
                inputs.GetChannel(c)[k] = 0.5f - 0.2f * static_cast<float>(c) + 0.01f * static_cast<float>(k % 5);
        for (Pan* pan : {queued.get(), inPlace.get()})
        {
            pan->SetSamplerate(48000.0);
            pan->SetMaxBlockSize(kLayoutMovesFrames);
        }
        queued->Perform(queuedOut, inputs);
        inPlace->Perform(inPlaceOut, inputs);
        std::string list = "/speakers/xyz";
        for (zsp::Point3 const& p : queued->GetSpeakersPositions(Pan::Positioning::Absolute))
            list.append(" ").append(LayoutMovesXyz(1.1 * p + zsp::Point3(0.0, 0.0, 0.1)));
        zsp::OscMessage const message = zsp::OscMessage::CreateFromText(zsp::String(list));
        queued->ProcessOsc(message, zsp::MessageFlag::kNotify, true);
        inPlace->ProcessOsc(message, zsp::MessageFlag::kNotify, false);
        EXPECT_EQ(queued->GetPreparedChanges().GetNumWaiting(), 1u);
        for (int block = 0; block < 2; ++block)
        {
            queued->Perform(queuedOut, inputs);
            inPlace->Perform(inPlaceOut, inputs);
            for (unsigned int c = 0; c < outputs; ++c)
                for (unsigned int k = 0; k < kLayoutMovesFrames; ++k)
                    ASSERT_EQ(queuedOut.GetChannel(c)[k], inPlaceOut.GetChannel(c)[k]) << "output " << c << " frame " << k;
        }
        EXPECT_EQ(queued->GetPreparedChanges().GetNumInstalled(), 1u);
        EXPECT_TRUE(queued->GetSpeakersPositions(Pan::Positioning::Absolute) ==
                    inPlace->GetSpeakersPositions(Pan::Positioning::Absolute));
        queued->ReleaseInstalledChanges();
    }
}

} // namespace
