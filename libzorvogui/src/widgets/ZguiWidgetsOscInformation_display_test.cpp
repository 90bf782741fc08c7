/*
 * Checks on a real clipboard that the copy shortcut takes the selected rows, one per line with
 * Ctrl held, and that it leaves the clipboard alone when nothing is selected.
 */
#include "widgets/ZguiWidgetsOscInformation.h"

#include "common/ZguiDisplay.h"

#include <gtest/gtest.h>

namespace
{

class TwoEntries : public zsp::OscInterface
{
public:
    zsp::OscDocumentation GetOscDocumentation(bool) const override
    {
        zsp::OscDocumentation doc;
        doc.Add(zsp::OscAddressPattern("/a"), zsp::String(""), zsp::String("one"), zsp::String(""));
        doc.Add(zsp::OscAddressPattern("/b"), zsp::String(""), zsp::String("two"), zsp::String(""));
        return doc;
    }
};

} // namespace

TEST(ZguiOscInformationOnX, CopyPutsSelectedRowsOnTheClipboardOnePerLine)
{
    if (!zgui::IsDisplayAvailable())
        GTEST_SKIP() << "no X display";
    TwoEntries object;
    widgets::OscDocumentationComponent panel(object);
    // A known text goes in first, so that an unwanted write by the copy without selection would
    // show.
    juce::SystemClipboard::copyTextToClipboard("unchanged");
    juce::KeyPress const copy('c', juce::ModifierKeys::ctrlModifier, 0);
    EXPECT_FALSE(panel.keyPressed(copy));
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), juce::String("unchanged"));

    panel.GetListBox().GetTable().selectRangeOfRows(0, 1);
    EXPECT_TRUE(panel.keyPressed(copy));
    // Both entries have empty types, so the rows carry no bracketed type after the address.
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), juce::String("/a : one\n/b : two"));
}
