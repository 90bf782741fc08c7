// The k-d tree's nearest-point query against a plain scan of every position and against
// nanoflann (when installed, scripts/deps/geometry-bench.txt), on the same random directions
// (the shape of loudspeaker and HRTF measurement sets) and the same queries:
// Nearest_KdTreeOutside queries from beyond the sphere of the directions.
//   build/bin/zorvodsp_bench --benchmark_filter=Nearest
#include "geometry/ZspKdTree.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <limits>
#include <random>
#include <vector>

#ifdef ZORVO_HAVE_NANOFLANN
#include <nanoflann.hpp>
#endif

namespace
{

using zsp::Point3;
using zsp::Point3Array;

constexpr std::size_t kQueries = 1024;

Point3Array RandomDirections(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> normal;
    Point3Array points(n);
    for (Point3& p : points)
    {
        p = Point3(normal(random), normal(random), normal(random));
        p = p / p.Length();
    }
    return points;
}

// Queries at `scale` times the radius of the directions.
void NearestByKdTree(benchmark::State& state, double scale)
{
    Point3Array const positions = RandomDirections(static_cast<std::size_t>(state.range(0)), 1);
    Point3Array queries = RandomDirections(kQueries, 2);
    for (Point3& p : queries)
        p = p * scale;
    zsp::KdTree<3> tree;
    tree.SetPositions(positions);
    std::size_t q = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(tree.GetNearestPointIndex(queries[q]));
        q = (q + 1) % kQueries;
    }
}

void Nearest_KdTree(benchmark::State& state) { NearestByKdTree(state, 1.0); }

// Queries three times as far as the directions (a source 3 m away from a set measured at 1 m).
void Nearest_KdTreeOutside(benchmark::State& state) { NearestByKdTree(state, 3.0); }

void Nearest_Scan(benchmark::State& state)
{
    Point3Array const positions = RandomDirections(static_cast<std::size_t>(state.range(0)), 1);
    Point3Array const queries = RandomDirections(kQueries, 2);
    std::size_t q = 0;
    for (auto _ : state)
    {
        Point3 const& p = queries[q];
        double best = std::numeric_limits<double>::max();
        unsigned int bestIndex = 0;
        for (unsigned int i = 0; i < positions.Size(); ++i)
        {
            double const d = (positions[i] - p).SquaredLength();
            if (d < best)
            {
                best = d;
                bestIndex = i;
            }
        }
        benchmark::DoNotOptimize(bestIndex);
        q = (q + 1) % kQueries;
    }
}

#ifdef ZORVO_HAVE_NANOFLANN
struct Cloud
{
    Point3Array const& points;
    std::size_t kdtree_get_point_count() const { return points.Size(); }
    double kdtree_get_pt(std::size_t index, std::size_t axis) const
    {
        Point3 const& p = points[index];
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    }
    template <class Box>
    bool kdtree_get_bbox(Box&) const
    {
        return false;
    }
};

// nanoflann's default leaf size (10).
void Nearest_Nanoflann(benchmark::State& state)
{
    Point3Array const positions = RandomDirections(static_cast<std::size_t>(state.range(0)), 1);
    Point3Array const queries = RandomDirections(kQueries, 2);
    Cloud const cloud{positions};
    using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Cloud>, Cloud, 3, unsigned int>;
    Tree const tree(3, cloud);
    std::size_t q = 0;
    for (auto _ : state)
    {
        double const query[3] = {queries[q].x, queries[q].y, queries[q].z};
        unsigned int index = 0;
        double distance = 0.0;
        benchmark::DoNotOptimize(tree.knnSearch(query, 1, &index, &distance));
        benchmark::DoNotOptimize(index);
        q = (q + 1) % kQueries;
    }
}
BENCHMARK(Nearest_Nanoflann)->Arg(1000)->Arg(100000);
#endif

BENCHMARK(Nearest_KdTree)->Arg(1000)->Arg(100000);
BENCHMARK(Nearest_KdTreeOutside)->Arg(1000)->Arg(100000);
BENCHMARK(Nearest_Scan)->Arg(1000)->Arg(100000);

} // namespace
