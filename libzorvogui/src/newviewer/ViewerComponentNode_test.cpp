// The view as a whole: its stacking of layers, their bounds, the gear button and panel, the
// order in which messages reach the layers, the order of its state and its documentation.
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace viewer::testing;

namespace
{

// Expects a flat bundle: each entry is read as a message without a check, which fits the flattened
// state of a view.
std::vector<zsp::String> nodeTestPatternsOf(zsp::OscBundle const& bundle)
{
    std::vector<zsp::String> patterns;
    for (auto const& e : bundle)
        patterns.push_back(e.GetMessage()->GetPattern().ToString());
    return patterns;
}

// Position of the first pattern starting with the root, or the size when none does.
unsigned long nodeTestFirstUnder(std::vector<zsp::String> const& patterns, char const* root)
{
    // The root is compared as a plain prefix, so "/speaker" would also find "/speakerhull/". A
    // trailing slash or a full address keeps such neighbours apart.
    for (unsigned long i = 0; i < patterns.size(); ++i)
        if (patterns[i].StartsWith(zsp::String(root)))
            return i;
    return patterns.size();
}

} // namespace

// JUCE numbers children from the back, so index 0 is the bottom layer. The same array serves the
// order check and the bounds check.
TEST(ViewerComponentNode, LayersBottomToTopAndTheirBounds)
{
    viewer::ViewerComponent view;
    juce::Component* const expected[] = {
        &view.GetBackground(),   &view.GetBackgroundImage(), &view.GetGrid(),        &view.GetAxis(),
        &view.GetLegend(),       &view.GetRuler(),           &view.GetAnchors(),     &view.GetLasso(),
        &view.GetAreas(),        &view.GetSmartphones(),     &view.GetEigenmikes(),  &view.GetMicrophones(),
        &view.GetMultis(),       &view.GetSpeakerHull(),     &view.GetHoaFields(),   &view.GetSubwoofers(),
        &view.GetSpeakers(),     &view.GetListener(),        &view.GetStereoPairs(), &view.GetSources(),
        &view.GetPanelSettings(), &view.GetSettingsButton()};
    // Stops the test on a different count, since the comparisons by index below would then be off.
    ASSERT_EQ(view.getNumChildComponents(), static_cast<int>(std::size(expected)));
    for (int i = 0; i < static_cast<int>(std::size(expected)); ++i)
        EXPECT_EQ(view.getChildComponent(i), expected[i]) << i;
    // Hidden at first: the ruler, the hull and the panel.
    EXPECT_FALSE(view.GetRuler().isVisible());
    EXPECT_FALSE(view.GetSpeakerHull().isVisible());
    EXPECT_FALSE(view.GetPanelSettings().isVisible());
    EXPECT_TRUE(view.GetListener().isVisible());
    EXPECT_TRUE(view.GetSettingsButton().isVisible());
    EXPECT_EQ(view.GetSettingsButton().getTooltip(), juce::String("settings"));

    struct Size
    {
        int w, h;
        juce::Rectangle<int> panel;
    };
    // The first row is the size the constructor already set, so it checks the layout made there.
    // For 300 × 120 the panel gets min(290, 390) = 290 by min(60, 100) = 60. At 0 × 0 the computed
    // -10 and -60 end up as 0.
    Size const sizes[] = {{600, 600, {5, 30, 390, 100}}, {300, 120, {5, 30, 290, 60}}, {0, 0, {5, 30, 0, 0}}};
    for (Size const& s : sizes)
    {
        view.setSize(s.w, s.h);
        // The first 20 entries are the layers that fill the view; the last two, panel and button,
        // have places of their own and are checked below.
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(expected[i]->getBounds(), view.getLocalBounds()) << i;
        EXPECT_EQ(view.GetSettingsButton().getBounds(), juce::Rectangle<int>(5, 5, 20, 20));
        EXPECT_EQ(view.GetPanelSettings().getBounds(), s.panel) << s.w;
    }

    // The gear flips the panel; the layers take no clicks of their own where they hold nothing.
    view.setSize(600, 600);
    // The handler is called directly, so the panel has flipped when the call returns and no
    // message loop has to run.
    view.GetSettingsButton().onClick();
    EXPECT_TRUE(view.GetPanelSettings().isVisible());
    // The view needed its size back for this picture, as the last row of the table had left it at
    // 0 × 0.
    juce::Image const open = SnapshotToPng(view, "empty-with-panel");
    // The point (100, 60) lies inside the panel, which covers x from 5 to 395 and y from 30 to
    // 130. Expected is (181 + 255) / 2 = 218, with 2 allowed either way for rounding.
    EXPECT_NEAR(open.getPixelAt(100, 60).getRed(), (0xB5 + 0xFF) / 2, 2); // grey under a half-white veil
    view.GetSettingsButton().onClick();
    EXPECT_FALSE(view.GetPanelSettings().isVisible());
    // intercepts starts as true, the opposite of what is expected, so the first check fails unless
    // the getter writes it.
    bool intercepts = true, children = false;
    view.GetLasso().getInterceptsMouseClicks(intercepts, children);
    EXPECT_FALSE(intercepts);
    // The layer itself lets clicks through while its children take them, so an area can be grabbed
    // and the empty space around it leaves the mouse to what lies below.
    view.GetAreas().getInterceptsMouseClicks(intercepts, children);
    EXPECT_FALSE(intercepts);
    EXPECT_TRUE(children);
}

