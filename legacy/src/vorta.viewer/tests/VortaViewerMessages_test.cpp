// vorta.viewer's messages through maxhost: index lists of "sources", the silent "set" forms,
// count changes with the defaults of new sources, the display/defer rule, and snapshots stored,
// recalled, mixed, written, read back and listed out of the snapshot outlet.
#include "VortaViewerHost.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <filesystem>
#include <fstream>

namespace viewertest {
namespace {

// What a bracketed index list may hold, as the viewers say it.
const std::string kIndexListForm =
    "the indexes are a rising range as [1-3] or a list as [2/5/7], of whole numbers up to 2147483647";

// Scripts go through the base's viewer(), which loads vorta.viewer alone; the tests that cover the
// embedded box too call HostFolderTest::script with the external's name. Outlet prefixes are how
// the checks tell edit reports, query answers and the snapshot list apart.
class ViewerMessages : public ViewerHostTest {
protected:
    // Everything printed after the marker message's answer.
    static std::string after(const std::string& out, const std::string& marker) {
        // The cut is made behind the first occurrence of the marker. A marker that was not printed
        // gives an empty string, so a check that expects text in the rest fails instead of
        // searching the whole output.
        const size_t at = out.find(marker);
        return at == std::string::npos ? std::string() : out.substr(at + marker.size());
    }
};

// Two queries double as markers: the answer to "getdefer" ends the start-up output, and the answer
// to "getdisplay" opens the part where only "set" messages are sent. Moving either query in the
// script shifts what the checks below look at.
TEST_F(ViewerMessages, SourcesIndexListsAndSilentSet) {
    // The forms in turn: an inclusive range, a list, one index in brackets (refused), a falling
    // range (refused), an index without brackets (refused), and a property without any list, which
    // goes to all four sources.
    Result r = viewer({":pump", "getdefer", "sources [2-4] aperture 30", "sources [1/3] yaw 90", "sources [3] yaw 90",
                       "sources [4-2] yaw 90", "sources 5", "sources color 1. 0. 0. 1.", "getaperture", "getyaw",
                       "getsourcecolor", "getdisplay", "set source 1 xyz 1. 0. 0.", "set listener rpy 1 2 3",
                       "set sources [1/2] yaw 45", "set foo", "getsourcespositions", "getyaw"},
                      {"@numsources", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string out = after(r.out, "outlet 6: defer 0\n");
    // One message for several sources is reported as one line a source, in rising index order. The
    // comparison is exact, so it also shows that the refused lists, the colour change and the
    // later "set" forms send nothing out of outlet 2.
    const std::vector<std::string> expectedEdits{
        "outlet 2: source 2 aperture 30.", "outlet 2: source 3 aperture 30.", "outlet 2: source 4 aperture 30.",
        "outlet 2: source 1 yaw 90.", "outlet 2: source 3 yaw 90."};
    EXPECT_EQ(linesStarting(out, "outlet 2: "), expectedEdits);
    // Errors come in the order of the messages and quote each message in full, with the reason in
    // parentheses. For "set foo" the quote keeps the word "set".
    EXPECT_EQ(linesStarting(out, "error "),
              (std::vector<std::string>{"error vorta.viewer: invalid message : sources [3] yaw 90 (" + kIndexListForm + ")",
                                        "error vorta.viewer: invalid message : sources [4-2] yaw 90 (" + kIndexListForm + ")",
                                        "error vorta.viewer: invalid message : sources 5 (a list of source indexes in "
                                        "brackets or a property expected)",
                                        "error vorta.viewer: invalid message : set foo (set takes source, sources, speaker, "
                                        "speakers or listener and their values)"}));
    // Source 1 lies outside [2-4] and keeps the aperture of 80 it started with. Yaw 90 reached
    // sources 1 and 3 through [1/3], and the refused yaw messages left 2 and 4 at 0. The colour is
    // answered as four numbers a source, the same four times over.
    EXPECT_TRUE(contains(out, "outlet 6: aperture 80. 30. 30. 30.\noutlet 6: yaw 90. 0. 90. 0.\n"
                              "outlet 6: sourcecolor 1. 0. 0. 1. 1. 0. 0. 1. 1. 0. 0. 1. 1. 0. 0. 1.\n"))
        << out;
    // The "set" forms change the scene and send nothing out of the edit outlets.
    const std::string silent = after(out, "outlet 6: display 1\n");
    // An empty string passes these three checks as well. The two checks on the answers further
    // down prove that the marker was found and that the "set" messages took effect.
    EXPECT_TRUE(linesStarting(silent, "outlet 0: ").empty()) << silent;
    EXPECT_TRUE(linesStarting(silent, "outlet 2: ").empty()) << silent;
    EXPECT_TRUE(linesStarting(silent, "outlet 4: ").empty()) << silent;
    EXPECT_TRUE(contains(silent, "outlet 6: sourcespositions 1. 0. 0. ")) << silent;
    // Only sources 1 and 2 are in [1/2], so they turn to 45, while source 3 still has the 90 of
    // the earlier edit and source 4 its 0.
    EXPECT_TRUE(contains(silent, "outlet 6: yaw 45. 45. 90. 0.")) << silent;
}

// 2000000000 still fits a 32-bit int, so that range is well formed and is cut at 250, whereas
// 99999999999 makes the whole message invalid. 4294967297 is 2^32 + 1: cut down to 32 bits it
// would become 1 and wrongly turn source 1.
TEST_F(ViewerMessages, IndexRangesStopAtTheCapacity) {
    Result r = viewer({":pump", "sources [1-2000000000] aperture 30", "sources [1-99999999999] aperture 30",
                       "sources [1/4294967297] yaw 3", "getaperture"},
                      {"@numsources", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Indexes 3 to 250 are reported in one line, nothing beyond; numbers past a 32-bit int are refused.
    EXPECT_EQ(linesStarting(r.out, "error vorta.viewer: invalid source index "),
              std::vector<std::string>{"error vorta.viewer: invalid source index 3 to 250 in sources [1-2000000000] "
                                       "aperture 30 (there are 2 sources)"});
    EXPECT_TRUE(contains(r.out, "error vorta.viewer: invalid message : sources [1-99999999999] aperture 30 (" +
                                    kIndexListForm + ")\n"));
    EXPECT_TRUE(contains(r.out, "error vorta.viewer: invalid message : sources [1/4294967297] yaw 3 (" + kIndexListForm +
                                    ")\n"));
    // A range that runs past the last source is applied to the part that exists: sources 1 and 2
    // take the 30 although the same message posted an error.
    EXPECT_TRUE(contains(r.out, "outlet 6: aperture 30. 30.\n"));
}

// Growing from 3 to 5 sources must leave the edits of sources 1 and 3 alone and give 4 and 5 the
// defaults. Shrinking to 2 then drops the source named "lead", so its name must be gone from the
// last answer.
TEST_F(ViewerMessages, NewSourcesTakeTheDefaults) {
    Result r = viewer({":pump", "source 1 aperture 20", "source 3 name lead", "numsources 5", ":pump", "getname",
                       "getaperture", "getradius", "getyaw", "getorientationmode", "getsourcecolor", "numsources 2",
                       "getaperture", "getname"},
                      {"@numsources", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    // All the answers are compared as text and in order, so number formatting counts too. A
    // source's default name is its index, and it is printed in quotes, while a word such as lead
    // stands bare. Aperture 20 and the name lead are the only values that differ from the defaults
    // here.
    EXPECT_EQ(linesStarting(r.out, "outlet 6: "),
              (std::vector<std::string>{
                  "outlet 6: name \"1\" \"2\" lead \"4\" \"5\"", "outlet 6: aperture 20. 80. 80. 80. 80.",
                  "outlet 6: radius 1. 1. 1. 1. 1.", "outlet 6: yaw 0. 0. 0. 0. 0.",
                  "outlet 6: orientationmode yawconstraint yawconstraint yawconstraint yawconstraint yawconstraint",
                  "outlet 6: sourcecolor 0.4901960790157318 1. 0. 1. 0.4901960790157318 1. 0. 1. 0.4901960790157318 "
                  "1. 0. 1. 0.4901960790157318 1. 0. 1. 0.4901960790157318 1. 0. 1.",
                  "outlet 6: aperture 20. 80.", "outlet 6: name \"1\" \"2\""}));
}

TEST_F(ViewerMessages, DisplayAndDeferDecideWhenThePlaneChanges) {
    // With display and defer both 1 the plane changes (and reports) only when the main thread
    // runs its queue; otherwise at once.
    Result r = viewer({":pump", "defer 1", "source 1 yaw 10", "getyaw", ":pump", "getyaw", "defer 0",
                       "source 1 yaw 20", "getyaw"},
                      {"@numsources", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The lines are matched as one unbroken piece, which fixes their order: the answer 0 comes
    // before the report of yaw 10, so the report too waits for the queue. Under "defer 0" the
    // report comes straight before the answer.
    EXPECT_TRUE(contains(r.out, "outlet 6: yaw 0.\noutlet 2: source 1 yaw 10.\noutlet 6: yaw 10.\n"
                                "outlet 2: source 1 yaw 20.\noutlet 6: yaw 20.\n"))
        << r.out;
}

// Snapshot "1" holds (0, 1, 0) and "far" holds (2, 1, 0), so mixing them by 0.5 gives (1, 1, 0),
// the position that is queried. The store is then emptied and filled again from the file, after
// which a missing file is asked for.
TEST_F(ViewerMessages, SnapshotsStoredRecalledMixedWrittenAndReadBack) {
    const std::string file = path("scenes.xml");
    Result r = viewer({":pump", "format xyz", "source 1 xyz 0. 1. 0.", "store 1", ":pump", "source 1 xyz 2. 1. 0.",
                       "store far", "store 2.5", ":pump", "recall 1", ":pump", "xsnapshot 1 far 0.5", ":pump",
                       "getsourcespositions", "writesnapshot " + file, "clearsnapshot", ":pump",
                       "readsnapshot " + file, "readsnapshot " + path("missing.xml"), ":pump"},
                      {"@numsources", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "outlet 3: clear\noutlet 3: append \"1\"\n")) << r.out;
    // After a store the whole list is sent anew: a clear, then one append for each stored
    // snapshot. The name 1 is quoted and far is not. The refused "store 2.5" must add no entry.
    EXPECT_TRUE(contains(r.out, "outlet 3: clear\noutlet 3: append \"1\"\noutlet 3: append far\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "error vorta.viewer: invalid message : store 2.5 (a snapshot name, a word or an int, expected)\n"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 0: source 1 xyz 0. 1. 0.\n")) << r.out;  // the recall, reported
    EXPECT_TRUE(contains(r.out, "outlet 6: sourcespositions 1. 1. 0.\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "post vorta.viewer: file " + file + " properly written\n")) << r.out;
    // Because "clearsnapshot" ran after the file was written, the two names that follow the load
    // message can only come from the file.
    EXPECT_TRUE(contains(r.out, "post vorta.viewer: file " + file +
                                    " properly loaded\noutlet 3: clear\noutlet 3: append \"1\"\noutlet 3: append far\n"))
        << r.out;
    // Only the start of this line is compared; what follows "cannot find file" is left open.
    EXPECT_TRUE(contains(r.out, "error vorta.viewer: error loading file " + path("missing.xml") + ": cannot find file "))
        << r.out;
    EXPECT_FALSE(contains(r.out, "bug vorta.viewer")) << r.out;
    // The refusal is on the console; standard error keeps no copy of the library's report.
    EXPECT_FALSE(contains(r.err, "Exception occured")) << r.err;
}

// Saves in one burst (one message box: set, store, set, store, write), to both viewers with
// the updates applied at once (defer 0) and handed to the main thread (defer 1): each snapshot
// holds the positions the messages before it gave, and so does "exportdict"; a rotation sent
// before a store is in it, a move sent after it is not.
TEST_F(ViewerMessages, SavesInOneBurstEachHoldTheirOwnMoment) {
    // Two externals by two defer values make four runs. They reuse the same file names, so each
    // run's files have to be read before the next run writes them again.
    for (const char* external : {"vorta.viewer", "vorta.viewer.embedded"}) {
        for (const char* defer : {"0", "1"}) {
            SCOPED_TRACE(std::string(external) + " @defer " + defer);
            const std::string snapshots = path("burst.xml");
            // The script has no ":pump" on purpose: with defer 1 the edits still wait for the main
            // thread when the next store, export or write arrives, and each save must nevertheless
            // hold what was sent before it. A pump between the messages would hide a save that
            // runs ahead of the edits.
            const Result r = HostFolderTest::script(
                external,
                {"format xyz", "source 1 xyz 1 2 0", "store 1", "exportdict " + path("one.json"),
                 "source 1 xyz 3 4 0", "store 2", "rotate 1 90 0 0", "store 3", "source 1 xyz 5 6 0",
                 "writesnapshot " + snapshots, "exportdict " + path("last.json")},
                {"@numsources", "1", "@defer", defer}, {});
            ASSERT_EQ(r.status, 0) << r.err;
            const std::string written = slurp(snapshots);
            // Cuts out one snapshot, from its opening tag to the next closing tag, so that a
            // position belonging to another snapshot cannot satisfy a check. A name that is not in
            // the file gives an empty string, and the check fails.
            const auto stored = [&written](const std::string& name) {
                const size_t at = written.find("<snapshot name=\"" + name + "\">");
                return at == std::string::npos ? std::string() : written.substr(at, written.find("</snapshot>", at) - at);
            };
            EXPECT_TRUE(contains(stored("1"), "x=\"1\" y=\"2\"")) << written;
            EXPECT_TRUE(contains(stored("2"), "x=\"3\" y=\"4\"")) << written;
            // Turned by 90 degrees (the plane's turn): (3, 4) goes to (-4, 3).
            EXPECT_TRUE(contains(stored("3"), "x=\"-4\" y=\"2.99999")) << written;
            // This export was sent between the first position and the second, so it must show 1 2
            // 0 although the source had moved on by the end of the burst.
            EXPECT_TRUE(contains(slurp(path("one.json")), "\"sourcespositions\" : [ 1.000000, 2.000000, 0.000000 ]"))
                << slurp(path("one.json"));
            // The turn applies to the position held when it was sent. The later 5 6 0 is exported
            // as given, not turned.
            EXPECT_TRUE(contains(slurp(path("last.json")), "\"sourcespositions\" : [ 5.000000, 6.000000, 0.000000 ]"))
                << slurp(path("last.json"));
        }
    }
}

// Bad messages as a user sends them, one row a case, to both viewers: each refused message posts
// exactly one error line that names its fault, nothing at bug level, and the viewer goes on (a
// good message afterwards moves the source and is reported).
TEST_F(ViewerMessages, EveryBadMessagePostsOneLineNamingItsFault) {
    // One row of the table. The error is kept without the leading "error" and the external's name,
    // which are added at the comparison, so that the same rows serve both viewers.
    struct Case {
        std::string message;
        std::string error;  // the one error line; empty: accepted without a word
    };
    // Start of most refusals. The rows about index lists that run past the last source and the
    // rows about rotate spell out their own start instead.
    const std::string refused = "invalid message : ";
    // The rows count on 3 sources and 4 speakers: source 3 is valid and 4 is not, and "speakers
    // xyz" needs 12 numbers, of which the fifth is the y of speaker 2. The message is quoted as it
    // was read, so 1e39 returns as 1e+39, and a valid "set" form loses its "set". 1e39 is refused
    // because it exceeds the largest float, about 3.4e38, while 1e30 still fits.
    const Case cases[] = {
        {"source 1 aed nan 0 1", refused + "source 1 aed nan 0 1 (error reading source coordinates: the azimuth nan is not a number)"},
        {"source 1 xyz 0 0 nan", refused + "source 1 xyz 0 0 nan (error reading source coordinates: the z nan is not a number)"},
        // At a valid index every coordinate form names the value, never the index.
        {"source 2 dist nan", refused + "source 2 dist nan (error reading source coordinates: the distance nan is not a number)"},
        {"source 3 azim++ nan", refused + "source 3 azim++ nan (error reading source coordinates: the azimuth step nan is not a number)"},
        {"source 2 vorta3 nan 1 0", refused + "source 2 vorta3 nan 1 0 (error reading source coordinates: the azimuth nan is not a number)"},
        {"set source 2 ae 0 nan", refused + "source 2 ae 0 nan (error reading source coordinates: the elevation nan is not a number)"},
        {"sources [2-3] xy 0 nan", refused + "sources [2-3] xy 0 nan (error reading source coordinates: the y nan is not a number)"},
        {"speaker 4 dist nan", refused + "speaker 4 dist nan (error reading speaker position: the distance nan is not a number)"},
        {"speakers xyz 0 0 1 0 nan 1 0 0 1 0 0 1", refused + "speakers xyz 0 0 1 0 nan 1 0 0 1 0 0 1 (error reading 2 th speaker position: the y nan is not a number)"},
        {"listener dist nan", refused + "listener dist nan (error reading listener position: the distance nan is not a number)"},
        // Both faults named: the index, and the value that is no number.
        {"source 9 aed nan 0 1", refused + "source 9 aed nan 0 1 (invalid source index 9, and the azimuth nan is not a number)"},
        {"source 1 aed 1e39 0 1", refused + "source 1 aed 1e+39 0 1 (error reading "
                                            "source coordinates: the azimuth 1e+39 is out of range)"},
        {"source 1 aed 0 0", refused + "source 1 aed 0 0 (not enough source coordinates. expected 3 coordinates)"},
        {"source 1 polar 1 2 3", refused + "source 1 polar 1 2 3 (unknown coordinate type polar)"},
        {"source 4 yaw 0", refused + "source 4 yaw 0 (invalid source index 4)"},
        {"source 0 xyz 0 1 0", refused + "source 0 xyz 0 1 0 (invalid source index 0)"},
        {"source -1 xyz 0 1 0", refused + "source -1 xyz 0 1 0 (invalid source index -1)"},
        {"source", refused + "source (a source index and a property or coordinate type are expected)"},
        {"source 1.5 yaw 0", refused + "source 1.5 yaw 0 (a source index and a property or coordinate type are expected)"},
        {"source 1 aperture foo", refused + "source 1 aperture foo (aperture takes one number: foo is not a number)"},
        {"source 1 yaw 1 2", refused + "source 1 yaw 1 2 (yaw takes one number)"},
        {"source 1 color 1 0 0", refused + "source 1 color 1 0 0 (color takes four numbers)"},
        {"sources [1-100000] aperture 30",
         "invalid source index 4 to 250 in sources [1-100000] aperture 30 (there are 3 sources)"},
        {"sources [2/9/12] yaw 10", "invalid source index 9, 12 in sources [2/9/12] yaw 10 (there are 3 sources)"},
        {"sources [1-3] aperture nan", refused + "sources [1-3] aperture nan (aperture takes one number: nan is not a number)"},
        {"sources [3-1] yaw 1", refused + "sources [3-1] yaw 1 (" + kIndexListForm + ")"},
        {"sources 2 yaw 1", refused + "sources 2 yaw 1 (a list of source indexes in brackets or a property expected)"},
        {"set source 9 yaw 0", refused + "source 9 yaw 0 (invalid source index 9)"},
        {"speaker 9 aed 0 0 1", refused + "speaker 9 aed 0 0 1 (invalid speaker index 9)"},
        {"speaker 1 aed foo", refused + "speaker 1 aed foo (invalid speaker message: aed takes 3 values)"},
        {"speaker 1 aed 0 nan 1", refused + "speaker 1 aed 0 nan 1 (error reading speaker position: the elevation nan is not a number)"},
        {"speakers aed 1 2", refused + "speakers aed 1 2 (not enough loudspeakers positions. expected 4 loudspeakers positions)"},
        {"listener aed inf 0 1", refused + "listener aed inf 0 1 (error reading listener position: the azimuth inf is not a number)"},
        {"listener yaw foo", refused + "listener yaw foo (yaw takes one number: foo is not a number)"},
        {"rotate 1 1e39 0 0", "invalid rotate message 1 1e+39 0 0 "
                              "(1e+39 is out of range)"},
        {"rotate 1 90", "invalid rotate message 1 90 (a source index (0 for every source) and three angles in degrees "
                        "expected)"},
        {"rotate 1 foo 0 0", "invalid rotate message 1 foo 0 0 (foo is not a number)"},
        {"source 1 aed 0 0 1e30", ""},  // far, but a position: drawn at the edge
        {"source 2 aed 1e9 0 1", ""},
    };
    // One session per viewer; after each case a good move (azimuth 10 + the case's number) and a
    // query whose answer ends the case's part of the output.
    for (const char* external : {"vorta.viewer", "vorta.viewer.embedded"}) {
        // All rows of a viewer share one session, so a row must not change the number of sources
        // or speakers: later rows, and the line that separates the parts, depend on both.
        std::vector<std::string> script = {":pump"};
        // The first row is followed by a move to azimuth 10, the second by one to 11, and so on.
        // Since each row has its own azimuth, the report of an earlier move cannot pass for this
        // one.
        for (size_t k = 0; k < std::size(cases); ++k)
            script.insert(script.end(), {cases[k].message, ":pump", "source 1 aed " + std::to_string(10 + k) + " 0 1",
                                         ":pump", "getnumsources"});
        const Result r = HostFolderTest::script(external, script, {"@numsources", "3", "@numspeakers", "4"}, {});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(linesStarting(r.out, "bug ").empty()) << r.out;
        // Splits the output at each answer to "getnumsources". A new part is opened after every
        // answer, so n rows give n + 1 parts, the last holding whatever follows the final answer.
        // Start-up output falls into the first part, where an error line would count against the
        // first row.
        std::vector<std::vector<std::string>> parts(1);
        for (const std::string& line : lines(r.out)) {
            if (line == "outlet 6: numsources 3")
                parts.emplace_back();
            else
                parts.back().push_back(line);
        }
        // This has to stop the test before the loop reads parts[k]: a session that ended early or
        // swallowed a query has fewer parts, and the index would run past the end.
        ASSERT_EQ(parts.size(), std::size(cases) + 1) << r.out;
        for (size_t k = 0; k < std::size(cases); ++k) {
            const Case& c = cases[k];
            SCOPED_TRACE(std::string(external) + ": " + c.message);
            // Every error line of the part is collected and the whole list compared, so a second
            // line for the same fault fails just as a missing one does.
            std::vector<std::string> errors;
            for (const std::string& line : parts[k])
                if (line.rfind("error ", 0) == 0) errors.push_back(line);
            if (c.error.empty())
                EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
            else
                EXPECT_EQ(errors, std::vector<std::string>{"error " + std::string(external) + ": " + c.error});
            const std::string moved = "outlet 0: source 1 aed ";
            // The row's own message may have moved source 1 as well, as the distance of 1e30 does,
            // so one matching report among several is enough. The prefix is tested first, and stod
            // then reads only the azimuth, stopping at the blank after it. The tolerance allows
            // for rounding in the reported angle.
            EXPECT_TRUE(std::any_of(parts[k].begin(), parts[k].end(), [&](const std::string& line) {
                return line.rfind(moved, 0) == 0 && std::fabs(std::stod(line.substr(moved.size())) - double(10 + k)) < 1e-3;
            })) << ::testing::PrintToString(parts[k]);
        }
    }
}

TEST_F(ViewerMessages, HostileSnapshotFilesKeepTheStoredSnapshots) {
    const std::string bad = path("bad.xml");
    const std::string deep = path("deep.xml");
    // The file breaks off inside a tag, after an index too large for 32 bits and a coordinate that
    // is not a number. The stream is a temporary, so it is closed at the end of this statement,
    // before maxhost reads the file.
    std::ofstream(bad) << "<?xml version=\"1.0\"?><snapshots><snapshot name=\"x\"><source index=\"99999999999\" x=\"nan\"";
    {
        // 20000 elements are opened and none is closed, which tests a reader that goes deeper with
        // each level. The enclosing block closes the stream, so the file is complete when the
        // viewer runs.
        std::ofstream out(deep);
        for (int i = 0; i < 20000; ++i) out << "<a>";
    }
    Result r = viewer({":pump", "store keep", "readsnapshot " + bad, "readsnapshot " + deep, "readsnapshot 3",
                       "clearsnapshot missing extra", ":pump", "store again", ":pump"},
                      {"@numsources", "2"});
    // A crash while reading either file would show up here as a status other than 0.
    ASSERT_EQ(r.status, 0) << r.err;
    // "keep" was stored before all the bad messages and "again" after them. Both in one list means
    // that neither failed read, nor the malformed "clearsnapshot", emptied the store, and that
    // storing still works.
    EXPECT_TRUE(contains(r.out, "outlet 3: clear\noutlet 3: append keep\noutlet 3: append again\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "invalid message : readsnapshot 3")) << r.out;
}

// "writesnapshot" writes a regular file into an existing folder, or says why not: it makes no
// folder and never replaces a folder (or a device) of the file's name.
TEST_F(ViewerMessages, SnapshotsAreWrittenIntoAnExistingFolderOnly) {
    namespace fs = std::filesystem;
    // None of the three folders in the first path exists, the second path is itself a folder, and
    // the third can be written. They are tried in that order, so the good write also shows that
    // two refusals do not block the next one.
    const std::string missing = path("no/such/folder/s.xml"), folder = path("afolder"), good = path("s.xml");
    fs::create_directory(folder);
    Result r = viewer({":pump", "store a", "writesnapshot " + missing, "writesnapshot " + folder, "writesnapshot " + good,
                       "writesnapshot 1 2", ":pump"},
                      {"@numsources", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string error = "error vorta.viewer: ";
    // Each entry begins with the std::string error, which makes all three the same type, as the
    // braced list needs. The newline added in the check pins the end of the line, so extra text
    // after the reason would fail.
    for (const std::string& line : {error + "error writing file " + missing + ": \"" + missing +
                                        "\" cannot be written: No such file or directory (the folder \"" +
                                        path("no/such/folder") + "\" does not exist)",
                                    error + "error writing file " + folder + ": \"" + folder +
                                        "\" is a folder, not a file",
                                    error + "invalid message : writesnapshot 1 2 (one file name, or none, expected)"})
        EXPECT_TRUE(contains(r.out, line + "\n")) << line << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, "post vorta.viewer: file " + good + " properly written\n")) << r.out;
    // Looking at the topmost folder is enough: creating any part of no/such/folder would have
    // created "no" first.
    EXPECT_FALSE(fs::exists(path("no")));
    // The folder must still be a folder after the refused write, not a file that took its place.
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_regular_file(good));
}

}  // namespace
}  // namespace viewertest
