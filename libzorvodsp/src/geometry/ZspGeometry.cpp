#include "geometry/ZspGeometry.h"

#include "geometry/ZspPoint3Array.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zsp::Geometry
{

double Angle(Point3 const& a, Point3 const& b)
{
    double const la = a.Length();
    double const lb = b.Length();
    if (la == 0.0 && lb == 0.0)
        return 0.0;
    if (la == 0.0)
        return std::fabs(std::atan2(b.y, b.x));
    if (lb == 0.0)
        return std::fabs(std::atan2(a.y, a.x));
    double const c = std::clamp(a.Dot(b) / (la * lb), -1.0, 1.0);
    return std::fabs(std::acos(c));
}

void SortByAscendingAzimuth(Point3Array& points)
{
    // The azimuth of each point is computed once, not at every comparison. A NaN azimuth (a
    // point with a NaN coordinate) sorts last: a NaN key would break the sort's ordering.
    Vector<std::pair<double, Point3>> keyed(points.Size());
    for (unsigned long i = 0; i < points.Size(); ++i)
    {
        double const azimuth = std::atan2(points[i].y, points[i].x);
        keyed[i] = {std::isnan(azimuth) ? HUGE_VAL : azimuth, points[i]};
    }
    std::sort(keyed.begin(), keyed.end(),
              [](auto const& a, auto const& b) { return a.first < b.first; });
    for (unsigned long i = 0; i < keyed.Size(); ++i)
        points[i] = keyed[i].second;
}

} // namespace zsp::Geometry
