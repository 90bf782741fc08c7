// Areas: the count with its limit, default colours, vertex placement, the vocabulary with its
// clamps and refusals, the label, the nested dump and its replay, and the drawing.
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerTestSupport.h"

#include "common/ZguiCommon.h"
#include "utils/ZspColors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace viewer::testing;

namespace
{

bool areaTestRun(viewer::ViewerComponent& view, char const* text) { return view.ProcessMessage(Msg(text), zsp::MessageFlag()); }

} // namespace

TEST(ViewerArea, CountColoursAndVertices)
{
    viewer::ViewerComponent view;
    viewer::Areas& areas = view.GetAreas();
    EXPECT_TRUE(areaTestRun(view, "/area/number 2"));
    ASSERT_EQ(areas.GetNumAreas(), 2u);
    EXPECT_EQ(areas.GetArea(0).GetRootPattern().ToString(), zsp::String("/area/1"));
    EXPECT_EQ(areas.GetArea(1).GetRootPattern().ToString(), zsp::String("/area/2"));
    // The first area in its own colour, the others in the colour table's order.
    juce::Colour const first = areas.GetArea(0).GetBorderColour();
    EXPECT_EQ(first.getAlpha(), 158);
    EXPECT_EQ(first.getRed(), 42);
    EXPECT_EQ(first.getGreen(), 157);
    EXPECT_EQ(first.getBlue(), 165);
    zsp::StringArray const names = zsp::Colors::GetListOfAvailableColorsAsStringArray(true);
    ASSERT_GT(names.Size(), 2u);
    EXPECT_EQ(areas.GetArea(1).GetBorderColour(), zgui::ZorvoColor2JuceColor(zsp::Colors::GetColor(names[1])));
    EXPECT_FLOAT_EQ(areas.GetArea(1).GetFillColour().getFloatAlpha(), 0.4f);
    EXPECT_TRUE(areas.GetArea(0).GetPath().isEmpty()); // nothing drawn without vertices
    EXPECT_EQ(areas.GetArea(0).GetLabel().GetText(), zsp::String("area 1"));

    // Four vertices clockwise from the front on the unit circle; the label at the centroid.
    EXPECT_TRUE(areaTestRun(view, "/area/1/vertex/number 4"));
    zsp::Point3 const square[] = {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}};
    ASSERT_EQ(areas.GetArea(0).GetNumVertices(), 4u);
    for (unsigned long k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(areas.GetArea(0).GetVertex(k).GetPosition().x, square[k].x, 1e-12) << k;
        EXPECT_NEAR(areas.GetArea(0).GetVertex(k).GetPosition().y, square[k].y, 1e-12) << k;
    }
    EXPECT_NEAR(areas.GetArea(0).GetLabelPosition().x, 300.0f, 1e-3f);
    EXPECT_NEAR(areas.GetArea(0).GetLabelPosition().y, 300.0f, 1e-3f);
    EXPECT_FALSE(areas.GetArea(0).GetPath().isEmpty());
    // A fifth vertex keeps the four and goes to 288 degrees.
    EXPECT_TRUE(areaTestRun(view, "/area/1/vertex/number 5"));
    double const a = 288.0 * juce::MathConstants<double>::pi / 180.0;
    EXPECT_NEAR(areas.GetArea(0).GetVertex(4).GetPosition().x, std::sin(a), 1e-12);
    EXPECT_NEAR(areas.GetArea(0).GetVertex(4).GetPosition().y, std::cos(a), 1e-12);
    EXPECT_NEAR(areas.GetArea(0).GetVertex(1).GetPosition().x, 1.0, 1e-12);
    // Moving a vertex, also with a wildcard.
    EXPECT_TRUE(areaTestRun(view, "/area/1/vertex/2/xyz 2 0 0"));
    EXPECT_EQ(areas.GetArea(0).GetVertex(1).GetPosition(), zsp::Point3(2, 0, 0));
    EXPECT_TRUE(areaTestRun(view, "/area/1/vertex/*/xyz 0 0 0"));
    EXPECT_EQ(areas.GetArea(0).GetVertex(4).GetPosition(), zsp::Point3(0, 0, 0));
    // An area or a vertex that does not exist: not taken, no error.
    EXPECT_FALSE(areaTestRun(view, "/area/3/vertex/1/xyz 0 0 0"));
    EXPECT_FALSE(areaTestRun(view, "/area/1/vertex/9/xyz 0 0 0"));
    // Point errors leave the handler.
    EXPECT_THROW(areaTestRun(view, "/area/1/vertex/1/polar 0 0 0"), std::exception);

    // Shrinking removes the last areas; the limit of 512 keeps the present ones.
    EXPECT_TRUE(areaTestRun(view, "/area/number 1"));
    EXPECT_EQ(areas.GetNumAreas(), 1u);
    try
    {
        areaTestRun(view, "/area/number 513");
        ADD_FAILURE() << "no exception";
    }
    catch (std::exception const& e)
    {
        EXPECT_STREQ(e.what(), "too many elements. max number is 512");
    }
    EXPECT_EQ(areas.GetNumAreas(), 1u);
    // The vertices of an area too: 256 at most, the present ones kept (a count in the billions
    // froze the host while it made them).
    unsigned long const kept = areas.GetArea(0).GetNumVertices();
    for (char const* count : {"/area/1/vertex/number 257", "/area/1/vertex/number 4000000000"})
    {
        try
        {
            areaTestRun(view, count);
            ADD_FAILURE() << count << ": no exception";
        }
        catch (std::exception const& e)
        {
            EXPECT_STREQ(e.what(), "too many elements. max number is 256") << count;
        }
    }
    EXPECT_EQ(areas.GetArea(0).GetNumVertices(), kept);
    EXPECT_TRUE(areaTestRun(view, "/area/1/vertex/number 256"));
    EXPECT_EQ(areas.GetArea(0).GetNumVertices(), 256u);
    EXPECT_TRUE(areaTestRun(view, "/area/number 512"));
    EXPECT_EQ(areas.GetNumAreas(), 512u);
    EXPECT_TRUE(areaTestRun(view, "/area/number 0"));
    EXPECT_EQ(areas.GetNumAreas(), 0u);
}

