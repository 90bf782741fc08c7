/*
 * Checks the harmonics three ways: the precise route against the fixture's reference values,
 * chosen factors and directions against closed forms, and the fast tables against the precise
 * route. The tests share no state. Call order matters in the last one, because the evaluator is
 * null until the fast mode is set and later steps reuse the tables built then.
 */
#include "harmonics/ZorvoDspSphericalHarmonics.h"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "harmonics/ZorvoDspHarmonicsFixture_test.h"

namespace legacy::zorvodsp {
namespace {

TEST(LegacySphericalHarmonics, AgainstScipy) {
    std::vector<Complex<float>> all;
    for (const auto& v : harmonicsfixture::Values()) {
        SCOPED_TRACE(testing::Message() << "l " << v.l << " m " << v.m << " theta " << v.theta << " phi " << v.phi);
        const Complex<float> y = ComplexSphericalHarmonic(v.l, v.m, v.theta, v.phi, Unnormalized);
        EXPECT_NEAR(y.re, v.re, 2e-6);
        EXPECT_NEAR(y.im, v.im, 2e-6);
        // The real form of the reference, converted: SN3D, N3D, RONB.
        const double real = v.m >= 0 ? v.re : v.im * MinusOnePower(-v.m + 1);
        // For negative m, real is the imaginary part times (-1)^(|m| + 1): unchanged for m = -1,
        // negated for m = -2. This matches the h sin(|m| phi) form of RealSphericalHarmonic.
        const double sn3d = real * NormalizationConversionFactor(v.l, v.m, Unnormalized, SN3D);
        EXPECT_NEAR(RealSphericalHarmonic(v.l, v.m, v.theta, v.phi, SN3D), sn3d, 4e-6);
        EXPECT_NEAR(RealSphericalHarmonic(v.l, v.m, v.theta, v.phi, N3D), sn3d * std::sqrt(2.0 * v.l + 1.0), 2e-5);
        EXPECT_NEAR(RealSphericalHarmonic(v.l, v.m, v.theta, v.phi, RONB), real * (v.m != 0 ? std::sqrt(2.0) : 1.0), 4e-6);
        // The all-orders routine gives the same values.
        ComplexSphericalHarmonicsAngles(all, 5, v.theta, v.phi, Unnormalized);
        // Order 5 fills 36 entries, so the fixture must stay at l <= 5: l = 6, m = -6 would read
        // index 36, one past the end.
        const Complex<float>& same = all[static_cast<size_t>(v.l * v.l + v.l + v.m)];
        // Exact equality: both routines must round to the same float, so a change to the
        // arithmetic of one alone can fail here.
        EXPECT_EQ(same.re, y.re);
        EXPECT_EQ(same.im, y.im);
    }
}

TEST(LegacySphericalHarmonics, PublishedValues) {
    const Point3 front = Point3::Cartesian(1, 0, 0), left = Point3::Cartesian(0, 1, 0);
    EXPECT_NEAR(SphericalHarmonicAt(1, 1, front, SN3D), 1.0f, 1e-6f);
    EXPECT_NEAR(SphericalHarmonicAt(1, 1, front, N3D), std::sqrt(3.0f), 1e-6f);
    EXPECT_NEAR(SphericalHarmonicAt(1, -1, left, SN3D), 1.0f, 1e-6f);
    EXPECT_NEAR(SphericalHarmonicAt(1, 1, left, SN3D), 0.0f, 1e-6f);
    EXPECT_NEAR(SphericalHarmonicAt(0, 0, Point3::Cartesian(0.3f, -2, 5), FuMa), 1.0f / std::sqrt(2.0f), 1e-7f);
    // P_4(0) is 3/8, so the direction does not cause this zero; the FuMa normalisation does.
    EXPECT_EQ(SphericalHarmonicAt(4, 0, front, FuMa), 0.0f);
    EXPECT_EQ(SphericalHarmonicAt(1, 2, front, SN3D), 0.0f);  // l < |m|
    // Sectoral harmonics on the horizon: 1 in SN2D, sqrt(2) in N2D.
    for (int l = 1; l <= 4; ++l) {
        EXPECT_NEAR(SphericalHarmonicAt(l, l, front, SN2D), 1.0f, 1e-5f) << l;
        EXPECT_NEAR(SphericalHarmonicAt(l, l, front, N2D), std::sqrt(2.0f), 1e-5f) << l;
    }

    // At l = m = 2 the SN3D value on the horizon is sqrt(3)/2, and sqrt(4/3) scales it to 1.
    EXPECT_DOUBLE_EQ(NormalizationConversionFactor(2, 2, SN3D, SN2D), std::sqrt(4.0 / 3.0));
    // With |m| != l there is no 2-D counterpart, so the factor is 0 in both directions instead of
    // a division by zero.
    EXPECT_EQ(NormalizationConversionFactor(2, 1, SN3D, SN2D), 0.0);
    EXPECT_EQ(NormalizationConversionFactor(2, 1, SN2D, SN3D), 0.0);
    EXPECT_DOUBLE_EQ(NormalizationConversionFactor(3, 2, FuMa, SN3D), std::sqrt(5.0) / 3.0);
    EXPECT_DOUBLE_EQ(NormalizationConversionFactor(0, 0, SN3D, FuMa), 1.0 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(NormalizationConversionFactor(2, 2, SN3D, N2D), std::sqrt(4.0 / 3.0) * std::sqrt(2.0));
    // Through SN3D: N3D to FuMa.
    EXPECT_DOUBLE_EQ(NormalizationConversionFactor(1, 0, N3D, FuMa), 1.0 / std::sqrt(3.0));

    // Negative exponents matter because -3 % 2 is -1 in C++, so a parity test against 1 would miss
    // them.
    EXPECT_EQ(MinusOnePower(-3), -1.0);
    EXPECT_EQ(MinusOnePower(-4), 1.0);
    EXPECT_DOUBLE_EQ(LegendrePolynomial(7, 0.3), (429 * std::pow(0.3, 7) - 693 * std::pow(0.3, 5) + 315 * std::pow(0.3, 3) -
                                                  35 * 0.3) / 16.0);
    EXPECT_EQ(LegendrePolynomial(9, -1.0), -1.0);
}

TEST(LegacySphericalHarmonics, FastTables) {
    const Point3 raised(0.0f, 44.6f, 2.0f);
    // 44.6 rounds to 45, and 45 + 90 = 135; truncation would give 134.
    EXPECT_EQ(DirectionToTableIndex(raised).row, 135);
    const Point3 nearlyFront(359.7f, 0.0f, 1.0f);
    // 359.7 rounds up to 360 and is not wrapped to 0, which is why the grid needs a 361st column.
    EXPECT_EQ(DirectionToTableIndex(nearlyFront).column, 360);
    EXPECT_EQ(DirectionToTableIndex(Point3::Cartesian(1, 0, 0)).column, 90);

    SphericalHarmonics harmonics(2, 3, SN3D, PrecisePrecision);
    EXPECT_EQ(harmonics.GetEvaluator(), nullptr);
    harmonics.SetPrecisionModeByName("fast");
    ASSERT_NE(harmonics.GetEvaluator(), nullptr);
    EXPECT_EQ(harmonics.GetPrecisionMode(), FastPrecision);
    std::vector<float> fast, precise;
    std::vector<Complex<float>> work;
    const Point3 direction(30.0f, 20.0f, 3.0f);  // whole degrees: the tables hold these exactly
    harmonics.GetEvaluator()->Compute(fast, direction);
    SphericalHarmonicsAt(precise, work, 2, direction, SN3D);
    // (2 + 1)^2 = 9 channels; the assertion stops the test before the loop could index past a
    // shorter vector.
    ASSERT_EQ(fast.size(), 9u);
    for (size_t k = 0; k < 9; ++k) EXPECT_NEAR(fast[k], precise[k], 1e-6f) << k;
    // Column 360 holds column 0's values.
    std::vector<float> at0, at360;
    // Azimuth 0.2 rounds to column 0 and 359.8 to column 360, so the two lookups read opposite
    // edges of the grid.
    harmonics.GetEvaluator()->Compute(at0, Point3(0.2f, 10.0f, 1.0f));
    harmonics.GetEvaluator()->Compute(at360, Point3(359.8f, 10.0f, 1.0f));
    for (size_t k = 0; k < 9; ++k) EXPECT_NEAR(at0[k], at360[k], 1e-6f) << k;

    // Back to precise, then a new normalisation: the kept tables follow.
    harmonics.SetPrecisionModeByName("precise");
    harmonics.SetNormalization(N3D);
    // The tables must be refilled even though the precise mode is set; stale SN3D values would be
    // too small by sqrt(5) at degree 2.
    harmonics.GetEvaluator()->Compute(fast, direction);
    SphericalHarmonicsAt(precise, work, 2, direction, N3D);
    for (size_t k = 0; k < 9; ++k) EXPECT_NEAR(fast[k], precise[k], 1e-5f) << k;

    // Two dimensions: 2 x order + 1 channels.
    const SphericalHarmonicsEvaluator circular(3, 2, SN2D);
    // Order 3 in three dimensions would give 16 channels, so 7 also shows that the dimension is
    // honoured.
    EXPECT_EQ(circular.GetNumChannels(), 7);
}

}  // namespace
}  // namespace legacy::zorvodsp
