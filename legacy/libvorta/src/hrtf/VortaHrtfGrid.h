#pragma once
// Points of the 710-point full-sphere sets (coll files and the built-in set) from their rows of
// 26 values, a delay (ms) and 25 biquad-cell coefficients. Ring k (elevation -40 + 10k) holds a
// azimuths from its first point s; point s + i lies 1 m away at azimuth -360 i / a. Its left ear
// takes row s + i and its right ear the row of the mirrored direction, s + ((a - i) mod a), so
// the interaural delay is the left row's delay minus the mirrored row's.
#include <vector>

#include "geometry/ZorvoDspPoint3.h"
#include "hrtf/VortaHrtfData.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace Vorta {

// rowOf(r) gives a pointer to the 26 values of row r.
template <typename RowOf>
void BuildFullSphereGrid(std::vector<HrtfPoint>& points, RowOf rowOf) {
    const HrtfInfoBinauralBiquadFullSphere grid;
    constexpr int kCoefficients = 25;
    zorvodsp::ResizeOrThrow(points, 710);
    for (int k = 0; k < grid.numRings; ++k) {
        const int a = grid.azimuthsPerRing[static_cast<size_t>(k)];
        const int s = grid.firstPointOfRing[static_cast<size_t>(k)];
        for (int i = 0; i < a; ++i) {
            float azimuth = -360.0f * static_cast<float>(i) / static_cast<float>(a);
            float elevation = static_cast<float>(grid.elevationMin + grid.elevationStep * k);
            WrapAzimuthElevation(azimuth, elevation);
            const zorvodsp::Point3 position(azimuth, elevation, 1.0f);
            const float* const left = rowOf(s + i);
            const float* const right = rowOf(s + (a - i) % a);
            HrtfPoint& point = points[static_cast<size_t>(s + i)];
            point.x = position.x;
            point.y = position.y;
            point.z = position.z;
            point.interauralDelay = left[0] - right[0];
            point.coefficientsPerEar = kCoefficients;
            point.ears = 2;
            point.coefficients.assign(left + 1, left + 1 + kCoefficients);
            point.coefficients.insert(point.coefficients.end(), right + 1, right + 1 + kCoefficients);
            point.index = s + i;
        }
    }
}

}  // namespace Vorta
}  // namespace legacy
