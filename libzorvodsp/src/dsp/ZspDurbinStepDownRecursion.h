// Stability of a polynomial in z⁻¹ by the step-down (Levinson-Durbin) recursion: the roots lie
// strictly inside the unit circle exactly when every reflection coefficient has a magnitude
// below 1.
#pragma once

#include "containers/ZspVector.h"

namespace zsp
{

template <typename T>
class DurbinStepDownRecusion
{
public:
    DurbinStepDownRecusion() = delete;

    // p[0] is the coefficient of z⁰. An empty or all-zero list is stable; leading and trailing
    // zeros are dropped and the rest normalised by the first entry. Never throws.
    static bool IsStablePrecise(Vector<T> const& p) noexcept;
    static bool IsStablePrecise(T const* p, unsigned long n) noexcept;

    // p normalised (p[0] = 1), at least 3 entries.
    static bool isPolyStable(Vector<T> const& p) noexcept;

    // One step down of (1, a1 … am): out = (1, e·(a_i − k·a_(m−i))) with k = am and
    // e = 1/(1 − k²), errorOut = e·errorIn. Throws "invalid parameter" when |k| is exactly 1.
    static void levinsonRecursion(Vector<T>& out, T& errorOut, Vector<T> const& p, T errorIn);
};

// The reflection coefficients of a polynomial: k[i] is that of order i + 1, the last one the
// normalised last coefficient.
template <typename T>
class Poly2RC : public Vector<T>
{
public:
    // Throws "invalid polynomial" when p[0] is 0, and the step-down's "invalid parameter".
    void Process(Vector<T> const& p);
};

extern template class DurbinStepDownRecusion<double>;
extern template class Poly2RC<double>;

} // namespace zsp
