/*
 * Drives the triplet class through its public interface and compares it with results worked out
 * separately: gains by Cramer's rule, the triangle count of a closed triangulation, a plain loop
 * that restates the search rule, and a complete script text. Small helpers build loudspeaker
 * layouts, which go into a VbapTriplets; its queries then bring the triplets up to date on demand,
 * so a test need not call the update itself. Random directions come from generators with fixed
 * seeds. The export tests share a fixture and look for the written files and the trash under its
 * folders.
 */
#include "geometry/ZspVbapTriplets.h"

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspTextPatternTestSupport.h"
#include "files/ZspFileTestSupport.h"
#include "geometry/ZspEqualAreaPartition.h"
#include "geometry/ZspMatrix3x3.h"
#include "geometry/ZspQHull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

using zsp::Point3;
using zsp::Point3Array;
using zsp::String;
using zsp::VbapTriplets;

namespace fs = std::filesystem;

namespace
{

// The eight corners (±1, ±1, ±1), each at distance √3 ≈ 1.732. Their order is part of the fixture:
// the expected script in CubeScript numbers them from 1 in this order, and the legacy
// triangulation settles equal angles by index.
Point3Array TripletCube()
{
    return Point3Array{Point3(1, 1, 1),  Point3(1, 1, -1),  Point3(1, -1, 1),  Point3(-1, 1, 1),
                       Point3(1, -1, -1), Point3(-1, 1, -1), Point3(-1, -1, 1), Point3(-1, -1, -1)};
}

// A loudspeaker at navigational azimuth and elevation (degrees) and distance.
Point3 Speaker(double azimuth, double elevation, double distance = 1.0)
{
    // Navigational azimuth runs clockwise from +y, the mathematical angle anticlockwise from +x,
    // hence 90 − azimuth. Azimuth 0 gives +y, 90 gives +x and −90 gives −x.
    double const a = (90.0 - azimuth) * M_PI / 180.0;
    double const e = elevation * M_PI / 180.0;
    return {distance * std::cos(e) * std::cos(a), distance * std::cos(e) * std::sin(a), distance * std::sin(e)};
}

Point3Array Ring(int count, double elevation)
{
    Point3Array ring;
    // The ring starts at −180° and stops one step before +180°, which would repeat the first
    // loudspeaker. With count 8 the azimuths are −180, −135, … 135. The factor 360.0 keeps the
    // division in floating point.
    for (int i = 0; i < count; ++i)
        ring.PushBack(Speaker(-180.0 + 360.0 * i / count, elevation));
    return ring;
}

// The gains of u on three directions by Cramer's rule: u = g0 a + g1 b + g2 c.
std::vector<double> Solve(Point3 const& a, Point3 const& b, Point3 const& c, Point3 const& u)
{
    // The triple product is zero for three directions in a plane through the centre, and the gains
    // are then not finite. Swapping two corners changes the sign of det and of the numerators
    // alike, so the winding of a triplet does not matter.
    double const det = a.Dot(b.Cross(c));
    return {u.Dot(b.Cross(c)) / det, a.Dot(u.Cross(c)) / det, a.Dot(b.Cross(u)) / det};
}

Point3 RandomDirection(std::mt19937& random)
{
    // Three independent normal values have no preferred direction, so the normalised vector is
    // spread evenly over the sphere; uniform coordinates in a cube would crowd towards its
    // corners.
    std::normal_distribution<double> normal;
    Point3 const p(normal(random), normal(random), normal(random));
    return p / p.Length();
}

TEST(ZspVbapTriplets, TriangulationModeKeywords)
{
    EXPECT_EQ(VbapTriplets::GetTriangulationModeName(VbapTriplets::TriangulationMode::Delaunay), "delaunay");
    EXPECT_EQ(VbapTriplets::GetTriangulationModeName(VbapTriplets::TriangulationMode::Legacy), "legacy");
    // The enumeration has a fixed underlying type, so 7 is a valid value to cast although no
    // enumerator has it.
    EXPECT_EQ(VbapTriplets::GetTriangulationModeName(static_cast<VbapTriplets::TriangulationMode>(7)), "");
    // The alias "spherical delaunay" has the same value as "delaunay" and is absent here: the list
    // holds one key per mode.
    EXPECT_EQ(VbapTriplets::getTriangulationModeMap().GetUniqueListOfKeys(" ", true), "delaunay legacy");

    VbapTriplets triplets(8);
    EXPECT_EQ(triplets.GetTriangulationMode(), VbapTriplets::DefaultTriangulationMode);
    EXPECT_EQ(triplets.GetTriangulationModeName(), "delaunay");
    triplets.SetLoudspeakerPositions(TripletCube());
    // New triplets start dirty, so they must be brought up to date first; otherwise the check that
    // setting the same mode leaves them clean could not hold.
    triplets.UpdateSpeakersTriplets();
    triplets.SetTriangulationMode("SPHERICAL DELAUNAY"); // the same mode: still up to date
    EXPECT_FALSE(triplets.IsDirty());
    triplets.SetTriangulationMode("\"Legacy\"");
    EXPECT_EQ(triplets.GetTriangulationMode(), VbapTriplets::TriangulationMode::Legacy);
    EXPECT_TRUE(triplets.IsDirty());

    zsp::testing::ConsoleLogCapture log;
    try
    {
        triplets.SetTriangulationMode("triangle");
        ADD_FAILURE() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "invalid triangulation mode : \"triangle\"");
        EXPECT_EQ(e.GetLocation().GetFile(), "ZspVbapTriplets");
        // The reported line is part of the check: when the throwing statement moves within its
        // file, this number has to move with it.
        EXPECT_EQ(e.GetLocation().GetLine(), 74u);
    }
    EXPECT_EQ(triplets.GetTriangulationMode(), VbapTriplets::TriangulationMode::Legacy);
}

