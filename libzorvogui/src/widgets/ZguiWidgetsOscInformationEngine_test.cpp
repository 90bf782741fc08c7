// The help and status panels on the reverberation engine of vorta5.zorvoverb~.
#include "widgets/ZguiWidgetsOscInformation.h"

#include "common/ZguiTestSupport.h"
#include "zorvoverb/VortaZorvoVerb.h"

#include <gtest/gtest.h>

TEST(ZguiOscInformationEngine, HelpAndStatusPanelsOfTheReverb)
{
    Vorta::ZorvoVerb engine(8u);
    engine.Configure(48000.0, 64, 4, 4);

    widgets::OscDocumentationComponent help(engine);
    zsp::OscDocumentation const doc = engine.GetOscDocumentation(true);
    // Constructing the panel already fills its list: the count is compared with no update, tick or
    // size call before it.
    EXPECT_EQ(static_cast<unsigned long>(help.GetListBox().GetNumRows()), doc.GetNumEntries());
    EXPECT_GT(help.GetListBox().GetNumRows(), 10);
    zgui::testing::Snapshot(help, "vorta5.zorvoverb~-help-panel");

    widgets::OscStatusComponent status(engine);
    EXPECT_GT(status.GetListBox().GetNumRows(), 0);
    status.GetSearchField().GetEditor().SetText(zsp::String("source"), true);
    // The changed text reaches the panel as a posted message, so the filtered rows exist only
    // after this short dispatch loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    EXPECT_LT(status.GetListBox().GetNumRows(), static_cast<int>(engine.GetCurrentStateAsOscBundle().ToStringArray().Size()));
    // An unfiltered label reads like "40 elements"; the slash comes with a search, as in "1 / 40
    // elements".
    EXPECT_TRUE(status.GetCountLabel().GetText().Contains(zsp::String(" / ")));
    zgui::testing::Snapshot(status, "vorta5.zorvoverb~-status-panel");
}
