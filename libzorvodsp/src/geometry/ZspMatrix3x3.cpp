/*
 * Builds rotation matrices from quaternions and yaw, pitch and roll, recovers the angles, and
 * applies and inverts matrices. Building and extracting share one convention: ExtractEulerZYX
 * reads the very elements that Set3x3PartRotateEulerZYX writes, so the two must change together.
 * Inversion tries a closed form first and falls back on the general matrix solver.
 */
#include "geometry/ZspMatrix3x3.h"

#include "geometry/ZspQuaternion.h"
#include "math/ZspMatrix.h"

#include <cmath>
#include <numbers>

namespace zsp
{

// The result is a rotation only for a q of unit length. A quarter turn about z has z = w = √½,
// which gives m00 = 1 − 2 · 0.5 = 0, m01 = −1 and m10 = 1.
Matrix3x3::Matrix3x3(Quaternion const& q)
    : Matrix3x3(1.0 - 2.0 * (q.y * q.y + q.z * q.z), 2.0 * (q.x * q.y - q.z * q.w), 2.0 * (q.x * q.z + q.y * q.w),
                2.0 * (q.x * q.y + q.z * q.w), 1.0 - 2.0 * (q.x * q.x + q.z * q.z), 2.0 * (q.y * q.z - q.x * q.w),
                2.0 * (q.x * q.z - q.y * q.w), 2.0 * (q.y * q.z + q.x * q.w), 1.0 - 2.0 * (q.x * q.x + q.y * q.y))
{
}

void Matrix3x3::SetCol(unsigned int c, Point3 const& p)
{
    m_values[c] = p.x;
    m_values[3 + c] = p.y;
    m_values[6 + c] = p.z;
}

void Matrix3x3::SetZero()
{
    for (double& v : m_values)
        v = 0.0;
}

Point3 Matrix3x3::operator*(Point3 const& p) const
{
    double const* m = m_values;
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z, m[3] * p.x + m[4] * p.y + m[5] * p.z,
            m[6] * p.x + m[7] * p.y + m[8] * p.z};
}

Matrix3x3 Matrix3x3::FromEulerZYX(double const& yaw, double const& pitch, double const& roll)
{
    Matrix3x3 m;
    Set3x3PartRotateEulerZYX(m, yaw, pitch, roll);
    return m;
}

void Matrix3x3::Set3x3PartRotateEulerZYX(Matrix3x3& m, double const& yaw, double const& pitch, double const& roll)
{
    // All sines and cosines are taken before m is written, so the angle references may even point
    // into m.
    double const cy = std::cos(yaw), sy = std::sin(yaw);
    double const cp = std::cos(pitch), sp = std::sin(pitch);
    double const cr = std::cos(roll), sr = std::sin(roll);
    m = Matrix3x3(cp * cy, sr * sp * cy - cr * sy, cr * sp * cy + sr * sy,
                  cp * sy, sr * sp * sy + cr * cy, cr * sp * sy - sr * cy,
                  -sp, sr * cp, cr * cp);
}

EulerAnglesZYX Matrix3x3::ToEulerZYX() const
{
    EulerAnglesZYX angles;
    ExtractEulerZYX(*this, angles.yaw, angles.pitch, angles.roll);
    return angles;
}

void Matrix3x3::ExtractEulerZYX(Matrix3x3 const& m, double& yaw, double& pitch, double& roll)
{
    double const m20 = m.Get(2, 0);
    // Strictly between −1 and 1 the argument suits asin and cos(pitch) is above 0, so it cancels
    // in both atan2 quotients below.
    if (m20 > -1.0 && m20 < 1.0)
    {
        pitch = std::asin(-m20);
        yaw = std::atan2(m.Get(1, 0), m.Get(0, 0));
        roll = std::atan2(m.Get(2, 1), m.Get(2, 2));
    }
    else if (m20 <= -1.0)
    {
        pitch = std::numbers::pi / 2;
        // With pitch at π/2, m11 = cos(yaw − roll) and m12 = sin(yaw − roll): only the difference
        // is known, and roll = 0 gives it all to yaw.
        yaw = -std::atan2(-m.Get(1, 2), m.Get(1, 1));
        roll = 0.0;
    }
    else
    {
        pitch = -std::numbers::pi / 2;
        // Here m11 = cos(yaw + roll) and m12 = −sin(yaw + roll). For m11 = 0 and m12 = −1, yaw is
        // atan2(1, 0) = π/2.
        yaw = std::atan2(-m.Get(1, 2), m.Get(1, 1));
        roll = 0.0;
    }
}

Matrix<double> Matrix3x3::ToUsualMatrix() const
{
    Matrix<double> result(3, 3);
    for (unsigned long k = 0; k < 9; ++k)
        result.GetElements()[k] = m_values[k];
    return result;
}

bool Matrix3x3::inverseFast(Matrix3x3& out, double tolerance) const
{
    auto const m = [this](unsigned int r, unsigned int c) { return Get(r, c); };
    double const det = m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0)) +
                       m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) +
                       m(0, 1) * (m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2));
    // Tested before the division and before out is touched. The tolerance must be above 0 to turn
    // away a determinant of exactly 0.
    if (std::fabs(det) < tolerance)
        return false;
    // The cofactors are transposed: element (0, 1) is minus the minor without row 1 and column 0.
    out = Matrix3x3((m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) / det,
                    (m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2)) / det,
                    (m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1)) / det,
                    (m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2)) / det,
                    (m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0)) / det,
                    (m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2)) / det,
                    (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0)) / det,
                    (m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1)) / det,
                    (m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0)) / det);
    return true;
}

bool Matrix3x3::Inverse(double tolerance)
{
    Matrix3x3 inverse;
    if (inverseFast(inverse, tolerance))
    {
        *this = inverse;
        return true;
    }
    // A small determinant need not mean singular, as it shrinks with the cube of the scale: 2e-4
    // on the diagonal gives 8e-12, yet the inverse is simply 5000 on the diagonal.
    Matrix<double> general;
    if (!Matrix<double>::MatrixInverse(general, ToUsualMatrix()))
        return false;
    // Reached only after success, so a failed solve leaves the elements as they were.
    for (unsigned long k = 0; k < 9; ++k)
        m_values[k] = general.GetElements()[k];
    return true;
}

} // namespace zsp
