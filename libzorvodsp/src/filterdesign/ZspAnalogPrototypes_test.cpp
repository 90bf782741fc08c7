/*
 * Checks the analog prototypes of the Butterworth, Chebyshev and Bessel families, and the exact
 * digital zeros used with all-pole prototypes. The tests call static design routines and compare
 * the resulting zeros, poles and gain with closed forms: positions in the s-plane, the response at
 * ω = 0 and ω = 1, or a polynomial whose roots the poles must be. Exact equality is demanded where
 * a value must hold to the bit, such as clamped arguments or a real middle pole, and a small
 * tolerance where rounding enters.
 */
#include "filterdesign/ZspFilterDesigner.h"

#include "common/ZspExceptions.h"
#include "filterdesign/ZspFilterTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zsp
{
namespace
{

using testing::cd;
using FilterType = DigitalFilterDesignBase::FilterType;

// For n = 3 the poles sit on the unit circle at 120°, 180° and 240°, upper half plane first. The
// middle real part must be exactly −1, while its imaginary part may keep a rounding residue.
TEST(AnalogPrototypes, ButterworthPolesRunOverTheLeftHalfCircle)
{
    ComplexArray<double> p;
    ButterworthDesign::GetPoles(p, 3);
    ASSERT_EQ(p.Size(), 3u);
    EXPECT_NEAR(p[0].re, -0.5, 1e-15);
    EXPECT_NEAR(p[0].im, std::sqrt(3.0) / 2, 1e-15);
    EXPECT_EQ(p[1].re, -1.0);
    EXPECT_NEAR(p[1].im, 0.0, 1e-15);
    EXPECT_NEAR(p[2].im, -std::sqrt(3.0) / 2, 1e-15);
}

TEST(AnalogPrototypes, ChebyshevIRippleAndGain)
{
    double gain = 0;
    ComplexArray<double> p;
    ComplexArray<double> clamped;
    double clampedGain = 0;
    // Ripple is limited to the range 0.01 to 30 dB, so 0 must behave like 0.01 and 45 like 30. A
    // true 0 dB would make ε zero, and the poles depend on 1/ε.
    Chebyshev1Design::GetPoles(gain, p, 4, 0.0);
    Chebyshev1Design::GetPoles(clampedGain, clamped, 4, 0.01);
    EXPECT_EQ(p, clamped);
    EXPECT_EQ(gain, clampedGain);
    Chebyshev1Design::GetPoles(gain, p, 4, 45.0);
    Chebyshev1Design::GetPoles(clampedGain, clamped, 4, 30.0);
    EXPECT_EQ(p, clamped);

    // Order 2, 1 dB: the gain is |p0|²/√(1 + ε²), and the response at ω = 1 is the ripple.
    Chebyshev1Design::GetPoles(gain, p, 2, 1.0);
    // ε² = 10^(dB/10) − 1, about 0.2589 for 1 dB. Dividing by √1.2589 puts the DC response of this
    // even order at about 0.891, the bottom of the ripple.
    double const eps2 = std::pow(10.0, 0.1) - 1.0;
    EXPECT_NEAR(gain, (p[0].re * p[0].re + p[0].im * p[0].im) / std::sqrt(1.0 + eps2), 1e-15);
    EXPECT_EQ(p[0].re, p[1].re);
    EXPECT_EQ(p[0].im, -p[1].im);
    std::vector<cd> const poles = testing::ToStdList(p);
    EXPECT_NEAR(std::abs(testing::ZpkResponse({}, poles, gain, cd(0, 1))), std::pow(10.0, -1.0 / 20), 1e-14);
    // Odd orders: the middle pole is exactly real and the DC gain is 1.
    Chebyshev1Design::GetPoles(gain, p, 5, 0.5);
    EXPECT_EQ(p[2].im, 0.0);
    EXPECT_NEAR(std::abs(testing::ZpkResponse({}, testing::ToStdList(p), gain, 0.0)), 1.0, 1e-14);
}

TEST(AnalogPrototypes, ChebyshevIIZerosPolesAndGain)
{
    double gain = 0;
    ComplexArray<double> z;
    ComplexArray<double> p;
    Chebyshev2Design::GetPolesAndZeros(gain, z, p, 3, 40.0);
    // For odd orders the middle zero lies at infinity, since cos(π/2) = 0, so order 3 stores two
    // zeros beside three poles.
    ASSERT_EQ(z.Size(), 2u);
    ASSERT_EQ(p.Size(), 3u);
    EXPECT_EQ(z[0].re, 0.0);
    EXPECT_EQ(z[1].re, 0.0);
    EXPECT_EQ(z[0].im, -z[1].im);
    EXPECT_NEAR(std::fabs(z[0].im), 2.0 / std::sqrt(3.0), 1e-14); // 1/cos(π/6)
    // DC gain 1; the stop-band edge ω = 1 is 40 dB down.
    EXPECT_NEAR(std::abs(testing::ZpkResponse(testing::ToStdList(z), testing::ToStdList(p), gain, 0.0)), 1.0, 1e-13);
    // 40 dB of attenuation is a magnitude of 10^(−40/20) = 0.01.
    EXPECT_NEAR(std::abs(testing::ZpkResponse(testing::ToStdList(z), testing::ToStdList(p), gain, cd(0, 1))), 0.01,
                1e-14);

    ComplexArray<double> z240;
    ComplexArray<double> p240;
    double g240 = 0;
    // Attenuation stops at 240 dB: a request for 300 must give identical zeros and poles. An even
    // order has no zero at infinity, hence four zeros for order 4.
    Chebyshev2Design::GetPolesAndZeros(gain, z, p, 4, 300.0);
    Chebyshev2Design::GetPolesAndZeros(g240, z240, p240, 4, 240.0);
    EXPECT_EQ(z, z240);
    EXPECT_EQ(p, p240);
    EXPECT_EQ(z.Size(), 4u);
    // Order 1: no zeros.
    Chebyshev2Design::GetPolesAndZeros(gain, z, p, 1, 20.0);
    EXPECT_TRUE(z.IsEmpty());
    EXPECT_EQ(p.Size(), 1u);
}

TEST(AnalogPrototypes, BesselTable)
{
    double gain = 0;
    // Filled beforehand so that the emptiness check proves the call clears old zeros.
    ComplexArray<double> z{Complex<double>(3, 4)};
    ComplexArray<double> p;
    BesselDesignHelper::GetPolesAndZeros(gain, z, p, 3);
    EXPECT_TRUE(z.IsEmpty());
    EXPECT_EQ(gain, 1.0);
    ComplexArray<double> const expected{Complex<double>(-0.9416000265332067, 0),
                                        Complex<double>(-0.7456403858480767, -0.7113666249728353),
                                        Complex<double>(-0.7456403858480767, 0.7113666249728353)};
    EXPECT_EQ(p, expected);
    // Order 0 is accepted and gives no poles, while 26 is past the end of the table and throws.
    BesselDesignHelper::GetPolesAndZeros(gain, z, p, 0);
    EXPECT_TRUE(p.IsEmpty());
    EXPECT_THROW(BesselDesignHelper::GetPolesAndZeros(gain, z, p, 26), Exception);

    // Every row: the product of the magnitudes is 1, and p·a0^(1/n) is a root of the reverse
    // Bessel polynomial θn (evaluated in long double by its own recurrence
    // θn = (2n − 1)·θn−1 + s²·θn−2).
    for (unsigned n = 1; n <= BesselDesignHelper::kMaxOrder; ++n)
    {
        BesselDesignHelper::GetPolesAndZeros(gain, z, p, n);
        ASSERT_EQ(p.Size(), n);
        long double logA0 = 0; // a0 = (2n)!/(2ⁿ n!)
        // The quotient of factorials reduces to the product of k/2 for k = n + 1 … 2n. For n = 3
        // that is 4·5·6/8 = 15.
        for (unsigned k = n + 1; k <= 2 * n; ++k)
            logA0 += std::log(static_cast<long double>(k) / 2);
        // The tabulated poles are normalised to a magnitude product of 1, so this factor brings
        // them back to the roots of θn; for n = 3 it is 15^(1/3) ≈ 2.466.
        long double const scale = std::exp(logA0 / n);
        long double logProduct = 0;
        for (Complex<double> const& v : p)
        {
            logProduct += std::log(std::hypot(static_cast<long double>(v.re), static_cast<long double>(v.im)));
            std::complex<long double> const s(v.re * scale, v.im * scale);
            // Starts from θ0 = 1 and θ1 = s + 1, so order 1 needs no pass through the loop. Two
            // passes give θ3 = s³ + 6s² + 15s + 15.
            std::complex<long double> previous = 1, current = s + 1.0L;
            for (unsigned k = 2; k <= n; ++k)
            {
                std::complex<long double> const next = static_cast<long double>(2 * k - 1) * current + s * s * previous;
                previous = current;
                current = next;
            }
            // Relative to the size of the terms: θn(|s|) bounds the sum of their magnitudes.
            long double prevA = 1, curA = std::abs(s) + 1.0L;
            for (unsigned k = 2; k <= n; ++k)
            {
                // std::norm is the squared magnitude, so this is the same recurrence at |s|. The
                // coefficients are positive, so nothing cancels and curA is a fair scale for the
                // residue.
                long double const next = static_cast<long double>(2 * k - 1) * curA + std::norm(s) * prevA;
                prevA = curA;
                curA = next;
            }
            EXPECT_LT(std::abs(current) / curA, 1e-13L) << "order " << n;
        }
        // A magnitude product of 1 shows up as a sum of logarithms of 0.
        EXPECT_NEAR(static_cast<double>(logProduct), 0.0, 1e-14) << "order " << n;
    }
}

TEST(AnalogPrototypes, ExactDigitalZeros)
{
    ComplexArray<double> z;
    // Band-stop doubles the order: two zeros at each end of the notch pair. The frequency 4 lands
    // on z = ±j under s = 4·(z − 1)/(z + 1), because (j − 1)/(j + 1) = j, and the signs must
    // alternate.
    ButterworthDesign::buttzeros(z, 2, 4.0, FilterType::BandStop);
    ASSERT_EQ(z.Size(), 4u);
    for (unsigned i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(z[i].re, 0.0, 1e-16);
        EXPECT_EQ(z[i].im, i % 2 == 0 ? 1.0 : -1.0);
    }
    ButterworthDesign::buttzeros(z, 3, 1.0, FilterType::LowPass);
    EXPECT_EQ(z, (ComplexArray<double>{Complex<double>(-1), Complex<double>(-1), Complex<double>(-1)}));
    // A value outside the enumeration falls back to the low-pass zeros, all at z = −1.
    ButterworthDesign::buttzeros(z, 2, 1.0, static_cast<FilterType>(9));
    EXPECT_EQ(z, (ComplexArray<double>{Complex<double>(-1), Complex<double>(-1)}));
    ButterworthDesign::buttzeros(z, 2, 1.0, FilterType::HighPass);
    EXPECT_EQ(z, (ComplexArray<double>{Complex<double>(1), Complex<double>(1)}));
    // Band-pass order 1 has one zero at DC, z = 1, and one at the Nyquist frequency, z = −1, in
    // that order.
    EXPECT_EQ(Chebyshev1Design::Cheb1zeros(1, 1.0, FilterType::BandPass),
              (ComplexArray<double>{Complex<double>(1), Complex<double>(-1)}));
}

} // namespace
} // namespace zsp
