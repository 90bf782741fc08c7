/*
 * Drives a whole ViewerComponent with OSC messages and checks what its element collections, icons
 * and state bundles do in response. Most tests build an ElementsScene, whose listener records
 * outgoing messages as text, so both the new state and the exact notifications can be compared.
 * The tests tell three outcomes apart: a message is handled, is refused with false, or throws an
 * exception with a fixed text. Counts have to be set before elements are addressed, because
 * elements exist only after their "number" message. The later tests render snapshots and compare
 * single pixels at coordinates worked out from the view size.
 */
#include "newviewer/ViewerElements.h"

#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace viewer::testing;

namespace
{

// Sends the message with a default flag and returns the exception text. An empty result means only
// that nothing was thrown: the message may have been handled or refused with false, so callers
// check the return value separately. A message that succeeds here has already taken effect.
zsp::String Thrown(viewer::ViewerComponent& view, zsp::OscMessage const& m)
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

// A view with a recorder attached. The recorder is declared after the view and is therefore
// destroyed first, so the destructor has to detach it while both still exist.
struct ElementsScene
{
    ElementsScene()
    {
        // The format is fixed before the listener is added, so later position reports come as
        // "xyz", which the tests compare as text.
        view.SetCoordinatesFormat(zsp::Coordinates::Format::Xyz);
        view.AddViewerListener(&rec);
    }
    ~ElementsScene() { view.RemoveViewerListener(&rec); }
    // Returns what ProcessMessage returns and lets exceptions through, so a throwing message needs
    // Thrown instead. A flag of 1 is used below for silent changes.
    bool Run(char const* text, int flag = 0) { return view.ProcessMessage(Msg(text), zsp::MessageFlag(flag)); }
    viewer::ViewerComponent view;
    RecordingListener rec;
};

} // namespace

TEST(ViewerCollections, CountsDefaultsAndNotifications)
{
    ElementsScene s;
    viewer::Sources& sources = s.view.GetSources();
    EXPECT_TRUE(s.Run("/source/number 2"));
    // ASSERT rather than EXPECT, because the following lines index into the collection or the
    // recording and must not run with a wrong size.
    ASSERT_EQ(sources.GetNumElements(), 2u);
    // Count first, then every position as one bundle numbered by collection position.
    ASSERT_EQ(s.rec.changed.size(), 3u);
    EXPECT_EQ(s.rec.changed[0], zsp::String("/source/number 2"));
    EXPECT_TRUE(s.rec.changed[1].StartsWith("/source/1/xyz"));
    EXPECT_TRUE(s.rec.changed[2].StartsWith("/source/2/xyz"));
    // The default horizontal layouts: 2.0 at ±30°, quadri at ±45° and ±135°, 5.0 with the centre.
    struct Case
    {
        unsigned int count;
        std::vector<double> azimuths;
    };
    // Azimuths are navigational: 0 is the front and negative angles are on the left. For two
    // loudspeakers, -30° gives x = sin(-30°) = -0.5 and y = cos(-30°) = 0.866025, the numbers
    // expected in the list message further down.
    Case const cases[] = {{2, {-30, 30}}, {4, {-45, 45, 135, -135}}, {5, {-30, 30, 0, 110, -110}}};
    for (Case const& c : cases)
    {
        viewer::ViewerComponent view;
        EXPECT_TRUE(view.ProcessMessage(Msg(("/speaker/number " + std::to_string(c.count)).c_str()), zsp::MessageFlag()));
        ASSERT_EQ(view.GetSpeakers().GetNumElements(), c.count);
        std::vector<double> got;
        for (unsigned long i = 0; i < c.count; ++i)
        {
            zsp::Point3 const p = view.GetSpeakers().GetElement(i).GetPosition();
            EXPECT_NEAR(p.Length(), 1.0, 1e-9);
            // Rounding to whole degrees removes the trigonometric error, so the vectors can be
            // compared with exact equality.
            got.push_back(std::round(p.GetNavigationalAzimuth()));
        }
        // Both lists are sorted, so this checks which directions are present and not which
        // loudspeaker has which one.
        std::sort(got.begin(), got.end());
        std::vector<double> expected = c.azimuths;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.count;
    }

    // Speakers report their positions as one list message.
    s.rec.changed.clear();
    EXPECT_TRUE(s.Run("/speaker/number 2"));
    ASSERT_EQ(s.rec.changed.size(), 2u);
    EXPECT_EQ(s.rec.changed[0], zsp::String("/speaker/number 2"));
    EXPECT_TRUE(s.rec.changed[1].StartsWith("/speakers/xyz -0.5 0.866025 0 0.5 0.866025 0")) << s.rec.changed[1].c_str();

    // Flag 1: counts change silently; anchors and spherical arrays never report.
    s.rec.changed.clear();
    EXPECT_TRUE(s.Run("/source/number 3", 1));
    EXPECT_EQ(sources.GetNumElements(), 3u);
    EXPECT_TRUE(s.Run("/anchor/number 3"));
    EXPECT_TRUE(s.Run("/eigenmike/number 1"));
    // One check covers three commands: the flagged source count and the unflagged anchor and
    // eigenmike counts.
    EXPECT_TRUE(s.rec.changed.empty());
    EXPECT_TRUE(s.Run("/hoa/number 1"));
    ASSERT_EQ(s.rec.changed.size(), 1u); // the count only
    EXPECT_EQ(s.rec.changed[0], zsp::String("/hoa/number 1"));

    // Shrinking deletes from the end.
    EXPECT_TRUE(s.Run("/source/number 1"));
    ASSERT_EQ(sources.GetNumElements(), 1u);
    // Going from three sources to one leaves the first, still addressed as "/source/1".
    EXPECT_EQ(sources.GetElement(0).GetRootPattern().ToString(), zsp::String("/source/1"));
    EXPECT_TRUE(s.Run("/source/number 0"));
    EXPECT_EQ(sources.GetNumElements(), 0u);
}

