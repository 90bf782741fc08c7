// The light delay lines of the reverberation network: no OSC vocabulary, state or
// documentation of their own (the owner configures them and reports for them), and an option,
// on by default, to read at the nearest whole sample whenever no delay glide runs. Each line
// keeps the mode its owner asked for (requested) and the mode the next block is read with
// (current): the requested mode comes back with every new delay and lasts while it glides.
#pragma once

#include "delays/ZspDelayLine.h"
#include "dsp/ZspMultichannelProcessor.h"

namespace zsp
{

class DelayEconomy : public AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = Delay::Milliseconds;
    using InterpolationMode = Delay::InterpolationMode;

    DelayEconomy(Milliseconds maxDelay = Delay::DefaultDelayLineLength,
                 InterpolationMode mode = Delay::DefaultInterpolationMode);
    ~DelayEconomy() override;

    // Off: the requested mode is used at once and always.
    void SwitchToNearestDelayValueWhenPossible(bool enable) noexcept;
    bool IsSwitchingToNearestDelayValueWhenPossible() const noexcept { return m_switchToNearest; }

    // Requested and current mode.
    void SetInterpolationMode(InterpolationMode const& mode) noexcept;
    InterpolationMode GetRequestedInterpolationMode() const noexcept { return m_requestedMode; }
    // The mode the next block is read with.
    InterpolationMode GetInterpolationMode() const noexcept { return m_line.GetInterpolationMode(); }
    // Positive times only.
    void SetInterpolationTime(Milliseconds time) noexcept { m_line.SetInterpolationTime(time); }
    Milliseconds GetInterpolationTime() const noexcept { return m_line.GetInterpolationTime(); }

    // Negative delays are ignored; the requested mode comes back in every case.
    void SetDelay(Milliseconds delay, Immediateness const& immediateness);
    void SetDelayInSamples(double samples, Immediateness const& immediateness);
    Milliseconds GetDelay() const noexcept { return m_line.GetDelay(); }
    double GetDelayInSamples() const noexcept { return m_line.GetDelayInSamples(); }
    void SetMaxDelay(Milliseconds maxDelay) { m_line.SetMaxDelay(maxDelay); }

    Delay& GetLine() noexcept { return m_line; }
    Delay const& GetLine() const noexcept { return m_line; }

    // The switching rule, then the line.
    void Process(float* out, float const* in, unsigned long n);
    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;
    StringArray GetTextInfos() const override { return m_line.GetTextInfos(); }

protected:
    // The line (a sub-processor) is already updated: only the requested mode comes back.
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;

private:
    void applySwitchingRule() noexcept;
    void restoreRequestedMode() noexcept { m_line.SetInterpolationMode(m_requestedMode); }

    InterpolationMode m_requestedMode;
    Delay m_line; // its mode is the current mode
    bool m_switchToNearest = true;
};

// N channels, each delayed by its own economy line.
class MultiDelayEconomy : public MultichannelProcessor<DelayEconomy>
{
public:
    using Milliseconds = Delay::Milliseconds;
    using InterpolationMode = Delay::InterpolationMode;

    // A maximum from 0 up becomes every line's maximum exactly (without the line's margin).
    MultiDelayEconomy(unsigned int numChannels, Milliseconds maxDelay);
    ~MultiDelayEconomy() override;

    DelayEconomy& GetChannel(unsigned int channel) noexcept { return *processors[channel]; }

    // Channel indices are below the number of channels (not checked).
    void SetInterpolationMode(InterpolationMode const& mode) noexcept;
    // Throws for a name outside the table before any channel changes.
    void SetInterpolationMode(String const& name);
    // The mode channel 0 currently reads with (nearest while it is switched); empty without
    // channels.
    String GetInterpolationModeAsString() const;
    // Channel 0's (the default without channels).
    Milliseconds GetInterpolationTime() const noexcept;
    // Positive times only, on every channel.
    void SetInterpolationTime(Milliseconds time) noexcept;
    void SetDelay(unsigned int channel, Milliseconds delay, Immediateness const& immediateness);
    void SetDelayInSamples(unsigned int channel, double samples, Immediateness const& immediateness);
    // Target delays in ms; one channel's without building the list (the audio thread asks).
    Vector<double> GetDelays() const;
    Milliseconds GetDelay(unsigned int channel) const noexcept { return processors[channel]->GetDelay(); }
    void SwitchToNearestDelayValueWhenPossible(bool enable) noexcept;

    // "current interpolation mode : <name>" and "current delays [samples] : d1 d2 ... ".
    StringArray GetTextInfos() const override;
    String GetInletDescription(int index, PatchCordType const& cord) const override;
    String GetOutletDescription(int index, PatchCordType const& cord) const override;

protected:
    DelayEconomy* createNewProcessor() override;
};

} // namespace zsp
