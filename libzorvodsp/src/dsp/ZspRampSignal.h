// A gain stage whose gain glides linearly to a new value instead of jumping. RampSignal is one
// channel; MultiRampSignal runs one per channel, all at the same gain (the near-field ambisonic
// renderer sets two banks to complementary gains g and 1 − g).
//
// The glide advances at block rate: each block's gain runs linearly from the value at the
// block's start to the value reached after it, and a glide that ends inside a block is
// stretched to end with that block.
#pragma once

#include "common/ZspImmediateness.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "dsp/ZspMultichannelProcessor.h"
#include "dsp/ZspRamp.h"

namespace zsp
{

class RampSignal : public AudioProcessorWithOscInAudioInterrupt
{
public:
    // One input, one output, gain 1 (the input passes unchanged), 30 ms glides.
    RampSignal();
    ~RampSignal() override;

    // Channel 0 through the gain when inlet 0 and outlet 0 are connected, else silence.
    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;
    // One block of n samples: out[i] = in[i] × g(i), g running from the gain at the block's start
    // (i = 0) to the gain after the block (i = n − 1). out may be in.
    void Process(float* output, float const* input, unsigned long numFrames) noexcept;

    // The gain; its owner sets the value and the glide time on it directly.
    Ramp& GetRamp() noexcept { return ramp; }
    Ramp const& GetRamp() const noexcept { return ramp; }

protected:
    // A glide in progress keeps its remaining time in milliseconds.
    void setSamplerate(double samplerate) override;

private:
    Ramp ramp;
};

class MultiRampSignal : public MultichannelProcessor<RampSignal>
{
public:
    // Every channel at gain 1 with 30 ms glides.
    explicit MultiRampSignal(unsigned int numChannels);
    ~MultiRampSignal() override;

    // The glide time of every channel (negative as 0); used by the next SetValue.
    void SetTimeConstant(Ramp::Milliseconds const& time);
    // Every channel glides from the value reached to the gain (Ramped with a glide time other
    // than 0), or takes it at once.
    void SetValue(double gain, Immediateness const& immediateness);

    RampSignal const& GetChannel(unsigned int channel) const noexcept { return *processors[channel]; }
    // Whether every channel rests at the gain, so that a glide to it would hold it all the same.
    // The channels are set and run together: the first stands for all.
    bool RestsAt(double gain) const noexcept;

protected:
    // Nothing: a ramp holds no sample memory, and a clear leaves it where it stands (each
    // channel's own clear does nothing either), so the channels are not visited one by one.
    void clearState() override {}
};

} // namespace zsp
