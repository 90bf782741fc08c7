/*
 * Sends OSC messages to a real window manager on an X display and checks what they change: the
 * window, its reported state, the hosted editor, the listeners and the key-mapping files. The
 * fixture builds a manager around an Editor and attaches a Console that collects posted lines.
 * Each test then calls process(), which hands a message straight to ProcessMessage and returns
 * whether it was handled, and reads the result from JUCE or from the "/window" state text. The
 * display scale and the shortcut set belong to the whole process, so changes to them outlive a
 * manager and have to be put back.
 */
#include "common/ZguiMaxMspWindowManager.h"

#include "common/ZguiCommon.h"
#include "common/ZguiDisplay.h"
#include "common/ZguiTestSupport.h"
#include "widgets/ZguiWidgetsOscInformation.h"

#include <gtest/gtest.h>

#include <limits>

using zsp::OscMessage;
using zsp::String;

namespace
{

// Chosen over the template below when the address text is the only argument, since a plain
// function wins an equal match. The text is parsed, so "/window/size 400 300" becomes an address
// with two arguments.
OscMessage WindowMessage(char const* text) { return OscMessage::CreateFromText(text); }

// Builds a message from C++ values, which fixes the type of each argument: 1.0f stays a float and
// true a boolean. It also carries values such as NaN and infinity without going through text.
template <typename... Values>
OscMessage WindowMessage(char const* address, Values... values)
{
    // The braces matter: with round brackets this line would declare a function taking a parameter
    // named address, and the Add calls would not compile.
    OscMessage message{zsp::OscAddressPattern(address)};
    (message.Add(values), ...);
    return message;
}

// The hosted editor: one parameter, one documented address.
struct Editor : zgui::ComponentWithOscInterface
{
    // The size must be there before the window is built around the component. Setting it also runs
    // resized(), so numResized is already above 0 when a test starts.
    Editor() { setSize(301, 201); }
    bool ProcessMessage(OscMessage const& message, zsp::MessageFlag const&) override
    {
        // Recorded before the address is looked at, so refused messages show up too. An empty list
        // therefore proves that the manager kept a message to itself.
        received.push_back(message.ToString().c_str());
        if (!message.PatternMatches("/gain") || message.GetNumArguments() != 1)
            return false;
        // Reached only with exactly one argument, so GetArgument(0) exists.
        gain = message.GetArgument(0).GetValueAsDouble();
        return true;
    }
    zsp::OscBundle GetCurrentStateAsOscBundle() const override
    {
        // Yields the single line "/gain 0.5" that comes first in the manager's full state, ahead
        // of the window's own lines.
        return zsp::OscBundle(zsp::OscMessage(zsp::OscAddressPattern("/gain"), gain));
    }
    zsp::OscDocumentation GetOscDocumentation(bool) const override
    {
        // One entry, which takes index 0 in the manager's documentation; the window's entries
        // therefore start at index 1.
        zsp::OscDocumentation documentation;
        documentation.Add(zsp::OscAddressPattern("/gain"), String("f"), String("output gain"), String());
        return documentation;
    }
    void resized() override { ++numResized; }

