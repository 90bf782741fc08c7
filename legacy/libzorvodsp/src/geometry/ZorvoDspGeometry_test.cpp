/*
 * Checks the geometry helpers with points whose results can be worked out by hand, many of them on
 * the axes. Results that pass through sines and cosines are compared with a tolerance; simple
 * arithmetic is compared exactly. Several tests run a chain of edits on one point or buffer, so
 * the order of their statements matters. Edge cases such as the origin, NaN, infinity, empty sets
 * and zero counts sit beside the ordinary ones.
 */
#include "geometry/ZorvoDspGeometry.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace legacy::zorvodsp {
namespace {

// Compares each coordinate on its own, so a failure names the axis, though the reported line is
// the one in here and not the caller's.
void expectPoint(const Point3& p, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

TEST(LegacyGeometry, NavigationalAngles) {
    // Straight behind gives -180, the closed end of the range. The origin gives 90 because
    // atan2(0, 0) is 0, the angle of +x.
    struct Case {
        float x, y, z;
        float azimuth;
    } cases[] = {{1, 0, 0, 90}, {0, 1, 0, 0}, {-1, 0, 0, -90}, {0, -1, 0, -180}, {0, 0, 0, 90}};
    for (const Case& c : cases)
        EXPECT_NEAR(vorta_azimuth_from_angle(std::atan2(c.y, c.x)), c.azimuth, 1e-4f) << c.x << " " << c.y;

    // Crossing the pole: elevation 100 ahead is elevation 80 behind.
    Point3 p;
    SetFromSpherical(p, SphericalPoint::FromNavigation(0, 100, 1));
    EXPECT_NEAR(vorta_azimuth_from_angle(std::atan2(p.y, p.x)), -180.0f, 1e-3f);
    EXPECT_NEAR(GetElevation(p) * kRadiansToDegrees, 80.0f, 1e-3f);
    // A negative distance points the other way.
    SetFromSpherical(p, SphericalPoint::FromNavigation(30, 0, -2));
    // 30 turned by half a circle is 210, which wraps to -150.
    EXPECT_NEAR(vorta_azimuth_from_angle(std::atan2(p.y, p.x)), -150.0f, 1e-3f);
    EXPECT_NEAR(GetNorm(p), 2.0f, 1e-5f);

    Point3 q = Point3::Cartesian(0, 1, 0);
    SetNavigationalElevation(q, 95);
    // 95 degrees from straight ahead passes the pole, so the point lies behind at 85.
    EXPECT_NEAR(vorta_azimuth_from_angle(std::atan2(q.y, q.x)), -180.0f, 1e-3f);
    EXPECT_NEAR(GetElevation(q) * kRadiansToDegrees, 85.0f, 1e-3f);
    SetFromSpherical(q, SphericalPoint::FromNavigation(10, 20, 1));
    AddNavigationalElevation(q, 10);
    EXPECT_NEAR(GetElevation(q) * kRadiansToDegrees, 30.0f, 1e-3f);
    // From here each step builds on the one before: the azimuth goes from 10 to -45 and then by 50
    // to 5, and the distance changes last.
    SetNavigationalAzimuth(q, -45);
    EXPECT_NEAR(vorta_azimuth_from_angle(std::atan2(q.y, q.x)), -45.0f, 1e-3f);
    RotateNavigationalAzimuth(q, 50);
    EXPECT_NEAR(vorta_azimuth_from_angle(std::atan2(q.y, q.x)), 5.0f, 1e-3f);
    SetDistance(q, 3);
    EXPECT_NEAR(GetNorm(q), 3.0f, 1e-5f);
}

TEST(LegacyGeometry, WrapAngle) {
    // -720.5 needs three periods added to reach 359.5, and 720 lands on 0 because the upper bound
    // is exclusive.
    struct Case {
        float value, period, expected;
    } cases[] = {{-90, 360, 270}, {720, 360, 0}, {359.5f, 360, 359.5f}, {-720.5f, 360, 359.5f},
                 {std::numeric_limits<float>::infinity(), 360, 0}, {std::nanf(""), 360, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(WrapAngle(c.value, c.period), c.expected) << c.value;
    // Subtracting 360 from 1e30 doesn't change a float, so stepping would never end; this value
    // has to take the remainder path. Just the range is checked.
    const float huge = WrapAngle(1e30f, 360.0f);
    EXPECT_GE(huge, 0.0f);
    EXPECT_LT(huge, 360.0f);
    EXPECT_EQ(Clip(5, 0, 1), 1);
    EXPECT_EQ(Clip(-5, 0, 1), 0);
}

TEST(LegacyGeometry, DefaultLayouts) {
    // Room for the largest layout used here, nine points. Smaller layouts overwrite the front part
    // only.
    std::vector<float> points(3 * 9);
    Vorta::GetDefaultSpeakerLayout(points.data(), 2);
    // Azimuth -30 is left of straight ahead: x = sin(-30) = -0.5 and y = cos(-30) = 0.866.
    expectPoint(GetPoint(points.data(), 0), -0.5f, 0.8660254f, 0);
    expectPoint(GetPoint(points.data(), 1), 0.5f, 0.8660254f, 0);
    Vorta::GetDefaultSpeakerLayout(points.data(), 3);
    expectPoint(GetPoint(points.data(), 2), 0, -1, 0);
    Vorta::GetDefaultSpeakerLayout(points.data(), 4);
    // The third of four loudspeakers stands at 135 degrees, to the right and behind.
    expectPoint(GetPoint(points.data(), 2), 0.70710678f, -0.70710678f, 0);
    Vorta::GetDefaultSpeakerLayout(points.data(), 9);
    for (int i = 0; i < 9; ++i) {
        // Nine is beyond the tables, so a circle with 40-degree steps is expected. Measured from
        // +y towards +x, x is the sine and y the cosine.
        const float t = 2.0f * 3.14159265f * static_cast<float>(i) / 9.0f;
        expectPoint(GetPoint(points.data(), i), std::sin(t), std::cos(t), 0);
        // The constructor taking degrees must agree with the layout's own conversion.
        const Point3 viaDegrees(static_cast<float>(i) * 40.0f, 0.0f, 1.0f);
        expectPoint(GetPoint(points.data(), i), viaDegrees.x, viaDegrees.y, viaDegrees.z);
    }
    std::vector<float> untouched(3, 7.0f);
    Vorta::MakeCircleLayout(untouched.data(), 0);
    EXPECT_EQ(untouched[0], 7.0f);
}

TEST(LegacyGeometry, DelayCompensation) {
    // Starts at a value no set of points can produce, so the check shows that the radius is
    // written.
    float radius = -1;
    std::vector<Point3> projected;
    std::vector<float> delays;
    PointSetProjection({Point3::Cartesian(0, 2, 0), Point3::Cartesian(0, 4, 0)}, radius, projected, delays);
    EXPECT_EQ(radius, 4.0f);
    ASSERT_EQ(projected.size(), 2u);
    expectPoint(projected[0], 0, 4, 0);
    expectPoint(projected[1], 0, 4, 0);
    // The nearer loudspeaker is moved out by 2 m, which takes 2000 / 343.2 ms, about 5.83; the
    // farthest one has no extra path.
    EXPECT_NEAR(delays[0], 2000.0f / 343.2f, 1e-3f);
    EXPECT_EQ(delays[1], 0.0f);
    // A loudspeaker at the origin projects straight ahead with the full delay.
    PointSetProjection({Point3(), Point3::Cartesian(3, 0, 0)}, radius, projected, delays);
    expectPoint(projected[0], 0, 3, 0);
    EXPECT_NEAR(delays[0], 3000.0f / 343.2f, 1e-3f);
    // The vectors still hold two entries from the call before, so this also shows that old results
    // are dropped.
    PointSetProjection({}, radius, projected, delays);
    EXPECT_EQ(radius, 0.0f);
    EXPECT_TRUE(projected.empty());
    EXPECT_TRUE(delays.empty());

    Point3 first, second;
    EXPECT_FALSE(LineSphereIntersection(Point3(), 1, Point3::Cartesian(0, 2, 0), Point3::Cartesian(1, 2, 0), first, second));
    // The line touches the sphere at one point. With these small whole numbers the discriminant is
    // exactly 0, so both outputs receive that point.
    EXPECT_TRUE(LineSphereIntersection(Point3(), 1, Point3::Cartesian(-2, 1, 0), Point3::Cartesian(2, 1, 0), first, second));
    expectPoint(first, 0, 1, 0);
    expectPoint(second, 0, 1, 0);
}

TEST(LegacyGeometry, RectanglesAndBuffers) {
    Rectangle3 r;
    expectPoint(r.corners[0], -1, 1, 0);
    expectPoint(r.corners[2], 2, -1, 0);
    r.SetFromCorners(0, 0, 1, 1);
    expectPoint(r.corners[0], 1, 1, 0);
    expectPoint(r.corners[1], 0, 1, 0);
    expectPoint(r.GetThird(), 0, 0, 0);
    expectPoint(r.corners[3], 1, 0, 0);

    // The NaN tells the two shortcuts apart: a gain of 1 leaves it in place, and a gain of 0
    // overwrites it.
    float buffer[3] = {std::nanf(""), 2, 3};
    const float one = 1, zero = 0, two = 2;
    ApplyGain(buffer, &one, 3);
    EXPECT_TRUE(std::isnan(buffer[0]));
    ApplyGain(buffer, &zero, 3);
    EXPECT_EQ(buffer[0], 0.0f);
    FillValue(buffer, &two, 3);
    EXPECT_EQ(Sum(buffer, 3), 6.0f);
    float value = 5, low = 0, high = 1;
    ClipInPlace(&value, &low, &high);
    EXPECT_EQ(value, 1.0f);
    value = std::nanf("");
    ClipInPlace(&value, &low, &high);
    EXPECT_TRUE(std::isnan(value));
    EXPECT_EQ(LinearMap(5, 0, 10, 100, 200), 150.0f);
    // Equal input bounds divide 4 by 0, which gives infinity.
    EXPECT_FALSE(std::isfinite(LinearMap(5, 1, 1, 0, 1)));
    expectPoint(Barycenter({Point3::Cartesian(0, 0, 0), Point3::Cartesian(2, 4, 6)}), 1, 2, 3);
    expectPoint(Barycenter({}), 0, 0, 0);
    expectPoint(Lerp(Point3::Cartesian(0, 0, 0), Point3::Cartesian(2, 4, 6), 0.25f), 0.5f, 1, 1.5f);
    Point2 p{1, 0};
    p.Rotate(3.14159265f / 2);
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 1, 1e-6f);
    Point3 q = Point3::Cartesian(1, 5, 0);
    RotateXZ(q, 3.14159265f / 2);
    expectPoint(q, 0, 5, 1);
    const SphericalPoint s(Point3::Cartesian(0, 0, 0));
    EXPECT_EQ(s.elevation, 0.0f);
    FloatBuffer owned(4);
    EXPECT_EQ(owned.Get()[3], 0.0f);
    // Free sets the pointer to null, so the destructor's second call deletes a null pointer, which
    // does nothing.
    owned.Free();
    EXPECT_EQ(owned.Get(), nullptr);
}

}  // namespace
}  // namespace legacy::zorvodsp

namespace legacy::zorvodsp {
namespace {

TEST(LegacyGeometry, PointHelpers) {
    // The length is 5, giving 0.6 and 0.8. The origin has no length to divide by and stays as it
    // is.
    Point3 p = Point3::Cartesian(3, 0, 4);
    p.Normalize();
    EXPECT_EQ(p, Point3::Cartesian(0.6f, 0.0f, 0.8f));
    Point3 origin;
    origin.Normalize();
    EXPECT_EQ(origin, Point3());

    const Point3 reference = Point3::Cartesian(0, 0, 0);
    const Point3 tie[] = {Point3::Cartesian(1, 0, 0), Point3::Cartesian(0, -1, 0), Point3::Cartesian(0, 0, 0.5f)};
    EXPECT_EQ(NearestPointIndex(reference, tie, 2), 0);  // equally close: the first
    EXPECT_EQ(NearestPointIndex(reference, tie, 3), 2);
    // The index counts from the pointer passed in, not from the start of the array.
    EXPECT_EQ(NearestPointIndex(reference, tie + 2, 1), 0);
    // The squared distances are 5, 1 and 4.25, so the second point wins.
    EXPECT_EQ(NearestPointIndex(Point3::Cartesian(0, -2, 0), tie, 3), 1);

    const Point3 spread[] = {Point3::Cartesian(1, 0, 0), Point3::Cartesian(0, 2, 0)};
    EXPECT_EQ(MaxDistance(spread, 2, reference), 2.0f);
    EXPECT_EQ(MaxDistance(spread, 0, reference), 0.0f);
    // Moving the reference changes which point is farthest: here (1, 0, 0) at 2, in the next check
    // (0, 2, 0) at the root of 5.
    EXPECT_FLOAT_EQ(MaxDistance(spread, 2, Point3::Cartesian(1, 2, 0)), 2.0f);
    EXPECT_FLOAT_EQ(MaxDistance(spread, 2, Point3::Cartesian(0, 0, 1)), std::sqrt(5.0f));
}

}  // namespace
}  // namespace legacy::zorvodsp
