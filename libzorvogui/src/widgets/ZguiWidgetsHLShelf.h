// The shelving-filter editor: six knobs for the three-band shelving filter's global gain, band
// gains (dB) and crossovers (Hz), mute, bypass and reset buttons, a title, and the filter's
// magnitude response above them. An OSC node (the filter's vocabulary, a few addresses of its
// own and everything its display takes); listeners hear every parameter change. JUCE message
// thread (Max's main thread) only.
#pragma once

#include "common/ZguiComponent.h"
#include "containers/ZspVector.h"
#include "dsp/ZspHLShelf.h"
#include "widgets/ZguiWidgetsButtons.h"
#include "widgets/ZguiWidgetsFrequencyResponse.h"
#include "widgets/ZguiWidgetsLists.h"
#include "widgets/ZguiWidgetsRotarySlider.h"
#include "widgets/ZguiWidgetsValue.h"

namespace widgets
{

class HLShelf : public zgui::ComponentWithOscInterface, private juce::Slider::Listener, private juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Every change: the knob values (mute and bypass fields false) and both switches.
        virtual void ParametersChanged(HLShelf const& shelf, zsp::HLShelf::Parameters const& parameters, bool bypass,
                                       bool mute) = 0;
        virtual void WindowClose(HLShelf const&) {}
    };

    HLShelf();
    ~HLShelf() override;

    // Null and repeated listeners are ignored; listeners are not owned and never removed.
    void AddListener(Listener* listener);
    void SetTitle(zsp::String const& text);
    void SetBypass(bool bypass, bool notify);
    void SetMute(bool mute, bool notify);
    bool IsBypassed() const { return bypassButton.getToggleState(); }
    bool IsMuted() const { return muteButton.getToggleState(); }
    void SetCurveColor(juce::Colour const& colour);
    void SetForegroundColor(juce::Colour const& colour);
    void ResetToDefaults(bool notify);
    // The knob values; mute and bypass false.
    zsp::HLShelf::Parameters GetParametersFromKnobs() const;

    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    // "/params" with the effective values: muted −200 0 0 0 250 4000, bypassed the gains at 0.
    zsp::OscBundle Bang() const override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;
    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void disableTooltipWindow() override;

    // For hosts and tests.
    FrequencyResponseDisplay& GetDisplay() noexcept { return display; }
    RotarySliderWithLabel& GetKnob(unsigned int index) noexcept; // G0, Gl, Gm, Gh, fl, fh
    MuteButton& GetMuteButton() noexcept { return muteButton; }
    ResetButton& GetResetButton() noexcept { return resetButton; }
    BypassButton& GetBypassButton() noexcept { return bypassButton; }
    Label& GetTitle() noexcept { return title; }

private:
    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;

    void customizeSliders();
    void updateCurve();
    void notifyParametersChanged(zsp::HLShelf::Parameters const& parameters);
    bool processMessageInternal(zsp::OscMessage const& message, zsp::MessageFlag const& flag);
    // Enabled state of the six knobs and the three buttons, then `keep` enabled again.
    void setControlsEnabled(bool enabled, juce::Button* keep);
    void setKnobs(zsp::HLShelf::Parameters const& parameters, bool notify);

    juce::SharedResourcePointer<TooltipWindow> tooltipWindow;
    RotarySliderWithLabel sliderG0{50}, sliderGl{50}, sliderGm{50}, sliderGh{50}, sliderFl{50}, sliderFh{50};
    MuteButton muteButton;
    ResetButton resetButton;
    BypassButton bypassButton;
    FrequencyResponseDisplay display;
    Label title;
    zsp::Vector<Listener*> listeners;
    juce::Colour backgroundColour{0xffdbdbdbu};
};

} // namespace widgets
