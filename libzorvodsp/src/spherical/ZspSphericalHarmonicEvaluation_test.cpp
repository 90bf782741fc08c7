/*
 * Checks the harmonics and the conversion factors against independent references: scipy values
 * from a fixture, closed forms, products in long double and maxima found by numerical search. The
 * set forms are also compared with the one-value forms, to a tolerance or to the bit depending on
 * whether both follow the same arithmetic. Tolerances are wider wherever a result passes through
 * the stored FuMa table, whose entries are rounded. The remaining tests cover output sizes, reuse
 * of storage, undefined components and values outside the enumeration.
 */
#include "spherical/ZspSphericalHarmonicEvaluation.h"

#include "spherical/ZspLegendre.h"
#include "spherical/ZspSphericalHarmonicsFixture_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

using Norm = zsp::SphericalHarmonic::Norm;
using Conversion = zsp::SphericalHarmonicsNormalizationConversion<double>;
using Real = zsp::RealSphericalHarmonic<double>;
using Cplx = zsp::ComplexSphericalHarmonic<double>;

constexpr double pi = std::numbers::pi;
// The loops over normalisations run through this list, so a normalisation that is not in it goes
// untested there.
std::vector<Norm> const allNorms = {Norm::Unnormalized, Norm::SN3D, Norm::SN2D, Norm::N3D,
                                    Norm::N2D,          Norm::FuMa, Norm::MaxN};

// Written out again here so that the tests do not depend on the index function they check.
unsigned long acn(int n, int m)
{
    return static_cast<unsigned long>(n * n + n + m);
}

// Relative for ordinary values, with an absolute floor so that an expected 0 does not demand an
// exact 0.
double tolerance(double expected)
{
    return 1e-12 * std::fabs(expected) + 1e-13;
}

double factorial(int k)
{
    return std::tgamma(k + 1.0);
}

// Published Furse-Malham weights relative to SN3D, orders 0 to 3, by |m|.
double fumaOverSn3d(int n, int a)
{
    // Rows are orders and columns |m|; the zeros for |m| > n only fill the row and are not meant
    // to be read.
    static double const table[4][4] = {
        {1.0 / std::numbers::sqrt2, 0, 0, 0},
        {1.0, 1.0, 0, 0},
        {1.0, 2.0 / std::sqrt(3.0), 2.0 / std::sqrt(3.0), 0},
        {1.0, std::sqrt(45.0 / 32.0), 3.0 / std::sqrt(5.0), std::sqrt(8.0 / 5.0)},
    };
    return table[n][a];
}

// Closed-form N3D → norm factors for orders up to 3 (3-D normalisations).
double closedFormFactor(Norm norm, int n, int m)
{
    int const a = m < 0 ? -m : m;
    // The 3-D normalisations except Unnormalized are expressed relative to SN3D, which is N3D
    // divided by √(2n + 1).
    double const sn3d = 1.0 / std::sqrt(2.0 * n + 1.0);
    switch (norm)
    {
    case Norm::N3D:
        return 1.0;
    case Norm::SN3D:
        return sn3d;
    case Norm::FuMa:
        return sn3d * fumaOverSn3d(n, a);
    case Norm::MaxN:
        // MaxN equals FuMa except at order 0, where the peak is 1 instead of 1/√2.
        return n == 0 ? 1.0 : sn3d * fumaOverSn3d(n, a);
    case Norm::Unnormalized:
        // The sign follows |m|, so both signs of a degree share one factor: −1/√(8π) for m = ±1
        // and +1/√(8π) for m = ±2.
        return m == 0 ? 1.0 / std::sqrt(4 * pi) : ((a % 2) ? -1.0 : 1.0) / std::sqrt(8 * pi);
    // The 2-D normalisations have no closed form here; the sectoral test covers them.
    default:
        return 0.0;
    }
}

