/*
 * Keeps the speakers' azimuths in a sorted table and turns a source direction into gains for the
 * two speakers around it. The table is either computed from positions or swapped in from a
 * prepared panner; both ways end in forceUpdate, since gains worked out from the old table no
 * longer fit.
 */
#include "pan/VortaAngularPanning.h"

#include "utils/VortaSpeakers.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <utility>

namespace Vorta
{

AngularPanning::AngularPanning(unsigned int numInputs, unsigned int numOutputs)
    : AmplitudePanning(numInputs, numOutputs, Type::Angular)
{
    SetLoudspeakerPositions(Speakers::GetDefaultPositionsForDimension(numOutputs, 2), zsp::Immediateness::Immediate);
}

AngularPanning::~AngularPanning() = default;

void AngularPanning::updateSpeakerPositions(zsp::Point3Array const& localPositions,
                                            zsp::Immediateness const& immediateness)
{
    speakerAzimuths.clear();
    for (unsigned int i = 0; i < localPositions.Size(); ++i)
        speakerAzimuths[std::atan2(localPositions[i].y, localPositions[i].x)] = i;
    forceUpdate(immediateness);
}

void AngularPanning::adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness)
{
    // The cast is unchecked, so prepared must be an AngularPanning. Swapping copies no entries and
    // leaves the old table to prepared.
    speakerAzimuths.swap(static_cast<AngularPanning&>(prepared).speakerAzimuths);
    forceUpdate(immediateness);
}

void AngularPanning::Convert(zsp::Point3 const& p, zsp::VectorSpan<double>& row, unsigned int /*source*/)
{
    if (row.Size() == 0 || speakerAzimuths.empty())
        return;
    if (row.Size() == 1)
    {
        row[0] = 1.0;
        return;
    }
    double theta = std::atan2(p.y, p.x);

    // The enclosing pair; wraps around between the last and the first azimuth.
    auto upper = speakerAzimuths.upper_bound(theta);
    auto lower = upper;
    // Both ends of the table mean the same gap, from the last azimuth across ±π to the first.
    if (upper == speakerAzimuths.end() || upper == speakerAzimuths.begin())
    {
        lower = std::prev(speakerAzimuths.end());
        upper = speakerAzimuths.begin();
    }
    else
    {
        lower = std::prev(upper);
    }

    double const lowerAzimuth = lower->first;
    double upperAzimuth = upper->first;
    // With speakers at π and −π/2 and a source at −3π/4, the upper azimuth becomes 3π/2 and theta
    // 5π/4, so t is π/4 and both gains are equal. A single entry is its own neighbour; the full
    // turn added keeps the divisor below from being zero.
    while (upperAzimuth <= lowerAzimuth)
        upperAzimuth += 2.0 * std::numbers::pi;
    while (theta < lowerAzimuth)
        theta += 2.0 * std::numbers::pi;

    // The cap stops rounding in the unwrapping from taking t past π/2, where the cosine turns
    // negative.
    double const t = (std::min(upperAzimuth, theta) - lowerAzimuth) * (std::numbers::pi / 2.0) /
                     (upperAzimuth - lowerAzimuth);
    std::fill(row.begin(), row.end(), 0.0);
    row[lower->second] = std::cos(t);
    row[upper->second] = std::sin(t); // written second: one speaker alone gets sin t
}

} // namespace Vorta
