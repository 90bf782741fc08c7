// The settings panel: its rows by kind of view, "/settings" vocabulary and state, the rows'
// controls sending into the Viewer page and re-read from the scene without sending anything.
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerMultiView.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace viewer::testing;

namespace
{

bool settingsTestRun(juce::Component& node, char const* text)
{
    return dynamic_cast<zsp::OscInterface&>(node).ProcessMessage(Msg(text), zsp::MessageFlag());
}

} // namespace

TEST(ViewerSettings, RowsAndSettingsVocabulary)
{
    // A view alone: grid, sources and loudspeakers rows; no display row.
    viewer::ViewerComponent view;
    viewer::PanelSettings& panel = view.GetPanelSettings();
    EXPECT_EQ(panel.GetGridRow().getParentComponent(), &panel);
    EXPECT_EQ(panel.GetDisplayRow().getParentComponent(), nullptr);
    EXPECT_EQ(panel.GetSourcesRow().getParentComponent(), &panel);
    EXPECT_EQ(panel.GetSpeakersRow().getParentComponent(), &panel);
    EXPECT_EQ(panel.GetSourcesRow().GetLabelsToggle().getTooltip(), juce::String("labels visible"));
    EXPECT_EQ(panel.GetSpeakersRow().GetCircularToggle().getTooltip(), juce::String("all speakers circular constraint"));
    // In operating mode 0 no loudspeakers row and no level-meter switch.
    viewer::ViewerComponent older(viewer::ViewerComponent::operating0);
    EXPECT_EQ(older.GetPanelSettings().GetSpeakersRow().getParentComponent(), nullptr);
    EXPECT_EQ(older.GetPanelSettings().GetSourcesRow().GetVumeterToggle().getParentComponent(), nullptr);

    struct Case
    {
        zsp::OscMessage message;
        bool handled;
        bool panelVisible;
        bool gearVisible;
    };
    Case const cases[] = {
        {Msg("/settings/visible 1"), true, true, true},
        {Msg("/settings/editable 0"), true, false, false}, // hiding the gear closes the panel
        {Msg("/settings/visible 1"), true, false, false},  // no gear: nothing opens
        {Msg("/settings/editable 1"), true, false, true},  // the gear only
        {Msg("/settings/visible 2"), true, false, true},   // only 1 counts as true
        {Msg("/settings/visible 1"), true, true, true},
        {Msg("/settings"), false, true, true},
        {Msg("/settings/visible"), false, true, true},
        {MsgD("/settings/visible", 0.0), false, true, true},
        {MsgD("/settings/visible", std::numeric_limits<double>::quiet_NaN()), false, true, true},
        {Msg("/settings/visible \"no\""), false, true, true},
        {Msg("/settings/editable 1 1"), false, true, true},
        {Msg("/settings/size 3"), false, true, true},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(view.ProcessMessage(c.message, zsp::MessageFlag()), c.handled) << c.message.ToString().c_str();
        EXPECT_EQ(panel.isVisible(), c.panelVisible) << c.message.ToString().c_str();
        EXPECT_EQ(view.GetSettingsButton().isVisible(), c.gearVisible) << c.message.ToString().c_str();
    }
    zsp::OscBundle const state = panel.GetCurrentStateAsOscBundle();
    ASSERT_EQ(state.Size(), 2u);
    EXPECT_EQ(state[0].GetMessage()->ToString(), zsp::String("/settings/visible true"));
    EXPECT_EQ(state[1].GetMessage()->ToString(), zsp::String("/settings/editable true"));
    EXPECT_TRUE(panel.GetOscDocumentation(false).IsEmpty());
}

