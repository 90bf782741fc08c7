// The library's FFTs against FFTW3 (FFTW_MEASURE plans, out of place) on the same data, in double
// precision: complex transforms (ComplexFFTMac for powers of two, ChripZTransform otherwise) and
// real transforms (RealFFTAnySize, all n bins, against FFTW's n/2 + 1 and against FFTW's
// followed by the upper half), plus the platform stand-in's own in-place transforms. Each pair runs side by side so that both see the same
// machine load; every benchmark reports the minimum of its repetitions. Run:
//   scripts/fft-benchmark.sh            (the table of ratios)
//   build/bin/zorvodsp_bench --benchmark_filter=FFT
#include "filterdesign/fft/ZspChripZTransform.h"
#include "filterdesign/fft/ZspFFTMac.h"
#include "filterdesign/fft/ZspFFTSize.h"
#include "filterdesign/fft/ZspRealFFTAnySize.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <vdsp.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

using zsp::Complex;

std::vector<double> randomReals(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> x(n);
    for (auto& v : x)
        v = d(rng);
    return x;
}

struct FftwBuffers
{
    explicit FftwBuffers(std::size_t n)
        : in(fftw_alloc_complex(n)), out(fftw_alloc_complex(n)), real(fftw_alloc_real(n))
    {
    }
    ~FftwBuffers()
    {
        fftw_free(in);
        fftw_free(out);
        fftw_free(real);
    }
    fftw_complex* in;
    fftw_complex* out;
    double* real;
};

void FFT_Complex_zsp(benchmark::State& state)
{
    auto const n = static_cast<unsigned int>(state.range(0));
    auto const re = randomReals(n, 1), im = randomReals(n, 2);
    std::vector<Complex<double>> in(n), out(n);
    for (unsigned int i = 0; i < n; ++i)
        in[i] = Complex<double>(re[i], im[i]);
    if (zsp::FFTSize::IsPowerOfTwo(n))
    {
        zsp::ComplexFFTMac<double> fft(n);
        for (auto _ : state)
        {
            fft.fft(out.data(), in.data());
            benchmark::DoNotOptimize(out.data());
        }
    }
    else
    {
        zsp::ChripZTransform<double> czt(n);
        for (auto _ : state)
        {
            czt.processOptimized(out.data(), in.data(), n, true);
            benchmark::DoNotOptimize(out.data());
        }
    }
}

void FFT_Complex_fftw(benchmark::State& state)
{
    auto const n = static_cast<int>(state.range(0));
    FftwBuffers b(static_cast<std::size_t>(n));
    fftw_plan plan = fftw_plan_dft_1d(n, b.in, b.out, FFTW_FORWARD, FFTW_MEASURE);
    auto const re = randomReals(std::size_t(n), 1), im = randomReals(std::size_t(n), 2);
    for (int i = 0; i < n; ++i)
    {
        b.in[i][0] = re[std::size_t(i)];
        b.in[i][1] = im[std::size_t(i)];
    }
    for (auto _ : state)
    {
        fftw_execute(plan);
        benchmark::DoNotOptimize(b.out);
    }
    fftw_destroy_plan(plan);
}

void FFT_Real_zsp(benchmark::State& state)
{
    auto const n = static_cast<unsigned int>(state.range(0));
    auto const x = randomReals(n, 3);
    std::vector<Complex<double>> out(n);
    zsp::RealFFTAnySize<double> fft(n);
    for (auto _ : state)
    {
        fft.fft(out.data(), x.data());
        benchmark::DoNotOptimize(out.data());
    }
}

void FFT_Real_fftw(benchmark::State& state)
{
    auto const n = static_cast<int>(state.range(0));
    FftwBuffers b(static_cast<std::size_t>(n));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, b.real, b.out, FFTW_MEASURE);
    auto const x = randomReals(std::size_t(n), 3);
    std::copy(x.begin(), x.end(), b.real);
    for (auto _ : state)
    {
        fftw_execute(plan);
        benchmark::DoNotOptimize(b.out);
    }
    fftw_destroy_plan(plan);
}

