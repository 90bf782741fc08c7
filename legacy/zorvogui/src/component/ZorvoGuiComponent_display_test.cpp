// The OpenGL switch on a window of the X display (Xvfb with Mesa in scripts/test.sh).
#include <dlfcn.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "component/ZorvoGuiComponent.h"
#include "testing/ZorvoGuiTestSupport.h"

namespace legacy {
namespace zorvogui {
namespace {

// Xlib's default handler ends the process on any protocol error (a window-manager atom missing
// on a bare X server); a host installs a quiet one, and so does this test.
int QuietXError(void*, void*) { return 0; }

bool DisplayAvailable() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return false;
    void* const x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (x11 == nullptr)
        return false;
    using Handler = int (*)(void*, void*);
    using SetHandler = Handler (*)(Handler);
    if (auto* const set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler")))
        set(QuietXError);
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

class GlOverlayComponent : public Component {
public:
    void paint(juce::Graphics& g) override {
        BeginPaintTiming();
        g.fillAll(juce::Colours::white);
        PaintFrameStatistics(g);
    }
};

TEST(ZorvoGuiComponentDisplay, OpenGLSwitchOnADesktopWindow) {
    if (!DisplayAvailable())
        GTEST_SKIP() << "no X display";
    GlOverlayComponent c;
    c.setSize(300, 200);
    c.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    c.setVisible(true);
    c.SetShowRenderTime(true);
    c.SetUseOpenGL(true);
    EXPECT_TRUE(c.IsOpenGLAttached());
    EXPECT_TRUE(c.GetFrameStatisticsText().endsWith(" (GL = true )")) << c.GetFrameStatisticsText();
    // Painting goes on while the context is attached.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    const juce::Image image = testing::PaintOffscreen(c, "component-overlay-gl");
    EXPECT_GT(testing::CountPixels(image, juce::Colours::black, 100), 20);
    c.SetUseOpenGL(false);
    EXPECT_FALSE(c.IsOpenGLAttached());
    EXPECT_TRUE(c.GetFrameStatisticsText().endsWith(" (GL = false )"));
    c.removeFromDesktop();
}

}  // namespace
}  // namespace zorvogui
}  // namespace legacy
