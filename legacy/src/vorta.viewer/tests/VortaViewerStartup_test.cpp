// What the viewers show and send at start: the initial scene (sources on the unit circle, the
// default loudspeaker layout) is in place and announced once when the object is made, so a
// position sent before the main thread's first turn (by a loadbang, in Max) is kept, drawn and
// stored, and never overwritten by the defaults.
#include "VortaViewerHost.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace viewertest {
namespace {

class ViewerStartup : public ViewerHostTest {
protected:
    // The direction, in degrees clockwise from the top, of the centre of the pixels of the
    // sources' colour (125, 255, 0) in the upper half of the picture, seen from its centre; NaN
    // when there are none.
    static double upperSourceDirection(const juce::Image& image) {
        const double cx = image.getWidth() / 2.0, cy = image.getHeight() / 2.0;
        double sx = 0, sy = 0;
        long count = 0;
        for (int y = 0; y < image.getHeight() / 2; ++y)
            for (int x = 0; x < image.getWidth(); ++x) {
                const juce::Colour c = image.getPixelAt(x, y);
                if (c.getGreen() > 200 && c.getRed() > 90 && c.getRed() < 160 && c.getBlue() < 60) {
                    sx += x - cx;
                    sy += cy - y;
                    ++count;
                }
            }
        if (count == 0) return std::nan("");
        return std::atan2(sx, sy) * 180.0 / 3.14159265358979323846;
    }
};

TEST_F(ViewerStartup, PositionSentBeforeTheFirstTurnIsKeptDrawnAndStored) {
    struct Case {
        const char* className;
        std::vector<std::string> before;  // a patcher view for the box
        const char* picture;               // the command that paints it
    } const cases[] = {{"vorta.viewer", {}, ":snapshot "},
                       {"vorta.viewer.embedded", {":view unlocked 600 600", ":rect 0 0 300 300"}, ":paint "}};
    for (const Case& c : cases) {
        const std::string file = path(std::string(c.className) + ".png");
        std::vector<std::string> lines = c.before;
        for (const std::string& line : {std::string("source 1 aed 45 0 1"), std::string(":pump"), c.picture + file,
                                        std::string("getsourcespositions")})
            lines.push_back(line);
        Result r = script(c.className, lines, {"@numsources", "3", "@numspeakers", "4"}, {});
        ASSERT_EQ(r.status, 0) << r.err;
        // The scene announced once at creation, then the message; the first turn sends nothing more.
        EXPECT_EQ(linesStarting(r.out, "outlet 0: source "),
                  (std::vector<std::string>{"outlet 0: source 1 aed 0. 0. 1.", "outlet 0: source 2 aed 120. 0. 1.",
                                            "outlet 0: source 3 aed -120. 0. 1.", "outlet 0: source 1 aed 45. 0. 1."}))
            << c.className << "\n" << r.out;
        EXPECT_EQ(linesStarting(r.out, "outlet 1: speakers "),
                  std::vector<std::string>{"outlet 1: speakers aed -45.00001525878906 0. 1. 45. 0. 1. 135. 0. 1. "
                                           "-135. 0. 0.9999999403953552"})
            << c.className << "\n" << r.out;
        const std::vector<std::string> stored = linesStarting(r.out, "outlet 6: sourcespositions 0.70710");
        EXPECT_EQ(stored.size(), 1u) << c.className << "\n" << r.out;
        const juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(file));
        ASSERT_TRUE(image.isValid()) << file;
        // Only source 1 is in the upper half (the others are at 120 and 240 degrees), front right.
        EXPECT_NEAR(upperSourceDirection(image), 45.0, 6.0) << c.className;
    }
}

}  // namespace
}  // namespace viewertest
