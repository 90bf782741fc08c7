// The recursive zonal equal-area partition of the sphere: a cap around each pole and, between
// them, collars of colatitude each divided into equal cells. Its region centres serve as
// loudspeaker layouts and plane-wave directions for any count of at least 6.
//
// The lower-case members are the steps of the computation, public for the layouts that need the
// region counts.
#pragma once

#include "containers/ZspVector.h"
#include "geometry/ZspPoint3Array.h"
#include "math/ZspMatrix.h"

namespace zsp
{

class EqualAreaPartition
{
public:
    // N unit vectors, from the north pole (0, 0, 1) collar by collar to the south pole; empty
    // for N < 6.
    static Point3Array GetEqualAreaPartition(unsigned int N);

    // The colatitude of the polar cap of area 4π/N (π for N = 1, π/2 for N = 2).
    static double polar_colat(unsigned int N);
    // The ideal (fractional) number of regions of the two caps and the k collars between them.
    static Vector<double> ideal_region_list(unsigned int N, double polarColatitude, unsigned int numberOfCollars);
    // Whole counts from the ideal ones, carrying the rounding discrepancy along; they sum to N.
    static Vector<unsigned int> round_to_naturals(unsigned int N, Vector<double> const& ideal);
    // The colatitudes of the bottoms of the caps holding the regions up to each zone; last π.
    static Vector<double> cap_colats(unsigned int N, double polarColatitude, Vector<unsigned int> const& regions);
    // Dimension 1: the circle cut into N arcs; otherwise the sphere's caps and region counts.
    static void eq_caps(unsigned int dimension, unsigned int N, Vector<double>& caps, Vector<unsigned int>& regions);
    // The region centres: dimension 1 one row of angles; dimension 2 longitudes (row 0, in
    // [0, 2π)) and colatitudes (row 1).
    static Matrix<double> eq_point_set_polar(unsigned int dimension, unsigned int N);
    // One unit vector per column.
    static Point3Array polar2cart(Matrix<double> const& polar);
};

} // namespace zsp
