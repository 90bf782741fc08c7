// Internal helpers of zsp::VbapTriplets shared by its source files.
#pragma once

#include "geometry/ZspPoint3.h"

namespace zsp::vbap
{

// The degree factor of the triplets' elevation test and script export.
inline constexpr double kDegreesPerRadian = 57.29577951308232;

// asin(z / |p|) in degrees; 0 at the origin.
double ElevationDegrees(Point3 const& p);

} // namespace zsp::vbap
