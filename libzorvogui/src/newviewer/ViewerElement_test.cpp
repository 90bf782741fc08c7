/*
 * Drives a bare element inside a real view with OSC messages and hand-made mouse events, then
 * checks its position, orientation, drawing sizes, label, level meter and what a listener is told.
 * Most tests start from a fixture that joins a view, one source and a recorder; the recorder keeps
 * state changes in one list and selection or drag reports in another. Both lists grow until a test
 * clears them, so the counts depend on the steps before. Pixel expectations rest on a 600 × 600
 * view at its default zoom, where one unit is 179 pixels and the origin lies at (300, 300).
 */
#include "newviewer/ViewerElement.h"

#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace viewer::testing;
using Element = viewer::ElementOnVortaViewer;

namespace
{

// The base is abstract in use; kinds add only drawing, so a bare element of each kind will do.
struct BareElement : Element
{
    BareElement(viewer::ViewerComponent& v, Type t, unsigned int i) : Element(v, t, i)
    {
        // Orange has full red, which is why the state dump of a new source is expected to hold a
        // colour that begins with 1.
        SetColor(juce::Colours::orange, false);
    }
};

// A view with one source, number 1, and a recorder listening to the view. The order of the members
// matters: the element is built on the view, so the view must be constructed before it and
// destroyed after it.
struct Scene
{
    Scene()
    {
        // Positions are reported in the view's format; the tests that expect "/source/1/xyz" in a
        // report or a dump rely on this line.
        view.SetCoordinatesFormat(zsp::Coordinates::Format::Xyz);
        view.addAndMakeVisible(element);
        // The element covers the whole view, so a point in the view and the same point in the
        // element have equal coordinates. The mouse tests make their events in view coordinates
        // and hand them straight to the element.
        element.setBounds(view.getLocalBounds());
        view.AddViewerListener(&rec);
    }
    // The recorder is the last member and so the first destroyed; it has to leave the view's
    // listeners before that, while both still exist.
    ~Scene() { view.RemoveViewerListener(&rec); }
    // The result tells whether the element took the message. A flag of 1 marks a message that is
    // applied without a report to the listeners; 0 is an ordinary one.
    bool Run(zsp::OscMessage const& m, int flag = 0) { return element.ProcessMessage(m, zsp::MessageFlag(flag)); }

    viewer::ViewerComponent view;
    BareElement element{view, Element::source, 1};
    RecordingListener rec;
};

// Returns the text of the exception a message raises, or an empty string if none is raised. The
// element's own result is dropped, so an empty string does not tell an accepted message from one
// refused with false.
zsp::String ThrownText(Element& e, zsp::OscMessage const& m)
{
    try
    {
        e.ProcessMessage(m, zsp::MessageFlag());
    }
    catch (std::exception const& x)
    {
        return zsp::String(x.what());
    }
    return zsp::String();
}

// The quaternion's Euler angles are in radians; the expectations are in degrees.
double YawDegrees(Element const& e) { return e.GetOrientation().ToEulerZYX().yaw * 180.0 / M_PI; }

// Builds an event whose component and originator are both the given one, so the position is in its
// coordinates. The press position passed to JUCE is the event's own position: JUCE's offset from
// the drag start is therefore zero in each event, and a drag can only be followed by comparing the
// positions of successive events.
juce::MouseEvent Mouse(juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.f, 0.f, 0.f, 0.f, 0.f, &c,
                            &c, juce::Time(), at, juce::Time(), 1, true);
}

juce::ModifierKeys const kLeft(juce::ModifierKeys::leftButtonModifier);

// Makes a message with the whole text as its one string argument, so that keywords with a space,
// such as "look at", arrive in one piece.
zsp::OscMessage Str1(char const* address, char const* text)
{
    zsp::OscMessage m{zsp::OscAddressPattern(address)};
    m.Add(zsp::String(text));
    return m;
}

} // namespace

// Checks the address, default size and editability each kind starts with. The listener's address
// carries no number, although it is built with index 3 and still reports that index.
TEST(ViewerElement, KindsRootsAndDefaults)
{
    viewer::ViewerComponent view;
    struct Case
    {
        Element::Type type;
        char const* root;
        float proportion;
        bool editable;
    };
    Case const cases[] = {
        {Element::source, "/source/3", 0.07f, true},     {Element::speaker, "/speaker/3", 0.1f, false},
        {Element::subwoofer, "/subwoofer/3", 0.1f, false}, {Element::listener, "/listener", 0.15f, false},
        {Element::anchor, "/anchor/3", 0.1f, false},     {Element::eigenmike, "/eigenmike/3", 0.1f, false},
        {Element::microphone, "/microphone/3", 0.15f, true}, {Element::phone, "/phone/3", 0.1f, false},
        {Element::stereo, "/stereo/3", 0.07f, true},     {Element::hoa, "/hoa/3", 0.07f, true},
    };
    for (Case const& c : cases)
    {
        BareElement e(view, c.type, 3);
        EXPECT_EQ(e.GetRootPattern().ToString(), zsp::String(c.root));
        EXPECT_FLOAT_EQ(e.GetProportion(), c.proportion) << c.root;
        EXPECT_EQ(e.IsEditable(), c.editable) << c.root;
        EXPECT_EQ(e.GetIndexForMaxMsp(), 3u);
    }
    struct Vertex : Element
    {
        // The first number is the element's own index and the second that of its group: 4 and 2
        // give "/multi/2/channel/4".
        Vertex(viewer::ViewerComponent& v) : Element(v, multiVertex, 4, 2) {}
    } vertex(view);
    EXPECT_EQ(vertex.GetRootPattern().ToString(), zsp::String("/multi/2/channel/4"));
    // Icon size: 600 × 0.07 = 42, × 0.7 = 29.4 → 29; 600 × 0.1 × 0.7 = 42.
    BareElement source(view, Element::source, 1);
    EXPECT_EQ(source.GetIconSize(), 29);
}

