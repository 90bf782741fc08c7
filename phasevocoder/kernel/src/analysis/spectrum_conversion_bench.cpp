// Cost per frame of the spectrum conversions, scalar against vectorised forms, N = 1024 .. 4096.
// The vectorised phase-difference estimator is meant to be at least twice as fast as the scalar
// one at N = 2048.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "analysis/spectrum_conversion.h"

namespace {

// The fixed seed gives repeated calls with the same n identical values, so the scalar and
// vectorised runs convert the same data.
std::vector<float> randomSpectrum(int n) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    std::vector<float> spectrum(n + 2);
    for (float& v : spectrum) v = u(rng);
    return spectrum;
}

template <class Tag>
void BM_PhaseDifferenceFrequencies(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> spectrum = randomSpectrum(n);
    // prev starts at zero and carries over between iterations. The spectrum never changes, so from
    // the second iteration on each frame is compared with phases left by an identical one.
    std::vector<float> out(n + 2), freq(n / 2 + 1), prev(n / 2 + 1, 0.f);
    for (auto _ : state) {
        // DoNotOptimize keeps the returned flag alive, and ClobberMemory makes the compiler treat
        // the arrays as observed, so their writes can't be dropped as dead.
        benchmark::DoNotOptimize(tmx_internal::cartofreqVS(n, n, 48000.0, spectrum.data(), n / 4.0, out.data(),
                                                           freq.data(), prev.data(), Tag{}));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PhaseDifferenceFrequencies<zorevi::false_tag>)->Arg(1024)->Arg(2048)->Arg(4096);
BENCHMARK(BM_PhaseDifferenceFrequencies<zorevi::true_tag>)->Arg(1024)->Arg(2048)->Arg(4096);

template <class Tag>
void BM_PolarForm(benchmark::State& state) {
    // Arg(n) of the registration arrives here as the FFT size.
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> spectrum = randomSpectrum(n);
    std::vector<float> out(n + 2);
    for (auto _ : state) {
        tmx_internal::carToPol(n, spectrum.data(), out.data(), Tag{});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PolarForm<zorevi::false_tag>)->Arg(2048);
BENCHMARK(BM_PolarForm<zorevi::true_tag>)->Arg(2048);

void BM_ReassignedFrequencies(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<float> spectrum = randomSpectrum(n);
    // randomSpectrum adds two floats to its argument, so n / 2 yields n / 2 + 2 values: 1026 at n
    // = 2048, enough for the 1025 bins of the reassignment array.
    const std::vector<float> fr = randomSpectrum(n / 2);
    std::vector<float> out(n + 2), freq(n / 2 + 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            tmx_internal::cartofreqR(n, n, 48000.0, spectrum.data(), out.data(), freq.data(), fr.data()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReassignedFrequencies)->Arg(2048);

}  // namespace