// Three properties together show a proper triangulation: the right number of triangles, no
// loudspeaker inside a foreign triangle, and sample directions that fall neither into a gap nor
// into two triangles at once. Both modes have to meet them, although they may split a flat face
// such as the cube's along different diagonals.
TEST(ZspVbapTriplets, CubeHasTwelveTripletsThatCoverTheSphereOnce)
{
    std::mt19937 random(4);
    Point3Array const layouts[] = {TripletCube(), zsp::EqualAreaPartition::GetEqualAreaPartition(22)};
    for (char const* mode : {"delaunay", "legacy"})
        for (Point3Array const& layout : layouts)
        {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(layout.Size()));
            VbapTriplets triplets(static_cast<unsigned int>(layout.Size()));
            triplets.SetTriangulationMode(mode);
            triplets.SetLoudspeakerPositions(layout);
            // Asking for the count is what triggers the triangulation here, so the triplets are
            // clean on the next line. The cube gives 2·8 − 4 = 12 triplets, the 22 directions give
            // 40.
            unsigned int const count = triplets.GetNumTriplets();
            EXPECT_FALSE(triplets.IsDirty());
            // A closed triangulation of n vertices on the sphere has 2n − 4 triangles.
            EXPECT_EQ(count, 2 * layout.Size() - 4);
            std::vector<std::vector<Point3>> corners;
            for (unsigned int t = 0; t < count; ++t)
            {
                unsigned int s[3];
                triplets.GetTriplet(t, s);
                EXPECT_TRUE(triplets.IsTripletUsable(t));
                // The triplets are formed from unit directions, so the corners are normalised too;
                // the cube's own have length √3.
                corners.push_back({layout[s[0]] / layout[s[0]].Length(), layout[s[1]] / layout[s[1]].Length(),
                                   layout[s[2]] / layout[s[2]].Length()});
                // No other loudspeaker inside a triplet.
                for (unsigned int m = 0; m < layout.Size(); ++m)
                {
                    if (m == s[0] || m == s[1] || m == s[2])
                        continue;
                    std::vector<double> const g = Solve(corners.back()[0], corners.back()[1], corners.back()[2],
                                                        layout[m] / layout[m].Length());
                    // The slightly negative bound also counts a loudspeaker on an edge as inside.
                    // On the cube's face x = 1, the triangle (1,1,1), (1,1,−1), (1,−1,1) leaves
                    // out (1,−1,−1), which equals the second plus the third minus the first: gains
                    // −1, 1, 1, so it lies outside.
                    EXPECT_FALSE(g[0] > -1e-9 && g[1] > -1e-9 && g[2] > -1e-9) << t << " holds " << m;
                }
            }
            EXPECT_EQ(triplets.GetTriplets().GetNumRows(), count);
            // Every direction lies in one triplet (on the boundary of two or more).
            for (int trial = 0; trial < 300; ++trial)
            {
                Point3 const u = RandomDirection(random);
                int inside = 0;
                int touching = 0;
                for (auto const& c : corners)
                {
                    std::vector<double> const g = Solve(c[0], c[1], c[2], u);
                    // The two counters differ in how they treat edges. A direction on a shared
                    // edge has one gain near 0: it touches both neighbours but is inside neither.
                    // So more than one "inside" means overlapping triplets, and no "touching"
                    // means a hole.
                    inside += g[0] > 1e-9 && g[1] > 1e-9 && g[2] > 1e-9;
                    touching += g[0] > -1e-9 && g[1] > -1e-9 && g[2] > -1e-9;
                }
                EXPECT_LE(inside, 1);
                EXPECT_GE(touching, 1);
            }
        }
}

