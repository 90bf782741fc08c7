/*
 * Tests Point3 as a vector and as a position in spherical terms, together with quaternion rotation
 * and the free angle function. Two angle conventions run side by side: mathematical azimuth in
 * radians, counter-clockwise from +x, and navigational azimuth in degrees, clockwise from +y. Much
 * of the file pins down where angles are ambiguous or wrap: the origin, the z axis, straight
 * behind, and elevations beyond the poles. Exact comparisons are used where a result must be
 * exact, and tolerances where trigonometry is involved.
 */
#include "geometry/ZspPoint3.h"

#include "geometry/ZspGeometry.h"
#include "geometry/ZspQuaternion.h"
#include "memory/ZspAllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using zsp::Point3;

namespace
{

constexpr double kPiPoint = std::numbers::pi;
constexpr double kEps = 1e-12;

void ExpectPointNear(Point3 const& actual, Point3 const& expected, double tolerance = kEps)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(ZspPoint3, SharedConstants)
{
    EXPECT_EQ(Point3::Origin(), Point3(0, 0, 0));
    EXPECT_EQ(Point3::UnitX(), Point3(1, 0, 0));
    EXPECT_EQ(Point3::UnitY(), Point3(0, 1, 0));
    // Compares addresses: the constant is one shared object returned by reference, not a new value
    // for each call.
    EXPECT_EQ(&Point3::UnitY(), &Point3::UnitY());
    EXPECT_EQ(Point3(), Point3::Origin());
}

TEST(ZspPoint3, VectorArithmetic)
{
    Point3 const p(1, 2, 3), q(-4, 5, 0.5);
    EXPECT_EQ(p + q, Point3(-3, 7, 3.5));
    EXPECT_EQ(p - q, Point3(5, -3, 2.5));
    EXPECT_EQ(2.0 * p, Point3(2, 4, 6));
    EXPECT_EQ(p.Dot(q), -4 + 10 + 1.5);
    EXPECT_EQ(Point3(1, 0, 0).Cross(Point3(0, 1, 0)), Point3(0, 0, 1));
    // Written out by component, which gives (-14, -12.5, 13).
    EXPECT_EQ(p.Cross(q), Point3(2 * 0.5 - 3 * 5, 3 * -4 - 1 * 0.5, 1 * 5 - 2 * -4));
    EXPECT_EQ(Point3(3, 4, 12).Length(), 13.0);
}

// One point with its expected values in both azimuth conventions. Only `azimuth` is in radians;
// mixing up the units of the fields would make a case meaningless.
struct SphericalCase
{
    Point3 p;
    double azimuth;       // mathematical, radians
    double navigational;  // degrees
    double elevation;     // degrees
    double length;
};

TEST(ZspPoint3, SphericalAccessors)
{
    double const s = std::sqrt(0.5);
    // Navigational azimuth is 90 minus the mathematical one in degrees, brought into the range
    // from -180 up to but not including 180. For {-s, s, 1} that is 90 - 135 = -45; its horizontal
    // length is 1, equal to z, so the elevation is 45. At the origin and on the z axis the
    // mathematical azimuth is 0, hence 90.
    SphericalCase const cases[] = {
        {{0, 0, 0}, 0, 90, 0, 0},
        {{0, 1, 0}, kPiPoint / 2, 0, 0, 1},
        {{1, 0, 0}, 0, 90, 0, 1},
        {{-1, 0, 0}, kPiPoint, -90, 0, 1},
        {{0, -1, 0}, -kPiPoint / 2, -180, 0, 1}, // never +180
        {{-1, -0.0, 0}, kPiPoint, -90, 0, 1},    // a −0 component does not give −π
        {{0, 0, 2}, 0, 90, 90, 2},
        {{0, 0, -3}, 0, 90, -90, 3},
        {{-s, s, 1}, 3 * kPiPoint / 4, -45, 45, std::sqrt(2.0)},
        {{3, -4, 0}, std::atan2(-4.0, 3.0), 90 + 180 / kPiPoint * std::atan2(4.0, 3.0), 0, 5},
    };
    for (SphericalCase const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.p.x << " " << c.p.y << " " << c.p.z);
        EXPECT_NEAR(c.p.GetAzimuth(), c.azimuth, kEps);
        EXPECT_NEAR(c.p.GetNavigationalAzimuth(), c.navigational, 1e-10);
        EXPECT_NEAR(c.p.GetNavigationalElevation(), c.elevation, 1e-10);
        EXPECT_NEAR(c.p.Length(), c.length, kEps);
    }
    // Exact, because this direction sits on the wrap boundary, where a slight error would turn up
    // as almost +180.
    EXPECT_EQ(Point3(0, -1, 0).GetNavigationalAzimuth(), -180.0);
}

