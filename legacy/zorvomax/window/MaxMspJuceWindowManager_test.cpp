// The native window of the older GUI externals: created on the first show at the stored corner,
// shown and hidden again without being rebuilt, moved, retitled, resized and rebuilt as the window
// attributes ask, refused without an X display, and never reached by a step queued before its
// manager or its owner went away. ctest runs this under Xvfb; without a display only the refusal
// is checked.
#include "MaxMspJuceWindowManager.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <maxsdk_host.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace legacy {
namespace {

// Gives each test a fresh owner, a 300 by 200 component and a resizeable manager, while one JUCE
// runtime serves the whole suite. Lines printed by the host are collected, so a test can check the
// exact messages as well as the silence. Queued steps run only when a test calls
// serviceMainThread, which lets it look at the state before and after.
class WindowManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        runtime = new juce::ScopedJuceInitialiser_GUI();
        // The class name is what appears in the expected messages, as in "warn window.owner: ...".
        ownerClass = class_new("window.owner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    }
    static void TearDownTestSuite() {
        delete runtime;
        runtime = nullptr;
    }
    void SetUp() override {
        // The sink captures this fixture, so TearDown has to remove it before the fixture is gone.
        // The mutex covers lines that arrive from another thread.
        maxsdk::host::setLineSink([this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(line);
        });
        owner = static_cast<t_object*>(object_alloc(ownerClass));
        component.setSize(300, 200);
        manager = std::make_unique<MaxMspJuceWindowManager>(owner, &component, true);
    }
    void TearDown() override {
        // The manager goes before its owner, and the queue is then run while the sink is still
        // set, so leftover steps meet a released manager or a freed owner within the same test.
        // The null checks serve tests that have already removed either one.
        if (manager) manager->Release();
        manager.reset();
        if (owner != nullptr) object_free(owner);
        maxsdk::host::serviceMainThread();
        maxsdk::host::setLineSink(nullptr);
    }
    // Empties the collection, so each call returns just the lines printed since the call before.
    std::string takeLines() {
        std::lock_guard<std::mutex> lock(mutex);
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        lines.clear();
        return text;
    }
    static bool displayed() { return Win32IsDisplayAvailable(); }

    static juce::ScopedJuceInitialiser_GUI* runtime;
    static t_class* ownerClass;
    std::mutex mutex;
    std::vector<std::string> lines;
    t_object* owner = nullptr;
    juce::Component component;
    std::unique_ptr<MaxMspJuceWindowManager> manager;
};

juce::ScopedJuceInitialiser_GUI* WindowManagerTest::runtime = nullptr;
t_class* WindowManagerTest::ownerClass = nullptr;

TEST_F(WindowManagerTest, FirstShowCreatesTheWindowAtTheStoredCornerSizedFromTheComponent) {
    if (!displayed()) GTEST_SKIP() << "no X display";
    manager->SetVisible_deferred(true);
    EXPECT_EQ(manager->GetNativeWindow(), nullptr);  // nothing before the main thread runs its queue
    maxsdk::host::serviceMainThread();
    HWND const window = manager->GetNativeWindow();
    ASSERT_NE(window, nullptr) << takeLines();
    int x = 0, y = 0, width = 0, height = 0;
    // The bounds come back as x then y, while the manager speaks of top then left: top 50 and left
    // 800 are read as x 800, y 50. The size is the component's 300 by 200, without the frame that
    // was added at creation.
    ASSERT_TRUE(Win32GetWindowBounds(window, x, y, width, height));
    EXPECT_EQ(x, 800);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
    EXPECT_STREQ(Win32GetWindowTitle(window), "window");
    EXPECT_TRUE(Win32IsWindowVisible(window));
    EXPECT_TRUE(component.isVisible());
    EXPECT_TRUE(component.isOnDesktop());

    manager->SetWindowTitle("Viewer");  // at once on an open window
    EXPECT_STREQ(Win32GetWindowTitle(window), "Viewer");

    float top = -1, left = -1;
    manager->Close(top, left);  // an open window reports the corner 0 0
    EXPECT_EQ(top, 0.0f);
    EXPECT_EQ(left, 0.0f);
    maxsdk::host::serviceMainThread();
    // Closing hides the window but does not destroy it, which is why the handle can be compared
    // again after Open.
    EXPECT_FALSE(Win32IsWindowVisible(window));
    EXPECT_FALSE(component.isVisible());
    manager->Open(top, left, true);
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(manager->GetNativeWindow(), window);  // the same window again
    EXPECT_TRUE(Win32IsWindowVisible(window));
    EXPECT_TRUE(component.isVisible());
    // The whole round of showing, retitling, closing and reopening prints no message.
    EXPECT_EQ(takeLines(), "");
}

TEST_F(WindowManagerTest, CornerAndMoveableFlag) {
    float top = 0, left = 0;
    manager->Close(top, left);  // no window yet: the stored corner
    EXPECT_EQ(top, 50.0f);
    EXPECT_EQ(left, 800.0f);
    manager->changeWindowTopLeftPoint(100.7f, 200.2f);
    // The float corner is cut to whole pixels, 100.7 to 100 and 200.2 to 200, so the long request
    // for 100 200 below counts as unchanged.
    EXPECT_EQ(manager->GetTop(), 100);
    EXPECT_EQ(manager->GetLeft(), 200);
    manager->SetMoveable(false);
    manager->changeWindowTopLeftPoint(100L, 200L);  // the same corner: nothing said
    EXPECT_EQ(takeLines(), "");
    manager->changeWindowTopLeftPoint(10L, 20L);
    EXPECT_EQ(takeLines(), "warn window.owner: this window is not moveable\n");
    // The refused request leaves the stored corner as it was.
    EXPECT_EQ(manager->GetTop(), 100);
    // Runs the step queued by the accepted corner change, which prints nothing when its atom is
    // valid.
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(takeLines(), "");
    // Returns instead of skipping, because the checks above need no display and have already
    // counted.
    if (!displayed()) return;
    manager->SetVisible_deferred(true);
    maxsdk::host::serviceMainThread();
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(Win32GetWindowBounds(manager->GetNativeWindow(), x, y, width, height));
    // Left 200 becomes x and top 100 becomes y. The manager is not moveable by now, yet the window
    // still opens at the corner accepted earlier.
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 100);
}

