// Loudspeaker positions that every panner, the reverberation engine and the scene viewer start
// from: the catalogue of named standard layouts, and default positions for a loudspeaker count.
//
// Conventions: Cartesian metres, x to the right, y to the front, z up, the listener at the
// origin. Azimuths are navigational degrees (0 in front, clockwise seen from above, +90 to the
// right), elevations degrees upward; (a, e, d) is x = d·cos e·sin a, y = d·cos e·cos a,
// z = d·sin e.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringMap.h"
#include "containers/ZspVector.h"
#include "geometry/ZspPoint3Array.h"

#include <cstdint>

namespace Vorta
{

class StandardSpeakerLayout
{
public:
    enum class Type : std::int32_t
    {
        Mono = 0,
        Stereo = 1,
        Stereo21 = 2,
        LRS = 3,
        LCRS = 4,
        Quad = 5,
        Quad41 = 6,
        Surround50 = 7,
        Surround50TV = 8,
        Surround51 = 9,
        Surround51TV = 10,
        Surround60 = 11,
        Surround61 = 12,
        Surround70 = 13,
        Surround71 = 14,
        Octo80 = 15,
        Surround90 = 16,
        Surround91 = 17,
        Auro3D100 = 18,
        Auro3D101 = 19,
        Auro3D130 = 20,
        Auro3D131 = 21,
        Surround220 = 22,
        Surround222 = 23,
        ZorvoStudio1 = 24,
        ZorvoStudio1WithLfe = 25,
        ZorvoStudio1LowRing = 26,
        ZorvoStudio4 = 27,
        ZorvoStudio4LowRing = 28,
        Bbc740 = 29,
        Cube = 30,
        NotamSirius = 31,
        NotamSiriusWithLfe = 32,
        RadioFranceLab = 33,
        RadioFranceLabWithLfe = 34,
        FranceTvLab = 35,
        ZkmKubus = 36,
        SatosphereMontreal = 37,
        VilniusLmta = 38,
        EqualArea64 = 39,
        GenevaCme = 40,
        HfmtHamburg = 41,
        QmulPerformanceLab = 42,
        QmulPerformanceLabEarLevel = 43,
        MusicUnit130 = 44,
        MusicUnit131 = 45,
        VirginiaTechCube = 46,
        VirginiaTechCubeLayer1 = 47,
        VirginiaTechCubeLayer2 = 48,
        VirginiaTechCubeLayer3 = 49,
        VirginiaTechCubeLayer4 = 50,
        None = 51,
    };

    struct Infos
    {
        std::uint32_t numSpeakers = 0; // LFE channels not counted
        std::uint32_t numLfe = 0;
        bool horizontal = false; // every loudspeaker at elevation 0
    };

    // The type of a name or alias (case ignored, surrounding double quotes allowed). Throws
    // "invalid type : " + the quoted name for a name that is not in the catalogue.
    static Type GetType(zsp::String const& name);
    // The catalogue's keywords, filled once on first use (safe from any thread); the first name
    // of each type is its primary name.
    static zsp::StringMap<Type> const& getTypeMap();

    // 0, 0, false for None and for any value outside the enumeration.
    static Infos getInfos(Type type);
    // One value per loudspeaker in loudspeaker order: azimuths and elevations in degrees (empty
    // for the Cartesian layouts, None and unknown values), distances in metres (numSpeakers
    // values; 1 where the catalogue gives no distance).
    static zsp::Vector<double> getSpeakerAzimuths(Type type);
    static zsp::Vector<double> getSpeakerElevations(Type type);
    static zsp::Vector<double> getSpeakerDistances(Type type);

    // The loudspeaker and LFE positions of the layout; no point at all for an unknown value.
    explicit StandardSpeakerLayout(Type type);

    Type GetLayoutType() const noexcept { return m_type; }
    zsp::Point3Array const& GetSpeakerPositions() const noexcept { return m_speakerPositions; }
    zsp::Point3Array const& GetLfePositions() const noexcept { return m_lfePositions; }

private:
    Type m_type;
    zsp::Point3Array m_speakerPositions;
    zsp::Point3Array m_lfePositions;
};

// Default positions for a loudspeaker count, each a new array of points at distance 1; a count
// of 0 always gives an empty array.
class Speakers
{
public:
    // count points on the horizontal unit circle: the first in front, then clockwise, at
    // azimuths i·360/count (the step rounded in single precision).
    static zsp::Point3Array GetRegularlySpaced(std::uint32_t count);
    // 1 to 8: "1.0", "2.0", "LRS", "quadri", "5.0", "6.0", "7.0", "cube" (three-dimensional);
    // more: the ring.
    static zsp::Point3Array GetDefaultPositions(std::uint32_t count);
    // 2, 4, 5: "2.0", "quadri", "5.0"; any other count: the ring.
    static zsp::Point3Array GetDefaultPositionsFor2D(std::uint32_t count);
    // 5: the square of four at ±45° and ±135° plus the zenith; a count the nearly uniform
    // sampling has a table for: that set; any other count of 6 or more: the equal-area
    // partition.
    static zsp::Point3Array GetDefaultPositionsFor3D(std::uint32_t count);
    // The 2-D positions for dimension 2, the 3-D positions for any other value.
    static zsp::Point3Array GetDefaultPositionsForDimension(std::uint32_t count, std::uint32_t dimension);

    // The named layout for 1 to 8 loudspeakers, an empty array for any other count.
    static zsp::Point3Array getDefaultPositions(std::uint32_t count);
};

} // namespace Vorta
