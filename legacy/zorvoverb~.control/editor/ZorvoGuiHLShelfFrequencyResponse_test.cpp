// The shelving response view: axes, handle picking and dragging, wheel steps, notification rules
// and the painted curve, with synthesised mouse events on an offscreen view.
#include "ZorvoGuiHLShelfFrequencyResponse.h"

#include "testing/ZorvoGuiTestSupport.h"

#include <gtest/gtest.h>

namespace legacy {
namespace zorvogui {
namespace {

using namespace testing;

// Counts the callbacks so a test can compare exact numbers. With removeFrom set it unregisters in
// the middle of a notification, which changes the view's listener set while it is being walked.
struct ResponseCounter : HLShelfFrequencyResponseComponentListener {
    int changes = 0;
    int closes = 0;
    HLShelfFrequencyResponseComponent* removeFrom = nullptr;  // removes itself on the first call
    void HLShelfParametersChanged(HLShelfFrequencyResponseComponent*) override {
        ++changes;
        if (removeFrom != nullptr) removeFrom->removeListener(this);
    }
    void HLShelfCloseRequested() override { ++closes; }
};

class ResponseView : public ::testing::Test {
protected:
    ResponseView() : view("direct") {
        // At 150 pixels for 60 dB one dB is 2.5 pixels high; the pixel positions in the tests rest
        // on this size.
        view.setSize(192, 150);
        view.addListener(&counter);
    }
    // Sends only the mouseDown. A test that needs the gesture finished has to send mouseUp itself.
    void press(float x, float y) {
        view.mouseDown(MouseAt(view, x, y, Left()));
    }
    // Declared before the view, so JUCE is initialised before the view is built and shut down only
    // after it is destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    HLShelfFrequencyResponseComponent view;
    ResponseCounter counter;
};

TEST_F(ResponseView, AxesSpanTheView) {
    EXPECT_FLOAT_EQ(view.FrequencyToX(20.0f), 0.0f);
    EXPECT_NEAR(view.FrequencyToX(20000.0f), 192.0f, 1e-3f);
    // On a log axis the middle is sqrt(20 * 20000) = 632.456 Hz, hence half of 192.
    EXPECT_NEAR(view.FrequencyToX(632.456f), 96.0f, 1e-2f);  // geometric middle
    EXPECT_FLOAT_EQ(view.GainToY(30.0f), 0.0f);
    EXPECT_FLOAT_EQ(view.GainToY(-30.0f), 150.0f);
    EXPECT_FLOAT_EQ(view.GainToY(0.0f), 75.0f);
    EXPECT_FLOAT_EQ(view.GetHandleRadius(), 5.0f);
    // The handle size follows the height: 150 pixels gave 5, 60 pixels give 3.
    view.setSize(192, 60);
    EXPECT_FLOAT_EQ(view.GetHandleRadius(), 3.0f);
}

TEST_F(ResponseView, BandHandleDragIsLimitedAfterTheGlobalGain) {
    // The negative global gain is what brings the limit into play: with 0 dB a drag to the top
    // would ask for exactly 30.
    view.SetGain(-10.0f);
    const juce::Point<float> low = view.GetBandCentre(HLShelfFrequencyResponseComponent::kLowBand);
    press(low.x, low.y);
    EXPECT_EQ(view.GetSelectedHandle(), HLShelfFrequencyResponseComponent::kLowBand);
    view.mouseDrag(MouseAt(view, low.x, 0.0f, Left()));  // 30 dB at the top, minus -10: 40, limited
    EXPECT_FLOAT_EQ(view.GetParameters().lowGain, 30.0f);
    view.mouseUp(MouseAt(view, low.x, 0.0f, Left()));
}

TEST_F(ResponseView, CrossoverDragsStopAtTheAxisEnds) {
    // No call here sets 250 and 4000 Hz, so the presses find the lines only while these are the
    // view's starting crossovers.
    const float xl = view.FrequencyToX(250.0f), xh = view.FrequencyToX(4000.0f);
    press(xh, 140.0f);
    EXPECT_EQ(view.GetSelectedHandle(), HLShelfFrequencyResponseComponent::kHighCrossover);
    // x 400 is past the right edge at 192; unlimited, the log axis would give about 20 *
    // 1000^(400/192), some 35 MHz.
    view.mouseDrag(MouseAt(view, 400.0f, 140.0f, Left()));
    EXPECT_FLOAT_EQ(view.GetParameters().highFrequency, 20000.0f);
    view.mouseUp(MouseAt(view, 400.0f, 140.0f, Left()));
    press(xl, 140.0f);
    EXPECT_EQ(view.GetSelectedHandle(), HLShelfFrequencyResponseComponent::kLowCrossover);
    // Left of the view: unlimited, x -50 would mean about 3.3 Hz.
    view.mouseDrag(MouseAt(view, -50.0f, 140.0f, Left()));
    EXPECT_FLOAT_EQ(view.GetParameters().lowFrequency, 20.0f);
}

TEST_F(ResponseView, PickingOrderAndEmptyPresses) {
    // Far from every handle: nothing selected, a drag changes nothing.
    press(60.0f, 10.0f);
    EXPECT_EQ(view.GetSelectedHandle(), HLShelfFrequencyResponseComponent::kNoHandle);
    // Read after the press, so that only a notification from the drag itself could make the
    // comparison fail.
    const int before = counter.changes;
    view.mouseDrag(MouseAt(view, 70.0f, 40.0f, Left()));
    EXPECT_EQ(counter.changes, before);
    view.mouseUp(MouseAt(view, 70.0f, 40.0f, Left()));
    // The low band's square and the low crossover line both within reach: the band wins.
    view.SetLowFrequency(21.0f);
    const juce::Point<float> low = view.GetBandCentre(HLShelfFrequencyResponseComponent::kLowBand);
    // Guards the setup: 21 Hz lies at about x 1.4, and unless the band centre is within the 5
    // pixel half side of it, the press would not put the two handles in competition.
    ASSERT_LT(std::abs(low.x - view.FrequencyToX(21.0f)), 5.0f);
    press(low.x, low.y);
    EXPECT_EQ(view.GetSelectedHandle(), HLShelfFrequencyResponseComponent::kLowBand);
    // Leaving the view drops the selection even though no mouseUp was sent.
    view.mouseExit(MouseAt(view, low.x, low.y, Left()));
    EXPECT_EQ(view.GetSelectedHandle(), HLShelfFrequencyResponseComponent::kNoHandle);
}

TEST_F(ResponseView, NotificationRules) {
    zorvodsp::HLShelfParameters p = view.GetParameters();
    const int start = counter.changes;
    view.SetParameters(p, true, false);  // equal, not forced: nothing
    EXPECT_EQ(counter.changes, start);
    view.SetParameters(p, true, true);
    EXPECT_EQ(counter.changes, start + 1);
    p.highGain = 40.0f;  // kept unchanged by the view
    // The value differs, so it is stored, but with notify false the listener stays silent.
    view.SetParameters(p, false, false);
    EXPECT_EQ(counter.changes, start + 1);
    EXPECT_FLOAT_EQ(view.GetParameters().highGain, 40.0f);
    view.ResetParameters();
    view.ResetParameters();  // already the defaults: still notifies
    // One forced set plus two resets make three.
    EXPECT_EQ(counter.changes, start + 3);
    view.mouseWheelMove(MouseAt(view, 10.0f, 10.0f, Left()), Wheel(0.5f));  // no handle: notifies once
    EXPECT_EQ(counter.changes, start + 4);
    // The wheel turn without a handle was announced, yet the values are still the defaults from
    // the reset.
    EXPECT_FALSE(view.GetParameters() != zorvodsp::HLShelfParameters());
    view.addListener(&counter);  // already present
    view.NotifyCloseRequested();
    // Were the second registration kept as a duplicate, the count would be 2.
    EXPECT_EQ(counter.closes, 1);
}

TEST_F(ResponseView, WheelStepsAndSelfRemovingListeners) {
    const float xh = view.FrequencyToX(4000.0f);
    press(xh, 140.0f);
    // One full wheel unit doubles a crossover: 4000 Hz becomes 8000 Hz.
    view.mouseWheelMove(MouseAt(view, xh, 140.0f, Left()), Wheel(1.0f));
    EXPECT_NEAR(view.GetParameters().highFrequency, 8000.0f, 0.05f);  // the press itself sets about 4000
    // Taken after the wheel moved the high crossover, so the press uses the band's centre as it is
    // by then.
    const juce::Point<float> mid = view.GetBandCentre(HLShelfFrequencyResponseComponent::kMidBand);
    view.mouseUp(MouseAt(view, xh, 140.0f, Left()));
    press(mid.x, mid.y);
    ASSERT_EQ(view.GetSelectedHandle(), HLShelfFrequencyResponseComponent::kMidBand);
    const float gain = view.GetParameters().midGain;
    view.mouseWheelMove(MouseAt(view, mid.x, mid.y, Left()), Wheel(0.5f));
    // A wheel unit is worth 15 percent of the 60 dB axis, so half a unit adds 4.5 dB.
    EXPECT_FLOAT_EQ(view.GetParameters().midGain, gain + 0.5f * 60.0f * 0.15f);

    // The set is ordered by address, so either of the two may come first; each must still be
    // called exactly once although both leave during the walk.
    ResponseCounter first, second;
    first.removeFrom = &view;
    second.removeFrom = &view;
    view.addListener(&first);
    view.addListener(&second);
    view.NotifyParametersChanged();
    EXPECT_EQ(first.changes, 1);
    EXPECT_EQ(second.changes, 1);
    view.NotifyParametersChanged();
    // Both have left by now, so the sum stays at 2.
    EXPECT_EQ(first.changes + second.changes, 2);
}

TEST_F(ResponseView, PaintsTheBackgroundAndTheResponse) {
    view.SetGain(6.0f);
    const juce::Image image = PaintOffscreen(view);
    // Above +6 dB only the background and the grid; below it the filled response.
    const int top = static_cast<int>(view.GainToY(8.0f));
    // More than half of the 100 by 55 pixels must be plain background; the rest is room for grid
    // lines.
    EXPECT_GT(CountPixelsIn(image, {40, 0, 100, top}, juce::Colour(0xffdbdbdb)), 100 * top / 2);
    const juce::Colour fill = juce::Colour(0xffdbdbdb).overlaidWith(HLShelfFrequencyResponseComponent::kCurveColour);
    const int below = static_cast<int>(view.GainToY(4.0f));
    // The sampled strip has 100 * 10 = 1000 pixels, so again more than half must match the blended
    // colour.
    EXPECT_GT(CountPixelsIn(image, {40, below, 100, 10}, fill, 3), 500);
}

}  // namespace
}  // namespace zorvogui
}  // namespace legacy
