/*
 * Checks the hull's vertices and their order, the containment test, recomputation and the sort's
 * comparison function. Expected hulls are written out as literal lists and compared in order, so a
 * rotated or reversed list fails even when it describes the same polygon. The polygon test checks
 * geometric properties instead, because its coordinates are rounded.
 */
#include "geometry/ZspConvexHull2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using zsp::ConvexHull2D;
using zsp::Point3;
using zsp::Point3Array;

namespace
{

Point3Array Make(std::vector<Point3> const& points)
{
    Point3Array array;
    for (Point3 const& p : points)
        array.PushBack(p);
    return array;
}

TEST(ZspConvexHull2D, ClockwiseOrderEndingWithThePivot)
{
    struct Case
    {
        char const* name;
        std::vector<Point3> points;
        std::vector<Point3> hull;
    };
    // Each row gives the input, then the hull clockwise with the pivot last. In "point on another
    // edge", (2, 2) lies between (3, 1) and (1, 3), on no ray with a vertex; the scan drops it
    // because its cross product there is 0. "One point repeated" loses its z, unlike a single
    // input point, because three inputs go through the scan.
    Case const cases[] = {
        {"square with its centre", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}},
         {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
        {"point between the pivot and a vertex", {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
        {"point on another edge", {{3, 1, 0}, {0, 0, 0}, {-1, 2, 0}, {1, 3, 0}, {1, 1, 0}, {2, 2, 0}},
         {{-1, 2, 0}, {1, 3, 0}, {3, 1, 0}, {0, 0, 0}}},
        {"two points, z dropped", {{0, 0, 1}, {2, 1, 1}}, {{2, 1, 0}, {0, 0, 0}}},
        {"heights ignored", {{0, 0, 5}, {1, 0, -2}, {0, 1, 3}}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}},
        {"collinear along x", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {3, 0, 0}}},
        {"collinear diagonal", {{1, 1, 0}, {3, 3, 0}, {0, 0, 0}, {2, 2, 0}}, {{3, 3, 0}, {0, 0, 0}}},
        {"collinear points on several edges",
         {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}, {0, 4, 0}, {0, 2, 0}, {2, 2, 0}},
         {{0, 0, 0}, {0, 4, 0}, {4, 4, 0}, {4, 0, 0}}},
        {"duplicates of every vertex",
         {{1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, 0.5, 0}},
         {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}},
        {"duplicates of the pivot only", {{2, 0, 0}, {2, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 0, 0}},
         {{0, 1, 0}, {2, 0, 0}}},
        {"one point repeated", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, {{1, 2, 0}}},
        {"two points repeated", {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}}, {{1, 1, 0}, {0, 0, 0}}},
        {"ties on the lowest y: largest x is the pivot", {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
         {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0}}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConvexHull2D const hull(Make(c.points));
        EXPECT_EQ(hull.GetHull(), Make(c.hull));
        // Sorting and removal work on separate records, so the input list must keep its order and
        // duplicates.
        EXPECT_EQ(hull.GetPoints(), Make(c.points));
    }
}

TEST(ZspConvexHull2D, AtMostOnePointIsCopied)
{
    EXPECT_TRUE(ConvexHull2D(Point3Array()).GetHull().IsEmpty());
    EXPECT_EQ(ConvexHull2D(Make({{1, 2, 3}})).GetHull(), Make({{1, 2, 3}})); // z kept
}

