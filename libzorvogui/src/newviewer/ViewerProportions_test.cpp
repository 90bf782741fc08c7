/*
 * Pins down how a view turns world positions into pixels and back, and how display messages and
 * the mouse wheel change that mapping. A test that needs a view builds its own, drives it through
 * ProcessMessage, setSize or mouseWheelMove, and reads the result from the view's Proportions
 * object. Unless a test resizes the view or changes the zoom, the expected numbers follow from 600
 * by 600 pixels at zoom 0.7. Listeners added to a view count or record what they are told, and
 * leave before they are destroyed.
 */
#include "newviewer/ViewerProportions.h"

#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace viewer::testing;
using viewer::ViewPoint;

namespace
{

// The result starts at JUCE's default point (0, 0), so a mapping that writes nothing looks like
// (0, 0) here. A test that must tell the two apart calls WorldToScreen itself with another start
// value.
juce::Point<float> ToScreen(viewer::ViewerComponent& view, zsp::Point3 const& p)
{
    juce::Point<float> s;
    view.GetProportions().WorldToScreen(s, p);
    return s;
}

// Goes through the OSC path, so the keyword lookup and the check for an unchanged view point take
// part. ASSERT_TRUE needs a function returning void, and its failure leaves only this helper: the
// calling test runs on with the old view point.
void SetViewPoint(viewer::ViewerComponent& view, char const* name)
{
    zsp::OscMessage m{zsp::OscAddressPattern("/display/viewpoint")};
    m.Add(zsp::String(name));
    ASSERT_TRUE(view.ProcessMessage(m, zsp::MessageFlag()));
}

} // namespace

TEST(ViewerProportions, NewViewMapsWorldToScreenAndBack)
{
    viewer::ViewerComponent view;
    viewer::Proportions const& p = view.GetProportions();
    EXPECT_EQ(view.getWidth(), 600);
    EXPECT_EQ(view.getHeight(), 600);
    EXPECT_FLOAT_EQ(p.GetZoom(), 0.7f);
    EXPECT_FLOAT_EQ(p.GetZoomPercent(), 100.0f);
    // scale = 300 × 0.7 − (300 × 0.1 + 1); point width 12 × 0.7 raised to 10; label width 60 × 0.7.
    EXPECT_FLOAT_EQ(p.GetScale(), 179.0f);
    EXPECT_EQ(p.GetPointWidth(), 10);
    EXPECT_EQ(p.GetLabelWidth(), 42);
    // One metre is 179 pixels from the centre (300, 300): x = 1 gives 300 + 179 = 479, and y = 1
    // gives 300 − 179 = 121, because screen y grows downwards.
    EXPECT_EQ(ToScreen(view, {0, 0, 0}), juce::Point<float>(300, 300));
    EXPECT_EQ(ToScreen(view, {1, 0, 0}), juce::Point<float>(479, 300));
    EXPECT_EQ(ToScreen(view, {0, 1, 0}), juce::Point<float>(300, 121));
    EXPECT_EQ(ToScreen(view, {0, 0, 5}), juce::Point<float>(300, 300)); // z is not shown in xy

    // Round trips in the three planes; the coordinate not shown keeps the caller's value.
    struct Case
    {
        char const* viewPoint;
        zsp::Point3 world;
        juce::Point<float> screen;
    };
    // The xz row ends at y = 300 − 2 × 179 = −58, above the upper edge: the mapping does not clip
    // to the view.
    Case const cases[] = {
        {"xy", {1.5, -0.5, 7}, {300 + 179 * 1.5f, 300 + 179 * 0.5f}},
        {"xz", {1, 7, 2}, {479, 300 - 358}},
        {"yz", {7, -1, -0.5}, {121, 300 + 89.5f}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.viewPoint);
        SetViewPoint(view, c.viewPoint);
        EXPECT_EQ(ToScreen(view, c.world), c.screen);
        // 7 differs from every shown coordinate in the table, so one that is not written back
        // fails the check.
        zsp::Point3 back(7, 7, 7);
        p.ScreenToWorld(c.screen, back);
        zsp::Point3 expected = c.world;
        if (std::string(c.viewPoint) == "xy")
            expected.z = 7;
        else if (std::string(c.viewPoint) == "xz")
            expected.y = 7;
        else
            expected.x = 7;
        EXPECT_NEAR(back.x, expected.x, 1e-6);
        EXPECT_NEAR(back.y, expected.y, 1e-6);
        EXPECT_NEAR(back.z, expected.z, 1e-6);
    }

    // Equirectangular after a resize: the sizes use the fixed factor 0.5.
    SetViewPoint(view, "ae");
    // JUCE reports a resize only when the size really changes, hence 601 and back. The label width
    // becomes 60 × 0.5 = 30; the point width 12 × 0.5 = 6 is raised to 10.
    view.setSize(601, 600);
    view.setSize(600, 600);
    EXPECT_EQ(p.GetPointWidth(), 10);
    EXPECT_EQ(p.GetLabelWidth(), 30);
}

