// zsp::Array against plain reference loops, and the special cases of its scalar shortcuts.
#include "math/ZspArray.h"

#include "containers/ZspVector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{

using zsp::Array;

// Lengths around the vector widths, so that every loop tail runs.
constexpr unsigned long kLengths[] = {1, 3, 7, 16, 17, 64, 131};

// The generator is seeded from the argument, so a given seed repeats the same values on each run
// and a failure can be reproduced. Samples are drawn as double and then narrowed, so float and
// double vectors of one seed hold the same draws, the float ones rounded.
template <typename T>
std::vector<T> randomVector(unsigned long n, unsigned seed, double lo = -2.0, double hi = 2.0)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(lo, hi);
    std::vector<T> v(n);
    for (auto& x : v)
        x = static_cast<T>(dist(gen));
    return v;
}

// Compares representations, not values: -0.0 differs from 0.0, while two NaNs with the same
// payload match, which == would deny. The size test comes first so that memcmp never reads past
// the shorter vector.
template <typename T>
bool sameBits(std::vector<T> const& a, std::vector<T> const& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
// Unequal to itself, so the tests check NaN results through sameBits, signbit or isnan instead of
// EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ---- element-wise kernels against their reference loops, bit for bit ----------------------

template <typename T>
void checkElementWise()
{
    for (unsigned long n : kLengths)
    {
        auto const a = randomVector<T>(n, 1);
        auto const b = randomVector<T>(n, 2);
        // Deliberately none of 0, 1 and -1, the gains whose special results are tested further
        // down, so these runs exercise the general arithmetic.
        T const x = T(0.37);
        // Runs one kernel and its scalar formula from the same start. Both outputs begin as copies
        // of b, so an in-place kernel sees b as its old destination, and a sample that a kernel
        // fails to write keeps b's value and shows up as a difference. The reference receives the
        // old destination, a[i] and b[i], and ignores what its formula does not need.
        auto run = [&](auto kernel, auto reference) {
            auto got = b;
            auto want = b;
            kernel(got.data());
            for (unsigned long i = 0; i < n; ++i)
                want[i] = reference(want[i], a[i], b[i]);
            EXPECT_TRUE(sameBits(got, want)) << "n = " << n;
        };
        // The same source lines run for both types, so a failure message needs the type name to
        // tell them apart.
        SCOPED_TRACE(sizeof(T) == 4 ? "float" : "double");
        run([&](T* d) { Array::Add(d, a.data(), n); }, [](T d, T s, T) { return d + s; });
        run([&](T* d) { Array::Sub(d, a.data(), n); }, [](T d, T s, T) { return d - s; });
        run([&](T* d) { Array::Mul(d, a.data(), n); }, [](T d, T s, T) { return d * s; });
        // The three-operand form must overwrite the destination whatever it held; the reference
        // therefore ignores its first argument.
        run([&](T* d) { Array::Sub(d, a.data(), b.data(), n); }, [](T, T s, T t) { return s - t; });
        run([&](T* d) { Array::Mul(d, x, n); }, [&](T d, T, T) { return d * x; });
        run([&](T* d) { Array::Mul(d, a.data(), x, n); }, [&](T, T s, T) { return s * x; });
        // The match is bitwise, so the number of roundings matters: a kernel that fused the
        // multiply and the add into one rounding would differ from a reference that rounds after
        // each.
        run([&](T* d) { Array::MulAdd(d, a.data(), x, n); }, [&](T d, T s, T) { return d + s * x; });
        run([&](T* d) { Array::Fill(d, x, n); }, [&](T, T, T) { return x; });
        // The branch not taken is discarded for that T, so an overload called in only one branch
        // need not exist for the other type.
        if constexpr (sizeof(T) == sizeof(float))
        {
            run([&](T* d) { Array::Add(d, a.data(), b.data(), n); },
                [](T, T s, T t) { return s + t; });
            run([&](T* d) { Array::MulAdd(d, a.data(), x, b.data(), n); },
                [&](T, T s, T t) { return s * x + t; });
            run([&](T* d) { Array::MulAdd(d, a.data(), b.data(), n); },
                [](T d, T s, T t) { return d + s * t; });
        }
        else
        {
            run([&](T* d) { Array::Negate(d, n); }, [](T d, T, T) { return -d; });
            run([&](T* d) { Array::Add(d, x, n); }, [&](T d, T, T) { return d + x; });
            // Samples lie between -2 and 2, so both outcomes occur: -1.2 becomes 0.5 and 1.7
            // stays.
            run([&](T* d) { Array::Smax(d, 0.5, n); },
                [](T d, T, T) { return d < 0.5 ? 0.5 : d; });
            // The reference is a true division, so a kernel built on an approximate reciprocal
            // would fail the bitwise check.
            run([&](T* d) { Array::Reciprocal(d, a.data(), n); }, [](T, T s, T) { return 1 / s; });
        }
    }
}

TEST(ZspArray, ElementWiseKernelsMatchPlainLoopsBitForBit)
{
    checkElementWise<float>();
    checkElementWise<double>();
}

TEST(ZspArray, SqrtAndFlipInPlace)
{
    for (unsigned long n : kLengths)
    {
        // The range starts at 0 to keep the square roots real; a negative sample would give NaN.
        auto v = randomVector<double>(n, 3, 0.0, 100.0);
        auto want = v;
        Array::Sqrt(v.data(), n);
        for (auto& w : want)
            w = std::sqrt(w);
        // A bitwise match is a fair demand here because IEEE square root is correctly rounded,
        // leaving one right answer per input.
        EXPECT_TRUE(sameBits(v, want));

        // Flip works on the roots already in v, while want keeps them in the old order. Odd
        // lengths also check that the middle sample stays put: with n = 7, index 3 maps to itself.
        Array::Flip(v.data(), n);
        for (unsigned long i = 0; i < n; ++i)
            EXPECT_EQ(v[i], want[n - 1 - i]);
    }
}

// ---- reductions against long-double references --------------------------------------------

TEST(ZspArray, ReductionsMatchReferences)
{
    for (unsigned long n : kLengths)
    {
        auto const a = randomVector<double>(n, 4);
        auto const b = randomVector<double>(n, 5);
        auto const fa = randomVector<float>(n, 6);
        auto const fb = randomVector<float>(n, 7);
        long double dot = 0, fdot = 0, sum = 0, sq = 0;
        // The starting values are neutral: no magnitude is below 0 and no sample is above
        // infinity, so the first sample replaces them or ties.
        double mag = 0, mn = kInf;
        for (unsigned long i = 0; i < n; ++i)
        {
            // Widening one factor makes the whole product long double; without the cast it would
            // be rounded to double before being added.
            dot += static_cast<long double>(a[i]) * b[i];
            fdot += static_cast<long double>(fa[i]) * fb[i];
            sum += a[i];
            sq += static_cast<long double>(a[i]) * a[i];
            mag = std::max(mag, std::abs(a[i]));
            mn = std::min(mn, a[i]);
        }
        // The rounding error of a sum grows with its number of terms and depends on their order,
        // so the tolerance scales with n, reaching 1.31e-12 at 131 samples, and no bitwise match
        // is asked for.
        double const tol = 1e-14 * static_cast<double>(n);
        EXPECT_NEAR(Array::DotProd(a.data(), b.data(), n), static_cast<double>(dot), tol);
        EXPECT_NEAR(Array::DotProd(fa.data(), fb.data(), n), static_cast<double>(fdot),
                    1e-6 * static_cast<double>(n));
        EXPECT_NEAR(Array::GetSum(a.data(), n), static_cast<double>(sum), tol);
        EXPECT_NEAR(Array::SquareNorm(a.data(), n), static_cast<double>(sq), tol);
        EXPECT_NEAR(Array::MeanValue(a.data(), n), static_cast<double>(sum / n), tol);
        // The extremes pick an existing sample and round nothing, so exact equality holds here,
        // unlike for the sums above.
        EXPECT_EQ(Array::MaximumMagnitude(a.data(), n), mag);
        EXPECT_EQ(Array::GetMinimumValue(a.data(), n), mn);
    }
}

TEST(ZspArray, StridedDotProductWalksTheHistoryBackwards)
{
    // A FIR filter's use: taps forwards, history backwards from the newest sample.
    auto const taps = randomVector<float>(33, 8);
    // The walk starts at index 40 and goes back 32 samples to index 8, so it stays inside the 50
    // values.
    auto const history = randomVector<float>(50, 9);
    float const* newest = history.data() + 40;
    long double want = 0;
    for (int i = 0; i < 33; ++i)
        want += static_cast<long double>(newest[-i]) * taps[static_cast<size_t>(i)];
    // Each stride belongs to the pointer before it: -1 steps back through the history while 1
    // steps forward through the taps.
    EXPECT_NEAR(zsp::ArrayWithStride::DotProd(newest, -1, taps.data(), 1, 33),
                static_cast<double>(want), 1e-5);
    // Stride 2 over interleaved data.
    float const ab[] = {1, 100, 2, 100, 3};
    float const c[] = {4, 5, 6};
    // 1*4 + 2*5 + 3*6 = 32. The 100s lie in the skipped slots; a walk that ignored the stride
    // would give 1*4 + 100*5 + 2*6 = 516.
    EXPECT_EQ(zsp::ArrayWithStride::DotProd(ab, 2, c, 1, 3), 32.0f);
}

// ---- scalar shortcuts ----------------------------------------------------------------------

TEST(ZspArray, ZeroGainWritesExactZerosOverInfinitiesAndNaNs)
{
    // Plain multiplication by 0 would turn the infinities and the NaN into NaN and leave -0.0
    // negative, so these values tell a real fill with zeros from a product.
    std::vector<double> const special{kInf, -kInf, kNaN, 1.0, -0.0};
    auto d = special;
    Array::Mul(d.data(), 0.0, d.size());
    EXPECT_TRUE(sameBits(d, std::vector<double>(5, 0.0)));

    std::vector<float> const fs{INFINITY, NAN, -2.0f};
    // The 7s show any sample left unwritten.
    std::vector<float> fd(3, 7.0f);
    Array::Mul(fd.data(), fs.data(), 0.0f, 3);
    EXPECT_TRUE(sameBits(fd, std::vector<float>(3, 0.0f)));
    // Restores the special values, since the previous call left only zeros, and sets up a call
    // whose source is its own destination.
    fd = fs;
    Array::Mul(fd.data(), fd.data(), -0.0f, 3); // −0 is exactly 0 too
    EXPECT_TRUE(sameBits(fd, std::vector<float>(3, 0.0f)));
}

TEST(ZspArray, UnitGainCopiesAndMinusOneNegates)
{
    // 1e-310 is a double subnormal: a multiplication in a flush-to-zero mode would lose it, a copy
    // does not.
    std::vector<double> const s{kNaN, -0.0, 1e-310, kInf};
    std::vector<double> d(4, 5.0);
    Array::Mul(d.data(), s.data(), 1.0, 4);
    EXPECT_TRUE(sameBits(d, s)); // exact copy, NaN payload and signed zero included
    Array::Mul(d.data(), 1.0, 4);
    EXPECT_TRUE(sameBits(d, s));

    // Negation must flip the sign bit even of NaN and zero. A product gives no promise about the
    // sign of a NaN, which is why d[0] is checked with signbit.
    Array::Mul(d.data(), s.data(), -1.0, 4);
    EXPECT_TRUE(std::signbit(d[0]));
    EXPECT_EQ(d[1], 0.0);
    // The equality above accepts either zero, so the sign is checked separately: -0.0 must become
    // +0.0.
    EXPECT_FALSE(std::signbit(d[1]));
    EXPECT_EQ(d[2], -1e-310);
    EXPECT_EQ(d[3], -kInf);

    std::vector<float> f{1.5f, -2.0f};
    Array::Mul(f.data(), -1.0f, 2);
    EXPECT_EQ(f, (std::vector<float>{-1.5f, 2.0f}));
}

TEST(ZspArray, MulIntoItselfActsAsInPlaceMul)
{
    // Covers zero, copy, negation and an ordinary gain. Each must give the same bits whether the
    // array is passed as its own source or scaled in place, and 17 samples leave one over after a
    // block of 16.
    for (double x : {0.0, 1.0, -1.0, 0.3})
    {
        auto viaSource = randomVector<double>(17, 10);
        auto inPlace = viaSource;
        Array::Mul(viaSource.data(), viaSource.data(), x, 17);
        Array::Mul(inPlace.data(), x, 17);
        EXPECT_TRUE(sameBits(viaSource, inPlace)) << x;
    }
}

TEST(ZspArray, MulAddOfTwoArraysShortcuts)
{
    auto const a = randomVector<float>(19, 11);
    auto const b = randomVector<float>(19, 12);
    std::vector<float> d(19);

    // With gain -1 the sum a * x + b reduces to b - a, and with gain 1 below to a + b.
    Array::MulAdd(d.data(), a.data(), -1.0f, b.data(), 19);
    for (size_t i = 0; i < 19; ++i)
        EXPECT_EQ(d[i], b[i] - a[i]);
    Array::MulAdd(d.data(), a.data(), 1.0f, b.data(), 19);
    for (size_t i = 0; i < 19; ++i)
        EXPECT_EQ(d[i], a[i] + b[i]);

    // Infinity times 0 is NaN, so a gain of 0 that still multiplied would spoil the result.
    std::vector<float> inf(19, INFINITY);
    Array::MulAdd(d.data(), inf.data(), 0.0f, b.data(), 19); // copy of b, no 0·inf
    EXPECT_TRUE(sameBits(d, b));
    auto same = b;
    Array::MulAdd(same.data(), inf.data(), 0.0f, same.data(), 19); // d is b: untouched
    EXPECT_TRUE(sameBits(same, b));
}

TEST(ZspArray, AccumulatingShortcutsLeaveDataAlone)
{
    // -0.0 is the telling sample: -0.0 + 0.0 gives +0.0, so adding 0 leaves the bits alone only if
    // the addition is skipped.
    std::vector<double> d{kNaN, -0.0, 1.0};
    auto const before = d;
    Array::Add(d.data(), 0.0, 3);
    EXPECT_TRUE(sameBits(d, before));
    std::vector<double> const inf(3, kInf);
    Array::MulAdd(d.data(), inf.data(), 0.0, 3);
    EXPECT_TRUE(sameBits(d, before));

    std::vector<float> f{1, 2};
    std::vector<float> const s{10, 20};
    Array::MulAdd(f.data(), s.data(), 1.0f, 2);
    EXPECT_EQ(f, (std::vector<float>{11, 22}));
    // The temporary vector lives until the end of the full expression, so its pointer stays valid
    // throughout the call.
    Array::MulAdd(f.data(), std::vector<float>(2, INFINITY).data(), 0.0f, 2);
    EXPECT_EQ(f, (std::vector<float>{11, 22}));
}

// ---- ramps ---------------------------------------------------------------------------------

TEST(ZspArray, RampRunsFromStartToEnd)
{
    // With a source of ones the output is the gain itself. Five samples make four steps of 0.25,
    // which float represents exactly, so equality is exact.
    std::vector<float> const s(5, 1.0f);
    std::vector<float> d(5, 9.0f);
    Array::MulRamp(d.data(), s.data(), 0.0f, 1.0f, 5);
    EXPECT_EQ(d, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));

    // Adds the falling ramp 1, 0.75, 0.5, 0.25, 0 to the rising one already in d, giving 1 at each
    // sample.
    Array::MulRampAdd(d.data(), s.data(), 1.0f, 0.0f, 5);
    EXPECT_EQ(d, (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f, 1.0f}));
}