TEST(ZspPoint3, SettersKeepTheOtherSphericalComponents)
{
    // The steps build on each other: every setter starts from the point the previous one left, so
    // a component that was not preserved would show up in the following checks.
    Point3 p(0, 2, 0);
    p.SetAzimuth(0); // mathematical: onto +x
    ExpectPointNear(p, {2, 0, 0});
    // With length 2 and elevation 30°, z becomes 2 · 0.5 = 1 and the horizontal part 2 · cos 30°.
    p.SetElevation(kPiPoint / 6);
    ExpectPointNear(p, {2 * std::cos(kPiPoint / 6), 0, 1});
    p.SetAzimuth(kPiPoint); // keeps elevation and length
    ExpectPointNear(p, {-2 * std::cos(kPiPoint / 6), 0, 1});
    p.SetLength(4);
    ExpectPointNear(p, {-4 * std::cos(kPiPoint / 6), 0, 2});
    // The length was 4, so the point is scaled by -1/4: z goes from 2 to -0.5 and x changes its
    // sign.
    p.SetLength(-1); // mirrors through the origin
    ExpectPointNear(p, {std::cos(kPiPoint / 6), 0, -0.5});

    Point3 axis(0, 0, 3); // on the z axis the azimuth is 0
    axis.SetElevation(0);
    ExpectPointNear(axis, {3, 0, 0});

    // The origin has no direction to keep. Setting angles leaves it where it is, and they are not
    // remembered: the later SetLength(2) places it on +x, the direction of azimuth 0 and elevation
    // 0.
    Point3 origin;
    origin.SetAzimuth(1);
    origin.SetElevation(1);
    origin.SetElevationFromNavigation(45);
    EXPECT_EQ(origin.SquaredLength(), 0.0);
    origin.SetLength(2);
    EXPECT_EQ(origin, Point3(2, 0, 0));
}

TEST(ZspPoint3, ElevationFromNavigationCrossesThePoles)
{
    // From a point at navigational azimuth 30, elevation 0, length 2.
    struct Case
    {
        double degrees;
        double navigationalAzimuth;
        double elevation;
    };
    // Beyond ±90° the point passes over the pole and comes down on the opposite side: 100 becomes
    // elevation 80 with azimuth 30 - 180 = -150. Full turns are removed first, so 270 acts as -90
    // and 405 as 45.
    Case const cases[] = {
        {45, 30, 45},    {90, 30, 90},    {-90, 30, -90},  {90.5, -150, 89.5}, {100, -150, 80},
        {180, -150, 0},  {-135, -150, -45}, {270, 30, -90}, {-270, 30, 90},     {405, 30, 45},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        Point3 p(2 * std::sin(kPiPoint / 6), 2 * std::cos(kPiPoint / 6), 0);
        p.SetElevationFromNavigation(c.degrees);
        EXPECT_NEAR(p.Length(), 2, kEps);
        EXPECT_NEAR(p.GetNavigationalElevation(), c.elevation, 1e-9);
        // At a pole the horizontal part vanishes except for rounding, so the azimuth there means
        // nothing and is not compared.
        if (std::fabs(c.elevation) < 90)
        {
            EXPECT_NEAR(p.GetNavigationalAzimuth(), c.navigationalAzimuth, 1e-9);
        }
    }
}

