// zorvoverb~.control's parameter outlet through maxhost: the whole state on creation and "bang",
// each change from a message or an attribute leaving as the message zorvoverb~ understands once
// the main thread has run, "reset", and the editor's pages painted to PNG.
#include "ZorvoVerbControlHost.h"

#include "testing/ZorvoGuiImageProperties.h"

#include <algorithm>
#include <cstdlib>

namespace controltest {
namespace {

class ControlOutlet : public ControlHostTest {
protected:
    // The heads of the complete state of a box with n sources, in the order it leaves.
    static std::vector<std::string> wholeState(int sources) {
        std::vector<std::string> heads;
        for (int i = 1; i <= sources; ++i) heads.push_back("source " + std::to_string(i));
        for (const char* h : {"direct 0.", "room 0.", "early 0.", "cluster 0.", "reverb gain", "reverb tr0", "reverb trl",
                              "reverb trm", "reverb trh", "reverb fl", "reverb fh", "early start", "early end",
                              "early distr", "early shape", "early width", "cluster start", "cluster end",
                              "cluster distr", "reverb start", "reverb modaldensity", "reverb air", "reverb infinite",
                              "reverb airfreq", "speakers xyz"})
            heads.emplace_back(h);
        return heads;
    }
};

TEST_F(ControlOutlet, CreationAndBangSendTheWholeStateInOrder) {
    Result created = control({}, {"@numsources", "2", "@numspeakers", "3", "@format", "xyz"});
    ASSERT_EQ(created.status, 0) << created.err;
    const std::vector<std::string> heads = outletHeads(created.out);
    const std::vector<std::string> expected = wholeState(2);
    ASSERT_GE(heads.size(), expected.size()) << created.out;
    EXPECT_EQ(std::vector<std::string>(heads.begin(), heads.begin() + static_cast<long>(expected.size())), expected)
        << created.out;
    const std::vector<std::string> out = linesStarting(created.out, "outlet 0: ");
    for (const char* line : {"outlet 0: direct 0. 0. 0. 0. 250. 4000.", "outlet 0: reverb tr0 2.",
                             "outlet 0: reverb gain 0.", "outlet 0: reverb air 1", "outlet 0: reverb infinite 0",
                             "outlet 0: reverb airfreq 10000.", "outlet 0: reverb fh 8000."})
        EXPECT_NE(std::find(out.begin(), out.end(), line), out.end()) << line << "\n" << created.out;
    EXPECT_EQ(out.front().rfind("outlet 0: source 1 xyz ", 0), 0u) << out.front();
    EXPECT_EQ(std::count(out[2 + 24].begin(), out[2 + 24].end(), ' '), 3 + 9) << out[2 + 24];  // three points

    Result banged = control({":pump", "bang"}, {"@numsources", "2", "@numspeakers", "3", "@format", "xyz"});
    ASSERT_EQ(banged.status, 0) << banged.err;
    const std::vector<std::string> again = outletHeads(banged.out);
    ASSERT_GE(again.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(again.end() - static_cast<long>(expected.size()), again.end()), expected)
        << banged.out;
    // The record read back by the attributes mirrors the editor.
    Result read = control({":pump", "gettr0", "getroomairabsorption", "getearly_start", "getcluster"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(linesStarting(read.out, "outlet 1: "),
              (std::vector<std::string>{"outlet 1: tr0 2.", "outlet 1: roomairabsorption 1",
                                        "outlet 1: early_start 22.219999313354492",
                                        "outlet 1: cluster 0. 0. 0. 0. 250. 4000."}))
        << read.out;
}

TEST_F(ControlOutlet, PositionSentBeforeTheFirstTurnIsKeptAndTheLayoutLeavesOnce) {
    // A loadbang's message reaches the box before the main thread's first turn: the scene's
    // initial state is already in place (sent once with the whole state) and does not return.
    Result r = control({"source 1 aed 45 0 1", ":pump", "getsourcespositions"}, {"@numsources", "3", "@numspeakers", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(linesStarting(r.out, "outlet 0: source "),
              (std::vector<std::string>{"outlet 0: source 1 aed 0. 0. 1.", "outlet 0: source 2 aed 120. 0. 1.",
                                        "outlet 0: source 3 aed -120. 0. 1.", "outlet 0: source 1 aed 45. 0. 1."}))
        << r.out;
    EXPECT_EQ(linesStarting(r.out, "outlet 0: speakers "),
              std::vector<std::string>{
                  "outlet 0: speakers aed -45.00001525878906 0. 1. 45. 0. 1. 135. 0. 1. -135. 0. 0.9999999403953552"})
        << r.out;
    EXPECT_EQ(linesStarting(r.out, "outlet 1: sourcespositions 0.7071067094802856 0.7071068286895752 0. ").size(), 1u)
        << r.out;
}

TEST_F(ControlOutlet, ChangesLeaveOnceTheMainThreadRuns) {
    struct Case {
        std::vector<std::string> lines;
        const char* sent;      // the last parameter-outlet line
        const char* attribute;  // read back
        const char* value;
    } const cases[] = {
        {{"tr0 2.5"}, "outlet 0: reverb tr0 2.5", "tr0", "outlet 1: tr0 2.5"},
        {{"reverb tr0 2.5"}, "outlet 0: reverb tr0 2.5", "tr0", "outlet 1: tr0 2.5"},
        {{"reverb tr0 100"}, "outlet 0: reverb tr0 30.", "tr0", "outlet 1: tr0 30."},
        {{"gain -40"}, "outlet 0: reverb gain -30.", "gain", "outlet 1: gain -30."},
        {{"reverb air 0"}, "outlet 0: reverb air 0", "roomairabsorption", "outlet 1: roomairabsorption 0"},
        {{"reverb infinite 1"}, "outlet 0: reverb infinite 1", "infinite", "outlet 1: infinite 1"},
        {{"early start 30"}, "outlet 0: early start 30.", "early_start", "outlet 1: early_start 30."},
        {{"cluster distr 0.25"}, "outlet 0: cluster distr 0.25", "cluster_distr", "outlet 1: cluster_distr 0.25"},
        {{"direct g0 0.5"}, "outlet 0: direct -3.0103001594543457 0. 0. 0. 250. 4000.", "direct",
         "outlet 1: direct -3.0103001594543457 0. 0. 0. 250. 4000."},
        {{"early hlshelf -3 0 0 0 250 4000"}, "outlet 0: early -3. 0. 0. 0. 250. 4000.", "early",
         "outlet 1: early -3. 0. 0. 0. 250. 4000."},
    };
    for (const Case& c : cases) {
        std::vector<std::string> script = {":pump"};
        script.insert(script.end(), c.lines.begin(), c.lines.end());
        script.push_back(":pump");
        script.push_back(std::string("get") + c.attribute);
        Result r = control(script);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> out = linesStarting(r.out, "outlet 0: ");
        ASSERT_FALSE(out.empty()) << r.out;
        EXPECT_EQ(out.back(), c.sent) << c.lines[0] << "\n" << r.out;
        EXPECT_EQ(linesStarting(r.out, "outlet 1: "), std::vector<std::string>{c.value}) << c.lines[0] << "\n" << r.out;
    }
    // Off the main thread (one box for the whole table): the same messages once ":pump" has run.
    std::vector<std::string> script = {":pump"};
    for (const Case& c : cases)
        if (std::string(c.attribute) != "tr0" || c.lines[0] == "tr0 2.5") script.push_back(c.lines[0]);
    script.push_back(":pump");
    Result threaded = control(script, {}, {"--threaded"});
    ASSERT_EQ(threaded.status, 0) << threaded.err;
    const std::vector<std::string> out = linesStarting(threaded.out, "outlet 0: ");
    for (const Case& c : cases) {
        if (std::string(c.attribute) != "tr0" || c.lines[0] == "tr0 2.5") {
            EXPECT_NE(std::find(out.begin(), out.end(), c.sent), out.end()) << c.sent << "\n" << threaded.out;
        }
    }
}

TEST_F(ControlOutlet, RoomSizeAndTheCountsAtCreation) {
    // A room size sets the eight derived values, announced in the time structure's order.
    Result idle = control({":pump", ":pump"});
    Result room = control({":pump", "roomsize 100.", ":pump"});
    ASSERT_EQ(room.status, 0) << room.err;
    const std::vector<std::string> before = outletHeads(idle.out);
    std::vector<std::string> heads = outletHeads(room.out);
    ASSERT_GE(heads.size(), before.size());
    heads.erase(heads.begin(), heads.begin() + static_cast<long>(before.size()));
    EXPECT_EQ(heads, (std::vector<std::string>{"early start", "early end", "early distr", "cluster start", "cluster end",
                                               "cluster distr", "reverb start", "reverb modaldensity"}))
        << room.out;

    // 100 sources are 64: the whole state holds 64 "source" messages before the filters.
    Result many = control({}, {"@numsources", "100"});
    ASSERT_EQ(many.status, 0) << many.err;
    const std::vector<std::string> state = outletHeads(many.out);
    ASSERT_GE(state.size(), 65u) << many.out;
    EXPECT_EQ(state[63], "source 64");
    EXPECT_EQ(state[64], "direct 0.");
}

TEST_F(ControlOutlet, SettingTheCurrentValueSendsNothingAndResetReturnsTheDefaults) {
    Result idle = control({":pump", ":pump"});
    Result same = control({":pump", "tr0 2", "reverb air 1", "direct 0 0 0 0 250 4000", ":pump"});
    ASSERT_EQ(idle.status, 0) << idle.err;
    ASSERT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(linesStarting(same.out, "outlet 0: "), linesStarting(idle.out, "outlet 0: ")) << same.out;

    // "reset" reaches the control's own handler: the editor's filters, then its time structure.
    Result moved = control({":pump", "tr0 7", "direct gains 1 2 3 4", ":pump", "reset", ":pump", "gettr0", "getdirect"});
    ASSERT_EQ(moved.status, 0) << moved.err;
    std::vector<std::string> out = linesStarting(moved.out, "outlet 0: ");
    const auto after = std::find(out.begin(), out.end(), "outlet 0: reverb tr0 7.");
    ASSERT_NE(after, out.end()) << moved.out;
    out.erase(out.begin(), after + 1);
    ASSERT_GE(out.size(), 5u) << moved.out;
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 5),
              (std::vector<std::string>{"outlet 0: direct 0. 0. 0. 0. 250. 4000.", "outlet 0: room 0. 0. 0. 0. 250. 4000.",
                                        "outlet 0: early 0. 0. 0. 0. 250. 4000.",
                                        "outlet 0: cluster 0. 0. 0. 0. 250. 4000.", "outlet 0: reverb tr0 2."}))
        << moved.out;
    // Then only the time structure that the room-size step moved away and back.
    for (auto line = out.begin() + 5; line != out.end(); ++line)
        EXPECT_TRUE(line->rfind("outlet 0: early ", 0) == 0 || line->rfind("outlet 0: cluster ", 0) == 0 ||
                    line->rfind("outlet 0: reverb start ", 0) == 0 || line->rfind("outlet 0: reverb modaldensity ", 0) == 0)
            << *line;
    EXPECT_EQ(linesStarting(moved.out, "outlet 1: "),
              (std::vector<std::string>{"outlet 1: tr0 2.", "outlet 1: direct 0. 0. 0. 0. 250. 4000."}));
}

TEST_F(ControlOutlet, FreedWithItsWindowOpenAndChangesQueued) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    // Off the main thread the changes wait in the queue; the script ends and the box is freed.
    Result r = control({"open", ":pump", "open", ":dblclick", ":pump", "tr0 7", "reverb air 0", "direct g0 0.5", "bang",
                        "reset", "wclose", "open"},
                       {}, {"--threaded"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(linesStarting(r.out, "error ").empty()) << r.out;
    EXPECT_TRUE(linesStarting(r.out, "bug ").empty()) << r.out;
}

// The "Vorta" tab's plane shows about 1.1 m around the listener: sources 2 m and 5 m away are
// drawn at its edge towards them, one near in the middle of the plane, so all three show.
TEST_F(ControlOutlet, VortaTabShowsEverySource) {
    const std::string path = snapshotPath("control-Vorta-far-sources.png");
    Result r = control({":pump", "source 1 aed 30 0 2", "source 2 aed -170 0 5", "source 3 aed 90 0 0.5", ":pump",
                        ":snapshot " + path + " Vorta"},
                       {"@numsources", "3", "@numspeakers", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    const juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(path));
    ASSERT_TRUE(image.isValid());
    const std::vector<juce::Rectangle<int>> discs = legacy::zorvogui::testing::SourceDiscs(image);
    ASSERT_EQ(discs.size(), 3u);
    // The plane: the area the axes cross, its origin at the crossing.
    const juce::Point<int> origin = legacy::zorvogui::testing::AxesCrossing(image, {0, 40, 500, 400});
    int upRight = 0, downLeft = 0;
    for (const juce::Rectangle<int>& d : discs) {
        const juce::Point<int> c = d.getCentre();
        upRight += c.x > origin.x + 60 && c.y < origin.y - 60 ? 1 : 0;  // 30 degrees, 2 m
        downLeft += c.x < origin.x && c.y > origin.y + 60 ? 1 : 0;       // -170 degrees, 5 m
    }
    EXPECT_EQ(upRight, 1);
    EXPECT_EQ(downLeft, 1);
}

TEST_F(ControlOutlet, PagesPaintToPng) {
    for (const char* page : {"Time Structure", "filters", "Vorta"}) {
        std::string file = std::string("control-") + page + ".png";
        std::replace(file.begin(), file.end(), ' ', '-');
        const std::string path = snapshotPath(file);
        Result r = control({":pump", "source 1 xyz 1 1 0", "direct gains -6 3 0 -3", "tr0 4", ":pump",
                            ":snapshot " + path + " " + page},
                           {"@numsources", "3", "@numspeakers", "4"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.out, "snapshot written to " + path)) << r.out;
    }
    Result wrong = control({":snapshot " + snapshotPath("none.png") + " Nothing"});
    ASSERT_EQ(wrong.status, 0) << wrong.err;
    EXPECT_TRUE(contains(wrong.out, "snapshot: no page named Nothing")) << wrong.out;
}

}  // namespace
}  // namespace controltest