TEST(ZspArray, RampGainIsARunningSingleSum)
{
    // The gain of sample i is the float sum of i steps, not start + i·step.
    for (unsigned long n : {2ul, 3ul, 64ul, 100ul})
    {
        auto const s = randomVector<float>(n, 13);
        auto acc = randomVector<float>(n, 14);
        float const start = 0.1f, end = 0.9f;
        std::vector<float> d(n);
        Array::MulRamp(d.data(), s.data(), start, end, n);
        auto wantAcc = acc;
        Array::MulRampAdd(acc.data(), s.data(), start, end, n);

        // There are n - 1 steps between n samples, so the last gain lands on the end value up to
        // rounding: n = 2 gives gains 0.1 and about 0.9. The lengths start at 2 because n = 1
        // would divide by 0.
        float const step = (end - start) / static_cast<float>(n - 1);
        float g = start;
        std::vector<float> want(n);
        for (unsigned long i = 0; i < n; ++i)
        {
            want[i] = s[i] * g;
            wantAcc[i] += s[i] * g;
            // The step is added after the sample is used, so sample 0 gets the start gain.
            // Rounding builds up in g from step to step, and replacing the sum with a product
            // would change the bits on long ramps.
            g += step;
        }
        EXPECT_TRUE(sameBits(d, want)) << n;
        EXPECT_TRUE(sameBits(acc, wantAcc)) << n;
    }
}

