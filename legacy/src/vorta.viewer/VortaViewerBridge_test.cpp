// The bridge from the viewer's planes to its outlets, with edits synthesised as JUCE events on the
// first plane of a live vorta.viewer object, and the object's freeing while window steps wait.
#include "VortaViewerObject.h"

#include "MaxMspJuceWindowManager.h"
#include "plane/ZorvoGuiPlaneMultiView.h"
#include "testing/ZorvoGuiTestSupport.h"

#include <gtest/gtest.h>
#include <maxsdk_host.h>

#include <mutex>
#include <string>
#include <vector>

namespace legacy {
// Defined beside the registration function and null until a class has been registered.
extern t_class* vorta_viewer_class;

namespace {

using zorvogui::testing::Click;
using zorvogui::testing::Drag;

// Holds one live viewer object and the lines the host prints for it. A test creates the object,
// drives its first plane or sends it messages, then compares the collected outlet lines.
class ViewerBridge : public ::testing::Test {
protected:
    // The class is registered once per process; the null test keeps a repeated run of the suite
    // from registering it again.
    static void SetUpTestSuite() {
        if (vorta_viewer_class == nullptr)
            vorta_viewer_class = vorta_viewer_register_class("vorta.viewer", false, reinterpret_cast<method>(&vorta_viewer_new),
                                                             reinterpret_cast<method>(&vorta_viewer_free),
                                                             sizeof(vorta_viewer_t));
    }
    void SetUp() override {
        // The sink takes the lock, so lines may arrive from another thread than the one running
        // the test.
        maxsdk::host::setLineSink([this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(line);
        });
    }
    // The object goes first, then the work it left on the main thread is run while the sink can
    // still record it. The sink captures this fixture, so it must be removed before the fixture is
    // destroyed.
    void TearDown() override {
        if (object != nullptr) maxsdk::host::freeObject(&object->ob);
        maxsdk::host::serviceMainThread();
        maxsdk::host::setLineSink(nullptr);
    }
    void create(const char* box) {
        std::vector<t_atom> atoms;
        std::string error;
        ASSERT_TRUE(maxsdk::host::parseText(box, atoms, error)) << error;
        object = reinterpret_cast<vorta_viewer_t*>(maxsdk::host::newObject(vorta_viewer_class, atoms, error));
        ASSERT_NE(object, nullptr) << error;
        maxsdk::host::serviceMainThread();
        // Throws away what creation printed, so a test sees only the lines it causes itself.
        take();
    }
    void send(const char* text) {
        std::vector<t_atom> atoms;
        std::string error;
        ASSERT_TRUE(maxsdk::host::parseText(text, atoms, error)) << error;
        maxsdk::host::sendAtoms(&object->ob, 0, atoms);
        // Deferred attribute changes take effect here, so the caller can check them as soon as
        // send returns.
        maxsdk::host::serviceMainThread();
    }
    // Returns the lines that begin with prefix but clears all of them. A second call with another
    // prefix does not find lines printed before the first.
    std::vector<std::string> take(const char* prefix = "") {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        lines.clear();
        return found;
    }
    zorvogui::PlaneComponent& plane() { return object->multiview->GetPlaneA(); }
    // Read anew at each call: after a drag, an earlier point no longer lies on the source.
    juce::Point<float> sourceOnScreen(int i) { return {plane().GetSource(i).screenX, plane().GetSource(i).screenY}; }
    juce::Point<float> speakerOnScreen(int i) { return {plane().GetSpeaker(i).screenX, plane().GetSpeaker(i).screenY}; }

