/*
 * Tests the named point-set list in memory, through an XML round trip and against malformed input.
 * The fixture gives each test a scratch directory and holds back stderr, then releases both in
 * teardown, so the tests share no files or state. Written files are compared as text, which pins
 * down the layout as well as the values. Failed reads are turned into their message, so error
 * cases can be listed as tables of input and expected text.
 */
#include "geometry/ZorvoDspCoordinatesSnapshot.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "math/ZorvoDspExceptions.h"

namespace legacy::zorvodsp {
namespace {

namespace fs = std::filesystem;

// Each number becomes (x, 2x, 3x), so 3 gives (3, 6, 9) and a mixed-up coordinate shows in a
// comparison.
std::vector<Point3> points(std::initializer_list<float> xs) {
    std::vector<Point3> result;
    for (float x : xs) result.push_back(Point3::Cartesian(x, 2 * x, 3 * x));
    return result;
}

class LegacySnapshots : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart. Tests within one process
        // reuse the same path, which works because TearDown removes it.
        root_ = fs::temp_directory_path() / ("legacy_snapshots_" + std::to_string(getpid()));
        fs::create_directories(root_);
        testing::internal::CaptureStderr();  // the exceptions' reports
    }
    void TearDown() override {
        // Ends the capture and drops the text. Googletest allows one stderr capture at a time, so
        // the next SetUp depends on this call.
        testing::internal::GetCapturedStderr();
        fs::remove_all(root_);
    }
    File at(const char* name) const { return File(String((root_ / name).string())); }
    // The text of a file this test wrote.
    static String textOf(const File& file) {
        String text, error;
        LoadFileAsString(file, outside::formats::XmlDocument, text, error);
        return text;
    }
    static File fixture(const char* name) { return File(String(ZORVO_TEST_DATA_DIR "/snapshots/") + name); }
    // Reads into a fresh list and returns the exception's text. An empty string means that nothing
    // was thrown.
    std::string readError(const File& file) {
        CoordinatesSnapshotList list;
        try {
            list.ReadFile(file);
        } catch (const Exception& e) {
            return e.what();
        }
        return "";
    }
    fs::path root_;
};

TEST_F(LegacySnapshots, StoreRecallInterpolateRemove) {
    CoordinatesSnapshotList list;
    list.Store("a", points({1, 2, 3, 4}));
    list.Store("b", points({3, 4, 5, 6, 7, 8}));
    // Storing under a name already present replaces its points and keeps its place, so the count
    // stays 2 and "b" stays at index 1.
    list.Store("a", points({0, 0, 0, 0}));
    EXPECT_EQ(list.GetNumberOfSnapshots(), 2);
    EXPECT_EQ(list.IndexOf("b"), 1);
    EXPECT_EQ(list.IndexOf("B"), -1);
    std::vector<Point3> out;
    // The factor is limited to 1: "a" is all zeros, so 1.5 would otherwise give (4.5, 9, 13.5)
    // instead of b's (3, 6, 9). The result has the length of the shorter set, 4 rather than 6.
    list.Interpolate(out, "a", "b", 1.5f);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], Point3::Cartesian(3, 6, 9));
    // A quarter of the way from zero to b's second point (4, 8, 12) is (1, 2, 3).
    list.Interpolate(out, "a", "b", 0.25f);
    EXPECT_EQ(out[1], Point3::Cartesian(1, 2, 3));
    list.Interpolate(out, "a", "missing", 0.5f);
    EXPECT_EQ(out.size(), 4u);  // untouched
    list.Recall(out, "b");
    EXPECT_EQ(out.size(), 6u);
    // Recalling an unknown name empties the output, whereas interpolating with one leaves it
    // alone.
    list.Recall(out, "missing");
    EXPECT_TRUE(out.empty());
    std::vector<String> names;
    list.GetNames(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "a");
    list.Remove("a");
    // Removing a name that is no longer there has no effect.
    list.Remove("a");
    EXPECT_EQ(list.GetName(0), "b");
    // The names keep their places after a removal.
    EXPECT_EQ(list.IndexOf("b"), 0);
    list.Store("c", points({1, 1, 1}));
    list.Store("b", points({2, 2, 2}));
    EXPECT_EQ(list.IndexOf("c"), 1);
    EXPECT_EQ(list.GetNumberOfSnapshots(), 2);
    list.Clear();
    EXPECT_EQ(list.IndexOf("b"), -1);
}

