/*
 * Checks the coordinate helpers against a simulated Max host, comparing returned values and the
 * exact console text. The fixture collects the host's console lines in one string, and take()
 * hands that string over and empties it, so a console expectation covers only what was posted
 * since the take before it. Message text goes through the host's parser into atoms, then into a
 * reader, and the resulting point is written back as text for comparison. Many cases also check
 * that a refused message leaves the caller's point as it was.
 */
#include "VortaCoordinates.h"

#include "files/ZorvoDspFile.h"

#include <maxsdk_host.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace legacy {
namespace {

using zorvodsp::Point3;

// The host's parser keeps integers and floats apart, which the readers depend on: "30." starts a
// list of coordinates while "30" is a source index. The parse error is dropped, so malformed text
// would show up only as wrong atoms. Keep the returned vector alive while its data() is in use.
std::vector<t_atom> atoms(const char* text) {
    std::vector<t_atom> result;
    std::string error;
    maxsdk::host::parseText(text, result, error);
    return result;
}

// The tolerance is needed because points read from angles pass through trigonometry: 90 degrees
// need not give an exact 0 on the other axis.
void expectPoint(const Point3& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
    EXPECT_NEAR(p.z, z, 1e-4f);
}

class Coordinates : public ::testing::Test {
protected:
    void SetUp() override {
        maxsdk::host::configure({});
        maxsdk::host::setLineSink([this](std::string_view line) { lines += std::string(line) + "\n"; });
    }
    // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
    void TearDown() override { maxsdk::host::setLineSink(nullptr); }
    std::string take() {
        std::string text;
        text.swap(lines);
        return text;
    }
    // Three atoms hold the widest formats; only as many as the format's value count are printed,
    // so the atoms past that count are never read.
    std::string written(const Point3& p, long code) {
        t_atom out[3];
        if (!vorta_point_to_atoms(p, code, 3, out)) return "not written";
        std::string text;
        for (long i = 0; i < vorta_coordinate_value_count(code); ++i) {
            char buffer[32];
            // Adding 0.0 turns a negative zero into a plain one, so "-0" never appears in an
            // expected text. Four significant digits hide small rounding errors: 89.99999 prints
            // as 90.
            std::snprintf(buffer, sizeof buffer, "%s%.4g", i ? " " : "", out[i].a_w.w_float + 0.0);
            text += buffer;
        }
        return text;
    }
    std::string lines;
};

TEST_F(Coordinates, KeywordsAndCounts) {
    // The position in both arrays is the format code, so they must keep the order of the enum.
    const char* keywords[] = {"xyz", "xy", "x++", "y++", "z++", "ade", "aed", "ae", "ad", "az", "azim",
                              "azim++", "elev", "elev++", "dist", "dist++", "dist*=", "vorta3", "wfs", "x", "y", "z"};
    const long counts[] = {3, 2, 1, 1, 1, 3, 3, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 3, 2, 1, 1, 1};
    for (long code = 0; code < 22; ++code) {
        // Starts outside the table, so a lookup that returns true without setting the code fails
        // the next check.
        long found = -1;
        ASSERT_TRUE(vorta_coordinate_type_from_symbol(gensym(keywords[code]), found));
        EXPECT_EQ(found, code);
        EXPECT_EQ(vorta_coordinate_type_symbol(code), gensym(keywords[code]));
        EXPECT_EQ(vorta_coordinate_value_count(code), counts[code]) << keywords[code];
    }
    long code = 0;
    // Keywords are case-sensitive.
    EXPECT_FALSE(vorta_coordinate_type_from_symbol(gensym("XYZ"), code));
    EXPECT_EQ(vorta_coordinate_type_symbol(22), gensym("none"));
    EXPECT_EQ(vorta_coordinate_type_symbol(-1), gensym("none"));
    EXPECT_EQ(vorta_coordinate_value_count(22), 0);
    long count = 0;
    t_symbol* format = nullptr;
    vorta_select_output_format(gensym("polar"), nullptr, code, count, format);
    EXPECT_EQ(code, 6);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(format, gensym("aed"));
    EXPECT_EQ(take(), "warn : unknown coordinate type: polar. using default coordinate type (ade)\n");
}

TEST_F(Coordinates, WritingPoints) {
    // Azimuth is 0 towards +y and grows towards +x: (1, 0, 0) gives 90, (-1, 0, 0) gives -90, and
    // straight behind gives -180 rather than 180. The wfs format turns the other way in positive
    // degrees, so (1, 0, 0) gives 270. In vorta3 the azimuth is negated and the distance comes
    // before the elevation.
    struct Case {
        Point3 p;
        long code;
        const char* text;
    } cases[] = {
        {Point3::Cartesian(1, 0, 0), 6, "90 0 1"},   {Point3::Cartesian(0, 1, 0), 9, "0"},
        {Point3::Cartesian(-1, 0, 0), 9, "-90"},     {Point3::Cartesian(0, -1, 0), 9, "-180"},
        {Point3::Cartesian(1, 0, 0), 18, "270 1"},   {Point3::Cartesian(-1, 0, 0), 18, "90 1"},
        {Point3::Cartesian(1, 0, 0), 17, "-90 1 0"}, {Point3(), 6, "90 0 0"},
        {Point3::Cartesian(1, 2, 3), 0, "1 2 3"},    {Point3::Cartesian(1, 2, 3), 1, "1 2"},
        {Point3::Cartesian(0, 2, 0), 5, "0 2 0"},    {Point3::Cartesian(0, 2, 0), 8, "0 2"},
        {Point3::Cartesian(0, 1, 1), 7, "0 45"},     {Point3::Cartesian(1, 2, 3), 2, "not written"},
        {Point3::Cartesian(1, 2, 3), 14, "not written"},
    };
    for (const Case& c : cases) EXPECT_EQ(written(c.p, c.code), c.text) << c.code;
}

TEST_F(Coordinates, OutletPositions) {
    maxsdk::host::setOutletHook([this](long, t_object*, t_symbol* s, long ac, const t_atom* av) {
        lines += std::string(s->s_name) + " " + maxsdk::host::formatAtoms(ac, av) + "\n";
        return true;
    });
    // An outlet needs an owner: a dictionary stands in as a live object.
    t_object* host = dictionary_new();
    void* outlet = outlet_new(host, nullptr);
    const float points[6] = {1, 0, 0, 0, 1, 0};
    // Drops anything posted while the dictionary and the outlet were created.
    take();
    ASSERT_NE(outlet, nullptr);
    // Both points go out in one message, as azimuth and distance pairs after the keyword: 90 1 for
    // the first, 0 1 for the second.
    vorta_viewer_outlet_positions(points, 2, outlet, 8);
    vorta_viewer_outlet_positions(points, 1, outlet, 2);  // unwritable: "aed"
    // With no points nothing is sent, not even the keyword, which is why two lines are expected
    // for three calls.
    vorta_viewer_outlet_positions(points, 0, outlet, 8);
    EXPECT_EQ(take(), "speakers ad 90. 1. 0. 1.\nspeakers aed 90. 0. 1.\n");
    maxsdk::host::setOutletHook(nullptr);
    // A null outlet must be tolerated; this call passes simply by returning.
    vorta_viewer_outlet_positions(points, 2, nullptr, 8);
    object_free(host);
}

TEST_F(Coordinates, ReadingRelativeFormats) {
    Point3 p = Point3::Cartesian(0, 1, 0);
    std::vector<t_atom> v = atoms("-3");
    // A negative distance counts by its size: -3 puts the point at 3.
    ASSERT_TRUE(vorta_atoms_to_point(p, 14, 1, v.data()));
    EXPECT_NEAR(zorvodsp::GetNorm(p), 3.0f, 1e-5f);
    v = atoms("0");
    // A factor of 0 stops at 0.00001 instead of reaching the origin, where the point would have no
    // direction left.
    ASSERT_TRUE(vorta_atoms_to_point(p, 16, 1, v.data()));
    EXPECT_NEAR(zorvodsp::GetNorm(p), 0.00001f, 1e-9f);
    p = Point3::Cartesian(0, 1, 0);
    v = atoms("95");
    // An elevation past the zenith comes down on the other side: 95 becomes 180 - 95 = 85, and the
    // azimuth flips from 0 to -180.
    ASSERT_TRUE(vorta_atoms_to_point(p, 12, 1, v.data()));
    EXPECT_EQ(written(p, 6), "-180 85 1");
    v = atoms("2.5");
    ASSERT_TRUE(vorta_atoms_to_point(p, 19, 1, v.data()));
    EXPECT_EQ(p.x, 2.5f);
    ASSERT_TRUE(vorta_atoms_to_point(p, 3, 1, v.data()));
    v = atoms("90 2");
    ASSERT_TRUE(vorta_atoms_to_point(p, 18, 2, v.data()));  // wfs 90: to the left
    expectPoint(p, -2, 0, 0);
    // Failures leave the point as it was.
    const Point3 before = p;
    v = atoms("1 foo 3");
    EXPECT_FALSE(vorta_atoms_to_point(p, 0, 3, v.data()));
    EXPECT_FALSE(vorta_atoms_to_point(p, 0, 2, v.data()));
    EXPECT_FALSE(vorta_atoms_to_point(p, 22, 3, v.data()));
    t_atom nan;
    atom_setfloat(&nan, std::nan(""));
    EXPECT_FALSE(vorta_atoms_to_point(p, 9, 1, &nan));
    EXPECT_EQ(p, before);
    // This reader stays silent even when it fails; the message parsers are the ones that post.
    EXPECT_EQ(take(), "");
}

TEST_F(Coordinates, SourceMessages) {
    // The index is stored before the coordinates are checked: "2 xy 1" fails yet leaves index 1,
    // while a bad index leaves -1. Callers must therefore test the result before using the index.
    // A list that starts with a float addresses the first source.
    struct Case {
        const char* list;
        bool ok;
        long index;
        const char* position;  // written as "aed", or "" when unchanged
        const char* console;
    } cases[] = {
        {"30. 2. 0.", true, 0, "30 0 2", "warn : using default coordinate type (ade)\n"},
        {"30 2. 0. 1.", false, -1, "", "error : invalid source index 30\n"},
        {"3 xyz 0 2 0 4", true, 2, "0 0 2", "warn : too many source coordinates. only 3 coordinates will be read\n"},
        {"0 xyz 1 2 3", false, -1, "", "error : invalid source index 0\n"},
        {"2 xy 1", false, 1, "", "error : not enough source coordinates. expected 2 coordinates\n"},
        {"2 polar 1 2 3", false, 1, "", "error : unknown coordinate type polar\n"},
        {"2 vorta3", false, 1, "", "error : error reading source coordinates\n"},
        {"2 xyz 1 foo 3", false, 1, "", "error : error reading source coordinates: the y foo is not a number\n"},
        {"2 xyz 1 1e39 3", false, 1, "", "error : error reading source coordinates: the y 1e+39 is out of range\n"},
    };
    for (const Case& c : cases) {
        long index = -1;
        // This start point reads "0 0 5" as aed, the text expected when a message is refused.
        Point3 p = Point3::Cartesian(0, 5, 0);
        const std::vector<t_atom> list = atoms(c.list);
        EXPECT_EQ(vorta_parse_source_position(nullptr, 4, long(list.size()), list.data(), index, p), c.ok) << c.list;
        EXPECT_EQ(index, c.index) << c.list;
        EXPECT_EQ(written(p, 6), *c.position ? c.position : "0 0 5") << c.list;
        EXPECT_EQ(take(), c.console) << c.list;
    }
    // "vorta3" with one value turns the azimuth only.
    long index = 0;
    Point3 p;
    zorvodsp::SetFromSpherical(p, zorvodsp::SphericalPoint::FromNavigation(10, 20, 3));
    std::vector<t_atom> list = atoms("2 vorta3 45");
    ASSERT_TRUE(vorta_parse_source_position(nullptr, 4, long(list.size()), list.data(), index, p));
    EXPECT_EQ(written(p, 6), "-45 20 3");
    // A second value sets the distance as well; the elevation of 20 still stays.
    list = atoms("2 vorta3 45 2");
    ASSERT_TRUE(vorta_parse_source_position(nullptr, 4, long(list.size()), list.data(), index, p));
    EXPECT_EQ(written(p, 6), "-45 20 2");
}

TEST_F(Coordinates, SpeakerListenerAndListMessages) {
    long index = 7;
    Point3 p;
    std::vector<t_atom> list = atoms("2 polar 1 2 3");
    EXPECT_FALSE(vorta_parse_speaker_position(nullptr, 4, long(list.size()), list.data(), p, index));
    EXPECT_EQ(take(), "error : unknown coordinate type polar\n");
    // An empty message falls back to ade first, so the warning about the default comes before the
    // refusal.
    EXPECT_FALSE(vorta_parse_speaker_position(nullptr, 4, 0, nullptr, p, index));
    EXPECT_EQ(take(), "warn : using default coordinate type (ade)\nerror : invalid speaker message: ade takes 3 values\n");
    list = atoms("5 az 10");
    EXPECT_FALSE(vorta_parse_speaker_position(nullptr, 4, long(list.size()), list.data(), p, index));
    EXPECT_EQ(take(), "error : invalid speaker index 5\n");
    // One value too many is only a warning. Speaker 4 in the message is index 3 for the caller.
    list = atoms("4 az 10 20");
    EXPECT_TRUE(vorta_parse_speaker_position(nullptr, 4, long(list.size()), list.data(), p, index));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(take(), "warn : too many loudspeakers positions. only 1 position will be read\n");
    list = atoms("xyz 1 2");
    EXPECT_FALSE(vorta_parse_listener_position(nullptr, long(list.size()), list.data(), p));
    EXPECT_EQ(take(), "error : invalid listener message: xyz takes 3 values\n");

    // Starts with the wrong size on purpose: the reader resizes the vector to the number of
    // loudspeakers. An az list gives directions only, and the points land at distance 1.
    std::vector<Point3> speakers(2);
    list = atoms("az 0 90 180 -90");
    ASSERT_TRUE(vorta_parse_speakers_positions(nullptr, 4, long(list.size()), list.data(), speakers));
    ASSERT_EQ(speakers.size(), 4u);
    expectPoint(speakers[1], 1, 0, 0);
    expectPoint(speakers[2], 0, -1, 0);
    // Three values for four loudspeakers refuse the whole list.
    list = atoms("az 0 90 180");
    EXPECT_FALSE(vorta_parse_speakers_positions(nullptr, 4, long(list.size()), list.data(), speakers));
    EXPECT_EQ(take(), "error : not enough loudspeakers positions. expected 4 loudspeakers positions\n");

    Point3 points[3];
    long read = -1;
    // Four pairs for an array of three: the reader stops at the maximum, so it does not write past
    // the array, and warns about the rest.
    list = atoms("xy 1 2 3 4 5 6 7 8");
    ASSERT_TRUE(vorta_parse_points_positions(nullptr, 3, long(list.size()), list.data(), points, read));
    EXPECT_EQ(read, 3);
    expectPoint(points[2], 5, 6, 0);
    EXPECT_EQ(take(), "warn : too many point positions. only 3 positions will be read\n");
    // The second pair lacks its y; the error counts points from 1.
    list = atoms("xy 1 2 3");
    EXPECT_FALSE(vorta_parse_points_positions(nullptr, 3, long(list.size()), list.data(), points, read));
    EXPECT_EQ(take(), "error : error reading 2 th point position: not enough values\n");
    list = atoms("nothing 1 2");
    EXPECT_FALSE(vorta_parse_points_positions(nullptr, 3, long(list.size()), list.data(), points, read));
    EXPECT_EQ(read, 0);
    EXPECT_EQ(take(), "error : unknown coordinate type nothing\n");

    // Within a refusal the first error is kept as its reason and posted with the refusal, once.
    {
        VortaRefusal refusal;
        list = atoms("5 az 10");
        EXPECT_FALSE(vorta_parse_speaker_position(nullptr, 4, long(list.size()), list.data(), p, index));
        vorta_refuse(nullptr, "a second error");
        EXPECT_EQ(take(), "");
        // The kept reason carries no "error : " prefix of its own; only the posted line has one.
        refusal.Post(nullptr, long(list.size()), list.data(), "invalid message : speaker");
    }
    EXPECT_EQ(take(), "error : invalid message : speaker 5 az 10 (invalid speaker index 5)\n");
}

TEST_F(Coordinates, SnapshotHelpers) {
    // This literal has to follow the library's version.
    EXPECT_EQ(vorta_library_version_text(), "4.7.6");
    EXPECT_EQ(vorta_resolve_snapshot_path("/abs/s.xml"), "/abs/s.xml");
    // Without HOME in the environment there is nothing to compare a relative name with, so only
    // the absolute path is checked.
    const char* home = std::getenv("HOME");
    if (home != nullptr) {
        EXPECT_EQ(vorta_resolve_snapshot_path("s.xml"), zorvodsp::File::Join(home, "s.xml"));
    }
}

}  // namespace
}  // namespace legacy
