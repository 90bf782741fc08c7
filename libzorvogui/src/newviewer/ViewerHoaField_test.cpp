// HOA fields: "/dimension", radius from the proportion, heading, turning by drag, double click,
// hit test and drawing by view point.
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace viewer::testing;

namespace
{

// Builds a left-button event whose component is the one passed in. The tests pass the view, so
// mouseDrag's conversion to view coordinates leaves the point unchanged, and the left button gets
// it past the early return.
juce::MouseEvent hoaMouseAt(juce::Component& c, juce::Point<float> p)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p,
                            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0.f, 0.f, 0.f, 0.f, 0.f, &c,
                            &c, juce::Time(), p, juce::Time(), 1, false);
}

double hoaYawDegrees(viewer::HoaField const& f) { return f.GetOrientation().ToEulerZYX().yaw * 180.0 / M_PI; }

// Blue must exceed red and green by more than 40 each, so greys, white and black fail while the
// translucent blue band passes.
bool hoaIsBlueish(juce::Colour c) { return c.getBlue() > c.getRed() + 40 && c.getBlue() > c.getGreen() + 40; }

// One view holding a single field, which is index 0 here and number 1 in messages. The destructor
// unregisters the listener before either member is destroyed.
struct HoaFixture
{
    HoaFixture()
    {
        // Grid lines are light and would cross the band; with them off, sampled pixels show the
        // field alone.
        view.ProcessMessage(Msg("/grid/mode \"none\""), zsp::MessageFlag());
        view.ProcessMessage(Msg("/hoa/number 1"), zsp::MessageFlag());
        // Registered after the setup messages, so the recorder starts with changes made by the
        // test itself.
        view.AddViewerListener(&rec);
    }
    ~HoaFixture() { view.RemoveViewerListener(&rec); }
    viewer::HoaField& field() { return view.GetHoaFields().Get(0); }
    viewer::ViewerComponent view;
    RecordingListener rec;
};

} // namespace

TEST(ViewerHoaField, DimensionVocabularyAndState)
{
    HoaFixture f;
    EXPECT_EQ(f.field().GetColor(), juce::Colours::blue);
    EXPECT_EQ(f.field().GetDimension(), 2);
    zsp::OscBundle const fresh = f.field().GetCurrentStateAsOscBundle();
    EXPECT_EQ(fresh[fresh.Size() - 1].GetMessage()->ToString(), zsp::String("/hoa/1/dimension 2"));
    for (auto const& e : fresh) // the position is not part of the state
        EXPECT_FALSE(e.GetMessage()->GetPattern().ToString().EndsWith(zsp::String("/xyz")));
    // Rows run in order on one field, so each expected dimension also depends on the rows before
    // it. A refused row must leave the previous value: after 2.0 sets 2, the seven refused
    // messages all expect 2.
    struct Case
    {
        zsp::OscMessage message;
        bool handled;
        int dimension;
    };
    Case const cases[] = {
        {Msg("/hoa/1/dimension 3"), true, 3},
        {Msg("/hoa/1/dimension 4"), true, 3}, // taken, ignored
        {MsgD("/hoa/1/dimension", 2.0), true, 2},
        {MsgD("/hoa/1/dimension", 2.5), false, 2},
        {Msg("/hoa/1/dimension -3"), false, 2},
        {Msg("/hoa/1/dimension \"3\""), false, 2},
        {Msg("/hoa/1/dimension 3 3"), false, 2},
        {Msg("/hoa/1/dimension"), false, 2},
        {MsgD("/hoa/1/dimension", std::numeric_limits<double>::quiet_NaN()), false, 2},
        {MsgD("/hoa/1/dimension", std::numeric_limits<double>::infinity()), false, 2},
        {Msg("/hoa/1/dimension 3"), true, 3},
    };
    for (Case const& c : cases)
    {
        // The message goes through the view, so the result covers the routing to the field as well
        // as the field's own answer.
        EXPECT_EQ(f.view.ProcessMessage(c.message, zsp::MessageFlag()), c.handled) << c.message.ToString();
        EXPECT_EQ(f.field().GetDimension(), c.dimension) << c.message.ToString();
    }
    zsp::OscBundle const state = f.field().GetCurrentStateAsOscBundle();
    EXPECT_EQ(state[state.Size() - 1].GetMessage()->ToString(), zsp::String("/hoa/1/dimension 3"));
    // An unsupported address below the field raises an exception here, unlike a malformed
    // dimension, which returns false.
    EXPECT_ANY_THROW(f.view.ProcessMessage(Msg("/hoa/1/mute 1"), zsp::MessageFlag()));
}

