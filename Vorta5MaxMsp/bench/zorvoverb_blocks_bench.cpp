// The per-block driver: vorta5.zorvoverb~ at 64 sources, 64 loudspeakers and 16 internal
// channels, loaded through the host runtime, 20 s of 64-frame blocks at 48 kHz with every block
// timed on its own. Three scenarios: steady (no message), every source moved every 8th block, and
// every source moved every block. The moves are queued between blocks as the patcher sends them;
// the block that follows applies them, and only the audio thread's part (perform) is timed.
//
// Counters, in microseconds: median, p99, p999 and worst block; cpu_s is the thread CPU time of
// the timed blocks, budget_us the real-time budget of one block. With ZORVO_BENCH_FIFO=1 in the
// environment the thread asks for SCHED_FIFO on one pinned core first (fifo = 1 when granted).
// Run:
//   build-rel/bin/vorta5_externals_bench --benchmark_filter=Blocks
#include "BlockTiming.h"
#include "ZorvoVerbBox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zorvoverbbench;

constexpr long kSources = 64;
constexpr long kSpeakers = 64;
constexpr long kInternals = 16;
constexpr double kSeconds = 20.0;

using maxhostbench::clockSeconds;

// range(0): 0 steady, N every source moved every N-th block.
void BM_ZorvoVerbBlocks(benchmark::State& state)
{
    long const period = long(state.range(0));
    std::unique_ptr<Box> box;
    try
    {
        box = std::make_unique<Box>(kSources, kSpeakers, kInternals);
    }
    catch (std::exception const& e)
    {
        state.SkipWithError(e.what());
        return;
    }
    long const blocks = long(kSeconds * kRate) / kBlock;
    // The moves of 16 scene turns, parsed before timing starts.
    std::vector<std::vector<std::vector<t_atom>>> turns(16);
    for (std::size_t t = 0; t < turns.size(); ++t)
        for (long s = 0; s < kSources; ++s)
            turns[t].push_back(Parse(SourceMove(s, kSources, 2.0 * double(t + 1))));

    std::vector<double> times;
    times.reserve(std::size_t(blocks));
    double cpu = 0.0;
    bool fifo = false;
    for (auto _ : state)
    {
        times.clear();
        fifo = maxhostbench::enterFifoIfAsked();
        double const cpuStart = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
        double cpuOutside = 0.0;
        for (long b = 0; b < blocks; ++b)
        {
            if (period > 0 && b % period == 0)
            {
                double const sendStart = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
                for (auto const& atoms : turns[std::size_t(b / period) % turns.size()])
                    box->Send(atoms);
                cpuOutside += clockSeconds(CLOCK_THREAD_CPUTIME_ID) - sendStart;
            }
            double const start = clockSeconds(CLOCK_MONOTONIC);
            box->Perform();
            times.push_back(clockSeconds(CLOCK_MONOTONIC) - start);
            double const advanceStart = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
            Box::Advance();
            cpuOutside += clockSeconds(CLOCK_THREAD_CPUTIME_ID) - advanceStart;
        }
        cpu = clockSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart - cpuOutside;
        if (fifo)
            maxhostbench::leaveFifo();
        benchmark::DoNotOptimize(box->Output(0));
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = 1e6 * maxhostbench::quantile(times, 0.5);
    state.counters["p99_us"] = 1e6 * maxhostbench::quantile(times, 0.99);
    state.counters["p999_us"] = 1e6 * maxhostbench::quantile(times, 0.999);
    state.counters["worst_us"] = 1e6 * times.back();
    state.counters["cpu_s"] = cpu;
    state.counters["budget_us"] = 1e6 * double(kBlock) / kRate;
    state.counters["fifo"] = fifo ? 1.0 : 0.0;
}

BENCHMARK(BM_ZorvoVerbBlocks)
    ->ArgName("move_every")
    ->Arg(0)
    ->Arg(8)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
