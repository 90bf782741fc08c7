/*
 * Checks the layout catalogue and the default positions against values written out independently
 * of the library's tables. One table of cases drives the name, count and direction tests; column
 * sums then cover the table entries that the sampled directions leave out, and separate tests
 * handle the layouts that are computed or Cartesian. Expected points come from plain trigonometry
 * in a local helper, so an error in the library's own conversion cannot hide on both sides. The
 * default-position tests compare each count with the source it should be drawn from.
 */
#include "utils/VortaSpeakers.h"

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "geometry/ZspEqualAreaPartition.h"
#include "geometry/ZspNearlyUniformSampling.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <numbers>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace
{

using Layout = Vorta::StandardSpeakerLayout;
using LayoutType = Layout::Type;
using Vorta::Speakers;

// Degrees, degrees and metres, with the azimuth clockwise from the front. Single-precision
// literals such as 1.61f widen into the double unchanged, which the exact distance checks depend
// on.
struct Direction
{
    double azimuth, elevation, distance;
};

// The index counts from 0 in loudspeaker order, as in the vectors the catalogue returns.
struct Sample
{
    unsigned long index;
    Direction direction;
};

// The first name is the primary one. lfeDirections needs one entry per LFE channel because it is
// read by index up to lfe, while samples may stay empty for layouts that are tested elsewhere.
struct LayoutCase
{
    int value;
    std::vector<std::string> names;
    unsigned int speakers, lfe;
    bool horizontal;
    std::vector<Direction> lfeDirections;
    std::vector<Sample> samples;
};

Direction const kFrontLfe{0, -30, 1};

// The whole catalogue, names in order; a few directions of each layout.
std::vector<LayoutCase> const& catalogue()
{
    // Azimuths are written in the form the catalogue stores, because the vectors are compared
    // without wrapping: the kubus has both 332 and -27, and 22.0 has -180 where 6.0 has 180.
    // Entries 39 and 46 to 50 carry no samples, as their points are computed or Cartesian and have
    // tests of their own.
    static std::vector<LayoutCase> const cases = {
        {0, {"mono", "1.0", "1."}, 1, 0, true, {}, {{0, {0, 0, 1}}}},
        {1, {"stereo", "2.0", "2.", "L R"}, 2, 0, true, {}, {{0, {-30, 0, 1}}, {1, {30, 0, 1}}}},
        {2, {"2.1"}, 2, 1, true, {kFrontLfe}, {{0, {-30, 0, 1}}, {1, {30, 0, 1}}}},
        {3, {"LRS", "L R S"}, 3, 0, true, {}, {{2, {180, 0, 1}}}},
        {4, {"LCRS", "L C R S"}, 4, 0, true, {}, {{1, {0, 0, 1}}, {3, {180, 0, 1}}}},
        {5, {"4.0", "4.", "quad", "quadri", "L R Ls Rs"}, 4, 0, true, {}, {{0, {-45, 0, 1}}, {3, {135, 0, 1}}}},
        {6, {"4.1", "L R Ls Rs LFE"}, 4, 1, true, {kFrontLfe}, {{2, {-135, 0, 1}}}},
        {7,
         {"5.0", "5.", "5.0 (Music)", "5.0-Music", "5.0 (LCRLsRs)", "5.0-LCRLsRs", "LCRLsRs", "L C R Ls Rs"},
         5, 0, true, {}, {{1, {0, 0, 1}}, {3, {-110, 0, 1}}}},
        {8, {"5.0 (TV)", "5.0-TV", "5.0 (LRCLsRs)", "5.0-LRCLsRs", "LRCLsRs", "L R C Ls Rs"}, 5, 0, true, {},
         {{1, {30, 0, 1}}, {2, {0, 0, 1}}}},
        {9,
         {"5.1", "5.1 (Music)", "5.1-Music", "5.1 (LCRLsRsLFE)", "5.1-LCRLsRsLFE", "LCRLsRsLFE", "L C R Ls Rs LFE"},
         5, 1, true, {kFrontLfe}, {{4, {110, 0, 1}}}},
        {10, {"5.1 (TV)", "5.1-TV", "5.1 (LRCLsRsLFE)", "5.1-LRCLsRsLFE", "LRCLsRsLFE", "L R C Ls Rs LFE"}, 5, 1, true,
         {kFrontLfe}, {{2, {0, 0, 1}}}},
        {11, {"6.0", "6.", "L C R Ls Rs Back"}, 6, 0, true, {}, {{3, {-100, 0, 1}}, {5, {180, 0, 1}}}},
        {12, {"6.1", "L C R Ls Rs Back LFE"}, 6, 1, true, {kFrontLfe}, {{4, {100, 0, 1}}}},
        {13, {"7.0", "7.", "L C R Ls Rs Lb Rb"}, 7, 0, true, {}, {{3, {-90, 0, 1}}, {6, {150, 0, 1}}}},
        {14, {"7.1", "L C R Ls Rs Lb Rb LFE"}, 7, 1, true, {kFrontLfe}, {{5, {-150, 0, 1}}}},
        {15, {"8.0", "8."}, 8, 0, true, {},
         {{3, {-110, 0, 1}}, {4, {-135, 0, 1}}, {5, {180, 0, 1}}, {7, {110, 0, 1}}}},
        {16, {"9.0", "9.", "L C R Ls Rs Lb Rb Lh Rh"}, 9, 0, false, {},
         {{6, {150, 0, 1}}, {7, {-45, 45, 1}}, {8, {45, 45, 1}}}},
        {17, {"9.1", "L C R Ls Rs Lb Rb Lh Rh LFE"}, 9, 1, false, {kFrontLfe}, {{8, {45, 45, 1}}}},
        {18, {"10.0-Auro3D", "10.0 (Auro3D)", "10. (Auro3D)", "10.", "10.0", "L C R Lb Rb TpFL TpFR TpBL TpBR VOG"},
         10, 0, false, {}, {{4, {110, 0, 1}}, {5, {-30, 30, 1}}, {9, {0, 90, 1}}}},
        {19, {"10.1-Auro3D", "10.1 (Auro3D)", "10.1", "L C R Lb Rb TpFL TpFR TpBL TpBR VOG LFE"}, 10, 1, false,
         {kFrontLfe}, {{8, {110, 30, 1}}}},
        {20, {"13.0-Auro3D", "13.0 (Auro3D)", "13.", "L C R Lb Rb TpFL TpFR TpFC TpBL TpBR BC VOG"}, 13, 0, false, {},
         {{7, {0, 30, 1}}, {10, {180, 30, 1}}, {11, {180, 0, 1}}, {12, {0, 90, 1}}}},
        {21, {"13.1-Auro3D", "13.1 (Auro3D)", "13.1"}, 13, 1, false, {kFrontLfe}, {{9, {110, 30, 1}}}},
        {22, {"22.0", "22."}, 22, 0, false, {},
         {{5, {-26.25, 0, 1}}, {7, {-180, 0, 1}}, {13, {0, 90, 1}}, {19, {0, -20, 1}}, {21, {52.5, -20, 1}}}},
        {23, {"22.2"}, 22, 2, false, {{-45, -30, 1}, {45, -30, 1}}, {{18, {-180, 37.5, 1}}}},
        {24, {"zorvo studio 1", "zorvo studio1", "studio1", "studio 1", "studio 1 HOA"}, 24, 0, false, {},
         {{0, {0, -5, 1}}, {9, {20, 26, 1}}, {18, {0, 57, 1}}, {23, {-90, 90, 1}}}},
        {25, {"zorvo studio 1 + LFE", "zorvo studio1 + LFE", "studio1 + LFE", "studio 1 + LFE", "studio 1 HOA + LFE"},
         24, 1, false, {kFrontLfe}, {{13, {180, 26, 1}}}},
        {26,
         {"zorvo studio 1 low ring", "zorvo studio1 low ring", "studio1 low ring", "zorvo studio 1 lower ring",
          "zorvo studio1 lower ring", "studio1 lower ring"},
         9, 0, true, {}, {{4, {160, 0, 1}}, {8, {-40, 0, 1}}}},
        {27, {"zorvo studio 4", "zorvo studio4", "studio4", "studio 4", "studio 4 HOA"}, 24, 0, false, {},
         {{0, {0.5, 0, 1.61f}},
          {3, {117.5, 0, 1.86f}},
          {13, {-180, 31.5, 1.65f}},
          {19, {71, 58, 1.94f}},
          {23, {0, 90, 1.95f}}}},
        {28,
         {"zorvo studio 4 low ring", "zorvo studio4 low ring", "studio4 low ring", "zorvo studio 4 lower ring",
          "zorvo studio4 lower ring", "studio4 lower ring"},
         9, 0, true, {}, {{7, {-84, 0, 1.59f}}, {8, {-45.5, 0, 1.63f}}}},
        {29, {"7.4.0", "7.4.", "bbc studio"}, 11, 0, false, {},
         {{3, {90, 0, 1}}, {7, {-45, 45, 1}}, {10, {-135, 45, 1}}}},
        {30, {"cube", "cuboid"}, 8, 0, false, {}, {{0, {-45, 35, 1}}, {6, {135, -35, 1}}, {7, {-135, -35, 1}}}},
        {31, {"notam studio sirius", "notam sirius", "sirius", "notam"}, 24, 0, false, {},
         {{0, {0, 0, 1.948}},
          {9, {-90, 0, 1.791}},
          {12, {22.5, 34.3, 1.947}},
          {22, {-135, 65.1, 1.655}},
          {23, {-45, 63.7, 1.658}}}},
        {32, {"notam studio sirius + LFE", "notam sirius + LFE", "sirius + LFE", "notam + LFE"}, 24, 1, false,
         {kFrontLfe}, {{20, {45, 62.9, 1.668}}}},
        {33,
         {"radio france lab", "rf lab", "radio france lab - studio 115", "radio france - studio 115",
          "radio france studio 115"},
         29, 0, false, {},
         {{0, {-33, 0, 2.6}},
          {16, {-23, 35, 2.5}},
          {19, {112, 35, 2.4}},
          {24, {-33, 55, 2}},
          {28, {90, 90, 1.6}}}},
        {34, {"radio france lab + LFE", "radio france lab - studio 115 + LFE", "radio france - studio 115 + LFE"}, 29,
         1, false, {{12, -25, 1}}, {{5, {76, 0, 2.1}}}},
        {35, {"france tv lab", "ftv lab"}, 22, 0, false, {},
         {{0, {-28.68, 1.51, 3.02}},
          {7, {-180, -1.9, 1.5}},
          {13, {0, 87.32, 1.07}},
          {20, {-34.21, -18.3, 3.18}},
          {21, {34.21, -18.302691, 3.18}}}},
        {36, {"zkm kubus", "zkm kubus - klangdome", "zkm klangdome", "klangdome", "kubus"}, 43, 0, false, {},
         {{0, {179, 8, 8.89}},
          {6, {332, 5, 10.14}},
          {19, {-27, 19, 8.04}},
          {20, {349, 22, 7.5}},
          {37, {262, 64, 5}},
          {42, {0, 90, 5.15}}}},
        {37, {"satosphere montreal", "satosphere", "montreal satosphere", "sat", "sat montreal"}, 31, 0, false, {},
         {{0, {0, 90, 8.94}},
          {1, {15, 50.62, 8.94}},
          {7, {0, 28.12, 8.94}},
          {19, {0, -5.62, 8.94}},
          {30, {30, -5.62, 8.94}}}},
        {38, {"vilnius lmta", "lmta vilnius", "vilnius lithuanian academy of music and theatre"}, 23, 0, false, {},
         {{0, {-90, 0, 2.93}},
          {3, {18, 0, 4.535}},
          {10, {-68, 30, 3.2667}},
          {21, {-180, 60, 3.2}},
          {22, {-90, 90, 2.85}}}},
        {39, {"equalarea-64", "equalarea64"}, 64, 0, false, {}, {}},
        {40,
         {"geneva cme", "geneva-cme", "cme geneva", "cme-geneva", "geneva Centre de Musique Electroacoustique",
          "geneva Haute Ecole de Musique", "geneve cme", "geneve-cme", "geneve Centre de Musique Electroacoustique",
          "geneve Haute Ecole de Musique"},
         20, 0, false, {},
         {{0, {30, 0, 1}}, {9, {180, 0, 1}}, {10, {60, 35, 1}}, {16, {45, 72, 1}}, {19, {-135, 72, 1}}}},
        {41, {"HfmtHamburg", "Hfmt Hamburg", "Hfmt-Hamburg", "Hamburg WFS"}, 280, 0, true, {},
         {{0, {171.3, 0, 4.66}},
          {1, {172.4, 0, 4.67}},
          {8, {-179.8, 0, 4.78}},
          {278, {167.3, 0, 4.57}},
          {279, {168.5, 0, 4.6}}}},
        {42, {"QMUL Performance Lab", "QMULPerformanceLab", "QMUL 24 speakers"}, 24, 0, false, {},
         {{0, {157.7 + 180, 29.2, 3.72}},
          {8, {178.6 + 180, 0, 3.4}},
          {15, {-131.9 + 180, 0, 3.2}},
          {16, {157.7 + 180, -23.95, 3.6}},
          {23, {-157.5 + 180, -24.72, 3.71}}}},
        {43,
         {"QMUL Performance Lab (ear level)", "QMULPerformanceLab (ear level)", "QMUL 8 speakers (ear level)",
          "QMUL Performance Lab (middle)", "QMULPerformanceLab (middle)", "QMUL 8 speakers (middle)"},
         8, 0, true, {},
         {{0, {178.6 + 180, 0, 3.4}}, {2, {90 + 180, 0, 2.36}}, {7, {-131.9 + 180, 0, 3.2}}}},
        {44, {"music unit 13.0", "MU 13.0"}, 13, 0, false, {},
         {{0, {-24, 0, 2.7}}, {6, {0, 22.5, 2.7}}, {12, {-90, 90, 2.1}}}},
        {45, {"music unit 13.1", "MU 13.1"}, 13, 1, false, {kFrontLfe}, {{12, {-90, 90, 2.1}}}},
        {46, {"virginia tech cube", "virginia tech cube 124.0", "VT Cube"}, 124, 0, false, {}, {}},
        {47, {"virginia tech cube (layer 1)", "virginia tech cube 124.0 (layer 1)", "VT Cube (layer 1)"}, 64, 0, false,
         {}, {}},
        {48, {"virginia tech cube (layer 2)", "VT Cube (layer 2)"}, 20, 0, false, {}, {}},
        {49, {"virginia tech cube (layer 3)", "VT Cube (layer 3)"}, 20, 0, false, {}, {}},
        {50, {"virginia tech cube (layer 4)", "VT Cube (layer 4)"}, 20, 0, false, {}, {}},
        {51, {"none"}, 0, 0, false, {}, {}},
    };
    return cases;
}

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// The azimuth is measured from the y axis, so x takes the sine and y the cosine: azimuth 30 at
// elevation 0 and distance 1 gives (0.5, 0.866, 0).
zsp::Point3 cartesian(Direction const& d)
{
    double const a = radians(d.azimuth), e = radians(d.elevation);
    return {d.distance * std::cos(e) * std::sin(a), d.distance * std::cos(e) * std::cos(a), d.distance * std::sin(e)};
}

// The tolerance applies to each coordinate separately, not to the distance between the points. The
// text names the layout or point, since the same check runs in many loops.
void expectNear(zsp::Point3 const& actual, zsp::Point3 const& expected, double tolerance, std::string const& what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The start value 0.0 makes the accumulation run in double; an integer 0 would truncate after
// every addition. An empty vector gives 0.
double sum(zsp::Vector<double> const& v)
{
    return std::accumulate(v.begin(), v.end(), 0.0);
}

TEST(StandardSpeakerLayout, EveryNameGivesItsType)
{
    // Collects the lower-case forms so that two names differing only in case collapse into one
    // entry and lower the size checked below.
    std::set<std::string> lowerCaseNames;
    unsigned long count = 0;
    for (LayoutCase const& c : catalogue())
        for (std::string const& name : c.names)
        {
            EXPECT_EQ(static_cast<int>(Layout::GetType(name.c_str())), c.value) << name;
            std::string lower = name;
            // The cast to unsigned char is required because tolower is undefined for negative
            // values other than EOF, which a plain char may hold.
            for (char& ch : lower)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            lowerCaseNames.insert(lower);
            ++count;
        }
    // The three sizes work together. The first fixes how many names are listed here, the second
    // shows that no two collide when case is ignored, and the third shows that the map holds no
    // further name that this list lacks.
    EXPECT_EQ(count, 188u);
    EXPECT_EQ(lowerCaseNames.size(), 188u); // distinct ignoring case
    EXPECT_EQ(Layout::getTypeMap().Size(), 188u);
    // Equal addresses show that repeated calls return the same map and do not build a new one.
    EXPECT_EQ(&Layout::getTypeMap(), &Layout::getTypeMap());

    // Primary names, in value order.
    zsp::StringArray const primary = Layout::getTypeMap().GetUniqueListOfKeysAsStringArray(false);
    // Stops the test if the list has another size, because the loop below reads it by type value.
    ASSERT_EQ(primary.Size(), 52u);
    for (LayoutCase const& c : catalogue())
        EXPECT_EQ(primary[static_cast<unsigned long>(c.value)], c.names.front().c_str());
}

TEST(StandardSpeakerLayout, NamesIgnoreCaseAndQuotes)
{
    // Spellings in other cases, a name made of channel labels and quoted names must reach the same
    // types as the plain names.
    EXPECT_EQ(Layout::GetType("quad"), LayoutType::Quad);
    EXPECT_EQ(Layout::GetType("QUADRI"), LayoutType::Quad);
    EXPECT_EQ(Layout::GetType("L R Ls Rs"), LayoutType::Quad);
    // The quotes are part of the argument here, so this passes only if the lookup ignores them.
    EXPECT_EQ(Layout::GetType("\"5.1\""), LayoutType::Surround51);
    EXPECT_EQ(Layout::GetType("vt cube (LAYER 4)"), LayoutType::VirginiaTechCubeLayer4);
    EXPECT_EQ(Layout::GetType("\"QMUL 8 speakers (middle)\""), LayoutType::QmulPerformanceLabEarLevel);
}

TEST(StandardSpeakerLayout, UnknownNameThrows)
{
    // Near misses must fail as well: "5.1 " shows that a trailing space is not trimmed, and
    // "quadriphonic" that beginning with the known name "quadri" is not enough.
    for (char const* name : {"7.1.4", "5.1 ", "quadriphonic", ""})
    {
        // Created anew for every name, so the count of log texts at the end of the pass belongs to
        // one exception only.
        zsp::testing::ConsoleLogCapture log;
        try
        {
            Layout::GetType(name);
            // Reached only if GetType returns; without it a lookup that stopped throwing would be
            // noticed only through the log count.
            ADD_FAILURE() << "no exception for " << name;
        }
        catch (zsp::Exception const& e)
        {
            // The message puts the rejected name in double quotes, so "7.1.4" gives: invalid type
            // : "7.1.4".
            EXPECT_EQ(std::string(e.what()), std::string("invalid type : \"") + name + "\"");
            // The location is the source file that called the lookup, without folder or extension,
            // and not the file of the string map.
            EXPECT_EQ(e.GetLocation().GetFile(), "VortaSpeakers");
        }
        // One failed lookup writes exactly one text to the log.
        EXPECT_EQ(log.GetTexts().size(), 1u);
    }
}

TEST(StandardSpeakerLayout, CountsLfeAndSampledDirections)
{
    for (LayoutCase const& c : catalogue())
    {
        LayoutType const type = static_cast<LayoutType>(c.value);
        std::string const what = c.names.front();
        // The static functions and a constructed layout are checked side by side, because the
        // constructor takes its array sizes from these same counts.
        Layout::Infos const infos = Layout::getInfos(type);
        EXPECT_EQ(infos.numSpeakers, c.speakers) << what;
        EXPECT_EQ(infos.numLfe, c.lfe) << what;
        EXPECT_EQ(infos.horizontal, c.horizontal) << what;

        Layout const layout(type);
        EXPECT_EQ(layout.GetLayoutType(), type);
        // These two stop the test on a mismatch, since the loops below index the arrays up to the
        // expected counts.
        ASSERT_EQ(layout.GetSpeakerPositions().Size(), c.speakers) << what;
        ASSERT_EQ(layout.GetLfePositions().Size(), c.lfe) << what;
        for (unsigned long i = 0; i < c.lfe; ++i)
            expectNear(layout.GetLfePositions()[i], cartesian(c.lfeDirections[i]), 1e-15, what + " LFE");

        zsp::Vector<double> const azimuths = Layout::getSpeakerAzimuths(type);
        zsp::Vector<double> const elevations = Layout::getSpeakerElevations(type);
        zsp::Vector<double> const distances = Layout::getSpeakerDistances(type);
        EXPECT_EQ(distances.Size(), c.speakers) << what;
        // Values 46 to 50 are the cube layouts and 51 is None. They have no angles, yet the
        // distances checked just above still number one per loudspeaker.
        bool const cartesianLayout = c.value >= 46;
        EXPECT_EQ(azimuths.Size(), cartesianLayout ? 0u : c.speakers) << what;
        EXPECT_EQ(elevations.Size(), cartesianLayout ? 0u : c.speakers) << what;
        // Ends the pass for the cube layouts, and also for a layout whose sizes were just reported
        // as wrong, so nothing is read past the end of a vector. None goes on with 0 equal to 0
        // and runs through empty loops.
        if (azimuths.Size() != c.speakers || elevations.Size() != c.speakers)
            continue;

        for (Sample const& s : c.samples)
        {
            std::string const where = what + " loudspeaker " + std::to_string(s.index);
            // Allows a few units in the last place, because some expected azimuths are sums such
            // as 157.7 + 180 whose rounding may differ slightly from the stored result. The
            // distance two lines down has to match exactly.
            EXPECT_DOUBLE_EQ(azimuths[s.index], s.direction.azimuth) << where;
            EXPECT_DOUBLE_EQ(elevations[s.index], s.direction.elevation) << where;
            EXPECT_EQ(distances[s.index], s.direction.distance) << where; // the stored value itself
            // The tolerance grows with the distance because rounding errors do: at 10.14 m it is
            // about 1e-13.
            expectNear(layout.GetSpeakerPositions()[s.index], cartesian(s.direction), 1e-14 * s.direction.distance,
                       where);
        }
        // Every loudspeaker at its direction, and flat layouts flat.
        for (unsigned long i = 0; i < c.speakers; ++i)
        {
            // Compares the constructor with the three vectors and not with the expected table, so
            // it proves that they agree for every loudspeaker. Whether the table values themselves
            // are right is left to the samples and the column sums.
            expectNear(layout.GetSpeakerPositions()[i], cartesian({azimuths[i], elevations[i], distances[i]}),
                       1e-14 * distances[i], what + " loudspeaker " + std::to_string(i));
            // Only one direction is tested here: a layout flagged as horizontal must have zero
            // elevations throughout. The flag itself was compared with the expected one above.
            if (c.horizontal)
            {
                EXPECT_EQ(elevations[i], 0.0) << what;
            }
        }
    }
}

// A sum catches a single wrong, missing or extra value but not two entries that changed places;
// the sampled directions in the test above help with the order.
TEST(StandardSpeakerLayout, ColumnSums)
{
    // Sums of each column of the catalogue's direction tables: a slip anywhere in a table shows.
    struct Sums
    {
        int value;
        double azimuths, elevations, distances;
    };
    // For 5.0, -30 + 0 + 30 - 110 + 110 gives 0, and for 9.0 the two upper loudspeakers at 45 give
    // an elevation sum of 90. Value 39 is absent because its angles are computed, and 46 onwards
    // because those types have no angles.
    std::vector<Sums> const sums = {
        {0, 0, 0, 1},          {1, 0, 0, 2},          {2, 0, 0, 2},           {3, 180, 0, 3},
        {4, 180, 0, 4},        {5, 0, 0, 4},          {6, 0, 0, 4},           {7, 0, 0, 5},
        {8, 0, 0, 5},          {9, 0, 0, 5},          {10, 0, 0, 5},          {11, 180, 0, 6},
        {12, 180, 0, 6},       {13, 0, 0, 7},         {14, 0, 0, 7},          {15, 180, 0, 8},
        {16, 0, 90, 9},        {17, 0, 90, 9},        {18, 0, 210, 10},       {19, 0, 210, 10},
        {20, 360, 270, 13},    {21, 360, 270, 13},    {22, -360, 330, 22},    {23, -360, 330, 22},
        {24, 90, 564, 24},     {25, 90, 564, 24},     {26, 0, 0, 9},          {27, -182, 669, 41.56},
        {28, 0.5, 0, 15.17},   {29, 0, 180, 11},      {30, 0, 0, 8},          {31, -180, 531.3, 45.402},
        {32, -180, 531.3, 45.402}, {33, 92, 590, 66.6}, {34, 92, 590, 66.6},  {35, -360, 192.457309, 53.39},
        {36, 6990, 1175, 310.04}, {37, 270, 663.72, 277.14}, {38, -274, 570, 85.0122}, {40, 360, 498, 20},
        {41, -1474.1, 0, 1108.71}, {42, 4502.4, 12.13, 76.57}, {43, 1622.6, 0, 23.95}, {44, 90, 315, 34.5},
        {45, 90, 315, 34.5}};
    for (Sums const& s : sums)
    {
        LayoutType const type = static_cast<LayoutType>(s.value);
        // The finest digit in the expected sums is 1e-6, so 1e-9 leaves room for rounding over up
        // to 280 terms and still shows a slip in a last digit.
        EXPECT_NEAR(sum(Layout::getSpeakerAzimuths(type)), s.azimuths, 1e-9) << s.value;
        EXPECT_NEAR(sum(Layout::getSpeakerElevations(type)), s.elevations, 1e-9) << s.value;
        // Studio 4 keeps its distances in single precision.
        EXPECT_NEAR(sum(Layout::getSpeakerDistances(type)), s.distances, 1e-6) << s.value;
    }
}

TEST(StandardSpeakerLayout, StudioFourDistancesAreSinglePrecision)
{
    // Guards the storage type of the table: rewriting these distances as doubles would move the
    // positions slightly and fail the checks below.
    zsp::Vector<double> const distances = Layout::getSpeakerDistances(LayoutType::ZorvoStudio4);
    EXPECT_EQ(distances[0], static_cast<double>(1.61f));
    // The single-precision 1.61 lies a little above the double 1.61, so the two must differ once
    // widened.
    EXPECT_NE(distances[0], 1.61);
    EXPECT_EQ(Layout::getSpeakerDistances(LayoutType::ZorvoStudio4LowRing)[4], static_cast<double>(1.7f));
    EXPECT_EQ(Layout::getSpeakerDistances(LayoutType::NotamSirius)[0], 1.948); // double elsewhere
}

TEST(StandardSpeakerLayout, SameDirectionsInTwoOrders)
{
    zsp::Point3Array const music = Layout(LayoutType::Surround50).GetSpeakerPositions();
    zsp::Point3Array const tv = Layout(LayoutType::Surround50TV).GetSpeakerPositions();
    // Maps an index in the music order to the one in the TV order: the centre is 1 in the first
    // and 2 in the second, while left and both surrounds keep their places.
    unsigned long const tvIndexOfMusic[5] = {0, 2, 1, 3, 4}; // L C R versus L R C
    for (unsigned long i = 0; i < 5; ++i)
        EXPECT_EQ(music[i], tv[tvIndexOfMusic[i]]) << i;
    // 2.1 is stereo plus an LFE in front, 30 degrees down.
    Layout const twoOne(LayoutType::Stereo21);
    // Exact equality is expected, since the same directions pass through the same conversion in
    // both layouts.
    EXPECT_EQ(twoOne.GetSpeakerPositions(), Layout(LayoutType::Stereo).GetSpeakerPositions());
    // At 30 degrees down the point has y = cos 30 = 0.866 and z = -sin 30 = -0.5.
    expectNear(twoOne.GetLfePositions()[0], {0, std::sqrt(3.0) / 2, -0.5}, 1e-15, "2.1 LFE");
}

TEST(StandardSpeakerLayout, QmulEarLevelIsTheMiddleRing)
{
    Layout const whole(LayoutType::QmulPerformanceLab);
    Layout const ring(LayoutType::QmulPerformanceLabEarLevel);
    // The ring's vectors are copies of entries 8 to 15 and go through the same conversion, so the
    // points must be equal and not merely close.
    for (unsigned long i = 0; i < 8; ++i)
        EXPECT_EQ(ring.GetSpeakerPositions()[i], whole.GetSpeakerPositions()[8 + i]) << i;
    // Azimuths stored in [0, 360): 358.6 to 48.1.
    zsp::Vector<double> const azimuths = Layout::getSpeakerAzimuths(LayoutType::QmulPerformanceLabEarLevel);
    // These are 178.6 + 180 and -131.9 + 180, the first and last loudspeakers of the middle ring
    // after the half turn.
    EXPECT_NEAR(azimuths.First(), 358.6, 1e-12);
    EXPECT_NEAR(azimuths.Last(), 48.1, 1e-12);
    // Runs over the 24 values of the whole lab, so the upper and lower rings are held to the same
    // range as the middle one.
    for (double a : Layout::getSpeakerAzimuths(LayoutType::QmulPerformanceLab))
    {
        EXPECT_GE(a, 0.0);
        EXPECT_LT(a, 360.0);
    }
    // The azimuths above 180 are wrapped by the construction: 358.6 is 1.4 degrees to the left.
    expectNear(ring.GetSpeakerPositions()[0], cartesian({-1.4, 0, 3.4}), 1e-12, "358.6");
}

TEST(StandardSpeakerLayout, VirginiaTechCube)
{
    constexpr double kInch = 0.0254;
    // The index counts within the layout named by type, so a point of the whole cube and one of a
    // layer can be the same loudspeaker under different indices.
    struct Point
    {
        LayoutType type;
        unsigned long index;
        double x, y, z; // inches
    };
    // The points sit mostly at the ends of the layers, where a wrong start or count shows first.
    // Index 64 of the whole cube and index 0 of layer 2 are both (-241, 250.2, 105), and index 123
    // equals index 19 of layer 4.
    std::vector<Point> const points = {
        {LayoutType::VirginiaTechCube, 0, -247.8, 267.5, 15},      {LayoutType::VirginiaTechCube, 63, -205.7, 296.2, 15},
        {LayoutType::VirginiaTechCube, 64, -241, 250.2, 105},      {LayoutType::VirginiaTechCube, 84, -243.4, 202, 198},
        {LayoutType::VirginiaTechCube, 123, 132, -228.8, 297},     {LayoutType::VirginiaTechCubeLayer1, 0, -247.8, 267.5, 15},
        {LayoutType::VirginiaTechCubeLayer1, 17, -247.8, -270, 15}, {LayoutType::VirginiaTechCubeLayer1, 63, -205.7, 296.2, 15},
        {LayoutType::VirginiaTechCubeLayer2, 0, -241, 250.2, 105}, {LayoutType::VirginiaTechCubeLayer2, 19, -150.4, 291, 105},
        {LayoutType::VirginiaTechCubeLayer3, 0, -243.4, 202, 198}, {LayoutType::VirginiaTechCubeLayer3, 7, -7.6, -291.8, 198},
        {LayoutType::VirginiaTechCubeLayer3, 19, -199.7, 290.4, 198}, {LayoutType::VirginiaTechCubeLayer4, 0, -132, 228.1, 297},
        {LayoutType::VirginiaTechCubeLayer4, 19, 132, -228.8, 297}};
    for (Point const& p : points)
        expectNear(Layout(p.type).GetSpeakerPositions()[p.index], {p.x * kInch, p.y * kInch, p.z * kInch}, 1e-12,
                   "point " + std::to_string(p.index));

    // The layers are consecutive ranges of the whole cube.
    zsp::Point3Array const cube = Layout(LayoutType::VirginiaTechCube).GetSpeakerPositions();
    LayoutType const layers[4] = {LayoutType::VirginiaTechCubeLayer1, LayoutType::VirginiaTechCubeLayer2, LayoutType::VirginiaTechCubeLayer3,
                            LayoutType::VirginiaTechCubeLayer4};
    // One height in inches for each layer, in the same order as the array above; a point assigned
    // to the wrong layer would fail the height check.
    double const heights[4] = {15, 105, 198, 297};
    // Start of the current layer within the whole cube. It takes the values 0, 64, 84 and 104 in
    // the loop and ends at 124.
    unsigned long first = 0;
    for (int l = 0; l < 4; ++l)
    {
        zsp::Point3Array const layer = Layout(layers[l]).GetSpeakerPositions();
        // Compares the layer with the same number of cube points starting at first, so both the
        // range and the order within it must agree.
        EXPECT_EQ(layer, cube.SubSet(first, layer.Size())) << "layer " << l + 1;
        for (zsp::Point3 const& p : layer)
            EXPECT_NEAR(p.z, heights[l] * kInch, 1e-12);
        first += layer.Size();
    }
    // The four layers together use up the whole cube, with no point left over.
    EXPECT_EQ(first, 124u);
    // 297 inches times 0.0254 is 7.5438 m, written out to check the conversion factor without
    // using kInch.
    EXPECT_NEAR(Layout(LayoutType::VirginiaTechCubeLayer4).GetSpeakerPositions()[5].z, 7.5438, 1e-12);

    // Column sums of the inch table.
    double sx = 0, sy = 0, sz = 0;
    // The sums run over converted points, so the expected inch totals are multiplied by the same
    // factor below.
    for (zsp::Point3 const& p : cube)
        sx += p.x, sy += p.y, sz += p.z;
    EXPECT_NEAR(sx, -15.4 * kInch, 1e-9);
    EXPECT_NEAR(sy, -43.7 * kInch, 1e-9);
    // The total follows from the layer heights: 64 × 15 + 20 × 105 + 20 × 198 + 20 × 297 = 12960.
    EXPECT_NEAR(sz, 12960 * kInch, 1e-9);
    // For a Cartesian layout the distance vector holds the placeholder 1 for each loudspeaker, not
    // the true distance of the point from the origin.
    zsp::Vector<double> const ones = Layout::getSpeakerDistances(LayoutType::VirginiaTechCube);
    EXPECT_EQ(ones.Size(), 124u);
    EXPECT_EQ(sum(ones), 124.0);
}

TEST(StandardSpeakerLayout, EqualArea64)
{
    zsp::Point3Array const partition = zsp::EqualAreaPartition::GetEqualAreaPartition(64);
    // Checked first so that the loop compares 64 real points and cannot read past the end of
    // either array.
    ASSERT_EQ(partition.Size(), 64u);
    zsp::Point3Array const layout = Layout(LayoutType::EqualArea64).GetSpeakerPositions();
    ASSERT_EQ(layout.Size(), 64u);
    // The layout goes from points to angles and back to points, so it is compared with a tolerance
    // and not for equality.
    for (unsigned long i = 0; i < 64; ++i)
        expectNear(layout[i], partition[i], 1e-12, "point " + std::to_string(i));
    zsp::Vector<double> const distances = Layout::getSpeakerDistances(LayoutType::EqualArea64);
    // Together with the 64 points found above, a sum of 64 fits one distance of 1 per point.
    EXPECT_EQ(sum(distances), 64.0);
}

TEST(StandardSpeakerLayout, NoneAndValuesOutsideTheCatalogue)
{
    // Covers the named empty type, the first value past the enumeration, a distant one and a
    // negative one. The enumeration has a fixed 32-bit underlying type, so casting these numbers
    // to it is well defined.
    for (LayoutType type : {LayoutType::None, static_cast<LayoutType>(52), static_cast<LayoutType>(1000), static_cast<LayoutType>(-1)})
    {
        Layout::Infos const infos = Layout::getInfos(type);
        EXPECT_EQ(infos.numSpeakers, 0u);
        EXPECT_EQ(infos.numLfe, 0u);
        EXPECT_FALSE(infos.horizontal);
        EXPECT_TRUE(Layout::getSpeakerAzimuths(type).IsEmpty());
        EXPECT_TRUE(Layout::getSpeakerElevations(type).IsEmpty());
        EXPECT_TRUE(Layout::getSpeakerDistances(type).IsEmpty());
        // Construction must succeed for these values and leave both arrays empty, with no
        // exception and no LFE point.
        Layout const layout(type);
        EXPECT_TRUE(layout.GetSpeakerPositions().IsEmpty());
        EXPECT_TRUE(layout.GetLfePositions().IsEmpty());
    }
}

// ---- default positions ----

std::vector<double> navigationalAzimuths(zsp::Point3Array const& points)
{
    // The library fills an output argument; copying it into a std::vector lets the tests index and
    // compare plain doubles.
    zsp::Vector<double> azimuths;
    points.GetNavigationalAzimuth(azimuths);
    return {azimuths.begin(), azimuths.end()};
}

// The size check returns from this helper only, so a wrong size is reported while the calling test
// goes on with its next count. The tolerance of 1e-15 suits directions at distance 1.
void expectDirections(zsp::Point3Array const& points, std::vector<Direction> const& directions, std::string const& what)
{
    ASSERT_EQ(points.Size(), directions.size()) << what;
    for (unsigned long i = 0; i < points.Size(); ++i)
        expectNear(points[i], cartesian(directions[i]), 1e-15, what + " point " + std::to_string(i));
}

TEST(DefaultSpeakerPositions, NamedSmallLayouts)
{
    // Entry n - 1 holds the layout for n loudspeakers, in loudspeaker order, so a layout with the
    // right directions in another order fails.
    std::vector<std::vector<Direction>> const expected = {
        {{0, 0, 1}},
        {{-30, 0, 1}, {30, 0, 1}},
        {{-30, 0, 1}, {30, 0, 1}, {180, 0, 1}},
        {{-45, 0, 1}, {45, 0, 1}, {-135, 0, 1}, {135, 0, 1}},
        {{-30, 0, 1}, {0, 0, 1}, {30, 0, 1}, {-110, 0, 1}, {110, 0, 1}},
        {{-30, 0, 1}, {0, 0, 1}, {30, 0, 1}, {-100, 0, 1}, {100, 0, 1}, {180, 0, 1}},
        {{-30, 0, 1}, {0, 0, 1}, {30, 0, 1}, {-90, 0, 1}, {90, 0, 1}, {-150, 0, 1}, {150, 0, 1}},
        {{-45, 35, 1}, {45, 35, 1}, {135, 35, 1}, {-135, 35, 1}, {-45, -35, 1}, {45, -35, 1}, {135, -35, 1},
         {-135, -35, 1}}};
    for (std::uint32_t n = 1; n <= 8; ++n)
    {
        // From 1 to 8 the general function and the named one must give the same points; they part
        // at 9, where the first goes on with a ring and the second returns nothing.
        expectDirections(Speakers::GetDefaultPositions(n), expected[n - 1], "default " + std::to_string(n));
        expectDirections(Speakers::getDefaultPositions(n), expected[n - 1], "named " + std::to_string(n));
    }
    // The counts just outside 1 to 8 must be turned away before the list of names is indexed.
    EXPECT_TRUE(Speakers::getDefaultPositions(0).IsEmpty());
    EXPECT_TRUE(Speakers::getDefaultPositions(9).IsEmpty());

    // Only these three counts use the named layouts in two dimensions as well.
    for (std::uint32_t n : {2u, 4u, 5u})
        EXPECT_EQ(Speakers::GetDefaultPositionsFor2D(n), Speakers::GetDefaultPositions(n)) << n;
}

TEST(DefaultSpeakerPositions, RegularRing)
{
    EXPECT_TRUE(Speakers::GetRegularlySpaced(0).IsEmpty());
    // Includes counts that divide 360 evenly and others, such as 7, whose step has to be rounded.
    for (std::uint32_t n : {1u, 2u, 3u, 4u, 6u, 7u, 9u, 16u, 250u})
    {
        zsp::Point3Array const ring = Speakers::GetRegularlySpaced(n);
        ASSERT_EQ(ring.Size(), n);
        std::vector<double> const azimuths = navigationalAzimuths(ring);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(ring[i].z, 0.0);
            EXPECT_NEAR(ring[i].Length(), 1.0, 1e-15);
            // Expected azimuths of 180 or more are brought into [-180, 180) to match the range
            // read back from the points: with 4 points, 270 becomes -90 and 180 becomes -180.
            double expected = i * 360.0 / n;
            if (expected >= 180.0)
                expected -= 360.0;
            // A float just below 360 can be off by about 1.5e-5 degrees, so 1e-4 accepts the
            // single-precision step and still detects a misplaced point.
            EXPECT_NEAR(azimuths[i], expected, 1e-4) << n << " points, point " << i;
        }
    }
    expectNear(Speakers::GetRegularlySpaced(1)[0], {0, 1, 0}, 1e-15, "front");
    // The second of four points lies to the right, which fixes the clockwise direction of the
    // ring.
    expectNear(Speakers::GetRegularlySpaced(4)[1], {1, 0, 0}, 1e-15, "right");
    // The step is the single-precision quotient 51.4285698 rather than 51.4285714.
    double const second = navigationalAzimuths(Speakers::GetRegularlySpaced(7))[1];
    // Pins the rounded step itself. The line after it asserts a gap of more than 1e-6 degrees from
    // the exact seventh, so computing the step in double would fail both checks.
    EXPECT_NEAR(second, 51.42856979370117, 1e-10);
    EXPECT_GT(std::fabs(second - 360.0 / 7.0), 1e-6);
}

TEST(DefaultSpeakerPositions, TwoDimensionalChoices)
{
    // Shorthand for the flat ring that most two-dimensional counts are expected to equal exactly.
    auto const ring = [](std::uint32_t n) { return Speakers::GetRegularlySpaced(n); };
    EXPECT_EQ(Speakers::GetDefaultPositionsFor2D(1), ring(1));
    expectNear(Speakers::GetDefaultPositionsFor2D(1)[0], {0, 1, 0}, 1e-15, "2-D 1");
    expectNear(Speakers::GetDefaultPositions(1)[0], {0, 1, 0}, 1e-15, "default 1");
    EXPECT_EQ(Speakers::GetDefaultPositionsFor2D(3), ring(3));
    // Three loudspeakers show the difference between the two functions: an even ring at 0, 120 and
    // -120 degrees here, but left, right and rear in the general defaults below.
    std::vector<double> const three = navigationalAzimuths(Speakers::GetDefaultPositionsFor2D(3));
    EXPECT_NEAR(three[0], 0, 1e-12);
    EXPECT_NEAR(three[1], 120, 1e-4);
    EXPECT_NEAR(three[2], -120, 1e-4);
    std::vector<double> const lrs = navigationalAzimuths(Speakers::GetDefaultPositions(3));
    EXPECT_NEAR(lrs[0], -30, 1e-12);
    EXPECT_NEAR(lrs[1], 30, 1e-12);
    // The absolute value is taken because 180 and -180 are the same direction, and rounding may
    // give either sign.
    EXPECT_NEAR(std::fabs(lrs[2]), 180, 1e-12);
    // Named layouts exist for 6, 7 and 8, yet the two-dimensional choice must ignore them.
    for (std::uint32_t n : {6u, 7u, 8u, 9u, 32u})
        EXPECT_EQ(Speakers::GetDefaultPositionsFor2D(n), ring(n)) << n;
    for (std::uint32_t n : {9u, 10u, 64u})
        EXPECT_EQ(Speakers::GetDefaultPositions(n), ring(n)) << n;
    // 8: the cube by default, a flat ring in 2-D.
    for (zsp::Point3 const& p : Speakers::GetDefaultPositions(8))
        EXPECT_NEAR(std::fabs(p.GetNavigationalElevation()), 35.0, 1e-12);
    // Exact zero is expected, because the ring sets z to 0.0 directly and does not compute it.
    for (zsp::Point3 const& p : Speakers::GetDefaultPositionsFor2D(8))
        EXPECT_EQ(p.z, 0.0);
}

TEST(DefaultSpeakerPositions, ThreeDimensionalChoices)
{
    zsp::Point3Array const five = Speakers::GetDefaultPositionsFor3D(5);
    // The sine and cosine of 45 degrees, so the four corners lie at distance 1 like the zenith
    // point.
    double const h = std::sqrt(0.5);
    // The order is front left, front right, rear right, rear left and then the zenith; the loop
    // compares index by index.
    std::vector<zsp::Point3> const square = {{-h, h, 0}, {h, h, 0}, {h, -h, 0}, {-h, -h, 0}, {0, 0, 1}};
    ASSERT_EQ(five.Size(), 5u);
    for (unsigned long i = 0; i < 5; ++i)
        expectNear(five[i], square[i], 1e-15, "3-D 5 point " + std::to_string(i));

    // Counts for which the nearly uniform sampling has a set. Some are below 6, where no
    // equal-area partition would step in.
    for (std::uint32_t n : {1u, 4u, 6u, 50u, 100u, 108u, 240u})
    {
        zsp::Point3Array expected;
        zsp::NearlyUniformSampling::GetNearlyUniformSampling(expected, n);
        // Makes sure the reference set really has n points, so that the comparison cannot succeed
        // on two empty arrays.
        ASSERT_EQ(expected.Size(), n);
        EXPECT_EQ(Speakers::GetDefaultPositionsFor3D(n), expected) << n;
    }
    // Counts of 6 or more without a set, lying between and beyond those that have one, which must
    // fall back to the equal-area partition.
    for (std::uint32_t n : {101u, 107u, 241u, 500u})
    {
        zsp::Point3Array const expected = zsp::EqualAreaPartition::GetEqualAreaPartition(n);
        ASSERT_EQ(expected.Size(), n);
        EXPECT_EQ(Speakers::GetDefaultPositionsFor3D(n), expected) << n;
    }
    EXPECT_TRUE(Speakers::GetDefaultPositionsFor3D(0).IsEmpty());

    // With 3, 5 and 8 the two-dimensional and three-dimensional choices come from different
    // branches, so mixing them up would show.
    for (std::uint32_t n : {3u, 5u, 8u, 101u})
    {
        EXPECT_EQ(Speakers::GetDefaultPositionsForDimension(n, 2), Speakers::GetDefaultPositionsFor2D(n));
        // Only the value 2 selects the flat positions; 0, 1 and 4 must act like 3 and not be
        // refused.
        for (std::uint32_t dimension : {0u, 1u, 3u, 4u})
            EXPECT_EQ(Speakers::GetDefaultPositionsForDimension(n, dimension), Speakers::GetDefaultPositionsFor3D(n));
    }
}

TEST(DefaultSpeakerPositions, ZeroGivesNothing)
{
    // Zero takes a different way through each function: an empty loop in the ring, an early return
    // in the general defaults, the ring again in two dimensions and the final empty return in
    // three.
    EXPECT_TRUE(Speakers::GetRegularlySpaced(0).IsEmpty());
    EXPECT_TRUE(Speakers::GetDefaultPositions(0).IsEmpty());
    EXPECT_TRUE(Speakers::GetDefaultPositionsFor2D(0).IsEmpty());
    EXPECT_TRUE(Speakers::GetDefaultPositionsFor3D(0).IsEmpty());
    EXPECT_TRUE(Speakers::GetDefaultPositionsForDimension(0, 2).IsEmpty());
    EXPECT_TRUE(Speakers::GetDefaultPositionsForDimension(0, 3).IsEmpty());
}

} // namespace