TEST(SphericalHarmonicEvaluation, KnownValues)
{
    double const sqrt3 = std::sqrt(3.0);
    // On the horizon sin θ = 1, so order 1 in N3D peaks at √3 along its axis; the next two lines
    // do the same for +y and +z.
    EXPECT_NEAR(Real::Evaluate(1, 1, pi / 2, 0.0, Norm::N3D), sqrt3, 1e-15);
    EXPECT_NEAR(Real::Evaluate(1, -1, pi / 2, pi / 2, Norm::N3D), sqrt3, 1e-15); // positive towards +y
    EXPECT_NEAR(Real::Evaluate(1, 0, 0.0, 0.3, Norm::N3D), sqrt3, 1e-15);        // +z
    // Opposite the +x axis cos φ = −1, and SN3D removes the √3.
    EXPECT_NEAR(Real::Evaluate(1, 1, pi / 2, pi, Norm::SN3D), -1.0, 1e-15);

    // The order 0 harmonic is constant, so the angles are arbitrary.
    for (Norm norm : {Norm::N3D, Norm::SN3D})
        EXPECT_DOUBLE_EQ(Real::Evaluate(0, 0, 1.1, 2.2, norm), 1.0);
    EXPECT_NEAR(Real::Evaluate(0, 0, 1.1, 2.2, Norm::MaxN), 1.0, 1e-12); // FuMa's stored 1/√2 times √2
    // The tolerance is 1e-12 because the stored factor has only twelve decimals.
    EXPECT_NEAR(Real::Evaluate(0, 0, 1.1, 2.2, Norm::FuMa), 1.0 / std::numbers::sqrt2, 1e-12);
    // This is 1/√(4π).
    EXPECT_NEAR(Real::Evaluate(0, 0, 1.1, 2.2, Norm::Unnormalized), 0.28209479177387814, 1e-15);

    // Degrees beyond the order.
    EXPECT_EQ(Real::Evaluate(2, 3, 0.4, 0.5, Norm::N3D), 0.0);
    // |m| > n returns before any Legendre evaluation, so the comparison with 0 can be exact.
    EXPECT_EQ(Real::Evaluate(2, -3, 0.4, 0.5, Norm::SN3D), 0.0);
    EXPECT_EQ(Cplx::Evaluate(2, 3, 0.4, 0.5, Norm::N3D), zsp::Complex<double>());
}

// N3D real and complex harmonics against scipy's sph_harm, one value and vector forms.
TEST(SphericalHarmonicEvaluation, N3DMatchesScipy)
{
    auto const& rows = spherical_fixture::Get("sh");
    // Without rows the loop would pass without checking anything.
    ASSERT_FALSE(rows.empty());
    zsp::Vector<double> realAll, work;
    zsp::ComplexArray<double> complexAll, complexBoth;
    zsp::Vector<double> realBoth;
    for (auto const& r : rows)
    {
        // A row holds n, m, θ, φ, the real harmonic, then the real and imaginary parts of the
        // complex one.
        auto const n = static_cast<int>(r[0]);
        auto const m = static_cast<int>(r[1]);
        double const theta = r[2], phi = r[3], real = r[4], re = r[5], im = r[6];
        auto const un = static_cast<unsigned int>(n);
        EXPECT_NEAR(Real::Evaluate(un, m, theta, phi, Norm::N3D), real, tolerance(real)) << n << " " << m;
        zsp::Complex<double> const c = Cplx::Evaluate(un, m, theta, phi, Norm::N3D);
        EXPECT_NEAR(c.re, re, tolerance(re));
        EXPECT_NEAR(c.im, im, tolerance(im));

        // One order 8 set holds 9² = 81 elements, so the rows must not go above n = 8. The same
        // work vector serves the real and the complex call, since each refills it.
        Real::Evaluate(realAll, 8, theta, phi, Norm::N3D, 3, work);
        Cplx::Evaluate(complexAll, 8, theta, phi, Norm::N3D, work);
        Real::Evaluate(realBoth, complexBoth, 8, theta, phi, Norm::N3D, 3);
        ASSERT_EQ(realAll.Size(), 81u);
        ASSERT_EQ(complexAll.Size(), 81u);
        EXPECT_NEAR(realAll[acn(n, m)], real, tolerance(real));
        EXPECT_NEAR(realBoth[acn(n, m)], real, tolerance(real));
        EXPECT_NEAR(complexAll[acn(n, m)].re, re, tolerance(re));
        EXPECT_NEAR(complexAll[acn(n, m)].im, im, tolerance(im));
        EXPECT_NEAR(complexBoth[acn(n, m)].im, im, tolerance(im));
    }
}

