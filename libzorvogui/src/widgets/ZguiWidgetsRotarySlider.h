// The rotary knob: a slider turning over 306 degrees (a 54-degree gap at the bottom) with an
// editable value box under it, and the same knob with a caption above it. Everything runs on
// the JUCE message thread.
#pragma once

#include "widgets/ZguiWidgetsValue.h"

namespace widgets
{

class RotarySlider : public Slider
{
public:
    explicit RotarySlider(unsigned int valueBoxWidth);
    ~RotarySlider() override;

    class LookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        LookAndFeel();
        void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position,
                              float startAngle, float endAngle, juce::Slider& slider) override;
        juce::Label* createSliderTextBox(juce::Slider& slider) override;
        juce::Font getSliderPopupFont(juce::Slider& slider) override;
        juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;
    };

    LookAndFeel& GetLookAndFeel() noexcept { return lookAndFeel; }

private:
    LookAndFeel lookAndFeel;
};

class RotarySliderWithLabel : public RotarySlider
{
public:
    explicit RotarySliderWithLabel(unsigned int valueBoxWidth);
    ~RotarySliderWithLabel() override;

    void SetLabel(zsp::String const& text);
    void SetLabelFont(juce::Font const& font);
    Label& GetLabel() noexcept { return label; }

private:
    Label label;
};

} // namespace widgets