// Follows one source through accepted, refused, repeated and silent position messages, counting
// the reports after each.
TEST(ViewerElement, PositionMessagesAndNotification)
{
    Scene s;
    // An address with no attribute after the number is refused, and so is one meant for another
    // number; neither raises an exception.
    EXPECT_FALSE(s.Run(Msg("/source/1 1 2 3")));
    EXPECT_FALSE(s.Run(Msg("/source/2/xyz 1 2 3")));
    EXPECT_TRUE(s.Run(Msg("/source/1/xyz 1 2 3")));
    EXPECT_EQ(s.element.GetPosition(), zsp::Point3(1, 2, 3));
    ASSERT_EQ(s.rec.changed.size(), 1u);
    EXPECT_TRUE(s.rec.changed[0].StartsWith("/source/1/xyz 1")) << s.rec.changed[0].c_str();
    // x = 1 gives 300 + 179 = 479. Screen y grows downwards, so y = 2 gives 300 − 358 = −58: a
    // position above the view's edge is kept as it is, not clamped.
    EXPECT_EQ(s.element.GetScreenPosition(), juce::Point<float>(479, 300 - 358));

    // A message that changes nothing is still handled and returns true; only the report is left
    // out.
    EXPECT_TRUE(s.Run(Msg("/source/1/xyz 1 2 3")));
    EXPECT_TRUE(s.Run(Msg("/source/1/xyz 1.0005 2.0005 3.0005")));
    EXPECT_EQ(s.rec.changed.size(), 1u); // same place twice, and within 0.001: nothing new
    // Azimuth counts from +y towards +x, so 90° at distance 2 is the point (2, 0, 0). The element
    // moves, but the count of reports stays at 1.
    EXPECT_TRUE(s.Run(Msg("/source/1/aed 90 0 2"), 1)); // the sibling view's replay: silent
    EXPECT_NEAR(s.element.GetPosition().x, 2.0, 1e-6);
    EXPECT_EQ(s.rec.changed.size(), 1u);

    // The view's format decides how positions are reported.
    s.view.SetCoordinatesFormat(zsp::Coordinates::Format::Aed);
    // The message comes in as xyz and is reported as aed: the point (0, 1, 0) lies straight ahead,
    // at azimuth 0.
    EXPECT_TRUE(s.Run(Msg("/source/1/xyz 0 1 0")));
    ASSERT_EQ(s.rec.changed.size(), 2u);
    EXPECT_TRUE(s.rec.changed[1].StartsWith("/source/1/aed 0")) << s.rec.changed[1].c_str();

    // A view resize or zoom moves the screen position only.
    EXPECT_TRUE(s.view.ProcessMessage(Msg("/display/zoom 200"), zsp::MessageFlag()));
    // The source is still at (0, 1, 0); at this zoom one unit is 389 pixels, not twice 179, so
    // screen positions cannot be scaled by the zoom ratio alone.
    EXPECT_EQ(s.element.GetScreenPosition(), juce::Point<float>(300, 300 - 389));
}

// Sends values that are not finite, of the wrong type or wrong in number, and expects each to be
// refused with false, leaving no trace in the state and no report.
TEST(ViewerElement, RefusesNonFiniteAndMalformedArguments)
{
    Scene s;
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    // Puts the doubles straight into the arguments, so NaN and infinity do not have to pass
    // through text.
    auto const three = [](char const* address, double a, double b, double c) {
        zsp::OscMessage m{zsp::OscAddressPattern(address)};
        for (double v : {a, b, c})
            m.AddArgument(zsp::OscArgument::FromFloat64(v));
        return m;
    };
    // 1e300 is finite as a double but far beyond the range of a float, and is refused as well. The
    // mute sent as the double 1.0 is refused too, while the integer 1 is accepted in the
    // vocabulary test.
    zsp::OscMessage const refused[] = {
        three("/source/1/xyz", nan, 0, 0),
        three("/source/1/aed", 0, inf, 1),
        three("/source/1/xyz", 1e300, 0, 0),
        three("/source/1/lookat/xyz", 0, -inf, 0),
        three("/source/1/ypr", nan, 0, 0),
        MsgD("/source/1/yaw", nan),
        MsgD("/source/1/pitch", inf),
        MsgD("/source/1/proportion", nan),
        Msg("/source/1/yaw abc"),
        MsgD("/source/1/mute", 1.0),
        Msg("/source/1/visible"),
        Msg("/source/1/orientation 0 0 1"),
        Msg("/source/1/color 1 0"),
        Msg("/source/1/select 1 1"),
        Msg("/source/1/toback 1"),
        Msg("/source/1/whatever 1"),
    };
    // The whole state as one string, taken before the refused messages; comparing it afterwards
    // also catches a message that was applied in part and then refused.
    zsp::String const before = s.element.GetCurrentStateAsOscBundle().ToString(zsp::String(";"));
    for (zsp::OscMessage const& m : refused)
        EXPECT_FALSE(s.Run(m)) << m.ToString().c_str();
    // The components come in the order x, y, z, w. Three of them are valid here, and the single
    // NaN in y is enough to refuse the message.
    zsp::OscMessage nanQuaternion{zsp::OscAddressPattern("/source/1/orientation")};
    for (double v : {0.0, nan, 0.0, 1.0})
        nanQuaternion.AddArgument(zsp::OscArgument::FromFloat64(v));
    EXPECT_FALSE(s.Run(nanQuaternion));
    EXPECT_EQ(s.element.GetCurrentStateAsOscBundle().ToString(zsp::String(";")), before);
    EXPECT_TRUE(s.rec.changed.empty());
    // Still working.
    EXPECT_TRUE(s.Run(Msg("/source/1/xyz 1 0 0")));
}