TEST(ViewerCollections, CountMessagesAndMaxima)
{
    ElementsScene s;
    struct Case
    {
        // An empty error means that nothing may be thrown. For rows with an error text, the
        // handled value is not looked at.
        zsp::OscMessage m;
        bool handled;
        char const* error;
    };
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // The rows fall into two groups. A malformed count (fractional, negative, not finite, text, or
    // two arguments) returns false, while a whole number above the kind's maximum throws. The
    // value 1e12 does not fit in 32 bits and still has to give the maximum error. The double 2.0
    // is whole and accepted.
    Case const cases[] = {
        {Msg("/source/number 2.5"), false, ""},
        {Msg("/source/number -1"), false, ""},
        {MsgD("/source/number", nan), false, ""},
        {MsgD("/source/number", std::numeric_limits<double>::infinity()), false, ""},
        {Msg("/source/number two"), false, ""},
        {Msg("/source/number 1 2"), false, ""},
        {Msg("/subwoofer/number 33"), false, "too many elements. max number is 32"},
        {Msg("/source/number 513"), false, "too many elements. max number is 512"},
        {Msg("/eigenmike/number 129"), false, "too many elements. max number is 128"},
        {Msg("/speaker/number 2049"), false, "too many elements. max number is 2048"},
        {Msg("/phone/number 2049"), false, "too many elements. max number is 2048"},
        {Msg("/anchor/number 32769"), false, "too many elements. max number is 32768"},
        {MsgD("/source/number", 1e12), false, "too many elements. max number is 512"},
        {MsgD("/source/number", 2.0), true, ""},
        {Msg("/subwoofer/number 32"), true, ""},
    };
    for (Case const& c : cases)
    {
        // Adds the message text to any failure inside the loop, as the rows share the same check
        // lines.
        SCOPED_TRACE(c.m.ToString().c_str());
        zsp::String const error = Thrown(s.view, c.m);
        EXPECT_EQ(error, zsp::String(c.error));
        if (error.IsEmpty())
        {
            // The message goes in a second time to get its return value. That changes nothing
            // further, since setting the same count again leaves the same number of elements.
            EXPECT_EQ(s.view.ProcessMessage(c.m, zsp::MessageFlag()), c.handled);
        }
    }
    // Only the last two rows may succeed, so the final counts are exactly theirs: 2 sources and 32
    // subwoofers.
    EXPECT_EQ(s.view.GetSources().GetNumElements(), 2u);
    EXPECT_EQ(s.view.GetSubwoofers().GetNumElements(), 32u);
}

