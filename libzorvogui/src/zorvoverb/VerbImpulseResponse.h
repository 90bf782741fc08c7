// A schematic room impulse response drawn from the reverberation engine's time structure: the
// direct sound, the early reflections and the cluster (times from the engine's own delay-set
// generator, levels from its early-gain recipe) and the decay envelopes of the tail in three
// bands, over a time axis in milliseconds that the mouse wheel zooms. Passive: the Delays page
// pushes values in with the setters (which do not repaint) and repaints once. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "containers/ZspVector.h"
#include "room/VortaDelgen.h"

#include <chrono>

namespace zgui
{

class ImpulseResponseComponent : public juce::Component
{
public:
    using Seconds = std::chrono::duration<double>;

    // n reflections in each delay set (the editor uses 8).
    explicit ImpulseResponseComponent(unsigned int n);
    ~ImpulseResponseComponent() override;

    // Times in milliseconds. The cluster bounds are kept relative to the early ones as they stand,
    // so set the early values first.
    void SetEarlyStart(double ms);
    void SetEarlyEnd(double ms);
    void SetEarlyDistribution(double distribution);
    void SetClusterStart(double ms);
    void SetClusterEnd(double ms);
    void SetClusterDistribution(double distribution);
    void SetReverbStart(double ms);
    void SetDecayTime(Seconds decay);
    void SetRelativeDecayLow(double factor);
    void SetRelativeDecayMedium(double factor);
    void SetRelativeDecayHigh(double factor);
    void SetRoomOffset(double ms);

    void mouseWheelMove(juce::MouseEvent const& event, juce::MouseWheelDetails const& wheel) override;
    void paint(juce::Graphics& g) override;

    static constexpr double minZoom = 0.25; // 800 ms across the width
    static constexpr double maxZoom = 2.0;  // 100 ms

    // For tests and the page: the model as it stands.
    double GetZoom() const noexcept { return zoom; }
    double GetVisibleSpan() const noexcept { return 200.0 / zoom; } // ms
    double GetEarlyStart() const noexcept { return earlyStart; }
    double GetEarlyEnd() const noexcept { return earlyEnd; }
    double GetClusterStartOffset() const noexcept { return clusterStartOffset; }
    double GetClusterEndOffset() const noexcept { return clusterEndOffset; }
    zsp::Vector<double> const& GetEarlyDelays() const noexcept { return earlyDelays.GetDelays(); }
    zsp::Vector<double> const& GetClusterDelays() const noexcept { return clusterDelays.GetDelays(); }
    zsp::Vector<double> const& GetEarlyGains() const noexcept { return earlyGains; }
    // The labelled grid times (ms) and the x of every drawn reflection line, in drawing order
    // (the n early lines, then the n × n cluster lines).
    std::vector<int> GetGridLabels() const;
    std::vector<float> GetReflectionAbscissae() const;

private:
    float timeToX(double ms) const noexcept;
    void updateEarly();
    void updateCluster();

    Seconds decayTime{1.995};
    double relativeDecayLow = 1.0;
    double relativeDecayMedium = 1.0;
    double relativeDecayHigh = 0.5;
    zsp::Vector<double> earlyGains;
    zsp::Vector<double> clusterGains;
    double directLevel = 1.0, earlyLevel = 1.0, clusterLevel = 1.0, tailLevel = 1.0;
    unsigned int n;
    double reverbStart = 95.37;
    Vorta::Delgen earlyDelays;
    Vorta::Delgen clusterDelays;
    double roomOffset = 0.0;
    double earlyShape = 0.5;
    double earlyStart = 22.22;
    double earlyEnd = 39.71;
    double earlyDistribution = 0.5;
    double clusterStartOffset = 42.47;
    double clusterEndOffset = 105.64;
    double clusterDistribution = 0.5;
    double zoom = 0.5;
};

} // namespace zgui