// Goes through the words an element understands, mostly on one source, so each step starts from
// the state the previous one left.
TEST(ViewerElement, OrientationMuteProportionVocabulary)
{
    Scene s;
    viewer::ViewerComponent& view = s.view;
    BareElement speaker(view, Element::speaker, 2);
    // A kind without orientation raises an exception rather than returning false, and the text
    // names the attribute: for "orientation/mode" that is "orientation".
    EXPECT_EQ(ThrownText(speaker, Msg("/speaker/2/yaw 30")), zsp::String("does not support \"yaw\""));
    EXPECT_EQ(ThrownText(speaker, Msg("/speaker/2/orientation/mode lookat")), zsp::String("does not support \"orientation\""));
    EXPECT_EQ(ThrownText(speaker, Msg("/speaker/2/ypr 1 2 3")), zsp::String("does not support \"ypr\""));
    // The address is matched before the attribute is judged: this message is for speaker 1, so
    // speaker 2 raises nothing, although it does not support mute.
    EXPECT_EQ(ThrownText(speaker, Msg("/speaker/1/mute 1")), zsp::String());
    EXPECT_EQ(ThrownText(speaker, Msg("/speaker/2/mute 1")), zsp::String("does not support \"mute\""));

    EXPECT_TRUE(s.Run(Msg("/source/1/yaw 30")));
    EXPECT_NEAR(YawDegrees(s.element), 30.0, 1e-9);
    ASSERT_EQ(s.rec.changed.size(), 1u);
    // A yaw of 30° is a rotation about z, whose quaternion has z = sin(15°) = 0.258819. The report
    // carries the quaternion whichever form the message used.
    EXPECT_TRUE(s.rec.changed[0].StartsWith("/source/1/orientation 0 0 0.258819")) << s.rec.changed[0].c_str();
    EXPECT_TRUE(s.Run(Msg("/source/1/ypr 10 20 30")));
    zsp::EulerAnglesZYX const e = s.element.GetOrientation().ToEulerZYX();
    EXPECT_NEAR(e.yaw * 180 / M_PI, 10.0, 1e-6);
    EXPECT_NEAR(e.pitch * 180 / M_PI, 20.0, 1e-6);
    EXPECT_NEAR(e.roll * 180 / M_PI, 30.0, 1e-6);
    // The length is 2, and dividing by it gives (0, 0, 0, 1).
    EXPECT_TRUE(s.Run(Msg("/source/1/orientation 0 0 0 2"))); // normalised
    EXPECT_EQ(s.element.GetOrientation(), zsp::Quaternion(0, 0, 0, 1));

    EXPECT_TRUE(s.Run(Msg("/source/1/mute 1")));
    EXPECT_TRUE(s.element.IsMuted());
    // Sent to a muted source, 2 leaves it unmuted: a nonzero number is not simply taken as true.
    EXPECT_TRUE(s.Run(Msg("/source/1/mute 2")));
    EXPECT_FALSE(s.element.IsMuted());

    struct Case
    {
        char const* message;
        float proportion;
    };
    // The value is a percentage of the kind's default of 0.07, and the rows run in order on one
    // element. 5 is accepted but leaves 0.07; 200 gives 0.14; 5000 would give 3.5 and is held at
    // 1.0; 10 is again too small, so the 1.0 of the row before stays.
    for (Case const c : {Case{"/source/1/proportion 5", 0.07f}, Case{"/source/1/proportion 200", 0.14f},
                         Case{"/source/1/proportion 5000", 1.0f}, Case{"/source/1/proportion 10", 1.0f}})
    {
        EXPECT_TRUE(s.Run(Msg(c.message)));
        EXPECT_FLOAT_EQ(s.element.GetProportion(), c.proportion) << c.message;
    }

    // Case and surrounding quotes do not matter, and "translate" is another word for the fixed yaw
    // mode.
    for (char const* keyword : {"Fixed Yaw", "\"fixed yaw\"", "TRANSLATE"})
    {
        EXPECT_TRUE(s.Run(Str1("/source/1/orientation/mode", keyword)));
        EXPECT_EQ(s.element.GetOrientationMode(), Element::fixedYaw) << keyword;
    }
    // An unknown mode raises an exception and leaves the mode as it was, as the check below shows.
    EXPECT_EQ(ThrownText(s.element, Str1("/source/1/orientation/mode", "spin")),
              zsp::String("invalid orientation mode : \"spin\""));
    EXPECT_EQ(s.element.GetOrientationMode(), Element::fixedYaw);

    EXPECT_TRUE(s.Run(Msg("/source/1/editable 0")));
    EXPECT_FALSE(s.element.IsEditable());
    // The point tested is the element's own screen position, so the refusal comes from the
    // editable state and not from the distance.
    EXPECT_FALSE(s.element.MouseCanSelect(s.element.GetScreenPosition()));
    EXPECT_TRUE(s.Run(Msg("/source/1/editable 1")));
    EXPECT_TRUE(s.element.MouseCanSelect(s.element.GetScreenPosition()));
    EXPECT_TRUE(s.Run(Msg("/source/1/select 1")));
    ASSERT_FALSE(s.rec.mouse.empty());
    // Selection is reported in the recorder's mouse list, apart from the state changes, and as
    // true whatever number was sent.
    EXPECT_EQ(s.rec.mouse.back(), zsp::String("/source/1/select true"));
    EXPECT_TRUE(s.Run(Msg("/source/1/color 0 0 1 1")));
    // The arguments are red, green, blue and alpha, each from 0 to 1, while the colour's number
    // puts alpha first.
    EXPECT_EQ(s.element.GetColor(), juce::Colour(0xFF0000FF));
    EXPECT_TRUE(s.Run(Msg("/source/1/visible 0")));
    EXPECT_FALSE(s.element.isVisible());
    EXPECT_FALSE(s.element.MouseCanSelect(s.element.GetScreenPosition()));
}