// The same job as the library's real transform: r2c, then the conjugates of bins 1 … n/2 − 1
// written into bins n − 1 … n/2 + 1.
void FFT_Real_fftwfull(benchmark::State& state)
{
    auto const n = static_cast<int>(state.range(0));
    FftwBuffers b(static_cast<std::size_t>(n));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, b.real, b.out, FFTW_MEASURE);
    auto const x = randomReals(std::size_t(n), 3);
    std::copy(x.begin(), x.end(), b.real);
    for (auto _ : state)
    {
        fftw_execute(plan);
        for (int k = 1; k < (n + 1) / 2; ++k)
        {
            b.out[n - k][0] = b.out[k][0];
            b.out[n - k][1] = -b.out[k][1];
        }
        benchmark::DoNotOptimize(b.out);
    }
    fftw_destroy_plan(plan);
}

// The stand-in on its own: in-place complex transform of an interleaved array, and in-place
// real transform of the packed samples, against FFTW in place on the same layout.
void FFT_PlatformInPlace_vdsp(benchmark::State& state)
{
    auto const n = static_cast<unsigned int>(state.range(0));
    unsigned const log2n = zsp::FFTSize::Log2OfPowerOfTwo(n);
    FFTSetupD setup = vDSP_create_fftsetupD(log2n, kFFTRadix2);
    auto data = randomReals(2 * std::size_t(n), 4);
    DSPDoubleSplitComplex z{data.data(), data.data() + 1};
    for (auto _ : state)
    {
        vDSP_fft_zipD(setup, &z, 2, log2n, kFFTDirection_Forward);
        benchmark::DoNotOptimize(data.data());
    }
    vDSP_destroy_fftsetupD(setup);
}

void FFT_PlatformInPlace_fftw(benchmark::State& state)
{
    auto const n = static_cast<int>(state.range(0));
    FftwBuffers b(static_cast<std::size_t>(n));
    fftw_plan plan = fftw_plan_dft_1d(n, b.in, b.in, FFTW_FORWARD, FFTW_MEASURE);
    auto const x = randomReals(2 * std::size_t(n), 4);
    std::copy(x.begin(), x.end(), &b.in[0][0]);
    for (auto _ : state)
    {
        fftw_execute(plan);
        benchmark::DoNotOptimize(b.in);
    }
    fftw_destroy_plan(plan);
}

double minimum(std::vector<double> const& v)
{
    return *std::min_element(v.begin(), v.end());
}

// Registered size by size, the library next to FFTW, so that a change of machine load hits both.
int registerAll()
{
    std::vector<int> all;
    for (int n = 64; n <= 16384; n *= 2)
        all.push_back(n);
    std::vector<int> const powersOfTwo = all;
    for (int n : {1000, 1536, 2187, 10000})
        all.push_back(n);

    auto add = [](char const* name, void (*fn)(benchmark::State&), int n) {
        benchmark::RegisterBenchmark(name, fn)
            ->Arg(n)
            ->Repetitions(5)
            ->MinTime(0.1)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", minimum);
    };
    for (int n : all)
    {
        add("FFT_Complex/zsp", FFT_Complex_zsp, n);
        add("FFT_Complex/fftw", FFT_Complex_fftw, n);
    }
    for (int n : all)
    {
        add("FFT_Real/zsp", FFT_Real_zsp, n);
        add("FFT_Real/fftw", FFT_Real_fftw, n);
        add("FFT_Real/fftwfull", FFT_Real_fftwfull, n);
    }
    for (int n : powersOfTwo)
    {
        add("FFT_PlatformInPlace/vdsp", FFT_PlatformInPlace_vdsp, n);
        add("FFT_PlatformInPlace/fftw", FFT_PlatformInPlace_fftw, n);
    }
    return 0;
}

int const registered = registerAll();

} // namespace