    double gain = 0.5;
    int numResized = 0;
    std::vector<std::string> received;
};

// Collects the window manager's console.
struct Console : zsp::MaxConsoleNotifier::Listener
{
    void Post(zsp::MaxConsoleNotifier const&, zsp::MaxConsoleNotifier::Notification const& kind, String const& text) override
    {
        // Kind and text go into one string, so a single comparison checks both. Whatever is not an
        // error gets the prefix "post ".
        lines.push_back((kind.kind == zsp::MaxConsoleNotifier::Notification::kError ? "error " : "post ") +
                        std::string(text.c_str()));
    }
    std::vector<std::string> lines;
};

struct Recorder : zgui::MaxMspWindowManager::Listener
{
    // Keeps a copy of each state, so the number of entries is the number of notifications and the
    // last entry is the newest state.
    void WindowChanged(zgui::MaxMspWindowManager&, zsp::OscBundle const& state) override { states.push_back(state); }
    std::vector<zsp::OscBundle> states;
};

class WindowManagerOnX : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the manager is made, because its constructor throws without a display.
        // The skip leaves SetUp at once, with manager still null.
        if (!zgui::IsDisplayAvailable())
            GTEST_SKIP() << "no X display";
        // The manager takes ownership on the next line. This pointer is only borrowed, must not be
        // deleted here and is valid just as long as the manager lives.
        editor = new Editor();
        manager = std::make_unique<zgui::MaxMspWindowManager>(editor);
        manager->AddMaxConsoleListener(&console);
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when there is no manager to detach from.
        if (manager != nullptr)
            manager->RemoveMaxConsoleListener(&console);
        // The factor sits in the Desktop singleton. Without the reset, a test that fails while
        // scaled would pass its scale on to the tests after it.
        juce::Desktop::getInstance().setGlobalScaleFactor(1.0f);
    }
    bool process(char const* text) { return process(WindowMessage(text)); }
    // No queue lies in between: the message is finished on return, and an exception from the
    // manager reaches the test directly.
    bool process(OscMessage const& message) { return manager->ProcessMessage(message, zsp::MessageFlag::kNotify); }
    zsp::StringArray state() const { return manager->getCurrentWindowStateAsOscBundle().ToStringArray(); }
    // The value part of one state line ("/window/opaque true" gives "true").
    std::string stateOf(char const* address) const
    {
        // The closing space makes the whole address match, so "/title" cannot pick up the
        // "/window/titlebar" line. For "/opaque" the prefix is "/window/opaque ", 15 characters,
        // and what follows them is the value.
        String const prefix = String("/window") + address + " ";
        for (String const& line : state())
            if (line.StartsWith(prefix))
                return line.SubString(prefix.Length()).c_str();
        // Differs from every value the tests expect, so an absent line fails the comparison and
        // names its cause.
        return "(missing)";
    }

    // Declared before the manager and therefore destroyed after it, so the listener outlives the
    // object that calls it.
    Console console;
    Editor* editor = nullptr;
    std::unique_ptr<zgui::MaxMspWindowManager> manager;
};

juce::File TemporaryFolder(char const* name)
{
    // A test stopped by a failed ASSERT leaves its files behind. Emptying the folder first keeps
    // them from satisfying or upsetting the next run.
    juce::File const folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(name);
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

} // namespace

TEST_F(WindowManagerOnX, StartsHiddenAroundItsComponent)
{
    EXPECT_FALSE(manager->isVisible());
    EXPECT_EQ(manager->getContentComponent(), editor);
    EXPECT_EQ(editor->getWidth(), 301);
    EXPECT_TRUE(manager->AreKeyMappingsActive());
    // The editor asks the window it sits in, so this follows the manager's own key-mapping switch
    // checked just above.
    EXPECT_TRUE(editor->IsApplicationCommandManagerActive());
    EXPECT_EQ(manager->GetNumWindowListeners(), 0u);
    EXPECT_FALSE(manager->GetHelpAndStatus().helpWindow.isVisible());
    EXPECT_FALSE(manager->GetKeyMappingWindow().isVisible());

    // The state: the component's, then 19 window messages.
    zsp::StringArray const all = manager->GetCurrentStateAsOscBundle().ToStringArray();
    // One component line plus 19 window lines. The ASSERT stops the test on a wrong count, before
    // the loop below indexes up to all[19].
    ASSERT_EQ(all.Size(), 20u);
    EXPECT_EQ(all[0], String("/gain 0.5"));
    char const* const order[] = {"/title", "/visible", "/moveable", "/resizable", "/enable", "/bounds", "/background/color",
                                 "/opaque", "/titlebar", "/fullscreen", "/minimise", "/scale", "/rendering/engine",
                                 "/rendering/fps/visible", "/floating", "/hidesondeactivate", "/buttons/close",
                                 "/buttons/minimise", "/buttons/maximise"};
    // The order is part of the check. The offset of 1 skips the component's line: i = 0 compares
    // all[1] with "/window/title ".
    for (unsigned long i = 0; i < 19; ++i)
        EXPECT_TRUE(all[i + 1].StartsWith(String("/window") + order[i] + " ")) << all[i + 1].c_str();
    EXPECT_EQ(stateOf("/visible"), "false");
    EXPECT_EQ(stateOf("/titlebar"), "true");
    EXPECT_EQ(stateOf("/scale"), "100");
    EXPECT_EQ(stateOf("/buttons/close"), "true");
}

