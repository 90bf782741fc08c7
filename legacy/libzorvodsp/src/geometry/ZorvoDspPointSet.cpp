/*
 * Keeps a copy of a layout's points, derives their flat hull and answers whether a point lies
 * within it. Each SetPoints call rebuilds the hull, and Contains reads nothing else. Fewer than
 * two points are their own hull and keep their z.
 */
#include "geometry/ZorvoDspPointSet.h"

#include "geometry/ZorvoDspTriangulation.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

void PointSet::SetPoints(const std::vector<Point3>& points) {
    count_ = static_cast<uint32_t>(points.size());
    ResizeOrThrow(input_, points.size());
    std::copy(points.begin(), points.end(), input_.begin());
    Rebuild();
}

void PointSet::GetPoints(std::vector<Point3>& out) const {
    ResizeOrThrow(out, hull_.size());
    std::copy(hull_.begin(), hull_.end(), out.begin());
}

void PointSet::Rebuild() {
    if (count_ < 2) {
        hull_ = input_;
        return;
    }
    ComputeConvexHull(input_.data(), static_cast<int>(count_), hull_);
    for (Point3& p : hull_) p.z = 0.0f;
}

bool PointSet::Contains(const Point3& point) const {
    const size_t n = hull_.size();
    for (size_t i = 0; i < n; ++i) {
        const Point3& p = hull_[i];
        const Point3& next = hull_[(i + 1) % n];
        // Positive means left of the clockwise edge, thus outside; a one-point hull pairs the
        // point with itself and gives 0.
        const float cross = static_cast<float>((point.y - p.y) * (next.x - p.x) - (next.y - p.y) * (point.x - p.x));
        if (cross > 0.0f) return false;
    }
    return true;
}

}  // namespace zorvodsp
}  // namespace legacy
