/*
 * Convolves one channel directly with order + 1 coefficients, keeping the past inputs in a
 * circular buffer of the same length. writeIndex_ names the slot for the next sample and must stay
 * below that length, so shrinking the order may clear the history. Fir owns one such filter and
 * forwards to it; its own inherited coefficient and state vectors stay empty.
 */
#include "filters/ZorvoDspFir.h"

#include <algorithm>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

// A negative order becomes 0, which still leaves one coefficient and one slot, so the length used
// as divisor in ProcessMono is at least 1.
FirTimeDomain::FirTimeDomain(int order) {
    order_ = std::max(order, 0);
    ResizeOrThrow(coefficients_, static_cast<size_t>(order_) + 1);
    ResizeOrThrow(state_, static_cast<size_t>(order_) + 1);
}

FirTimeDomain::~FirTimeDomain() = default;

void FirTimeDomain::Reset() {
    writeIndex_ = 0;
    std::fill(state_.begin(), state_.end(), 0.0f);
}

void FirTimeDomain::ProcessMono(float* out, const float* in, uint32_t n) {
    const int length = GetNumCoefficients();
    const float* h = coefficients_.data();
    float* s = state_.data();
    for (uint32_t i = 0; i < n; ++i) {
        const int w = writeIndex_;
        // The new sample is stored before the sum because h[0] applies to it. This also means
        // in[i] has been read before out[i] is written.
        s[w] = in[i];
        writeIndex_ = (w + 1) % length;
        float y = 0.0f;
        // The sum walks back from slot w to 0, then continues from the end of the buffer. With
        // length 5 and w = 1, it reads slots 1, 0 and then 4, 3, 2.
        for (int k = 0; k <= w; ++k) y += h[k] * s[w - k];
        for (int k = w + 1; k < length; ++k) y += h[k] * s[w - k + length];
        out[i] = y;
    }
}

void FirTimeDomain::SetCoefficients(const float* coefficients) {
    std::copy(coefficients, coefficients + order_ + 1, coefficients_.begin());
}

void FirTimeDomain::CopyState(const Filter& other) {
    const auto* fir = dynamic_cast<const FirTimeDomain*>(&other);
    if (fir == nullptr || fir->state_.size() != state_.size()) return;
    std::copy(fir->state_.begin(), fir->state_.end(), state_.begin());
    // The index belongs to the samples: with a different one, the same buffer would be read at the
    // wrong delays.
    writeIndex_ = fir->writeIndex_;
}

void FirTimeDomain::SetOrder(int order) {
    order = std::max(order, 0);
    if (order == order_) return;
    // Evaluated before order_ changes. With the index at 3, order 2 leaves slots 0 to 2, and the
    // next write would land outside.
    const bool shrinksOverWritePosition = order < order_ && order <= writeIndex_;
    ResizeOrThrow(coefficients_, static_cast<size_t>(order) + 1);
    ResizeOrThrow(state_, static_cast<size_t>(order) + 1);
    order_ = order;
    if (shrinksOverWritePosition) Reset();
}

void FirTimeDomain::ClearCoefficients() { std::fill(coefficients_.begin(), coefficients_.end(), 0.0f); }

bool FirTimeDomain::CheckMinimumPhase() const { return IsStable(coefficients_.data(), order_); }

void FirTimeDomain::GetCoefficients(std::vector<float>& coefficients) const {
    ResizeOrThrow(coefficients, coefficients_.size());
    std::copy(coefficients_.begin(), coefficients_.end(), coefficients.begin());
}

Fir::Fir() : implementation_(std::make_unique<FirTimeDomain>(1)) {}

Fir::~Fir() = default;

void Fir::SetImplementation(int type) {
    if (type == implementationType_ || type != 0) return;  // no other implementation exists
    implementationType_ = type;
    std::vector<float> saved;
    const int order = implementation_->GetOrder();
    implementation_->GetCoefficients(saved);
    implementation_ = std::make_unique<FirTimeDomain>(order);
    implementation_->SetCoefficients(saved.data());
    implementation_->Reset();
}

// The connection check in Filter::Process then uses the implementation's own connection status,
// not the wrapper's.
void Fir::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    implementation_->Process(outputs, inputs, n);
}

// Wrapper and implementation each hold a rate, so both are set to keep them in step.
void Fir::SetSamplerate(float samplerate) {
    SignalProcessing::SetSamplerate(samplerate);
    implementation_->SetSamplerate(samplerate);
}

void Fir::SetBlockSize(int blockSize) {
    SignalProcessing::SetBlockSize(blockSize);
    implementation_->SetBlockSize(blockSize);
}

void Fir::CopyState(const Filter& other) {
    // A Fir is no FirTimeDomain, so the other wrapper must be unwrapped; passed as it is, it would
    // fail the cast and be ignored.
    if (const auto* wrapper = dynamic_cast<const Fir*>(&other))
        implementation_->CopyState(*wrapper->implementation_);
    else
        implementation_->CopyState(other);
}

}  // namespace zorvodsp
}  // namespace legacy
