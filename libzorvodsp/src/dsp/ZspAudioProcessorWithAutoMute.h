// A processor that knows which of its inlets and outlets are connected and which inlets carry
// signal: the base then silences blocks nobody listens to, and Process can skip inactive
// inlets (isInletActive). Auto-mute stays off until EnableAutoMute or SetAutoMuteThreshold.
#pragma once

#include "dsp/ZspAudioProcessorBase.h"
#include "dsp/ZspInletsActivityAnalyzer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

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
    // Whether this block renders the inlet: active, or inactive but not yet settled (without
    // auto-mute: connected); a follower answers with its parent's. Inline: the stages of a
    // source's path ask it per source and block.
    bool IsInletActive(unsigned int inlet) const noexcept
    {
        AudioProcessorWithAutoMute const* source = this;
        while (source->activitySource != nullptr)
            source = source->activitySource;
        return source->rendersInlet(inlet);
    }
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

    // What an inlet's path renders changed (its source moved, one of its filters or panning
    // settings): an inactive inlet is rendered, on its silence, for the settling time again
    // (getSettlingSamples), so that the ramps and cross-fades the change started run as they
    // would without auto-mute. Any thread (the audio thread's messages, a reader's beside it):
    // the request is taken by the next block; nothing allocates.
    void WakeInlet(unsigned int inlet) noexcept;
    void WakeAllInlets() noexcept;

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
    // How long (samples, at the present rate) the work of an inlet can still sound or change
    // after its input fell silent or its settings changed: delay lines that still hold its
    // signal, ramps and cross-fades under way. An inlet the analyzer finds inactive is still
    // reported active (isInletActive) until it has been silent and unchanged that long, so
    // that what a processor then skips is exact silence at rest, and a source that sounds again
    // starts from where it would stand without auto-mute. 0 here (a processor without such
    // state); asked once a block.
    virtual unsigned long getSettlingSamples() const { return 0; }
    // Whether the work of an inlet, fed silence, now gives exact silence and keeps its state (no
    // memory still ringing, nothing moving): asked once a block for an inactive inlet whose
    // settling time has passed, until it answers true; the inlet is rendered on its silence until
    // then, so that what is skipped is exactly what rendering would give. True here.
    virtual bool isInletAtRest(unsigned int /*inlet*/) { return true; }

    InletsActivityAnalyzer analyzer;

private:
    bool rendersInlet(unsigned int inlet) const noexcept
    {
        if (!holding)
            return inlet < analyzer.GetActivity().Size() && analyzer.IsInletActive(inlet);
        return inlet < rendered.Size() && rendered.Get(inlet);
    }

    AudioProcessorWithAutoMute const* activitySource = nullptr;
    // Per inlet: the samples of silence rendered since the analyzer found it inactive or since it
    // was woken, up to the settling time; and whether this block renders it.
    Vector<unsigned long> settledSamples;
    VectorBoolean rendered;
    // Per inlet: settled and found at rest (isInletAtRest), so skipped until it sounds or wakes.
    VectorBoolean resting;
    // Wake requests, one flag per inlet and one for all, with a flag that any inlet's is set:
    // written by any thread, taken (the counters reset) by the block.
    std::unique_ptr<std::atomic<std::uint8_t>[]> wakeRequests;
    unsigned long numWakeRequests = 0;
    std::atomic<bool> someWakeRequested{false};
    std::atomic<bool> allWakeRequested{false};
    void sizeWakeRequests(unsigned long count);
    void takeWakeRequests() noexcept;
    // Whether this block's `rendered` applies (auto-mute on); off, the analyzer's flags do.
    bool holding = false;
};

} // namespace zsp