TEST(ViewerComponentNode, ListenerVocabularyAndCommand)
{
    viewer::ViewerComponent view;
    RecordingListener rec;
    view.AddViewerListener(&rec);
    // Builds a message with a real bool argument, to set beside the rows that give the value as
    // text.
    auto boolean = [](bool b) {
        zsp::OscMessage m{zsp::OscAddressPattern("/listener/headphones/visible")};
        m.Add(b);
        return m;
    };
    struct Case
    {
        zsp::OscMessage message;
        bool handled;
        // The switch as it must stand after the message, whether or not the message was taken.
        bool headphones;
    };
    // The rows run on one view and depend on their order. The fourth leaves the headphones off, so
    // each refused row after it must still find them off; several of those carry a 1 that would
    // switch them on if it were taken. A 2 is accepted as a value but does not count as on. The
    // "/listenerx" row makes sure that the address is not matched by its beginning alone.
    Case const cases[] = {
        {Msg("/listener/headphones/visible 1"), true, true},
        {Msg("/listener/headphones/visible 2"), true, false},
        {boolean(true), true, true},
        {boolean(false), true, false},
        {MsgD("/listener/headphones/visible", 1.0), false, false}, // floats are not booleans
        {Msg("/listener/headphones/visible \"yes\""), false, false},
        {Msg("/listener/headphones/visible"), false, false},
        {Msg("/listener/headphones/visible 1 1"), false, false},
        {Msg("/listenerx/headphones/visible 1"), false, false},
    };
    for (Case const& c : cases)
    {
        // The message goes through the whole view, so false also means that no other layer took
        // it.
        EXPECT_EQ(view.ProcessMessage(c.message, zsp::MessageFlag()), c.handled) << c.message.ToString();
        EXPECT_EQ(view.GetListener().AreHeadphonesVisible(), c.headphones) << c.message.ToString();
    }
    // The element vocabulary under "/listener"; non-finite numbers never reach the position.
    EXPECT_TRUE(view.ProcessMessage(Msg("/listener/xyz 1 2 0"), zsp::MessageFlag()));
    EXPECT_EQ(view.GetListener().GetPosition(), zsp::Point3(1.0, 2.0, 0.0));
    EXPECT_FALSE(view.ProcessMessage(MsgD("/listener/x", std::numeric_limits<double>::quiet_NaN()), zsp::MessageFlag()));
    EXPECT_FALSE(view.ProcessMessage(MsgD("/listener/x", -std::numeric_limits<double>::infinity()), zsp::MessageFlag()));
    // The refused values must leave the earlier position whole, not just the x they were aimed at.
    EXPECT_EQ(view.GetListener().GetPosition(), zsp::Point3(1.0, 2.0, 0.0));
    EXPECT_TRUE(view.ProcessMessage(Msg("/listener/visible 0"), zsp::MessageFlag()));
    EXPECT_FALSE(view.GetListener().isVisible());

    // Command 8206 flips the listener's visibility.
    juce::ApplicationCommandTarget::InvocationInfo const info(viewer::ViewerComponent::showHideListener);
    // The "/listener/visible 0" above left the listener hidden, so the first call shows it and the
    // second hides it again. perform() is called directly, without any key press.
    EXPECT_TRUE(view.perform(info));
    EXPECT_TRUE(view.GetListener().isVisible());
    EXPECT_TRUE(view.perform(info));
    EXPECT_FALSE(view.GetListener().isVisible());

    // The listener's state ends with the headphones switch.
    EXPECT_TRUE(view.ProcessMessage(Msg("/listener/headphones/visible 1"), zsp::MessageFlag()));
    zsp::OscBundle const state = view.GetListener().GetCurrentStateAsOscBundle();
    // With at least two entries the first and the last are different messages, and Size() - 1
    // cannot wrap around.
    ASSERT_GT(state.Size(), 1u);
    EXPECT_EQ(state[0].GetMessage()->GetPattern().ToString().StartsWith(zsp::String("/listener/")), true);
    // The switch was set with the integer 1 but is reported as a boolean, hence "true" in the
    // text.
    EXPECT_EQ(state[state.Size() - 1].GetMessage()->ToString(), zsp::String("/listener/headphones/visible true"));
    // rec is declared after view and so is destroyed before it; leaving the list here keeps the
    // view from holding a dead pointer while it is torn down.
    view.RemoveViewerListener(&rec);
}

