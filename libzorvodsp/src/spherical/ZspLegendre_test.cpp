/*
 * Tests the Legendre functions against hand-derived values, fixture references and each other. The
 * single-value function is compared with the references first, and the vector overload then with
 * both the references and the single values, so a disagreement shows which path is off. Degrees
 * run past 60 to cover the change from the square-root tables to computed roots. The conversion
 * factors are checked through the plain functions they should produce.
 */
#include "spherical/ZspLegendre.h"

#include "spherical/ZspSphericalHarmonicsFixture_test.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using zsp::AssociatedLegendreFunctions;
using zsp::LegendrePolynomials;

// The absolute part keeps the bound usable when the expected value is zero or nearly so, where a
// relative bound would demand an exact match.
double tolerance(double expected, double relative)
{
    return relative * std::fabs(expected) + 1e-14;
}

TEST(LegendrePolynomials, EndsAndKnownValues)
{
    for (unsigned int n = 0; n <= 100; ++n)
    {
        // Exact equality is fair even at n = 100, because Evaluate returns at ±1 before any
        // recurrence.
        EXPECT_EQ(LegendrePolynomials::Evaluate<double>(n, 1.0), 1.0) << n;
        EXPECT_EQ(LegendrePolynomials::Evaluate<double>(n, -1.0), n % 2 ? -1.0 : 1.0) << n;
    }
    // P_6 is the first degree to use the recurrence; 0.3232421875 is 331/1024. P_2 below takes a
    // closed form.
    EXPECT_DOUBLE_EQ(LegendrePolynomials::Evaluate<double>(6, 0.5), 0.3232421875);
    EXPECT_DOUBLE_EQ(LegendrePolynomials::Evaluate<double>(2, 0.5), -0.125);
    // Odd degrees vanish exactly at 0: P_5(0) is 0, and in each step to an odd degree both terms
    // have a zero factor.
    EXPECT_EQ(LegendrePolynomials::Evaluate<double>(7, 0.0), 0.0);
}

TEST(LegendrePolynomials, MatchScipy)
{
    auto const& rows = spherical_fixture::Get("legendre");
    ASSERT_FALSE(rows.empty());
    for (auto const& r : rows)
    {
        // Each row holds n, x and the expected P_n(x).
        auto const n = static_cast<unsigned int>(r[0]);
        EXPECT_NEAR(LegendrePolynomials::Evaluate<double>(n, r[1]), r[2], tolerance(r[2], 1e-12))
            << "P_" << n << "(" << r[1] << ")";
    }
}

TEST(AssociatedLegendreFunctions, Tables)
{
    for (unsigned int n = 0; n < AssociatedLegendreFunctions::kTableSize; ++n)
    {
        EXPECT_EQ(AssociatedLegendreFunctions::Sqrt2n1Table[n], std::sqrt(2.0 * n + 1.0)) << n;
        if (n > 0)
        {
            // These entries lie between 1 and 2, where neighbouring doubles are about 2.2e-16
            // apart, so the bound allows a difference of one last place. The other table must
            // match exactly.
            EXPECT_NEAR(AssociatedLegendreFunctions::Sqrt2n1over2nTable[n],
                        std::sqrt((2.0 * n + 1.0) / (2.0 * n)), 2.3e-16) << n;
        }
    }
}

TEST(AssociatedLegendreFunctions, KnownValues)
{
    double const sqrt3 = std::sqrt(3.0);
    EXPECT_DOUBLE_EQ(AssociatedLegendreFunctions::evaluateFullyNormalized<double>(1, 1, 0.0), sqrt3);
    EXPECT_DOUBLE_EQ(AssociatedLegendreFunctions::evaluateFullyNormalized<double>(1, 0, 1.0), sqrt3);
    // For m = −1 the sign (−1)^m turns the value at m = 1 negative.
    EXPECT_DOUBLE_EQ(AssociatedLegendreFunctions::evaluateFullyNormalized<double>(1, -1, 0.0), -sqrt3);
    // Pbar(2, 1) = sqrt(15) x sqrt(1 − x²), which at 0.5 is about 1.67705.
    EXPECT_DOUBLE_EQ(AssociatedLegendreFunctions::evaluateFullyNormalized<double>(2, 1, 0.5),
                     std::sqrt(15.0) * 0.5 * std::sqrt(0.75));
    EXPECT_NEAR(AssociatedLegendreFunctions::evaluateFullyNormalized<double>(2, 1, 0.5), 1.67705, 1e-5);
    EXPECT_EQ(AssociatedLegendreFunctions::evaluateFullyNormalized<double>(0, 0, 0.3), 1.0);
}

// Exact rational references (one value) across the end of the square-root tables at 60.
TEST(AssociatedLegendreFunctions, OneValueMatchesExactReference)
{
    auto const& rows = spherical_fixture::Get("alf");
    ASSERT_FALSE(rows.empty());
    for (auto const& r : rows)
    {
        auto const n = static_cast<unsigned int>(r[0]);
        auto const m = static_cast<int>(r[1]);
        // Each row holds n, m, x and the expected value.
        EXPECT_NEAR(AssociatedLegendreFunctions::evaluateFullyNormalized<double>(n, m, r[2]), r[3],
                    tolerance(r[3], 1e-11))
            << "Pbar(" << n << "," << m << ")(" << r[2] << ")";
    }
}

