// Checks shared by the ambisonic panners.
#pragma once

#include "common/ZspBoundedText.h"
#include "common/ZspString.h"
#include "dsp/ZspAudioProcessorBase.h"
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
    // The same without throwing: false, that text written into `why`. Allocates nothing.
    static bool IsValidNormalization(zsp::SphericalHarmonic::Norm const& norm, unsigned int dimension,
                                     zsp::BoundedText& why);

    // Whether a channel count fits a whole ambisonic order N: (count - 1) / 2 in two dimensions,
    // sqrt(count) - 1 in three, computed in single precision and whole when truncating it to a
    // 64-bit integer, keeping the low 32 bits unsigned and converting back gives it again.
    static bool FitsOrder2D(unsigned int numChannels) noexcept;
    static bool FitsOrder3D(unsigned int numChannels) noexcept;

    // With one cord per channel: "output #1 : Y(0,0) (W)" (the channel's harmonic and its letter
    // where it has one); empty for any other cord.
    static zsp::String GetOutletDescription(int index, unsigned int dimension, zsp::PatchCordType const& cord);
    // "3rd order HOA 3D (16 channels ACN)", "0th order HOA 3D (1 channel)".
    static zsp::String getHoaDescription(unsigned int order, unsigned int dimension,
                                         zsp::SphericalHarmonic::Sorting const& sorting);
};

} // namespace Vorta
