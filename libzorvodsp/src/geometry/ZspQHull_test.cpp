/*
 * Checks the qhull wrapper on small sets whose hull is known by hand, and on random sets against
 * the library's own Graham scan. Two helpers build the inputs; a point's place in the list,
 * counted from 0, is the index the queries must report. The order of facets and of
 * three-dimensional vertices is left to qhull, so those tests compare sets and counts, while the
 * two-dimensional order is fixed and compared exactly.
 */
#include "geometry/ZspQHull.h"

#include "geometry/ZspConvexHull2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

using zsp::Matrix;
using zsp::Point3;
using zsp::Point3Array;
using zsp::QHull;
using zsp::Vector;

namespace
{

Point3Array HullPoints(std::vector<Point3> const& points)
{
    Point3Array array;
    for (Point3 const& p : points)
        array.PushBack(p);
    return array;
}

// Index 0 is (1, 1, 1) and index 7 is (−1, −1, −1). The coordinates are exactly ±1, which lets
// tests compare them with ==.
Point3Array HullCube()
{
    return HullPoints({{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {-1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}});
}

TEST(ZspQHull, WithoutPointsEveryQueryIsEmpty)
{
    QHull const hull(3, QHull::Mode::ConvexHull);
    EXPECT_FALSE(hull.HasHull());
    // Both outputs start non-empty: a query that returned early without clearing them would fail
    // here.
    Vector<unsigned long> indices{7};
    Point3Array vertices(2);
    hull.GetHullVertex(indices, vertices);
    EXPECT_TRUE(indices.IsEmpty());
    EXPECT_TRUE(vertices.IsEmpty());
    Matrix<unsigned int> const facets = hull.GetFacets();
    EXPECT_EQ(facets.GetNumRows(), 0u);
    EXPECT_EQ(facets.GetNumColumns(), 0u);
}

TEST(ZspQHull, TwoDimensionalHullIsCounterClockwiseFromTheSmallestAngle)
{
    // The square's corners in a scrambled order, heights that must not matter, the centre.
    QHull const hull(2, QHull::Mode::ConvexHull,
                     HullPoints({{1, 1, 4}, {0, 0, 9}, {-1, 1, -2}, {1, -1, 0.5}, {-1, -1, 3}}));
    Vector<unsigned long> indices;
    Point3Array vertices;
    hull.GetHullVertex(indices, vertices);
    // Around the centroid (0, 0) the corners lie at −135°, −45°, 45° and 135°: inputs 4, 3, 0 and
    // 2. The centre, input 1, is no vertex.
    EXPECT_EQ(indices, (Vector<unsigned long>{4, 3, 0, 2}));
    EXPECT_EQ(vertices, HullPoints({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}));
    EXPECT_EQ(hull.GetHullVertex(), vertices);
    EXPECT_EQ(hull.GetFacets().GetNumColumns(), 2u); // the edges
    EXPECT_EQ(hull.GetFacets().GetNumRows(), 4u);
}

TEST(ZspQHull, TwoDimensionalHullHasTheVerticesOfTheGrahamScan)
{
    // Random sets in general position: the same vertices as the library's own Graham scan,
    // whose order is clockwise, so reversed it is qhull's order up to the starting vertex.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (int trial = 0; trial < 20; ++trial)
    {
        SCOPED_TRACE(trial);
        Point3Array points(static_cast<unsigned long>(5 + trial * 3));
        for (Point3& p : points)
            p = Point3(uniform(random), uniform(random), uniform(random));
        Point3Array const hull = points.GetConvexHull2D();
        Point3Array expected = zsp::ConvexHull2D(points).GetHull();
        std::reverse(expected.begin(), expected.end());
        ASSERT_EQ(hull.Size(), expected.Size());
        // Both lists must hold unchanged input coordinates, since this search and the comparison
        // below use exact equality without a tolerance.
        auto const start = std::find(expected.begin(), expected.end(), hull[0]);
        ASSERT_NE(start, expected.end());
        std::rotate(expected.begin(), start, expected.end());
        EXPECT_EQ(hull, expected);
        for (unsigned long k = 1; k < hull.Size(); ++k) // increasing angle around the centroid
        {
            // The list starts at the smallest angle, so no step crosses from π to −π and a strict
            // comparison holds for each neighbouring pair.
            Point3 const c = hull.GetBarycenter();
            EXPECT_LT(std::atan2(hull[k - 1].y - c.y, hull[k - 1].x - c.x), std::atan2(hull[k].y - c.y, hull[k].x - c.x));
        }
    }
}

TEST(ZspQHull, CubeHasTwoTrianglesPerFace)
{
    QHull const hull(3, QHull::Mode::ConvexHull, HullCube());
    Matrix<unsigned int> const facets = hull.GetFacets();
    ASSERT_EQ(facets.GetNumRows(), 12u);
    ASSERT_EQ(facets.GetNumColumns(), 3u);
    Point3Array const cube = HullCube();
    std::array<int, 6> trianglesPerFace{};
    for (unsigned long r = 0; r < 12; ++r)
    {
        std::set<unsigned int> const distinct{facets(r, 0), facets(r, 1), facets(r, 2)};
        EXPECT_EQ(distinct.size(), 3u);
        Point3 const a = cube[facets(r, 0)], b = cube[facets(r, 1)], c = cube[facets(r, 2)];
        ASSERT_LT(*distinct.rbegin(), 8u);
        int faces = 0;
        for (int axis = 0; axis < 3; ++axis)
            for (double side : {-1.0, 1.0})
            {
                auto const on = [&](Point3 const& p) { return (axis == 0 ? p.x : axis == 1 ? p.y : p.z) == side; };
                if (on(a) && on(b) && on(c))
                {
                    // The slot is axis · 2, plus 1 for the positive side: x = −1 counts in slot 0,
                    // z = 1 in slot 5.
                    ++trianglesPerFace[static_cast<std::size_t>(axis * 2 + (side > 0))];
                    ++faces;
                }
            }
        // Three different corners share at most one face; zero would mean a triangle cutting
        // through the inside of the cube.
        EXPECT_EQ(faces, 1) << "row " << r;
    }
    EXPECT_EQ(trianglesPerFace, (std::array<int, 6>{2, 2, 2, 2, 2, 2}));

    Vector<unsigned long> indices;
    Point3Array vertices;
    hull.GetHullVertex(indices, vertices);
    ASSERT_EQ(indices.Size(), 8u);
    for (unsigned long i = 0; i < 8; ++i)
        EXPECT_EQ(vertices[i], cube[indices[i]]);
    EXPECT_EQ(std::set<unsigned long>(indices.begin(), indices.end()).size(), 8u);
}

TEST(ZspQHull, InteriorPointsAreNoVertices)
{
    Point3Array points = HullCube();
    points.PushBack(Point3(0.1, -0.2, 0.3));
    // Inserting at the front moves the corners from 0–7 to 1–8, so indices counted over the hull's
    // vertices instead of the input would show.
    points.Insert(0, Point3(0, 0, 0));
    QHull const hull(3, QHull::Mode::ConvexHull, points);
    Vector<unsigned long> indices;
    Point3Array vertices;
    hull.GetHullVertex(indices, vertices);
    EXPECT_EQ(std::set<unsigned long>(indices.begin(), indices.end()), (std::set<unsigned long>{1, 2, 3, 4, 5, 6, 7, 8}));
    Matrix<unsigned int> const facets = hull.GetFacets();
    for (unsigned int index : facets.GetElements())
        EXPECT_TRUE(index >= 1 && index <= 8);
}

TEST(ZspQHull, DelaunayRowsAreSimplices)
{
    // A tetrahedron split by an inner point: four tetrahedra, each with the inner point.
    QHull const hull(3, QHull::Mode::Delaunay,
                     HullPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.2, 0.2, 0.2}}));
    Matrix<unsigned int> const cells = hull.GetFacets();
    ASSERT_EQ(cells.GetNumColumns(), 4u);
    ASSERT_EQ(cells.GetNumRows(), 4u);
    for (unsigned long r = 0; r < 4; ++r)
    {
        std::set<unsigned int> const cell{cells(r, 0), cells(r, 1), cells(r, 2), cells(r, 3)};
        EXPECT_EQ(cell.size(), 4u);
        // Input 4 is the inner point; each cell joins it to one outer face.
        EXPECT_TRUE(cell.count(4));
    }
    // Vertex positions are the input coordinates, not the lifted ones.
    Vector<unsigned long> indices;
    Point3Array vertices;
    hull.GetHullVertex(indices, vertices);
    // The inner point counts as a vertex in this mode: qhull works on the points lifted to a
    // paraboloid, where none lies inside the others' hull.
    EXPECT_EQ(indices.Size(), 5u);
    for (unsigned long i = 0; i < indices.Size(); ++i)
        EXPECT_EQ(vertices[i], HullPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.2, 0.2, 0.2}})[indices[i]]);
}

