// Text buttons with one shared look (rounded gradient body, highlight line, dark outline): a
// toggle button, a push button, a radio group built from toggle buttons, and preset mute,
// bypass and reset buttons. Everything runs on the JUCE message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "common/ZspString.h"
#include "containers/ZspStringArray.h"
#include "containers/ZspVector.h"

namespace widgets
{

// Each instance carries its own LookAndFeel object with its own font, so restyling one button
// leaves the others alone. The constructor text becomes the button text, while the component name
// is the fixed "new toggle button"; find a button by its text, not by its name.
class ToggleTextButton : public juce::TextButton
{
public:
    explicit ToggleTextButton(zsp::String const& text);
    ~ToggleTextButton() override;

    void SetTextOnColor(juce::Colour const& colour);
    void SetTextOffColor(juce::Colour const& colour);
    void SetOnColor(juce::Colour const& colour);
    void SetOffColor(juce::Colour const& colour);
    void SetFont(juce::Font const& font);
    void SetTooltip(zsp::String const& text);
    void SetToggleState(bool state, bool notify);
    void AddListener(juce::Button::Listener* listener);

    class LookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        LookAndFeel();
        ~LookAndFeel() override = default;
        void drawButtonBackground(juce::Graphics& g, juce::Button& button, juce::Colour const& backgroundColour,
                                  bool isMouseOverButton, bool isButtonDown) override;
        juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
        // Static and fed only through its arguments, so that PushButton can draw the same body
        // without a ToggleTextButton instance. A change here alters both kinds of button.
        static void drawButtonShape(juce::Graphics& g, juce::Path const& outline, juce::Colour baseColour,
                                    float height);
        juce::Font font;
    };

    LookAndFeel& GetLookAndFeel() noexcept { return lookAndFeel; }

private:
    // Held by value, so it is destroyed before the juce::TextButton base. A component still using
    // it through setLookAndFeel has to let go of it before that point.
    LookAndFeel lookAndFeel;
};

class PushButton : public juce::TextButton
{
public:
    explicit PushButton(zsp::String const& text);
    ~PushButton() override;

    void SetFont(juce::Font const& font);
    void SetTooltip(zsp::String const& text);

    class LookAndFeel : public juce::LookAndFeel_V3
    {
    public:
        LookAndFeel();
        ~LookAndFeel() override = default;
        void drawButtonBackground(juce::Graphics& g, juce::Button& button, juce::Colour const& backgroundColour,
                                  bool isMouseOverButton, bool isButtonDown) override;
        juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
        static void drawButtonShape(juce::Graphics& g, juce::Path const& outline, juce::Colour baseColour,
                                    float height)
        {
            ToggleTextButton::LookAndFeel::drawButtonShape(g, outline, baseColour, height);
        }
        juce::Font font;
    };

    LookAndFeel& GetLookAndFeel() noexcept { return lookAndFeel; }

private:
    LookAndFeel lookAndFeel;
};

// A row or column of toggle buttons of which exactly one is on.
class RadioButton : public juce::Component, public juce::Button::Listener
{
public:
    // Hides the name Listener inherited from juce::Button::Listener. Inside this class, Listener
    // means an observer of the whole group, while the inherited interface receives the clicks of
    // the single members.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void RadioButtonChanged(RadioButton& radio) = 0;
    };

    RadioButton(unsigned int numButtons, bool vertical);
    ~RadioButton() override;

    // Listeners are not owned and must outlive the group; null and duplicates are ignored.
    void addListener(Listener* listener);
    unsigned int GetNumButtons() const noexcept { return static_cast<unsigned int>(buttons.Size()); }
    // Exact (case-sensitive) text match; -1 when no member carries the text.
    int GetButtonIndex(zsp::String const& text) const;
    void SetSelectedButton(zsp::String const& text, bool notify);
    zsp::String GetSelectedButtonText() const;
    void SetTooltip(zsp::String const& text);
    void SetFont(juce::Font const& font);
    void SetOnColor(juce::Colour const& colour);
    void SetButtonsText(zsp::StringArray const& texts);
    // An index past the last member changes nothing: SetButtonText(7, ...) on a group of three
    // leaves all texts as they were.
    void SetButtonText(unsigned int index, zsp::String const& text);
    // The index goes straight to the vector, so keep it below GetNumButtons().
    ToggleTextButton* GetButton(unsigned int index) const { return buttons[index]; }

    // Shares the length equally, rounded down: 100 pixels for three members gives 33 each and
    // leaves the last pixel column empty. A group of zero members can be resized too.
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    // Hover and press changes do not affect the selection, so only buttonClicked reacts.
    void buttonStateChanged(juce::Button*) override {}

private:
    // The position in this vector is the index that GetButton, GetButtonIndex and SetButtonText
    // work with.
    zsp::Vector<ToggleTextButton*> buttons;
    bool vertical;
    zsp::Vector<Listener*> listeners;
};

class MuteButton : public ToggleTextButton
{
public:
    explicit MuteButton(zsp::String const& text);
};

class BypassButton : public ToggleTextButton
{
public:
    explicit BypassButton(zsp::String const& text);
};

class ResetButton : public PushButton
{
public:
    explicit ResetButton(zsp::String const& text);
};

} // namespace widgets
