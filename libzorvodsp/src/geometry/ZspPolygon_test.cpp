/*
 * Pins down the plane, basis and containment results of polygons, degenerate vertex lists
 * included, along with the orientation of a plane set from three points. The cases build their
 * polygons from literal vertices through one helper and compare planes through another. Expected
 * values follow from hand calculation, so a changed threshold or fallback rule shows up as a
 * changed normal, offset or inside flag.
 */
#include "geometry/ZspPolygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using zsp::Plane;
using zsp::Point3;
using zsp::Point3Array;
using zsp::Polygon;

namespace
{

Polygon MakePolygon(std::vector<Point3> const& vertices)
{
    Point3Array array;
    for (Point3 const& p : vertices)
        array.PushBack(p);
    return Polygon(array);
}

// Compares the signed normal and offset, so a plane that is geometrically the same but faces the
// other way fails.
void ExpectPlane(Plane const& plane, Point3 const& normal, double offset)
{
    EXPECT_NEAR(plane.normal.x, normal.x, 1e-12);
    EXPECT_NEAR(plane.normal.y, normal.y, 1e-12);
    EXPECT_NEAR(plane.normal.z, normal.z, 1e-12);
    EXPECT_NEAR(plane.offset, offset, 1e-12);
}

TEST(ZspPlane, SetFollowsTheRightHandRule)
{
    Plane plane;
    plane.Set({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    ExpectPlane(plane, {0, 0, 1}, 0);
    // Swapping the last two points reverses the normal.
    plane.Set({0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    ExpectPlane(plane, {0, 0, -1}, 0);
    // The edges (-1, 1, 0) and (-1, 0, 1) have the cross product (1, 1, 1), and each vertex gives
    // the offset 1/√3.
    plane.Set({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    ExpectPlane(plane, Point3(1, 1, 1) / std::sqrt(3.0), 1 / std::sqrt(3.0));
}

TEST(ZspPolygon, PlaneByNumberOfVertices)
{
    ExpectPlane(MakePolygon({}).PlaneCCW(), {0, 0, 0}, 0);
    // A single vertex gets a horizontal plane through it, so the offset is its y.
    ExpectPlane(MakePolygon({{2, 3, 4}}).PlaneCCW(), {0, 1, 0}, 3);
    ExpectPlane(MakePolygon({{0, 0, 0}, {1, 0, 0}}).PlaneCCW(), {0, 0, 1}, 0);
    ExpectPlane(MakePolygon({{0, 0, 0}, {0, 2, 0}}).PlaneCCW(), {0, 0, 1}, 0); // w vanishes
    // d = (1, 0, 1)/√2 crossed with +y gives (-1, 0, 1)/√2; its dot product with (0, 0, 5) is
    // 5/√2.
    ExpectPlane(MakePolygon({{0, 0, 5}, {1, 0, 6}}).PlaneCCW(), Point3(-1, 0, 1) / std::sqrt(2.0), 5 / std::sqrt(2.0));
    ExpectPlane(MakePolygon({{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}).PlaneCCW(), {0, 0, 1}, 2);
    // The first non-degenerate triple: (0, 1, 3) after the collinear (0, 1, 2).
    ExpectPlane(MakePolygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}}).PlaneCCW(), {0, -1, 0}, 0);
    // Every triple degenerate: the two-vertex rule on vertices 0 and 1.
    ExpectPlane(MakePolygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}).PlaneCCW(), {0, 0, 1}, 0);
    // Three collinear vertices too (their plane is not defined): finite, not NaN.
    ExpectPlane(MakePolygon({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}).PlaneCCW(), {0, 0, 1}, 0);
}

TEST(ZspPolygon, Basis)
{
    EXPECT_EQ(MakePolygon({{2, 3, 4}}).BasisU(), Point3(1, 0, 0));
    EXPECT_EQ(MakePolygon({{2, 3, 4}}).BasisV(), Point3(0, 1, 0));
    // Coincident vertices have no direction, so the +x fallback applies.
    EXPECT_EQ(MakePolygon({{2, 3, 4}, {2, 3, 4}}).BasisU(), Point3(1, 0, 0));
    EXPECT_EQ(MakePolygon({{0, 0, 0}, {1e-7, 0, 0}}).BasisU(), Point3(1e-7, 0, 0)); // short: not normalised
    // Side length 2 shows that both axes are normalised.
    Polygon const square = MakePolygon({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    EXPECT_EQ(square.BasisU(), Point3(1, 0, 0));
    EXPECT_EQ(square.BasisV(), Point3(0, 1, 0)); // normal (0, 0, 1) × u
}

TEST(ZspPolygon, Contains)
{
    Polygon const square = MakePolygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    // The concave outline makes the crossing count matter: from (0.5, 1.5) the ray meets one edge,
    // from the notch none.
    Polygon const ell = MakePolygon({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}});
    Polygon const tilted = MakePolygon({{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}}); // in the plane z = x
    // Plain aggregate rows; the polygon pointers refer to the locals above, which outlive the
    // loop.
    struct Case
    {
        Polygon const* polygon;
        Point3 q;
        // Bounds the squared distance: (0.5, 0.5, 0) is 0.5/√2 away from the tilted plane, hence
        // 0.125, between the two tolerances tried.
        double tolerance;
        bool inside;
    };
    Case const cases[] = {
        {&square, {0.5, 0.5, 0}, 0.01, true},
        {&square, {0.5, 0.5, 0.05}, 0.01, true},   // 0.0025 ≤ 0.01
        {&square, {0.5, 0.5, 0.05}, 0.001, false},
        {&square, {1.5, 0.5, 0}, 1, false},
        {&square, {0, 0, 0}, 0.01, true},          // a vertex: inside by the 1e-4 rule
        {&square, {1, 0.5, 0}, 0.01, false},       // middle of the right edge: outside
        {&square, {-0.5, 0.5, 0}, 0.01, false},
        {&ell, {0.5, 1.5, 0}, 0.01, true},
        {&ell, {1.5, 0.5, 0}, 0.01, true},
        {&ell, {1.5, 1.5, 0}, 0.01, false},        // in the notch
        {&tilted, {0.5, 0.5, 0.5}, 1e-9, true},
        {&tilted, {0.5, 0.5, 0}, 0.1, false},      // squared distance 0.125
        {&tilted, {0.5, 0.5, 0}, 0.2, true},
    };
    // The query point is printed on failure because the loop would otherwise not show which row
    // failed.
    for (Case const& c : cases)
        EXPECT_EQ(c.polygon->Contains(c.q, c.tolerance), c.inside) << c.q.x << " " << c.q.y << " " << c.q.z;

    // Fewer than three vertices contain nothing.
    EXPECT_FALSE(MakePolygon({{0, 0, 0}, {1, 0, 0}}).Contains({0.5, 0, 0}, 1));
    EXPECT_FALSE(MakePolygon({}).Contains({0, 0, 0}, 1));
}

} // namespace
