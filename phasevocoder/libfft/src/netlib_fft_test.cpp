/*
 * Checks the real and complex transforms, in single and double precision, against results obtained
 * another way, and then the planning functions on their own. A Plan builds the tables for one
 * length; a test fills a buffer, transforms it in place with those tables, compares, and often
 * runs the backward transform on the same buffer to recover the input. The hand-worked cases fix
 * the packed order of the real output. The factor tests fix how a length is split and where the
 * twiddles of a factor start.
 */
#include "fft_test_support.h"
#include "netlib_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

using namespace libfft_implementation::netlib;
using namespace libfft_test;

// Owns the tables for one length: rw and rf serve dfftf and dfftb, cw and cf serve zfftf and
// zfftb. The two sets are not interchangeable, since the planners can order the factors
// differently (4, 3 against 3, 4 for length 12).
template <typename T>
struct Plan
{
    std::unique_ptr<T[]> rw, cw;
    std::unique_ptr<int[]> rf, cf;
    int n;
    explicit Plan(int size) : n(size)
    {
        // Both planners hand back new arrays through these two pointers, so the first pair must
        // reach its owners before zffti overwrites w and f.
        T* w;
        int* f;
        dffti<T>(n, w, f);
        rw.reset(w);
        rf.reset(f);
        zffti<T>(n, w, f);
        cw.reset(w);
        cf.reset(f);
    }
};

template <typename T>
class NetlibDrivers : public ::testing::Test
{
};
using Precisions = ::testing::Types<float, double>;
// GoogleTest registers the typed tests under NetlibDrivers/0 and /1, so the plain TESTs further
// down form a suite of their own.
TYPED_TEST_SUITE(NetlibDrivers, Precisions);

// Every size from 2 to 130 and a few larger ones, real and complex, forward against the direct
// DFT and backward back to the input.
TYPED_TEST(NetlibDrivers, MatchTheDirectDftAndInvert)
{
    using T = TypeParam;
    std::vector<int> sizes;
    for (int n = 2; n <= 130; ++n)
        sizes.push_back(n);
    // 1000, 776 and 210 lie beyond the loop above. 776 = 2 * 4 * 97 mixes a large prime with small
    // factors, so the general pass runs with other passes around it.
    for (int n : {1000, 776, 14, 21, 40, 97, 127, 210})
        sizes.push_back(n);
    for (int n : sizes)
    {
        SCOPED_TRACE(n);
        Plan<T> plan(n);
        const auto x = signal(n, n);
        std::vector<T> r(x.begin(), x.end());
        dfftf<T>(n, r.data(), plan.rw.get(), plan.rf.get());
        // The float real transform of a large prime loses accuracy through radfg_'s recurrence.
        const double realTol = sizeof(T) == 4 && n > 40 ? 1e-4 : tolerance<T>();
        EXPECT_LT(relativeError(r.data(), packedReference(x)), realTol);
        // The result is compared with x without dividing by n, so the backward driver has to
        // include the factor 1/n.
        dfftb<T>(n, r.data(), plan.rw.get(), plan.rf.get());
        EXPECT_LT(relativeError(r.data(), x), realTol);

        // 2 * n reals are n complex points, stored as re, im pairs.
        const auto y = signal(2 * n, n + 7);
        std::vector<T> c(y.begin(), y.end());
        zfftf<T>(n, c.data(), plan.cw.get(), plan.cf.get());
        std::vector<LComplex> cx(n);
        for (int k = 0; k < n; ++k)
            cx[k] = LComplex(y[2 * k], y[2 * k + 1]);
        const auto X = directDft(cx, -1);
        std::vector<long double> want(2 * n);
        for (int k = 0; k < n; ++k)
        {
            want[2 * k] = X[k].real();
            want[2 * k + 1] = X[k].imag();
        }
        EXPECT_LT(relativeError(c.data(), want), tolerance<T>());
        zfftb<T>(n, c.data(), plan.cw.get(), plan.cf.get());
        EXPECT_LT(relativeError(c.data(), y), tolerance<T>());
    }
}

// The longer lengths with factors 2, 3 and 5 (every column and group count the complex passes
// meet: odd point counts, odd group counts, one-point columns), and two with a factor 7, against
// the closed form of a geometric sequence x_j = r^j: X_k = (1 - r^n)/(1 - r·e^(∓2πik/n)).
TYPED_TEST(NetlibDrivers, ComplexLongLengthsMatchTheClosedForm)
{
    using T = TypeParam;
    using LD = long double;
    for (int n : {96, 1000, 1536, 2000, 3000, 4410, 10000, 150, 750})
    {
        SCOPED_TRACE(n);
        Plan<T> plan(n);
        // |r| = 0.999, so the denominator 1 - r·w has magnitude at least 0.001 and the division
        // below is well defined for each k.
        const LD rr = 0.999L * std::cos(0.7L), ri = 0.999L * std::sin(0.7L);
        std::vector<long double> x(2 * n);
        // (pr, pi) is r^j inside the loop and r^n after it; the numerator 1 - r^n below relies on
        // that final value.
        LD pr = 1, pi = 0;
        for (int j = 0; j < n; ++j)
        {
            x[2 * j] = pr;
            x[2 * j + 1] = pi;
            // t keeps the new real part aside because the next line still needs the old pr.
            const LD t = pr * rr - pi * ri;
            pi = pr * ri + pi * rr;
            pr = t;
        }
        std::vector<long double> want(2 * n);
        for (int k = 0; k < n; ++k)
        {
            const LD c = std::cos(2 * M_PIl * k / n), s = -std::sin(2 * M_PIl * k / n);
            const LD nr = 1 - pr, ni = -pi;
            const LD dr = 1 - (rr * c - ri * s), di = -(rr * s + ri * c);
            const LD d2 = dr * dr + di * di;
            // Complex division: the numerator times the conjugate of the denominator, over its
            // squared magnitude.
            want[2 * k] = (nr * dr + ni * di) / d2;
            want[2 * k + 1] = (ni * dr - nr * di) / d2;
        }
        std::vector<T> a(x.begin(), x.end());
        zfftf<T>(n, a.data(), plan.cw.get(), plan.cf.get());
        const double tol = sizeof(T) == 4 ? 2e-5 : 1e-12;
        EXPECT_LT(relativeError(a.data(), want), tol);
        zfftb<T>(n, a.data(), plan.cw.get(), plan.cf.get());
        EXPECT_LT(relativeError(a.data(), x), tol);
    }
}