TEST(ZspVbapTriplets, GainsRebuildTheDirection)
{
    std::mt19937 random(8);
    Point3Array layout = zsp::EqualAreaPartition::GetEqualAreaPartition(16);
    // The factors run from 1.0 for index 0 to 2.5 for index 15, so gains computed from raw
    // positions in place of unit directions would fail the sum below.
    for (unsigned long i = 0; i < layout.Size(); ++i)
        layout[i] *= 1.0 + 0.1 * static_cast<double>(i); // distances do not matter
    VbapTriplets triplets(16);
    triplets.SetLoudspeakerPositions(layout);
    double gains[3];
    unsigned int speakers[3];
    for (int trial = 0; trial < 200; ++trial)
    {
        Point3 const u = RandomDirection(random);
        // The direction is passed with length 3, yet the sum is compared with the unit vector u:
        // the gains must not grow with the length of the input.
        triplets.FindTriplet(u * 3.0, gains, speakers);
        Point3 sum;
        for (int s = 0; s < 3; ++s)
        {
            EXPECT_GE(gains[s], 0.0);
            sum += layout[speakers[s]] / layout[speakers[s]].Length() * gains[s];
        }
        EXPECT_NEAR((sum - u).Length(), 0.0, 1e-12);
    }

    // On a loudspeaker: gain 1 for it, 0 for the two others.
    triplets.FindTriplet(layout[5], gains, speakers);
    // Loudspeaker 5 is a corner of several triplets, and the check leaves open which of them is
    // chosen and in which slot it stands. A triplet without it would fail, because three zero
    // gains would then be expected.
    for (int s = 0; s < 3; ++s)
        EXPECT_NEAR(gains[s], speakers[s] == 5 ? 1.0 : 0.0, 1e-12) << speakers[s];

    // A direction of length 0 is used as it is: all gains 0, the first triplet.
    triplets.FindTriplet(Point3(0, 0, 0), gains, speakers);
    // The zero vector gives zero gains in every triplet, so their smallest gains are all equal. A
    // later triplet needs a strictly greater one to replace the one taken, which leaves the first.
    unsigned int first[3];
    triplets.GetTriplet(0, first);
    for (int s = 0; s < 3; ++s)
    {
        EXPECT_EQ(gains[s], 0.0);
        EXPECT_EQ(speakers[s], first[s]);
    }
}

TEST(ZspVbapTriplets, PhantomNadirLendsItsSlotToARealLoudspeaker)
{
    // Indices 0 to 7 are the ring, 8 is a real loudspeaker at the zenith, and the phantom nadir
    // follows as 9. Any index below 9 in a result is therefore a real loudspeaker.
    Point3Array layout = Ring(8, 0.0);
    layout.PushBack(Speaker(0.0, 90.0));
    VbapTriplets triplets(9);
    triplets.InsertPhantomNadir(true);
    EXPECT_TRUE(triplets.HasPhantomNadir());
    EXPECT_FALSE(triplets.HasPhantomZenith());
    triplets.SetLoudspeakerPositions(layout);
    ASSERT_EQ(triplets.GetLoudspeakers().Size(), 10u);
    VbapTriplets::LoudSpeaker const& nadir = triplets.GetLoudspeakers()[9];
    EXPECT_TRUE(nadir.phantom);
    EXPECT_EQ(nadir.z, -1.0);
    // The cosine of the rounded π/2 is about 6.1e-17 and not 0, so this product is a tiny non-zero
    // number, about 3.7e-33.
    EXPECT_NE(nadir.x, 0.0); // cos(π/2)·cos(−π/2), as the spherical formula gives it
    EXPECT_EQ(nadir.distance, 1.0);
    // Ten vertices give 2·10 − 4 = 16 triplets: eight from the ring up to the zenith and eight
    // down to the phantom.
    EXPECT_EQ(triplets.GetNumTriplets(), 16u); // a bipyramid over the ring

    // Straight down: a triplet with the phantom, whose gain is dropped.
    double gains[3];
    unsigned int speakers[3];
    // The direction leans off the axis on purpose. Its azimuth is about 63°, between the ring
    // loudspeakers at 45° and 90°, so both of them get a positive gain and the phantom's is the
    // single zero. Exactly downwards, the ring gains would vanish as well.
    triplets.FindTriplet(Point3(0.1, 0.05, -1), gains, speakers);
    int dropped = 0;
    for (int s = 0; s < 3; ++s)
    {
        EXPECT_LT(speakers[s], 9u);
        EXPECT_GE(gains[s], 0.0);
        dropped += gains[s] == 0.0;
    }
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(std::set<unsigned int>(speakers, speakers + 3).size(), 2u); // the slot took a real one

    // Off again: the real loudspeakers stay as they were.
    triplets.InsertPhantomNadir(false);
    EXPECT_EQ(triplets.GetLoudspeakers().Size(), 9u);
    EXPECT_TRUE(triplets.IsDirty());
}

