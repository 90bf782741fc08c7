// Each kernel of zsp::Array against the plain loop it replaces, written as a caller would
// write it and compiled with the library's ordinary flags: each alone (BM_Array_, BM_Plain_),
// and both on the same buffers in alternating turns (BM_Turns_, counter x_plain: the median of
// the turns' kernel / loop ratios), which a loaded machine's drift does not bias. Run:
//   build/bin/zorvodsp_bench --benchmark_filter=Turns
#include "math/ZspArray.h"

#include "TimedInTurns.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{

// Owns the data that a benchmark works on. The macros below take raw pointers into these vectors,
// so a Buffers object must outlive its use and its vectors must not be resized after construction.
// Contents are not restored between passes: in-place operations carry on from their own earlier
// output.
struct Buffers
{
    // The size arrives as the signed value of state.range and is converted once, so that the
    // kernels and loops share one unsigned count.
    explicit Buffers(long size) : n(static_cast<unsigned long>(size))
    {
        // The fixed seed gives each object of a given size the same contents, so a kernel and its
        // plain loop start from identical data when each has its own buffers.
        std::mt19937 gen(7);
        // Values from 0.5 to 1.5 are positive and away from zero, so square roots, reciprocals and
        // products start from ordinary numbers, with no NaNs, infinities or subnormals to distort
        // the timing.
        std::uniform_real_distribution<double> dist(0.5, 1.5);
        // One generator feeds all six arrays in turn, so reordering these lists or changing a size
        // changes the contents of the arrays that follow.
        for (auto* v : {&a, &b, &d})
        {
            // One element beyond n, because linear interpolation reads s[i + 1] up to index n. The
            // other arrays get the same spare element for uniformity of setup, though their loops
            // stop at n - 1.
            v->resize(n + 1);
            for (auto& x : *v)
                x = dist(gen);
        }
        for (auto* v : {&fa, &fb, &fd})
        {
            v->resize(n + 1);
            // Drawn as double and then narrowed, so the float arrays continue the same random
            // sequence instead of repeating the values of the double ones.
            for (auto& x : *v)
                x = static_cast<float>(dist(gen));
        }
        // Factors of ±1 keep repeated in-place products bounded.
        signs.resize(n);
        fsigns.resize(n);
        for (unsigned long i = 0; i < n; ++i)
        {
            // Even indices get 1 and odd ones −1, so two passes of an in-place product return
            // every element to its starting value. Random factors would drive the elements towards
            // zero or infinity over many passes and change what is being timed.
            signs[i] = (i & 1) ? -1.0 : 1.0;
            fsigns[i] = (i & 1) ? -1.0f : 1.0f;
        }
        // Default-constructed elements are enough here, since the one benchmark using this array
        // writes it without reading it.
        complex.resize(n);
    }
    // The element count given to kernels and loops; a, b, d and their float counterparts are one
    // longer than this.
    unsigned long n;
    std::vector<double> a, b, d, signs;
    std::vector<float> fa, fb, fd, fsigns;
    std::vector<zsp::Complex<double>> complex;
};

// Gains are read through a volatile so neither side is specialised on a constant, and scalar
// results are stored to one so neither side is dropped. (The benchmark library's
// DoNotOptimize mishandles floating-point scalars with this compiler.)
template <typename T>
T opaque(T v)
{
    // The compiler must perform the volatile read and cannot assume which value comes back. Kernel
    // and plain loop call this equally often per pass, so its store and load weigh on both sides
    // alike.
    volatile T x = v;
    return x;
}

template <typename T>
void sink(T v)
{
    // Meant for scalar results such as sums and dot products; results written to arrays are kept
    // by benchmark::ClobberMemory in the timing loops instead. The cast to void uses the variable,
    // which avoids an unused-variable warning.
    volatile T x = v;
    (void)x;
}

// Alternating turns: each times a stretch of calls of one side, some 100 µs long at 64
// elements (shorter stretches time the first side of a turn slower than the second).
constexpr long kTurnElements = 320000;
// Given to Iterations() below, which fixes the number of iterations instead of letting the
// benchmark library choose it. An odd number has a single middle value when a median is taken.
constexpr int kTurns = 101;
// Scales the calls so that a stretch covers about the same number of elements at each size: 5000
// calls at 64 and 625 at 512. At 4096 the quotient is 78, so the floor of 200 applies and the
// stretch grows to 819,200 elements. n must not be zero, as it is the divisor. The casts to long
// give std::max two arguments of one type.
int turnCalls(unsigned long n) { return static_cast<int>(std::max(200L, kTurnElements / static_cast<long>(n))); }