TEST(ZspQHull, FailedRunThrowsQhullsMessageAndKeepsTheEarlierHull)
{
    QHull hull(3, QHull::Mode::ConvexHull, HullCube());
    // All heights are 0, so the five points span no volume and qhull finds no first simplex.
    Point3Array const flat = HullPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 3, 0}});
    try
    {
        hull.SetPoints(flat);
        ADD_FAILURE() << "no exception";
    }
    catch (std::exception const& e)
    {
        std::string const text = e.what();
        EXPECT_EQ(text.rfind("QH", 0), 0u) << text;
        EXPECT_NE(text.find("flat"), std::string::npos) << text;
        // The handler takes the base class, so the real type is checked here.
        EXPECT_EQ(dynamic_cast<QHull::Error const*>(&e) != nullptr, true);
    }
    EXPECT_EQ(hull.GetFacets().GetNumRows(), 12u);
    EXPECT_EQ(hull.GetHullVertex().Size(), 8u);

    struct Case
    {
        char const* name;
        unsigned int dimension;
        Point3Array points;
    };
    // A three-dimensional hull needs at least four points. The height 5 in the collinear case is
    // ignored in two dimensions, so the points stay on one line. The cube's corners share one
    // sphere, at squared distance 3 from the origin, so their lifted images are flat.
    Case const cases[] = {
        {"no point", 3, Point3Array()},
        {"two points in 3-D", 3, HullPoints({{0, 0, 0}, {1, 1, 1}})},
        {"collinear in 2-D", 2, HullPoints({{0, 0, 0}, {1, 1, 0}, {2, 2, 5}})},
        {"one point twice", 2, HullPoints({{1, 1, 0}, {1, 1, 0}, {1, 1, 0}})},
        {"cospherical Delaunay", 3, HullCube()},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The mode comes from the case's name: without the word Delaunay the cube would run as a
        // plain hull, which succeeds, and no exception would come.
        QHull::Mode const mode = std::string(c.name).find("Delaunay") != std::string::npos ? QHull::Mode::Delaunay
                                                                                           : QHull::Mode::ConvexHull;
        EXPECT_THROW(QHull(c.dimension, mode, c.points), QHull::Error);
    }
    // The array's own shortcut lets the same exception through.
    EXPECT_THROW(Point3Array().GetConvexHull2D(), QHull::Error);
}

} // namespace
