#include "math/ZorvoDspBesselRoots.h"

#include "math/ZorvoDspMathTables.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

void RootsOfBesselPolynomial(uint32_t order, std::vector<Complex<double>>& out) {
    if (order < 1 || order > 40) {
        out.clear();
        return;
    }
    ResizeOrThrow(out, order);
    const uint32_t first = order * (order - 1) / 2;
    for (uint32_t i = 0; i < order; ++i)
        out[i] = Complex<double>(tables::kBesselRoots[first + i][0], tables::kBesselRoots[first + i][1]);
}

}  // namespace zorvodsp
}  // namespace legacy