// The buffers of one benchmark and the names the kernels and loops use.
// The names the kernels and loops use, over the buffers `buf`.
#define ZSP_BENCH_NAMES                                                                         \
    [[maybe_unused]] unsigned long const n = buf.n;                                             \
    [[maybe_unused]] double* a = buf.a.data();                                                  \
    [[maybe_unused]] double* b = buf.b.data();                                                  \
    [[maybe_unused]] double* d = buf.d.data();                                                  \
    [[maybe_unused]] float* fa = buf.fa.data();                                                 \
    [[maybe_unused]] float* fb = buf.fb.data();                                                 \
    [[maybe_unused]] float* fd = buf.fd.data();                                                 \
    [[maybe_unused]] double const* sg = buf.signs.data();                                       \
    [[maybe_unused]] float const* fsg = buf.fsigns.data();                                      \
    [[maybe_unused]] zsp::Complex<double>* c = buf.complex.data();
// For the bodies that own their data: it needs a variable called `state` in scope and declares
// `buf` ahead of the pointers into it. It expands to several declarations, so it belongs at the
// top of a function body, outside the timed loop, where filling the buffers is not measured.
#define ZSP_BENCH_BUFFERS                                                                       \
    Buffers buf(state.range(0));                                                               \
    ZSP_BENCH_NAMES