TEST(ZspArray, RampWithEqualEndsIsAPlainGain)
{
    auto const s = randomVector<float>(17, 15);
    for (float g : {0.0f, 1.0f, -1.0f, 0.6f})
    {
        // The NaN fill exposes a sample that only one of the two calls writes.
        std::vector<float> ramp(17, NAN), mul(17, NAN);
        Array::MulRamp(ramp.data(), s.data(), g, g, 17);
        Array::Mul(mul.data(), s.data(), g, 17);
        EXPECT_TRUE(sameBits(ramp, mul)) << g;

        auto acc = randomVector<float>(17, 16);
        auto want = acc;
        Array::MulRampAdd(acc.data(), s.data(), g, g, 17);
        // The expected sum follows the shortcuts: gain 0 leaves the accumulator as it is, gain 1
        // adds the source directly, and other gains, -1 included, multiply first.
        for (size_t i = 0; i < 17; ++i)
            want[i] = g == 0.0f ? want[i] : g == 1.0f ? want[i] + s[i] : want[i] + s[i] * g;
        EXPECT_TRUE(sameBits(acc, want)) << g;
    }
}

TEST(ZspArray, OneSampleRampTakesTheEndGainAndNoSampleWritesNothing)
{
    float const s = 3.0f;
    float d = 5.0f;
    // A single sample has no step to take. The result 3 * 1 = 3 shows that the end gain is used;
    // the start gain would give 0. The accumulating form then adds 3 again to reach 6.
    Array::MulRamp(&d, &s, 0.0f, 1.0f, 1);
    EXPECT_EQ(d, 3.0f);
    Array::MulRampAdd(&d, &s, 0.0f, 1.0f, 1);
    EXPECT_EQ(d, 6.0f);
    // With a count of 0, d must keep its 6 even though both pointers are valid.
    Array::MulRamp(&d, &s, 0.0f, 0.5f, 0);
    Array::MulRampAdd(&d, &s, 0.0f, 0.5f, 0);
    EXPECT_EQ(d, 6.0f);
}