TEST(ViewerHoaField, RadiusHeadingAndHitTest)
{
    HoaFixture f;
    viewer::HoaField& h = f.field();
    // r = (p − 0.001) / 0.999 × 9.5 + 0.5 at p = 0.07; 179 px per metre in a 600-pixel view.
    double const r = (0.07 - 0.001) / 0.999 * 9.5 + 0.5;
    EXPECT_NEAR(h.GetFieldRadius(), r, 1e-6);
    EXPECT_NEAR(h.GetFieldRadius(), 1.156, 1e-3);
    EXPECT_NEAR(h.GetPixelsPerMetre(), 179.0, 1e-4); // the zoom is a float 0.7
    juce::Point<float> const h1 = h.GetHeadingPoint(2.0);
    EXPECT_NEAR(h1.x, 300.0, 1e-3);
    // About 300 − 414 = −114, above the view's top edge. The hit test below still accepts it,
    // because it measures distances and does not check bounds.
    EXPECT_NEAR(h1.y, 300.0 - 2.0 * r * 179.0, 1e-2);
    EXPECT_TRUE(h.MouseCanSelect(h1));
    EXPECT_TRUE(h.MouseCanSelect(h.GetHeadingPoint(2.5)));
    // The centre is some 414 pixels from the nearer end of the mark, far beyond an icon size.
    EXPECT_FALSE(h.MouseCanSelect({300.0f, 300.0f}));
    // Yaw 90: the heading on the +x side.
    EXPECT_TRUE(f.view.ProcessMessage(Msg("/hoa/1/yaw 90"), zsp::MessageFlag()));
    EXPECT_NEAR(h.GetHeadingPoint(2.0).x, 300.0 + 2.0 * r * 179.0, 1e-2);
    EXPECT_NEAR(h.GetHeadingPoint(2.0).y, 300.0, 1e-2);
    // Moving the field changes neither drawing nor hit test.
    juce::Point<float> const before = h.GetHeadingPoint(2.0);
    EXPECT_TRUE(f.view.ProcessMessage(Msg("/hoa/1/xyz 3 3 0"), zsp::MessageFlag()));
    EXPECT_EQ(h.GetHeadingPoint(2.0), before);
    EXPECT_TRUE(f.view.ProcessMessage(Msg("/hoa/1/editable 0"), zsp::MessageFlag()));
    // The point lies exactly on the inner end of the mark, so the refusal comes from the editable
    // flag and not from distance.
    EXPECT_FALSE(h.MouseCanSelect(before));
    // p = 1 gives r = 10.
    EXPECT_TRUE(f.view.ProcessMessage(Msg("/hoa/1/proportion 100000"), zsp::MessageFlag()));
    // The message is a percentage of the default 0.07, so 100000 would mean 70; a radius of 10
    // shows the proportion held at 1.
    EXPECT_NEAR(h.GetFieldRadius(), 10.0, 1e-6);
}

