/*
 * Checks the quaternion's storage order, its normalising and its conversions from and to matrices
 * and Euler angles. Simple cases have answers worked out by hand; the others are rows of reference
 * numbers loaded by name through the geometry fixture and read by fixed offsets. Reference
 * quaternions are compared as rotations, not component by component as they come.
 */
#include "geometry/ZspQuaternion.h"

#include "geometry/ZspGeometryFixture_test.h"
#include "geometry/ZspMatrix3x3.h"
#include "geometry/ZspPoint3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

using zsp::Matrix3x3;
using zsp::Quaternion;

namespace
{

constexpr double kQuaternionTolerance = 1e-12;

TEST(ZspQuaternion, StoresTheScalarLast)
{
    zsp::Quaternion const q(0.1, 0.2, 0.3, 2.0); // not normalised
    EXPECT_EQ(q.x, 0.1);
    EXPECT_EQ(q.y, 0.2);
    EXPECT_EQ(q.z, 0.3);
    EXPECT_EQ(q.w, 2.0);
    double stored[4];
    // Four doubles with no padding, so the raw copy shows the order in memory.
    static_assert(sizeof(zsp::Quaternion) == sizeof stored);
    std::memcpy(stored, &q, sizeof stored);
    EXPECT_EQ(stored[3], 2.0);

    zsp::Quaternion const& id = zsp::Quaternion::Identity();
    EXPECT_EQ(id, zsp::Quaternion(0, 0, 0, 1));
    EXPECT_EQ(&id, &zsp::Quaternion::Identity());
}

TEST(ZspQuaternion, Normalized)
{
    EXPECT_EQ(Quaternion(0, 0, 0, 5e-5).Normalized(), Quaternion(0, 0, 0, 5e-5)); // norm below 1e-4
    EXPECT_EQ(Quaternion(0, 0, 0, 2).Normalized(), Quaternion::Identity());
    EXPECT_EQ(Quaternion(0, 3, 0, 4).Normalized(), Quaternion(0, 0.6, 0, 0.8));
    EXPECT_EQ(Quaternion(1, 2, 2, 4).Norm(), 5.0);
}

// Same rotation: q and −q are equal as rotations.
void ExpectSameRotation(Quaternion const& actual, double const* expected)
{
    // Flips the actual value to w ≥ 0, so the expected one must be given with w ≥ 0 as well. At w
    // = 0 nothing is flipped and the signs must agree as they stand.
    double const sign = actual.w < 0 ? -1.0 : 1.0;
    EXPECT_NEAR(sign * actual.x, expected[0], kQuaternionTolerance);
    EXPECT_NEAR(sign * actual.y, expected[1], kQuaternionTolerance);
    EXPECT_NEAR(sign * actual.z, expected[2], kQuaternionTolerance);
    EXPECT_NEAR(sign * actual.w, expected[3], kQuaternionTolerance);
}

TEST(ZspQuaternion, FromEulerZYXMatchesScipy)
{
    EXPECT_EQ(Quaternion::FromEulerZYX(0, 0, 0), Quaternion::Identity());
    Quaternion const yaw = Quaternion::FromEulerZYX(std::numbers::pi / 2, 0, 0);
    EXPECT_NEAR(yaw.z, std::sqrt(0.5), kQuaternionTolerance);
    EXPECT_NEAR(yaw.w, std::sqrt(0.5), kQuaternionTolerance);

    for (auto const& c : zsp::testing::LoadGeometryCases("euler"))
    {
        double const* v = c.values.data(); // yaw pitch roll, q, R, p, R p
        SCOPED_TRACE(testing::Message() << v[0] << " " << v[1] << " " << v[2]);
        Quaternion const q = Quaternion::FromEulerZYX(v[0], v[1], v[2]);
        ExpectSameRotation(q, v + 3);

        // Offsets 3 to 6 hold q, and 7 to 15 the matrix, which this test does not read.
        zsp::Point3 p(v[16], v[17], v[18]);
        p.Rotate3D(q);
        EXPECT_NEAR(p.x, v[19], 1e-12);
        EXPECT_NEAR(p.y, v[20], 1e-12);
        EXPECT_NEAR(p.z, v[21], 1e-12);

        // The angles are compared directly: a case outside the range ToEulerZYX returns would fail
        // even though the orientation is the same.
        zsp::EulerAnglesZYX const back = q.ToEulerZYX();
        EXPECT_NEAR(back.yaw, v[0], 1e-9);
        EXPECT_NEAR(back.pitch, v[1], 1e-9);
        EXPECT_NEAR(back.roll, v[2], 1e-9);
    }
}

TEST(ZspQuaternion, FromMatrixMatchesScipyOnEveryBranch)
{
    for (auto const& c : zsp::testing::LoadGeometryCases("matrix"))
    {
        double const* v = c.values.data(); // R, q, yaw pitch roll
        Matrix3x3 const m(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
        Quaternion q(9, 9, 9, 9);
        Quaternion::SetQuaternionFrom(q, m);
        ExpectSameRotation(q, v + 9);
        // Back to the matrix.
        Matrix3x3 const back(q);
        for (unsigned int k = 0; k < 9; ++k)
            EXPECT_NEAR(back.Get(k / 3, k % 3), v[k], 1e-12);
    }
}

TEST(ZspQuaternion, FromMatrixTakesTheLaterBranchOnTies)
{
    // Diagonal (−1, −1, 1): a half turn about z; m(0,0) = m(1,1) goes past the x and y
    // branches to the z branch.
    Quaternion q = Quaternion::Identity();
    // The trace is −1, and the z branch has s = √4 = 2, so z is exactly 1 and the comparison needs
    // no tolerance.
    Quaternion::SetQuaternionFrom(q, Matrix3x3(-1, 0, 0, 0, -1, 0, 0, 0, 1));
    EXPECT_EQ(q, Quaternion(0, 0, 1, 0));
    // Diagonal (−1, −1, −1) is no rotation; the z branch gives the unit z part.
    Quaternion::SetQuaternionFrom(q, Matrix3x3(-1, 0, 0, 0, -1, 0, 0, 0, -1));
    // Here s = √2 gives z ≈ 0.707, and the closing normalisation makes it 1.
    EXPECT_EQ(q, Quaternion(0, 0, 1, 0));
}

} // namespace
