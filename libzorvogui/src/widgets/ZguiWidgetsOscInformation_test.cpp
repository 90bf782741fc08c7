/*
 * Drives the documentation and state panels on an object whose contents each test sets itself. A
 * test fills the object, builds the panel, which reads the object at once, then acts through the
 * panel's accessors and reads back labels, rows and bounds. Typed searches and triggered clicks
 * arrive as posted messages, so a short run of the dispatch loop has to come between the action
 * and the check. Key presses and refresh ticks are called directly.
 */
#include "widgets/ZguiWidgetsOscInformation.h"

#include "common/ZguiTestSupport.h"

#include <gtest/gtest.h>

using zsp::String;

namespace
{

// An object whose documentation and state the test chooses.
class Documented : public zsp::OscInterface
{
public:
    zsp::OscDocumentation GetOscDocumentation(bool) const override { return documentation; }
    zsp::OscBundle GetCurrentStateAsOscBundle() const override { return state; }

    void Document(char const* pattern, char const* types, char const* description)
    {
        documentation.Add(zsp::OscAddressPattern(pattern), String(types), String(description), String(""));
    }

    zsp::OscDocumentation documentation;
    zsp::OscBundle state;
};

void Search(widgets::OscInformationComponent& panel, char const* text)
{
    panel.GetSearchField().GetEditor().SetText(String(text), true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(10); // JUCE posts the change; the panel follows
}

} // namespace

TEST(ZguiOscInformation, CountLabelSingularPluralAndFilter)
{
    Documented object;
    {
        widgets::OscDocumentationComponent empty(object);
        EXPECT_EQ(empty.GetCountLabel().GetText(), String("0 element"));
    }
    object.Document("/gain", "f", "output gain in dB");
    {
        widgets::OscDocumentationComponent one(object);
        EXPECT_EQ(one.GetCountLabel().GetText(), String("1 element"));
        Search(one, "nothing");
        // The noun follows the total, here 1, not the number of rows kept; a total of zero also
        // takes the singular.
        EXPECT_EQ(one.GetCountLabel().GetText(), String("0 / 1 element"));
    }
    // With /gain before and /reverb/gain after, these 38 make the total of 40.
    for (int i = 0; i < 38; ++i)
        object.Document(("/source/" + std::to_string(i) + "/xyz").c_str(), "fff", "position of a source");
    object.Document("/reverb/gain", "f", "Reverb GAIN of the tail");
    widgets::OscDocumentationComponent panel(object);
    EXPECT_EQ(panel.GetCountLabel().GetText(), String("40 elements"));
    // Both words must be in the row, case ignored: /gain has "dB" in its description, while
    // /reverb/gain has no "db" and drops out.
    Search(panel, "GAIN  db");
    EXPECT_EQ(panel.GetCountLabel().GetText(), String("1 / 40 elements"));
    // The words may stand in another order than in the row, and the double space adds no empty
    // word.
    Search(panel, "gain  reverb");
    EXPECT_EQ(panel.GetCountLabel().GetText(), String("1 / 40 elements"));
    Search(panel, "  gain ");
    EXPECT_EQ(panel.GetCountLabel().GetText(), String("2 / 40 elements"));
    ASSERT_EQ(panel.GetListBox().GetNumRows(), 2);
    EXPECT_EQ(panel.GetListBox().GetItems()[0], String("/gain [number] : output gain in dB"));

    EXPECT_FALSE(panel.GetClearSearchButton().isEnabled()); // follows the text on refresh ticks only
    panel.GetClearSearchButton().setEnabled(true);           // what a tick on screen does
    // A disabled button ignores a triggered click, hence the enabling above; the click itself is
    // posted and needs the loop below.
    panel.GetClearSearchButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(panel.GetCountLabel().GetText(), String("40 elements"));
}

TEST(ZguiOscInformation, SortToggleAndLayouts)
{
    Documented object;
    // Added against the alphabet, so that documentation order and sorted order give different
    // first rows.
    object.Document("/zeta", "", "last letter");
    object.Document("/alpha", "i", "first letter");
    widgets::OscDocumentationComponent help(object);
    EXPECT_TRUE(help.GetSortButton().isVisible());
    EXPECT_EQ(help.GetListBox().GetItems()[0], String("/zeta : last letter"));
    help.GetSortButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_EQ(help.GetListBox().GetItems()[0], String("/alpha [int] : first letter"));
    help.GetSortButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_EQ(help.GetListBox().GetItems()[0], String("/zeta : last letter"));

    EXPECT_EQ(help.getWidth(), 600);
    // At width 600 the top line adds up as 8 + 300 for the field, a gap of 12, 50 for the sort
    // button and a gap of 12, which puts the clear button at 382; the label takes the rest from
    // 400.
    EXPECT_EQ(help.GetSearchField().getBounds(), juce::Rectangle<int>(8, 4, 300, 22));
    EXPECT_EQ(help.GetSortButton().getBounds(), juce::Rectangle<int>(320, 6, 50, 18));
    EXPECT_EQ(help.GetClearSearchButton().getBounds(), juce::Rectangle<int>(382, 6, 18, 18));
    EXPECT_EQ(help.GetCountLabel().getBounds(), juce::Rectangle<int>(400, 6, 200, 18));
    EXPECT_EQ(help.GetListBox().getBounds(), juce::Rectangle<int>(0, 28, 600, 572));

    widgets::OscStatusComponent status(object);
    EXPECT_FALSE(status.GetSortButton().isVisible());
    status.setSize(300, 200);
    // The field is half the width again, 300 / 2 = 150. With the sort button hidden its 50 pixels
    // close up: 8 + 150 + 12 + 12 puts the clear button at 182.
    EXPECT_EQ(status.GetSearchField().getBounds(), juce::Rectangle<int>(8, 4, 150, 22));
    EXPECT_EQ(status.GetCountLabel().getBounds(), juce::Rectangle<int>(200, 6, 100, 18));
    EXPECT_EQ(status.GetClearSearchButton().getX(), 182);
}

TEST(ZguiOscInformation, StatusFollowsTheStateOnlyWhileShowing)
{
    Documented object;
    zsp::OscMessage gain{zsp::OscAddressPattern("/gain")};
    gain.Add(-6.f);
    object.state.Add(gain);
    widgets::OscStatusComponent status(object);
    EXPECT_FALSE(status.IsRefreshing()); // not yet visible
    // A new JUCE component is invisible, so this call is a real change of visibility and can start
    // the timer.
    status.setVisible(true);
    ASSERT_EQ(status.GetListBox().GetNumRows(), 1);
    EXPECT_EQ(status.GetListBox().GetItems()[0], String("/gain -6"));
    EXPECT_TRUE(status.IsRefreshing()); // visible: the timer runs

    object.state.Add(zsp::OscMessage(zsp::OscAddressPattern("/mute")));
    status.Refresh(); // visible but not on screen: nothing
    // The object now holds two messages; the count of 1 shows that the tick did not take over the
    // new one.
    EXPECT_EQ(status.GetListBox().GetNumRows(), 1);
    status.setVisible(false);
    EXPECT_FALSE(status.IsRefreshing());
    status.setVisible(true);
    EXPECT_TRUE(status.IsRefreshing());
}

TEST(ZguiOscInformation, KeysCopyAndFontSize)
{
    Documented object;
    object.Document("/a", "", "one");
    object.Document("/b", "", "two");
    widgets::OscDocumentationComponent panel(object);
    juce::KeyPress const copy('c', juce::ModifierKeys::commandModifier, 0);
    EXPECT_FALSE(panel.keyPressed(copy)); // nothing selected: the key goes on
    EXPECT_TRUE(panel.keyPressed(juce::KeyPress('+')));
    // One step up gives 14 and two steps down give 12, so a step is 1 and the panel starts at 13.
    EXPECT_FLOAT_EQ(panel.GetListBox().GetFontSize(), 14.f);
    EXPECT_TRUE(panel.keyPressed(juce::KeyPress('-')));
    EXPECT_TRUE(panel.keyPressed(juce::KeyPress(juce::KeyPress::numberPadSubtract)));
    EXPECT_FLOAT_EQ(panel.GetListBox().GetFontSize(), 12.f);
    EXPECT_FALSE(panel.keyPressed(juce::KeyPress('q')));

    zsp::StringArray const rows{String("/a : one"), String("/b : two")};
    // The separator depends on modifiers passed in, so both forms can be checked without a
    // clipboard or held keys.
    EXPECT_EQ(widgets::OscInformationComponent::JoinForClipboard(rows, juce::ModifierKeys()), String("/a : one, /b : two"));
    EXPECT_EQ(widgets::OscInformationComponent::JoinForClipboard(rows, juce::ModifierKeys::ctrlModifier),
              String("/a : one\n/b : two"));
    // On Linux the copy key itself carries Ctrl: rows always go one per line.
    EXPECT_TRUE(copy.getModifiers().isCtrlDown());

    panel.GetListBox().GetTable().selectRangeOfRows(0, 1);
    EXPECT_TRUE(panel.keyPressed(copy));
}

TEST(ZguiOscInformation, HelpPanelSnapshot)
{
    Documented object;
    object.Document("/gain", "f", "output gain in dB");
    object.Document("/mute", "b", "mutes the output");
    object.Document("/source/*/xyz", "fff", "cartesian position of a source");
    widgets::OscDocumentationComponent panel(object);
    panel.setSize(400, 150);
    panel.GetListBox().GetTable().selectRow(1);
    // 1000 out of 400 x 150 = 60000 pixels is a low bar: it shows that the panel draws, not how it
    // looks.
    EXPECT_GT(zgui::testing::CountPaintedPixels(zgui::testing::Snapshot(panel, "help-panel")), 1000);
}
