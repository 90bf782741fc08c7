// Transform time per frame of the FFT library, through its shared plans, a plan list and a
// single-plan cache, side by side with FFTW (plans made once, same lengths and buffers) and,
// in single precision, KissFFT.
#include "libfft.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#ifdef PVFFT_HAVE_KISSFFT
#include <kiss_fft.h>
#include <kiss_fftr.h>
#endif

#include <cmath>
#include <vector>

namespace
{

// Chooses the handle given to the library: null for kShared, a list prepared for the length for
// kList, a cache for kCache.
enum Way
{
    kShared,
    kList,
    kCache
};

// The values depend only on the index, so each run and each library starts from the same signal,
// which stays within 1.3 in size.
template <typename T>
std::vector<T> data(int count)
{
    std::vector<T> v(count);
    for (int i = 0; i < count; ++i)
        v[i] = T(std::sin(0.01 * i) + 0.3 * std::cos(0.37 * i));
    return v;
}

// Forward then inverse in place, so the data stay bounded; one iteration is two transforms.
template <typename T>
void BM_Library(benchmark::State& state, bool complex, Way way)
{
    const int n = static_cast<int>(state.range(0));
    // 2 * n numbers hold n complex pairs; the real transform uses a buffer of the same size.
    auto buf = data<T>(2 * n);
    fft_list_s* handle = nullptr;
    if (way == kList)
    {
        // The list starts from 0, 0 and is extended by the length under test, with the call that
        // matches the precision of T: a size of 4 bytes means float.
        handle = lf_create_fft_list(0, 0);
        if constexpr (sizeof(T) == 4)
            lf_extend_fft_list_f(handle, n);
        else
            lf_extend_fft_list_d(handle, n);
    }
    else if (way == kCache)
        handle = lf_create_cache();
    // Input and output are the same buffer, so each call works on the result of the one before.
    auto fft = [&](int dir) {
        return complex ? libfft::complexfft(buf.data(), buf.data(), n, dir, handle)
                       : libfft::realfft(buf.data(), buf.data(), n, dir, handle);
    };
    // Runs one pair before the clock starts. It checks that the length is accepted and keeps work
    // done only on first use out of the timing. After SkipWithError the loop below runs no
    // iteration, and the handle is still freed.
    if (fft(1) != 1 || fft(-1) != 1)
        state.SkipWithError("transform refused");
    for (auto _ : state)
    {
        fft(1);
        fft(-1);
        // Makes the compiler treat the buffer as used, so the transforms cannot be dropped as dead
        // code.
        benchmark::DoNotOptimize(buf.data());
    }
    lf_free_fft_list(handle);
}

template <typename T>
void BM_Dct(benchmark::State& state, Way way)
{
    const int n = static_cast<int>(state.range(0));
    auto buf = data<T>(n);
    // Here the list is created directly for the range n to n. No pair runs before the loop, so
    // anything a first call has to prepare falls inside the timing.
    fft_list_s* handle = way == kList ? lf_create_fft_list(n, n) : way == kCache ? lf_create_cache() : nullptr;
    for (auto _ : state)
    {
        libfft::realdct(buf.data(), buf.data(), n, 1, handle);
        libfft::realdct(buf.data(), buf.data(), n, -1, handle);
        benchmark::DoNotOptimize(buf.data());
    }
    lf_free_fft_list(handle);
}

// FFTW with plans made once (measured), forward and backward on the same buffer.
void BM_FftwFloat(benchmark::State& state, bool complex)
{
    const int n = static_cast<int>(state.range(0));
    // Large enough for both layouts: n complex values need 2n numbers, and the n/2 + 1 complex
    // values of the real transform need at most n + 2.
    auto* buf = fftwf_alloc_real(2 * n + 2);
    fftwf_plan f, b;
    if (complex)
    {
        auto* c = reinterpret_cast<fftwf_complex*>(buf);
        f = fftwf_plan_dft_1d(n, c, c, FFTW_FORWARD, FFTW_MEASURE);
        b = fftwf_plan_dft_1d(n, c, c, FFTW_BACKWARD, FFTW_MEASURE);
    }
    else
    {
        // In place: n reals in, n/2 + 1 complex values out, in the same buffer.
        auto* c = reinterpret_cast<fftwf_complex*>(buf);
        f = fftwf_plan_dft_r2c_1d(n, buf, c, FFTW_MEASURE);
        b = fftwf_plan_dft_c2r_1d(n, c, buf, FFTW_MEASURE);
    }
    // The data go in after the plans are made, because planning with FFTW_MEASURE overwrites the
    // buffer.
    auto init = data<float>(2 * n);
    std::copy(init.begin(), init.end(), buf);
    // FFTW does not normalise, so a forward and backward pair multiplies the data by n. Without
    // the scaling, floats at n = 64 would overflow within 22 pairs, as 64^22 is 2^132. The scaling
    // is inside the loop and counts towards the time.
    const float scale = 1.0f / n;
    for (auto _ : state)
    {
        fftwf_execute(f);
        fftwf_execute(b);
        // The real case scales n numbers only; the rest of the buffer is not part of the signal.
        for (int i = 0; i < (complex ? 2 * n : n); ++i)
            buf[i] *= scale;
        benchmark::DoNotOptimize(buf);
    }
    fftwf_destroy_plan(f);
    fftwf_destroy_plan(b);
    fftwf_free(buf);
}

// The same steps as BM_FftwFloat in double precision. The fftw_ and fftwf_ functions have separate
// plan types, so a plan must be made, run and destroyed within one family.
void BM_FftwDouble(benchmark::State& state, bool complex)
{
    const int n = static_cast<int>(state.range(0));
    auto* buf = fftw_alloc_real(2 * n + 2);
    fftw_plan f, b;
    if (complex)
    {
        auto* c = reinterpret_cast<fftw_complex*>(buf);
        f = fftw_plan_dft_1d(n, c, c, FFTW_FORWARD, FFTW_MEASURE);
        b = fftw_plan_dft_1d(n, c, c, FFTW_BACKWARD, FFTW_MEASURE);
    }
    else
    {
        auto* c = reinterpret_cast<fftw_complex*>(buf);
        f = fftw_plan_dft_r2c_1d(n, buf, c, FFTW_MEASURE);
        b = fftw_plan_dft_c2r_1d(n, c, buf, FFTW_MEASURE);
    }
    // Filled after planning, for the same reason as in the float version.
    auto init = data<double>(2 * n);
    std::copy(init.begin(), init.end(), buf);
    const double scale = 1.0 / n;
    for (auto _ : state)
    {
        fftw_execute(f);
        fftw_execute(b);
        for (int i = 0; i < (complex ? 2 * n : n); ++i)
            buf[i] *= scale;
        benchmark::DoNotOptimize(buf);
    }
    fftw_destroy_plan(f);
    fftw_destroy_plan(b);
    fftw_free(buf);
}

void BM_FftwDct(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto* buf = fftw_alloc_real(n);
    // REDFT10 is the DCT-II and REDFT01 the DCT-III, which undoes it up to a factor of 2n.
    auto f = fftw_plan_r2r_1d(n, buf, buf, FFTW_REDFT10, FFTW_MEASURE);
    auto b = fftw_plan_r2r_1d(n, buf, buf, FFTW_REDFT01, FFTW_MEASURE);
    auto init = data<double>(n);
    std::copy(init.begin(), init.end(), buf);
    // For n = 64 the pair multiplies by 128, twice the factor of the Fourier transforms.
    const double scale = 1.0 / (2 * n);
    for (auto _ : state)
    {
        fftw_execute(f);
        fftw_execute(b);
        for (int i = 0; i < n; ++i)
            buf[i] *= scale;
        benchmark::DoNotOptimize(buf);
    }
    fftw_destroy_plan(f);
    fftw_destroy_plan(b);
    fftw_free(buf);
}

#ifdef PVFFT_HAVE_KISSFFT
void BM_Kiss(benchmark::State& state, bool complex)
{
    const int n = static_cast<int>(state.range(0));
    // Among the registered lengths only 1029 is odd, so the real KissFFT set reports an error for
    // it and no time.
    if (!complex && n % 2)
    {
        state.SkipWithError("KissFFT's real transform needs an even length");
        return;
    }
    auto in = data<float>(2 * n);
    // Covers both cases: n values for the complex transform, n/2 + 1 for the real one.
    std::vector<kiss_fft_cpx> spectrum(n + 1);
    const float scale = 1.0f / n;
    if (complex)
    {
        // The second argument is 0 for forward and 1 for inverse. With null for the memory
        // arguments KissFFT allocates the state itself, which is why it is freed below.
        kiss_fft_cfg f = kiss_fft_alloc(n, 0, nullptr, nullptr);
        kiss_fft_cfg b = kiss_fft_alloc(n, 1, nullptr, nullptr);
        auto* c = reinterpret_cast<kiss_fft_cpx*>(in.data());
        for (auto _ : state)
        {
            // Goes out to spectrum and back, unlike the other benchmarks, which transform in
            // place.
            kiss_fft(f, c, spectrum.data());
            kiss_fft(b, spectrum.data(), c);
            // KissFFT does not normalise either, so a pair has to be divided by n to keep the data
            // bounded.
            for (int i = 0; i < 2 * n; ++i)
                in[i] *= scale;
            benchmark::DoNotOptimize(in.data());
        }
        kiss_fft_free(f);
        kiss_fft_free(b);
    }
    else
    {
        kiss_fftr_cfg f = kiss_fftr_alloc(n, 0, nullptr, nullptr);
        kiss_fftr_cfg b = kiss_fftr_alloc(n, 1, nullptr, nullptr);
        for (auto _ : state)
        {
            kiss_fftr(f, in.data(), spectrum.data());
            kiss_fftri(b, spectrum.data(), in.data());
            for (int i = 0; i < n; ++i)
                in[i] *= scale;
            benchmark::DoNotOptimize(in.data());
        }
        kiss_fftr_free(f);
        kiss_fftr_free(b);
    }
}
#endif

// Plain functions around the templates give each precision a short name in the report, such as
// BM_LibF/real_shared_pow2/64.
void BM_LibF(benchmark::State& s, bool complex, Way way)
{
    BM_Library<float>(s, complex, way);
}
void BM_LibD(benchmark::State& s, bool complex, Way way)
{
    BM_Library<double>(s, complex, way);
}
void BM_DctF(benchmark::State& s, Way way)
{
    BM_Dct<float>(s, way);
}
void BM_DctD(benchmark::State& s, Way way)
{
    BM_Dct<double>(s, way);
}

// Eleven lengths, from 2^6 to 2^16.
void PowersOfTwo(benchmark::internal::Benchmark* b)
{
    for (int n = 64; n <= 65536; n *= 2)
        b->Arg(n);
}
void Factors235(benchmark::internal::Benchmark* b)
{
    // Most of these have no prime factor above 5; 4410 = 2 * 3^2 * 5 * 7^2 also brings in 7.
    for (int n : {96, 1000, 1536, 2000, 3000, 4410, 10000})
        b->Arg(n);
}
// Reported without a target: the general radix grows with the factor.
void LargeFactors(benchmark::internal::Benchmark* b)
{
    // 448 = 2^6 * 7, 776 = 2^3 * 97 and 1029 = 3 * 7^3, so the largest prime factor is 7, 97 and
    // 7.
    for (int n : {448, 776, 1029})
        b->Arg(n);
}
void DctSizes(benchmark::internal::Benchmark* b)
{
    // Steps by 4: 64, 256, 1024 and 4096.
    for (int n = 64; n <= 4096; n *= 4)
        b->Arg(n);
}

// One use registers three benchmarks, one for each group of lengths, and hands the remaining
// arguments to fn after the state. The macro ends with its own semicolon, so its uses have none.
#define PVFFT_SET(name, fn, ...)                                                                   \
    BENCHMARK_CAPTURE(fn, name##_pow2, __VA_ARGS__)->Apply(PowersOfTwo);                           \
    BENCHMARK_CAPTURE(fn, name##_235, __VA_ARGS__)->Apply(Factors235);                              \
    BENCHMARK_CAPTURE(fn, name##_large, __VA_ARGS__)->Apply(LargeFactors);

// The argument after the function is its complex flag: false runs the real transform, true the
// complex one. The name must agree with it, since nothing checks this.
PVFFT_SET(real_shared, BM_LibF, false, kShared)
PVFFT_SET(real_list, BM_LibF, false, kList)
PVFFT_SET(real_cache, BM_LibF, false, kCache)
PVFFT_SET(real_fftw, BM_FftwFloat, false)
PVFFT_SET(complex_shared, BM_LibF, true, kShared)
PVFFT_SET(complex_list, BM_LibF, true, kList)
PVFFT_SET(complex_cache, BM_LibF, true, kCache)
PVFFT_SET(complex_fftw, BM_FftwFloat, true)
#ifdef PVFFT_HAVE_KISSFFT
PVFFT_SET(real_kiss, BM_Kiss, false)
PVFFT_SET(complex_kiss, BM_Kiss, true)
#endif
PVFFT_SET(real_shared_d, BM_LibD, false, kShared)
PVFFT_SET(real_list_d, BM_LibD, false, kList)
PVFFT_SET(real_cache_d, BM_LibD, false, kCache)
PVFFT_SET(real_fftw_d, BM_FftwDouble, false)
PVFFT_SET(complex_shared_d, BM_LibD, true, kShared)
PVFFT_SET(complex_list_d, BM_LibD, true, kList)
PVFFT_SET(complex_cache_d, BM_LibD, true, kCache)
PVFFT_SET(complex_fftw_d, BM_FftwDouble, true)

BENCHMARK_CAPTURE(BM_DctF, shared, kShared)->Apply(DctSizes);
BENCHMARK_CAPTURE(BM_DctF, list, kList)->Apply(DctSizes);
BENCHMARK_CAPTURE(BM_DctF, cache, kCache)->Apply(DctSizes);
BENCHMARK_CAPTURE(BM_DctD, shared_d, kShared)->Apply(DctSizes);
BENCHMARK_CAPTURE(BM_DctD, list_d, kList)->Apply(DctSizes);
// Takes no argument beyond the state, so it is registered without a capture. It works in double
// and is to be read beside the BM_DctD rows.
BENCHMARK(BM_FftwDct)->Apply(DctSizes);

} // namespace
