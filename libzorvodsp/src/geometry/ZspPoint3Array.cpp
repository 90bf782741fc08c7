/*
 * Summarises a list of points, tests its shape and flattens it into coordinate values. Apart from
 * ScaleAlongZ, the methods leave the array as it is and work on copies or running values. The
 * summaries handle an empty array before they divide or read a first point. The shape tests
 * compare squared quantities where they can, so the unit of a tolerance differs from one test to
 * the next.
 */
#include "geometry/ZspPoint3Array.h"

#include "geometry/ZspCoordinatesConverter.h"
#include "geometry/ZspGeometry.h"

#include <algorithm>
#include <cmath>

namespace zsp
{

Point3Array Point3Array::SubSet(unsigned long start, unsigned long count) const
{
    Point3Array subset(count);
    for (unsigned long i = 0; i < count; ++i)
        subset[i] = (*this)[start + i];
    return subset;
}

Point3Array Point3Array::SortedByAscendingAzimuth() const
{
    Point3Array sorted(*this);
    Geometry::SortByAscendingAzimuth(sorted);
    return sorted;
}

Point3 Point3Array::GetBarycenter() const
{
    if (IsEmpty())
        return Point3::Origin();
    Point3 sum;
    for (Point3 const& p : *this)
        sum += p;
    return sum / static_cast<double>(Size());
}

double Point3Array::GetMeanY() const
{
    if (IsEmpty())
        return 0.0;
    double sum = 0.0;
    for (Point3 const& p : *this)
        sum += p.y;
    return sum / static_cast<double>(Size());
}

double Point3Array::GetRadiusOfTheLargestSphereEncompassing(Point3 const& c) const
{
    double largest = 0.0;
    // Squared distances have the same order as distances, so one square root at the end is enough.
    for (Point3 const& p : *this)
        largest = std::max(largest, (p - c).SquaredLength());
    return std::sqrt(largest);
}

unsigned long Point3Array::GetClosestPointIndex(Point3 const& q) const
{
    if (Size() < 2)
        return 0;
    unsigned long closest = 0;
    double smallest = ((*this)[0] - q).SquaredLength();
    for (unsigned long i = 1; i < Size(); ++i)
    {
        double const d = ((*this)[i] - q).SquaredLength();
        // The strict comparison keeps the lowest index among equally near points.
        if (d < smallest)
        {
            smallest = d;
            closest = i;
        }
    }
    return closest;
}

Range<double> Point3Array::GetXRange() const
{
    Range<double> x, y, z;
    GetRange(x, y, z);
    return x;
}

void Point3Array::GetRange(Range<double>& x, Range<double>& y, Range<double>& z) const
{
    Point3 min, max;
    GetAxisAlignedBoundingBox(min, max);
    x = {min.x, max.x};
    y = {min.y, max.y};
    z = {min.z, max.z};
}

void Point3Array::GetAxisAlignedBoundingBox(Point3& min, Point3& max) const
{
    if (IsEmpty())
    {
        min = max = Point3::Origin();
        return;
    }
    // The box starts at a real point, not at the origin, which would otherwise be included: x
    // values 2 and 5 must give 2 to 5, not 0 to 5.
    min = max = First();
    for (Point3 const& p : *this)
    {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
}

void Point3Array::GetNavigationalAzimuth(Vector<double>& out) const
{
    out.Resize(Size());
    for (unsigned long i = 0; i < Size(); ++i)
        out[i] = (*this)[i].GetNavigationalAzimuth();
}

void Point3Array::GetNavigationalElevation(Vector<double>& out) const
{
    out.Resize(Size());
    for (unsigned long i = 0; i < Size(); ++i)
        out[i] = (*this)[i].GetNavigationalElevation();
}

bool Point3Array::IsPlanar(double tolerance) const
{
    if (IsEmpty())
        return false;
    if (Size() < 4)
        return true;
    // Normalises a copy, so distance from the origin plays no part in the test and the stored
    // positions stay unchanged.
    Point3Array directions(*this);
    for (Point3& p : directions)
        p = p.Normalized();
    Point3 const& q0 = directions[0];
    Point3 const n = (directions[1] - q0).Cross(directions[2] - q0);
    // n is not a unit vector, so n · v is the distance times |n|. Scaling the bound by |n|² avoids
    // a division and stays defined for n = 0. Example: the directions +x, +y, +z give n = (1, 1,
    // 1) and |n|² = 3; a fourth direction −x has the product −2, and 4 exceeds 3 · tolerance for
    // any small tolerance.
    double const bound = n.SquaredLength() * tolerance;
    for (unsigned long i = 3; i < directions.Size(); ++i)
    {
        double const distance = n.Dot(directions[i] - q0);
        if (distance * distance > bound)
            return false;
    }
    return true;
}

bool Point3Array::AllElementsAreCollinear(double tolerance) const
{
    if (Size() <= 2)
        return true;
    Point3 const& p0 = (*this)[0];
    Point3 const d = (*this)[1] - p0;
    // The cross product grows with the length of d as well as with the offset from the line. A
    // point 0.01 off the line gives 1e-4 when the first two points are 1 apart, but 1e-6 when they
    // are 0.1 apart.
    for (unsigned long i = 2; i < Size(); ++i)
        if (d.Cross((*this)[i] - p0).SquaredLength() > tolerance)
            return false;
    return true;
}

bool Point3Array::IsLinearUniform(double tolerance) const
{
    if (Size() <= 2)
        return true;
    // Equal gaps alone do not make a line: the corners of a square, taken in turn, are evenly
    // spaced too.
    if (!AllElementsAreCollinear(1e-7))
        return false;
    unsigned long const numGaps = Size() - 1;
    double sum = 0.0;
    for (unsigned long i = 0; i < numGaps; ++i)
        sum += ((*this)[i + 1] - (*this)[i]).Length();
    double const mean = sum / static_cast<double>(numGaps);
    // Each gap is compared with the mean, not with its neighbour. For x = 0, 1, 2, 3.3 the gaps 1,
    // 1, 1.3 have the mean 1.1, and the last one is off by 0.2, so a tolerance of 0.15 refuses the
    // list and 0.25 accepts it.
    for (unsigned long i = 0; i < numGaps; ++i)
        if (std::fabs(((*this)[i + 1] - (*this)[i]).Length() - mean) > tolerance)
            return false;
    return true;
}

// An empty array passes, because all_of holds for no elements; the same goes for the next two
// tests, unlike IsPlanar.
bool Point3Array::IsInTheXYPlane(double tolerance) const
{
    return std::all_of(begin(), end(), [tolerance](Point3 const& p) { return std::fabs(p.z) <= tolerance; });
}

bool Point3Array::IsParallelToXAxis(double tolerance) const
{
    // The mean is taken once, before the loop over the points, and lets the line lie at any y,
    // while z must stay near 0.
    double const meanY = GetMeanY();
    return std::all_of(begin(), end(), [tolerance, meanY](Point3 const& p) {
        return std::fabs(p.z) <= tolerance && std::fabs(p.y - meanY) <= tolerance;
    });
}

bool Point3Array::AreAllInTheHorizontalPlane(double toleranceDegrees) const
{
    return std::all_of(begin(), end(), [toleranceDegrees](Point3 const& p) {
        // The limit is an angle, so the height allowed grows with distance. At 1 degree, z = 0.1
        // passes at distance 10 (about 0.6°) and fails at distance 1 (about 5.7°). A point at the
        // origin has elevation 0 and passes.
        return std::fabs(p.GetNavigationalElevation()) <= toleranceDegrees;
    });
}

void Point3Array::ScaleAlongZ(double s)
{
    if (s == 1.0)
        return;
    for (Point3& p : *this)
        p.z *= s;
}

Vector<double> Point3Array::FlattenedAsList(Coordinates::Format const& f) const
{
    Vector<double> list;
    if (!CoordinatesConverter::HasOutputValues(f))
        return list;
    unsigned int const n = Coordinates::GetNumValuesPerPoint(f);
    // Reserves the whole list at once: five points with three values each need room for 15.
    list.Reserve(Size() * n);
    Vector<double> values;
    for (Point3 const& p : *this)
    {
        CoordinatesConverter::coordinates2Float(values, p, f);
        for (double v : values)
            list.PushBack(v);
    }
    return list;
}

} // namespace zsp
