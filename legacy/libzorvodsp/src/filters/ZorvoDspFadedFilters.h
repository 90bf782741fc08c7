#pragma once
// Click-free coefficient changes: two copies of a filter; a new vector goes to the idle copy,
// which runs silently beside the active one for one block (priming) and is then faded in over
// fadeTimeMs with a linear, cosine or squared-cosine law. Changes are handed over through a
// pending vector picked up at the start of the next block (no lock).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "filters/ZorvoDspFilter.h"
#include "filters/ZorvoDspFir.h"
#include "filters/ZorvoDspHLShelf.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvodsp {

enum FadeState : int32_t { ActiveA = 0, ActiveB = 1, PrimingB = 2, FadingToB = 3, PrimingA = 4, FadingToA = 5 };

// 0 "linear", 1 "cosine", 2 "squareCosine"; any other text 0.
int32_t FadeShapeFromString(const String& name);

template <typename T>
class FadedFilters : public SignalProcessing {
public:
    explicit FadedFilters(int32_t fadeShapeValue) : SignalProcessing(1, 1), fadeShape(fadeShapeValue) {
        ResizeOrThrow(workA_, 512);
        ResizeOrThrow(workB_, 512);
        ResizeOrThrow(weightA_, 512);
        ResizeOrThrow(weightB_, 512);
    }

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override {
        if (connectionStatus_.inputsActive[0] <= 0) {
            Mute(outputs, n);
            return;
        }
        ProcessChannel(outputs[0], inputs[0], n, false);
    }
    void SetSamplerate(float samplerate) override {
        SignalProcessing::SetSamplerate(samplerate);
        filterA_.SetSamplerate(samplerate);
        filterB_.SetSamplerate(samplerate);
    }
    void SetBlockSize(int blockSize) override {
        SignalProcessing::SetBlockSize(blockSize);
        const size_t size = static_cast<size_t>(std::max(blockSize, 1));
        ResizeOrThrow(workA_, size);
        ResizeOrThrow(workB_, size);
        ResizeOrThrow(weightA_, size);
        ResizeOrThrow(weightB_, size);
        filterA_.SetBlockSize(blockSize);
        filterB_.SetBlockSize(blockSize);
    }
    void Reset() override {
        filterA_.Reset();
        filterB_.Reset();
    }

    // Copies as many floats as the pending vector holds.
    void SetCoefficients(const float* vector, bool immediate) {
        std::copy(vector, vector + pending_.size(), pending_.begin());
        pendingSet_ = true;
        immediate_ = immediate;
        if (immediate) ApplyPending();
    }

    void ApplyPending() { applyPending(nullptr); }

    // Whether this filter's pending change and machine are those of the other: the same finite
    // vector (bit for bit), state, immediate bit and fade time.
    bool PendsAs(const FadedFilters& other) const {
        if (!pendingSet_ || !other.pendingSet_ || immediate_ != other.immediate_ || fadeState_ != other.fadeState_ ||
            !(fadeTimeMs == other.fadeTimeMs) || pending_.size() != other.pending_.size())
            return false;
        for (float value : pending_)
            if (!std::isfinite(value)) return false;
        return std::memcmp(pending_.data(), other.pending_.data(), pending_.size() * sizeof(float)) == 0;
    }

    // ApplyPending of a change that `leader` (of the same kind and rate, whose PendsAs held
    // before) has just applied: the copy taking the vector becomes a copy of the leader's, the
    // same design made once for a bank, then continues this filter's memory as ApplyPending does.
    void ApplyPendingAs(const FadedFilters& leader) { applyPending(&leader); }

private:
    void takePending(T& to, const T* designed) {
        if constexpr (std::is_copy_assignable_v<T>) {
            if (designed != nullptr) {
                to = *designed;  // same-sized arrays: no allocation
                return;
            }
        }
        to.SetCoefficients(pending_.data());
    }

