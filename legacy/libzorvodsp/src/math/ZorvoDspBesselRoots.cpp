#include "math/ZorvoDspBesselRoots.h"

#include "math/ZorvoDspVectorImplementation.h"
#include "spherical/ZspSphericalHarmonicsTables.h"

namespace legacy {
namespace zorvodsp {

void RootsOfBesselPolynomial(uint32_t order, std::vector<Complex<double>>& out) {
    if (order < 1 || order > 40) {
        out.clear();
        return;
    }
    ResizeOrThrow(out, order);
    // The newer library's table of the same roots (orders 1 to 40, order n from n(n - 1)/2).
    const uint32_t first = order * (order - 1) / 2;
    for (uint32_t i = 0; i < order; ++i) {
        const zsp::Complex<double>& root = zsp::SphericalHarmonicTables::besselRoots[first + i];
        out[i] = Complex<double>(root.re, root.im);
    }
}

}  // namespace zorvodsp
}  // namespace legacy
