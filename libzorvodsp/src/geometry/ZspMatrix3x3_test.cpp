#include "geometry/ZspMatrix3x3.h"

#include "geometry/ZspGeometryFixture_test.h"
#include "geometry/ZspQuaternion.h"
#include "math/ZspMatrix.h"

#include <gtest/gtest.h>

#include <numbers>

using zsp::Matrix3x3;
using zsp::Point3;

namespace
{

constexpr double kPiMatrix = std::numbers::pi;

void ExpectNear(Matrix3x3 const& actual, double const* expected, double tolerance)
{
    for (unsigned int k = 0; k < 9; ++k)
        EXPECT_NEAR(actual.Get(k / 3, k % 3), expected[k], tolerance) << "element " << k;
}

TEST(ZspMatrix3x3, LayoutAndAccess)
{
    Matrix3x3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_EQ(m.Get(1, 2), 6.0);
    EXPECT_EQ(m[2][0], 7.0);
    EXPECT_EQ(m * Point3(1, 0, -1), Point3(-2, -2, -2));
    m.SetCol(1, Point3(-1, -2, -3));
    EXPECT_EQ(m, Matrix3x3(1, -1, 3, 4, -2, 6, 7, -3, 9));
    Matrix3x3 copy;
    EXPECT_EQ(copy, Matrix3x3(1, 0, 0, 0, 1, 0, 0, 0, 1));
    copy = m;
    EXPECT_EQ(copy, m);
    copy.SetZero();
    EXPECT_EQ(copy, Matrix3x3(0, 0, 0, 0, 0, 0, 0, 0, 0));

    zsp::Matrix<double> const usual = m.ToUsualMatrix();
    ASSERT_EQ(usual.GetNumRows(), 3u);
    ASSERT_EQ(usual.GetNumColumns(), 3u);
    for (unsigned int k = 0; k < 9; ++k)
        EXPECT_EQ(usual(k / 3, k % 3), m.Get(k / 3, k % 3));
}

TEST(ZspMatrix3x3, EulerZYXMatchesScipy)
{
    EXPECT_EQ(Matrix3x3::FromEulerZYX(0, 0, 0), Matrix3x3());
    for (auto const& c : zsp::testing::LoadGeometryCases("euler"))
    {
        double const* v = c.values.data(); // yaw pitch roll, q, R, p, R p
        Matrix3x3 const m = Matrix3x3::FromEulerZYX(v[0], v[1], v[2]);
        ExpectNear(m, v + 7, 1e-15);
        Matrix3x3 overwritten(9, 9, 9, 9, 9, 9, 9, 9, 9);
        Matrix3x3::Set3x3PartRotateEulerZYX(overwritten, v[0], v[1], v[2]);
        EXPECT_EQ(overwritten, m);
        zsp::EulerAnglesZYX const back = m.ToEulerZYX();
        EXPECT_NEAR(back.yaw, v[0], 1e-12);
        EXPECT_NEAR(back.pitch, v[1], 1e-12);
        EXPECT_NEAR(back.roll, v[2], 1e-12);
    }
}

TEST(ZspMatrix3x3, ExtractEulerZYXMatchesScipy)
{
    for (auto const& c : zsp::testing::LoadGeometryCases("matrix"))
    {
        double const* v = c.values.data(); // R, q, yaw pitch roll
        Matrix3x3 const m(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
        double yaw = 0, pitch = 0, roll = 0;
        Matrix3x3::ExtractEulerZYX(m, yaw, pitch, roll);
        // The angles rebuild the matrix and lie in the documented ranges.
        ExpectNear(Matrix3x3::FromEulerZYX(yaw, pitch, roll), v, 1e-7);
        EXPECT_GT(yaw, -kPiMatrix);
        EXPECT_LE(yaw, kPiMatrix);
        EXPECT_GE(pitch, -kPiMatrix / 2);
        EXPECT_LE(pitch, kPiMatrix / 2);
        EXPECT_GT(roll, -kPiMatrix);
        EXPECT_LE(roll, kPiMatrix);
        // Away from the poles the decomposition is unique (scipy may give the equivalent
        // pitch beyond ±π/2 for half turns).
        if (std::fabs(v[6]) < 1 - 1e-9 && std::fabs(v[14]) < kPiMatrix / 2)
        {
            EXPECT_NEAR(yaw, v[13], 1e-9);
            EXPECT_NEAR(pitch, v[14], 1e-9);
            EXPECT_NEAR(roll, v[15], 1e-9);
        }
    }
}

TEST(ZspMatrix3x3, ExtractEulerZYXAtExactPoles)
{
    struct Case
    {
        Matrix3x3 m;
        double yaw, pitch;
    };
    // Pitch ±π/2 with a yaw: m(2,0) exactly ∓1.
    Case const cases[] = {
        {Matrix3x3(0, 0, 1, 0, 1, 0, -1, 0, 0), 0, kPiMatrix / 2},
        {Matrix3x3(0, 0, -1, 0, 1, 0, 1, 0, 0), 0, -kPiMatrix / 2},
        {Matrix3x3(0, -1, 0, 0, 0, -1, 1, 0, 0), kPiMatrix / 2, -kPiMatrix / 2},
        {Matrix3x3(0, 0, 1, 0, -1, 0, -2, 0, 0), kPiMatrix, kPiMatrix / 2}, // beyond −1 counts as the pole
    };
    for (Case const& c : cases)
    {
        zsp::EulerAnglesZYX const angles = c.m.ToEulerZYX();
        EXPECT_NEAR(angles.yaw, c.yaw, 1e-15);
        EXPECT_EQ(angles.pitch, c.pitch);
        EXPECT_EQ(angles.roll, 0.0);
    }
}

TEST(ZspMatrix3x3, QuaternionMatrixIsTheClosedForm)
{
    // Not normalised: the formula is applied to the values as they are.
    Matrix3x3 const m(zsp::Quaternion(1, 2, 3, 4));
    EXPECT_EQ(m, Matrix3x3(1 - 2 * 13, 2 * (2 - 12), 2 * (3 + 8), 2 * (2 + 12), 1 - 2 * 10, 2 * (6 - 4),
                           2 * (3 - 8), 2 * (6 + 4), 1 - 2 * 5));
}

TEST(ZspMatrix3x3, Inverse)
{
    Matrix3x3 identity;
    EXPECT_TRUE(identity.Inverse(1e-9));
    EXPECT_EQ(identity, Matrix3x3());

    // Closed form against the adjugate computed by hand: det = 1·(0·6 − 4·5) ... = 1.
    Matrix3x3 m(1, 2, 3, 0, 1, 4, 5, 6, 0);
    EXPECT_TRUE(m.Inverse(1e-9));
    double const inverse[9] = {-24, 18, 5, 20, -15, -4, -5, 4, 1};
    ExpectNear(m, inverse, 1e-12);

    // A rotation's inverse is its transpose.
    Matrix3x3 r = Matrix3x3::FromEulerZYX(0.4, -0.3, 1.1);
    Matrix3x3 const original = r;
    EXPECT_TRUE(r.Inverse(1e-9));
    for (unsigned int i = 0; i < 3; ++i)
        for (unsigned int j = 0; j < 3; ++j)
            EXPECT_NEAR(r.Get(i, j), original.Get(j, i), 1e-15);

    // Determinant 8e-12 below the tolerance: the general solver inverts it.
    Matrix3x3 small(2e-4, 0, 0, 0, 2e-4, 0, 0, 0, 2e-4);
    EXPECT_TRUE(small.Inverse(1e-9));
    double const large[9] = {5000, 0, 0, 0, 5000, 0, 0, 0, 5000};
    ExpectNear(small, large, 1e-9);

    // Singular: the general solver reports it and the matrix stays as it was.
    Matrix3x3 singular(1, 2, 3, 2, 4, 6, 1, 0, 1);
    Matrix3x3 const before = singular;
    EXPECT_FALSE(singular.Inverse(1e-9));
    EXPECT_EQ(singular, before);
    Matrix3x3 zero(0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(zero.Inverse(1e-300));
    EXPECT_EQ(zero, Matrix3x3(0, 0, 0, 0, 0, 0, 0, 0, 0));
}

} // namespace
