/*
 * Turns a source position into one gain per loudspeaker from blurred squared distances, scaled to
 * unit energy. Setters and layout changes store their state first and then force a re-pan, which
 * relies on the barycentre, the spread settings and, in the plane variant, the hull being up to
 * date. Both variants share one gain computation; the plane variant then attenuates sources
 * outside its hull. The distances go through a scratch buffer owned by the panner, so two
 * conversions on the same panner must not overlap.
 */
#include "pan/VortaDbapPanning.h"

#include "pan/VortaNullPanning.h"
#include "utils/VortaSpeakers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vorta
{

namespace
{

// Keeps a source sitting on a speaker from dividing by zero.
constexpr double kBlurFloor = 1e-10;

double square(double x)
{
    return x * x;
}

} // namespace

// ---- DbapPanning ----

DbapPanning::DbapPanning(unsigned int numInputs, unsigned int numOutputs, Type const& type)
    : AmplitudePanning(numInputs, numOutputs, type), spreadByDirection(numInputs), squaredDistances(numOutputs)
{
}

DbapPanning::~DbapPanning() = default;

void DbapPanning::SetSpreadMode(Spread::Mode const& mode)
{
    spreadMode = mode;
    updateDbap();
}

void DbapPanning::SetDirectionalSpreadFactor(unsigned int source, double const* factors)
{
    // A null pointer or an unknown source is ignored silently, without a re-pan.
    if (factors == nullptr || source >= spreadByDirection.Size())
        return;
    // Percent to a fraction in 0 .. 1: 250 becomes 1.0, 50 becomes 0.5 and -10 becomes 0.
    auto const unit = [](double percent) { return std::clamp(percent, 0.0, 100.0) * 0.01; };
    spreadByDirection[source] = {unit(factors[0]), unit(factors[1]), unit(factors[2])};
    updateDbap();
}

void DbapPanning::computeGains(zsp::Point3 const& p, zsp::VectorSpan<double>& g, unsigned int source,
                               bool horizontal)
{
    zsp::Point3Array const& s = speakers.local;
    zsp::Point3 const& c = barycenter;
    // The smallest of the three sizes bounds every loop, so gains beyond it are left as the caller
    // passed them.
    unsigned long const n = std::min({g.Size(), s.Size(), squaredDistances.Size()});
    if (n == 0)
        return;
    // The squared distances, then the gains, speaker by speaker (loops the compiler runs on
    // several speakers at a time); the sum of the inverses in speaker order.
    double* const v = squaredDistances.Data();
    // This mode does not look at the horizontal flag: heights count here even for the plane
    // variant, unless the z factor removes them.
    if (spreadMode == Spread::Mode::Directional)
    {
        // The factors shrink offsets, so their complements are squared to weight squared offsets:
        // 0.5 on an axis leaves a quarter of its squared offset, and 1 removes the axis.
        SpreadByDirection const& f = spreadByDirection[source];
        double const fx = square(1.0 - f.x);
        double const fy = square(1.0 - f.y);
        double const fz = square(1.0 - f.z);
        for (unsigned long i = 0; i < n; ++i)
            v[i] = square(p.x - s[i].x) * fx + square(p.y - s[i].y) * fy + square(p.z - s[i].z) * fz;
    }
    else
    {
        // The blend is made on squared distances: at 50 %, 2 to the speaker and 4 to the centre
        // give 3. At 100 % every speaker gets the same value, hence the same gain, 1/√n.
        double const blur = GetOmniSpreadFactor(source) * 0.01;
        double const toCentre = square(p.x - c.x) + square(p.y - c.y) + (horizontal ? 0.0 : square(p.z - c.z));
        double const toSpeakerWeight = 1.0 - blur;
        double const centreTerm = blur * toCentre;
        if (horizontal)
            for (unsigned long i = 0; i < n; ++i)
                v[i] = toSpeakerWeight * (square(p.x - s[i].x) + square(p.y - s[i].y)) + centreTerm;
        else
            for (unsigned long i = 0; i < n; ++i)
                v[i] = toSpeakerWeight * (square(p.x - s[i].x) + square(p.y - s[i].y) + square(p.z - s[i].z)) +
                       centreTerm;
    }
    for (unsigned long i = 0; i < n; ++i)
    {
        // Added to every speaker alike, so equal distances still give equal gains. A source
        // exactly on a speaker gets 1e5 before scaling instead of infinity.
        v[i] += kBlurFloor;
        g[i] = 1.0 / std::sqrt(v[i]);
    }
    // Each unscaled gain is 1/√v, so this sum is their energy and dividing by its root brings the
    // energy to 1. Distances 1 and 2 give 1 + 0.25 = 1.25, and gains of about 0.894 and 0.447.
    double sumOfInverses = 0.0;
    for (unsigned long i = 0; i < n; ++i)
        sumOfInverses += 1.0 / v[i];
    double const scale = 1.0 / std::sqrt(sumOfInverses);
    for (unsigned long i = 0; i < n; ++i)
        g[i] *= scale;
}

// ---- DbapPanning2D ----

Pan* DbapPanning2D::Create(unsigned int numInputs, unsigned int numOutputs)
{
    if (numOutputs == 0)
        return new NullPanning(numInputs, 0);
    return new DbapPanning2D(numInputs, numOutputs);
}

DbapPanning2D::DbapPanning2D(unsigned int numInputs, unsigned int numOutputs)
    : DbapPanning(numInputs, numOutputs, Type::Dbap2D)
{
    // Set here and not in the DbapPanning constructor, where virtual calls would not yet reach
    // this class's overrides and the hull members would not exist.
    SetLoudspeakerPositions(Speakers::GetDefaultPositionsForDimension(numOutputs, 2), zsp::Immediateness::Immediate);
}

DbapPanning2D::~DbapPanning2D() = default;

void DbapPanning2D::rebuildHull(zsp::Point3Array const& localSpeakers)
{
    hull.SetPoints(localSpeakers);
    // The hull is flat; its vertices take back the heights of their speakers, since the
    // attenuation outside measures three-dimensional distances.
    hullVertices = hull.GetHull();
    // The match on x and y is exact. When several speakers stand at the same x and y, the first in
    // layout order gives the height.
    for (zsp::Point3& v : hullVertices)
        for (zsp::Point3 const& s : localSpeakers)
            if (s.x == v.x && s.y == v.y)
            {
                v.z = s.z;
                break;
            }
    hullDirty = false;
}

void DbapPanning2D::updateSpeakerPositions(zsp::Point3Array const& localSpeakers,
                                           zsp::Immediateness const& immediateness)
{
    // Raised before the rebuild, which clears it only at its end: if the rebuild throws, the next
    // conversion tries again. The barycentre and the hull must both be renewed before the forced
    // update, since conversions read them.
    hullDirty = true;
    barycenter = localSpeakers.GetBarycenter();
    rebuildHull(localSpeakers);
    forceUpdate(immediateness);
}

void DbapPanning2D::adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness)
{
    // The cast is unchecked, so the prepared panner must be a DbapPanning2D. Swapping hands over
    // its finished hull without recomputing it; the prepared panner is left with the old hull
    // beside its own barycentre.
    auto& other = static_cast<DbapPanning2D&>(prepared);
    barycenter = other.barycenter;
    hull.Swap(other.hull);
    // Through the vector base: its moves take the storage.
    std::swap(static_cast<zsp::Vector<zsp::Point3>&>(hullVertices),
              static_cast<zsp::Vector<zsp::Point3>&>(other.hullVertices));
    // The flag travels with the hull it describes, so a hull that was still stale is rebuilt at
    // the next conversion.
    std::swap(hullDirty, other.hullDirty);
    forceUpdate(immediateness);
}

