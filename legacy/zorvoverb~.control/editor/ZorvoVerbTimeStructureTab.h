#pragma once
// The editor's "Time Structure" tab (920 x 400): the impulse-response sketch across the top, the
// decay times and crossover frequencies, the early/cluster time structure with the room size it
// can be derived from, and the options (gain, air absorption and its frequency, infinite decay,
// Reset). Sliders report asynchronously (JUCE's async update), the two toggles at once; every
// report reaches the listeners with the parameter's number. Message thread only.

#include "ZorvoVerbImpulseResponse.h"
#include "ZorvoVerbReverbParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace legacy {
namespace zorvogui {

class ZorvoVerbTimeStructureTabComponent;

class ZorvoVerbTimeStructureListener {
public:
    virtual ~ZorvoVerbTimeStructureListener() = default;
    // index: the parameter's number (ZorvoVerbReverbParameters::Index).
    virtual void ZorvoVerbTimeStructureChanged(ZorvoVerbTimeStructureTabComponent* tab, const int& index) = 0;
};

class ZorvoVerbTimeStructureTabComponent : public juce::Component,
                                           public juce::Slider::Listener,
                                           public juce::Button::Listener {
public:
    // Slot of the room-size slider beside the parameters' numbers (it is not a parameter).
    static constexpr int kRoomSize = ZorvoVerbReverbParameters::kCount;

    ZorvoVerbTimeStructureTabComponent(const juce::String& name, int numInternals);
    ~ZorvoVerbTimeStructureTabComponent() override;

    // Each brings the value within its bounds (some read the neighbouring sliders, so the order of
    // calls matters), moves the slider, writes the value text and updates the sketch. With notify
    // the slider reports later, and only if its value changed.
    void SetGain(float value, bool notify);
    void SetTr0(float value, bool notify);
    void SetTrl(float value, bool notify);
    void SetTrm(float value, bool notify);
    void SetTrh(float value, bool notify);
    void SetFl(float value, bool notify);
    void SetFh(float value, bool notify);
    void SetEarlyMin(float value, bool notify);
    void SetEarlyMax(float value, bool notify);
    void SetEarlyDistr(float value, bool notify);
    void SetEarlyShape(float value, bool notify);
    void SetEarlyWidth(float value, bool notify);
    void SetClusterMin(float value, bool notify);
    void SetClusterMax(float value, bool notify);
    void SetClusterDistr(float value, bool notify);
    void SetReverbStart(float value, bool notify);
    void SetModalDensity(float value, bool notify);
    void SetAirFrequency(float value, bool notify);
    // Room volume (m^3, 10..15000): derives the early/cluster structure, reverb start and modal
    // density silently; only the room-size slider itself reports.
    void SetRoomSize(float value, bool notify);
    // Every parameter (room size back to 2000 first); the toggles report at once when notifying.
    void SetAllParameters(const ZorvoVerbReverbParameters& values, bool notify);
    void ResetToDefaults();

    // The widget's current value into the record's field (an index outside 0..19 does nothing).
    void GetParameter(ZorvoVerbReverbParameters& record, int index) const;
    void GetAllParameters(ZorvoVerbReverbParameters& record) const;

    void addListener(ZorvoVerbTimeStructureListener* listener);
    void removeListener(ZorvoVerbTimeStructureListener* listener);
    // Last listener first; a listener may remove itself during its call.
    void NotifyTimeStructureChanged(int index);

    // Widgets, for the editor's tests and snapshots: sliders by parameter number or kRoomSize
    // (nullptr for the two toggles' numbers), their value and name labels.
    juce::Slider* GetSlider(int index) const { return sliders[static_cast<size_t>(index)]; }
    juce::Label* GetValueLabel(int index) const { return valueLabels[static_cast<size_t>(index)]; }
    juce::Label* GetNameLabel(int index) const { return nameLabels[static_cast<size_t>(index)]; }
    juce::ToggleButton& GetAirToggle() const { return *airToggle; }
    juce::ToggleButton& GetInfiniteToggle() const { return *infiniteToggle; }
    juce::TextButton& GetResetButton() const { return *resetButton; }
    ImpulseResponseComponent& GetImpulseResponse() const { return *impulseResponse; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void buttonClicked(juce::Button* button) override;

    // The value texts: two or one decimals rounded half away from zero, or (decimals 0) the
    // integer part; C locale, no sign on a rounded zero.
    static juce::String FormatValue(float value, int decimals);

private:
    static constexpr size_t kSlots = static_cast<size_t>(kRoomSize) + 1;

    void setParameter(int index, float value, bool notify);
    float sliderValue(int index) const;
    juce::Slider& makeSlider(int index);
    juce::Label& makeLabel(juce::Label*& slot, const char* text, float fontHeight, bool right);
    juce::GroupComponent& makeGroup(const char* text, bool blackText);

    int numInternals;
    std::vector<ZorvoVerbTimeStructureListener*> listeners;

    // Children in creation order, which is also their stacking order; deleted in the same order.
    std::vector<std::unique_ptr<juce::Component>> children;
    juce::GroupComponent* optionsGroup = nullptr;
    juce::GroupComponent* frequenciesGroup = nullptr;
    juce::GroupComponent* decayGroup = nullptr;
    juce::GroupComponent* timeStructureGroup = nullptr;
    ImpulseResponseComponent* impulseResponse = nullptr;
    std::array<juce::Slider*, kSlots> sliders{};
    std::array<juce::Label*, kSlots> valueLabels{};
    std::array<juce::Label*, kSlots> nameLabels{};
    juce::ToggleButton* airToggle = nullptr;
    juce::ToggleButton* infiniteToggle = nullptr;
    juce::TextButton* resetButton = nullptr;
};

}  // namespace zorvogui
}  // namespace legacy
