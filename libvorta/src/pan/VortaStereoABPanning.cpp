/*
 * Renders each source to two channels through its own pair of delay lines and gain ramps. A new
 * position sets delay and gain targets in the source's voice, and the processing calls then run
 * the audio through the delay first and the ramp second. A panner with one input writes straight
 * into the outputs; other input counts clear the outputs and mix through the adding path. The two
 * scratch buffers are shared by all voices, so their contents only hold for the side being
 * rendered.
 */
#include "pan/VortaStereoABPanning.h"

#include "pan/VortaNullPanning.h"
#include "pan/VortaStereoPanners.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vorta
{

namespace
{

// The spaced pair's level and timing.
constexpr double kABGain = 0.44936;
constexpr double kCentreDelayMs = 1.0;
constexpr double kSideDelayMs = 0.25;
// The length every line is built with. The distance factor is at most 1, so the delays requested
// below lie between 0.75 and 1.25 ms, well inside it.
constexpr zsp::Delay::Milliseconds kMaxDelay{30.0};

} // namespace

StereoABPanning::Voice::Voice()
    : leftDelay(kMaxDelay, zsp::Delay::DefaultInterpolationMode),
      rightDelay(kMaxDelay, zsp::Delay::DefaultInterpolationMode)
{
}

Pan* StereoABPanning::Create(unsigned int numInputs, unsigned int numOutputs)
{
    if (numOutputs == 2)
        return new StereoABPanning(numInputs);
    return new NullPanning(numInputs, numOutputs);
}

StereoABPanning::StereoABPanning(unsigned int numInputs) : Pan(numInputs, 2, Type::StereoAB)
{
    voices.reserve(numInputs);
    for (unsigned int i = 0; i < numInputs; ++i)
        voices.push_back(std::make_unique<Voice>());
    // Comes after the voices are made, because the samplerate and block size overrides of this
    // class loop over them. The base constructor can't reach those overrides, since this part of
    // the object doesn't exist yet while it runs.
    Configure(GetSamplerate(), GetMaxBlockSize(), true);
    for (auto& v : voices)
    {
        // Replaces the mode the lines were constructed with. These are also the values the getters
        // return when there is no voice.
        v->leftDelay.SetInterpolationMode(zsp::Delay::InterpolationMode::Allpass);
        v->rightDelay.SetInterpolationMode(zsp::Delay::InterpolationMode::Allpass);
        v->leftGain.SetTimeConstant(DefaultRampTime);
        v->rightGain.SetTimeConstant(DefaultRampTime);
        v->leftDelay.SetInterpolationTime(DefaultRampTime);
        v->rightDelay.SetInterpolationTime(DefaultRampTime);
    }
}

StereoABPanning::~StereoABPanning() = default;

void StereoABPanning::SetInterpolationTime(Milliseconds const& time)
{
    for (auto& v : voices)
    {
        v->leftGain.SetTimeConstant(time);
        v->rightGain.SetTimeConstant(time);
        v->leftDelay.SetInterpolationTime(time);
        v->rightDelay.SetInterpolationTime(time);
    }
}

void StereoABPanning::SetInterpolationMode(zsp::Delay::InterpolationMode const& mode)
{
    for (auto& v : voices)
    {
        v->leftDelay.SetInterpolationMode(mode);
        v->rightDelay.SetInterpolationMode(mode);
    }
}

Pan::Milliseconds StereoABPanning::GetInterpolationTime() const
{
    // The setter gives all voices one time, so the first voice's left line stands for the rest.
    return voices.empty() ? DefaultRampTime : voices.front()->leftDelay.GetInterpolationTime();
}

zsp::Delay::InterpolationMode StereoABPanning::GetInterpolationMode() const
{
    return voices.empty() ? zsp::Delay::InterpolationMode::Allpass : voices.front()->leftDelay.GetInterpolationMode();
}

void StereoABPanning::updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                                           zsp::Immediateness const& immediateness)
{
    Voice& v = *voices[index];
    StereoDirection const d = StereoDirection::Of(localPosition);
    // Positive on the right, which delays the left channel more. A source at (1, 0, 0) has azimuth
    // π/2 and distance 1: the shift is 0.25, so left gets 1.25 ms and right 0.75 ms. At the
    // listener's position the distance is 0 and both get 1 ms.
    double const shift = kSideDelayMs * d.distance * std::sin(d.azimuth);
    v.leftDelay.SetDelay(zsp::Delay::Milliseconds(kCentreDelayMs + shift), immediateness);
    v.rightDelay.SetDelay(zsp::Delay::Milliseconds(kCentreDelayMs - shift), immediateness);
    // Same cardioid shape as the XY pair, with another level. For the source at (1, 0, 0) left is
    // 0.44936 × (1 − 0.7071) ≈ 0.132 and right 0.44936 × 1.7071 ≈ 0.767.
    v.leftGain.SetValue(kABGain * (1.0 + d.distance * std::sin(std::numbers::pi / 4.0 - d.azimuth)), immediateness);
    v.rightGain.SetValue(kABGain * (1.0 + d.distance * std::sin(d.azimuth + std::numbers::pi / 4.0)), immediateness);
}

