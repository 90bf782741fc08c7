/*
 * Converts between roots and coefficients in both directions and groups nearly equal poles.
 * Roots::FindRoots reverses its coefficients for RootFinder, which tries the eigenvalues of a
 * companion matrix first and falls back to Laguerre steps, dividing out each root found.
 * PolynomialFromRoots does the opposite by multiplying in one factor at a time, and the
 * zero-pole-gain conversion calls it for poles and zeros in turn. PolesMultiplicity works on a
 * shrinking copy of the poles, with a parallel list of their input positions.
 */
#include "filterdesign/ZspPolynomial.h"

#include "containers/ZspVectorSpan.h"
#include "filterdesign/ZspComplexStd.h"
#include "math/ZspEigenValues.h"
#include "math/ZspMath.h"

#include <algorithm>
#include <cmath>

namespace zsp
{

using filterdesign::cdouble;
using filterdesign::FromStd;
using filterdesign::ToStd;

// Starts from the constant 1 and multiplies by (x − r) for each root, so n = 0 gives [1]. The
// roots must not lie in out, which is overwritten before they are read.
void Polynomial<Complex<double>>::PolynomialFromRoots(Vector<Complex<double>>& out, Complex<double> const* roots,
                                                      unsigned int n)
{
    out.Resize(n + 1);
    out[0] = Complex<double>(1.0, 0.0);
    for (unsigned int j = 1; j <= n; ++j)
        out[j] = Complex<double>();
    for (unsigned int i = 0; i < n; ++i)
    {
        cdouble const r = ToStd(roots[i]);
        // Going downwards keeps out[j − 1] at its old value until it has been used. Roots 2 and 3
        // take [1, 0, 0] to [1, −2, 0] and then to [1, −5, 6].
        for (unsigned int j = i + 1; j >= 1; --j)
            out[j] = FromStd(ToStd(out[j]) - r * ToStd(out[j - 1]));
    }
}

void ZeroPoleGainToTransferFunction::Process(Vector<double>& b, Vector<double>& a, Complex<double> const* zeros,
                                             unsigned int nz, Complex<double> const* poles, unsigned int np,
                                             double const& k)
{
    Vector<Complex<double>> polynomial;
    Polynomial<Complex<double>>::PolynomialFromRoots(polynomial, poles, np);
    a.Resize(np + 1);
    for (unsigned int i = 0; i <= np; ++i)
        a[i] = polynomial[i].re;

    b.Resize(np + 1);
    for (unsigned int i = 0; i <= np; ++i)
        b[i] = 0.0;
    if (nz == 0)
    {
        b[np] = k;
        return;
    }
    Polynomial<Complex<double>>::PolynomialFromRoots(polynomial, zeros, nz);
    // The offset np − nz aligns the lowest powers: np = 3, one zero at −1 and k = 2 give b = [0,
    // 0, 2, 2]. The subtraction is unsigned, so nz > np would wrap around.
    for (unsigned int i = 0; i <= nz; ++i)
        b[np - nz + i] = k * polynomial[i].re;
}

// ---- RootFinder ----

template <typename T>
RootFinder<T>::RootFinder(T const* coefficients, unsigned int n)
{
    m_coefficients.Resize(n);
    for (unsigned int i = 0; i < n; ++i)
        m_coefficients[i] = Complex<T>(coefficients[i], T(0));
    // The test for n = 0 keeps the unsigned n − 1 from wrapping.
    m_roots.Resize(n > 0 ? n - 1 : 0);
}

template <typename T>
void RootFinder<T>::Solve(bool polish)
{
    // Exact zeros at the low end are roots at 0: they stay as zero entries at the end.
    Complex<T> const zero;
    while (!m_coefficients.IsEmpty() && m_coefficients[0] == zero)
        m_coefficients.Remove(0UL);
    if (m_coefficients.IsEmpty())
        return;
    unsigned int const m = static_cast<unsigned int>(m_coefficients.Size() - 1);

    // The companion matrix needs a nonzero leading coefficient to divide by, so a zero there rules
    // out the eigenvalue path just as a complex coefficient does.
    bool real = !(m_coefficients.Last() == zero);
    for (Complex<T> const& c : m_coefficients)
        real = real && c.im == T(0);
    if (real && m > 0)
    {
        // The coefficients are reversed here to highest power first for the companion matrix.
        m_work.Resize(m + 1);
        for (unsigned int i = 0; i <= m; ++i)
            m_work[i] = m_coefficients[m - i].re;
        Matrix<T>::Companion(m_companion, m_work.Data(), m + 1);
        ComplexArray<T> eigenvalues;
        if (lapack::ComputeEigenValues(eigenvalues, m_companion))
        {
            // This path returns without polishing; polish affects only roots found by Laguerre's
            // method.
            for (unsigned int i = 0; i < m; ++i)
                m_roots[i] = eigenvalues[i];
            return;
        }
    }

    // Deflation works on a copy because polishing needs the full polynomial.
    m_deflation = m_coefficients;
    for (unsigned int j = m; j >= 1; --j)
    {
        Complex<T> x;
        laguerre(j, m_deflation, x);
        if (std::fabs(x.im) <= T(2e-30) * std::fabs(x.re))
            x.im = T(0);
        m_roots[j - 1] = x;
        cdouble const xs = ToStd(x);
        cdouble b = ToStd(m_deflation[j]);
        // Synthetic division by (x − root), dropping the remainder: [6, −5, 1] with root 2 becomes
        // [−3, 1], that is x − 3.
        for (unsigned int i = j; i-- > 0;)
        {
            cdouble const c = ToStd(m_deflation[i]);
            m_deflation[i] = FromStd(b);
            b = xs * b + c;
        }
    }
    // Each deflation adds rounding error to the later roots, so every estimate is refined against
    // the undeflated coefficients.
    if (polish)
        for (unsigned int j = 0; j < m; ++j)
            laguerre(m, m_coefficients, m_roots[j]);
}

template <typename T>
void RootFinder<T>::laguerre(unsigned int degree, ComplexArray<T> const& a, Complex<T>& xIO)
{
    // frac is indexed by t / 10, so its nine entries cover at most 80 iterations; raising that
    // limit to 90 would read past the end.
    static constexpr T frac[9] = {0.0, 0.5, 0.25, 0.75, 0.13, 0.38, 0.62, 0.88, 1.0};
    static constexpr int kMaxIterations = 80;
    T const m = static_cast<T>(degree);
    cdouble x = ToStd(xIO);
    for (int t = 1; t <= kMaxIterations; ++t)
    {
        cdouble b = ToStd(a[degree]);
        T err = std::abs(b);
        cdouble d = 0.0;
        cdouble f = 0.0;
        T const abx = std::abs(x);
        // Horner's scheme yields the value b, the derivative d and half the second derivative f.
        // Each update uses the previous value of the next, so the order f, d, b matters. For [6,
        // −5, 1] at x = 1 the results are b = 2, d = −3, f = 1.
        for (unsigned int j = degree; j-- > 0;)
        {
            f = x * f + d;
            d = x * d + b;
            b = x * b + ToStd(a[j]);
            err = std::abs(b) + abx * err;
        }
        err *= T(2.220446049250313e-16);
        // Once |b| is within its estimated rounding error, further steps gain nothing. Stopping
        // here also keeps b = 0 out of the divisions below.
        if (std::abs(b) <= err)
            break;
        cdouble const g = d / b;
        cdouble const g2 = g * g;
        cdouble const h = g2 - T(2) * f / b;
        cdouble const sq = ToStd(Math::Sqrt(FromStd((m - T(1)) * (m * h - g2))));
        cdouble gp = g + sq;
        cdouble const gm = g - sq;
        T const abp = std::abs(gp);
        T const abm = std::abs(gm);
        // The larger denominator avoids cancellation and gives the shorter step. Continuing the
        // example, g = −1.5 and sq = 0.5 give −1 and −2; −2 wins, dx = −1, and x moves from 1 to
        // the root 2.
        if (abp < abm)
            gp = gm;
        // When both denominators vanish there is no direction to follow, so x jumps by 1 + |x| at
        // an angle of t radians.
        cdouble const dx = std::max(abp, abm) > T(0)
                               ? m / gp
                               : (T(1) + abx) * cdouble(std::cos(T(t)), std::sin(T(t)));
        cdouble const x1 = x - dx;
        if (x1 == x)
            break;
        // Every tenth iteration takes only a fraction of the step, to break out of a cycle.
        if (t % 10 != 0)
            x = x1;
        else
            x -= frac[t / 10] * dx;
    }
    xIO = FromStd(x);
}

// ---- Roots ----

template <typename T>
bool Roots<T>::FindRoots(ComplexArray<T>& roots, Vector<T> const& coefficients)
{
    roots.Clear();
    unsigned long const n = coefficients.Size();
    if (n < 2)
        return true;
    Vector<T> reversed(coefficients);
    std::reverse(reversed.begin(), reversed.end());
    RootFinder<T> finder(reversed.Data(), static_cast<unsigned int>(n));
    finder.Solve(true);
    roots = finder.GetRoots();
    while (roots.Size() < n - 1)
        roots.PushBack(Complex<T>());
    return true;
}

// ---- PolesMultiplicity ----

template <typename T>
Vector<double> PolesMultiplicity<T>::computeTest(ComplexArray<T> const& p)
{
    Vector<double> test(p.Size());
    for (unsigned long i = 0; i < p.Size(); ++i)
        test[i] = std::abs(ToStd(p[0]) - ToStd(p[i]));
    return test;
}

template <typename T>
void PolesMultiplicity<T>::Process(Vector<unsigned long>& multiplicities, Vector<unsigned long>& indices,
                                   ComplexArray<T> const& poles, double tol, bool reorder)
{
    unsigned long const n = poles.Size();
    ComplexArray<T> P(poles);
    Vector<unsigned long> order(n);
    for (unsigned long i = 0; i < n; ++i)
        order[i] = i;
    if (reorder && n > 1)
    {
        // Magnitudes are negated because the sort is increasing and the largest pole must come
        // first.
        Vector<double> negativeMagnitudes(n);
        for (unsigned long i = 0; i < n; ++i)
            negativeMagnitudes[i] = -std::abs(ToStd(poles[i]));
        order = VectorSpan<double const>(negativeMagnitudes).GetIndexToSortByIncreasingValues();
        for (unsigned long i = 0; i < n; ++i)
            P[i] = poles[order[i]];
    }

    multiplicities.Resize(n);
    indices.Resize(n);
    for (unsigned long i = 0; i < n; ++i)
        multiplicities[i] = indices[i] = 0;

    unsigned long position = 0;
    Vector<unsigned long> group;
    while (P.Size() > 1)
    {
        Vector<double> const test = computeTest(P);
        bool anyNonZero = false;
        for (Complex<T> const& p : P)
            anyNonZero = anyNonZero || std::abs(ToStd(p)) > 0.0;
        double const threshold = anyNonZero ? tol * std::abs(ToStd(P[0])) : tol;
        group.Clear();
        // The first pole joins unconditionally, so each pass removes at least one pole even when
        // the threshold is 0.
        group.PushBack(0);
        for (unsigned long i = 1; i < test.Size(); ++i)
            if (test[i] < threshold)
                group.PushBack(i);
        // With poles 0.5, 0.9, 0.9004, tol 0.001 and reorder set, the first group is 0.9004 and
        // 0.9, since 0.0004 < 0.0009004. The multiplicities become 1, 2, 1 and the indices 2, 1,
        // 0.
        for (unsigned long k = 0; k < group.Size(); ++k)
        {
            multiplicities[position + k] = k + 1;
            indices[position + k] = order[group[k]];
        }
        // Both lists lose the same places, so order[i] still gives the input position of P[i].
        P.Remove(group.Data(), group.Size());
        order.Remove(group.Data(), group.Size());
        position += group.Size();
    }
    // A single remaining pole has nothing to be compared with and forms its own group.
    if (P.Size() == 1)
    {
        indices[position] = order[0];
        multiplicities[position] = 1;
    }
}

// The header declares these instantiations extern, so another element type needs its own line
// here.
template class RootFinder<double>;
template class Roots<double>;
template class PolesMultiplicity<double>;

} // namespace zsp
