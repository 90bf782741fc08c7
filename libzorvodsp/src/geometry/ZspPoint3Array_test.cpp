/*
 * Checks the geometric queries and the few modifying operations of Point3Array on small arrays
 * whose results can be worked out by hand. Helpers build the inputs: explicit point lists, a ring
 * of directions at a chosen elevation, and the corners of a cube. Much of the attention goes to
 * the edges: empty arrays, one or two points, ties, and values just inside and outside a
 * tolerance. What a tolerance measures differs by method, being a length, a squared length or an
 * angle in degrees, so it must not be carried over from one to another.
 */
#include "geometry/ZspPoint3Array.h"

#include "geometry/ZspCoordinatesFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using zsp::Point3;
using zsp::Point3Array;
using zsp::Range;

namespace
{

Point3Array MakeArray(std::vector<Point3> const& points)
{
    Point3Array array;
    for (Point3 const& p : points)
        array.PushBack(p);
    return array;
}

// Eight directions on a horizontal ring at elevation 30°, at various distances.
Point3Array Ring(double elevationDegrees)
{
    // The distances grow from 1 to 4.5, so the points themselves are not coplanar unless the
    // elevation is 0; only their directions are. At 30° every direction has z = sin 30° = 0.5,
    // while the points' z runs from 0.5 to 2.25.
    Point3Array ring;
    double const e = elevationDegrees * std::numbers::pi / 180;
    for (int i = 0; i < 8; ++i)
    {
        double const a = i * std::numbers::pi / 4;
        double const d = 1 + 0.5 * i;
        ring.PushBack({d * std::cos(e) * std::cos(a), d * std::cos(e) * std::sin(a), d * std::sin(e)});
    }
    return ring;
}

// The three low bits of i choose the signs of x, y and z: i = 5 is binary 101 and gives {1, -1,
// 1}. All eight corners appear once.
Point3Array Cube()
{
    Point3Array cube;
    for (int i = 0; i < 8; ++i)
        cube.PushBack({i & 1 ? 1.0 : -1.0, i & 2 ? 1.0 : -1.0, i & 4 ? 1.0 : -1.0});
    return cube;
}

TEST(ZspPoint3Array, ConstructionAndCopies)
{
    Point3Array const three(3);
    ASSERT_EQ(three.Size(), 3u);
    EXPECT_EQ(three[2], Point3::Origin());
    zsp::Point2Array const two(2);
    EXPECT_EQ(two[1], (zsp::Point2{0, 0}));

    Point3Array const points = MakeArray({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 1, 1}});
    // The arguments are a start index and a count, not an end index: (1, 3) takes the elements 1,
    // 2 and 3. Starting at the size is accepted when the count is 0.
    Point3Array const middle = points.SubSet(1, 3);
    EXPECT_EQ(middle, MakeArray({{0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}));
    EXPECT_TRUE(points.SubSet(5, 0).IsEmpty());

    // By increasing atan2(y, x): −90°, 0°, 45°, 90°, 180°.
    EXPECT_EQ(points.SortedByAscendingAzimuth(), MakeArray({{0, -1, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}, {-1, 0, 0}}));
    EXPECT_EQ(points[0], Point3(1, 0, 0)); // the original is untouched
}

TEST(ZspPoint3Array, SummariesOfAnEmptyArray)
{
    Point3Array const empty;
    EXPECT_EQ(empty.GetBarycenter(), Point3::Origin());
    EXPECT_EQ(empty.GetMeanY(), 0.0);
    EXPECT_EQ(empty.GetRadiusOfTheLargestSphereEncompassing({1, 2, 3}), 0.0);
    // Index 0 is also the answer for an empty array, where it names no element, so a caller has to
    // check for emptiness before using it.
    EXPECT_EQ(empty.GetClosestPointIndex({1, 2, 3}), 0u);
    EXPECT_EQ(empty.GetXRange(), Range<double>(0, 0));
    // Filled with 5 beforehand to show that the outputs are really overwritten with zeros and not
    // left as they were.
    Range<double> x(5, 5), y(5, 5), z(5, 5);
    empty.GetRange(x, y, z);
    EXPECT_EQ(x, Range<double>(0, 0));
    EXPECT_EQ(y, Range<double>(0, 0));
    EXPECT_EQ(z, Range<double>(0, 0));
    Point3 min(5, 5, 5), max(5, 5, 5);
    empty.GetAxisAlignedBoundingBox(min, max);
    EXPECT_EQ(min, Point3::Origin());
    EXPECT_EQ(max, Point3::Origin());
    // The two old entries must go: the output takes the size of the array, here 0.
    zsp::Vector<double> out{1, 2};
    empty.GetNavigationalAzimuth(out);
    EXPECT_TRUE(out.IsEmpty());
}

TEST(ZspPoint3Array, Summaries)
{
    Point3Array const points = MakeArray({{1, 2, 3}, {-3, 0, 1}, {2, 4, -4}});
    // The coordinate sums are 0, 6 and 0, divided by three points.
    EXPECT_EQ(points.GetBarycenter(), Point3(0, 2, 0));
    EXPECT_EQ(points.GetMeanY(), 2.0);
    // The farthest point differs by (5, 4, -1), so the squared distance is 25 + 16 + 1 = 42. The
    // result is the distance itself, not its square.
    EXPECT_DOUBLE_EQ(points.GetRadiusOfTheLargestSphereEncompassing({2, 4, 0}), std::sqrt(42.0)); // to (−3, 0, 1)
    EXPECT_EQ(points.GetXRange(), Range<double>(-3, 2));
    Range<double> x, y, z;
    points.GetRange(x, y, z);
    EXPECT_EQ(y, Range<double>(0, 4));
    EXPECT_EQ(z, Range<double>(-4, 3));
    Point3 min, max;
    points.GetAxisAlignedBoundingBox(min, max);
    EXPECT_EQ(min, Point3(-3, 0, -4));
    EXPECT_EQ(max, Point3(2, 4, 3));

    EXPECT_EQ(points.GetClosestPointIndex({2, 4, -3}), 2u);
    EXPECT_EQ(points.GetClosestPointIndex({0, 0, 0}), 1u); // squared distances 14, 10, 36
    EXPECT_EQ(MakeArray({{1, 0, 0}}).GetClosestPointIndex({9, 9, 9}), 0u);
    // Two equally near points: the lower index.
    EXPECT_EQ(MakeArray({{5, 5, 5}, {1, 0, 0}, {-1, 0, 0}}).GetClosestPointIndex({0, 0, 0}), 1u);
}

TEST(ZspPoint3Array, NavigationalAngles)
{
    Point3Array const points = MakeArray({{0, 1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 0}, {0, 1, 1}});
    zsp::Vector<double> azimuth, elevation;
    points.GetNavigationalAzimuth(azimuth);
    points.GetNavigationalElevation(elevation);
    // Navigational azimuth is 90° minus the mathematical one, so +y is 0 and +x is 90. Straight
    // behind would be 90 + 90 = 180 and is reported as -180. The origin has mathematical azimuth 0
    // and therefore gives 90.
    std::vector<double> const expectedAzimuth = {0, 90, -90, -180, 90, 0};
    std::vector<double> const expectedElevation = {0, 0, 0, 0, 0, 45};
    ASSERT_EQ(azimuth.Size(), 6u);
    ASSERT_EQ(elevation.Size(), 6u);
    for (unsigned long i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(azimuth[i], expectedAzimuth[i], 1e-12) << i;
        EXPECT_NEAR(elevation[i], expectedElevation[i], 1e-12) << i;
    }
}

TEST(ZspPoint3Array, IsPlanar)
{
    // An empty array is not planar, although the plane and axis predicates tested further down
    // accept one.
    EXPECT_FALSE(Point3Array().IsPlanar(0));
    // Three directions always share a plane, so this holds even with tolerance 0.
    EXPECT_TRUE(MakeArray({{1, 2, 3}, {4, 5, 6}, {0, 0, 9}}).IsPlanar(0));
    EXPECT_TRUE(Ring(30).IsPlanar(1e-12));  // directions in the plane z = 0.5
    EXPECT_TRUE(Ring(0).IsPlanar(0));
    // The first three corners lie at z = -1. Scaled to unit length, the upper corners are 2/√3
    // away from that plane, a squared distance of 4/3.
    EXPECT_FALSE(Cube().IsPlanar(1e-6));
    // Directions, not points.
    EXPECT_TRUE(MakeArray({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -2, 0}}).IsPlanar(0));
    EXPECT_TRUE(MakeArray({{2, 0, 0}, {0, 3, 0}, {-0.5, 0, 0}, {0, -7, 0}, {4, 4, 0}}).IsPlanar(1e-15));
    // The tolerance bounds the squared distance of a direction from the plane.
    Point3Array lifted = MakeArray({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0.99498743710662, 0.1}});
    // The first three directions span z = 0 and the fourth, of unit length, has z = 0.1. Its
    // squared distance is 0.01, which lies between the two tolerances.
    EXPECT_TRUE(lifted.IsPlanar(0.0101));
    EXPECT_FALSE(lifted.IsPlanar(0.0099));
    // The first three directions collinear: n = 0, accepted.
    EXPECT_TRUE(MakeArray({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 0, 1}}).IsPlanar(0));
}

