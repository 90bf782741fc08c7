#pragma once
// Delay lines in milliseconds whose delay follows a linear ramp (no clicks on changes), read from
// a power-of-two circular line with one of nine interpolation modes. Delay setters that go beyond
// the maximum grow (and clear) the line on the calling thread: owners whose delays change while
// audio runs size their lines at creation for the largest delay they allow.

#include <cstdint>
#include <memory>
#include <vector>

#include "processing/ZorvoDspRamp.h"
#include "processing/ZorvoDspSignalProcessing.h"

namespace legacy {
namespace zorvodsp {

enum DelayReadMode : int32_t {
    nearest = 0,
    linear = 1,
    lagrange3 = 2,
    allpass = 3,
    nearestXfade = 4,
    hermite3 = 5,
    watte3 = 6,
    bspline3 = 7,
    parabolic = 8,
};

class Delay : public SignalProcessing {
public:
    // The line holds maxDelayMs plus 8192 samples' worth (at 44.1 kHz) plus a 5 ms margin.
    Delay(float maxDelayMs, int32_t readMode);
    ~Delay() override;

    // Non-finite or negative times count as 0; the line is capped at 2^24 samples.
    void SetMaxDelay(float milliseconds);
    // Negative or NaN delays are taken as 0.
    void SetDelayTime(float milliseconds, bool immediate);
    void SetRampTime(float milliseconds) { rampTime_ = milliseconds; }
    void SetReadMode(int32_t mode) { readMode_ = mode; }
    void ProcessBlock(float* output, const float* input, uint32_t n);

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;

    float GetMaxDelay() const { return maxDelay_; }
    uint32_t GetSize() const { return size_; }
    const Ramp& GetDelayRamp() const { return ramp_; }
    float GetRampTime() const { return rampTime_; }

    // Shared-line interface of the multi-tap reader.
    void Write(const float* source, uint32_t n, uint32_t offset);
    void Read(float* output, uint32_t n, Ramp& ramp, int32_t mode, float& allpassState);
    void AdvanceWriteIndex(uint32_t n) { writeIndex_ = (writeIndex_ + n) & mask_; }
    uint32_t GetPieceLength() const { return static_cast<uint32_t>(work_.size()); }

private:
    void resizeLine();
    void prepareWrapCopies(int32_t mode);
    float sampleAt(int32_t index) const { return buffer_[static_cast<size_t>(index) + 4]; }
    float interpolate(int32_t k, float x, int32_t mode, float& allpassState) const;

    uint32_t size_ = 0;
    uint32_t allocated_ = 0;
    float maxDelay_ = 0.0f;
    uint32_t writeIndex_ = 0;
    float allpassState_ = 0.0f;
    int32_t readMode_;
    float rampTime_ = 30.0f;
    std::vector<float> buffer_;
    Ramp ramp_;
    int32_t mask_ = 0;
    std::vector<float> work_;
};

// n independent lines, input i to output i.
class MultiDelay : public SignalProcessing {
public:
    MultiDelay(uint32_t numChannels, float maxDelayMs);
    ~MultiDelay() override;
    void SetDelayTime(uint32_t channel, float milliseconds, bool immediate);
    void SetReadMode(int32_t mode);
    void SetRampTime(float milliseconds);
    Delay& GetLine(uint32_t channel) { return *lines_[channel]; }

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;

private:
    std::vector<std::unique_ptr<Delay>> lines_;
};

// One input written once into a shared line, read by n taps at their own delays.
class MultiTapOut : public SignalProcessing {
public:
    struct Tap {
        float samplerate = 44100.0f;
        int32_t readMode = nearest;
        float rampTime = 30.0f;
        Ramp ramp;
        float allpassState = 0.0f;
    };

    MultiTapOut(uint32_t numTaps, float maxDelayMs);
    ~MultiTapOut() override;
    void SetTapDelay(uint32_t tap, float milliseconds, bool immediate);
    float GetTapDelay(uint32_t tap) const;
    void GetTapDelays(float* milliseconds) const;
    void SetReadMode(int32_t mode);
    void SetTapReadMode(uint32_t tap, int32_t mode) { taps_[tap].readMode = mode; }
    void SetTapRampTime(uint32_t tap, float milliseconds) { taps_[tap].rampTime = milliseconds; }
    void SetNumTaps(uint32_t count);
    const Tap& GetTap(uint32_t tap) const { return taps_[tap]; }
    const Delay& GetLine() const { return *line_; }

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    String GetOutputDescription(int index) const override;

private:
    void retune(Tap& tap, float rate);

    std::unique_ptr<Delay> line_;
    std::vector<Tap> taps_;
};

}  // namespace zorvodsp
}  // namespace legacy
