// Nearly uniform point sets on the unit sphere for a fixed list of counts: the published
// spherical t-designs, served from constant tables. Default loudspeaker layouts and plane-wave
// directions use them.
#pragma once

#include "geometry/ZspPoint3Array.h"

namespace zsp
{

class NearlyUniformSampling
{
public:
    // True for 1 to 100, 108, 120, 132, 144, 156, 180, 204, 216 and 240.
    static bool IsValidNumberOfPoints(unsigned int N);
    // The N unit vectors of the table for a valid N; any other N empties the array.
    static void GetNearlyUniformSampling(Point3Array& points, unsigned int N);
    // The table's points for a valid N, an empty array otherwise.
    static Point3Array getXYZ(unsigned int N);
};

} // namespace zsp
