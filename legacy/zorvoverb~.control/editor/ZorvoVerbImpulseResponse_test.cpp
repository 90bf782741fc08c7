// The impulse-response sketch: time span, grid and zoom limits, envelope placement, early and
// cluster times relative to each other, early heights from the shape, and a painted view.
#include "ZorvoVerbImpulseResponse.h"

#include "testing/ZorvoGuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace legacy {
namespace zorvogui {
namespace {

class ImpulseView : public ::testing::Test {
protected:
    juce::ScopedJuceInitialiser_GUI gui;
    ImpulseResponseComponent view{8};
    void wheel(float d) { view.mouseWheelMove(testing::MouseAt(view, 10.0f, 10.0f, testing::Left()), testing::Wheel(d)); }
};

TEST_F(ImpulseView, SpanGridAndZoomLimits) {
    EXPECT_EQ(view.getWidth(), 500);
    EXPECT_FLOAT_EQ(view.GetSpan(), 400.0f);
    std::vector<int> grid = view.GetGridTimes();
    ASSERT_EQ(grid.size(), 19u);
    EXPECT_EQ(grid.front(), 20);
    EXPECT_EQ(grid.back(), 380);
    EXPECT_NEAR(view.GetEnvelopeBounds(0).getX(), 95.37f / 400.0f * 500.0f, 1e-3f);
    for (int i = 0; i < 40; ++i) wheel(1.0f);
    EXPECT_FLOAT_EQ(view.GetSpan(), 100.0f);
    EXPECT_EQ(view.GetGridTimes().back(), 80);
    for (int i = 0; i < 80; ++i) wheel(-1.0f);
    EXPECT_FLOAT_EQ(view.GetSpan(), 800.0f);
    EXPECT_EQ(view.GetGridTimes().back(), 780);
    wheel(1.0f);
    EXPECT_NEAR(view.GetZoom(), 0.25f * std::pow(2.0f, 0.15f), 1e-6f);
}

TEST_F(ImpulseView, EnvelopesScaleWithTheDecay) {
    view.SetDecayTime(2.0f);
    const juce::Rectangle<float> low = view.GetEnvelopeBounds(0);
    EXPECT_NEAR(low.getWidth(), 5.0f * 500.0f, 1e-2f);  // 2000 ms over a 400 ms span
    EXPECT_NEAR(low.getY(), 100.0f, 1e-3f);
    EXPECT_NEAR(low.getHeight(), 100.0f, 1e-3f);
    EXPECT_NEAR(view.GetEnvelopeBounds(2).getWidth(), 2.5f * 500.0f, 1e-2f);  // relative decay 0.5
}

TEST_F(ImpulseView, ClusterTimesFollowTheEarlyOnes) {
    view.SetEarlyStart(22.22f);
    view.SetEarlyEnd(39.71f);
    view.SetClusterStart(42.47f);
    view.SetClusterEnd(105.64f);
    EXPECT_NEAR(view.GetClusterStartOffset(), 20.25f, 1e-4f);
    EXPECT_NEAR(view.GetClusterEndOffset(), 65.93f, 1e-4f);
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const float t = view.GetEarlyDelays()[j] + view.GetClusterDelays()[i];
            lowest = std::min(lowest, t), highest = std::max(highest, t);
        }
    EXPECT_NEAR(lowest, 42.47f, 1e-3f);
    EXPECT_NEAR(highest, 105.64f, 1e-3f);
    view.SetClusterStart(10.0f);  // below the early start + 1
    EXPECT_FLOAT_EQ(view.GetClusterStartOffset(), 1.0f);
    view.SetEarlyStart(50.0f);  // above the early end: held at it
    for (int i = 0; i < 8; ++i) {
        EXPECT_GE(view.GetEarlyDelays()[i], 39.71f - 1e-4f);
        EXPECT_LE(view.GetEarlyDelays()[i], 39.71f + 3.2879817f + 1e-4f);
    }
}

TEST_F(ImpulseView, EarlyHeightsFollowTheShape) {
    view.SetEarlyShape(0.0f);
    EXPECT_NEAR(std::fabs(view.GetEarlyGains()[0]), 8.0f, 1e-3f);
    for (int i = 1; i < 8; ++i) EXPECT_NEAR(view.GetEarlyGains()[i], 0.0f, 1e-6f) << i;
    view.SetEarlyShape(7.0f);  // limited to 1
    EXPECT_NEAR(std::fabs(view.GetEarlyGains()[7]), 8.0f, 1e-3f);
    view.setVisible(true);  // the sketch paints only while visible
    const juce::Image image = testing::PaintOffscreen(view);
    EXPECT_GT(testing::CountPixels(image, juce::Colour(0xffb5b5b5)), 500 * 200 / 3);
    // The frame darkens the top edge.
    EXPECT_LT(image.getPixelAt(250, 0).getBrightness(), juce::Colour(0xffb5b5b5).getBrightness() - 0.1f);
}

}  // namespace
}  // namespace zorvogui
}  // namespace legacy
