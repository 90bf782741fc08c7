// What an ambisonic panner reports about its encoding: order, normalisation, near-field
// settings and how the harmonics are computed.
#pragma once

#include "spherical/ZspSphericalHarmonics.h"

#include <cstdint>
#include <ostream>

namespace Vorta
{

// How the spherical harmonics of a direction are obtained; Vorta::HoaEncodingVector names it as
// its Mode.
enum class HoaEncodingMode : std::int32_t
{
    Precise = 0, // "precise", "accurate": evaluated for every direction
    Fast = 1,    // "fast", "approximate": read from tables on a one-degree grid
};

struct HoaEncodingInfos
{
    std::uint32_t order = 0;
    zsp::SphericalHarmonic::Norm normalization = zsp::SphericalHarmonic::Norm::SN3D;
    bool nfcCompensation = false;
    bool nfcHighPass = false;
    double nfcSpeakersRadius = 1.0; // metres
    HoaEncodingMode computationMode = HoaEncodingMode::Precise;

    // Six lines, each ending with a newline: "order : 3", "encoding norm : SN3D",
    // "nfc compensation : false", "nfc high pass : false", "nfc speakers radius : 1 m",
    // "computation mode : precise". Numbers in the C locale.
    void Print(std::ostream& stream) const;
};

} // namespace Vorta
