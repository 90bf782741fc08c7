/*
 * Splits points seen from above into Delaunay triangles and finds their clockwise hull by an
 * independent route. DelaunayTriangles sorts the points, starts from a fan and adds the rest one
 * by one, repairing the mesh with edge swaps after each. TriangleMesh runs it on float points
 * widened to double, then records each triangle's circumscribed circle and, per point, the
 * triangles meeting there. ConvexHull2D is a Graham scan whose result ComputeConvexHull copies
 * out. The mesh relies on counter-clockwise triangles, since an edge's neighbour is found by the
 * reversed edge.
 */
#include "geometry/ZorvoDspTriangulation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

namespace {

constexpr double kTolerance = 100.0 * 2.220446049250313e-16;

// +1 when u is right of the directed line a -> b, -1 left, 0 on it.
int side(double xa, double ya, double xb, double yb, double xu, double yu) {
    // Differences from a make the tolerance follow the triangle's size, not its distance from the
    // origin: a largest difference of 10 gives about 2.2e-13. For a = (0, 0), b = (1, 0), u = (0,
    // -1), t is 1, so u is on the right.
    const double dx = xb - xa, dy = yb - ya, dxu = xu - xa, dyu = yu - ya;
    const double t = dy * dxu - dx * dyu;
    const double tol = kTolerance * std::max({std::fabs(dx), std::fabs(dy), std::fabs(dxu), std::fabs(dyu)});
    if (t > tol) return 1;
    if (t < -tol) return -1;
    return 0;
}

// Quadrilateral p0..p3 counter-clockwise: +1 prefers the diagonal p0-p2, -1 p1-p3, 0 either.
int diagonal(const double* px, const double* py) {
    const double dx10 = px[1] - px[0], dy10 = py[1] - py[0], dx30 = px[3] - px[0], dy30 = py[3] - py[0];
    const double dx12 = px[1] - px[2], dy12 = py[1] - py[2], dx32 = px[3] - px[2], dy32 = py[3] - py[2];
    const double tola = kTolerance * std::max({std::fabs(dx10), std::fabs(dy10), std::fabs(dx30), std::fabs(dy30)});
    const double tolb = kTolerance * std::max({std::fabs(dx12), std::fabs(dy12), std::fabs(dx32), std::fabs(dy32)});
    // ca and cb carry the signs of the cosines at p0 and p2. Two acute angles sum to less than 180
    // degrees, so p2 lies outside the circle through p0, p1 and p3, and p1-p3 is preferred; two
    // obtuse ones favour p0-p2.
    const double ca = dx10 * dx30 + dy10 * dy30;
    const double cb = dx12 * dx32 + dy12 * dy32;
    if (ca > tola && cb > tolb) return -1;
    if (ca < -tola && cb < -tolb) return 1;
    const double tol = std::max(tola, tolb);
    // Other angles need the sign of the sine of their sum, sin0 cos2 + sin2 cos0. A unit square
    // gives 0, so co-circular corners count as a tie.
    const double s = (dx10 * dy30 - dx30 * dy10) * cb + (dx32 * dy12 - dx12 * dy32) * ca;
    if (s > tol) return -1;
    if (s < -tol) return 1;
    return 0;
}

struct Mesh {
    std::vector<int> vertex;     // 3 per triangle, counter-clockwise
    std::vector<int> neighbour;  // across edge e (vertex e to e + 1); -1 on the boundary

    int count() const { return static_cast<int>(vertex.size() / 3); }
    void add(int a, int b, int c) {
        vertex.insert(vertex.end(), {a, b, c});
        neighbour.insert(neighbour.end(), {-1, -1, -1});
    }
    // Two counter-clockwise triangles run along a shared edge in opposite directions, so the owner
    // of the reversed pair is the neighbour. Call this after changing vertex, because add and
    // direct writes do not update neighbour.
    void relink() {
        std::map<std::pair<int, int>, int> edges;
        for (int t = 0; t < count(); ++t)
            for (int e = 0; e < 3; ++e) edges[{vertex[3 * t + e], vertex[3 * t + (e + 1) % 3]}] = 3 * t + e;
        for (int t = 0; t < count(); ++t)
            for (int e = 0; e < 3; ++e) {
                const auto other = edges.find({vertex[3 * t + (e + 1) % 3], vertex[3 * t + e]});
                neighbour[3 * t + e] = other == edges.end() ? -1 : other->second / 3;
            }
    }
    // Rotates triangle t so that vertex v comes last.
    void putLast(int t, int v) {
        int* tri = &vertex[3 * t];
        while (tri[2] != v) std::rotate(tri, tri + 1, tri + 3);
    }
};

}  // namespace