// Yaw is measured from the direction towards the origin, so a move can change it even if the
// element keeps facing the same way. What happens to it on a move depends on the orientation mode.
TEST(ViewerElement, OrientationFollowsMovesByMode)
{
    Scene s;
    EXPECT_TRUE(s.Run(Msg("/source/1/xyz 0 1 0")));
    EXPECT_TRUE(s.Run(Str1("/source/1/orientation/mode", "fixed yaw")));
    EXPECT_TRUE(s.Run(Msg("/source/1/yaw 10")));
    // The position and yaw messages above were reported too; without this the count of 2 below
    // would include them.
    s.rec.changed.clear();
    EXPECT_TRUE(s.Run(Msg("/source/1/xyz 1 0 0"))); // azimuth 0 → 90
    // Fixed yaw keeps the sum of yaw and azimuth: 10 + 0 before the move, −80 + 90 after it.
    EXPECT_NEAR(YawDegrees(s.element), 10.0 - 90.0, 1e-9);
    ASSERT_EQ(s.rec.changed.size(), 2u); // a bundle: position then orientation
    EXPECT_TRUE(s.rec.changed[0].StartsWith("/source/1/xyz"));
    EXPECT_TRUE(s.rec.changed[1].StartsWith("/source/1/orientation"));

    EXPECT_TRUE(s.Run(Str1("/source/1/orientation/mode", "default")));
    EXPECT_TRUE(s.Run(Msg("/source/1/xyz 0 -1 0")));
    // In the default mode a move leaves the yaw alone: the azimuth goes from 90 to 180 and the yaw
    // stays at −80.
    EXPECT_NEAR(YawDegrees(s.element), -80.0, 1e-9);

    // Look at the origin: yaw 0 wherever the element goes; on the origin, 0 whatever the target.
    EXPECT_TRUE(s.Run(Str1("/source/1/orientation/mode", "look at")));
    for (char const* move : {"/source/1/xyz 3 4 0", "/source/1/xyz -2 1 1", "/source/1/xyz 0 0 0"})
    {
        EXPECT_TRUE(s.Run(Msg(move)));
        EXPECT_NEAR(YawDegrees(s.element), 0.0, 1e-9) << move;
    }
    // The last move above put the source on the origin, where there is no direction to measure
    // from, so this target does not turn it.
    EXPECT_TRUE(s.Run(Msg("/source/1/lookat/xyz 5 5 0")));
    EXPECT_NEAR(YawDegrees(s.element), 0.0, 1e-9);
    // From (1, 0, 0) looking at (1, 1, 0): a right angle from the direction of the origin.
    EXPECT_TRUE(s.Run(Msg("/source/1/lookat/xyz 1 1 0")));
    // The target was set while the source stood on the origin, with yaw 0; the move is what makes
    // the yaw be worked out again.
    EXPECT_TRUE(s.Run(Msg("/source/1/xyz 1 0 0")));
    EXPECT_NEAR(YawDegrees(s.element), 90.0, 1e-6);
}