// The 3-D normalisations against closed-form factors applied to scipy's N3D values.
TEST(SphericalHarmonicEvaluation, ThreeDimensionalNormalizationsMatchClosedForms)
{
    zsp::Vector<double> all, work, both;
    zsp::ComplexArray<double> complexBoth;
    for (auto const& r : spherical_fixture::Get("sh"))
    {
        auto const n = static_cast<int>(r[0]);
        auto const m = static_cast<int>(r[1]);
        // The closed-form weights stop at order 3.
        if (n > 3)
            continue;
        double const theta = r[2], phi = r[3], n3d = r[4];
        auto const un = static_cast<unsigned int>(n);
        for (Norm norm : {Norm::N3D, Norm::SN3D, Norm::FuMa, Norm::MaxN, Norm::Unnormalized})
        {
            double const expected = n3d * closedFormFactor(norm, n, m);
            // The stored FuMa factors of orders 1 to 3 are within 2e-9 of the closed forms.
            double const tol = 4e-9 * std::fabs(expected) + 1e-13;
            EXPECT_NEAR(Real::Evaluate(un, m, theta, phi, norm), expected, tol)
                << zsp::SphericalHarmonic::GetNormalizationName(norm) << " " << n << " " << m;
            zsp::Complex<double> const c = Cplx::Evaluate(un, m, theta, phi, norm);
            // The real harmonic rebuilt from the complex one: the sign is (−1)^(m + 1) for m < 0.
            // An odd negative m leaves a remainder of −1, which still counts as true.
            EXPECT_NEAR(m >= 0 ? c.re : ((m % 2) ? 1.0 : -1.0) * c.im, expected, tol);

            // Checked before Unnormalized is skipped, because this overload scales like the
            // one-value form in every normalisation.
            Real::Evaluate(both, complexBoth, 3, theta, phi, norm, 3);
            EXPECT_NEAR(both[acn(n, m)], expected, tol);
            if (norm == Norm::Unnormalized)
                continue; // the vector form has its own meaning, tested below
            Real::Evaluate(all, 3, theta, phi, norm, 3, work);
            ASSERT_EQ(all.Size(), 16u);
            EXPECT_NEAR(all[acn(n, m)], expected, tol);
        }
    }
}

// Unnormalized in the 3-D vector form: the plain associated Legendre values (no Condon-Shortley
// phase) times (−1)^a cos(aφ), and (n − a)!/(n + a)! times (−1)^a sin(aφ) for negative degrees.
TEST(SphericalHarmonicEvaluation, UnnormalizedVectorGivesPlainLegendreValues)
{
    // A direction away from the axes, so that no Legendre value, sine or cosine vanishes and hides
    // a wrong sign.
    double const theta = 1.1, phi = -0.8, x = std::cos(theta), s = std::sin(theta);
    // P_3^a(x) without the phase: a = 0..3.
    double const p3[4] = {0.5 * (5 * x * x * x - 3 * x), 1.5 * (5 * x * x - 1) * s, 15 * x * s * s, 15 * s * s * s};
    zsp::Vector<double> all, work;
    Real::Evaluate(all, 3, theta, phi, Norm::Unnormalized, 3, work);
    ASSERT_EQ(all.Size(), 16u);
    // Degree 0 has no sign and no trigonometric term.
    EXPECT_NEAR(all[acn(3, 0)], p3[0], 1e-13);
    // The weight of the negative degrees is 2!/4! = 1/12 for a = 1, 1!/5! = 1/120 for a = 2 and
    // 0!/6! = 1/720 for a = 3.
    for (int a = 1; a <= 3; ++a)
    {
        double const sign = (a % 2) ? -1.0 : 1.0;
        EXPECT_NEAR(all[acn(3, a)], sign * p3[a] * std::cos(a * phi), 1e-12) << a;
        EXPECT_NEAR(all[acn(3, -a)], sign * factorial(3 - a) / factorial(3 + a) * p3[a] * std::sin(a * phi), 1e-13)
            << a;
    }
}

