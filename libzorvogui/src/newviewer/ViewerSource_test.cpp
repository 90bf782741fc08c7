/*
 * Drives a source through its view with OSC text messages, then checks the state it ends in and
 * the reports the view sends out. Each test builds its own OneSource, so nothing carries over
 * between tests, but inside a test the steps build on each other and their order matters. Two
 * tests go beyond messages: one calls the wheel handler directly, the other renders the aperture
 * into an image and looks at its pixels.
 */
#include "newviewer/ViewerSource.h"

#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace viewer::testing;

namespace
{

// A view with one source and a recorder of the view's reports. The recorder joins only after the
// source has been made, so the reports of its creation never enter the counts.
struct OneSource
{
    OneSource()
    {
        view.SetCoordinatesFormat(zsp::Coordinates::Format::Xyz);
        EXPECT_TRUE(view.ProcessMessage(Msg("/source/number 1"), zsp::MessageFlag()));
        view.AddViewerListener(&rec);
    }
    // Members are destroyed in reverse order, rec before view, so the recorder has to leave the
    // view here, while both still exist.
    ~OneSource() { view.RemoveViewerListener(&rec); }
    viewer::Source& source() { return view.GetSources().Get(0); }
    // Returns whether the view accepted the message. With flag 0 a change is reported; with flag 1
    // it is carried out silently, as the aperture cases show.
    bool Run(char const* text, int flag = 0) { return view.ProcessMessage(Msg(text), zsp::MessageFlag(flag)); }
    viewer::ViewerComponent view;
    RecordingListener rec;
};

// The modifier keys choose what the wheel changes; the amount of turning is not in this event but
// in the MouseWheelDetails passed beside it.
juce::MouseEvent WheelAt(juce::Component& c, juce::ModifierKeys mods)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 10.0f}, mods, 0.f, 0.f, 0.f, 0.f,
                            0.f, &c, &c, juce::Time(), {10.0f, 10.0f}, juce::Time(), 0, false);
}

} // namespace

TEST(ViewerSource, ApertureLimitsAndReports)
{
    OneSource s;
    viewer::Aperture& aperture = s.source().GetAperture();
    EXPECT_NEAR(aperture.GetApertureDegrees(), 80.0, 1e-4);
    EXPECT_FALSE(aperture.isVisible());
    struct Case
    {
        char const* message;
        int flag;
        double degrees;
        char const* reported; // empty: nothing reported
    };
    // The rows run in order on one source, each starting from the value the row before left. The
    // fourth stores 30 silently; the fifth sends 30 again and is still reported, because the angle
    // is kept in float radians and does not read back as exactly 30.
    Case const cases[] = {
        {"/source/1/aperture 5", 0, 10, "/source/1/aperture 10"},
        {"/source/1/aperture 5", 0, 10, "/source/1/aperture 10"}, // compared before the limits
        {"/source/1/aperture 400", 0, 180, "/source/1/aperture 180"},
        {"/source/1/aperture 30", 1, 30, ""},
        {"/source/1/aperture 30", 0, 30, "/source/1/aperture 30"}, // reads back as 30.000002
    };
    for (Case const& c : cases)
    {
        s.rec.changed.clear();
        EXPECT_TRUE(s.Run(c.message, c.flag));
        EXPECT_NEAR(aperture.GetApertureDegrees(), c.degrees, 1e-4) << c.message;
        if (*c.reported == 0)
            EXPECT_TRUE(s.rec.changed.empty()) << c.message;
        else
        {
            // Stops the test here when nothing was reported, so that the next line never indexes
            // an empty list.
            ASSERT_EQ(s.rec.changed.size(), 1u) << c.message;
            EXPECT_EQ(s.rec.changed[0], zsp::String(c.reported));
        }
    }
    // Unlike 30, 80 survives the way to float radians and back unchanged, so sending it a second
    // time counts as no change and stays silent.
    EXPECT_TRUE(s.Run("/source/1/aperture 80"));
    s.rec.changed.clear();
    EXPECT_TRUE(s.Run("/source/1/aperture 80"));
    EXPECT_TRUE(s.rec.changed.empty());
    EXPECT_TRUE(s.Run("/source/1/aperture/visible 1"));
    EXPECT_TRUE(aperture.isVisible());
    EXPECT_TRUE(s.Run("/source/1/aperture/color 0 0 1 1"));
    EXPECT_EQ(aperture.GetColor(), juce::Colour(0xFF0000FF));
    EXPECT_FALSE(s.Run("/source/1/aperture/colour 0 0 1 1"));
    // NaN is refused as a whole, leaving the angle at 80; it is not brought into the limits as 5
    // and 400 are.
    EXPECT_FALSE(s.view.ProcessMessage(MsgD("/source/1/aperture", std::nan("")), zsp::MessageFlag()));
    EXPECT_NEAR(aperture.GetApertureDegrees(), 80.0, 1e-4);
}

