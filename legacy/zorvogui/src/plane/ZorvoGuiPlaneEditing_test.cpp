// Editing and notifications driven by synthesised JUCE events, checked through the listener.
#include <cmath>

#include <gtest/gtest.h>

#include "plane/ZorvoGuiPlaneComponent.h"
#include "testing/ZorvoGuiTestSupport.h"

namespace legacy {
namespace zorvogui {
namespace {

using testing::Click;
using testing::Drag;
using testing::Left;
using testing::MouseAt;
using testing::RecordingListener;
using testing::Right;
using testing::Wheel;

// A plane whose right-click menu is kept for inspection instead of being shown.
class MenuPlane : public PlaneComponent {
public:
    using PlaneComponent::PlaneComponent;
    // Menus in the order they were opened, so the size counts the openings and shown[0] is the
    // first.
    std::vector<juce::PopupMenu> shown;

protected:
    // The press hands its menu over by value; moving it into the vector keeps its items readable
    // after mouseDown has returned, with no menu window needed.
    void showPopupMenu(juce::PopupMenu menu) override { shown.push_back(std::move(menu)); }
};

// The listener records each event as a string, a name followed by its values. Count and Last are
// given the start of such a string, so "sourcePosition" matches the reports of all sources and
// "sourcePosition 0" those of source 0.
struct PlaneFixture : ::testing::Test {
    // At size 400 and zoom 1 the origin falls on pixel (200, 200) and one unit spans 179 pixels,
    // with plane y pointing up and screen y down. Source 0 at (0, 1) is thus at pixel (200, 21)
    // and source 1 at (1, 0) is at (379, 200). The pixel numbers in the tests rest on this.
    MenuPlane plane{4, 4, 400};
    RecordingListener listener;
    void SetUp() override {
        plane.setVisible(true);
        plane.addListener(&listener);
    }
    // Members are destroyed in reverse order, the listener before the plane, so it is taken out
    // while both still exist.
    void TearDown() override { plane.removeListener(&listener); }
    // Gives the pixel where the source stands at the moment of the call. A point read before a
    // move is stale after it and has to be read again.
    juce::Point<float> screenOf(int source) const {
        return {plane.GetSource(source).screenX, plane.GetSource(source).screenY};
    }
};

using ZorvoGuiPlaneEditing = PlaneFixture;
using ZorvoGuiPlaneNotifications = PlaneFixture;

// The selection string has one digit per source, source 0 first. The plain click gives 1000, the
// first shift click adds source 1 (1100) and the second takes source 0 out (0100): shift flips one
// source and leaves the others alone.
TEST_F(ZorvoGuiPlaneEditing, ClickSelectsAndShiftToggles) {
    const auto s0 = screenOf(0), s1 = screenOf(1);
    Click(plane, s0.x, s0.y);
    EXPECT_TRUE(plane.IsSourceSelected(0));
    EXPECT_EQ(listener.Last("sourcesSelection"), "sourcesSelection 1000");
    // Press and release are both told as mouseDown, with 1 and 0, and the selection report falls
    // between them.
    EXPECT_EQ(listener.events.front(), "mouseDown 1");
    EXPECT_EQ(listener.events.back(), "mouseDown 0");
    Click(plane, s1.x, s1.y, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(listener.Last("sourcesSelection"), "sourcesSelection 1100");
    Click(plane, s0.x, s0.y, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(listener.Last("sourcesSelection"), "sourcesSelection 0100");
    // A plain click on an unselected source replaces the selection.
    const auto s2 = screenOf(2);
    Click(plane, s2.x, s2.y);
    EXPECT_EQ(listener.Last("sourcesSelection"), "sourcesSelection 0010");
    // An empty place deselects and starts a rubber band; a zero-size band selects nothing.
    plane.mouseDown(MouseAt(plane, 30, 30, Left(), {30, 30}));
    // Pixel (30, 30) is about (-0.95, 0.95) in plane units, far from the sources, so the press
    // finds nothing to take hold of.
    EXPECT_TRUE(plane.IsRubberBandActive());
    EXPECT_EQ(listener.Last("sourcesSelection"), "sourcesSelection 0000");
    plane.mouseDrag(MouseAt(plane, 30, 30, Left(), {30, 30}, true));
    EXPECT_EQ(listener.Last("sourcesSelection"), "sourcesSelection 0000");
    plane.mouseUp(MouseAt(plane, 30, 30, {}, {30, 30}, true));
    EXPECT_FALSE(plane.IsRubberBandActive());
}

TEST_F(ZorvoGuiPlaneEditing, RubberBandSelectsWhatItCovers) {
    // Sources at the top (0, 1) and right (1, 0): a band over the upper right quarter.
    plane.SetSourcePosition(2, zorvodsp::Point3::Cartesian(-0.5f, -0.5f, 0.0f), false);
    // Source 3 is hidden and still ends up selected: the band goes by position, not by visibility.
    plane.SetSourceVisible(3, false);
    plane.SetSourcePosition(3, zorvodsp::Point3::Cartesian(0.5f, 0.5f, 0.0f), false);
    // The end point (500, -10) is cut to (400, 0). Inside the band lie source 0 at pixel (200,
    // 21), source 1 at (379, 200) and source 3 at (289.5, 110.5); source 2 at (110.5, 289.5) is
    // outside, hence 1101.
    Drag(plane, 180, 230, 500, -10, 4);  // clamped to the component
    EXPECT_EQ(listener.Last("sourcesSelection"), "sourcesSelection 1101");
    // The drag ran up and to the right, yet the rectangle is given by its top left corner with a
    // positive width and height.
    EXPECT_EQ(plane.GetRubberBand(), juce::Rectangle<float>(180, 0, 220, 230));
}

TEST_F(ZorvoGuiPlaneEditing, DragMovesSelectedSourcesAndReportsEachStep) {
    const auto s0 = screenOf(0);
    // 179 pixels to the right are one unit, so source 0 goes from (0, 1) to (1, 1). The way is
    // split into two drag steps, and each tells the position once.
    Drag(plane, s0.x, s0.y, s0.x + 179.0f, s0.y, 2);
    EXPECT_NEAR(plane.GetSource(0).x, 1.0f, 1e-4f);
    EXPECT_NEAR(plane.GetSource(0).y, 1.0f, 1e-4f);
    EXPECT_EQ(listener.Count("sourcePosition 0"), 2);
    EXPECT_EQ(listener.Count("mousePosition"), 3);

    // Shift or alt held: no move.
    listener.Clear();
    const auto moved = screenOf(0);
    // The press is on the source itself, so only the modifier can account for the missing reports.
    Drag(plane, moved.x, moved.y, moved.x + 50, moved.y, 2, juce::ModifierKeys::altModifier);
    EXPECT_EQ(listener.Count("sourcePosition"), 0);
}

TEST_F(ZorvoGuiPlaneEditing, LoudspeakerOverSourceAndOneReportOfAllPositions) {
    // With loudspeakers editable, a press looks for a loudspeaker before it settles on a source
    // under the same pixel.
    plane.SetSpeakersEditable(true);
    listener.Clear();
    const auto s0 = screenOf(1);  // loudspeaker 1 stands on source 1
    Click(plane, s0.x, s0.y);
    EXPECT_EQ(plane.GetSelectedSpeaker(), 1);
    EXPECT_EQ(listener.Last("sourcesSelection"), "sourcesSelection 0000");
    EXPECT_EQ(listener.Count("speakerSelection 1 1"), 1);
    EXPECT_TRUE(plane.NeedsRedraw());

    listener.Clear();
    plane.mouseDown(MouseAt(plane, s0.x, s0.y, Left(), {s0.x, s0.y}));
    // 17.9 pixels are 0.1 units, which takes loudspeaker 1 from x = 1 to x = 1.1.
    plane.mouseDrag(MouseAt(plane, s0.x + 17.9f, s0.y, Left(), {s0.x, s0.y}, true));
    ASSERT_EQ(listener.Count("speakersPositions"), 1);
    // The report carries all four loudspeakers, not just the moved one; loudspeaker 2 is still at
    // y = -1.
    ASSERT_EQ(listener.speakerPositions.back().size(), 4u);
    EXPECT_NEAR(listener.speakerPositions.back()[1].x, 1.1f, 1e-4f);
    EXPECT_NEAR(listener.speakerPositions.back()[2].y, -1.0f, 1e-5f);
    // The release adds no second report, although its pixel is back at the start of the drag.
    plane.mouseUp(MouseAt(plane, s0.x, s0.y, {}, {s0.x, s0.y}, true));
    EXPECT_EQ(listener.Count("speakersPositions"), 1);

    // Another click elsewhere: the loudspeaker is deselected and told so.
    Click(plane, 30, 30);
    EXPECT_EQ(listener.Last("speakerSelection"), "speakerSelection 1 0");
    EXPECT_EQ(plane.GetSelectedSpeaker(), -1);
}

TEST_F(ZorvoGuiPlaneEditing, CircularAndRadiusConstraints) {
    // Circular, nothing selected: grabbing the listener and sweeping a quarter turn around the
    // origin turns every source, not only those near the mouse.
    plane.SetCircularConstraint(true);
    plane.SetListenerEditable(true);
    plane.SetListenerPosition(zorvodsp::Point3::Cartesian(0.5f, -0.5f, 0.0f), false);
    // Screen y grows downwards: y = -0.5 is 200 + 0.5 x 179 = 289.5, while the target of the drag,
    // y = 0.5, is 110.5.
    const float lx = 200 + 0.5f * 179, ly = 200 + 0.5f * 179;
    plane.mouseDown(MouseAt(plane, lx, ly, Left(), {lx, ly}));
    // The press must take the listener; on an empty place it would have started a rubber band
    // instead.
    EXPECT_TRUE(plane.HasFlag(kListenerGrabbed));
    EXPECT_FALSE(plane.IsRubberBandActive());
    // From (0.5, -0.5) to (0.5, 0.5): +90 degrees.
    plane.mouseDrag(MouseAt(plane, lx, 200 - 0.5f * 179, Left(), {lx, ly}, true));
    plane.mouseUp(MouseAt(plane, lx, 200 - 0.5f * 179, {}));
    // A quarter turn maps (x, y) to (-y, x): source 0 goes from (0, 1) to (-1, 0) and source 1
    // from (1, 0) to (0, 1).
    EXPECT_NEAR(plane.GetSource(0).x, -1.0f, 1e-4f);
    EXPECT_NEAR(plane.GetSource(0).y, 0.0f, 1e-4f);
    EXPECT_NEAR(plane.GetSource(1).x, 0.0f, 1e-4f);
    EXPECT_NEAR(plane.GetSource(1).y, 1.0f, 1e-4f);

    // Radius constraint: a source at distance 2 stays on its circle.
    plane.SetCircularConstraint(false);
    plane.SetSourcePosition(2, zorvodsp::Point3::Cartesian(0, -2, 0), false);
    listener.Clear();
    // Switching the constraint on reports the four sources, so the record is emptied just before
    // it.
    plane.SetRadiusConstraint(true);
    EXPECT_EQ(listener.Count("sourcePosition"), 4);
    const auto s2 = screenOf(2);
    // The free end of this drag would leave the circle, so the radius check shows that the source
    // is pulled back to distance 2. The check on x shows that it did move and was not merely held
    // in place.
    Drag(plane, s2.x, s2.y, s2.x + 100, s2.y + 30, 3);
    const SourceRecord& s = plane.GetSource(2);
    EXPECT_NEAR(std::hypot(s.x, s.y), 2.0f, 1e-4f);
    EXPECT_GT(s.x, 0.1f);
    // The distance setter obeys the constraint as well: asking for 5 leaves the source at 2.
    plane.SetSourceDistance(2, 5.0f, false);
    EXPECT_NEAR(std::hypot(plane.GetSource(2).x, plane.GetSource(2).y), 2.0f, 1e-4f);
}

TEST_F(ZorvoGuiPlaneEditing, WheelChangesApertureYawHeightOrZoom) {
    const auto s0 = screenOf(0);
    Click(plane, s0.x, s0.y);
    plane.SetSourceAperture(0, 175.0f, false);
    // With a source selected the modifier chooses what the wheel changes: ctrl the aperture, alt
    // the yaw, shift the height.
    const auto ctrl = MouseAt(plane, s0.x, s0.y, juce::ModifierKeys(juce::ModifierKeys::ctrlModifier));
    // One unit up from 175 stops at the upper limit, 180; ten units down from 80 stop at the lower
    // limit, 10.
    plane.mouseWheelMove(ctrl, Wheel(1.0f));
    EXPECT_EQ(listener.Last("sourceAperture"), "sourceAperture 0 180");
    plane.SetSourceAperture(0, 80.0f, false);
    plane.mouseWheelMove(ctrl, Wheel(-10.0f));
    EXPECT_EQ(listener.Last("sourceAperture"), "sourceAperture 0 10");

    const auto alt = MouseAt(plane, s0.x, s0.y, juce::ModifierKeys(juce::ModifierKeys::altModifier));
    // Half a wheel unit gives 10 degrees, so a whole unit is worth 20. Height follows the wheel
    // one to one: 0.25 gives z = 0.25.
    plane.mouseWheelMove(alt, Wheel(0.5f));
    EXPECT_EQ(listener.Last("sourceYaw"), "sourceYaw 0 10");
    const auto shift = MouseAt(plane, s0.x, s0.y, juce::ModifierKeys(juce::ModifierKeys::shiftModifier));
    plane.mouseWheelMove(shift, Wheel(0.25f));
    EXPECT_FLOAT_EQ(plane.GetSource(0).z, 0.25f);

    // Nothing selected with sources editable: zoom by 2^(0.15 delta).
    Click(plane, 30, 30);
    plane.mouseWheelMove(MouseAt(plane, 30, 30, {}), Wheel(1.0f));
    EXPECT_NEAR(plane.GetZoom(), std::pow(2.0f, 0.15f), 1e-5f);
    plane.SetZoomLock(true);
    plane.mouseWheelMove(MouseAt(plane, 30, 30, {}), Wheel(1.0f));
    EXPECT_NEAR(plane.GetZoom(), std::pow(2.0f, 0.15f), 1e-5f);
    plane.SetZoomLock(false);
    // A NaN delta would make the zoom NaN, and no later factor could bring it back, so the zoom
    // has to stay as it was.
    plane.mouseWheelMove(MouseAt(plane, 30, 30, {}), Wheel(std::nanf("")));
    EXPECT_NEAR(plane.GetZoom(), std::pow(2.0f, 0.15f), 1e-5f);

    // The grabbed listener turns with alt.
    plane.SetListenerEditable(true);
    plane.SetZoom(1.0f, true);
    plane.mouseDown(MouseAt(plane, 200, 200, Left(), {200, 200}));
    // The listener stands at the origin, pixel (200, 200), and the press still holds it while the
    // wheel turns. 9.5 units x 20 degrees = 190, which wraps to -170.
    plane.mouseWheelMove(MouseAt(plane, 200, 200, juce::ModifierKeys(juce::ModifierKeys::altModifier)), Wheel(9.5f));
    EXPECT_EQ(listener.Last("listenerYaw"), "listenerYaw -170");
}

TEST_F(ZorvoGuiPlaneEditing, KeysAndTab) {
    using juce::KeyPress;
    const juce::ModifierKeys ctrl(juce::ModifierKeys::ctrlModifier), none;
    // keyPressed returns true for a key it has used. For others, such as 'q' below, it returns
    // false and JUCE offers the key to the parent component.
    EXPECT_TRUE(plane.keyPressed(KeyPress('w', ctrl, 0)));
    EXPECT_EQ(listener.Last("layout"), "layout 0");
    EXPECT_TRUE(plane.keyPressed(KeyPress('m', none, 0)));
    EXPECT_EQ(listener.Last("layout"), "layout 12");
    EXPECT_TRUE(plane.keyPressed(KeyPress('+', none, 0)));
    EXPECT_NEAR(plane.GetZoom(), std::pow(2.0f, 0.15f), 1e-5f);
    // '+' multiplies by the same factor as one wheel unit; '=' sets the zoom to exactly 1, so the
    // check needs no tolerance.
    EXPECT_TRUE(plane.keyPressed(KeyPress('=', none, 0)));
    EXPECT_EQ(plane.GetZoom(), 1.0f);
    EXPECT_TRUE(plane.keyPressed(KeyPress('v', none, 0)));
    EXPECT_FALSE(plane.IsTopView());
    EXPECT_TRUE(plane.keyPressed(KeyPress('g', none, 0)));
    EXPECT_EQ(plane.GetGridMode(), 2);
    EXPECT_TRUE(plane.keyPressed(KeyPress('c', none, 0)));
    EXPECT_TRUE(plane.HasFlag(kCircularConstraint));
    EXPECT_FALSE(plane.keyPressed(KeyPress('q', none, 0)));

    const KeyPress tab(KeyPress::tabKey);
    // With two sources selected, Tab keeps the selection as it is.
    plane.SetSourcesSelection({1, 0, 1, 0}, false);
    EXPECT_TRUE(plane.keyPressed(tab));
    EXPECT_EQ(listener.Last("sourcesSelection"), "sourcesSelection 1010");
    // With one source selected, Tab steps to the next; source 3 is the last, so the step wraps to
    // source 0.
    plane.SetSourcesSelection({0, 0, 0, 1}, false);
    plane.keyPressed(tab);
    EXPECT_EQ(listener.Last("sourcesSelection"), "sourcesSelection 1000");
    EXPECT_TRUE(plane.keyPressed(KeyPress('a', ctrl, 0)));
    EXPECT_EQ(listener.Last("sourcesSelection"), "sourcesSelection 1111");

    // A plane without sources or loudspeakers takes every key and click.
    PlaneComponent empty(0, 0, 200);
    empty.setVisible(true);
    EXPECT_TRUE(empty.keyPressed(tab));
    EXPECT_TRUE(empty.keyPressed(KeyPress('a', ctrl, 0)));
    // These calls pass by returning: with both lists empty there is no element 0 to hit, select or
    // move.
    Drag(empty, 10, 10, 150, 150, 3);
    Click(empty, 100, 100);
    empty.mouseWheelMove(MouseAt(empty, 100, 100, {}), Wheel(1.0f));
    Click(empty, -500, 9000);  // outside the plane
}

TEST_F(ZorvoGuiPlaneEditing, PopupMenuItemsAndCommands) {
    plane.mouseDown(MouseAt(plane, 100, 100, Right(), {100, 100}));
    ASSERT_EQ(plane.shown.size(), 1u);
    // One expected menu entry; id 0 marks a separator, whose text and tick are not compared.
    struct Item {
        int id;
        const char* text;
        bool ticked;
    };
    const Item expected[] = {{1, "speakers editable", false}, {2, "sources editable", true},
                             {3, "listener editable", false}, {0, "", false},
                             {4, "show speakers", true},      {5, "show speaker label", true},
                             {6, "show source label", true},  {11, "show source aperture", true},
                             {14, "show listener", true},     {0, "", false},
                             {7, "constrains to circular", false}, {0, "", false},
                             {8, "Top View (xy)", true},      {9, "Front View (xz)", false},
                             {0, "", false}};
    // The iterator refers to shown[0], so no other menu may be pushed into the vector until the
    // walk is over.
    juce::PopupMenu::MenuItemIterator it(plane.shown[0]);
    std::size_t n = 0;
    while (it.next()) {
        // Stops the test before expected is read past its end if the menu is longer than the
        // table; the count after the loop catches a shorter one.
        ASSERT_LT(n, std::size(expected));
        const juce::PopupMenu::Item& item = it.getItem();
        const Item& want = expected[n++];
        if (want.id == 0) {
            // n has already been advanced, so a failure prints the entry's position counted from
            // 1.
            EXPECT_TRUE(item.isSeparator) << n;
            continue;
        }
        EXPECT_EQ(item.itemID, want.id);
        EXPECT_EQ(item.text, juce::String(want.text));
        EXPECT_EQ(item.isTicked, want.ticked) << want.text;
        EXPECT_TRUE(item.isEnabled);
    }
    EXPECT_EQ(n, std::size(expected));

    plane.SetRightClickLock(true);
    plane.mouseDown(MouseAt(plane, 100, 100, Right(), {100, 100}));
    EXPECT_EQ(plane.shown.size(), 1u);

    plane.HandleMenuCommand(1);
    EXPECT_TRUE(plane.HasFlag(kSpeakersEditable));
    plane.HandleMenuCommand(9);
    EXPECT_FALSE(plane.IsTopView());
    // Commands 10 and 20 have no entry in the menu checked above, yet they act when handed in
    // directly.
    plane.HandleMenuCommand(10);
    EXPECT_TRUE(plane.GetShowHeadphones());
    plane.HandleMenuCommand(20);
    EXPECT_TRUE(plane.HasFlag(kShowSpeakersProjection));
    const PlaneDisplaySettings before = plane.GetDisplaySettings();
    listener.Clear();
    // JUCE gives 0 when a menu is closed without a choice, so that id must change nothing; the
    // other three ids are equally without effect.
    for (const int nothing : {0, 16, 21, -1})
        plane.HandleMenuCommand(nothing);
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(plane.GetDisplaySettings().showAperture, before.showAperture);
}

TEST_F(ZorvoGuiPlaneNotifications, ClampedValuesAndOrientation) {
    // Reports carry the value kept, not the one asked for: 5 is raised to 10, 200 is cut to 180,
    // and a radius of 50 is cut to 30.
    plane.SetSourceAperture(1, 5.0f, true);
    EXPECT_EQ(listener.Last("sourceAperture"), "sourceAperture 1 10");
    plane.SetSourceAperture(1, 200.0f, true);
    EXPECT_EQ(listener.Last("sourceAperture"), "sourceAperture 1 180");
    plane.SetSourceRadius(1, 50.0f, true);
    EXPECT_EQ(listener.Last("sourceRadius"), "sourceRadius 1 30");
    plane.SetSourceAperture(1, 30.0f, false);
    plane.SetSourceRadius(1, 3.0f, false);
    EXPECT_EQ(listener.Count("sourceAperture"), 2);

    // Angles wrap into [-180, 180): 190 - 360 = -170, and 180 becomes -180, so a half turn has a
    // single value.
    struct YawCase {
        float in;
        const char* told;
    } const yaws[] = {{190, "listenerYaw -170"}, {-180, "listenerYaw -180"}, {180, "listenerYaw -180"}};
    for (const YawCase& k : yaws) {
        plane.SetListenerYaw(k.in, true);
        EXPECT_EQ(listener.Last("listenerYaw"), k.told);
    }
    plane.SetListenerOrientation(190, 0, -190, true);
    EXPECT_EQ(listener.Last("listenerOrientation"), "listenerOrientation -170 0 170");
    // Pitch wraps like yaw instead of stopping at a limit: -200 + 360 = 160.
    plane.SetListenerPitch(-200, true);
    EXPECT_EQ(listener.Last("listenerPitch"), "listenerPitch 160");

    // Names: equal names are not told.
    listener.Clear();
    // Source 0 already bears the name "1", as default names count from one, so there is no change
    // to tell.
    plane.SetSourceName(0, zorvodsp::String("1"));
    EXPECT_EQ(listener.Count("sourceName"), 0);
    plane.SetSourceName(0, zorvodsp::String("voice"));
    EXPECT_EQ(listener.Last("sourceName"), "sourceName 0 voice");

    // Orientation mode 1: the yaw follows the direction from the origin, told even when the
    // position setter is silent.
    plane.SetSourceOrientationMode(1, 1);
    listener.Clear();
    plane.SetSourcePosition(1, zorvodsp::Point3::Cartesian(0, 1, 0), false);  // a quarter turn left
    EXPECT_EQ(listener.Count("sourcePosition"), 0);
    EXPECT_EQ(listener.Last("sourceYaw"), "sourceYaw 1 90");
    // Mode 3 tells the source's yaw, which does not change with the position.
    plane.SetSourceOrientationMode(2, 0);
    // The yaw is set silently and the record is emptied after the mode change, so the 170 found
    // below comes from the position setter.
    plane.SetSourceYaw(2, 170.0f, false);
    plane.SetSourceOrientationMode(2, 3);
    listener.Clear();
    plane.SetSourcePosition(2, zorvodsp::Point3::Cartesian(1, -1, 0), false);
    EXPECT_EQ(listener.Last("sourceYaw"), "sourceYaw 2 170");
    // Look-at: a source at (0, 1) turned towards (1, 1) faces the +x direction.
    plane.SetSourceOrientationMode(3, 0);
    plane.SetSourcePosition(3, zorvodsp::Point3::Cartesian(0, 1, 0), false);
    // The target is the source's own position, which gives no direction to face, so no yaw is
    // told.
    plane.SetSourceLookAt(3, zorvodsp::Point3::Cartesian(0, 1, 0), true);  // the source itself
    EXPECT_EQ(listener.Count("sourceYaw 3"), 0);
}

TEST_F(ZorvoGuiPlaneNotifications, ListenersAddRemoveAndRemoveThemselves) {
    // SetUp has already added this listener. A second add and a null pointer are both ignored, so
    // the count stays at 1.
    plane.addListener(&listener);
    plane.addListener(nullptr);
    EXPECT_EQ(plane.GetNumListeners(), 1);

    // A listener that removes itself while being told: the walk stops at the shortened end.
    struct SelfRemoving : RecordingListener {
        // Must be set before the first notification, because zoomChanged calls through it.
        PlaneBase* owner = nullptr;
        void zoomChanged(PlaneBase* p) override {
            RecordingListener::zoomChanged(p);
            owner->removeListener(this);
        }
    };
    SelfRemoving first, second;
    first.owner = second.owner = &plane;
    plane.addListener(&first);
    plane.addListener(&second);
    // A change of the grid lines is told as zoom. The list is listener, first, second: when first
    // leaves index 1, second takes that index, and the walk goes on at index 2, which is now the
    // end.
    plane.SetGridLines(3);
    EXPECT_EQ(first.Count("zoom"), 1);
    EXPECT_EQ(second.Count("zoom"), 0);  // moved into the removed one's place, after the walk passed it
    plane.SetGridLines(4);
    EXPECT_EQ(second.Count("zoom"), 1);
    // By now second has removed itself too, so neither local object is still registered when the
    // test ends.
    EXPECT_EQ(plane.GetNumListeners(), 1);
    EXPECT_FALSE(plane.removeListener(&first));

    // Without listeners the loudspeakers-moved mark stays set until someone listens.
    PlaneComponent alone(1, 2, 200);
    alone.SetSpeakerPosition(0, zorvodsp::Point3::Cartesian(0, 2, 0), true);
    EXPECT_TRUE(alone.HasFlag(kSpeakersMoved));
    RecordingListener late;
    alone.addListener(&late);
    // Called directly, as no message loop runs here to deliver the pending update. Telling the new
    // listener also clears the mark.
    alone.handleAsyncUpdate();
    EXPECT_EQ(late.Count("speakersPositions"), 1);
    EXPECT_FALSE(alone.HasFlag(kSpeakersMoved));
    // late is destroyed before alone, so it has to be taken out first.
    alone.removeListener(&late);
}

TEST_F(ZorvoGuiPlaneNotifications, AreaMembership) {
    plane.SetNumAreas(2);
    const zorvodsp::Point3 square[4] = {zorvodsp::Point3::Cartesian(-2, 0.5f, 0), zorvodsp::Point3::Cartesian(2, 0.5f, 0),
                                        zorvodsp::Point3::Cartesian(2, 2, 0), zorvodsp::Point3::Cartesian(-2, 2, 0)};
    // Area 0 spans x from -2 to 2 and y from 0.5 to 2; area 1 gets no vertices. Membership strings
    // have one digit per area, so source 0 at (0, 1) reads "10" and source 1 at (1, 0) reads "00".
    plane.SetAreaVertices(0, square, 4);
    listener.Clear();
    plane.SetAreasMonitoring(true);
    // Nine reports are one for the listener, four for the loudspeakers and four for the sources,
    // in that order, which is why the loudspeakers start at i + 1 and the sources at i + 5.
    ASSERT_GE(listener.events.size(), 9u);
    size_t i = 0;
    while (i < listener.events.size() && listener.events[i] == "zoom")
        ++i;
    EXPECT_EQ(listener.events[i], "listenerAreas 00");
    EXPECT_EQ(listener.events[i + 1], "speakerAreas 0 10");
    EXPECT_EQ(listener.events[i + 5], "sourceAreas 0 10");
    EXPECT_EQ(listener.events[i + 6], "sourceAreas 1 00");
    listener.Clear();
    // The height of 7 does not matter, as membership goes by x and y. The change is told although
    // the position setter itself is silent.
    plane.SetSourcePosition(1, zorvodsp::Point3::Cartesian(1, 1, 7), false);
    EXPECT_EQ(listener.Last("sourceAreas"), "sourceAreas 1 10");
    plane.SetListenerPosition(zorvodsp::Point3::Cartesian(0, 1, 0), false);
    EXPECT_EQ(listener.Last("listenerAreas"), "listenerAreas 10");
    plane.ClearArea(0);
    // Source 3, which this test never moves, is reported as well, so the report is not limited to
    // sources that were inside the area.
    EXPECT_EQ(listener.Last("sourceAreas"), "sourceAreas 3 00");
}

}  // namespace
}  // namespace zorvogui
}  // namespace legacy
