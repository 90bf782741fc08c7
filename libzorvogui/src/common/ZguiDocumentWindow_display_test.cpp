/*
 * Exercises real windows on an X display: showing and closing, commands and style flags, and
 * ownership of the key-mapping editor. The shared fixture asks for the display before each test
 * and skips the test when there is none. Windows live on the stack or in a unique_ptr, so each
 * test also runs their destructors, while contents passed in belong to the window.
 */
#include "common/ZguiDocumentWindowBase.h"

#include "common/ZguiCommon.h"
#include "common/ZguiComponent.h"
#include "common/ZguiDisplay.h"
#include "widgets/ZguiWidgetsKeyMappingEditor.h"

#include <gtest/gtest.h>

namespace
{

// A skip raised in SetUp keeps the test body from running, so the bodies can build windows without
// a check of their own.
struct WithDisplay : ::testing::Test
{
    void SetUp() override
    {
        if (!zgui::IsDisplayAvailable())
            GTEST_SKIP() << "no X display";
    }
};

struct Holder : zgui::ComponentWithOscInterface
{
};

} // namespace

using ZguiWindowOnX = WithDisplay;

TEST_F(ZguiWindowOnX, ShownClosedAndShownAgain)
{
    auto* content = new juce::Component();
    // The size must be set before the window is built, because the constructor fits the window to
    // its content.
    content->setSize(301, 201);
    zgui::DocumentWindow window(content);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.isOnDesktop());
    EXPECT_EQ(window.getContentComponent(), content);
    window.SetTitle(zsp::String("help window [ test ]"));
    EXPECT_EQ(window.getName(), juce::String("help window [ test ]"));

    // The window is still on the desktop from its construction, so this first showing builds no
    // native window; the one after closeButtonPressed does.
    window.SetVisibleAndToFront();
    EXPECT_TRUE(window.isVisible());
    window.closeButtonPressed();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isOnDesktop());
    window.SetVisibleAndToFront();
    EXPECT_TRUE(window.isOnDesktop());

    // Rendering engines of a window's content on Linux: the software renderer, then OpenGL.
    zgui::Component engines;
    engines.setSize(50, 50);
    engines.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    zsp::StringArray const names = engines.GetAvailableRenderingEngines();
    // ASSERT ends the test here on a wrong count, so the indexing below stays within the list.
    ASSERT_EQ(names.Size(), 2u);
    EXPECT_EQ(names[0], zsp::String("Software Renderer"));
    EXPECT_EQ(names[1], zsp::String("OpenGL Renderer"));
    engines.removeFromDesktop();
}

TEST_F(ZguiWindowOnX, CommandsAndStyleFlags)
{
    zgui::DocumentWindow window(nullptr);
    juce::Array<juce::CommandID> ids;
    window.getAllCommands(ids);
    EXPECT_EQ(ids, juce::Array<juce::CommandID>({0x9000, 0x9001, 0x9002}));
    juce::ApplicationCommandInfo info(0x9002);
    window.getCommandInfo(0x9002, info);
    EXPECT_EQ(info.shortName, juce::String("maximize window"));
    EXPECT_EQ(info.categoryName, juce::String("window"));
    ASSERT_EQ(info.defaultKeypresses.size(), 1);
    EXPECT_EQ(info.defaultKeypresses[0], juce::KeyPress('f', juce::ModifierKeys::shiftModifier, 0));
    juce::ApplicationCommandInfo full(0x9000);
    window.getCommandInfo(0x9000, full);
    EXPECT_EQ(full.defaultKeypresses.size(), 2); // Ctrl+F and Cmd+F: one key on Linux, listed twice
    // An ID outside the three commands reaches the default branch of perform, which reports it as
    // not handled.
    EXPECT_FALSE(window.perform(juce::ApplicationCommandTarget::InvocationInfo(0x1234)));

    int const all = window.getDesktopWindowStyleFlags();
    EXPECT_NE(all & juce::ComponentPeer::windowHasCloseButton, 0);
    window.SetTitleBarButtons(false, false, false);
    int const none = window.getDesktopWindowStyleFlags();
    // The mask joins the three button bits, so 0 means that none is left. The call computes the
    // flags afresh from the fields, and the native window need not be rebuilt for this check.
    EXPECT_EQ(none & (juce::ComponentPeer::windowHasMinimiseButton | juce::ComponentPeer::windowHasMaximiseButton |
                      juce::ComponentPeer::windowHasCloseButton),
              0);

    // Starts from small bounds, so that matching the user area afterwards proves the command moved
    // and resized the window.
    window.setBounds(10, 10, 300, 200);
    window.SetVisibleAndToFront();
    EXPECT_TRUE(window.perform(juce::ApplicationCommandTarget::InvocationInfo(0x9002)));
    // The window's corner now lies at the user area's origin, so this lookup finds the display it
    // was maximised on.
    auto const* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(window.getScreenPosition());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(window.getBounds(), display->userArea);

    EXPECT_TRUE(window.perform(juce::ApplicationCommandTarget::InvocationInfo(0x9001)));
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isOnDesktop());
}

TEST_F(ZguiWindowOnX, KeyMappingWindowOwnsItsEditor)
{
    Holder holder;
    auto window = std::make_unique<zgui::KeyMappingEditorWindow>(holder);
    EXPECT_EQ(window->GetTitle(), zsp::String("key mapping window"));
    EXPECT_EQ(window->getContentComponent(), window->GetEditorComponent());
    EXPECT_NE(window->GetEditorComponent(), nullptr);
    // Destroys the window while holder still exists, and runs both the derived destructor, which
    // clears the content, and the base one after it.
    window.reset(); // ASan reports a double deletion
}