// Fixes the content and order of the dump, which other code may replay message by message: twelve
// entries of the element itself, then four of the label and two of the meter.
TEST(ViewerElement, StateOfANewSource)
{
    Scene s;
    zsp::OscBundle const state = s.element.GetCurrentStateAsOscBundle();
    char const* const expected[] = {"/source/1/visible true",
                                    "/source/1/editable true",
                                    "/source/1/select false",
                                    "/source/1/mute false",
                                    "/source/1/xyz 0 0 0",
                                    "/source/1/constraint/circular false",
                                    "/source/1/coordinates/visible true",
                                    "/source/1/orientation/mode \"default\"",
                                    "/source/1/orientation 0",
                                    "/source/1/lookat/xyz 0",
                                    "/source/1/proportion 100",
                                    "/source/1/color 1"};
    ASSERT_EQ(state.Size(), 18u);
    // Only the start of each entry is compared, so the way the remaining numbers are written does
    // not matter; the orientation's values are checked separately below.
    for (unsigned long i = 0; i < 12; ++i)
        EXPECT_TRUE(state[i].GetMessage()->ToString().StartsWith(expected[i])) << state[i].GetMessage()->ToString().c_str();
    EXPECT_EQ(state[8].GetMessage()->GetNumArguments(), 4u);
    // The fourth argument is w; with w = 1 the new source is not rotated.
    EXPECT_FLOAT_EQ(state[8].GetMessage()->GetArgument(3).GetFloat32(), 1.0f);
    // Then the label's and the level meter's state.
    char const* const companions[] = {"/source/1/label \"1\"",
                                      "/source/1/label/visible true",
                                      "/source/1/label/color 0 0 0 1",
                                      "/source/1/label/justification \"centred\"",
                                      "/source/1/vumeter/visible false",
                                      "/source/1/vumeter/level -60"};
    for (unsigned long i = 0; i < 6; ++i)
        EXPECT_EQ(state[12 + i].GetMessage()->ToString(), zsp::String(companions[i]));

    // Kinds without orientation or mute leave those out; HOA fields leave the position out.
    BareElement speaker(s.view, Element::speaker, 1);
    // A speaker drops four of the source's twelve entries, mute, orientation mode, orientation and
    // look-at target, and keeps the six of its label and meter: 8 + 6 = 14.
    EXPECT_EQ(speaker.GetCurrentStateAsOscBundle().Size(), 3u + 3u + 2u + 4u + 2u);
    BareElement hoa(s.view, Element::hoa, 1);
    // An HOA field has neither label nor meter, so its dump ends with its own eight entries.
    EXPECT_EQ(hoa.GetCurrentStateAsOscBundle().Size(), 3u + 3u + 2u);

    // The dump restores another element.
    EXPECT_TRUE(s.Run(Msg("/source/1/xyz 1 2 3")));
    EXPECT_TRUE(s.Run(Msg("/source/1/yaw 45")));
    EXPECT_TRUE(s.Run(Msg("/source/1/proportion 150")));
    viewer::ViewerComponent other;
    // The format decides how the position is written, so both views need the same one for the two
    // dumps to compare equal.
    other.SetCoordinatesFormat(zsp::Coordinates::Format::Xyz);
    // Kind and number must match the first element's, or the addresses in its dump would not be
    // accepted.
    BareElement copy(other, Element::source, 1);
    for (auto const& e : s.element.GetCurrentStateAsOscBundle())
        EXPECT_TRUE(copy.ProcessMessage(*e.GetMessage(), zsp::MessageFlag())) << e.GetMessage()->ToString().c_str();
    EXPECT_EQ(copy.GetCurrentStateAsOscBundle().ToString(zsp::String(";")),
              s.element.GetCurrentStateAsOscBundle().ToString(zsp::String(";")));
}

// The text shown for a position depends on the circular constraint and on the view point:
// coordinates to one decimal without the constraint, whole degrees with it.
TEST(ViewerElement, PositionText)
{
    Scene s;
    EXPECT_EQ(s.element.GetTextFromPosition({1, -2.5, 0}), juce::String("(1.0,-2.5,0.0)"));
    EXPECT_TRUE(s.Run(Msg("/source/1/constraint/circular 1")));
    struct Case
    {
        zsp::Point3 p;
        char const* text;
    };
    // Seen from above, only the azimuth is shown. Straight behind is written −180, not 180.
    for (Case const c : {Case{{1, 0, 0}, "90"}, Case{{0, 1, 0}, "0"}, Case{{-1, 0, 0}, "-90"}, Case{{0, -1, 0}, "-180"}})
        EXPECT_EQ(s.element.GetTextFromPosition(c.p), juce::String(c.text));
    EXPECT_TRUE(s.view.ProcessMessage(Str1("/display/viewpoint", "xz"), zsp::MessageFlag()));
    EXPECT_EQ(s.element.GetTextFromPosition({1, 0, 2}), juce::String("63")); // 63.43°, truncated
    EXPECT_TRUE(s.view.ProcessMessage(Str1("/display/viewpoint", "ae"), zsp::MessageFlag()));
    // This view point shows azimuth and elevation: (−1, 0, 2) lies at −90° and atan(2 / 1) =
    // 63.43°, truncated to 63.
    EXPECT_EQ(s.element.GetTextFromPosition({-1, 0, 2}), juce::String("(-90,63)"));
}

