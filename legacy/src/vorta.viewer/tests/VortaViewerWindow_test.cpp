// vorta.viewer's window through maxhost: opened on an X display (the tests run under Xvfb) at the
// stored corner, closed and reopened, refused moves and resizes, and without a display a clear
// refusal while the object keeps working.
#include "VortaViewerHost.h"

#include <cstdlib>
#include <optional>

namespace viewertest {
namespace {

// Each test sends one script of messages to a viewer box and then judges the text that comes back.
// Answers to the get messages arrive on outlet 6, refusals as "warn" or "error" lines. Message
// order matters: ":pump" gives the main thread its turn, so it stands between a request such as
// "open" and the question about its result.
class ViewerWindow : public ViewerHostTest {};

// Restores DISPLAY when the test ends.
class ViewerDisplayUnset {
public:
    ViewerDisplayUnset() {
        // Copied into a string before unsetenv, since the pointer from getenv may not outlive a
        // change of the environment.
        if (const char* display = std::getenv("DISPLAY")) saved = display;
        unsetenv("DISPLAY");
    }
    ~ViewerDisplayUnset() {
        // A DISPLAY that was unset stays unset, while one set to an empty string comes back empty;
        // the optional keeps the two apart.
        if (saved) setenv("DISPLAY", saved->c_str(), 1);
    }

private:
    std::optional<std::string> saved;
};

TEST_F(ViewerWindow, OpenCloseAndTheWindowRules) {
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none, as an unset one does.
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
    Result r = viewer({":pump", "wclose", "getwindowtopleft", "windowtopleft 100 200", "open", ":pump",
                       "getwindowtopleft", "windowtitle Hall", ":dblclick", ":pump", "getwindowtopleft", "wclose", ":pump",
                       "getwindowtopleft", "open", "windowresizeable 0", ":pump", "width 700", "getwidth",
                       "windowmoveable 0", "windowtopleft 0 0", "windowtopleft 5 5", "source 1 xyz 0.5 0.5 0",
                       ":snapshot " + snapshotPath("window-viewer-open.png")},
                      {"@numsources", "3", "@numspeakers", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    // One answer per get message, in order: the corner before any move, 100 200 as set while the
    // window was closed, then 0 0 after the double click and again after closing. The whole list
    // is compared, so an extra answer fails too.
    EXPECT_EQ(linesStarting(r.out, "outlet 6: "),
              (std::vector<std::string>{"outlet 6: windowtopleft 50. 800.", "outlet 6: windowtopleft 100. 200.",
                                        "outlet 6: windowtopleft 0. 0.", "outlet 6: windowtopleft 0. 0.",
                                        "outlet 6: width 700"}));
    // Two "windowtopleft" messages follow "windowmoveable 0", yet one warning is expected: the
    // first repeats the 0 0 last reported, the second asks for 5 5.
    EXPECT_EQ(linesStarting(r.out, "warn "),
              (std::vector<std::string>{"warn vorta.viewer: this window is not resizeable",
                                        "warn vorta.viewer: this window is not moveable"}));
    EXPECT_TRUE(linesStarting(r.out, "error ").empty()) << r.out;
    EXPECT_TRUE(contains(r.out, "snapshot written to")) << r.out;
}

TEST_F(ViewerWindow, WithoutADisplayTheWindowIsRefusedAndTheObjectWorks) {
    Result r;
    {
        // The inner scope ends the guard right after the run, so DISPLAY is back before an
        // assertion can leave the test.
        const ViewerDisplayUnset noDisplay;
        r = viewer({":pump", "open", ":pump", "source 1 yaw 30", "getyaw", "wclose", ":pump"}, {"@numsources", "1"});
    }
    ASSERT_EQ(r.status, 0) << r.err;
    // Exactly one error: "wclose" with no window open adds none.
    EXPECT_EQ(linesStarting(r.out, "error "),
              std::vector<std::string>{"error vorta.viewer: no display: windows cannot be opened"});
    EXPECT_TRUE(contains(r.out, "outlet 6: yaw 30.")) << r.out;
}

// The view as the window shows it, painted offscreen in the three layouts: sources with their
// apertures, loudspeakers, the listener and an area.
TEST_F(ViewerWindow, SnapshotsOfTheThreeLayouts) {
    // The two-plane layouts double one side, 800 by 400 or 400 by 800, which leaves each plane the
    // 400 by 400 of the single one.
    const struct {
        const char* layout;
        const char* width;
        const char* height;
    } layouts[] = {{"single", "400", "400"}, {"leftright", "800", "400"}, {"topbottom", "400", "800"}};
    for (const auto& l : layouts) {
        const std::string file = snapshotPath(std::string("window-viewer-") + l.layout + ".png");
        Result r = viewer({":pump", "numareas 2", "showareas 1", "areas 1 xy -0.9 0.2 -0.2 0.9 -0.9 0.9",
                           "areas 1 color 1. 0.2 0.2 0.5", "areas 2 xy 0.3 -0.3 0.9 -0.3 0.9 -0.9 0.3 -0.9",
                           "areas 2 color 0.2 0.4 1. 0.5", "source 1 xyz -0.6 0.6 0.", "source 2 aed 45 0 0.7",
                           "source 3 aed 170 0 0.5", "source 2 aperture 120", "listener xyz 0. -0.3 0.",
                           "listener yaw 30", std::string("layout ") + l.layout, std::string("width ") + l.width,
                           std::string("height ") + l.height, ":pump", ":snapshot " + file},
                          {"@numsources", "3", "@numspeakers", "5"});
        ASSERT_EQ(r.status, 0) << r.err;
        // Checks that the picture was reported as written; its pixels are not examined here.
        EXPECT_TRUE(contains(r.out, "snapshot written to " + file)) << r.out;
        EXPECT_TRUE(linesStarting(r.out, "error ").empty()) << r.out;
    }
}

}  // namespace
}  // namespace viewertest