TEST(ZspVbapTriplets, PhantomZenithOnlyWithoutALoudspeakerNearThePole)
{
    struct Case
    {
        double elevation;
        bool phantom;
    };
    // The limit is 0.5° from the pole: 89.6° is 0.4° away and suppresses the phantom, 89.4° is
    // 0.6° away and does not. The case at −90° shows that the sign counts, since a loudspeaker at
    // the nadir must not stand in for the zenith.
    for (Case const c : {Case{89.6, false}, Case{89.4, true}, Case{90.0, false}, Case{-90.0, true}})
    {
        SCOPED_TRACE(c.elevation);
        Point3Array layout = Ring(6, 10.0);
        layout.PushBack(Speaker(30.0, c.elevation, 2.0));
        VbapTriplets triplets(7);
        triplets.SetLoudspeakerPositions(layout);
        // The option is switched on after the positions were set, so the list has to be rebuilt
        // from the stored directions and distances. The loop at the end checks that nothing is
        // lost on that way.
        triplets.InsertPhantomZenith(true);
        EXPECT_EQ(triplets.GetLoudspeakers().Size(), c.phantom ? 8u : 7u);
        Point3Array const complete = triplets.WithPhantomSpeakers(layout);
        EXPECT_EQ(complete.Size(), c.phantom ? 8u : 7u);
        if (c.phantom)
        {
            EXPECT_EQ(complete.Last().z, 1.0);
            EXPECT_NEAR(complete.Last().Length(), 1.0, 1e-15);
        }
        // The rebuilt real loudspeakers keep their directions and distances.
        for (unsigned long i = 0; i < 7; ++i)
        {
            VbapTriplets::LoudSpeaker const& s = triplets.GetLoudspeakers()[i];
            // Direction times distance must give back the input position, including the
            // loudspeaker at distance 2.
            EXPECT_NEAR((s.Direction() * s.distance - layout[i]).Length(), 0.0, 1e-12) << i;
            EXPECT_FALSE(s.phantom);
        }
    }
}

TEST(ZspVbapTriplets, SingularTripletsAreNeverChosen)
{
    // Four loudspeakers on the horizon and one above: the hull's base lies in a plane through the
    // centre, so its two triangles have no inverse. A direction below is panned on a side
    // triplet (the only usable ones), never with gains of the flat ones.
    Point3Array const layout{Speaker(0, 0), Speaker(90, 0), Speaker(180, 0), Speaker(-90, 0), Speaker(0, 90)};
    VbapTriplets triplets(5);
    triplets.SetLoudspeakerPositions(layout);
    // Five vertices give 2·5 − 4 = 6 triangles: four sides that meet at loudspeaker 4 and the
    // square base cut in two.
    ASSERT_EQ(triplets.GetNumTriplets(), 6u);
    int unusable = 0;
    for (unsigned int t = 0; t < 6; ++t)
    {
        unsigned int s[3];
        triplets.GetTriplet(t, s);
        // The four horizontal loudspeakers have z = 0, so a triplet without the apex, index 4,
        // lies in the horizontal plane and its matrix is singular.
        bool const flat = s[0] != 4 && s[1] != 4 && s[2] != 4;
        EXPECT_EQ(triplets.IsTripletUsable(t), !flat) << t;
        unusable += flat;
    }
    EXPECT_EQ(unusable, 2);
    double gains[3];
    unsigned int speakers[3];
    // At elevation −60° the apex gain is sin(−60°) ≈ −0.866 in all four side triplets, so none of
    // them holds the direction. One is still chosen, and its negative gains become 0.
    triplets.FindTriplet(Speaker(20, -60), gains, speakers);
    EXPECT_TRUE(speakers[0] == 4 || speakers[1] == 4 || speakers[2] == 4);
    for (double g : gains)
        EXPECT_TRUE(std::isfinite(g) && g >= 0.0 && g < 2.0);
}