TEST_F(LegacySnapshots, FileRoundTrip) {
    CoordinatesSnapshotList list;
    // 0.1f and 1e-3f have no exact decimal form of a few digits; the nine significant digits in
    // the expected text are enough to restore the same float.
    list.Store("front", {Point3::Cartesian(0.1f, 1, 0), Point3::Cartesian(-2.5f, 0, 1e-3f)});
    // A snapshot without points is left out of the file, as the expected text shows.
    list.Store("empty", {});
    ASSERT_TRUE(list.WriteFile(at("s.xml"), "4.7.6", false));
    EXPECT_EQ(textOf(at("s.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n\n"
              "<vorta.viewer version=\"4.7.6\">\n"
              "  <snapshot name=\"front\">\n"
              "    <source index=\"1\" x=\"0.100000001\" y=\"1\" z=\"0\"/>\n"
              "    <source index=\"2\" x=\"-2.5\" y=\"0\" z=\"0.00100000005\"/>\n"
              "  </snapshot>\n"
              "</vorta.viewer>\n");
    CoordinatesSnapshotList back;
    back.Store("front", points({9}));
    back.Store("other", points({1}));
    ASSERT_TRUE(back.ReadFile(at("s.xml")));
    EXPECT_EQ(back.GetName(0), "front");  // replaced in place
    std::vector<Point3> out;
    back.Recall(out, "front");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], Point3::Cartesian(0.1f, 1, 0));
    EXPECT_EQ(out[1], Point3::Cartesian(-2.5f, 0, 1e-3f));

    try {
        // With false as the last argument an existing file is not overwritten and the call throws;
        // reaching the next line is a failure.
        list.WriteFile(at("s.xml"), "", false);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "file " + (root_ / "s.xml").string() + " already exists");
        EXPECT_EQ(e.GetFileName(), "ZorvoDspCoordinatesSnapshot.cpp");
    }
    // The same path succeeds once overwriting is allowed, and an empty version drops the attribute
    // from the root element.
    ASSERT_TRUE(list.WriteFile(at("s.xml"), "", true));
    EXPECT_TRUE(textOf(at("s.xml")).StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n\n<vorta.viewer>"));

    CoordinatesSnapshotList onlyEmpty;
    onlyEmpty.Store("e", {});
    // A list holding just empty snapshots still writes a bare root, while a list with no snapshots
    // at all throws.
    ASSERT_TRUE(onlyEmpty.WriteFile(at("e.xml"), "", false));
    EXPECT_TRUE(textOf(at("e.xml")).EndsWith("<vorta.viewer/>\n"));
    EXPECT_THROW(CoordinatesSnapshotList().WriteFile(at("n.xml"), "", true), Exception);
}

TEST_F(LegacySnapshots, MalformedFiles) {
    struct Case {
        const char* fixture;
        const char* message;
    } cases[] = {
        {"missing-z.xml", "invalid x y or z in snapshot a"},
        {"repeated-index.xml", "index repetitions in snapshot a"},
        {"index-out-of-range.xml", "invalid index range in snapshot a"},
    };
    for (const Case& c : cases) EXPECT_EQ(readError(fixture(c.fixture)), c.message) << c.fixture;
    for (const char* name : {"unterminated-comment.xml", "deep-nesting.xml"})
        EXPECT_EQ(readError(fixture(name)), std::string("error parsing file ") + fixture(name).GetFullPathName().c_str());
    EXPECT_EQ(readError(at("none.xml")), "cannot find file " + (root_ / "none.xml").string());

    CoordinatesSnapshotList list;
    ASSERT_TRUE(list.ReadFile(fixture("valid.xml")));
    std::vector<Point3> out;
    list.Recall(out, "front");
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], Point3::Cartesian(0, 1, 0.5f));  // index 1 came second
    EXPECT_EQ(out[1], Point3::Cartesian(1, 0, 0));

    // Indices start at 1, so 0 is out of range, and a snapshot without sources reports the same
    // error. The text "nan" is refused as a coordinate.
    struct Text {
        const char* xml;
        const char* message;
    } texts[] = {
        {"<r><other/></r>", "invalid snapshot"},
        {"<r><snapshot/></r>", "invalid name"},
        {"<r><snapshot name=\"n\"><source x=\"1\"/></snapshot></r>", "invalid index in snapshot n"},
        {"<r><snapshot name=\"n\"/></r>", "invalid index range in snapshot n"},
        {"<r><snapshot name=\"n\"><source index=\"0\" x=\"1\" y=\"1\" z=\"1\"/></snapshot></r>",
         "invalid index range in snapshot n"},
        {"<r><snapshot name=\"n\"><source index=\"1\" x=\"nan\" y=\"1\" z=\"1\"/></snapshot></r>",
         "invalid x y or z in snapshot n"},
    };
    for (const Text& t : texts) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is read back. Each pass truncates the previous case.
        std::ofstream(root_ / "t.xml") << t.xml;
        EXPECT_EQ(readError(at("t.xml")), t.message) << t.xml;
    }
}

}  // namespace
}  // namespace legacy::zorvodsp
