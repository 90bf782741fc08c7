// Real and complex spherical harmonics of a direction in any normalisation, and the factors
// between normalisations. A direction is a zenith angle θ from +z and an azimuth φ from +x
// towards +y, in radians. Sets up to order N are stored in ACN order: (n, m) at n² + n + m in
// 3-D; in 2-D element 0 is (0, 0), then (l, −l) at 2l − 1 and (l, l) at 2l. The real harmonic
// of degree m is the cosine form for m ≥ 0 and the sine form of |m| for m < 0, without the
// Condon-Shortley phase. Only the double instances exist.
#pragma once

#include "containers/ZspVector.h"
#include "math/ZspComplex.h"
#include "math/ZspComplexArray.h"
#include "spherical/ZspSphericalHarmonics.h"

namespace zsp
{

template <typename T>
struct SphericalHarmonicsNormalizationConversion
{
    // The factor by which the harmonic (n, m) in `from` is multiplied to obtain it in `to`:
    // 1 for equal normalisations, 0 through FuMa above order 16 and for the components that
    // the 2-D normalisations do not define (|m| ≠ n).
    static T GetConversionFactor(unsigned int n, int m, SphericalHarmonic::Norm const& from,
                                 SphericalHarmonic::Norm const& to);
};

template <typename T>
struct RealSphericalHarmonic
{
    // One harmonic; 0 when |m| > n.
    static T Evaluate(unsigned int n, int m, T theta, T phi, SphericalHarmonic::Norm const& norm);

    // Every harmonic up to `order` into `out` (resized to the dimension's component count; empty
    // for a dimension other than 2 or 3). `work` is scratch the caller keeps between calls, so
    // that repeated calls allocate nothing. In 3-D the 2-D normalisations give zeros, and
    // Unnormalized gives the plain associated Legendre values times cos(aφ) and sin(aφ).
    static void Evaluate(Vector<T>& out, unsigned int order, T theta, T phi, SphericalHarmonic::Norm const& norm,
                         unsigned int dimension, Vector<T>& work);

    // Real and complex harmonics together, both resized to the dimension's component count.
    static void Evaluate(Vector<T>& out, ComplexArray<T>& complexOut, unsigned int order, T theta, T phi,
                         SphericalHarmonic::Norm const& norm, unsigned int dimension);
};

template <typename T>
struct ComplexSphericalHarmonic
{
    // Pbar(n, m)(cos θ) (cos mφ, sin mφ) in N3D, scaled to the normalisation; 0 when |m| > n.
    static Complex<T> Evaluate(unsigned int n, int m, T theta, T phi, SphericalHarmonic::Norm const& norm);

    // Every harmonic up to `order` in the 3-D layout; `work` as for the real form.
    static void Evaluate(ComplexArray<T>& out, unsigned int order, T theta, T phi,
                         SphericalHarmonic::Norm const& norm, Vector<T>& work);
};

} // namespace zsp