// ---- interpolation, threshold, conversions -------------------------------------------------

TEST(ZspArray, LinearInterpolationBetweenNeighbours)
{
    // Output i blends s[i] and s[i + 1], so four outputs need five source samples.
    std::vector<float> const s{1, 3, 7, -1, 2};
    std::vector<float> d(4);
    Array::LinearInterpolation(d.data(), s.data(), 0.0f, 4);
    EXPECT_EQ(d, (std::vector<float>{1, 3, 7, -1}));
    Array::LinearInterpolation(d.data(), s.data(), 1.0f, 4);
    EXPECT_EQ(d, (std::vector<float>{3, 7, -1, 2}));
    // Each output is s[i] + 0.25 * (s[i + 1] - s[i]): 1 + 0.5 = 1.5, 3 + 1 = 4, 7 - 2 = 5 and -1 +
    // 0.75 = -0.25.
    Array::LinearInterpolation(d.data(), s.data(), 0.25f, 4);
    EXPECT_EQ(d, (std::vector<float>{1.5f, 4.0f, 5.0f, -0.25f}));
}

TEST(ZspArray, SmaxRaisesValuesBelowTheFloor)
{
    std::vector<double> d{-3, 0, 2, -1e-300, 5};
    Array::Smax(d.data(), 0.0, d.size());
    EXPECT_EQ(d, (std::vector<double>{0, 0, 2, 0, 5}));
}

