/*
 * Checks the public transforms in both precisions against a directly computed DFT, stored DCT
 * values and small cases worked by hand. The typed tests take each size through separate arrays,
 * one shared array and an array shifted by one element, forward and then back. No call here passes
 * a plan handle, so the whole set runs on the shared plans. The remaining tests cover refused
 * arguments, non-finite input and aligned allocation.
 */
#include "dct_fixture_test.h"
#include "fft_global.h"
#include "fft_test_support.h"
#include "libfft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using namespace libfft_test;
using libfft_implementation::gPlansPrepared;

// The sizes every transform is checked at: 2 … 130 and the usual larger ones.
std::vector<int> checkedSizes()
{
    // The range 2 to 130 mixes powers of two, composites, primes and odd sizes, so both packed
    // layouts are exercised. 14, 21 and 40 lie inside it and are run a second time.
    std::vector<int> sizes;
    for (int n = 2; n <= 130; ++n)
        sizes.push_back(n);
    for (int n : {1000, 1024, 4096, 776, 14, 21, 40})
        sizes.push_back(n);
    return sizes;
}

template <typename T>
class FftInterface : public ::testing::Test
{
};
using Precisions = ::testing::Types<float, double>;
// Typed tests run once per precision in suites of their own, FftInterface/0 for float and
// FftInterface/1 for double. The plain tests further down belong to a suite named just
// FftInterface.
TYPED_TEST_SUITE(FftInterface, Precisions);

// In place and out of place may round differently (different platform plans).
template <typename T>
void expectClose(const std::vector<T>& got, const std::vector<T>& want, double tol)
{
    // A failed ASSERT in a helper returns from the helper only; the calling test carries on with
    // its next statement.
    ASSERT_EQ(got.size(), want.size());
    std::vector<long double> w(want.begin(), want.end());
    EXPECT_LT(relativeError(got.data(), w), tol);
}

// The looser bound goes by size and not by factors, so it covers composites such as 48 as well as
// primes. In float, 1000 gets 1e-4, while 40 and 1024 keep the normal tolerance; double keeps it
// for every n.
template <typename T>
double realTolerance(int n)
{
    // Large primes run the general radix, whose float recurrence loses accuracy.
    return sizeof(T) == 4 && n > 40 && !libfft_implementation::isPowerOfTwo(n) ? 1e-4 : tolerance<T>();
}

// Real transforms, in place and out of place, with round trips, for every checked size: the
// packed spectrum of the direct DFT for even and odd n, the same layout on both backends.
TYPED_TEST(FftInterface, RealTransformsMatchTheDirectDft)
{
    using T = TypeParam;
    for (int n : checkedSizes())
    {
        SCOPED_TRACE(n);
        const auto x = signal(n, 100 + n);
        const auto want = packedReference(x);
        const std::vector<T> in(x.begin(), x.end());

        // The output starts at -7 so that an element the transform fails to write stands out in
        // the comparison.
        std::vector<T> time = in, freq(n, T(-7));
        ASSERT_EQ(libfft::realfft(time.data(), freq.data(), n, 1), 1);
        EXPECT_EQ(time, in);
        EXPECT_LT(relativeError(freq.data(), want), realTolerance<T>(n));
        // A copy is taken before the inverse reads freq, so the check after it can prove that the
        // inverse left its source unchanged.
        const std::vector<T> spectrum = freq;
        std::vector<T> back(n, T(-7));
        // The argument order does not change with the direction: the inverse reads the second
        // array and writes the first.
        ASSERT_EQ(libfft::realfft(back.data(), freq.data(), n, -1), 1);
        EXPECT_EQ(freq, spectrum);
        EXPECT_LT(relativeError(back.data(), x), realTolerance<T>(n));

        // The in-place results are compared with the out-of-place ones, first the spectrum and
        // then the round trip, so each inverse is judged against an inverse and not against the
        // input.
        std::vector<T> a = in;
        ASSERT_EQ(libfft::realfft(a.data(), a.data(), n, 1), 1);
        expectClose(a, spectrum, realTolerance<T>(n));
        ASSERT_EQ(libfft::realfft(a.data(), a.data(), n, -1), 1);
        expectClose(a, back, realTolerance<T>(n));

        // Arrays off the 16-byte grid take the split-scratch path.
        std::vector<T> off(n + 1);
        // One spare element lets the data begin one T later: 4 bytes past the vector's start for
        // float, 8 for double. Neither is a multiple of 16, so a 16-byte aligned start becomes an
        // unaligned array.
        std::copy(in.begin(), in.end(), off.begin() + 1);
        ASSERT_EQ(libfft::realfft(off.data() + 1, off.data() + 1, n, 1), 1);
        EXPECT_LT(relativeError(off.data() + 1, want), realTolerance<T>(n));
        ASSERT_EQ(libfft::realfft(off.data() + 1, off.data() + 1, n, -1), 1);
        EXPECT_LT(relativeError(off.data() + 1, x), realTolerance<T>(n));
    }
}

