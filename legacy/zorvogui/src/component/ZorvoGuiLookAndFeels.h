#pragma once
// The two look-and-feels of the older GUI library (V2 and V3 bases of JUCE) and the drawing
// helpers they share. Both set the same colour scheme and draw toggle buttons, linear sliders,
// slider text boxes, tooltips and group frames alike; V3 also draws its own rotary sliders and
// uses "Lucida Grande" 13 for combo boxes and popup menus. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace legacy {
namespace zorvogui {

// The colour with its saturation raised (focused, x1.3) or lowered (x0.9), then made contrasting
// by 0.2 while the button is down or by 0.1 while the mouse is over it.
juce::Colour CreateBaseColour(juce::Colour colour, bool hasKeyboardFocus, bool isMouseOver, bool isButtonDown);
// Extends the path with a rectangle whose corners are rounded where the flags say.
void CreateRoundedPath(juce::Path& path, float x, float y, float width, float height, float cornerSize,
                       bool curveTopLeft, bool curveTopRight, bool curveBottomLeft, bool curveBottomRight);
// A glossy rounded shape; nothing when the width or height is at most 1.1 x the stroke thickness.
void DrawShinyButtonShape(juce::Graphics& g, float x, float y, float width, float height, float maxCornerSize,
                          const juce::Colour& baseColour, float strokeThickness, bool flatOnLeft, bool flatOnRight,
                          bool flatOnTop, bool flatOnBottom);
// A glass square; nothing unless the outline thickness is smaller than the size.
void DrawGlassBox(juce::Graphics& g, float x, float y, float size, const juce::Colour& colour,
                  float outlineThickness);
// The tooltip's text: default typeface 12, left-justified, balanced lines at most 300 wide.
juce::TextLayout LayoutTooltipText(const juce::String& text, juce::Colour colour);
// "Lucida Grande" at the height, plain (DejaVu Sans stands in where it is not installed).
juce::Font LookAndFeelFont(float height);

// The drawing shared by both classes; the base is a JUCE look-and-feel (V2 or V3).
template <class Base>
class Vorta4LookAndFeelCommon : public Base {
public:
    Vorta4LookAndFeelCommon();

    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver,
                          bool isButtonDown) override;
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float width, float height,
                     bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) override;
    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider) override;
    juce::Label* createSliderTextBox(juce::Slider& slider) override;
    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawGroupComponentOutline(juce::Graphics& g, int width, int height, const juce::String& text,
                                   const juce::Justification& position, juce::GroupComponent& group) override;

    // The tooltip's size for a text (width + 14, height + 10 of its layout).
    static juce::Point<int> GetTooltipSize(const juce::String& tipText);
};

class Vorta4LookAndFeelV2 : public Vorta4LookAndFeelCommon<juce::LookAndFeel_V2> {};

class Vorta4LookAndFeelV3 : public Vorta4LookAndFeelCommon<juce::LookAndFeel_V3> {
public:
    juce::Font getPopupMenuFont() override { return LookAndFeelFont(13.0f); }
    juce::Font getComboBoxFont(juce::ComboBox&) override { return LookAndFeelFont(13.0f); }
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
};

extern template class Vorta4LookAndFeelCommon<juce::LookAndFeel_V2>;
extern template class Vorta4LookAndFeelCommon<juce::LookAndFeel_V3>;

}  // namespace zorvogui
}  // namespace legacy
