/*
 * Drives a complete editor through its OSC entry point and checks what comes back at the
 * listeners, in the saved state and in the documentation. The first test follows single messages
 * to their pages and counts the edits that return. The second replays a saved state into a fresh
 * editor and compares the two as text, then checks the order of the parameter dump and of the
 * documentation entries.
 */
#include "zorvoverb/VerbComponent.h"

#include "common/ZguiTestSupport.h"

#include <gtest/gtest.h>

using verb::VerbComponent;

namespace
{

// Keeps single messages as text for exact comparison but merely counts bundles.
struct EditorRecorder : VerbComponent::Listener
{
    void VerbChanged(VerbComponent&, zsp::OscMessage const& message) override
    {
        messages.push_back(message.ToString().c_str());
    }
    void VerbChanged(VerbComponent&, zsp::OscBundle const&) override { ++bundles; }
    std::vector<std::string> messages;
    int bundles = 0;
};

// The default flag 0 lets edits notify the listeners; the delays page stays silent for the value
// 1.
bool EditorSend(VerbComponent& editor, char const* text, int flag = 0)
{
    return editor.ProcessMessage(zsp::OscMessage::CreateFromText(zsp::String(text)), zsp::MessageFlag(flag));
}

std::vector<std::string> EditorTexts(zsp::OscBundle const& bundle)
{
    std::vector<std::string> out;
    for (auto const& element : bundle.Flattened())
        out.push_back(element.GetMessage()->ToString().c_str());
    return out;
}

} // namespace

TEST(ZguiVerbEditor, TabsRoutingAndListeners)
{
    VerbComponent editor;
    EXPECT_EQ(editor.getWidth(), 800);
    ASSERT_EQ(editor.GetTabs().getNumTabs(), 3);
    EXPECT_EQ(editor.GetTabs().getTabNames(), juce::StringArray({"Filters", "Viewer", "Delays"}));
    EXPECT_EQ(editor.GetTabs().getBounds(), juce::Rectangle<int>(0, 2, 800, 500));

    EditorRecorder recorder;
    editor.AddListener(&recorder);
    // Registered twice on purpose: the counts of one below hold only if the repeat is ignored.
    editor.AddListener(&recorder);
    EditorRecorder never;
    editor.RemoveListener(&never);

    // "/viewer" alone goes nowhere; "/viewer/layout" reaches the viewer as "/layout".
    EXPECT_FALSE(EditorSend(editor, "/viewer"));
    EXPECT_TRUE(EditorSend(editor, "/viewer/layout topbottom"));
    EXPECT_EQ(editor.GetViewerPage().GetLayout().type, viewer::Layout::topbottom);
    // Speaker lists reach the viewer unchanged.
    EXPECT_TRUE(EditorSend(editor, "/speaker/number 2"));
    EXPECT_TRUE(EditorSend(editor, "/speakers/xyz 1 1 0 -1 1 0"));
    // Filter and delays addresses reach their pages; an edit comes back once per listener.
    EXPECT_TRUE(EditorSend(editor, "/direct/filter/G0 -6"));
    EXPECT_EQ(recorder.bundles, 1);
    recorder.messages.clear();
    EXPECT_TRUE(EditorSend(editor, "/reverb/tr0 2.5"));
    // The knob holds 2500 ms and reports it divided by 1000, so the number returns as it was sent.
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"/reverb/tr0 2.5"}));
    EXPECT_FALSE(EditorSend(editor, "/nothing/here 1"));

    // A change in a view is forwarded without prefix.
    int const before = static_cast<int>(recorder.messages.size());
    EXPECT_TRUE(EditorSend(editor, "/viewer/source/number 1"));
    EXPECT_GT(static_cast<int>(recorder.messages.size()), before);
    EXPECT_EQ(recorder.messages[static_cast<unsigned long>(before)].rfind("/source", 0), 0u);
    editor.RemoveListener(&recorder);
    unsigned long const heard = recorder.messages.size();
    EditorSend(editor, "/reverb/tr0 3");
    EXPECT_EQ(recorder.messages.size(), heard);
}

TEST(ZguiVerbEditor, StateRoundTripBangAndDocumentation)
{
    VerbComponent editor;
    EditorSend(editor, "/room/filter/params 3 1 2 -1 400 5000");
    EditorSend(editor, "/early/max 50");
    EditorSend(editor, "/viewer/source/number 2");
    EditorSend(editor, "/viewer/layout single");
    zsp::OscBundle const state = editor.GetCurrentStateAsOscBundle();
    std::vector<std::string> const texts = EditorTexts(state);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().rfind("/direct/filter/params", 0), 0u);
    EXPECT_EQ(texts.back().rfind("/reverb/roomoffset", 0), 0u);

    VerbComponent copy;
    // Replay order matters because the delay knobs limit one another. The copy starts at the
    // defaults, and an early max of 50 fits between its early min and cluster max.
    for (auto const& element : state.Flattened())
        copy.ProcessMessage(*element.GetMessage(), zsp::MessageFlag());
    EXPECT_EQ(EditorTexts(copy.GetCurrentStateAsOscBundle()), texts);

    zsp::OscBundle const bang = editor.Bang();
    std::vector<std::string> const bangTexts = EditorTexts(bang);
    // Four filter messages, one per stage, and the twenty of the delays state make 24; what the
    // viewer adds comes on top.
    ASSERT_GE(bangTexts.size(), 24u);
    EXPECT_EQ(bangTexts[0].rfind("/direct/filter/params", 0), 0u);
    EXPECT_EQ(bangTexts[3].rfind("/cluster/filter/params", 0), 0u);
    EXPECT_EQ(bangTexts.back().rfind("/reverb/roomoffset", 0), 0u);

    zsp::OscDocumentation const doc = editor.GetOscDocumentation(true);
    ASSERT_GT(doc.GetNumEntries(), 32u);
    char const* const order[] = {"/direct/filter/params", "/direct/filter/mute", "/direct/filter/bypass",
                                 "/room/filter/params", "/early/filter/params", "/cluster/filter/bypass",
                                 "/early/min"};
    // Three entries per stage put the bypass of the fourth stage at 3 * 3 + 2 = 11, and
    // "/early/min" follows at 12. Twenty table rows then end at 31, so the source entry is at 32.
    unsigned long const at[] = {0, 1, 2, 3, 6, 11, 12};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(doc.GetEntry(at[i]).GetPattenAsString(), zsp::String(order[i])) << i;
    EXPECT_EQ(doc.GetEntry(31).GetPattenAsString(), zsp::String("/reverb/roomoffset"));
    EXPECT_TRUE(doc.GetEntry(32).GetPattenAsString().StartsWith(zsp::String("/source/")));
    EXPECT_EQ(editor.GetMaxMspDocumentation().digest,
              zsp::String("Low-level control interface for <o>vorta5.zorvoverb~</o>"));
    zgui::testing::Snapshot(editor, "editor-filters");
}
