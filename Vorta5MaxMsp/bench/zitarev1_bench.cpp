// zita-rev1's feedback delay network (8 lines, stereo out), compiled from the faust libraries at
// build time: the reference for the late reverb's cost per output channel. Same rate, block
// size and noise as BM_LateReverb.
#include <faust/dsp/dsp.h>
#include <faust/gui/UI.h>
#include <faust/gui/meta.h>

#include "ZitaRev1.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{

void BM_ZitaRev1(benchmark::State& state)
{
    constexpr int frames = 64;
    constexpr int samplerate = 48000;
    constexpr int kLines = 8;
    auto reverb = std::make_unique<ZitaRev1>();
    reverb->init(samplerate);
    int const numInputs = reverb->getNumInputs(), numOutputs = reverb->getNumOutputs();
    std::vector<std::vector<float>> in(static_cast<size_t>(numInputs), std::vector<float>(frames));
    std::vector<std::vector<float>> out(static_cast<size_t>(numOutputs), std::vector<float>(frames));
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (auto& channel : in)
        for (float& sample : channel)
            sample = uniform(generator);
    std::vector<float*> inPointers, outPointers;
    for (auto& channel : in)
        inPointers.push_back(channel.data());
    for (auto& channel : out)
        outPointers.push_back(channel.data());
    for (int b = 0; b < 100; ++b)
        reverb->compute(frames, inPointers.data(), outPointers.data());
    for (auto _ : state)
    {
        reverb->compute(frames, inPointers.data(), outPointers.data());
        benchmark::DoNotOptimize(outPointers[0]);
        benchmark::ClobberMemory();
    }
    double const samples = double(state.iterations()) * frames;
    state.SetItemsProcessed(static_cast<long>(samples));
    state.counters["xRealTime"] = benchmark::Counter(samples / samplerate, benchmark::Counter::kIsRate);
    state.counters["ns_per_ch_sample"] = benchmark::Counter(samples * numOutputs * 1e-9,
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Its network runs more lines than it has outputs.
    state.counters["ns_per_line_sample"] = benchmark::Counter(samples * kLines * 1e-9,
                                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ZitaRev1);

} // namespace
