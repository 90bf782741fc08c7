#pragma once
// Click-free gain stages: each channel multiplies its input by a gain that follows a linear ramp
// to every new value; within a block the gain is a straight line from the block's start gain to
// its end gain. Setters between blocks (main thread or the owner's); Process on the audio thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "processing/ZorvoDspRamp.h"
#include "processing/ZorvoDspSignalProcessing.h"

namespace legacy {
namespace zorvodsp {

class RampSignal : public SignalProcessing {
public:
    RampSignal();
    ~RampSignal() override;
    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void ApplyGainRamp(float* output, const float* input, uint32_t n);
    Ramp& GetRamp() { return ramp_; }
    const Ramp& GetRamp() const { return ramp_; }

private:
    Ramp ramp_;
};

class MultiRampSignal : public SignalProcessing {
public:
    explicit MultiRampSignal(uint32_t numChannels);
    ~MultiRampSignal() override;
    // Returns the last channel's ramp length (0: jumped). Non-finite gains are ignored.
    uint32_t SetValue(float value, bool immediate);
    void SetRampTime(float milliseconds);
    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    const RampSignal& GetChannel(uint32_t channel) const { return *channels_[channel]; }

private:
    std::vector<std::unique_ptr<RampSignal>> channels_;
};

}  // namespace zorvodsp
}  // namespace legacy
