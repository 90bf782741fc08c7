// A planar polygon in space given by its vertices in order, with a point-in-polygon test that
// tolerates points slightly off its plane. The vertex order sets the orientation: the plane's
// normal follows the right-hand rule on the first non-degenerate triple of vertices.
#pragma once

#include "geometry/ZspPlane.h"
#include "geometry/ZspPoint3Array.h"

namespace zsp
{

class Polygon
{
public:
    Polygon() = default;
    explicit Polygon(Point3Array const& vertices) : m_vertices(vertices) {}

    Point3Array const& GetVertices() const noexcept { return m_vertices; }

    // Unit direction from vertex 0 to vertex 1 (unnormalised when shorter than 1e-6); +x for
    // fewer than two vertices or when the first two coincide.
    Point3 BasisU() const;
    // normal × BasisU(), made unit when longer than 1e-6; +y for fewer than two vertices.
    // With BasisU it spans the polygon's plane.
    Point3 BasisV() const;
    // The polygon's plane; for fewer than three vertices (or only collinear ones) a plane
    // containing them, chosen as upright as the vertices allow.
    Plane PlaneCCW() const;
    // True when q lies within the tolerance of the plane (the tolerance bounds the squared
    // distance) and inside the polygon by the crossing-number rule. False below three vertices.
    // Points on the boundary count by the 1e-4 rule: a vertex plane coordinate t of magnitude
    // below 1e-4 is taken as −1e-4, so no vertex lies on the test ray.
    bool Contains(Point3 const& q, double tolerance) const;

private:
    Plane planeThroughTwoVertices() const;

    Point3Array m_vertices;
};

} // namespace zsp
