/*
 * Converts between Cartesian points, spherical triples and navigational degrees, and builds
 * loudspeaker layouts and delay compensation on top. Edits of a point's distance, azimuth or
 * elevation go through a SphericalPoint: read the triple, replace one component, write all three
 * coordinates back with SetFromSpherical. WrapAngle underlies the navigational conversions and the
 * folding of elevations past a pole. Arrays come in as bare pointers with a count, so callers must
 * supply enough room.
 */
#include "geometry/ZorvoDspGeometry.h"

#include <cmath>
#include <numbers>

namespace legacy {
namespace zorvodsp {

namespace {
constexpr float kGeometryPi = std::numbers::pi_v<float>;
constexpr float kInverseSoundSpeed = 0.0029137528f;  // s/m at 343.2 m/s
}  // namespace

float WrapAngle(float value, float period) {
    // An infinite value would never leave the subtracting loop below. Writing the period test as a
    // negation also catches a NaN period.
    if (!std::isfinite(value) || !(period > 0.0f)) return 0.0f;
    // Stepping is exact for the angles met in practice; far-out values take the remainder.
    if (std::fabs(value) > 64.0f * period) value = std::fmod(value, period);
    while (value < 0.0f) value += period;
    while (value >= period) value -= period;
    // The subtracting loop has to run last: a tiny negative value plus 360 can round to 360
    // itself, and that loop then brings it to 0, which keeps the upper bound exclusive.
    return value;
}

Point3 GetPoint(const float* values, int i) { return Point3::Cartesian(values[3 * i], values[3 * i + 1], values[3 * i + 2]); }

void Point2::Rotate(float angle) {
    if (angle == 0.0f) return;
    const float c = std::cos(angle), s = std::sin(angle);
    // Both results are computed before either member is written, because each needs the old x and
    // y.
    const float nx = x * c - y * s;
    const float ny = y * c + x * s;
    x = nx;
    y = ny;
}

// Turns +x towards +z and leaves y alone: a quarter turn takes (1, 5, 0) to (0, 5, 1).
void RotateXZ(Point3& p, float angle) {
    if (angle == 0.0f) return;
    const float c = std::cos(angle), s = std::sin(angle);
    const float nx = p.x * c - p.z * s;
    const float nz = p.z * c + p.x * s;
    p.x = nx;
    p.z = nz;
}

SphericalPoint::SphericalPoint(const Point3& p) {
    distance = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // The origin has no direction, so its elevation is set to 0 instead of dividing by zero.
    elevation = distance == 0.0f ? 0.0f : std::asin(p.z / distance);
    azimuth = std::atan2(p.y, p.x);
}

// Brings the triple to a distance of at least 0, an elevation within a quarter turn of the horizon
// and an azimuth in [-pi, pi), while it still names the same point. The azimuth is wrapped last
// because each earlier correction may add half a turn to it.
void SphericalPoint::Normalise() {
    elevation = WrapAngle(elevation + kGeometryPi, 2.0f * kGeometryPi) - kGeometryPi;
    // Past the pole the point comes down on the other side: an elevation of 100 degrees becomes 80
    // with the azimuth turned by 180.
    if (elevation > kGeometryPi / 2.0f) {
        elevation = kGeometryPi - elevation;
        azimuth += kGeometryPi;
    } else if (elevation < -kGeometryPi / 2.0f) {
        elevation = -kGeometryPi - elevation;
        azimuth += kGeometryPi;
    }
    // A negative distance is the opposite point, so the elevation changes sign and the azimuth
    // turns by half a circle: navigational azimuth 30 at -2 becomes -150 at 2.
    if (distance < 0.0f) {
        distance = -distance;
        elevation = -elevation;
        azimuth += kGeometryPi;
    }
    azimuth = WrapAngle(azimuth + kGeometryPi, 2.0f * kGeometryPi) - kGeometryPi;
}

// Any mode other than 1 stores the three values as given, in radians and without normalising.
void SphericalPoint::Set(int mode, float a, float d, float b) {
    if (mode == 1) {
        azimuth = vorta_angle_from_azimuth(a);
        distance = d;
        elevation = b * kDegreesToRadians;
        Normalise();
    } else {
        azimuth = a;
        distance = d;
        elevation = b;
    }
}

SphericalPoint SphericalPoint::FromNavigation(float azimuthDegrees, float elevationDegrees, float distance) {
    SphericalPoint s;
    s.Set(1, azimuthDegrees, distance, elevationDegrees);
    return s;
}

// Amounts to 90 minus the angle, wrapped into [-180, 180). Angle 0 (+x) gives 270 - 180 = 90;
// straight behind, -90 degrees, gives 360, wrapped to 0, hence -180 and not 180.
float vorta_azimuth_from_angle(float radians) { return WrapAngle(270.0f - radians * kRadiansToDegrees, 360.0f) - 180.0f; }
// The same reflection undoes itself, so it serves for the way back: azimuth 0 gives 270 - 180 = 90
// degrees, which is +y.
float vorta_angle_from_azimuth(float degrees) { return (WrapAngle(270.0f - degrees, 360.0f) - 180.0f) * kDegreesToRadians; }

float GetNorm(const Point3& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }

float GetElevation(const Point3& p) {
    const float norm = GetNorm(p);
    return norm == 0.0f ? 0.0f : std::asin(p.z / norm);
}

void SetFromSpherical(Point3& p, const SphericalPoint& s) {
    p.x = s.distance * std::cos(s.azimuth) * std::cos(s.elevation);
    p.y = s.distance * std::sin(s.azimuth) * std::cos(s.elevation);
    p.z = s.distance * std::sin(s.elevation);
}

// Keeps the direction. The origin has none, and its zero angles make it move out along +x.
void SetDistance(Point3& p, float distance) {
    SphericalPoint s(p);
    s.distance = distance;
    SetFromSpherical(p, s);
}

void SetAzimuthRadians(Point3& p, float azimuth) {
    SphericalPoint s(p);
    s.azimuth = azimuth;
    SetFromSpherical(p, s);
}

void SetElevationRadians(Point3& p, float elevation) {
    SphericalPoint s(p);
    s.elevation = elevation;
    SetFromSpherical(p, s);
}

void SetNavigationalAzimuth(Point3& p, float degrees) { SetAzimuthRadians(p, vorta_angle_from_azimuth(degrees)); }

void RotateNavigationalAzimuth(Point3& p, float degrees) {
    // Navigational azimuth grows to the right while the mathematical angle grows to the left,
    // hence the minus. No wrapping is needed, since the result goes straight into sine and cosine.
    SetAzimuthRadians(p, std::atan2(p.y, p.x) - degrees * kDegreesToRadians);
}

namespace {
// Accepts any finite elevation by wrapping it and folding it over the pole. For 95 the point ends
// at 85 on the opposite side; 180 wraps to -180 and folds to 0, directly behind. Exactly 90 or -90
// does not turn the point.
void setElevationDegrees(Point3& p, float e) {
    e = WrapAngle(e + 180.0f, 360.0f) - 180.0f;
    bool turn = false;
    if (e > 90.0f) {
        e = 180.0f - e;
        turn = true;
    } else if (e < -90.0f) {
        e = -180.0f - e;
        turn = true;
    }
    // The azimuth is turned before the elevation is written, because a point raised close to the
    // pole has hardly any horizontal part left to read an azimuth from.
    if (turn) SetAzimuthRadians(p, std::atan2(p.y, p.x) + kGeometryPi);
    SetElevationRadians(p, e * kDegreesToRadians);
}
}  // namespace

void SetNavigationalElevation(Point3& p, float degrees) { setElevationDegrees(p, degrees); }
// Starts from the current elevation, so 20 plus 10 gives 30, and a sum beyond 90 carries the point
// over the pole.
void AddNavigationalElevation(Point3& p, float degrees) {
    setElevationDegrees(p, GetElevation(p) * kRadiansToDegrees + degrees);
}

// The factor is not limited, so values outside 0 to 1 extrapolate. Weighting both ends returns
// finite end points exactly at 0 and 1.
Point3 Lerp(const Point3& a, const Point3& b, float f) {
    return Point3::Cartesian(f * b.x + (1.0f - f) * a.x, f * b.y + (1.0f - f) * a.y, f * b.z + (1.0f - f) * a.z);
}

Rectangle3::Rectangle3() { SetFromCorners(-1.0f, 1.0f, 2.0f, -1.0f); }

void Rectangle3::SetFromCorners(float x1, float y1, float x2, float y2) {
    // If either axis is out of order both ends are exchanged, which keeps the two given points as
    // opposite corners: (0, 0) and (1, 1) give a first corner of (1, 1) and a third of (0, 0).
    if (x2 <= x1 || y2 >= y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    corners[0] = Point3::Cartesian(x1, y1, 0.0f);
    corners[1] = Point3::Cartesian(x2, y1, 0.0f);
    corners[2] = Point3::Cartesian(x2, y2, 0.0f);
    corners[3] = Point3::Cartesian(x1, y2, 0.0f);
}

Point3 Barycenter(const std::vector<Point3>& points) {
    Point3 sum;
    // Returns the origin for an empty set, which also avoids dividing by a count of zero.
    if (points.empty()) return sum;
    for (const Point3& p : points) {
        sum.x += p.x;
        sum.y += p.y;
        sum.z += p.z;
    }
    const float n = static_cast<float>(points.size());
    return Point3::Cartesian(sum.x / n, sum.y / n, sum.z / n);
}

float MaxDistance(const Point3* points, int count) {
    float largest = 0.0f;
    for (int i = 0; i < count; ++i) largest = Max(largest, GetNorm(points[i]));
    return largest;
}

namespace {
float squaredDistanceBetween(const Point3& a, const Point3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
}  // namespace

float MaxDistance(const Point3* points, int count, const Point3& reference) {
    float largest = 0.0f;
    for (int i = 0; i < count; ++i) largest = Max(largest, std::sqrt(squaredDistanceBetween(points[i], reference)));
    return largest;
}

int NearestPointIndex(const Point3& reference, const Point3* points, uint32_t count) {
    // Returns before points[0] is read when the count is 0. The caller can't tell this 0 from a
    // real match.
    if (count < 2) return 0;
    int nearest = 0;
    float smallest = squaredDistanceBetween(points[0], reference);
    for (uint32_t i = 1; i < count; ++i) {
        const float d = squaredDistanceBetween(points[i], reference);
        if (d < smallest) {
            smallest = d;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

// Solves |a + t(b - a) - m| = r for t. The line is unbounded, so hits beyond a or b count too, and
// a and b must differ because qa is a divisor. first gets the larger t, the hit further along from
// a towards b; on a miss neither output is written.
bool LineSphereIntersection(const Point3& m, float r, const Point3& a, const Point3& b, Point3& first, Point3& second) {
    const Point3 d = Point3::Cartesian(b.x - a.x, b.y - a.y, b.z - a.z);
    const float qa = d.x * d.x + d.y * d.y + d.z * d.z;
    const float qb = 2.0f * (d.x * (a.x - m.x) + d.y * (a.y - m.y) + d.z * (a.z - m.z));
    const float qc = (m.x * m.x + m.y * m.y + m.z * m.z) + (a.x * a.x + a.y * a.y + a.z * a.z) -
                     2.0f * (a.x * m.x + a.y * m.y + a.z * m.z) - r * r;
    // For radius 1 at the origin and the line from (-2, 1, 0) to (2, 1, 0), qa = 16, qb = -16 and
    // qc = 4, so this is 256 - 256 = 0: a tangent at t = 0.5, the point (0, 1, 0).
    const float disc = qb * qb - 4.0f * qa * qc;
    if (disc < 0.0f) return false;
    auto at = [&](float t) { return Point3::Cartesian(a.x + t * d.x, a.y + t * d.y, a.z + t * d.z); };
    if (disc == 0.0f) {
        first = second = at(-qb / (2.0f * qa));
        return true;
    }
    const float root = std::sqrt(disc);
    first = at((root - qb) / (2.0f * qa));
    second = at((-qb - root) / (2.0f * qa));
    return true;
}

void PointSetProjection(const std::vector<Point3>& points, float& radius, std::vector<Point3>& projected,
                        std::vector<float>& delays) {
    // The outputs are reset before the input is looked at, so an empty set leaves radius 0 and
    // empty vectors. For the same reason points and projected must be different vectors.
    projected.clear();
    delays.clear();
    radius = 0.0f;
    if (points.empty()) return;
    radius = MaxDistance(points.data(), static_cast<int>(points.size()));
    projected.assign(points.size(), Point3());
    delays.assign(points.size(), 0.0f);
    const float msPerMetre = 1000.0f * kInverseSoundSpeed;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point3& s = points[i];
        // A point at the origin would give the intersection a line of zero length.
        if (GetNorm(s) == 0.0f) {
            // No direction: straight ahead, with the whole path as delay.
            projected[i] = Point3::Cartesian(0.0f, radius, 0.0f);
            delays[i] = radius * msPerMetre;
            continue;
        }
        Point3 first, second;
        // If no hit is reported, the loudspeaker stays where it is with a delay of 0.
        if (!LineSphereIntersection(Point3(), radius, Point3(), s, first, second)) {
            projected[i] = s;
            continue;
        }
        const float d1 = GetNorm(Point3::Cartesian(first.x - s.x, first.y - s.y, first.z - s.z));
        const float d2 = GetNorm(Point3::Cartesian(second.x - s.x, second.y - s.y, second.z - s.z));
        // A line through the centre meets the sphere on both sides, and the nearer hit is the one
        // in the loudspeaker's own direction. At 2 m with radius 4 the hits are 2 m and 6 m away;
        // 2 m is taken, about 5.83 ms.
        projected[i] = d2 < d1 ? second : first;
        delays[i] = (d2 < d1 ? d2 : d1) * msPerMetre;
    }
}

void ApplyGain(float* buffer, const float* gain, int count) {
    if (*gain == 1.0f) return;
    // Zeros are written instead of multiplied, since NaN or infinity times 0 would stay NaN.
    if (*gain == 0.0f) {
        for (int i = 0; i < count; ++i) buffer[i] = 0.0f;
        return;
    }
    // The gain is read again for each sample, so it must not point into the buffer.
    for (int i = 0; i < count; ++i) buffer[i] *= *gain;
}

// A NaN fails both comparisons and passes through unchanged.
void ClipInPlace(float* value, const float* low, const float* high) {
    if (*value > *high) *value = *high;
    else if (*value < *low) *value = *low;
}

void FillValue(float* buffer, const float* value, int count) {
    for (int i = 0; i < count; ++i) buffer[i] = *value;
}

float Sum(const float* buffer, int count) {
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) sum += buffer[i];
    return sum;
}

// Extrapolates outside the input range. The input bounds must differ, because their difference is
// the divisor.
float LinearMap(float x, float inLow, float inHigh, float outLow, float outHigh) {
    return outLow + (outHigh - outLow) * (x - inLow) / (inHigh - inLow);
}

}  // namespace zorvodsp

namespace Vorta {

// Needs room for 3n floats. With n at 0 or below the loop body, and with it the division by n, is
// not reached.
void MakeCircleLayout(float* points, int n) {
    for (int i = 0; i < n; ++i) {
        zorvodsp::Point3 p;
        zorvodsp::SetFromSpherical(p, zorvodsp::SphericalPoint::FromNavigation(
                                          static_cast<float>(i) * 360.0f / static_cast<float>(n), 0.0f, 1.0f));
        points[3 * i] = p.x;
        points[3 * i + 1] = p.y;
        points[3 * i + 2] = p.z;
    }
}

namespace {
// Unit-circle points for 1 to 8 loudspeakers, indexed by the count itself, so tables[0] stays
// empty.
struct DefaultLayouts {
    std::vector<zorvodsp::Point3> tables[9];
    DefaultLayouts() {
        // Navigational degrees in output order. Short rows are padded with zeros, and the loop
        // reads just the first n entries of row n.
        static const float azimuths[9][8] = {{},
                                             {0},
                                             {-30, 30},
                                             {-30, 30, 180},
                                             {-45, 45, 135, -135},
                                             {-30, 0, 30, 110, -110},
                                             {-45, 45, 90, 135, -135, -90},
                                             {-30, 0, 30, 90, 150, -150, -90},
                                             {-45, 0, 45, 90, 135, 180, -135, -90}};
        for (int n = 1; n <= 8; ++n)
            for (int i = 0; i < n; ++i) {
                zorvodsp::Point3 p;
                zorvodsp::SetFromSpherical(p, zorvodsp::SphericalPoint::FromNavigation(azimuths[n][i], 0.0f, 1.0f));
                tables[n].push_back(p);
            }
    }
};
// Built when the library is loaded, before any object exists.
const DefaultLayouts kDefaultLayouts;
}  // namespace

void GetDefaultSpeakerLayout(float* points, int n) {
    // Keeps the index inside the tables. They are not interchangeable with the circle: the table
    // for 8 starts at -45 degrees, whereas a circle starts straight ahead.
    if (n >= 1 && n <= 8) {
        for (int i = 0; i < n; ++i) {
            const zorvodsp::Point3& p = kDefaultLayouts.tables[n][static_cast<std::size_t>(i)];
            points[3 * i] = p.x;
            points[3 * i + 1] = p.y;
            points[3 * i + 2] = p.z;
        }
        return;
    }
    MakeCircleLayout(points, n);
}

}  // namespace Vorta
}  // namespace legacy
