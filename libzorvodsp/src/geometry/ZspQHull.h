// The library's only road to qhull: three-dimensional hulls and triangulations of loudspeaker
// and array positions, and the two-dimensional hull of a point array. One qhull run per set of
// points; the queries read the stored result.
//
// qhull is used through its reentrant C interface (libqhull_r): the headers of its C++ layer
// (libqhullcpp) do not compile as C++20, and Debian's static archive of that layer is not
// position-independent. The run, the facet and vertex lists and the point identifiers are the
// ones that layer would give.
#pragma once

#include "containers/ZspVector.h"
#include "geometry/ZspPoint3Array.h"
#include "math/ZspMatrix.h"
#include "memory/ZspScopedPointer.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace zsp
{

class QHull
{
public:
    // Any value other than 1 and 2 acts as ConvexHull.
    enum class Mode : std::int32_t
    {
        ConvexHull = 0, // qhull options "Qt"
        Delaunay = 1,   // "d Qt Qbb Qc"
        Voronoi = 2,    // "v Qbb"
    };

    // A failed qhull run (too few points for the dimension, all points in a lower-dimensional
    // flat, ...): a standard exception whose text is qhull's own message (several lines, from
    // its "QH" code on). Not a zsp::Exception: nothing is logged when it is raised; the caller
    // decides whether the failure is worth a post.
    class Error : public std::runtime_error
    {
    public:
        explicit Error(std::string const& qhullMessage) : std::runtime_error(qhullMessage) {}
    };

    class Pimpl;

    QHull(unsigned int dimension, Mode const& mode);
    // As SetPoints; throws QHull::Error when qhull fails.
    QHull(unsigned int dimension, Mode const& mode, Point3Array const& points);
    ~QHull();
    QHull(QHull const&) = delete;
    QHull& operator=(QHull const&) = delete;

    unsigned int GetDimension() const noexcept { return m_dimension; }
    Mode GetMode() const noexcept { return m_mode; }
    bool HasHull() const noexcept { return static_cast<bool>(m_pimpl); }

    // Runs qhull on the first `dimension` coordinates of each point (x, y for 2; x, y, z for 3;
    // further coordinates 0). Throws QHull::Error on failure, leaving the previous hull in place.
    void SetPoints(Point3Array const& points);

    // One entry per hull vertex, in qhull's vertex-list order: the index of the vertex in the
    // input and its position (the input coordinates only, z = 0 in two dimensions). In two
    // dimensions the vertices are ordered counter-clockwise by their angle around the vertices'
    // centroid, starting from the smallest angle in (−π, π]. Both empty without a hull.
    void GetHullVertex(Vector<unsigned long>& indices, Point3Array& vertices) const;
    Point3Array GetHullVertex() const;

    // One row per facet qhull marks good, in qhull's facet order, holding the input indices of
    // its vertices in qhull's order (not oriented). Columns: the dimension, plus 1 in the
    // Delaunay mode; "Qt" makes every facet a simplex, so the rows are full. A Voronoi region
    // with more vertices than columns keeps its first ones. 0 × 0 without a hull.
    Matrix<unsigned int> GetFacets() const;

private:
    unsigned int m_dimension;
    Mode m_mode;
    ScopedPointer<Pimpl> m_pimpl;
};

} // namespace zsp
