/*
 * Drives the filters page on a live editor and checks what goes in against what comes out. Text
 * messages enter through the fixture's Send, while a recorder listening on the editor, not on the
 * page, collects the reports the page passes to its owner. One test covers address matching, the
 * other the order and types of reported messages, the muted output, state replay and cell
 * geometry.
 */
#include "zorvoverb/VerbFilters.h"

#include "common/ZguiTestSupport.h"
#include "zorvoverb/VerbComponent.h"

#include <gtest/gtest.h>

using verb::FiltersComponent;

namespace
{

// Counts single messages apart from bundles, so a test can prove that an edit arrived as one
// bundle and not as loose messages.
struct FiltersRecorder : verb::VerbComponent::Listener
{
    void VerbChanged(verb::VerbComponent&, zsp::OscMessage const&) override { ++messages; }
    void VerbChanged(verb::VerbComponent&, zsp::OscBundle const& bundle) override { bundles.push_back(bundle); }
    int messages = 0;
    std::vector<zsp::OscBundle> bundles;
};

// The page is declared last because it is built on a reference to the editor; members are
// destroyed in reverse, so it also goes first.
struct FiltersFixture
{
    FiltersFixture() { editor.AddListener(&recorder); }
    verb::VerbComponent editor;
    FiltersRecorder recorder;
    FiltersComponent page{editor};

    // Flag 0 lets a change be reported to the recorder; flag 1 applies it silently, which the
    // bundle counts below rely on.
    bool Send(char const* text, int flag = 0)
    {
        return page.ProcessMessage(zsp::OscMessage::CreateFromText(zsp::String(text)), zsp::MessageFlag(flag));
    }
};

// Expects a flat bundle, since each element is dereferenced as a message.
std::vector<std::string> FiltersAddresses(zsp::OscBundle const& bundle)
{
    std::vector<std::string> out;
    for (auto const& element : bundle)
        out.push_back(element.GetMessage()->GetPattern().ToString().c_str());
    return out;
}

} // namespace

TEST(ZguiFiltersPage, RoutingByStagePrefix)
{
    FiltersFixture f;
    EXPECT_TRUE(f.Send("/early/filter/params 6 1 2 3 500 6000", 1));
    EXPECT_DOUBLE_EQ(f.page.GetFilter(FiltersComponent::early).GetKnob(0).getValue(), 6.0);
    for (auto stage : {FiltersComponent::direct, FiltersComponent::room, FiltersComponent::cluster})
        EXPECT_DOUBLE_EQ(f.page.GetFilter(stage).GetKnob(0).getValue(), 0.0);
    // Three near misses: a word that merely begins with "filter", a foreign address, and the bare
    // prefix with nothing after it.
    EXPECT_FALSE(f.Send("/early/filtered/params 1 1 1 1"));
    EXPECT_FALSE(f.Send("/reverb/tr0 2"));
    EXPECT_FALSE(f.Send("/direct/filter"));

    // A wildcard first part reaches all four filters, each reporting its own bundle.
    EXPECT_TRUE(f.Send("/*/filter/mute 1"));
    ASSERT_EQ(f.recorder.bundles.size(), 4u);
    char const* const stages[] = {"direct", "room", "early", "cluster"};
    // Reports arrive in Stage order, so s is both the enum value and the bundle's position.
    // Element 1 is the mute message, after params.
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_TRUE(f.page.GetFilter(static_cast<FiltersComponent::Stage>(s)).IsMuted());
        EXPECT_EQ(FiltersAddresses(f.recorder.bundles[static_cast<unsigned long>(s)])[1],
                  std::string("/") + stages[s] + "/filter/mute");
    }
    EXPECT_EQ(f.recorder.messages, 0);
}

