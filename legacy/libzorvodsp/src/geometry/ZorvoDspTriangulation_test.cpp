/*
 * Exercises the triangulation and the hull on hand-made layouts and on random points.
 * expectDelaunay checks the defining property, an empty circumscribed circle, so a case need not
 * fix which diagonal was chosen. The random case ties the two algorithms together by predicting
 * the triangle count from the hull's size.
 */
#include "geometry/ZorvoDspTriangulation.h"

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace legacy::zorvodsp {
namespace {

Point3 P(float x, float y, float z = 0) { return Point3::Cartesian(x, y, z); }

// No point lies strictly inside any triangle's circumscribed circle.
void expectDelaunay(const TriangleMesh& mesh, const std::vector<Point3>& points) {
    // A distance equal to the radius has to pass, since each triangle's own vertices are among the
    // points; the margin covers float rounding.
    for (const auto& t : mesh.GetTriangles())
        for (const Point3& p : points)
            EXPECT_GE(std::hypot(p.x - t.centreX, p.y - t.centreY), t.radius * (1 - 1e-4f) - 1e-4f);  // float records
}

TEST(LegacyTriangulation, SmallCases) {
    const std::vector<Point3> three = {P(0, 0), P(1, 0), P(0, 1, 5)};
    const TriangleMesh one(three);
    ASSERT_EQ(one.GetNumTriangles(), 1);
    for (const auto& p : one.GetPoints()) EXPECT_EQ(p.triangles, std::vector<int>{0});
    const auto& t = one.GetTriangles()[0];
    EXPECT_NEAR(t.centreX, 0.5f, 1e-6f);
    EXPECT_NEAR(t.centreY, 0.5f, 1e-6f);
    EXPECT_NEAR(t.radius, std::sqrt(0.5f), 1e-6f);

    std::vector<Point3> square = {P(0, 0), P(1, 0), P(1, 1), P(0, 1)};
    // The four corners share one circle, so either diagonal is right and just the count is fixed.
    EXPECT_EQ(TriangleMesh(square).GetNumTriangles(), 2);
    square.push_back(P(0.5f, 0.5f));
    const TriangleMesh four(square);
    ASSERT_EQ(four.GetNumTriangles(), 4);
    EXPECT_EQ(four.GetPoints()[4].triangles, (std::vector<int>{0, 1, 2, 3}));
    expectDelaunay(four, square);

    EXPECT_EQ(TriangleMesh({P(0, 0), P(0, 0), P(1, 1)}).GetNumTriangles(), 0);
    EXPECT_EQ(TriangleMesh({P(0, 0), P(1, 1), P(2, 2), P(3, 3)}).GetNumTriangles(), 0);
    EXPECT_EQ(TriangleMesh({P(0, 0), P(1, 1)}).GetNumTriangles(), 0);
    EXPECT_EQ(TriangleMesh({}).GetNumTriangles(), 0);
    // Collinear points first, then one off the line: a fan.
    EXPECT_EQ(TriangleMesh({P(0, 0), P(1, 0), P(2, 0), P(3, 0), P(1.5f, 2)}).GetNumTriangles(), 3);
}

TEST(LegacyTriangulation, TriangleCountAndDelaunayProperty) {
    std::mt19937 generator(7);
    std::uniform_real_distribution<float> coordinate(-10, 10);
    for (int trial = 0; trial < 5; ++trial) {
        std::vector<Point3> points;
        for (int i = 0; i < 40; ++i) points.push_back(P(coordinate(generator), coordinate(generator)));
        const TriangleMesh mesh(points);
        std::vector<Point3> hull;
        ComputeConvexHull(points.data(), static_cast<int>(points.size()), hull);
        // With n points, h of them on the hull, a full triangulation has 2n - h - 2 triangles: a
        // hull of 10 would give 68.
        EXPECT_EQ(mesh.GetNumTriangles(), 2 * 40 - static_cast<int>(hull.size()) - 2);
        expectDelaunay(mesh, points);
        for (const auto& t : mesh.GetTriangles()) {  // counter-clockwise, no degenerate triangle
            const Point3* v = t.vertices;
            EXPECT_GT((v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y), 0.0f);
        }
    }
    const std::vector<Point3> circle = {P(1, 0), P(0, 1), P(-1, 0), P(0, -1), P(0.7071068f, 0.7071068f)};
    expectDelaunay(TriangleMesh(circle), circle);  // co-circular points
    Point3 a, b, c;
    TriangleMesh(circle).GetTriangle(0, a, b, c);
    EXPECT_EQ(a.z, 0.0f);
}

TEST(LegacyConvexHull, GrahamScan) {
    std::vector<Point3> out;
    const std::vector<Point3> square = {P(0, 0), P(1, 0), P(1, 1), P(0, 1), P(0.5f, 0.5f), P(0.5f, 0, 3)};
    // The pivot is (1, 0). Seen from it, (0.5, 0.5) hides behind no corner but lies nearer than
    // (0, 1) in the same direction, as (0.5, 0) does with (0, 0), so both are dropped before the
    // scan.
    ComputeConvexHull(square.data(), static_cast<int>(square.size()), out);
    // Clockwise from the last pushed point, the lowest-rightmost corner last; edge points dropped.
    EXPECT_EQ(out, (std::vector<Point3>{P(0, 0), P(0, 1), P(1, 1), P(1, 0)}));
    const std::vector<Point3> line = {P(0, 0), P(1, 1), P(2, 2), P(3, 3)};
    ComputeConvexHull(line.data(), 4, out);
    EXPECT_EQ(out, (std::vector<Point3>{P(3, 3), P(0, 0)}));
    const std::vector<Point3> twins = {P(1, 2, 3), P(1, 2, 3)};
    ComputeConvexHull(twins.data(), 2, out);
    // With two points the sort has nothing to compare, so both stay and get z 0; the single point
    // below is passed through with its z of 3.
    EXPECT_EQ(out, (std::vector<Point3>{P(1, 2), P(1, 2)}));
    ComputeConvexHull(twins.data(), 1, out);
    EXPECT_EQ(out, (std::vector<Point3>{P(1, 2, 3)}));
    ComputeConvexHull(twins.data(), 0, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace legacy::zorvodsp