// Non-finite samples read as 0 and finite ones beyond the bound as the bound, wherever they sit:
// in the four-sample steps or in the tail, alone or with others; the rest converts as
// DoubleToSingle does.
TEST(ZspArray, DoubleToSingleWithinHoldsSamplesWithinTheBound)
{
    double const inf = std::numeric_limits<double>::infinity();
    double const floatMax = std::numeric_limits<float>::max();
    double const bound = 1e6;
    struct Special
    {
        double value;
        float expected;
    };
    // 4e38 is finite as a double but beyond float's range, so it must meet the bound before it is
    // narrowed. 999999.5 is just inside the bound and exact in float, and -0.0 must keep its sign.
    Special const specials[] = {{kNaN, 0.0f},    {-kNaN, 0.0f},        {inf, 0.0f},          {-inf, 0.0f},
                                {1e300, 1e6f},   {-1e300, -1e6f},      {4e38, 1e6f},         {floatMax, 1e6f},
                                {-1e38, -1e6f},  {1e6 + 0.5, 1e6f},    {-1e6, -1e6f},        {999999.5, 999999.5f},
                                {-0.0, -0.0f}};
    // The lengths cover a tail alone, whole groups of four, and groups with a tail. Longer arrays
    // move the special sample by 5, which still visits each position within a group: 0, 5, 10 and
    // 15 leave remainders 0, 1, 2 and 3.
    for (unsigned long n : {1ul, 3ul, 4ul, 7ul, 8ul, 19ul, 64ul})
        for (Special const& special : specials)
            for (unsigned long at = 0; at < n; at += (n > 8 ? 5 : 1))
            {
                std::vector<double> s(n);
                // Every third sample swings up to 2e6, so some neighbours exceed the bound as
                // well: at i = 3, sin(1.11) * 2e6 is about 1.79e6 and is held at 1e6. The special
                // value thus also shares a group with other clamped samples.
                for (unsigned long i = 0; i < n; ++i)
                    s[i] = std::sin(0.37 * double(i)) * (i % 3 == 0 ? 2e6 : 0.5);
                s[at] = special.value;
                std::vector<float> expected(n), d(n, -1.0f);
                for (unsigned long i = 0; i < n; ++i)
                    expected[i] = static_cast<float>(std::clamp(s[i], -bound, bound));
                // Set after the loop because clamping gives the wrong answer for infinity:
                // std::clamp would return the bound, while 0 is expected.
                expected[at] = special.expected;
                Array::DoubleToSingleWithin(d.data(), s.data(), n, bound);
                // The bytes are compared so that -0.0 and 0.0 count as different; the assertion
                // stops the test at the first bad sample instead of reporting each combination.
                for (unsigned long i = 0; i < n; ++i)
                    ASSERT_TRUE(std::memcmp(&d[i], &expected[i], sizeof(float)) == 0)
                        << "n " << n << " at " << at << " value " << special.value << ": sample " << i << " is " << d[i]
                        << ", not " << expected[i];
            }
    // The whole float range as the bound: every finite float passes unchanged.
    std::vector<double> const big{floatMax, -floatMax, 1e38, 3.0, -7e37, floatMax, 1e-45, -1e300, inf};
    std::vector<float> d(big.size());
    // Nine samples make two groups of four and a tail of one, so the infinity is handled in the
    // tail while -1e300 is held at the bound within a group.
    Array::DoubleToSingleWithin(d.data(), big.data(), big.size(), floatMax);
    EXPECT_EQ(d, (std::vector<float>{std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 1e38f, 3.0f,
                                     -7e37f, std::numeric_limits<float>::max(), 1e-45f,
                                     -std::numeric_limits<float>::max(), 0.0f}));
}

