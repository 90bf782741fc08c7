// The view's settings panel: a column of rows (grid, display, sources, loudspeakers) over the
// top left of the view, hidden at first and shown by the gear button. This first form is the
// empty panel: it draws its veil, takes no message and reports no state.
// JUCE message thread only.
#pragma once

#include "osc/ZspOscInterface.h"
#include "widgets/ZguiWidgetsLists.h"

namespace viewer
{

class ViewerComponent;

class PanelSettings : public widgets::VerticalFlexBox, public zsp::OscInterface
{
public:
    explicit PanelSettings(ViewerComponent& view);
    void paint(juce::Graphics& g) override;
    ViewerComponent& GetViewer() const noexcept { return viewer; }

private:
    ViewerComponent& viewer;
};

} // namespace viewer
