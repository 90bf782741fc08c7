// The reverberation editor: a tab control with the pages "Filters" (the four stages' shelving
// filters), "Viewer" (the scene) and "Delays" (the time structure). The single OSC endpoint of
// the editor external: routes incoming messages to its pages by address, gathers their states
// and parameters, documents the vocabulary, and passes every edit made in a page to its
// listeners as OSC for the reverberation external. Main thread only, except Bang, which only
// reads the pages.
#pragma once

#include "common/ZguiComponent.h"
#include "containers/ZspVector.h"
#include "newviewer/ViewerMultiView.h"
#include "widgets/ZguiWidgetsLists.h"
#include "zorvoverb/VerbDelays.h"
#include "zorvoverb/VerbFilters.h"

namespace verb
{

class VerbComponent : public zgui::ComponentWithOscInterface, public viewer::ViewerComponentListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // One edit as one message, or as several.
        virtual void VerbChanged(VerbComponent& editor, zsp::OscMessage const& message) = 0;
        virtual void VerbChanged(VerbComponent& editor, zsp::OscBundle const& bundle) = 0;
    };

    VerbComponent();
    ~VerbComponent() override;

    // Null and repeated listeners are ignored; listeners are not owned.
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);
    // Every listener, in registration order (the pages report their edits through these).
    void NotifyVerbChanged(zsp::OscMessage const& message);
    void NotifyVerbChanged(zsp::OscBundle const& bundle);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void disableTooltipWindow() override;
    // The filters' parameters, the viewer's positions, then the delays page's state.
    zsp::OscBundle Bang() const override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    // Filters, viewer (under "/viewer"), delays.
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;
    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override;

    void ViewerChanged(viewer::ViewerComponent& view, zsp::OscMessage const& message) override;
    void ViewerChanged(viewer::ViewerComponent& view, zsp::OscBundle const& bundle) override;

    juce::TabbedComponent& GetTabs() noexcept { return tabs; }
    FiltersComponent& GetFiltersPage() noexcept { return filters; }
    viewer::MultiViewerComponent& GetViewerPage() noexcept { return viewer; }
    DelaysComponent& GetDelaysPage() noexcept { return delays; }

private:
    juce::TabbedComponent tabs{juce::TabbedButtonBar::TabsAtTop};
    juce::LookAndFeel_V3 tabLook;
    FiltersComponent filters{*this};
    viewer::MultiViewerComponent viewer{viewer::ViewerComponent::operating2};
    DelaysComponent delays{*this};
    zsp::Vector<Listener*> listeners;
    juce::SharedResourcePointer<widgets::TooltipWindow> tooltipWindow;
};

} // namespace verb
