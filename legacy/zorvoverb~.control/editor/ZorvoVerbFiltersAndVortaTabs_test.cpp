// The filters and "Vorta" tabs: their children, fixed layouts whatever the tab's size, and the
// light-grey background around them.
#include "ZorvoVerbFiltersTab.h"
#include "ZorvoVerbVortaTab.h"

#include "testing/ZorvoGuiTestSupport.h"

#include <gtest/gtest.h>

namespace legacy {
namespace zorvogui {
namespace {

// The same colour the filters tab fills its background with; a pixel of this value means no child
// has painted there.
const juce::Colour kTabsTestGrey(0xffdbdbdb);

TEST(FiltersTab, FourEditorsInAFixedRow) {
    juce::ScopedJuceInitialiser_GUI gui;
    ZorvoVerbFiltersTabComponent tab("ZorvoVerbFilters");
    EXPECT_EQ(tab.getName(), "ZorvoVerbFilters");
    ASSERT_EQ(tab.getNumChildComponents(), 4);
    const char* const names[4] = {"direct", "room", "early", "cluster"};
    // The second size is larger in both directions, so a layout that scaled with the tab would
    // fail the bounds check.
    for (const juce::Rectangle<int> size : {juce::Rectangle<int>(0, 0, 920, 400), juce::Rectangle<int>(0, 0, 1400, 700)}) {
        tab.setBounds(size);
        for (int i = 0; i < 4; ++i) {
            HLShelfComponent* editor = tab.GetEditor(i);
            // Stacking matters because neighbours overlap: the first editor ends at x = 238 and
            // the second begins at 232.
            EXPECT_EQ(tab.getChildComponent(i), editor);  // later ones on top
            EXPECT_EQ(editor->getName(), names[i]);
            EXPECT_EQ(editor->GetResponseView().getName(), names[i]);
            EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(8 + 224 * i, 8, 230, 386)) << i;
        }
    }
    // The loop leaves the tab at 1400 x 700; going back to 920 x 400 makes (919, 399) its last
    // pixel, beyond the row's end at x = 910 and y = 394.
    tab.setSize(920, 400);
    tab.setVisible(true);
    const juce::Image image = testing::PaintOffscreen(tab);
    EXPECT_EQ(image.getPixelAt(919, 399), kTabsTestGrey);
    EXPECT_EQ(image.getPixelAt(4, 200), kTabsTestGrey);
}

TEST(VortaTab, PlaneAt350Pixels) {
    juce::ScopedJuceInitialiser_GUI gui;
    ZorvoVerbVortaTabComponent tab(3, 5);
    EXPECT_TRUE(tab.getName().isEmpty());
    EXPECT_EQ(tab.GetNumSources(), 3);
    EXPECT_EQ(tab.GetNumSpeakers(), 5);
    ASSERT_NE(tab.GetPlane(), nullptr);
    EXPECT_EQ(tab.GetPlane()->GetNumSources(), 3);
    EXPECT_EQ(tab.GetPlane()->GetNumSpeakers(), 5);
    EXPECT_EQ(tab.GetPlane()->getBounds(), juce::Rectangle<int>(32, 24, 350, 350));
    tab.setSize(1400, 900);
    EXPECT_EQ(tab.GetPlane()->getBounds(), juce::Rectangle<int>(32, 24, 350, 350));
    tab.setVisible(true);
    const juce::Image image = testing::PaintOffscreen(tab);
    // The plane covers x 32 to 382 and y 24 to 374, so x = 600 is bare background while (200, 200)
    // falls inside it.
    EXPECT_EQ(image.getPixelAt(600, 200), kTabsTestGrey);
    EXPECT_NE(image.getPixelAt(200, 200), kTabsTestGrey);  // the plane
}

}  // namespace
}  // namespace zorvogui
}  // namespace legacy