TYPED_TEST(NetlibDrivers, HandCases)
{
    using T = TypeParam;
    {
        Plan<T> p(6);
        std::vector<T> r = {1, 0, 0, 0, 0, 0};
        dfftf<T>(6, r.data(), p.rw.get(), p.rf.get());
        // An impulse has the value 1 in all bins. The array reads as X0, X3, Re X1, Im X1, Re X2,
        // Im X2: for an even length the real middle bin comes second.
        EXPECT_EQ(r, (std::vector<T>{1, 1, 1, 0, 1, 0}));
        dfftb<T>(6, r.data(), p.rw.get(), p.rf.get());
        EXPECT_EQ(r, (std::vector<T>{1, 0, 0, 0, 0, 0}));
    }
    {
        Plan<T> p(3);
        std::vector<T> r = {1, 2, 3};
        dfftf<T>(3, r.data(), p.rw.get(), p.rf.get());
        EXPECT_NEAR(r[0], 6, 1e-6);
        // radf3_ itself leaves X0, Re X1, Im X1; the driver's order has the last of these at index
        // 1.
        EXPECT_NEAR(r[1], 0.8660254037844386, 1e-6); // Im X1
        EXPECT_NEAR(r[2], -1.5, 1e-6);               // Re X1
        std::vector<T> c = {1, 0, 0, 0, 0, 0};
        zfftf<T>(3, c.data(), p.cw.get(), p.cf.get());
        EXPECT_EQ(c, (std::vector<T>{1, 0, 1, 0, 1, 0}));
        zfftb<T>(3, c.data(), p.cw.get(), p.cf.get());
        EXPECT_NEAR(c[0], 1, 1e-7);
        for (int i = 1; i < 6; ++i)
            EXPECT_NEAR(c[i], 0, 1e-7);
    }
    {
        Plan<T> p(5);
        std::vector<T> r(5, T(1));
        dfftf<T>(5, r.data(), p.rw.get(), p.rf.get());
        EXPECT_NEAR(r[0], 5, 1e-6);
        for (int i = 1; i < 5; ++i)
            EXPECT_NEAR(r[i], 0, 1e-6);
    }
}

TEST(NetlibDrivers, Factorisations)
{
    float* w;
    int* f;
    dffti<float>(12, w, f);
    // f[1] is the number of factors and the factors follow from f[2].
    EXPECT_EQ(f[1], 2);
    EXPECT_EQ(f[2], 4);
    EXPECT_EQ(f[3], 3);
    // The next planner call overwrites w and f, so the arrays are freed first.
    delete[] w;
    delete[] f;
    zffti<float>(12, w, f);
    EXPECT_EQ(f[2], 3);
    EXPECT_EQ(f[3], 4);
    delete[] w;
    delete[] f;
    for (auto init : {&dffti<float>, &zffti<float>})
    {
        init(40, w, f);
        EXPECT_EQ(f[1], 3);
        EXPECT_EQ(f[2], 2);
        EXPECT_EQ(f[3], 4);
        EXPECT_EQ(f[4], 5);
        delete[] w;
        delete[] f;
    }
    // Complex length 21: factor 3, then 7 whose twiddle slices start with (cos 2πj/7, sin 2πj/7).
    double* wd;
    zffti<double>(21, wd, f);
    EXPECT_EQ(f[2], 3);
    EXPECT_EQ(f[3], 7);
    const double* wa = wd + 42;
    // This is the pair passGeneral reads as its first rotation factor.
    const int seven = 2 * 2 * 7; // the factor 3 takes 2 slices of 7 pairs
    EXPECT_NEAR(wa[seven], std::cos(2 * M_PI / 7), 1e-15);
    EXPECT_NEAR(wa[seven + 1], std::sin(2 * M_PI / 7), 1e-15);
    delete[] wd;
    delete[] f;
}

TEST(NetlibDrivers, PlannableSizes)
{
    EXPECT_FALSE(plannable(0));
    EXPECT_FALSE(plannable(1));
    EXPECT_TRUE(plannable(2));
    // Thirteen factors are accepted and fourteen refused, whatever their size.
    EXPECT_TRUE(plannable(1594323));       // 3^13
    EXPECT_FALSE(plannable(4782969));      // 3^14: 14 factors
    EXPECT_FALSE(plannable(3 << 26));      // 4^13 · 3
    EXPECT_TRUE(plannable(97 * 8));
}

// The float real transform of a large prime runs radfg_'s single-precision recurrence: about
// 2e-5 at 97; the complex transform reads its factors from the table.
TEST(NetlibDrivers, GeneralRadixAccuracyAt97)
{
    Plan<float> p(97);
    const auto x = signal(97, 3);
    std::vector<float> r(x.begin(), x.end());
    dfftf<float>(97, r.data(), p.rw.get(), p.rf.get());
    const double realErr = relativeError(r.data(), packedReference(x));
    EXPECT_LT(realErr, 1e-4);
    // The lower bound pins the loss itself: a more accurate radfg_ would fail here.
    EXPECT_GT(realErr, 1e-7);
}

} // namespace