TEST(SphericalHarmonicEvaluation, TwoDimensionalNormalizationsAreSectoral)
{
    double const theta = 1.2, phi = 0.9;
    zsp::Vector<double> all, work, both;
    zsp::ComplexArray<double> complexBoth;
    // MaxN is included because it also peaks at 1 on the sectoral harmonics, like SN2D.
    for (Norm norm : {Norm::SN2D, Norm::N2D, Norm::MaxN})
    {
        Real::Evaluate(all, 4, theta, phi, norm, 2, work);
        Real::Evaluate(both, complexBoth, 4, theta, phi, norm, 2);
        // Order 4 in 2-D has 2 · 4 + 1 = 9 elements.
        ASSERT_EQ(all.Size(), 9u);
        ASSERT_EQ(complexBoth.Size(), 9u);
        for (unsigned long i = 0; i < 9; ++i)
        {
            // Elements 5 and 6 are l = 3, with m = −3 first.
            int const l = static_cast<int>((i + 1) / 2);
            int const m = (i % 2) ? -l : l;
            // SN2D and MaxN: sin^l θ times cos(lφ) or sin(lφ), amplitude 1; N2D √2 times that.
            double const trig = m >= 0 ? std::cos(l * phi) : std::sin(l * phi);
            // Order 0 is 1 in N2D too, so the √2 starts at l = 1.
            double const scale = (norm == Norm::N2D && l > 0) ? std::numbers::sqrt2 : 1.0;
            double const expected = scale * std::pow(std::sin(theta), l) * trig;
            double const tol = norm == Norm::MaxN ? 4e-9 : 1e-13; // MaxN goes through the FuMa table
            EXPECT_NEAR(all[i], expected, tol) << zsp::SphericalHarmonic::GetNormalizationName(norm) << " " << i;
            EXPECT_NEAR(both[i], expected, tol);
            zsp::Complex<double> const c = Cplx::Evaluate(static_cast<unsigned int>(l), m, theta, phi, norm);
            // Exact, because in 2-D the overload with two outputs calls this same one-value form.
            EXPECT_EQ(complexBoth[i], c);
        }
    }
    // Non-sectoral components have no 2-D normalisation.
    EXPECT_EQ(Real::Evaluate(2, 1, theta, phi, Norm::SN2D), 0.0);
    // In the 3-D vector form the 2-D normalisations give zeros.
    for (Norm norm : {Norm::SN2D, Norm::N2D})
    {
        // This holds even for |m| = n, where the one-value form gives a non-zero result; the two
        // forms are not interchangeable here.
        Real::Evaluate(all, 3, theta, phi, norm, 3, work);
        ASSERT_EQ(all.Size(), 16u);
        for (double v : all)
            EXPECT_EQ(v, 0.0);
    }
}

TEST(SphericalHarmonicEvaluation, SizesAndOtherDimensions)
{
    // Starts with two elements, so that the check for emptiness shows that the call really cleared
    // the vector.
    zsp::Vector<double> all{1.0, 2.0}, work;
    zsp::ComplexArray<double> complexAll;
    Real::Evaluate(all, 3, 0.5, 0.5, Norm::SN3D, 4, work);
    EXPECT_TRUE(all.IsEmpty());
    // Filled again for the same reason before the overload with two outputs is tried with
    // dimension 1.
    all.Resize(5);
    complexAll.Resize(5);
    Real::Evaluate(all, complexAll, 3, 0.5, 0.5, Norm::SN3D, 1);
    EXPECT_TRUE(all.IsEmpty());
    EXPECT_TRUE(complexAll.IsEmpty());
    // In 2-D order 3 has 2 · 3 + 1 = 7 elements.
    Real::Evaluate(all, 3, 0.5, 0.5, Norm::SN3D, 2, work);
    EXPECT_EQ(all.Size(), 7u);
    // The complex set form takes no dimension: even with a 2-D normalisation it returns the (3 +
    // 1)² = 16 elements of the 3-D layout.
    Cplx::Evaluate(complexAll, 3, 0.5, 0.5, Norm::SN2D, work);
    EXPECT_EQ(complexAll.Size(), 16u);

    // Repeated vector evaluations reuse the storage of the output and the work vector.
    Real::Evaluate(all, 5, 0.5, 0.5, Norm::FuMa, 3, work);
    // Taken after a first call at order 5, which has already grown both vectors to the size the
    // later calls need.
    double const* out = all.Data();
    double const* scratch = work.Data();
    for (Norm norm : {Norm::SN3D, Norm::N3D, Norm::FuMa, Norm::MaxN})
        Real::Evaluate(all, 5, 0.7, -0.2, norm, 3, work);
    // An unchanged address shows that the calls did not move the storage; both branches of the
    // scaling, FuMa or MaxN and the others, are exercised.
    EXPECT_EQ(all.Data(), out);
    EXPECT_EQ(work.Data(), scratch);
}

