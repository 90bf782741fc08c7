/*
 * Evaluates Legendre polynomials and their fully normalised associated functions by recurrences
 * that climb in degree. For one value, the diagonal Pbar(m, m) is built first and the degree then
 * rises at fixed m; the vector overload fills whole rows from the two before. Both take m = 0 from
 * LegendrePolynomials and get negative m by a sign from positive m. The square roots come from
 * tables, or from the formula beyond their end.
 */
#include "spherical/ZspLegendre.h"

#include "math/ZspFactorial.h"

#include <cmath>

namespace zsp
{

namespace
{
template <typename T>
T minusOnePower(int m) // (−1)^m
{
    // The test is against 0 because the remainder of an odd negative m is −1, not 1.
    return (m % 2) == 0 ? T(1) : T(-1);
}

// Coefficients of the three-term recurrence Pbar(k, m) = A x Pbar(k − 1, m) − B Pbar(k − 2, m).
template <typename T>
T recurrenceA(int k, int m)
{
    return std::sqrt(static_cast<T>((2 * k - 1) * (2 * k + 1)) / static_cast<T>((k - m) * (k + m)));
}

template <typename T>
T recurrenceB(int k, int m)
{
    // Each factor is converted before multiplying, so the triple products cannot overflow an int.
    // The callers keep k ≥ m + 2, which keeps the denominator above zero.
    T const num = static_cast<T>(2 * k + 1) * static_cast<T>(k + m - 1) * static_cast<T>(k - m - 1);
    T const den = static_cast<T>(k - m) * static_cast<T>(k + m) * static_cast<T>(2 * k - 3);
    return std::sqrt(num / den);
}
} // namespace

double AssociatedLegendreFunctions::sqrt2n1(unsigned int n)
{
    // The table ends at n = 60; from 61 on the root is computed.
    return n < kTableSize ? Sqrt2n1Table[n] : std::sqrt(2.0 * n + 1.0);
}

double AssociatedLegendreFunctions::sqrt2n1over2n(unsigned int n)
{
    return n < kTableSize ? Sqrt2n1over2nTable[n] : std::sqrt((2.0 * n + 1.0) / (2.0 * n));
}

template <typename T>
T LegendrePolynomials::Evaluate(unsigned int n, T x)
{
    // Early returns make the end points exact, where the formulas below could round.
    if (x == T(1))
        return T(1);
    if (x == T(-1))
        return (n % 2) == 0 ? T(1) : T(-1);

    T const x2 = x * x;
    switch (n)
    {
    case 0:
        return T(1);
    case 1:
        return x;
    case 2:
        return T(1.5) * x2 - T(0.5);
    case 3:
        return T(2.5) * x2 * x - T(1.5) * x;
    case 4:
        return (T(35) * x2 * x2 - T(30) * x2 + T(3)) * T(0.125);
    case 5:
        return (T(63) * x2 * x2 * x - T(70) * x2 * x + T(15) * x) * T(0.125);
    default:
        break;
    }
    // Bonnet's recurrence from P_4 and P_5.
    T previous = (T(35) * x2 * x2 - T(30) * x2 + T(3)) * T(0.125);
    T current = (T(63) * x2 * x2 * x - T(70) * x2 * x + T(15) * x) * T(0.125);
    for (unsigned int k = 6; k <= n; ++k)
    {
        // The first pass, k = 6, computes (11 x P_5 − 5 P_4) / 6. The loop leaves P_n in
        // `current`.
        T const next = (static_cast<T>(2 * k - 1) * x * current - static_cast<T>(k - 1) * previous) /
                       static_cast<T>(k);
        previous = current;
        current = next;
    }
    return current;
}

template <typename T>
T AssociatedLegendreFunctions::evaluateFullyNormalized(unsigned int n, int m, T x)
{
    // Recurses once only, since −m is positive.
    if (m < 0)
        return minusOnePower<T>(m) * evaluateFullyNormalized<T>(n, -m, x);
    if (m == 0)
        return static_cast<T>(sqrt2n1(n)) * LegendrePolynomials::Evaluate<T>(n, x);

    // Equals sqrt(1 − x²), and gives not a number for x outside [−1, 1].
    T const s = std::sin(std::acos(x));
    // Starts at Pbar(1, 1) = sqrt(3) s; each pass then moves one step down the diagonal, from
    // Pbar(k − 1, k − 1) to Pbar(k, k).
    T pmm = static_cast<T>(Sqrt2n1Table[1]) * s;
    for (int k = 2; k <= m; ++k)
        pmm *= s * static_cast<T>(sqrt2n1over2n(static_cast<unsigned int>(k)));
    int const order = static_cast<int>(n);
    if (order == m)
        return pmm;

    T older = pmm;
    // Pbar(m + 1, m) = sqrt(2m + 3) x Pbar(m, m): the three-term recurrence would need Pbar(m − 1,
    // m), which does not exist.
    T old = static_cast<T>(sqrt2n1(static_cast<unsigned int>(m + 1))) * x * pmm;
    for (int k = m + 2; k <= order; ++k)
    {
        T const next = recurrenceA<T>(k, m) * x * old - recurrenceB<T>(k, m) * older;
        older = old;
        old = next;
    }
    return old;
}

template <typename T>
void AssociatedLegendreFunctions::evaluateFullyNormalized(Vector<T>& out, unsigned int order, T x)
{
    out.Resize(static_cast<unsigned long>(order + 1) * (order + 1));
    // Row n starts at n², so Pbar(2, −1) lies at 4 + 2 − 1 = 5.
    auto at = [&out](int n, int m) -> T& { return out[static_cast<unsigned long>(n * n + n + m)]; };
    // For order 0 the vector has this one element, so the function must return before the writes
    // to (1, 1) and (1, 0).
    at(0, 0) = T(1);
    if (order == 0)
        return;

    T const s = std::sin(std::acos(x));
    T const sqrt3 = static_cast<T>(Sqrt2n1Table[1]);
    at(1, 1) = sqrt3 * s;
    at(1, 0) = sqrt3 * x;
    int const last = static_cast<int>(order);
    // Rows must be filled in rising n, because each reads rows n − 1 and n − 2, and only at m ≥ 0.
    for (int n = 2; n <= last; ++n)
    {
        auto const un = static_cast<unsigned int>(n);
        for (int m = n; m >= 0; --m)
        {
            if (m == 0)
                at(n, 0) = static_cast<T>(sqrt2n1(un)) * LegendrePolynomials::Evaluate<T>(un, x);
            else if (m == n)
                at(n, n) = static_cast<T>(sqrt2n1over2n(un)) * s * at(n - 1, n - 1);
            else if (m == n - 1)
                at(n, m) = static_cast<T>(sqrt2n1(un)) * x * at(n - 1, n - 1);
            else
                at(n, m) = recurrenceA<T>(n, m) * x * at(n - 1, m) - recurrenceB<T>(n, m) * at(n - 2, m);
        }
    }
    // A separate pass once all values for positive m are in place; no recurrence reads the
    // negative side.
    for (int n = 1; n <= last; ++n)
        for (int m = -n; m <= -1; ++m)
            at(n, m) = minusOnePower<T>(m) * at(n, -m);
}

template <typename T>
T AssociatedLegendreFunctions::getConversionFactor(unsigned int n, int m, SphericalHarmonic::Norm const& norm)
{
    using Norm = SphericalHarmonic::Norm;
    switch (norm)
    {
    case Norm::N3D:
        return T(1);
    case Norm::SN3D:
        // For negative m the sign is the same (−1)^m that evaluateFullyNormalized applies, so
        // their product is free of it.
        return (m < 0 ? minusOnePower<T>(m) : T(1)) / static_cast<T>(sqrt2n1(n));
    case Norm::Unnormalized:
    {
        if (m == 0)
            return T(1) / static_cast<T>(sqrt2n1(n));
        // For (2, 1), f is 3!/1! = 6 and the root is sqrt(10), so the factor is −sqrt(0.6). The
        // minus sign brings in the Condon-Shortley phase that Pbar leaves out.
        T const f = static_cast<T>(FactorialSumDivDiff(n, m < 0 ? -m : m));
        T const root = std::sqrt(static_cast<T>(4 * n + 2));
        if (m > 0)
            return minusOnePower<T>(m) * std::sqrt(f) / root;
        return T(1) / (root * std::sqrt(f));
    }
    default:
        return T(0);
    }
}

// The template bodies are visible only in this source file, so callers can link only against the
// instances named here. Another type needs its own lines.
template double LegendrePolynomials::Evaluate<double>(unsigned int, double);
template double AssociatedLegendreFunctions::evaluateFullyNormalized<double>(unsigned int, int, double);
template void AssociatedLegendreFunctions::evaluateFullyNormalized<double>(Vector<double>&, unsigned int, double);
template double AssociatedLegendreFunctions::getConversionFactor<double>(unsigned int, int,
                                                                         SphericalHarmonic::Norm const&);

} // namespace zsp
