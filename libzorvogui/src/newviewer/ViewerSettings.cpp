#include "newviewer/ViewerSettings.h"

namespace viewer
{

PanelSettings::PanelSettings(ViewerComponent& v) : viewer(v)
{
    setBufferedToImage(false);
    setPaintingIsUnclipped(false);
}

void PanelSettings::paint(juce::Graphics& g) { g.fillAll(juce::Colours::white.withAlpha(0.5f)); }

} // namespace viewer
