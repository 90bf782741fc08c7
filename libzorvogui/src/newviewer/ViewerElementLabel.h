// The two companions of a scene element: its text label (by default the element's number) and
// its level meter (a 5-pixel bar right of the icon showing a level sent by the patch, −60 to
// +6 dB). Both are children with the element's bounds, OSC nodes under the element's root
// ("/label" or "/name", "/vumeter") and follow the view's proportions. JUCE message thread only.
#pragma once

#include "common/ZguiComponent.h"
#include "newviewer/ViewerProportions.h"
#include "osc/ZspOscAddress.h"

namespace viewer
{

class ElementOnVortaViewer;

class LabelForElementOnVortaViewer : public zgui::ComponentWithOscInterface, private Proportions::Listener
{
public:
    explicit LabelForElementOnVortaViewer(ElementOnVortaViewer& element);
    ~LabelForElementOnVortaViewer() override;

    void SetLabel(zsp::String const& t);
    void SetColor(juce::Colour const& c, bool notify);

    void paint(juce::Graphics& g) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    void WorldScreenProportionChanged() override;

    zsp::String const& GetText() const noexcept { return text; }
    juce::Colour const& GetColor() const noexcept { return color; }
    juce::Font const& GetFont() const noexcept { return font; }
    juce::Justification const& GetJustification() const noexcept { return justification; }
    // Where paint draws the text, in the element's pixels.
    juce::Rectangle<int> GetTextBox() const;

private:
    ElementOnVortaViewer& element;
    zsp::OscAddress rootPattern;
    zsp::OscAddress namePattern;
    zsp::String text;
    juce::Colour color;
    juce::Justification justification{juce::Justification::centred};
    juce::Font font;
    float minFontHeight;
    float maxFontHeight = 20.0f;
};

class VumeterForElementOnVortaViewer : public zgui::ComponentWithOscInterface, private Proportions::Listener
{
public:
    explicit VumeterForElementOnVortaViewer(ElementOnVortaViewer& element);
    ~VumeterForElementOnVortaViewer() override;

    void paint(juce::Graphics& g) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    void WorldScreenProportionChanged() override;
    void updateRootOscPattern();

    // Limited to −60 … 6 dB; repaints only when the whole-decibel part changes.
    void SetLevel(float decibels);
    float GetLevel() const noexcept { return level; }

private:
    ElementOnVortaViewer& element;
    zsp::OscAddress rootPattern;
    float level = -60.0f;
};

} // namespace viewer