// The emphasis factor enlarges an element as the mouse comes near. The steps show what outranks
// what: the switch for the kind, then mute, then selection, then the distance of the mouse.
TEST(ViewerElement, EmphasisFactor)
{
    Scene s;
    viewer::Emphasis& emphasis = s.view.GetEmphasis();
    EXPECT_TRUE(emphasis.sources);
    EXPECT_FALSE(emphasis.speakers);
    EXPECT_FALSE(emphasis.microphones);
    double const R = s.element.GetIconSize();
    juce::Point<float> const at = s.element.GetScreenPosition();
    struct Case
    {
        double distance;
        double factor;
    };
    // Distances are in icon sizes, here R = 29 pixels. The factor is 1.7 close by and 1.0 from 4 R
    // on; 1.35 at 2.5 R is halfway between the two.
    for (Case const c : {Case{R / 2, 1.7}, Case{2.5 * R, 1.35}, Case{4 * R, 1.0}, Case{10 * R, 1.0}})
    {
        s.element.mouseMove(Mouse(s.view, at + juce::Point<float>(static_cast<float>(c.distance), 0), {}));
        EXPECT_NEAR(emphasis.GetEmphasisFactor(s.element), c.factor, 1e-5) << c.distance;
    }
    // Moves the mouse out of reach, so that the 1.7 after the next message can only come from the
    // selection.
    s.element.mouseMove(Mouse(s.view, at + juce::Point<float>(static_cast<float>(10 * R), 0), {}));
    EXPECT_TRUE(s.Run(Msg("/source/1/select 1")));
    EXPECT_DOUBLE_EQ(emphasis.GetEmphasisFactor(s.element), 1.7);
    EXPECT_TRUE(s.Run(Msg("/source/1/mute 1")));
    EXPECT_DOUBLE_EQ(emphasis.GetEmphasisFactor(s.element), 1.0);
    emphasis.sources = false;
    // With the mute gone and the source still selected, the factor stays 1.0 because the switch
    // for sources is off.
    EXPECT_TRUE(s.Run(Msg("/source/1/mute 0")));
    EXPECT_DOUBLE_EQ(emphasis.GetEmphasisFactor(s.element), 1.0);

    BareElement speaker(s.view, Element::speaker, 1);
    BareElement subwoofer(s.view, Element::subwoofer, 1);
    emphasis.speakers = true;
    // Speakers start out not editable, and a JUCE component starts out invisible; both are set
    // here before the speaker is expected to grow.
    speaker.SetEditable(true);
    speaker.setVisible(true);
    speaker.mouseMove(Mouse(s.view, speaker.GetScreenPosition(), {}));
    subwoofer.mouseMove(Mouse(s.view, subwoofer.GetScreenPosition(), {}));
    EXPECT_DOUBLE_EQ(emphasis.GetEmphasisFactor(speaker), 1.0); // the mouse exactly on it: not tracked
    speaker.mouseMove(Mouse(s.view, speaker.GetScreenPosition() + juce::Point<float>(1, 0), {}));
    EXPECT_DOUBLE_EQ(emphasis.GetEmphasisFactor(speaker), 1.7);
    EXPECT_DOUBLE_EQ(emphasis.GetEmphasisFactor(subwoofer), 1.0);
}

// Drags from synthesised mouse events, in each view point: the element reports "/drag" true at
// every step that moves it, its new position, and "/drag" false once at release.
TEST(ViewerElement, DragsInEachViewPoint)
{
    struct Case
    {
        char const* viewPoint;
        zsp::Point3 start;
        juce::Point<float> delta; // pixels
        zsp::Point3 end;
    };
    // At 179 pixels a unit, (179, −358) in the "xz" view adds 1 to x and 2 to z, since up is
    // negative on the screen. The coordinate the view cannot show, y = 0.5 there, must come out
    // unchanged. In "ae" the distance from the origin, 2, is kept.
    Case const cases[] = {
        {"xy", {0, 0, 0.5}, {179, -179}, {1, 1, 0.5}},
        {"xz", {0, 0.5, 0}, {179, -358}, {1, 0.5, 2}},
        {"yz", {0.5, 0, 0}, {-179, 179}, {0.5, -1, -1}},
        {"ae", {0, 2, 0}, {150, 0}, {2, 0, 0}}, // 600 px for 360°: +90° of azimuth
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.viewPoint);
        Scene s;
        EXPECT_TRUE(s.view.ProcessMessage(Str1("/display/viewpoint", c.viewPoint), zsp::MessageFlag()));
        // Places the element without a report: the recorder's list of changes is not cleared
        // afterwards, and the count of 2 at the end covers the two drag steps alone.
        s.element.SetPosition(c.start, false, true);
        // Only a selected element follows a drag.
        s.element.Select(true);
        s.rec.mouse.clear();
        // Read after the view point and the position are set, as both decide where the element is
        // on the screen.
        juce::Point<float> const from = s.element.GetScreenPosition();
        s.element.mouseDown(Mouse(s.view, from, kLeft));
        s.element.mouseDrag(Mouse(s.view, from + c.delta * 0.5f, kLeft));
        s.element.mouseDrag(Mouse(s.view, from + c.delta, kLeft));
        s.element.mouseUp(Mouse(s.view, from + c.delta, {}));
        EXPECT_NEAR(s.element.GetPosition().x, c.end.x, 1e-5);
        EXPECT_NEAR(s.element.GetPosition().y, c.end.y, 1e-5);
        EXPECT_NEAR(s.element.GetPosition().z, c.end.z, 1e-5);
        ASSERT_EQ(s.rec.mouse.size(), 3u);
        EXPECT_EQ(s.rec.mouse[0], zsp::String("/source/1/drag true"));
        EXPECT_EQ(s.rec.mouse[1], zsp::String("/source/1/drag true"));
        EXPECT_EQ(s.rec.mouse[2], zsp::String("/source/1/drag false"));
        ASSERT_EQ(s.rec.changed.size(), 2u);
        EXPECT_TRUE(s.rec.changed[1].StartsWith("/source/1/xyz")) << s.rec.changed[1].c_str();
        EXPECT_FALSE(s.element.IsDragging());
    }
}

