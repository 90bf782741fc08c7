/*
 * Derives a plane from the cross product of two triangle edges, whose length must not be zero.
 */
#include "geometry/ZspPlane.h"

namespace zsp
{

void Plane::Set(Point3 const& a, Point3 const& b, Point3 const& c)
{
    Point3 const n = (b - a).Cross(c - a);
    normal = n / n.Length();
    offset = normal.Dot(a);
}

} // namespace zsp