// Deletion keeps the other indices; a later growth takes the smallest free index, so no two
// elements ever answer one address.
TEST(ViewerCollections, DeletionKeepsIndicesAndGrowthReusesTheFreeOnes)
{
    ElementsScene s;
    viewer::Sources& sources = s.view.GetSources();
    EXPECT_TRUE(s.Run("/source/number 3"));
    s.rec.changed.clear();
    EXPECT_TRUE(s.Run("/source/2/delete"));
    ASSERT_EQ(sources.GetNumElements(), 2u);
    // Index and position separate here: after deleting source 2, the element with index 3 stands
    // at position 2.
    EXPECT_EQ(sources.GetIndicesForMaxMsp(), (zsp::Vector<unsigned int>{1, 3}));
    ASSERT_EQ(s.rec.changed.size(), 3u);
    EXPECT_EQ(s.rec.changed[0], zsp::String("/source/number 2"));
    EXPECT_TRUE(s.rec.changed[2].StartsWith("/source/2/xyz")); // numbered by position
    // The notification above uses the number 2 for a position, but as an incoming address index 2
    // no longer exists and throws.
    EXPECT_EQ(Thrown(s.view, Msg("/source/2/xyz 1 2 3")), zsp::String("invalid source index \"2\" ?"));
    EXPECT_TRUE(s.Run("/source/3/xyz 1 2 3"));
    // "/source/3" reaches the second element, at zero-based position 1, because addresses go by
    // index.
    EXPECT_EQ(sources.GetElement(1).GetPosition(), zsp::Point3(1, 2, 3));
    // Deleting an unknown index is refused with false, where setting its position would throw.
    // Extra address parts after "delete" are refused too.
    EXPECT_FALSE(s.Run("/source/7/delete"));
    EXPECT_FALSE(s.Run("/source/3/delete/now"));

    EXPECT_TRUE(s.Run("/source/number 3"));
    // The new element takes the free index 2 but is appended at the end, so the order becomes 1,
    // 3, 2 and not 1, 2, 3. With no gap left, the next one gets 4.
    EXPECT_EQ(sources.GetIndicesForMaxMsp(), (zsp::Vector<unsigned int>{1, 3, 2}));
    EXPECT_TRUE(s.Run("/source/number 4"));
    EXPECT_EQ(sources.GetIndicesForMaxMsp(), (zsp::Vector<unsigned int>{1, 3, 2, 4}));
    // The state holds every address once, so a saved state restores all of them.
    zsp::OscBundle const state = sources.GetCurrentStateAsOscBundle();
    int visibles = 0;
    // Requiring exactly three address parts counts "/source/n/visible" alone and leaves out longer
    // addresses that also end in "visible". Four sources must give four of them; a duplicated
    // index would not change this number, which is why the indices are compared above as well.
    for (auto const& e : state)
        if (e.GetMessage()->GetPattern().GetLastPattern() == zsp::String("visible") &&
            e.GetMessage()->GetPattern().GetNumPatterns() == 3)
            ++visibles;
    EXPECT_EQ(visibles, 4);
    s.rec.changed.clear();
    EXPECT_TRUE(s.Run("/source/3/xyz 0 0 1"));
    EXPECT_EQ(s.rec.changed.size(), 1u); // one element answers

    // Deleting from an empty collection is not taken.
    viewer::ViewerComponent empty;
    EXPECT_FALSE(empty.ProcessMessage(Msg("/source/1/delete"), zsp::MessageFlag()));
}