// The search's rule written out over the triplets in their order: a usable triplet is taken when
// it has no more gains below -0.01 than the one taken and a greater smallest gain; the gains of
// the one taken, negatives as 0, a phantom's slot given to a real loudspeaker of the triplet.
void ReferenceSearch(VbapTriplets& triplets, Point3 const& direction, double* gains, unsigned int* speakers)
{
    double const length = direction.Length();
    // A length of 0 or NaN fails the comparison, so such a direction goes on unchanged and nothing
    // is divided by zero.
    Point3 const u = length > 1e-6 ? direction / length : direction;
    double best = -100000.0;
    // Three is the greatest possible count, so the first usable triplet with a numeric smallest
    // gain is accepted.
    int bestNegatives = 3;
    long chosen = -1;
    Point3 chosenGains;
    for (unsigned int t = 0; t < triplets.GetNumTriplets(); ++t)
    {
        if (!triplets.IsTripletUsable(t))
            continue;
        unsigned int s[3];
        triplets.GetTriplet(t, s);
        zsp::Matrix3x3 m;
        for (unsigned int c = 0; c < 3; ++c)
            m.SetCol(c, triplets.GetLoudspeakers()[s[c]].Direction());
        // The caller compares gains to the bit, so the inverse comes from Matrix3x3 and not from
        // Solve, whose rounding may differ. A fatal assertion leaves just this helper, which is
        // possible because it returns void.
        ASSERT_TRUE(m.Inverse(1e-6));
        Point3 const g = m * u;
        // A gain of −0.005 is not counted as negative but still lowers the minimum. Comparisons
        // with NaN are false, so NaN gains are not counted.
        int const negatives = (g.x < -0.01) + (g.y < -0.01) + (g.z < -0.01);
        double const minimum = std::fmin(g.x, std::fmin(g.y, g.z));
        // Both conditions must hold, so the order of the triplets matters. With one negative gain
        // and a minimum of −0.5 taken, a triplet with one negative and −0.3 replaces it, while one
        // with two negatives and −0.3 does not. Equal minima keep the earlier triplet, and a NaN
        // minimum is refused.
        if (negatives <= bestNegatives && minimum > best)
        {
            chosen = t;
            chosenGains = g;
            best = minimum;
            bestNegatives = negatives;
        }
    }
    // Reached without any usable triplet, and also for a NaN direction, whose gains are NaN in
    // each triplet and beat nothing.
    if (chosen < 0)
    {
        for (int s = 0; s < 3; ++s)
            gains[s] = 0.0, speakers[s] = 0;
        return;
    }
    triplets.GetTriplet(static_cast<unsigned int>(chosen), speakers);
    double const g[3] = {chosenGains.x, chosenGains.y, chosenGains.z};
    for (int s = 0; s < 3; ++s)
        gains[s] = g[s] < 0.0 ? 0.0 : g[s];
    for (int s = 0; s < 3; ++s)
    {
        // Real loudspeakers come first in the list, so an index from GetNumLoudspeakers() upwards
        // is a phantom.
        if (speakers[s] < triplets.GetNumLoudspeakers())
            continue;
        gains[s] = 0.0;
        // The slots after s are tried in cyclic order. With nine real loudspeakers, {9, 2, 3}
        // becomes {2, 2, 3}; with two phantoms, {9, 10, 4} becomes {4, 10, 4} and then {4, 4, 4}.
        // At most two phantoms exist, so a triplet has a real loudspeaker to offer.
        for (int step = 1; step <= 3; ++step)
            if (speakers[(s + step) % 3] < triplets.GetNumLoudspeakers())
            {
                speakers[s] = speakers[(s + step) % 3];
                break;
            }
    }
}

