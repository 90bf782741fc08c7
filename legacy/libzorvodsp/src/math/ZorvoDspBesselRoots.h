#pragma once
// Roots of the Bessel polynomials of orders 1 to 40 (x + 2, x^2 + 6x + 12, ...: the coefficient
// of x^(n-k) is (n + k)! / (k! (n - k)!)), from tables computed once, exactly to double rounding,
// by scripts/generate/legacy_math_tables.py. Conjugate pairs adjacent, positive imaginary part
// first; the real root of an odd order last. Callers that need an order sort the values.

#include <cstdint>
#include <vector>

#include "math/ZorvoDspComplex.h"

namespace legacy {
namespace zorvodsp {

// out gets exactly `order` roots; any other order than 1 to 40 empties it. Thread-safe.
void RootsOfBesselPolynomial(uint32_t order, std::vector<Complex<double>>& out);

}  // namespace zorvodsp
}  // namespace legacy