TEST(ZspPoint3, SphericalPlacementFoldsAndMirrors)
{
    struct Case
    {
        double azimuth, elevation, distance;
        Point3 expected;
    };
    double const c60 = 0.5, s60 = std::sqrt(3.0) / 2;
    Case const cases[] = {
        {0, 0, 1, {1, 0, 0}},
        {kPiPoint / 2, 0, 2, {0, 2, 0}},
        {0, 2 * kPiPoint / 3, 1, {-c60, 0, s60}},          // 120° folds to 60° on the opposite side
        {0, -2 * kPiPoint / 3, 1, {-c60, 0, -s60}},
        {kPiPoint / 2, 0, -1, {0, -1, 0}},                  // negative distance: opposite side
        {0, kPiPoint / 3, -2, {-2 * c60, 0, -2 * s60}},
        {3 * kPiPoint, 0, 1, {-1, 0, 0}},                   // azimuth wrapped
    };
    for (Case const& c : cases)
    {
        // Starts with unrelated coordinates, since SetFromSpherical has to replace all three,
        // including those that become 0.
        Point3 p(9, 9, 9);
        p.SetFromSpherical(c.azimuth, c.elevation, c.distance);
        ExpectPointNear(p, c.expected);
    }
}

TEST(ZspPoint3, NormalizedAndIsOrigin)
{
    ExpectPointNear(Point3(0, 3, 4).Normalized(), {0, 0.6, 0.8});
    // A vector this short is returned unchanged instead of being divided by its tiny length, so
    // the result of Normalized() need not have length 1.
    EXPECT_EQ(Point3(1e-7, 0, 0).Normalized(), Point3(1e-7, 0, 0));
    EXPECT_TRUE(Point3().IsOrigin(0));
    EXPECT_FALSE(Point3(1e-100, 0, 0).IsOrigin(0));
    // The squared length is 0.01, between the two tolerances tested.
    EXPECT_TRUE(Point3(0.1, 0, 0).IsOrigin(0.0101)); // the tolerance bounds the squared length
    EXPECT_FALSE(Point3(0.1, 0, 0).IsOrigin(0.0099));
}

TEST(ZspPoint3, PlaneRotations)
{
    Point3 const p(1, 2, 3);
    double const a = 0.3, c = std::cos(a), s = std::sin(a);
    // Each rotation turns the first named axis towards the second. For XY, x becomes c·x - s·y and
    // y becomes s·x + c·y; with (1, 2, 3) that is c - 2s and s + 2c. The axis not named is kept.
    ExpectPointNear(p.RotatedXY(a), {c - 2 * s, s + 2 * c, 3});
    ExpectPointNear(p.RotatedXZ(a), {c - 3 * s, 2, s + 3 * c});
    ExpectPointNear(p.RotatedYZ(a), {1, 2 * c - 3 * s, 2 * s + 3 * c});

    Point3 q(1, 0, 0);
    q.RotateXY(kPiPoint / 2);
    ExpectPointNear(q, {0, 1, 0});

    // An angle of exactly 0 gives bit-identical copies.
    Point3 const odd(0.1, -1e-300, 7.77);
    Point3 r = odd;
    r.RotateXY(0);
    EXPECT_EQ(r, odd);
    EXPECT_EQ(odd.RotatedXY(0), odd);
    // Negative zero counts as an angle of 0 too.
    EXPECT_EQ(odd.RotatedXZ(-0.0), odd);
    EXPECT_EQ(odd.RotatedYZ(0), odd);
}

