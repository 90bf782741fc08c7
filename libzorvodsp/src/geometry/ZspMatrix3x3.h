// A 3×3 rotation or basis matrix: nine doubles row by row, element (r, c) at 3r + c. Acts on
// column vectors (p' = M p). Indices are not range-tested: they must lie in 0..2.
#pragma once

#include "geometry/ZspEulerAngles.h"
#include "geometry/ZspPoint3.h"

namespace zsp
{

class Quaternion;
template <typename T>
class Matrix;

class Matrix3x3
{
public:
    // The identity.
    constexpr Matrix3x3() = default;
    // Row by row.
    constexpr Matrix3x3(double m00, double m01, double m02, double m10, double m11, double m12,
                        double m20, double m21, double m22)
        : m_values{m00, m01, m02, m10, m11, m12, m20, m21, m22}
    {
    }
    // The rotation matrix of q, q taken as it is (not normalised).
    explicit Matrix3x3(Quaternion const& q);

    constexpr bool operator==(Matrix3x3 const& other) const = default;

    double Get(unsigned int r, unsigned int c) const { return m_values[3 * r + c]; }
    void Set(unsigned int r, unsigned int c, double value) { m_values[3 * r + c] = value; }
    // Row r as three consecutive doubles.
    double const* operator[](unsigned int r) const { return m_values + 3 * r; }
    // Column c becomes (p.x, p.y, p.z).
    void SetCol(unsigned int c, Point3 const& p);
    void SetZero();

    // M p.
    Point3 operator*(Point3 const& p) const;

    // Rz(yaw) · Ry(pitch) · Rx(roll), angles in radians.
    static Matrix3x3 FromEulerZYX(double const& yaw, double const& pitch, double const& roll);
    // Overwrites all nine elements of m with FromEulerZYX(yaw, pitch, roll).
    static void Set3x3PartRotateEulerZYX(Matrix3x3& m, double const& yaw, double const& pitch,
                                         double const& roll);
    EulerAnglesZYX ToEulerZYX() const;
    // yaw and roll in (−π, π], pitch in [−π/2, π/2]. At the poles (|m(2,0)| ≥ 1) roll is 0 and
    // the whole turn about z goes to yaw.
    static void ExtractEulerZYX(Matrix3x3 const& m, double& yaw, double& pitch, double& roll);

    // The same nine values as a general 3×3 matrix.
    Matrix<double> ToUsualMatrix() const;

    // Replaces the matrix by its inverse: the adjugate over the determinant when |det| is at
    // least the tolerance, otherwise the general solver. False, with the matrix unchanged,
    // when the general solver reports the matrix singular.
    bool Inverse(double tolerance);

private:
    // The closed form: writes out and returns true, or returns false (|det| < tolerance) and
    // leaves out untouched.
    bool inverseFast(Matrix3x3& out, double tolerance) const;

    double m_values[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
};

} // namespace zsp
