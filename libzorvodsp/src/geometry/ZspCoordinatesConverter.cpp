/*
 * Turns lists of numbers into points and points back into lists, with one switch per direction
 * over the coordinate format. Input goes through float2Coordinates, which checks the count,
 * converts angles to mathematical radians and then overwrites or moves the point it is given. The
 * array overload slices its list and sends each slice down the same path. Output goes through
 * coordinates2Float, which asks HasOutputValues first and reads angles back in degrees. No state
 * is kept between calls, but relative formats depend on what the point held before.
 */
#include "geometry/ZspCoordinatesConverter.h"

#include "common/ZspExceptions.h"
#include "geometry/ZspAngles.h"
#include "geometry/ZspPoint3Array.h"

#include <cmath>

namespace zsp
{

using Coordinates::Format;

namespace
{

// Navigational azimuth (degrees, clockwise from the front) to mathematical azimuth (radians).
double navigationalToMathematical(double v)
{
    // Equals 90 − v, wrapped into [−180, 180) before the change to radians: v = 0 gives 270 − 180
    // = 90° (+y, the front), v = 90 gives 0° (+x, the right), and v = −90 wraps 360 to 0 and gives
    // −180°.
    return Angles::DegreesToRadians(Angles::WrapDegrees360(270.0 - v) - 180.0);
}

// Counter-clockwise azimuth from the front (degrees) to mathematical azimuth (radians).
double counterClockwiseToMathematical(double v)
{
    // The mirror image of the function above, equal to 90 + v: v = 90 wraps 360 to 0 and gives
    // −180°, which is −x, the left.
    return Angles::DegreesToRadians(Angles::WrapDegrees360(v + 270.0) - 180.0);
}

double elevationToRadians(double v)
{
    return Angles::WrapRadiansPi(Angles::DegreesToRadians(v));
}

// Lengths never go below this, so that a point keeps a direction.
constexpr double kMinimumLength = 1e-5;

// Used by the formats that change the length alone: "dist", "dist++" and "dist*=". At length 0 the
// direction would be lost, and a later "dist" could not restore it.
void setLengthAtLeastMinimum(Point3& p, double length)
{
    p.SetLength(std::fmax(length, kMinimumLength)); // fmax takes the minimum for a NaN length
}

} // namespace

template <typename T>
bool CoordinatesConverter::float2Coordinates(Point3& p, Format const& f, T const* values, unsigned int count)
{
    // Tested before p or values is touched, so a throw leaves the point as it was and the switch
    // below never reads past the list.
    if (count != Coordinates::GetNumValuesPerPoint(f))
        throw Exception("invalid number of coordinates in list", ZSP_HERE);

    auto const v = [values](unsigned int i) { return static_cast<double>(values[i]); };
    switch (f)
    {
    case Format::Xyz: p = {v(0), v(1), v(2)}; break;
    case Format::Xy: p = {v(0), v(1), 0.0}; break;
    case Format::XIncrement: p.x += v(0); break;
    case Format::YIncrement: p.y += v(0); break;
    case Format::ZIncrement: p.z += v(0); break;
    case Format::X: p.x = v(0); break;
    case Format::Y: p.y = v(0); break;
    case Format::Z: p.z = v(0); break;
    // SetFromSpherical takes azimuth, elevation, length, while the value order differs by format:
    // "ade" has its distance at index 1, "aed" at index 2.
    case Format::Ade: p.SetFromSpherical(navigationalToMathematical(v(0)), elevationToRadians(v(2)), v(1)); break;
    case Format::Aed: p.SetFromSpherical(navigationalToMathematical(v(0)), elevationToRadians(v(1)), v(2)); break;
    case Format::Ae: p.SetFromSpherical(navigationalToMathematical(v(0)), elevationToRadians(v(1)), 1.0); break;
    case Format::Ad: p.SetFromSpherical(navigationalToMathematical(v(0)), 0.0, v(1)); break;
    case Format::Az: p.SetFromSpherical(navigationalToMathematical(v(0)), 0.0, 1.0); break;
    case Format::Azim: p.SetAzimuth(navigationalToMathematical(v(0))); break;
    // The step is added in navigational degrees, so a positive value turns clockwise. From (0, 2,
    // 0), azimuth 0, a step of −90 gives (−2, 0, 0).
    case Format::AzimIncrement: p.SetAzimuth(navigationalToMathematical(p.GetNavigationalAzimuth() + v(0))); break;
    case Format::Elev: p.SetElevationFromNavigation(v(0)); break;
    case Format::ElevIncrement: p.SetElevationFromNavigation(p.GetNavigationalElevation() + v(0)); break;
    case Format::AzimElev:
        // The length is read as an argument, before the call changes p, so the point turns at its
        // current distance; a point at the origin stays there.
        p.SetFromSpherical(navigationalToMathematical(v(0)), elevationToRadians(v(1)), p.Length());
        break;
    case Format::AzimDist: p.SetFromSpherical(navigationalToMathematical(v(0)), p.GetElevation(), v(1)); break;
    // A negative distance counts by its size here, so −3 gives 3. The two cases below clamp
    // instead: length 2 with a step of −5 is −3 and becomes 1e-5, so the point never flips to the
    // other side.
    case Format::Dist: setLengthAtLeastMinimum(p, std::fabs(v(0))); break;
    case Format::DistIncrement: setLengthAtLeastMinimum(p, p.Length() + v(0)); break;
    case Format::DistScale: setLengthAtLeastMinimum(p, p.Length() * v(0)); break;
    case Format::Vorta3:
        p.SetFromSpherical(counterClockwiseToMathematical(v(0)), elevationToRadians(v(2)), v(1));
        break;
    case Format::Wfs: p.SetFromSpherical(counterClockwiseToMathematical(v(0)), 0.0, v(1)); break;
    // SOFA's x (front) becomes y and its y (left) becomes −x.
    case Format::SofaCartesian: p = {-v(1), v(0), v(2)}; break;
    case Format::SofaSpherical:
        p.SetFromSpherical(counterClockwiseToMathematical(v(0)), elevationToRadians(v(1)), v(2));
        break;
    case Format::None:
    default: return false; // no values per point: the count test let only an empty list through
    }
    return true;
}

bool CoordinatesConverter::Float2Coordinates(Point3& p, Format const& f, double const* values, unsigned int count)
{
    return float2Coordinates(p, f, values, count);
}

bool CoordinatesConverter::Float2Coordinates(Point3Array& points, Format const& f, double const* values,
                                             unsigned int count)
{
    unsigned int const n = Coordinates::GetNumValuesPerPoint(f);
    // Testing n first keeps the remainder from dividing by zero, and both tests come before Resize
    // so that a refused list leaves the array alone.
    if (n == 0 || count % n != 0)
        return false;
    points.Resize(count / n);
    bool result = true;
    // Point i reads values[i * n] onward: six "aed" values make two points, the second from
    // indices 3 to 5. The conversion stands left of && so that it runs for every point, whatever
    // result already holds.
    for (unsigned long i = 0; i < points.Size(); ++i)
        result = float2Coordinates(points[i], f, values + i * n, n) && result;
    return result;
}

// Must agree with the switch in coordinates2Float: a format listed here without a case there would
// be written as zeros and reported as success.
bool CoordinatesConverter::HasOutputValues(Format const& f)
{
    switch (f)
    {
    case Format::Xyz:
    case Format::Xy:
    case Format::Ade:
    case Format::Aed:
    case Format::Ae:
    case Format::Ad:
    case Format::Az:
    case Format::Vorta3:
    case Format::Wfs:
    case Format::SofaCartesian:
    case Format::SofaSpherical: return true;
    default: return false;
    }
}

template <typename T>
bool CoordinatesConverter::coordinates2Float(Vector<T>& out, Point3 const& p, Format const& f)
{
    // Handled ahead of the general refusal below, because "none" empties out while the other
    // formats without output leave it alone.
    if (f == Format::None)
    {
        out.Clear();
        return false;
    }
    if (!HasOutputValues(f))
        return false;

    double const azimuthDegrees = Angles::RadiansToDegrees(p.GetAzimuth());
    double const navigational = p.GetNavigationalAzimuth();
    double const elevation = p.GetNavigationalElevation();
    double const length = p.Length();
    // Negations add +0 so that a zero component is written as 0, not −0.
    double values[3] = {0.0, 0.0, 0.0};
    switch (f)
    {
    case Format::Xyz: values[0] = p.x, values[1] = p.y, values[2] = p.z; break;
    case Format::Xy: values[0] = p.x, values[1] = p.y; break;
    case Format::Ade: values[0] = navigational, values[1] = length, values[2] = elevation; break;
    case Format::Aed: values[0] = navigational, values[1] = elevation, values[2] = length; break;
    case Format::Ae: values[0] = navigational, values[1] = elevation; break;
    case Format::Ad: values[0] = navigational, values[1] = length; break;
    case Format::Az: values[0] = navigational; break;
    // Only the sign changes, with no wrap, so [−180, 180) becomes (−180, 180]. "wfs" and
    // "sofaspherical" wrap into [0, 360) instead: the point (1, 0, 0) gives −90 here and 270
    // there.
    case Format::Vorta3: values[0] = -navigational + 0.0, values[1] = length, values[2] = elevation; break;
    case Format::Wfs: values[0] = Angles::WrapDegrees360(azimuthDegrees - 90.0), values[1] = length; break;
    case Format::SofaCartesian: values[0] = p.y, values[1] = -p.x + 0.0, values[2] = p.z; break;
    case Format::SofaSpherical:
        values[0] = Angles::WrapDegrees360(-navigational), values[1] = elevation, values[2] = length;
        break;
    default: break;
    }
    // n may not exceed 3, the size of values.
    unsigned int const n = Coordinates::GetNumValuesPerPoint(f);
    out.Resize(n);
    for (unsigned int i = 0; i < n; ++i)
        out[i] = static_cast<T>(values[i]);
    return true;
}

// The template bodies live in this source file and the header declares these instantiations
// extern, so another value type needs a line here as well as one there.
template bool CoordinatesConverter::float2Coordinates<double>(Point3&, Format const&, double const*, unsigned int);
template bool CoordinatesConverter::float2Coordinates<float>(Point3&, Format const&, float const*, unsigned int);
template bool CoordinatesConverter::coordinates2Float<double>(Vector<double>&, Point3 const&, Format const&);
template bool CoordinatesConverter::coordinates2Float<float>(Vector<float>&, Point3 const&, Format const&);

} // namespace zsp