TEST(ViewerProportions, OffsetMovesTheOriginExactly)
{
    viewer::ViewerComponent view;
    // Offsets are in screen pixels but y counts upwards: 300 + 10 = 310 across, 300 − 20 = 280
    // down.
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/offset/x 10"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/offset/y 20"), zsp::MessageFlag()));
    juce::Point<float> const origin = ToScreen(view, {0, 0, 0});
    EXPECT_EQ(origin, juce::Point<float>(310, 280));
    zsp::Point3 world(5, 5, 5);
    // The way back must give exactly 0, so centre and offset have to cancel without a remainder; z
    // is not shown in xy and keeps its 5.
    view.GetProportions().ScreenToWorld(origin, world);
    EXPECT_EQ(world.x, 0.0);
    EXPECT_EQ(world.y, 0.0);
    EXPECT_EQ(world.z, 5.0);
}

TEST(ViewerProportions, EquirectangularMapping)
{
    viewer::ViewerComponent view;
    // This size gives two pixels per degree both ways. Azimuth 0, the front, is column 360 and
    // elevation 0 is row 180, so +90 degrees across is 360 + 180 = 540.
    view.setSize(720, 360);
    SetViewPoint(view, "EquiRectangular");
    EXPECT_EQ(ToScreen(view, {1, 0, 0}), juce::Point<float>(540, 180));  // azimuth +90
    EXPECT_EQ(ToScreen(view, {0, -1, 0}), juce::Point<float>(0, 180));   // behind: A wraps to 0
    EXPECT_EQ(ToScreen(view, {0, 0, 1}), juce::Point<float>(540, 0));    // atan2(0, 0) = 0
    EXPECT_EQ(ToScreen(view, {0, 0, 0}), juce::Point<float>(360, 180));  // the origin: centre
    EXPECT_EQ(ToScreen(view, {-1, 0, 0}), juce::Point<float>(180, 180)); // azimuth −90
    juce::Point<float> const up45 = ToScreen(view, {0, 1, 1});
    EXPECT_NEAR(up45.x, 360.0f, 1e-3f);
    EXPECT_NEAR(up45.y, 90.0f, 1e-3f);

    viewer::Proportions const& p = view.GetProportions();
    // The centre pixel lies straight ahead. A point at the origin has no distance to keep and
    // becomes (0, 1, 0), while the point at distance 3 turns from the right to the front and stays
    // 3 away.
    zsp::Point3 unit;
    p.ScreenToWorld({360, 180}, unit);
    EXPECT_NEAR(unit.x, 0.0, 1e-12);
    EXPECT_NEAR(unit.y, 1.0, 1e-12);
    EXPECT_NEAR(unit.z, 0.0, 1e-12);
    zsp::Point3 far(3, 0, 0);
    p.ScreenToWorld({360, 180}, far);
    EXPECT_NEAR(far.x, 0.0, 1e-9);
    EXPECT_NEAR(far.y, 3.0, 1e-9);
    EXPECT_NEAR(far.z, 0.0, 1e-9);
    // Azimuth +90, elevation +30 at distance 2; mapped back to the same pixel.
    zsp::Point3 p2(0, 0, 2);
    // (540 − 360) / 2 = 90 degrees across and (180 − 120) / 2 = 30 degrees up. At distance 2 that
    // is z = 2 × sin 30° = 1 and x = 2 × cos 30°, about 1.732.
    p.ScreenToWorld({540, 120}, p2);
    EXPECT_NEAR(p2.Length(), 2.0, 1e-6);
    EXPECT_NEAR(p2.x, 2.0 * std::cos(M_PI / 6), 1e-5);
    EXPECT_NEAR(p2.z, 1.0, 1e-5);
    juce::Point<float> const again = ToScreen(view, p2);
    EXPECT_NEAR(again.x, 540.0f, 1e-3f);
    EXPECT_NEAR(again.y, 120.0f, 1e-3f);
    // Zoom and offset play no part.
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/offset/x 50"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom 300"), zsp::MessageFlag()));
    EXPECT_EQ(ToScreen(view, {1, 0, 0}), juce::Point<float>(540, 180));
}

