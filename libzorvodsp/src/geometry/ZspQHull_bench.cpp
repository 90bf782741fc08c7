// The convex hull of loudspeaker sets through the wrapper (one qhull run and the facet list), and
// the whole triangulation of vector-base panning with its inverse matrices:
//   build/bin/zorvodsp_bench --benchmark_filter='Hull|Triplets'
#include "geometry/ZspEqualAreaPartition.h"
#include "geometry/ZspQHull.h"
#include "geometry/ZspVbapTriplets.h"

#include <benchmark/benchmark.h>

namespace
{

using zsp::Point3Array;

void Hull_Facets(benchmark::State& state)
{
    Point3Array const speakers = zsp::EqualAreaPartition::GetEqualAreaPartition(static_cast<unsigned int>(state.range(0)));
    for (auto _ : state)
    {
        zsp::QHull const hull(3, zsp::QHull::Mode::ConvexHull, speakers);
        zsp::Matrix<unsigned int> const facets = hull.GetFacets();
        benchmark::DoNotOptimize(facets.Data());
    }
}
BENCHMARK(Hull_Facets)->Arg(64)->Arg(1024);

void Triplets_Delaunay(benchmark::State& state)
{
    auto const n = static_cast<unsigned int>(state.range(0));
    Point3Array const speakers = zsp::EqualAreaPartition::GetEqualAreaPartition(n);
    zsp::VbapTriplets triplets(n);
    for (auto _ : state)
    {
        triplets.SetLoudspeakerPositions(speakers);
        triplets.UpdateSpeakersTriplets();
        benchmark::DoNotOptimize(triplets.GetNumTriplets());
    }
}
BENCHMARK(Triplets_Delaunay)->Arg(64)->Arg(1024);

} // namespace
