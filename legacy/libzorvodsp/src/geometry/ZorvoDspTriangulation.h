#pragma once
// Planar Delaunay triangulation of loudspeaker positions seen from above, and their convex hull.

#include <vector>

#include "geometry/ZorvoDspPoint3.h"

namespace legacy {
namespace zorvodsp {

class TriangleMesh {
public:
    struct PointRecord {
        float x = 0, y = 0, z = 0;
        std::vector<int> triangles;  // triangles having this point as a vertex, increasing
    };
    struct TriangleRecord {
        Point3 vertices[3];
        float centreX = 0, centreY = 0, centreZ = 0;
        float radius = 0;
    };

    // Triangulates the (x, y) of the points; no triangle for fewer than three distinct,
    // non-collinear points.
    explicit TriangleMesh(const std::vector<Point3>& points);

    int GetNumTriangles() const { return static_cast<int>(triangles_.size()); }
    void GetTriangle(int index, Point3& a, Point3& b, Point3& c) const;
    const std::vector<PointRecord>& GetPoints() const { return points_; }
    const std::vector<TriangleRecord>& GetTriangles() const { return triangles_; }

private:
    int numberOfPoints_ = 0;
    std::vector<PointRecord> points_;
    std::vector<TriangleRecord> triangles_;
};

// Vertex indices (0-based, counter-clockwise) of the Delaunay triangles of the points; empty on
// failure (repeated points, all points on a line, fewer than three points).
std::vector<int> DelaunayTriangles(const std::vector<double>& x, const std::vector<double>& y);

class ConvexHull2D {
public:
    ConvexHull2D(const Point3* points, int n);
    const std::vector<Point3>& GetOutput() const { return output_; }

private:
    struct Record {
        float x, y, z;
        int index;
        bool drop;
        float pivotX, pivotY, pivotZ;
    };
    std::vector<Point3> input_;
    std::vector<Point3> output_;
    int count_;
    std::vector<Record> work_;
};

// The hull of the points' (x, y), clockwise (y up), ending with the lowest, rightmost point.
void ComputeConvexHull(const Point3* points, int n, std::vector<Point3>& output);

}  // namespace zorvodsp
}  // namespace legacy
