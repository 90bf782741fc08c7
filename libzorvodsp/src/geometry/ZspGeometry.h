// Free geometric helpers shared by the geometry code.
#pragma once

#include "geometry/ZspPoint3.h"

namespace zsp
{

class Point3Array;

namespace Geometry
{

// The angle between two directions in [0, π]. When exactly one of them has length 0, the
// magnitude of the other's mathematical azimuth; 0 when both have length 0.
double Angle(Point3 const& a, Point3 const& b);

// Sorts by increasing mathematical azimuth atan2(y, x); points of equal azimuth end in no
// defined order.
void SortByAscendingAzimuth(Point3Array& points);

} // namespace Geometry
} // namespace zsp
