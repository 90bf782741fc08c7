/*
 * Exercises the key-mapping editor against a private command manager and a scripted file dialog,
 * then the XML nesting limit and the gear button. The fixture installs a dialog function that
 * stores the request and returns the prepared answer, so a test sets the answer, calls SaveAs or
 * LoadFromFile, and reads the request and the mapping set to see the effect. Work that JUCE posts
 * to its message queue needs a short run of the dispatch loop before it can be checked. The XML
 * cases call the parsing helpers directly and need no fixture.
 */
#include "widgets/ZguiWidgetsKeyMappingEditor.h"

#include "common/ZguiFiles.h"
#include "common/ZguiTestSupport.h"

#include <gtest/gtest.h>

namespace
{

// Two commands with default keys, registered with a manager of the test's own.
class Commands : public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override { ids.addArray({0x7001, 0x7002}); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo(id == 0x7001 ? "first" : "second", "a test command", "tests", 0);
        info.addDefaultKeypress(id == 0x7001 ? 'a' : 'b', juce::ModifierKeys::commandModifier);
    }
    bool perform(InvocationInfo const&) override { return true; }
};

struct Fixture : ::testing::Test
{
    Fixture()
    {
        // Registration also enters the default keypresses into the manager's mapping set, which is
        // the state the tests start from.
        manager.registerAllCommandsForTarget(&commands);
        // The lambda captures this, so it must not stay installed beyond the fixture's life; the
        // former function is kept and put back in the destructor.
        previous = zgui::SetFileDialogFunction([this](zgui::FileDialogRequest const& request) {
            lastRequest = request;
            return answer;
        });
    }
    ~Fixture() override { zgui::SetFileDialogFunction(previous); }

    juce::KeyPressMappingSet& Mappings() { return *manager.getKeyMappings(); }
    juce::File TempFile(char const* name)
    {
        juce::File const f = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(name);
        // A file left by an earlier run would let an existence check pass without anything having
        // been written.
        f.deleteFile();
        return f;
    }

    Commands commands;
    juce::ApplicationCommandManager manager;
    zgui::FileDialogFunction previous;
    // Empty stands for a cancelled dialog.
    std::optional<juce::File> answer;
    zgui::FileDialogRequest lastRequest;
};

} // namespace

using KeyMappingEditor = Fixture;

TEST_F(KeyMappingEditor, LayoutAndPanelSnapshot)
{
    widgets::KeyMappingEditorComponent editor(Mappings());
    EXPECT_EQ(editor.getWidth(), 500);
    EXPECT_EQ(editor.GetMappingEditor().getBounds(), juce::Rectangle<int>(0, 0, 500, 872));
    // The buttons share one row 6 pixels below the list (872 + 6 = 878), are 50 wide with gaps of
    // 10 (326 + 50 + 10 = 386), and end 4 pixels short of the right edge (446 + 50 = 496).
    EXPECT_EQ(editor.GetSaveButton().getBounds(), juce::Rectangle<int>(326, 878, 50, 18));
    EXPECT_EQ(editor.GetLoadButton().getBounds(), juce::Rectangle<int>(386, 878, 50, 18));
    EXPECT_EQ(editor.GetResetButton().getBounds(), juce::Rectangle<int>(446, 878, 50, 18));
    EXPECT_EQ(editor.GetSaveButton().getTooltip(), juce::String("Export shortcuts"));
    EXPECT_EQ(editor.GetLoadButton().getButtonText(), juce::String("Load..."));
    editor.setSize(500, 300);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50); // the tree fills asynchronously
    zgui::testing::Snapshot(editor, "key-mapping-editor");
}

