#pragma once
// Sample-accurate linear smoother of one parameter (delay in samples, gain): a new target with a
// time in milliseconds is reached in equal single-precision steps, or at once for time 0.
// Setters run on the main thread or between blocks; Advance/Fill on the audio thread.

#include <cstdint>

namespace legacy {
namespace zorvodsp {

class Ramp {
public:
    Ramp() = default;
    virtual ~Ramp() = default;

    // Returns the ramp length in samples (0: jumped). A time that is not a positive finite number,
    // or that rounds to no sample, jumps; lengths are capped at 2^31 samples.
    uint32_t SetTarget(float target, float milliseconds);
    uint32_t SetValue(float value, bool immediate);
    void SetRampTime(float milliseconds) { rampTime_ = milliseconds; }
    bool IsRunning() const { return remaining_ != 0; }
    void SetSamplerate(float rate);
    // Returns the value before advancing by n samples.
    float Advance(uint32_t n);
    float ValueAfter(uint32_t n) const;
    // Writes n per-sample values and advances.
    void Fill(float* buffer, uint32_t n);

    float GetValue() const { return value_; }
    float GetTarget() const { return target_; }
    float GetIncrement() const { return increment_; }
    float GetSamplerate() const { return samplerate_; }
    float GetRampTime() const { return rampTime_; }
    uint32_t GetRemaining() const { return remaining_; }
    uint32_t GetLength() const { return length_; }

private:
    void jump(float value);

    float start_ = 0.0f;
    float value_ = 0.0f;
    float target_ = 0.0f;
    float increment_ = 0.0f;
    float samplerate_ = 44100.0f;
    uint32_t remaining_ = 0;
    uint32_t length_ = 0;
    float rampTime_ = 30.0f;
};

}  // namespace zorvodsp
}  // namespace legacy
