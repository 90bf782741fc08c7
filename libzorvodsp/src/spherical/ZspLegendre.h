// Legendre polynomials and fully normalised associated Legendre functions, the radial-free part
// of the spherical harmonics. Only the double instances exist.
#pragma once

#include "containers/ZspVector.h"
#include "spherical/ZspSphericalHarmonics.h"

namespace zsp
{

struct LegendrePolynomials
{
    // P_n(x); exactly 1 at x = 1 and (−1)^n at x = −1.
    template <typename T>
    static T Evaluate(unsigned int n, T x);
};

// Pbar(n, m)(x) = sqrt((2 − δ_m0)(2n + 1)(n − m)!/(n + m)!) (1 − x²)^(m/2) d^m/dx^m P_n(x),
// without the Condon-Shortley phase; Pbar(n, −m) = (−1)^m Pbar(n, m). x is not clamped to
// [−1, 1] (outside it the result is not a number).
class AssociatedLegendreFunctions
{
public:
    static constexpr unsigned int kTableSize = 61;
    // sqrt(2n + 1), n = 0..60.
    static double const Sqrt2n1Table[kTableSize];
    // sqrt((2n + 1) / (2n)), n = 1..60 (entry 0 unused).
    static double const Sqrt2n1over2nTable[kTableSize];

    // One value; the caller keeps |m| ≤ n.
    template <typename T>
    static T evaluateFullyNormalized(unsigned int n, int m, T x);

    // Every Pbar(n, m)(x) for n ≤ order, −n ≤ m ≤ n, at n² + n + m of a vector resized to
    // (order + 1)²: one pass of recurrences, no allocation once the vector has its size.
    template <typename T>
    static void evaluateFullyNormalized(Vector<T>& out, unsigned int order, T x);

    // Turns Pbar(n, m) into the Legendre part of the given normalisation (N3D, SN3D and
    // Unnormalized; 0 for the others).
    template <typename T>
    static T getConversionFactor(unsigned int n, int m, SphericalHarmonic::Norm const& norm);

    static double sqrt2n1(unsigned int n);
    static double sqrt2n1over2n(unsigned int n);
};

} // namespace zsp
