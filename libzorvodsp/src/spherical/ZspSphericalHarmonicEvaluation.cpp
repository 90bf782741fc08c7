/*
 * Turns fully normalised associated Legendre values into real and complex spherical harmonics, and
 * scales them between normalisations. Everything is computed in N3D first and then multiplied by a
 * factor from conversionFactor, which has direct rules for some pairs and chains the others
 * through them. The one-value forms evaluate a single Legendre value. The set forms fill a work
 * vector with the Legendre values of every degree and order, then apply the trigonometric terms.
 * The 2-D set form walks the sectoral values as a running product and reads its factors from
 * tables built at load.
 */
#include "spherical/ZspSphericalHarmonicEvaluation.h"

#include "math/ZspFactorial.h"
#include "spherical/ZspLegendre.h"
#include "spherical/ZspSphericalHarmonicsTables.h"

#include <array>
#include <cmath>

namespace zsp
{

namespace
{
using Norm = SphericalHarmonic::Norm;
using Legendre = AssociatedLegendreFunctions;

// The remainder of an odd negative m is −1, not 1, so the test is against 0 and negative degrees
// get the right sign.
template <typename T>
T signOfPower(int m) // (−1)^m
{
    return (m % 2) == 0 ? T(1) : T(-1);
}

unsigned int absolute(int m)
{
    return static_cast<unsigned int>(m < 0 ? -m : m);
}

// Orders before n fill n² elements and degree −n comes first within the order: (2, −1) is at 4 + 2
// − 1 = 5. Needs |m| ≤ n.
unsigned long acnIndex(int n, int m)
{
    return static_cast<unsigned long>(n * n + n + m);
}

// Order and degree of element i of a 2-D set: (0, 0), (1, −1), (1, 1), (2, −2), (2, 2), ...
void degreeOf2DElement(unsigned long i, unsigned int& n, int& m)
{
    // Elements 3 and 4 both give n = 2; the odd one is the negative degree. Element 0 gives n = 0,
    // where the sign makes no difference.
    n = static_cast<unsigned int>((i + 1) / 2);
    m = (i % 2) == 1 ? -static_cast<int>(n) : static_cast<int>(n);
}

bool isNormalization(Norm norm)
{
    return static_cast<std::int32_t>(norm) >= 0 && static_cast<std::int32_t>(norm) <= 6;
}

// Past the table tgamma takes over, and it becomes infinite once k! exceeds the range of double (k
// > 170). Callers must check the result.
double factorial(unsigned int k)
{
    return k <= FactorialTables::kFactorialMaxArgument ? FactorialTables::FactorialTable[k]
                                                       : std::tgamma(static_cast<double>(k) + 1.0);
}

// sqrt(2^(2n − 1) (n!)² / (2n)!): the ratio of the SN3D and SN2D sectoral harmonics.
template <typename T>
T sn3dToSn2dSectoral(unsigned int n)
{
    double const fn = factorial(n);
    // For n = 2 this is 8 · 4 / 24 = 4/3, whose root is 1.1547. From n = 86 on (2n)! is infinite,
    // and the numerator, multiplied out first, overflows too; the quotient is then NaN rather than
    // 0, which the isfinite test catches.
    double const ratio = std::ldexp(1.0, static_cast<int>(2 * n) - 1) * fn * fn / factorial(2 * n);
    if (std::isfinite(ratio))
        return static_cast<T>(std::sqrt(ratio));
    // Orders whose factorials overflow: the same ratio as ½ Π 2k / (2k − 1), which grows only
    // like sqrt(n).
    double product = 0.5;
    // For n = 2: ½ · 2/1 · 4/3 = 4/3, the same as the factorial form.
    for (unsigned int k = 1; k <= n; ++k)
        product *= (2.0 * k) / (2.0 * k - 1.0);
    return static_cast<T>(std::sqrt(product));
}

// For rules whose forward factor is never 0 where they are reached; safeInverse serves those that
// can be 0.
template <typename T>
T inverse(T factor)
{
    return T(1) / factor;
}

// A factor of 0 marks a component that one side does not define, so the way back is 0 as well
// instead of infinity.
template <typename T>
T safeInverse(T factor)
{
    return factor == T(0) ? T(0) : T(1) / factor;
}

template <typename T>
T conversionFactor(unsigned int n, int m, Norm from, Norm to)
{
    // Comes before the order limit and the sectoral tests, so equal normalisations give 1 even for
    // FuMa at order 20 or SN2D at (2, 1).
    if (from == to)
        return T(1);
    // Keeps the chained rules below from recursing forever on a value outside the enumeration.
    if (!isNormalization(from) || !isNormalization(to))
        return T(0);
    // Also guards the table read below. Pairs that reach MaxN by way of FuMa inherit the 0 through
    // the product.
    if ((from == Norm::FuMa || to == Norm::FuMa) && n > SphericalHarmonicTables::kN3dToFuMaMaxOrder)
        return T(0);

    unsigned int const a = absolute(m);
    // Each rule below calls f only for pairs that have a rule of their own, so the recursion ends.
    // A changed rule must not lead back to its own pair.
    auto const f = [n, m](Norm x, Norm y) { return conversionFactor<T>(n, m, x, y); };
    auto const is = [from, to](Norm x, Norm y) { return from == x && to == y; };

    // The table is triangular, by order and |m|: (3, 2) is at 3 · 4 / 2 + 2 = 8. Both signs of m
    // share an entry.
    if (is(Norm::N3D, Norm::FuMa))
        return static_cast<T>(SphericalHarmonicTables::n3dToFuMa[n * (n + 1) / 2 + a]);
    if (is(Norm::FuMa, Norm::N3D))
        return inverse(f(Norm::N3D, Norm::FuMa));
    // The constants are 4π and 8π. The sign alternates with the degree, so m = ±1 gives −1/√(8π).
    if (is(Norm::N3D, Norm::Unnormalized))
        return m == 0 ? T(1) / std::sqrt(T(12.566370614359172))
                      : signOfPower<T>(m) / std::sqrt(T(25.132741228718345));
    if (is(Norm::Unnormalized, Norm::N3D))
        return inverse(f(Norm::N3D, Norm::Unnormalized));
    if (is(Norm::N3D, Norm::SN3D))
        return T(1) / static_cast<T>(Legendre::sqrt2n1(n));
    if (is(Norm::SN3D, Norm::N3D))
        return inverse(f(Norm::N3D, Norm::SN3D));
    // Only |m| = n survives. Order 0 is set to 1 because the general expression would give √½
    // there.
    if (is(Norm::SN3D, Norm::SN2D))
        return n == 0 ? T(1) : (a != n ? T(0) : sn3dToSn2dSectoral<T>(n));
    if (is(Norm::SN2D, Norm::SN3D))
        return safeInverse(f(Norm::SN3D, Norm::SN2D));
    if (is(Norm::SN2D, Norm::N2D))
        return a != n ? T(0) : (n == 0 ? T(1) : std::sqrt(T(2)));
    if (is(Norm::N2D, Norm::SN2D))
        return safeInverse(f(Norm::SN2D, Norm::N2D));
    // A direct rule both ways, independent of the FuMa table, so it also holds above that table's
    // last order.
    if (is(Norm::SN2D, Norm::MaxN) || is(Norm::MaxN, Norm::SN2D))
        return a == n ? T(1) : T(0);
    if (is(Norm::N2D, Norm::MaxN))
        return f(Norm::N2D, Norm::SN2D) * f(Norm::SN2D, Norm::MaxN);
    if (is(Norm::MaxN, Norm::N2D))
        return f(Norm::MaxN, Norm::SN2D) * f(Norm::SN2D, Norm::N2D);
    if (is(Norm::N3D, Norm::SN2D))
        return f(Norm::N3D, Norm::SN3D) * f(Norm::SN3D, Norm::SN2D);
    // The forward factor is 0 for |m| ≠ n, hence safeInverse; the same goes for the other ways
    // back from SN2D and N2D.
    if (is(Norm::SN2D, Norm::N3D))
        return safeInverse(f(Norm::N3D, Norm::SN2D));
    if (is(Norm::N3D, Norm::N2D))
        return f(Norm::N3D, Norm::SN3D) * f(Norm::SN3D, Norm::SN2D) * f(Norm::SN2D, Norm::N2D);
    if (is(Norm::N2D, Norm::N3D))
        return safeInverse(f(Norm::N3D, Norm::N2D));
    if (is(Norm::SN3D, Norm::N2D))
        return f(Norm::SN3D, Norm::SN2D) * f(Norm::SN2D, Norm::N2D);
    if (is(Norm::N2D, Norm::SN3D))
        return safeInverse(f(Norm::SN3D, Norm::N2D));
    // The two differ only at order 0, where FuMa stores 1/√2 and MaxN peaks at 1.
    if (is(Norm::FuMa, Norm::MaxN))
        return n == 0 ? std::sqrt(T(2)) : T(1);
    if (is(Norm::MaxN, Norm::FuMa))
        return safeInverse(f(Norm::FuMa, Norm::MaxN));
    if (is(Norm::N3D, Norm::MaxN))
        return f(Norm::N3D, Norm::FuMa) * f(Norm::FuMa, Norm::MaxN);
    if (is(Norm::MaxN, Norm::N3D))
        return safeInverse(f(Norm::N3D, Norm::MaxN));
    // What is left, such as SN3D to FuMa or any pair of Unnormalized without N3D, goes through
    // N3D. This ends because N3D has a rule to and from each of the others.
    return f(from, Norm::N3D) * f(Norm::N3D, to);
}

template <typename T>
T fromN3D(unsigned int n, int m, Norm const& norm)
{
    return SphericalHarmonicsNormalizationConversion<T>::GetConversionFactor(n, m, Norm::N3D, norm);
}

// The factors of the circular harmonics (degree n, m = ±n) of one normalisation, computed once
// by fromN3D (the same values) when first asked for: slot 2n for m = n, 2n + 1 for m = −n.
constexpr unsigned int kCircularCachedOrders = 64;

template <typename T, Norm N>
T const* circularFactorsFromN3D()
{
    // One table per type and normalisation, built on the first call and kept for the life of the
    // program, so the returned pointer stays valid.
    static std::array<T, 2 * (kCircularCachedOrders + 1)> const table = [] {
        std::array<T, 2 * (kCircularCachedOrders + 1)> t{};
        for (unsigned int n = 0; n <= kCircularCachedOrders; ++n)
        {
            // At n = 0 both slots receive the factor of (0, 0).
            t[2 * n] = fromN3D<T>(n, static_cast<int>(n), N);
            t[2 * n + 1] = fromN3D<T>(n, -static_cast<int>(n), N);
        }
        return t;
    }();
    return table.data();
}

template <typename T>
T const* circularFactorsFromN3D(Norm const& norm)
{
    switch (norm)
    {
    case Norm::Unnormalized:
        return circularFactorsFromN3D<T, Norm::Unnormalized>();
    case Norm::SN3D:
        return circularFactorsFromN3D<T, Norm::SN3D>();
    case Norm::SN2D:
        return circularFactorsFromN3D<T, Norm::SN2D>();
    case Norm::N2D:
        return circularFactorsFromN3D<T, Norm::N2D>();
    case Norm::FuMa:
        return circularFactorsFromN3D<T, Norm::FuMa>();
    case Norm::MaxN:
        return circularFactorsFromN3D<T, Norm::MaxN>();
    // N3D needs no factors and a value outside the enumeration has none; the caller must test for
    // null before indexing.
    default:
        return nullptr;
    }
}

// The tables are made when the library loads, so that the first move evaluated on an audio
// thread neither builds them nor meets their initialisation guard (their inputs are constant
// tables, ready before any dynamic initialisation).
[[maybe_unused]] bool const circularFactorsMadeAtLoad = [] {
    // N3D is left out because it has no table. A normalisation added to the switch above belongs
    // here too, or its table would be built on first use.
    for (Norm const norm : {Norm::Unnormalized, Norm::SN3D, Norm::SN2D, Norm::N2D, Norm::FuMa, Norm::MaxN})
        circularFactorsFromN3D<double>(norm);
    return true;
}();
} // namespace

template <typename T>
T SphericalHarmonicsNormalizationConversion<T>::GetConversionFactor(unsigned int n, int m, Norm const& from,
                                                                     Norm const& to)
{
    return conversionFactor<T>(n, m, from, to);
}

template <typename T>
T RealSphericalHarmonic<T>::Evaluate(unsigned int n, int m, T theta, T phi, Norm const& norm)
{
    if (absolute(m) > n)
        return T(0);
    T const p = Legendre::evaluateFullyNormalized<T>(n, m, std::cos(theta));
    T const md = static_cast<T>(m);
    // For m < 0 the Legendre value carries (−1)^m and the sine is odd, so (−1)^(m + 1) cancels
    // both: m = −1 gives (+1)(−P)(−sin φ) = P sin φ, and m = −2 gives (−1)(P)(−sin 2φ) = P sin 2φ.
    T const value = m >= 0 ? p * std::cos(md * phi) : signOfPower<T>(m + 1) * p * std::sin(md * phi);
    if (norm == Norm::N3D)
        return value;
    return value * fromN3D<T>(n, m, norm);
}

template <typename T>
void RealSphericalHarmonic<T>::Evaluate(Vector<T>& out, unsigned int order, T theta, T phi, Norm const& norm,
                                        unsigned int dimension, Vector<T>& work)
{
    out.Resize(SphericalHarmonic::OrderToNumberOfComponents(order, dimension));
    if (dimension == 2)
    {
        // The circular harmonics have degree |m|: their sectoral Legendre values are the running
        // product the single evaluation (Evaluate of one harmonic) forms for each m, taken at each
        // step here; then the same expressions, so the same values, in one pass.
        T const x = std::cos(theta);
        // Taken from x rather than from theta, so that it is never negative and matches the single
        // evaluation to the bit.
        T const s = std::sin(std::acos(x));
        T const p0 = Legendre::evaluateFullyNormalized<T>(0, 0, x);
        // The value for degree 1, where the loop uses it unchanged; the steps start at degree 2.
        T pmm = static_cast<T>(Legendre::Sqrt2n1Table[1]) * s;
        T const* const factors = order <= kCircularCachedOrders ? circularFactorsFromN3D<T>(norm) : nullptr;
        for (unsigned long i = 0; i < out.Size(); ++i)
        {
            unsigned int n;
            int m;
            degreeOf2DElement(i, n, m);
            // Relies on (n, −n) coming just before (n, n): element 3 advances pmm to degree 2 and
            // element 4 reuses it. A step on both would count the degree twice.
            if (n >= 2 && m < 0) // the first harmonic of degree n: the step to it
                pmm *= s * static_cast<T>(Legendre::sqrt2n1over2n(n));
            T const sectoral = n == 0 ? p0 : pmm;
            T const md = static_cast<T>(m);
            // Restores the (−1)^m that the Legendre function gives negative degrees, so the sign
            // rule in the next statement is that of the one-value form.
            T const p = m < 0 ? signOfPower<T>(m) * sectoral : sectoral;
            T const value = m >= 0 ? p * std::cos(md * phi) : signOfPower<T>(m + 1) * p * std::sin(md * phi);
            if (norm == Norm::N3D)
                out[i] = value;
            else
                out[i] = value * (factors != nullptr ? factors[2 * n + (m < 0 ? 1 : 0)] : fromN3D<T>(n, m, norm));
        }
        return;
    }
    if (dimension != 3)
        return;

    Legendre::evaluateFullyNormalized<T>(work, order, std::cos(theta));
    int const last = static_cast<int>(order);
    // cos(m φ) for m ≥ 0 and sin(m φ) for m < 0, each computed once for every degree (the same
    // expressions as one by one: the same values).
    constexpr int kCachedOrders = 64;
    // Offset by kCachedOrders so that m from −64 to 64 maps to 0 to 128. Only the entries up to
    // ±last are set, and only those are read.
    T trig[2 * kCachedOrders + 1];
    bool const cached = last <= kCachedOrders;
    if (cached)
        for (int m = -last; m <= last; ++m)
        {
            T const md = static_cast<T>(m);
            trig[m + kCachedOrders] = m >= 0 ? std::cos(md * phi) : std::sin(md * phi);
        }
    auto const cosOrSin = [&](int m) {
        T const md = static_cast<T>(m);
        return cached ? trig[m + kCachedOrders] : (m >= 0 ? std::cos(md * phi) : std::sin(md * phi));
    };
    if (norm == Norm::FuMa || norm == Norm::MaxN)
    {
        // The real parts of the complex harmonics: the N3D values scaled harmonic by harmonic.
        for (int n = 0; n <= last; ++n)
        {
            for (int m = -n; m <= n; ++m)
            {
                T const w = work[acnIndex(n, m)];
                T const f = fromN3D<T>(static_cast<unsigned int>(n), m, norm);
                out[acnIndex(n, m)] =
                    m >= 0 ? (w * cosOrSin(m)) * f : signOfPower<T>(m + 1) * ((w * cosOrSin(m)) * f);
            }
        }
        return;
    }

    // Here the factors go into work itself, which therefore no longer holds N3D values afterwards.
    if (norm != Norm::N3D)
    {
        for (int n = 0; n <= last; ++n)
        {
            auto const un = static_cast<unsigned int>(n);
            // SN3D scales a degree by one factor, signed as (−1)^m for m < 0: ±(1 / x) is the
            // quotient ±1 / x, so the factor is computed once per degree, to the same bits.
            T const sn3d = norm == Norm::SN3D ? Legendre::getConversionFactor<T>(un, 0, norm) : T(0);
            for (int a = 0; a <= n; ++a)
            {
                // Only degrees a ≥ 0 are read; the entry of −a is replaced by the value of a times
                // the factor for −a. At a = 0 both writes hit the same element, so p is read first
                // and the second write repeats the first.
                T const p = work[acnIndex(n, a)];
                T const positive = p * (norm == Norm::SN3D ? sn3d : Legendre::getConversionFactor<T>(un, a, norm));
                T const negative = p * (norm == Norm::SN3D ? signOfPower<T>(a) * sn3d
                                                           : Legendre::getConversionFactor<T>(un, -a, norm));
                work[acnIndex(n, a)] = positive;
                work[acnIndex(n, -a)] = negative;
            }
        }
    }
    for (int n = 0; n <= last; ++n)
    {
        for (int m = -n; m <= n; ++m)
        {
            T const w = work[acnIndex(n, m)];
            out[acnIndex(n, m)] = m >= 0 ? cosOrSin(m) * w : cosOrSin(m) * signOfPower<T>(m + 1) * w;
        }
    }
}

template <typename T>
void RealSphericalHarmonic<T>::Evaluate(Vector<T>& out, ComplexArray<T>& complexOut, unsigned int order, T theta,
                                        T phi, Norm const& norm, unsigned int dimension)
{
    unsigned int const count = SphericalHarmonic::OrderToNumberOfComponents(order, dimension);
    out.Resize(count);
    complexOut.Resize(count);
    if (dimension == 2)
    {
        // Goes through the one-value forms, so each pair equals them exactly.
        for (unsigned long i = 0; i < count; ++i)
        {
            unsigned int n;
            int m;
            degreeOf2DElement(i, n, m);
            out[i] = Evaluate(n, m, theta, phi, norm);
            complexOut[i] = ComplexSphericalHarmonic<T>::Evaluate(n, m, theta, phi, norm);
        }
        return;
    }
    if (dimension != 3)
        return;

    Vector<T> work;
    // Scales with the factors from N3D in every normalisation, so Unnormalized here agrees with
    // the one-value form and not with the plain Legendre values of the overload that takes a work
    // vector.
    ComplexSphericalHarmonic<T>::Evaluate(complexOut, order, theta, phi, norm, work);
    int const last = static_cast<int>(order);
    for (int n = 0; n <= last; ++n)
    {
        for (int m = -n; m <= n; ++m)
        {
            Complex<T> const& c = complexOut[acnIndex(n, m)];
            // The imaginary part is already the Legendre value times sin(mφ), so only the sign
            // rule of the one-value form remains to be applied.
            out[acnIndex(n, m)] = m >= 0 ? c.re : signOfPower<T>(m + 1) * c.im;
        }
    }
}

template <typename T>
Complex<T> ComplexSphericalHarmonic<T>::Evaluate(unsigned int n, int m, T theta, T phi, Norm const& norm)
{
    if (absolute(m) > n)
        return Complex<T>();
    T const p = Legendre::evaluateFullyNormalized<T>(n, m, std::cos(theta));
    T const md = static_cast<T>(m);
    // The signed m is used in both terms, so the harmonic of −m is (−1)^m times the conjugate of
    // that of m.
    Complex<T> value(p * std::cos(md * phi), p * std::sin(md * phi));
    if (norm != Norm::N3D)
    {
        T const f = fromN3D<T>(n, m, norm);
        value.re *= f;
        value.im *= f;
    }
    return value;
}

template <typename T>
void ComplexSphericalHarmonic<T>::Evaluate(ComplexArray<T>& out, unsigned int order, T theta, T phi,
                                           Norm const& norm, Vector<T>& work)
{
    // The layout is the 3-D one whatever the normalisation; SN2D at order 3 still yields 16
    // elements, with zeros where |m| ≠ n.
    out.Resize(static_cast<unsigned long>(order + 1) * (order + 1));
    Legendre::evaluateFullyNormalized<T>(work, order, std::cos(theta));
    int const last = static_cast<int>(order);
    for (int n = 0; n <= last; ++n)
    {
        for (int m = -n; m <= n; ++m)
        {
            T const md = static_cast<T>(m);
            T const w = work[acnIndex(n, m)];
            Complex<T> value(w * std::cos(md * phi), w * std::sin(md * phi));
            if (norm != Norm::N3D)
            {
                T const f = fromN3D<T>(static_cast<unsigned int>(n), m, norm);
                value.re *= f;
                value.im *= f;
            }
            out[acnIndex(n, m)] = value;
        }
    }
}

// The definitions live in this source file, so another element type needs its own instantiations
// here to link.
template struct SphericalHarmonicsNormalizationConversion<double>;
template struct RealSphericalHarmonic<double>;
template struct ComplexSphericalHarmonic<double>;

} // namespace zsp
