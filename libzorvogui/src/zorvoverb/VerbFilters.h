// The "Filters" page of the reverberation editor: one shelving-filter editor for each stage of
// the reverberation engine (direct, room, early, cluster) in a two-by-two grid. Routes the
// stages' filter addresses to their editors and reports each edit as one bundle of three
// messages under the stage's prefix. Main thread only (Bang only reads the knobs).
#pragma once

#include "common/ZguiComponent.h"
#include "widgets/ZguiWidgetsHLShelf.h"

namespace verb
{

class VerbComponent;

class FiltersComponent : public zgui::ComponentWithOscInterface, public widgets::HLShelf::Listener
{
public:
    enum Stage
    {
        direct,
        room,
        early,
        cluster,
        numStages
    };

    explicit FiltersComponent(VerbComponent& owner);
    ~FiltersComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Each stage's effective "/params" under its prefix, direct first.
    zsp::OscBundle Bang() const override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    void ParametersChanged(widgets::HLShelf const& filter, zsp::HLShelf::Parameters const& parameters, bool bypass,
                           bool mute) override;

    widgets::HLShelf& GetFilter(Stage stage) noexcept { return *filters[stage]; }
    // "/direct/filter", "/room/filter", "/early/filter", "/cluster/filter".
    static char const* GetPrefix(Stage stage) noexcept;
    static char const* GetStageName(Stage stage) noexcept;

private:
    VerbComponent& owner;
    widgets::HLShelf directFilter, roomFilter, earlyFilter, clusterFilter;
    widgets::HLShelf* filters[numStages];
};

} // namespace verb