TEST(ZspPoint3, Rotate3DFollowsTheEulerConvention)
{
    struct Case
    {
        double yaw, pitch, roll;
        Point3 from, to;
    };
    // Positive pitch takes +x down to -z, and positive roll takes +y up to +z. These signs are
    // easily swapped when the conversion is edited, so each has its own case.
    Case const cases[] = {
        {kPiPoint / 2, 0, 0, {1, 0, 0}, {0, 1, 0}}, // positive yaw: counter-clockwise from above
        {0, kPiPoint / 2, 0, {1, 0, 0}, {0, 0, -1}},
        {0, 0, kPiPoint / 2, {0, 1, 0}, {0, 0, 1}},
        {0, 0, 0, {1, 2, 3}, {1, 2, 3}},
    };
    for (Case const& c : cases)
    {
        Point3 p = c.from;
        p.Rotate3D(zsp::Quaternion::FromEulerZYX(c.yaw, c.pitch, c.roll));
        ExpectPointNear(p, c.to);
    }
    // The quaternion is used as it is: a scale s gives the matrix of s·q, not of q.
    Point3 p(1, 0, 0);
    // The constructor takes x, y, z, w, so this is w = 2 with no vector part. The second
    // quaternion has z = 2, and the first diagonal element is 1 - 2(y² + z²) = -7.
    p.Rotate3D(zsp::Quaternion(0, 0, 0, 2));
    EXPECT_EQ(p, Point3(1, 0, 0)); // w alone does not enter the diagonal
    p.Rotate3D(zsp::Quaternion(0, 0, 2, 0));
    EXPECT_EQ(p, Point3(-7, 0, 0)); // 1 − 2·4
}

TEST(ZspPoint3, RotationsAllocateNothing)
{
    // A panner rotates every source at every update on the audio thread.
    zsp::testing::AllocationCounter counter;
    zsp::Quaternion const q = zsp::Quaternion::FromEulerZYX(0.3, -0.2, 0.1);
    Point3 p(1, 2, 3);
    p.Rotate3D(q);
    p = p.RotatedXZ(0.4).RotatedYZ(-0.1);
    p.SetElevationFromNavigation(100);
    zsp::EulerAnglesZYX const angles = q.ToEulerZYX();
    EXPECT_EQ(counter.GetCount(), 0u);
    EXPECT_NEAR(angles.yaw, 0.3, 1e-12);
}

TEST(ZspPoint3, AngleBetweenAndProjection)
{
    EXPECT_EQ(Point3(1, 2, 3).AngleBetween(Point3()), 0.0);
    EXPECT_EQ(Point3().AngleBetween(Point3(1, 0, 0)), 0.0);
    // Exactly π and, for parallel vectors of different length, exactly 0: neither may be off by
    // rounding or become NaN.
    EXPECT_EQ(Point3(1, 0, 0).AngleBetween(Point3(-1, 0, 0)), kPiPoint);
    EXPECT_EQ(Point3(2, 0, 0).AngleBetween(Point3(5, 0, 0)), 0.0);
    EXPECT_NEAR(Point3(1, 0, 0).AngleBetween(Point3(1, 1, 0)), kPiPoint / 4, kEps);
    EXPECT_NEAR(Point3(0, 0, 3).AngleBetween(Point3(0, 2, 0)), kPiPoint / 2, kEps);
    // g = |p|²|q|² below 1e-9 counts as a zero vector.
    EXPECT_EQ(Point3(1e-5, 0, 0).AngleBetween(Point3(0, 1, 0)), 0.0);

    // The length of the target does not affect the result: the factor is p·u / |u|² = 8 / 4 = 2,
    // and 2 · (0, 2, 0) = {0, 4, 0}.
    ExpectPointNear(Point3(3, 4, 5).ProjectTo(Point3(0, 2, 0)), {0, 4, 0});
    ExpectPointNear(Point3(1, 1, 0).ProjectTo(Point3(1, -1, 0)), {0, 0, 0});
    ExpectPointNear(Point3(2, 0, 0).ProjectTo(Point3(1, 1, 0)), {1, 1, 0});
}