TEST(ViewerSource, RadiusAndTrail)
{
    OneSource s;
    viewer::Source& source = s.source();
    EXPECT_TRUE(s.Run("/source/1/radius -2"));
    EXPECT_EQ(source.GetRadiusCircle().GetRadius(), 0.0);
    ASSERT_EQ(s.rec.changed.size(), 1u);
    EXPECT_EQ(s.rec.changed[0], zsp::String("/source/1/radius 0"));
    EXPECT_TRUE(s.Run("/source/1/radius 1"));
    EXPECT_TRUE(s.Run("/source/1/radius 1"));
    // One report each for -2, 1 and the repeated 1.
    EXPECT_EQ(s.rec.changed.size(), 3u); // reported even when unchanged

    viewer::SourceHistory& trail = source.GetHistory();
    EXPECT_EQ(trail.GetMaxSize(), 100u);
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(s.Run(("/source/1/xyz " + std::to_string(i) + " 0 0").c_str()));
    EXPECT_EQ(trail.GetPositions().size(), 11u); // with the first placement
    EXPECT_EQ(trail.GetPositions().front(), zsp::Point3(10, 0, 0));
    // Shrinking cuts the trail to one less than the new size: of 11 positions the newest two, 10
    // and 9, stay. The next move fills it to 3.
    EXPECT_TRUE(s.Run("/source/1/history/size 3"));
    EXPECT_EQ(trail.GetPositions().size(), 2u);
    EXPECT_EQ(trail.GetPositions().back(), zsp::Point3(9, 0, 0));
    EXPECT_TRUE(s.Run("/source/1/xyz 11 0 0"));
    EXPECT_EQ(trail.GetPositions().size(), 3u);
    // A fraction or a negative size is refused, while a size that is merely too large is accepted
    // and limited to 1000.
    EXPECT_FALSE(s.Run("/source/1/history/size 2.5"));
    EXPECT_FALSE(s.Run("/source/1/history/size -1"));
    EXPECT_TRUE(s.Run("/source/1/history/size 5000"));
    EXPECT_EQ(trail.GetMaxSize(), 1000u);
    // Size 0 empties the trail and keeps it empty: the move that follows leaves no position
    // behind.
    EXPECT_TRUE(s.Run("/source/1/history/size 0"));
    EXPECT_TRUE(trail.GetPositions().empty());
    EXPECT_TRUE(s.Run("/source/1/xyz 1 1 0"));
    EXPECT_TRUE(trail.GetPositions().empty());
    EXPECT_TRUE(s.Run("/source/1/history/size 10"));
    // Clearing takes no argument, and the bare history address is no command.
    EXPECT_FALSE(s.Run("/source/1/history/clear 1"));
    EXPECT_FALSE(s.Run("/source/1/history 1"));
    EXPECT_TRUE(s.Run("/source/1/history/clear"));
    EXPECT_TRUE(s.Run("/source/1/history/color 0 0 1 1"));
    EXPECT_EQ(trail.GetColor(), juce::Colour(0xFF0000FF));
    EXPECT_TRUE(s.Run("/source/1/color 1 0 0 1"));
    EXPECT_EQ(trail.GetColor(), juce::Colour(0xFFFF0000)); // the source's colour resets it
    EXPECT_TRUE(s.Run("/source/1/history/thickness -3"));
    EXPECT_EQ(trail.GetThickness(), 0.0f);
}

