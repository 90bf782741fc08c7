// The list of positions that loudspeaker sets, source sets, measurement grids and layouts are
// held in, kept in insertion order (the user-visible index of point i is i + 1), with the
// geometric tests the panners choose their method by and the summaries they need. Every
// tolerance is inclusive.
#pragma once

#include "containers/ZspRange.h"
#include "containers/ZspVector.h"
#include "geometry/ZspCoordinatesFormat.h"
#include "geometry/ZspPoint2.h"
#include "geometry/ZspPoint3.h"

namespace zsp
{

class OscAddress;
class OscBundle;
class OscMessage;
class String;

class Point3Array : public Vector<Point3>
{
public:
    using Vector<Point3>::Vector;
    Point3Array() noexcept = default;
    // n points at the origin.
    explicit Point3Array(unsigned long n) : Vector<Point3>(n) {}
    ~Point3Array() override = default;

    // ---- copies ----
    // The count points from index start on (start + count within the size).
    Point3Array SubSet(unsigned long start, unsigned long count) const;
    // Sorted by increasing atan2(y, x); equal azimuths in no defined order.
    Point3Array SortedByAscendingAzimuth() const;

    // ---- summaries (the origin, 0 or empty ranges for an empty array) ----
    Point3 GetBarycenter() const;
    double GetMeanY() const;
    // The largest distance from c to a point.
    double GetRadiusOfTheLargestSphereEncompassing(Point3 const& c) const;
    // Index of the point nearest to q, the first on ties; 0 for fewer than two points.
    unsigned long GetClosestPointIndex(Point3 const& q) const;
    Range<double> GetXRange() const;
    void GetRange(Range<double>& x, Range<double>& y, Range<double>& z) const;
    void GetAxisAlignedBoundingBox(Point3& min, Point3& max) const;
    // Per point, in degrees: the navigational azimuth in [−180, 180), the elevation.
    void GetNavigationalAzimuth(Vector<double>& out) const;
    void GetNavigationalElevation(Vector<double>& out) const;

    // ---- predicates ----
    // Whether the directions (not the points) lie in one plane: false when empty, true below
    // four points; the tolerance bounds the squared distance of a direction from the plane
    // through the first three directions (true when those are collinear).
    bool IsPlanar(double tolerance) const;
    // |(p1 − p0) × (pi − p0)|² ≤ tolerance for every later point; true up to two points.
    bool AllElementsAreCollinear(double tolerance) const;
    // On one line (fixed bound 1e-7 on the squared cross products) with consecutive distances
    // each within the tolerance of their mean; true up to two points.
    bool IsLinearUniform(double tolerance) const;
    // Every |z| within the tolerance.
    bool IsInTheXYPlane(double tolerance) const;
    // Every |z| and every |y − mean y| within the tolerance.
    bool IsParallelToXAxis(double tolerance) const;
    // Every elevation's magnitude within the tolerance, in degrees.
    bool AreAllInTheHorizontalPlane(double toleranceDegrees) const;

    // ---- hull (geometry/ZspPoint3ArrayHull.cpp) ----
    // The convex hull of the points' x and y through qhull: the hull vertices counter-clockwise
    // from the one of smallest angle around their centroid, every z 0. Throws QHull::Error
    // (geometry/ZspQHull.h) for fewer than three points or points on one line.
    Point3Array GetConvexHull2D() const;

    // ---- changes ----
    // Multiplies every z by s (nothing for exactly 1).
    void ScaleAlongZ(double s);

    // ---- coordinate lists ----
    // Point after point, the output values of each point in format f; a format without output
    // values contributes nothing.
    Vector<double> FlattenedAsList(Coordinates::Format const& f) const;

    // ---- OSC vocabulary (geometry/ZspPoint3ArrayOsc.cpp) ----
    // One position under `one` (/speaker/3/aed 30 0 2; the index may be an OSC pattern such as
    // * or [2-4], setting several) or all positions at once under `all` (/speakers/aed with n
    // values per point, exactly as many points as the array holds: the count never changes).
    // True when a position was set. Throws for an index outside 1 … size, an unknown format, a
    // list of the wrong length or type, and hints at the singular address for /speakers/number.
    // A failed list leaves every point; a failed single-point message keeps those already set.
    bool ProcessMessage(OscAddress const& one, OscAddress const& all, OscMessage const& m);
    // The same without throwing: false and the exception's text written into `why` (within its
    // capacity) where ProcessMessage throws. A refusal allocates nothing (the audio thread
    // refuses messages with it); a list that is taken still reads its values into a new list.
    bool ProcessMessage(OscAddress const& one, OscAddress const& all, OscMessage const& m, BoundedText& why);
    // ProcessMessage under "/speaker" and "/speakers".
    bool ProcessSpeakerMessage(OscMessage const& m);
    bool ProcessSpeakerMessage(OscMessage const& m, BoundedText& why);
    // One message: the address as zsp::Point3::CreateOscMessage builds it, the arguments
    // FlattenedAsList(f); with the prefix "/speakers" the list form reads it back.
    OscMessage CreateOscMessage(Coordinates::Format const& f, String const& prefix) const;
    // One message per point, /1/aed, /2/aed, ..., in a bundle with the time tag "immediately";
    // owners prepend their own address.
    OscBundle CreateOscBundle(Coordinates::Format const& f) const;
    // A new array from a list message whose last address part names the format (count / n
    // points). Throws "invalid number of coordinates in list" without whole positions (and for
    // "none", which has no values per point).
    static Point3Array FromOscMessage(OscMessage const& m);
    // The same into `points`, with `values` holding the message's numbers: both keep their
    // storage, so a list of a size seen before allocates nothing (the audio thread reads them).
    static void FromOscMessage(OscMessage const& m, Point3Array& points, Vector<double>& values);
    // The same without throwing: false, `points` unchanged and the exception's text written into
    // `why` (within its capacity) where it throws. Allocates nothing for a refusal.
    // With `expected` (not 0), a list of another number of points is refused as
    // ThrowIfNumberOfPositionDoesNotMatch refuses it, before anything is read.
    static bool FromOscMessage(OscMessage const& m, Point3Array& points, Vector<double>& values, BoundedText& why,
                               unsigned long expected = 0);
};

} // namespace zsp
