// A reader of the state while DSP runs ("/dump", "/preset/export", "/post/state") and the messages
// sent after it, while the main thread is held busy for 100 ms (a host redrawing its patcher):
// how many blocks pass until those messages apply. vorta5.zorvoverb~ loaded through the host
// runtime, its blocks run by an audio thread of the benchmark at the pace of real time (48 kHz,
// 64-frame blocks); the benchmark's own thread is the host's main thread. The message after the
// reader is "/dsp/mute 1": the first silent block is the one that applied it.
//
// Counters: blocks, the blocks from the one that reached the reader's marker to the one that
// applied the message after it (1: the next block), worst and mean over the iterations; held_ms,
// the same in milliseconds; busy_ms, how long the main thread ran nothing. The anchor, in the
// same run: the message sent without a reader (0 blocks).
// Run:
//   build-rel/bin/vorta5_externals_bench --benchmark_filter=ReaderWhileMainThreadBusy
#include "ZorvoVerbBox.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using namespace zorvoverbbench;

constexpr auto kBusy = std::chrono::milliseconds(100);

struct BoxSize
{
    long sources, speakers, internals;
};
constexpr BoxSize kSizes[] = {{8, 8, 8}, {64, 64, 16}};
// The last: no reader, the message alone (the anchor: the next block applies it).
char const* const kReaders[] = {"/dump", "/preset/export", "/post/state", ""};

// The box's blocks at the pace of real time on a thread of their own, counting them and noting
// the first silent one after `Arm`.
class AudioThread
{
public:
    explicit AudioThread(Box& box, long speakers) : box(box), speakers(speakers), thread([this] { run(); }) {}
    ~AudioThread()
    {
        stop.store(true);
        thread.join();
    }
    AudioThread(AudioThread const&) = delete;
    AudioThread& operator=(AudioThread const&) = delete;

    long Blocks() const { return blocks.load(); }
    // From the next block on, the first silent block is noted (-1 until then).
    void Arm()
    {
        silentAt.store(-1);
        armed.store(true);
    }
    long SilentAt() const { return silentAt.load(); }
    bool Sounds() const { return sounding.load(); }

private:
    void run()
    {
        auto const period = std::chrono::nanoseconds(long(1e9 * double(BlockFrames()) / kRate));
        auto next = std::chrono::steady_clock::now();
        while (!stop.load())
        {
            box.Perform();
            maxsdk::host::advanceSamples(BlockFrames());
            long const done = blocks.fetch_add(1) + 1;
            bool silent = true;
            for (long c = 0; c < speakers && silent; ++c)
                silent = std::all_of(box.Output(size_t(c)), box.Output(size_t(c)) + BlockFrames(),
                                     [](double sample) { return sample == 0.0; });
            sounding.store(!silent);
            if (silent && armed.exchange(false))
                silentAt.store(done);
            next += period;
            std::this_thread::sleep_until(next);
        }
    }

    Box& box;
    long const speakers;
    std::atomic<bool> stop{false};
    std::atomic<bool> armed{false};
    std::atomic<bool> sounding{true};
    std::atomic<long> blocks{0};
    std::atomic<long> silentAt{-1};
    std::thread thread;
};

// Services the main thread until `done` or a second has passed.
template <typename Done>
bool ServiceUntil(Done const& done)
{
    auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        maxsdk::host::serviceMainThread();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    maxsdk::host::serviceMainThread();
    return true;
}

// range(0): the reader (kReaders); range(1): the box (kSizes).
void BM_ZorvoVerbReaderWhileMainThreadBusy(benchmark::State& state)
{
    std::string const reader = kReaders[state.range(0)];
    BoxSize const size = kSizes[state.range(1)];
    state.SetLabel((reader.empty() ? std::string("no reader") : reader) + " @sources " +
                   std::to_string(size.sources) + " @speakers " + std::to_string(size.speakers));
    std::unique_ptr<Box> box;
    try
    {
        box = std::make_unique<Box>(size.sources, size.speakers, size.internals);
    }
    catch (std::exception const& e)
    {
        state.SkipWithError(e.what());
        return;
    }
    std::filesystem::path const folder =
        std::filesystem::temp_directory_path() / ("zorvoverb_readers_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::vector<double> held;
    {
        AudioThread audio(*box, size.speakers);
        long exports = 0;
        for (auto _ : state)
        {
            std::string message = reader;
            if (reader == "/preset/export")
                message += " " + (folder / ("state" + std::to_string(++exports) + ".txt")).string();
            audio.Arm();
            long const before = audio.Blocks();
            if (!message.empty())
                box->Send(message);
            box->Send("/dsp/mute 1");
            // The main thread runs nothing meanwhile.
            std::this_thread::sleep_for(kBusy);
            bool const applied = ServiceUntil([&] { return audio.SilentAt() >= 0; });
            long const silentAt = audio.SilentAt();
            box->Send("/dsp/mute 0");
            bool const sounds = ServiceUntil([&] { return audio.Sounds(); });
            if (!applied || !sounds)
            {
                state.SkipWithError("the message after the reader did not apply");
                break;
            }
            // The block that reached the marker is the first after the messages were sent (without
            // a reader, the one that applies the message: 0).
            held.push_back(double(silentAt - (before + 1)));
        }
    }
    std::filesystem::remove_all(folder);
    if (held.empty())
        return;
    double sum = 0.0;
    for (double blocks : held)
        sum += blocks;
    double const worst = *std::max_element(held.begin(), held.end());
    double const blockMs = 1e3 * double(BlockFrames()) / kRate;
    state.counters["blocks"] = worst;
    state.counters["blocks_mean"] = sum / double(held.size());
    state.counters["held_ms"] = worst * blockMs;
    state.counters["busy_ms"] = double(kBusy.count());
}

BENCHMARK(BM_ZorvoVerbReaderWhileMainThreadBusy)
    ->ArgNames({"reader", "box"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
