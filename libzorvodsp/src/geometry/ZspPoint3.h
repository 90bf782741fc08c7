// A point or direction in Cartesian coordinates: +y front, +x right, +z up.
//
// Two azimuth conventions live side by side and are never mixed:
// - the mathematical azimuth, in radians: atan2(y, x), counter-clockwise from +x seen from above;
//   the setters, rotations and every angle given as an argument use it;
// - the navigational azimuth, in degrees: 0 at the front (+y), clockwise seen from above (+90 is
//   +x, the right), in [−180, 180); navigational = 90° − mathematical.
// The elevation is asin(z / length), positive upward, 0 at the origin.
#pragma once

#include <cmath>
#include <cstdint>

namespace zsp
{

class BoundedText;
class OscMessage;
class Quaternion;
class String;
namespace Coordinates
{
enum class Format : std::int32_t;
}

class Point3
{
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    constexpr Point3() = default;
    constexpr Point3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}

    // Shared constants, made on first use: (0, 0, 0), (1, 0, 0) and (0, 1, 0) (straight ahead).
    static Point3 const& Origin();
    static Point3 const& UnitX();
    static Point3 const& UnitY();

    constexpr bool operator==(Point3 const& other) const = default;

    // ---- vector arithmetic ----
    constexpr Point3 operator+(Point3 const& p) const { return {x + p.x, y + p.y, z + p.z}; }
    constexpr Point3 operator-(Point3 const& p) const { return {x - p.x, y - p.y, z - p.z}; }
    constexpr Point3 operator-() const { return {-x, -y, -z}; }
    constexpr Point3 operator*(double s) const { return {x * s, y * s, z * s}; }
    constexpr Point3 operator/(double s) const { return {x / s, y / s, z / s}; }
    constexpr Point3& operator+=(Point3 const& p) { x += p.x; y += p.y; z += p.z; return *this; }
    constexpr Point3& operator-=(Point3 const& p) { x -= p.x; y -= p.y; z -= p.z; return *this; }
    constexpr Point3& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    constexpr double Dot(Point3 const& p) const { return x * p.x + y * p.y + z * p.z; }
    constexpr Point3 Cross(Point3 const& p) const
    {
        return {y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x};
    }
    constexpr double SquaredLength() const { return x * x + y * y + z * z; }
    double Length() const { return std::sqrt(x * x + y * y + z * z); }

    // ---- spherical accessors ----
    // atan2(y, x), in (−π, π]; 0 on the z axis. Adding +0 turns a −0 into +0, so that a −0
    // component never yields −π or a half-turn on the axis.
    double GetAzimuth() const { return std::atan2(y + 0.0, x + 0.0); }
    // asin(z / length) in radians; 0 at the origin.
    double GetElevation() const;
    // Degrees, in [−180, 180): (270 − mathematical azimuth in degrees) wrapped into [0, 360), − 180.
    double GetNavigationalAzimuth() const;
    // The elevation in degrees.
    double GetNavigationalElevation() const;

    // Keeps the length and the elevation; a is the mathematical azimuth (radians, not wrapped).
    void SetAzimuth(double a);
    // Keeps the length and the mathematical azimuth (0 on the z axis); e in radians, not wrapped.
    void SetElevation(double e);
    // Keeps azimuth and elevation; a negative length mirrors through the origin and the origin
    // becomes (L, 0, 0).
    void SetLength(double L);
    // Elevation in degrees with crossing over the poles: beyond ±90° the point passes over the
    // pole to the other side (the azimuth turns by 180°) and keeps its length.
    void SetElevationFromNavigation(double degrees);
    // Turns the navigational azimuth by `degrees` (clockwise seen from +z), keeping the length and
    // the elevation; a point on the z axis does not move.
    void IncrementAzimuth(double degrees);
    // Raises the elevation by `degrees`, over the pole when it goes beyond ±90°.
    void IncrementElevation(double degrees);

    // The placement rule of the spherical coordinate formats: az (mathematical, radians), el
    // (radians, within [−π, π)) and d. Elevations beyond ±π/2 fold over the pole with the
    // azimuth turned by π; a negative distance puts the point on the opposite side.
    void SetFromSpherical(double az, double el, double d);

    // ---- tests and derived points ----
    // Divided by its length when that exceeds 1e-6; otherwise unchanged.
    Point3 Normalized() const;
    // The tolerance bounds the squared length.
    bool IsOrigin(double tolerance) const { return SquaredLength() <= tolerance; }

    // Rotations by a radians, counter-clockwise in the named plane (XY: about z, seen from
    // above). An angle of exactly 0 leaves the point bit-identical.
    void RotateXY(double a);
    void RotateXZ(double a);
    void RotateYZ(double a);
    Point3 RotatedXY(double a) const;
    // The same rotation (a ≠ 0) from cos a and sin a computed once, for many points.
    Point3 RotatedXY(double cosine, double sine) const noexcept { return {x * cosine - y * sine, x * sine + y * cosine, z}; }
    Point3 RotatedXZ(double a) const; // x' = x cos a − z sin a, z' = x sin a + z cos a
    Point3 RotatedYZ(double a) const; // y' = y cos a − z sin a, z' = y sin a + z cos a
    // p becomes M p, M the rotation matrix of q (q is not normalised first). Allocates nothing.
    void Rotate3D(Quaternion const& q);

    // The angle to another vector in [0, π]; 0 when either is (nearly) zero.
    double AngleBetween(Point3 const& other) const;
    // The projection onto the direction d (d must not be zero).
    Point3 ProjectTo(Point3 const& d) const;

    // ---- OSC form (geometry/ZspPoint3Osc.cpp) ----
    // The address is "/" + the format's key for the prefix "/" or an empty prefix, otherwise
    // prefix + "/" + key (/source/1/aed); the arguments are the point's output values in that
    // format, one float each (none for a format without output values).
    OscMessage CreateOscMessage(Coordinates::Format const& f) const;
    OscMessage CreateOscMessage(Coordinates::Format const& f, String const& prefix) const;
    // Sets the point from a message whose only address part is a format key (/aed 30 0 2).
    // False, the point unchanged, when the message has no numeric values (no arguments, or an
    // argument that is not a number). Throws "invalid coordinate message" for an address of
    // more or fewer parts, "invalid coordinate format: " + the quoted part for an unknown key,
    // and the converter's "invalid number of coordinates in list".
    bool ProcessMessage(OscMessage const& m);
    // False instead of the first two exceptions; a wrong count still throws.
    bool ProcessMessageWithoutThrow(OscMessage const& m);
    // ProcessMessage(m.WithFirstPatternsTrimmed(count)), read on m itself: the same results and
    // errors, and no trimmed copy (nothing allocated for a text never trimmed before).
    bool ProcessMessageAfterFirstPatterns(OscMessage const& m, unsigned long count);
    // The same without throwing: false, the point unchanged and the exception's text written
    // into `why` (within its capacity), where ProcessMessageAfterFirstPatterns throws. Allocates
    // nothing (the audio thread refuses messages with it).
    bool ProcessMessageAfterFirstPatterns(OscMessage const& m, unsigned long count, BoundedText& why);
};

constexpr Point3 operator*(double s, Point3 const& p) { return p * s; }

} // namespace zsp
