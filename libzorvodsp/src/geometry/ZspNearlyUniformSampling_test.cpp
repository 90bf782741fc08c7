/*
 * Checks the point tables through the public static functions alone. One test fixes which counts
 * exist and what the others return, one compares leading points of small sets with exact
 * coordinates, and one sums first and second moments over the sets that ValidCounts lists. The
 * moment test needs no reference coordinates, so it also covers the large sets.
 */
#include "geometry/ZspNearlyUniformSampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using zsp::NearlyUniformSampling;
using zsp::Point3;
using zsp::Point3Array;

namespace
{

// 100 consecutive counts and nine larger ones make 109, the total that the first test finds by
// probing each count below 1000.
std::vector<unsigned int> ValidCounts()
{
    std::vector<unsigned int> counts;
    for (unsigned int n = 1; n <= 100; ++n)
        counts.push_back(n);
    for (unsigned int n : {108u, 120u, 132u, 144u, 156u, 180u, 204u, 216u, 240u})
        counts.push_back(n);
    return counts;
}

TEST(ZspNearlyUniformSampling, ValidCountsAndEmptyResultsOtherwise)
{
    for (unsigned int n : {1u, 100u, 108u, 240u})
        EXPECT_TRUE(NearlyUniformSampling::IsValidNumberOfPoints(n)) << n;
    for (unsigned int n : {0u, 101u, 107u, 241u})
        EXPECT_FALSE(NearlyUniformSampling::IsValidNumberOfPoints(n)) << n;
    unsigned int valid = 0;
    for (unsigned int n = 0; n < 1000; ++n)
        valid += NearlyUniformSampling::IsValidNumberOfPoints(n);
    EXPECT_EQ(valid, 109u);

    for (unsigned int n : {0u, 101u})
    {
        // Starts with three points, so that an empty array afterwards proves the call replaced the
        // old content.
        Point3Array points(3);
        NearlyUniformSampling::GetNearlyUniformSampling(points, n);
        EXPECT_TRUE(points.IsEmpty()) << n;
        EXPECT_TRUE(NearlyUniformSampling::getXYZ(n).IsEmpty());
    }
}

TEST(ZspNearlyUniformSampling, TellingRows)
{
    // h is the sine of 60°, for the triangle's corners; t is the coordinate of a cube corner at
    // distance 1 from the centre, as 3t² = 1.
    double const h = std::sqrt(3.0) / 2.0;
    double const t = 1.0 / std::sqrt(3.0);
    // a and b are the two non-zero coordinates of an icosahedron vertex, with a² + b² = 1. They
    // are written to twelve decimals, hence the looser 1e-12 in the row for 12.
    double const a = 0.525731112119;
    double const b = 0.850650808352;
    struct Case
    {
        unsigned int n;
        std::vector<Point3> firstPoints;
        double tolerance;
    };
    // firstPoints may be shorter than the set, as for 12, where one point fixes the orientation.
    // The set of 5 is the pair of 2 followed by the triangle of 3, so (1, 0, 0) occurs in it
    // twice.
    Case const cases[] = {
        {1, {{1, 0, 0}}, 0.0},
        {2, {{1, 0, 0}, {-1, 0, 0}}, 0.0},
        {3, {{1, 0, 0}, {-0.5, h, 0}, {-0.5, -h, 0}}, 1e-16},
        {4, {{t, t, t}, {t, -t, -t}, {-t, t, -t}, {-t, -t, t}}, 1e-16},
        {5, {{1, 0, 0}, {-1, 0, 0}, {1, 0, 0}, {-0.5, h, 0}, {-0.5, -h, 0}}, 1e-16},
        {6, {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}, 0.0},
        {8, {{t, t, t}, {t, t, -t}, {t, -t, t}, {-t, t, t}, {t, -t, -t}, {-t, t, -t}, {-t, -t, t}, {-t, -t, -t}}, 1e-16},
        {12, {{b, 0, -a}}, 1e-12},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.n);
        Point3Array points;
        NearlyUniformSampling::GetNearlyUniformSampling(points, c.n);
        ASSERT_EQ(points.Size(), c.n);
        for (unsigned long i = 0; i < c.firstPoints.size(); ++i)
        {
            EXPECT_NEAR(points[i].x, c.firstPoints[i].x, c.tolerance) << i;
            EXPECT_NEAR(points[i].y, c.firstPoints[i].y, c.tolerance) << i;
            EXPECT_NEAR(points[i].z, c.firstPoints[i].z, c.tolerance) << i;
        }
    }
    // The icosahedron: every vertex has five nearest neighbours at the edge's angle.
    Point3Array const ico = NearlyUniformSampling::getXYZ(12);
    for (Point3 const& p : ico)
    {
        int neighbours = 0;
        // Neighbours have the dot product 1/√5, about 0.447. The vertex itself gives 1, its
        // opposite −1 and the other five −1/√5, so none of those is counted.
        for (Point3 const& q : ico)
            neighbours += std::fabs(p.Dot(q) - 1.0 / std::sqrt(5.0)) < 1e-12;
        EXPECT_EQ(neighbours, 5);
    }
}

TEST(ZspNearlyUniformSampling, EveryTableIsASphericalDesign)
{
    // Unit vectors whose mean is the centre (strength at least 1, every set of two or more
    // points) and whose second moments are those of the sphere, N/3 times the identity
    // (strength at least 2: every set but those of 1, 2, 3 and 5 points). Some published sets
    // are given to about eight digits, hence the tolerance relative to N.
    for (unsigned int n : ValidCounts())
    {
        SCOPED_TRACE(n);
        Point3Array const points = NearlyUniformSampling::getXYZ(n);
        ASSERT_EQ(points.Size(), n);
        Point3 sum;
        double moments[3][3] = {};
        for (Point3 const& p : points)
        {
            EXPECT_NEAR(p.Length(), 1.0, 1e-14);
            sum += p;
            double const c[3] = {p.x, p.y, p.z};
            for (int r = 0; r < 3; ++r)
                for (int s = 0; s < 3; ++s)
                    moments[r][s] += c[r] * c[s];
        }
        // A single unit vector cannot cancel out: its sum has length 1.
        if (n >= 2)
        {
            EXPECT_LT(sum.Length(), 1e-7 * n);
        }
        // These sets favour some axes: the pair has the diagonal moments 2, 0, 0 instead of 2/3
        // each, the triangle 1.5, 1.5, 0 instead of 1, and the set of 5 has 3.5, 1.5, 0 instead of
        // 5/3.
        if (n == 1 || n == 2 || n == 3 || n == 5)
            continue;
        // The six axis points show the rule: two of them lie on each axis, so every diagonal sum
        // is 2 = 6/3 and the mixed sums are 0.
        for (int r = 0; r < 3; ++r)
            for (int s = 0; s < 3; ++s)
                EXPECT_NEAR(moments[r][s], r == s ? n / 3.0 : 0.0, 1e-7 * n) << r << s;
    }
}

} // namespace