TEST(ViewerProportions, WorldDeltaAngleInEachViewPoint)
{
    viewer::ViewerComponent view;
    struct Case
    {
        char const* viewPoint;
        zsp::Point3 a, b;
        double angle;
    };
    // In the planar rows the result is the angle of a minus the angle of b, so a clockwise turn on
    // the screen is positive: from up (90 degrees) to right (0) gives +90. The second row crosses
    // the negative x axis, (−π + 0.0001) − (π − 0.0001) = −2π + 0.0002, so a caller that wants the
    // short way round has to wrap it.
    Case const cases[] = {
        {"xy", {0, 1, 0}, {1, 0, 0}, M_PI / 2},
        {"xy", {-1, -0.0001, 0}, {-1, 0.0001, 0}, -2 * M_PI + 0.0002}, // not wrapped
        {"xz", {0, 5, 1}, {1, 5, 0}, M_PI / 2},
        {"yz", {0, 0, 1}, {0, 1, 0}, M_PI / 2},
        {"ae", {1, 0, 0}, {0, 0, 1}, -M_PI / 2},
    };
    for (Case const& c : cases)
    {
        SetViewPoint(view, c.viewPoint);
        EXPECT_NEAR(view.WorldDeltaAngle(c.a, c.b), c.angle, 1e-6) << c.viewPoint;
    }
    // The enum has int as its underlying type, so it can hold 7 although no view point has that
    // value. The angle is then 0 and WorldToScreen leaves its output as it was.
    view.GetProportions().SetViewPoint(static_cast<ViewPoint::Type>(7));
    EXPECT_EQ(view.WorldDeltaAngle({0, 0, 1}, {0, 1, 0}), 0.0);
    juce::Point<float> untouched(-1, -1);
    view.GetProportions().WorldToScreen(untouched, {1, 1, 1});
    EXPECT_EQ(untouched, juce::Point<float>(-1, -1));
}

TEST(ViewerProportions, ViewPointKeywords)
{
    struct Case
    {
        char const* name;
        ViewPoint::Type type;
    };
    // The lookup ignores case and enclosing quotes, and several words share one plane: "front" and
    // "back" both give xz, without a mirrored variant.
    Case const cases[] = {{"xy", ViewPoint::xy},         {"TOP", ViewPoint::xy},        {"\"top\"", ViewPoint::xy},
                          {"xz", ViewPoint::xz},         {"Front", ViewPoint::xz},      {"back", ViewPoint::xz},
                          {"yz", ViewPoint::yz},         {"SiDe", ViewPoint::yz},       {"azimelev", ViewPoint::azimelev},
                          {"equi rectangular", ViewPoint::azimelev}, {"AE", ViewPoint::azimelev}};
    for (Case const& c : cases)
        EXPECT_EQ(ViewPoint::GetType(zsp::String(c.name)), c.type) << c.name;
    try
    {
        ViewPoint::GetType(zsp::String("bottom"));
        FAIL();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "invalid viewpoint : \"bottom\"");
    }
    // The unique list has one key per view point, in the order of the enum values, and leaves out
    // the aliases.
    EXPECT_EQ(ViewPoint::getTypeMap().GetUniqueListOfKeys(", ", true), zsp::String("xy, xz, yz, azimelev"));
}

