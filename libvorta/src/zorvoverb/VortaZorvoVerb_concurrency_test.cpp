// The reverberator under threads, as Max drives it: blocks run on an audio thread while the
// main thread sends a seeded random script of the whole vocabulary (panning-type switches and
// loudspeaker moves among them), saves and loads presets and reads the state as "/dump" does,
// and a third thread reads it as the status window does; a stereo engine loads HRTF sets while
// it switches between the binaural types, and a WFS engine loads sets whose FIR lengths and delays
// change its stages. Under ThreadSanitizer a data race fails the test;
// every state read must be whole (a type the engine knows, the full layout).
#include "zorvoverb/VortaZorvoVerb.h"
#include "zorvoverb/VortaZorvoVerbStressScript_test.h"

#include "dsp/ZspInterruptTestSupport.h"
#include "hrtf/VortaHrtfSdifSets_test.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscInterface.h"
#include "osc/ZspOscMessage.h"
#include "sdif/testing/SdifTestSupport_test.h"
#include "wfs/WfsTestSets_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using Vorta::ZorvoVerb;

constexpr unsigned int kStressSources = 3;
constexpr unsigned int kStressSpeakers = 9;

// Presets and snapshots the engine runs itself are queued, as while the host's audio runs.
struct AlwaysQueue : zsp::MessageQueueingPolicy
{
    bool MustQueueMessages() const override { return true; }
};

// What a dump must hold whatever moment it was taken at: a panning type among `types` and all the
// loudspeakers (a layout read while it was being replaced would be torn or short).
::testing::AssertionResult WholeState(zsp::OscBundle const& state,
                                      std::vector<std::string> const& types = ZorvoVerbStress::PanningTypes(),
                                      unsigned int speakers = kStressSpeakers)
{
    bool type = false, layout = false;
    for (zsp::String const& line : state.Flattened().ToStringArray())
    {
        std::string const text(line.c_str());
        if (text.rfind("/panning/type ", 0) == 0)
        {
            for (std::string const& known : types)
                type = type || text == "/panning/type " + known || text == "/panning/type \"" + known + "\"";
            if (!type)
                return ::testing::AssertionFailure() << "unknown type in " << text;
        }
        if (text.rfind("/speakers/aed ", 0) == 0)
        {
            std::size_t const values = static_cast<std::size_t>(std::count(text.begin(), text.end(), ' '));
            if (values != 3 * speakers)
                return ::testing::AssertionFailure() << values << " values in " << text;
            layout = true;
        }
    }
    if (!type || !layout)
        return ::testing::AssertionFailure() << "no panning type or no layout in " << state.ToString(zsp::String("\n"));
    return ::testing::AssertionSuccess();
}

// Blocks of `engine` on an audio thread of their own from construction to Stop.
class AudioThread
{
public:
    AudioThread(ZorvoVerb& engine, unsigned int channels)
        : thread([this, &engine, channels] {
              zsp::testing::InterruptHost host(channels, 64);
              while (!stop.load())
              {
                  host.Run(engine, 0.25);
                  ++blocks;
              }
          })
    {
    }
    ~AudioThread() { Stop(); }
    void Stop()
    {
        stop.store(true);
        if (thread.joinable())
            thread.join();
    }
    long Blocks() const { return blocks.load(); }

private:
    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread thread;
};

// A message as the host sends it while audio runs: queued for the audio thread.
void Send(ZorvoVerb& engine, std::string const& text)
{
    engine.ProcessOsc(zsp::OscMessage::CreateFromText(zsp::String(text.c_str())), 0, true);
}

