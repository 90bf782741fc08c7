/*
 * Halves the sample rate with short low-pass filters and doubles it again by linear interpolation.
 * CreateDownsampler picks a filter by tap count, DownsamplerBank owns one per channel, and
 * UpsamplerBank keeps one earlier sample per channel. The filter registers and that sample carry
 * over between calls, so a channel's blocks must arrive in order. Each half-band set's side
 * coefficients sum to about 0.25; used twice and added to the centre 0.5, they pass a constant at
 * unity gain.
 */
#include "processing/ZorvoDspHalfRate.h"

#include <array>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

namespace {

class Downsampler3Taps final : public Downsampler {
public:
    Downsampler3Taps() : Downsampler(3) {}
    void Process(float* output, const float* input, uint32_t h) override {
        for (uint32_t i = 0; i < h; ++i) {
            const float even = input[2 * i];
            const float odd = input[2 * i + 1];
            // state_ still holds a quarter of the previous pair's odd sample here. From a reset,
            // inputs 1, 2, 3, 4 give 0.5 + 0 + 0.5 = 1, then 1.5 + 0.5 + 1 = 3.
            const float inner = 0.5f * even + state_;
            output[i] = 0.25f * odd + inner;
            state_ = 0.25f * odd;
        }
    }
    void Reset() override { state_ = 0.0f; }

private:
    float state_ = 0.0f;
};

// Half-band filter with K side coefficients c1..cK (2K - 1 taps on the even positions plus the
// centre) in transposed form: 2K - 1 registers s0 (newest) .. s(2K-2); the odd-position sample
// enters once, times c0, in the middle register s(K-1). One step per output frame.
template <int K>
class HalfBandDownsampler final : public Downsampler {
public:
    HalfBandDownsampler(float c0, const std::array<float, K>& sides) : Downsampler(2 * K - 1), c0_(c0), c_(sides) {}

    void Process(float* output, const float* input, uint32_t h) override {
        constexpr int last = 2 * K - 2;
        for (uint32_t i = 0; i < h; ++i) {
            const float e = input[2 * i];
            const float o = input[2 * i + 1];
            float p[K + 1];  // p[k] = ck e, k = 1..K
            p[0] = 0.0f;
            for (int k = 1; k <= K; ++k) p[k] = c_[k - 1] * e;
            // The oldest register is output before the shift. The updates then run from s(last)
            // down to s0, so each reads its neighbour's value from the previous frame; an
            // ascending order would carry one sample through several registers at once.
            output[i] = p[K] + s_[last];
            for (int m = last; m >= K; --m) s_[m] = s_[m - 1] + p[m - K + 1];
            const float centre = c0_ * o;
            // Entering in the middle, the odd sample is output K frames later: for K = 3 it passes
            // s2, s3 and s4 first.
            s_[K - 1] = p[1] + s_[K - 2] + centre;
            for (int m = K - 2; m >= 1; --m) s_[m] = p[K - m] + s_[m - 1];
            s_[0] = p[K];
        }
    }
    void Reset() override { s_.fill(0.0f); }

private:
    float c0_;
    std::array<float, K> c_;
    std::array<float, 2 * K - 1> s_{};
};

}  // namespace

std::unique_ptr<Downsampler> CreateDownsampler(unsigned taps) {
    switch (taps) {
    case 5:
        return std::make_unique<HalfBandDownsampler<3>>(
            0.5f, std::array<float, 3>{0.300578028f, -0.0635838136f, 0.0130057801f});
    case 7:
        return std::make_unique<HalfBandDownsampler<4>>(
            0.5f, std::array<float, 4>{0.305486292f, -0.0723192021f, 0.0205735657f, -0.00374064827f});
    case 9:
        // Exact multiples of 1/16384.
        return std::make_unique<HalfBandDownsampler<5>>(
            0.5f, std::array<float, 5>{0.307739258f, -0.0779418945f, 0.026184082f, -0.00708007812f, 0.00109863281f});
    default:
        return std::make_unique<Downsampler3Taps>();
    }
}

}  // namespace zorvodsp
}  // namespace legacy

namespace legacy {
namespace zorvodsp {

DownsamplerBank::DownsamplerBank(uint32_t numChannels, unsigned taps) {
    ResizeOrThrow(filters_, numChannels);
    for (auto& filter : filters_) filter = CreateDownsampler(taps);
}

void DownsamplerBank::Process(float* const* outputs, const float* const* inputs, uint32_t h) {
    for (size_t c = 0; c < filters_.size(); ++c) filters_[c]->Process(outputs[c], inputs[c], h);
}

UpsamplerBank::UpsamplerBank(uint32_t numChannels) { ResizeOrThrow(last_, numChannels); }

void UpsamplerBank::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    const uint32_t h = n / 2;
    if (h == 0) return;
    for (size_t c = 0; c < last_.size(); ++c) {
        const float* y = inputs[c];
        float* z = outputs[c];
        // y and z must not overlap: z[1] is written before y[1] is read.
        z[1] = y[0];
        for (uint32_t j = 1; j < h; ++j) {
            z[2 * j + 1] = y[j];
            z[2 * j] = (z[2 * j - 1] + y[j]) * 0.5f;
        }
        // With 0 held over and y = {2, 4}, z becomes {1, 2, 3, 4} and 4 is kept for the next
        // block.
        z[0] = (last_[c] + z[1]) * 0.5f;
        last_[c] = z[2 * h - 1];  // z[n - 1] for the even counts the base class uses
    }
}

}  // namespace zorvodsp
}  // namespace legacy
