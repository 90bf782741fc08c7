// Test aid: responses, roots and multiset comparisons of designed cascades, computed
// independently of the design code (plain complex arithmetic).
#pragma once

#include "dsp/ZspBiquadCoefficients.h"
#include "math/ZspComplexArray.h"
#include "math/ZspMatrix.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace zsp::testing
{

using cd = std::complex<double>;

inline std::vector<cd> ToStdList(ComplexArray<double> const& values)
{
    std::vector<cd> out;
    for (Complex<double> const& z : values)
        out.emplace_back(z.re, z.im);
    return out;
}

// H(e^jw) of a cascade at frequency f for sample rate fs.
inline cd CascadeResponse(CascadeCoefficients const& cascade, double f, double fs)
{
    cd const z1 = std::exp(cd(0.0, -2.0 * std::numbers::pi * f / fs));
    cd h = 1.0;
    for (unsigned long i = 0; i < cascade.GetNumCascades(); ++i)
    {
        BiquadCoefficients const& s = cascade.GetCascade(i);
        h *= (s.b0 + z1 * (s.b1 + z1 * s.b2)) / (s.a0 + z1 * (s.a1 + z1 * s.a2));
    }
    return h;
}

// Roots of c0·z² + c1·z + c2 (one root when c0 is 0).
inline std::vector<cd> QuadraticRoots(double c0, double c1, double c2)
{
    if (c0 == 0.0)
        return c1 == 0.0 ? std::vector<cd>{} : std::vector<cd>{cd(-c2 / c1)};
    cd const d = std::sqrt(cd(c1 * c1 - 4.0 * c0 * c2));
    cd const q = -0.5 * (c1 + (c1 >= 0.0 ? d : -d));
    if (q == 0.0)
        return {0.0, 0.0};
    return {q / c0, c2 / q};
}

struct CascadeRoots
{
    std::vector<cd> zeros;
    std::vector<cd> poles;
    double gain = 1.0; // Π b0/a0 over the sections
};

inline CascadeRoots RootsOfCascade(CascadeCoefficients const& cascade)
{
    CascadeRoots r;
    for (unsigned long i = 0; i < cascade.GetNumCascades(); ++i)
    {
        BiquadCoefficients const& s = cascade.GetCascade(i);
        // A section whose b2 and a2 are both 0 is first order.
        bool const firstOrder = s.b2 == 0.0 && s.a2 == 0.0;
        std::vector<cd> const z = firstOrder ? QuadraticRoots(0.0, s.b0, s.b1) : QuadraticRoots(s.b0, s.b1, s.b2);
        std::vector<cd> const p = firstOrder ? QuadraticRoots(0.0, s.a0, s.a1) : QuadraticRoots(s.a0, s.a1, s.a2);
        r.zeros.insert(r.zeros.end(), z.begin(), z.end());
        r.poles.insert(r.poles.end(), p.begin(), p.end());
        r.gain *= s.b0 / s.a0;
    }
    return r;
}

// The largest distance of a greedy nearest matching between two lists of one size; infinity
// when the sizes differ.
inline double MultisetDistance(std::vector<cd> const& a, std::vector<cd> b)
{
    if (a.size() != b.size())
        return std::numeric_limits<double>::infinity();
    double worst = 0.0;
    for (cd const& x : a)
    {
        auto const nearest = std::min_element(b.begin(), b.end(), [&](cd const& u, cd const& v) {
            return std::abs(u - x) < std::abs(v - x);
        });
        worst = std::max(worst, std::abs(*nearest - x));
        b.erase(nearest);
    }
    return worst;
}

// Coefficients of Π (x − rᵢ), highest power first.
inline std::vector<cd> PolyFromRoots(std::vector<cd> const& roots)
{
    std::vector<cd> c{1.0};
    for (cd const& r : roots)
    {
        c.push_back(0.0);
        for (unsigned long j = c.size() - 1; j >= 1; --j)
            c[j] -= r * c[j - 1];
    }
    return c;
}

// C·(sI − A)⁻¹·B + D of a single-input single-output model, by Gaussian elimination with
// partial pivoting in complex arithmetic.
inline cd StateSpaceResponse(Matrix<double> const& A, Matrix<double> const& B, Matrix<double> const& C, double D,
                             cd s)
{
    unsigned long const n = A.GetNumRows();
    std::vector<std::vector<cd>> M(n, std::vector<cd>(n + 1));
    for (unsigned long i = 0; i < n; ++i)
    {
        for (unsigned long j = 0; j < n; ++j)
            M[i][j] = (i == j ? s : cd(0.0)) - A(i, j);
        M[i][n] = B(i, 0);
    }
    for (unsigned long c = 0; c < n; ++c)
    {
        unsigned long pivot = c;
        for (unsigned long r = c + 1; r < n; ++r)
            if (std::abs(M[r][c]) > std::abs(M[pivot][c]))
                pivot = r;
        std::swap(M[c], M[pivot]);
        for (unsigned long r = c + 1; r < n; ++r)
        {
            cd const f = M[r][c] / M[c][c];
            for (unsigned long j = c; j <= n; ++j)
                M[r][j] -= f * M[c][j];
        }
    }
    std::vector<cd> x(n);
    for (unsigned long i = n; i-- > 0;)
    {
        cd sum = M[i][n];
        for (unsigned long j = i + 1; j < n; ++j)
            sum -= M[i][j] * x[j];
        x[i] = sum / M[i][i];
    }
    cd h = D;
    for (unsigned long j = 0; j < n; ++j)
        h += C(0, j) * x[j];
    return h;
}

// k·Π(s − zᵢ)/Π(s − pᵢ).
inline cd ZpkResponse(std::vector<cd> const& zeros, std::vector<cd> const& poles, double k, cd s)
{
    cd h = k;
    for (cd const& z : zeros)
        h *= s - z;
    for (cd const& p : poles)
        h /= s - p;
    return h;
}

inline ComplexArray<double> FromStdList(std::vector<cd> const& values)
{
    ComplexArray<double> out;
    for (cd const& v : values)
        out.PushBack(Complex<double>(v.real(), v.imag()));
    return out;
}

} // namespace zsp::testing
