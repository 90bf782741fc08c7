/*
 * Tests how the engine swaps its direct, early and diffuse panners on a "/panning/type" message
 * and how other settings reach them. Messages go in two ways: straight through ProcessMessage,
 * wrapped by ErrorOf so that the outcome is one string, or through ProcessOsc with its last
 * argument true, which leaves the change waiting until a block is performed. A switch replaces the
 * panner objects, so the tests fetch panner pointers again after it and use an older pointer only
 * to compare identity. The last test repeats the queued route with a second thread performing
 * blocks.
 */
#include "zorvoverb/VortaZorvoVerb.h"

#include "hoa/VortaHoaDiffusePanning.h"
#include "hoa/VortaHoaEncodingVector.h"
#include "hoa/VortaHoaPanning.h"
#include "osc/ZspOscMessage.h"
#include "pan/VortaAmplitudePanning.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

namespace
{

using Vorta::Pan;
using Vorta::ZorvoVerb;

constexpr double kRate = 48000.0;
constexpr unsigned int kPanningBlock = 64;

// The default of 8 internals is what the first test reads back as the diffuse panner's input
// count.
std::unique_ptr<ZorvoVerb> MakeEngine(unsigned int sources, unsigned int speakers, unsigned int internals = 8)
{
    auto engine = std::make_unique<ZorvoVerb>(internals);
    engine->Configure(kRate, kPanningBlock, sources, speakers);
    return engine;
}

zsp::OscMessage PanningMessage(char const* text) { return zsp::OscMessage::CreateFromText(text); }

// Sends the message for real, so calling this twice applies it twice. Gives "no error" when
// handled, the noted reason when refused, and "unhandled" when ProcessMessage returns false with
// no reason noted.
std::string ErrorOf(ZorvoVerb& engine, char const* text)
{
    try
    {
        // A refusal is noted with its reason, not thrown (the audio thread runs the handlers).
        if (!engine.ProcessMessage(PanningMessage(text), 0))
            return engine.GetNotedRefusalReason().empty() ? "unhandled" : std::string(engine.GetNotedRefusalReason());
    }
    catch (std::exception const& e)
    {
        // A thrown error is returned in the same form as a noted one, so a test compares one
        // string whichever way the failure is reported.
        return e.what();
    }
    return "no error";
}

// One block through the processor framework (the queue runs first).
void RunBlock(ZorvoVerb& engine)
{
    zsp::AudioBuffer<float> in(engine.GetNumInputs(), kPanningBlock);
    zsp::AudioBuffer<float> out(engine.GetNumOutputs(), kPanningBlock);
    in.Zero();
    engine.Perform(out, in);
}

TEST(ZorvoVerbPanningTest, TypeSwitchReplacesTheThreePanners)
{
    auto engine = MakeEngine(2, 16);
    EXPECT_EQ(engine->GetPanningType(), Pan::Type::Vbap);
    // Placed while the type is still vbap, so the gains checked after the switch can only come
    // from the engine placing its sources on the new panner.
    ASSERT_TRUE(engine->ProcessMessage(PanningMessage("/source/1/xyz 0 0 2"), 0));
    ASSERT_EQ(ErrorOf(*engine, "/panning/type hoa3d"), "no error");
    EXPECT_EQ(engine->GetPanningType(), Pan::Type::Hoa3D);
    EXPECT_EQ(engine->GetEarlyPanner()->GetType(), Pan::Type::Hoa3D);
    EXPECT_NE(dynamic_cast<Vorta::HoaDiffusePanning const*>(engine->GetDiffusePanner()), nullptr);
    EXPECT_EQ(engine->GetDiffusePanner()->GetNumInputs(), 8u);

    // The sources are placed again: source 1 straight up gives the zonal harmonics, all 1 in SN3D.
    auto const* direct = dynamic_cast<Vorta::AmplitudePanning const*>(engine->GetDirectPanner());
    ASSERT_NE(direct, nullptr);
    // 16 channels are order 3, since (3 + 1)^2 = 16. The zonal harmonic of degree n sits at
    // channel n(n + 1), which gives 0, 2, 6 and 12; the others vanish for a source on the vertical
    // axis. Source 1 of the message is index 0 here.
    for (unsigned int k = 0; k < 16; ++k)
        EXPECT_NEAR(direct->GetPendingGain(0, k), k == 0 || k == 2 || k == 6 || k == 12 ? 1.0 : 0.0, 1e-12) << k;
    // Configure ran before the switch, so the new panner must have been given the rate and block
    // size as part of it.
    EXPECT_EQ(direct->GetSamplerate(), kRate);
    EXPECT_EQ(direct->GetMaxBlockSize(), kPanningBlock);

    // The state reports the type, and sending it back changes nothing.
    zsp::OscBundle const state = engine->GetCurrentStateAsOscBundle(false);
    EXPECT_EQ(state[0].GetMessage()->ToString(), zsp::String("/panning/type \"hoa3d\""));
    Pan const* const before = engine->GetDirectPanner();
    EXPECT_EQ(ErrorOf(*engine, "/panning/type hoa3d"), "no error");
    // The same address means that the repeated name did not rebuild the panner.
    EXPECT_EQ(engine->GetDirectPanner(), before);

    // Back to the default: the vector-base panners again.
    EXPECT_EQ(ErrorOf(*engine, "/panning/type vbap"), "no error");
    EXPECT_EQ(engine->GetPanningType(), Pan::Type::Vbap);
}

TEST(ZorvoVerbPanningTest, RefusedTypesChangeNothing)
{
    auto engine = MakeEngine(2, 16);
    Pan const* const direct = engine->GetDirectPanner();
    struct Case
    {
        char const* message;
        char const* error;
    };
    // Each error is the expected start of the text, not all of it. The engine has 16 outputs: not
    // the 2 that binaural needs, and even, where 2N+1 is always odd.
    Case const cases[] = {
        {"/panning/type foo", "invalid panning type : \"foo\""},
        {"/panning/type binaural", "The \"binaural\" panning type requires 2 output channels."},
        {"/panning/type hoa2d", "Invalid number of outputs. Should be in the form (2N+1) for \"hoa2d\" (where N is the "
                                "Ambisonic order)."},
        {"/panning/type bformat", "The \"bformat\" panning type does not support 16 output channels."},
        {"/panning/type 3", "/panning/type takes one panning type name"},
        {"/panning/type hoa3d vbap", "/panning/type takes one panning type name"},
        {"/panning/type", "/panning/type takes one panning type name"},
    };
    for (Case const& c : cases)
    {
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // "begins with".
        EXPECT_EQ(ErrorOf(*engine, c.message).rfind(c.error, 0), 0u) << c.message << ": " << ErrorOf(*engine, c.message);
        EXPECT_EQ(engine->GetDirectPanner(), direct) << c.message;
    }
    // 8 is not a square (N + 1)^2, the channel count of a full 3D order: order 1 has 4 and order 2
    // has 9.
    auto eight = MakeEngine(1, 8);
    EXPECT_EQ(ErrorOf(*eight, "/panning/type nfchoa3d").rfind("Invalid number of outputs", 0), 0u);
    EXPECT_EQ(eight->GetPanningType(), Pan::Type::Vbap);
}

TEST(ZorvoVerbPanningTest, OtherMessagesReachThePanners)
{
    // 9 outputs are order 2, which is why "/order 2" is accepted below and "/order 3" is refused.
    auto engine = MakeEngine(1, 9);
    EXPECT_EQ(ErrorOf(*engine, "/panning/type hoa3d"), "no error");
    EXPECT_EQ(ErrorOf(*engine, "/norm N3D"), "no error");
    EXPECT_EQ(engine->GetDirectPanner()->GetEncodingNormalization(), zsp::SphericalHarmonic::Norm::N3D);
    EXPECT_EQ(engine->GetEarlyPanner()->GetEncodingNormalization(), zsp::SphericalHarmonic::Norm::N3D);
    EXPECT_EQ(engine->GetDiffusePanner()->GetEncodingNormalization(), zsp::SphericalHarmonic::Norm::N3D);
    EXPECT_EQ(ErrorOf(*engine, "/norm SN2D"), "invalid normalization for 3D HOA : \"SN2D\"");
    EXPECT_EQ(ErrorOf(*engine, "/order 2"), "no error");
    EXPECT_EQ(ErrorOf(*engine, "/order 3"), "cannot dynamically change /order");
    EXPECT_EQ(ErrorOf(*engine, "/nothing/here 1"), "unhandled");

    EXPECT_EQ(ErrorOf(*engine, "/panning/type nfchoa3d"), "no error");
    EXPECT_FALSE(engine->GetDirectPanner()->IsUsingHighPassFiltersForNFC());
    EXPECT_EQ(ErrorOf(*engine, "/nfc/highpass 1"), "no error");
    EXPECT_TRUE(engine->GetDirectPanner()->IsUsingHighPassFiltersForNFC());
    EXPECT_TRUE(engine->GetEarlyPanner()->IsUsingHighPassFiltersForNFC());

    // The state carries the panners' settings, and a fresh engine takes them back.
    EXPECT_EQ(ErrorOf(*engine, "/norm N3D"), "no error");
    zsp::OscBundle const state = engine->GetCurrentStateAsOscBundle(false);
    auto fresh = MakeEngine(1, 9);
    // The fresh engine starts as vbap, so the bundle has to change the type as well as restore the
    // settings.
    EXPECT_TRUE(fresh->ProcessMessageOrBundle(state, 0));
    EXPECT_EQ(fresh->GetPanningType(), Pan::Type::NfcHoa3D);
    EXPECT_TRUE(fresh->GetDirectPanner()->IsUsingHighPassFiltersForNFC());
    EXPECT_EQ(fresh->GetDirectPanner()->GetEncodingNormalization(), zsp::SphericalHarmonic::Norm::N3D);
}

TEST(ZorvoVerbPanningTest, QueuedSwitchIsBuiltBySenderAndInstalledBetweenBlocksInOrder)
{
    auto engine = MakeEngine(1, 4);
    RunBlock(*engine);
    engine->ProcessOsc(PanningMessage("/source/1/xyz 0 0 1"), 0, true);
    engine->ProcessOsc(PanningMessage("/panning/type hoa3d"), 0, true);
    // Built here, on the sending thread, before any block.
    EXPECT_EQ(engine->GetPreparedChanges().GetNumWaiting(), 1u);
    // Only a performed block installs the change; until then the old panners stay in use.
    EXPECT_EQ(engine->GetPanningType(), Pan::Type::Vbap);
    // A repeated name is recognised before its change is installed: nothing more is built.
    engine->ProcessOsc(PanningMessage("/panning/type hoa3d"), 0, true);
    EXPECT_EQ(engine->GetPreparedChanges().GetNumWaiting(), 1u);

    RunBlock(*engine);
    EXPECT_EQ(engine->GetPanningType(), Pan::Type::Hoa3D);
    EXPECT_EQ(engine->GetPreparedChanges().GetNumWaiting(), 0u);
    // The old panners wait in the change, released at the next message off the audio thread.
    EXPECT_EQ(engine->GetPreparedChanges().GetNumInstalled(), 1u);
    // The position message ran before the switch: the new panner has the source straight up.
    auto const* direct = dynamic_cast<Vorta::AmplitudePanning const*>(engine->GetDirectPanner());
    ASSERT_NE(direct, nullptr);
    // With 4 outputs the order is 1: channel 2 is the vertical harmonic, 1 for a source overhead,
    // and channel 1 is a horizontal one, 0 there.
    EXPECT_NEAR(direct->GetPendingGain(0, 2), 1.0, 1e-12);
    EXPECT_NEAR(direct->GetPendingGain(0, 1), 0.0, 1e-12);

    // Any message from this thread would do: sending it lets go of the replaced panners here, not
    // inside a block.
    engine->ProcessOsc(PanningMessage("/reverb/tr0 2"), 0, true);
    EXPECT_EQ(engine->GetPreparedChanges().GetNumInstalled(), 0u);
    // A refused type fails at once on the sending thread and queues nothing.
    EXPECT_FALSE(engine->ProcessOsc(PanningMessage("/panning/type binaural"), 0, true));
    EXPECT_EQ(engine->GetPreparedChanges().GetNumWaiting(), 0u);
    RunBlock(*engine);
    EXPECT_EQ(engine->GetPanningType(), Pan::Type::Hoa3D);
}

TEST(ZorvoVerbPanningTest, BundlesAndPresetsPrepareTheirSwitches)
{
    auto engine = MakeEngine(1, 9);
    zsp::OscBundle bundle;
    bundle.Add(PanningMessage("/panning/type hoa3d"));
    bundle.Add(PanningMessage("/norm N3D"));
    engine->ProcessOsc(bundle, 0, true);
    // Only the type switch is prepared ahead; "/norm" is not counted.
    EXPECT_EQ(engine->GetPreparedChanges().GetNumWaiting(), 1u);
    RunBlock(*engine);
    EXPECT_EQ(engine->GetPanningType(), Pan::Type::Hoa3D);
    // The bundle's order is kept: "/norm" comes after the type, so the hoa3d panner is the one
    // that holds N3D.
    EXPECT_EQ(engine->GetDirectPanner()->GetEncodingNormalization(), zsp::SphericalHarmonic::Norm::N3D);

    // An installing message made up by a user installs nothing.
    EXPECT_EQ(ErrorOf(*engine, "/dsp/prepared 1 2"), "unhandled");
}

TEST(ZorvoVerbPanningTest, SwitchesWhileAnotherThreadRendersBlocks)
{
    auto engine = MakeEngine(2, 9);
    std::atomic<bool> stop{false};
    // The thread uses the engine and the flag by reference, so it must be joined before either
    // goes away. Avoid ASSERT macros until the join: their early return would destroy a joinable
    // thread, which terminates the program.
    std::thread audio([&] {
        // The channel counts must match the engine made above, 2 sources and 9 speakers.
        zsp::AudioBuffer<float> in(2, kPanningBlock);
        zsp::AudioBuffer<float> out(9, kPanningBlock);
        for (unsigned int i = 0; i < kPanningBlock; ++i)
            in.GetChannel(0)[i] = in.GetChannel(1)[i] = (i % 7) * 0.1f;
        while (!stop.load())
            engine->Perform(out, in);
    });
    // The last entry is the type expected at the end.
    char const* const types[] = {"/panning/type hoa3d", "/panning/type aep3d", "/panning/type vbap",
                                 "/panning/type hoa3d", "/panning/type dbap3d"};
    for (char const* t : types)
    {
        engine->ProcessOsc(PanningMessage(t), 0, true);
        engine->ProcessOsc(PanningMessage("/source/2/aed 30 10 2"), 0, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Blocks are what empty the queue, so the thread has to keep running until nothing waits;
    // stopping it earlier could leave the last switch uninstalled.
    while (engine->GetPreparedChanges().GetNumWaiting() != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop.store(true);
    audio.join();
    // Read after the join, when no other thread can be changing the panners.
    EXPECT_EQ(engine->GetPanningType(), Pan::Type::Dbap3D);
}

} // namespace