// Every vector form against the one-value forms, all normalisations, up to order 12.
TEST(SphericalHarmonicEvaluation, VectorFormsMatchOneValueForms)
{
    zsp::Vector<double> all, work, both;
    zsp::ComplexArray<double> complexAll, complexBoth;
    double const theta = 2.2, phi = 1.3;
    for (Norm norm : allNorms)
    {
        Real::Evaluate(both, complexBoth, 12, theta, phi, norm, 3);
        Cplx::Evaluate(complexAll, 12, theta, phi, norm, work);
        Real::Evaluate(all, 12, theta, phi, norm, 3, work);
        // In these three the set form with a work vector differs by design: Unnormalized gives
        // plain Legendre values and the 2-D normalisations give zeros.
        bool const plainVector = norm == Norm::Unnormalized || norm == Norm::SN2D || norm == Norm::N2D;
        for (int n = 0; n <= 12; ++n)
        {
            for (int m = -n; m <= n; ++m)
            {
                auto const un = static_cast<unsigned int>(n);
                double const one = Real::Evaluate(un, m, theta, phi, norm);
                zsp::Complex<double> const c = Cplx::Evaluate(un, m, theta, phi, norm);
                EXPECT_NEAR(both[acn(n, m)], one, tolerance(one));
                EXPECT_NEAR(complexAll[acn(n, m)].re, c.re, tolerance(c.re));
                EXPECT_NEAR(complexAll[acn(n, m)].im, c.im, tolerance(c.im));
                // Exact, because the overload with two outputs fills its complex part through the
                // same complex set form.
                EXPECT_EQ(complexBoth[acn(n, m)], complexAll[acn(n, m)]);
                if (!plainVector)
                {
                    EXPECT_NEAR(all[acn(n, m)], one, tolerance(one))
                        << zsp::SphericalHarmonic::GetNormalizationName(norm) << " " << n << " " << m;
                }
            }
        }
    }
}

// The 2-D vector form computes the circular harmonics in one pass, to the bit the values of the
// one-value form (a panner's encoding takes either), up to order 31 and in every normalisation.
TEST(SphericalHarmonicEvaluation, TwoDimensionalVectorFormIsTheOneValueFormToTheBit)
{
    zsp::Vector<double> all, work;
    // Order 31 lies within the cached factors, so this also compares the tables built at load with
    // factors computed on the spot. FuMa and MaxN are 0 on both sides above order 16.
    for (Norm norm : allNorms)
        for (double const phi : {-3.1, -0.7, 0.0, 0.4, 2.9})
            for (double const theta : {0.3, pi / 2.0, 2.5})
            {
                Real::Evaluate(all, 31, theta, phi, norm, 2, work);
                // 2 · 31 + 1 = 63 elements.
                ASSERT_EQ(all.Size(), 63u);
                for (unsigned long i = 0; i < all.Size(); ++i)
                {
                    auto const n = static_cast<unsigned int>((i + 1) / 2);
                    int const m = i % 2 == 1 ? -static_cast<int>(n) : static_cast<int>(n);
                    // Exact equality needs both forms to multiply in the same order; regrouping
                    // the arithmetic in either one can break it in the last bit.
                    EXPECT_EQ(all[i], Real::Evaluate(n, m, theta, phi, norm))
                        << zsp::SphericalHarmonic::GetNormalizationName(norm) << " " << n << " " << m;
                }
            }
}