TEST_F(WindowManagerOnX, WindowTable)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        OscMessage message;
        bool handled;
    };
    // Three kinds of refusal: an unknown or incomplete address, a wrong number or type of
    // arguments, and numbers that are not finite. One bad number among good ones is enough, as in
    // the size and bounds rows.
    Case const refused[] = {
        {WindowMessage("/window"), false},
        {WindowMessage("/window/visible", 1.0f), false}, // a float is no boolean
        {WindowMessage("/window/open 1"), false},
        {WindowMessage("/window/nothing"), false},
        {WindowMessage("/window/size 300"), false},
        {WindowMessage("/window/size 300 200 1"), false},
        {WindowMessage("/window/size", nan, 200.0), false}, // non-finite numbers are refused
        {WindowMessage("/window/width", inf), false},
        {WindowMessage("/window/bounds", 0.0, 0.0, -inf, 10.0), false},
        {WindowMessage("/window/topleft", nan, nan), false},
        {WindowMessage("/window/titlebar/height", nan), false},
        {WindowMessage("/window/scale", inf), false},
        {WindowMessage("/window/background/color", nan, 0.0, 0.0, 1.0), false},
        {WindowMessage("/window/background/color 1 0 0"), false},
        {WindowMessage("/window/title 3"), false},
        {WindowMessage("/window/rendering/engine"), false},
    };
    for (Case const& c : refused)
        EXPECT_EQ(process(c.message), c.handled) << c.message.ToString().c_str();
    EXPECT_TRUE(editor->received.empty()); // nothing under "/window" reaches the component
    EXPECT_EQ(stateOf("/visible"), "false");

    // Sizes and positions, limited; the window stays hidden so no huge image is ever drawn.
    EXPECT_TRUE(process("/window/size 400 300"));
    EXPECT_EQ(manager->getBounds().getWidth(), 400);
    EXPECT_EQ(manager->getBounds().getHeight(), 300);
    EXPECT_TRUE(process("/window/width 350.9"));
    EXPECT_EQ(manager->getWidth(), 350); // truncated toward zero
    // Raised to the lower limit of 1 and still reported as handled: finite numbers out of range
    // are limited, not refused.
    EXPECT_TRUE(process(WindowMessage("/window/height", -5)));
    EXPECT_EQ(manager->getHeight(), 1);
    // 1e12 does not fit an int, and converting it would be undefined behaviour, so the limit has
    // to be applied while the value is still a floating-point number.
    EXPECT_TRUE(process(WindowMessage("/window/size", 1e12, 1e12)));
    EXPECT_EQ(manager->getWidth(), 16384);
    EXPECT_EQ(manager->getHeight(), 16384);
    EXPECT_TRUE(process(WindowMessage("/window/topleft", 1e9, -1e9)));
    EXPECT_EQ(manager->getPosition(), juce::Point<int>(16384, -16384));
    // The order is x, y, width, height. This also brings the window down from 16384 by 16384
    // before it is shown below; showing it at that size would allocate an image to match.
    EXPECT_TRUE(process("/window/bounds 10 20 320 240"));
    EXPECT_EQ(manager->getBounds(), juce::Rectangle<int>(10, 20, 320, 240));
    EXPECT_EQ(stateOf("/bounds"), "10 20 320 240");

    // Booleans: an integer is true only when it equals 1.
    EXPECT_TRUE(process("/window/visible 1"));
    EXPECT_TRUE(manager->isVisible());
    // A number other than 1 hides the window even though C++ would call it true. Hiding also takes
    // the window off the desktop, so its native window is gone, not merely invisible.
    EXPECT_TRUE(process("/window/visible 2"));
    EXPECT_FALSE(manager->isVisible());
    EXPECT_FALSE(manager->isOnDesktop());
    EXPECT_TRUE(process(WindowMessage("/window/visible", true)));
    EXPECT_TRUE(manager->isVisible());
    EXPECT_TRUE(process("/window/openorclose"));
    EXPECT_FALSE(manager->isVisible());
    EXPECT_TRUE(process("/window/centre")); // a hidden window is shown, centred
    EXPECT_TRUE(manager->isVisible());
    EXPECT_TRUE(process("/window/wclose"));
    EXPECT_FALSE(manager->isVisible());
    EXPECT_TRUE(process("/window/center"));
    EXPECT_TRUE(manager->isVisible());

    EXPECT_TRUE(process("/window/moveable 0"));
    EXPECT_FALSE(manager->isDraggable());
    EXPECT_TRUE(process("/window/resizable 0"));
    EXPECT_FALSE(manager->isResizable());
    EXPECT_TRUE(process("/window/opaque 0"));
    EXPECT_EQ(stateOf("/opaque"), "false");
    EXPECT_TRUE(process("/window/floating 1"));
    EXPECT_TRUE(manager->isAlwaysOnTop());
    EXPECT_TRUE(process("/window/hidesondeactivate 1"));
    EXPECT_EQ(stateOf("/hidesondeactivate"), "true");
    // The quotes make the argument a string; the bare number in "/window/title 3" was refused
    // above.
    EXPECT_TRUE(process("/window/title \"mixer\""));
    EXPECT_EQ(manager->getName(), juce::String("mixer"));
    // Red, green, blue and alpha from 0 to 1. All four are required, as the refused three-number
    // message above shows.
    EXPECT_TRUE(process("/window/background/color 1 0 0 1"));
    EXPECT_EQ(manager->getBackgroundColour(), juce::Colours::red);
    EXPECT_EQ(stateOf("/background/color"), "1 0 0 1");

    // "/enable" acts on the component; the window itself stays enabled.
    EXPECT_TRUE(process("/window/enable 0"));
    EXPECT_FALSE(editor->isEnabled());
    EXPECT_EQ(stateOf("/enable"), "true");

    // Title bar: none at all, then the native one again; its height is limited.
    EXPECT_TRUE(process("/window/titlebar 0"));
    EXPECT_FALSE(manager->isUsingNativeTitleBar());
    EXPECT_EQ(manager->getTitleBarHeight(), 0);
    EXPECT_TRUE(process(WindowMessage("/window/titlebar/height", 1e9)));
    // Two limits meet: the manager's 200 pixels and JUCE's window height less 4. At the height of
    // 240 set above the second gives 236, so 200 decides.
    EXPECT_EQ(manager->getTitleBarHeight(), std::min(200, manager->getHeight() - 4));
    EXPECT_TRUE(process("/window/titlebar 1"));
    EXPECT_TRUE(manager->isUsingNativeTitleBar());

    // Title-bar buttons: the window style follows; a wildcard reaches every matching row.
    EXPECT_TRUE(process("/window/buttons/* 0"));
    EXPECT_EQ(manager->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton, 0);
    EXPECT_EQ(stateOf("/buttons/minimise"), "false");
    EXPECT_EQ(stateOf("/buttons/maximise"), "false");

    EXPECT_TRUE(process("/window/rendering/fps/visible 1"));
    EXPECT_TRUE(editor->IsFpsVisible());
    // An unknown engine name is not answered with false but thrown out of ProcessMessage, so
    // whoever calls it directly has to be ready for an exception.
    EXPECT_THROW(process("/window/rendering/engine \"bogus\""), std::exception); // reported by the queue
    // Letter case does not matter in the name; the state reports the renderer's own spelling, in
    // quotes because it contains a space.
    EXPECT_TRUE(process("/window/rendering/engine \"software renderer\""));
    EXPECT_EQ(stateOf("/rendering/engine"), "\"Software Renderer\"");
    EXPECT_TRUE(process("/window/minimise 0"));
    EXPECT_TRUE(process("/window/maximize"));
}

