/*
 * Estimates how many impulse-response samples matter by finding the poles of a and choosing a rule
 * from their magnitudes. ImpzLength handles FIR and growing filters itself and passes the rest to
 * stableNmarginal_length, which asks mltplcty how often the dominant pole repeats. The result
 * never falls below na + nb − 1, except on the FIR path.
 */
#include "filterdesign/ZspImpulseLength.h"

#include "filterdesign/ZspComplexStd.h"
#include "filterdesign/ZspPolynomial.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zsp
{

using filterdesign::ToStd;

template <typename T>
unsigned int ImpulseLength<T>::ImpzLength(Vector<T> const& b, Vector<T> const& a, double tol)
{
    unsigned long const nb = b.Size();
    unsigned long const na = a.Size();
    if (na == 1 && a[0] == T(1))
        return static_cast<unsigned int>(nb);
    // The delay is the index of the first nonzero b; it stays 0 when b is empty or all zero.
    unsigned int delay = 0;
    for (unsigned long i = 0; i < nb; ++i)
        if (b[i] != T(0))
        {
            delay = static_cast<unsigned int>(i);
            break;
        }
    ComplexArray<T> p;
    Roots<T>::FindRoots(p, a);
    double growth = 0.0;
    for (Complex<T> const& z : p)
    {
        double const magnitude = std::abs(ToStd(z));
        if (magnitude > 1.0001)
            growth = std::max(growth, magnitude);
    }
    // Solving growthⁿ = 10⁶ gives n = 6/log10(growth); tol and the delay play no part here.
    double const d = growth > 0.0 ? 6.0 / std::log10(growth) : stableNmarginal_length(p, tol, delay);
    double const shortest = static_cast<double>(na + nb) - 1.0;
    return static_cast<unsigned int>(std::floor(std::max(shortest, d)));
}

template <typename T>
double ImpulseLength<T>::stableNmarginal_length(ComplexArray<T> const& poles, double tol, unsigned int delay)
{
    ComplexArray<T> q(poles);
    // A pole at 1 has angle 0, which would make the period below infinite; negated, it has angle π
    // and period 2.
    for (Complex<T>& z : q)
        if (std::abs(ToStd(z) - 1.0) < 1e-5)
            z = Complex<T>(-z.re, -z.im); // a pole at 1 counts as one at −1
    double period = 0.0;
    bool marginal = false;
    Vector<unsigned long> marginalPoles;
    for (unsigned long i = 0; i < q.Size(); ++i)
        if (std::fabs(std::abs(ToStd(q[i])) - 1.0) < 1e-5)
        {
            marginal = true;
            period = std::max(period, 2.0 * std::numbers::pi / std::fabs(std::atan2(q[i].im, q[i].re)));
            marginalPoles.PushBack(i);
        }
    // Removal waits until the loop is done, so the collected indices stay valid.
    q.Remove(marginalPoles.Data(), marginalPoles.Size());
    if (q.IsEmpty())
        return static_cast<double>(static_cast<unsigned int>(5.0 * period));

    unsigned long j = 0;
    double r = 0.0;
    for (unsigned long i = 0; i < q.Size(); ++i)
    {
        double const magnitude = std::abs(ToStd(q[i]));
        if (magnitude > r)
        {
            r = magnitude;
            j = i;
        }
    }
    double const m = mltplcty(q, j, 0.001);
    // rⁿ = tol gives n = log10(tol)/log10(r): a double pole at 0.9 with tol 1e-8 needs 2 · 174.8 =
    // 349.7 samples. With r = 0 the quotient is 0 and only the delay remains.
    double N = std::log10(tol) / std::log10(r) * m + delay;
    if (marginal)
        N = std::max(N, 5.0 * period);
    return N;
}

template <typename T>
unsigned int ImpulseLength<T>::mltplcty(ComplexArray<T> const& poles, unsigned long index, double tol)
{
    Vector<unsigned long> multiplicities;
    Vector<unsigned long> indices;
    PolesMultiplicity<T>::Process(multiplicities, indices, poles, tol, true);
    unsigned long const place = indices[index];
    unsigned long m = multiplicities[place];
    // Members of a group are numbered upwards, so the walk ends where the numbering restarts: 1,
    // 2, 3, 1 read from the first place gives 3.
    for (unsigned long k = place + 1; k < poles.Size() && multiplicities[k] > m; ++k)
        ++m;
    return static_cast<unsigned int>(m);
}

template class ImpulseLength<double>;

} // namespace zsp
