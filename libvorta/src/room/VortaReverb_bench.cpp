// The late reverberation per 64-frame block at 48 kHz, 8 and 16 lines, with and without air
// absorption, fed with noise. The "x realtime" counter is the audio time of a block over the
// time spent on it; "ns_per_ch_sample" the time per frame and output line, to compare with other
// reverbs of other channel counts.
#include "room/VortaReverb.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{

void BM_LateReverb(benchmark::State& state, bool air)
{
    unsigned int const n = static_cast<unsigned int>(state.range(0));
    unsigned int const frames = 64;
    double const samplerate = 48000.0;
    Vorta::Reverb reverb(n);
    reverb.Configure(samplerate, frames, true);
    reverb.EnableAirAbsorption(air);
    zsp::AudioBuffer<float> in(n, frames), out(n, frames);
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (unsigned int c = 0; c < n; ++c)
        for (unsigned int t = 0; t < frames; ++t)
            in.GetChannel(c)[t] = uniform(generator);
    // Past the start-up fades.
    for (int b = 0; b < 100; ++b)
        reverb.Process(out, in);
    for (auto _ : state)
    {
        reverb.Process(out, in);
        benchmark::DoNotOptimize(out.GetChannel(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<long>(state.iterations()) * frames);
    state.counters["x realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * frames / samplerate,
                                                      benchmark::Counter::kIsRate);
    state.counters["ns_per_ch_sample"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frames * n * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_LateReverb, air, true)->Arg(8)->Arg(16);
BENCHMARK_CAPTURE(BM_LateReverb, noAir, false)->Arg(8)->Arg(16);

} // namespace