TEST(ZspVbapTriplets, SearchTakesTheFirstBestTripletInOrder)
{
    // Gains to the bit and loudspeakers as the rule gives them, for directions inside, on
    // loudspeakers, on edges, below a dome that does not enclose the listener (no triplet holds
    // them: the order decides), of length 0 and not a number.
    Point3Array zigzag;
    // Neighbours alternate between +20° and −20°, which gives a long band of narrow triangles. The
    // two phantoms close it above and below, so phantom slots occur in the results too.
    for (int i = 0; i < 64; ++i)
        zigzag.PushBack(Speaker(-180.0 + 360.0 * i / 64, i % 2 == 0 ? 20.0 : -20.0, 2.0));
    Point3Array dome = Ring(8, 0.0);
    for (Point3 const& p : Ring(5, 45.0))
        dome.PushBack(p);
    struct Case
    {
        char const* name;
        Point3Array layout;
        bool phantoms;
        char const* mode;
    };
    Case const cases[] = {{"zigzag ring with phantoms", zigzag, true, "delaunay"},
                          {"dome", dome, false, "delaunay"},
                          {"dome, legacy", dome, false, "legacy"},
                          {"cube", TripletCube(), false, "delaunay"}};
    std::mt19937 random(55);
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        unsigned int const n = static_cast<unsigned int>(c.layout.Size());
        VbapTriplets triplets(n);
        triplets.InsertPhantomZenith(c.phantoms);
        triplets.InsertPhantomNadir(c.phantoms);
        triplets.SetTriangulationMode(c.mode);
        triplets.SetLoudspeakerPositions(c.layout);
        std::vector<Point3> directions{Point3(0, 0, 0), Point3(std::nan(""), 0, 1), Point3(0, 0, -1), Point3(0, 0, 1)};
        for (unsigned int i = 0; i < n; ++i)
        {
            directions.push_back(c.layout[i]);
            // The sum of two unit directions points to the middle of the arc between them, often
            // an edge shared by two triplets with equal claims. The remainder pairs the last
            // loudspeaker with the first. Cube corners 3 and 4 are opposite, so their sum is
            // another zero vector.
            directions.push_back(c.layout[i] / c.layout[i].Length() + c.layout[(i + 1) % n] / c.layout[(i + 1) % n].Length());
        }
        for (int trial = 0; trial < 300; ++trial)
            directions.push_back(RandomDirection(random) * 2.5);
        for (Point3 const& d : directions)
        {
            double gains[3], expectedGains[3];
            unsigned int speakers[3], expectedSpeakers[3];
            triplets.FindTriplet(d, gains, speakers);
            ReferenceSearch(triplets, d, expectedGains, expectedSpeakers);
            for (int s = 0; s < 3; ++s)
            {
                EXPECT_EQ(speakers[s], expectedSpeakers[s]) << d.x << " " << d.y << " " << d.z;
                // NaN is unequal to itself, so a pair of NaN gains needs its own test to pass as
                // equal.
                EXPECT_TRUE(gains[s] == expectedGains[s] || (std::isnan(gains[s]) && std::isnan(expectedGains[s])))
                    << d.x << " " << d.y << " " << d.z << ": " << gains[s] << " " << expectedGains[s];
            }
        }
    }
}

TEST(ZspVbapTriplets, FailedTriangulationLeavesNoTriplet)
{
    zsp::testing::ConsoleLogCapture log;
    // Coplanar directions: qhull refuses them; the triplets stay dirty and empty.
    VbapTriplets triplets(6);
    triplets.SetLoudspeakerPositions(Ring(6, 0.0));
    EXPECT_THROW(triplets.UpdateSpeakersTriplets(), zsp::QHull::Error);
    EXPECT_TRUE(triplets.IsDirty());
    // Values other than zero go in, so the checks below show that the failed search really writes
    // zeros and does not leave the arrays as they were.
    double gains[3] = {1, 1, 1};
    unsigned int speakers[3] = {4, 4, 4};
    triplets.FindTriplet(Point3(0, 1, 0), gains, speakers); // never throws
    for (int s = 0; s < 3; ++s)
    {
        EXPECT_EQ(gains[s], 0.0);
        EXPECT_EQ(speakers[s], 0u);
    }
    // The triplets are still dirty, so this query tries the triangulation again, swallows the
    // second failure and reports none.
    EXPECT_EQ(triplets.GetNumTriplets(), 0u);

    // A working layout after a failed one.
    triplets.SetLoudspeakerPositions(Point3Array{Speaker(0, 0), Speaker(120, 0), Speaker(-120, 0), Speaker(0, 90),
                                                 Speaker(0, -90), Speaker(60, 30)});
    // Six directions that enclose the centre give 2·6 − 4 = 8 triplets, so the earlier failure
    // leaves no trace.
    EXPECT_EQ(triplets.GetNumTriplets(), 8u);

    // Too few positions given: the missing loudspeakers stay at the origin, nothing is read
    // beyond the array.
    triplets.SetLoudspeakerPositions(Point3Array{Speaker(0, 0)});
    EXPECT_EQ(triplets.GetLoudspeakers()[5].distance, 0.0);
    // No loudspeaker at all.
    VbapTriplets none(0);
    none.SetLoudspeakerPositions(Point3Array());
    none.FindTriplet(Point3(1, 0, 0), gains, speakers);
    EXPECT_EQ(gains[0] + gains[1] + gains[2], 0.0);
}

