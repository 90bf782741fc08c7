/*
 * Converts points between Cartesian and spherical form, rotates them and measures angles between
 * them. Only x, y and z are stored, so the spherical setters read the parts they keep from the
 * current coordinates, replace the others and rebuild the point through fromSpherical. The methods
 * in degrees convert to the mathematical convention in radians first and then take the same path.
 */
#include "geometry/ZspPoint3.h"

#include "geometry/ZspAngles.h"
#include "geometry/ZspMatrix3x3.h"

#include <cmath>

namespace zsp
{

Point3 const& Point3::Origin()
{
    static Point3 const origin(0.0, 0.0, 0.0);
    return origin;
}

Point3 const& Point3::UnitX()
{
    static Point3 const unitX(1.0, 0.0, 0.0);
    return unitX;
}

Point3 const& Point3::UnitY()
{
    static Point3 const unitY(0.0, 1.0, 0.0);
    return unitY;
}

double Point3::GetElevation() const
{
    double const length = Length();
    // The test keeps 0/0, a NaN, out of asin.
    return length == 0.0 ? 0.0 : std::asin(z / length);
}

double Point3::GetNavigationalAzimuth() const
{
    // For +x the azimuth is 0, and 270 − 180 gives 90. For −y it is −90: 360 wraps to 0 and the
    // result is −180, never +180.
    return Angles::WrapDegrees360(270.0 - Angles::RadiansToDegrees(GetAzimuth())) - 180.0;
}

double Point3::GetNavigationalElevation() const
{
    return Angles::RadiansToDegrees(GetElevation());
}

namespace
{
Point3 fromSpherical(double length, double azimuth, double elevation)
{
    // Beyond ±π/2 the cosine is negative, which puts the point on the opposite side of the z axis
    // without any folding here.
    double const horizontal = length * std::cos(elevation);
    return {horizontal * std::cos(azimuth), horizontal * std::sin(azimuth), length * std::sin(elevation)};
}
} // namespace

void Point3::SetAzimuth(double a)
{
    *this = fromSpherical(Length(), a, GetElevation());
}

void Point3::SetElevation(double e)
{
    *this = fromSpherical(Length(), GetAzimuth(), e);
}

void Point3::SetLength(double L)
{
    *this = fromSpherical(L, GetAzimuth(), GetElevation());
}

void Point3::SetElevationFromNavigation(double degrees)
{
    double const e = Angles::WrapDegrees180(degrees);
    if (e >= -90.0 && e <= 90.0)
    {
        SetElevation(Angles::DegreesToRadians(e));
        return;
    }
    // 100° folds to 80° and −100° to −80°, each with the azimuth turned by half a circle.
    double const folded = e > 90.0 ? 180.0 - e : -180.0 - e;
    double const azimuth = Angles::WrapRadiansPi(GetAzimuth() + Angles::kPi);
    *this = fromSpherical(Length(), azimuth, Angles::DegreesToRadians(folded));
}

void Point3::IncrementAzimuth(double degrees)
{
    double const navigational = GetNavigationalAzimuth() + degrees;
    // The conversion is its own inverse, so the formula of GetNavigationalAzimuth also leads back.
    // Straight ahead plus 90 degrees gives 270 − 90 − 180 = 0, which is +x.
    double const mathematical = Angles::WrapDegrees360(270.0 - navigational) - 180.0;
    SetAzimuth(Angles::DegreesToRadians(mathematical));
}

void Point3::IncrementElevation(double degrees)
{
    SetElevationFromNavigation(GetNavigationalElevation() + degrees);
}

void Point3::SetFromSpherical(double az, double el, double d)
{
    // The elevation is folded before the distance is mirrored, and each step may add π, so the
    // azimuth is wrapped only at the end. With az 0, el 2π/3 and d −1, the fold gives π/3 and π,
    // the mirroring −π/3 and 2π, and the wrap brings the azimuth back to 0.
    if (el > Angles::kPi / 2)
    {
        el = Angles::kPi - el;
        az += Angles::kPi;
    }
    else if (el < -Angles::kPi / 2)
    {
        el = -Angles::kPi - el;
        az += Angles::kPi;
    }
    if (d < 0.0)
    {
        d = -d;
        el = -el;
        az += Angles::kPi;
    }
    *this = fromSpherical(d, Angles::WrapRadiansPi(az), el);
}

Point3 Point3::Normalized() const
{
    double const length = Length();
    return length > 1e-6 ? *this / length : *this;
}

void Point3::RotateXY(double a)
{
    if (a == 0.0)
        return;
    *this = RotatedXY(a);
}

void Point3::RotateXZ(double a)
{
    if (a == 0.0)
        return;
    *this = RotatedXZ(a);
}

void Point3::RotateYZ(double a)
{
    if (a == 0.0)
        return;
    *this = RotatedYZ(a);
}

Point3 Point3::RotatedXY(double a) const
{
    // Even with cosine 1 and sine 0 the sums could turn a −0 into +0, so the point is returned
    // untouched.
    if (a == 0.0)
        return *this;
    return RotatedXY(std::cos(a), std::sin(a));
}

Point3 Point3::RotatedXZ(double a) const
{
    if (a == 0.0)
        return *this;
    double const c = std::cos(a);
    double const s = std::sin(a);
    return {x * c - z * s, y, x * s + z * c};
}

Point3 Point3::RotatedYZ(double a) const
{
    if (a == 0.0)
        return *this;
    double const c = std::cos(a);
    double const s = std::sin(a);
    return {x, y * c - z * s, y * s + z * c};
}

void Point3::Rotate3D(Quaternion const& q)
{
    *this = Matrix3x3(q) * *this;
}

double Point3::AngleBetween(Point3 const& other) const
{
    // The limit applies to the product of both squared lengths: two vectors of length 0.005 give
    // 6.25e-10 and count as zero, while lengths 0.001 and 1 give 1e-6 and are measured.
    double const g = SquaredLength() * other.SquaredLength();
    if (g < 1e-9)
        return 0.0;
    double const c = Dot(other) / std::sqrt(g);
    // Rounding can push the quotient of parallel vectors just past ±1, where acos would return
    // NaN.
    if (c >= 1.0)
        return 0.0;
    if (c <= -1.0)
        return Angles::kPi;
    return std::acos(c);
}

Point3 Point3::ProjectTo(Point3 const& d) const
{
    // Dividing by the squared length lets d have any length but zero: (3, 4, 0) onto (2, 0, 0)
    // gives 2 · 6/4 = 3 along x.
    return d * (Dot(d) / d.SquaredLength());
}

} // namespace zsp
