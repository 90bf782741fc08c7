// A processor that knows which of its inlets and outlets are connected and which inlets carry
// signal: the base then silences blocks nobody listens to, and Process can skip inactive
// inlets (isInletActive). Auto-mute stays off until EnableAutoMute or SetAutoMuteThreshold.
#pragma once

#include "dsp/ZspAudioProcessorBase.h"
#include "dsp/ZspInletsActivityAnalyzer.h"

#include <chrono>

namespace zsp
{

class AudioProcessorWithAutoMute : public AudioProcessorBase
{
public:
    AudioProcessorWithAutoMute(unsigned int numInputs, unsigned int numOutputs);
    ~AudioProcessorWithAutoMute() override;

    // The host's connection counts, one per signal inlet then one per signal outlet; with
    // multichannel, one count per side (counts[0] inlets, counts[1] outlets, or counts[0] for
    // the outlets of a processor without inlets). Activity and counters are left alone.
    virtual void SetInletsAndOutletsStatus(short const* connectionCounts, bool multichannel);
    // Stores the flag only.
    virtual void EnableAutoMute(bool enable);
    // Not above 0 disables auto-mute (the threshold stays); otherwise enables it with the
    // threshold clamped to 1-500 s. The threshold counts seconds at the processor's rate.
    virtual void SetAutoMuteThreshold(std::chrono::duration<double> const& threshold);

    bool IsAutoMuteEnabled() const noexcept { return analyzer.IsEnabled(); }
    std::chrono::duration<double> GetAutoMuteThreshold() const noexcept { return analyzer.GetThreshold(); }

    // Queries; an index past the matching count answers false.
    bool IsChannelConnected(unsigned int channel) const { return isChannelConnected(channel); }
    bool IsOutletConnected(unsigned int outlet) const { return isOutletConnected(outlet); }
    bool IsInletActive(unsigned int inlet) const { return isInletActive(inlet); }
    bool AreAllInletsAndOutletsConnected() const noexcept;
    unsigned long GetNumConnectedInlets() const noexcept { return analyzer.GetInletConnections().CountTrue(); }
    unsigned long GetNumConnectedOutlets() const noexcept { return analyzer.GetOutletConnections().CountTrue(); }
    // As the last block left it (a copy it publishes: any thread).
    unsigned long GetNumActiveInlets() const noexcept { return analyzer.GetNumActive(); }
    InletsActivityAnalyzer const& GetInletsActivityAnalyzer() const noexcept { return analyzer; }

    // For a processor that a parent runs on the signals of the parent's own inlets, inlet for
    // inlet (the bank of per-source filters, the panner of the sources): the parent's inlet
    // activity stands for this processor's own, so that the silence of an input is found once,
    // at the parent, and every stage of its path skips the inlet alike. nullptr: its own
    // analysis again. The parent outlives the link or breaks it first.
    void FollowInletsActivityOf(AudioProcessorWithAutoMute const* parent) noexcept { activitySource = parent; }
    AudioProcessorWithAutoMute const* GetInletsActivitySource() const noexcept { return activitySource; }

protected:
    // Inlet i and outlet i both connected.
    bool isChannelConnected(unsigned int channel) const override;
    bool isOutletConnected(unsigned int outlet) const override;
    bool isInletActive(unsigned int inlet) const override;
    bool atLeastOneOutletConnected() const override;
    // A changed count marks every inlet (outlet) connected, every inlet active and resets the
    // counters. Derived processors that override these call them first.
    void setNumInputs(unsigned int numInputs) override;
    void setNumOutputs(unsigned int numOutputs) override;
    // Updates the inlet activity for the block (nothing while it follows a parent's). Derived
    // processors that override it call it.
    void aboutToProcess(AudioBufferBase<float> const& inputs) override;

    InletsActivityAnalyzer analyzer;

private:
    AudioProcessorWithAutoMute const* activitySource = nullptr;
};

} // namespace zsp