TEST_F(WindowManagerOnX, ScaleIsGlobalAndLimited)
{
    // A baseline is needed because building the editor and its window has already run resized().
    int const resizedBefore = editor->numResized;
    // 5 percent itself is not applied and the factor stays at 1, yet the message counts as handled
    // and the component is laid out once more.
    EXPECT_TRUE(process("/window/scale 5"));
    EXPECT_FLOAT_EQ(juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
    EXPECT_EQ(editor->numResized, resizedBefore + 1);
    EXPECT_TRUE(process("/window/scale 150"));
    EXPECT_FLOAT_EQ(juce::Desktop::getInstance().getGlobalScaleFactor(), 1.5f);
    EXPECT_EQ(stateOf("/scale"), "150");
    // Limited to 1000 percent, which is a factor of 10, just as 150 percent above gives 1.5.
    EXPECT_TRUE(process(WindowMessage("/window/scale", 1e30)));
    EXPECT_FLOAT_EQ(juce::Desktop::getInstance().getGlobalScaleFactor(), 10.0f);
    EXPECT_TRUE(process(WindowMessage("/window/scale", -1e30))); // below 5: unchanged
    EXPECT_FLOAT_EQ(juce::Desktop::getInstance().getGlobalScaleFactor(), 10.0f);
    EXPECT_TRUE(process("/window/scale 100"));
}

// A scale change and every change that builds the native window anew leave the window's
// bounds as they are, in the scaled pixels the messages speak: at 133 % JUCE kept its size on the
// screen (the bounds shrank) and rounded its place on each new native window. Other windows of
// the process keep theirs too.
TEST_F(WindowManagerOnX, TheWindowKeepsItsBoundsThroughScaleAndStyleChanges)
{
    // At 133 % none of these numbers falls on a whole screen pixel: 241 becomes 320.53. A place
    // rounded on the screen and converted back can therefore come out different, which rounder
    // numbers might hide.
    juce::Rectangle<int> const placed(241, 263, 601, 451);
    // A second window without content. The scale is global, so a change asked of the manager's
    // window reaches this one as well.
    zgui::DocumentWindow other(nullptr);
    other.setBounds(101, 103, 301, 201);
    other.SetVisibleAndToFront();
    for (char const* text : {"/window/bounds 241 263 601 451", "/window/open"})
        ASSERT_TRUE(process(text)) << text;
    // The steps build on each other: "openorclose" finds the window open and closes it, and
    // "visible 1" brings it back. The bounds are compared while it is closed too, and the last
    // step returns the process to 100 %.
    for (char const* change :
         {"/window/scale 133", "/window/close", "/window/open", "/window/opaque 1", "/window/opaque 0",
          "/window/background/color 0.5 0.5 0.5 1", "/window/titlebar 0", "/window/titlebar 1",
          "/window/buttons/close 0", "/window/resizable 0", "/window/floating 1", "/window/floating 0",
          "/window/openorclose", "/window/visible 1", "/window/scale 150", "/window/scale 133", "/window/scale 100"})
    {
        ASSERT_TRUE(process(change)) << change;
        EXPECT_EQ(manager->getBounds(), placed) << change;
        EXPECT_EQ(other.getBounds(), juce::Rectangle<int>(101, 103, 301, 201)) << change;
    }
    EXPECT_EQ(stateOf("/bounds"), "241 263 601 451");
}

TEST_F(WindowManagerOnX, StateSentBackRestoresTheWindow)
{
    for (char const* setup : {"/window/bounds 40 50 330 260", "/window/title \"restored\"", "/window/floating 1",
                              "/window/buttons/maximise 0", "/window/background/color 0 0.5 1 1", "/window/open",
                              "/window/rendering/fps/visible 1"})
        ASSERT_TRUE(process(setup)) << setup;
    // Taken before the changes below and independent of them. It is the same bundle that listeners
    // receive.
    zsp::OscBundle const saved = manager->getCurrentWindowStateAsOscBundle();
    for (char const* change : {"/window/bounds 5 6 200 150", "/window/title \"other\"", "/window/floating 0",
                               "/window/buttons/maximise 1", "/window/background/color 1 1 1 1", "/window/close",
                               "/window/rendering/fps/visible 0"})
        ASSERT_TRUE(process(change)) << change;
    // Replayed in stored order, one message per element. Each must be accepted, so whatever the
    // state reports has to be understood as a command with the same address and argument types.
    for (zsp::OscBundle::Element const& element : saved)
        EXPECT_TRUE(process(*element.GetMessage())) << element.GetMessage()->ToString().c_str();
    EXPECT_EQ(manager->getCurrentWindowStateAsOscBundle().ToStringArray(), saved.ToStringArray());
}

TEST_F(WindowManagerOnX, DocumentationAndRouting)
{
    zsp::OscDocumentation const documentation = manager->GetOscDocumentation(true);
    zsp::StringArray const lines = documentation.ToStringArray(false);
    EXPECT_TRUE(lines[0].StartsWith(String("/gain "))) << lines[0].c_str();
    unsigned long numWindow = 0;
    for (String const& line : lines)
        if (line.StartsWith(String("/window/")))
            ++numWindow;
    // More than the 19 state lines, because commands such as "/window/open" are documented but
    // have no value to report. With "/gain" at index 0 they fill indices 1 to 26.
    EXPECT_EQ(numWindow, 26u);
    EXPECT_EQ(lines[1], String("/window/title [string] : set the window title"));
    EXPECT_EQ(lines[26], String("/window/buttons/maximise [boolean] : enable/disable the maximise button"));
    EXPECT_EQ(lines[10], String("/window/open : open the window"));

    EXPECT_TRUE(process("/gain 0.25"));
    EXPECT_DOUBLE_EQ(editor->gain, 0.25);
    EXPECT_FALSE(process("/unknown"));
    EXPECT_TRUE(process("/help"));
    EXPECT_TRUE(manager->GetHelpAndStatus().helpWindow.isVisible());
    // The editor has recorded "/gain" and "/unknown" by now. Only after clearing does an empty
    // list show that unknown "/keymapping" messages stop at the manager.
    editor->received.clear();
    EXPECT_FALSE(process("/keymapping/unknown"));
    EXPECT_FALSE(process(WindowMessage("/keymapping/active", 1.0f)));
    EXPECT_TRUE(editor->received.empty());
    // The help panel of a manager lists the manager's documentation.
    EXPECT_EQ(static_cast<unsigned long>(manager->GetHelpAndStatus().helpWindow.GetPanel().GetListBox().GetNumRows()),
              documentation.GetNumEntries());
}

TEST_F(WindowManagerOnX, ListenersHearOfChangesOnce)
{
    // These live only as long as the test body, while the manager lives until the fixture is
    // destroyed. Both must be removed before the end, or the manager would keep pointers to dead
    // objects.
    Recorder first, second;
    manager->AddWindowListener(&first);
    // A listener added twice is kept once and null is ignored, which leaves 2 of the four calls.
    manager->AddWindowListener(&first);
    manager->AddWindowListener(nullptr);
    manager->AddWindowListener(&second);
    EXPECT_EQ(manager->GetNumWindowListeners(), 2u);
    Recorder unknown;
    manager->RemoveWindowListener(&unknown);
    EXPECT_EQ(manager->GetNumWindowListeners(), 2u);
    EXPECT_TRUE(process("/window/bounds 30 30 250 250"));
    // One message may cause several notifications, so the exact number is left open: there must be
    // at least one, and both listeners must have heard equally many.
    ASSERT_FALSE(first.states.empty());
    EXPECT_EQ(first.states.size(), second.states.size());
    // The last notification matches the present state, so listeners are told after the change has
    // taken effect and not before.
    EXPECT_EQ(first.states.back().ToStringArray(), manager->getCurrentWindowStateAsOscBundle().ToStringArray());
    manager->RemoveWindowListener(&first);
    std::size_t const heard = first.states.size();
    EXPECT_TRUE(process("/window/title \"renamed\""));
    EXPECT_EQ(first.states.size(), heard);
    EXPECT_EQ(second.states.back().ToStringArray().Size(), 19u);
    manager->RemoveWindowListener(&second);
}

TEST_F(WindowManagerOnX, KeyMappingWindowAndSwitch)
{
    // The bare address opens the window, just as "/keymapping/open" does.
    EXPECT_TRUE(process("/keymapping"));
    EXPECT_TRUE(manager->GetKeyMappingWindow().isVisible());
    EXPECT_TRUE(process("/keymapping/openorclose"));
    EXPECT_FALSE(manager->GetKeyMappingWindow().isVisible());
    EXPECT_TRUE(process("/keymapping/open"));
    EXPECT_TRUE(process("/keymapping/close"));
    EXPECT_FALSE(manager->GetKeyMappingWindow().isOnDesktop());
    EXPECT_FALSE(process("/keymapping/open 1"));
    // The editor over the process's shortcuts: the window commands in their category.
    juce::Component* const keys = manager->GetKeyMappingWindow().getContentComponent();
    ASSERT_NE(keys, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20); // the tree is rebuilt asynchronously
    // Counting painted pixels shows that the editor drew something, without tying the test to
    // fonts or layout.
    EXPECT_GT(zgui::testing::CountPaintedPixels(zgui::testing::Snapshot(*keys, "key-mapping-window")), 1000);

    // With no surrounding window there is no switch to ask, and shortcuts count as active.
    // Switching them off concerns only components inside this manager's window.
    zgui::Component elsewhere; // not inside this window
    EXPECT_TRUE(process("/keymapping/active 2"));
    EXPECT_FALSE(manager->AreKeyMappingsActive());
    EXPECT_FALSE(editor->IsApplicationCommandManagerActive());
    EXPECT_TRUE(elsewhere.IsApplicationCommandManagerActive());
    EXPECT_TRUE(process(WindowMessage("/keymapping/active", true)));
    EXPECT_TRUE(editor->IsApplicationCommandManagerActive());
}

TEST_F(WindowManagerOnX, KeyMappingFilesRoundTrip)
{
    juce::File const folder = TemporaryFolder("zorvo-keymapping-test");
    juce::KeyPressMappingSet& mappings = *zgui::GetApplicationCommandManager().getKeyMappings();
    juce::KeyPress const close('w', juce::ModifierKeys::ctrlModifier, 0);
    // The rest of the test removes and reloads this shortcut, so it stops here if Ctrl+W does not
    // close a window to begin with.
    ASSERT_EQ(mappings.findCommandForKeyPress(close), zgui::DocumentWindow::closeWindowCommand);

    // Export: the extension becomes ".xml"; a name without one gets it.
    std::string const txt = folder.getChildFile("shortcuts.txt").getFullPathName().toStdString();
    EXPECT_TRUE(process(WindowMessage("/keymapping/export", txt.c_str())));
    juce::File const xml = folder.getChildFile("shortcuts.xml");
    EXPECT_TRUE(xml.existsAsFile());
    EXPECT_FALSE(folder.getChildFile("shortcuts.txt").exists());
    EXPECT_TRUE(xml.loadFileAsString().contains("KEYMAPPINGS"));
    // Cmd is Ctrl on Linux: the two default keys of a command are one mapping.
    juce::StringArray entries;
    entries.addTokens(xml.loadFileAsString(), "\n", "");
    // Counted line by line, which relies on the XML having each mapping on a line of its own.
    int fullScreenEntries = 0;
    for (juce::String const& entry : entries)
        if (entry.contains("commandId=\"9000\""))
            ++fullScreenEntries;
    EXPECT_EQ(fullScreenEntries, 1);
    // Guards back() on the next line, which must not be called on an empty vector.
    ASSERT_FALSE(console.lines.empty());
    EXPECT_EQ(console.lines.back(), "post file \"" + xml.getFullPathName().toStdString() + "\" saved");
    // The folder "sub" does not exist yet, so the export has to make it as well as add the
    // extension.
    std::string const bare = folder.getChildFile("sub/plain").getFullPathName().toStdString();
    EXPECT_TRUE(process(WindowMessage("/keymapping/export", bare.c_str())));
    EXPECT_TRUE(folder.getChildFile("sub/plain.xml").existsAsFile());

    // Load restores what was exported.
    mappings.removeKeyPress(close);
    EXPECT_EQ(mappings.findCommandForKeyPress(close), 0);
    EXPECT_TRUE(process(WindowMessage("/keymapping/load", xml.getFullPathName().toRawUTF8())));
    EXPECT_EQ(mappings.findCommandForKeyPress(close), zgui::DocumentWindow::closeWindowCommand);
    EXPECT_EQ(console.lines.back(), "post file \"" + xml.getFullPathName().toStdString() + "\" loaded");

    // Missing, foreign and hostile files.
    console.lines.clear();
    EXPECT_FALSE(process(WindowMessage("/keymapping/load", folder.getChildFile("missing.xml").getFullPathName().toRawUTF8())));
    EXPECT_TRUE(console.lines.empty()); // unreadable: false, nothing posted
    // 100000 elements opened and never closed. JUCE's parser would recurse once for each, so the
    // file has to be turned down before that parser sees it. A depth count that ignored quotes
    // would take each "/>" for a closing and miss the nesting.
    juce::File const deep = folder.getChildFile("deep.xml");
    std::string nested;
    for (int i = 0; i < 100000; ++i)
        nested += "<a x=\"/>\">"; // a quoted "/>" closes nothing
    deep.replaceWithText(juce::String(nested));
    EXPECT_FALSE(process(WindowMessage("/keymapping/load", deep.getFullPathName().toRawUTF8())));
    EXPECT_TRUE(console.lines.empty());
    // Well-formed XML, so it passes the parser and fails only when the shortcut set looks for its
    // own root element.
    juce::File const foreign = folder.getChildFile("foreign.xml");
    foreign.replaceWithText("<PRESET><VALUE name=\"gain\"/></PRESET>");
    EXPECT_FALSE(process(WindowMessage("/keymapping/load", foreign.getFullPathName().toRawUTF8())));
    // One refusal, one line: the message's report says what failed and why; nothing is posted here.
    EXPECT_TRUE(console.lines.empty());
    std::string const quotedForeign = "\"" + foreign.getFullPathName().toStdString() + "\"";
    EXPECT_EQ(manager->GetNotedRefusalReason(), "error loading " + quotedForeign + " file: " + quotedForeign +
                                                    " is not a key-mapping file (no KEYMAPPINGS element)");
    // The refused loads left the current shortcuts as they were. It also means the process-wide
    // set leaves this test with Ctrl+W back in place.
    EXPECT_EQ(mappings.findCommandForKeyPress(close), zgui::DocumentWindow::closeWindowCommand);

    // A name at which a device or a folder stands is refused as such, not taken as "NAME.xml".
    for (bool const exporting : {false, true})
    {
        char const* const address = exporting ? "/keymapping/export" : "/keymapping/load";
        EXPECT_FALSE(process(WindowMessage(address, "/dev/zero")));
        EXPECT_EQ(manager->GetNotedRefusalReason(), "\"/dev/zero\" is a character device, not a file") << address;
        EXPECT_FALSE(process(WindowMessage(address, folder.getFullPathName().toRawUTF8())));
        EXPECT_EQ(manager->GetNotedRefusalReason(),
                  "\"" + folder.getFullPathName().toStdString() + "\" is a folder, not a file") << address;
    }
    // The export must not have written a file beside the device.
    EXPECT_FALSE(juce::File("/dev/zero.xml").exists());
    EXPECT_TRUE(console.lines.empty());

    // A folder that cannot be made: false, nothing posted.
    console.lines.clear();
    // The name lies beneath shortcuts.xml, which is a regular file, so its folder can never be
    // made.
    std::string const blocked = xml.getChildFile("inside").getFullPathName().toStdString();
    EXPECT_FALSE(process(WindowMessage("/keymapping/export", blocked.c_str())));
    EXPECT_TRUE(console.lines.empty());
    folder.deleteRecursively();
}
