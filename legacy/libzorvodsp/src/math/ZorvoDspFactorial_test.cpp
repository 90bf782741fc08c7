/*
 * Checks factorials, ratios and Gamma against exact integers, closed forms and std::tgamma, and
 * the Bessel root tables against known values and algebraic properties that hold at every order
 * from 1 to 40.
 */
#include "math/ZorvoDspFactorial.h"

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "math/ZorvoDspBesselRoots.h"

namespace legacy::zorvodsp {
namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

TEST(LegacyFactorial, FactorialsAndRatios) {
    EXPECT_EQ(Factorial(0), 1.0);
    EXPECT_EQ(Factorial(5), 120.0);
    EXPECT_EQ(Factorial(20), 2432902008176640000.0);
    EXPECT_DOUBLE_EQ(Factorial(60), 8.320987112741390e81);
    // The first value past the table, which must come from Gamma(n + 1).
    EXPECT_EQ(Factorial(61), Gamma(62.0));
    EXPECT_EQ(Factorial(-1), kLargest);
    // A negative m inverts the ratio: 1! / 5! = 1 / 120.
    EXPECT_DOUBLE_EQ(FactorialRatio(3, -2), 1.0 / 120.0);
    // 22! / 20! = 22 * 21 = 462.
    EXPECT_EQ(FactorialRatio(21, 1), 462.0);
    EXPECT_EQ(FactorialRatio(21, 0), 1.0);
    // 23! / 27! leaves the four factors 24 to 27 in the divisor.
    EXPECT_DOUBLE_EQ(FactorialRatio(25, -2), 1.0 / (24.0 * 25 * 26 * 27));
    EXPECT_EQ(FactorialRatio(2, 3), kLargest);  // outside -l..l
}

TEST(LegacyFactorial, Gamma) {
    const double rootPi = std::sqrt(std::numbers::pi);
    EXPECT_NEAR(Gamma(0.5), rootPi, 1e-15 * rootPi);
    // Magnitudes up to 1 go straight into the polynomial, with no recurrence or reflection, even
    // when negative.
    EXPECT_NEAR(Gamma(-0.5), -2.0 * rootPi, 1e-14 * rootPi);
    EXPECT_NEAR(Gamma(1.5), rootPi / 2.0, 1e-15);
    EXPECT_EQ(Gamma(5.0), 24.0);
    // 0 and -3 are poles; 171.5 and 200 lie above the cutoff at 171.
    for (double x : {0.0, -3.0, 200.0, 171.5}) EXPECT_EQ(Gamma(x), kLargest) << x;
    EXPECT_EQ(Gamma(std::numeric_limits<double>::quiet_NaN()), kLargest);
    // Against the C library's gamma over non-integers of both signs.
    for (double x : {0.1, 0.9, 1.25, 2.7, 3.7, 10.3, 33.33, 150.5, -0.25, -1.5, -2.75, -7.1})
        EXPECT_NEAR(Gamma(x), std::tgamma(x), 2e-14 * std::fabs(std::tgamma(x))) << x;
}

TEST(LegacyBesselRoots, Tables) {
    // Ten stale entries, so a size of 5 shows that the old contents are replaced and not appended
    // to.
    std::vector<Complex<double>> roots(10, Complex<double>(1, 1));
    RootsOfBesselPolynomial(5, roots);
    EXPECT_EQ(roots.size(), 5u);
    for (uint32_t order : {0u, 41u, 0xFFFFFFFFu}) {
        RootsOfBesselPolynomial(order, roots);
        EXPECT_TRUE(roots.empty()) << order;
        // Refilled so that the next invalid order again has something to empty.
        roots.assign(3, Complex<double>());
    }

    RootsOfBesselPolynomial(1, roots);
    EXPECT_EQ(roots[0].re, -2.0);
    EXPECT_EQ(roots[0].im, 0.0);
    RootsOfBesselPolynomial(3, roots);
    EXPECT_NEAR(roots[2].re, -4.644370709252171, 1e-14);
    EXPECT_EQ(roots[2].im, 0.0);

    // The published rows of orders 2 to 5, one part in a million (here far better).
    const std::vector<std::vector<std::complex<double>>> published = {
        {{-3.000000000000001, 1.7320508075688779}, {-3.000000000000001, -1.7320508075688779}},
        {{-3.6778146453739136, 3.508761919567446}, {-3.6778146453739136, -3.508761919567446}, {-4.644370709252171, 0}},
        {{-4.20757879435925, 5.314836083713498},
         {-4.20757879435925, -5.314836083713498},
         {-5.792421205640748, 1.734468257868999},
         {-5.792421205640748, -1.734468257868999}},
        {{-4.649348606363304, 7.142045840675968},
         {-4.649348606363304, -7.142045840675968},
         {-6.703912798306966, 3.4853228323663696},
         {-6.703912798306966, -3.4853228323663696},
         {-7.293477190659437, 0}},
    };
    for (uint32_t order = 2; order <= 5; ++order) {
        RootsOfBesselPolynomial(order, roots);
        for (const auto& expected : published[order - 2]) {
            double nearest = 1e9;
            // Taking the nearest root keeps this check independent of the order within the table.
            for (const auto& r : roots)
                nearest = std::min(nearest, std::abs(std::complex<double>(r.re, r.im) - expected));
            EXPECT_LT(nearest, 1e-12 * std::abs(expected)) << order << " " << expected;
        }
    }

    for (uint32_t order = 1; order <= 40; ++order) {
        RootsOfBesselPolynomial(order, roots);
        ASSERT_EQ(roots.size(), order);
        double sum = 0.0;
        int real = 0;
        for (size_t i = 0; i < roots.size(); ++i) {
            sum += roots[i].re;
            // Order 1 reaches the bound exactly, with its single root at -2.
            EXPECT_LE(roots[i].re, -2.0) << order;
            if (roots[i].im == 0.0) {
                ++real;
                continue;
            }
            // Pairs: positive imaginary part first, its exact conjugate next.
            ASSERT_GT(roots[i].im, 0.0) << order << " " << i;
            // Stops the test before the partner is read past the end.
            ASSERT_LT(i + 1, roots.size());
            EXPECT_EQ(roots[i + 1].re, roots[i].re);
            EXPECT_EQ(roots[i + 1].im, -roots[i].im);
            // The increment steps over the conjugate just checked while still adding its real
            // part.
            sum += roots[++i].re;
        }
        EXPECT_EQ(real, static_cast<int>(order % 2)) << order;
        // The roots sum to minus the coefficient of x^(n-1), which is n(n + 1): for order 3 that
        // is -12. Imaginary parts cancel within the pairs, so real parts are enough.
        EXPECT_NEAR(sum, -static_cast<double>(order * (order + 1)), 1e-12 * order * order) << order;
    }
}

}  // namespace
}  // namespace legacy::zorvodsp