// Waits until the blocks have run everything sent (prepared changes and queued messages), and
// more than ten blocks ran (on a loaded machine the script may end before).
void WaitForQueue(ZorvoVerb& engine, AudioThread const& audio)
{
    while (engine.GetPreparedChanges().GetNumWaiting() != 0 || engine.HasMessagesInQueue() || audio.Blocks() <= 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(ZorvoVerbThreads, StateReadsWhileBlocksRunAreWholeAndRaceFree)
{
    std::vector<ZorvoVerbStress::Address> const vocabulary =
        ZorvoVerbStress::Vocabulary(kStressSources, kStressSpeakers);
    ASSERT_GT(vocabulary.size(), 60u);
    ZorvoVerbStress::Generator script(vocabulary, kStressSources, kStressSpeakers, 20241);

    ZorvoVerb engine(8);
    engine.Configure(48000.0, 64, kStressSources, kStressSpeakers);
    engine.SetMessageQueueingPolicy(new AlwaysQueue());
    std::filesystem::path const preset =
        std::filesystem::temp_directory_path() / ("zorvoverb_stress_" + std::to_string(getpid()) + ".txt");

    AudioThread audio(engine, kStressSources > kStressSpeakers ? kStressSources : kStressSpeakers);
    std::atomic<bool> stop{false};
    std::atomic<int> statusReads{0};
    std::thread status([&] {
        while (!stop.load())
        {
            EXPECT_TRUE(WholeState(engine.GetCurrentStateAsOscBundle()));
            ++statusReads;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });

    // Bounded by count and by time: a few seconds at most under ThreadSanitizer; on a loaded
    // machine the time bound does not cut the script before six dumps were read.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int dumps = 0;
    for (int i = 0; i < 1000 && (dumps < 6 || std::chrono::steady_clock::now() < deadline); ++i)
    {
        switch (i % 25)
        {
        case 0:
            Send(engine, script.PanningType());
            break;
        case 5:
        case 15:
            Send(engine, script.Layout(script.uniform(2) == 0 ? "aed" : "xyz"));
            break;
        case 10:
            // "/preset/export" and "/preset/load" as the host runs them: on the main thread, the
            // loaded state queued for the audio thread.
            engine.ProcessOscBesideAudio(
                zsp::OscMessage::CreateFromText(zsp::String(("/preset/export " + preset.string()).c_str())), 0);
            engine.ProcessOscBesideAudio(
                zsp::OscMessage::CreateFromText(zsp::String(("/preset/load " + preset.string()).c_str())), 0);
            break;
        case 20:
            EXPECT_TRUE(WholeState(engine.GetCurrentStateAsOscBundle()));
            ++dumps;
            break;
        default:
            Send(engine, i % 2 == 0 ? script.SourceMove() : script.Message());
        }
        if (i % 8 == 0)
            std::this_thread::yield();
    }
    // Everything sent runs before the engine is read for the last time.
    WaitForQueue(engine, audio);
    stop.store(true);
    audio.Stop();
    status.join();
    std::filesystem::remove(preset);

    EXPECT_GT(audio.Blocks(), 10);
    EXPECT_GT(dumps, 5);
    EXPECT_GT(statusReads.load(), 0);
    EXPECT_TRUE(WholeState(engine.GetCurrentStateAsOscBundle()));
}

// Headphone rendering while blocks run: HRTF sets and near-field compensation sets of biquads and
// of FIRs read on the sending thread and swapped in between blocks (with the stages they need),
// the built-in set reloaded, switches between the binaural types and a loudspeaker type, moves
// and the whole vocabulary of a stereo engine, dumps.
TEST(ZorvoVerbThreads, HrtfLoadsAndBinauralSwitchesWhileBlocksRun)
{
    std::vector<std::string> const types{"binaural", "nearfieldbinaural", "sphericalheadmodel", "vbap"};
    zsp::testing::TemporarySdifFile const biquads(Vorta::testing::biquadHrtfSet(4).Bytes(), ".hrtf");
    zsp::testing::TemporarySdifFile const firs(Vorta::testing::firHrtfSet(4, 32).Bytes(), ".hrtf");
    // Near-field compensation sets of both kinds: their stages too are built on the sending thread.
    zsp::testing::TemporarySdifFile const firNear(
        Vorta::testing::firHrtfSet(3, 16, "NearfieldCompensationFilter").Bytes(), ".near");
    zsp::testing::TemporarySdifFile const cellsNear(
        Vorta::testing::biquadHrtfSet(3, 13, 2, {}, "NearfieldCompensationFilter", "48000").Bytes(), ".near");
    ZorvoVerbStress::Generator script(ZorvoVerbStress::Vocabulary(2, 2), 2, 2, 4711);

    ZorvoVerb engine(8);
    engine.Configure(48000.0, 64, 2, 2);
    engine.SetMessageQueueingPolicy(new AlwaysQueue());
    AudioThread audio(engine, 2);
    // By count, not time: each switch and each load builds a whole set of panners or tables,
    // slow under the sanitizer, and every one of them must meet running blocks.
    std::array<std::string, 5> const loads{"/hrtf " + biquads.Path(), "/hrtf " + firs.Path(), "/load kemar",
                                           "/nearfield/file " + firNear.Path(), "/nearfield/file " + cellsNear.Path()};
    for (int i = 0; i < 48; ++i)
    {
        switch (i % 12)
        {
        case 0:
            Send(engine, "/panning/type " + types[script.uniform(types.size())]);
            break;
        case 3:
        case 9:
            Send(engine, loads[script.uniform(loads.size())]);
            break;
        case 6:
            EXPECT_TRUE(WholeState(engine.GetCurrentStateAsOscBundle(), types, 2));
            break;
        default:
            Send(engine, i % 2 == 0 ? script.SourceMove() : script.Message());
        }
        if (i % 8 == 0)
            std::this_thread::yield();
    }
    WaitForQueue(engine, audio);
    audio.Stop();
    EXPECT_GT(audio.Blocks(), 10);
    EXPECT_TRUE(WholeState(engine.GetCurrentStateAsOscBundle(), types, 2));
}

// Wave-field synthesis while blocks run: filter sets whose delays lengthen the delay lines and
// directivity sets of other FIR lengths, read on the sending thread with the stages they need and
// swapped in between blocks, among moves and dumps.
TEST(ZorvoVerbThreads, WfsLoadsChangingTheStagesWhileBlocksRun)
{
    using namespace wfs::testing;
    constexpr unsigned int speakers = 8;
    zsp::testing::TemporarySdifFile const filters(filterSet(4, speakers));
    zsp::testing::TemporarySdifFile const far(filterSet(4, speakers, {"XDEL", 0, 2, 400.0}));
    zsp::testing::TemporarySdifFile const farther(filterSet(4, speakers, {"XDEL", 1, 5, 900.0}));
    zsp::testing::TemporarySdifFile const shortFirs(directivitySet(4, speakers, 2, 8));
    zsp::testing::TemporarySdifFile const longFirs(directivitySet(4, speakers, 2, 24));
    std::array<std::string, 5> const loads{"/load " + filters.Path(), "/load " + far.Path(),
                                           "/load " + farther.Path(), "/load " + shortFirs.Path(),
                                           "/load " + longFirs.Path()};
    std::vector<std::string> const types{"wfs"};
    ZorvoVerb engine(8);
    engine.Configure(48000.0, 64, 2, speakers);
    engine.SetPanningType(Vorta::Pan::Type::Wfs);
    engine.SetMessageQueueingPolicy(new AlwaysQueue());
    AudioThread audio(engine, speakers);
    for (int i = 0; i < 40; ++i)
    {
        if (i % 4 == 0)
            Send(engine, loads[std::size_t(i / 4) % loads.size()]);
        else if (i % 4 == 2)
            EXPECT_TRUE(WholeState(engine.GetCurrentStateAsOscBundle(), types, speakers));
        else
            Send(engine, "/source/" + std::to_string(1 + i % 2) + "/xyz " + std::to_string(0.1 * (i % 7)) + " 3 0");
        std::this_thread::yield();
    }
    WaitForQueue(engine, audio);
    audio.Stop();
    EXPECT_GT(audio.Blocks(), 10);
}

} // namespace
