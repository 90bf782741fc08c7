/*
 * Moves a value to its target in equal steps counted down by remaining_. SetTarget fixes the
 * length and step, Advance and Fill consume them, and ValueAfter computes a position from start_,
 * target_ and length_ without changing anything. A length of 0 marks a value that was set at once.
 */
#include "processing/ZorvoDspRamp.h"

#include <algorithm>
#include <cmath>

#include "math/ZorvoDspVectorKernels.h"

namespace legacy {
namespace zorvodsp {

namespace {
constexpr float kLongestRamp = 2147483648.0f;  // 2^31 samples

// Nearest integer of a sample count computed in single precision; 0 for what is no positive
// finite count, capped at 2^31.
uint32_t RoundCount(float samples) {
    // Written as a negated comparison so that NaN also gives 0.
    if (!(samples > 0.0f)) return 0;
    if (samples >= kLongestRamp) return static_cast<uint32_t>(kLongestRamp);
    // The largest float below 2^31 is 2^31 - 128, so the result fits even where long has 32 bits.
    return static_cast<uint32_t>(std::lround(samples));
}
}  // namespace

void Ramp::jump(float value) {
    remaining_ = 0;
    length_ = 0;
    increment_ = 0.0f;
    start_ = value;
    value_ = value;
    target_ = value;
}

uint32_t Ramp::SetTarget(float target, float milliseconds) {
    // Stored even when the call jumps, so a later SetValue without the immediate flag uses this
    // time.
    rampTime_ = milliseconds;
    // At 44100 Hz, 30 ms gives 1323 samples.
    const float product = samplerate_ * milliseconds * 0.001f;
    const uint32_t length = milliseconds == 0.0f ? 0 : RoundCount(product);
    if (length == 0) {
        jump(target);
        return 0;
    }
    // Starting from the current value lets a new target arrive in mid-ramp without a step.
    start_ = value_;
    target_ = target;
    length_ = remaining_ = length;
    increment_ = (target - value_) / static_cast<float>(length);
    return length;
}

uint32_t Ramp::SetValue(float value, bool immediate) {
    if (immediate) {
        jump(value);
        return 0;
    }
    return SetTarget(value, rampTime_);
}

void Ramp::SetSamplerate(float rate) {
    if (rate == samplerate_ || !(rate > 0.0f) || !std::isfinite(rate)) return;
    const float old = samplerate_;
    samplerate_ = rate;
    length_ = RoundCount(rate * (static_cast<float>(length_) * 1000.0f / old) * 0.001f);
    if (remaining_ == 0) return;
    // The time left is kept, not the sample count: 1259 samples at 44100 Hz become 2518 at 88200
    // Hz, and the step is recomputed to match.
    remaining_ = RoundCount(rate * (static_cast<float>(remaining_) * 1000.0f / old) * 0.001f);
    if (remaining_ != 0)
        increment_ = (target_ - value_) / static_cast<float>(remaining_);
    else
        value_ = target_;  // nothing left of the ramp at the new rate: finish it
}

float Ramp::Advance(uint32_t n) {
    const float before = value_;
    if (remaining_ == 0) return before;
    const uint32_t k = std::min(n, remaining_);
    remaining_ -= k;
    value_ += increment_ * static_cast<float>(k);
    // Setting the target exactly drops the rounding error of the added steps.
    if (remaining_ == 0) value_ = target_;
    return before;
}

float Ramp::ValueAfter(uint32_t n) const {
    if (length_ == 0) return value_;
    const uint32_t left = remaining_ - std::min(remaining_, n);
    // With start 0, target 1, length 4 and 3 samples remaining, n = 1 leaves 2, giving 1 - 2/4 =
    // 0.5.
    return start_ + (1.0f - static_cast<float>(left) / static_cast<float>(length_)) * (target_ - start_);
}

void Ramp::Fill(float* buffer, uint32_t n) {
    uint32_t written = 0;
    while (written < n) {
        if (remaining_ != 0) {
            const uint32_t k = std::min(remaining_, n - written);
            const float x = value_ + increment_ * static_cast<float>(k);
            VectorFillLinear(buffer + written, value_, x, k);
            value_ = x;
            remaining_ -= k;
            written += k;
        } else {
            // With 3 samples remaining and n = 8, the first pass writes 3 ramp values and this
            // branch the other 5, beginning from the exact target.
            if (value_ != target_) value_ = target_;
            VectorFill(buffer + written, value_, n - written);
            written = n;
        }
    }
}

}  // namespace zorvodsp
}  // namespace legacy