TEST(ViewerProportions, DisplayZoomVocabulary)
{
    viewer::ViewerComponent view;
    viewer::Proportions& p = view.GetProportions();
    RecordingListener rec;
    view.AddViewerListener(&rec);
    CountingProportionsListener told;
    p.AddListener(&told);
    p.AddListener(&told); // once only

    // 200 % is 2 × 0.7 = 1.4. One call proves that the second AddListener added no entry, and the
    // view's listeners receive the percentage rather than the raw zoom.
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom 200"), zsp::MessageFlag()));
    EXPECT_FLOAT_EQ(p.GetZoom(), 1.4f);
    EXPECT_EQ(told.count, 1);
    ASSERT_EQ(rec.misc.size(), 1u);
    EXPECT_TRUE(rec.misc[0].StartsWith("/display/zoom 200")) << rec.misc[0].c_str();
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom 100"), zsp::MessageFlag()));
    EXPECT_FLOAT_EQ(p.GetZoom(), 0.7f);

    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom 5"), zsp::MessageFlag())); // handled, ignored
    EXPECT_FLOAT_EQ(p.GetZoom(), 0.7f);
    // 5.5 % would be 0.7 × 0.055 = 0.0385, which is raised to margin + 0.01 = 0.11. The zoom
    // therefore reads back as 0.11 × 100 / 0.7 = 15.714 %, more than was asked for.
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom 5.5"), zsp::MessageFlag()));
    EXPECT_FLOAT_EQ(p.GetZoom(), 0.11f);
    EXPECT_NEAR(p.GetZoomPercent(), 15.714f, 1e-3f);
    // This would be a zoom of 7000 and stops at 100, which the state reports as about 14285.7 %.
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom 1000000"), zsp::MessageFlag()));
    EXPECT_FLOAT_EQ(p.GetZoom(), 100.0f);
    zsp::OscBundle const state = p.GetCurrentStateAsOscBundle();
    ASSERT_EQ(state.Size(), 5u);
    EXPECT_EQ(state[0].GetMessage()->GetPattern().ToString(), zsp::String("/display/zoom"));
    EXPECT_FLOAT_EQ(state[0].GetMessage()->GetArgument(0).GetFloat32(), 100.0f * 100.0f / 0.7f);

    // Flag 1: the proportions' listeners are told, the viewer's listeners hear nothing.
    rec.misc.clear();
    int const before = told.count;
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom 100"), zsp::MessageFlag(1)));
    EXPECT_FLOAT_EQ(p.GetZoom(), 0.7f);
    EXPECT_EQ(told.count, before + 1);
    EXPECT_TRUE(rec.misc.empty());

    // Lock: an integer is true only when it equals 1.
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom/lock 1"), zsp::MessageFlag()));
    EXPECT_TRUE(p.IsZoomLocked());
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom/lock 2"), zsp::MessageFlag()));
    EXPECT_FALSE(p.IsZoomLocked());

    // View point: the same one again tells nobody.
    told.count = 0;
    SetViewPoint(view, "FRONT");
    EXPECT_EQ(p.GetViewPoint(), ViewPoint::xz);
    EXPECT_EQ(told.count, 1);
    // "FRONT" and "xz" name the same view point, so the comparison goes by type and not by the
    // word sent.
    SetViewPoint(view, "xz");
    EXPECT_EQ(told.count, 1);

    // Older offset forms and the accepted "/proportion".
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/offsetx 12"), zsp::MessageFlag()));
    EXPECT_EQ(p.GetOffset().x, 12.0);
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/offset/z -3.5"), zsp::MessageFlag()));
    EXPECT_EQ(p.GetOffset().z, -3.5);
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/proportion 3"), zsp::MessageFlag()));
    // The registry holds plain pointers, and `told` is destroyed before the view because it is
    // declared after it, so it has to leave here.
    p.RemoveListener(&told);
    view.RemoveViewerListener(&rec);
}

