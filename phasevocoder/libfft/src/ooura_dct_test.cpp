#include "dct_fixture_test.h"
#include "ooura_dct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

using namespace libfft_implementation;

// The tables of the DCT backend: made for the given length (at least n).
template <typename T>
struct Tables
{
    std::vector<int> ip;
    std::vector<T> w;
    explicit Tables(int n)
        : ip(static_cast<std::size_t>(std::sqrt(double(n))) + 12), w(2 * static_cast<std::size_t>(n) + 10)
    {
        makewt(n / 2, ip.data(), w.data());
        makect(n, ip.data(), w.data() + n / 2);
    }
};

template <typename T>
class OouraDct : public ::testing::Test
{
};
using Precisions = ::testing::Types<float, double>;
TYPED_TEST_SUITE(OouraDct, Precisions);

// Both kinds against their defining sums, for every dispatch length up to 1024.
TYPED_TEST(OouraDct, MatchTheDefiningSums)
{
    using T = TypeParam;
    const double tol = sizeof(T) == 4 ? 2e-5 : 1e-12;
    for (int n = 2; n <= 1024; n *= 2)
    {
        SCOPED_TRACE(n);
        Tables<T> t(n);
        std::vector<long double> x(n);
        for (int j = 0; j < n; ++j)
            x[j] = static_cast<float>(std::sin(0.7 * j) + 0.25 * std::cos(3.1 * j + 1));
        for (int sign : {1, -1})
        {
            std::vector<T> a(x.begin(), x.end());
            ddct(n, sign, a.data(), t.ip.data(), t.w.data());
            long double scale = 1;
            double err = 0;
            for (int k = 0; k < n; ++k)
            {
                long double s = 0;
                for (int j = 0; j < n; ++j)
                {
                    const long double arg = sign > 0 ? M_PIl * (j + 0.5L) * k / n : M_PIl * j * (k + 0.5L) / n;
                    s += x[j] * std::cos(arg);
                }
                scale = std::max(scale, std::fabs(s));
                err = std::max(err, double(std::fabs(s - a[k])));
            }
            EXPECT_LT(err / double(scale), tol) << "sign " << sign;
        }
    }
}

TYPED_TEST(OouraDct, HandCases)
{
    using T = TypeParam;
    const double tol = sizeof(T) == 4 ? 2e-6 : 1e-9;
    Tables<T> t4(4);
    std::vector<T> a = {1, 2, T(-0.5), 3};
    ddct(4, 1, a.data(), t4.ip.data(), t4.w.data());
    const double fwd[] = {5.5, -0.891050, 1.767767, -3.075066};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(a[k], fwd[k], 1e-6);
    a = {1, 2, T(-0.5), 3};
    ddct(4, -1, a.data(), t4.ip.data(), t4.w.data());
    const double bwd[] = {3.642256, -0.652718, 3.359825, -2.349363};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(a[k], bwd[k], 1e-6);

    Tables<T> t2(2);
    const T r = std::cos(T(M_PI / 4));
    std::vector<T> b = {3, 1};
    ddct(2, 1, b.data(), t2.ip.data(), t2.w.data());
    EXPECT_NEAR(b[0], 4, tol);
    EXPECT_NEAR(b[1], 2 * r, tol);
    b = {3, 1};
    ddct(2, -1, b.data(), t2.ip.data(), t2.w.data());
    EXPECT_NEAR(b[0], 3 + r, tol);
    EXPECT_NEAR(b[1], 3 - r, tol);
}

// Halving a[0], the third kind and 2/n invert the second kind; tables made for a larger length
// serve a smaller one.
TYPED_TEST(OouraDct, InverseAndLargerTables)
{
    using T = TypeParam;
    const double tol = sizeof(T) == 4 ? 1e-5 : 1e-13;
    Tables<T> big(1024);
    for (int n = 2; n <= 512; n *= 2)
    {
        SCOPED_TRACE(n);
        Tables<T> exact(n);
        std::vector<T> x(n);
        for (int j = 0; j < n; ++j)
            x[j] = T(std::cos(0.3 * j * j));
        std::vector<T> a = x, b = x;
        ddct(n, 1, a.data(), exact.ip.data(), exact.w.data());
        ddct(n, 1, b.data(), big.ip.data(), big.w.data());
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(a[k], b[k], tol * n);
        a[0] *= T(0.5);
        ddct(n, -1, a.data(), exact.ip.data(), exact.w.data());
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(a[j] * T(2) / T(n), x[j], tol * 4);
    }
}