void DbapPanning2D::Convert(zsp::Point3 const& p, zsp::VectorSpan<double>& g, unsigned int source)
{
    if (hullDirty)
        rebuildHull(speakers.local);
    computeGains(p, g, source, true);
    // Inside the hull, or without any vertices, the unit-energy gains stand as they are.
    if (hullVertices.IsEmpty() || hull.Contains(p))
        return;
    // The reference is the nearest vertex, not the nearest point on an edge. For speakers at (±1,
    // ±1, 0) and a source at (0, 3, 0), the factor is (1 + √2) / (1 + 3), about 0.604. The added 1
    // keeps the divisor from reaching zero.
    zsp::Point3 const& v = hullVertices[hullVertices.GetClosestPointIndex(p)];
    double const attenuation = (1.0 + (barycenter - v).Length()) / (1.0 + (barycenter - p).Length());
    for (double& gain : g)
        gain *= attenuation;
}

void DbapPanning2D::updateDbap()
{
    forceUpdate(zsp::Immediateness::Ramped);
}

// ---- DbapPanning3D ----

Pan* DbapPanning3D::Create(unsigned int numInputs, unsigned int numOutputs)
{
    if (numOutputs == 0)
        return new NullPanning(numInputs, 0);
    return new DbapPanning3D(numInputs, numOutputs);
}

DbapPanning3D::DbapPanning3D(unsigned int numInputs, unsigned int numOutputs)
    : DbapPanning(numInputs, numOutputs, Type::Dbap3D)
{
    SetLoudspeakerPositions(Speakers::GetDefaultPositionsForDimension(numOutputs, 3), zsp::Immediateness::Immediate);
}

DbapPanning3D::~DbapPanning3D() = default;

void DbapPanning3D::updateSpeakerPositions(zsp::Point3Array const& localSpeakers,
                                           zsp::Immediateness const& /*immediateness*/)
{
    // Comes before the forced update because the omnidirectional blur measures distances to this
    // point; there is no hull to maintain here.
    barycenter = localSpeakers.GetBarycenter();
    forceUpdate(zsp::Immediateness::Ramped);
}

void DbapPanning3D::Convert(zsp::Point3 const& p, zsp::VectorSpan<double>& g, unsigned int source)
{
    // Passing false makes heights count in the omnidirectional mode too. With no outside rule, the
    // energy stays at 1 however far away the source is.
    computeGains(p, g, source, false);
}

void DbapPanning3D::updateDbap()
{
    // The base's spread setters end here, so a change of spread glides to the new gains instead of
    // jumping.
    forceUpdate(zsp::Immediateness::Ramped);
}

} // namespace Vorta
