#pragma once
// Early reflections (a multi-tap delay: one input read back at numTaps delays, 20..120 ms), the
// cluster (the taps mixed by the channel shuffle, then each delayed once more, up to 300 ms) and
// the early channel gains (energy envelope and alternating signs of the taps). Tap lines are
// sized for the longest delay the engine allows, so delay changes never grow them.

#include <memory>
#include <vector>

#include "delays/ZorvoDspDelay.h"
#include "processing/ZorvoDspSignalProcessing.h"
#include "reverb/VortaShuffle.h"
#include "utils/ZorvoDspAudioBuffer.h"

namespace legacy {
namespace Vorta {

class Early : public zorvodsp::SignalProcessing {
public:
    static constexpr float kMaxTapDelay = 120.0f;  // ms, the engine's upper limit

    Early(int numTaps, int numInputs, float samplerate);
    ~Early() override;
    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    zorvodsp::String GetInputDescription(int index) const override;
    zorvodsp::String GetOutputDescription(int index) const override;

    void SetTapDelays(const float* delaysMs, bool immediate);
    void SetTapDelay(int index, float milliseconds, bool immediate);
    void GetTapDelays(float* out) const;
    float GetTapSpan() const;
    void SetNumTaps(int numTaps);
    int GetNumTaps() const { return numTaps_; }

private:
    int numTaps_ = 0;
    int numInputs_ = 1;
    std::unique_ptr<zorvodsp::MultiTapOut> first_;
    std::unique_ptr<zorvodsp::MultiTapOut> second_;
    zorvodsp::AudioBuffer left_;
    zorvodsp::AudioBuffer right_;
};

class Cluster : public zorvodsp::SignalProcessing {
public:
    static constexpr float kMaxDelay = 300.0f;  // ms

    Cluster(int n, float samplerate);
    ~Cluster() override;
    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    zorvodsp::String GetInputDescription(int index) const override;
    zorvodsp::String GetOutputDescription(int index) const override;
    void SetDelays(const float* delaysMs, bool immediate);
    float GetDelay(int channel) { return delays_->GetLine(static_cast<uint32_t>(channel)).GetDelayRamp().GetTarget() * 1000.0f / samplerate_; }

private:
    int n_;
    std::unique_ptr<zorvodsp::MultiDelay> delays_;
    Shuffle shuffle_;
    zorvodsp::AudioBuffer work_;
};

// n signed gains (n <= 64): the shape's profile scaled to a mean magnitude of 1, the signs of a
// fixed table; above 8 taps a random factor per tap (the library's 15-bit generator) and the
// inner taps of each group attenuated when the span (ms) is short. Allocates only when gains is
// shorter than n.
void ComputeEarlyGains(std::vector<float>& gains, unsigned n, float shape, float spanMs, bool normalise);

}  // namespace Vorta
}  // namespace legacy