TEST(ZspArray, DoubleToSingleRoundsToNearestEven)
{
#if defined(__SSE__)
    // This test needs the default modes, whatever the thread's are.
    unsigned const savedCsr = _mm_getcsr();
    _mm_setcsr(savedCsr & ~0x8040u);
#endif
    double const one = 1.0;
    double const halfUlp = std::ldexp(1.0, -24); // half a float ulp at 1
    // Neighbouring floats just above 1 are 2^-23 apart. The second value, 1 + 3 * 2^-24, lies
    // halfway between 1 + 2^-23, whose last bit is odd, and 1 + 2^-22, whose last bit is even.
    std::vector<double> const s{
        one + halfUlp,                         // tie: down to the even 1
        one + 3 * halfUlp,                     // tie: up to the even 1 + 2^-22
        one + halfUlp + std::ldexp(1.0, -40),  // above the tie: up
        -(one + halfUlp * 0.99),               // below the tie: down in magnitude
        1e300,                                 // beyond the range
        1e-40,                                 // a float subnormal, kept
        kNaN,
    };
    std::vector<float> d(s.size());
    Array::DoubleToSingle(d.data(), s.data(), s.size());
    EXPECT_EQ(d[0], 1.0f);
    EXPECT_EQ(d[1], 1.0f + std::ldexp(1.0f, -22));
    EXPECT_EQ(d[2], 1.0f + std::ldexp(1.0f, -23));
    EXPECT_EQ(d[3], -1.0f);
    EXPECT_EQ(d[4], INFINITY);
    // Nearest multiple of the smallest subnormal, 2^-149.
    EXPECT_EQ(static_cast<double>(d[5]), std::ldexp(std::nearbyint(std::ldexp(1e-40, 149)), -149));
    EXPECT_TRUE(std::isnan(d[6]));

    std::vector<double> back(s.size());
    Array::SingleToDouble(back.data(), d.data(), d.size());
    // Stops before the last element, the NaN, which would not compare equal to itself.
    for (size_t i = 0; i + 1 < d.size(); ++i)
        EXPECT_EQ(back[i], static_cast<double>(d[i]));
#if defined(__SSE__)
    // Puts back the thread's own modes for whatever runs next. The checks in between are EXPECT,
    // not ASSERT, so a failed one does not return early and skip this line.
    _mm_setcsr(savedCsr);
#endif
}

// ---- complex arrays ------------------------------------------------------------------------

TEST(ZspArray, FillRealPartClearsTheImaginaryPart)
{
    // One element more than is filled: the fifth keeps (9, 9) and would reveal a write past the
    // count.
    std::vector<zsp::Complex<double>> c(5, zsp::Complex<double>(9, 9));
    Array::FillRealPart(c.data(), 2.5, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c[static_cast<size_t>(i)], zsp::Complex<double>(2.5, 0.0));
    EXPECT_EQ(c[4], zsp::Complex<double>(9, 9));
}

