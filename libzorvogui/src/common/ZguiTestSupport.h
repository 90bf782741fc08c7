// Test helpers: offscreen snapshots of components (also written as PNG files under
// build/snapshots/gui-toolkit/ for a look) and pixel counts.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zgui::testing
{

// Paints the component offscreen (no peer, no display needed) at scale 1.
juce::Image Snapshot(juce::Component& component, char const* pngName = nullptr);
// Pixels whose alpha is not zero.
int CountPaintedPixels(juce::Image const& image);

} // namespace zgui::testing
