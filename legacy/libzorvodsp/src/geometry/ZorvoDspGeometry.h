#pragma once
// Geometry and numeric helpers of the older library: rotations, spherical conversions in the
// viewer's navigational convention (azimuth 0 ahead on +y, positive to the right, elevation up),
// delay compensation of a loudspeaker set, default loudspeaker layouts and float-buffer helpers.

#include <cstdint>
#include <vector>

#include "geometry/ZorvoDspPoint3.h"

namespace legacy {
namespace zorvodsp {

// [0, period): adds or subtracts the period; 0 for a non-finite value, a floating remainder for
// values too large to reduce by steps.
float WrapAngle(float value, float period);
inline float Clip(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }
inline float Max(float a, float b) { return a > b ? a : b; }
// The point made of floats 3i, 3i + 1 and 3i + 2.
Point3 GetPoint(const float* values, int i);

inline constexpr float kRadiansToDegrees = 57.2957795f;  // 180 / pi in single precision
inline constexpr float kDegreesToRadians = 0.0174532925f;

struct Point2 {
    float x = 0.0f;
    float y = 0.0f;
    void Rotate(float angle);
};

// Azimuth (radians, atan2(y, x)), distance, elevation (radians).
struct SphericalPoint {
    float azimuth = 0.0f;
    float distance = 0.0f;
    float elevation = 0.0f;

    SphericalPoint() = default;
    explicit SphericalPoint(const Point3& point);
    // mode 0 stores (a, distance, b); mode 1 takes navigational azimuth a and elevation b in
    // degrees and normalises the triple.
    void Set(int mode, float a, float distance, float b);
    void Normalise();
    static SphericalPoint FromNavigation(float azimuthDegrees, float elevationDegrees, float distance);
};

// Navigational azimuth in degrees from a mathematical angle in radians, and back.
float vorta_azimuth_from_angle(float radians);
float vorta_angle_from_azimuth(float degrees);

float GetNorm(const Point3& p);
float GetElevation(const Point3& p);  // radians, 0 at the origin
void SetFromSpherical(Point3& p, const SphericalPoint& s);
void SetDistance(Point3& p, float distance);
void SetAzimuthRadians(Point3& p, float azimuth);
void SetElevationRadians(Point3& p, float elevation);
void SetNavigationalAzimuth(Point3& p, float degrees);
void RotateNavigationalAzimuth(Point3& p, float degrees);
void SetNavigationalElevation(Point3& p, float degrees);
void AddNavigationalElevation(Point3& p, float degrees);
void RotateXZ(Point3& p, float angle);
Point3 Lerp(const Point3& first, const Point3& second, float factor);

// Four corners (z = 0): first, (second x, first y), second, (first x, second y).
struct Rectangle3 {
    Point3 corners[4];
    Rectangle3();
    void SetFromCorners(float x1, float y1, float x2, float y2);
    const Point3& GetThird() const { return corners[2]; }
};

Point3 Barycenter(const std::vector<Point3>& points);
float MaxDistance(const Point3* points, int count);
// The largest distance of the n points from the reference; 0 for none.
float MaxDistance(const Point3* points, int count, const Point3& reference);
// The index of the point closest to the reference (squared distances in single precision); the
// first of equally close points wins; 0 for fewer than two points.
int NearestPointIndex(const Point3& reference, const Point3* points, uint32_t count);
bool LineSphereIntersection(const Point3& centre, float radius, const Point3& a, const Point3& b, Point3& first,
                            Point3& second);
// Moves every loudspeaker along its direction to the distance of the farthest one; delays in ms
// of the extra path (343.2 m/s). A loudspeaker at the origin projects straight ahead.
void PointSetProjection(const std::vector<Point3>& points, float& radius, std::vector<Point3>& projected,
                        std::vector<float>& delays);

void ApplyGain(float* buffer, const float* gain, int count);
void ClipInPlace(float* value, const float* low, const float* high);
void FillValue(float* buffer, const float* value, int count);
float Sum(const float* buffer, int count);
float LinearMap(float x, float inLow, float inHigh, float outLow, float outHigh);

class FloatBuffer {
public:
    FloatBuffer() = default;
    explicit FloatBuffer(int count) : data_(count > 0 ? new float[count]() : nullptr) {}
    ~FloatBuffer() { Free(); }
    FloatBuffer(const FloatBuffer&) = delete;
    FloatBuffer& operator=(const FloatBuffer&) = delete;
    void Free() {
        delete[] data_;
        data_ = nullptr;
    }
    float* Get() const { return data_; }

private:
    float* data_ = nullptr;
};

}  // namespace zorvodsp

namespace Vorta {
// n points (x, y, z each) on the horizontal unit circle, point i at navigational azimuth i·360/n.
void MakeCircleLayout(float* points, int n);
// The default layout of n loudspeakers: fixed tables for 1 to 8, the circle otherwise.
void GetDefaultSpeakerLayout(float* points, int n);
}  // namespace Vorta
}  // namespace legacy
