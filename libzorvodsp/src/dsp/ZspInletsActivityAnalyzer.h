// Which signal inlets and outlets have a patch cord (as the host reports when it prepares its
// audio chain), and which connected inlets have carried a non-zero sample recently (auto-mute).
#pragma once

#include "containers/ZspVector.h"
#include "containers/ZspVectorBoolean.h"
#include "dsp/ZspAudioBuffer.h"

#include <atomic>
#include <chrono>

namespace zsp
{

class InletsOutletsConnectionsStatus
{
public:
    // Everything counts as connected until the host says otherwise.
    InletsOutletsConnectionsStatus(unsigned int numInputs, unsigned int numOutputs);
    virtual ~InletsOutletsConnectionsStatus();

    // Hooks run by the owner when the number of inlets changes; nothing here.
    virtual void setNumInputs(unsigned int numInputs);
    virtual void markAllInletsAsConnected();

    // One flag per signal inlet (outlet): true when it has at least one cord.
    VectorBoolean& GetInletConnections() noexcept { return inletConnections; }
    VectorBoolean const& GetInletConnections() const noexcept { return inletConnections; }
    VectorBoolean& GetOutletConnections() noexcept { return outletConnections; }
    VectorBoolean const& GetOutletConnections() const noexcept { return outletConnections; }

protected:
    VectorBoolean inletConnections;
    VectorBoolean outletConnections;
};

class InletsActivityAnalyzer : public InletsOutletsConnectionsStatus
{
public:
    // The largest threshold, in seconds; the smallest is 1 s.
    static constexpr double MaxThreshold = 500.0;
    static constexpr double MinThreshold = 1.0;
    static constexpr double DefaultThreshold = 20.0;

    // Every inlet active, counters 0, disabled, 20 s at 44100 Hz.
    InletsActivityAnalyzer(unsigned int numInputs, unsigned int numOutputs);
    ~InletsActivityAnalyzer() override;

    // Resizes the activity flags and the counters (new entries 0).
    void setNumInputs(unsigned int numInputs) override;
    // Every counter 0, every inlet active.
    void markAllInletsAsConnected() override;

    void Enable(bool enable) noexcept { enabled = enable; }
    bool IsEnabled() const noexcept { return enabled; }
    // Not above 0: disables and keeps the threshold. Otherwise enables, clamps to 1-500 s and
    // converts to samples at the analyzer's rate.
    void SetThreshold(std::chrono::duration<double> const& threshold) noexcept;
    std::chrono::duration<double> GetThreshold() const noexcept { return std::chrono::duration<double>(threshold); }
    unsigned long GetThresholdInSamples() const noexcept { return thresholdInSamples; }
    // The rate that turns the threshold into samples.
    void SetSamplerate(double samplerate) noexcept;
    double GetSamplerate() const noexcept { return samplerate; }

    // The activity of every inlet for the coming block (disabled: active when connected;
    // enabled: inactive after the threshold's worth of consecutive exact zeros, active again on
    // the first block with any other value). Reads no further than the first non-zero sample;
    // allocates nothing.
    void Update(AudioBufferBase<float> const& inputs) noexcept;

    bool IsInletActive(unsigned int inlet) const noexcept { return activity.Get(inlet); }
    VectorBoolean const& GetActivity() const noexcept { return activity; }
    // The number of active inlets as the last Update (or reset) left it: a copy that block
    // publishes, so any thread may read it while the next block updates the flags.
    unsigned long GetNumActive() const noexcept { return numActive.load(std::memory_order_relaxed); }
    unsigned long GetSilentSampleCount(unsigned int inlet) const noexcept { return silentSamples[inlet]; }

private:
    void updateThresholdInSamples() noexcept;
    void publishActivity() noexcept { numActive.store(activity.CountTrue(), std::memory_order_relaxed); }

    VectorBoolean activity;
    Vector<unsigned long> silentSamples;
    double samplerate = 44100.0;
    bool enabled = false;
    double threshold = DefaultThreshold;
    unsigned long thresholdInSamples = 882000;
    std::atomic<unsigned long> numActive{0};
};

} // namespace zsp