TEST_F(KeyMappingEditor, ResetRestoresDefaultsAtOnce)
{
    widgets::KeyMappingEditorComponent editor(Mappings());
    Mappings().clearAllKeyPresses(0x7001);
    EXPECT_TRUE(Mappings().getKeyPressesAssignedToCommand(0x7001).isEmpty());
    editor.GetResetButton().triggerClick();
    // triggerClick posts the click instead of running it, so the reset happens inside this loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    // An assertion, because the next check reads element 0.
    ASSERT_EQ(Mappings().getKeyPressesAssignedToCommand(0x7001).size(), 1);
    EXPECT_EQ(Mappings().getKeyPressesAssignedToCommand(0x7001)[0],
              juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
}

TEST_F(KeyMappingEditor, SaveAndLoadRoundTripThroughTheDialogFunction)
{
    widgets::KeyMappingEditorComponent editor(Mappings());
    juce::File const file = TempFile("zorvo-shortcuts"); // no extension added
    answer = file;
    // Added beside the default key, so the saved mapping differs from the defaults and a load that
    // did nothing would show.
    Mappings().addKeyPress(0x7002, juce::KeyPress('q', juce::ModifierKeys::altModifier, 0));
    ASSERT_TRUE(editor.SaveAs());
    EXPECT_TRUE(lastRequest.save);
    EXPECT_EQ(lastRequest.title, juce::String("Export shortcuts file..."));
    EXPECT_EQ(lastRequest.patterns, juce::String("*.xml"));
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_TRUE(file.loadFileAsString().contains("UTF-8"));

    // Drops the added key; what the load brings back can then come from the file alone.
    Mappings().resetToDefaultMappings();
    ASSERT_TRUE(editor.LoadFromFile());
    EXPECT_FALSE(lastRequest.save);
    EXPECT_EQ(lastRequest.title, juce::String("Select a shortcut file..."));
    // The default key plus the one added before saving.
    EXPECT_EQ(Mappings().getKeyPressesAssignedToCommand(0x7002).size(), 2);
    // Loading must not add a second copy of a default key that is already present.
    EXPECT_EQ(Mappings().getKeyPressesAssignedToCommand(0x7001).size(), 1);
    file.deleteFile();
}

TEST_F(KeyMappingEditor, CancelledOrForeignFilesChangeNothing)
{
    widgets::KeyMappingEditorComponent editor(Mappings());
    answer = std::nullopt;
    EXPECT_FALSE(editor.SaveAs());
    EXPECT_FALSE(editor.LoadFromFile());

    juce::File const text = TempFile("zorvo-not-xml.xml");
    // This file and the two below fail for different reasons: no markup, well-formed XML with an
    // unrelated root, and nesting far beyond the limit.
    text.replaceWithText("this is not xml");
    answer = text;
    EXPECT_FALSE(editor.LoadFromFile());

    juce::File const foreign = TempFile("zorvo-foreign.xml");
    foreign.replaceWithText("<SOMETHING><ELSE/></SOMETHING>");
    answer = foreign;
    EXPECT_FALSE(editor.LoadFromFile());

    juce::String const deep = juce::String::repeatedString("<a>", 100000);
    juce::File const nested = TempFile("zorvo-deep.xml");
    nested.replaceWithText(deep);
    answer = nested;
    EXPECT_FALSE(editor.LoadFromFile()); // refused before JUCE's recursive parser sees it

    // The default key has survived the cancelled load and the refused files.
    EXPECT_EQ(Mappings().getKeyPressesAssignedToCommand(0x7001).size(), 1);
    for (juce::File const& f : {text, foreign, nested})
        f.deleteFile();
}

TEST(ZguiXmlLimits, NestingScan)
{
    // Depth counts open elements: a is 1, b and c are 2, and the tags inside the comment add
    // nothing.
    EXPECT_TRUE(zgui::XmlNestingIsWithinLimit("<a><b/><c x=\"1\"></c><!-- <d><d><d> --></a>", 2));
    // A self-closing element still counts at its own level, so c reaches 3.
    EXPECT_FALSE(zgui::XmlNestingIsWithinLimit("<a><b><c/></b></a>", 2));
    EXPECT_TRUE(zgui::XmlNestingIsWithinLimit("<?xml version=\"1.0\"?><a><![CDATA[<b><c><d>]]></a>", 1));
    // Quoted values are not markup: a quoted "/>" closes nothing.
    EXPECT_FALSE(zgui::XmlNestingIsWithinLimit("<a x=\"/>\"><a y='/>'><a/></a></a>", 2));
    // Same text as the line above it, three levels deep; raising the limit from 2 to 3 is what
    // changes the answer.
    EXPECT_TRUE(zgui::XmlNestingIsWithinLimit("<a x=\"/>\"><a y='/>'><a/></a></a>", 3));
    // A processing instruction inside the document sends JUCE's parser into an endless loop.
    EXPECT_FALSE(zgui::XmlNestingIsWithinLimit("<a x=\"/>\">jased<?xml version=\"1.0\"?>/ax", 64));
    EXPECT_EQ(zgui::ParseXmlSafely("<a x=\"/>\">jased<?xml version=\"1.0\"?>/ax"), nullptr);
    // A DOCTYPE is refused inside the root element but accepted ahead of it, as the case with the
    // entity below shows.
    EXPECT_FALSE(zgui::XmlNestingIsWithinLimit("<a><!DOCTYPE a></a>", 64));
    EXPECT_FALSE(zgui::XmlNestingIsWithinLimit("<a x=\"1\" y\"<?x?>\"/>", 64)); // no '<' inside a tag
    EXPECT_TRUE(zgui::XmlNestingIsWithinLimit("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a/>", 64));
    EXPECT_EQ(zgui::ParseXmlSafely("not xml"), nullptr);
    // Files on which JUCE's parser never returns (found by the fuzzer): refused before it runs.
    juce::File const regressions(juce::String(ZORVO_SOURCE_DIR) + "/libzorvogui/fuzz/regressions");
    juce::Array<juce::File> const files = regressions.findChildFiles(juce::File::findFiles, false, "*.xml");
    // Without this count a missing folder would give an empty list and the loop would pass having
    // checked nothing. Adding a regression file means raising it.
    EXPECT_EQ(files.size(), 4);
    for (juce::File const& file : files)
    {
        std::string refusal;
        EXPECT_EQ(zgui::ParseXmlFileSafely(file, refusal), nullptr) << file.getFileName();
        EXPECT_EQ(refusal, "") << file.getFileName(); // read, then refused as XML
    }
    // Counterpart to the refusals: a minimal well-formed document must still parse.
    EXPECT_NE(zgui::ParseXmlSafely("<KEYMAPPINGS/>"), nullptr);
}

TEST(ZguiGearButton, IconOnlyWithTransparentBackgrounds)
{
    widgets::GearWithWrenchButton gear;
    EXPECT_NE(gear.getNormalImage(), nullptr);
    EXPECT_EQ(gear.findColour(juce::DrawableButton::backgroundColourId), juce::Colours::transparentWhite);
    EXPECT_EQ(gear.findColour(juce::DrawableButton::backgroundOnColourId), juce::Colours::transparentWhite);
    gear.setSize(24, 24);
    // Guards against an icon that loads but draws nothing.
    EXPECT_GT(zgui::testing::CountPaintedPixels(zgui::testing::Snapshot(gear, "gear-button")), 0);
}
