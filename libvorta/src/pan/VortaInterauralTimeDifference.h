// The interaural-time-difference models of the binaural panners and how the difference is split
// between the ears: the keyword tables of "/itd/type" and "/itd/latencymode", with the names the
// state dump and the documentation write. Lookups ignore letter case and accept names in double
// quotes. The object holds one panner's settings and turns a source position into the two ear
// delays; it has no lock and runs on the thread that updates the panner's sources.
#pragma once

#include "common/ZspString.h"
#include "geometry/ZspPoint3.h"
#include "containers/ZspStringMap.h"

#include <cstdint>

namespace Vorta
{

class Hrtf;
class HrtfPoint;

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
    // The same without throwing: false, that text written into `why`. Allocates nothing.
    static bool FindType(zsp::String const& name, Type& value, zsp::BoundedText& why);
    static LatencyMode GetLatencyMode(zsp::String const& name);
    // The same without throwing: false, that text written into `why`. Allocates nothing.
    static bool FindLatencyMode(zsp::String const& name, LatencyMode& value, zsp::BoundedText& why);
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

    // The left and right delays in ms of a source at `point` (metres, listener frame: x right,
    // y ahead, z up) for a head of `headRadius` metres. Only Measurement reads `hrtfPoint` (its
    // ITD); values outside the table behave as Measurement. Finite for every point when the
    // radius is above 0.
    static void ComputeMonauralDelays(Type type, zsp::Point3 const& point, HrtfPoint const& hrtfPoint,
                                      double headRadius, double& left, double& right, LatencyMode latencyMode);

    // Plain stores; the radius in centimetres (the owner clamps it).
    void SetType(Type type) noexcept { m_type = type; }
    void SetLatencyMode(LatencyMode mode) noexcept { m_latencyMode = mode; }
    void SetListenerHeadRadius(double centimetres) noexcept { m_headRadius = centimetres; }
    Type GetType() const noexcept { return m_type; }
    LatencyMode GetLatencyMode() const noexcept { return m_latencyMode; }
    double GetListenerHeadRadius() const noexcept { return m_headRadius; }

    // With this object's settings.
    void GetMonauralDelays(zsp::Point3 const& point, HrtfPoint const& hrtfPoint, double& left, double& right) const;
    // Measurement reads the set's point nearest to `point`; without a set both delays are 0.
    // The other models never consult the set.
    void GetMonauralDelays(zsp::Point3 const& point, Hrtf const* set, double& left, double& right) const;

private:
    Type m_type = Type::Measurement;
    LatencyMode m_latencyMode = LatencyMode::FixedLatency;
    double m_headRadius = 8.75; // cm
};

} // namespace Vorta