TEST(ViewerProportions, RefusesMalformedDisplayMessages)
{
    viewer::ViewerComponent view;
    viewer::Proportions& p = view.GetProportions();
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // A message is refused for its number of arguments, their type or a value that is not finite.
    // The lock refuses 1.0 although it takes the integer 1, and the last row shows that "/display"
    // must match a whole address part, not just its first letters.
    zsp::OscMessage const refused[] = {
        Msg("/display"),
        Msg("/display/zoom 100 200"),
        Msg("/display/zoom hello"),
        Msg("/display/zoom"),
        MsgD("/display/zoom", nan),
        MsgD("/display/zoom", inf),
        MsgD("/display/zoom", -inf),
        MsgD("/display/zoom", 1e300), // beyond float: would become an infinity
        MsgD("/display/offset/x", nan),
        MsgD("/display/offset/y", inf),
        MsgD("/display/offsetz", -inf),
        MsgD("/display/zoom/lock", 1.0),
        Msg("/display/zoom/lock yes"),
        Msg("/display/viewpoint 3"),
        Msg("/display/viewpoint"),
        MsgD("/display/proportion", nan),
        Msg("/displayed/zoom 100"),
    };
    // The state holds zoom, offsets and lock but not the view point, which is why the view point
    // is checked separately below.
    zsp::String const before = p.GetCurrentStateAsOscBundle().ToString(";");
    for (zsp::OscMessage const& m : refused)
        EXPECT_FALSE(view.ProcessMessage(m, zsp::MessageFlag())) << m.ToString().c_str();
    EXPECT_EQ(p.GetCurrentStateAsOscBundle().ToString(";"), before);
    EXPECT_EQ(p.GetViewPoint(), ViewPoint::xy);

    // An unknown name is not answered with false: the exception leaves ProcessMessage, and it must
    // do so before anything is stored, since the view point has to stay xy.
    try
    {
        view.ProcessMessage(Msg("/display/viewpoint nowhere"), zsp::MessageFlag());
        FAIL();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "invalid viewpoint : \"nowhere\"");
    }
    EXPECT_EQ(p.GetViewPoint(), ViewPoint::xy);

    // Negative and huge finite values are clamped, never refused.
    EXPECT_TRUE(view.ProcessMessage(MsgD("/display/zoom", 1e30), zsp::MessageFlag()));
    EXPECT_FLOAT_EQ(p.GetZoom(), 100.0f);
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom -50"), zsp::MessageFlag()));
    EXPECT_FLOAT_EQ(p.GetZoom(), 100.0f); // ≤ 5 %: ignored
}

