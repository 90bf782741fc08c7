#pragma once
// Mixing n inputs into m outputs through a gain table (row-major by input: the gain from input i
// to output j is element i x m + j, linear). SignalMatrix moves its gains in fixed-length
// segments (30 ms by default): a change is read at the next segment boundary and reached, on a
// straight line, by the end of the segment after it, so no change clicks. StaticSignalMatrix
// applies constant gains. Both skip inactive inputs, unconnected outputs and gains of 0.0001 or
// less. Setters may run while audio runs (they write the target table, read at segment
// boundaries); Process runs on the audio thread and allocates nothing.

#include <cstdint>
#include <vector>

#include "matrix/ZorvoDspMatrix.h"
#include "processing/ZorvoDspSignalProcessing.h"

namespace legacy {
namespace zorvodsp {

class SignalMatrix : public SignalProcessing {
public:
    SignalMatrix(uint32_t numInputs, uint32_t numOutputs);
    ~SignalMatrix() override;

    // Non-finite gains are ignored. Immediate: every pending change applies from the next chunk.
    void SetGain(uint32_t input, uint32_t output, float gain, bool immediate);
    void SetInputGains(uint32_t input, const float* gains, bool immediate);
    void SetAllGains(float gain, bool immediate);
    const std::vector<float>& GetGains() const { return targetGains_; }
    // Segment length trunc(rate x ms / 1000), at least 1 (what is no positive number gives 1);
    // restarts the segment; returns the length.
    int32_t SetRampTime(float milliseconds);
    int32_t GetSegmentLength() const { return segmentLength_; }

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    // Adds the mix into the outputs (for owners that sum several sources).
    virtual void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n);

private:
    void setSegmentLength(float samples);

    std::vector<float> startGains_;
    std::vector<float> endGains_;
    std::vector<float> targetGains_;
    int32_t position_ = 0;
    int32_t segmentLength_ = 1;
    float inverseLength_ = 1.0f;
};

class StaticSignalMatrix : public SignalProcessing {
public:
    StaticSignalMatrix(uint32_t numInputs, uint32_t numOutputs);
    ~StaticSignalMatrix() override;

    // gain[i][j] = m(i, j) for the block's inputs and outputs; m must be at least that large.
    void SetMatrix(const Matrix<float>& m);
    const std::vector<float>& GetGains() const { return gains_; }

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n);

private:
    std::vector<float> gains_;
};

}  // namespace zorvodsp
}  // namespace legacy
