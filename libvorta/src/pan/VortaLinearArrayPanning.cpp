/*
 * Pans along a straight line by bending it into a circle. Speaker changes go through
 * updateSpeakerPositions, which maps the whole line for the inner panner; source moves go through
 * Convert, which maps with the same ends and lets the inner panner fill the gains. The ends and
 * the inner panner must therefore change together.
 */
#include "pan/VortaLinearArrayPanning.h"

#include "common/ZspExceptions.h"
#include "geometry/ZspAngles.h"
#include "wfs/WFSArray.h"

#include <algorithm>
#include <cmath>

namespace Vorta
{

Pan* LinearArrayPanning::Create(unsigned int numSources, unsigned int numSpeakers)
{
    return new LinearArrayPanning(numSources, numSpeakers);
}

LinearArrayPanning::LinearArrayPanning(unsigned int numSources, unsigned int numSpeakers)
    : AmplitudePanning(numSources, numSpeakers, Type::Laap)
{
    // The result stays owned by made until the cast has succeeded, so a panner of another type is
    // destroyed when the constructor throws.
    std::unique_ptr<Pan> made(Pan::Create(numSources, numSpeakers, Type::Vbap2D, DefaultSubType));
    auto* inner = dynamic_cast<Vbap2DPanning*>(made.get());
    // Without its inner panner (too many loudspeakers for its default ring) this one could
    // only be silent: let the factory make the null panner instead.
    if (inner == nullptr)
        throw zsp::Exception("cannot build the 2-D vector-base panning of the speaker array",
                             zsp::SourceLineInfo("VortaLinearArrayPanning", __LINE__));
    made.release();
    innerPanner.reset(inner);

    wfs::WfsArray line;
    line.SetNumSpeakers(numSpeakers);
    line.SetSpacing(50.0);
    line.SetDistanceToRef(4.0);
    // This reaches updateSpeakerPositions, which uses innerPanner, so the pointer must be set
    // first.
    SetLoudspeakerPositions(line.GetSpeakerPositions(), zsp::Immediateness::Immediate);
}

LinearArrayPanning::~LinearArrayPanning() = default;

zsp::Point3 LinearArrayPanning::mapToCircular(zsp::Point3 const& point, double lowX, double highX)
{
    double azimuth = 0.0; // a line without length: the front
    if (highX > lowX)
    {
        // With ends −1.75 and 1.75, x = 0 gives 0.5 · 358 − 179 = 0 degrees; x = 9 is clamped to
        // 1.75 and gives 179.
        double const x = std::clamp(point.x, lowX, highX);
        azimuth = (x - lowX) / (highX - lowX) * 358.0 - 179.0;
    }
    // Through the mathematical angle 90 − azimuth, wrapped as the regular ring does.
    double const a = zsp::Angles::WrapDegrees360(270.0 - azimuth);
    // Azimuth 0 gives a = 270 and t = 90 degrees, hence the point (0, 1, 0).
    double const t = zsp::Angles::WrapRadiansPi(zsp::Angles::DegreesToRadians(a - 180.0));
    return {std::cos(t), std::sin(t), 0.0};
}

zsp::Point3 LinearArrayPanning::mapToCircular(zsp::Point3 const& point) const
{
    return mapToCircular(point, minX, maxX);
}

void LinearArrayPanning::updateSpeakerPositions(zsp::Point3Array const& localSpeakers,
                                                zsp::Immediateness const& immediateness)
{
    zsp::Point3Array line = localSpeakers;
    for (zsp::Point3& p : line)
        p.z = 0.0;
    if (!line.AllElementsAreCollinear(1e-7) || !line.IsParallelToXAxis(0.01))
        throw zsp::Exception("the speaker array must be linear, along the x-axis.",
                             zsp::SourceLineInfo("VortaLinearArrayPanning", 129));

    zsp::Range<double> const range = line.GetXRange();
    for (zsp::Point3& p : line)
        p = mapToCircular(p, range.lower, range.upper);
    innerPanner->SetLoudspeakerPositions(line, immediateness);
    // Only once the inner panner took the mapped line, so that both always describe one line.
    minX = range.lower;
    maxX = range.upper;
    forceUpdate(immediateness);
}

void LinearArrayPanning::adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness)
{
    // AdoptLayoutFrom has compared the typeids, so the cast holds. The swap hands the former inner
    // panner to prepared instead of destroying it here.
    auto& other = static_cast<LinearArrayPanning&>(prepared);
    innerPanner.swap(other.innerPanner);
    minX = other.minX;
    maxX = other.maxX;
    forceUpdate(immediateness);
}

void LinearArrayPanning::Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains,
                                 unsigned int source)
{
    // The inner panner has spread factors of its own, so the current one is passed on at each
    // conversion, also to one just swapped in.
    innerPanner->SetOmniSpreadFactor(source, GetOmniSpreadFactor(source), zsp::Immediateness::Ramped);
    innerPanner->Convert(mapToCircular(localPosition), gains, source);
}

} // namespace Vorta