TEST(ViewerProportions, DisplayStateAndDocumentation)
{
    viewer::ViewerComponent view;
    zsp::OscBundle const state = view.GetProportions().GetCurrentStateAsOscBundle();
    char const* const patterns[] = {"/display/zoom", "/display/offset/x", "/display/offset/y", "/display/offset/z",
                                    "/display/zoom/lock"};
    float const values[] = {100.0f, 0.0f, 0.0f, 0.0f};
    ASSERT_EQ(state.Size(), 5u);
    for (unsigned long i = 0; i < 5; ++i)
    {
        zsp::OscMessage const& m = *state[i].GetMessage();
        EXPECT_EQ(m.GetPattern().ToString(), zsp::String(patterns[i]));
        ASSERT_EQ(m.GetNumArguments(), 1u);
        if (i < 4)
        {
            // In OSC the tag 'f' is followed by a float, while 'F' is itself the value false and
            // carries no data.
            EXPECT_EQ(m.GetArgument(0).GetType(), 'f');
            EXPECT_FLOAT_EQ(m.GetArgument(0).GetFloat32(), values[i]);
        }
        else
            EXPECT_EQ(m.GetArgument(0).GetType(), 'F');
    }

    // Loading the dump back into another view reproduces it.
    viewer::ViewerComponent other;
    // Start from another zoom, or a replay that changed nothing would pass too.
    EXPECT_TRUE(other.ProcessMessage(Msg("/display/zoom 250"), zsp::MessageFlag()));
    for (auto const& e : state)
        EXPECT_TRUE(other.ProcessMessage(*e.GetMessage(), zsp::MessageFlag()));
    EXPECT_EQ(other.GetProportions().GetCurrentStateAsOscBundle().ToString(";"), state.ToString(";"));

    zsp::OscDocumentation const doc = view.GetProportions().GetOscDocumentation(true);
    ASSERT_EQ(doc.GetNumEntries(), 5u);
    EXPECT_EQ(doc.GetEntry(0).pattern.ToString(), zsp::String("/display/zoom"));
    EXPECT_EQ(doc.GetEntry(0).description, zsp::String("set the display zoom factor (%)"));
    EXPECT_EQ(doc.GetEntry(3).description, zsp::String("set the display z translation offset (in pixels)"));
    EXPECT_EQ(doc.GetEntry(4).pattern.ToString(), zsp::String("/display/zoom/lock"));
    EXPECT_EQ(doc.GetEntry(4).types, zsp::String("[boolean]"));
}

TEST(ViewerProportions, WheelZoomsUnlessLockedOrModified)
{
    viewer::ViewerComponent view;
    viewer::Proportions& p = view.GetProportions();
    RecordingListener rec;
    view.AddViewerListener(&rec);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 1.0f;
    p.mouseWheelMove(WheelEvent(view, {}), wheel);
    // One unit of wheel travel multiplies the zoom by 2^0.15, about 1.1096, so 100 % becomes about
    // 110.96 %.
    EXPECT_FLOAT_EQ(p.GetZoom(), 0.7f * std::pow(2.0f, 0.15f));
    ASSERT_EQ(rec.misc.size(), 1u);
    EXPECT_TRUE(rec.misc[0].StartsWith("/display/zoom 110.95")) << rec.misc[0].c_str();

    // Holding one of these keys keeps the wheel from zooming. On Windows and Linux JUCE's command
    // modifier is the control key, so the last round repeats the second there.
    for (auto mod : {juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                     juce::ModifierKeys::altModifier, juce::ModifierKeys::commandModifier})
    {
        p.mouseWheelMove(WheelEvent(view, juce::ModifierKeys(mod)), wheel);
        EXPECT_FLOAT_EQ(p.GetZoom(), 0.7f * std::pow(2.0f, 0.15f));
    }
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom/lock 1"), zsp::MessageFlag()));
    p.mouseWheelMove(WheelEvent(view, {}), wheel);
    EXPECT_FLOAT_EQ(p.GetZoom(), 0.7f * std::pow(2.0f, 0.15f));
    // Still the one message from the first turn: neither the blocked turns nor the lock message
    // itself is recorded.
    EXPECT_EQ(rec.misc.size(), 1u);
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom/lock 0"), zsp::MessageFlag()));

    // Far down the wheel the zoom stops at its floor; a non-finite delta does nothing.
    wheel.deltaY = -1000.0f;
    p.mouseWheelMove(WheelEvent(view, {}), wheel);
    EXPECT_FLOAT_EQ(p.GetZoom(), 0.11f);
    // Comparisons with NaN are false, so a clamp by itself cannot be relied on to stop it, and a
    // NaN zoom would spread to the scale.
    wheel.deltaY = std::numeric_limits<float>::quiet_NaN();
    p.mouseWheelMove(WheelEvent(view, {}), wheel);
    EXPECT_FLOAT_EQ(p.GetZoom(), 0.11f);
    view.RemoveViewerListener(&rec);
}