TEST(ViewerSettings, PageRowsRefreshAndSend)
{
    viewer::MultiViewerComponent page;
    RecordingListener rec;
    page.AddListener(&rec);
    viewer::ViewerComponent& first = page.GetFirstView();
    viewer::ViewerComponent& second = page.GetSecondView();
    viewer::PanelSettings& panel = first.GetPanelSettings();
    // Only the first view has the panel, with four rows filling its 100 pixels.
    EXPECT_EQ(panel.getParentComponent(), &first);
    EXPECT_EQ(second.GetPanelSettings().getParentComponent(), nullptr);
    first.setSize(600, 600);
    EXPECT_EQ(panel.GetGridRow().getBounds(), juce::Rectangle<int>(0, 4, 390, 20));
    EXPECT_EQ(panel.GetDisplayRow().getBounds(), juce::Rectangle<int>(0, 28, 390, 20));
    EXPECT_EQ(panel.GetSourcesRow().getBounds(), juce::Rectangle<int>(0, 52, 390, 20));
    EXPECT_EQ(panel.GetSpeakersRow().getBounds(), juce::Rectangle<int>(0, 76, 390, 20));
    EXPECT_EQ(panel.GetGridRow().GetModeButtons().getBounds().getWidth(), 150);
    EXPECT_EQ(panel.GetGridRow().GetModeButtons().GetButton(2)->getButtonText(), juce::String("cartesian"));
    EXPECT_EQ(panel.GetDisplayRow().GetLayoutButtons().GetNumButtons(), 3u);

    // An empty scene: no element rows. Opening re-reads the scene and sends nothing.
    EXPECT_TRUE(settingsTestRun(page, "/grid/mode \"cartesian\""));
    EXPECT_TRUE(settingsTestRun(page, "/grid/angulardivisions/visible 1"));
    rec.changed.clear();
    rec.mouse.clear();
    first.GetSettingsButton().onClick();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_FALSE(panel.GetSourcesRow().isVisible());
    EXPECT_FALSE(panel.GetSpeakersRow().isVisible());
    EXPECT_EQ(panel.GetGridRow().GetModeButtons().GetSelectedButtonText(), zsp::String("cartesian"));
    EXPECT_TRUE(panel.GetGridRow().GetDivisionsToggle().getToggleState());
    EXPECT_EQ(panel.GetDisplayRow().GetLayoutButtons().GetSelectedButtonText(), zsp::String("leftright"));
    EXPECT_FALSE(panel.GetDisplayRow().GetViewPointButtons().isVisible());
    EXPECT_TRUE(rec.changed.empty() && rec.mouse.empty());

    // Sources come: a refresh (a source message ending in "/visible") shows their row.
    EXPECT_TRUE(settingsTestRun(page, "/source/number 2"));
    EXPECT_FALSE(panel.GetSourcesRow().isVisible());
    EXPECT_TRUE(settingsTestRun(page, "/source/2/visible 0"));
    EXPECT_TRUE(panel.GetSourcesRow().isVisible());
    viewer::SourcesSettings& sources = panel.GetSourcesRow();
    EXPECT_FALSE(sources.GetVisibleToggle().getToggleState()); // one hidden
    EXPECT_TRUE(sources.GetEditableToggle().getToggleState());
    EXPECT_TRUE(sources.GetEmphasisToggle().getToggleState());
    EXPECT_DOUBLE_EQ(sources.GetProportionBox().getValue(), 100.0);

    // The visible toggle sends "/source/*/visible": every source of both views.
    sources.GetVisibleToggle().SetToggleState(true, true);
    for (viewer::ViewerComponent* v : {&first, &second})
        for (unsigned long i = 0; i < 2; ++i)
            EXPECT_TRUE(v->GetSources().GetElement(i).isVisible());
    sources.GetVisibleToggle().SetToggleState(false, true);
    EXPECT_FALSE(second.GetSources().GetElement(0).isVisible());
    // The proportion box sends a float percentage.
    sources.GetProportionBox().SetValue(150.0, true);
    EXPECT_FLOAT_EQ(second.GetSources().GetElement(1).GetProportion(), 0.07f * 1.5f);
    // Circular, emphasis and labels.
    sources.GetCircularToggle().SetToggleState(true, true);
    EXPECT_TRUE(second.GetSources().GetElement(0).IsCircularConstraint());
    sources.GetEmphasisToggle().SetToggleState(false, true);
    EXPECT_FALSE(first.GetEmphasis().sources);
    EXPECT_FALSE(second.GetEmphasis().sources);
    sources.GetLabelsToggle().SetToggleState(false, true);
    EXPECT_FALSE(second.GetSources().GetElement(0).GetLabel()->isVisible());
    sources.GetVumeterToggle().SetToggleState(true, true);
    EXPECT_TRUE(first.GetSources().GetElement(1).GetVumeter()->isVisible());

    // The grid row: lines and divisions as integers.
    panel.GetGridRow().GetLinesBox().SetValue(12.0, true);
    EXPECT_EQ(second.GetGrid().GetNumberOfLines(), 12u);
    panel.GetGridRow().GetAngularDivisionsBox().SetValue(24.0, true);
    EXPECT_EQ(first.GetGrid().GetAngularDivisions(), 24u);
    panel.GetGridRow().GetModeButtons().GetButton(0)->SetToggleState(true, true);
    EXPECT_EQ(second.GetGrid().GetMode(), viewer::Grid::Mode(0));

    // The display row: the layout through the page (not reported), the view point of the first
    // view only (nothing sent), the zoom lock.
    rec.mouse.clear();
    panel.GetDisplayRow().GetLayoutButtons().GetButton(2)->SetToggleState(true, true);
    EXPECT_EQ(page.GetLayout().type, viewer::Layout::topbottom);
    EXPECT_TRUE(rec.mouse.empty());
    EXPECT_FALSE(panel.GetDisplayRow().GetViewPointButtons().isVisible());
    panel.GetDisplayRow().GetLayoutButtons().GetButton(0)->SetToggleState(true, true);
    EXPECT_EQ(page.GetLayout().type, viewer::Layout::single);
    EXPECT_TRUE(panel.GetDisplayRow().GetViewPointButtons().isVisible());
    rec.changed.clear();
    panel.GetDisplayRow().GetViewPointButtons().GetButton(2)->SetToggleState(true, true); // "ae"
    EXPECT_EQ(first.GetProportions().GetViewPoint(), viewer::ViewPoint::azimelev);
    EXPECT_EQ(second.GetProportions().GetViewPoint(), viewer::ViewPoint::xz);
    EXPECT_TRUE(rec.changed.empty() && rec.misc.empty());
    panel.GetDisplayRow().GetZoomLockToggle().SetToggleState(true, true);
    EXPECT_TRUE(first.GetProportions().IsZoomLocked());
    EXPECT_TRUE(second.GetProportions().IsZoomLocked());

    // Automatic: no layout button changes on opening and the view points stay hidden.
    EXPECT_TRUE(settingsTestRun(page, "/layout \"automatic\""));
    first.GetSettingsButton().onClick();
    first.GetSettingsButton().onClick();
    EXPECT_EQ(panel.GetDisplayRow().GetLayoutButtons().GetSelectedButtonText(), zsp::String("single"));
    EXPECT_FALSE(panel.GetDisplayRow().GetViewPointButtons().isVisible());

    // While the panel is hidden, grid messages do not refresh it; opening does.
    first.GetSettingsButton().onClick();
    ASSERT_FALSE(panel.isVisible());
    EXPECT_TRUE(settingsTestRun(page, "/grid/line/number 30"));
    EXPECT_DOUBLE_EQ(panel.GetGridRow().GetLinesBox().getValue(), 12.0);
    first.GetSettingsButton().onClick();
    EXPECT_DOUBLE_EQ(panel.GetGridRow().GetLinesBox().getValue(), 30.0);
    // With the panel open, removing the sources hides their row at the next refresh.
    EXPECT_TRUE(settingsTestRun(page, "/source/number 0"));
    EXPECT_TRUE(settingsTestRun(page, "/grid/visible 1"));
    EXPECT_FALSE(panel.GetSourcesRow().isVisible());
    EXPECT_TRUE(sources.GetVisibleToggle().getToggleState()); // "all" of none
}
