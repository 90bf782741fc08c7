/*
 * Applies a gliding gain block by block: each block reads the ramp's value, advances it by the
 * block length and multiplies the input by a line between the two gains. The bank forwards its
 * settings to the ramp of each channel. RestsAt consults the first channel alone, so the channels'
 * ramps must be set together.
 */
#include "dsp/ZspRampSignal.h"

#include "math/ZspArray.h"

#include <cstring>

namespace zsp
{

RampSignal::RampSignal() : AudioProcessorWithOscInAudioInterrupt(1, 1)
{
    // A fresh Ramp stands at 0; setting 1 at once avoids a fade-in.
    ramp.SetValue(1.0, Immediateness::Immediate);
}

RampSignal::~RampSignal() = default;

void RampSignal::setSamplerate(double samplerate) { ramp.SetSamplerate(samplerate); }

void RampSignal::Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    if (outputs.GetNumChannels() == 0)
        return;
    // This exit comes before the ramp advances, so a glide pauses while the channel is
    // disconnected.
    if (!IsChannelConnected(0) || inputs.GetNumChannels() == 0)
    {
        if (outputs.GetNumSamples() != 0)
            std::memset(outputs.GetChannel(0), 0, outputs.GetNumSamples() * sizeof(float));
        return;
    }
    Process(outputs.GetChannel(0), inputs.GetChannel(0), inputs.GetNumSamples());
}

void RampSignal::Process(float* output, float const* input, unsigned long numFrames) noexcept
{
    double const startGain = ramp.GetCurrentValue();
    ramp.Advance(numFrames);
    double endGain = ramp.GetCurrentValue();
    // After 64 of 1440 samples from 1 to 0, done is about 0.044 and the gain about 0.956. A
    // finished glide skips this, as Advance has already landed on the target.
    if (ramp.GetRampSamples() != 0 && ramp.GetRemainingSamples() != 0)
    {
        // From the glide's fractions, not from the accumulated increments.
        double const done = 1.0 - static_cast<double>(ramp.GetRemainingSamples()) /
                                      static_cast<double>(ramp.GetRampSamples());
        endGain = ramp.GetStartValue() + done * (ramp.GetTargetValue() - ramp.GetStartValue());
    }
    Array::MulRamp(output, input, static_cast<float>(startGain), static_cast<float>(endGain), numFrames);
}

MultiRampSignal::MultiRampSignal(unsigned int numChannels) : MultichannelProcessor(numChannels) {}

MultiRampSignal::~MultiRampSignal() = default;

void MultiRampSignal::SetTimeConstant(Ramp::Milliseconds const& time)
{
    for (RampSignal* channel : processors)
        channel->GetRamp().SetTimeConstant(time);
}

void MultiRampSignal::SetValue(double gain, Immediateness const& immediateness)
{
    for (RampSignal* channel : processors)
        channel->GetRamp().SetValue(gain, immediateness);
}

bool MultiRampSignal::RestsAt(double gain) const noexcept
{
    if (processors.Size() == 0)
        return false;
    Ramp const& ramp = GetChannel(0).GetRamp();
    // The current value is compared too, because a ramp of length 0 awaiting its next advance is
    // not ramping yet may still stand off its target.
    return !ramp.IsRamping() && ramp.GetCurrentValue() == gain && ramp.GetTargetValue() == gain;
}

} // namespace zsp
