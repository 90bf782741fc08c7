/*
 * Reduces a source position to one number, k, and renders the source with two delays and two gains
 * derived from it. updateSourcePosition leaves targets in the source's Voice; ProcessAdding later
 * has addEar play them, once per ear. addEar writes the delayed signal and the gain curve into two
 * work buffers that all sources and ears share, so renders must not overlap. The setters write to
 * all voices alike, which lets the getters answer from the first one, or from Pan when there is
 * none.
 */
#include "pan/VortaBinauralPanningITD.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vorta
{

namespace
{
constexpr double kItdPanGain = 0.7071067811865476; // √½
} // namespace

// The delays asked for later are 1 ± 0.35 ms, so between 0.65 and 1.35 ms, below the 5 ms given
// here.
BinauralPanningITD::Voice::Voice() : leftDelay(Milliseconds(5.0)), rightDelay(Milliseconds(5.0)) {}

BinauralPanningITD::BinauralPanningITD(unsigned int numSources) : BinauralPanning(numSources, Type::Binaural)
{
    voices.reserve(numSources);
    for (unsigned int i = 0; i < numSources; ++i)
        voices.push_back(std::make_unique<Voice>());
    for (auto& voice : voices)
    {
        for (zsp::Ramp* gain : {&voice->leftGain, &voice->rightGain})
        {
            gain->SetTimeConstant(interpolationTime);
            // A gain of 0 keeps a source silent until it is first placed, although its delays and
            // inlet already work.
            gain->SetValue(0.0, zsp::Immediateness::Immediate);
        }
        for (zsp::Delay* delay : {&voice->leftDelay, &voice->rightDelay})
        {
            delay->SetInterpolationTime(interpolationTime);
            delay->SetInterpolationMode(DefaultInterpolationModeForDelayLines);
        }
    }
    // The voices did not exist while the base class was built, so its rate and block size are
    // handed on here. Inside a constructor these virtual calls run this class's own versions.
    setSamplerate(GetSamplerate());
    setMaxBlockSize(GetMaxBlockSize());
}

BinauralPanningITD::~BinauralPanningITD() = default;

Pan* BinauralPanningITD::Create(unsigned int numInputs, unsigned int /*numOutputs*/)
{
    return new BinauralPanningITD(numInputs);
}

// The product reduces to −0.35 · x / max(d, 1): s is x over the horizontal distance, and
// cos(elevation) is the horizontal distance over d. For (0.6, 0.8, 0), d is 1, s is 0.6 and k is
// −0.21.
double BinauralPanningITD::LateralOffset(zsp::Point3 const& p) noexcept
{
    double const d = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // At the origin this avoids 0 / 0; the factor d then makes k zero.
    double const elevation = d > 0.0 ? std::asin(p.z / d) : 0.0;
    double const s = std::sin(std::numbers::pi / 2.0 - std::atan2(p.y, p.x));
    // d is never negative, so just the upper bound acts: closer than 1 m the offset shrinks with
    // d.
    return std::clamp(d, -1.0, 1.0) * std::cos(elevation) * (-kMaxOffset) * s;
}

void BinauralPanningITD::updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                                              zsp::Immediateness const& immediateness)
{
    if (index >= voices.size())
        return;
    double k = LateralOffset(localPosition);
    // A position that is not finite is rendered as centred: 1 ms and √½ at both ears.
    if (!std::isfinite(k))
        k = 0.0;
    Voice& voice = *voices[index];
    // For a source 2 m to the right k is −0.35: the left ear gets 1.35 ms and a gain of 0.357, the
    // right ear 0.65 ms and 1.057. As |k| stays within 0.35, neither delay nor gain can turn
    // negative.
    voice.leftDelay.SetDelay(Milliseconds(1.0 - k), immediateness);
    voice.rightDelay.SetDelay(Milliseconds(1.0 + k), immediateness);
    voice.leftGain.SetValue(kItdPanGain + k, immediateness);
    voice.rightGain.SetValue(kItdPanGain - k, immediateness);
}

