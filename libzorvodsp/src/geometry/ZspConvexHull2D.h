// The convex hull of points projected on the x-y plane, by a Graham scan, and the test whether
// a point lies inside it. Self-contained: no external hull library.
#pragma once

#include "containers/ZspVector.h"
#include "geometry/ZspPoint3Array.h"

#include <cstdint>
#include <utility>

namespace zsp
{

class ConvexHull2D
{
public:
    // One work record of the angular sort. Each carries a copy of the pivot, since the qsort
    // comparison sees only two records.
    struct Point2D
    {
        double x = 0.0;
        double y = 0.0;
        std::uint64_t position = 0; // 1-based position in the input
        mutable bool removed = false; // set by the comparison: nearer of two points on one ray
        double pivotX = 0.0;
        double pivotY = 0.0;
    };

    ConvexHull2D() = default;
    explicit ConvexHull2D(Point3Array const& points);

    // Copies the points (unless given the object's own input list) and recomputes the hull.
    void SetPoints(Point3Array const& points);

    Point3Array const& GetPoints() const noexcept { return m_points; }
    // The hull vertices clockwise seen from +z, ending with the pivot (lowest y, then largest
    // x), with z = 0. For at most one input point, a copy of the input (z kept).
    Point3Array const& GetHull() const noexcept { return m_hull; }

    // True when q (its x and y) lies inside the hull or on its boundary. An empty hull and a
    // one-point hull contain every point; a two-point hull contains the line through them.
    bool Contains(Point3 const& q) const;

    // Recomputes the hull from the input points.
    void update();

    // Exchanges the two hulls' points, vertices and work space; allocates nothing.
    void Swap(ConvexHull2D& other) noexcept
    {
        // Through the vector base: its moves take the storage.
        std::swap(static_cast<Vector<Point3>&>(m_points), static_cast<Vector<Point3>&>(other.m_points));
        std::swap(static_cast<Vector<Point3>&>(m_hull), static_cast<Vector<Point3>&>(other.m_hull));
        std::swap(m_work, other.m_work);
    }

    // The scan over m sorted records (pivot first); the hull gets the stack, top first.
    static void graham(Point2D const* sorted, Point3Array& hull, unsigned long m);

    // qsort comparison of the angular order around the pivot: negative when a comes first.
    // Points on one ray from the pivot compare by distance: the nearer is marked removed and
    // comes first; for two equal points the one with the smaller position is marked and the
    // result is 0.
    static int ComparePoint2D(void const* a, void const* b);

private:
    Point3Array m_points;
    Point3Array m_hull;
    Vector<Point2D> m_work;
};

} // namespace zsp