TEST(ZspConvexHull2D, RegularPolygonWithInnerPoints)
{
    // A 12-gon with its centre and a smaller shifted ring inside, in shuffled order.
    Point3Array points;
    for (int i = 0; i < 12; ++i)
    {
        // 5 and 12 share no factor, so 5i mod 12 visits each multiple of 30° once, out of order:
        // 0, 5, 10, 3, 8 and so on.
        double const a = (5 * i % 12) * std::numbers::pi / 6;
        points.PushBack({std::cos(a), std::sin(a), 0.3});
        // The inner ring reaches at most 0.6 from the origin, while the 12-gon's edges stay about
        // 0.97 away, so none of its points can be a vertex.
        points.PushBack({0.1 + 0.5 * std::cos(a), 0.5 * std::sin(a), 0});
    }
    points.PushBack({0, 0, 0});
    ConvexHull2D const hull(points);
    Point3Array const& vertices = hull.GetHull();
    // 12 of the 25 points remain; a wrong count ends the test before Last() and the loop use the
    // list.
    ASSERT_EQ(vertices.Size(), 12u);
    // Clockwise from just after the pivot (the vertex at −90°... here the lowest is at 270°).
    EXPECT_NEAR(vertices.Last().y, -1, 1e-12);
    for (unsigned long i = 0; i < vertices.Size(); ++i)
    {
        Point3 const& a = vertices[i];
        Point3 const& b = vertices[(i + 1) % vertices.Size()];
        EXPECT_NEAR(std::hypot(a.x, a.y), 1, 1e-12);
        // Neighbours are 30° apart on the unit circle, so the cross product is about −0.5; a
        // positive one would mean counter-clockwise.
        EXPECT_LT(a.x * b.y - a.y * b.x, 0) << i; // clockwise
        EXPECT_EQ(a.z, 0.0);
    }
}

TEST(ZspConvexHull2D, Contains)
{
    ConvexHull2D const square(Make({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}}));
    EXPECT_TRUE(square.Contains({0.5, 0.5, 0}));
    EXPECT_TRUE(square.Contains({1, 0.5, 0}));   // on an edge
    EXPECT_TRUE(square.Contains({0, 0, 7}));     // z ignored
    EXPECT_FALSE(square.Contains({2, 0.5, 0}));
    // Contains() has no tolerance: for the edge from (1, 0) to (0, 0) the cross product is 1e-9,
    // above 0, hence outside.
    EXPECT_FALSE(square.Contains({0.5, -1e-9, 0}));

    EXPECT_TRUE(ConvexHull2D().Contains({5, 5, 5}));                // empty: everything
    EXPECT_TRUE(ConvexHull2D(Make({{1, 1, 1}})).Contains({5, -5, 0})); // one point: everything
    // A two-point hull is walked as two opposite edges, so a point off the line is on the wrong
    // side of one of them; (1, 0) gives 1 on the edge from (1, 1) to (0, 0).
    ConvexHull2D const segment(Make({{0, 0, 0}, {1, 1, 0}}));
    EXPECT_TRUE(segment.Contains({3, 3, 0}));   // the line through them
    EXPECT_FALSE(segment.Contains({1, 0, 0}));
}

TEST(ZspConvexHull2D, SetPointsRecomputes)
{
    ConvexHull2D hull(Make({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    // Passing the object's own list skips the copy but still recomputes the hull.
    hull.SetPoints(hull.GetPoints()); // its own list
    EXPECT_EQ(hull.GetHull(), Make({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}));
    hull.SetPoints(Make({{0, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(hull.GetHull(), Make({{0, 0, 0}, {2, 0, 0}}));
}

TEST(ZspConvexHull2D, ComparisonMarksTheNearerOfTwoPointsOnARay)
{
    using P = ConvexHull2D::Point2D;
    // Fields are x, y, position, removed and the pivot, here the origin; a and b share the 45° ray
    // with a nearer.
    P a{1, 1, 1, false, 0, 0};
    P b{2, 2, 2, false, 0, 0};
    EXPECT_EQ(ConvexHull2D::ComparePoint2D(&a, &b), -1);
    EXPECT_TRUE(a.removed);
    EXPECT_FALSE(b.removed);
    // The comparison sets marks but does not clear them, so the mark is reset before the swapped
    // call, which takes the opposite branch.
    a.removed = false;
    EXPECT_EQ(ConvexHull2D::ComparePoint2D(&b, &a), 1);
    EXPECT_TRUE(a.removed);

    P c{2, 2, 3, false, 0, 0};
    EXPECT_EQ(ConvexHull2D::ComparePoint2D(&c, &b), 0); // equal: the earlier one is marked
    EXPECT_TRUE(b.removed);
    EXPECT_FALSE(c.removed);

    // The cross product of (1, 0) and (0, 1) is 1, so right sorts first; swapping the arguments
    // flips its sign.
    P right{1, 0, 4, false, 0, 0}, up{0, 1, 5, false, 0, 0};
    EXPECT_EQ(ConvexHull2D::ComparePoint2D(&right, &up), -1); // smaller angle first
    EXPECT_EQ(ConvexHull2D::ComparePoint2D(&up, &right), 1);
}

} // namespace