    std::mutex mutex;
    std::vector<std::string> lines;
    // Freed in TearDown unless a test frees it first and sets this back to null.
    vorta_viewer_t* object = nullptr;
};

TEST_F(ViewerBridge, DraggedSourcesLeaveInTheOutputFormat) {
    create("@numsources 4 @numspeakers 3 @format xyz");
    const auto s = sourceOnScreen(2);
    Drag(plane(), s.x, s.y, s.x + 40, s.y, 2);
    std::vector<std::string> out = take("outlet 0: ");
    ASSERT_FALSE(out.empty());
    // A drag can report several positions on its way, so only the last line is compared. Plane
    // index 2 is source 3 in the message.
    EXPECT_EQ(out.back().rfind("outlet 0: source 3 xyz ", 0), 0u) << out.back();
    // Source 2 starts at float 3 * 2 = 6.
    EXPECT_EQ(plane().GetSource(2).x, object->sourcespositions[6]);  // stored in the record
    EXPECT_EQ(object->multiview->GetPlaneB().GetSource(2).x, object->sourcespositions[6]);
    send("format az");
    const auto moved = sourceOnScreen(2);
    Drag(plane(), moved.x, moved.y, moved.x, moved.y + 30, 2);
    out = take("outlet 0: ");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("outlet 0: source 3 az ", 0), 0u) << out.back();
    // The six words outlet, 0:, source, 3, az and the value have five spaces between them.
    EXPECT_EQ(std::count(out.back().begin(), out.back().end(), ' '), 5);  // one value in "az"
}

TEST_F(ViewerBridge, ListenerSpeakersSelectionAndAreas) {
    create("@numsources 4 @numspeakers 3 @format xyz @speakerseditable 1 @numareas 3 @areasmonitoring 1");
    // The arguments are roll, pitch and yaw, the same order as in the rpy message.
    plane().SetListenerOrientation(5, 10, 20, true);
    EXPECT_EQ(take("outlet 4: "), std::vector<std::string>{"outlet 4: listener rpy 5. 10. 20."});
    EXPECT_EQ(object->listenerroll, 5.0f);
    EXPECT_EQ(object->listenerpitch, 10.0f);
    EXPECT_EQ(object->listeneryaw, 20.0f);

    const auto sp = speakerOnScreen(0);
    Drag(plane(), sp.x, sp.y, sp.x + 20, sp.y + 20, 1);
    std::vector<std::string> speakers = take("outlet 1: ");
    ASSERT_GE(speakers.size(), 2u);
    // Each move reports the loudspeaker's areas (three flags), then the whole layout at once.
    EXPECT_EQ(speakers[0].rfind("outlet 1: speakers 1 areas ", 0), 0u) << speakers[0];
    // Five words up to areas and three flags make eight words, hence seven spaces.
    EXPECT_EQ(std::count(speakers[0].begin(), speakers[0].end(), ' '), 7);
    EXPECT_EQ(speakers.back().rfind("outlet 1: speakers xyz ", 0), 0u) << speakers.back();
    EXPECT_EQ(std::count(speakers.back().begin(), speakers.back().end(), ' '), 3 + 9);  // three points of three values

    const auto s1 = sourceOnScreen(1);
    Click(plane(), s1.x, s1.y);
    const std::vector<std::string> mouse = take("outlet 5: source");
    ASSERT_GE(mouse.size(), 4u);
    // A click may report the selection more than once. The last four lines are the final report,
    // one line for each of the four sources.
    EXPECT_EQ(std::vector<std::string>(mouse.end() - 4, mouse.end()),
              (std::vector<std::string>{"outlet 5: source 1 selected 0", "outlet 5: source 2 selected 1",
                                        "outlet 5: source 3 selected 0", "outlet 5: source 4 selected 0"}));
}

TEST_F(ViewerBridge, WindowKeysGrowShrinkAndClose) {
    create("@numsources 1 @width 1580 @height 120");
    const juce::ModifierKeys ctrl = juce::ModifierKeys::ctrlModifier;
    plane().keyPressed(juce::KeyPress('+', ctrl, 0));
    EXPECT_EQ(object->width, 1600);  // 1630 clipped
    EXPECT_EQ(object->height, 170);
    // From 1600 by 170, the first step gives 1550 by 120 and the second 1500 by 70, before the
    // height is raised.
    plane().keyPressed(juce::KeyPress('-', ctrl, 0));
    plane().keyPressed(juce::KeyPress('-', ctrl, 0));
    EXPECT_EQ(object->width, 1500);
    EXPECT_EQ(object->height, 100);  // 70 raised to 100
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(object->multiview->getWidth(), 1500);  // no window yet: the view takes the size
    plane().keyPressed(juce::KeyPress('w', ctrl, 0));  // closes the window: the stored corner
    EXPECT_EQ(object->windowtopleft[0], 50.0f);
    EXPECT_EQ(object->windowtopleft[1], 800.0f);
}

TEST_F(ViewerBridge, FreedBeforeTheMainThreadRunsItsWindowSteps) {
    create("@numsources 2");
    // send runs the main thread's work at once. The messages after it go to the host directly, so
    // that their steps are still waiting when the object is freed.
    send("width 600");
    t_atom open;
    atom_setsym(&open, gensym("open"));
    maxsdk::host::sendAtoms(&object->ob, 0, std::vector<t_atom>{open});
    maxsdk::host::sendAtoms(&object->ob, 0, std::vector<t_atom>{open});
    t_atom wclose;
    atom_setsym(&wclose, gensym("wclose"));
    maxsdk::host::sendAtoms(&object->ob, 0, std::vector<t_atom>{wclose});
    // Without waiting work, the free below would prove nothing.
    EXPECT_TRUE(maxsdk::host::mainThreadWorkDue());
    maxsdk::host::freeObject(&object->ob);
    // Keeps TearDown from freeing the object a second time.
    object = nullptr;
    maxsdk::host::serviceMainThread();  // nothing left reaches the freed manager or record
    EXPECT_TRUE(take("bug ").empty());
}

}  // namespace
}  // namespace legacy
