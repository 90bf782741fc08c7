// A plane holding the points p with normal · p = offset.
#pragma once

#include "geometry/ZspPoint3.h"

namespace zsp
{

struct Plane
{
    Point3 normal;
    double offset = 0.0;

    // Through three points: normal = (b − a) × (c − a) made unit, offset = normal · a. The
    // normal follows the right-hand rule (a, b, c counter-clockwise seen from its tip). The
    // points must not be collinear.
    void Set(Point3 const& a, Point3 const& b, Point3 const& c);
};

} // namespace zsp
