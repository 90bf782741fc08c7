// vorta.viewer.embedded through maxhost: created from its box dictionary (and refused with a bad
// one), a 256 x 128 box showing the view one pixel inside its frame, no window attributes or
// messages and orders that close up, edits made with the box's mouse reported out of the outlets,
// and the box painted into PNG files in the three layouts.
#include "VortaViewerHost.h"

#include <juce_graphics/juce_graphics.h>

namespace viewertest {
namespace {

class ViewerEmbedded : public ViewerHostTest {
protected:
    Result embedded(const std::vector<std::string>& lines, const std::vector<std::string>& box) const {
        return HostFolderTest::script("vorta.viewer.embedded", lines, box, {});
    }
};

TEST_F(ViewerEmbedded, CreatedFromItsDictionaryWithoutWindowAttributes) {
    Result r = embedded({":pump", "getpatching_rect", "getnumsources", "getformat", "getlayout", "open", "wclose",
                         "getwidth", "getwindowtitle", "generatexml"},
                        {"@numsources", "3", "@numspeakers", "2", "@format", "xyz"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(linesStarting(r.out, "outlet 6: "),
              (std::vector<std::string>{"outlet 6: patching_rect 0. 0. 256. 128.", "outlet 6: numsources 3",
                                        "outlet 6: format xyz", "outlet 6: layout single"}));
    EXPECT_EQ(linesStarting(r.out, "error "),
              (std::vector<std::string>{"error vorta.viewer.embedded: doesn't understand \"open\"",
                                        "error vorta.viewer.embedded: doesn't understand \"wclose\"",
                                        "error vorta.viewer.embedded: doesn't understand \"getwidth\"",
                                        "error vorta.viewer.embedded: doesn't understand \"getwindowtitle\""}));
    const std::string page = slurp(path("vorta.viewer.embedded.maxref.xml"));
    for (const auto& [attribute, order] : std::vector<std::pair<std::string, std::string>>{
             {"numsources", "1"}, {"format", "3"}, {"sourcespositions", "4"}, {"zoom", "6"}, {"orientationmode", "31"}}) {
        const size_t at = page.find("<attribute name=\"" + attribute + "\" get=");
        ASSERT_NE(at, std::string::npos) << attribute;
        const size_t end = page.find("</attributelist>", at);
        EXPECT_NE(page.substr(at, end - at).find("type=\"int\" value=\"" + order + "\""), std::string::npos)
            << attribute;
    }

    Result refused = embedded({}, {"@numsources"});
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE(contains(refused.out, "error vorta.viewer.embedded: error parsing dictionary")) << refused.out;
}

TEST_F(ViewerEmbedded, MouseEditsInTheBoxLeaveByTheOutlets) {
    // Source 1 at 0.2 m ahead is drawn above the centre (127, 63) of the 254 x 126 view.
    Result r = embedded({":view unlocked 600 400", ":pump", "source 1 xyz 0. 0.2 0.", ":paint " + path("before.png"),
                         "getsourcespositions", ":mouse down 127 40 16", ":mouse drag 160 40 16", ":mouse up 160 40", ":mouse leave 160 40",
                         ":pump", "getsourcespositions"},
                        {"@numsources", "1", "@format", "xyz"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> moves = linesStarting(r.out, "outlet 0: source 1 xyz ");
    ASSERT_FALSE(moves.empty()) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 5: source 1 selected 1")) << r.out;
    const std::vector<std::string> stored = linesStarting(r.out, "outlet 6: sourcespositions ");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_NE(stored[0], stored[1]);
}

// With "autozoom" the zoom follows the farthest source while the box paints, once: the zoom is
// set when it no longer fits, and a paint whose zoom fits changes nothing. Once every paint set
// it again (stepping it up and down), and each change redrew the box: maxhost never came back.
TEST_F(ViewerEmbedded, AutoZoomSettlesInOnePaint) {
    Result r = embedded({":view unlocked 600 400", ":pump", "autozoom 1", "source 1 xyz 0. 1.5 0.", ":pump",
                         ":paint " + path("a.png"), ":pump", ":paint " + path("b.png"), ":pump", "getzoom"},
                        {"@numsources", "1", "@format", "xyz"});
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t moved = r.out.find("outlet 0: source 1 xyz 0. 1.5 0.\n");
    ASSERT_NE(moved, std::string::npos) << r.out;
    const std::vector<std::string> zooms = linesStarting(r.out.substr(moved), "outlet 5: zoom ");
    ASSERT_FALSE(zooms.empty()) << r.out;
    EXPECT_LE(zooms.size(), 2u) << r.out;  // the zoom that fits, at most once more
    const std::vector<std::string> asked = linesStarting(r.out, "outlet 6: zoom ");
    ASSERT_EQ(asked.size(), 1u) << r.out;
    EXPECT_EQ(asked[0].substr(10), zooms.back().substr(10)) << r.out;
    EXPECT_NE(zooms.back(), "outlet 5: zoom 1.") << r.out;  // the source 1.5 m away sets it
}

TEST_F(ViewerEmbedded, BoxPaintedInTheThreeLayouts) {
    for (const char* layout : {"single", "leftright", "topbottom"}) {
        const std::string file = snapshotPath(std::string("embedded-viewer-") + layout + ".png");
        Result r = embedded({":view unlocked 900 900", ":pump", ":rect 20 30 " + std::string(layout[0] == 't' ? "256 512" : "512 256"),
                             "numareas 1", "showareas 1", "areas 1 xy -0.9 0.2 -0.2 0.9 -0.9 0.9",
                             "areas 1 color 1. 0.2 0.2 0.5", "source 2 aed 45 0 0.7", "source 2 aperture 120",
                             "listener xyz 0. -0.3 0.", std::string("layout ") + layout, ":pump", ":paint " + file},
                            {"@numsources", "3", "@numspeakers", "5"});
        ASSERT_EQ(r.status, 0) << r.err;
        const juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(file));
        ASSERT_TRUE(image.isValid()) << file;
        EXPECT_EQ(image.getWidth(), layout[0] == 't' ? 256 : 512);
        EXPECT_EQ(image.getPixelAt(0, 0).getARGB(), 0xffffffffu);  // the frame
        int painted = 0, probes = 0;  // the view covers the box inside its frame
        for (int y = 4; y < image.getHeight() - 4; y += 16)
            for (int x = 4; x < image.getWidth() - 4; x += 16, ++probes)
                painted += image.getPixelAt(x, y).getARGB() != 0xffffffffu ? 1 : 0;
        EXPECT_GT(painted, probes * 3 / 4) << layout;
    }
    Result tiny = embedded({":view locked", ":rect 0 0 2 2", ":pump", ":paint " + path("tiny.png")}, {});
    ASSERT_EQ(tiny.status, 0) << tiny.err;
    const juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(path("tiny.png")));
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getPixelAt(1, 1).getARGB(), 0xffffffffu);  // nothing drawn below 3 pixels
}

TEST_F(ViewerEmbedded, BadValuesAndBoxCommandsKeepTheBoxWorking) {
    for (const char* defer : {"0", "1"}) {
        const std::string file = path(std::string("bad-") + defer + ".png");
        Result r = HostFolderTest::script(
            "vorta.viewer.embedded",
            {":view unlocked", ":pump", std::string("defer ") + defer, "zoom nan", "numsources -3", "numsources 2",
             "yaw 1e999 foo", "listener rpy 1e999 2 3", "source 1 aed nan 0 1", "sources [1-99999999999] yaw 1",
             "layout bogus", ":rect 0 0 1e6 1e6", ":paint " + path("huge.png"), "patching_rect 1e999 0 -1e999 1e999", ":pump",
             ":rect 0 0 300 200",
             // A shoebox corner 1e30 m away and an offset of 1e30 pixels once overflowed the drawing.
             "showshoebox 1", "shoeboxcorners -1 -1e30 0 4 -3 0", "xoffset 1e30", ":paint " + path("far.png"), "xoffset 0", ":mouse wheel 100 100 0 0 1e30",
             ":mouse down 5000 5000 255", ":mouse up -5 -5", ":mouse leave 1 1", ":pump", "getlayout",
             ":paint " + file},
            {"@numsources", "2"}, {"--threaded"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(contains(r.out, "outlet 6: layout bogus")) << r.out;  // shown as the single layout
        const juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(file));
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), 300);
        EXPECT_NE(image.getPixelAt(150, 100).getARGB(), 0xffffffffu);
    }
}

}  // namespace
}  // namespace viewertest
