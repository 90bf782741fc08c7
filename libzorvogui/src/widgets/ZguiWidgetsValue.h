// Value and text controls: a slider whose value text knows the editors' units (dB, Hz, ms,
// degrees, metres), a compact number box, a label, a text editor with its own outline and a
// search field with a magnifying-glass icon. Everything runs on the JUCE message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "common/ZspString.h"
#include "containers/ZspStringArray.h"

#include <memory>

namespace widgets
{

class Slider : public juce::Slider
{
public:
    Slider();
    ~Slider() override = default;

    virtual void SetValue(double value, bool notify);
    void SetTextValueSuffix(zsp::String const& suffix);
    void SetTooltip(zsp::String const& text);
    // The value text, chosen by the exact suffix (see the unit rules in the source).
    juce::String getTextFromValue(double value) override;
};

// A value box that reads and sets its value by dragging or typing; only its text is drawn.
class Numbox : public Slider
{
public:
    Numbox();
    ~Numbox() override;

    void SetFont(juce::Font const& font);

    class LookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        LookAndFeel();
        void drawRotarySlider(juce::Graphics&, int, int, int, int, float, float, float, juce::Slider&) override {}
        juce::Label* createSliderTextBox(juce::Slider& slider) override;
        juce::Font getSliderPopupFont(juce::Slider& slider) override;
        juce::Slider::SliderLayout getSliderLayout(juce::Slider& slider) override;
        juce::Font font;
    };

    LookAndFeel& GetLookAndFeel() noexcept { return lookAndFeel; }

private:
    LookAndFeel lookAndFeel;
};

// The value label of a slider, coloured from the slider's text-box colours (shared by the
// number box and the rotary knob).
juce::Label* CreateSliderValueLabel(juce::Slider& slider, juce::Font const& font, char const* componentName);

class Label : public juce::Label
{
public:
    explicit Label(zsp::String const& text);
    ~Label() override = default;

    // An equal text changes nothing and notifies nobody.
    void SetText(zsp::String const& text, bool notify);
    zsp::String GetText() const;
    void SetFont(juce::Font const& font) { setFont(font); }
    void SetJustificationType(juce::Justification::Flags const& flags) { setJustificationType(flags); }
    void JustifyRight() { setJustificationType(juce::Justification::centredRight); }
};

class TextEditor : public juce::TextEditor
{
public:
    explicit TextEditor(zsp::String const& emptyText);
    ~TextEditor() override;

    void SetText(zsp::String const& text, bool notify);
    zsp::String GetText() const;

    class LookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        LookAndFeel();
        void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
        // Rounded outline inset by 2 pixels when positive.
        float cornerSize = 0.0f;
    };

    LookAndFeel& GetLookAndFeel() noexcept { return lookAndFeel; }

private:
    LookAndFeel lookAndFeel;
};

class MagnifyingGlass : public juce::Component
{
public:
    MagnifyingGlass();
    ~MagnifyingGlass() override;
    void paint(juce::Graphics& g) override;
    juce::Colour backgroundColour = juce::Colours::transparentBlack;

private:
    std::unique_ptr<juce::Drawable> icon;
};

class SearchField : public juce::Component
{
public:
    SearchField();
    ~SearchField() override;

    bool IsEmpty() const;
    void Reset(bool notify);
    // The text split at each separator, empty pieces kept; empty text gives no piece.
    zsp::StringArray GetAllText(zsp::String const& separator) const;
    // Not owned; must outlive the field.
    void AddListener(juce::TextEditor::Listener* listener);
    void SetFont(juce::Font const& font);
    void resized() override;

    TextEditor& GetEditor() noexcept { return editor; }
    MagnifyingGlass& GetGlass() noexcept { return glass; }

private:
    TextEditor editor;
    MagnifyingGlass glass;
};

} // namespace widgets
