/*
 * Tests the pair of planes from both ends: calls on the multi-view must reach both planes, and
 * mouse, wheel and key events sent to one plane must have their effect on the pair. A recording
 * listener attached to the multi-view counts the reports, which shows that two planes do not
 * produce two. Its events are cleared after setup steps whose reports should not count.
 */
#include "plane/ZorvoGuiPlaneMultiView.h"

#include <gtest/gtest.h>

#include "testing/ZorvoGuiTestSupport.h"

namespace legacy {
namespace zorvogui {
namespace {

using testing::Drag;
using testing::MouseAt;
using testing::PaintOffscreen;
using testing::RecordingListener;
using testing::Wheel;

struct MultiViewFixture : ::testing::Test {
    PlaneMultiView view{4, 8};
    RecordingListener listener;
    void SetUp() override {
        view.setVisible(true);
        // Attached after construction, so reports made by the constructor are not recorded.
        view.addListener(&listener);
    }
    // The recorder is declared after the view and so destroyed before it; removing it here leaves
    // the view no pointer to it.
    void TearDown() override { view.removeListener(&listener); }
};

using ZorvoGuiPlaneMultiView = MultiViewFixture;

TEST_F(ZorvoGuiPlaneMultiView, LayoutsAndBounds) {
    EXPECT_EQ(view.getWidth(), 800);
    EXPECT_EQ(view.getHeight(), 400);
    EXPECT_EQ(view.getLayout(), 1);
    EXPECT_EQ(view.GetPlaneA().getBounds(), juce::Rectangle<int>(0, 0, 400, 400));
    EXPECT_EQ(view.GetPlaneB().getBounds(), juce::Rectangle<int>(400, 0, 400, 400));
    EXPECT_TRUE(view.GetPlaneA().IsTopView());
    EXPECT_FALSE(view.GetPlaneB().IsTopView());
    PaintOffscreen(view, "multiview-leftright");

    // 801 / 2 is 400, so both planes keep their size and the odd column on the right belongs to
    // neither.
    view.setSize(801, 400);
    EXPECT_EQ(view.GetPlaneA().getBounds(), juce::Rectangle<int>(0, 0, 400, 400));
    EXPECT_EQ(view.GetPlaneB().getBounds(), juce::Rectangle<int>(400, 0, 400, 400));
    view.setSize(800, 400);

    view.setLayout("topbottom");
    EXPECT_EQ(view.GetPlaneA().getBounds(), juce::Rectangle<int>(0, 0, 800, 200));
    EXPECT_EQ(view.GetPlaneB().getBounds(), juce::Rectangle<int>(0, 200, 800, 200));
    PaintOffscreen(view, "multiview-topbottom");
    view.setLayout("single");
    EXPECT_TRUE(view.GetPlaneA().isVisible());
    EXPECT_FALSE(view.GetPlaneB().isVisible());
    EXPECT_EQ(view.GetPlaneB().getBounds(), juce::Rectangle<int>(400, 0, 400, 400));
    PaintOffscreen(view, "multiview-single");
    view.setLayout("leftright");
    EXPECT_TRUE(view.GetPlaneB().isVisible());
    // The capital letter makes this an unknown name, which still ends in layout 0.
    view.setLayout("Single");
    EXPECT_EQ(view.getLayout(), 0);
    view.SetLayout(7);  // unknown code: the planes stay where they are
    EXPECT_FALSE(view.GetPlaneB().isVisible());
    // None of the calls above reports a layout; reports come from commands sent by a plane.
    EXPECT_EQ(listener.Count("layout"), 0);
}

TEST_F(ZorvoGuiPlaneMultiView, LayoutCyclingFromEitherPlane) {
    view.SetLayout(0);
    listener.Clear();
    // This key arrives as the cycling command. Three presses lead from 0 to 1, 2 and back to 0,
    // whichever plane gets the key, without a report.
    const juce::KeyPress m('m', juce::ModifierKeys(), 0);
    view.GetPlaneA().keyPressed(m);
    EXPECT_EQ(view.getLayout(), 1);
    view.GetPlaneB().keyPressed(m);
    EXPECT_EQ(view.getLayout(), 2);
    view.GetPlaneA().keyPressed(m);
    EXPECT_EQ(view.getLayout(), 0);
    EXPECT_EQ(listener.Count("layout"), 0);
    // A layout command that is passed on: the owner gets the 0, with the multi-view as sender and
    // not the plane that took the key.
    view.GetPlaneB().keyPressed(juce::KeyPress('w', juce::ModifierKeys(juce::ModifierKeys::ctrlModifier), 0));
    EXPECT_EQ(listener.Last("layout"), "layout 0");
    EXPECT_EQ(listener.lastSender, &view);
}

TEST_F(ZorvoGuiPlaneMultiView, DragInTheFrontPlaneMovesTheTopPlaneWithOneReport) {
    PlaneComponent& b = view.GetPlaneB();
    const SourceRecord& s1 = b.GetSource(1);  // (1, 0, 0): on the front plane's horizontal axis
    listener.Clear();
    // Screen y grows downwards, so 50 pixels less lifts the source, which in the front view raises
    // z.
    Drag(b, s1.screenX, s1.screenY, s1.screenX, s1.screenY - 50.0f, 1);
    EXPECT_EQ(listener.Count("sourcePosition 1"), 1);
    EXPECT_GT(view.GetPlaneA().GetSource(1).z, 0.1f);
    // Exact equality holds because the position is copied, not worked out a second time.
    EXPECT_EQ(view.GetPlaneA().GetSource(1).Position(), b.GetSource(1).Position());

    // From the object with notify on: one report, both planes moved.
    listener.Clear();
    view.SetSourcePosition(2, zorvodsp::Point3::Cartesian(0.5f, 0.5f, 0.5f), true);
    EXPECT_EQ(listener.Count("sourcePosition"), 1);
    EXPECT_EQ(b.GetSource(2).Position(), zorvodsp::Point3::Cartesian(0.5f, 0.5f, 0.5f));
    view.SetSourcePosition(2, zorvodsp::Point3::Cartesian(0.1f, 0.1f, 0.1f), false);
    // Still 1, since the events were not cleared and the silent call adds none.
    EXPECT_EQ(listener.Count("sourcePosition"), 1);
    EXPECT_EQ(b.GetSource(2).Position(), zorvodsp::Point3::Cartesian(0.1f, 0.1f, 0.1f));

    for (const bool notify : {false, true}) {
        listener.Clear();
        view.SetSourceAperture(0, 40.0f, notify);
        view.SetSourceYaw(0, 30.0f, notify);
        view.SetSourceRadius(0, 2.0f, notify);
        EXPECT_EQ(listener.events.size(), notify ? 3u : 0u);
    }
    EXPECT_NEAR(b.GetSourceApertureDegrees(0), 40.0f, 1e-4f);
}

TEST_F(ZorvoGuiPlaneMultiView, ZoomAndAreasComeFromTheTopPlane) {
    PlaneComponent& a = view.GetPlaneA();
    PlaneComponent& b = view.GetPlaneB();
    listener.Clear();
    b.mouseWheelMove(MouseAt(b, 30, 30, {}), Wheel(1.0f));  // nothing selected: zoom
    EXPECT_GT(b.GetZoom(), 1.0f);
    // The second plane's zoom is not copied back, so the first is still at its starting value.
    EXPECT_EQ(a.GetZoom(), 1.0f);
    EXPECT_EQ(listener.Count("zoom"), 0);

    a.mouseWheelMove(MouseAt(a, 30, 30, {}), Wheel(2.0f));
    EXPECT_FLOAT_EQ(b.GetZoom(), a.GetZoom());
    // The settings come over with the zoom, but the front view survives the copy.
    EXPECT_FALSE(b.IsTopView());
    EXPECT_GE(listener.Count("zoom"), 1);

    view.SetNumAreas(1);
    const zorvodsp::Point3 square[4] = {zorvodsp::Point3::Cartesian(-2, -2, 0), zorvodsp::Point3::Cartesian(2, -2, 0),
                                        zorvodsp::Point3::Cartesian(2, 2, 0), zorvodsp::Point3::Cartesian(-2, 2, 0)};
    view.SetAreaVertices(0, square, 4);
    listener.Clear();
    view.SetAreasMonitoring(true);
    // One listener, four sources and eight speakers are reported once each, although both planes
    // watch the area.
    EXPECT_EQ(listener.Count("listenerAreas"), 1);
    EXPECT_EQ(listener.Count("sourceAreas"), 4);
    EXPECT_EQ(listener.Count("speakerAreas"), 8);

    // Pitch and roll through the multi-view change nothing; a plane's own report passes.
    view.SetListenerPitch(30.0f, true);
    // The multi-view does not override SetListenerPitch, so the call is not forwarded and no
    // report comes.
    EXPECT_EQ(listener.Count("listenerPitch"), 0);
    a.SetListenerRoll(20.0f, true);
    EXPECT_EQ(listener.Last("listenerRoll"), "listenerRoll 20");
}

// A rotation turns the sources of both planes once, whether it is reported or not.
TEST_F(ZorvoGuiPlaneMultiView, RotationTurnsBothPlanesOnce) {
    for (const bool notify : {true, false}) {
        // Set again for each round, because the two turns below leave the source at (0, -1, 0).
        view.SetSourcePosition(0, zorvodsp::Point3::Cartesian(0.0f, 1.0f, 0.0f), false);
        view.RotateSources(90.0f, 0.0f, 0.0f, notify);
        for (PlaneComponent* plane : {&view.GetPlaneA(), &view.GetPlaneB()}) {
            EXPECT_NEAR(plane->GetSource(0).x, -1.0f, 1e-5) << notify;  // a quarter turn, counterclockwise
            EXPECT_NEAR(plane->GetSource(0).y, 0.0f, 1e-5) << notify;
        }
        view.RotateSource(0, 90.0f, 0.0f, 0.0f, notify);
        EXPECT_NEAR(view.GetPlaneB().GetSource(0).y, -1.0f, 1e-5) << notify;
        EXPECT_NEAR(view.GetPlaneA().GetSource(0).y, -1.0f, 1e-5) << notify;
    }
}

TEST_F(ZorvoGuiPlaneMultiView, SnapshotsLiveInTheTopPlane) {
    view.SetSourcePosition(0, zorvodsp::Point3::Cartesian(2, 2, 0), false);
    view.StoreSnapshot(zorvodsp::String("s"));
    view.SetSourcePosition(0, zorvodsp::Point3::Cartesian(0, 1, 0), false);
    listener.Clear();
    view.RecallSnapshot(zorvodsp::String("s"));
    // The second plane gets (2, 2, 0) through the report of the first, having no snapshot itself.
    EXPECT_EQ(view.GetPlaneB().GetSource(0).Position(), zorvodsp::Point3::Cartesian(2, 2, 0));
    EXPECT_EQ(listener.Count("sourcePosition 0"), 1);
    std::vector<zorvodsp::String> names;
    view.GetPlaneB().GetSnapshotNames(names);
    EXPECT_TRUE(names.empty());
    view.GetSnapshotNames(names);
    EXPECT_EQ(names.size(), 1u);
}

// A count shrunk between two deferred calls: the fan-out and the selection read no further than
// each plane's own items.
TEST_F(ZorvoGuiPlaneMultiView, ShrunkCountsBetweenCalls) {
    view.SetNumSources(2, false);
    view.SetNumSpeakers(3, false);
    listener.Clear();
    // Index 3 is past the two remaining sources, so the first plane makes no report and the
    // fan-out does not run.
    view.SetSourcePosition(3, zorvodsp::Point3::Cartesian(1, 1, 1), true);
    view.SetSourceAperture(3, 20.0f, false);
    view.SetSourceLookAt(3, zorvodsp::Point3::Cartesian(1, 1, 1), true);
    // Four flags for two sources: the extra two are dropped, as the {1, 1} read back shows.
    view.SetSourcesSelection({1, 1, 1, 1}, false);
    std::vector<int16_t> selection;
    view.GetSourcesSelection(selection);
    EXPECT_EQ(selection, (std::vector<int16_t>{1, 1}));
    EXPECT_FALSE(view.IsSourceSelected(3));
    view.SetSpeakersPositions(std::vector<zorvodsp::Point3>(8, zorvodsp::Point3::Cartesian(0, 2, 0)), false);
    // Index 2 is the last of the three remaining speakers; the other five positions have no
    // speaker to go to.
    EXPECT_EQ(view.GetPlaneB().GetSpeaker(2).Position(), zorvodsp::Point3::Cartesian(0, 2, 0));
    EXPECT_EQ(listener.Count("sourcePosition"), 0);
    EXPECT_EQ(listener.Count("sourceYaw"), 0);
}

}  // namespace
}  // namespace zorvogui
}  // namespace legacy
