/*
 * Checks the text buttons in two ways: by reading back colours, texts and tooltips, and by
 * rendering them and sampling pixels. The radio group is driven through its public calls and
 * through synthetic mouse events, with a counting listener to show which actions notify. The steps
 * of the radio test build on one another, since the selection and the call count carry over from
 * one check to the next.
 */
#include "widgets/ZguiWidgetsButtons.h"

#include "common/ZguiTestSupport.h"

#include <gtest/gtest.h>

using zsp::String;
using widgets::RadioButton;

namespace
{

struct CountingListener : RadioButton::Listener
{
    void RadioButtonChanged(RadioButton&) override { ++calls; }
    int calls = 0;
};

// Builds a single left click at the given point, with the component as both event target and
// originator. The five zeros are pressure, orientation, rotation and the two tilts; press position
// and time equal the event's own, so the click does not count as a drag.
juce::MouseEvent Click(juce::Component& c, juce::Point<float> at)
{
    juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent(source, at, juce::ModifierKeys::leftButtonModifier, 0.f, 0.f, 0.f, 0.f, 0.f, &c, &c,
                            juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
}

} // namespace

TEST(ZguiButtons, DefaultColoursOfToggleAndPushButtons)
{
    widgets::ToggleTextButton toggle(String("on"));
    EXPECT_FALSE(toggle.getToggleState());
    EXPECT_EQ(toggle.getButtonText(), juce::String("on"));
    EXPECT_EQ(toggle.getName(), juce::String("new toggle button"));
    EXPECT_EQ(toggle.findColour(juce::TextButton::textColourOffId), juce::Colours::black);
    EXPECT_EQ(toggle.findColour(juce::TextButton::buttonOnColourId).getARGB(), 0xff2265f7u);
    // Channel 0x54 is 84, and brighter(0.5) divides its distance to 255 by 1.5: 171 becomes 114,
    // so each channel ends near 141. The alpha stays at 0.9.
    EXPECT_EQ(toggle.findColour(juce::TextButton::buttonColourId),
              juce::Colour(0xff545454).withAlpha(0.9f).brighter(0.5f));

    widgets::PushButton push(String("go"));
    EXPECT_FALSE(push.getClickingTogglesState());
    EXPECT_EQ(push.findColour(juce::TextButton::buttonColourId), juce::Colour(0xff545454).withAlpha(0.7f));
    EXPECT_TRUE(push.GetLookAndFeel().font.isBold());

    widgets::MuteButton mute(String("M"));
    EXPECT_EQ(mute.findColour(juce::TextButton::buttonOnColourId).getARGB(), 0xffff8000u);
    EXPECT_EQ(mute.getTooltip(), juce::String("mute"));
    EXPECT_FLOAT_EQ(mute.GetLookAndFeel().font.getHeight(), 11.f);
    widgets::BypassButton bypass(String("B"));
    EXPECT_EQ(bypass.getTooltip(), juce::String("bypass"));
    widgets::ResetButton reset(String("R"));
    EXPECT_EQ(reset.getTooltip(), juce::String("reset"));
    EXPECT_EQ(reset.findColour(juce::TextButton::buttonOnColourId).getARGB(), 0xff2265f7u);
}

TEST(ZguiButtons, BackgroundFollowsStateAndTinyButtonsDrawNothing)
{
    widgets::ToggleTextButton toggle{String()};
    toggle.setSize(40, 20);
    juce::Colour const off = zgui::testing::Snapshot(toggle).getPixelAt(20, 10);
    toggle.SetToggleState(true, false);
    juce::Colour const on = zgui::testing::Snapshot(toggle, "button-toggle-on").getPixelAt(20, 10);
    // The on colour has red 34 and blue 247, so a margin of 50 leaves plenty of room for the
    // gradient and highlight to shift the pixel.
    EXPECT_GT(on.getBlue(), on.getRed() + 50); // drawn from the blue on colour
    EXPECT_NEAR(off.getRed(), off.getBlue(), 8); // grey

    widgets::PushButton push{String()};
    // One pixel of width is too small for the shape, and the background must then paint nothing at
    // all.
    push.setSize(1, 20);
    EXPECT_EQ(zgui::testing::CountPaintedPixels(zgui::testing::Snapshot(push)), 0);

    // A pressed push button shows its on colour brightened, whatever its off colour.
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    push.setSize(40, 20);
    {
        // The inner scope ends the graphics context before the pixel is read, so drawing it may
        // still hold is finished.
        juce::Graphics g(image);
        // Red is passed as the off colour on purpose: a pressed button that used it would fail the
        // blue over red check below.
        push.GetLookAndFeel().drawButtonBackground(g, push, juce::Colours::red, false, true);
    }
    juce::Colour const pressed = image.getPixelAt(20, 10);
    EXPECT_GT(pressed.getBlue(), pressed.getRed());
}

TEST(ZguiRadioButton, LayoutSelectionAndListeners)
{
    RadioButton radio(3, false);
    EXPECT_EQ(radio.GetNumButtons(), 3u);
    EXPECT_EQ(radio.GetSelectedButtonText(), String());
    radio.SetButtonsText(zsp::StringArray{String("a"), String("b"), String("c")});
    // No SetSelectedButton call has been made yet; the first member counts as selected by default.
    EXPECT_EQ(radio.GetSelectedButtonText(), String("a"));
    radio.setSize(100, 20);
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_EQ(radio.GetButton(i)->getBounds(), juce::Rectangle<int>(static_cast<int>(i) * 33, 0, 33, 20));
    EXPECT_FALSE(radio.GetButton(0)->isConnectedOnLeft());
    EXPECT_TRUE(radio.GetButton(0)->isConnectedOnRight());
    EXPECT_TRUE(radio.GetButton(1)->isConnectedOnLeft() && radio.GetButton(1)->isConnectedOnRight());
    EXPECT_FALSE(radio.GetButton(2)->isConnectedOnRight());
    zgui::testing::Snapshot(radio, "radio-horizontal");

    CountingListener listener;
    radio.addListener(&listener);
    radio.addListener(&listener);
    radio.addListener(nullptr);
    // An unknown text must neither move the selection nor notify, even with notify set.
    radio.SetSelectedButton(String("B"), true); // case differs: nothing
    EXPECT_EQ(radio.GetSelectedButtonText(), String("a"));
    EXPECT_EQ(listener.calls, 0);
    radio.SetSelectedButton(String("b"), false);
    EXPECT_EQ(radio.GetSelectedButtonText(), String("b"));
    EXPECT_FALSE(radio.GetButton(0)->getToggleState());
    EXPECT_EQ(listener.calls, 0);
    radio.SetSelectedButton(String("c"), true);
    // The listener was added twice, so a group that kept duplicates would count 2 here.
    EXPECT_EQ(listener.calls, 1); // registered once

    // A click on the member already on keeps it on and tells the listeners.
    juce::Component& c = *radio.GetButton(2);
    // The calls go through a juce::Component reference because juce::Button declares its mouse
    // handlers protected.
    c.mouseDown(Click(c, {5.f, 5.f}));
    c.mouseUp(Click(c, {5.f, 5.f}));
    EXPECT_TRUE(radio.GetButton(2)->getToggleState());
    EXPECT_EQ(listener.calls, 2);

    radio.SetButtonText(7, String("x"));
    EXPECT_EQ(radio.GetButtonIndex(String("x")), -1);
    EXPECT_EQ(radio.GetButtonIndex(String("c")), 2);

    RadioButton vertical(2, true);
    vertical.setSize(30, 41);
    // 41 / 2 rounds down to 20, so the second member covers rows 20 to 39 and the last row stays
    // empty.
    EXPECT_EQ(vertical.GetButton(1)->getBounds(), juce::Rectangle<int>(0, 20, 30, 20));
    EXPECT_TRUE(vertical.GetButton(1)->isConnectedOnTop());

    // An empty group must survive layout and report an empty selection.
    RadioButton none(0, false);
    none.setSize(10, 10);
    EXPECT_EQ(none.GetSelectedButtonText(), String());
}
