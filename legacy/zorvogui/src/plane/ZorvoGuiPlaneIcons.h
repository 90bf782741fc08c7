#pragma once
// The plane's vector pictures: source and loudspeaker icons built from a colour, the projected
// loudspeaker marker and the four listener heads, turned into JUCE drawables from SVG.

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace legacy {
namespace zorvogui {

// A colour from components meant to lie in [0, 1]: red, green and blue bytes are
// trunc(255 x component) kept to their low 8 bits, alpha through withAlpha (clamped to [0, 1]).
juce::Colour MakeColour(float r, float g, float b, float a);

std::unique_ptr<juce::Drawable> MakeSourceIcon(const juce::Colour& colour);
std::unique_ptr<juce::Drawable> MakeSpeakerIcon(float r, float g, float b, float a);
std::unique_ptr<juce::Drawable> MakeProjectionIcon();

enum class ListenerIcon { headFront, headTop, headphonesFront, headphonesTop };
std::unique_ptr<juce::Drawable> MakeListenerIcon(ListenerIcon which);

// The SVG documents themselves (for the tests: shapes, sizes and stop colours).
juce::String SourceIconSvg(const juce::Colour& colour);
juce::String SpeakerIconSvg(const juce::Colour& colour);

}  // namespace zorvogui
}  // namespace legacy