TYPED_TEST(FftInterface, ComplexTransformsMatchTheDirectDft)
{
    using T = TypeParam;
    for (int n : checkedSizes())
    {
        SCOPED_TRACE(n);
        // The 2n reals are read as n interleaved pairs, the real part at 2k and the imaginary part
        // at 2k+1. The reference is flattened back into the same order below.
        const auto y = signal(2 * n, 300 + n);
        std::vector<LComplex> cx(n);
        for (int k = 0; k < n; ++k)
            cx[k] = LComplex(y[2 * k], y[2 * k + 1]);
        // The -1 is the sign in the exponent and not a direction: the forward transform, dir 1,
        // uses e^(-2πi·jk/n).
        const auto X = directDft(cx, -1);
        std::vector<long double> want(2 * n);
        for (int k = 0; k < n; ++k)
        {
            want[2 * k] = X[k].real();
            want[2 * k + 1] = X[k].imag();
        }
        const std::vector<T> in(y.begin(), y.end());
        std::vector<T> time = in, freq(2 * n);
        ASSERT_EQ(libfft::complexfft(time.data(), freq.data(), n, 1), 1);
        EXPECT_EQ(time, in);
        EXPECT_LT(relativeError(freq.data(), want), tolerance<T>());
        std::vector<T> back(2 * n);
        ASSERT_EQ(libfft::complexfft(back.data(), freq.data(), n, -1), 1);
        EXPECT_LT(relativeError(back.data(), y), tolerance<T>());

        std::vector<T> a = in;
        ASSERT_EQ(libfft::complexfft(a.data(), a.data(), n, 1), 1);
        expectClose(a, freq, tolerance<T>());
        ASSERT_EQ(libfft::complexfft(a.data(), a.data(), n, -1), 1);
        expectClose(a, back, tolerance<T>());

        std::vector<T> off(2 * n + 1);
        std::copy(in.begin(), in.end(), off.begin() + 1);
        ASSERT_EQ(libfft::complexfft(off.data() + 1, off.data() + 1, n, 1), 1);
        EXPECT_LT(relativeError(off.data() + 1, want), tolerance<T>());
        ASSERT_EQ(libfft::complexfft(off.data() + 1, off.data() + 1, n, -1), 1);
        EXPECT_LT(relativeError(off.data() + 1, y), tolerance<T>());

        // std::complex arrays take the same transform.
        std::vector<std::complex<T>> z(n);
        for (int k = 0; k < n; ++k)
            z[k] = {in[2 * k], in[2 * k + 1]};
        ASSERT_EQ(libfft::complexfft(z.data(), z.data(), n, 1), 1);
        EXPECT_LT(relativeError(reinterpret_cast<T*>(z.data()), want), tolerance<T>());
    }
}

