// The icons of the scene's elements, parsed from their SVG text once for every element that
// looks the same: a microphone, a spherical array, a smartphone or a channel of a multi-point
// element draws the icon of its colour (and mute), and a scene holds up to 131 072 channels, each
// of which parsed its own copy when it was made (a fifth of the time to load the largest scene).
// An icon lives while an element holds it. Drawing never changes it; JUCE message thread only.
#pragma once

#include "common/ZspString.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>

namespace viewer
{

// The icon of a look ("multi ff7dff00 muted": the kind, its colour, its state), shared with every
// holder of the same look; `svg` makes its SVG text the first time (null for a text that is no
// SVG).
std::shared_ptr<juce::Drawable const> SharedIcon(std::string const& look, std::function<zsp::String()> const& svg);

// The look of a coloured icon: the kind, the colour as 8 hexadecimal digits (ARGB), then "muted"
// when it is.
std::string IconLook(char const* kind, juce::Colour const& colour, bool muted = false);

} // namespace viewer
