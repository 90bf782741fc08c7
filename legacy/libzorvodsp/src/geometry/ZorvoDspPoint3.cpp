/*
 * Builds points from navigational degrees or float triples, and scales and rotates them in place.
 */
#include "geometry/ZorvoDspPoint3.h"

#include <cmath>
#include <numbers>

namespace legacy {
namespace zorvodsp {

// Works in double and rounds once per coordinate. Azimuth 90 becomes angle 0, which is +x.
Point3::Point3(float azimuthDegrees, float elevationDegrees, float distance) {
    // The spherical form measures azimuth from +x towards +y: 90 degrees minus the navigational one.
    constexpr double degree = std::numbers::pi / 180.0;
    const double azimuth = (90.0 - static_cast<double>(azimuthDegrees)) * degree;
    const double elevation = static_cast<double>(elevationDegrees) * degree;
    const double d = static_cast<double>(distance);
    x = static_cast<float>(d * std::cos(elevation) * std::cos(azimuth));
    y = static_cast<float>(d * std::cos(elevation) * std::sin(azimuth));
    z = static_cast<float>(d * std::sin(elevation));
}

void Point3::Normalize() {
    const float length = std::sqrt(x * x + y * y + z * z);
    // The negated test leaves a zero vector alone, and one whose length is NaN.
    if (!(length > 0.0f)) return;
    x /= length;
    y /= length;
    z /= length;
}

// Returns the position after the last point written, so calls can be chained. values must hold 3n
// floats.
Point3* CopyPoints(Point3* points, const float* values, int n) {
    for (int i = 0; i < n; ++i, ++points, values += 3) *points = Point3::Cartesian(values[0], values[1], values[2]);
    return points;
}

// Applies roll (y towards z) first, then pitch (x towards z), then yaw (x towards y), all in
// radians.
void Point3::Rotate(float yaw, float pitch, float roll) {
    const float s1 = std::sin(yaw), c1 = std::cos(yaw);
    const float s2 = std::sin(pitch), c2 = std::cos(pitch);
    const float s3 = std::sin(roll), c3 = std::cos(roll);
    // The old coordinates are saved because each line below overwrites one that the next still
    // needs.
    const float ox = x, oy = y, oz = z;
    x = c1 * c2 * ox + (-s1 * c3 - c1 * s2 * s3) * oy + (s1 * s3 - c1 * s2 * c3) * oz;
    y = s1 * c2 * ox + (c1 * c3 - s1 * s2 * s3) * oy + (-c1 * s3 - s1 * s2 * c3) * oz;
    z = s2 * ox + c2 * s3 * oy + c2 * c3 * oz;
}

}  // namespace zorvodsp
}  // namespace legacy