// The complex core against long-double references on every path of its dispatch (4 to 16384
// values: the fixed kernels, the 64/128-value finish, the 256/512-value leaves and the depth-first
// walk, whose blocks 4, 8, … and 16, 32, … from the end take the multi-stage branch), in both
// directions, with tables made for exactly n/4 and for a larger length. Up to 4096 values the
// reference is the direct DFT of a scrambled signal; at every length it is also the closed form
// of a geometric sequence, x_j = r^j: X_k = (1 - r^N)/(1 - r·e^(±2πik/N)).
TYPED_TEST(OouraDct, ComplexCoreMatchesDft)
{
    using T = TypeParam;
    using LD = long double;
    const double tol = sizeof(T) == 4 ? 3e-6 : 5e-15;
    std::vector<int> bigIp(200);
    std::vector<T> bigW(8192);
    makewt(8192, bigIp.data(), bigW.data());
    for (int n = 4; n <= 16384; n *= 2)
    {
        SCOPED_TRACE(n);
        const int points = n / 2;
        const int nw = std::max(n / 4, 1);
        std::vector<int> ip(static_cast<std::size_t>(std::sqrt(double(n))) + 12);
        std::vector<T> w(nw + 2);
        makewt(nw, ip.data(), w.data());
        std::vector<LD> cs(points), sn(points);
        for (int q = 0; q < points; ++q)
        {
            cs[q] = std::cos(2 * M_PIl * q / points);
            sn[q] = std::sin(2 * M_PIl * q / points);
        }
        for (int signal = 0; signal < 2; ++signal)
        {
            if (signal == 0 && n > 4096)
                continue;
            std::vector<LD> x(n);
            const LD rr = 0.9995L * std::cos(0.3L), ri = 0.9995L * std::sin(0.3L);
            LD pr = 1, pi = 0; // r^j, then r^N
            for (int j = 0; j < points; ++j)
            {
                if (signal == 0)
                {
                    x[2 * j] = static_cast<T>(std::sin(0.37 * j * j + 0.1) + 0.5 * std::cos(1.3 * j));
                    x[2 * j + 1] = static_cast<T>(std::cos(0.11 * j * j) - 0.25);
                }
                else
                {
                    x[2 * j] = pr;
                    x[2 * j + 1] = pi;
                }
                const LD t = pr * rr - pi * ri;
                pi = pr * ri + pi * rr;
                pr = t;
            }
            for (int sign : {1, -1})
            {
                std::vector<LD> X(n, 0.0L);
                LD norm = 0;
                for (int k = 0; k < points; ++k)
                {
                    LD re = 0, im = 0;
                    if (signal == 0)
                        for (int j = 0; j < points; ++j)
                        {
                            const int q = static_cast<int>((static_cast<long long>(j) * k) % points);
                            const LD c = cs[q], s = sign * sn[q];
                            re += x[2 * j] * c - x[2 * j + 1] * s;
                            im += x[2 * j] * s + x[2 * j + 1] * c;
                        }
                    else
                    {
                        // (1 - r^N) / (1 - r·e^(±iφ)).
                        const LD nr = 1 - pr, ni = -pi;
                        const LD dr = 1 - (rr * cs[k] - ri * sign * sn[k]);
                        const LD di = -(rr * sign * sn[k] + ri * cs[k]);
                        const LD d2 = dr * dr + di * di;
                        re = (nr * dr + ni * di) / d2;
                        im = (ni * dr - nr * di) / d2;
                    }
                    X[2 * k] = re;
                    X[2 * k + 1] = im;
                    norm = std::max(norm, std::max(std::fabs(re), std::fabs(im)));
                }
                for (int big = 0; big < 2; ++big)
                {
                    if (big && n / 4 > 8192)
                        continue;
                    std::vector<T> a(x.begin(), x.end());
                    const int* tip = big ? bigIp.data() : ip.data();
                    const T* tw = big ? bigW.data() : w.data();
                    const int tnw = big ? 8192 : nw;
                    if (sign > 0)
                        cftfsub(n, a.data(), tip, tnw, tw);
                    else
                        cftbsub(n, a.data(), tip, tnw, tw);
                    double err = 0;
                    for (int k = 0; k < n; ++k)
                        err = std::max(err, double(std::fabs(X[k] - a[k])));
                    // The geometric input is rounded to T: its spectrum is met within that rounding.
                    const double allowed = signal ? (sizeof(T) == 4 ? 2e-5 : 1e-13) : tol;
                    EXPECT_LT(err / double(norm), allowed) << "signal " << signal << " sign " << sign
                                                           << " big table " << big;
                }
            }
        }
    }
}

