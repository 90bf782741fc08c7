#include "filterdesign/ZspEllipticDesign.h"

#include "common/ZspExceptions.h"
#include "filterdesign/ZspFilterTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zsp
{
namespace
{

using testing::cd;
constexpr double kEps = 2.220446049250313e-16;

TEST(EllipticDesign, PrototypeShapes)
{
    double gain = 0;
    ComplexArray<double> z;
    ComplexArray<double> p;
    // N = 1: no zeros, one real pole, H0 = 1, gain = |pole|.
    EllipticDesign::GetPolesAndZeros(gain, z, p, 1, 1.0, 40.0);
    EXPECT_TRUE(z.IsEmpty());
    ASSERT_EQ(p.Size(), 1u);
    EXPECT_LT(p[0].re, 0.0);
    EXPECT_NEAR(p[0].im, 0.0, 1e-15);
    EXPECT_NEAR(gain, std::abs(cd(p[0].re, p[0].im)), 1e-15);

    // N = 3: two imaginary conjugate zeros, a pole pair, then the real pole.
    double H0 = 0;
    EllipticDesign::ellipap2(H0, z, p, 3, 1.0, 40.0);
    EXPECT_EQ(H0, 1.0);
    ASSERT_EQ(z.Size(), 2u);
    EXPECT_EQ(z[0].re, 0.0);
    EXPECT_LT(z[0].im, 0.0);
    EXPECT_EQ(z[1].im, -z[0].im);
    ASSERT_EQ(p.Size(), 3u);
    EXPECT_EQ(p[0].im, -p[1].im);
    EXPECT_NEAR(p[2].im, 0.0, 1e-15);

    // N = 4, Rp = 1: H0 = 10^(−1/20); the magnitude at DC is H0, at the band edge ω = 1 the
    // ripple, and nowhere in the stop band above Rs below the peak.
    EllipticDesign::ellipap2(H0, z, p, 4, 1.0, 40.0);
    EXPECT_DOUBLE_EQ(H0, std::pow(10.0, -1.0 / 20));
    EllipticDesign::GetPolesAndZeros(gain, z, p, 4, 1.0, 40.0);
    std::vector<cd> const zs = testing::ToStdList(z);
    std::vector<cd> const ps = testing::ToStdList(p);
    EXPECT_NEAR(std::abs(testing::ZpkResponse(zs, ps, gain, 0.0)), H0, 1e-14);
    EXPECT_NEAR(std::abs(testing::ZpkResponse(zs, ps, gain, cd(0, 1))), H0, 1e-12);
    double worstStop = 0;
    double const edge = std::fabs(zs[0].imag()) * 0.999; // below the first zero lies the stop edge
    for (double w = edge; w < 100; w *= 1.01)
        worstStop = std::max(worstStop, std::abs(testing::ZpkResponse(zs, ps, gain, cd(0, w))));
    EXPECT_LE(worstStop, 0.0100001);
}

TEST(EllipticDesign, Refusals)
{
    double H0 = 0;
    ComplexArray<double> z;
    ComplexArray<double> p;
    try
    {
        EllipticDesign::ellipap2(H0, z, p, 25, 3.0, 4.0);
        ADD_FAILURE() << "no exception";
    }
    catch (Exception const& e)
    {
        EXPECT_STREQ(e.what(), "FilterOrderTooLarge");
        EXPECT_EQ(e.GetLocation().GetFile(), String("ZspEllipticDesign"));
        EXPECT_EQ(e.GetLocation().GetLine(), 494u);
    }
    for (double rp : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(EllipticDesign::ellipap2(H0, z, p, 4, rp, 40.0), Exception) << rp;
}

TEST(EllipticDesign, LandenToolsAndSymmetricRemainder)
{
    EXPECT_EQ(EllipticDesign::srem(3, 4), -1.0);
    EXPECT_EQ(EllipticDesign::srem(5, 4), 1.0);
    EXPECT_EQ(EllipticDesign::srem(4, 4), 0.0);
    EXPECT_EQ(EllipticDesign::srem(-3, 4), 1.0);
    EXPECT_TRUE(std::isnan(EllipticDesign::srem(1, 0)));

    EXPECT_EQ(EllipticDesign::landen(0, kEps), Vector<double>{0.0});
    EXPECT_EQ(EllipticDesign::landen(1, kEps), Vector<double>{1.0});
    EXPECT_TRUE(EllipticDesign::landen(0.5, 1.0).IsEmpty());
    Vector<double> const v = EllipticDesign::landen(0.9, kEps);
    ASSERT_FALSE(v.IsEmpty());
    EXPECT_LE(v.Last(), kEps);

    double K = 0, Kp = 0;
    EllipticDesign::ellipk(K, Kp, 1.0, kEps);
    EXPECT_TRUE(std::isinf(K));
    EllipticDesign::ellipk(K, Kp, 0.0, kEps);
    EXPECT_TRUE(std::isinf(Kp));
    EXPECT_NEAR(K, std::numbers::pi / 2, 1e-15);
    // K(1/√2) = K'(1/√2) = Γ(1/4)² / (4√π).
    EllipticDesign::ellipk(K, Kp, std::sqrt(0.5), kEps);
    double const lemniscate = std::tgamma(0.25) * std::tgamma(0.25) / (4 * std::sqrt(std::numbers::pi));
    EXPECT_NEAR(K, lemniscate, 1e-14);
    EXPECT_NEAR(Kp, lemniscate, 1e-14);
    // The asymptotic forms near 0 and 1.
    EllipticDesign::ellipk(K, Kp, 1e-7, kEps);
    EXPECT_NEAR(Kp, std::log(4 / 1e-7), 1e-9);

    // sn and cd against their closed forms at k → 0 (sine and cosine) and at the quarter period.
    Vector<double> const u{0.0, 0.5, 1.0};
    Vector<double> const s = EllipticDesign::sne(u, 0.0, kEps);
    Vector<double> const c = EllipticDesign::cde(u, 0.7, kEps);
    EXPECT_NEAR(s[1], std::sin(std::numbers::pi / 4), 1e-15);
    EXPECT_NEAR(c[0], 1.0, 1e-15); // cd(0) = 1
    EXPECT_NEAR(c[2], 0.0, 1e-15); // cd(K) = 0
    // sn(K/2, k) = 1/√(1 + k′).
    double const k = 0.7;
    EXPECT_NEAR(EllipticDesign::sne(Vector<double>{0.5}, k, kEps)[0], 1 / std::sqrt(1 + std::sqrt(1 - k * k)), 1e-15);
    // acde inverts cde, also for complex arguments.
    Complex<double> const w = EllipticDesign::cde(Complex<double>(0.3, 0.2), k, kEps);
    Complex<double> const back = EllipticDesign::acde(w, k, kEps);
    EXPECT_NEAR(back.re, 0.3, 1e-13);
    EXPECT_NEAR(back.im, 0.2, 1e-13);
    Complex<double> const one = EllipticDesign::acde(Complex<double>(1, 0), k, kEps);
    EXPECT_NEAR(one.re, 0.0, 1e-7);
    EXPECT_NEAR(one.im, 0.0, 1e-7);

    // The degree equation: both forms agree where they meet.
    double const viaProduct = EllipticDesign::ellipdeg(3, 2e-6, kEps);
    double const viaNome = EllipticDesign::ellipdeg2(1.0 / 3, 2e-6, kEps);
    EXPECT_NEAR(viaProduct, viaNome, 1e-9);
}

} // namespace
} // namespace zsp