TEST(ViewerCollections, AddressingErrors)
{
    ElementsScene s;
    // With no sources yet, a wildcard index has nothing to match, and that is reported as an error
    // instead of being passed over.
    EXPECT_EQ(Thrown(s.view, Msg("/source/*/xyz 1 2 3")), zsp::String("there is no source"));
    // The singular address needs an index and the plural one takes a list. Mixing them up throws a
    // text that suggests the other form, here and for "/sources/number" below.
    EXPECT_EQ(Thrown(s.view, Msg("/source/xyz 1 2 3")), zsp::String("maybe you meant \"/sources/xyz 1 2 3\" ?"));
    // Three numbers make one position, so the message counts 1 received against 0 existing
    // sources.
    EXPECT_EQ(Thrown(s.view, Msg("/sources/xyz 1 2 3")),
              zsp::String("invalid number of coordinates in list. Expected 0 position but received 1 in list."));
    EXPECT_EQ(Thrown(s.view, Msg("/sources/number 3")), zsp::String("maybe you meant \"/source/number 3\" ?"));
    zsp::OscMessage name{zsp::OscAddressPattern("/source/name")};
    name.Add(zsp::String("lead"));
    // An unsupported property without an index returns false and does not throw, unlike the
    // coordinate message above.
    EXPECT_FALSE(s.view.ProcessMessage(name, zsp::MessageFlag()));

    EXPECT_TRUE(s.Run("/speaker/number 4"));
    EXPECT_EQ(Thrown(s.view, Msg("/speakers/xyz 1 0 0")),
              zsp::String("invalid number of coordinates in list. Expected 4 positions but received 1 in list."));
    // Two values do not form a whole xyz triple, so the error carries no position counts, unlike
    // the three values before it.
    EXPECT_EQ(Thrown(s.view, Msg("/speakers/xyz 1 0")), zsp::String("invalid number of coordinates in list"));
    EXPECT_EQ(Thrown(s.view, Msg("/speaker/9/aed 1 0 0")), zsp::String("invalid speaker index \"9\" ?"));
    EXPECT_TRUE(s.Run("/microphone/number 1"));
    // Microphones take no level list here, so "levels" ends up being read as the name of a
    // coordinate format.
    EXPECT_EQ(Thrown(s.view, Msg("/microphones/levels 0")), zsp::String("invalid coordinate format: \"levels\""));
}