std::vector<int> DelaunayTriangles(const std::vector<double>& xs, const std::vector<double>& ys) {
    const int n = static_cast<int>(std::min(xs.size(), ys.size()));
    if (n < 3) return {};
    std::vector<int> order;
    ResizeOrThrow(order, static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // In x order (y on ties) each later point lies outside the triangles built so far or on their
    // border, so it can be joined from outside.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return xs[a] < xs[b] || (xs[a] == xs[b] && ys[a] < ys[b]);
    });
    std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[i] = xs[order[i]];
        y[i] = ys[order[i]];
    }
    // Sorting brings equal points together, and one such pair empties the whole result. The added
    // 1.0 keeps the tolerance above zero near the origin.
    for (int i = 0; i + 1 < n; ++i) {
        const double tx = kTolerance * (std::max(std::fabs(x[i]), std::fabs(x[i + 1])) + 1.0);
        const double ty = kTolerance * (std::max(std::fabs(y[i]), std::fabs(y[i + 1])) + 1.0);
        if (std::fabs(x[i] - x[i + 1]) <= tx && std::fabs(y[i] - y[i + 1]) <= ty) return {};
    }
    int m = 2;
    int leftSide = 0;
    for (; m < n; ++m) {
        leftSide = side(x[0], y[0], x[1], y[1], x[m], y[m]);
        if (leftSide != 0) break;
    }
    if (m == n) return {};
    Mesh mesh;
    // The fan of the collinear points 0 .. m-1 with point m, counter-clockwise.
    for (int i = 0; i + 1 < m; ++i) {
        if (leftSide < 0) mesh.add(i, i + 1, m);
        else mesh.add(i + 1, i, m);
    }
    mesh.relink();
    for (int p = m + 1; p < n; ++p) {
        // Every boundary edge that sees the new point gets a triangle with it.
        const int before = mesh.count();
        for (int t = 0; t < before; ++t)
            for (int e = 0; e < 3; ++e) {
                if (mesh.neighbour[3 * t + e] >= 0) continue;
                const int a = mesh.vertex[3 * t + e], b = mesh.vertex[3 * t + (e + 1) % 3];
                // Edges in line with p are skipped, as they would give a flat triangle. p is right
                // of a -> b, so (b, a, p) is counter-clockwise.
                if (side(x[a], y[a], x[b], y[b], x[p], y[p]) > 0) mesh.add(b, a, p);
            }
        mesh.relink();
        std::vector<int> stack;
        for (int t = before; t < mesh.count(); ++t) stack.push_back(t);
        // Lawson swaps of the edges opposite the new point.
        while (!stack.empty()) {
            const int t = stack.back();
            stack.pop_back();
            mesh.putLast(t, p);
            // p is last in each stacked triangle, whether added or rewritten, so edge 0 is the one
            // opposite p.
            const int u = mesh.neighbour[3 * t];
            if (u < 0) continue;
            const int b = mesh.vertex[3 * t], a = mesh.vertex[3 * t + 1];
            int c = -1;
            for (int k = 0; k < 3; ++k) {
                const int v = mesh.vertex[3 * u + k];
                if (v != a && v != b) c = v;
            }
            const double qx[4] = {x[p], x[b], x[c], x[a]}, qy[4] = {y[p], y[b], y[c], y[a]};
            // In the order p, b, c, a, +1 favours joining p to c; a tie keeps the present edge.
            if (diagonal(qx, qy) != 1) continue;
            // The shared edge a-b becomes c-p. Both triangles go back on the stack, because b-c
            // and c-a are now opposite p and may need a swap themselves.
            mesh.vertex[3 * t] = b, mesh.vertex[3 * t + 1] = c, mesh.vertex[3 * t + 2] = p;
            mesh.vertex[3 * u] = c, mesh.vertex[3 * u + 1] = a, mesh.vertex[3 * u + 2] = p;
            mesh.relink();
            stack.push_back(t);
            stack.push_back(u);
        }
    }
    std::vector<int> result(mesh.vertex.size());
    // Triangles hold positions in the sorted order; this turns them back into the caller's
    // indices.
    for (std::size_t i = 0; i < mesh.vertex.size(); ++i) result[i] = order[static_cast<std::size_t>(mesh.vertex[i])];
    return result;
}

TriangleMesh::TriangleMesh(const std::vector<Point3>& input) : numberOfPoints_(static_cast<int>(input.size())) {
    points_.resize(input.size());
    std::vector<double> xs(input.size()), ys(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        points_[i].x = input[i].x;
        points_[i].y = input[i].y;
        xs[i] = input[i].x;
        ys[i] = input[i].y;
    }
    const std::vector<int> vertices = DelaunayTriangles(xs, ys);
    for (std::size_t k = 0; k + 3 <= vertices.size(); k += 3) {
        TriangleRecord t;
        float px[3], py[3];
        for (int v = 0; v < 3; ++v) {
            const PointRecord& p = points_[static_cast<std::size_t>(vertices[k + static_cast<std::size_t>(v)])];
            t.vertices[v] = Point3::Cartesian(p.x, p.y, 0.0f);
            px[v] = p.x;
            py[v] = p.y;
        }
        // d is twice the signed area, positive for counter-clockwise vertices. For (0, 0), (1, 0),
        // (0, 1) d is 1, the centre (0.5, 0.5) and the radius 0.707.
        const float d = px[0] * (py[1] - py[2]) - px[1] * (py[0] - py[2]) + px[2] * (py[0] - py[1]);
        const float s0 = px[0] * px[0] + py[0] * py[0], s1 = px[1] * px[1] + py[1] * py[1],
                    s2 = px[2] * px[2] + py[2] * py[2];
        t.centreX = (s0 * (py[1] - py[2]) - s1 * (py[0] - py[2]) + s2 * (py[0] - py[1])) / (2.0f * d);
        t.centreY = -(s0 * (px[1] - px[2]) - s1 * (px[0] - px[2]) + s2 * (px[0] - px[1])) / (2.0f * d);
        t.radius = std::hypot(t.centreX - px[0], t.centreY - py[0]);
        triangles_.push_back(t);
    }
    // Exact float comparison works because the vertices were copied from points_, whose z also
    // stays 0, and repeated points yield no triangles. The break lists a triangle once per point.
    for (PointRecord& p : points_)
        for (std::size_t k = 0; k < triangles_.size(); ++k)
            for (const Point3& v : triangles_[k].vertices)
                if (v.x == p.x && v.y == p.y && v.z == p.z) {
                    p.triangles.push_back(static_cast<int>(k));
                    break;
                }
}

