#include "geometry/ZorvoDspPoint3.h"

#include <cmath>
#include <numbers>

namespace legacy {
namespace zorvodsp {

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
    if (!(length > 0.0f)) return;
    x /= length;
    y /= length;
    z /= length;
}

Point3* CopyPoints(Point3* points, const float* values, int n) {
    for (int i = 0; i < n; ++i, ++points, values += 3) *points = Point3::Cartesian(values[0], values[1], values[2]);
    return points;
}

}  // namespace zorvodsp
}  // namespace legacy