TEST_F(WindowManagerTest, SizeRequests) {
    manager->changeWindowSize(300, 200, false);  // the current size: no step
    // The component already has this size and `force` is false, so nothing was queued.
    EXPECT_FALSE(maxsdk::host::mainThreadWorkDue());
    manager->changeWindowSize(500, 400, false);  // before the first show: the component takes it
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(component.getWidth(), 500);
    EXPECT_EQ(component.getHeight(), 400);
    // No window exists yet, so the flag is simply stored and nothing is rebuilt.
    manager->SetResizeable(false);
    manager->changeWindowSize(600, 400, false);
    EXPECT_EQ(takeLines(), "warn window.owner: this window is not resizeable\n");
    maxsdk::host::serviceMainThread();
    // The refused 600 left no step behind, so the width is still the 500 applied before.
    EXPECT_EQ(component.getWidth(), 500);
    if (!displayed()) return;
    manager->SetResizeable(true);
    manager->SetVisible_deferred(true);
    maxsdk::host::serviceMainThread();
    ASSERT_NE(manager->GetNativeWindow(), nullptr);
    manager->changeWindowSize(700, 400, false);  // with a window in place the step changes nothing
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(component.getWidth(), 500);
    manager->SetResizeable(false);  // rebuilt, shown
    // The test runs on the main thread, so the old window is destroyed at once, while the new one
    // waits for the queue to run.
    EXPECT_EQ(manager->GetNativeWindow(), nullptr);
    maxsdk::host::serviceMainThread();
    ASSERT_NE(manager->GetNativeWindow(), nullptr);
    EXPECT_TRUE(Win32IsWindowVisible(manager->GetNativeWindow()));
    EXPECT_FALSE(manager->IsResizeable());
    EXPECT_EQ(takeLines(), "");
}

// Calls the steps directly with bad atoms. The argument count is checked first, so the wrong
// counts give a "bug" line and the null manager is reported only when the count is right: five
// calls, five lines, in call order.
TEST_F(WindowManagerTest, MalformedStepsAreReported) {
    t_atom atoms[3];
    atom_setobj(&atoms[0], nullptr);
    atom_setlong(&atoms[1], 1);
    atom_setlong(&atoms[2], 1);
    MaxMspJuceWindowManager::changeWindowSizeForJuceComponent_deferred(owner, nullptr, 2, atoms);
    MaxMspJuceWindowManager::changeWindowSizeForJuceComponent_deferred(owner, nullptr, 3, atoms);
    MaxMspJuceWindowManager::changeWindowTopLeftPoint_deferred(owner, nullptr, 2, atoms);
    MaxMspJuceWindowManager::ShowStep(owner, nullptr, 2, atoms);
    MaxMspJuceWindowManager::HideStep(owner, nullptr, 1, atoms);
    EXPECT_EQ(takeLines(),
              "bug window.owner: invalid number of arguments in changeWindowSizeForJuceComponent_deferred : 2\n"
              "error window.owner: No MaxMspJuceWindowManager\n"
              "bug window.owner: invalid number of arguments in changeWindowTopLeftPoint_deferred : 2\n"
              "error window.owner: No MaxMspJuceWindowManager\n"
              "error window.owner: No MaxMspJuceWindowManager\n");
}

// The reverse of the other tests: it runs only where no display exists. The refusal comes when the
// queued show runs, not at the request, and a later close finds no window to hide and stays
// silent.
TEST_F(WindowManagerTest, WithoutADisplayTheShowIsRefusedAndNothingBreaks) {
    if (displayed()) GTEST_SKIP() << "an X display is present";
    manager->SetVisible_deferred(true);
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(manager->GetNativeWindow(), nullptr);
    EXPECT_EQ(takeLines(), "error window.owner: no display: windows cannot be opened\n");
    float top = 0, left = 0;
    manager->Close(top, left);
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(takeLines(), "");
}

TEST_F(WindowManagerTest, StepsQueuedBeforeAReleaseOrAFreeDoNothing) {
    // Three steps are waiting when the manager goes. If the resize still ran, the width would be
    // 640 instead of 300.
    manager->SetVisible_deferred(true);
    manager->changeWindowSize(640, 480, false);
    manager->Close_deferred();
    manager->Release();
    manager.reset();
    // The queue is emptied before the next manager is made, because a new one could be given the
    // old address and old steps would then find it alive.
    maxsdk::host::serviceMainThread();  // the steps find no manager
    EXPECT_EQ(component.getWidth(), 300);
    EXPECT_FALSE(component.isOnDesktop());

    manager = std::make_unique<MaxMspJuceWindowManager>(owner, &component, true);
    manager->SetVisible_deferred(true);
    manager->changeWindowSize(640, 480, false);
    // This time the manager is still alive and in the set, so the look-up would not stop the
    // steps; the host has to drop them with their owner.
    object_free(owner);  // the owner goes first: its queued steps are dropped
    // Keeps TearDown from freeing the owner a second time.
    owner = nullptr;
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(manager->GetNativeWindow(), nullptr);
    EXPECT_EQ(component.getWidth(), 300);
    EXPECT_EQ(takeLines(), "");
}

}  // namespace
}  // namespace legacy
