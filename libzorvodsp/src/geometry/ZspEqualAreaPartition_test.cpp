/*
 * Checks the sphere partition at three levels: the zone counts and cap bounds from eq_caps, the
 * angles from eq_point_set_polar, and the finished vectors from GetEqualAreaPartition. Small cases
 * are compared with coordinates worked out by hand, larger ones with properties that hold for any
 * N, such as unit length and equal area. The tests share no state beyond the constant and the
 * degree conversion.
 */
#include "geometry/ZspEqualAreaPartition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using zsp::EqualAreaPartition;
using zsp::Point3;
using zsp::Point3Array;
using zsp::Vector;

namespace
{

constexpr double kPi = std::numbers::pi;

double Degrees(double radians) { return radians * 180.0 / kPi; }

TEST(ZspEqualAreaPartition, FewerThanSixPointsGiveNothing)
{
    for (unsigned int n = 0; n < 6; ++n)
        EXPECT_TRUE(EqualAreaPartition::GetEqualAreaPartition(n).IsEmpty()) << n;
}

TEST(ZspEqualAreaPartition, RegionsPerZone)
{
    struct Case
    {
        unsigned int n;
        Vector<unsigned int> regions;
    };
    Case const cases[] = {
        {6, {1, 4, 1}},
        {10, {1, 4, 4, 1}},
        {100, {1, 6, 11, 15, 17, 17, 15, 11, 6, 1}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.n);
        Vector<double> caps;
        Vector<unsigned int> regions;
        EqualAreaPartition::eq_caps(2, c.n, caps, regions);
        EXPECT_EQ(regions, c.regions);
        ASSERT_EQ(caps.Size(), regions.Size());
        // Exact equality is intended: the last cap is assigned π, not computed through an arcsine.
        EXPECT_EQ(caps.Last(), kPi);
    }
}

TEST(ZspEqualAreaPartition, SixAndTenPoints)
{
    // The single collar for N = 6 is centred on the equator, with its four points at 45°, 135°,
    // 225° and 315°, so x and y are ±√0.5.
    double const s = std::sqrt(0.5);
    Point3Array const six = EqualAreaPartition::GetEqualAreaPartition(6);
    std::vector<Point3> const expectedSix = {{0, 0, 1}, {s, s, 0}, {-s, s, 0}, {-s, -s, 0}, {s, -s, 0}, {0, 0, -1}};
    ASSERT_EQ(six.Size(), 6u);
    for (unsigned long i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(six[i].x, expectedSix[i].x, 1e-15) << i;
        EXPECT_NEAR(six[i].y, expectedSix[i].y, 1e-15) << i;
        EXPECT_NEAR(six[i].z, expectedSix[i].z, 1e-15) << i;
    }

    // Two collars at the colatitudes of the caps of 3/10 and 7/10 of the sphere's area bounds,
    // about 63.435° and 116.565°; the second turned by an eighth of a turn.
    Point3Array const ten = EqualAreaPartition::GetEqualAreaPartition(10);
    ASSERT_EQ(ten.Size(), 10u);
    // In degrees. The second collar's 45°, 135°, 225° and 315° move on by 45°, and the last one
    // wraps from 360° to 0, which is why 0 ends the list.
    double const longitudes[8] = {45, 135, 225, 315, 90, 180, 270, 0};
    for (unsigned long i = 1; i <= 8; ++i)
    {
        SCOPED_TRACE(i);
        Point3 const& p = ten[i];
        double const colatitude = Degrees(std::acos(p.z));
        // The middle of the first collar is (36.87° + 90°) / 2 = 63.435°; the second mirrors it
        // below the equator.
        EXPECT_NEAR(colatitude, i <= 4 ? 63.435 : 116.565, 1e-3);
        double longitude = Degrees(std::atan2(p.y, p.x));
        // atan2 gives negative angles for the western half. The small margin keeps a point at
        // longitude 0 that rounding made slightly negative from being moved to 360°.
        if (longitude < -1e-9)
            longitude += 360.0;
        EXPECT_NEAR(longitude, longitudes[i - 1], 1e-9);
    }
}

TEST(ZspEqualAreaPartition, PolesUnitVectorsAndEqualAreas)
{
    for (unsigned int n : {6u, 7u, 10u, 25u, 64u, 100u, 250u, 1000u})
    {
        SCOPED_TRACE(n);
        Point3Array const points = EqualAreaPartition::GetEqualAreaPartition(n);
        ASSERT_EQ(points.Size(), n);
        EXPECT_EQ(points.First(), Point3(0, 0, 1));
        // sin(kPi) is tiny but not zero in floating point, so the expected pole is built with the
        // same calls.
        EXPECT_EQ(points.Last(), Point3(std::sin(kPi), 0, std::cos(kPi)));
        for (Point3 const& p : points)
            EXPECT_NEAR(p.Length(), 1.0, 1e-15);

        // Every zone holds its regions' share of the sphere: 2π(1 − cos s) per cap.
        Vector<double> caps;
        Vector<unsigned int> regions;
        EqualAreaPartition::eq_caps(2, n, caps, regions);
        unsigned int total = 0;
        for (unsigned long z = 0; z < regions.Size(); ++z)
        {
            double const top = z == 0 ? 0.0 : caps[z - 1];
            // The band between two caps: the 1 of each cap's formula cancels, leaving the
            // difference of the cosines.
            double const area = 2.0 * kPi * (std::cos(top) - std::cos(caps[z]));
            EXPECT_NEAR(area, regions[z] * 4.0 * kPi / n, 1e-12) << z;
            total += regions[z];
        }
        EXPECT_EQ(total, n);

        // The points of a collar sit at its middle colatitude.
        unsigned long column = 1;
        // The column starts after the north pole and runs on across the collars; z + 1 < Size()
        // leaves out the south cap.
        for (unsigned long z = 1; z + 1 < regions.Size(); ++z)
            for (unsigned int r = 0; r < regions[z]; ++r, ++column)
                EXPECT_NEAR(std::acos(points[column].z), (caps[z - 1] + caps[z]) / 2.0, 1e-9);
    }
}

TEST(ZspEqualAreaPartition, CirclePointsStartHalfAStepFromZero)
{
    zsp::Matrix<double> const circle = EqualAreaPartition::eq_point_set_polar(1, 4);
    ASSERT_EQ(circle.GetNumRows(), 1u);
    ASSERT_EQ(circle.GetNumColumns(), 4u);
    // Four arcs of 90° have their middles at odd multiples of 45°.
    for (unsigned long i = 0; i < 4; ++i)
        EXPECT_NEAR(circle(0, i), (2.0 * i + 1.0) * kPi / 4.0, 1e-15);
}

} // namespace
