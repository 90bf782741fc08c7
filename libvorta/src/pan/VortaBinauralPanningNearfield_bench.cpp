// The near-field binaural panner's cost per source beside the direct panner's, same run: 48 kHz,
// blocks of 64 frames, 16 steady sources at 0.5 m around the listener, the built-in set (six
// biquad cells per ear). The near-field case runs a compensation set of biquad cells (six cells
// per ear) with its filters on; both report ns per source-sample ("ns_per_source_sample").
#include "hrtf/VortaNearfieldCompensationFilters.h"
#include "pan/VortaBinauralPanningDirect.h"
#include "pan/VortaBinauralPanningNearfield.h"

#include "dsp/ZspAudioBuffer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{

constexpr double kNearBenchRate = 48000.0;
constexpr unsigned int kNearBenchBlock = 64;
constexpr unsigned int kNearBenchSources = 16;

void runNearBench(benchmark::State& state, Vorta::Pan& pan)
{
    pan.Configure(kNearBenchRate, kNearBenchBlock, true);
    for (unsigned int i = 0; i < kNearBenchSources; ++i)
    {
        double const a = 2.0 * 3.141592653589793 * i / kNearBenchSources;
        pan.SetSourcePosition(i, zsp::Point3(0.5 * std::sin(a), 0.5 * std::cos(a), 0.1), zsp::Immediateness::Immediate);
    }
    zsp::AudioBuffer<float> in(kNearBenchSources, kNearBenchBlock);
    zsp::AudioBuffer<float> out(2, kNearBenchBlock);
    unsigned int seed = 11;
    for (unsigned int c = 0; c < kNearBenchSources; ++c)
        for (unsigned int t = 0; t < kNearBenchBlock; ++t)
        {
            seed = seed * 1664525u + 1013904223u;
            in.GetChannel(c)[t] = static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / float(1 << 23);
        }
    for (int warm = 0; warm < 200; ++warm)
        pan.Process(out, in);
    for (auto _ : state)
    {
        pan.Process(out, in);
        benchmark::DoNotOptimize(out.GetChannel(0));
    }
    double const samples = static_cast<double>(state.iterations()) * kNearBenchSources * kNearBenchBlock;
    state.counters["ns_per_source_sample"] =
        benchmark::Counter(samples * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_NearBenchDirect(benchmark::State& state)
{
    Vorta::BinauralPanningDirect pan(kNearBenchSources);
    runNearBench(state, pan);
}
BENCHMARK(BM_NearBenchDirect);

void BM_NearBenchNearfieldWithCompensation(benchmark::State& state)
{
    Vorta::BinauralPanningNearfield pan(kNearBenchSources);
    // Six cells per ear at 24 points around the head at 0.3 m: mild shelving sections.
    unsigned int const points = 24;
    zsp::Matrix<double> rows(points, 36);
    zsp::Point3Array positions(points);
    for (unsigned int p = 0; p < points; ++p)
    {
        double const a = 2.0 * 3.141592653589793 * p / points;
        positions[p] = zsp::Point3(0.3 * std::sin(a), 0.3 * std::cos(a), 0.0);
        for (unsigned int s = 0; s < 6; ++s)
        {
            rows(p, 6 * s) = 1.0;
            rows(p, 6 * s + 1) = -0.5 + 0.01 * p;
            rows(p, 6 * s + 3) = 1.0;
            rows(p, 6 * s + 4) = -0.4;
        }
    }
    auto set = std::make_unique<Vorta::NearfieldCompensationFilters>();
    set->CreateFromSOS(rows, rows, zsp::Vector<double>(points), positions, kNearBenchRate, {});
    if (!pan.InstallCompensationFilters(set, false))
    {
        state.SkipWithError("the compensation set was refused");
        return;
    }
    runNearBench(state, pan);
}
BENCHMARK(BM_NearBenchNearfieldWithCompensation);

} // namespace
