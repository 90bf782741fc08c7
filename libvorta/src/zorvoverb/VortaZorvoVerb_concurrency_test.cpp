// The reverberator under threads, as Max drives it: blocks run on an audio thread while the
// main thread sends a seeded random script of the whole vocabulary (panning-type switches and
// loudspeaker moves among them), saves and loads presets and reads the state as "/dump" does,
// and a third thread reads it as the status window does. Under ThreadSanitizer a data race fails
// the test; every state read must be whole (a type the engine knows, the full layout).
#include "zorvoverb/VortaZorvoVerb.h"
#include "zorvoverb/VortaZorvoVerbStressScript_test.h"

#include "dsp/ZspInterruptTestSupport.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscInterface.h"
#include "osc/ZspOscMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// What a dump must hold whatever moment it was taken at: a known panning type and all the
// loudspeakers (a layout read while it was being replaced would be torn or short).
::testing::AssertionResult WholeState(zsp::OscBundle const& state)
{
    bool type = false, layout = false;
    for (zsp::String const& line : state.Flattened().ToStringArray())
    {
        std::string const text(line.c_str());
        if (text.rfind("/panning/type ", 0) == 0)
        {
            for (std::string const& known : ZorvoVerbStress::PanningTypes())
                type = type || text == "/panning/type " + known || text == "/panning/type \"" + known + "\"";
            if (!type)
                return ::testing::AssertionFailure() << "unknown type in " << text;
        }
        if (text.rfind("/speakers/aed ", 0) == 0)
        {
            std::size_t const values = static_cast<std::size_t>(std::count(text.begin(), text.end(), ' '));
            if (values != 3 * kStressSpeakers)
                return ::testing::AssertionFailure() << values << " values in " << text;
            layout = true;
        }
    }
    if (!type || !layout)
        return ::testing::AssertionFailure() << "no panning type or no layout in " << state.ToString(zsp::String("\n"));
    return ::testing::AssertionSuccess();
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

    std::atomic<bool> stop{false};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        zsp::testing::InterruptHost host(kStressSources > kStressSpeakers ? kStressSources : kStressSpeakers, 64);
        while (!stop.load())
        {
            host.Run(engine, 0.25);
            ++blocks;
        }
    });
    std::atomic<int> statusReads{0};
    std::thread status([&] {
        while (!stop.load())
        {
            EXPECT_TRUE(WholeState(engine.GetCurrentStateAsOscBundle()));
            ++statusReads;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });

    auto send = [&engine](std::string const& text) {
        engine.ProcessOsc(zsp::OscMessage::CreateFromText(zsp::String(text.c_str())), 0, true);
    };
    // Bounded by count and by time: a few seconds at most under ThreadSanitizer; on a loaded
    // machine the time bound does not cut the script before six dumps were read.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    int dumps = 0;
    for (int i = 0; i < 1000 && (dumps < 6 || std::chrono::steady_clock::now() < deadline); ++i)
    {
        switch (i % 25)
        {
        case 0:
            send(script.PanningType());
            break;
        case 5:
        case 15:
            send(script.Layout(script.uniform(2) == 0 ? "aed" : "xyz"));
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
            send(i % 2 == 0 ? script.SourceMove() : script.Message());
        }
        if (i % 8 == 0)
            std::this_thread::yield();
    }
    // Everything sent runs before the engine is read for the last time.
    while (engine.GetPreparedChanges().GetNumWaiting() != 0 || engine.HasMessagesInQueue() || blocks.load() <= 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop.store(true);
    audio.join();
    status.join();
    std::filesystem::remove(preset);

    EXPECT_GT(blocks.load(), 10);
    EXPECT_GT(dumps, 5);
    EXPECT_GT(statusReads.load(), 0);
    EXPECT_TRUE(WholeState(engine.GetCurrentStateAsOscBundle()));
}

} // namespace
