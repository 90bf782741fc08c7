/*
 * Derives a plane and two in-plane axes from a vertex list and uses the axes to test whether a
 * point lies inside. The containment test projects the vertices onto the axes relative to the
 * query point and counts the edges that cross a ray along the first axis. The second axis depends
 * on the plane and the first axis, and degenerate vertex lists fall back to a plane through the
 * first two vertices.
 */
#include "geometry/ZspPolygon.h"

#include <cmath>

namespace zsp
{

namespace
{
// At or below the minimum length p comes back unchanged, so a zero vector is never divided by its
// length.
Point3 normalizedIfLongerThan(Point3 const& p, double minimumLength)
{
    double const length = p.Length();
    return length > minimumLength ? p / length : p;
}
} // namespace

Point3 Polygon::BasisU() const
{
    if (m_vertices.Size() < 2)
        return Point3::UnitX();
    Point3 const d = m_vertices[1] - m_vertices[0];
    if (d.Length() == 0.0)
        return Point3::UnitX();
    return normalizedIfLongerThan(d, 1e-6);
}

Point3 Polygon::BasisV() const
{
    if (m_vertices.Size() < 2)
        return Point3::UnitY();
    return normalizedIfLongerThan(PlaneCCW().normal.Cross(BasisU()), 1e-6);
}

Plane Polygon::planeThroughTwoVertices() const
{
    Point3 const d = normalizedIfLongerThan(m_vertices[1] - m_vertices[0], 1e-6);
    // d × y is horizontal and perpendicular to d. It vanishes for an upright d, and +z then takes
    // its place.
    Point3 w = d.Cross(Point3::UnitY());
    double const length = w.Length();
    w = length < 1e-6 ? Point3(0.0, 0.0, 1.0) : w / length;
    // Removes what the +z fallback may still have along d, so that the plane contains both
    // vertices.
    w = normalizedIfLongerThan(w - d * w.Dot(d), 1e-6);
    return {w, w.Dot(m_vertices[0])};
}

Plane Polygon::PlaneCCW() const
{
    unsigned long const n = m_vertices.Size();
    if (n == 0)
        return {Point3::Origin(), 0.0};
    if (n == 1)
        return {Point3::UnitY(), m_vertices[0].y};
    if (n == 2)
        return planeThroughTwoVertices();
    if (n == 3)
    {
        // Three collinear vertices span no plane: the two-vertex rule keeps the result finite.
        Point3 const c = (m_vertices[1] - m_vertices[0]).Cross(m_vertices[2] - m_vertices[0]);
        if (c.SquaredLength() == 0.0)
            return planeThroughTwoVertices();
        Plane plane;
        plane.Set(m_vertices[0], m_vertices[1], m_vertices[2]);
        return plane;
    }
    // Takes the first triple in index order whose squared cross product exceeds 1e-8. Since i < j
    // < k, the normal keeps the orientation of the vertex order.
    for (unsigned long i = 0; i < n; ++i)
        for (unsigned long j = i + 1; j < n; ++j)
            for (unsigned long k = j + 1; k < n; ++k)
            {
                Point3 const c = (m_vertices[j] - m_vertices[i]).Cross(m_vertices[k] - m_vertices[i]);
                double const squared = c.SquaredLength();
                if (squared > 1e-8)
                {
                    Point3 const normal = c / std::sqrt(squared);
                    return {normal, normal.Dot(m_vertices[i])};
                }
            }
    return planeThroughTwoVertices();
}

bool Polygon::Contains(Point3 const& q, double tolerance) const
{
    unsigned long const n = m_vertices.Size();
    if (n < 3)
        return false;
    Point3 const u = BasisU();
    Point3 const v = BasisV();
    Point3 const normal = u.Cross(v);
    double const distance = normal.Dot(m_vertices[0] - q);
    if (distance * distance > tolerance)
        return false;

    // Coordinates relative to q, which puts the test ray at t = 0, s > 0. Moving a near-zero t to
    // one side keeps a vertex on the ray from being counted for both its edges.
    auto const planeCoordinates = [&](Point3 const& p, double& s, double& t) {
        Point3 const r = p - q;
        s = r.Dot(u);
        t = r.Dot(v);
        if (std::fabs(t) < 1e-4)
            t = -1e-4;
    };
    unsigned long crossings = 0;
    double s0, t0;
    // Starting from the last vertex includes the closing edge.
    planeCoordinates(m_vertices[n - 1], s0, t0);
    for (unsigned long i = 0; i < n; ++i)
    {
        double s1, t1;
        planeCoordinates(m_vertices[i], s1, t1);
        // Only edges whose ends lie on opposite sides of the ray's line can cross it. For the unit
        // square and q at its centre, just the right edge does so with s > 0: one crossing, odd,
        // inside.
        if (t0 * t1 < 0.0)
        {
            if (s0 > 0.0 && s1 > 0.0)
                ++crossings;
            else if ((s0 > 0.0 || s1 > 0.0) && t1 - t0 != 0.0)
            {
                // Fraction of the edge at which t reaches 0: t0 = -1 and t1 = 3 give f = 0.25.
                double const f = -t0 / (t1 - t0);
                double const s = s0 + (s1 - s0) * f;
                if (f >= 0.0 && f <= 1.0 && s > 0.0)
                    ++crossings;
            }
        }
        s0 = s1;
        t0 = t1;
    }
    return crossings % 2 == 1;
}

} // namespace zsp
