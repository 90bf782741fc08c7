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

    // Whether a channel count fits a whole ambisonic order N: (count - 1) / 2 in two dimensions,
    // sqrt(count) - 1 in three, computed in single precision and whole when truncating it to a
    // 64-bit integer, keeping the low 32 bits unsigned and converting back gives it again.
    static bool FitsOrder2D(unsigned int numChannels) noexcept;
    static bool FitsOrder3D(unsigned int numChannels) noexcept;
};

} // namespace Vorta
