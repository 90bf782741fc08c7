// The listener: icons by view point and headphones, L key, alt+wheel yaw, turning from above,
// ring and state.
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace viewer::testing;

namespace
{

// Compares pixel by pixel over the size of a and stops at the first difference. The sizes
// themselves are not compared; the callers pass snapshots of one view at the same scale.
bool listenerSameImage(juce::Image const& a, juce::Image const& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

double listenerYawDegrees(viewer::Listener const& l) { return l.GetOrientation().ToEulerZYX().yaw * 180.0 / M_PI; }

} // namespace

// Walks the view points first without headphones and then with them, and compares the icons by
// address, which works because the listener keeps its drawables for its whole life.
TEST(ViewerListenerElement, IconsByViewPointAndHeadphones)
{
    viewer::ViewerComponent view;
    viewer::Listener& l = view.GetListener();
    EXPECT_FALSE(l.IsEditable());
    EXPECT_EQ(l.GetColor(), juce::Colour(0x00000000));
    auto iconIn = [&](char const* viewPoint) {
        zsp::OscMessage m{zsp::OscAddressPattern("/display/viewpoint")};
        m.Add(viewPoint);
        view.ProcessMessage(m, zsp::MessageFlag());
        return l.GetCurrentIcon();
    };
    juce::Drawable const* top = iconIn("xy");
    juce::Drawable const* front = iconIn("xz");
    juce::Drawable const* right = iconIn("yz");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(front, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_NE(top, front);
    EXPECT_NE(front, right);
    EXPECT_EQ(iconIn("ae"), front);
    EXPECT_TRUE(view.ProcessMessage(Msg("/listener/headphones/visible 1"), zsp::MessageFlag()));
    EXPECT_NE(iconIn("xy"), top);
    EXPECT_NE(iconIn("xz"), front);
    EXPECT_NE(iconIn("ae"), front);
    EXPECT_EQ(iconIn("yz"), right); // the same with or without headphones
    for (char const* vp : {"xy", "xz", "yz", "ae"})
    {
        iconIn(vp);
        SnapshotToPng(view, (juce::String("listener-headphones-") + vp).toRawUTF8());
    }
    // State: the base's "/color" is transparent black; the headphones switch closes it.
    EXPECT_TRUE(view.ProcessMessage(Msg("/listener/headphones/visible 2"), zsp::MessageFlag()));
    zsp::OscBundle const state = l.GetCurrentStateAsOscBundle();
    // The headphones were on since the 1 sent earlier; the 2 is accepted as a boolean but reads as
    // false, which shows here.
    EXPECT_EQ(state[state.Size() - 1].GetMessage()->ToString(), zsp::String("/listener/headphones/visible false"));
    // Without this flag the loop would pass silently on a state with no colour message.
    bool sawColour = false;
    for (auto const& e : state)
        if (e.GetMessage()->GetPattern().ToString() == zsp::String("/listener/color"))
        {
            sawColour = true;
            EXPECT_EQ(e.GetMessage()->ToString(), zsp::String("/listener/color 0 0 0 0"));
        }
    EXPECT_TRUE(sawColour);
    EXPECT_ANY_THROW(view.ProcessMessage(Msg("/listener/mute 1"), zsp::MessageFlag()));
}

// Runs as one sequence: visibility, yaw, selection and view point carry over from step to step, so
// moving a step can change what later ones expect.
TEST(ViewerListenerElement, KeyWheelAndTurning)
{
    viewer::ViewerComponent view;
    viewer::Listener& l = view.GetListener();
    RecordingListener rec;
    view.AddViewerListener(&rec);
    // L flips the visibility and is consumed; shift+L is not.
    EXPECT_TRUE(l.keyPressed(juce::KeyPress('l')));
    EXPECT_FALSE(l.isVisible());
    EXPECT_TRUE(l.keyPressed(juce::KeyPress('l')));
    EXPECT_TRUE(l.isVisible());
    EXPECT_FALSE(l.keyPressed(juce::KeyPress('l', juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE(l.isVisible());

    juce::MouseWheelDetails up{};
    up.deltaY = 1.0f;
    // One wheel event and the yaw expected after it. The yaw adds up over the rows: 0 while not
    // editable, then 20, then 40 as shift does not stop the turn, and 40 from there on, as command
    // or a missing alt does.
    struct Case
    {
        bool editable;
        juce::ModifierKeys mods;
        double yaw; // afterwards
    };
    Case const cases[] = {
        {false, juce::ModifierKeys::altModifier, 0.0},
        {true, juce::ModifierKeys::altModifier, 20.0},
        {true, juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier), 40.0},
        {true, juce::ModifierKeys(juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier), 40.0},
        {true, juce::ModifierKeys::commandModifier, 40.0},
        {true, juce::ModifierKeys(), 40.0},
    };
    // The wheel is ignored on an unselected listener, so without this each row would leave the yaw
    // at 0.
    l.Select(true);
    for (Case const& c : cases)
    {
        view.ProcessMessage(zsp::OscMessage::CreateFromText(zsp::String(c.editable ? "/listener/editable 1"
                                                                                   : "/listener/editable 0")),
                            zsp::MessageFlag());
        rec.changed.clear();
        l.mouseWheelMove(WheelEvent(view, c.mods), up);
        EXPECT_NEAR(listenerYawDegrees(l), c.yaw, 1e-4) << c.mods.getRawFlags();
    }
    // The report of the last turn.
    view.ProcessMessage(Msg("/listener/editable 1"), zsp::MessageFlag());
    // Emptied so that the report checked below can only come from this turn.
    rec.changed.clear();
    l.mouseWheelMove(WheelEvent(view, juce::ModifierKeys::altModifier), up);
    ASSERT_FALSE(rec.changed.empty());
    EXPECT_TRUE(rec.changed.back().StartsWith(zsp::String("/listener/orientation")));

    // From above the icon turns with the yaw; from the front it does not.
    view.ProcessMessage(Msg("/listener/orientation 0 0 0 1"), zsp::MessageFlag());
    // The listener was selected above, so the ring is in all four images and cannot cause a
    // difference by itself.
    juce::Image const straight = view.createComponentSnapshot(view.getLocalBounds(), false, 1.0f);
    view.ProcessMessage(Msg("/listener/yaw 90"), zsp::MessageFlag());
    juce::Image const turned = SnapshotToPng(view, "listener-selected-yaw-90");
    EXPECT_FALSE(listenerSameImage(straight, turned));
    view.ProcessMessage(Msg("/display/viewpoint \"xz\""), zsp::MessageFlag());
    juce::Image const frontTurned = view.createComponentSnapshot(view.getLocalBounds(), false, 1.0f);
    view.ProcessMessage(Msg("/listener/orientation 0 0 0 1"), zsp::MessageFlag());
    juce::Image const frontStraight = view.createComponentSnapshot(view.getLocalBounds(), false, 1.0f);
    EXPECT_TRUE(listenerSameImage(frontTurned, frontStraight));
    // rec was declared after view and is destroyed before it, so it has to be removed first.
    view.RemoveViewerListener(&rec);
}

// Selects a listener that was not made editable and looks for the ring. Axes and grid are turned
// off so that their lines do not mix with the pixels counted.
TEST(ViewerListenerElement, RingEvenWhenNotEditable)
{
    viewer::ViewerComponent view;
    view.ProcessMessage(Msg("/axis/visible 0"), zsp::MessageFlag());
    view.ProcessMessage(Msg("/grid/mode \"none\""), zsp::MessageFlag());
    view.ProcessMessage(Msg("/listener/xyz 1 1 0"), zsp::MessageFlag());
    juce::Image const plain = view.createComponentSnapshot(view.getLocalBounds(), false, 1.0f);
    EXPECT_TRUE(view.ProcessMessage(Msg("/listener/select 1"), zsp::MessageFlag()));
    juce::Image const ringed = view.createComponentSnapshot(view.getLocalBounds(), false, 1.0f);
    // Icon 600 × 0.15 × 0.7 = 63 px: the ring crosses x = 479 − 31.5 on the listener's row.
    int whiteBefore = 0, whiteAfter = 0;
    for (int x = 479 - 34; x <= 479 - 29; ++x)
    {
        whiteBefore += plain.getPixelAt(x, 121).getBrightness() > 0.85f ? 1 : 0;
        whiteAfter += ringed.getPixelAt(x, 121).getBrightness() > 0.85f ? 1 : 0;
    }
    EXPECT_GT(whiteAfter, whiteBefore);
}