    void applyPending(const FadedFilters* leader) {
        const bool priming = fadeState_ == PrimingB || fadeState_ == PrimingA;
        if (!pendingSet_ && !priming) return;
        if (pendingSet_ && (immediate_ || !(fadeTimeMs > 0.0f))) {
            // Immediate: switch copies now; a running priming block or fade ends here.
            const bool fromA = fadeState_ == ActiveA || fadeState_ == FadingToB || fadeState_ == PrimingB;
            T& to = fromA ? filterB_ : filterA_;
            T& from = fromA ? filterA_ : filterB_;
            takePending(to, leader == nullptr ? nullptr : fromA ? &leader->filterB_ : &leader->filterA_);
            to.CopyState(from);
            pendingSet_ = false;
            fadeSamplesLeft_ = 0;
            fadeState_ = fromA ? ActiveB : ActiveA;
            return;
        }
        const bool linear = fadeShape == 0;
        switch (fadeState_) {
        case ActiveA:
            fadeSamplesLeft_ = blockSize_;
            takePending(filterB_, leader == nullptr ? nullptr : &leader->filterB_);
            filterB_.CopyState(filterA_);
            pendingSet_ = false;
            fadeA_ = linear ? 1.0f : 0.0f;
            fadeB_ = 0.0f;
            fadeStepA_ = fadeStepB_ = 0.0f;
            fadeState_ = PrimingB;
            break;
        case ActiveB:
            fadeSamplesLeft_ = blockSize_;
            takePending(filterA_, leader == nullptr ? nullptr : &leader->filterA_);
            filterA_.CopyState(filterB_);
            pendingSet_ = false;
            fadeA_ = linear ? 0.0f : kHalfPi;
            fadeB_ = linear ? 1.0f : kHalfPi;
            fadeStepA_ = fadeStepB_ = 0.0f;
            fadeState_ = PrimingA;
            break;
        case PrimingB: {
            const int length = GetFadeLength();
            fadeSamplesLeft_ = length;
            if (linear) {
                fadeA_ = 1.0f;
                fadeB_ = 0.0f;
                fadeStepA_ = -1.0f / static_cast<float>(length);
                fadeStepB_ = 1.0f / static_cast<float>(length);
            } else {
                fadeA_ = fadeB_ = 0.0f;
                fadeStepA_ = fadeStepB_ = kHalfPi / static_cast<float>(length);
            }
            fadeState_ = FadingToB;
            break;
        }
        case PrimingA: {
            const int length = GetFadeLength();
            fadeSamplesLeft_ = length;
            const float span = length > 1 ? static_cast<float>(length - 1) : 1.0f;  // unused at length 1
            if (linear) {
                fadeA_ = 0.0f;
                fadeB_ = 1.0f;
                fadeStepA_ = 1.0f / span;
                fadeStepB_ = -1.0f / span;
            } else {
                fadeA_ = fadeB_ = kHalfPi;
                fadeStepA_ = fadeStepB_ = -kHalfPi / span;
            }
            fadeState_ = FadingToA;
            break;
        }
        default:  // fading: the pending vector waits for the end of the fade
            break;
        }
    }

public:

    void Crossfade(float* out, const float* in, uint32_t n, bool adding) {
        NextFadeWeights(weightA_.data(), weightB_.data(), n);
        CrossfadeWeighted(out, in, n, adding, weightA_.data(), weightB_.data());
    }

    // The weights of copies A and B for the next n samples of the fade (n at most the block
    // size), advancing the fade positions by n samples exactly as Crossfade does.
    void NextFadeWeights(float* weightsA, float* weightsB, uint32_t n) {
        for (uint32_t k = 0; k < n; ++k) {
            float wA = fadeA_, wB = fadeB_;
            if (fadeShape == 1 || fadeShape == 2) {
                // The two phases move together: one sincosf gives both values, bit for bit
                // those of cosf and sinf, at about half their cost.
                float c = 0.0f, s = 0.0f;
                if (fadeA_ == fadeB_) {
                    ::sincosf(fadeA_, &s, &c);
                } else {
                    c = std::cos(fadeA_);
                    s = std::sin(fadeB_);
                }
                wA = fadeShape == 1 ? c : c * c;
                wB = fadeShape == 1 ? s : s * s;
            }
            weightsA[k] = wA;
            weightsB[k] = wB;
            fadeA_ += fadeStepA_;
            fadeB_ += fadeStepB_;
        }
    }