TEST(ViewerHoaField, DragTurnsOneEventLateAndDoubleClickResets)
{
    HoaFixture f;
    viewer::HoaField& h = f.field();
    // Both drag and double click do nothing on an unselected field.
    h.Select(true);
    // (479, 300) is (+1, 0): yaw +90; (300, 479) is behind: −180; just left of behind: −179.4.
    h.mouseDown(hoaMouseAt(f.view, {479.0f, 300.0f}));
    // Turns toward the press position (479, 300), not toward the point given here, which takes
    // effect with the next drag.
    h.mouseDrag(hoaMouseAt(f.view, {300.0f, 479.0f}));
    EXPECT_NEAR(hoaYawDegrees(h), 90.0, 1e-4);
    h.mouseDrag(hoaMouseAt(f.view, {298.0f, 479.0f}));
    // Compared by magnitude, since −180 and 180 are the same heading and the conversion through
    // the quaternion may return either.
    EXPECT_NEAR(std::fabs(hoaYawDegrees(h)), 180.0, 1e-4);
    h.mouseDrag(hoaMouseAt(f.view, {300.0f, 121.0f}));
    // Pixel offsets can stand in for metres because atan2 depends on their ratio alone: 90.64 +
    // 270 − 360 − 180 is about −179.36.
    double const a = std::atan2(-179.0, -2.0) * (-180.0 / M_PI) + 270.0 - 360.0 - 180.0;
    EXPECT_NEAR(hoaYawDegrees(h), a, 1e-3); // past −180, wrapped
    // The same point is sent twice, because the first event merely stores it and the second turns
    // the heading to it.
    h.mouseDrag(hoaMouseAt(f.view, {300.0f, 121.0f}));
    EXPECT_NEAR(hoaYawDegrees(h), 0.0, 1e-4);
    EXPECT_FALSE(f.rec.changed.empty());
    EXPECT_TRUE(f.rec.changed.back().StartsWith(zsp::String("/hoa/1/")));
    zsp::Point3 const still = h.GetPosition(); // a drag turns, never moves
    h.mouseDrag(hoaMouseAt(f.view, {400.0f, 200.0f}));
    EXPECT_EQ(h.GetPosition(), still);

    // Double click: yaw back to 0 in the top view only.
    f.view.ProcessMessage(Msg("/hoa/1/yaw 45"), zsp::MessageFlag());
    f.view.ProcessMessage(Msg("/display/viewpoint \"xz\""), zsp::MessageFlag());
    h.mouseDoubleClick(hoaMouseAt(f.view, {300.0f, 121.0f}));
    // In the xz view the double click is ignored, so the 45 degrees set by message remain.
    EXPECT_NEAR(hoaYawDegrees(h), 45.0, 1e-4);
    f.view.ProcessMessage(Msg("/display/viewpoint \"xy\""), zsp::MessageFlag());
    h.mouseDoubleClick(hoaMouseAt(f.view, {300.0f, 121.0f}));
    EXPECT_NEAR(hoaYawDegrees(h), 0.0, 1e-4);
}

TEST(ViewerHoaField, DrawnFromAboveUnlessThreeDimensional)
{
    HoaFixture f;
    viewer::HoaField& h = f.field();
    // A small field (11 % of the default: p = 0.0077, r ≈ 0.564, rings near 1.13 and 1.27 m) fits.
    EXPECT_TRUE(f.view.ProcessMessage(Msg("/hoa/1/proportion 11"), zsp::MessageFlag()));
    double const r = h.GetFieldRadius();
    EXPECT_NEAR(r, (0.07 * 0.11 - 0.001) / 0.999 * 9.5 + 0.5, 1e-6);
    // A point in the band, to the left of the origin (the axis lines are elsewhere).
    int const bx = static_cast<int>(300.0 - 2.125 * r * 179.0);
    h.Select(true);
    juce::Image const top = SnapshotToPng(f.view, "hoa-field-xy");
    EXPECT_TRUE(hoaIsBlueish(top.getPixelAt(bx, 290)));
    f.view.ProcessMessage(Msg("/display/viewpoint \"xz\""), zsp::MessageFlag());
    juce::Image const flat = f.view.createComponentSnapshot(f.view.getLocalBounds(), false, 1.0f);
    // The same pixel as before, now without blue, because a two-dimensional field returns from
    // paint before drawing anything in this view.
    EXPECT_FALSE(hoaIsBlueish(flat.getPixelAt(bx, 290)));
    f.view.ProcessMessage(Msg("/hoa/1/dimension 3"), zsp::MessageFlag());
    juce::Image const front = SnapshotToPng(f.view, "hoa-field-3d-xz");
    // With three dimensions the rings appear in the front view at the same radii. The point
    // checked next, (200, 250), is about 112 pixels from the centre and so well inside the inner
    // ring.
    EXPECT_TRUE(hoaIsBlueish(front.getPixelAt(bx, 290)));
    // The inside of the inner ring stays clear.
    EXPECT_FALSE(hoaIsBlueish(front.getPixelAt(200, 250)));
}
