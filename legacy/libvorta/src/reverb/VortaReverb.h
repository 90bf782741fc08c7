#pragma once
// The late reverberation: a feedback delay network of n lines (2..64). Each line's loop holds a
// three-band shelving filter that sets the decay per band (60 dB in tr0 x ratio seconds whatever
// the line's length) and an optional air-absorption filter; the lines are mixed by the channel
// shuffle. It runs in chunks of at most 64 frames and never longer than the shortest delay, so a
// chunk never reads what it writes. Lines are sized at creation for 1500 ms (the longest delay
// allowed): no setter allocates. Setters are not thread-safe against Process: the owner hands
// them to the audio thread between blocks.

#include <memory>
#include <vector>

#include "delays/ZorvoDspDelay.h"
#include "filters/ZorvoDspHLShelf.h"
#include "processing/ZorvoDspRamp.h"
#include "processing/ZorvoDspSignalProcessing.h"
#include "reverb/VortaAirAbsorption.h"
#include "reverb/VortaDelayDistribution.h"
#include "reverb/VortaShuffle.h"

namespace legacy {
namespace Vorta {

class Reverb : public zorvodsp::SignalProcessing {
public:
    static constexpr float kLongestDelay = 1500.0f;  // ms
    static constexpr uint32_t kLongestChunk = 64;    // frames
    // The lines hold at most ±kLargestLevel in the outputs' units (what a line gives once divided
    // by the input gain): 120 dB above full scale, as large as the largest input sample the
    // external lets in. A tail that decays stays far below it at any input level a signal chain
    // meets; a lossless one (infinite) fed without a pause keeps adding its input for as long as
    // it plays, and is held here, so that its output stays finite over any duration.
    static constexpr float kLargestLevel = 1e6f;

    // Null outside 2..64 lines or for a samplerate that is not positive.
    static Reverb* Create(unsigned n, float samplerate);
    Reverb(int n, float samplerate);
    ~Reverb() override;

    void Process(float* const* outputs, const float* const* inputs, uint32_t count) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;

    void SetDecayTime(float tr0);
    void SetLowDecayRatio(float trl);
    void SetMidDecayRatio(float trm);
    void SetHighDecayRatio(float trh);
    void SetLowCrossover(float fl);
    void SetHighCrossover(float fh);
    void SetInfinite(bool on);
    void SetAirAbsorption(bool on) { air_ = on; }
    void SetAirFrequency(float hertz);
    // Immediate delay change (ms, clamped to 64 samples..1500 ms).
    void SetDelays(const float* delaysMs);
    // Ramped (30 ms) change to the delays of a distribution from start with mean about total / n.
    // The lines move to their delays over 30 ms, or at once with `immediate` (a rate change, whose
    // reset leaves nothing in the lines to glide over).
    void SetDelayDistribution(float startMs, float totalMs, float centroid, bool immediate = false);
    void UpdateDecay(bool immediate);

    int GetNumLines() const { return n_; }
    float GetDelay(int line) const;  // target, ms
    float GetShortestDelay() const { return shortest_; }
    uint32_t GetMaxChunk() const;
    float GetInputGain() const { return inputGain_.GetValue(); }
    float GetInputGainTarget() const { return inputGain_.GetTarget(); }
    bool IsAirAbsorptionOn() const { return air_; }
    // Test hook: how many times the loop was cleared by a decay change.
    int GetClearCount() const { return clears_; }

private:
    struct Line {
        explicit Line(float maxDelayMs) : delay(maxDelayMs, zorvodsp::nearest), air(2) {}
        zorvodsp::Delay delay;
        zorvodsp::Ramp tap;  // delay in samples
        float tapMs = 0.0f;  // target delay
        float allpassState = 0.0f;
        zorvodsp::HLShelf decay;
        AirAbsorption air;
    };

    void setLineDelay(Line& line, float milliseconds, bool immediate);
    float limitDelay(float milliseconds) const;

    int n_;
    float tr0_ = 1.995f, trl_ = 1.0f, trm_ = 1.0f, trh_ = 0.5f, fl_ = 250.0f, fh_ = 8000.0f;
    bool infinite_ = false;
    bool air_ = true;
    std::vector<std::unique_ptr<Line>> lines_;
    DelayDistribution distribution_;
    std::vector<float> read_;  // n x kLongestChunk
    std::vector<float> loop_;  // n x kLongestChunk
    std::vector<float*> readChannels_;
    std::vector<float*> loopChannels_;
    Shuffle shuffle_;
    zorvodsp::Ramp inputGain_;
    float shortest_ = 52.91f;
    int clears_ = 0;
};

}  // namespace Vorta
}  // namespace legacy
