// The interaural-time-difference models of the binaural panners and how the difference is split
// between the ears: the keyword tables of "/itd/type" and "/itd/latencymode", with the names the
// state dump and the documentation write. Lookups ignore letter case and accept names in double
// quotes.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringMap.h"

#include <cstdint>

namespace Vorta
{

class InterauralTimeDifference
{
public:
    enum class Type : std::int32_t
    {
        Basic = 0,       // straight-line distances to two ear points
        Woodworth = 1,   // spherical head, horizontal plane
        Measurement = 2, // the ITD stored with the nearest measured HRTF point
        LarcherJot = 3,  // Woodworth's formula extended to three dimensions
        Savioja = 4,     // Woodworth's formula weighted by the cosine of the elevation
        Miller = 5,      // spherical head with source distance
        None = 6,
    };

    enum class LatencyMode : std::int32_t
    {
        FixedLatency = 0, // both ears delayed around a fixed latency of at least 1 ms
        NoLatency = 1,    // the nearer ear undelayed, the farther ear carries the whole ITD
    };

    // Throw "invalid ITD type : " or "invalid latency mode : " + the quoted name.
    static Type GetType(zsp::String const& name);
    static LatencyMode GetLatencyMode(zsp::String const& name);
    // The first keyword of the value; empty for a value that is not in the table.
    static zsp::String GetTypeName(Type const& type);
    static zsp::String GetLatencyModeName(LatencyMode const& mode);
    // The names in table order (basic, woodworth, larcherjot, savioja, miller, measurement,
    // none), lower case, joined by the separator.
    static zsp::String GetListOfAvailableITDType(zsp::String const& separator);
    static zsp::String GetListOfAvailableITDLatencyMode(zsp::String const& separator);

    // Filled once on first use (safe from any thread), then only read.
    static zsp::StringMap<Type> const& getTypeMap();
    static zsp::StringMap<LatencyMode> const& getLatencyModeMap();
};

} // namespace Vorta
