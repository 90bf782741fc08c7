/*
 * Goes between Euler angles and quaternions by way of the rotation matrix, so that Matrix3x3 alone
 * settles the angle convention. The conversion from a matrix takes one component from a square
 * root, derives the others by dividing by it, and normalises the result.
 */
#include "geometry/ZspQuaternion.h"

#include "geometry/ZspMatrix3x3.h"

#include <cmath>

namespace zsp
{

Quaternion const& Quaternion::Identity()
{
    static Quaternion const identity(0.0, 0.0, 0.0, 1.0);
    return identity;
}

double Quaternion::Norm() const
{
    return std::sqrt(x * x + y * y + z * z + w * w);
}

Quaternion Quaternion::Normalized() const
{
    double const norm = Norm();
    // A NaN norm fails this test and goes on to the division, so every component becomes NaN.
    if (norm < kSmallestNorm)
        return *this;
    return {x / norm, y / norm, z / norm, w / norm};
}

Quaternion Quaternion::FromEulerZYX(double const& yaw, double const& pitch, double const& roll)
{
    Quaternion q = Identity();
    SetQuaternionFrom(q, Matrix3x3::FromEulerZYX(yaw, pitch, roll));
    return q;
}

EulerAnglesZYX Quaternion::ToEulerZYX() const
{
    return Matrix3x3(*this).ToEulerZYX();
}

void Quaternion::SetQuaternionFrom(Quaternion& q, Matrix3x3 const& m)
{
    // For a rotation the trace is 4w² − 1, so s below is 2|w|. The identity has t = 3, which gives
    // s = 2, k = 0.25 and w = 1.
    double const t = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (t > 0.0)
    {
        double const s = std::sqrt(t + 1.0);
        double const k = 1.0 / (2.0 * s);
        q = {(m.Get(2, 1) - m.Get(1, 2)) * k, (m.Get(0, 2) - m.Get(2, 0)) * k,
             (m.Get(1, 0) - m.Get(0, 1)) * k, s / 2.0};
    }
    else if (m.Get(0, 0) > m.Get(1, 1) && m.Get(0, 0) > m.Get(2, 2))
    {
        double const s = std::sqrt(1.0 + m.Get(0, 0) - m.Get(1, 1) - m.Get(2, 2));
        double const k = 1.0 / (2.0 * s);
        q = {s / 2.0, (m.Get(0, 1) + m.Get(1, 0)) * k, (m.Get(0, 2) + m.Get(2, 0)) * k,
             (m.Get(2, 1) - m.Get(1, 2)) * k};
    }
    else if (m.Get(1, 1) > m.Get(2, 2))
    {
        double const s = std::sqrt(1.0 + m.Get(1, 1) - m.Get(0, 0) - m.Get(2, 2));
        double const k = 1.0 / (2.0 * s);
        q = {(m.Get(0, 1) + m.Get(1, 0)) * k, s / 2.0, (m.Get(1, 2) + m.Get(2, 1)) * k,
             (m.Get(0, 2) - m.Get(2, 0)) * k};
    }
    else
    {
        double const s = std::sqrt(1.0 + m.Get(2, 2) - m.Get(0, 0) - m.Get(1, 1));
        double const k = 1.0 / (2.0 * s);
        q = {(m.Get(0, 2) + m.Get(2, 0)) * k, (m.Get(1, 2) + m.Get(2, 1)) * k, s / 2.0,
             (m.Get(1, 0) - m.Get(0, 1)) * k};
    }
    // Takes out rounding, and the wrong length that a matrix which is no rotation gives.
    q = q.Normalized();
}

} // namespace zsp