TEST(ViewerCollections, PositionListsAndLevels)
{
    ElementsScene s;
    EXPECT_TRUE(s.Run("/speaker/number 4"));
    s.rec.changed.clear();
    EXPECT_TRUE(s.Run("/speakers/xyz 1 0 0 0 1 0 -1 0 0 0 -1 0"));
    // Values are taken in threes in collection order: the third triple, -1 0 0, goes to zero-based
    // element 2.
    EXPECT_EQ(s.view.GetSpeakers().GetElement(2).GetPosition(), zsp::Point3(-1, 0, 0));
    ASSERT_EQ(s.rec.changed.size(), 1u);
    EXPECT_TRUE(s.rec.changed[0].StartsWith("/speakers/xyz 1 0 0 0 1 0 -1 0 0"));
    // A failed list leaves every position.
    EXPECT_FALSE(Thrown(s.view, Msg("/speakers/xyz 5 5 5")).IsEmpty());
    EXPECT_EQ(s.view.GetSpeakers().GetElement(0).GetPosition(), zsp::Point3(1, 0, 0));
    // Non-finite values are refused whole.
    zsp::OscMessage nanList{zsp::OscAddressPattern("/speakers/xyz")};
    // Twelve values match the four loudspeakers, so the length is right and only the content is
    // wrong. The NaN at i = 5 is the z of the second one. The first triple is finite, yet element
    // 0 must not move, so the values have to be checked before the first is applied.
    for (int i = 0; i < 12; ++i)
        nanList.AddArgument(zsp::OscArgument::FromFloat64(i == 5 ? std::numeric_limits<double>::quiet_NaN() : 0.0));
    EXPECT_FALSE(s.view.ProcessMessage(nanList, zsp::MessageFlag()));
    EXPECT_EQ(s.view.GetSpeakers().GetElement(0).GetPosition(), zsp::Point3(1, 0, 0));

    EXPECT_TRUE(s.Run("/source/number 3"));
    // Two levels for three sources are accepted. They are limited to -60 … 6, so -70 becomes -60
    // and 10 becomes 6, and the third source still reads -60.
    EXPECT_TRUE(s.Run("/sources/levels -70 10"));
    viewer::Sources& sources = s.view.GetSources();
    EXPECT_FLOAT_EQ(sources.GetElement(0).GetVumeter()->GetLevel(), -60.0f);
    EXPECT_FLOAT_EQ(sources.GetElement(1).GetVumeter()->GetLevel(), 6.0f);
    EXPECT_FLOAT_EQ(sources.GetElement(2).GetVumeter()->GetLevel(), -60.0f);
    // The singular "level" works as well, and surplus values are dropped: the third source gets
    // -5, while -6 and -7 have no source to go to.
    EXPECT_TRUE(s.Run("/sources/level -3 -4 -5 -6 -7"));
    EXPECT_FLOAT_EQ(sources.GetElement(2).GetVumeter()->GetLevel(), -5.0f);
    zsp::OscMessage textLevels{zsp::OscAddressPattern("/sources/levels")};
    textLevels.Add(zsp::String("loud"));
    // Levels that are not numbers fall through to the coordinate error instead of returning false.
    EXPECT_EQ(Thrown(s.view, textLevels), zsp::String("invalid coordinate format: \"levels\""));
    EXPECT_TRUE(s.Run("/subwoofer/number 1"));
    EXPECT_TRUE(s.Run("/subwoofers/levels -12"));
    EXPECT_FLOAT_EQ(s.view.GetSubwoofers().GetElement(0).GetVumeter()->GetLevel(), -12.0f);
    EXPECT_TRUE(s.Run("/speakers/levels 1 2 3 4"));
    EXPECT_FLOAT_EQ(s.view.GetSpeakers().GetElement(3).GetVumeter()->GetLevel(), 4.0f);

    s.rec.changed.clear();
    EXPECT_TRUE(s.Run("/sources/xyz 1 1 0 2 2 0 3 3 0", 1));
    EXPECT_EQ(sources.GetElement(2).GetPosition(), zsp::Point3(3, 3, 0));
    // Flag 1 silences position lists too: the move is applied but nothing is recorded.
    EXPECT_TRUE(s.rec.changed.empty());

    // Speaker states carry the whole list.
    zsp::OscBundle const state = s.view.GetSpeakers().GetCurrentStateAsOscBundle();
    // The count comes first in a state, so that replaying it creates the elements before they are
    // positioned.
    EXPECT_EQ(state[0].GetMessage()->ToString(), zsp::String("/speaker/number 4"));
    EXPECT_TRUE(state[1].GetMessage()->ToString().StartsWith("/speakers/xyz 1 0 0 0 1 0"));
    zsp::OscBundle const sourcesState = sources.GetCurrentStateAsOscBundle();
    // Source states go element by element instead, starting with the visibility of source 1. The
    // list form can still be requested separately, as the next check shows.
    EXPECT_TRUE(sourcesState[1].GetMessage()->ToString().StartsWith("/source/1/visible"));
    EXPECT_EQ(sources.GetPositionsAsOscMessage().GetPattern().ToString(), zsp::String("/sources/xyz"));
    EXPECT_EQ(sources.GetPositionsAsOscBundle().Size(), 3u);
}

