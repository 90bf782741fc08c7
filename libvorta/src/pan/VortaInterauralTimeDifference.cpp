/*
 * Turns a source position into one delay in ms for each ear, and maps the model and latency
 * keywords to their enum values. A position is reduced to an azimuth and an elevation, the chosen
 * model makes half the time difference from them, and the latency mode splits that between the
 * ears. The object's methods add its stored settings, and look up a measured point in the set when
 * the model needs one. Keyword lookups, names and lists all read the same two static tables.
 */
#include "pan/VortaInterauralTimeDifference.h"

#include "hrtf/VortaHrtf.h"

#include "common/ZspExceptions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vorta
{

using ItdType = InterauralTimeDifference::Type;
using LatencyMode = InterauralTimeDifference::LatencyMode;

zsp::StringMap<ItdType> const& InterauralTimeDifference::getTypeMap()
{
    // The order of the rows is the order of the documented list.
    static zsp::StringMap<ItdType> const map = [] {
        zsp::StringMap<ItdType> m;
        // The first keyword of a row is the name GetTypeName returns and the lists show; the
        // others are accepted on lookup. Rows don't follow the enum's numbers: larcherjot (3)
        // stands before measurement (2).
        m.Add(ItdType::Basic, {"basic", "BasicModel", "SphericalHeadBasicModel"});
        m.Add(ItdType::Woodworth, {"woodworth", "SphericalHeadWoodworthModel", "WoodworthModel"});
        m.Add(ItdType::LarcherJot, {"larcherjot", "LarcherJotModel", "Woodworth3d"});
        m.Add(ItdType::Savioja, {"savioja", "SaviojaModel"});
        m.Add(ItdType::Miller, {"miller", "MillerModel"});
        m.Add(ItdType::Measurement, {"measurement", "ITDFromMeasurement"});
        m.Add(ItdType::None, {"none", "NoITD"});
        return m;
    }();
    return map;
}

zsp::StringMap<LatencyMode> const& InterauralTimeDifference::getLatencyModeMap()
{
    static zsp::StringMap<LatencyMode> const map = [] {
        zsp::StringMap<LatencyMode> m;
        m.Add(LatencyMode::FixedLatency, {"fixedlatency", "fixed latency"});
        m.Add(LatencyMode::NoLatency, {"nolatency", "no latency"});
        return m;
    }();
    return map;
}

ItdType InterauralTimeDifference::GetType(zsp::String const& name)
{
    return getTypeMap().GetValueOrThrow(name, "invalid ITD type : ", __FILE__, __LINE__);
}

bool InterauralTimeDifference::FindType(zsp::String const& name, Type& value, zsp::BoundedText& why)
{
    // Uses the same table and prefix as GetType, so both report an unknown name with the same
    // text; change the prefixes together.
    return getTypeMap().Find(name, "invalid ITD type : ", value, why);
}

LatencyMode InterauralTimeDifference::GetLatencyMode(zsp::String const& name)
{
    return getLatencyModeMap().GetValueOrThrow(name, "invalid latency mode : ", __FILE__, __LINE__);
}

bool InterauralTimeDifference::FindLatencyMode(zsp::String const& name, LatencyMode& value, zsp::BoundedText& why)
{
    return getLatencyModeMap().Find(name, "invalid latency mode : ", value, why);
}

zsp::String InterauralTimeDifference::GetTypeName(ItdType const& type)
{
    return getTypeMap().GetPrimaryKey(type);
}

zsp::String InterauralTimeDifference::GetLatencyModeName(LatencyMode const& mode)
{
    return getLatencyModeMap().GetPrimaryKey(mode);
}

zsp::String InterauralTimeDifference::GetListOfAvailableITDType(zsp::String const& separator)
{
    return getTypeMap().GetUniqueListOfKeys(separator, true);
}

zsp::String InterauralTimeDifference::GetListOfAvailableITDLatencyMode(zsp::String const& separator)
{
    return getLatencyModeMap().GetUniqueListOfKeys(separator, true);
}

namespace
{

constexpr double kSpeedOfSound = 343.2; // m/s
constexpr double kMsPerMetre = 1000.0 / kSpeedOfSound;
constexpr double kPi = std::numbers::pi;

// Woodworth's formula with the azimuth folded into the frontal half-plane.
double woodworth(double theta)
{
    // Mirrors a source behind onto the one ahead: 135° gives π/4 + sin 135° = 1.49, the same as
    // 45°. Both branches meet at π/2 with 2.57, so the delay doesn't jump there.
    if (theta > kPi / 2.0)
        return (kPi - theta) + std::sin(theta);
    if (theta < -kPi / 2.0)
        return (-kPi - theta) + std::sin(theta);
    return theta + std::sin(theta);
}

} // namespace

void InterauralTimeDifference::ComputeMonauralDelays(Type type, zsp::Point3 const& point, HrtfPoint const& hrtfPoint,
                                                     double headRadius, double& left, double& right,
                                                     LatencyMode latencyMode)
{
    double const r = headRadius;
    double const distance = std::sqrt(point.x * point.x + point.y * point.y + point.z * point.z);
    // Azimuth from straight ahead toward the right, in [−π, π).
    double a = 270.0 - std::atan2(point.y, point.x) * 180.0 / kPi;
    // atan2 lies in −180 to 180, so a starts between 90 and 450 and at most one turn comes off:
    // (0, −1, 0) gives 360, then 0, and theta = −π. The origin has atan2(0, 0) = 0 and so counts
    // as due right.
    while (a < 0.0)
        a += 360.0;
    while (a >= 360.0)
        a -= 360.0;
    double const theta = (a - 180.0) * kPi / 180.0;
    // The origin would divide by 0, so it gets elevation 0. The clamp keeps a quotient rounded
    // past 1 from making asin return NaN.
    double const phi = distance > 0.0 ? std::asin(std::clamp(point.z / distance, -1.0, 1.0)) : 0.0;

    double tau = 0.0; // half the ITD in ms, > 0 when the left ear lags
    switch (type)
    {
    case Type::Basic:
    {
        // A source inside the head is moved out to its surface. Height enters this model through
        // the distance alone.
        double const d = std::max(r, distance);
        double const s = -std::sin(theta);
        // Law of cosines to an ear at ±r on the side axis. Due right, s = −1 gives dL = d + r and
        // dR = d − r, so tau is r in ms: 0.255 for 0.0875 m.
        double const dL = std::sqrt(std::max(0.0, r * r + d * d - 2.0 * r * d * s));
        double const dR = std::sqrt(std::max(0.0, r * r + d * d + 2.0 * r * d * s));
        tau = (dL - dR) * 0.5 * kMsPerMetre;
        break;
    }
    case Type::Woodworth: tau = 0.5 * (r * kMsPerMetre) * woodworth(theta); break;
    case Type::LarcherJot:
    {
        // u is the sine of the angle away from the median plane; its asin stays within ±π/2, so
        // sources behind need no folding. At elevation 0 this equals Woodworth.
        double const u = std::cos(phi) * std::sin(theta);
        tau = (0.5 * r) * (std::asin(std::clamp(u, -1.0, 1.0)) + u) * kMsPerMetre;
        break;
    }
    case Type::Savioja: tau = 0.5 * (r * kMsPerMetre) * woodworth(theta) * std::cos(phi); break;
    case Type::Miller:
    {
        double const psi = std::asin(std::clamp(std::sin(theta) * std::cos(phi), -1.0, 1.0));
        double const d = std::max(distance, r);
        // t is the length of the tangent from the source to the head. An ear nearer than t is in
        // plain view and takes the straight path; otherwise the path is the tangent plus an arc
        // round the head.
        double const t = std::sqrt(std::max(0.0, d * d - r * r));
        // d is 0 when both the radius and the distance are 0; the test avoids 0 / 0.
        double const alpha = d > 0.0 ? std::acos(std::clamp(r / d, -1.0, 1.0)) : 0.0;
        double const A = std::sqrt(std::max(0.0, r * r + d * d + 2.0 * r * d * std::sin(psi)));
        double const B = std::sqrt(std::max(0.0, r * r + d * d - 2.0 * r * d * std::sin(psi)));
        double const leftPath = A < t ? A : t + r * (psi + kPi / 2.0 - alpha);
        double const rightPath = B < t ? B : t + r * (kPi / 2.0 - psi - alpha);
        tau = (leftPath - rightPath) * 0.5 * kMsPerMetre;
        break;
    }
    case Type::None: tau = 0.0; break;
    case Type::Measurement:
    default: tau = 0.5 * hrtfPoint.itd; break;
    }

    if (latencyMode == LatencyMode::NoLatency)
    {
        // Twice tau is the whole ITD; its sign picks the ear that carries it, and the other gets
        // 0.
        left = std::max(2.0 * tau, 0.0);
        right = std::max(-2.0 * tau, 0.0);
    }
    else
    {
        // The base must not fall below |tau|, or the nearer ear's delay would be negative. With
        // |tau| up to 1 the mean of both ears stays at 1 ms.
        double const base = std::max(1.0, std::fabs(tau));
        left = base + tau;
        right = base - tau;
    }
}

void InterauralTimeDifference::GetMonauralDelays(zsp::Point3 const& point, HrtfPoint const& hrtfPoint, double& left,
                                                 double& right) const
{
    ComputeMonauralDelays(m_type, point, hrtfPoint, m_headRadius * 0.01, left, right, m_latencyMode);
}

void InterauralTimeDifference::GetMonauralDelays(zsp::Point3 const& point, Hrtf const* set, double& left,
                                                 double& right) const
{
    // Must agree with the default branch of ComputeMonauralDelays, which treats values outside 0
    // to 6 as Measurement. A new model numbered 7 would need this range widened, or it would go
    // through the set.
    bool const measured = m_type == Type::Measurement || static_cast<std::int32_t>(m_type) < 0 ||
                          static_cast<std::int32_t>(m_type) > 6;
    if (!measured)
    {
        static HrtfPoint const unused;
        GetMonauralDelays(point, unused, left, right);
        return;
    }
    if (set == nullptr)
    {
        // Both ears get 0 even with a fixed latency, not the 1 ms base that Type::None gives.
        left = right = 0.0;
        return;
    }
    GetMonauralDelays(point, set->GetNearestHrtfPoint(point), left, right);
}

} // namespace Vorta