TEST(ZspArray, ComplexSorts)
{
    std::vector<zsp::Complex<double>> c{{0, 3}, {1, -1}, {2, 2}};
    Array::SortByDecreasingImagPart(c.data(), c.size());
    EXPECT_EQ(c, (std::vector<zsp::Complex<double>>{{0, 3}, {2, 2}, {1, -1}}));

    std::vector<zsp::Complex<double>> r{{-2, 1}, {5, 2}, {0, 3}};
    Array::SortByIncreasingRealPart(r.data(), r.size());
    EXPECT_EQ(r, (std::vector<zsp::Complex<double>>{{-2, 1}, {0, 3}, {5, 2}}));

    // NaN real parts must not break the sort: they end up last, the numbers in order.
    std::vector<zsp::Complex<double>> withNaN;
    // Indices 0, 5, ..., 35 give 8 NaNs among 40 entries, leaving 32 numbers, the split the loops
    // below rely on. The numbers repeat because they are taken modulo 13, so the order check
    // allows equal neighbours.
    for (int i = 0; i < 40; ++i)
        withNaN.emplace_back(i % 5 == 0 ? kNaN : static_cast<double>((i * 7) % 13), 0.0);
    Array::SortByIncreasingRealPart(withNaN.data(), withNaN.size());
    for (size_t i = 0; i < 32; ++i)
    {
        ASSERT_FALSE(std::isnan(withNaN[i].re)) << i;
        if (i > 0)
        {
            EXPECT_LE(withNaN[i - 1].re, withNaN[i].re);
        }
    }
    for (size_t i = 32; i < 40; ++i)
        EXPECT_TRUE(std::isnan(withNaN[i].re));
}

TEST(ZspArray, ImagPartComparison)
{
    using H = zsp::CompareComplexHelper;
    // The real parts run against the imaginary ones, 0 with 2 and 5 with 1, so a comparison that
    // looked at the real part would give the opposite sign.
    zsp::Complex<double> const big(0, 2), small(5, 1), nan(0, kNaN);
    EXPECT_EQ(H::compareImagPartDecreasing<double>(&big, &small), -1);
    EXPECT_EQ(H::compareImagPartDecreasing<double>(&small, &big), 1);
    EXPECT_EQ(H::compareImagPartDecreasing<double>(&small, &small), 0);
    // NaN is neither above nor below a number, and the result must be 0 in both argument orders.
    EXPECT_EQ(H::compareImagPartDecreasing<double>(&nan, &big), 0);
    EXPECT_EQ(H::compareImagPartDecreasing<double>(&big, &nan), 0);
}

// ---- empty arrays --------------------------------------------------------------------------

TEST(ZspArray, EmptyArraysMayBeNull)
{
    // Nothing is read or written, and no byte copy or fill sees the null pointer.
    double* d = nullptr;
    float* f = nullptr;
    // The gains reach zero fill, copy, negation and ordinary multiplication, since each could
    // touch the null pointers in its own way.
    for (double x : {0.0, 1.0, -1.0, 2.0})
    {
        Array::Mul(d, x, 0);
        Array::Mul(d, d, x, 0);
        Array::Mul(d, static_cast<double const*>(nullptr) + 0, x, 0);
        Array::MulAdd(d, d, x, 0);
        Array::Mul(f, static_cast<float>(x), 0);
        Array::Mul(f, static_cast<float const*>(nullptr), static_cast<float>(x), 0);
        Array::MulAdd(f, f, static_cast<float>(x), static_cast<float const*>(nullptr), 0);
        Array::MulRamp(f, f, 0.0f, static_cast<float>(x), 0);
    }
    Array::Sqrt(d, 0);
    Array::Reciprocal(d, d, 0);
    Array::Flip(d, 0);
    Array::SortByDecreasingImagPart(nullptr, 0);
    Array::SortByIncreasingRealPart(nullptr, 0);
    // A sum over no terms is 0, not an error.
    EXPECT_EQ(Array::DotProd(d, d, 0), 0.0);
    EXPECT_EQ(Array::GetSum(d, 0), 0.0);
}

} // namespace

// ---- zero padding and the complex sorts of whole vectors -------------------------------------