    // Both copies over n samples mixed with the given weights; the fade positions do not move.
    void CrossfadeWeighted(float* out, const float* in, uint32_t n, bool adding, const float* weightsA,
                           const float* weightsB) {
        if constexpr (requires { T::ProcessPair(filterA_, workA_.data(), filterB_, workB_.data(), in, n); }) {
            T::ProcessPair(filterA_, workA_.data(), filterB_, workB_.data(), in, n);
        } else {
            filterA_.ProcessMono(workA_.data(), in, n);
            filterB_.ProcessMono(workB_.data(), in, n);
        }
        const float* a = workA_.data();
        const float* b = workB_.data();
        if (adding) {
            for (uint32_t k = 0; k < n; ++k) out[k] += weightsA[k] * a[k] + weightsB[k] * b[k];
        } else {
            for (uint32_t k = 0; k < n; ++k) out[k] = weightsA[k] * a[k] + weightsB[k] * b[k];
        }
    }

    // n must not exceed the block size last set (512 before).
    void ProcessChannel(float* out, const float* in, uint32_t n, bool adding) {
        ApplyPending();
        ProcessPending(out, in, n, adding, nullptr);
    }

    // The weights of one block's fade, computed once for every filter of a bank that fades in
    // step (same state, samples left, positions, steps and law): `count` samples of weights and
    // the fade positions after them.
    struct SharedFade {
        const float* weightsA = nullptr;
        const float* weightsB = nullptr;
        uint32_t count = 0;
        float endA = 0.0f;
        float endB = 0.0f;
    };

    // Samples of the next block of n that are cross-faded (0 outside priming and fades).
    uint32_t FadeSamplesIn(uint32_t n) const {
        return std::min(static_cast<uint32_t>(std::max(fadeSamplesLeft_, 0)), n);
    }

    // Computes a block's shared weights into the given arrays (FadeSamplesIn(n) floats each)
    // from this filter's fade, without moving it.
    SharedFade ShareFade(float* weightsA, float* weightsB, uint32_t n) {
        const float a = fadeA_, b = fadeB_;
        SharedFade shared;
        shared.count = FadeSamplesIn(n);
        NextFadeWeights(weightsA, weightsB, shared.count);
        shared.weightsA = weightsA;
        shared.weightsB = weightsB;
        shared.endA = fadeA_;
        shared.endB = fadeB_;
        fadeA_ = a;
        fadeB_ = b;
        return shared;
    }

    // Whether this filter's next block fades exactly as the other's.
    bool FadesInStepWith(const FadedFilters& other) const {
        return fadeState_ == other.fadeState_ && fadeSamplesLeft_ == other.fadeSamplesLeft_ &&
               fadeShape == other.fadeShape && fadeA_ == other.fadeA_ && fadeB_ == other.fadeB_ &&
               fadeStepA_ == other.fadeStepA_ && fadeStepB_ == other.fadeStepB_;
    }

    // ProcessChannel after its ApplyPending (owners that apply pending vectors themselves, for
    // instance to share one fade's weights between channels). With shared weights of this
    // block's fade (from a filter that fades in step), they replace this filter's own.
    void ProcessPending(float* out, const float* in, uint32_t n, bool adding, const SharedFade* shared) {
        const uint32_t left = static_cast<uint32_t>(std::max(fadeSamplesLeft_, 0));
        const uint32_t faded = std::min(left, n);
        if (faded > 0) {
            if (shared != nullptr && shared->count == faded) {
                CrossfadeWeighted(out, in, faded, adding, shared->weightsA, shared->weightsB);
                fadeA_ = shared->endA;
                fadeB_ = shared->endB;
            } else {
                Crossfade(out, in, faded, adding);
            }
        }
        if (left >= n && left > 0) {
            fadeSamplesLeft_ -= static_cast<int32_t>(n);
        } else if (left > 0) {
            fadeSamplesLeft_ = 0;
            if (fadeState_ == FadingToB) fadeState_ = ActiveB;
            if (fadeState_ == FadingToA) fadeState_ = ActiveA;
            runAlone(out + left, in + left, n - left, adding);
        } else {
            runAlone(out, in, n, adding);
        }
        if (fadeSamplesLeft_ == 0 && fadeState_ == FadingToB) fadeState_ = ActiveB;
        if (fadeSamplesLeft_ == 0 && fadeState_ == FadingToA) fadeState_ = ActiveA;
    }

