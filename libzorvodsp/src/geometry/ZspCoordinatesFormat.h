// The named coordinate formats in which positions arrive as lists of numbers (OSC messages,
// loudspeaker layouts, SOFA positions), and their keyword table. Each format has exactly one
// key; keys ignore case and may be written between double quotes.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringMap.h"

#include <cstdint>

namespace zsp::Coordinates
{

// Values are stable: they index the values-per-point table.
enum class Format : std::int32_t
{
    Xyz = 0,           // "xyz"
    Xy = 1,            // "xy"
    XIncrement = 2,    // "x++"
    YIncrement = 3,    // "y++"
    ZIncrement = 4,    // "z++"
    Ade = 5,           // "ade": navigational azimuth, distance, elevation
    Aed = 6,           // "aed": navigational azimuth, elevation, distance
    Ae = 7,            // "ae"
    Ad = 8,            // "ad"
    Az = 9,            // "az"
    Azim = 10,         // "azim"
    AzimIncrement = 11, // "azim++"
    Elev = 12,         // "elev"
    ElevIncrement = 13, // "elev++"
    AzimElev = 14,     // "azimelev"
    AzimDist = 15,     // "azimdist"
    Dist = 16,         // "dist"
    DistIncrement = 17, // "dist++"
    DistScale = 18,    // "dist*="
    Vorta3 = 19,       // "vorta3": counter-clockwise azimuth, distance, elevation
    Wfs = 20,          // "wfs": counter-clockwise azimuth, distance
    X = 21,            // "x"
    Y = 22,            // "y"
    Z = 23,            // "z"
    SofaCartesian = 24, // "sofacartesian": x front, y left, z up
    SofaSpherical = 25, // "sofaspherical": counter-clockwise azimuth, elevation, distance
    None = 26,         // "none"
};

inline constexpr Format DefaultFormat = Format::Aed;
inline constexpr unsigned int kNumFormats = 27;

// Values per point: 3 for "xyz", 1 for the single-component and relative formats, 0 for
// "none" and for a value outside the enumeration.
unsigned int GetNumValuesPerPoint(Format const& format);

// The shared keyword table, filled on first use in this order: "xyz", "xy", "ade", "aed",
// "ae", "ad", "az", "x", "y", "z", "azim", "elev", "dist", "azimelev", "azimdist", "x++",
// "y++", "z++", "azim++", "elev++", "dist++", "dist*=", "vorta3", "wfs", "sofacartesian",
// "sofaspherical", "none".
StringMap<Format> const& getCoordinatesFormatMap();

bool IsValidFormatName(String const& key);
// Throws "invalid coordinate format : " followed by the key in double quotes for an unknown key.
Format GetFormat(String const& key);
// The same lookup without an error: false, format unchanged, for an unknown name. Allocates
// nothing for a name held inside its text object (the audio thread parses positions with it).
bool FindFormat(String const& key, Format& format);
// The format's key; empty for a value outside the enumeration.
String GetFormatName(Format const& format);

} // namespace zsp::Coordinates
