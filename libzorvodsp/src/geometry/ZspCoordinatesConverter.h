// Conversions between lists of numbers in a coordinate format and points: setting or moving a
// point from its values, and writing the values of a point. Stateless.
//
// Input angles: a navigational azimuth v (degrees, clockwise from the front) is the
// mathematical azimuth 90° − v; a counter-clockwise azimuth v ("vorta3", "wfs", "sofa...") is
// 90° + v; elevations are in degrees. Spherical formats place the point by
// zsp::Point3::SetFromSpherical (over-the-pole elevations fold, negative distances mirror).
#pragma once

#include "containers/ZspVector.h"
#include "geometry/ZspCoordinatesFormat.h"
#include "geometry/ZspPoint3.h"

namespace zsp
{

class Point3Array;

class CoordinatesConverter
{
public:
    // Sets or changes p from exactly GetNumValuesPerPoint(f) values; false for "none". Throws
    // "invalid number of coordinates in list" (p unchanged) when count differs, which is tested
    // first: "none" with values throws, "none" without values returns false.
    template <typename T>
    static bool float2Coordinates(Point3& p, Coordinates::Format const& f, T const* values, unsigned int count);

    static bool Float2Coordinates(Point3& p, Coordinates::Format const& f, double const* values, unsigned int count);

    // One point per n values (n the format's values per point), converted in order from each
    // point's previous value, so relative formats move the existing points; new points start at
    // the origin. The array is resized to count / n. Never throws for a wrong count: returns
    // false, leaving the array untouched, when count is not a multiple of n, and for "none"
    // (whose zero values per point divide nothing). Zero values empty the array and give true.
    // Otherwise the AND of the conversions.
    static bool Float2Coordinates(Point3Array& points, Coordinates::Format const& f, double const* values,
                                  unsigned int count);

    // The output values of p in format f: for a format with an output form out is resized to n
    // and the result is true; a relative or single-component format returns false and leaves
    // out; "none" empties out and returns false.
    template <typename T>
    static bool coordinates2Float(Vector<T>& out, Point3 const& p, Coordinates::Format const& f);

    // True for the formats that coordinates2Float writes values for.
    static bool HasOutputValues(Coordinates::Format const& f);
};

extern template bool CoordinatesConverter::float2Coordinates<double>(Point3&, Coordinates::Format const&,
                                                                     double const*, unsigned int);
extern template bool CoordinatesConverter::float2Coordinates<float>(Point3&, Coordinates::Format const&,
                                                                    float const*, unsigned int);
extern template bool CoordinatesConverter::coordinates2Float<double>(Vector<double>&, Point3 const&,
                                                                     Coordinates::Format const&);
extern template bool CoordinatesConverter::coordinates2Float<float>(Vector<float>&, Point3 const&,
                                                                    Coordinates::Format const&);

} // namespace zsp
