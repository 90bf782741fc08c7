/*
 * Drives a view's decorations (grid, axis, legend, ruler, background) with OSC messages and checks
 * the result through getters, state dumps, documentation entries and pixels of offscreen
 * snapshots. A message goes to ViewerComponent::ProcessMessage, which returns true when it is
 * handled, even if the value was clamped or unchanged, returns false when it is refused, and
 * throws on an unknown keyword. Each test builds its own view, but messages within a test add up,
 * so the order of the lines matters. The expected pixels rest on the default view of 600 x 600
 * with the origin at (300, 300) and 179 pixels per metre.
 */
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerGrid.h"
#include "newviewer/ViewerLegend.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace viewer::testing;

namespace
{

// Puts the text into the message as one string argument without parsing it, so that quotes inside
// the text, as in "\"xyz\"", reach the node as they are.
zsp::OscMessage Str(char const* address, char const* text)
{
    zsp::OscMessage m{zsp::OscAddressPattern(address)};
    m.Add(zsp::String(text));
    return m;
}

// Turns the whole state into one string, so a single comparison covers the addresses, the values
// and their order.
zsp::String StateOf(zsp::OscInterface const& node) { return node.GetCurrentStateAsOscBundle().ToString(zsp::String("\n")); }

// Gives the text of the exception, or an empty string when nothing was thrown. The return value of
// ProcessMessage is dropped, so an empty result does not tell a handled message from a refused
// one.
zsp::String ThrownBy(viewer::ViewerComponent& view, zsp::OscMessage const& m)
{
    try
    {
        view.ProcessMessage(m, zsp::MessageFlag());
    }
    catch (std::exception const& e)
    {
        return zsp::String(e.what());
    }
    return zsp::String();
}

} // namespace