TEST(ZspArray, ZeroPadCopiesThenClears)
{
    std::vector<double> const source{1, 2, 3, 4};
    std::vector<double> d(6, 9.0);
    Array::ZeroPad(d.data(), source.data(), 4, 6);
    EXPECT_EQ(d, (std::vector<double>{1, 2, 3, 4, 0, 0}));
    // A longer source is cut.
    std::vector<double> shorter(3, 9.0);
    Array::ZeroPad(shorter.data(), source.data(), 4, 3);
    EXPECT_EQ(shorter, (std::vector<double>{1, 2, 3}));
    // In place: only the tail is cleared.
    std::vector<double> inPlace{5, 6, 7, 8};
    // Source and destination are the same array and the source count is 1, so element 0 stays and
    // the three after it become 0.
    Array::ZeroPad(inPlace.data(), inPlace.data(), 1, 4);
    EXPECT_EQ(inPlace, (std::vector<double>{5, 0, 0, 0}));
    // The cast picks the double overload; a bare nullptr as destination would not tell it from the
    // float one.
    Array::ZeroPad(static_cast<double*>(nullptr), nullptr, 0, 0);
    // The single-precision form, cut and completed.
    std::vector<float> const floats{1.5f, 2.5f, 3.5f};
    std::vector<float> f(4, 9.0f);
    Array::ZeroPad(f.data(), floats.data(), 3, 2);
    // The destination length is 2, so the last two elements lie outside it and keep their 9s; the
    // next call, with length 4, clears them.
    EXPECT_EQ(f, (std::vector<float>{1.5f, 2.5f, 9.0f, 9.0f}));
    Array::ZeroPad(f.data(), floats.data(), 2, 4);
    EXPECT_EQ(f, (std::vector<float>{1.5f, 2.5f, 0.0f, 0.0f}));
}

TEST(ZspArray, ComplexSortsOfVectors)
{
    zsp::Vector<zsp::Complex<double>> v{{0, 3}, {1, -1}, {2, 2}};
    Array::SortByDecreasingImagPart(v);
    EXPECT_EQ(v, (zsp::Vector<zsp::Complex<double>>{{0, 3}, {2, 2}, {1, -1}}));
    zsp::Vector<zsp::Complex<double>> r{{-2, 1}, {5, 2}, {0, 3}};
    Array::SortByIncreasingRealPart(r);
    EXPECT_EQ(r, (zsp::Vector<zsp::Complex<double>>{{-2, 1}, {0, 3}, {5, 2}}));

    // Vectors with one element or none have nothing to reorder and must come back unchanged.
    zsp::Vector<zsp::Complex<double>> one{{1, 2}};
    Array::SortByDecreasingImagPart(one);
    Array::SortByIncreasingRealPart(one);
    EXPECT_EQ(one, (zsp::Vector<zsp::Complex<double>>{{1, 2}}));
    zsp::Vector<zsp::Complex<double>> none;
    Array::SortByDecreasingImagPart(none);
    Array::SortByIncreasingRealPart(none);
    EXPECT_TRUE(none.IsEmpty());
}

// FillRamps gives, row by row, the gains MulRamp multiplies by (several rows at once): a ramp, a
// held gain, one sample, rows beyond a group of eight.
TEST(Array, FillRampsGivesMulRampsGains)
{
    for (unsigned long n : {1ul, 2ul, 64ul, 100ul})
    {
        std::vector<zsp::GainPiece> pieces;
        // Eleven rows make one group of eight and three left over. Rows 3 and 7 have equal ends, a
        // held gain; the others run to 0.07 * k * k, so row 2 goes from about -0.1 to 0.28.
        for (int k = 0; k < 11; ++k)
            pieces.push_back({n, 0.1f * float(k) - 0.3f, k % 4 == 3 ? 0.1f * float(k) - 0.3f : 0.07f * float(k * k)});
        std::vector<std::vector<float>> rows(pieces.size(), std::vector<float>(n));
        std::vector<float*> pointers;
        // The pointers are taken once all rows have their final size; resizing a row later would
        // leave its pointer dangling.
        for (auto& row : rows)
            pointers.push_back(row.data());
        zsp::Array::FillRamps(pointers.data(), pieces.data(), static_cast<unsigned int>(pieces.size()), n);
        // Multiplying ones by the ramp yields the gains themselves, so MulRamp serves as the
        // reference and the two functions must agree exactly, including the end gain for n = 1.
        std::vector<float> const ones(n, 1.0f);
        for (std::size_t k = 0; k < pieces.size(); ++k)
        {
            std::vector<float> expected(n);
            zsp::Array::MulRamp(expected.data(), ones.data(), pieces[k].start, pieces[k].end, n);
            EXPECT_EQ(rows[k], expected) << "row " << k << " of " << n;
        }
    }
}