// Each row meets one condition that must keep a selected element still, and then nothing may be
// reported, not even the end of a drag.
TEST(ViewerElement, DragsThatMoveNothing)
{
    struct Setup
    {
        char const* what;
        char const* message;
        juce::ModifierKeys mods;
    };
    // In the last three rows the message only repeats that the element is visible, which it
    // already is; what stops the drag there is the key or the button.
    Setup const setups[] = {
        {"unselected", "/source/1/select 0", kLeft},
        {"muted", "/source/1/mute 1", kLeft},
        {"not editable", "/source/1/editable 0", kLeft},
        {"shift held", "/source/1/visible 1", kLeft.withFlags(juce::ModifierKeys::shiftModifier)},
        {"alt held", "/source/1/visible 1", kLeft.withFlags(juce::ModifierKeys::altModifier)},
        {"right button", "/source/1/visible 1", juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier)},
    };
    for (Setup const& setup : setups)
    {
        SCOPED_TRACE(setup.what);
        Scene s;
        // Selected before the row's message is sent, so that the first row can undo it.
        s.element.Select(true);
        EXPECT_TRUE(s.Run(Msg(setup.message)));
        s.rec.mouse.clear();
        s.rec.changed.clear();
        s.element.mouseDown(Mouse(s.view, {300, 300}, setup.mods));
        s.element.mouseDrag(Mouse(s.view, {400, 300}, setup.mods));
        s.element.mouseUp(Mouse(s.view, {400, 300}, {}));
        EXPECT_EQ(s.element.GetPosition(), zsp::Point3());
        EXPECT_TRUE(s.rec.mouse.empty());
        EXPECT_TRUE(s.rec.changed.empty());
    }

    // A view too narrow for its zoom maps the mouse to nothing: the element stays put.
    Scene s;
    s.element.Select(true);
    EXPECT_TRUE(s.view.ProcessMessage(Msg("/display/zoom 5.5"), zsp::MessageFlag()));
    s.view.setSize(150, 150);
    s.element.SetPosition({1, 0, 0}, false, true);
    s.element.mouseDown(Mouse(s.view, {100, 100}, kLeft));
    s.element.mouseDrag(Mouse(s.view, {150, 120}, kLeft));
    EXPECT_EQ(s.element.GetPosition(), zsp::Point3(1, 0, 0));
}

TEST(ViewerElement, CircularDragKeepsTheDistance)
{
    Scene s;
    s.element.SetPosition({1, 0, 0}, false, true);
    s.element.Select(true);
    EXPECT_TRUE(s.Run(Msg("/source/1/constraint/circular 1")));
    // Shift does not stop a constrained drag.
    juce::ModifierKeys const mods = kLeft.withFlags(juce::ModifierKeys::shiftModifier);
    s.element.mouseDown(Mouse(s.view, {479, 300}, mods));
    // From (479, 300) to (300, 121), which is 179 pixels straight above the centre. Only the
    // direction of the mouse counts under the constraint; the distance of 1 is kept from the start
    // of the drag.
    s.element.mouseDrag(Mouse(s.view, {300, 121}, mods)); // toward (0, 1, 0): a quarter turn
    EXPECT_NEAR(s.element.GetPosition().Length(), 1.0, 1e-9);
    EXPECT_NEAR(s.element.GetPosition().x, 0.0, 1e-9);
    EXPECT_NEAR(s.element.GetPosition().y, 1.0, 1e-9);
    EXPECT_EQ(s.element.GetTextFromPosition(s.element.GetPosition()), juce::String("0"));
}

// Checks the label's messages, then its colour, font height and text box, which differ by kind.
TEST(ViewerElementLabel, TextColourFontAndState)
{
    viewer::ViewerComponent view;
    BareElement source(view, Element::source, 3);
    ASSERT_NE(source.GetLabel(), nullptr);
    EXPECT_EQ(source.GetLabel()->GetText(), zsp::String("3"));
    struct Case
    {
        char const* address;
        char const* text;
    };
    // Five addresses lead to the same text; each row uses a new word, so a row that was ignored
    // would show the word before it.
    for (Case const c : {Case{"/source/3/label", "lead"}, Case{"/source/3/name", "bass"},
                         Case{"/source/3/label/text", "pad"}, Case{"/source/3/label/name", "drums"},
                         Case{"/source/3/name/text", "voice"}})
    {
        EXPECT_TRUE(source.ProcessMessage(Str1(c.address, c.text), zsp::MessageFlag())) << c.address;
        EXPECT_EQ(source.GetLabel()->GetText(), zsp::String(c.text));
    }
    // The text has to be a string: the number 4 is refused and not turned into "4".
    EXPECT_FALSE(source.ProcessMessage(Msg("/source/3/label 4"), zsp::MessageFlag()));
    EXPECT_FALSE(source.ProcessMessage(Str1("/source/3/label/font", "x"), zsp::MessageFlag()));
    EXPECT_TRUE(source.ProcessMessage(Str1("/source/3/label/justification", "left"), zsp::MessageFlag()));
    EXPECT_EQ(ThrownText(source, Str1("/source/3/label/justification", "diagonal")),
              zsp::String("invalid justification : \"diagonal\""));
    RecordingListener rec;
    view.AddViewerListener(&rec);
    EXPECT_TRUE(source.ProcessMessage(Str1("/source/3/label/color", "red"), zsp::MessageFlag()));
    EXPECT_TRUE(source.ProcessMessage(Msg("/source/3/label/color 0 1 0 1"), zsp::MessageFlag(1)));
    // Two colour messages were sent, but the second carried the silent flag, so only the red one
    // is reported.
    ASSERT_EQ(rec.changed.size(), 1u);
    EXPECT_TRUE(rec.changed[0].StartsWith("/source/3/label/color 1 0 0 1"));
    view.RemoveViewerListener(&rec);

    // Speaker labels: white, height S/2 kept within 15 … 20.
    BareElement speaker(view, Element::speaker, 1);
    EXPECT_EQ(speaker.GetLabel()->GetColor(), juce::Colours::white);
    struct Height
    {
        int width;
        float height;
    };
    // S = width × 0.1 × 0.7: 20 → 15 (10 < 15), 36 → 18, 60 → 20.
    for (Height const h : {Height{286, 15.0f}, Height{520, 18.0f}, Height{857, 20.0f}})
    {
        view.setSize(h.width, 600);
        EXPECT_FLOAT_EQ(speaker.GetLabel()->GetFont().getHeight(), h.height) << speaker.GetIconSize();
    }
    // The expected 479 below holds for a view 600 pixels wide, so the width has to be put back
    // first.
    view.setSize(600, 600);
    // Anchors: a square three icons wide, 3 pixels right and down from centred.
    BareElement anchor(view, Element::anchor, 1);
    anchor.SetPosition({1, 0, 0}, false, true);
    int const S = anchor.GetIconSize();
    // With S = 42 the box is 126 pixels square and its corner is at (479 + 3 − 63, 300 + 3 − 63) =
    // (419, 240).
    EXPECT_EQ(anchor.GetLabel()->GetTextBox(), juce::Rectangle<int>(479 + 3 - 3 * S / 2, 300 + 3 - 3 * S / 2, 3 * S, 3 * S));
    BareElement hoa(view, Element::hoa, 1);
    // The label and the meter are null for this kind, so code that asks an element for them must
    // allow for that.
    EXPECT_EQ(hoa.GetLabel(), nullptr);
    EXPECT_EQ(hoa.GetVumeter(), nullptr);
}