TEST(FftInterface, HandCases)
{
    // For n = 2 the packed spectrum is the sum and the difference: 3+1 = 4 and 3-1 = 2. The
    // inverse halves: (4+2)/2 = 3 and (4-2)/2 = 1. These small values are exact in float, so
    // equality can be tested.
    std::vector<float> two = {3, 1};
    ASSERT_EQ(lf_realfft_f(two.data(), two.data(), 2, 1), 1);
    EXPECT_EQ(two, (std::vector<float>{4, 2}));
    ASSERT_EQ(lf_realfft_f(two.data(), two.data(), 2, -1), 1);
    EXPECT_EQ(two, (std::vector<float>{3, 1}));

    std::vector<double> ones(8, 1.0);
    ASSERT_EQ(lf_realfft_d(ones.data(), ones.data(), 8, 1), 1);
    EXPECT_EQ(ones, (std::vector<double>{8, 0, 0, 0, 0, 0, 0, 0}));

    // An impulse at j = 1 gives X[k] = (-i)^k, that is 1, -i, -1, i. Packed as X[0], X[2], Re
    // X[1], Im X[1], this reads 1, -1, 0, -1.
    std::vector<float> impulse = {0, 1, 0, 0};
    ASSERT_EQ(lf_realfft_f(impulse.data(), impulse.data(), 4, 1), 1);
    EXPECT_EQ(impulse, (std::vector<float>{1, -1, 0, -1}));

    // One power of two and one mixed-radix size show that slot 1 holds X[n/2], the sum with
    // alternating signs, on both kinds of plan. For n = 8 the input sums to 5 and its alternating
    // sum is 1.
    for (int n : {8, 12})
    {
        std::vector<double> x(n), X(n);
        for (int j = 0; j < n; ++j)
            x[j] = j % 3 - 0.5 * (j % 2);
        ASSERT_EQ(lf_realfft_d(x.data(), X.data(), n, 1), 1);
        double sum = 0, alternating = 0;
        for (int j = 0; j < n; ++j)
        {
            sum += x[j];
            alternating += (j % 2 ? -1 : 1) * x[j];
        }
        EXPECT_NEAR(X[0], sum, 1e-12);
        EXPECT_NEAR(X[1], alternating, 1e-12);
    }

    // Odd sizes have no X[n/2], so slot 1 holds an imaginary part. With n = 3, Re X[1] = 1 -
    // (2+3)/2 = -1.5 and Im X[1] = (3-2)·√3/2, stored in the order X[0], Im, Re.
    std::vector<double> odd = {1, 2, 3};
    ASSERT_EQ(lf_realfft_d(odd.data(), odd.data(), 3, 1), 1);
    EXPECT_NEAR(odd[0], 6, 1e-12);
    EXPECT_NEAR(odd[1], std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(odd[2], -1.5, 1e-12);
}

// Refused calls return 0 and write nothing: bad directions, sizes below 2, sizes with more than
// 13 factors, DCT sizes that are not powers of two.
TEST(FftInterface, RefusalsWriteNothing)
{
    struct Case
    {
        int n;
        int dir;
    };
    // Bad directions are tried on 8 and on 12 to reach both kinds of FFT plan; the other cases
    // have a valid direction and a size below 2. The two arrays hold different fill values, so a
    // copy from one to the other would also be noticed.
    const Case cases[] = {{8, 0}, {8, 2}, {12, 0}, {12, -2}, {1, 1}, {0, 1}, {-4, 1}, {1, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.n << " " << c.dir);
        std::vector<float> a(32, 1.5f), b(32, 2.5f);
        EXPECT_EQ(libfft::realfft(a.data(), b.data(), c.n, c.dir), 0);
        EXPECT_EQ(libfft::complexfft(a.data(), b.data(), c.n, c.dir), 0);
        EXPECT_EQ(libfft::realdct(a.data(), b.data(), c.n, c.dir), 0);
        EXPECT_EQ(a, std::vector<float>(32, 1.5f));
        EXPECT_EQ(b, std::vector<float>(32, 2.5f));
    }
    // 3^14 needs 14 factors: refused before any array is read.
    std::vector<double> tiny(4, 1.0);
    EXPECT_EQ(lf_realfft_d(tiny.data(), tiny.data(), 4782969, 1), 0);
    EXPECT_EQ(lf_complexfft_d(tiny.data(), tiny.data(), 4782969, 1), 0);
    EXPECT_EQ(tiny, std::vector<double>(4, 1.0));
    // The direction is valid here, so the size alone causes the refusal. The FFTs accept these
    // same sizes.
    for (int n : {3, 6, 12, 1000})
    {
        std::vector<double> x(n, 1.0);
        EXPECT_EQ(lf_realdct_d(x.data(), x.data(), n, 1), 0);
        EXPECT_EQ(x, std::vector<double>(n, 1.0));
    }
}

TEST(FftInterface, NonFiniteInputsGiveNonFiniteOutputs)
{
    // Non-finite data is not an error: the call still returns 1. Only the zero-frequency output is
    // checked, because it is the plain sum of the inputs and so must take up the NaN or infinity,
    // at 16 as at 12.
    for (int n : {16, 12})
    {
        std::vector<float> x(n, 1.0f);
        x[3] = NAN;
        x[5] = INFINITY;
        ASSERT_EQ(lf_realfft_f(x.data(), x.data(), n, 1), 1);
        EXPECT_FALSE(std::isfinite(x[0]));
        std::vector<double> c(2 * n, 0.0);
        c[1] = INFINITY;
        ASSERT_EQ(lf_complexfft_d(c.data(), c.data(), n, 1), 1);
        EXPECT_FALSE(std::isfinite(c[1]));
    }
}

// The DCT against scipy's type II, its exact inverse, and the hand case of four values.
TEST(FftInterface, DctMatchesScipyAndInverts)
{
    // The allowed error grows with n, since each forward output is a sum of n terms: for n = 16
    // the double check permits 1.6e-11.
    for (const auto& c : pvfft_fixture::dctCases())
    {
        SCOPED_TRACE(c.n);
        std::vector<double> x = c.x, X(c.n);
        ASSERT_EQ(lf_realdct_d(x.data(), X.data(), c.n, 1), 1);
        EXPECT_EQ(x, c.x);
        for (int k = 0; k < c.n; ++k)
            EXPECT_NEAR(X[k], c.X[k], 1e-12 * c.n);
        std::vector<double> back(c.n);
        ASSERT_EQ(lf_realdct_d(back.data(), X.data(), c.n, -1), 1);
        for (int j = 0; j < c.n; ++j)
            EXPECT_NEAR(back[j], c.x[j], 1e-13 * c.n);

        std::vector<float> f(c.x.begin(), c.x.end());
        ASSERT_EQ(libfft::realdct(f.data(), f.data(), c.n, 1), 1);
        for (int k = 0; k < c.n; ++k)
            EXPECT_NEAR(f[k], c.X[k], 2e-6 * c.n);
    }
    // X[0] is the sum, 1+2-0.5+3 = 5.5. For k = 2 the cosines are ±0.7071 with signs +, -, -, +,
    // so X[2] = 0.7071·(1-2+0.5+3) = 1.767767.
    std::vector<float> four = {1, 2, -0.5f, 3};
    ASSERT_EQ(lf_realdct_f(four.data(), four.data(), 4, 1), 1);
    EXPECT_NEAR(four[0], 5.5, 1e-6);
    EXPECT_NEAR(four[1], -0.891050, 1e-6);
    EXPECT_NEAR(four[2], 1.767767, 1e-6);
    EXPECT_NEAR(four[3], -3.075066, 1e-6);
    ASSERT_EQ(lf_realdct_f(four.data(), four.data(), 4, -1), 1);
    EXPECT_NEAR(four[0], 1, 1e-6);
    EXPECT_NEAR(four[1], 2, 1e-6);
    EXPECT_NEAR(four[2], -0.5, 1e-6);
    EXPECT_NEAR(four[3], 3, 1e-6);
    // A constant input has only the k = 0 term, 16·0.25 = 4; for every other k the cosines cancel.
    std::vector<double> flat(16, 0.25);
    ASSERT_EQ(lf_realdct_d(flat.data(), flat.data(), 16, 1), 1);
    EXPECT_NEAR(flat[0], 4, 1e-14);
    for (int k = 1; k < 16; ++k)
        EXPECT_NEAR(flat[k], 0, 1e-14);
}

TEST(FftInterface, AlignedBlocks)
{
    void* p = lf_malloc_aligned(1000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    lf_free_aligned(p);
    EXPECT_EQ(libfft::malloc_aligned(-1), nullptr);
}

} // namespace