TEST(ViewerComponentNode, StateOfAFreshViewInPartOrder)
{
    viewer::ViewerComponent view;
    std::vector<zsp::String> const patterns = nodeTestPatternsOf(view.GetCurrentStateAsOscBundle());
    // Guards the four fixed indices read next.
    ASSERT_GE(patterns.size(), 4u);
    EXPECT_EQ(patterns[0], zsp::String("/source/number"));
    EXPECT_EQ(patterns[1], zsp::String("/speaker/number")); // no "/speakers" list while empty
    EXPECT_EQ(patterns[2], zsp::String("/stereo/number"));
    EXPECT_EQ(patterns[3], zsp::String("/subwoofer/number"));
    // Only the relative order is checked, so a layer may add messages within its own group without
    // touching this list. "/listener/" comes before the headphones address, which therefore cannot
    // be the first of the listener's messages.
    char const* const order[] = {"/listener/", "/listener/headphones/visible", "/microphone/number",
                                 "/eigenmike/number", "/format", "/background/color", "/backgroundimage/", "/display/", "/axis/",
                                 "/grid/", "/legend/", "/emphasis/", "/ruler/", "/hoa/number", "/anchor/number", "/phone/number",
                                 "/area/number", "/speakerhull/", "/settings/visible"};
    // Index 3 is the last entry checked by position above, so the first root has to be found after
    // it.
    unsigned long previous = 3;
    for (char const* root : order)
    {
        unsigned long const at = nodeTestFirstUnder(patterns, root);
        // A root that is missing gives the size of the list. The test ends there, before that
        // value could become previous and spoil the later comparisons.
        ASSERT_LT(at, patterns.size()) << root;
        EXPECT_GT(at, previous) << root;
        previous = at;
    }
    // The multis between the listener and the microphones; the panel last.
    EXPECT_LT(nodeTestFirstUnder(patterns, "/listener/headphones/visible"), nodeTestFirstUnder(patterns, "/multi/number"));
    EXPECT_LT(nodeTestFirstUnder(patterns, "/multi/number"), nodeTestFirstUnder(patterns, "/microphone/number"));
    EXPECT_EQ(patterns.back(), zsp::String("/settings/editable"));
    // The dump played back into a new view gives the same dump.
    viewer::ViewerComponent copy;
    // Both views start from the same defaults, so this checks that playing back each message
    // leaves the values as they were. The texts are compared with one message per line, which
    // makes a difference easy to find.
    zsp::OscBundle const state = view.GetCurrentStateAsOscBundle();
    for (auto const& e : state)
        copy.ProcessMessage(*e.GetMessage(), zsp::MessageFlag());
    EXPECT_EQ(copy.GetCurrentStateAsOscBundle().ToString(zsp::String("\n")), state.ToString(zsp::String("\n")));
}