TEST(ZspGeometry, Angle)
{
    struct Case
    {
        Point3 a, b;
        double angle;
    };
    // Unlike AngleBetween, which gives 0 when either vector is zero, this function falls back to
    // the other point's azimuth. For {-1, -1, 5} that is atan2(-1, -1) = -3π/4, taken without its
    // sign, and z plays no part.
    Case const cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 0},
        {{0, 0, 0}, {0, -1, 0}, kPiPoint / 2}, // magnitude of the other's mathematical azimuth
        {{-1, -1, 5}, {0, 0, 0}, 3 * kPiPoint / 4},
        {{1, 0, 0}, {0, 0, 1}, kPiPoint / 2},
        {{1, 0, 0}, {-2, 0, 0}, kPiPoint},
        {{1, 1, 0}, {2, 2, 0}, 0},
        {{1, 0, 0}, {1, std::sqrt(3.0), 0}, kPiPoint / 3},
    };
    for (Case const& c : cases)
        EXPECT_NEAR(zsp::Geometry::Angle(c.a, c.b), c.angle, 1e-7);
}

} // namespace

// The increments take degrees and the plane rotations radians. Their directions differ as well: a
// positive azimuth increment turns +y towards +x, while a positive RotateXY turns +x towards +y.
TEST(ZspPoint3, MouseEditingIncrementsAndPlaneRotations)
{
    Point3 p{0.0, 1.0, 0.0};
    p.IncrementAzimuth(90.0); // clockwise seen from +z: front to right
    ExpectPointNear(p, {1.0, 0.0, 0.0});
    Point3 q{0.0, 1.0, 0.0};
    q.IncrementAzimuth(-90.0);
    ExpectPointNear(q, {-1.0, 0.0, 0.0});
    // An azimuth increment turns the point about the z axis, so height and length must stay the
    // same for a raised point too.
    Point3 raised{0.0, 2.0, 1.0};
    double const length = raised.Length();
    raised.IncrementAzimuth(30.0);
    EXPECT_NEAR(raised.z, 1.0, kEps);
    EXPECT_NEAR(raised.Length(), length, kEps);
    EXPECT_NEAR(raised.GetNavigationalAzimuth(), 30.0, 1e-9);
    // A point on the z axis has no horizontal part to turn, so it stays in place.
    Point3 onAxis{0.0, 0.0, 3.0};
    onAxis.IncrementAzimuth(45.0);
    ExpectPointNear(onAxis, {0.0, 0.0, 3.0});

    Point3 e{0.0, 2.0, 0.0};
    e.IncrementElevation(90.0);
    ExpectPointNear(e, {0.0, 0.0, 2.0});
    // The total is 135°, which is elevation 45 on the far side: y = -2 · cos 45° = -√2. The move
    // must stay in the plane of y and z although the point was at the pole, to within rounding,
    // just before.
    e.IncrementElevation(45.0); // over the pole, to the back
    ExpectPointNear(e, {0.0, -std::sqrt(2.0), std::sqrt(2.0)});
    Point3 origin{0.0, 0.0, 0.0};
    // The origin has no length, so raising it has no effect.
    origin.IncrementElevation(10.0);
    ExpectPointNear(origin, {0.0, 0.0, 0.0});

    Point3 r{1.0, 0.0, 5.0};
    r.RotateXY(kPiPoint / 2);
    ExpectPointNear(r, {0.0, 1.0, 5.0});
    Point3 xz{1.0, 7.0, 0.0};
    xz.RotateXZ(kPiPoint / 2);
    ExpectPointNear(xz, {0.0, 7.0, 1.0});
    Point3 yz{3.0, 1.0, 0.0};
    yz.RotateYZ(kPiPoint / 2);
    ExpectPointNear(yz, {3.0, 0.0, 1.0});
    Point3 const untouched{0.1, 0.2, 0.3};
    Point3 same = untouched;
    same.RotateYZ(0.0);
    same.RotateXZ(0.0);
    // Compared exactly by component: a zero angle must not let rounding creep into the
    // coordinates.
    EXPECT_EQ(same.x, untouched.x);
    EXPECT_EQ(same.y, untouched.y);
    EXPECT_EQ(same.z, untouched.z);
}
