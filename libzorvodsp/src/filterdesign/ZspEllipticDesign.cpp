/*
 * Computes the poles, zeros and gain of an analog elliptic low-pass from its order, pass-band
 * ripple and stop-band attenuation. Control runs from GetPolesAndZeros to ellipap2, which turns
 * the two decibel figures into the modulus k1, has ellipdeg solve for k, and reads the zeros and
 * poles off cde, acde and sne. Those functions and ellipk rest on landen, whose shrinking moduli
 * reduce elliptic functions to sines and cosines. No state is kept between calls.
 */
#include "filterdesign/ZspEllipticDesign.h"

#include "common/ZspExceptions.h"
#include "filterdesign/ZspComplexConjugatePairs.h"
#include "filterdesign/ZspComplexStd.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace zsp
{

using filterdesign::cdouble;
using filterdesign::FromStd;
using filterdesign::ToStd;

namespace
{

constexpr double kEps = 2.220446049250313e-16;

// The descending Landen recursion applied backwards: from sin or cos of u·π/2 to sn or cd.
cdouble AscendLanden(cdouble w, Vector<double> const& v)
{
    // Runs from the smallest modulus, the last entry, back to v[0], since each step raises the
    // function by one modulus. The unsigned counter ends at 0 and indexes m - 1, so an empty v
    // returns w unchanged.
    for (unsigned long m = v.Size(); m >= 1; --m)
        w = (1.0 + v[m - 1]) * w / (1.0 + v[m - 1] * w * w);
    return w;
}

} // namespace

Vector<double> EllipticDesign::landen(double k, double tol)
{
    Vector<double> v;
    // 1 is a fixed point of the step below, as 1 / (1 + 0) squared is 1 again, so without this
    // exit the loop would never end.
    if (k == 0.0 || k == 1.0)
    {
        v.PushBack(k);
        return v;
    }
    // Each pass gives (k / (1 + k′))², close to k²/4 once k is small, so few are needed: 0.9
    // yields about 0.393, 0.042, 4.4e-4, 4.8e-8. The last value appended is at or below tol; a
    // nonzero k already there yields an empty sequence.
    if (tol < 1.0)
        while (tol < k)
        {
            k = k / (1.0 + std::sqrt(1.0 - k * k));
            k *= k;
            v.PushBack(k);
        }
    return v;
}

void EllipticDesign::ellipk(double& K, double& Kprime, double k, double tol)
{
    double const kmin = 1e-6;
    double const kmax = std::sqrt(0.999999999999);
    auto product = [tol](double modulus) {
        double result = std::numbers::pi / 2.0;
        for (double v : landen(modulus, tol))
            result *= 1.0 + v;
        return result;
    };
    if (k == 1.0)
        K = std::numeric_limits<double>::infinity();
    else if (k > kmax)
    {
        double const kp = std::sqrt(1.0 - k * k);
        double const L = -std::log(kp / 4.0);
        K = L + (L - 1.0) * kp * kp / 4.0;
    }
    else
        K = product(k);

    if (k == 0.0)
        Kprime = std::numeric_limits<double>::infinity();
    else if (k < kmin)
    {
        // For small k the complementary modulus loses k: at 1e-9, 1 - k * k rounds to 1, landen
        // returns {1} and the product would be π, while this expansion gives about 22.1.
        double const L = -std::log(k / 4.0);
        Kprime = L + (L - 1.0) * k * k / 4.0;
    }
    else
        Kprime = product(std::sqrt(1.0 - k * k));
}

Vector<double> EllipticDesign::sne(Vector<double> const& u, double k, double tol)
{
    Vector<double> const v = landen(k, tol);
    Vector<double> w(u.Size());
    for (unsigned long i = 0; i < u.Size(); ++i)
        w[i] = AscendLanden(std::sin(u[i] * std::numbers::pi / 2.0), v).real();
    return w;
}

Vector<double> EllipticDesign::cde(Vector<double> const& u, double k, double tol)
{
    Vector<double> const v = landen(k, tol);
    Vector<double> w(u.Size());
    for (unsigned long i = 0; i < u.Size(); ++i)
        w[i] = AscendLanden(std::cos(u[i] * std::numbers::pi / 2.0), v).real();
    return w;
}

Complex<double> EllipticDesign::sne(Complex<double> const& u, double k, double tol)
{
    return FromStd(AscendLanden(std::sin(ToStd(u) * (std::numbers::pi / 2.0)), landen(k, tol)));
}

Complex<double> EllipticDesign::cde(Complex<double> const& u, double k, double tol)
{
    return FromStd(AscendLanden(std::cos(ToStd(u) * (std::numbers::pi / 2.0)), landen(k, tol)));
}

Complex<double> EllipticDesign::acde(Complex<double> const& wIn, double k, double tol)
{
    Vector<double> const v = landen(k, tol);
    cdouble w = ToStd(wIn);
    // Undoes AscendLanden, from the largest modulus down. Each pass needs the modulus that
    // precedes v[m - 1], which is k itself on the first pass.
    for (unsigned long m = 1; m <= v.Size(); ++m)
    {
        double const kprev = m == 1 ? k : v[m - 2];
        w = 2.0 * w / ((1.0 + v[m - 1]) * (1.0 + std::sqrt(1.0 - kprev * kprev * w * w)));
    }
    // For w = iy, acos(w) is π/2 - i·asinh(y), so the last branch yields a real part of exactly 1.
    // In ellipap2, 1 - acde(i/ep) then has no real part left and v0 comes out real.
    cdouble u;
    if (w == cdouble(1.0, 0.0))
        u = 0.0;
    else if (w.real() != 0.0)
        u = (2.0 / std::numbers::pi) * std::acos(w);
    else
        u = cdouble(1.0, -(2.0 / std::numbers::pi) * std::asinh(w.imag()));
    double K = 0.0;
    double Kprime = 0.0;
    ellipk(K, Kprime, k, tol);
    double const R = Kprime / K;
    // In units of K, cd has the periods 4 and 2i·K′/K, so the real part is brought within ±2 and
    // the imaginary part within ±R.
    return Complex<double>(srem(u.real(), 4.0), srem(u.imag(), 2.0 * R));
}

double EllipticDesign::srem(double x, double y)
{
    if (y == 0.0)
        return std::numeric_limits<double>::quiet_NaN();
    double r = 0.0;
    if (x != y)
        r = x - std::trunc(x / y) * y;
    // For positive y, r has the sign of x and lies inside ±y; this folds the outer halves inwards.
    // With y = 4, 3 becomes -1 and -3 becomes 1, while a tie such as 2 stays.
    if (std::fabs(r) > y / 2.0)
        return r - (r > 0.0 ? 1.0 : (r < 0.0 ? -1.0 : 0.0)) * y;
    return r;
}

double EllipticDesign::ellipdeg(unsigned N, double k1, double tol)
{
    unsigned const L = N / 2;
    // The product form would lose a tiny k1 in 1 - k1 * k1, so the nome series takes over.
    if (k1 < 1e-6)
        return ellipdeg2(1.0 / static_cast<double>(N), k1, tol);
    double const k1p = std::sqrt(1.0 - k1 * k1);
    Vector<double> u(L);
    // N = 5 gives 0.2 and 0.6. For odd N the next point would be 1, where sn is 1, so leaving it
    // out does not change the product.
    for (unsigned i = 1; i <= L; ++i)
        u[i - 1] = static_cast<double>(2 * i - 1) / static_cast<double>(N);
    Vector<double> const s = sne(u, k1p, kEps);
    double product = 1.0;
    for (double value : s)
        product *= value;
    double const kp = std::pow(k1p, static_cast<double>(N)) * std::pow(product, 4.0);
    return std::sqrt(1.0 - kp * kp);
}

double EllipticDesign::ellipdeg2(double n, double k1, double tol)
{
    double K = 0.0;
    double Kprime = 0.0;
    ellipk(K, Kprime, k1, tol);
    double const q = std::exp(-std::numbers::pi * Kprime / K);
    double const q1 = std::pow(q, n);
    double num = 1.0;
    double den = 1.0;
    for (int m = 1; m <= 7; ++m)
    {
        num += std::pow(q1, m * (m + 1));
        den += 2.0 * std::pow(q1, m * m);
    }
    double const ratio = num / den;
    return 4.0 * std::sqrt(q1) * ratio * ratio;
}

void EllipticDesign::ellipap2(double& H0, ComplexArray<double>& zeros, ComplexArray<double>& poles, unsigned N,
                              double Rp, double Rs)
{
    if (!(Rp > 0.0) || !std::isfinite(Rp))
        throw Exception("invalid pass-band ripple", ZSP_HERE);
    double const ep = std::sqrt(std::pow(10.0, Rp / 10.0) - 1.0);
    double const es = std::sqrt(std::pow(10.0, Rs / 10.0) - 1.0);
    double const k1 = ep / es;
    double const k = ellipdeg(N, k1, kEps);
    // k moves towards 1 as N grows or Rs nears Rp, and can round to it, as for N = 25, Rp = 3, Rs
    // = 4. Both refusals come before the arrays are cleared, so the caller's contents survive
    // them.
    if (k >= 1.0)
        throw Exception("FilterOrderTooLarge", SourceLineInfo("ZspEllipticDesign", 494));

    unsigned const L = N / 2;
    unsigned const r = N % 2;
    Vector<double> u(L);
    for (unsigned i = 1; i <= L; ++i)
        u[i - 1] = static_cast<double>(2 * i - 1) / static_cast<double>(N);
    Vector<double> const zeta = cde(u, k, kEps);

    cdouble const i1(0.0, 1.0);
    // 1 - acde(w) inverts sn, because sn(u) equals cd(1 - u) in units of K.
    cdouble const v0 = -i1 * (1.0 - ToStd(acde(FromStd(i1 / ep), k1, kEps))) / static_cast<double>(N);

    ComplexArray<double> z(2 * L);
    ComplexArray<double> p(2 * L);
    for (unsigned i = 0; i < L; ++i)
    {
        cdouble const zero = i1 / (k * zeta[i]);
        cdouble const pole = i1 * ToStd(cde(FromStd(u[i] - i1 * v0), k, kEps));
        z[i] = FromStd(zero);
        z[L + i] = FromStd(std::conj(zero));
        p[i] = FromStd(pole);
        p[L + i] = FromStd(std::conj(pole));
    }
    zeros.Clear();
    poles.Clear();
    ComplexConjugatePairs<double>::SortInto(zeros, z, 2.220446049250313e-14);
    ComplexConjugatePairs<double>::SortInto(poles, p, 2.220446049250313e-14);
    // The unpaired pole of an odd order is real, so it bypasses the conjugate pairing and follows
    // the pairs. For N = 1, L is 0 and this is the only pole.
    if (r == 1)
        poles.PushBack(FromStd(i1 * ToStd(sne(FromStd(i1 * v0), k, kEps))));
    H0 = std::pow(std::pow(10.0, -Rp / 20.0), static_cast<double>(1 - r));
}

void EllipticDesign::GetPolesAndZeros(double& gain, ComplexArray<double>& zeros, ComplexArray<double>& poles,
                                      unsigned N, double Rp, double Rs)
{
    double H0 = 1.0;
    ellipap2(H0, zeros, poles, N, Rp, Rs);
    cdouble poleProduct = 1.0;
    for (Complex<double> const& p : poles)
        poleProduct *= ToStd(p);
    cdouble zeroProduct = 1.0;
    for (Complex<double> const& z : zeros)
        zeroProduct *= ToStd(z);
    gain = std::abs(H0 * poleProduct / zeroProduct);
}

} // namespace zsp