void TriangleMesh::GetTriangle(int index, Point3& a, Point3& b, Point3& c) const {
    const TriangleRecord& t = triangles_.at(static_cast<std::size_t>(index));
    a = t.vertices[0];
    b = t.vertices[1];
    c = t.vertices[2];
}

ConvexHull2D::ConvexHull2D(const Point3* points, int n)
    : input_(points, points + (n > 0 ? n : 0)), count_(n > 0 ? n : 0) {
    if (count_ < 2) {
        output_ = input_;
        return;
    }
    for (int i = 0; i < count_; ++i) work_.push_back({input_[i].x, input_[i].y, 0.0f, i + 1, false, 0, 0, 0});
    std::size_t pivot = 0;
    // With the lowest, then rightmost point as pivot, the other points lie within half a turn
    // around it, so the sign of one cross product can order them.
    for (std::size_t i = 1; i < work_.size(); ++i)
        if (work_[i].y < work_[pivot].y || (work_[i].y == work_[pivot].y && work_[i].x > work_[pivot].x)) pivot = i;
    std::swap(work_[0], work_[pivot]);
    for (Record& r : work_) r.pivotX = work_[0].x, r.pivotY = work_[0].y, r.pivotZ = work_[0].z;
    const float px = work_[0].x, py = work_[0].y;
    // The comparison flags the nearer of two points in one direction; flags are kept through the
    // sort by index, so a copy of the flag set is applied afterwards.
    std::vector<char> drop(static_cast<std::size_t>(count_ + 1), 0);
    std::stable_sort(work_.begin() + 1, work_.end(), [&](const Record& l, const Record& r) {
        const float cross = (l.x - px) * (r.y - py) - (r.x - px) * (l.y - py);
        if (cross > 0) return true;
        if (cross < 0) return false;
        const float dx = std::fabs(l.x - px) - std::fabs(r.x - px);
        const float dy = std::fabs(l.y - py) - std::fabs(r.y - py);
        // In one direction the nearer point cannot be a hull corner, so it is flagged. A sort has
        // to compare the points that end up adjacent, so each nearer point meets a farther one.
        if (dx < 0 || dy < 0) {
            drop[static_cast<std::size_t>(l.index)] = 1;
            return true;
        }
        if (dx > 0 || dy > 0) {
            drop[static_cast<std::size_t>(r.index)] = 1;
            return false;
        }
        drop[static_cast<std::size_t>(std::min(l.index, r.index))] = 1;
        return false;
    });
    std::vector<Record> kept{work_[0]};
    for (std::size_t i = 1; i < work_.size(); ++i)
        if (!drop[static_cast<std::size_t>(work_[i].index)]) kept.push_back(work_[i]);
    std::vector<Record> stack;
    stack.push_back(kept[0]);
    if (kept.size() > 1) stack.push_back(kept[1]);
    for (std::size_t i = 2; i < kept.size(); ++i) {
        const Record& q = kept[i];
        while (stack.size() >= 2) {
            const Record& top = stack[stack.size() - 1];
            const Record& below = stack[stack.size() - 2];
            const float turn = (top.x - below.x) * (q.y - below.y) - (top.y - below.y) * (q.x - below.x);
            // A left turn keeps top; a right turn or straight line drops it, and the test repeats
            // one corner back. The size condition protects the pivot.
            if (turn > 0) break;
            stack.pop_back();
        }
        stack.push_back(q);
    }
    // The stack runs counter-clockwise from the pivot, so reading it backwards gives clockwise
    // order with the pivot last.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) output_.push_back(Point3::Cartesian(it->x, it->y, 0.0f));
}

void ComputeConvexHull(const Point3* points, int n, std::vector<Point3>& output) {
    const ConvexHull2D hull(points, n);
    ResizeOrThrow(output, hull.GetOutput().size());
    std::copy(hull.GetOutput().begin(), hull.GetOutput().end(), output.begin());
}

}  // namespace zorvodsp
}  // namespace legacy
