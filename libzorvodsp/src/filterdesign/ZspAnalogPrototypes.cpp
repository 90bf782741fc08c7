// Analog low-pass prototypes with unit cut-off (Butterworth, Chebyshev I and II, Bessel) and the
// exact digital zeros of the all-pole families.
#include "common/ZspExceptions.h"
#include "filterdesign/ZspComplexStd.h"
#include "filterdesign/ZspFilterDesigner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zsp
{

using filterdesign::cdouble;
using filterdesign::FromStd;
using filterdesign::ToStd;
using FilterType = DigitalFilterDesignBase::FilterType;

// Spreads the poles over the left half of the unit circle, pi/n apart. The angles run from
// pi(n+1)/(2n) to pi(3n-1)/(2n), strictly between pi/2 and 3pi/2, so the real parts are negative.
// For n = 2 they are 3pi/4 and 5pi/4, which gives -0.707 ± 0.707i.
void ButterworthDesign::GetPoles(ComplexArray<double>& poles, unsigned n)
{
    poles.Resize(n);
    for (unsigned j = 0; j < n; ++j)
    {
        double const theta = std::numbers::pi * static_cast<double>(n + 2 * j + 1) / static_cast<double>(2 * n);
        poles[j] = Complex<double>(std::cos(theta), std::sin(theta));
    }
}

// An all-pole prototype has its zeros at infinity; this lists where they land in the z plane, 1
// being zero frequency and -1 half the sample rate. Band types double the order, so they get 2n
// zeros, the others n.
void ButterworthDesign::buttzeros(ComplexArray<double>& zeros, unsigned n, double Wo, FilterType const& type)
{
    zeros.Clear();
    auto repeat = [&](Complex<double> const& z) {
        for (unsigned i = 0; i < n; ++i)
            zeros.PushBack(z);
    };
    switch (type)
    {
    case FilterType::HighPass:
        repeat({1.0, 0.0});
        break;
    case FilterType::BandPass:
        repeat({1.0, 0.0});
        repeat({-1.0, 0.0});
        break;
    case FilterType::BandStop:
    {
        // Solves Wo = 4 tan(w/2), the bilinear transform at a sample rate of 2, for the digital
        // angle. Wo = 4 gives w = pi/2 and zeros at ±i.
        double const w = 2.0 * std::atan2(Wo, 4.0);
        for (unsigned i = 0; i < n; ++i)
        {
            zeros.PushBack({std::cos(w), std::sin(w)});
            zeros.PushBack({std::cos(w), -std::sin(w)});
        }
        break;
    }
    default:
        repeat({-1.0, 0.0});
        break;
    }
}

ComplexArray<double> Chebyshev1Design::Cheb1zeros(unsigned n, double Wo, FilterType const& type)
{
    ComplexArray<double> zeros;
    ButterworthDesign::buttzeros(zeros, n, Wo, type);
    return zeros;
}

void Chebyshev1Design::GetPoles(double& gain, ComplexArray<double>& poles, unsigned n, double Rp)
{
    // The lower bound keeps eps above 0, as 1 / eps is needed below.
    double const ripple = Rp < 0.01 ? 0.01 : std::min(Rp, 30.0);
    double const eps = std::sqrt(std::pow(10.0, ripple / 10.0) - 1.0);
    double const mu = std::asinh(1.0 / eps) / static_cast<double>(n);
    ComplexArray<double> q(n);
    for (unsigned m = 0; m < n; ++m)
    {
        double const phi = static_cast<double>(2 * m + 1) * std::numbers::pi / static_cast<double>(2 * n) +
                           std::numbers::pi / 2.0;
        q[m] = Complex<double>(std::cos(phi), std::sin(phi));
    }
    poles.Resize(n);
    cdouble product = 1.0;
    for (unsigned m = 0; m < n; ++m)
    {
        Complex<double> const& a = q[m];
        Complex<double> const& b = q[n - 1 - m];
        // q[m] and q[n - 1 - m] are conjugates up to rounding, and averaging makes the resulting
        // pairs exact. With odd n the middle pole meets itself and its imaginary part becomes
        // exactly 0.
        poles[m] = Complex<double>(std::sinh(mu) * (a.re + b.re) / 2.0, std::cosh(mu) * (a.im - b.im) / 2.0);
        product *= -ToStd(poles[m]);
    }
    gain = product.real();
    // With even n the response at zero frequency lies at the bottom of the ripple, so the gain is
    // lowered to keep the peaks at 1. A ripple of 3 dB gives eps of about 0.998 and a divisor of
    // about 1.413.
    if (n % 2 == 0)
        gain /= std::sqrt(1.0 + eps * eps);
}

void Chebyshev2Design::GetPolesAndZeros(double& gain, ComplexArray<double>& zeros, ComplexArray<double>& poles,
                                        unsigned n, double Rs)
{
    double const attenuation = Rs < 0.01 ? 0.01 : std::min(Rs, 240.0);
    double const eps = std::sqrt(std::pow(10.0, attenuation / 10.0) - 1.0);
    double const mu = std::asinh(eps) / static_cast<double>(n);

    Vector<double> seeds;
    auto seed = [&](unsigned k) {
        seeds.PushBack(std::cos(static_cast<double>(k) * std::numbers::pi / static_cast<double>(2 * n)));
    };
    // Uses the odd k below 2n except k = n, whose cosine is 0: that zero lies at infinity and 1 /
    // seed would have no finite value. n = 4 takes 1, 3, 5, 7; n = 3 takes 1 and 5, so odd orders
    // have n - 1 zeros.
    if (n % 2 == 0)
        for (unsigned k = 1; k <= 2 * n - 1; k += 2)
            seed(k);
    else
    {
        for (unsigned k = 1; k + 2 <= n; k += 2)
            seed(k);
        for (unsigned k = n + 2; k <= 2 * n - 1; k += 2)
            seed(k);
    }
    unsigned long const c = seeds.Size();
    for (unsigned long i = 0; i < c / 2; ++i)
        seeds[i] = (seeds[i] - seeds[c - 1 - i]) / 2.0;
    ComplexArray<double> unpaired(c);
    for (unsigned long i = 0; i < c; ++i)
        unpaired[i] = Complex<double>(0.0, 1.0 / seeds[i]);
    zeros.Resize(c);
    // The seeds fall from positive to negative, so the entries at j and c - 1 - j have opposite
    // signs. Interleaving sets each such pair side by side: four entries come out in the order 0,
    // 3, 1, 2.
    for (unsigned long j = 0; j < c / 2; ++j)
    {
        zeros[2 * j] = unpaired[j];
        zeros[2 * j + 1] = unpaired[c - 1 - j];
    }

    Vector<double> re(n);
    Vector<double> im(n);
    for (unsigned w = 0; w < n; ++w)
    {
        double const phi = static_cast<double>(2 * w + 1) * std::numbers::pi / static_cast<double>(2 * n) +
                           std::numbers::pi / 2.0;
        re[w] = std::cos(phi);
        im[w] = std::sin(phi);
    }
    for (unsigned k = 0; k < n / 2; ++k)
    {
        re[k] = (re[k] + re[n - 1 - k]) / 2.0;
        im[k] = (im[k] - im[n - 1 - k]) / 2.0;
    }
    poles.Resize(n);
    cdouble poleProduct = 1.0;
    for (unsigned w = 0; w < n; ++w)
    {
        cdouble const p = 1.0 / cdouble(std::sinh(mu) * re[w], std::cosh(mu) * im[w]);
        poles[w] = FromStd(p);
        poleProduct *= -p;
    }
    cdouble zeroProduct = 1.0;
    for (Complex<double> const& z : zeros)
        zeroProduct *= -ToStd(z);
    // Makes the response at zero frequency 1. For n = 1 there are no zeros and zeroProduct stays
    // 1.
    gain = (poleProduct / zeroProduct).real();
}

void BesselDesignHelper::GetPolesAndZeros(double& gain, ComplexArray<double>& zeros, ComplexArray<double>& poles,
                                          unsigned n)
{
    // Tested before any output is changed and before the table is indexed.
    if (n > kMaxOrder)
        throw Exception("Bessel filter order above 25", ZSP_HERE);
    zeros.Clear();
    gain = 1.0;
    poles.Resize(n);
    // The table packs the orders one after another, order n taking n entries, so 1 + 2 + ... + (n
    // - 1) entries come before it: order 4 starts at index 6.
    Complex<double> const* row = poleTable + n * (n - 1) / 2;
    for (unsigned i = 0; i < n; ++i)
        poles[i] = row[i];
}

} // namespace zsp
