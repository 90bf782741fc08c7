#pragma once
// A loudspeaker layout's points and the convex hull of their (x, y) projection, kept clockwise
// so that the interior lies to the right of every edge.

#include <cstdint>
#include <vector>

#include "geometry/ZorvoDspPoint3.h"

namespace legacy {
namespace zorvodsp {

class PointSet {
public:
    void SetPoints(const std::vector<Point3>& points);
    void GetPoints(std::vector<Point3>& out) const;  // the hull points
    void Rebuild();
    // True when (x, y) lies inside or on the hull; an empty or one-point hull contains every point.
    bool Contains(const Point3& point) const;

private:
    std::vector<Point3> input_;
    std::vector<Point3> hull_;
    uint32_t count_ = 0;
};

}  // namespace zorvodsp
}  // namespace legacy
