// Stereo pairs: width messages and limits, reports, state, wheel and the arc of the top view.
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace viewer::testing;

namespace
{

// A view with one pair, one metre above the origin on the screen. The listener is added after the
// set-up messages, so these are not among the recorded changes.
struct StereoFixture
{
    StereoFixture()
    {
        view.ProcessMessage(Msg("/stereo/number 1"), zsp::MessageFlag());
        view.ProcessMessage(Msg("/stereo/1/xyz 0 1 0"), zsp::MessageFlag());
        view.AddViewerListener(&rec);
    }
    // Members are destroyed in reverse order, rec before view, so the listener must be taken out
    // here while both still exist.
    ~StereoFixture() { view.RemoveViewerListener(&rec); }
    // The collection counts from 0 while addresses count from 1: Get(0) is /stereo/1.
    viewer::StereoPair& pair() { return view.GetStereoPairs().Get(0); }

    viewer::ViewerComponent view;
    RecordingListener rec;
};

// Pure cyan is (0, 255, 255). The limits leave room for blended edges, and a grey never passes
// because its red equals its green and blue.
bool stereoIsCyanish(juce::Colour c) { return c.getRed() < 90 && c.getGreen() > 180 && c.getBlue() > 180; }

} // namespace

TEST(ViewerStereoPair, WidthLimitsReportsAndState)
{
    StereoFixture f;
    EXPECT_EQ(f.pair().GetColor(), juce::Colours::cyan);
    EXPECT_FLOAT_EQ(f.pair().GetStereoWidth(), 30.0f);
    EXPECT_EQ(f.pair().GetRootPattern().ToString(), zsp::String("/stereo/1"));
    // The width is appended after the state of the base element, so it is looked up as the last
    // entry.
    zsp::OscBundle const fresh = f.pair().GetCurrentStateAsOscBundle();
    EXPECT_EQ(fresh[fresh.Size() - 1].GetMessage()->ToString(), zsp::String("/stereo/1/width 30"));

    struct Case
    {
        zsp::OscMessage message;
        bool handled;
        float width;       // afterwards
        char const* report; // null: nothing reported
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // The rows run in order on one pair. The fourth leaves 12.5, which each refused row after it
    // must preserve without a report. 1e300 is finite as a double but too large for a float, and
    // is refused like infinity.
    Case const cases[] = {
        {Msg("/stereo/1/width -40"), true, 40.0f, "/stereo/1/width 40"},
        {Msg("/stereo/1/width 500"), true, 180.0f, "/stereo/1/width 180"},
        {Msg("/stereo/1/width 180"), true, 180.0f, "/stereo/1/width 180"}, // unchanged, reported again
        {Msg("/stereo/1/width 12.5"), true, 12.5f, "/stereo/1/width 12.5"},
        {Msg("/stereo/1/width \"wide\""), false, 12.5f, nullptr},
        {Msg("/stereo/1/width 10 20"), false, 12.5f, nullptr},
        {Msg("/stereo/1/width"), false, 12.5f, nullptr},
        {MsgD("/stereo/1/width", static_cast<double>(nan)), false, 12.5f, nullptr},
        {MsgD("/stereo/1/width", std::numeric_limits<double>::infinity()), false, 12.5f, nullptr},
        {MsgD("/stereo/1/width", 1e300), false, 12.5f, nullptr},
        {Msg("/stereo/2/width 50"), false, 12.5f, nullptr},
    };
    for (Case const& c : cases)
    {
        // Cleared for each row, so that the count below covers a single message.
        f.rec.changed.clear();
        bool handled = false;
        try
        {
            handled = f.view.ProcessMessage(c.message, zsp::MessageFlag());
        }
        catch (std::exception const&)
        {
            handled = false; // addressing errors of the collection
        }
        EXPECT_EQ(handled, c.handled) << c.message.ToString();
        EXPECT_FLOAT_EQ(f.pair().GetStereoWidth(), c.width) << c.message.ToString();
        if (c.report == nullptr)
            EXPECT_TRUE(f.rec.changed.empty()) << c.message.ToString();
        else
        {
            // Asserts the count first because the next line indexes the list.
            ASSERT_EQ(f.rec.changed.size(), 1u) << c.message.ToString();
            EXPECT_EQ(f.rec.changed[0], zsp::String(c.report));
        }
    }
    // The replay flag applies without a report.
    f.rec.changed.clear();
    // A flag built from 1 is silent: the width changes, but nothing reaches the listener.
    EXPECT_TRUE(f.view.ProcessMessage(Msg("/stereo/1/width 60"), zsp::MessageFlag(1)));
    EXPECT_FLOAT_EQ(f.pair().GetStereoWidth(), 60.0f);
    EXPECT_TRUE(f.rec.changed.empty());
    zsp::OscBundle const state = f.pair().GetCurrentStateAsOscBundle();
    EXPECT_EQ(state[state.Size() - 1].GetMessage()->ToString(), zsp::String("/stereo/1/width 60"));
}

TEST(ViewerStereoPair, WheelChangesWidthOrHeight)
{
    StereoFixture f;
    f.view.ProcessMessage(Msg("/stereo/1/width 10"), zsp::MessageFlag());
    // The braces set the remaining fields to zero, so the vertical step is the sole movement.
    juce::MouseWheelDetails down{};
    down.deltaY = -1.0f;
    // Unselected: nothing.
    f.pair().mouseWheelMove(WheelEvent(f.view, juce::ModifierKeys::altModifier), down);
    EXPECT_FLOAT_EQ(f.pair().GetStereoWidth(), 10.0f);
    // From here on the pair is selected, which the wheel handler demands in addition to being
    // visible, editable and not muted.
    f.pair().Select(true);
    f.pair().mouseWheelMove(WheelEvent(f.view, juce::ModifierKeys::altModifier), down);
    EXPECT_FLOAT_EQ(f.pair().GetStereoWidth(), 10.0f); // 10 − 20 folds back to 10
    // Command acts like alt: 10 - 20 = -10, stored as 10.
    f.pair().mouseWheelMove(WheelEvent(f.view, juce::ModifierKeys::commandModifier), down);
    EXPECT_FLOAT_EQ(f.pair().GetStereoWidth(), 10.0f);
    juce::MouseWheelDetails up{};
    up.deltaY = 0.5f;
    // Half a unit upward adds 20 * 0.5 = 10 degrees, from 10 to 20.
    f.pair().mouseWheelMove(WheelEvent(f.view, juce::ModifierKeys::altModifier), up);
    EXPECT_FLOAT_EQ(f.pair().GetStereoWidth(), 20.0f);
    // Shift moves the height by the plain wheel step, from 0 to 0.5, and leaves the width alone.
    f.pair().mouseWheelMove(WheelEvent(f.view, juce::ModifierKeys::shiftModifier), up);
    EXPECT_NEAR(f.pair().GetPosition().z, 0.5, 1e-9);
    f.pair().mouseWheelMove(WheelEvent(f.view, juce::ModifierKeys()), up); // the view zooms instead
    EXPECT_FLOAT_EQ(f.pair().GetStereoWidth(), 20.0f);
    // Muted: nothing.
    f.view.ProcessMessage(Msg("/stereo/1/mute 1"), zsp::MessageFlag());
    // The pair is still selected, so muting is what blocks this step. Width and height are both
    // checked below.
    f.pair().mouseWheelMove(WheelEvent(f.view, juce::ModifierKeys::altModifier), up);
    EXPECT_FLOAT_EQ(f.pair().GetStereoWidth(), 20.0f);
    EXPECT_NEAR(f.pair().GetPosition().z, 0.5, 1e-9);
}

TEST(ViewerStereoPair, ArcInTheTopViewOnly)
{
    StereoFixture f;
    // Without the grid no grid lines can cross the pixels probed below.
    f.view.ProcessMessage(Msg("/grid/mode \"none\""), zsp::MessageFlag());
    // Scale 179 px/m: the pair at (300, 121), the arc of radius 179 around (300, 300), ±15°.
    juce::Image const top = SnapshotToPng(f.view, "stereo-pair-xy");
    // Maps an angle, clockwise from the upward direction, to the nearest pixel on the circle. 0°
    // gives (300, 121), 90° gives (479, 300) and 12° gives (337, 125).
    auto onArc = [](double degrees) {
        double const r = degrees * juce::MathConstants<double>::pi / 180.0;
        return juce::Point<int>(static_cast<int>(std::lround(300.0 + 179.0 * std::sin(r))),
                                static_cast<int>(std::lround(300.0 - 179.0 * std::cos(r))));
    };
    // The default width of 30 reaches 15° to either side. The samples stay inside that range but
    // keep away from 0°, where the icon and label are drawn; 25° and 90° lie outside it.
    for (double d : {-12.0, -8.0, 8.0, 12.0})
        EXPECT_TRUE(stereoIsCyanish(top.getPixelAt(onArc(d).x, onArc(d).y))) << d;
    for (double d : {-25.0, 25.0, 90.0})
        EXPECT_FALSE(stereoIsCyanish(top.getPixelAt(onArc(d).x, onArc(d).y))) << d;
    EXPECT_TRUE(stereoIsCyanish(top.getPixelAt(310, 121))); // the icon, beside its label

    f.view.ProcessMessage(Msg("/display/viewpoint \"xz\""), zsp::MessageFlag());
    juce::Image const front = f.view.createComponentSnapshot(f.view.getLocalBounds(), false, 1.0f);
    // The same pixels were cyan in the top view, so their change shows that the arc is gone.
    for (double d : {-12.0, 12.0})
        EXPECT_FALSE(stereoIsCyanish(front.getPixelAt(onArc(d).x, onArc(d).y))) << d;

    // At the origin: a zero-radius arc and the icon, nothing else.
    f.view.ProcessMessage(Msg("/display/viewpoint \"xy\""), zsp::MessageFlag());
    f.view.ProcessMessage(Msg("/stereo/1/xyz 0 0 0"), zsp::MessageFlag());
    juce::Image const centre = f.view.createComponentSnapshot(f.view.getLocalBounds(), false, 1.0f);
    // The icon has moved to the screen centre with the pair, and its former place at (300, 121)
    // must be empty again.
    EXPECT_TRUE(stereoIsCyanish(centre.getPixelAt(308, 292)));
    EXPECT_FALSE(stereoIsCyanish(centre.getPixelAt(onArc(0.0).x, onArc(0.0).y)));
}
