#pragma once
// 2:1 decimators (short half-band low-pass filters in transposed form) and the per-channel banks
// of decimators and linear interpolators that run a block at half the host rate. All steps are
// single precision. Decimator plus interpolator delay the signal by 1, 6, 8 or 10 host-rate
// samples for 3, 5, 7 or 9 taps.

#include <cstdint>
#include <memory>
#include <vector>

namespace legacy {
namespace zorvodsp {

class Downsampler {
public:
    explicit Downsampler(int numTaps) : numTaps_(numTaps) {}
    virtual ~Downsampler() = default;
    // output: h frames; input: 2h frames; the state carries across calls.
    virtual void Process(float* output, const float* input, uint32_t h) = 0;
    virtual void Reset() = 0;
    int GetNumTaps() const { return numTaps_; }

private:
    int numTaps_;
};

// 5, 7 or 9 taps give those filters; any other count gives the 3-tap filter.
std::unique_ptr<Downsampler> CreateDownsampler(unsigned taps);

class DownsamplerBank {
public:
    DownsamplerBank(uint32_t numChannels, unsigned taps);
    // Channel i from inputs[i] (2h frames) into outputs[i] (h frames).
    void Process(float* const* outputs, const float* const* inputs, uint32_t h);
    uint32_t GetNumChannels() const { return static_cast<uint32_t>(filters_.size()); }

private:
    std::vector<std::unique_ptr<Downsampler>> filters_;
};

class UpsamplerBank {
public:
    explicit UpsamplerBank(uint32_t numChannels);
    // inputs[i]: n/2 frames at half rate; outputs[i]: n frames, odd positions the input samples,
    // even positions midpoints (the first one with the previous block's last sample).
    void Process(float* const* outputs, const float* const* inputs, uint32_t n);
    void DeleteStates() { last_.clear(); }
    uint32_t GetNumChannels() const { return static_cast<uint32_t>(last_.size()); }

private:
    std::vector<float> last_;
};

}  // namespace zorvodsp
}  // namespace legacy
