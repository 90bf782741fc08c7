// The per-block driver: vorta5.zorvoverb~ at 64 sources, 64 loudspeakers and 16 internal
// channels, loaded through the host runtime, 20 s of 64-frame blocks at 48 kHz with every block
// timed on its own. Three scenarios: steady (no message), every source moved every 8th block, and
// every source moved every block. The moves are queued between blocks as the patcher sends them;
// the block that follows applies them, and only the audio thread's part (perform) is timed.
//
// Counters, in microseconds: median, p99, p999 and worst block; cpu_s is the thread CPU time of
// the timed blocks, budget_us the real-time budget of one block. With ZORVO_BENCH_FIFO=1 in the
// environment the thread asks for SCHED_FIFO on one pinned core first (fifo = 1 when granted).
// BM_ZorvoVerbPanningBlocks does the same for every panning type (64 sources, a quarter of them
// moved, the scene turned and every distance changed), with the ratios of the moving blocks to
// the steady ones from one run.
// Run:
//   build-rel/bin/vorta5_externals_bench --benchmark_filter=Blocks
#include "BlockTiming.h"
#include "PanningCases.h"
#include "ZorvoVerbBox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <iterator>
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
    long const blocks = long(kSeconds * kRate) / BlockFrames();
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
    state.counters["budget_us"] = 1e6 * double(BlockFrames()) / kRate;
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

// ---- every panning type, a quarter of the sources moving ----

// Turn t of the moving sources (every fourth): the scene turned and every distance changed.
std::string MovingSourceMove(long source, long sources, long t)
{
    double const azimuth = -180.0 + 360.0 * (double(source) + 0.5) / double(sources) + 2.0 * double(t % 16 + 1);
    double const elevation = double(source % 3) * 15.0 - 15.0;
    double const distance = 1.5 + 1.5 * double(source % 4) + 0.25 * double(t % 5);
    return "/source/" + std::to_string(source + 1) + "/aed " + std::to_string(azimuth) + " " +
           std::to_string(elevation) + " " + std::to_string(distance);
}

// Per panning type, in one run on one box: 10 s of steady blocks, 10 s with 16 of the 64 sources
// moved every 8th block and 10 s with them moved every block, taken in 20 turns of 0.5 s each so
// that a virtual machine's speed, which drifts over seconds, weighs on the three alike. The first
// blocks of a steady turn, which may still run the glides and fades of the moves before it, are
// not counted. Counters (µs): the steady median, the median of the blocks that apply moves (every
// 8th, every block) and their ratios to the steady median (_x); and the median over the turns of
// each turn's ratio of its moving median to the steady median of the same turn (_turn_x), which
// a change of the machine's speed between turns leaves alone.
void BM_ZorvoVerbPanningBlocks(benchmark::State& state)
{
    PanningCase const& c = kPanningCases[state.range(0)];
    state.SetLabel(c.type);
    constexpr long kMoved = 16;
    std::unique_ptr<Box> box;
    try
    {
        std::vector<std::string> placements;
        for (long s = 0; s < kSources; ++s)
            placements.push_back(SourceMove(s, kSources, 0.0));
        box = std::make_unique<Box>("vorta5.zorvoverb~",
                                    "@sources " + std::to_string(kSources) + " @speakers " + std::to_string(c.speakers) +
                                        " @internals " + std::to_string(kInternals),
                                    placements, c.speakers,
                                    std::string(c.type) == "wfs"
                                        ? std::vector<std::string>{Layout(c), "/panning/type wfs",
                                                                   "/load \"" + WfsSet(c.speakers) + "\""}
                                        : std::vector<std::string>{Layout(c), "/panning/type " + std::string(c.type)},
                                    "/panning/type \"" + std::string(c.type) + "\"");
    }
    catch (std::exception const& e)
    {
        state.SkipWithError(e.what());
        return;
    }
    constexpr long kTurns = 20;
    long const blocksPerTurn = long(0.5 * kRate) / BlockFrames();
    // 5 ms fades and gain ramps, with room: the steady blocks counted are at rest.
    long const settlingBlocks = long(0.05 * kRate) / BlockFrames();
    std::vector<std::vector<std::vector<t_atom>>> turns(16);
    for (std::size_t t = 0; t < turns.size(); ++t)
        for (long s = 0; s < kSources; s += kSources / kMoved)
            turns[t].push_back(Parse(MovingSourceMove(s, kSources, long(t))));

    std::vector<double> steady, everyEighth, everyBlock;
    std::vector<double> turnEighth, turnBlock; // per turn, the ratios to the turn's steady median
    bool fifo = false;
    for (auto _ : state)
    {
        fifo = maxhostbench::enterFifoIfAsked();
        for (auto* times : {&steady, &everyEighth, &everyBlock, &turnEighth, &turnBlock})
            times->clear();
        for (long turn = 0; turn < kTurns; ++turn)
        {
            std::vector<double> turnTimes[3];
            for (long period : {0L, 8L, 1L})
            {
                std::vector<double>& times = turnTimes[period == 0 ? 0 : (period == 8 ? 1 : 2)];
                for (long k = 0; k < blocksPerTurn; ++k)
                {
                    long const b = turn * blocksPerTurn + k; // this period's block count over its turns
                    bool const moving = period > 0 && b % period == 0;
                    if (moving)
                        for (auto const& atoms : turns[std::size_t(b / period) % turns.size()])
                            box->Send(atoms);
                    double const start = clockSeconds(CLOCK_MONOTONIC);
                    box->Perform();
                    double const elapsed = clockSeconds(CLOCK_MONOTONIC) - start;
                    if ((period == 0 && k >= settlingBlocks) || moving)
                        times.push_back(elapsed);
                    Box::Advance();
                }
            }
            for (auto& times : turnTimes)
                std::sort(times.begin(), times.end());
            double const turnBase = maxhostbench::quantile(turnTimes[0], 0.5);
            turnEighth.push_back(maxhostbench::quantile(turnTimes[1], 0.5) / turnBase);
            turnBlock.push_back(maxhostbench::quantile(turnTimes[2], 0.5) / turnBase);
            steady.insert(steady.end(), turnTimes[0].begin(), turnTimes[0].end());
            everyEighth.insert(everyEighth.end(), turnTimes[1].begin(), turnTimes[1].end());
            everyBlock.insert(everyBlock.end(), turnTimes[2].begin(), turnTimes[2].end());
        }
        if (fifo)
            maxhostbench::leaveFifo();
        benchmark::DoNotOptimize(box->Output(0));
    }
    for (auto* times : {&steady, &everyEighth, &everyBlock, &turnEighth, &turnBlock})
        std::sort(times->begin(), times->end());
    double const base = maxhostbench::quantile(steady, 0.5);
    state.counters["steady_us"] = 1e6 * base;
    state.counters["move8_us"] = 1e6 * maxhostbench::quantile(everyEighth, 0.5);
    state.counters["move1_us"] = 1e6 * maxhostbench::quantile(everyBlock, 0.5);
    state.counters["move8_x"] = maxhostbench::quantile(everyEighth, 0.5) / base;
    state.counters["move1_x"] = maxhostbench::quantile(everyBlock, 0.5) / base;
    state.counters["move8_turn_x"] = maxhostbench::quantile(turnEighth, 0.5);
    state.counters["move1_turn_x"] = maxhostbench::quantile(turnBlock, 0.5);
    state.counters["fifo"] = fifo ? 1.0 : 0.0;
}

BENCHMARK(BM_ZorvoVerbPanningBlocks)
    ->ArgName("type")
    ->DenseRange(0, long(std::size(kPanningCases)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