TEST(AssociatedLegendreFunctions, VectorMatchesExactReferenceAndOneValue)
{
    // Above 60, so that the vector overload also runs past the end of the tables.
    constexpr unsigned int order = 70;
    zsp::Vector<double> all;
    for (double x : {0.5, -0.3, 0.9, 0.1})
    {
        AssociatedLegendreFunctions::evaluateFullyNormalized<double>(all, order, x);
        ASSERT_EQ(all.Size(), (order + 1) * (order + 1));
        for (auto const& r : spherical_fixture::Get("alf"))
        {
            // One call fills the vector for a single x, so only the rows for exactly that x apply.
            if (r[2] != x)
                continue;
            auto const n = static_cast<long>(r[0]);
            auto const m = static_cast<long>(r[1]);
            EXPECT_NEAR(all[static_cast<unsigned long>(n * n + n + m)], r[3], tolerance(r[3], 1e-11))
                << "Pbar(" << n << "," << m << ")(" << x << ")";
        }
        for (int n = 0; n <= static_cast<int>(order); ++n)
        {
            for (int m = -n; m <= n; ++m)
            {
                // Both paths follow the same recurrences but may multiply in a different order,
                // hence a tolerance rather than equality.
                double const one = AssociatedLegendreFunctions::evaluateFullyNormalized<double>(
                    static_cast<unsigned int>(n), m, x);
                double const fromVector = all[static_cast<unsigned long>(n * n + n + m)];
                // Stops at the first mismatch; each x has 71² = 5041 values, and one wrong entry
                // spreads to the higher degrees computed from it.
                ASSERT_NEAR(fromVector, one, tolerance(one, 1e-12)) << n << " " << m << " " << x;
                // Negative degrees: (−1)^m times the positive one, exactly.
                if (m < 0)
                {
                    // Equality holds because the overload only multiplies the stored positive-m
                    // value by 1 or −1. A remainder of −1 counts as true, so odd negative m are
                    // recognised.
                    ASSERT_EQ(fromVector, (m % 2 ? -1.0 : 1.0) * all[static_cast<unsigned long>(n * n + n - m)]);
                }
            }
        }
    }
}

TEST(AssociatedLegendreFunctions, VectorOfOrderZeroAndReuse)
{
    zsp::Vector<double> all;
    AssociatedLegendreFunctions::evaluateFullyNormalized<double>(all, 0, 0.2);
    ASSERT_EQ(all.Size(), 1u);
    EXPECT_EQ(all[0], 1.0);

    // A vector that already has its size keeps its storage.
    AssociatedLegendreFunctions::evaluateFullyNormalized<double>(all, 8, 0.2);
    // Taken after the vector has grown to 81 elements; the next call asks for the same size with
    // another x.
    double const* storage = all.Data();
    AssociatedLegendreFunctions::evaluateFullyNormalized<double>(all, 8, -0.7);
    EXPECT_EQ(all.Data(), storage);
}

TEST(AssociatedLegendreFunctions, LegendreLevelConversionFactors)
{
    using Norm = zsp::SphericalHarmonic::Norm;
    auto factor = [](unsigned int n, int m, Norm norm) {
        return AssociatedLegendreFunctions::getConversionFactor<double>(n, m, norm);
    };
    for (unsigned int n = 0; n <= 8; ++n)
    {
        for (int m = -static_cast<int>(n); m <= static_cast<int>(n); ++m)
        {
            EXPECT_EQ(factor(n, m, Norm::N3D), 1.0);
            // These normalisations have no Legendre-level factor here and must give 0, not a
            // plausible number.
            for (Norm other : {Norm::SN2D, Norm::N2D, Norm::FuMa, Norm::MaxN})
                EXPECT_EQ(factor(n, m, other), 0.0);
            double const sign = (m < 0 && m % 2) ? -1.0 : 1.0;
            EXPECT_DOUBLE_EQ(factor(n, m, Norm::SN3D), sign / std::sqrt(2.0 * n + 1.0));
        }
    }
    // Unnormalized turns Pbar into the plain functions: Pbar(2, 1) = sqrt(5/3) · 3x sqrt(1 − x²).
    double const x = 0.4;
    // Plain P(2, 1) without the Condon-Shortley phase; the factor for m = 1 adds the phase, hence
    // −p21 below.
    double const p21 = 3.0 * x * std::sqrt(1.0 - x * x);
    double const pbar21 = AssociatedLegendreFunctions::evaluateFullyNormalized<double>(2, 1, x);
    EXPECT_DOUBLE_EQ(pbar21 * factor(2, 1, Norm::Unnormalized), -p21);
    // The 6 is (2 + 1)!/(2 − 1)!, the ratio between the plain functions for m and −m. The factor
    // is applied to the value at m = +1 here.
    EXPECT_DOUBLE_EQ(pbar21 * factor(2, -1, Norm::Unnormalized), p21 / 6.0);
    // At m = 0 the factor 1/sqrt(7) cancels the sqrt(2n + 1) in Pbar, leaving P_3 itself.
    EXPECT_DOUBLE_EQ(AssociatedLegendreFunctions::evaluateFullyNormalized<double>(3, 0, x) *
                         factor(3, 0, Norm::Unnormalized),
                     LegendrePolynomials::Evaluate<double>(3, x));
}

} // namespace