    int GetFadeLength() const {
        const float samples = std::ceil(fadeTimeMs * 0.001f * samplerate_);
        if (!(samples >= 1.0f)) return 1;
        return samples > 16777216.0f ? 16777216 : static_cast<int>(samples);
    }

    int32_t GetFadeState() const { return fadeState_; }
    int32_t GetFadeSamplesLeft() const { return fadeSamplesLeft_; }
    T& GetFilterA() { return filterA_; }
    T& GetFilterB() { return filterB_; }

    float fadeTimeMs = 5.0f;
    int32_t fadeShape;

protected:
    std::vector<float> pending_;
    T filterA_;
    T filterB_;

private:
    static constexpr float kHalfPi = 1.5707964f;

    void runAlone(float* out, const float* in, uint32_t n, bool adding) {
        if (n == 0) return;
        const bool useA = fadeState_ == ActiveA || fadeState_ == FadingToA || fadeState_ == PrimingB;
        T& filter = useA ? filterA_ : filterB_;
        if (!adding) {
            filter.ProcessMono(out, in, n);
            return;
        }
        std::vector<float>& work = useA ? workA_ : workB_;
        filter.ProcessMono(work.data(), in, n);
        for (uint32_t k = 0; k < n; ++k) out[k] += work[k];
    }

    float fadeA_ = 1.0f;
    float fadeB_ = 0.0f;
    float fadeStepA_ = 0.0f;
    float fadeStepB_ = 0.0f;
    int32_t fadeSamplesLeft_ = 0;
    int32_t fadeState_ = ActiveA;
    bool pendingSet_ = false;
    bool immediate_ = false;
    std::vector<float> workA_;
    std::vector<float> workB_;
    // The weights of copies A and B per sample of a fade block.
    std::vector<float> weightA_;
    std::vector<float> weightB_;
};

class FadedFirTimeDomain : public FadedFilters<FirTimeDomain> {
public:
    explicit FadedFirTimeDomain(int order);
    void SetOrder(int order);

private:
    int order_ = 0;
};

class FadedFirFilter : public FadedFilters<Fir> {
public:
    explicit FadedFirFilter(int order);
    void SetOrder(int order);
    void SetImplementation(int type);

private:
    int order_ = 0;
};

class FadedBiquadCascade : public FadedFilters<BiquadCascade> {
public:
    explicit FadedBiquadCascade(int numCells);
    void SetNumCells(int numCells);
    int GetNumCells() const { return numCells_; }

private:
    int numCells_ = 0;
};

class FadedHLShelf : public FadedFilters<HLShelf> {
public:
    FadedHLShelf();
};

// One faded shelving filter per channel (30 ms fades): the reverb's tone control.
class MultiFadedHLShelf : public SignalProcessing {
public:
    explicit MultiFadedHLShelf(uint32_t numChannels);
    ~MultiFadedHLShelf() override;
    // Faded on every channel; not clamped here.
    void SetParameters(float gain, float low, float mid, float high, float lowFrequency, float highFrequency);
    void SetNumChannels(uint32_t count);
    FadedHLShelf& GetChannel(uint32_t channel) { return *channels_[channel]; }
    // Channel 0's fade time (ms; 0 without channels).
    float GetFadeTime() const { return channels_.empty() ? 0.0f : channels_.front()->fadeTimeMs; }

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;

private:
    std::vector<std::unique_ptr<FadedHLShelf>> channels_;
    // Which channels take the same change as the first that takes one (designed once).
    std::vector<uint8_t> sameChange_;
    // One block's fade weights shared by the channels that fade in step, and which ones do.
    std::vector<float> sharedWeightsA_ = std::vector<float>(512);
    std::vector<float> sharedWeightsB_ = std::vector<float>(512);
    std::vector<uint8_t> inStep_;
};

}  // namespace zorvodsp
}  // namespace legacy