TEST(NormalizationConversion, Examples)
{
    EXPECT_NEAR(Conversion::GetConversionFactor(1, 0, Norm::N3D, Norm::SN3D), 0.57735, 1e-5);
    // √(2³ · (2!)² / 4!) = √(4/3) = 2/√3; the next line expects the same for the negative degree.
    EXPECT_NEAR(Conversion::GetConversionFactor(2, 2, Norm::SN3D, Norm::SN2D), 2.0 / std::sqrt(3.0), 1e-15);
    EXPECT_NEAR(Conversion::GetConversionFactor(2, -2, Norm::SN3D, Norm::SN2D), 1.1547, 1e-4);
    // ½ · 2/1 · 4/3 · 6/5 = 1.6, whose root is 1.26491.
    EXPECT_NEAR(Conversion::GetConversionFactor(3, 3, Norm::SN3D, Norm::SN2D), 1.26491, 1e-5);
    EXPECT_NEAR(Conversion::GetConversionFactor(0, 0, Norm::SN3D, Norm::FuMa), 0.707107, 1e-6);
    // Order 1 of FuMa equals SN3D, but the factor is √3 times a stored entry, hence the tolerance.
    EXPECT_NEAR(Conversion::GetConversionFactor(1, -1, Norm::SN3D, Norm::FuMa), 1.0, 1e-10);
    EXPECT_NEAR(Conversion::GetConversionFactor(1, 1, Norm::N2D, Norm::SN2D), 1.0 / std::numbers::sqrt2, 1e-15);
    EXPECT_NEAR(Conversion::GetConversionFactor(1, -1, Norm::N2D, Norm::SN2D), 1.0 / std::numbers::sqrt2, 1e-15);

    // Equal normalisations give 1 before the order limit of FuMa is looked at.
    EXPECT_EQ(Conversion::GetConversionFactor(20, 3, Norm::FuMa, Norm::FuMa), 1.0);
    // Order 17 is the first past the table. The next line reaches the same limit indirectly, since
    // SN3D to MaxN passes through N3D and FuMa.
    EXPECT_EQ(Conversion::GetConversionFactor(17, 0, Norm::N3D, Norm::FuMa), 0.0);
    EXPECT_EQ(Conversion::GetConversionFactor(17, 0, Norm::SN3D, Norm::MaxN), 0.0);
    // Order 16, degree 16 is the last entry of the table, so the limit must not cut it off.
    EXPECT_EQ(Conversion::GetConversionFactor(16, 16, Norm::N3D, Norm::FuMa) > 0.0, true);
    // Undefined components must give 0 in both directions, never the infinity of a plain
    // reciprocal.
    EXPECT_EQ(Conversion::GetConversionFactor(2, 1, Norm::SN2D, Norm::N2D), 0.0);
    EXPECT_EQ(Conversion::GetConversionFactor(2, 2, Norm::SN2D, Norm::N2D), std::numbers::sqrt2);
    EXPECT_EQ(Conversion::GetConversionFactor(2, 1, Norm::N2D, Norm::SN2D), 0.0);
    EXPECT_EQ(Conversion::GetConversionFactor(0, 0, Norm::SN2D, Norm::N2D), 1.0);
    EXPECT_NEAR(Conversion::GetConversionFactor(0, 0, Norm::FuMa, Norm::MaxN), std::numbers::sqrt2, 1e-15);
    EXPECT_NEAR(Conversion::GetConversionFactor(1, 0, Norm::N3D, Norm::Unnormalized), 1.0 / std::sqrt(4 * pi), 1e-16);
    EXPECT_NEAR(Conversion::GetConversionFactor(1, -1, Norm::N3D, Norm::Unnormalized), -1.0 / std::sqrt(8 * pi),
                1e-16);
    // A value outside the enumeration converts to nothing.
    EXPECT_EQ(Conversion::GetConversionFactor(1, 0, static_cast<Norm>(9), Norm::N3D), 0.0);
    // A negative value tests the lower bound of the range, the one above it the upper bound.
    EXPECT_EQ(Conversion::GetConversionFactor(1, 0, Norm::SN3D, static_cast<Norm>(-2)), 0.0);
}

