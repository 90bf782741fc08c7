/*
 * Applies a ramped gain to audio blocks, for one channel or several. MultiRampSignal owns a
 * RampSignal per channel, passes settings on to their ramps, and calls their ApplyGainRamp
 * directly, so its own connection flags decide what is processed.
 */
#include "processing/ZorvoDspRampSignal.h"

#include <algorithm>
#include <cmath>

#include "math/ZorvoDspVectorImplementation.h"
#include "math/ZorvoDspVectorKernels.h"

namespace legacy {
namespace zorvodsp {

// A Ramp starts at 0, which would be silence; this sets unity gain without a ramp.
RampSignal::RampSignal() : SignalProcessing(1, 1) { ramp_.SetValue(1.0f, true); }

RampSignal::~RampSignal() = default;

void RampSignal::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    if (IsChannelConnected(0))
        ApplyGainRamp(outputs[0], inputs[0], n);
    else
        Mute(outputs, n);
}

void RampSignal::SetSamplerate(float samplerate) {
    SignalProcessing::SetSamplerate(samplerate);
    ramp_.SetSamplerate(samplerate);
}

void RampSignal::ApplyGainRamp(float* output, const float* input, uint32_t n) {
    const float g0 = ramp_.GetValue();
    // The start gain has to be read before this call. If the ramp ends inside the block, the line
    // to the target still spans all n samples: with 299 left and n = 512, the target is reached
    // later than the ramp alone would.
    ramp_.Advance(n);
    const float g1 = ramp_.ValueAfter(0);
    if (g0 == g1)
        VectorCopyScaled(output, input, g0, n);
    else
        VectorCopyWithGainRamp(output, input, g0, g1, n);
}

MultiRampSignal::MultiRampSignal(uint32_t numChannels) : SignalProcessing(numChannels, numChannels) {
    ResizeOrThrow(channels_, numChannels);
    for (auto& channel : channels_) channel = std::make_unique<RampSignal>();
}

MultiRampSignal::~MultiRampSignal() = default;

uint32_t MultiRampSignal::SetValue(float value, bool immediate) {
    if (!std::isfinite(value)) return 0;
    uint32_t length = 0;
    // The setters here give every channel the same time and rate, so the lengths agree even where
    // current gains differ.
    for (auto& channel : channels_) length = channel->GetRamp().SetValue(value, immediate);
    return length;
}

void MultiRampSignal::SetRampTime(float milliseconds) {
    for (auto& channel : channels_) channel->GetRamp().SetRampTime(milliseconds);
}

void MultiRampSignal::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    for (uint32_t i = 0; i < channels_.size() && i < numInputs_ && i < numOutputs_; ++i) {
        if (IsChannelConnected(i))
            channels_[i]->ApplyGainRamp(outputs[i], inputs[i], n);
        else
            std::fill(outputs[i], outputs[i] + n, 0.0f);
    }
}

void MultiRampSignal::SetSamplerate(float samplerate) {
    for (auto& channel : channels_) channel->SetSamplerate(samplerate);
}

}  // namespace zorvodsp
}  // namespace legacy