TEST(ViewerComponentNode, CollectionDocumentation)
{
    viewer::ViewerComponent view;
    // Kept as named objects because the table below stores pointers to them and reads them until
    // the end of its loop.
    zsp::OscDocumentation const source = view.GetSources().GetOscDocumentation(false);
    zsp::OscDocumentation const speaker = view.GetSpeakers().GetOscDocumentation(false);
    zsp::OscDocumentation const stereo = view.GetStereoPairs().GetOscDocumentation(false);
    zsp::OscDocumentation const hoa = view.GetHoaFields().GetOscDocumentation(false);
    zsp::OscDocumentation const listener = view.GetListener().GetOscDocumentation(false);
    // The position entries are counted from their shared source, so only the 31 others are fixed
    // here. The sum holds only while no entry is in both groups, as a merge keeps equal entries
    // once.
    EXPECT_EQ(source.GetNumEntries(), 31u + zsp::OscDocumentation::GetSourcePositionDoc().GetNumEntries());
    EXPECT_EQ(speaker.GetNumEntries(), 17u + zsp::OscDocumentation::GetSpeakerPositionDoc().GetNumEntries());
    EXPECT_EQ(stereo.GetNumEntries(), 39u);
    EXPECT_EQ(hoa.GetNumEntries(), 2u);
    EXPECT_EQ(listener.GetNumEntries(), 7u);

    struct Row
    {
        // Points to one of the documentation objects above, not to a copy.
        zsp::OscDocumentation const* doc;
        unsigned long index;
        char const* pattern;
        char const* types;
        char const* description;
        char const* title; // the description stands in for an empty title
    };
    // The rows sample the start, middle and end of the lists. Since each names an index, an entry
    // inserted earlier shifts the later ones and makes their rows fail. The last speaker entry is
    // found from the count, because the number of position entries before it is not fixed here.
    Row const rows[] = {
        {&source, 0, "/source/number", "[int]", "set the number of sources", "number of sources"},
        {&source, 4, "/source/[index]/mute", "[boolean]", "mute the i-th source", "mute source"},
        {&source, 6, "/source/[index]/proportion", "[number]", "set the proportion the i-th source",
         "set source proportion"},
        {&speaker, 4, "/speaker/[index]/color", "[color]", "set the color of the i-th speaker", "set speaker color"},
        {&speaker, speaker.GetNumEntries() - 1, "/speakers/level", "nnnn...",
         "set the vumeter levels (in dB) for all speakers", "set the vumeter levels (in dB) for all speakers"},
        {&stereo, 0, "/stereo/number", "[int]", "set the number of StereoPairs", "set the number of StereoPairs"},
        {&stereo, 21, "/stereo/[index]/ad", "[number][number][number]", "set the position of the i-th StereoPair",
         "set the position of the i-th StereoPair"},
        {&stereo, 34, "/stereo/[index]/yaw", "[number]",
         "set the yaw angle (in deg) of the i-th StereoPair, using Euler zyx convention",
         "set the yaw angle (in deg) of the i-th StereoPair, using Euler zyx convention"},
        {&stereo, 38, "/stereos/level", "nnnn...", "set the vumeter levels (in dB) for all StereoPairs",
         "set the vumeter levels (in dB) for all StereoPairs"},
        {&hoa, 1, "/hoa/[index]/yaw", "[number]", "set the yaw angle of the i-th HOA field",
         "set the yaw angle of the i-th HOA field"},
        {&listener, 0, "/listener/visible", "[boolean]", "set the visibility of the listener",
         "set the visibility of the listener"},
        {&listener, 6, "/listener/aed", "[number][number][number]",
         "set the listener position (azimuth/elevation/distance)",
         "set the listener position (azimuth/elevation/distance)"},
    };
    for (Row const& r : rows)
    {
        // Checked before the entry is fetched, so an index beyond the list ends the test with the
        // pattern's name.
        ASSERT_LT(r.index, r.doc->GetNumEntries()) << r.pattern;
        zsp::OscDocumentation::Entry const& e = r.doc->GetEntry(r.index);
        EXPECT_EQ(e.pattern.ToString(), zsp::String(r.pattern));
        EXPECT_EQ(e.types, zsp::String(r.types)) << r.pattern;
        EXPECT_EQ(e.description, zsp::String(r.description)) << r.pattern;
        EXPECT_EQ(e.title, zsp::String(r.title)) << r.pattern;
    }
    // The flag changes nothing.
    EXPECT_EQ(view.GetSources().GetOscDocumentation(true).GetNumEntries(), source.GetNumEntries());
    EXPECT_EQ(view.GetListener().GetOscDocumentation(true).GetNumEntries(), 7u);
    // The subwoofers have no entries of their own, so without the common messages nothing is left.
    EXPECT_TRUE(view.GetSubwoofers().GetOscDocumentation(false).IsEmpty());
    // The view without common messages holds none of them.
    zsp::OscDocumentation const common = zsp::OscInterface::GetCommonMessagesDocumentation();
    // The view must hand its false on to the collections that answer with the common vocabulary; a
    // true passed to one of them would bring those entries in and fail the comparison of all pairs
    // below.
    zsp::OscDocumentation const all = view.GetOscDocumentation(false);
    for (unsigned long i = 0; i < common.GetNumEntries(); ++i)
        for (unsigned long j = 0; j < all.GetNumEntries(); ++j)
            EXPECT_FALSE(all.GetEntry(j) == common.GetEntry(i));
}