TEST(ViewerProportions, WheelFailuresArePostedNotThrown)
{
    struct Throwing : viewer::ViewerComponentListener
    {
        void ViewerChanged(viewer::ViewerComponent&, zsp::OscMessage const&) override {}
        // Runs inside mouseWheelMove, which reports the new zoom to the view's listeners before it
        // returns.
        void MiscChanged(viewer::ViewerComponent&, zsp::OscMessage const&) override { throw std::runtime_error("boom"); }
    } throwing;
    struct Console : zsp::MaxConsoleNotifier::Listener
    {
        void Post(zsp::MaxConsoleNotifier const&, zsp::MaxConsoleNotifier::Notification const&, zsp::String const& t) override
        {
            texts.push_back(t);
        }
        std::vector<zsp::String> texts;
    } console;
    viewer::ViewerComponent view;
    view.AddMaxConsoleListener(&console);
    view.AddViewerListener(&throwing);
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 1.0f;
    // JUCE calls this handler while dispatching events, where no caller of ours could catch
    // anything; the failure has to end as one line on the Max console.
    EXPECT_NO_THROW(view.GetProportions().mouseWheelMove(WheelEvent(view, {}), wheel));
    ASSERT_EQ(console.texts.size(), 1u);
    EXPECT_EQ(console.texts[0], zsp::String("boom"));
    view.RemoveViewerListener(&throwing);
    view.RemoveMaxConsoleListener(&console);
}

// A view too narrow for its zoom has a scale of 0 or less: a screen position then maps to nothing
// (a drag does not move an element) instead of an infinite, NaN or mirrored world position.
TEST(ViewerProportions, NonPositiveScaleWritesNothing)
{
    viewer::ViewerComponent view;
    viewer::Proportions& p = view.GetProportions();
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom 5.5"), zsp::MessageFlag())); // floor 0.11
    struct Size
    {
        int w, h;
    };
    // At the floor zoom the scale is half × 0.11 − (half × 0.1 + 1) = half × 0.01 − 1, so it is
    // positive only for a half size above 100. A width of 150 gives 0.75 − 1 = −0.25. In that row
    // the height of 300 alone would give 1.5 − 1 = 0.5, so the width must count.
    for (Size const s : {Size{150, 300}, Size{100, 100}, Size{1, 1}, Size{0, 0}})
    {
        view.setSize(s.w, s.h);
        EXPECT_LE(p.GetScale(), 0.0f) << s.w;
        for (char const* vp : {"xy", "xz", "yz", "ae"})
        {
            SetViewPoint(view, vp);
            zsp::Point3 world(1, 2, 3);
            p.ScreenToWorld({10, 10}, world);
            // The equirectangular mapping does not depend on the scale, so it may still write a
            // position in these small views; only a view without width must leave the point alone.
            if (std::string(vp) != "ae" || s.w == 0)
            {
                EXPECT_EQ(world.x, 1.0) << vp;
                EXPECT_EQ(world.y, 2.0) << vp;
                EXPECT_EQ(world.z, 3.0) << vp;
            }
            EXPECT_TRUE(std::isfinite(world.x) && std::isfinite(world.y) && std::isfinite(world.z)) << vp;
            juce::Point<float> screen;
            p.WorldToScreen(screen, {1, 2, 3});
            EXPECT_TRUE(std::isfinite(screen.x) && std::isfinite(screen.y)) << vp;
            // Painting an empty or one-pixel view does not fail.
            juce::Image const image = view.createComponentSnapshot(view.getLocalBounds(), false, 1.0f);
            EXPECT_EQ(image.getWidth(), s.w);
        }
        // The next resize then happens in a planar view point; in the equirectangular one the
        // drawing sizes use the fixed factor 0.5 instead of the zoom.
        SetViewPoint(view, "xy");
    }
    // Wide enough again: the mapping works as before.
    view.setSize(600, 600);
    // The resize leaves the zoom at its floor, so 100 % is needed to get back the scale of 179, at
    // which pixel 479 is one metre right of the centre.
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom 100"), zsp::MessageFlag()));
    zsp::Point3 world;
    p.ScreenToWorld({479, 300}, world);
    EXPECT_NEAR(world.x, 1.0, 1e-9);
}
