// The "Delays" page of the reverberation editor: the time structure of the reverberation engine
// (early reflections, cluster, tail onset and modal density, room size and offset, reverberation
// time in three bands, air absorption, gain, infinite reverberation) on 18 knobs, two toggles
// and a reset button under the impulse-response sketch. Each edit leaves as one OSC message for
// the reverberation external after the ordering rules between the time-structure knobs; a new
// room size sets the time structure the engine recommends. Main thread only.
#pragma once

#include "common/ZguiComponent.h"
#include "widgets/ZguiWidgetsButtons.h"
#include "widgets/ZguiWidgetsRotarySlider.h"
#include "zorvoverb/VerbImpulseResponse.h"

namespace verb
{

class VerbComponent;

class DelaysComponent : public zgui::ComponentWithOscInterface,
                        private juce::Button::Listener,
                        private juce::Slider::Listener
{
public:
    enum Knob
    {
        gain,
        tr0,
        trl,
        trm,
        trh,
        fl,
        fh,
        airFreq,
        roomSize,
        earlyMin,
        earlyMax,
        earlyDistr,
        clusterMin,
        clusterMax,
        clusterDistr,
        reverbMin,
        modalDensity,
        roomOffset,
        numKnobs
    };

    explicit DelaysComponent(VerbComponent& owner);
    ~DelaysComponent() override;

    // Every control to its default; with notify each change runs its rule and is sent.
    void ResetToDefaults(bool notify);

    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    // Empty: the editor documents these addresses.
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    widgets::RotarySliderWithLabel& GetKnob(Knob knob) noexcept { return *knobs[knob]; }
    widgets::RotarySliderWithLabel const& GetKnob(Knob knob) const noexcept { return *knobs[knob]; }
    widgets::ToggleTextButton& GetAirButton() noexcept { return airButton; }
    widgets::ToggleTextButton& GetInfiniteButton() noexcept { return infiniteButton; }
    widgets::ResetButton& GetResetButton() noexcept { return resetButton; }
    zgui::ImpulseResponseComponent& GetSketch() noexcept { return sketch; }
    static double GetDefault(Knob knob);

private:
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;

    void initSlider(widgets::RotarySliderWithLabel& knob);
    void updateImpulseResponse();
    void send(char const* address, double value);
    void send(char const* address, bool value);
    double value(Knob knob) const { return knobs[knob]->getValue(); }
    // Gives the knob v (it snaps and limits it) without a notification.
    void setSilently(Knob knob, double v);
    void applyRoomSize();
    void resetPass(bool notify);

    unsigned int numDelays = 8;
    VerbComponent& owner;
    zgui::ImpulseResponseComponent sketch{8};
    widgets::RotarySliderWithLabel gainKnob{80}, tr0Knob{80}, trlKnob{80}, trmKnob{80}, trhKnob{80}, flKnob{80},
        fhKnob{80};
    widgets::ToggleTextButton airButton{zsp::String("air")};
    widgets::RotarySliderWithLabel airFreqKnob{80};
    widgets::ToggleTextButton infiniteButton{zsp::String("infinite")};
    widgets::ResetButton resetButton{zsp::String("reset")};
    widgets::RotarySliderWithLabel roomSizeKnob{80}, earlyMinKnob{80}, earlyMaxKnob{80}, earlyDistrKnob{80},
        clusterMinKnob{80}, clusterMaxKnob{80}, clusterDistrKnob{80}, reverbMinKnob{80}, modalDensityKnob{80},
        roomOffsetKnob{80};
    widgets::RotarySliderWithLabel* knobs[numKnobs];
};

} // namespace verb