// SN3D → SN2D for sectoral components is sqrt(2^(2n−1) (n!)² / (2n)!) = sqrt(½ Π 2k/(2k − 1)),
// also where the factorials overflow.
TEST(NormalizationConversion, SectoralSn2dAtHighOrders)
{
    // 85 is the last order whose (2n)! = 170! fits a double, and 86 the first that falls back to
    // the product; 75 and 76 lie inside the range, 400 far beyond it.
    for (unsigned int n : {1u, 2u, 5u, 40u, 75u, 76u, 85u, 86u, 120u, 400u})
    {
        // Accumulated in long double, so that its own rounding stays well below the tolerance.
        long double product = 0.5L;
        for (unsigned int k = 1; k <= n; ++k)
            product *= (2.0L * k) / (2.0L * k - 1.0L);
        double const expected = static_cast<double>(std::sqrt(product));
        double const got = Conversion::GetConversionFactor(n, static_cast<int>(n), Norm::SN3D, Norm::SN2D);
        EXPECT_NEAR(got, expected, 1e-13 * expected) << n;
    }
}

// Going there and back gives 1 wherever both directions are defined, for every pair.
TEST(NormalizationConversion, RoundTrips)
{
    for (Norm from : allNorms)
    {
        for (Norm to : allNorms)
        {
            // Runs two orders past the FuMa table, so that the zeros beyond it are covered too.
            for (int n = 0; n <= 18; ++n)
            {
                for (int m = -n; m <= n; ++m)
                {
                    auto const un = static_cast<unsigned int>(n);
                    double const there = Conversion::GetConversionFactor(un, m, from, to);
                    double const back = Conversion::GetConversionFactor(un, m, to, from);
                    // Fails if an undefined component is inverted to infinity or becomes NaN.
                    ASSERT_TRUE(std::isfinite(there));
                    // A 0 in either direction means the component is undefined, so there is no
                    // product to compare.
                    if (there != 0.0 && back != 0.0)
                    {
                        ASSERT_NEAR(there * back, 1.0, 1e-12) << static_cast<int>(from) << "->"
                                                              << static_cast<int>(to) << " " << n << " " << m;
                    }
                    // Chained through N3D equals the direct factor; the max-normalised sets only to
                    // the precision of the stored FuMa factors, and up to the table's last order.
                    bool const viaTable = from == Norm::FuMa || from == Norm::MaxN || to == Norm::FuMa ||
                                          to == Norm::MaxN;
                    // Both cases differ from the chain by design: SN2D to itself is 1 at (2, 1)
                    // while the chain gives 0, and SN2D to MaxN is 1 at (17, 17) while the chain
                    // meets the end of the table.
                    if ((viaTable && n > 16) || from == to)
                        continue;
                    double const chained = Conversion::GetConversionFactor(un, m, from, Norm::N3D) *
                                           Conversion::GetConversionFactor(un, m, Norm::N3D, to);
                    // The small absolute term lets a chained factor of 0 match a direct 0.
                    ASSERT_NEAR(there, chained, (viaTable ? 4e-9 : 1e-12) * std::fabs(chained) + 1e-15)
                        << static_cast<int>(from) << "->" << static_cast<int>(to) << " " << n << " " << m;
                }
            }
        }
    }
}

