/*
 * Drives the three information windows on a real X display and skips where there is none. The
 * fixture gives each of its tests fresh windows over an empty OSC interface, sends messages
 * through ProcessMessage and reads the outcome from the windows and panels. Within a test the
 * window state carries over from one message to the next, so the order of the steps matters. The
 * last test puts a reverberation engine in place of the empty interface.
 */
#include "common/ZguiMaxMspOscHelpAndStatus.h"

#include "common/ZguiDisplay.h"
#include "common/ZguiTestSupport.h"
#include "widgets/ZguiWidgetsOscInformation.h"
#include "widgets/ZguiWidgetsOscSnapshot.h"
#include "zorvoverb/VortaZorvoVerb.h"

#include <gtest/gtest.h>

#include <limits>

using zgui::MaxMspOscHelpAndStatus;
using zsp::OscMessage;

namespace
{

// Address and arguments come from one text, so the parser picks the argument types.
OscMessage Message(char const* text) { return OscMessage::CreateFromText(text); }

// Keeps the C++ type of the value, so a test can send exactly a bool, a float equal to 1, NaN or
// an infinity.
template <typename Value>
OscMessage Message(char const* address, Value value)
{
    OscMessage message{zsp::OscAddressPattern(address)};
    message.Add(value);
    return message;
}

class HelpAndStatusOnX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp() also keeps the test body from running, so no test reaches the null
        // windows pointer.
        if (!zgui::IsDisplayAvailable())
            GTEST_SKIP() << "no X display";
        windows = std::make_unique<MaxMspOscHelpAndStatus>(oscInterface);
    }
    bool process(char const* text) { return process(Message(text)); }
    bool process(OscMessage const& message) { return windows->ProcessMessage(message, zsp::MessageFlag::kNotify); }

    // Declared before the windows, so it is destroyed after them: they need the interface for
    // their whole life.
    zsp::OscInterface oscInterface;
    // A pointer because the windows can be built only after the display check; building them
    // without a display throws.
    std::unique_ptr<MaxMspOscHelpAndStatus> windows;
};

} // namespace

TEST_F(HelpAndStatusOnX, WindowsStartHiddenCentredAtTheirPanelsSize)
{
    EXPECT_EQ(windows->helpWindow.getName(), juce::String("help window"));
    EXPECT_EQ(windows->statusWindow.GetTitle(), zsp::String("status window"));
    EXPECT_EQ(windows->snapshotWindow.GetTitle(), zsp::String("snapshot window"));
    zgui::DocumentWindow* const all[] = {&windows->helpWindow, &windows->statusWindow, &windows->snapshotWindow};
    for (zgui::DocumentWindow* window : all)
    {
        EXPECT_FALSE(window->isVisible());
        // Hidden, yet already on the desktop: the native window exists from construction.
        EXPECT_TRUE(window->isOnDesktop());
    }
    EXPECT_EQ(windows->helpWindow.getContentComponent(), &windows->helpWindow.GetPanel());
    EXPECT_EQ(windows->helpWindow.getContentComponent()->getBounds().getWidth(), 600);
    EXPECT_EQ(windows->snapshotWindow.getContentComponent()->getHeight(), 350);
    // A title set later must reach JUCE's component name as well.
    windows->helpWindow.SetTitle(zsp::String("help window [ vorta5.zorvoverb~ ]"));
    EXPECT_EQ(windows->helpWindow.getName(), juce::String("help window [ vorta5.zorvoverb~ ]"));
}

TEST_F(HelpAndStatusOnX, OpenCloseAndToggleEachWindow)
{
    EXPECT_TRUE(process("/help"));
    EXPECT_TRUE(windows->helpWindow.isVisible());
    EXPECT_TRUE(windows->helpWindow.GetPanel().IsRefreshing()); // a shown panel refreshes itself
    // A message to one window leaves the others alone.
    EXPECT_FALSE(windows->statusWindow.isVisible());
    EXPECT_TRUE(process("/help/close"));
    EXPECT_FALSE(windows->helpWindow.isVisible());
    // Closing also gives up the native window, unlike the hidden state the window starts in.
    EXPECT_FALSE(windows->helpWindow.isOnDesktop());

    EXPECT_TRUE(process("/status/openorclose"));
    EXPECT_TRUE(windows->statusWindow.isVisible());
    // The same message now finds the window shown and hides it.
    EXPECT_TRUE(process("/status/openorclose"));
    EXPECT_FALSE(windows->statusWindow.isVisible());

    EXPECT_TRUE(process("/snapshot/open"));
    EXPECT_TRUE(windows->snapshotWindow.isVisible());
    // The second toggle above took the status window off the desktop, so this also covers coming
    // back from there.
    windows->OpenStatusWinwdow();
    EXPECT_TRUE(windows->statusWindow.isVisible());
    // The close button hides without destroying; the window opens again.
    windows->statusWindow.closeButtonPressed();
    EXPECT_FALSE(windows->statusWindow.isVisible());
    EXPECT_TRUE(process("/status/open"));
    EXPECT_TRUE(windows->statusWindow.isVisible());
}

