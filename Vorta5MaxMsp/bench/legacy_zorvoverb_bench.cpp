// The older reverberator zorvoverb~ as maxhost loads it, on the scenes of BM_ZorvoVerbExternal
// (48 kHz, 64-frame blocks, noise on every input, sources placed by messages), with the same
// counters: "xRealTime" (audio time over CPU time) and "ns_per_ch_sample" (CPU per frame and
// loudspeaker).
#include "ZorvoVerbBox.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The older box on the same scene as BM_ZorvoVerbExternal: its own attribute names and its
// plain "source N aed ..." messages, the same positions.
std::unique_ptr<zorvoverbbench::Box> makeLegacyBox(long sources, long speakers, long internals)
{
    std::vector<std::string> placement;
    for (long s = 0; s < sources; ++s)
    {
        double const azimuth = -180.0 + 360.0 * (double(s) + 0.5) / double(sources);
        double const distance = 1.5 + 1.5 * double(s % 4);
        placement.push_back("source " + std::to_string(s + 1) + " aed " + std::to_string(azimuth) + " " +
                            std::to_string(double(s % 3) * 15.0 - 15.0) + " " + std::to_string(distance));
    }
    return std::make_unique<zorvoverbbench::Box>("zorvoverb~",
                                                 "@numsources " + std::to_string(sources) + " @numspeakers " +
                                                     std::to_string(speakers) + " @numinternals " +
                                                     std::to_string(internals),
                                                 placement, speakers);
}

void BM_LegacyZorvoVerbExternal(benchmark::State& state)
{
    long const sources = long(state.range(0)), speakers = long(state.range(1)), internals = long(state.range(2));
    std::unique_ptr<zorvoverbbench::Box> box;
    try
    {
        box = makeLegacyBox(sources, speakers, internals);
    }
    catch (std::exception const& e)
    {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state)
    {
        box->Render();
        benchmark::DoNotOptimize(box->Output(0));
        benchmark::ClobberMemory();
    }
    double const frames = double(state.iterations()) * zorvoverbbench::BlockFrames();
    state.SetItemsProcessed(std::int64_t(frames));
    state.counters["xRealTime"] = benchmark::Counter(frames / zorvoverbbench::kRate, benchmark::Counter::kIsRate);
    state.counters["ns_per_ch_sample"] =
        benchmark::Counter(frames * double(speakers) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_LegacyZorvoVerbExternal)
    ->ArgNames({"sources", "speakers", "internals"})
    ->Args({1, 2, 8})
    ->Args({8, 8, 8})
    ->Args({64, 64, 16});

} // namespace