class VbapExportTest : public zsp::testing::TemporaryHomeTest
{
protected:
    zsp::testing::ConsoleLogCapture m_log;
};

// The script with its date line («% on Wed - 16/12/2026 - 23h01m41s») replaced by DATE.
std::string MaskScriptDate(std::string text)
{
    // The search includes the preceding line break, so the text is found only at the start of a
    // line.
    std::string const start = "% on ";
    std::string const pattern = "Aaa - 99/99/9999 - 99h99m99s";
    std::size_t const at = text.find("\n" + start);
    if (at == std::string::npos)
        return text;
    std::size_t const date = at + 1 + start.size();
    // A date of another form is left in place, so the comparison with the expected script then
    // fails and shows it. The view cuts the piece short at the end of the text instead of reading
    // past it.
    if (!zsp::test::MatchesPattern(std::string_view(text).substr(date, pattern.size()), pattern))
        return text;
    return text.replace(date, pattern.size(), "DATE");
}

TEST_F(VbapExportTest, CubeScript)
{
    VbapTriplets triplets(8);
    // The legacy mode keeps candidates in the order i < j < k, which fixes the row order below. On
    // the face with corners 1, 2, 3, 5 the diagonals 1–5 and 2–3 are equally long; the later pair,
    // 2–3, is kept first and removes 1–5, which leaves the rows 1 2 3 and 2 3 5.
    triplets.SetTriangulationMode("legacy");
    triplets.SetLoudspeakerPositions(TripletCube());
    ASSERT_TRUE(triplets.ExportMatlabScript(zsp::File("cube.m"), zsp::Overwrite::Forbidden));
    // Rows and loudspeakers count from 1 as MATLAB indices do. The corner (1, 1, 1) reads azimuth
    // 45, elevation asin(1/√3) ≈ 35.26 and distance √3 ≈ 1.732. The whole text is compared, blank
    // lines included.
    std::string const expected = R"(%%
% File cube.m automatically generated by vorta5
% on DATE

% clear all;
% close all;
clc;


%% loudspeaker triplets
triplets_m = zeros( 12, 3 );
triplets_m( 1, : ) = [ 1 2 3 ];
triplets_m( 2, : ) = [ 1 2 4 ];
triplets_m( 3, : ) = [ 1 3 4 ];
triplets_m( 4, : ) = [ 2 3 5 ];
triplets_m( 5, : ) = [ 2 4 6 ];
triplets_m( 6, : ) = [ 2 5 6 ];
triplets_m( 7, : ) = [ 3 4 7 ];
triplets_m( 8, : ) = [ 3 5 7 ];
triplets_m( 9, : ) = [ 4 6 7 ];
triplets_m( 10, : ) = [ 5 6 8 ];
triplets_m( 11, : ) = [ 5 7 8 ];
triplets_m( 12, : ) = [ 6 7 8 ];


%% speaker positions (aed -- using navigational coordinates)
aed_m = zeros( 8, 3 );
aed_m( 1, : ) = [ 45.00 35.26 1.732 ];
aed_m( 2, : ) = [ 45.00 -35.26 1.732 ];
aed_m( 3, : ) = [ 135.00 35.26 1.732 ];
aed_m( 4, : ) = [ -45.00 35.26 1.732 ];
aed_m( 5, : ) = [ 135.00 -35.26 1.732 ];
aed_m( 6, : ) = [ -45.00 -35.26 1.732 ];
aed_m( 7, : ) = [ -135.00 35.26 1.732 ];
aed_m( 8, : ) = [ -135.00 -35.26 1.732 ];


%% speaker positions (xyz)
xyz_m = zeros( 8, 3 );
xyz_m( 1, : ) = [ 1.000 1.000 1.000 ];
xyz_m( 2, : ) = [ 1.000 1.000 -1.000 ];
xyz_m( 3, : ) = [ 1.000 -1.000 1.000 ];
xyz_m( 4, : ) = [ -1.000 1.000 1.000 ];
xyz_m( 5, : ) = [ 1.000 -1.000 -1.000 ];
xyz_m( 6, : ) = [ -1.000 1.000 -1.000 ];
xyz_m( 7, : ) = [ -1.000 -1.000 1.000 ];
xyz_m( 8, : ) = [ -1.000 -1.000 -1.000 ];


%%
numSpeakers = size( xyz_m, 1 );

patch('vertices', xyz_m, 'faces', triplets_m, 'FaceColor', 'g', 'FaceAlpha', 0.25 );
axis equal;

for ii = 1 : numSpeakers
    label_s(ii,:) = sprintf( '%2i', ii );
end
text( xyz_m(:,1) * 1.1, xyz_m(:,2) * 1.1, xyz_m(:,3) * 1.1, label_s, 'FontSize', 12, 'FontWeight', 'bold');
hold on;

axislength_f = 2;
quiver3( 0, 0, 0, axislength_f, 0, 0, 'color', 'blue', 'linewidth', 2 );
text( axislength_f, 0, 0, 'X', 'color', 'blue', 'fontsize', 15 );
quiver3( 0, 0, 0, 0, axislength_f, 0, 'color', 'red', 'linewidth', 2 );
text( 0, axislength_f, 0, 'Y', 'color', 'red', 'fontsize', 15 );
quiver3( 0, 0, 0, 0, 0, axislength_f, 'color', 'k', 'linewidth', 2 );
text( 0, 0, axislength_f, 'Z', 'color', 'k', 'fontsize', 15 );

grid on;
set( gca, 'visible', 'off' );
rotate3d on;

)";
    EXPECT_EQ(MaskScriptDate(ReadText(m_work / "cube.m")), expected);

    // The hull's triangulation of the same cube: twelve rows too, with a phantom listed last.
    VbapTriplets hull(8);
    hull.InsertPhantomZenith(true);
    hull.SetLoudspeakerPositions(TripletCube());
    ASSERT_TRUE(hull.ExportMatlabScript(zsp::File("hull"), zsp::Overwrite::Forbidden));
    std::string const text = ReadText(m_work / "hull.txt"); // no extension given: ".txt"
    // The heading inside the script names hull.m, while the file itself is hull.txt.
    EXPECT_NE(text.find("% File hull.m automatically generated by vorta5\n"), std::string::npos);
    // The cube has no loudspeaker near the zenith, so the phantom is added: nine vertices give 2·9
    // − 4 = 14 rows, with four triangles around the phantom in place of the two on the top face.
    EXPECT_NE(text.find("triplets_m = zeros( 14, 3 );\n"), std::string::npos);
    EXPECT_NE(text.find("aed_m( 9, : ) = [ 0.00 90.00 1.000 ];\n"), std::string::npos) << text;
    EXPECT_NE(text.find("xyz_m( 9, : ) = [ 0.000 0.000 1.000 ];\n"), std::string::npos);
}

