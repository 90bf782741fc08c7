#pragma once
// The response view of one high/low shelving filter: its magnitude response over 20 Hz..20 kHz
// (log) and -30..+30 dB, with three band-gain handles and two crossover handles edited by mouse
// drag and wheel. Main (message) thread only.

#include "component/ZorvoGuiComponent.h"
#include "filters/ZorvoDspEqualizer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

namespace legacy {
namespace zorvogui {

class HLShelfFrequencyResponseComponent;

class HLShelfFrequencyResponseComponentListener {
public:
    virtual ~HLShelfFrequencyResponseComponentListener() = default;
    virtual void HLShelfParametersChanged(HLShelfFrequencyResponseComponent* view) = 0;
    virtual void HLShelfCloseRequested() {}
};

class HLShelfFrequencyResponseComponent : public Component {
public:
    enum Handle { kNoHandle = -1, kLowBand = 0, kMidBand = 1, kHighBand = 2, kLowCrossover = 3, kHighCrossover = 4 };

    explicit HLShelfFrequencyResponseComponent(const juce::String& name);
    ~HLShelfFrequencyResponseComponent() override;

    // Each stores the value unchanged (the model clamps its own copy), notifies and repaints.
    void SetGain(float db);
    void SetLowGain(float db);
    void SetMidGain(float db);
    void SetHighGain(float db);
    void SetLowFrequency(float hz);
    void SetHighFrequency(float hz);
    // Nothing happens unless a value differs or force is set.
    void SetParameters(const zorvodsp::HLShelfParameters& parameters, bool notify, bool force);
    void ResetParameters();  // defaults, always notifies
    zorvodsp::HLShelfParameters GetParameters() const { return parameters; }
    int GetSelectedHandle() const { return selected; }

    void addListener(HLShelfFrequencyResponseComponentListener* listener);
    void removeListener(HLShelfFrequencyResponseComponentListener* listener);
    void NotifyParametersChanged();
    void NotifyCloseRequested();

    // Axes: pixels of a frequency (Hz) and of a gain (dB) in this view.
    float FrequencyToX(float hz) const;
    float GainToY(float db) const;
    // Handle centres and half side (pixels).
    juce::Point<float> GetBandCentre(int band) const;
    float GetHandleRadius() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    static const juce::Colour kCurveColour;

private:
    void changed();

    Vorta4LookAndFeelV2 ownLookAndFeel;
    zorvodsp::HLShelfModel model;
    zorvodsp::HLShelfParameters parameters;
    int selected = kNoHandle;
    bool pressed = false;  // between mouseDown and mouseUp
    std::set<HLShelfFrequencyResponseComponentListener*> listeners;
    juce::Path outline;
};

}  // namespace zorvogui
}  // namespace legacy
