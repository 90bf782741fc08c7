/*
 * Pans a source over the two loudspeakers around its direction and guards that with a validity
 * check of the layout. A new layout passes checkReferencePoint before its pairs are built, then a
 * forced update re-pans the sources; Convert works from the pairs and the isValid flag this leaves
 * behind. The base class holds the search and the checks, while the derived classes supply the
 * normalisation and load the default layout in their own constructors, where their overrides can
 * already be reached.
 */
#include "pan/VortaVbap2DPanning.h"

#include "common/ZspExceptions.h"
#include "geometry/ZspPolygon.h"
#include "geometry/ZspQHull.h"
#include "utils/VortaSpeakers.h"

#include <cmath>
#include <utility>

namespace Vorta
{

VectorBased2DPanning::VectorBased2DPanning(unsigned int numInputs, unsigned int numOutputs, Type const& type)
    : AmplitudePanning(numInputs, numOutputs, type), pairs(numOutputs), lastPairs(numInputs)
{
}

VectorBased2DPanning::~VectorBased2DPanning() = default;

void VectorBased2DPanning::Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source)
{
    for (double& g : gains)
        g = 0.0;
    if (!isValid)
        return;
    if (pairs.GetNumSpeakers() < 2)
    {
        addGains(localPosition, gains);
        normalizeGains(gains);
        return;
    }
    // The row is zero but for the pair's two outputs: what addGains would add, normalised.
    unsigned int unhinted = pairs.GetNumSpeakers();
    // A reference, so that the search can store the pair it finds for this source. An index beyond
    // lastPairs starts from a local value equal to the loudspeaker count, which names no pair.
    unsigned int& hint = source < lastPairs.Size() ? lastPairs[source] : unhinted;
    VectorBase::SpeakerPairs::PairGains const pair = pairs.GetPairGains(localPosition, hint);
    gains[pair.first] += pair.firstGain;
    gains[pair.second] += pair.secondGain;
    if (pair.first == pair.second) // pairs not built yet
        normalizeGains(gains);
    else
        normalizePairGains(gains, pair.first, pair.second);
}

// The two indices go unused here: normalising the whole row gives the same values, so a type
// overrides this only to skip the zeros.
void VectorBased2DPanning::normalizePairGains(zsp::VectorSpan<double>& gains, unsigned int, unsigned int)
{
    normalizeGains(gains);
}

void VectorBased2DPanning::updateSpeakerPositions(zsp::Point3Array const& localSpeakers,
                                                  zsp::Immediateness const& immediateness)
{
    if (GetNumOutputs() >= 2)
    {
        // Must precede Build: a refusal throws past it, so the former pairs stay untouched while
        // isValid keeps Convert silent.
        checkReferencePoint(localSpeakers);
        pairs.Build(localSpeakers);
    }
    // Also with a single output: its sources would otherwise stay silent until they move.
    forceUpdate(immediateness);
}

void VectorBased2DPanning::adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness)
{
    // The cast requires prepared to be of this class family. It receives the old table in
    // exchange; lastPairs stays, as a stale index only changes where a search begins.
    auto& other = static_cast<VectorBased2DPanning&>(prepared);
    std::swap(pairs, other.pairs);
    std::swap(isValid, other.isValid);
    forceUpdate(immediateness);
}

void VectorBased2DPanning::refuse(char const* message, unsigned long line)
{
    // Cleared before the forced update, so that the sources are re-panned to Convert's zeros.
    isValid = false;
    forceUpdate(zsp::Immediateness::Ramped);
    throw zsp::Exception(message, zsp::SourceLineInfo("VortaVbap2DPanning", line));
}

void VectorBased2DPanning::checkReferencePoint(zsp::Point3Array const& localSpeakers)
{
    if (!localSpeakers.IsEmpty())
    {
        // Heights are measured against the first loudspeaker: 0 and 0.05 pass, 0 and 0.06 are
        // refused.
        double const z0 = localSpeakers[0].z;
        for (zsp::Point3 const& p : localSpeakers)
            if (std::fabs(z0 - p.z) > 0.05)
                refuse("cannot build a 2-D vector-base panning as the loudspeaker setup is not planar.", 192);
    }
    if (localSpeakers.Size() < 3)
    {
        isValid = true;
        forceUpdate(zsp::Immediateness::Ramped);
        return;
    }
    bool inside = false;
    try
    {
        zsp::Polygon const hull(localSpeakers.SortedByAscendingAzimuth().GetConvexHull2D());
        inside = hull.Contains(zsp::Point3::Origin(), 1e-5);
    }
    catch (zsp::QHull::Error const&)
    {
        inside = false; // loudspeakers on one line enclose nothing
    }
    if (!inside)
        refuse("invalid loudspeaker setup for 2-D vector-base panning: the reference position must be 'inside' the "
               "loudspeaker setup.",
               216);
    isValid = true;
}

Vbap2DPanning::Vbap2DPanning(unsigned int numInputs, unsigned int numOutputs)
    : VectorBased2DPanning(numInputs, numOutputs, Type::Vbap2D)
{
    SetLoudspeakerPositions(Speakers::GetDefaultPositionsForDimension(numOutputs, 2), zsp::Immediateness::Immediate);
}

Vbap2DPanning::~Vbap2DPanning() = default;

void Vbap2DPanning::normalizeGains(zsp::VectorSpan<double>& gains)
{
    VectorBase::NormalizeEnergy(gains);
}

void Vbap2DPanning::normalizePairGains(zsp::VectorSpan<double>& gains, unsigned int first, unsigned int second)
{
    VectorBase::NormalizeEnergyOfPair(gains, first, second);
}

Vbip2DPanning::Vbip2DPanning(unsigned int numInputs, unsigned int numOutputs)
    : VectorBased2DPanning(numInputs, numOutputs, Type::Vbip2D)
{
    SetLoudspeakerPositions(Speakers::GetDefaultPositionsForDimension(numOutputs, 2), zsp::Immediateness::Immediate);
}

Vbip2DPanning::~Vbip2DPanning() = default;

void Vbip2DPanning::normalizeGains(zsp::VectorSpan<double>& gains)
{
    // Gains of 1 and 3 have shares of 0.25 and 0.75 and become 0.5 and about 0.866, whose squares
    // sum to 1.
    VectorBase::NormalizeIntensity(gains, GetNumOutputs());
}

} // namespace Vorta
