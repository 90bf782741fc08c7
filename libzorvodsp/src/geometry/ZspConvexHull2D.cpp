#include "geometry/ZspConvexHull2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zsp
{

ConvexHull2D::ConvexHull2D(Point3Array const& points)
{
    SetPoints(points);
}

void ConvexHull2D::SetPoints(Point3Array const& points)
{
    if (&points != &m_points)
        m_points = points;
    update();
}

int ConvexHull2D::ComparePoint2D(void const* first, void const* second)
{
    Point2D const& a = *static_cast<Point2D const*>(first);
    Point2D const& b = *static_cast<Point2D const*>(second);
    double const ax = a.x - a.pivotX, ay = a.y - a.pivotY;
    double const bx = b.x - a.pivotX, by = b.y - a.pivotY;
    double const c = ax * by - bx * ay;
    if (c > 0.0)
        return -1;
    if (c < 0.0)
        return 1;
    // On one ray from the pivot: only the farthest point can be a hull vertex.
    if (std::fabs(ax) < std::fabs(bx) || std::fabs(ay) < std::fabs(by))
    {
        a.removed = true;
        return -1;
    }
    if (std::fabs(bx) < std::fabs(ax) || std::fabs(by) < std::fabs(ay))
    {
        b.removed = true;
        return 1;
    }
    (a.position < b.position ? a : b).removed = true;
    return 0;
}

namespace
{
// (b − a) × (c − a) in the x-y plane.
double cross(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
}
} // namespace

void ConvexHull2D::graham(Point2D const* sorted, Point3Array& hull, unsigned long m)
{
    hull.Clear();
    if (m == 0)
        return;
    // The stack, bottom first; the hull lists it top first.
    Vector<unsigned long> stack;
    stack.Reserve(m);
    stack.PushBack(0);
    if (m > 1)
        stack.PushBack(1);
    for (unsigned long r = 2; r < m; ++r)
    {
        // Never below two points: records that the sort left collinear with the first two
        // (duplicates it never compared) must not empty the stack.
        while (stack.Size() > 2)
        {
            Point2D const& top = sorted[stack[stack.Size() - 1]];
            Point2D const& below = sorted[stack[stack.Size() - 2]];
            if (cross(below.x, below.y, top.x, top.y, sorted[r].x, sorted[r].y) > 0.0)
                break;
            stack.Remove(stack.Size() - 1);
        }
        stack.PushBack(r);
    }
    hull.Resize(stack.Size());
    for (unsigned long i = 0; i < stack.Size(); ++i)
    {
        Point2D const& p = sorted[stack[stack.Size() - 1 - i]];
        hull[i] = {p.x, p.y, 0.0};
    }
}

void ConvexHull2D::update()
{
    unsigned long const n = m_points.Size();
    m_work.Resize(n);
    m_hull.Clear();
    if (n <= 1)
    {
        m_hull = m_points;
        return;
    }

    for (unsigned long i = 0; i < n; ++i)
        m_work[i] = {m_points[i].x, m_points[i].y, i + 1, false, 0.0, 0.0};

    // Exact duplicates are dropped first (the earliest kept): a duplicate that the sort never
    // compares with its twin would otherwise reach the scan.
    {
        Vector<Point2D> byPosition(m_work);
        std::sort(byPosition.begin(), byPosition.end(), [](Point2D const& a, Point2D const& b) {
            if (a.x != b.x)
                return a.x < b.x;
            if (a.y != b.y)
                return a.y < b.y;
            return a.position < b.position;
        });
        for (unsigned long i = 1; i < n; ++i)
            if (byPosition[i].x == byPosition[i - 1].x && byPosition[i].y == byPosition[i - 1].y)
                m_work[byPosition[i].position - 1].removed = true;
    }
    unsigned long kept = 0;
    for (unsigned long i = 0; i < n; ++i)
        if (!m_work[i].removed)
            m_work[kept++] = m_work[i];
    m_work.Resize(kept);

    // Pivot: smallest y, then largest x, then earliest.
    unsigned long pivot = 0;
    for (unsigned long i = 1; i < kept; ++i)
    {
        Point2D const& p = m_work[i];
        Point2D const& best = m_work[pivot];
        if (p.y < best.y || (p.y == best.y && p.x > best.x))
            pivot = i;
    }
    std::swap(m_work[0], m_work[pivot]);
    for (Point2D& p : m_work)
    {
        p.pivotX = m_work[0].x;
        p.pivotY = m_work[0].y;
    }

    if (kept > 2)
        std::qsort(m_work.Data() + 1, kept - 1, sizeof(Point2D), &ComparePoint2D);

    unsigned long m = 1;
    for (unsigned long i = 1; i < kept; ++i)
        if (!m_work[i].removed)
            m_work[m++] = m_work[i];

    graham(m_work.Data(), m_hull, m);
}

bool ConvexHull2D::Contains(Point3 const& q) const
{
    unsigned long const n = m_hull.Size();
    for (unsigned long i = 0; i < n; ++i)
    {
        Point3 const& a = m_hull[i];
        Point3 const& b = m_hull[(i + 1) % n];
        if (cross(a.x, a.y, b.x, b.y, q.x, q.y) > 0.0)
            return false;
    }
    return true;
}

} // namespace zsp