// Generates and registers three benchmarks for one name, each at 64, 512 and 4096 elements.
// `kernel` and `plain` are pasted in as statements, so either may be an expression or a braced
// block, using the names declared above. A comma in them must sit inside parentheses, because
// braces do not stop the preprocessor from splitting an argument. In the Turns version both sides
// share one Buffers, so each in-place operation starts from what the other side left; operations
// should therefore keep the values in an ordinary range under repetition.
#define ZSP_BENCH_PAIR(name, kernel, plain)                                                     \
    void BM_Array_##name(benchmark::State& state)                                              \
    {                                                                                           \
        ZSP_BENCH_BUFFERS                                                                       \
        for (auto _ : state)                                                                    \
        {                                                                                       \
            kernel;                                                                             \
            benchmark::ClobberMemory();                                                         \
        }                                                                                       \
        state.SetItemsProcessed(state.iterations() * state.range(0));                          \
    }                                                                                           \
    BENCHMARK(BM_Array_##name)->Arg(64)->Arg(512)->Arg(4096);                                   \
    void BM_Plain_##name(benchmark::State& state)                                              \
    {                                                                                           \
        ZSP_BENCH_BUFFERS                                                                       \
        for (auto _ : state)                                                                    \
        {                                                                                       \
            plain;                                                                              \
            benchmark::ClobberMemory();                                                         \
        }                                                                                       \
        state.SetItemsProcessed(state.iterations() * state.range(0));                          \
    }                                                                                           \
    BENCHMARK(BM_Plain_##name)->Arg(64)->Arg(512)->Arg(4096);                                   \
    /* In turns each side is a function of its own, called alike: a loop's cost then does not */ \
    /* depend on the code the compiler put around it in the timing loop. */                     \
    [[gnu::noinline]] void TurnKernel_##name(Buffers& buf)                                      \
    {                                                                                           \
        ZSP_BENCH_NAMES                                                                         \
        kernel;                                                                                 \
    }                                                                                           \
    [[gnu::noinline]] void TurnPlain_##name(Buffers& buf)                                       \
    {                                                                                           \
        ZSP_BENCH_NAMES                                                                         \
        plain;                                                                                  \
    }                                                                                           \
    void BM_Turns_##name(benchmark::State& state)                                              \
    {                                                                                           \
        Buffers buf(state.range(0));                                                           \
        maxhostbench::timeInTurns(                                                              \
            state,                                                                              \
            [&] {                                                                               \
                TurnKernel_##name(buf);                                                         \
                benchmark::ClobberMemory();                                                     \
            },                                                                                  \
            [&] {                                                                               \
                TurnPlain_##name(buf);                                                          \
                benchmark::ClobberMemory();                                                     \
            },                                                                                  \
            turnCalls(buf.n), "x_plain", "plain");                                              \
    }                                                                                           \
    BENCHMARK(BM_Turns_##name)->Arg(64)->Arg(512)->Arg(4096)->Iterations(kTurns);

// Expects `n` in scope and supplies `i` to the single statement or braced block that follows.
// Loops that need a different shape, such as the two-index swap in FlipD, are written out in full.
#define LOOP for (unsigned long i = 0; i < n; ++i)

ZSP_BENCH_PAIR(NegateD, zsp::Array::Negate(d, n), LOOP d[i] = -d[i])
ZSP_BENCH_PAIR(DotProdF, sink(zsp::Array::DotProd(fa, fb, n)), {
    float s = 0.0f;
    LOOP s += fa[i] * fb[i];
    sink(s);
})
ZSP_BENCH_PAIR(DotProdD, sink(zsp::Array::DotProd(a, b, n)), {
    double s = 0.0;
    LOOP s += a[i] * b[i];
    sink(s);
})
ZSP_BENCH_PAIR(DotProdStrideMinus1F,
               sink(zsp::ArrayWithStride::DotProd(fa + n - 1, -1, fb, 1, n)), {
                   float s = 0.0f;
                   LOOP s += fa[n - 1 - i] * fb[i];
                   sink(s);
               })
ZSP_BENCH_PAIR(AddD, zsp::Array::Add(d, a, n), LOOP d[i] += a[i])
ZSP_BENCH_PAIR(AddF, zsp::Array::Add(fd, fa, n), LOOP fd[i] += fa[i])
ZSP_BENCH_PAIR(AddScalarD, zsp::Array::Add(d, opaque(1e-3), n), {
    double const x = opaque(1e-3);
    LOOP d[i] += x;
})
ZSP_BENCH_PAIR(AddTwoF, zsp::Array::Add(fd, fa, fb, n), LOOP fd[i] = fa[i] + fb[i])
ZSP_BENCH_PAIR(SubTwoD, zsp::Array::Sub(d, a, b, n), LOOP d[i] = a[i] - b[i])
ZSP_BENCH_PAIR(SubTwoF, zsp::Array::Sub(fd, fa, fb, n), LOOP fd[i] = fa[i] - fb[i])
ZSP_BENCH_PAIR(SubD, zsp::Array::Sub(d, a, n), LOOP d[i] -= a[i])
ZSP_BENCH_PAIR(SubF, zsp::Array::Sub(fd, fa, n), LOOP fd[i] -= fa[i])
ZSP_BENCH_PAIR(MulD, zsp::Array::Mul(d, sg, n), LOOP d[i] *= sg[i])
ZSP_BENCH_PAIR(MulF, zsp::Array::Mul(fd, fsg, n), LOOP fd[i] *= fsg[i])
ZSP_BENCH_PAIR(MulScalarInPlaceD, zsp::Array::Mul(d, opaque(-1.0000001), n), {
    double const x = opaque(-1.0000001);
    LOOP d[i] *= x;
})
ZSP_BENCH_PAIR(MulScalarInPlaceF, zsp::Array::Mul(fd, opaque(-1.0000001f), n), {
    float const x = opaque(-1.0000001f);
    LOOP fd[i] *= x;
})
ZSP_BENCH_PAIR(MulScalarD, zsp::Array::Mul(d, a, opaque(0.7), n), {
    double const x = opaque(0.7);
    LOOP d[i] = a[i] * x;
})
ZSP_BENCH_PAIR(MulScalarF, zsp::Array::Mul(fd, fa, opaque(0.7f), n), {
    float const x = opaque(0.7f);
    LOOP fd[i] = fa[i] * x;
})
ZSP_BENCH_PAIR(MulScalarByOneF, zsp::Array::Mul(fd, fa, opaque(1.0f), n), {
    float const x = opaque(1.0f);
    LOOP fd[i] = fa[i] * x;
})
ZSP_BENCH_PAIR(MulScalarByZeroF, zsp::Array::Mul(fd, fa, opaque(0.0f), n), {
    float const x = opaque(0.0f);
    LOOP fd[i] = fa[i] * x;
})
ZSP_BENCH_PAIR(MulAddTwoF, zsp::Array::MulAdd(fd, fa, opaque(0.7f), fb, n), {
    float const x = opaque(0.7f);
    LOOP fd[i] = fa[i] * x + fb[i];
})
ZSP_BENCH_PAIR(MulAddScalarD, zsp::Array::MulAdd(d, a, opaque(1e-3), n), {
    double const x = opaque(1e-3);
    LOOP d[i] += a[i] * x;
})
ZSP_BENCH_PAIR(MulAddScalarF, zsp::Array::MulAdd(fd, fa, opaque(1e-3f), n), {
    float const x = opaque(1e-3f);
    LOOP fd[i] += fa[i] * x;
})
ZSP_BENCH_PAIR(MulAddVectorsF, zsp::Array::MulAdd(fd, fa, fsg, n), LOOP fd[i] += fa[i] * fsg[i])
ZSP_BENCH_PAIR(SqrtD, zsp::Array::Sqrt(d, n), LOOP d[i] = std::sqrt(d[i]))
ZSP_BENCH_PAIR(FillD, zsp::Array::Fill(d, opaque(0.25), n), {
    double const x = opaque(0.25);
    LOOP d[i] = x;
})
ZSP_BENCH_PAIR(FillF, zsp::Array::Fill(fd, opaque(0.25f), n), {
    float const x = opaque(0.25f);
    LOOP fd[i] = x;
})
ZSP_BENCH_PAIR(MaximumMagnitudeD, sink(zsp::Array::MaximumMagnitude(a, n)), {
    double m = 0.0;
    LOOP m = std::abs(a[i]) > m ? std::abs(a[i]) : m;
    sink(m);
})
ZSP_BENCH_PAIR(MeanValueD, sink(zsp::Array::MeanValue(a, n)), {
    double s = 0.0;
    LOOP s += a[i];
    sink(s / static_cast<double>(n));
})
ZSP_BENCH_PAIR(FlipD, zsp::Array::Flip(d, n), {
    for (unsigned long i = 0, j = n - 1; i < j; ++i, --j)
        std::swap(d[i], d[j]);
})
ZSP_BENCH_PAIR(GetMinimumValueD, sink(zsp::Array::GetMinimumValue(a, n)), {
    double m = a[0];
    LOOP m = a[i] < m ? a[i] : m;
    sink(m);
})
ZSP_BENCH_PAIR(LinearInterpolationF, zsp::Array::LinearInterpolation(fd, fa, opaque(0.3f), n), {
    float const t = opaque(0.3f);
    LOOP fd[i] = fa[i] + t * (fa[i + 1] - fa[i]);
})
ZSP_BENCH_PAIR(SmaxD, zsp::Array::Smax(d, opaque(0.9), n), {
    double const x = opaque(0.9);
    LOOP d[i] = d[i] < x ? x : d[i];
})
ZSP_BENCH_PAIR(MulRampF, zsp::Array::MulRamp(fd, fa, opaque(0.2f), opaque(0.9f), n), {
    float g = opaque(0.2f);
    float const step = (opaque(0.9f) - g) / static_cast<float>(n - 1);
    LOOP
    {
        fd[i] = fa[i] * g;
        g += step;
    }
})
ZSP_BENCH_PAIR(MulRampAddF, zsp::Array::MulRampAdd(fd, fa, opaque(1e-4f), opaque(-1e-4f), n), {
    float g = opaque(1e-4f);
    float const step = (opaque(-1e-4f) - g) / static_cast<float>(n - 1);
    LOOP
    {
        fd[i] += fa[i] * g;
        g += step;
    }
})
ZSP_BENCH_PAIR(GetSumD, sink(zsp::Array::GetSum(a, n)), {
    double s = 0.0;
    LOOP s += a[i];
    sink(s);
})
ZSP_BENCH_PAIR(SquareNormD, sink(zsp::Array::SquareNorm(a, n)), {
    double s = 0.0;
    LOOP s += a[i] * a[i];
    sink(s);
})
ZSP_BENCH_PAIR(ReciprocalD, zsp::Array::Reciprocal(d, a, n), LOOP d[i] = 1.0 / a[i])
ZSP_BENCH_PAIR(DoubleToSingle, zsp::Array::DoubleToSingle(fd, a, n),
               LOOP fd[i] = static_cast<float>(a[i]))
ZSP_BENCH_PAIR(DoubleToSingleWithin, zsp::Array::DoubleToSingleWithin(fd, a, n, 1e6), LOOP {
    double const x = a[i];
    fd[i] = std::isfinite(x) ? static_cast<float>(std::clamp(x, -1e6, 1e6)) : 0.0f;
})
ZSP_BENCH_PAIR(SingleToDouble, zsp::Array::SingleToDouble(d, fa, n),
               LOOP d[i] = static_cast<double>(fa[i]))
ZSP_BENCH_PAIR(FillRealPart, zsp::Array::FillRealPart(c, opaque(0.5), n), {
    double const x = opaque(0.5);
    LOOP c[i] = zsp::Complex<double>(x, 0.0);
})

} // namespace