bool StereoABPanning::takesPart(unsigned int source) const
{
    return isInletActive(source) && !IsSourceMuted(source);
}

void StereoABPanning::renderSide(zsp::Delay& delay, zsp::Ramp& ramp, float* out, float const* in, unsigned long n)
{
    // The delayed signal goes directly into out and is scaled there, so only the gain buffer is
    // needed. The caller must have made that buffer at least n long.
    delay.Process(out, in, n);
    ramp.Process(gainBuffer.Data(), n);
    for (unsigned long k = 0; k < n; ++k)
        out[k] *= gainBuffer[k];
}

void StereoABPanning::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    // The direct path below needs exactly one source, one input channel and two output channels.
    // Anything else starts from silence and mixes; with fewer than two outputs the adding call
    // returns at once and the silence remains.
    if (GetNumInputs() != 1 || inputs.GetNumChannels() < 1 || outputs.GetNumChannels() < 2)
    {
        outputs.Zero();
        ProcessAdding(outputs, inputs);
        return;
    }
    unsigned long const n = inputs.GetNumSamples();
    if (!takesPart(0))
    {
        outputs.Zero();
        return;
    }
    if (gainBuffer.Size() < n)
        gainBuffer.Resize(n);
    Voice& v = *voices[0];
    // The left output is written before the input is read again for the right side, so outputs
    // must not share memory with inputs.
    renderSide(v.leftDelay, v.leftGain, outputs.GetChannel(0), inputs.GetChannel(0), n);
    renderSide(v.rightDelay, v.rightGain, outputs.GetChannel(1), inputs.GetChannel(0), n);
}

void StereoABPanning::ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    if (outputs.GetNumChannels() < 2)
        return;
    unsigned long const n = inputs.GetNumSamples();
    // Checking one buffer is enough: the gain buffer is never shorter than the delay buffer,
    // because both are resized together everywhere except in Process, which only lengthens the
    // gain buffer.
    if (delayBuffer.Size() != n)
    {
        delayBuffer.Resize(n);
        gainBuffer.Resize(n);
    }
    // Sources without an input channel, and channels without a source, are skipped.
    unsigned int const count = std::min<unsigned int>(GetNumInputs(), inputs.GetNumChannels());
    for (unsigned int s = 0; s < count; ++s)
    {
        if (!takesPart(s))
            continue;
        Voice& v = *voices[s];
        for (int side = 0; side < 2; ++side)
        {
            zsp::Delay& delay = side == 0 ? v.leftDelay : v.rightDelay;
            zsp::Ramp& ramp = side == 0 ? v.leftGain : v.rightGain;
            float* out = outputs.GetChannel(static_cast<unsigned int>(side));
            delay.Process(delayBuffer.Data(), inputs.GetChannel(s), n);
            ramp.Process(gainBuffer.Data(), n);
            for (unsigned long k = 0; k < n; ++k)
                out[k] += delayBuffer[k] * gainBuffer[k];
        }
    }
}

void StereoABPanning::setSamplerate(double samplerate)
{
    Pan::setSamplerate(samplerate);
    for (auto& v : voices)
    {
        // Delays and ramp times are given in milliseconds, so their length in samples depends on
        // the rate: 1.25 ms is 60 samples at 48 kHz.
        v->leftDelay.SetSamplerate(samplerate);
        v->rightDelay.SetSamplerate(samplerate);
        v->leftGain.SetSamplerate(samplerate);
        v->rightGain.SetSamplerate(samplerate);
    }
}

void StereoABPanning::setMaxBlockSize(unsigned int maxBlockSize)
{
    Pan::setMaxBlockSize(maxBlockSize);
    delayBuffer.Resize(maxBlockSize);
    gainBuffer.Resize(maxBlockSize);
    for (auto& v : voices)
    {
        v->leftDelay.SetMaxBlockSize(maxBlockSize);
        v->rightDelay.SetMaxBlockSize(maxBlockSize);
    }
}

void StereoABPanning::clearState()
{
    Pan::clearState();
    std::fill(delayBuffer.begin(), delayBuffer.end(), 0.0f);
    std::fill(gainBuffer.begin(), gainBuffer.end(), 0.0f);
    for (auto& v : voices)
    {
        // The gain ramps are not touched here, so the gains set by earlier positions stay.
        v->leftDelay.Clear();
        v->rightDelay.Clear();
    }
}

} // namespace Vorta