TEST(ZspPoint3Array, CollinearAndLinearUniform)
{
    // Collinearity does not ask for even spacing: the gaps here are 1 and 2.
    EXPECT_TRUE(MakeArray({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}).AllElementsAreCollinear(0));
    EXPECT_FALSE(MakeArray({{0, 0, 0}, {1, 0, 0}, {2, 0.001, 0}}).AllElementsAreCollinear(0));
    EXPECT_TRUE(MakeArray({{0, 0, 0}, {1, 0, 0}, {2, 0.001, 0}}).AllElementsAreCollinear(1e-6)); // |cross|² = 1e-6
    EXPECT_TRUE(MakeArray({{5, 5, 5}, {1, 2, 3}}).AllElementsAreCollinear(0));

    EXPECT_TRUE(MakeArray({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}).IsLinearUniform(0.01));
    // The gaps are 1, 1.1 and 0.9, each at most 0.1 away from 1: too much for a tolerance of 0.01,
    // accepted with 0.11. Neighbouring gaps differ by up to 0.2, so they are not what is compared.
    EXPECT_FALSE(MakeArray({{0, 0, 0}, {1, 0, 0}, {2.1, 0, 0}, {3, 0, 0}}).IsLinearUniform(0.01));
    EXPECT_TRUE(MakeArray({{0, 0, 0}, {1, 0, 0}, {2.1, 0, 0}, {3, 0, 0}}).IsLinearUniform(0.11));
    EXPECT_FALSE(MakeArray({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}).IsLinearUniform(100)); // bent, whatever the tolerance
    EXPECT_TRUE(MakeArray({{0, 0, 0}, {7, 1, 0}}).IsLinearUniform(0));
    EXPECT_TRUE(MakeArray({{0, 1, 0}, {0, 3, 0}, {0, 5, 0}}).IsLinearUniform(0)); // along y too
}

