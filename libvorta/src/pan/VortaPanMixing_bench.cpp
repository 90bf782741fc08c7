// Per-block mixing of 64 sources onto 64 loudspeakers while the gains ramp, against the
// arithmetic minimum of 64 × 64 multiply-adds per sample. The "macs" counter reads as
// multiply-adds per second at that minimum; ns per block is the figure to compare.
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspSignalMatrix.h"
#include "pan/VortaVbap3DPanning.h"
#include "utils/VortaSpeakers.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{

constexpr unsigned kChannels = 64;

void fillRandom(zsp::AudioBufferBase<float>& buffer)
{
    std::mt19937 generator(1);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (unsigned c = 0; c < buffer.GetNumChannels(); ++c)
        for (unsigned long t = 0; t < buffer.GetNumSamples(); ++t)
            buffer.GetChannel(c)[t] = uniform(generator);
}

void setMacs(benchmark::State& state, unsigned long frames)
{
    state.counters["macs"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kChannels * kChannels * static_cast<double>(frames),
        benchmark::Counter::kIsRate);
    state.SetItemsProcessed(static_cast<long>(state.iterations() * frames));
}

// A dense 64 × 64 gain matrix given a new ramped target every block: every cell ramps.
void BM_Mix64x64DenseRamping(benchmark::State& state)
{
    auto const frames = static_cast<unsigned>(state.range(0));
    zsp::SignalMatrix matrix(kChannels, kChannels);
    matrix.Configure(48000, frames, true);
    std::mt19937 generator(2);
    std::uniform_real_distribution<double> uniform(0.1, 1.0);
    zsp::Vector<double> rowGains(kChannels);
    for (unsigned i = 0; i < kChannels; ++i)
    {
        for (double& g : rowGains)
            g = uniform(generator);
        matrix.SetRowGains(i, rowGains, zsp::Immediateness::Immediate);
    }
    zsp::AudioBuffer<float> in(kChannels, frames), out(kChannels, frames);
    fillRandom(in);
    unsigned block = 0;
    for (auto _ : state)
    {
        matrix.SetGains(0.25 + 0.001 * (++block % 500), zsp::Immediateness::Ramped);
        matrix.Process(out, in);
        benchmark::DoNotOptimize(out.GetChannel(0));
        benchmark::ClobberMemory();
    }
    setMacs(state, frames);
}

// The same matrix settled: one matrix product per block.
void BM_Mix64x64DenseSteady(benchmark::State& state)
{
    auto const frames = static_cast<unsigned>(state.range(0));
    zsp::SignalMatrix matrix(kChannels, kChannels);
    matrix.Configure(48000, frames, true);
    matrix.SetGains(0.5, zsp::Immediateness::Immediate);
    zsp::AudioBuffer<float> in(kChannels, frames), out(kChannels, frames);
    fillRandom(in);
    for (auto _ : state)
    {
        matrix.Process(out, in);
        benchmark::DoNotOptimize(out.GetChannel(0));
        benchmark::ClobberMemory();
    }
    setMacs(state, frames);
}

// A vector-base panner of 64 sources over 64 loudspeakers whose sources all move (ramped) every
// 30 ms ramp period: at most three gains per row, ramping. The moves are outside the timing.
void BM_Vbap3DPanner64x64Ramping(benchmark::State& state)
{
    auto const frames = static_cast<unsigned>(state.range(0));
    Vorta::Vbap3DPanning panner(kChannels, kChannels);
    panner.Configure(48000, frames, true);
    zsp::AudioBuffer<float> in(kChannels, frames), out(kChannels, frames);
    fillRandom(in);
    unsigned const blocksPerMove = 1440 / frames + 1;
    unsigned block = 0;
    double angle = 0.0;
    for (auto _ : state)
    {
        if (block++ % blocksPerMove == 0)
        {
            state.PauseTiming();
            angle += 0.05;
            for (unsigned s = 0; s < kChannels; ++s)
                panner.SetSourcePosition(s, zsp::Point3(std::cos(angle + s), std::sin(angle + s), 0.3 * std::sin(s + angle)),
                                         zsp::Immediateness::Ramped);
            state.ResumeTiming();
        }
        panner.Process(out, in);
        benchmark::DoNotOptimize(out.GetChannel(0));
        benchmark::ClobberMemory();
    }
    setMacs(state, frames);
}

} // namespace

BENCHMARK(BM_Mix64x64DenseRamping)->Arg(64)->Arg(512);
BENCHMARK(BM_Mix64x64DenseSteady)->Arg(64)->Arg(512);
BENCHMARK(BM_Vbap3DPanner64x64Ramping)->Arg(64)->Arg(512);