// The largest collections are created, drawn and deleted without failing.
TEST(ViewerCollections, MaximaAreCreatedDrawnAndDeleted)
{
    viewer::ViewerComponent view;
    auto const started = std::chrono::steady_clock::now();
    EXPECT_TRUE(view.ProcessMessage(Msg("/speaker/number 2048"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/anchor/number 32768"), zsp::MessageFlag()));
    EXPECT_EQ(view.GetAnchors().GetNumElements(), 32768u);
    juce::Image const image = view.createComponentSnapshot(view.getLocalBounds(), false, 1.0f);
    // 600 is the width the view has without any setSize call; other pixel checks in these tests
    // rely on it.
    EXPECT_EQ(image.getWidth(), 600);
    EXPECT_TRUE(view.ProcessMessage(Msg("/anchor/number 0"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/speaker/number 0"), zsp::MessageFlag()));
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The time is printed and not compared with a limit, so a slow machine does not fail the test.
    std::printf("2048 loudspeakers and 32768 anchors created, drawn and deleted in %.2f s\n", seconds);
}

TEST(ViewerCollections, SourcesAroundAFiveLayoutSnapshot)
{
    viewer::ViewerComponent view;
    // Order matters: each count precedes the messages that address its elements. The source list
    // holds eight triples of azimuth, elevation and distance, 45° apart at 1.6 m.
    char const* const setup[] = {"/speaker/number 5",
                                 "/subwoofer/number 1",
                                 "/subwoofer/1/aed 0 0 1.3",
                                 "/speakers/vumeter/visible 1",
                                 "/source/number 8",
                                 "/sources/aed -150 0 1.6 -105 0 1.6 -60 0 1.6 -15 0 1.6 30 0 1.6 75 0 1.6 120 0 1.6 165 0 1.6",
                                 "/source/3/history/clear",
                                 "/source/3/select 1",
                                 "/source/3/aperture/visible 1",
                                 "/source/3/history/visible 1",
                                 "/source/3/radius/visible 1",
                                 "/source/3/radius 1.2",
                                 "/sources/levels -50 -40 -30 -20 -10 -5 0 6",
                                 "/speakers/levels -40 -30 -20 -10 0",
                                 "/subwoofers/levels -24",
                                 "/grid/angulardivisions/visible 1"};
    for (char const* text : setup)
        view.ProcessMessage(Msg(text), zsp::MessageFlag());
    // These messages go straight to the elements, yet still carry the full address. The index in
    // it is i + 1, since addresses start at 1 and positions at 0.
    for (unsigned long i = 0; i < 8; ++i)
        EXPECT_TRUE(view.GetSources().GetElement(i).ProcessMessage(
            Msg(("/source/" + std::to_string(i + 1) + "/vumeter/visible 1").c_str()), zsp::MessageFlag()));
    for (unsigned long i = 0; i < 5; ++i)
        view.GetSpeakers().GetElement(i).ProcessMessage(
            Msg(("/speaker/" + std::to_string(i + 1) + "/vumeter/visible 1").c_str()), zsp::MessageFlag());
    view.GetSubwoofers().GetElement(0).ProcessMessage(Msg("/subwoofer/1/vumeter/visible 1"), zsp::MessageFlag());
    EXPECT_TRUE(view.GetSources().GetElement(2).IsSelected());
    // Source 3 walks a quarter circle: its trail.
    for (int step = 1; step <= 12; ++step)
        view.ProcessMessage(Msg(("/source/3/aed " + std::to_string(-60 + 5 * step) + " 0 " +
                                 std::to_string(1.6 - 0.04 * step)).c_str()),
                            zsp::MessageFlag());
    view.ProcessMessage(Msg("/source/3/yaw 20"), zsp::MessageFlag());
    juce::Image const image = SnapshotToPng(view, "sources-around-5.0");
    // Source 1 at −150° and 1.6 m: its disc in the source colour.
    juce::Point<float> const at = view.GetSources().GetElement(0).GetScreenPosition();
    // sin(-150°) = -0.5, so x = -0.8 m. At 179 pixels per metre around the centre at 300, that is
    // 300 - 143.2 = 156.8.
    EXPECT_NEAR(at.x, 300.0f - 179.0f * 1.6f * 0.5f, 1e-3f);
    // The sample lies 8 pixels right of the truncated centre, at x = 164, and has to be inside the
    // disc.
    EXPECT_EQ(image.getPixelAt(static_cast<int>(at.x) + 8, static_cast<int>(at.y)),
              juce::Colour::fromFloatRGBA(125.0f / 255.0f, 1.0f, 0.0f, 1.0f));
}

TEST(ViewerLoudspeakers, IconSizesFramesAndCrosses)
{
    viewer::ViewerComponent view;
    EXPECT_TRUE(view.ProcessMessage(Msg("/speaker/number 1"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/subwoofer/number 1"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/anchor/number 1"), zsp::MessageFlag()));
    viewer::Speaker& speaker = view.GetSpeakers().Get(0);
    EXPECT_EQ(view.GetSubwoofers().Get(0).GetColor(), juce::Colours::black);
    viewer::Anchor& anchor = view.GetAnchors().Get(0);
    EXPECT_EQ(speaker.GetColor(), juce::Colours::black);
    EXPECT_EQ(anchor.GetColor(), juce::Colours::black);
    EXPECT_FALSE(speaker.IsEditable());
    // Anchors have no level meter, so code that walks over elements of mixed kinds has to expect a
    // null pointer.
    EXPECT_EQ(anchor.GetVumeter(), nullptr);

    // S = width × 0.1 × zoom, within 10 … 1000; the equirectangular view point ignores the zoom.
    view.GetProportions().SetZoom(1.0f, false);
    view.setSize(100, 100);
    // 100 × 0.1 × 1 = 10 just reaches the lower limit; the width of 20000 below would give 2000
    // and is cut to 1000.
    EXPECT_EQ(speaker.GetIconSize(), 10);
    view.setSize(20000, 100);
    EXPECT_EQ(speaker.GetIconSize(), 1000);
    view.setSize(600, 600);
    zsp::OscMessage ae{zsp::OscAddressPattern("/display/viewpoint")};
    ae.Add(zsp::String("ae"));
    EXPECT_TRUE(view.ProcessMessage(ae, zsp::MessageFlag()));
    // Half of 600 × 0.1. The same size after the zoom message shows that the zoom has no part in
    // it.
    EXPECT_EQ(speaker.GetIconSize(), 30);
    EXPECT_TRUE(view.ProcessMessage(Msg("/display/zoom 300"), zsp::MessageFlag()));
    EXPECT_EQ(speaker.GetIconSize(), 30);

    // Emphasis grows loudspeakers only.
    viewer::ViewerComponent top;
    top.ProcessMessage(Msg("/speaker/number 1"), zsp::MessageFlag());
    top.ProcessMessage(Msg("/subwoofer/number 1"), zsp::MessageFlag());
    top.ProcessMessage(Msg("/speaker/1/select 1"), zsp::MessageFlag());
    top.ProcessMessage(Msg("/subwoofer/1/select 1"), zsp::MessageFlag());
    top.GetEmphasis().speakers = true;
    // Both elements are selected and the switch is on, so the differing factors come from the kind
    // alone.
    EXPECT_DOUBLE_EQ(top.GetEmphasis().GetEmphasisFactor(top.GetSpeakers().Get(0)), 1.7);
    EXPECT_DOUBLE_EQ(top.GetEmphasis().GetEmphasisFactor(top.GetSubwoofers().Get(0)), 1.0);

    // A selected loudspeaker: red frame and position text, even with the coordinates hidden.
    top.ProcessMessage(Msg("/speaker/1/xyz 0 0 0"), zsp::MessageFlag());
    top.ProcessMessage(Msg("/speaker/1/coordinates/visible 0"), zsp::MessageFlag());
    // With the switch off the emphasis factor is 1, so the frame lies at half the icon size and
    // the sample below hits its left edge.
    top.GetEmphasis().speakers = false;
    viewer::Speaker& selected = top.GetSpeakers().Get(0);
    juce::Image const image = selected.createComponentSnapshot(selected.getLocalBounds(), false, 1.0f);
    int const half = selected.GetIconSize() / 2;
    EXPECT_EQ(image.getPixelAt(300 - half, 300), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(300, 300).getAlpha(), 255);
    int whiteBelow = 0;
    // Looks for the position text in a strip 40 pixels wide and 20 high, right below the icon.
    // Requiring green as well as red above 200 keeps the red frame from being counted.
    for (int y = 300 + half; y < 300 + half + 20; ++y)
        for (int x = 280; x < 320; ++x)
            whiteBelow += image.getPixelAt(x, y).getRed() > 200 && image.getPixelAt(x, y).getGreen() > 200 ? 1 : 0;
    // A low threshold is enough, since the exact pixels of the text depend on the font.
    EXPECT_GT(whiteBelow, 5);

    // Anchors: a cross, the same selected or not.
    anchor.setBounds(view.getLocalBounds());
    anchor.SetPosition({0, 0, 0}, false, true);
    zsp::OscMessage xy{zsp::OscAddressPattern("/display/viewpoint")};
    xy.Add(zsp::String("xy"));
    // The view was left in "ae" above; "xy" is set again before the two images are taken.
    EXPECT_TRUE(view.ProcessMessage(xy, zsp::MessageFlag()));
    juce::Image const plain = anchor.createComponentSnapshot(anchor.getLocalBounds(), false, 1.0f);
    anchor.Select(true);
    juce::Image const chosen = anchor.createComponentSnapshot(anchor.getLocalBounds(), false, 1.0f);
    // Samples every fifth pixel of a 100 × 100 square around the centre, 400 points in all.
    for (int y = 250; y < 350; y += 5)
        for (int x = 250; x < 350; x += 5)
            EXPECT_EQ(plain.getPixelAt(x, y), chosen.getPixelAt(x, y));
}