TEST(ViewerArea, VocabularyClampsAndRefusals)
{
    viewer::ViewerComponent view;
    ASSERT_TRUE(areaTestRun(view, "/area/number 2"));
    ASSERT_TRUE(areaTestRun(view, "/area/1/vertex/number 3"));
    viewer::Area& area = view.GetAreas().GetArea(0);
    struct Case
    {
        char const* text;
        bool handled;
    };
    Case const cases[] = {
        {"/area/1/border/thickness 25", true},   {"/area/1/color 1 0 0 1", true},  {"/area/1/fill/color 0 0 1 1", true},
        {"/area/1/color 1 0 0", false},          {"/area/1/name foo", false},      {"/area/1/visible 2", true},
        {"/area/1/fill 0", true},                {"/area/1/label bar", true},      {"/area/1/label/color \"red\"", true},
        {"/area/1/label/visible 0", true},       {"/area/1/label/size 3", false},  {"/area/1", false},
        {"/area/number 2.5", false},             {"/area/number -2", false},       {"/area/1/fill/color 1 1", false},
        {"/area/1/vertex/number -1", false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(areaTestRun(view, c.text), c.handled) << c.text;
    EXPECT_FLOAT_EQ(area.GetBorderThickness(), 10.0f);
    EXPECT_EQ(area.GetBorderColour(), juce::Colours::red);
    EXPECT_EQ(area.GetFillColour(), juce::Colours::blue); // its own alpha
    EXPECT_FALSE(area.isVisible());                       // only 1 counts as true
    EXPECT_FALSE(area.IsFilled());
    EXPECT_EQ(area.GetLabel().GetText(), zsp::String("bar"));
    EXPECT_EQ(area.GetLabel().GetColor(), juce::Colours::red);
    EXPECT_FALSE(area.GetLabel().isVisible());
    EXPECT_TRUE(areaTestRun(view, "/area/1/border/thickness 0"));
    EXPECT_FLOAT_EQ(area.GetBorderThickness(), 0.5f);
    EXPECT_TRUE(areaTestRun(view, "/area/1/color 1 0 0 1"));
    EXPECT_FLOAT_EQ(area.GetFillColour().getFloatAlpha(), 0.4f);
    for (char const* text : {"/area/1/label/name n", "/area/1/label/text t"})
        EXPECT_TRUE(areaTestRun(view, text)) << text;
    EXPECT_EQ(area.GetLabel().GetText(), zsp::String("t"));
    // Every area by a wildcard.
    EXPECT_TRUE(areaTestRun(view, "/area/*/color 0 1 0 1"));
    EXPECT_EQ(view.GetAreas().GetArea(1).GetBorderColour(), juce::Colours::lime);

    // Non-finite numbers never reach a vertex or the border.
    zsp::String const before = view.GetCurrentStateAsOscBundle().ToString(zsp::String("\n"));
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    zsp::OscMessage nanVertex{zsp::OscAddressPattern("/area/1/vertex/1/xyz")};
    for (double v : {nan, 0.0, 0.0})
        nanVertex.AddArgument(zsp::OscArgument::FromFloat64(v));
    zsp::OscMessage infVertex{zsp::OscAddressPattern("/area/1/vertex/2/xy")};
    for (double v : {0.0, -inf})
        infVertex.AddArgument(zsp::OscArgument::FromFloat64(v));
    for (zsp::OscMessage const& m : {nanVertex, infVertex, MsgD("/area/1/border/thickness", nan),
                                     MsgD("/area/1/border/thickness", inf), MsgD("/area/number", inf),
                                     MsgD("/area/1/vertex/number", 1e300)})
        EXPECT_FALSE(view.ProcessMessage(m, zsp::MessageFlag())) << m.ToString().c_str();
    EXPECT_EQ(view.GetCurrentStateAsOscBundle().ToString(zsp::String("\n")), before);
}

TEST(ViewerArea, NestedDumpReplaysAndDrawing)
{
    viewer::ViewerComponent view;
    for (char const* text : {"/area/number 3", "/area/2/vertex/number 4", "/area/2/label \"stage\"",
                             "/area/3/vertex/number 3", "/area/3/fill 0", "/area/3/border/thickness 4"})
        ASSERT_TRUE(areaTestRun(view, text)) << text;
    zsp::OscBundle const own = view.GetAreas().GetCurrentStateAsOscBundle();
    ASSERT_EQ(own.Size(), 4u);
    EXPECT_EQ(own[0].GetMessage()->ToString(), zsp::String("/area/number 3"));
    for (unsigned long i = 1; i < 4; ++i)
        EXPECT_EQ(own[i].GetMessage(), nullptr) << i; // one nested bundle per area
    // An area's own dump, in order, with its vertices in the view's format.
    view.ProcessMessage(Msg("/format \"xyz\""), zsp::MessageFlag());
    zsp::OscBundle const area = view.GetAreas().GetArea(1).GetCurrentStateAsOscBundle();
    char const* const order[] = {"/area/2/visible",      "/area/2/fill",     "/area/2/fill/color",
                                 "/area/2/border/color", "/area/2/border/thickness", "/area/2/vertex/number",
                                 "/area/2/vertex/1/xyz", "/area/2/vertex/2/xyz", "/area/2/vertex/3/xyz",
                                 "/area/2/vertex/4/xyz", "/area/2/label",    "/area/2/label/visible",
                                 "/area/2/label/color"};
    ASSERT_EQ(area.Size(), std::size(order));
    for (unsigned long i = 0; i < std::size(order); ++i)
        EXPECT_EQ(area[i].GetMessage()->GetPattern().ToString(), zsp::String(order[i])) << i;

    // The whole view's dump played into a new view gives the same dump.
    zsp::OscBundle const state = view.GetCurrentStateAsOscBundle();
    viewer::ViewerComponent copy;
    for (auto const& e : state.Flattened())
        copy.ProcessMessage(*e.GetMessage(), zsp::MessageFlag());
    EXPECT_EQ(copy.GetCurrentStateAsOscBundle().ToString(zsp::String("\n")), state.ToString(zsp::String("\n")));

    // The square of area 2 is filled around the centre; the open triangle of area 3 is not.
    view.GetGrid().setVisible(false);
    view.GetAxis().setVisible(false);
    juce::Image const image = SnapshotToPng(view, "areas");
    juce::Colour const inside = image.getPixelAt(300, 250);
    juce::Colour const grey(0xFFB5B5B5);
    EXPECT_NE(inside, grey);
    EXPECT_EQ(image.getPixelAt(300, 300 - 200), grey); // outside every polygon
}
