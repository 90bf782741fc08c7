// An orientation as a quaternion, stored (and sent over OSC) as x, y, z, then the scalar w.
// Never normalised implicitly: construction and the rotations use the values as they are.
#pragma once

#include "geometry/ZspEulerAngles.h"

namespace zsp
{

class Matrix3x3;

class Quaternion
{
public:
    double x;
    double y;
    double z;
    double w;

    // Stores the values in argument order; no normalisation.
    constexpr Quaternion(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_)
    {
    }

    // The shared constant (0, 0, 0, 1).
    static Quaternion const& Identity();

    constexpr bool operator==(Quaternion const& other) const = default;

    // sqrt(x² + y² + z² + w²).
    double Norm() const;
    // The shortest norm Normalized scales to 1.
    static constexpr double kSmallestNorm = 1e-4;
    // Divided by its norm when the norm is at least kSmallestNorm; otherwise unchanged.
    Quaternion Normalized() const;
    // A norm of at least kSmallestNorm: a quaternion that names an orientation once normalised
    // (false for NaN components).
    bool CanBeNormalized() const { return Norm() >= kSmallestNorm; }
    // Why a quaternion that cannot be normalised is refused as an orientation.
    static constexpr char kNoOrientation[] = "a quaternion shorter than 0.0001 names no orientation";

    // The quaternion of Matrix3x3::FromEulerZYX(yaw, pitch, roll) (radians).
    static Quaternion FromEulerZYX(double const& yaw, double const& pitch, double const& roll);
    // The angles of the rotation matrix of this quaternion (Matrix3x3::ExtractEulerZYX).
    EulerAnglesZYX ToEulerZYX() const;

    // q becomes the unit quaternion of the rotation matrix m (the branch on the largest of the
    // trace and the diagonal elements keeps the square root well away from zero).
    static void SetQuaternionFrom(Quaternion& q, Matrix3x3 const& m);
};

} // namespace zsp
