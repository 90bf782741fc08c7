#pragma once
// Sketch of the modelled impulse response above the time-structure sliders: direct sound, early
// reflections (heights from the early gains), cluster reflections and three late-decay envelopes
// on a time axis in ms; the wheel zooms the axis (100..800 ms visible). Main thread only.

#include "reverb/VortaDelayDistribution.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace legacy {
namespace zorvogui {

class ImpulseResponseComponent : public juce::Component {
public:
    explicit ImpulseResponseComponent(unsigned numInternals);
    ~ImpulseResponseComponent() override;

    void SetEarlyStart(float ms);
    void SetEarlyEnd(float ms);
    void SetEarlyDistribution(float distribution);
    void SetEarlyShape(float shape);
    void SetClusterStart(float ms);  // absolute time; kept relative to the early start
    void SetClusterEnd(float ms);    // absolute time; kept relative to the early end
    void SetClusterDistribution(float distribution);
    void SetReverbStart(float ms);
    void SetDecayTime(float seconds);
    void SetRelativeDecayLow(float factor);
    void SetRelativeDecayMedium(float factor);
    void SetRelativeDecayHigh(float factor);

    float GetZoom() const { return zoom; }
    float GetSpan() const { return 200.0f / zoom; }  // visible ms
    float GetClusterStartOffset() const { return clusterStartOffset; }
    float GetClusterEndOffset() const { return clusterEndOffset; }
    const float* GetEarlyDelays() const { return earlyDelays.GetDelays(); }
    const float* GetClusterDelays() const { return clusterDelays.GetDelays(); }
    const std::vector<float>& GetEarlyGains() const { return earlyGains; }
    // Bounds of the low (0), medium (1) and high (2) envelopes.
    juce::Rectangle<float> GetEnvelopeBounds(int band) const { return envelopes[band].getBounds(); }
    // The times (ms) of the grid lines.
    std::vector<int> GetGridTimes() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    void updateEarly();
    void updateCluster();

    float decayTime = 1.995f;
    float relativeDecay[3] = {1.0f, 1.0f, 0.5f};
    std::vector<float> earlyGains;
    unsigned n;
    float reverbStart = 95.37f;
    Vorta::DelayDistribution earlyDelays;
    Vorta::DelayDistribution clusterDelays;
    float earlyShape = 0.5f;
    float earlyStart = 22.22f, earlyEnd = 39.71f, earlyDistribution = 0.5f;
    float clusterStartOffset = 42.47f, clusterEndOffset = 105.64f, clusterDistribution = 0.5f;
    float zoom = 0.5f;
    juce::Path frame;
    juce::Path envelopes[3];
};

}  // namespace zorvogui
}  // namespace legacy
