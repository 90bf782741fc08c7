#pragma once
// One shelving-filter editor of the filters tab (230 x 386): the response view, six vertical
// sliders (global, low, mid and high gain, low and high crossover) with value labels, and a reset
// button. Main (message) thread only.

#include "ZorvoGuiHLShelfFrequencyResponse.h"

#include <array>
#include <memory>

namespace legacy {
namespace zorvodsp {
// A gain's text: whole values without decimals, others with one; "+" before positive values.
String FormatGain(float value, bool withUnit);
}  // namespace zorvodsp

namespace zorvogui {

class HLShelfComponent : public Component,
                         public HLShelfFrequencyResponseComponentListener,
                         public juce::Slider::Listener,
                         public juce::Button::Listener {
public:
    explicit HLShelfComponent(const juce::String& name);
    ~HLShelfComponent() override;

    void addListener(HLShelfFrequencyResponseComponentListener* listener);
    void removeListener(HLShelfFrequencyResponseComponentListener* listener);
    // With notify false the sliders and labels show the values (within their ranges) silently first.
    void SetParameters(const zorvodsp::HLShelfParameters& parameters, bool notify, bool force);
    void Reset();
    zorvodsp::HLShelfParameters GetParameters() const { return response->GetParameters(); }

    HLShelfFrequencyResponseComponent& GetResponseView() { return *response; }
    juce::Slider& GetSlider(int index) { return *sliders[static_cast<size_t>(index)]; }  // G0 Gl Gm Gh fl fh
    juce::Label& GetValueLabel(int index) { return *values[static_cast<size_t>(index)]; }
    juce::TextButton& GetResetButton() { return *resetButton; }

    void HLShelfParametersChanged(HLShelfFrequencyResponseComponent* view) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void showValues(const zorvodsp::HLShelfParameters& p);

    std::unique_ptr<juce::GroupComponent> titleGroup, freqsGroup, gainsGroup;
    std::unique_ptr<HLShelfFrequencyResponseComponent> response;
    std::array<std::unique_ptr<juce::Slider>, 6> sliders;
    std::array<std::unique_ptr<juce::Label>, 6> names;
    std::array<std::unique_ptr<juce::Label>, 6> values;
    std::unique_ptr<juce::TextButton> resetButton;
};

}  // namespace zorvogui
}  // namespace legacy