// Hand cases of the smallest paths: two points (sum and difference) and four points in both
// directions.
TEST(OouraCft, SmallHandCases)
{
    std::vector<int> ip(8);
    std::vector<double> w(8);
    makewt(2, ip.data(), w.data());
    std::vector<double> a = {1, 2, 3, 5};
    cftfsub(4, a.data(), ip.data(), 2, w.data());
    EXPECT_EQ(a, (std::vector<double>{4, 7, -2, -3}));
    // x = (1, i, 0, 0): X_k = 1 + i·(±i)^k, forward (e^+) and backward.
    a = {1, 0, 0, 1, 0, 0, 0, 0};
    cftfsub(8, a.data(), ip.data(), 2, w.data());
    EXPECT_EQ(a, (std::vector<double>{1, 1, 0, 0, 1, -1, 2, 0}));
    a = {1, 0, 0, 1, 0, 0, 0, 0};
    cftbsub(8, a.data(), ip.data(), 2, w.data());
    EXPECT_EQ(a, (std::vector<double>{1, 1, 2, 0, 1, -1, 0, 0}));
}

// The bit-reversal offsets extend without changing the entries already made: ip[m + i] is
// 8m times i with its log2(m) bits reversed.
TEST(OouraCft, BitReversalOffsets)
{
    std::vector<int> ip(80);
    makeipt(4096, ip.data());
    for (int m = 2; m <= 32; m *= 2)
    {
        const int bits = __builtin_ctz(static_cast<unsigned>(m));
        for (int i = 0; i < m; ++i)
        {
            int r = 0;
            for (int b = 0; b < bits; ++b)
                r |= ((i >> b) & 1) << (bits - 1 - b);
            EXPECT_EQ(ip[m + i], 8 * m * r) << m << " " << i;
        }
    }
}

// The type-II DCT against scipy.
TEST(OouraDctFixture, MatchesScipyTypeTwo)
{
    for (const auto& c : pvfft_fixture::dctCases())
    {
        SCOPED_TRACE(c.n);
        Tables<double> td(c.n);
        Tables<float> tf(c.n);
        std::vector<double> d(c.x);
        std::vector<float> f(c.x.begin(), c.x.end());
        ddct(c.n, 1, d.data(), td.ip.data(), td.w.data());
        ddct(c.n, 1, f.data(), tf.ip.data(), tf.w.data());
        for (int k = 0; k < c.n; ++k)
        {
            EXPECT_NEAR(d[k], c.X[k], 1e-12 * c.n);
            EXPECT_NEAR(f[k], c.X[k], 2e-6 * c.n);
        }
    }
}

TEST(OouraDctTables, Layout)
{
    std::vector<int> ip(40);
    std::vector<double> w(400);
    makewt(128, ip.data(), w.data());
    EXPECT_EQ(ip[0], 128);
    EXPECT_EQ(ip[1], 1);
    EXPECT_EQ(ip[2], 0);
    EXPECT_EQ(ip[3], 16);
    EXPECT_DOUBLE_EQ(w[0], 1);
    EXPECT_DOUBLE_EQ(w[1], std::cos(M_PI / 4));
    const double delta = M_PI / 4 / 64;
    EXPECT_DOUBLE_EQ(w[2], 0.5 / std::cos(2 * delta));
    EXPECT_DOUBLE_EQ(w[4], std::cos(4 * delta));
    EXPECT_DOUBLE_EQ(w[7], -std::sin(12 * delta));
    // The next level (32 entries) starts at 64 and copies every second group of four.
    EXPECT_DOUBLE_EQ(w[64], 1);
    EXPECT_DOUBLE_EQ(w[64 + 4], w[8]);
    makect(256, ip.data(), w.data() + 128);
    EXPECT_EQ(ip[1], 256);
    EXPECT_DOUBLE_EQ(w[128], std::cos(M_PI / 4));
    EXPECT_DOUBLE_EQ(w[128 + 128], 0.5 * std::cos(M_PI / 4));
}

} // namespace
