#pragma once
// Positions of the older library: x right, y front, z up, 32-bit floats, metres.

namespace legacy {
namespace zorvodsp {

struct Point3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Point3() = default;
    // From the viewer's navigational angles: azimuth in degrees (0 in front on +y, positive to
    // the right on +x), elevation in degrees (positive upwards) and distance; the point is
    // (d cos el sin az, d cos el cos az, d sin el).
    Point3(float azimuthDegrees, float elevationDegrees, float distance);

    static Point3 Cartesian(float x, float y, float z) {
        Point3 p;
        p.x = x;
        p.y = y;
        p.z = z;
        return p;
    }
    Point3 Copy() const { return *this; }
    // Scales to unit length (single precision); the origin is left as it is.
    void Normalize();
    // Turns the point about the origin (radians): roll about x first, then pitch about y (positive
    // turns +x towards +z), then yaw about z (positive turns +x towards +y); single precision.
    void Rotate(float yaw, float pitch, float roll);
    bool operator==(const Point3& other) const = default;
};

// Copies n points from a float array holding x, y, z per point; returns the position after the
// last copied point.
Point3* CopyPoints(Point3* points, const float* values, int n);

}  // namespace zorvodsp
}  // namespace legacy
