// Shared helpers of the GUI toolkit layer: the process-wide command manager, the clipboard, text
// justification keywords, fonts, SVG drawables, colour conversions and fitted, rotated drawing.
// Everything here runs on the JUCE message thread (Max's main thread).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "common/ZspString.h"
#include "containers/ZspStringArray.h"
#include "containers/ZspStringMap.h"
#include "geometry/ZspQuaternion.h"
#include "osc/ZspOscMessage.h"
#include "utils/ZspColors.h"
#include "utils/ZspSvgResources.h"

namespace zgui
{

// The one command manager of the process, built on first use; its key mappings are shared by
// every document window.
juce::ApplicationCommandManager& GetApplicationCommandManager();
void RegisterAllCommandsForTarget(juce::ApplicationCommandTarget* target);

void CopyTextToClipboard(zsp::String const& text);

// Keyword table of text justifications (case ignored, quoted keywords accepted).
struct JustificationHelper
{
    static zsp::StringMap<juce::Justification::Flags> const& getJustificationMap();
};
// Throws "invalid justification : " and the quoted keyword for an unknown keyword.
juce::Justification::Flags GetJustificationFromString(zsp::String const& keyword);
// The lower-cased first keyword of the flags; "centred" for flags without a keyword.
zsp::String GetJustificationAsString(juce::Justification::Flags const& flags);

// The typeface that draws a family name on this system: the macOS families the layer names in
// code ("Arial", "Lucida Grande") become the metric-compatible Debian families.
zsp::String GetInstalledTypefaceName(zsp::String const& name);
// Style words (case ignored): bold, else italic, else underlined, else plain. Height in points.
juce::Font GetFont(zsp::String const& name, zsp::String const& style, float height);

// New drawables owned by the caller; null when the text is not SVG that JUCE can draw.
juce::Drawable* CreateDrawableFromSVG(zsp::String const& svgText);
juce::Drawable* CreateDrawableFromSVG(zsp::SvgResources::Type const& type);

inline juce::String ToJuce(zsp::String const& text) { return juce::String::fromUTF8(text.c_str()); }
inline zsp::String FromJuce(juce::String const& text) { return zsp::String(text.toRawUTF8()); }
zsp::StringArray JuceStringArray2ZorvoStringArray(juce::StringArray const& strings);

// Colour of a message's arguments (a colour name or up to four numbers in 0..1).
juce::Colour GetJuceColorFrom(zsp::OscMessage const& message);
juce::Colour ZorvoColor2JuceColor(zsp::ColorRGB const& color); // always opaque
zsp::ColorRGBA JuceColor2ZorvoColor(juce::Colour const& color);

// Draws the drawable fitted into the area by the placement, then turned by `angle` radians about
// the area's centre. Nothing is drawn into an empty area.
void drawableDrawWithinAndRotate(juce::Drawable* drawable, juce::Graphics& g, juce::Rectangle<float> const& area,
                                 juce::RectanglePlacement const& placement, float angle);
// The same with the rotation about Z of an orientation.
void drawableDrawWithinAndRotate(juce::Drawable* drawable, juce::Graphics& g, juce::Rectangle<float> const& area,
                                 juce::RectanglePlacement const& placement, zsp::Quaternion const& orientation);

} // namespace zgui
