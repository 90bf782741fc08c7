/*
 * Hands the array to QHull in two dimensions and returns the resulting vertices.
 */
#include "geometry/ZspPoint3Array.h"
#include "geometry/ZspQHull.h"

namespace zsp
{

Point3Array Point3Array::GetConvexHull2D() const
{
    return QHull(2, QHull::Mode::ConvexHull, *this).GetHullVertex();
}

} // namespace zsp