// The N3D → FuMa factors are 1 / max |Pbar(n, a)| on [−1, 1] (the maximum of the N3D
// harmonic on the sphere), to within the 4e-7 of the stored table; order 0 is FuMa's 1/√2.
TEST(NormalizationConversion, FuMaFactorsAreReciprocalMaxima)
{
    constexpr int maxOrder = 16;
    constexpr int steps = 4000;
    // The last index plus one, 16² + 16 + 16 + 1 = 289 elements.
    std::vector<double> best(acn(maxOrder, maxOrder) + 1, 0.0);
    std::vector<int> bestStep(best.size(), 0);
    zsp::Vector<double> all;
    // The grid takes both poles in, since the harmonics of degree 0 have their maximum there.
    for (int i = 0; i <= steps; ++i)
    {
        // The largest value of |cos mφ| and |sin mφ| for m ≠ 0 is 1, so the maximum over the
        // sphere needs only a search over θ.
        zsp::AssociatedLegendreFunctions::evaluateFullyNormalized<double>(all, maxOrder, std::cos(pi * i / steps));
        for (unsigned long k = 0; k < best.size(); ++k)
        {
            if (std::fabs(all[k]) > best[k])
            {
                best[k] = std::fabs(all[k]);
                bestStep[k] = i;
            }
        }
    }
    // Order 0 is left out because its factor is 1/√2 and not the reciprocal of its maximum; it is
    // checked at the end.
    for (int n = 1; n <= maxOrder; ++n)
    {
        for (int a = 0; a <= n; ++a)
        {
            // Golden-section refinement around the best grid point.
            auto value = [n, a](double t) {
                return std::fabs(zsp::AssociatedLegendreFunctions::evaluateFullyNormalized<double>(
                    static_cast<unsigned int>(n), a, std::cos(t)));
            };
            // The bracket is one grid step either side of the best point, clamped to 0 and π at
            // the poles.
            double lo = pi * std::max(0, bestStep[acn(n, a)] - 1) / steps;
            double hi = pi * std::min(steps, bestStep[acn(n, a)] + 1) / steps;
            double const g = (std::sqrt(5.0) - 1.0) / 2.0;
            // Each pass keeps about 0.618 of the bracket, so 100 passes shrink it below the
            // resolution of a double.
            for (int it = 0; it < 100; ++it)
            {
                // c lies left of d. If the value at c is larger, the maximum is left of d and hi
                // moves to d; otherwise lo moves to c.
                double const c = hi - g * (hi - lo), d = lo + g * (hi - lo);
                (value(c) > value(d) ? hi : lo) = value(c) > value(d) ? d : c;
            }
            // The grid value is kept as a candidate because a maximum at a pole is only approached
            // by the midpoint of the bracket.
            double const maximum = std::max(value(0.5 * (lo + hi)), best[acn(n, a)]);
            for (int m : {a, -a})
            {
                double const factor =
                    Conversion::GetConversionFactor(static_cast<unsigned int>(n), m, Norm::N3D, Norm::FuMa);
                EXPECT_NEAR(factor * maximum, 1.0, 4e-7) << n << " " << m;
            }
        }
    }
    // Compared exactly, as the stored entry is returned without any arithmetic on it.
    EXPECT_EQ(Conversion::GetConversionFactor(0, 0, Norm::N3D, Norm::FuMa), 0.707106781187);
}

// FuMa and MaxN harmonics never exceed 1 in magnitude (W excepted in FuMa) and reach it.
TEST(NormalizationConversion, MaxNormalizedHarmonicsPeakAtOne)
{
    zsp::Vector<double> all, work;
    // Orders 0 to 6 give 49 harmonics.
    std::vector<double> peak(acn(6, 6) + 1, 0.0);
    for (int i = 0; i <= 180; ++i)
    {
        // Steps of one degree; 360° is left out because it repeats 0°.
        for (int j = 0; j < 360; ++j)
        {
            Real::Evaluate(all, 6, pi * i / 180, pi * j / 180, Norm::MaxN, 3, work);
            for (unsigned long k = 0; k < peak.size(); ++k)
                peak[k] = std::max(peak[k], std::fabs(all[k]));
        }
    }
    for (unsigned long k = 0; k < peak.size(); ++k)
    {
        // The margin is that of the stored factors, which may exceed the exact reciprocal
        // slightly.
        EXPECT_LE(peak[k], 1.0 + 4e-7) << k;
        // Looser than the upper bound, because a peak can lie up to half a degree from the nearest
        // grid point in each angle.
        EXPECT_GT(peak[k], 0.995) << k;
    }
}

} // namespace
