/*
 * Checks the distance-based, hybrid and nearest-speaker panners on small layouts whose gains can
 * be worked out by hand. DistanceRow moves source 0 and reads back its target gains, so no audio
 * has to be rendered. The DBAP rows are held against InverseDistance, a separate computation of
 * the same law, and the hull factor or the cross-fade weights are applied to that reference in the
 * tests themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>
#include <vector>

#include "pan/VortaDbapPanning.h"
#include "pan/VortaKdTree.h"
#include "pan/VortaKnnPanning.h"
#include "pan/VortaPanningTypes.h"

namespace legacy {
namespace Vorta {
namespace {

using zorvodsp::Point3;

// Returns a copy with one gain per speaker, so a row taken earlier is not changed when the panner
// is moved again.
std::vector<float> DistanceRow(AmplitudePanning& panner, const Point3& p) {
    panner.SetSourcePosition(0, p, true, true);
    const float* g = panner.GetTargetGains(0);
    return std::vector<float>(g, g + panner.GetNumSpeakers());
}

// Unnormalised 1 / distance gains scaled to unit power: the reference for DBAP.
std::vector<float> InverseDistance(const std::vector<Point3>& speakers, const Point3& p, bool threeD) {
    // Adds the same 1e-10 as the panner, so that a source placed exactly on a speaker gives
    // comparable finite values. The sum is kept in double to hold rounding well below the
    // tolerances of the tests.
    std::vector<float> g;
    double sum = 0.0;
    for (const Point3& l : speakers) {
        double d2 = (p.x - l.x) * (p.x - l.x) + (p.y - l.y) * (p.y - l.y);
        if (threeD) d2 += (p.z - l.z) * (p.z - l.z);
        g.push_back(static_cast<float>(1.0 / std::sqrt(d2 + 1e-10)));
        sum += 1.0 / (d2 + 1e-10);
    }
    for (float& x : g) x = static_cast<float>(x / std::sqrt(sum));
    return g;
}

// The corners lie sqrt(2) from the centre. Their order matters to the spread test: 0 and 1 differ
// only in x, as do 2 and 3.
const std::vector<Point3> kSquare = {Point3::Cartesian(1, 1, 0), Point3::Cartesian(-1, 1, 0),
                                     Point3::Cartesian(-1, -1, 0), Point3::Cartesian(1, -1, 0)};

TEST(LegacyDbapPanning, InverseDistanceAndHull) {
    DbapPanning2D dbap(1, 4);
    dbap.SetSpeakerPositions(kSquare.data());
    // Four equal distances share the power, so each gain is 1 / sqrt(4) = 0.5.
    for (float g : DistanceRow(dbap, Point3())) EXPECT_NEAR(g, 0.5f, 1e-6f);
    // The height of 0.7 must have no effect, hence the reference without z.
    const Point3 inside = Point3::Cartesian(0.3f, -0.2f, 0.7f);
    const std::vector<float> expectedInside = InverseDistance(kSquare, inside, false);
    std::vector<float> row = DistanceRow(dbap, inside);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(row[i], expectedInside[i], 1e-5f);
    struct Case {
        Point3 p;
        float factor;
    };
    // Sources beyond the upper edge: the nearest hull vertex is a corner at 1.414 from the centre.
    // At y = 3 the factor is 2.414 / 4 = 0.604; at y = 1.01 it is 2.414 / 2.01 = 1.2, above 1
    // because the corner is farther from the centre than the source.
    for (const Case& c : {Case{Point3::Cartesian(0, 3, 0), (std::sqrt(2.0f) + 1) / 4},
                          Case{Point3::Cartesian(0, 1.01f, 0), (std::sqrt(2.0f) + 1) / 2.01f}}) {
        const std::vector<float> base = InverseDistance(kSquare, c.p, false);
        row = DistanceRow(dbap, c.p);
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(row[i], base[i] * c.factor, 1e-5f) << c.p.y;
    }
    // Two speakers span only a segment. Its barycentre is (0, 1), the vertex is 1 away and the
    // source 4, so the factor is (1 + 1) / (4 + 1) = 0.4 on top of two equal gains of sqrt(0.5).
    const std::vector<Point3> pair = {Point3::Cartesian(-1, 1, 0), Point3::Cartesian(1, 1, 0)};
    DbapPanning2D segment(1, 2);
    segment.SetSpeakerPositions(pair.data());
    row = DistanceRow(segment, Point3::Cartesian(0, 5, 0));
    for (float g : row) EXPECT_NEAR(g, std::sqrt(0.5f) * 0.4f, 1e-5f);
    // A lone speaker takes the whole power, and no attenuation applies even away from it.
    DbapPanning2D single(1, 1);
    for (const Point3& p : {Point3::Cartesian(4, -3, 0), Point3()}) EXPECT_NEAR(DistanceRow(single, p)[0], 1.0f, 1e-5f);
}

TEST(LegacyDbapPanning, SpreadModesAndFactors) {
    DbapPanning3D dbap(1, 4);
    dbap.SetSpeakerPositions(kSquare.data());
    dbap.SetOmniSpreadFactor(150.0f);
    EXPECT_FLOAT_EQ(dbap.GetDbapOmniFactor(0), 1.0f);
    // The source is almost on speaker 0, yet at full omni spread each speaker is weighed by the
    // barycentre's distance.
    for (float g : DistanceRow(dbap, Point3::Cartesian(0.9f, 0.9f, 0))) EXPECT_NEAR(g, 0.5f, 1e-6f);
    dbap.SetOmniSpreadFactor(0, -3.0f);
    EXPECT_FLOAT_EQ(dbap.GetDbapOmniFactor(0), 0.0f);
    dbap.SetSpreadMode(std::string("xyz"));
    EXPECT_EQ(dbap.GetSpreadMode(), 1);
    // The mode was 1 before this call, so the check shows that an unknown name really switches
    // back to 0.
    dbap.SetSpreadMode(std::string("diffuse"));
    EXPECT_EQ(dbap.GetSpreadMode(), 0);
    dbap.SetSpreadMode(std::string("directional"));
    dbap.SetDirectionalSpreadFactor(Point3::Cartesian(100, 0, 0));
    // x removed from the distance: speakers that differ only in x weigh the same.
    std::vector<float> row = DistanceRow(dbap, Point3::Cartesian(0.8f, 0.5f, 0));
    EXPECT_NEAR(row[0], row[1], 1e-6f);
    EXPECT_NEAR(row[2], row[3], 1e-6f);
    EXPECT_GT(row[0], row[2]);
    // With all axes removed only the 1e-10 is left in each distance: raw gains of 1e5, a sum of
    // 4e10 and a factor of 5e-6 give 0.5 again.
    dbap.SetDirectionalSpreadFactor(0, Point3::Cartesian(100, 100, 100));
    for (float g : DistanceRow(dbap, Point3::Cartesian(0.8f, 0.5f, 0.3f))) EXPECT_NEAR(g, 0.5f, 1e-6f);
}

TEST(LegacyDbapPanning, VdbapCrossFade) {
    // An octahedron around the barycentre: radius 1.
    const std::vector<Point3> octahedron = {Point3::Cartesian(1, 0, 0),  Point3::Cartesian(-1, 0, 0),
                                            Point3::Cartesian(0, 1, 0),  Point3::Cartesian(0, -1, 0),
                                            Point3::Cartesian(0, 0, 1),  Point3::Cartesian(0, 0, -1)};
    // The reference cast below throws std::bad_cast if the factory builds another type, which
    // fails the test at once.
    std::unique_ptr<Pan> pan(Pan::Create(1, 6, kPanVDbap, 0));
    auto& vdbap = dynamic_cast<VDbapPanning&>(*pan);
    vdbap.SetSpeakerPositions(octahedron.data());
    EXPECT_NEAR(vdbap.GetRadius(), 1.0f, 1e-6f);
    const Point3 near = Point3::Cartesian(0.3f, 0.4f, 0.0f);  // 0.5: pure DBAP
    const std::vector<float> dbapRow = InverseDistance(octahedron, near, true);
    std::vector<float> row = DistanceRow(vdbap, near);
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(row[i], dbapRow[i], 1e-5f);
    // Distance 2 is above 1.3 times the radius, and speaker 4 lies exactly in that direction, so
    // it takes everything.
    row = DistanceRow(vdbap, Point3::Cartesian(0, 0, 2));  // pure VBAP
    EXPECT_NEAR(row[4], 1.0f, 1e-5f);
    EXPECT_NEAR(row[0], 0.0f, 1e-6f);
    // Distance 1 gives the weight (1 - 0.7) / 0.6 = 0.5. VBAP puts 1 on speaker 4 and 0 on speaker
    // 0, hence the extra 0.5 in the first check only.
    const Point3 mid = Point3::Cartesian(0, 0, 1);  // an equal mix
    const std::vector<float> dbapMid = InverseDistance(octahedron, mid, true);
    row = DistanceRow(vdbap, mid);
    EXPECT_NEAR(row[4], 0.5f * dbapMid[4] + 0.5f, 1e-4f);
    EXPECT_NEAR(row[0], 0.5f * dbapMid[0], 1e-4f);
    VDbapPanning collapsed(1, 3);  // every speaker at the barycentre: finite, all DBAP
    for (float g : DistanceRow(collapsed, Point3())) EXPECT_TRUE(std::isfinite(g));
}

TEST(LegacyKnnPanning, TreeAndNearestSpeaker) {
    std::vector<Point3> ring;
    for (int i = 0; i < 8; ++i) ring.push_back(Point3(45.0f * static_cast<float>(i), 0.0f, 1.0f));
    zorvodsp::KdTree<3> tree;
    tree.SetPositions(ring.data(), 8);
    EXPECT_EQ(tree.GetNodeCount(), 7);
    zorvodsp::KdTree<3> two;
    two.SetPositions(ring.data(), 2);
    EXPECT_EQ(two.GetNodeCount(), 3);
    for (int i = 0; i < 8; ++i) {
        // Ten degrees off speaker i is less than half the 45-degree spacing, so i stays nearest
        // although the point is raised and lies outside the ring.
        const Point3 q = Point3(45.0f * static_cast<float>(i) + 10.0f, 5.0f, 2.0f);
        EXPECT_EQ(tree.GetNearestPointIndex(q), i);
    }
    std::vector<int> indices;
    std::vector<float> distances;
    tree.GetKNearestNeighbors(ring[0], 0, indices, distances);
    EXPECT_TRUE(indices.empty());
    // Seen from 10 degrees, speakers 0, 1 and 7 are 10, 35 and 55 degrees away. The indices are
    // sorted first, so the comparison does not depend on the order they come in.
    tree.GetKNearestNeighbors(Point3(10.0f, 0.0f, 1.0f), 3, indices, distances);
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 7}));
    tree.GetNeighborsOfPoint(0, 20, indices, distances);  // stops at the 7 other points
    EXPECT_EQ(indices.size(), 7u);

    std::unique_ptr<Pan> pan(Pan::Create(1, 8, "knn", "direct"));
    auto& knn = dynamic_cast<KnnPanning&>(*pan);
    knn.SetSpeakerPositions(ring.data());
    // Azimuth 100 is closest to speaker 2 at 90 degrees; the gain is exactly 1 there and 0
    // elsewhere, and distance 3 does not weaken it.
    std::vector<float> row = DistanceRow(knn, Point3(100.0f, 0.0f, 3.0f));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(row[static_cast<size_t>(i)], i == 2 ? 1.0f : 0.0f);
    EXPECT_TRUE(knn.Is2DPanner());
    // One speaker raised by 0.2 degrees is enough to make the layout three-dimensional; the second
    // round lowers it instead, so both signs are covered.
    ring[3] = Point3(135.0f, 0.2f, 1.0f);
    knn.SetSpeakerPositions(ring.data());
    EXPECT_FALSE(knn.Is2DPanner());
    ring[3] = Point3(135.0f, -0.2f, 1.0f);
    knn.SetSpeakerPositions(ring.data());
    EXPECT_FALSE(knn.Is2DPanner());
}

}  // namespace
}  // namespace Vorta
}  // namespace legacy