TEST_F(HelpAndStatusOnX, ArgumentFormsDecideWhetherAMessageBelongs)
{
    double const inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        OscMessage message;
        bool handled;
    };
    // The cases run in order on the same windows, and the checks after the loop rely on what the
    // accepted ones left behind.
    Case const cases[] = {
        {Message("/help 1"), false},                 // "none" takes no argument
        {Message("/help/font/size 14"), true},       // number: int
        {Message("/status/font/size 12.5"), true},   // number: float
        {Message("/snapshot/font/size 14"), true},   // accepted, the snapshot panel has no font size
        {Message("/help/font/size \"big\""), false}, // a string is no number
        {Message("/help/font/size"), false},
        {Message("/help/font/size 1 2"), false},
        {Message("/help/font/size", std::numeric_limits<double>::quiet_NaN()), false}, // not finite: refused
        {Message("/help/font/size", inf), false},
        {Message("/help/font/size", -inf), false},
        {Message("/help/floating 2"), true}, // boolean: an integer other than 1 is false
        {Message("/help/floating", 1.0f), false},
        {Message("/status/hidesondeactivate 1"), true},
        {Message("/help/unknown"), false},
        {Message("/helpful"), false}, // prefixes match whole address parts
        {Message("/other"), false},
        {Message("/snapshot/close 1"), false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(process(c.message), c.handled) << c.message.ToString().c_str();
    // Set by the accepted "/help/font/size 14"; the refused sizes after it must leave it as it
    // was.
    EXPECT_FLOAT_EQ(windows->helpWindow.GetPanel().GetListBox().GetFontSize(), 14.0f);
    EXPECT_FLOAT_EQ(windows->statusWindow.GetPanel().GetListBox().GetFontSize(), 12.5f);
    // "/help/floating 2" was taken as false and the float 1.0 was refused, so the flag is still
    // off.
    EXPECT_FALSE(windows->helpWindow.isAlwaysOnTop());
    EXPECT_TRUE(process("/help/floating 1"));
    EXPECT_TRUE(windows->helpWindow.isAlwaysOnTop());
    EXPECT_TRUE(process(Message("/help/floating", false)));
    EXPECT_FALSE(windows->helpWindow.isAlwaysOnTop());

    // Huge and negative sizes are kept within the list's limits.
    EXPECT_TRUE(process(Message("/help/font/size", 1e30f)));
    // 1e30 is finite and therefore accepted; it is cut to 1e6 on the way and to 120 by the list.
    EXPECT_FLOAT_EQ(windows->helpWindow.GetPanel().GetListBox().GetFontSize(), 120.0f);
    EXPECT_TRUE(process(Message("/help/font/size", -5)));
    // -5 lies inside the first clamp, so the list's own lower limit decides.
    EXPECT_FLOAT_EQ(windows->helpWindow.GetPanel().GetListBox().GetFontSize(), 1.0f);
    EXPECT_TRUE(windows->statusWindow.GetHidesOnDeactivate());
}

TEST_F(HelpAndStatusOnX, HideOnDeactivateIsStoredBeforeTheWindowIsShown)
{
    EXPECT_TRUE(process(Message("/snapshot/hidesondeactivate", true)));
    EXPECT_TRUE(windows->snapshotWindow.GetHidesOnDeactivate());
    EXPECT_TRUE(process("/snapshot"));
    // Showing the window must not reset the stored flag.
    EXPECT_TRUE(windows->snapshotWindow.GetHidesOnDeactivate());
    EXPECT_TRUE(process("/snapshot/hidesondeactivate 0"));
    EXPECT_FALSE(windows->snapshotWindow.GetHidesOnDeactivate());
}

// The three panels of the reverberation engine as its windows show them.
TEST(HelpAndStatusOfTheReverbOnX, PanelsOfTheEngine)
{
    if (!zgui::IsDisplayAvailable())
        GTEST_SKIP() << "no X display";
    // Made before the windows, which refer to it, and so destroyed after them.
    Vorta::ZorvoVerb engine(8u);
    engine.Configure(48000.0, 64, 4, 4);
    MaxMspOscHelpAndStatus windows(engine);
    windows.snapshotWindow.SetTitle(zsp::String("snapshot window [ vorta5.zorvoverb~ ]"));
    EXPECT_TRUE(windows.ProcessMessage(Message("/snapshot"), zsp::MessageFlag::kNotify));
    widgets::OscSnapshotComponent& panel = windows.snapshotWindow.GetPanel();
    // The true asks the editor to announce the new text as a change.
    panel.GetRows().GetRow(0).GetTitleEditor().setText("dry room", true);
    // triggerClick() only posts the click; nothing has happened yet when it returns.
    panel.GetRows().GetRow(0).GetStoreButton().triggerClick();
    panel.GetAddButton().triggerClick();
    // Lets the message loop run for 20 ms so that both posted clicks arrive; without it the store
    // and the added row would still be pending.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // Stops the test here on failure, before the row is used further.
    ASSERT_EQ(panel.GetRows().GetNumRows(), 2u);
    EXPECT_TRUE(panel.GetRows().GetRow(0).GetRecallButton().isEnabled());
    zgui::testing::Snapshot(panel, "vorta5.zorvoverb~-snapshot-panel");
    // Shows that the help panel lists the engine's own documentation.
    EXPECT_GT(windows.helpWindow.GetPanel().GetListBox().GetNumRows(), 10);
}
