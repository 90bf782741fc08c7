// Checks shared by the ambisonic panners.
#pragma once

#include "spherical/ZspSphericalHarmonics.h"

namespace Vorta
{

class HoaHelper
{
public:
    // Throws "invalid normalization for 2D HOA : "N3D"" (the dimension and the quoted name)
    // when the normalisation is not defined in that dimension; any dimension other than 2 and 3
    // allows none.
    static void EnsureValidNormalization(zsp::SphericalHarmonic::Norm const& norm, unsigned int dimension);
};

} // namespace Vorta