TEST(ViewerElementLabel, LevelMeterClampsAndShows)
{
    viewer::ViewerComponent view;
    BareElement source(view, Element::source, 1);
    source.setBounds(view.getLocalBounds());
    viewer::VumeterForElementOnVortaViewer& meter = *source.GetVumeter();
    EXPECT_FALSE(meter.isVisible());
    struct Case
    {
        zsp::OscMessage m;
        bool handled;
        float level;
    };
    // Levels are held between −60 and 6. The rows share one meter, so each refused message is
    // expected to leave the −12.2 of the row before. Minus infinity is refused, not held at −60.
    Case const cases[] = {
        {Msg("/source/1/vumeter/level -100"), true, -60.0f},
        {Msg("/source/1/vumeter/level 12"), true, 6.0f},
        {Msg("/source/1/vumeter/level -12.2"), true, -12.2f},
        {MsgD("/source/1/vumeter/level", std::numeric_limits<double>::quiet_NaN()), false, -12.2f},
        {MsgD("/source/1/vumeter/level", -std::numeric_limits<double>::infinity()), false, -12.2f},
        {Msg("/source/1/vumeter/level loud"), false, -12.2f},
        {Msg("/source/1/vumeter/level 1 2"), false, -12.2f},
        {Msg("/source/1/vumeter -3"), false, -12.2f},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(source.ProcessMessage(c.m, zsp::MessageFlag()), c.handled) << c.m.ToString().c_str();
        EXPECT_FLOAT_EQ(meter.GetLevel(), c.level);
    }
    EXPECT_TRUE(source.ProcessMessage(Msg("/source/1/vumeter/visible true"), zsp::MessageFlag()));
    EXPECT_TRUE(meter.isVisible());
    // The bar right of the icon: 5 pixels wide, as tall as the icon, lit from the bottom.
    source.SetPosition({0, 0, 0}, false, true);
    meter.SetLevel(6.0f);
    juce::Image const full = meter.createComponentSnapshot(meter.getLocalBounds(), false, 1.0f);
    int const S = source.GetIconSize();
    // Half of 29 is 14 in whole numbers, so x = 300 + 14 + 4 = 318, a column inside the bar.
    int const x = 300 + S / 2 + 4;
    EXPECT_GT(full.getPixelAt(x, 300 + S / 2 - 2).getGreen(), 200); // green at the bottom
    EXPECT_GT(full.getPixelAt(x, 300 - S / 2 + 1).getRed(), 200);   // red at the top
    meter.SetLevel(-60.0f);
    juce::Image const empty = meter.createComponentSnapshot(meter.getLocalBounds(), false, 1.0f);
    EXPECT_EQ(empty.getPixelAt(x, 300).getRed(), 0);
    // The unlit bar is a translucent black: an alpha of 191 out of 255 is about three quarters.
    EXPECT_NEAR(empty.getPixelAt(x, 300).getAlpha(), 191, 1);

    struct Vertex : Element
    {
        Vertex(viewer::ViewerComponent& v) : Element(v, multiVertex, 2, 1) {}
    } vertex(view);
    // The meter's address extends the element's own root, so for a vertex it includes both the
    // group and the channel.
    EXPECT_TRUE(vertex.ProcessMessage(Msg("/multi/1/channel/2/vumeter/level -6"), zsp::MessageFlag()));
    EXPECT_FLOAT_EQ(vertex.GetVumeter()->GetLevel(), -6.0f);
}