TEST_F(VbapExportTest, ExistingFileGoesToTheTrashOrStays)
{
    VbapTriplets triplets(8);
    triplets.SetLoudspeakerPositions(TripletCube());
    // The content serves as a marker by which the old file is recognised later, both in place and
    // in the trash.
    WriteText(m_work / "kept.m", "precious");
    try
    {
        triplets.ExportMatlabScript(zsp::File("kept.m"), zsp::Overwrite::Forbidden);
        ADD_FAILURE() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_EQ(std::string(e.what()), "File already exists \"" + W + "/kept.m\"");
    }
    EXPECT_EQ(ReadText(m_work / "kept.m"), "precious");

    EXPECT_TRUE(triplets.ExportMatlabScript(zsp::File("kept.m"), zsp::Overwrite::Allowed));
    // Searching backwards from position 0 can match at the very start alone, so this tests that
    // the file begins with the new heading.
    EXPECT_EQ(ReadText(m_work / "kept.m").rfind("%%\n% File kept.m", 0), 0u);
    bool trashed = false;
    // The old file is looked for by its content and not by its name, so the test does not depend
    // on the name it has in the trash.
    for (auto const& entry : fs::directory_iterator(m_home / ".local/share/Trash/files"))
        trashed = trashed || ReadText(entry.path()) == "precious";
    EXPECT_TRUE(trashed);

    // A folder that does not exist: false (the reason in the system log), no folder made.
    EXPECT_FALSE(triplets.ExportMatlabScript(zsp::File("missing/t.m"), zsp::Overwrite::Allowed));
    EXPECT_FALSE(fs::exists(m_work / "missing"));
}

} // namespace