TEST(ZguiFiltersPage, EditBundleBangStateAndLayout)
{
    FiltersFixture f;
    // Turning a cluster knob sends exactly three messages under "/cluster/filter".
    f.page.GetFilter(FiltersComponent::cluster).GetKnob(2).SetValue(4.0, true);
    ASSERT_EQ(f.recorder.bundles.size(), 1u);
    zsp::OscBundle const& edit = f.recorder.bundles.front();
    EXPECT_EQ(FiltersAddresses(edit), (std::vector<std::string>{"/cluster/filter/params", "/cluster/filter/mute",
                                                                 "/cluster/filter/bypass"}));
    EXPECT_EQ(edit.begin()->GetMessage()->GetNumArguments(), 6u);
    EXPECT_FLOAT_EQ(edit.begin()->GetMessage()->GetArgument(2).GetFloat32(), 4.f);
    // The mute state travels as an OSC boolean, whose value is its type tag, not as a number.
    EXPECT_EQ((++edit.begin())->GetMessage()->GetArgument(0).GetType(), 'F');

    // A received mute that changes the direct filter comes back as the direct stage's bundle.
    EXPECT_TRUE(f.Send("/direct/filter/mute 1"));
    ASSERT_EQ(f.recorder.bundles.size(), 2u);
    EXPECT_EQ(FiltersAddresses(f.recorder.bundles.back())[0], "/direct/filter/params");

    // Bang: the effective parameters, the muted room filter silent whatever its knobs show.
    f.Send("/room/filter/params 5 5 5 5 300 3000", 1);
    f.Send("/room/filter/mute 1", 1);
    zsp::OscBundle const bang = f.page.Bang();
    EXPECT_EQ(FiltersAddresses(bang), (std::vector<std::string>{"/direct/filter/params", "/room/filter/params",
                                                                 "/early/filter/params", "/cluster/filter/params"}));
    // The second element is the room. Its first gain comes out as -200 although the knob shows 5,
    // and argument 4 as 250 although the knob shows 300.
    EXPECT_FLOAT_EQ((++bang.begin())->GetMessage()->GetArgument(0).GetFloat32(), -200.f);
    EXPECT_FLOAT_EQ((++bang.begin())->GetMessage()->GetArgument(4).GetFloat32(), 250.f);

    // The state replays onto a fresh page.
    FiltersFixture g;
    for (auto const& element : f.page.GetCurrentStateAsOscBundle())
        g.page.ProcessMessage(*element.GetMessage(), zsp::MessageFlag(1));
    EXPECT_TRUE(g.page.GetFilter(FiltersComponent::room).IsMuted());
    // The state carries the knob's 300, not the 250 that Bang gives while muted, so the settings
    // survive a mute.
    EXPECT_DOUBLE_EQ(g.page.GetFilter(FiltersComponent::room).GetKnob(4).getValue(), 300.0);
    EXPECT_EQ(g.page.GetFilter(FiltersComponent::early).GetTitle().GetText(), zsp::String("early"));

    // Each cell is 808 / 2 = 404 by 508 / 2 = 254, inset by 4 on every side: 396 by 246.
    f.page.setSize(808, 508);
    EXPECT_EQ(f.page.GetFilter(FiltersComponent::direct).getBounds(), juce::Rectangle<int>(4, 4, 396, 246));
    EXPECT_EQ(f.page.GetFilter(FiltersComponent::room).getBounds(), juce::Rectangle<int>(408, 4, 396, 246));
    EXPECT_EQ(f.page.GetFilter(FiltersComponent::early).getBounds(), juce::Rectangle<int>(4, 258, 396, 246));
    EXPECT_EQ(f.page.GetFilter(FiltersComponent::cluster).getBounds(), juce::Rectangle<int>(408, 258, 396, 246));
    f.page.setSize(800, 500);
    zgui::testing::Snapshot(f.page, "filters-page");
    // A cell 8 wide loses 4 on each side, leaving exactly zero.
    f.page.setSize(16, 100);
    EXPECT_EQ(f.page.GetFilter(FiltersComponent::cluster).getWidth(), 0);
}
