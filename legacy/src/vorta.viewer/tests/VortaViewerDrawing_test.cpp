// What the viewers show, read from their PNG snapshots by properties rather than whole images:
// the direction labels inside the picture and clear of the sources, a selected source's value text
// clear of the listener, and every source drawn, those beyond the view at its edge.
#include "VortaViewerHost.h"

#include "testing/ZorvoGuiImageProperties.h"

#include <cmath>

namespace viewertest {
namespace {

using legacy::zorvogui::testing::AxesCrossing;
using legacy::zorvogui::testing::CountWhiteIn;
using legacy::zorvogui::testing::IsPureWhite;
using legacy::zorvogui::testing::SourceDiscs;

class ViewerDrawing : public ViewerHostTest {
protected:
    juce::Image load(const std::string& file) const {
        const juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(file));
        EXPECT_TRUE(image.isValid()) << file;
        return image;
    }

    // No white text pixel within 3 pixels of the picture's edges, away from the axes.
    static void expectNothingWhiteOnTheEdges(const juce::Image& image, juce::Point<int> origin) {
        const int W = image.getWidth(), H = image.getHeight();
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const bool edge = x < 3 || y < 3 || x >= W - 3 || y >= H - 3;
                const bool axis = std::abs(x - origin.x) <= 2 || std::abs(y - origin.y) <= 2;
                if (edge && !axis) {
                    ASSERT_FALSE(IsPureWhite(image.getPixelAt(x, y))) << x << " " << y;
                }
            }
    }
};

// Sources in front, on the left and on the right, where the labels "front", "left" and "right"
// belong: each label is still drawn, whole, beside the source, and none touches the edges.
TEST_F(ViewerDrawing, DirectionLabelsStayInsideAndClearOfTheSources) {
    const std::string file = snapshotPath("labels-and-sources.png");
    Result r = viewer({":pump", "source 1 aed 0 0 1", "source 2 aed -90 0 1", "source 3 aed 90 0 1", "sources aperture 10",
                       ":pump", ":snapshot " + file},
                      {"@numsources", "3", "@numspeakers", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    const juce::Image image = load(file);
    ASSERT_EQ(image.getWidth(), 400);
    const juce::Point<int> origin = AxesCrossing(image, image.getBounds());
    expectNothingWhiteOnTheEdges(image, origin);
    const std::vector<juce::Rectangle<int>> discs = SourceDiscs(image);
    ASSERT_EQ(discs.size(), 3u);
    // The white of each label, outside the axes and the discs: a whole word's worth.
    auto labelWhite = [&](juce::Rectangle<int> band) {
        int n = 0;
        for (int y = band.getY(); y < band.getBottom(); ++y)
            for (int x = band.getX(); x < band.getRight(); ++x) {
                bool covered = std::abs(x - origin.x) <= 2 || std::abs(y - origin.y) <= 2;
                for (const juce::Rectangle<int>& d : discs) covered = covered || d.expanded(3).contains(x, y);
                n += !covered && IsPureWhite(image.getPixelAt(x, y)) ? 1 : 0;
            }
        return n;
    };
    // (A whole label shows some 30 pure white pixels; one under a disc a few.)
    EXPECT_GT(labelWhite({0, 0, 400, 24}), 15);               // front
    EXPECT_GT(labelWhite({0, origin.y - 40, 60, 80}), 15);    // left
    EXPECT_GT(labelWhite({340, origin.y - 40, 60, 80}), 15);  // right
    EXPECT_GT(labelWhite({0, 376, 400, 24}), 15);             // back, where no source is
}

// At the embedded viewer's 256 x 128, a selected source just in front of the listener: its value
// text goes where it hides nothing of the listener, and the labels stay inside the box.
TEST_F(ViewerDrawing, ValueTextKeepsOffTheListener) {
    const std::vector<std::string> start = {":view unlocked", ":pump", "source 1 xyz 0. 0.2 0.", ":paint " + path("a.png")};
    std::vector<std::string> selected = start;
    selected.insert(selected.end(), {":mouse down 127 40 16", ":pump", ":paint " + path("b.png")});
    ASSERT_EQ(HostFolderTest::script("vorta.viewer.embedded", selected, {"@numsources", "1"}, {}).status, 0);
    const juce::Image plain = load(path("a.png")), chosen = load(path("b.png"));
    ASSERT_EQ(chosen.getWidth(), 256);
    const juce::Point<int> origin = AxesCrossing(chosen, chosen.getBounds().reduced(1));
    expectNothingWhiteOnTheEdges(chosen.getClippedImage(chosen.getBounds().reduced(1)), origin - juce::Point<int>(1, 1));
    // The listener below the source's disc is the same with the source selected as without.
    const std::vector<juce::Rectangle<int>> discs = SourceDiscs(chosen);
    ASSERT_EQ(discs.size(), 1u);
    const int top = discs[0].getBottom() + 5;  // below the selection ring
    int changed = 0;
    for (int y = top; y < origin.y + 20; ++y)
        for (int x = origin.x - 25; x <= origin.x + 25; ++x) changed += plain.getPixelAt(x, y) != chosen.getPixelAt(x, y);
    EXPECT_EQ(changed, 0);
    EXPECT_GT(CountWhiteIn(chosen, discs[0].expanded(3)), CountWhiteIn(plain, discs[0].expanded(3)));  // the ring
}

// Sources 5 m and 1e30 m away are beyond the view: each is drawn at the edge towards it; the one
// 1 m away where it is.
TEST_F(ViewerDrawing, SourcesBeyondTheViewAreMarkedAtTheEdge) {
    const std::string file = snapshotPath("sources-beyond-the-view.png");
    Result r = viewer({":pump", "source 1 aed 30 0 5", "source 2 aed -120 0 1e30", "source 3 aed 180 0 0.5", ":pump",
                       ":snapshot " + file},
                      {"@numsources", "3", "@numspeakers", "4"});
    ASSERT_EQ(r.status, 0) << r.err;
    const juce::Image image = load(file);
    const juce::Point<int> origin = AxesCrossing(image, image.getBounds());
    const std::vector<juce::Rectangle<int>> discs = SourceDiscs(image);
    ASSERT_EQ(discs.size(), 3u);
    int atTheEdge = 0;
    for (const juce::Rectangle<int>& d : discs) {
        const juce::Point<int> c = d.getCentre();
        const bool edge = c.x < 30 || c.y < 30 || c.x > image.getWidth() - 30 || c.y > image.getHeight() - 30;
        if (!edge) continue;
        ++atTheEdge;
        // Towards the source: 30 degrees is up and right, -120 degrees down and left.
        const bool first = c.x > origin.x && c.y < origin.y, second = c.x < origin.x && c.y > origin.y;
        EXPECT_TRUE(first || second) << c.toString();
    }
    EXPECT_EQ(atTheEdge, 2);
}

}  // namespace
}  // namespace viewertest