void BinauralPanningITD::SetInterpolationTime(Milliseconds const& requested)
{
    // A time that is not a number keeps the present one; negative times are 0.
    if (std::isnan(requested.count()))
        return;
    Milliseconds const time(std::max(requested.count(), 0.0));
    interpolationTime = time;
    for (auto& voice : voices)
    {
        voice->leftGain.SetTimeConstant(time);
        voice->rightGain.SetTimeConstant(time);
        voice->leftDelay.SetInterpolationTime(time);
        voice->rightDelay.SetInterpolationTime(time);
    }
}

BinauralPanning::Milliseconds BinauralPanningITD::GetInterpolationTime() const
{
    return voices.empty() ? Pan::GetInterpolationTime() : voices.front()->leftDelay.GetInterpolationTime();
}

void BinauralPanningITD::SetInterpolationMode(zsp::Delay::InterpolationMode const& mode)
{
    for (auto& voice : voices)
    {
        voice->leftDelay.SetInterpolationMode(mode);
        voice->rightDelay.SetInterpolationMode(mode);
    }
}

zsp::Delay::InterpolationMode BinauralPanningITD::GetInterpolationMode() const
{
    return voices.empty() ? Pan::GetInterpolationMode() : voices.front()->leftDelay.GetInterpolationMode();
}

void BinauralPanningITD::setSamplerate(double rate)
{
    for (auto& voice : voices)
    {
        voice->leftDelay.SetSamplerate(rate);
        voice->rightDelay.SetSamplerate(rate);
        voice->leftGain.SetSamplerate(rate);
        voice->rightGain.SetSamplerate(rate);
    }
}

void BinauralPanningITD::setMaxBlockSize(unsigned int maxBlockSize)
{
    // At least one sample: addEar advances by this size, and a step of 0 would never finish its
    // loop.
    gainBuffer.Resize(std::max(maxBlockSize, 1u));
    signalBuffer.Resize(std::max(maxBlockSize, 1u));
    for (auto& voice : voices)
    {
        voice->leftDelay.SetMaxBlockSize(maxBlockSize);
        voice->rightDelay.SetMaxBlockSize(maxBlockSize);
    }
}

void BinauralPanningITD::clearState()
{
    std::fill(gainBuffer.begin(), gainBuffer.end(), 0.0f);
    std::fill(signalBuffer.begin(), signalBuffer.end(), 0.0f);
    for (auto& voice : voices)
    {
        // Gains are not touched, so a placed source keeps its level after a clear.
        voice->leftDelay.Clear();
        voice->rightDelay.Clear();
    }
}

bool BinauralPanningITD::isHeard(unsigned int source) const
{
    // A source that fails this is skipped altogether; its delays and ramps stand still meanwhile.
    return isInletActive(source) && !IsSourceMuted(source);
}

void BinauralPanningITD::addEar(float* out, float const* in, unsigned long n, zsp::Delay& delay, zsp::Ramp& gain)
{
    unsigned long const chunk = signalBuffer.Size();
    for (unsigned long done = 0; done < n; done += chunk)
    {
        // With buffers of 128, a block of 300 runs as 128, 128 and 44. Delay and ramp keep their
        // state between the pieces, so the seams are not heard.
        unsigned long const count = std::min(chunk, n - done);
        delay.Process(signalBuffer.Data(), in + done, count);
        gain.Process(gainBuffer.Data(), count);
        for (unsigned long i = 0; i < count; ++i)
            out[done + i] += signalBuffer[i] * gainBuffer[i];
    }
}

void BinauralPanningITD::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const n = outputs.GetNumSamples();
    float* const left = outputs.GetChannel(0);
    float* const right = outputs.GetChannel(1);
    // Cleared before the inputs are read, so inputs and outputs must not share memory.
    std::fill_n(left, n, 0.0f);
    std::fill_n(right, n, 0.0f);
    // One source or several: the same sum into cleared outputs.
    ProcessAdding(outputs, inputs);
}

void BinauralPanningITD::ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const n = outputs.GetNumSamples();
    for (unsigned int s = 0; s < voices.size(); ++s)
    {
        if (!isHeard(s))
            continue;
        Voice& voice = *voices[s];
        // Both ears read the same input channel, which must hold at least as many samples as the
        // outputs.
        addEar(outputs.GetChannel(0), inputs.GetChannel(s), n, voice.leftDelay, voice.leftGain);
        addEar(outputs.GetChannel(1), inputs.GetChannel(s), n, voice.rightDelay, voice.rightGain);
    }
}

} // namespace Vorta
