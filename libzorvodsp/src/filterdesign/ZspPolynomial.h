// Polynomial tools of the filter design: the polynomial with given roots, zeros-poles-gain to
// transfer function, the roots of a real polynomial and the grouping of repeated poles.
//
// Coefficients are stored highest power first (c[0]·xⁿ + … + c[n]); a filter's b and a in z⁻¹
// use the same order (b[0] is the coefficient of z⁰). RootFinder alone works lowest power
// first.
#pragma once

#include "containers/ZspVector.h"
#include "math/ZspComplex.h"
#include "math/ZspComplexArray.h"
#include "math/ZspMatrix.h"

namespace zsp
{

template <typename T>
class Polynomial;

template <>
class Polynomial<Complex<double>>
{
public:
    Polynomial() = delete;

    // out = the n + 1 coefficients of (x − r[0]) … (x − r[n−1]).
    static void PolynomialFromRoots(Vector<Complex<double>>& out, Complex<double> const* roots, unsigned int n);
};

class ZeroPoleGainToTransferFunction
{
public:
    ZeroPoleGainToTransferFunction() = delete;

    // b and a get np + 1 values each: a from the poles, b = k × the zeros' polynomial padded
    // with leading zeros (a delay when there are fewer zeros than poles). Imaginary parts of the
    // coefficients are dropped. The caller keeps nz ≤ np.
    static void Process(Vector<double>& b, Vector<double>& a, Complex<double> const* zeros, unsigned int nz,
                        Complex<double> const* poles, unsigned int np, double const& k);
};

// Roots of a polynomial given lowest power first: the eigenvalues of the companion matrix when
// the coefficients are real, Laguerre's method with deflation otherwise or when the eigenvalue
// routine fails.
template <typename T>
class RootFinder
{
public:
    RootFinder(T const* coefficients, unsigned int n);

    // Fills the roots (n − 1 of them; exact zero coefficients at the low end stand for roots at
    // 0, left as zero entries). polish: each root is refined by Laguerre on the full polynomial.
    void Solve(bool polish);

    ComplexArray<T> const& GetRoots() const noexcept { return m_roots; }

    // Improves the estimate x of a root of the polynomial of that degree (coefficients lowest
    // power first, degree + 1 of them); at most 80 iterations, the last estimate stands.
    static void laguerre(unsigned int degree, ComplexArray<T> const& coefficients, Complex<T>& x);

private:
    ComplexArray<T> m_coefficients;
    Vector<T> m_work;
    ComplexArray<T> m_deflation;
    ComplexArray<T> m_roots;
    Matrix<T> m_companion;
};

template <typename T>
class Roots
{
public:
    Roots() = delete;

    // roots = the n − 1 roots of the n coefficients (highest power first), unsorted; none for
    // fewer than two coefficients. Always true. A leading zero coefficient is not stripped.
    static bool FindRoots(ComplexArray<T>& roots, Vector<T> const& coefficients);
};

template <typename T>
class PolesMultiplicity
{
public:
    PolesMultiplicity() = delete;

    // Groups poles equal within tol (relative to the group's first pole's magnitude, absolute
    // when every remaining pole is 0). multiplicities numbers the members of each group 1, 2, …;
    // indices gives the input position of the pole reported at each place. reorder: groups are
    // formed from the largest magnitude down.
    static void Process(Vector<unsigned long>& multiplicities, Vector<unsigned long>& indices,
                        ComplexArray<T> const& poles, double tol, bool reorder);

    // |p[0] − p[i]| for every i.
    static Vector<double> computeTest(ComplexArray<T> const& p);
};

extern template class RootFinder<double>;
extern template class Roots<double>;
extern template class PolesMultiplicity<double>;

} // namespace zsp
