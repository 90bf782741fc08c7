/*
 * Checks the tabulated Bessel roots in three ways: closed forms for the lowest orders, reference
 * poles from the fixture for all 40, and identities that tie the roots to the polynomial's
 * coefficients. The identities need no reference data, so they also catch an error shared with it.
 */
#include "spherical/ZspBesselPolynomial.h"

#include "spherical/ZspSphericalHarmonicsFixture_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>

namespace
{

using Roots = zsp::Vector<zsp::Complex<double>>;

TEST(BesselPolynomialRoots, LowOrders)
{
    Roots roots;
    zsp::RootsOfBesselPolynomial(1, roots);
    ASSERT_EQ(roots.Size(), 1u);
    // For order 1 the polynomial is s + 2.
    EXPECT_EQ(roots[0], zsp::Complex<double>(-2.0, 0.0));

    // Order 2 gives s² + 6s + 12, whose roots are −3 ± i sqrt(3).
    zsp::RootsOfBesselPolynomial(2, roots);
    ASSERT_EQ(roots.Size(), 2u);
    EXPECT_DOUBLE_EQ(roots[0].re, -3.0);
    EXPECT_DOUBLE_EQ(roots[0].im, std::sqrt(3.0));
    EXPECT_DOUBLE_EQ(roots[1].re, -3.0);
    EXPECT_DOUBLE_EQ(roots[1].im, -std::sqrt(3.0));

    zsp::RootsOfBesselPolynomial(3, roots);
    ASSERT_EQ(roots.Size(), 3u);
    EXPECT_NEAR(roots[0].re, -3.67781464537, 1e-11);
    EXPECT_NEAR(roots[0].im, 3.50876191957, 1e-11);
    EXPECT_NEAR(roots[2].re, -4.64437070925, 1e-11);
    EXPECT_EQ(roots[2].im, 0.0);
}

TEST(BesselPolynomialRoots, OrdersOutsideTheTableEmptyTheVector)
{
    for (unsigned int order : {0u, 41u, 1000u})
    {
        // Starts with five elements, so a call that left the vector alone would fail.
        Roots roots(5);
        zsp::RootsOfBesselPolynomial(order, roots);
        EXPECT_TRUE(roots.IsEmpty()) << order;
    }
}

// Each order against scipy's Bessel filter poles, the pair layout, and Vieta's sum and product.
TEST(BesselPolynomialRoots, MatchScipyAndVieta)
{
    std::map<unsigned int, std::vector<std::complex<double>>> reference;
    // Each fixture row holds the order, the real part and the imaginary part.
    for (auto const& r : spherical_fixture::Get("bessel"))
        reference[static_cast<unsigned int>(r[0])].emplace_back(r[1], r[2]);
    ASSERT_EQ(reference.size(), 40u);

    Roots roots;
    for (unsigned int n = 1; n <= 40; ++n)
    {
        zsp::RootsOfBesselPolynomial(n, roots);
        ASSERT_EQ(roots.Size(), n);
        std::complex<long double> sum = 0, logProduct = 0;
        unsigned int realRoots = 0;
        for (unsigned int i = 0; i < n; ++i)
        {
            std::complex<double> const z(roots[i].re, roots[i].im);
            // Searching for the nearest pole makes the test independent of the order in which the
            // reference lists them.
            double nearest = INFINITY;
            for (auto const& q : reference[n])
                nearest = std::min(nearest, std::abs(z - q) / std::abs(q));
            EXPECT_LT(nearest, 1e-13) << "order " << n << " root " << i;
            sum += std::complex<long double>(z);
            // Summing logarithms turns the later comparison of the product into one of relative
            // error; only the real part, the log of the magnitude, is used.
            logProduct += std::log(std::complex<long double>(z));
            // The exact comparison requires the real root to be stored with an imaginary part of
            // exactly zero.
            if (roots[i].im == 0.0)
            {
                ++realRoots;
                continue;
            }
            // Conjugate pairs side by side, the positive imaginary part first.
            if (roots[i].im > 0.0)
            {
                // Must stop the test here, since the next line reads element i + 1.
                ASSERT_LT(i + 1, n);
                EXPECT_EQ(roots[i + 1].re, roots[i].re);
                EXPECT_EQ(roots[i + 1].im, -roots[i].im);
            }
            else
            {
                ASSERT_GT(i, 0u);
                EXPECT_EQ(roots[i - 1].im, -roots[i].im);
            }
        }
        EXPECT_EQ(realRoots, n % 2) << n;
        // Σ roots = −n(n + 1); Π roots = (−1)^n (2n)!/n!.
        long double const nn = n;
        EXPECT_NEAR(static_cast<double>(sum.real() / (-nn * (nn + 1))), 1.0, 1e-13) << n;
        EXPECT_NEAR(static_cast<double>(sum.imag()), 0.0, 1e-12);
        // lgamma(k + 1) is log k!; for order 2 this is log(4!/2!) = log 12, the constant term
        // above.
        long double const logMagnitude = std::lgamma(2.0L * n + 1) - std::lgamma(nn + 1);
        EXPECT_NEAR(static_cast<double>(logProduct.real() - logMagnitude), 0.0, 1e-12) << n;
    }
}

} // namespace
