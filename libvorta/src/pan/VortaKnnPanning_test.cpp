/*
 * Checks the nearest-neighbour gains against an independent calculation that sorts all
 * loudspeakers by distance, and against values worked out by hand. The tests set a layout, k,
 * spread and position on a panner, then read back one row of gains per source. They also cover the
 * limits on k, the separate handling of one and two loudspeakers, the planar test at its boundary
 * and creation through the factory.
 */
#include "pan/VortaKnnPanning.h"

#include "pan/VortaPanTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

namespace
{

using namespace PanTest;
using Vorta::KnnPanning;

// 1/d gains of the k nearest loudspeakers (distances floored at 1 mm), the distances blended
// towards the smallest by the spread, then unit energy.
std::vector<double> inverseDistanceGains(zsp::Point3Array const& speakers, zsp::Point3 const& source, unsigned k,
                                         double spread)
{
    std::vector<unsigned> order(speakers.Size());
    std::iota(order.begin(), order.end(), 0u);
    auto distance = [&](unsigned i) { return (speakers[i] - source).Length(); };
    // A stable sort keeps the lower index first among equal distances, so the choice of neighbours
    // is repeatable.
    std::stable_sort(order.begin(), order.end(), [&](unsigned a, unsigned b) { return distance(a) < distance(b); });
    std::vector<double> g(speakers.Size(), 0.0);
    // Needs at least one loudspeaker, and k no larger than their number, since the loop below
    // indexes order up to k - 1.
    double const m = distance(order[0]);
    double sum = 0.0;
    for (unsigned j = 0; j < k; ++j)
    {
        double const d = distance(order[j]) + spread / 100.0 * (m - distance(order[j]));
        g[order[j]] = 1.0 / std::max(d, 0.001);
        sum += g[order[j]] * g[order[j]];
    }
    for (double& v : g)
        v /= std::sqrt(sum);
    return g;
}

TEST(KnnPanning, GainsFollowTheInverseDistance)
{
    KnnPanning p(1, 8);
    EXPECT_EQ(p.GetTypeAsString(), "knn");
    EXPECT_FALSE(p.SupportsDivergence());
    // Absolute positions are used because the expected distances are taken directly from the
    // source coordinates given below.
    zsp::Point3Array const speakers = p.GetSpeakersPositions(Vorta::Pan::Positioning::Absolute);
    struct Case
    {
        zsp::Point3 source;
        unsigned k;
        double spread;
    };
    // The last case must stay last: its k of 5 and spread of 100 are still in force when the equal
    // gains are checked after the loop.
    for (Case const c : {Case{{0.3, 0.9, 0.0}, 1, 0}, Case{{0.3, 0.9, 0.0}, 2, 0}, Case{{-2.0, 0.5, 1.0}, 3, 0},
                         Case{{-2.0, 0.5, 1.0}, 3, 40}, Case{{0.1, -0.2, 0.0}, 8, 0}, Case{{0.1, -0.2, 0.0}, 5, 100}})
    {
        p.SetNumNeighborsForKnn(0, c.k);
        p.SetOmniSpreadFactor(0, c.spread, zsp::Immediateness::Immediate);
        p.SetSourcePosition(0, c.source, zsp::Immediateness::Immediate);
        expectGains(row(p, 0), inverseDistanceGains(speakers, c.source, c.k, c.spread), 1e-12,
                    "k " + std::to_string(c.k) + " spread " + std::to_string(c.spread));
    }
    // Spread 100: k equal gains 1/√k.
    for (unsigned o = 0; o < 8; ++o)
    {
        double const g = row(p, 0)[o];
        EXPECT_TRUE(g == 0.0 || std::fabs(g - 1.0 / std::sqrt(5.0)) < 1e-12) << o;
    }
}

TEST(KnnPanning, WorkedValues)
{
    auto const imm = zsp::Immediateness::Immediate;
    // Default k = 1: the nearest loudspeaker alone.
    KnnPanning p(1, 4);
    p.SetLoudspeakerPositions(ring({0, 90, 180, -90}), imm);
    // The source is three units out, well beyond the ring, yet 90 degrees is still the closest
    // loudspeaker to azimuth 80.
    p.SetSourcePosition(0, aed(80, 0, 3), imm);
    expectGains(row(p, 0), {0, 1, 0, 0}, 0.0);
    // k = 2, exactly between two loudspeakers: 1/√2 each.
    p.SetNumNeighborsForKnn(0, 2);
    p.SetSourcePosition(0, aed(135, 0, 0.5), imm);
    expectGains(row(p, 0), {0, std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-12);
    // On a loudspeaker with k = 3: its distance floored at 1 mm dominates (1000 against 1/√2 twice).
    p.SetNumNeighborsForKnn(0, 3);
    p.SetSourcePosition(0, aed(0), imm);
    // The loudspeakers at 90 and -90 degrees are √2 away from the one at 0, and the one at 180 is
    // 2 away, so it is the one left out of the three neighbours.
    double const raw = 1.0 / std::sqrt(2.0);
    double const norm = std::sqrt(1000.0 * 1000.0 + 2.0 * raw * raw);
    std::vector<double> const g = row(p, 0);
    EXPECT_NEAR(g[0], 1000.0 / norm, 1e-9);
    EXPECT_NEAR(g[1], raw / norm, 1e-9);
    EXPECT_NEAR(g[3], raw / norm, 1e-9);
    EXPECT_EQ(g[2], 0.0);

    // Spread 50, distances 1 and 3: blended to 1 and 2, final gains 2/√5 and 1/√5.
    for (unsigned n : {2u, 3u})
    {
        // Two outputs take the direct comparison in Convert and three take the tree; both must
        // give the same pair of gains. The third loudspeaker is about 10.2 from the source, so k =
        // 2 never picks it.
        KnnPanning q(1, n);
        zsp::Point3Array s{{1, 0, 0}, {-1, 0, 0}};
        if (n == 3)
            s.PushBack({0, 10, 0});
        q.SetLoudspeakerPositions(s, imm);
        q.SetNumNeighborsForKnn(0, 2);
        q.SetOmniSpreadFactor(0, 50.0, imm);
        q.SetSourcePosition(0, {2, 0, 0}, imm);
        // The larger distance becomes 3 + 0.5 · (1 - 3) = 2, so the raw gains are 1 and 1/2 with
        // norm √5/2.
        std::vector<double> expected{2.0 / std::sqrt(5.0), 1.0 / std::sqrt(5.0)};
        if (n == 3)
            expected.push_back(0.0);
        expectGains(row(q, 0), expected, 1e-12, "outputs " + std::to_string(n));
    }
}

TEST(KnnPanning, NeighbourCounts)
{
    KnnPanning p(2, 8);
    EXPECT_EQ(p.GetNumNeighborsForKnn(0), 1u);
    p.SetNumNeighborsForKnn(0, 10);
    // A request for 10 is cut to the 8 outputs, and the other source keeps its own count.
    EXPECT_EQ(p.GetNumNeighborsForKnn(0), 8u);
    EXPECT_EQ(p.GetNumNeighborsForKnn(1), 1u);
    // Zero silences the source (the change is ramped: pending at once).
    p.SetNumNeighborsForKnn(0, 0);
    expectGains(row(p, 0), std::vector<double>(8, 0.0), 0.0);
    // Silencing source 0 must leave source 1 at full energy.
    EXPECT_NEAR(energy(row(p, 1)), 1.0, 1e-12);
}

TEST(KnnPanning, TwoAndOneLoudspeakers)
{
    auto const imm = zsp::Immediateness::Immediate;
    KnnPanning p(1, 2);
    p.SetLoudspeakerPositions(zsp::Point3Array{{-1, 1, 0}, {1, 1, 0}}, imm);
    struct Case
    {
        zsp::Point3 source;
        std::vector<double> gains;
    };
    // With k = 1 the nearer loudspeaker takes everything: the first source is 1.5 and 0.5 away
    // from the two, the second √5 and √17, the third 1 from both.
    for (Case const& c : {Case{{0.5, 1, 0}, {0, 1}}, Case{{-3, 0, 0}, {1, 0}}, Case{{0, 1, 0}, {1, 0}}})
    {
        p.SetSourcePosition(0, c.source, imm);
        expectGains(row(p, 0), c.gains, 0.0); // on a tie the first loudspeaker
    }
    p.SetNumNeighborsForKnn(0, 2);
    p.SetSourcePosition(0, {0, 1, 0}, imm);
    expectGains(row(p, 0), {std::sqrt(0.5), std::sqrt(0.5)}, 1e-12);

    KnnPanning one(1, 1);
    one.SetSourcePosition(0, {5, -3, 2}, imm);
    // A single loudspeaker gets exactly 1 at any distance, because Convert returns before it
    // weighs distances.
    EXPECT_EQ(row(one, 0)[0], 1.0);
}

TEST(KnnPanning, PlanarWithinHalfADegree)
{
    struct Case
    {
        double elevation;
        bool planar;
    };
    // Only one loudspeaker of the ring is raised, which is enough to make the layout non-planar at
    // 1 degree; exactly 0.5 on either side still counts as planar.
    for (Case const c : {Case{0.0, true}, Case{0.5, true}, Case{-0.5, true}, Case{1.0, false}})
    {
        KnnPanning p(1, 4);
        zsp::Point3Array s = evenRing(4);
        s[2] = aed(180, c.elevation);
        p.SetLoudspeakerPositions(s, zsp::Immediateness::Immediate);
        EXPECT_EQ(p.Is2DPanner(), c.planar) << c.elevation;
    }
    // A new panner starts on the planar default layout.
    KnnPanning fresh(1, 6);
    EXPECT_TRUE(fresh.Is2DPanner());
}

TEST(KnnPanning, FactoryMakesItForAnyCount)
{
    // These counts reach each way through Convert: the fixed gain for one, the direct comparison
    // for two, and the tree from three upwards.
    for (unsigned outputs : {1u, 2u, 3u, 12u})
    {
        std::unique_ptr<Vorta::Pan> made(
            Vorta::Pan::Create(2, outputs, Vorta::Pan::Type::Knn, Vorta::Pan::SubType::Direct));
        auto const* knn = dynamic_cast<KnnPanning*>(made.get());
        ASSERT_NE(knn, nullptr) << outputs;
        EXPECT_EQ(made->GetTypeAsString(), "knn");
        EXPECT_NEAR(energy(row(*knn, 1)), 1.0, 1e-12) << outputs;
    }
}

} // namespace