TEST(ViewerSource, StateEndsWithTheOverlays)
{
    OneSource s;
    zsp::OscBundle const state = s.source().GetCurrentStateAsOscBundle();
    // The element's own 18 messages come first, then 9 from the overlays: three for the aperture,
    // two for the radius, four for the trail. The assertion guards the indexing up to 26 below.
    ASSERT_EQ(state.Size(), 18u + 9u);
    // The trail gives its settings but not its positions. Its colour is the source's own, 125 /
    // 255 = 0.490196 for red.
    char const* const tail[] = {"/source/1/aperture 80",
                                "/source/1/aperture/visible false",
                                "/source/1/aperture/color 1 1 1 1",
                                "/source/1/radius 1",
                                "/source/1/radius/visible false",
                                "/source/1/history/visible false",
                                "/source/1/history/size 100",
                                "/source/1/history/color 0.490196 1 0 1",
                                "/source/1/history/thickness 1"};
    for (unsigned long i = 0; i < 9; ++i)
        EXPECT_EQ(state[18 + i].GetMessage()->ToString(), zsp::String(tail[i]));
    EXPECT_EQ(s.source().GetColor(), juce::Colour::fromFloatRGBA(125.0f / 255.0f, 1.0f, 0.0f, 1.0f));
}

TEST(ViewerSource, WheelWithModifiers)
{
    OneSource s;
    viewer::Source& source = s.source();
    juce::MouseWheelDetails wheel{};
    // Half a unit of wheel gives round steps: 0.5 in height with shift, 10° of aperture with
    // command, 10° of yaw with alt.
    wheel.deltaY = 0.5f;
    juce::ModifierKeys const shift(juce::ModifierKeys::shiftModifier);
    juce::ModifierKeys const command(juce::ModifierKeys::commandModifier);
    juce::ModifierKeys const alt(juce::ModifierKeys::altModifier);
    zsp::Point3 const start = source.GetPosition();
    source.mouseWheelMove(WheelAt(s.view, shift), wheel); // not selected: nothing
    EXPECT_EQ(source.GetPosition(), start);
    EXPECT_TRUE(s.Run("/source/1/select 1"));
    source.mouseWheelMove(WheelAt(s.view, shift), wheel);
    EXPECT_NEAR(source.GetPosition().z, start.z + 0.5, 1e-9);
    // The command wheel needs a visible aperture as well as a selected source, so it changes
    // nothing until the overlay is shown.
    source.mouseWheelMove(WheelAt(s.view, command), wheel); // aperture hidden: nothing
    EXPECT_NEAR(source.GetAperture().GetApertureDegrees(), 80.0, 1e-4);
    EXPECT_TRUE(s.Run("/source/1/aperture/visible 1"));
    source.mouseWheelMove(WheelAt(s.view, command), wheel);
    EXPECT_NEAR(source.GetAperture().GetApertureDegrees(), 90.0, 1e-4);
    source.mouseWheelMove(WheelAt(s.view, alt), wheel);
    EXPECT_NEAR(source.GetOrientation().ToEulerZYX().yaw * 180.0 / M_PI, 10.0, 1e-6);
    // Muting stops the wheel even though the source is still selected and its aperture visible.
    EXPECT_TRUE(s.Run("/source/1/mute 1"));
    source.mouseWheelMove(WheelAt(s.view, command), wheel);
    EXPECT_NEAR(source.GetAperture().GetApertureDegrees(), 90.0, 1e-4);
}

TEST(ViewerSource, ApertureDrawnOnlyFromAbove)
{
    OneSource s;
    EXPECT_TRUE(s.Run("/source/1/xyz 0 1 0"));
    EXPECT_TRUE(s.Run("/source/1/aperture/visible 1"));
    viewer::Aperture& aperture = s.source().GetAperture();
    // The snapshot paints the component straight into an image, so the test needs no window.
    juce::Image const top = aperture.createComponentSnapshot(aperture.getLocalBounds(), false, 1.0f);
    // Yaw 0 faces the origin: the sector lies below the source on the screen (toward (300, 300)).
    EXPECT_GT(top.getPixelAt(300, 121 + 20).getAlpha(), 0);
    // The source is drawn at (300, 121), so this point lies 30 pixels behind it, outside the
    // sector.
    EXPECT_EQ(top.getPixelAt(300, 121 - 30).getAlpha(), 0);
    EXPECT_TRUE(s.view.ProcessMessage(zsp::OscMessage::CreateFromText(zsp::String("/display/viewpoint front")),
                                      zsp::MessageFlag()));
    juce::Image const front = aperture.createComponentSnapshot(aperture.getLocalBounds(), false, 1.0f);
    int painted = 0;
    // Looking at every third pixel both ways is enough, since a sector reaching 20 pixels and more
    // could not slip between the samples.
    for (int y = 0; y < front.getHeight(); y += 3)
        for (int x = 0; x < front.getWidth(); x += 3)
            painted += front.getPixelAt(x, y).getAlpha() != 0 ? 1 : 0;
    EXPECT_EQ(painted, 0);
}
