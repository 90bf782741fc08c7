// Norms of a digital filter b/a: the 2-norm (energy of the impulse response) and the infinity
// norm (peak magnitude of the frequency response). The section scaling is built on them.
#pragma once

#include "containers/ZspVector.h"

#include <cstdint>

namespace zsp
{

class FilterNorm
{
public:
    enum class NormType : std::int32_t
    {
        L2 = 0,
        LInfinity = 1,
    };

    FilterNorm() = delete;

    // L2: the energy of the impulse response (truncated at the length ImpzLength chooses with
    // tol); LInfinity: the peak magnitude on 1024 points of the half circle. Throws "unstable
    // polynomial" for an unstable a and "NaN in polynomial" for a NaN coefficient. Any other type
    // gives 0.
    static double Norm(Vector<double> const& b, Vector<double> const& a, NormType const& type, double tol);
};

} // namespace zsp
