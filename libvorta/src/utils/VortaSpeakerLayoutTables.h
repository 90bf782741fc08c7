// The constant data of the standard loudspeaker layouts, kept apart from the code that builds
// positions from it.
#pragma once

#include "utils/VortaSpeakers.h"

#include <span>

namespace Vorta::SpeakerLayoutTables
{

using Type = StandardSpeakerLayout::Type;

// The direction table of a layout. An empty list stands for one value shared by every
// loudspeaker; a layout without azimuths has no direction table.
struct LayoutDirections
{
    std::span<double const> azimuths;
    std::span<double const> elevations;
    double elevationForAll = 0.0;
    std::span<double const> distances;
    std::span<float const> singlePrecisionDistances; // measured distances kept as floats
    double distanceForAll = 1.0;
    double azimuthOffset = 0.0; // added to every azimuth when the vector is built
};

struct CartesianInches
{
    double x, y, z;
};

// Every name of every type, types in value order, names in catalogue order.
void AddLayoutNames(zsp::StringMap<Type>& map);
// For the 52 types; zeros for any other value.
StandardSpeakerLayout::Infos GetInfos(Type type);
// Empty for the types whose positions are computed or Cartesian, and for unknown values.
LayoutDirections GetLayoutDirections(Type type);
// The 124 points of the Virginia Tech cube, layer 1 (64 points) to layer 4 (20 points each).
std::span<CartesianInches const> GetVirginiaTechCube();

} // namespace Vorta::SpeakerLayoutTables
