// One block's cost per panning type at the largest box, for comparing builds: vorta5.zorvoverb~
// with 64 sources, 16 internal channels and the type's loudspeakers (kPanningCases), loaded
// through the host runtime, 48 kHz, 64-frame blocks, noise on every input; "wfs" renders the
// scene set of 29 x 29 points (every source on a point of its own). Each case times 3000 blocks
// one by one (thread CPU time of the perform call):
//   steady     no message
//   move       every source moved before every block (the scene turned by 30° and back, every
//              distance kept), so that every block applies 64 moves and runs their ramps
//   distance   the same with every distance changed too (1.25 times farther and back)
// Counters, in µs: median_us, p90_us and worst_us of the timed blocks, budget_us (1333 µs).
//
// ZORVO_BENCH_EXTERNALS=DIR runs another build's externals (the previous release's) with the
// same benchmark; scripts/bench-alternating.py runs both in alternating processes and gives
// their ratios. Instruction counts, repeatable on a loaded machine: under callgrind, the inclusive
// cost of TimedTypeBlock over its calls is one block's (--toggle-collect='*TimedTypeBlock*').
// Run:
//   taskset -c N build-rel/bin/vorta5_externals_bench --benchmark_filter='TypeBlock/type:24/'
#include "BlockTiming.h"
#include "PanningCases.h"
#include "ZorvoVerbBox.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace zorvoverbbench;

constexpr long kTypeSources = 64;
constexpr long kTypeInternals = 16;
constexpr long kTypeBlocks = 3000;

enum class Scene
{
    Steady,
    Move,
    Distance
};

char const* const kSceneNames[] = {"steady", "move", "distance"};

// One timed block: its perform call's thread CPU time in seconds. Kept out of line so that
// callgrind counts a block as the cost of this function.
__attribute__((noinline)) double TimedTypeBlock(Box& box)
{
    double const start = maxhostbench::clockSeconds(CLOCK_THREAD_CPUTIME_ID);
    box.Perform();
    return maxhostbench::clockSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
}

void BM_ZorvoVerbTypeBlock(benchmark::State& state)
{
    PanningCase const& c = kPanningCases[state.range(0)];
    Scene const scene = Scene(state.range(1));
    state.SetLabel(std::string(c.type) + " " + kSceneNames[state.range(1)]);
    std::unique_ptr<Box> box;
    std::vector<std::vector<t_atom>> moves[2];
    try
    {
        std::vector<std::string> placements;
        for (long s = 0; s < kTypeSources; ++s)
            placements.push_back(SourceMove(s, kTypeSources, 0.0));
        std::vector<std::string> setup{Layout(c), "/panning/type " + std::string(c.type)};
        if (IsWfs(c))
            setup.push_back("/load \"" + WfsSceneSet(c.speakers, 0) + "\"");
        box = std::make_unique<Box>("vorta5.zorvoverb~",
                                    "@sources " + std::to_string(kTypeSources) + " @speakers " +
                                        std::to_string(c.speakers) + " @internals " + std::to_string(kTypeInternals),
                                    placements, c.speakers, setup, "/panning/type \"" + std::string(c.type) + "\"");
        for (int turn = 0; turn < 2; ++turn)
            for (long s = 0; s < kTypeSources; ++s)
                moves[turn].push_back(Parse(SourceMove(s, kTypeSources, 30.0 * turn,
                                                       scene == Scene::Distance && turn == 1 ? 1.25 : 1.0)));
    }
    catch (std::exception const& e)
    {
        state.SkipWithError(e.what());
        return;
    }
    std::vector<double> times;
    times.reserve(kTypeBlocks);
    for (auto _ : state)
    {
        times.clear();
        for (long b = 0; b < kTypeBlocks; ++b)
        {
            if (scene != Scene::Steady)
                for (auto const& atoms : moves[(b + 1) % 2])
                    box->Send(atoms);
            times.push_back(TimedTypeBlock(*box));
            Box::Advance();
        }
        benchmark::DoNotOptimize(box->Output(0));
    }
    std::sort(times.begin(), times.end());
    state.counters["median_us"] = 1e6 * maxhostbench::quantile(times, 0.5);
    state.counters["p90_us"] = 1e6 * maxhostbench::quantile(times, 0.9);
    state.counters["worst_us"] = 1e6 * times.back();
    state.counters["budget_us"] = 1e6 * double(BlockFrames()) / kRate;
}

BENCHMARK(BM_ZorvoVerbTypeBlock)
    ->ArgNames({"type", "scene"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, long(std::size(kPanningCases)) - 1, 1), {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
