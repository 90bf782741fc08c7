/*
 * Sends OSC messages to a fresh set of three windows in each fixture test and reads the resulting
 * flags back. Messages come from text, or from a typed C++ value where the exact argument type
 * matters. The return value tells whether a message was handled, and the window state shows what
 * it did. The last test checks the process-wide start counter without the fixture.
 */
#include "common/ZguiGuiRuntime.h"
#include "common/ZguiMaxMspOscHelpAndStatus.h"

#include <gtest/gtest.h>

using zgui::MaxMspOscHelpAndStatus;
using zsp::OscMessage;

namespace
{

OscMessage Message(char const* text) { return OscMessage::CreateFromText(text); }

// Adds the argument with its C++ type, so a test can send a real boolean or float and not depend
// on how text is parsed.
template <typename Value>
OscMessage Message(char const* address, Value value)
{
    OscMessage message{zsp::OscAddressPattern(address)};
    message.Add(value);
    return message;
}

class HelpAndStatusTest : public ::testing::Test
{
protected:
    bool process(char const* text) { return process(Message(text)); }
    bool process(OscMessage const& message) { return windows.ProcessMessage(message, zsp::MessageFlag::kNotify); }

    // Must stay declared before the windows: their panels keep references to it, and members are
    // destroyed in reverse order.
    zsp::OscInterface oscInterface;
    MaxMspOscHelpAndStatus windows{oscInterface};
};

TEST_F(HelpAndStatusTest, WindowsStartHiddenWithTheirTitles)
{
    EXPECT_EQ(windows.helpWindow.GetTitle(), "help window");
    EXPECT_EQ(windows.statusWindow.GetName(), "status window");
    EXPECT_EQ(windows.snapshotWindow.GetTitle(), "snapshot window");
    // The casts give the list one element type; a range-for over a braced list cannot deduce it
    // from three different window classes.
    for (zgui::DocumentWindow const* window :
         {static_cast<zgui::DocumentWindow const*>(&windows.helpWindow), static_cast<zgui::DocumentWindow const*>(&windows.statusWindow),
          static_cast<zgui::DocumentWindow const*>(&windows.snapshotWindow)})
    {
        EXPECT_FALSE(window->IsVisible());
        EXPECT_FALSE(window->IsOnDesktop());
    }
    EXPECT_EQ(&windows.helpWindow.GetPanel().GetOscInterface(), &oscInterface);
}

TEST_F(HelpAndStatusTest, OpenCloseAndToggleEachWindow)
{
    EXPECT_TRUE(process("/help"));
    EXPECT_TRUE(windows.helpWindow.IsVisible());
    EXPECT_TRUE(windows.helpWindow.IsOnDesktop());
    EXPECT_TRUE(windows.helpWindow.HasKeyboardFocus());
    // Opening one window must leave the others alone.
    EXPECT_FALSE(windows.statusWindow.IsVisible());

    EXPECT_TRUE(process("/help/close"));
    EXPECT_FALSE(windows.helpWindow.IsVisible());
    EXPECT_FALSE(windows.helpWindow.IsOnDesktop());

    EXPECT_TRUE(process("/status/openorclose"));
    EXPECT_TRUE(windows.statusWindow.IsVisible());
    EXPECT_TRUE(process("/status/openorclose"));
    EXPECT_FALSE(windows.statusWindow.IsVisible());

    EXPECT_TRUE(process("/snapshot/open"));
    EXPECT_TRUE(windows.snapshotWindow.IsVisible());
    // The earlier help and status messages do not count here, since each window has its own
    // counter.
    EXPECT_EQ(windows.snapshotWindow.GetNumTimesBroughtToFront(), 1);

    windows.OpenStatusWinwdow();
    EXPECT_TRUE(windows.statusWindow.IsVisible());
}

TEST_F(HelpAndStatusTest, ArgumentFormsDecideWhetherAMessageBelongs)
{
    struct Case
    {
        char const* message;
        bool handled;
    };
    // The rows run in order on the same windows, so their effects add up and are checked after the
    // loop.
    Case const cases[] = {
        {"/help 1", false},                 // "none" takes no argument
        {"/help/font/size 14", true},       // number: int
        {"/status/font/size 12.5", true},   // number: float
        {"/snapshot/font/size 14", true},
        {"/help/font/size \"big\"", false}, // a string is no number
        {"/help/font/size", false},
        {"/help/floating 2", true},         // boolean: an integer other than 1 is false
        {"/status/hidesondeactivate 1", true},
        {"/help/unknown", false},
        {"/helpful", false},                // prefixes match whole address parts
        {"/other", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(process(c.message), c.handled) << c.message;

    EXPECT_FALSE(process(Message("/help/floating", 1.0f))); // a float is no boolean
    // Still 14 from the second row: the later string argument and the missing argument were
    // refused without touching the size.
    EXPECT_FLOAT_EQ(windows.helpWindow.GetPanel().GetFontSize(), 14.0f);
    EXPECT_FLOAT_EQ(windows.statusWindow.GetPanel().GetFontSize(), 12.5f);
    // The message with 2 was handled, but it set the flag to false.
    EXPECT_FALSE(windows.helpWindow.IsAlwaysOnTop());
    EXPECT_TRUE(process("/help/floating 1"));
    EXPECT_TRUE(windows.helpWindow.IsAlwaysOnTop());
    EXPECT_TRUE(process(Message("/help/floating", false)));
    EXPECT_FALSE(windows.helpWindow.IsAlwaysOnTop());
}

TEST_F(HelpAndStatusTest, HideOnDeactivateReachesTheNativeWindowWhenItIsShown)
{
    // The window is still hidden, so the setting is stored and the native copy stays false until
    // "/status" shows the window.
    EXPECT_TRUE(process(Message("/status/hidesondeactivate", true)));
    EXPECT_TRUE(windows.statusWindow.GetHidesOnDeactivate());
    EXPECT_FALSE(windows.statusWindow.GetNativeHidesOnDeactivate()); // no peer yet
    EXPECT_TRUE(process("/status"));
    EXPECT_TRUE(windows.statusWindow.GetNativeHidesOnDeactivate());
    EXPECT_TRUE(process("/status/hidesondeactivate 0"));
    EXPECT_FALSE(windows.statusWindow.GetNativeHidesOnDeactivate()); // applied at once now
}

TEST_F(HelpAndStatusTest, TitlesChangeTheName)
{
    windows.helpWindow.SetTitle("help window [ maxmsp.test~ ]");
    EXPECT_EQ(windows.helpWindow.GetName(), "help window [ maxmsp.test~ ]");
}

TEST(GuiRuntime, StartsAreCounted)
{
    // Compares with the count read beforehand, because the counter is shared by the whole process
    // and may not start at zero here.
    int const before = zgui::headless::GetNumGuiRuntimeStarts();
    juce::initialiseJuce_GUI();
    EXPECT_EQ(zgui::headless::GetNumGuiRuntimeStarts(), before + 1);
}

} // namespace
