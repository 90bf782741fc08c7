/*
 * Checks the complex square root in three ways: chosen inputs with known roots, a grid compared
 * with std::sqrt of std::complex, and infinite or NaN inputs whose results follow fixed rules.
 * Finite cases allow a tolerance because the polar form rounds, while the special cases compare
 * exactly, including the sign of the imaginary part.
 */
#include "math/ZspMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace
{

using zsp::Complex;
using zsp::Math;

constexpr double kMathInf = std::numeric_limits<double>::infinity();
constexpr double kMathNaN = std::numeric_limits<double>::quiet_NaN();

TEST(MathSqrt, ClosedForms)
{
    struct Case
    {
        Complex<double> z;
        Complex<double> root;
    };
    // √i has magnitude 1 and angle 45°, so both of its parts are √0.5.
    double const h = std::sqrt(0.5);
    Case const cases[] = {
        {{4, 0}, {2, 0}},
        {{0, 0}, {0, 0}},
        {{-4, 0}, {0, 2}},
        {{0, 2}, {1, 1}},
        {{0, -2}, {1, -1}},
        {{3, 4}, {2, 1}},
        {{3, -4}, {2, -1}},
        {{-3, 4}, {1, 2}},
        {{-3, -4}, {1, -2}},
        {{0, 1}, {h, h}},
        {{-1, -0.0}, {0, -1}},
        {{1e300, 1e300}, {std::sqrt(1e300 * std::sqrt(2.0)) * std::cos(M_PI / 8),
                          std::sqrt(1e300 * std::sqrt(2.0)) * std::sin(M_PI / 8)}},
    };
    for (Case const& c : cases)
    {
        Complex<double> const r = Math::Sqrt(c.z);
        // Makes the tolerance relative for large roots: the 1e300 case has a root near 1.2e150,
        // where 4e-16 alone would demand equality. The floor of 1 keeps it absolute for small
        // roots.
        double const scale = std::max(1.0, std::hypot(c.root.re, c.root.im));
        EXPECT_NEAR(r.re, c.root.re, 4e-16 * scale) << c.z.re << " " << c.z.im;
        EXPECT_NEAR(r.im, c.root.im, 4e-16 * scale) << c.z.re << " " << c.z.im;
    }
}

TEST(MathSqrt, PrincipalBranchAgreesWithTheStandardLibrary)
{
    // A step of 0.25 is exact in binary, so the grid meets both axes and the origin exactly.
    for (double re = -3; re <= 3; re += 0.25)
        for (double im = -3; im <= 3; im += 0.25)
        {
            Complex<double> const r = Math::Sqrt(Complex<double>(re, im));
            std::complex<double> const expected = std::sqrt(std::complex<double>(re, im));
            EXPECT_NEAR(r.re, expected.real(), 1e-15) << re << " " << im;
            EXPECT_NEAR(r.im, expected.imag(), 1e-15) << re << " " << im;
            EXPECT_GE(r.re, 0.0);
        }
}

TEST(MathSqrt, InfinitiesAndNaNs)
{
    struct Case
    {
        Complex<double> z;
        Complex<double> root;
    };
    // NaN compares by identity below.
    Case const cases[] = {
        {{1, kMathInf}, {kMathInf, kMathInf}},
        {{kMathNaN, -kMathInf}, {kMathInf, -kMathInf}},
        {{-kMathInf, 2}, {0, kMathInf}},
        {{-kMathInf, -2}, {0, -kMathInf}},
        {{-kMathInf, kMathNaN}, {kMathNaN, kMathInf}},
        {{kMathInf, 2}, {kMathInf, 0}},
        {{kMathInf, -2}, {kMathInf, -0.0}},
        {{kMathInf, kMathNaN}, {kMathInf, kMathNaN}},
        {{kMathNaN, 1}, {0, 0}},
        {{1, kMathNaN}, {0, 0}},
    };
    for (Case const& c : cases)
    {
        Complex<double> const r = Math::Sqrt(c.z);
        SCOPED_TRACE(::testing::Message() << c.z.re << " " << c.z.im);
        // NaN never equals itself, so a pair of NaNs is accepted separately.
        EXPECT_TRUE(r.re == c.root.re || (std::isnan(r.re) && std::isnan(c.root.re))) << r.re;
        EXPECT_TRUE(r.im == c.root.im || (std::isnan(r.im) && std::isnan(c.root.im))) << r.im;
        if (!std::isnan(c.root.im))
        {
            // 0.0 == -0.0 holds, so the comparison above cannot tell the root of (+∞, -2) from
            // that of (+∞, 2).
            EXPECT_EQ(std::signbit(r.im), std::signbit(c.root.im));
        }
    }
}

} // namespace
