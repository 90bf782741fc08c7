/*
 * Copies the roots of one order out of a precomputed table; nothing is solved at run time.
 */
#include "spherical/ZspBesselPolynomial.h"

#include "spherical/ZspSphericalHarmonicsTables.h"

namespace zsp
{

void RootsOfBesselPolynomial(unsigned int order, Vector<Complex<double>>& roots)
{
    using namespace SphericalHarmonicTables;
    if (order < 1 || order > kBesselMaxOrder)
    {
        roots.Clear();
        return;
    }
    roots.Resize(order);
    // Orders 1 to n − 1 fill n(n − 1)/2 entries, so order 3 starts at index 3.
    Complex<double> const* first = besselRoots + order * (order - 1) / 2;
    for (unsigned int i = 0; i < order; ++i)
        roots[i] = first[i];
}

} // namespace zsp