TEST(ZspPoint3Array, PlaneAndAxisPredicates)
{
    // With no points there is nothing to violate the condition, so the predicates in this test are
    // true for an empty array.
    EXPECT_TRUE(Point3Array().IsInTheXYPlane(0));
    // The bound is inclusive and applies to both signs of z.
    EXPECT_TRUE(MakeArray({{1, 2, 0.01}, {3, 4, -0.01}}).IsInTheXYPlane(0.01));
    EXPECT_FALSE(MakeArray({{1, 2, 0}, {3, 4, -0.5}}).IsInTheXYPlane(0.01));
    EXPECT_FALSE(MakeArray({{1, 2, 0}, {3, 4, 0.5}}).IsInTheXYPlane(0.01));

    EXPECT_TRUE(Point3Array().IsParallelToXAxis(0));
    // Two conditions together: y stays the same within the tolerance, here 1.995 to 2.005, and z
    // stays near 0. The value of y itself does not matter.
    EXPECT_TRUE(MakeArray({{-1, 2, 0.01}, {0, 2.005, 0}, {1, 1.995, -0.01}}).IsParallelToXAxis(0.01));
    EXPECT_FALSE(MakeArray({{-1, 2, 0}, {0, 2.5, 0}, {1, 2, 0}}).IsParallelToXAxis(0.01));
    EXPECT_FALSE(MakeArray({{-1, 2, 0}, {1, 2, -0.5}}).IsParallelToXAxis(0.01)); // |z| counts

    EXPECT_TRUE(Point3Array().AreAllInTheHorizontalPlane(0));
    EXPECT_TRUE(MakeArray({{1, 0, 0}, {0, 0, 0}, {0, 1, 0}}).AreAllInTheHorizontalPlane(0));
    // The tolerance is an elevation in degrees, so the ring's differing distances play no part,
    // and -5° counts as 5. The extra 1e-9 absorbs rounding in the ring's sines and cosines.
    EXPECT_TRUE(Ring(-5).AreAllInTheHorizontalPlane(5 + 1e-9));
    EXPECT_FALSE(Ring(-5).AreAllInTheHorizontalPlane(4.9));
}

TEST(ZspPoint3Array, ScaleAlongZ)
{
    Point3Array points = MakeArray({{1, 2, 3}, {0.1, -0.2, 0.3}});
    Point3Array const original = points;
    // A factor of 1 must reproduce the coordinates exactly. Doubling is exact in binary too, which
    // is why the next comparison needs no tolerance.
    points.ScaleAlongZ(1);
    EXPECT_EQ(points, original);
    points.ScaleAlongZ(-2);
    EXPECT_EQ(points, MakeArray({{1, 2, -6}, {0.1, -0.2, -0.6}}));
    points.ScaleAlongZ(0);
    EXPECT_TRUE(points.IsInTheXYPlane(0));
}

TEST(ZspPoint3Array, FlattenedAsList)
{
    Point3Array const points = MakeArray({{0, 1, 0}, {1, 0, 0}});
    // Values are grouped by point, not by coordinate: azimuth, elevation and distance of the first
    // point, then those of the second.
    zsp::Vector<double> const aed = points.FlattenedAsList(zsp::Coordinates::Format::Aed);
    std::vector<double> const expected = {0, 0, 1, 90, 0, 1};
    ASSERT_EQ(aed.Size(), expected.size());
    for (unsigned long i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(aed[i], expected[i], 1e-12);
    // The group length follows the format. Xy gives two values per point, and formats without
    // output values, such as Azim and None, give an empty list.
    EXPECT_EQ(points.FlattenedAsList(zsp::Coordinates::Format::Xy), (zsp::Vector<double>{0, 1, 1, 0}));
    EXPECT_TRUE(points.FlattenedAsList(zsp::Coordinates::Format::Azim).IsEmpty());
    EXPECT_TRUE(points.FlattenedAsList(zsp::Coordinates::Format::None).IsEmpty());
}

} // namespace
