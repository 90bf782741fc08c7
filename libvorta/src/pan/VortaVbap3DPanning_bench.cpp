// Cost of one source move on a three-dimensional vector-base panner over the 22 loudspeakers of
// a 22.2 layout: the triplet search, the normalisation and the row handed to the gain matrix.
// Items are source moves.
#include "pan/VortaVbPanning.h"
#include "pan/VortaVbap3DPanning.h"
#include "utils/VortaSpeakers.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{

// Directions spread over the sphere (a Fibonacci spiral), visited in turn.
std::vector<zsp::Point3> trajectory(unsigned count)
{
    std::vector<zsp::Point3> points;
    double const golden = std::numbers::pi * (3.0 - std::sqrt(5.0));
    for (unsigned i = 0; i < count; ++i)
    {
        double const z = 1.0 - 2.0 * (i + 0.5) / count;
        double const r = std::sqrt(1.0 - z * z);
        points.emplace_back(2.0 * r * std::cos(golden * i), 2.0 * r * std::sin(golden * i), 2.0 * z);
    }
    return points;
}

zsp::Point3Array layout222()
{
    return Vorta::StandardSpeakerLayout(Vorta::StandardSpeakerLayout::Type::Surround222).GetSpeakerPositions();
}

template <class Panner>
void moveSource(benchmark::State& state, double spread)
{
    zsp::Point3Array const speakers = layout222();
    Panner panner(1, static_cast<unsigned>(speakers.Size()));
    panner.SetLoudspeakerPositions(speakers, zsp::Immediateness::Immediate);
    panner.SetOmniSpreadFactor(0, spread, zsp::Immediateness::Immediate);
    auto const points = trajectory(1009);
    std::size_t next = 0;
    for (auto _ : state)
    {
        panner.SetSourcePosition(0, points[next], zsp::Immediateness::Ramped);
        next = next + 1 == points.size() ? 0 : next + 1;
        benchmark::DoNotOptimize(panner.GetPendingGain(0, 0));
    }
    state.SetItemsProcessed(static_cast<long>(state.iterations()));
}

void BM_Vbap3DMoveOn222(benchmark::State& state) { moveSource<Vorta::Vbap3DPanning>(state, 0.0); }
void BM_Vbap3DMoveOn222Spread30(benchmark::State& state) { moveSource<Vorta::Vbap3DPanning>(state, 30.0); }
void BM_VbapCombinedMoveOn222(benchmark::State& state) { moveSource<Vorta::VbapPanning>(state, 0.0); }

// The search alone: one triplet conversion per direction.
void BM_Vbap3DConvertOn222(benchmark::State& state)
{
    zsp::Point3Array const speakers = layout222();
    Vorta::Vbap3DPanning panner(1, static_cast<unsigned>(speakers.Size()));
    panner.SetLoudspeakerPositions(speakers, zsp::Immediateness::Immediate);
    zsp::Vector<double> gains(speakers.Size());
    zsp::VectorSpan<double> span(gains);
    auto const points = trajectory(1009);
    std::size_t next = 0;
    for (auto _ : state)
    {
        panner.Convert(points[next], span, 0);
        next = next + 1 == points.size() ? 0 : next + 1;
        benchmark::DoNotOptimize(gains.Data());
    }
    state.SetItemsProcessed(static_cast<long>(state.iterations()));
}

} // namespace

BENCHMARK(BM_Vbap3DConvertOn222);
BENCHMARK(BM_Vbap3DMoveOn222);
BENCHMARK(BM_Vbap3DMoveOn222Spread30);
BENCHMARK(BM_VbapCombinedMoveOn222);
