// Roots of the reverse Bessel polynomials, from which the near-field compensation filters of
// the ambisonic decoders are built.
#pragma once

#include "containers/ZspVector.h"
#include "math/ZspComplex.h"

namespace zsp
{

// For orders 1 to 40, `roots` receives the `order` roots of
// Σ_{k=0..n} (n + k)! / ((n − k)! k!) s^(n − k), twice the roots of the reverse Bessel polynomial:
// conjugate pairs side by side (positive imaginary part first), for odd orders one real root.
// Any other order empties `roots`.
void RootsOfBesselPolynomial(unsigned int order, Vector<Complex<double>>& roots);

} // namespace zsp