// Runs through the grid's messages on one view and ends with a dump and its replay. The defaults
// checked first are the base for the expected values in the table.
TEST(ViewerGrid, VocabularyClampsAndState)
{
    viewer::ViewerComponent view;
    viewer::Grid& grid = view.GetGrid();
    EXPECT_EQ(grid.GetMode(), viewer::Grid::circular);
    EXPECT_FLOAT_EQ(grid.GetSpacing(), 1.0f);
    EXPECT_EQ(grid.GetNumberOfLines(), 5u);
    EXPECT_EQ(grid.GetAngularDivisions(), 16u);
    EXPECT_FALSE(grid.AreAngularDivisionsVisible());
    EXPECT_EQ(grid.GetColour(), juce::Colours::white.withAlpha(0.5f));
    EXPECT_TRUE(grid.isVisible());

    // Holds the four numeric settings expected after the message, not only the one it changes, so
    // a message that touches a second setting by mistake is caught.
    struct Case
    {
        zsp::OscMessage message;
        float spacing;
        unsigned int lines, divisions;
        float thickness;
    };
    // The rows build on each other: a column that a message does not set keeps its value from the
    // row before, so rows can't be reordered or removed alone. Spacing is held to 0.1 to 20, the
    // line count to at most 100, the divisions to at most 360 and the thickness to at least 1. The
    // value 1e12 doesn't fit a 32-bit integer and still has to end at 100 rather than wrap. A
    // floating-point 3.0 counts as a whole number, and /grid/numlines sets the same count as
    // /grid/line/number.
    Case const cases[] = {
        {Msg("/grid/spacing 0.05"), 0.1f, 5, 16, 1},
        {Msg("/grid/spacing 50"), 20, 5, 16, 1},
        {Msg("/grid/spacing 2"), 2, 5, 16, 1},
        {Msg("/grid/line/number 250"), 2, 100, 16, 1},
        {Msg("/grid/numlines 7"), 2, 7, 16, 1},
        {Msg("/grid/line/number 0"), 2, 0, 16, 1},
        {MsgD("/grid/line/number", 3.0), 2, 3, 16, 1},
        {Msg("/grid/angulardivisions/number 1000"), 2, 3, 360, 1},
        {Msg("/grid/angulardivisions/number 0"), 2, 3, 0, 1},
        {MsgD("/grid/line/number", 1e12), 2, 100, 0, 1},
        {Msg("/grid/thickness 0.2"), 2, 100, 0, 1},
        {Msg("/grid/thickness 3"), 2, 100, 0, 3},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.message.ToString().c_str());
        EXPECT_TRUE(view.ProcessMessage(c.message, zsp::MessageFlag()));
        EXPECT_FLOAT_EQ(grid.GetSpacing(), c.spacing);
        EXPECT_EQ(grid.GetNumberOfLines(), c.lines);
        EXPECT_EQ(grid.GetAngularDivisions(), c.divisions);
        EXPECT_FLOAT_EQ(grid.GetThickness(), c.thickness);
    }

    // Keywords are matched without regard to case and have synonyms: "Polar" selects circular,
    // "BOX" selects cartesian.
    EXPECT_TRUE(view.ProcessMessage(Str("/grid/mode", "Polar"), zsp::MessageFlag()));
    EXPECT_EQ(grid.GetMode(), viewer::Grid::circular);
    EXPECT_TRUE(view.ProcessMessage(Str("/grid/mode", "BOX"), zsp::MessageFlag()));
    EXPECT_EQ(grid.GetMode(), viewer::Grid::cartesian);
    // Quotes around a keyword are tolerated. The mode is cartesian already, so this line shows
    // acceptance, not a change.
    EXPECT_TRUE(view.ProcessMessage(Str("/grid/mode", "\"xyz\""), zsp::MessageFlag()));
    // An unknown keyword throws instead of returning false, and the next line makes sure that the
    // mode set before survives the exception.
    EXPECT_EQ(ThrownBy(view, Str("/grid/mode", "hexagonal")), zsp::String("invalid grid mode: \"hexagonal\""));
    EXPECT_EQ(grid.GetMode(), viewer::Grid::cartesian);
    EXPECT_TRUE(view.ProcessMessage(Msg("/grid/angulardivisions/visible 1"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/grid/dashed true"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Str("/grid/color", "red"), zsp::MessageFlag()));
    // Hiding the grid acts on the component itself, and it gives the dump below a visibility that
    // differs from the default.
    EXPECT_TRUE(view.ProcessMessage(Msg("/grid/visible 0"), zsp::MessageFlag()));
    EXPECT_FALSE(grid.isVisible());

    zsp::OscBundle const state = grid.GetCurrentStateAsOscBundle();
    // The order is part of the check: the indices 1, 3 and 7 used below depend on it.
    char const* const patterns[] = {"/grid/visible",
                                    "/grid/mode",
                                    "/grid/spacing",
                                    "/grid/line/number",
                                    "/grid/angulardivisions/number",
                                    "/grid/angulardivisions/visible",
                                    "/grid/dashed",
                                    "/grid/color",
                                    "/grid/thickness"};
    // Has to stop the test on a wrong size, since the loop and the lines after it index up to
    // entry 8.
    ASSERT_EQ(state.Size(), 9u);
    for (unsigned long i = 0; i < 9; ++i)
        EXPECT_EQ(state[i].GetMessage()->GetPattern().ToString(), zsp::String(patterns[i]));
    EXPECT_EQ(state[1].GetMessage()->GetArgument(0).GetValueAsString(), zsp::String("cartesian"));
    // The count left by the 1e12 row, written as a 32-bit integer although it arrived as a
    // floating-point value.
    EXPECT_EQ(state[3].GetMessage()->GetArgument(0).GetInt32(), 100);
    // The color was set by the name "red" but is dumped as four numeric components, a form that
    // the same address accepts.
    EXPECT_EQ(state[7].GetMessage()->GetNumArguments(), 4u);

    // The dump restores a fresh view's grid.
    viewer::ViewerComponent other;
    for (auto const& e : state)
        EXPECT_TRUE(other.ProcessMessage(*e.GetMessage(), zsp::MessageFlag())) << e.GetMessage()->ToString().c_str();
    // Mode, spacing, line count and visibility all differ from the defaults checked at the top, so
    // a message that the replay failed to apply would show up here.
    EXPECT_EQ(StateOf(other.GetGrid()), StateOf(grid));
}

// Malformed input has to be turned down with false and without side effects, and the view has to
// go on working afterwards.
TEST(ViewerDecorations, RefuseMalformedMessages)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    // Only the second of the four components is NaN, so the message is refused for one bad value
    // although its count and types are right.
    zsp::OscMessage nanColour{zsp::OscAddressPattern("/axis/color")};
    for (double v : {1.0, nan, 1.0, 1.0})
        nanColour.AddArgument(zsp::OscArgument::FromFloat64(v));
    // Covers missing and surplus arguments, wrong types, non-finite numbers and unknown addresses.
    // Some rows mark the border to what is accepted: a count of 2.5 is refused while 3.0 is taken,
    // -4 is refused while 1000 is clamped, and a floating-point 1.0 is no visibility flag while
    // the integer 1 is. The last row begins with the letters of "/grid" but names another node, so
    // matching has to compare whole address parts.
    zsp::OscMessage const refused[] = {
        Msg("/grid"),
        Msg("/ruler"),
        Msg("/legend"),
        Msg("/axis"),
        Msg("/background"),
        Msg("/grid/spacing"),
        Msg("/grid/spacing 1 2"),
        MsgD("/grid/spacing", nan),
        MsgD("/grid/spacing", inf),
        MsgD("/grid/thickness", -inf),
        Msg("/grid/line/number 2.5"),
        Msg("/grid/line/number -1"),
        MsgD("/grid/line/number", inf),
        Msg("/grid/angulardivisions/number -4"),
        Msg("/grid/mode 1"),
        MsgD("/grid/visible", 1.0),
        Msg("/grid/dashed"),
        Msg("/grid/color 1 0 0"),
        Msg("/axis/color 1 0"),
        nanColour,
        Msg("/axis/visible hello"),
        MsgD("/axis/thickness", nan),
        Msg("/axis/width 3"),
        Msg("/ruler/color 1 0 0"),
        Msg("/ruler/visible"),
        Msg("/legend/unit 3"),
        Msg("/legend/visible 1 1"),
        Msg("/legend/color 0.5"),
        Msg("/background/color 1 1 1"),
        Msg("/background/colour 1 1 1 1"),
        Msg("/gridlines/spacing 2"),
    };
    viewer::ViewerComponent view;
    // Taken once for the whole view, so the single comparison after the loop shows that none of
    // the refused messages changed anything, in whichever node.
    zsp::String const before = StateOf(view);
    for (zsp::OscMessage const& m : refused)
        EXPECT_FALSE(view.ProcessMessage(m, zsp::MessageFlag())) << m.ToString().c_str();
    EXPECT_EQ(StateOf(view), before);
    // The exception text is compared character by character, including the space before the colon,
    // which the grid's message does not have.
    EXPECT_EQ(ThrownBy(view, Str("/legend/unit", "parsec")), zsp::String("invalid unit : \"parsec\""));
    EXPECT_EQ(StateOf(view), before);
    // Still working.
    EXPECT_TRUE(view.ProcessMessage(Msg("/grid/spacing 2"), zsp::MessageFlag()));
    EXPECT_FLOAT_EQ(view.GetGrid().GetSpacing(), 2.0f);
}

// The axis lines, the origin mark and the labels have separate flags. The steps below switch them
// one at a time and check that the others stay.
TEST(ViewerAxis, FlagsColourAndThickness)
{
    viewer::ViewerComponent view;
    viewer::Axis& axis = view.GetAxis();
    EXPECT_TRUE(axis.IsAxisVisible() && axis.IsOriginVisible() && axis.AreLabelsVisible());
    EXPECT_FLOAT_EQ(axis.GetThickness(), 2.0f);
    EXPECT_EQ(axis.GetColour(), juce::Colours::white);

    EXPECT_TRUE(view.ProcessMessage(Msg("/axis/visible false"), zsp::MessageFlag()));
    EXPECT_FALSE(axis.IsAxisVisible());
    EXPECT_TRUE(axis.isVisible()); // the component stays; only the lines go
    EXPECT_TRUE(axis.IsOriginVisible() && axis.AreLabelsVisible());
    EXPECT_TRUE(view.ProcessMessage(Msg("/axis/label/visible 0"), zsp::MessageFlag()));
    EXPECT_FALSE(axis.AreLabelsVisible());
    EXPECT_TRUE(axis.IsOriginVisible());
    EXPECT_TRUE(view.ProcessMessage(Msg("/axis/origin/visible 2"), zsp::MessageFlag())); // 2 is false
    EXPECT_FALSE(axis.IsOriginVisible());
    EXPECT_TRUE(view.ProcessMessage(Msg("/axis/*/visible 1"), zsp::MessageFlag())); // a wildcard sets both
    EXPECT_TRUE(axis.IsOriginVisible() && axis.AreLabelsVisible());
    // The wildcard stands for exactly one address part. "/axis/visible" has no part in that place,
    // so the flag cleared at the start stays false.
    EXPECT_FALSE(axis.IsAxisVisible());
    EXPECT_TRUE(view.ProcessMessage(Msg("/axis/color 1 1 1 1"), zsp::MessageFlag())); // unchanged: handled
    // Taken but clamped: the thickness does not go below 1.
    EXPECT_TRUE(view.ProcessMessage(Msg("/axis/thickness 0.5"), zsp::MessageFlag()));
    EXPECT_FLOAT_EQ(axis.GetThickness(), 1.0f);

    zsp::OscBundle const state = axis.GetCurrentStateAsOscBundle();
    char const* const patterns[] = {"/axis/visible", "/axis/label/visible", "/axis/origin/visible", "/axis/color",
                                    "/axis/thickness"};
    ASSERT_EQ(state.Size(), 5u);
    for (unsigned long i = 0; i < 5; ++i)
        EXPECT_EQ(state[i].GetMessage()->GetPattern().ToString(), zsp::String(patterns[i]));
    // Flags are dumped with OSC's own false type, whose value lies in the type tag, and not as an
    // integer 0.
    EXPECT_EQ(state[0].GetMessage()->GetArgument(0).GetType(), 'F');
}

// The labels come in fixed slots of two: top, bottom, left, right. A change of view point changes
// the texts in the slots but not the order of the slots.
TEST(ViewerAxis, LabelSlotsPerViewPoint)
{
    viewer::ViewerComponent view;
    struct Case
    {
        char const* viewPoint;
        char const* texts[8];
    };
    // The first letter of the view point is the horizontal axis and the second the vertical one.
    // In "yz", +z is therefore at the top and +y at the right.
    Case const cases[] = {
        {"xy", {"+y", "front", "-y", "back", "left", "-x", "right", "+x"}},
        {"xz", {"+z", "top", "-z", "bottom", "left", "-x", "right", "+x"}},
        {"yz", {"+z", "top", "-z", "bottom", "back", "-y", "front", "+y"}},
    };
    for (Case const& c : cases)
    {
        EXPECT_TRUE(view.ProcessMessage(Str("/display/viewpoint", c.viewPoint), zsp::MessageFlag()));
        juce::Array<viewer::Axis::Label> const labels = view.GetAxis().GetLabels();
        // Guards the indexing below, and the boxes read after the loop.
        ASSERT_EQ(labels.size(), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(labels[i].text, juce::String(c.texts[i])) << c.viewPoint << " " << i;
    }
    // The view is still in "yz" here. The boxes keep text off the lines: the first top label ends
    // at x = 2 + 296 = 298, left of the vertical axis at 300, and the second bottom label starts
    // at 302. Likewise the second left label starts at y = 301, and the first right label ends at
    // 2 + 298 = 300.
    juce::Array<viewer::Axis::Label> const planar = view.GetAxis().GetLabels();
    EXPECT_EQ(planar[0].box, juce::Rectangle<int>(2, 2, 296, 598));    // top 1
    EXPECT_EQ(planar[3].box, juce::Rectangle<int>(302, 2, 296, 597));  // bottom 2
    EXPECT_EQ(planar[5].box, juce::Rectangle<int>(2, 301, 598, 296));  // left 2
    EXPECT_EQ(planar[6].box, juce::Rectangle<int>(2, 2, 596, 298));    // right 1
    EXPECT_EQ(planar[7].justification, juce::Justification(juce::Justification::topRight));

    EXPECT_TRUE(view.ProcessMessage(Str("/display/viewpoint", "ae"), zsp::MessageFlag()));
    juce::Array<viewer::Axis::Label> const ae = view.GetAxis().GetLabels();
    // One title, six azimuths and two elevations. The word "azimuth" takes the place of a number
    // at azimuth 0, and elevation 0 has no label.
    char const* const texts[] = {"azimuth", "-135", "-90", "-45", "+45", "+90", "+135", "-45", "+45"};
    ASSERT_EQ(ae.size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ae[i].text, juce::String(texts[i])) << i;
    // Azimuth 0 at elevation −89: (300, 600 − 600/180) truncated to (300, 596).
    EXPECT_EQ(ae[0].box, juce::Rectangle<int>(250, 576, 100, 20));
    // Azimuth +90 at three quarters of the width.
    EXPECT_EQ(ae[5].box, juce::Rectangle<int>(430, 576, 40, 20));
    // Elevations at azimuth −178, against the left edge: x = 600 × 2 / 360 = 3.
    EXPECT_EQ(ae[7].box.getX(), 3);
    // Elevation -45 lies at y = 300 + 45 × 600 / 180 = 450, and the box starts 10 pixels higher.
    // For +45 the same sum gives 300 - 150 = 150.
    EXPECT_EQ(ae[7].box.getY(), 450 - 10);
    EXPECT_EQ(ae[8].box.getY(), 150 - 10);
}

TEST(ViewerLegend, DistanceTextInEveryUnit)
{
    viewer::ViewerComponent view;
    viewer::Legend& legend = view.GetLegend();
    // The bar has a fixed length on the screen, 570 - 450 = 120 pixels, and the text tells what
    // distance that is: 120 / 179 = 0.670 m. The text box is centred on the middle of the bar, x =
    // 510.
    viewer::Legend::Layout const layout = legend.GetLayout();
    EXPECT_EQ(layout.a, juce::Point<float>(570, 582));
    EXPECT_EQ(layout.b, juce::Point<float>(450, 582));
    EXPECT_EQ(layout.text, juce::String("0.67 m"));
    EXPECT_EQ(layout.textBox.getCentre(), juce::Point<int>(510, 574));
    EXPECT_EQ(layout.textBox.getWidth(), 6 * 42);

    // 120 pixels at 179 pixels per metre, in each unit.
    struct Case
    {
        char const* keyword;
        char const* text;
        char const* stateName;
    };
    // Units are accepted in any case, as short or long names and in quotes, but are dumped under
    // one name each, so "CM" reads back as "centimeters". Feet, yards and metres are shown with
    // two decimals and the others with one: 0.6704 / 0.3048 = 2.20 ft, 0.6704 / 0.0254 = 26.4 in.
    // METERS has to stay last, since the zoom check below expects metres.
    Case const cases[] = {
        {"CM", "67.0 cm", "centimeters"}, {"millimeter", "670.4 mm", "millimeters"}, {"inches", "26.4 in", "inch"},
        {"Ft", "2.20 ft", "feet"},        {"\"yards\"", "0.73 yd", "yard"},         {"METERS", "0.67 m", "meters"},
    };
    for (Case const& c : cases)
    {
        EXPECT_TRUE(view.ProcessMessage(Str("/legend/unit", c.keyword), zsp::MessageFlag()));
        EXPECT_EQ(legend.GetLayout().text, juce::String(c.text)) << c.keyword;
        zsp::OscBundle const state = legend.GetCurrentStateAsOscBundle();
        ASSERT_EQ(state.Size(), 3u);
        EXPECT_EQ(state[2].GetMessage()->GetPattern().ToString(), zsp::String("/legend/unit"));
        EXPECT_EQ(state[2].GetMessage()->GetArgument(0).GetValueAsString(), zsp::String(c.stateName));
    }
    // A value outside the enumeration falls back to the suffix for metres. The suffix brings its
    // own leading space.
    EXPECT_EQ(viewer::Legend::GetSuffix(static_cast<viewer::Legend::Unit>(9)), juce::String(" m"));

    // Twice the zoom: scale 300 × 1.4 − 31 = 389 pixels per metre, 120 / 389 = 0.308 m (the
    // margin term keeps it from being exactly half); the bar keeps its length on the screen.
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom 200"), zsp::MessageFlag()));
    EXPECT_EQ(legend.GetLayout().text, juce::String("0.31 m"));
    EXPECT_EQ(legend.GetLayout().a, juce::Point<float>(570, 582));
    EXPECT_TRUE(view.ProcessMessage(Str("/display/viewpoint", "ae"), zsp::MessageFlag()));
    // The equirectangular view shows angles, so one bar can't stand for a distance. The layout
    // signals this with an empty text.
    EXPECT_TRUE(legend.GetLayout().text.isEmpty());
    juce::Image const image = SnapshotToPng(legend, "legend-equirectangular");
    // Counts the pixels that are not fully transparent. Zero means that the bar is left out as
    // well, not only its text.
    int painted = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            painted += image.getPixelAt(x, y).getAlpha() != 0 ? 1 : 0;
    EXPECT_EQ(painted, 0);

    EXPECT_TRUE(view.ProcessMessage(Msg("/legend/visible 0"), zsp::MessageFlag()));
    EXPECT_FALSE(legend.isVisible());
    EXPECT_TRUE(view.ProcessMessage(Str("/legend/color", "yellow"), zsp::MessageFlag()));
}

TEST(ViewerBackground, ColourFillsAndFrameStays)
{
    viewer::ViewerComponent view;
    viewer::Background& background = view.GetBackground();
    EXPECT_EQ(background.GetColour(), juce::Colour(0xFFB5B5B5));
    EXPECT_TRUE(view.ProcessMessage(Msg("/background/color 0 0 1 1"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/background/color 0 0 1 1"), zsp::MessageFlag())); // same: handled
    juce::Image const image = background.createComponentSnapshot(background.getLocalBounds(), false, 1.0f);
    // The components are red, green, blue and alpha from 0 to 1, so 0 0 1 1 becomes opaque blue.
    EXPECT_EQ(image.getPixelAt(300, 300), juce::Colour(0xFF0000FF));
    // The frame at the left edge, and below at the bottom right corner, keeps its own grey
    // whatever the fill color is.
    EXPECT_EQ(image.getPixelAt(0, 300), juce::Colour(0xFF494949));
    EXPECT_EQ(image.getPixelAt(599, 599), juce::Colour(0xFF494949));
    zsp::OscBundle const state = background.GetCurrentStateAsOscBundle();
    ASSERT_EQ(state.Size(), 1u);
    EXPECT_EQ(state[0].GetMessage()->GetPattern().ToString(), zsp::String("/background/color"));
    // Argument 2 is the blue component, the only color component that was set to 1.
    EXPECT_FLOAT_EQ(state[0].GetMessage()->GetArgument(2).GetFloat32(), 1.0f);
}

TEST(ViewerRuler, VisibilityAndColour)
{
    viewer::ViewerComponent view;
    viewer::Ruler& ruler = view.GetRuler();
    // The ruler starts hidden, unlike the grid, and its flag switches the component itself.
    EXPECT_FALSE(ruler.isVisible());
    EXPECT_TRUE(view.ProcessMessage(Msg("/ruler/visible true"), zsp::MessageFlag()));
    EXPECT_TRUE(ruler.isVisible());
    EXPECT_TRUE(view.ProcessMessage(Str("/ruler/color", "green"), zsp::MessageFlag()));
    zsp::OscBundle const state = ruler.GetCurrentStateAsOscBundle();
    ASSERT_EQ(state.Size(), 2u);
    EXPECT_EQ(state[0].GetMessage()->GetPattern().ToString(), zsp::String("/ruler/visible"));
    EXPECT_EQ(state[1].GetMessage()->GetPattern().ToString(), zsp::String("/ruler/color"));
}

TEST(ViewerDecorations, Documentation)
{
    viewer::ViewerComponent view;
    struct Case
    {
        // Points into the view above, which has to outlive the table.
        zsp::OscInterface const* node;
        unsigned long entries;
        unsigned long index;
        char const* pattern;
        char const* description;
    };
    // The index is the position in the documentation, which need not match the state dump:
    // "/axis/label/visible" is entry 2 here but message 1 in the axis state.
    Case const cases[] = {
        {&view.GetGrid(), 9, 1, "/grid/mode", "set the grid mode. Possible values: none, circular, cartesian"},
        {&view.GetGrid(), 9, 7, "/grid/color", "set the line color"},
        {&view.GetAxis(), 5, 2, "/axis/label/visible", "set the visibility of the axis label"},
        {&view.GetLegend(), 3, 2, "/legend/unit", "set distance unit"},
        {&view.GetRuler(), 2, 1, "/ruler/color", "set the ruler color"},
        {&view.GetBackground(), 1, 0, "/background/color", "set the window background color"},
    };
    for (Case const& c : cases)
    {
        // With false the counts hold the node's own entries only. The view is asked with true
        // further down, and its total includes the common ones.
        zsp::OscDocumentation const doc = c.node->GetOscDocumentation(false);
        ASSERT_EQ(doc.GetNumEntries(), c.entries) << c.pattern;
        EXPECT_EQ(doc.GetEntry(c.index).pattern.ToString(), zsp::String(c.pattern));
        EXPECT_EQ(doc.GetEntry(c.index).description, zsp::String(c.description));
    }
    // The view's documentation lists each common entry once.
    zsp::OscDocumentation const all = view.GetOscDocumentation(true);
    // Counted on its own because the common entries may be added once only. If the children
    // brought them along too, the total would be too large.
    zsp::OscDocumentation const common = zsp::OscInterface::GetCommonMessagesDocumentation();
    zsp::OscDocumentation const collections[] = {
        view.GetSources().GetOscDocumentation(false), view.GetSpeakers().GetOscDocumentation(false),
        view.GetStereoPairs().GetOscDocumentation(false), view.GetHoaFields().GetOscDocumentation(false),
        view.GetListener().GetOscDocumentation(false)};
    unsigned long collectionEntries = 0;
    for (zsp::OscDocumentation const& d : collections)
        collectionEntries += d.GetNumEntries();
    // The 9, 5, 3, 2 and 1 are the counts of the grid, axis, legend, ruler and background in the
    // table above. A new message in one of the nodes changes the total, so its number has to be
    // raised here as well.
    EXPECT_EQ(all.GetNumEntries(),
              collectionEntries + 5u + 1u + 8u + 9u + 5u + 3u + 2u + 3u + 8u + 4u + common.GetNumEntries());
    // 8: the picture, 3: the emphasis, 8: the areas, 4: the hull
}

TEST(ViewerGrid, DrawingFollowsTheMapping)
{
    viewer::ViewerComponent view;
    viewer::Grid& grid = view.GetGrid();
    juce::Image const circles = grid.createComponentSnapshot(grid.getLocalBounds(), false, 1.0f);
    // The one-metre disc: translucent grey inside radius 179, the first circle on it.
    EXPECT_EQ(circles.getPixelAt(400, 300).getAlpha(), 61);
    // 300 + 179 = 479 is where the first circle crosses the horizontal, and 300 - 179 = 121 where
    // it crosses the vertical. The line lies over the disc, so its alpha has to exceed the 61 of
    // the disc alone.
    EXPECT_GT(circles.getPixelAt(479, 300).getAlpha(), 61);
    EXPECT_GT(circles.getPixelAt(300, 121).getAlpha(), 61);
    // 250 pixels from the origin is beyond the first circle at 179 and short of the second at 358,
    // and the disc does not reach that far.
    EXPECT_EQ(circles.getPixelAt(300 + 250, 300).getAlpha(), 0); // between the first two circles
    EXPECT_GT(circles.getPixelAt(300 + 253, 300 + 253).getAlpha(), 0); // second circle, 358 / √2

    // No lines: only the disc; rays reach one metre then.
    EXPECT_TRUE(view.ProcessMessage(Msg("/grid/line/number 0"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/grid/angulardivisions/visible 1"), zsp::MessageFlag()));
    // Four divisions put the rays on the axes, which leaves the diagonal free for the check of the
    // bare disc below.
    EXPECT_TRUE(view.ProcessMessage(Msg("/grid/angulardivisions/number 4"), zsp::MessageFlag()));
    juce::Image const rays = grid.createComponentSnapshot(grid.getLocalBounds(), false, 1.0f);
    EXPECT_GT(rays.getPixelAt(450, 300).getAlpha(), 61);  // the +x ray inside the disc
    // 220 pixels from the origin, beyond the 179 of one metre.
    EXPECT_EQ(rays.getPixelAt(520, 300).getAlpha(), 0);   // ends at one metre (479)
    EXPECT_EQ(rays.getPixelAt(400, 400).getAlpha(), 61);  // diagonal: disc only

    // Cartesian: a square of half side 5 m around the origin, no line through it.
    EXPECT_TRUE(view.ProcessMessage(Msg("/grid/line/number 1"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/grid/angulardivisions/visible 0"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Str("/grid/mode", "cartesian"), zsp::MessageFlag()));
    juce::Image const square = grid.createComponentSnapshot(grid.getLocalBounds(), false, 1.0f);
    // A point on the horizontal line one metre above the origin. The next one lies on the vertical
    // line one metre to its right.
    EXPECT_GT(square.getPixelAt(400, 121).getAlpha(), 0);
    EXPECT_GT(square.getPixelAt(479, 200).getAlpha(), 0);
    EXPECT_EQ(square.getPixelAt(300, 300).getAlpha(), 0);
    // The same pixel had alpha 61 in the circular mode, so this also shows that the cartesian grid
    // has no disc.
    EXPECT_EQ(square.getPixelAt(400, 300).getAlpha(), 0);

    // Equirectangular: the 45-degree lines whatever the mode.
    EXPECT_TRUE(view.ProcessMessage(Str("/grid/mode", "none"), zsp::MessageFlag()));
    juce::Image const nothing = grid.createComponentSnapshot(grid.getLocalBounds(), false, 1.0f);
    // This pixel was painted in the cartesian mode. Finding it empty proves that "none" took
    // effect, so the lines found below are drawn in spite of the mode.
    EXPECT_EQ(nothing.getPixelAt(479, 200).getAlpha(), 0);
    EXPECT_TRUE(view.ProcessMessage(Str("/display/viewpoint", "ae"), zsp::MessageFlag()));
    juce::Image const ae = grid.createComponentSnapshot(grid.getLocalBounds(), false, 1.0f);
    // Elevation +45 is at y = 300 - 45 × 600 / 180 = 150, and azimuth -135 at x = 300 - 135 × 600
    // / 360 = 75. The other coordinate, 10, keeps both points away from the crossings of these
    // lines.
    EXPECT_GT(ae.getPixelAt(10, 150).getAlpha(), 0);  // elevation +45
    EXPECT_GT(ae.getPixelAt(75, 10).getAlpha(), 0);   // azimuth −135
    EXPECT_EQ(ae.getPixelAt(300, 10).getAlpha(), 0);  // the centre line is the axis'
}

TEST(ViewerAxis, OriginMarkAndLines)
{
    viewer::ViewerComponent view;
    viewer::Axis& axis = view.GetAxis();
    // Label text would otherwise be able to cover the sampled pixels.
    EXPECT_TRUE(view.ProcessMessage(Msg("/axis/label/visible 0"), zsp::MessageFlag()));
    juce::Image const image = axis.createComponentSnapshot(axis.getLocalBounds(), false, 1.0f);
    EXPECT_EQ(image.getPixelAt(300, 10), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(10, 300), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(100, 100).getAlpha(), 0);
    // The origin mark, diameter 10: half-white inside, outline at radius 5.
    EXPECT_TRUE(view.ProcessMessage(Msg("/axis/visible 0"), zsp::MessageFlag()));
    juce::Image const mark = axis.createComponentSnapshot(axis.getLocalBounds(), false, 1.0f);
    // About 2.8 pixels from the origin and so inside the mark. Half of 255 is about 128, and the
    // tolerance leaves room for rounding in the blending.
    EXPECT_NEAR(mark.getPixelAt(302, 302).getAlpha(), 128, 2);
    EXPECT_GT(mark.getPixelAt(304, 300).getAlpha(), 128);
    // 8 pixels out, beyond the radius of 5 and the outline.
    EXPECT_EQ(mark.getPixelAt(308, 300).getAlpha(), 0);
    EXPECT_EQ(mark.getPixelAt(300, 10).getAlpha(), 0);
}

TEST(ViewerComponent, EmptyViewInFourViewPoints)
{
    viewer::ViewerComponent view;
    EXPECT_TRUE(view.ProcessMessage(Msg("/grid/angulardivisions/visible 1"), zsp::MessageFlag()));
    struct Case
    {
        char const* viewPoint;
        char const* png;
    };
    Case const cases[] = {{"xy", "empty-xy"}, {"xz", "empty-xz"}, {"yz", "empty-yz"}, {"ae", "empty-equirectangular"}};
    for (Case const& c : cases)
    {
        EXPECT_TRUE(view.ProcessMessage(Str("/display/viewpoint", c.viewPoint), zsp::MessageFlag()));
        juce::Image const image = SnapshotToPng(view, c.png);
        ASSERT_EQ(image.getWidth(), 600);
        // Row 250 avoids the horizontal axis at 300, so the pixel at the left edge shows the frame
        // alone.
        EXPECT_EQ(image.getPixelAt(0, 250), juce::Colour(0xFF494949)); // the frame
        // Holds for the equirectangular view too: the grid leaves out its line at azimuth 0 and
        // the axis draws it.
        EXPECT_EQ(image.getPixelAt(300, 10), juce::Colours::white);  // the vertical axis line
    }
}

TEST(ViewerComponent, FormatMessage)
{
    viewer::ViewerComponent view;
    EXPECT_EQ(view.GetCoordinatesFormat(), zsp::Coordinates::Format::Aed);
    EXPECT_TRUE(view.ProcessMessage(Str("/format", "xyz"), zsp::MessageFlag()));
    EXPECT_EQ(view.GetCoordinatesFormat(), zsp::Coordinates::Format::Xyz);
    // As with the grid mode, an unknown keyword throws and the format chosen before stays. A wrong
    // type, a missing argument and an unknown address return false instead.
    EXPECT_FALSE(ThrownBy(view, Str("/format", "polar")).IsEmpty());
    EXPECT_EQ(view.GetCoordinatesFormat(), zsp::Coordinates::Format::Xyz);
    EXPECT_FALSE(view.ProcessMessage(Msg("/format 3"), zsp::MessageFlag()));
    EXPECT_FALSE(view.ProcessMessage(Msg("/format"), zsp::MessageFlag()));
    EXPECT_FALSE(view.ProcessMessage(Msg("/nothing/here 1"), zsp::MessageFlag()));
    // The next position list uses the new format.
    RecordingListener rec;
    view.AddViewerListener(&rec);
    EXPECT_TRUE(view.ProcessMessage(Msg("/speaker/number 1"), zsp::MessageFlag()));
    // Creating one speaker gives two reports, and the second is the position list. The size has to
    // be certain before entry 1 is read.
    ASSERT_EQ(rec.changed.size(), 2u);
    EXPECT_TRUE(rec.changed[1].StartsWith("/speakers/xyz"));
    // The listener is declared after the view and so is destroyed before it. Without this line the
    // view would be left with a pointer to a dead object.
    view.RemoveViewerListener(&rec);
}
