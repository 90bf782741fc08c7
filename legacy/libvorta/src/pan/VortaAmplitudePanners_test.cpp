/*
 * Checks the panners by placing a source and comparing the target gains with values worked out by
 * hand. Small helpers build positions and layouts and fetch a row, and a recording panner exposes
 * which directions the shared base class asks for. The tests go from that base behaviour through
 * the simple, recursive, angular and SPC panners to vector-based panning on pairs and triplets.
 * Layout order matters throughout, since a speaker's index in the list is its column in the
 * expected row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "pan/VortaAmplitudePanners.h"
#include "pan/VortaPanningTypes.h"
#include "pan/VortaSimplePanners.h"
#include "pan/VortaVectorBasedPanning.h"

namespace legacy {
namespace Vorta {
namespace {

using zorvodsp::Point3;

// Uses the polar constructor of Point3, in degrees with 0 at the front and positive to the right.
// Point3::Cartesian is the x, y, z counterpart, and mixing the two up would compile without
// complaint.
Point3 AtAzimuth(float degrees, float distance = 1.0f, float elevation = 0.0f) {
    return Point3(degrees, elevation, distance);
}

// Keeps the order given, so tests can pass unsorted azimuths and still name speakers by index.
std::vector<Point3> Ring(const std::vector<float>& azimuths) {
    std::vector<Point3> points;
    for (float a : azimuths) points.push_back(AtAzimuth(a));
    return points;
}

// The target row of source 0 after placing it at p (immediate).
std::vector<float> Row(AmplitudePanning& panner, const Point3& p, int source = 0) {
    // The last argument forces a new conversion even if the position has not changed, so repeated
    // calls with one position still test Convert.
    panner.SetSourcePosition(source, p, true, true);
    const float* g = panner.GetTargetGains(source);
    // Copies the gains, because the pointer leads into the panner's own storage and the next
    // placement may change them.
    return std::vector<float>(g, g + panner.GetNumSpeakers());
}

void ExpectRow(const std::vector<float>& row, const std::vector<float>& expected, float tolerance = 1e-5f) {
    // Guards the indexing below. A failed ASSERT leaves only this helper, and the calling test
    // goes on.
    ASSERT_EQ(row.size(), expected.size());
    for (size_t i = 0; i < row.size(); ++i) EXPECT_NEAR(row[i], expected[i], tolerance) << "speaker " << i;
}

// Records every position Convert is asked for; one speaker whose gain is 1 + x.
class RecordingPanner : public AmplitudePanning {
public:
    // The flag is what Is2DPanner reports, and through it a test picks the flat or the solid set
    // of spread directions.
    explicit RecordingPanner(bool twoD) : AmplitudePanning(1, 1), twoD_(twoD) {}
    void Convert(const Point3& p, float* gains, int) override {
        asked.push_back(p);
        // Makes the gain depend on direction, so a weighted sum over the recorded positions can be
        // compared with the resulting row.
        gains[0] = 1.0f + p.x;
    }
    void UpdateSpeakerPositions(const Point3*) override {}
    bool Is2DPanner() const override { return twoD_; }
    std::vector<Point3> asked;

private:
    bool twoD_;
};

float AzimuthOf(const Point3& p) { return NavigationalAzimuth(p.x, p.y); }

TEST(LegacyAmplitudePanning, SpreadCopiesAndEnergy) {
    RecordingPanner flat(true);
    flat.SetOmniSpreadFactor(0, 50.0f);  // re-pans the stored (origin) position: use a real one
    // Setting the factor already calls Convert, so the record is emptied to leave only the calls
    // of the next placement.
    flat.asked.clear();
    flat.SetSourcePosition(0, Point3::Cartesian(0.0f, 1.0f, 0.0f), true, false);
    ASSERT_EQ(flat.asked.size(), 8u);
    // Rotation of each copy, in the order asked: the source itself, its opposite, then pairs on
    // either side.
    const float expected2D[] = {0.0f, 180.0f, 45.0f, -45.0f, 22.5f, -22.5f, 67.5f, -67.5f};
    for (size_t i = 0; i < 8; ++i) {
        // The remainder folds the sum to within 180 degrees of 0, so azimuths of -180 and 180
        // count as equal.
        const float a = AzimuthOf(flat.asked[i]);
        // Rotations about z are counter-clockwise: navigational azimuth decreases.
        EXPECT_NEAR(std::fabs(std::remainder(a + expected2D[i], 360.0f)), 0.0f, 1e-3f) << i;
    }
    // Energy kept: the row equals the unspread one's magnitude.
    float sum = 0.0f;
    // The opposite copy, index 1, counts by half. The unspread source is at x = 0 with gain 1,
    // hence the 1.0f as the energy to restore, and the expected result is exactly 1.
    for (size_t i = 0; i < 8; ++i) sum += (i == 1 ? 0.5f : 1.0f) * (1.0f + flat.asked[i].x);
    EXPECT_NEAR(flat.GetTargetGains(0)[0], sum / std::sqrt(sum * sum / 1.0f), 1e-5f);

    RecordingPanner solid(false);
    solid.SetOmniSpreadFactor(0, 150.0f);  // used as 99 degrees
    solid.asked.clear();
    solid.SetSourcePosition(0, Point3::Cartesian(0.0f, 1.0f, 0.0f), true, false);
    ASSERT_EQ(solid.asked.size(), 13u);
    // About x by +99 degrees: (0, cos 99, sin 99).
    EXPECT_NEAR(solid.asked[5].y, std::cos(99.0 * M_PI / 180.0), 1e-5);
    EXPECT_NEAR(solid.asked[5].z, std::sin(99.0 * M_PI / 180.0), 1e-5);
    // The getter still returns the 150 that was set; the limit applies only where the angle is
    // used.
    EXPECT_FLOAT_EQ(solid.GetOmniSpreadFactor(0), 150.0f);
}

// An unchanged position is skipped unless the last argument forces it, and ramp times are limited
// at both ends: 500 ms becomes 0.2 * 44100 = 8820 samples and a negative time becomes 1 sample.
TEST(LegacyAmplitudePanning, SamePositionAndRampClamps) {
    RecordingPanner p(true);
    p.SetSourcePosition(0, Point3::Cartesian(0.5f, 1.0f, 0.0f), true, false);
    p.asked.clear();
    p.SetSourcePosition(0, Point3::Cartesian(0.5f, 1.0f, 0.0f), false, false);
    EXPECT_TRUE(p.asked.empty());
    p.SetSourcePosition(0, Point3::Cartesian(0.5f, 1.0f, 0.0f), false, true);
    EXPECT_EQ(p.asked.size(), 1u);
    p.SetRampTime(500.0f);
    EXPECT_EQ(p.GetMatrix().GetSegmentLength(), 8820);  // 200 ms at 44.1 kHz
    p.SetRampTime(-5.0f);
    EXPECT_EQ(p.GetMatrix().GetSegmentLength(), 1);
}

// The origin has no direction, so VBAP yields zeros. Restoring the energy of such a row would
// divide by zero, and a NaN would fail the comparison with 0.
TEST(LegacyAmplitudePanning, SpreadOfASilentRowStaysSilent) {
    std::unique_ptr<Pan> pan(Pan::Create(1, 2, kPanVbap2D, 0));
    auto& vbap = dynamic_cast<AmplitudePanning&>(*pan);
    const std::vector<Point3> pair = Ring({-30.0f, 30.0f});
    vbap.SetSpeakerPositions(pair.data());
    vbap.SetOmniSpreadFactor(0, 10.0f);
    ExpectRow(Row(vbap, Point3()), {0.0f, 0.0f});
}

// Gains are stored source by source, so i * 8 + j is source i into output j. Each output takes
// exactly two sources at 0.7071, which makes its energy 2 * 0.5 = 1. With two sources and two
// outputs the whole matrix is expected to be zero.
TEST(LegacySimplePanners, ReverbMatrix) {
    ReverbPanning eight(8, 8);
    const std::vector<float>& g = eight.GetMatrix().GetGains();
    for (int j = 0; j < 8; ++j) {
        int fed = 0;
        for (int i = 0; i < 8; ++i) {
            const float gain = g[static_cast<size_t>(i * 8 + j)];
            if (gain != 0.0f) {
                ++fed;
                EXPECT_NEAR(gain, 0.70710678f, 1e-6f);
            }
        }
        EXPECT_EQ(fed, 2) << "output " << j;
    }
    ReverbPanning two(2, 2);
    for (float gain : two.GetMatrix().GetGains()) EXPECT_EQ(gain, 0.0f);
}

TEST(LegacySimplePanners, StereoPairs) {
    StereoXYPanning xy(1);
    // The XY values fit 0.41421 * (1 + cos d), with d the angle to an axis at -45 or 45 degrees.
    // For a source at -90, d is 45 and 135, giving 0.70711 and 0.12132; at the origin the cosine
    // term drops out.
    ExpectRow(Row(xy, AtAzimuth(0.0f)), {0.70711f, 0.70711f});
    ExpectRow(Row(xy, AtAzimuth(-90.0f)), {0.70711f, 0.12132f});
    ExpectRow(Row(xy, Point3()), {0.41421f, 0.41421f});
    StereoMSPanning ms(1);
    // The MS values fit mid = (1 + cos a) / 2 and side = -sin(a) / 2, so a source on the left has
    // a positive side gain. The origin leaves mid at 0.5 and side at 0.
    ExpectRow(Row(ms, AtAzimuth(0.0f)), {1.0f, 0.0f});
    ExpectRow(Row(ms, AtAzimuth(90.0f)), {0.5f, -0.5f});
    ExpectRow(Row(ms, AtAzimuth(-90.0f)), {0.5f, 0.5f});
    ExpectRow(Row(ms, AtAzimuth(180.0f)), {0.0f, 0.0f});
    ExpectRow(Row(ms, Point3()), {0.5f, 0.0f});
    EXPECT_EQ(std::string(ms.GetOutputDescription(0).c_str()), "mid");
    EXPECT_EQ(std::string(ms.GetOutputDescription(1).c_str()), "side");
    EXPECT_EQ(std::string(ms.GetOutputDescription(2).c_str()), "dumpout");
    EXPECT_EQ(std::string(ms.GetOutputDescription(-1).c_str()), "dumpout");

    StereoABPanning ab(1);
    ab.SetSourcePosition(0, AtAzimuth(90.0f), true, false);
    const StereoABPanning::Voice& v = ab.GetVoice(0);
    // Delays are in samples, 44.1 to the millisecond. A source on the right reaches the left
    // channel 0.5 ms after the right one (1.25 against 0.75) and is also quieter there.
    EXPECT_NEAR(v.left.GetDelayRamp().GetValue(), 1.25f * 44.1f, 1e-3f);
    EXPECT_NEAR(v.right.GetDelayRamp().GetValue(), 0.75f * 44.1f, 1e-3f);
    EXPECT_NEAR(v.leftGain.GetValue(), 0.44936f * (1.0f - 0.70711f), 1e-5f);
    EXPECT_NEAR(v.rightGain.GetValue(), 0.44936f * 1.70711f, 1e-5f);
}

TEST(LegacySimplePanners, NullAndSubwooferRendering) {
    std::vector<float> a(64, 1.0f), b(64, 1.0f), in(64, 0.5f);
    float* outs[2] = {a.data(), b.data()};
    const float* ins[1] = {in.data()};
    NullPanning null(1, 2);
    // ProcessAdding has to leave the buffer as it was, while Process overwrites it with silence;
    // the ones filled in above tell the two apart.
    null.ProcessAdding(outs, ins, 64);
    EXPECT_EQ(a[10], 1.0f);
    null.Process(outs, ins, 64);
    EXPECT_EQ(a[10], 0.0f);
    EXPECT_EQ(b[63], 0.0f);

    // One speaker: every low-passed source summed; a constant passes the low-pass at unit gain.
    SubwoofersPanning one(2, 1);
    std::vector<float> out(64, 3.0f), in2(64, 0.25f);
    float* o[1] = {out.data()};
    const float* two[2] = {in.data(), in2.data()};
    // Runs 12800 samples so the low-pass settles on its constant input. The sum is then 0.5 + 0.25
    // = 0.75, and the adding call puts that on top of the 1 already in the buffer.
    for (int block = 0; block < 200; ++block) one.Process(o, two, 64);
    EXPECT_NEAR(out[63], 0.75f, 1e-3f);
    std::fill(out.begin(), out.end(), 1.0f);
    one.ProcessAdding(o, two, 64);
    EXPECT_NEAR(out[63], 1.75f, 1e-3f);
}

TEST(LegacyRecursivePanning, SquareLayouts) {
    RecursivePanning four(1, 4);
    ExpectRow(Row(four, AtAzimuth(0.0f)), {0.70711f, 0.70711f, 0.0f, 0.0f});
    // At the origin, and straight overhead below, the folded radius is 0. The point is the centre
    // of the square, each corner has energy 0.25 and so gain 0.5.
    ExpectRow(Row(four, Point3()), {0.5f, 0.5f, 0.5f, 0.5f});
    ExpectRow(Row(four, Point3::Cartesian(0.0f, 0.0f, 2.0f)), {0.5f, 0.5f, 0.5f, 0.5f});
    // On a corner: the others' gains are square roots of rounding residues.
    ExpectRow(Row(four, AtAzimuth(-45.0f)), {1.0f, 0.0f, 0.0f, 0.0f}, 1e-3f);
    RecursivePanning five(1, 5);
    // Equal front shares of 0.5 move entirely to the centre speaker, index 1, with 0.5 + 0.5 = 1.
    ExpectRow(Row(five, AtAzimuth(0.0f)), {0.0f, 1.0f, 0.0f, 0.0f, 0.0f});
    RecursivePanning twelve(1, 12);
    // Twelve speakers go through the most splits, so this checks that none of them gains or loses
    // energy.
    std::vector<float> row = Row(twelve, AtAzimuth(30.0f));
    float energy = 0.0f;
    for (float g : row) energy += g * g;
    EXPECT_NEAR(energy, 1.0f, 1e-5f);
}

TEST(LegacyRecursivePanning, SurroundTripleAndQuad) {
    SurroundPanning three(1, 3);
    // The source sits on the doubled rear corner, so its energy reaches the surround output
    // whichever of the two rear shares receives it.
    ExpectRow(Row(three, AtAzimuth(180.0f)), {0.0f, 0.0f, 1.0f});
    SurroundPanning four(1, 4);
    EXPECT_EQ(std::string(four.GetOutputDescription(1).c_str()), "C");
    EXPECT_EQ(std::string(four.GetOutputDescription(3).c_str()), "S");
    // Index 4 is one past the last of the four outputs, the first that must give the fallback
    // name.
    EXPECT_EQ(std::string(four.GetOutputDescription(4).c_str()), "dumpout");
    EXPECT_EQ(std::string(three.GetOutputDescription(1).c_str()), "R");
    ExpectRow(Row(four, AtAzimuth(0.0f)), {0.0f, 1.0f, 0.0f, 0.0f});
}

TEST(LegacyAngularAndSpc, Values) {
    std::unique_ptr<Pan> pan(Pan::Create(1, 4, kPanAngular, 0));
    auto& angular = dynamic_cast<AmplitudePanning&>(*pan);
    const std::vector<Point3> square = Ring({0.0f, 90.0f, 180.0f, 270.0f});
    angular.SetSpeakerPositions(square.data());
    // Distance 3 and elevation 20 must not change the result, because only the horizontal angle is
    // used.
    ExpectRow(Row(angular, AtAzimuth(45.0f, 3.0f, 20.0f)), {0.70711f, 0.70711f, 0.0f, 0.0f});
    ExpectRow(Row(angular, AtAzimuth(-135.0f)), {0.0f, 0.0f, 0.70711f, 0.70711f});
    AngularPanning single(1, 1);
    ExpectRow(Row(single, AtAzimuth(123.0f)), {1.0f});

    SPCAmplitudePanning spc(1, 4);
    spc.SetSpeakerPositions(square.data());
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(spc.GetNormaliser(j), 2.0f, 1e-6f);
    const float norm = std::sqrt(1.0f + 0.25f + 0.25f);
    // Raised cosines 1, 0.5, 0, 0.5 all have the same normaliser 2, which cancels in the scaling.
    // Dividing by the root of 1.5 leaves 0.816, 0.408, 0 and 0.408.
    ExpectRow(Row(spc, AtAzimuth(0.0f)), {1.0f / norm, 0.5f / norm, 0.0f, 0.5f / norm});
    SPCAmplitudePanning lone(1, 1);
    lone.SetSpeakerPositions(square.data());
    ExpectRow(Row(lone, AtAzimuth(180.0f)), {1.0f});  // undefined row: equal power
}

TEST(LegacyVectorBasePanning, HorizontalPairs) {
    const std::vector<Point3> square = Ring({45.0f, 135.0f, -135.0f, -45.0f});
    Vbap2DPanning vbap(1, 4);
    vbap.SetSpeakerPositions(square.data());
    // The front lies between speakers 3 (-45) and 0 (45), the first and last of the list, so the
    // expected gains are in the outer columns.
    ExpectRow(Row(vbap, AtAzimuth(0.0f)), {0.70711f, 0.0f, 0.0f, 0.70711f});
    ExpectRow(Row(vbap, AtAzimuth(135.0f, 5.0f)), {0.0f, 1.0f, 0.0f, 0.0f});
    Vbip2DPanning vbip(1, 4);
    vbip.SetSpeakerPositions(square.data());
    ExpectRow(Row(vbip, AtAzimuth(0.0f)), {0.70711f, 0.0f, 0.0f, 0.70711f});
    // Intensity: sqrt of the sum-normalised weights.
    const Point3 p = AtAzimuth(20.0f);
    // Cross products of the source with each speaker, proportional to sines: 20 degrees is 25 from
    // speaker 0 and 65 from speaker 3. The expected energy ratio is sin 25 / sin 65 = 0.466, and
    // fabs removes the sign they share.
    const float w1 = (p.x * square[0].y - p.y * square[0].x), w0 = (p.y * square[3].x - p.x * square[3].y);
    std::vector<float> row = Row(vbip, p);
    EXPECT_NEAR(row[3] * row[3] / (row[0] * row[0]), std::fabs(w1 / w0), 1e-4f);

    Vbap2DPanning stereo(1, 2);
    const std::vector<Point3> pair = Ring({-30.0f, 30.0f});
    stereo.SetSpeakerPositions(pair.data());
    ExpectRow(Row(stereo, AtAzimuth(180.0f)), {0.0f, 0.0f});
    // Both ends belong to the only pair. With four speakers, 45 degrees ends pair 1 and starts
    // pair 2, and the lower index is expected.
    EXPECT_EQ(stereo.FindPair(pair[1].x, pair[1].y), 0);
    EXPECT_EQ(stereo.FindPair(pair[0].x, pair[0].y), 0);
    EXPECT_EQ(vbap.FindPair(square[0].x, square[0].y), 1);  // sorted: -135, -45, 45, 135

    // Collinear pair (180 degrees apart): VBAP silent, VBIP equal power.
    const std::vector<Point3> opposite = {Point3::Cartesian(-1, 0, 0), Point3::Cartesian(1, 0, 0)};
    Vbap2DPanning flatPair(1, 2);
    flatPair.SetSpeakerPositions(opposite.data());
    ExpectRow(Row(flatPair, AtAzimuth(10.0f)), {0.0f, 0.0f});
    Vbip2DPanning flatIntensity(1, 2);
    flatIntensity.SetSpeakerPositions(opposite.data());
    ExpectRow(Row(flatIntensity, AtAzimuth(10.0f)), {0.70711f, 0.70711f});
}

TEST(LegacyVectorBasePanning, OctahedronTriplets) {
    const std::vector<Point3> octahedron = {Point3::Cartesian(1, 0, 0),  Point3::Cartesian(-1, 0, 0),
                                            Point3::Cartesian(0, 1, 0),  Point3::Cartesian(0, -1, 0),
                                            Point3::Cartesian(0, 0, 1),  Point3::Cartesian(0, 0, -1)};
    std::unique_ptr<Pan> pan(Pan::Create(1, 6, "vbap", "direct"));
    auto& vbap = dynamic_cast<VbapPanning&>(*pan);
    vbap.SetSpeakerPositions(octahedron.data());
    // Re-panning the stored source triangulated already; without sources nothing asks for gains.
    EXPECT_FALSE(vbap.IsTriangulationPending());
    VbapPanning idle(0, 6);
    idle.SetSpeakerPositions(octahedron.data());
    EXPECT_TRUE(idle.IsTriangulationPending());
    std::vector<std::string> lines;
    vbap.PrintInfos(lines);
    // Eight triplet lines follow two heading lines. The printed speaker numbers start at 1, so "1
    // 3 5" is the triplet 0, 2, 4 in the table below.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "panning type : vbap");
    EXPECT_EQ(lines[2], "Triplet #1 : 1 3 5 ");
    // One speaker from each opposite pair (0/1, 2/3, 4/5) gives 2 * 2 * 2 = 8 faces, listed in
    // rising order.
    const int expected[8][3] = {{0, 2, 4}, {0, 2, 5}, {0, 3, 4}, {0, 3, 5}, {1, 2, 4}, {1, 2, 5}, {1, 3, 4}, {1, 3, 5}};
    for (size_t t = 0; t < 8; ++t) {
        const VectorBasedPanning::Triplet& tr = vbap.GetTriplets()[t];
        EXPECT_EQ(tr.a, expected[t][0]);
        EXPECT_EQ(tr.b, expected[t][1]);
        EXPECT_EQ(tr.c, expected[t][2]);
    }
    ExpectRow(Row(vbap, Point3::Cartesian(0, 0, 3)), {0, 0, 0, 0, 1, 0});
    const float third = 1.0f / std::sqrt(3.0f);
    ExpectRow(Row(vbap, Point3::Cartesian(1, 1, 1)), {third, 0, third, 0, third, 0});
    VbipPanning vbip(1, 6);
    vbip.SetSpeakerPositions(octahedron.data());
    // With equal weights the amplitude and intensity laws agree: 1 / sqrt(3) is also the square
    // root of a one-third share.
    ExpectRow(Row(vbip, Point3::Cartesian(1, 1, 1)), {third, 0, third, 0, third, 0});
}

TEST(LegacyVectorBasePanning, FlatLayoutsAndDome) {
    VbapPanning below(1, 5);
    std::vector<Point3> layout = Ring({0.0f, 72.0f, 144.0f, -144.0f, -72.0f});
    // Lowering one speaker to -40 degrees must still count as a flat layout, and a source raised
    // by 30 degrees then gets silence.
    layout[2] = AtAzimuth(144.0f, 1.0f, -40.0f);
    below.SetSpeakerPositions(layout.data());
    EXPECT_TRUE(below.IsFlatLayout());
    ExpectRow(Row(below, AtAzimuth(10.0f, 1.0f, 30.0f)), {0, 0, 0, 0, 0});

    std::vector<Point3> dome;
    for (int i = 0; i < 8; ++i) dome.push_back(AtAzimuth(45.0f * static_cast<float>(i)));
    for (float a : {45.0f, 135.0f, 225.0f, 315.0f}) dome.push_back(AtAzimuth(a, 1.0f, 45.0f));
    dome.push_back(Point3::Cartesian(0, 0, 1));
    VbapPanning vbap(1, 13);
    vbap.SetSpeakerPositions(dome.data());
    std::vector<std::string> lines;
    vbap.PrintInfos(lines);
    // A ring of 8 closed by 5 upper speakers needs 2 * 13 - 2 - 8 = 16 triangles when nothing
    // spans the open underside.
    EXPECT_EQ(vbap.GetTriplets().size(), 16u);
    for (const auto& t : vbap.GetTriplets()) {
        for (int s : {t.a, t.b, t.c}) EXPECT_GE(dome[static_cast<size_t>(s)].z, -1e-6f);
    }
    // Index 8 is the first speaker of the upper ring, at azimuth 45 and elevation 45; a source in
    // exactly that direction must use it alone, whatever its distance.
    std::vector<float> row = Row(vbap, AtAzimuth(45.0f, 2.0f, 45.0f));
    EXPECT_NEAR(row[8], 1.0f, 1e-4f);
}

}  // namespace
}  // namespace Vorta
}  // namespace legacy
