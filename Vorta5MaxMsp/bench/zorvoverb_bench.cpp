// vorta5.zorvoverb~ as maxhost loads it (the external's shared object, created from box text,
// positioned by messages, its DSP chain run block by block), rendering noise offline at 48 kHz in
// 64-frame blocks. The "xRealTime" counter is the audio time rendered over the CPU time spent
// and "ns_per_ch_sample" the CPU time per frame and loudspeaker. The console prints these rate
// counters with a "/s" or "s" suffix; the numbers are the multiple and the nanoseconds.
#include "ZorvoVerbBox.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace
{

using namespace zorvoverbbench;

void BM_ZorvoVerbExternal(benchmark::State& state)
{
    long const sources = long(state.range(0)), speakers = long(state.range(1)), internals = long(state.range(2));
    std::unique_ptr<Box> box;
    try
    {
        box = std::make_unique<Box>(sources, speakers, internals);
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
    double const frames = double(state.iterations()) * BlockFrames();
    state.SetItemsProcessed(std::int64_t(frames));
    // Rates divide by the CPU time of this (the only rendering) thread.
    state.counters["xRealTime"] = benchmark::Counter(frames / kRate, benchmark::Counter::kIsRate);
    // ns of CPU per frame and loudspeaker.
    state.counters["ns_per_ch_sample"] =
        benchmark::Counter(frames * double(speakers) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ZorvoVerbExternal)
    ->ArgNames({"sources", "speakers", "internals"})
    ->Args({1, 2, 8})
    ->Args({8, 8, 8})
    ->Args({64, 64, 16});

} // namespace
