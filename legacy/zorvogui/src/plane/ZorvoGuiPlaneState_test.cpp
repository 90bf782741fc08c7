/*
 * Builds small planes offscreen, drives them through their setters and checks the state read back
 * through the getters. Two channels carry the evidence: the getters show what was stored, and a
 * RecordingListener attached to some planes shows which changes were announced. The boolean that
 * ends many setter calls asks for such an announcement, so tests pass false while arranging a
 * scene and true where silence has to be proved. Planes are local to their test, but steps within
 * one test build on each other, so reordering them changes the expected values.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "plane/ZorvoGuiPlaneComponent.h"
#include "testing/ZorvoGuiTestSupport.h"

namespace legacy {
namespace zorvogui {
namespace {

using testing::RecordingListener;

// Constructor arguments are the number of sources, the number of speakers and the side in pixels.
// The flag bytes are compared whole, so changing the default of a single switch fails here even
// when no getter covers it.
TEST(ZorvoGuiPlaneState, ConstructionDefaults) {
    PlaneComponent plane(4, 8, 400);
    EXPECT_EQ(plane.getWidth(), 400);
    EXPECT_EQ(plane.getHeight(), 400);
    EXPECT_EQ(plane.getName(), juce::String("PlaneBase"));
    EXPECT_EQ(plane.GetFlagByte(0), 0x0b);
    EXPECT_EQ(plane.GetFlagByte(1), 0x2b);
    EXPECT_EQ(plane.GetFlagByte(2), 0x10);
    EXPECT_EQ(plane.GetFlagByte(3), 0x00);
    EXPECT_TRUE(plane.IsTopView());
    EXPECT_EQ(plane.GetGridMode(), 1);
    EXPECT_EQ(plane.GetGridLines(), 5u);
    EXPECT_EQ(plane.GetNumAngularDivisions(), 8);
    EXPECT_EQ(plane.GetBackgroundColour(), juce::Colour(0xffb5b5b5u));
    EXPECT_EQ(plane.GetApertureColour(), juce::Colour(0x9effffffu));
    EXPECT_EQ(plane.GetSelectedSpeaker(), -1);
    EXPECT_TRUE(plane.getWantsKeyboardFocus());

    // Four sources start on the unit circle, clockwise from the front: index i sits at i * 90
    // degrees, with +y ahead and +x to the right. The coordinates get a tolerance, while z, radius
    // and level must match exactly.
    const zorvodsp::Point3 expected[4] = {zorvodsp::Point3::Cartesian(0, 1, 0), zorvodsp::Point3::Cartesian(1, 0, 0),
                                          zorvodsp::Point3::Cartesian(0, -1, 0), zorvodsp::Point3::Cartesian(-1, 0, 0)};
    for (int i = 0; i < 4; ++i) {
        const SourceRecord& s = plane.GetSource(i);
        EXPECT_NEAR(s.x, expected[i].x, 1e-6f) << i;
        EXPECT_NEAR(s.y, expected[i].y, 1e-6f) << i;
        EXPECT_EQ(s.z, 0.0f);
        // Default names count from 1 while indexes count from 0, so source 0 is called "1".
        EXPECT_EQ(s.name, zorvodsp::String(static_cast<unsigned>(i + 1)));
        EXPECT_NEAR(plane.GetSourceApertureDegrees(i), 80.0f, 1e-4f);
        EXPECT_EQ(s.radius, 1.0f);
        EXPECT_EQ(s.level, -60.0f);
    }
    // The distance check alone would accept speakers in any direction; the check after the loop
    // fixes the direction too, since index 2 of 8 lies at 2 * 45 degrees.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(plane.GetSpeakerName(i), zorvodsp::String(static_cast<unsigned>(i + 1)));
        EXPECT_NEAR(std::hypot(plane.GetSpeaker(i).x, plane.GetSpeaker(i).y), 1.0f, 1e-6f);
    }
    EXPECT_NEAR(plane.GetSpeaker(2).x, 1.0f, 1e-6f);  // 90 degrees: on the right
}

TEST(ZorvoGuiPlaneState, SizesAndScale) {
    // The side is clamped to 100..1600 pixels, and a negative request ends at the lower bound like
    // any other small one.
    struct Case {
        int size, side;
    } const cases[] = {{50, 100}, {5000, 1600}, {400, 400}, {-3, 100}};
    for (const Case& k : cases) {
        PlaneComponent plane(1, 1, k.size);
        EXPECT_EQ(plane.getWidth(), k.side) << k.size;
    }
    PlaneComponent plane(2, 2, 400);
    // The scale is in pixels per scene unit, here at the initial zoom of 1.
    EXPECT_FLOAT_EQ(plane.GetScale(), 179.0f);
    // Item sizes follow the side of the plane: the default source proportion of 0.07 gives 0.07 *
    // 400 = 28 pixels, and the selection is 2 pixels larger.
    EXPECT_EQ(plane.GetSourceSize(), 28);
    EXPECT_EQ(plane.GetSourceSelectionSize(), 30);
    EXPECT_EQ(plane.GetSpeakerSize(), 40);
    EXPECT_EQ(plane.GetListenerSize(), 60);
    EXPECT_EQ(plane.GetSmallSize(), 10);
    EXPECT_EQ(plane.GetLegendText(), juce::String("0.45 m"));
    PlaneComponent small(2, 2, 100);
    // The same proportion would give 0.07 * 100 = 7 pixels, so this result shows a lower limit of
    // 10.
    EXPECT_EQ(small.GetSourceSize(), 10);

    // Scene and screen agree both ways, in both views.
    for (const bool top : {true, false}) {
        plane.SetTopView(top);
        float sx, sy;
        // The value 1 goes on whichever axis the view draws vertically, y from the top and z from
        // the front. Screen y grows downwards, so the point lands above the centre, at (289.5,
        // 21).
        plane.SceneToScreen(zorvodsp::Point3::Cartesian(0.5f, top ? 1.0f : 0.0f, top ? 0.0f : 1.0f), sx, sy);
        EXPECT_FLOAT_EQ(sx, 200.0f + 0.5f * 179.0f);
        EXPECT_FLOAT_EQ(sy, 200.0f - 179.0f);
        const zorvodsp::Point3 back = plane.ScreenToScene(sx, sy);
        EXPECT_NEAR(back.x, 0.5f, 1e-5f);
        // A screen point carries two coordinates, so the comparison covers only the two axes drawn
        // in this view.
        EXPECT_NEAR(top ? back.y : back.z, 1.0f, 1e-5f);
    }
}

TEST(ZorvoGuiPlaneState, ClampsAndNonFiniteValues) {
    PlaneComponent plane(2, 2, 400);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Rows run in order on one plane. The NaN and infinite rows expect 2 because the row before
    // them stored 2: a non-finite zoom is dropped, whereas a finite one is clamped to 0.11..100.
    struct ZoomCase {
        float in, stored;
    } const zooms[] = {{0.05f, 0.11f}, {500.0f, 100.0f}, {2.0f, 2.0f}, {nan, 2.0f}, {inf, 2.0f}, {-inf, 2.0f},
                       {-3.0f, 0.11f}};
    for (const ZoomCase& k : zooms) {
        plane.SetZoom(k.in, true);
        EXPECT_NEAR(plane.GetZoom(), k.stored, 1e-6f) << k.in;
    }
    // Row order matters here as well: NaN has to leave the 2.5 of the row before it. Finite
    // spacings are clamped to 0.1..10.
    struct SpacingCase {
        float in, stored;
    } const spacings[] = {{0.01f, 0.1f}, {0.05f, 0.1f}, {20.0f, 10.0f}, {2.5f, 2.5f}, {nan, 2.5f}, {-1.0f, 0.1f}};
    for (const SpacingCase& k : spacings) {
        plane.SetGridSpacing(k.in);
        EXPECT_FLOAT_EQ(plane.GetGridSpacing(), k.stored) << k.in;
    }
    plane.SetGridLines(12);
    EXPECT_EQ(plane.GetGridLines(), 12u);
    plane.SetGridLines(150);
    EXPECT_EQ(plane.GetGridLines(), 100u);
    plane.SetGridLines(250);
    EXPECT_EQ(plane.GetGridLines(), 100u);
    plane.SetNumAngularDivisions(0);
    EXPECT_EQ(plane.GetNumAngularDivisions(), 1);
    // "box" comes first because the plane starts in mode 1; otherwise the "Circular" check would
    // pass without any change of mode.
    plane.SetGridMode(zorvodsp::String("box"));
    EXPECT_EQ(plane.GetGridMode(), 2);
    plane.SetGridMode(zorvodsp::String("Circular"));
    EXPECT_EQ(plane.GetGridMode(), 1);
    plane.SetGridMode(zorvodsp::String("none"));
    EXPECT_EQ(plane.GetGridMode(), 0);

    // NaN arrives before any other proportion is set, so the expected 0.07 is the untouched
    // default. The finite values that follow hit the limits of 0.001 and 1.
    plane.SetSourceProportion(nan);
    EXPECT_FLOAT_EQ(plane.GetSourceProportion(), 0.07f);
    plane.SetSourceProportion(5.0f);
    EXPECT_FLOAT_EQ(plane.GetSourceProportion(), 1.0f);
    plane.SetSourceProportion(-1.0f);
    EXPECT_FLOAT_EQ(plane.GetSourceProportion(), 0.001f);
    plane.SetGlobalProportion(inf);
    EXPECT_FLOAT_EQ(plane.GetGlobalProportion(), 0.1f);

    // The radius is clamped to 0.2..30 and the level to -60..6. NaN leaves the radius at the 30
    // stored just before.
    plane.SetSourceRadius(0, 0.1f, false);
    EXPECT_FLOAT_EQ(plane.GetSource(0).radius, 0.2f);
    plane.SetSourceRadius(0, 50.0f, false);
    EXPECT_FLOAT_EQ(plane.GetSource(0).radius, 30.0f);
    plane.SetSourceRadius(0, nan, false);
    EXPECT_FLOAT_EQ(plane.GetSource(0).radius, 30.0f);
    plane.SetSourceLevel(0, -100.0f);
    EXPECT_FLOAT_EQ(plane.GetSource(0).level, -60.0f);
    plane.SetSourceLevel(0, 10.0f);
    EXPECT_FLOAT_EQ(plane.GetSource(0).level, 6.0f);
    // Infinity is not treated alike everywhere: level and aperture clamp it to their nearest
    // limit, -60 and 180 degrees, while zoom and the global proportion keep their old value.
    plane.SetSpeakerLevel(1, -inf);
    EXPECT_FLOAT_EQ(plane.GetSpeaker(1).level, -60.0f);
    plane.SetSourceAperture(1, inf, false);
    EXPECT_NEAR(plane.GetSourceApertureDegrees(1), 180.0f, 1e-4f);
    plane.SetSourceYaw(1, nan, false);
    EXPECT_EQ(plane.GetSourceYawDegrees(1), 0.0f);

    // One non-finite coordinate rejects the whole position; the finite ones are not stored either.
    const zorvodsp::Point3 before = plane.GetSource(1).Position();
    plane.SetSourcePosition(1, zorvodsp::Point3::Cartesian(nan, 0, 0), true);
    plane.SetSourcePosition(1, zorvodsp::Point3::Cartesian(0, inf, 0), true);
    EXPECT_EQ(plane.GetSource(1).Position(), before);
    plane.SetSourceColour(0, nan, 0, 0, 1);
    plane.SetBackgroundColour(nan, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(plane.GetBackgroundColour(), juce::Colour(0xffb5b5b5u));
    plane.SetBackgroundColour(2.0f, -1.0f, 1e30f, 7.0f);  // bytes kept to 8 bits, alpha to 1
    EXPECT_EQ(plane.GetBackgroundColour().getAlpha(), 255);

    // Huge values: stored, and the next paint is finite and complete.
    plane.SetXOffset(1e30f);
    // These values are finite but close to the float maximum of about 3.4e38. Doubling or squaring
    // 3e38 already overflows to infinity, so drawing code that takes plain differences or squares
    // of them would meet non-finite numbers.
    plane.SetSourcePosition(0, zorvodsp::Point3::Cartesian(1e35f, -1e35f, 0), false);
    plane.SetSpeakerPosition(0, zorvodsp::Point3::Cartesian(-3e38f, 3e38f, 3e38f), false);
    plane.SetShowSpeakersHull(true);
    plane.SetShowSpeakersRadius(true);
    plane.SetShowSpeakersProjection(true);
    plane.SetShowSpeakersTriangulation(true);
    plane.setVisible(true);
    const juce::Image image = testing::PaintOffscreen(plane);
    // A single pixel left fully transparent fails the test, so the background must have covered
    // the whole image despite the extreme coordinates.
    EXPECT_EQ(testing::CountPixels(image, juce::Colours::transparentBlack), 0);
    plane.SetXOffset(0.0f);
    testing::PaintOffscreen(plane);
}

// Resizing keeps the names and positions of the items that remain. New sources get their default
// names and, with notification on, announce those names but not their positions.
TEST(ZorvoGuiPlaneState, GrowingKeepsSourcesAndShrinkingDropsThem) {
    PlaneComponent plane(2, 2, 400);
    RecordingListener listener;
    plane.addListener(&listener);
    plane.SetSourceName(0, zorvodsp::String("lead"));
    plane.SetSourcePosition(1, zorvodsp::Point3::Cartesian(2, 3, 1), false);
    plane.SetNumSources(4, true);
    ASSERT_EQ(plane.GetNumSources(), 4);
    EXPECT_EQ(plane.GetSource(0).name, zorvodsp::String("lead"));
    EXPECT_EQ(plane.GetSource(1).Position(), zorvodsp::Point3::Cartesian(2, 3, 1));
    EXPECT_EQ(plane.GetSource(2).name, zorvodsp::String("3"));
    EXPECT_EQ(plane.GetSource(3).name, zorvodsp::String("4"));
    EXPECT_EQ(listener.Count("sourceName"), 3);  // "lead", "3", "4"
    EXPECT_EQ(listener.Count("sourcePosition"), 0);
    plane.SetNumSources(1, false);
    EXPECT_EQ(plane.GetNumSources(), 1);
    plane.SetNumSpeakers(3, true);
    EXPECT_EQ(plane.GetNumSpeakers(), 3);
    EXPECT_EQ(plane.GetSpeakerName(2), zorvodsp::String("3"));
    // The listener is declared after the plane and so is destroyed first; without this call the
    // plane would outlive it while still holding its address.
    plane.removeListener(&listener);
}

// Updates deferred to the message thread may arrive after the count shrank: every per-item
// operation ignores an index that is not below the current count.
TEST(ZorvoGuiPlaneState, IndexesBeyondTheCountAreIgnored) {
    PlaneComponent plane(4, 4, 200);
    RecordingListener listener;
    plane.addListener(&listener);
    plane.SetNumSources(2, false);
    plane.SetNumSpeakers(1, false);
    plane.SetNumAreas(1);
    plane.SetNumAnchors(1);
    // Drops whatever the set-up announced, so that events found after the loop can come only from
    // the calls with bad indexes.
    listener.Clear();
    const zorvodsp::Point3 p = zorvodsp::Point3::Cartesian(1, 1, 0);
    // Index 2 is the first one past the sources, 3 was valid until the count shrank, and the
    // others cover negative and far values. All four are also beyond the single speaker, area and
    // anchor.
    for (const int i : {2, 3, -1, 1000}) {
        plane.SetSourcePosition(i, p, true);
        plane.SetSourceDistance(i, 2, true);
        plane.SetSourceAzimuth(i, 1, true);
        plane.SetSourceElevation(i, 1, true);
        plane.SetSourceAperture(i, 30, true);
        plane.SetSourceYaw(i, 30, true);
        plane.SetSourceLookAt(i, p, true);
        plane.SetSourceRadius(i, 3, true);
        plane.SetSourceName(i, zorvodsp::String("x"));
        plane.SetSourceVisible(i, false);
        plane.SetSourceColour(i, 1, 0, 0, 1);
        plane.SetSourceLevel(i, 0);
        plane.SetSourceOrientationMode(i, 1);
        plane.SetSourceShowAperture(i, false);
        plane.RotateSource(i, 10, 0, 0, true);
        plane.SetSpeakerPosition(i, p, true);
        plane.SetSpeakerName(i, zorvodsp::String("x"));
        plane.SetSpeakerVisible(i, false);
        plane.SetSpeakerLevel(i, 0);
        plane.SetSpeakerColour(i, 1, 0, 0, 1);
        plane.SetAreaVertices(i, &p, 1);
        plane.SetAreaName(i, zorvodsp::String("x"));
        plane.SetAreaColour(i, juce::Colours::red);
        plane.SetAreaVisible(i, false);
        plane.ClearArea(i);
        plane.SetAnchorPosition(i, p);
        plane.SetAnchorName(i, zorvodsp::String("x"));
        EXPECT_FALSE(plane.IsSourceSelected(i));
        // The output starts with a recognisable value, which proves that a bad index leaves the
        // caller's variable unwritten.
        zorvodsp::Point3 out = zorvodsp::Point3::Cartesian(7, 7, 7);
        plane.GetItemPosition(i, out);
        EXPECT_EQ(out, zorvodsp::Point3::Cartesian(7, 7, 7));
    }
    // GoogleTest evaluates the streamed message only on failure, when the list has an element, so
    // front() is not reached on an empty list.
    EXPECT_TRUE(listener.events.empty()) << listener.events.front();
    // Lists longer than the plane's are read only as far as its own items.
    const float levels[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    plane.SetSourcesLevels(levels);
    plane.SetSourcesSelection({1, 1, 1, 1, 1}, false);
    std::vector<int16_t> selection;
    plane.GetSourcesSelection(selection);
    // Five entries went in and two come back, one per source. The extra parentheses keep the
    // preprocessor from splitting the braced list at its comma.
    EXPECT_EQ(selection, (std::vector<int16_t>{1, 1}));
    plane.SetSpeakersPositions({p, p, p, p}, true);
    EXPECT_EQ(plane.GetSpeaker(0).Position(), p);
    plane.removeListener(&listener);
}

TEST(ZorvoGuiPlaneState, ViewAndHeadphonesSwitches) {
    PlaneComponent plane(2, 2, 400);
    RecordingListener listener;
    plane.addListener(&listener);
    // View names are matched exactly: "Front" is ignored, "front" switches the view. A real switch
    // announces a zoom change although the zoom stays at 1; selecting the current view announces
    // nothing.
    plane.SetViewPoint(zorvodsp::String("Front"));
    EXPECT_TRUE(plane.IsTopView());
    EXPECT_EQ(listener.Count("zoom"), 0);
    plane.SetTopView(true);
    EXPECT_EQ(listener.Count("zoom"), 0);
    plane.SetViewPoint(zorvodsp::String("front"));
    EXPECT_FALSE(plane.IsTopView());
    EXPECT_EQ(listener.Count("zoom"), 1);
    EXPECT_TRUE(plane.HasFlag(kFrontView));

    // Neither an equal value nor a change made under the lock may notify, so the count stays at
    // the 1 left by the view switch.
    plane.SetZoom(1.0f, true);  // unchanged
    plane.SetZoomLock(true);
    plane.SetZoom(3.0f, true);
    EXPECT_EQ(plane.GetZoom(), 1.0f);
    EXPECT_EQ(listener.Count("zoom"), 1);
    plane.SetZoomLock(false);

    // Headphones mode clears both speaker flags and overrides a request to show speakers while it
    // is on. Leaving it sets both flags, although nothing here asks for the editable one.
    plane.SetShowHeadphones(true);
    EXPECT_FALSE(plane.HasFlag(kShowSpeakers));
    EXPECT_FALSE(plane.HasFlag(kSpeakersEditable));
    plane.SetShowSpeakers(true);
    EXPECT_FALSE(plane.HasFlag(kShowSpeakers));
    plane.SetShowHeadphones(false);
    EXPECT_TRUE(plane.HasFlag(kShowSpeakers));
    EXPECT_TRUE(plane.HasFlag(kSpeakersEditable));

    // A disabled listener refuses moves and the editable switch. The switch is requested again
    // after enabling, and then takes effect.
    plane.SetListenerEnabled(false);
    plane.SetListenerPosition(zorvodsp::Point3::Cartesian(1, 1, 0), true);
    EXPECT_EQ(plane.GetListenerPosition(), zorvodsp::Point3());
    plane.SetListenerEditable(true);
    EXPECT_FALSE(plane.GetListenerEditable());
    plane.SetListenerEnabled(true);
    plane.SetListenerEditable(true);
    EXPECT_TRUE(plane.GetListenerEditable());

    // The text forms map onto the numeric modes that the integer overload takes: "pivot" is 0 and
    // "translation" is 1.
    plane.SetSourceOrientationMode(0, juce::String("pivot"));
    EXPECT_EQ(plane.GetSource(0).orientationMode, 0);
    plane.SetSourceOrientationMode(0, juce::String("translation"));
    EXPECT_EQ(plane.GetSource(0).orientationMode, 1);

    // Taken last, so it has to reflect the switches above: front view, editable listener, and the
    // zoom of 1 that the lock protected.
    const PlaneDisplaySettings s = plane.GetDisplaySettings();
    EXPECT_FALSE(s.topView);
    EXPECT_TRUE(s.listenerEditable);
    EXPECT_TRUE(s.showLegend);
    EXPECT_EQ(s.zoom, 1.0f);
    plane.removeListener(&listener);
}

TEST(ZorvoGuiPlaneState, SnapshotsOfSourcePositions) {
    PlaneComponent plane(5, 2, 200);
    std::vector<zorvodsp::Point3> three = {zorvodsp::Point3::Cartesian(1, 0, 0), zorvodsp::Point3::Cartesian(2, 0, 0),
                                           zorvodsp::Point3::Cartesian(3, 0, 0)};
    // A three-source plane writes the snapshot and the five-source plane loads it, which yields a
    // snapshot shorter than the plane recalling it. Sources past its end must stay where they are.
    PlaneComponent small(3, 0, 200);
    for (int i = 0; i < 3; ++i)
        small.SetSourcePosition(i, three[static_cast<std::size_t>(i)], false);
    small.StoreSnapshot(zorvodsp::String("a"));
    const juce::File file = juce::File::createTempFile(".xml");
    ASSERT_TRUE(small.WriteSnapshots(zorvodsp::String(file.getFullPathName().toRawUTF8()), zorvodsp::String("1"), true));
    ASSERT_TRUE(plane.ReadSnapshots(zorvodsp::String(file.getFullPathName().toRawUTF8())));
    file.deleteFile();

    const zorvodsp::Point3 fourth = plane.GetSource(3).Position();
    // An unknown name changes nothing, so source 0 is still at its construction position.
    plane.RecallSnapshot(zorvodsp::String("missing"));
    EXPECT_EQ(plane.GetSource(0).Position(), zorvodsp::Point3::Cartesian(0, 1, 0));
    plane.RecallSnapshot(zorvodsp::String("a"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(plane.GetSource(i).Position(), three[static_cast<std::size_t>(i)]);
    EXPECT_EQ(plane.GetSource(3).Position(), fourth);

    // Stored right after recalling "a", so both snapshots hold (1, 0, 0) for source 0 and blending
    // at 1.5 gives 1 + 1.5 * (1 - 1) = 1. Moving the source to (9, 9, 9) first proves that the
    // blend is written back.
    plane.StoreSnapshot(zorvodsp::String("b"));
    plane.SetSourcePosition(0, zorvodsp::Point3::Cartesian(9, 9, 9), false);
    plane.InterpolateSnapshots(zorvodsp::String("a"), zorvodsp::String("b"), 1.5f);
    EXPECT_EQ(plane.GetSource(0).Position(), zorvodsp::Point3::Cartesian(1, 0, 0));
    std::vector<zorvodsp::String> names;
    plane.GetSnapshotNames(names);
    EXPECT_EQ(names.size(), 2u);
    plane.RemoveSnapshot(zorvodsp::String("a"));
    plane.ClearSnapshots();
    // The vector still holds two names from the earlier call, so this also checks that the old
    // contents are replaced rather than appended to.
    plane.GetSnapshotNames(names);
    EXPECT_TRUE(names.empty());
}

TEST(ZorvoGuiPlaneState, AdjustZoomFitsTheFarthestSource) {
    PlaneComponent plane(2, 0, 400);
    // Both sources leave the unit circle for the origin, making the farthest distance zero. The
    // fitted zoom must then stay finite, just under its limit of 100.
    plane.SetSourcePosition(0, zorvodsp::Point3(), false);
    plane.SetSourcePosition(1, zorvodsp::Point3(), false);
    plane.AdjustZoom(true);
    EXPECT_NEAR(plane.GetZoom(), 99.98f, 0.02f);

    plane.SetZoom(1.0f, true);
    // At zoom 1 this source would be drawn at 200 + 5 * 179 = 1095, far outside the 400 pixels, so
    // fitting it has to reduce the zoom.
    plane.SetSourcePosition(1, zorvodsp::Point3::Cartesian(5, 0, 0), false);
    plane.AdjustZoom(false);
    float sx, sy;
    plane.SceneToScreen(plane.GetSource(1).Position(), sx, sy);
    EXPECT_LE(sx, 400.0f);
    EXPECT_LT(plane.GetZoom(), 0.5f);

    // With no sources there is nothing to fit, and the zoom keeps its initial value.
    PlaneComponent empty(0, 0, 400);
    empty.AdjustZoom(true);
    EXPECT_EQ(empty.GetZoom(), 1.0f);
}

}  // namespace
}  // namespace zorvogui
}  // namespace legacy
