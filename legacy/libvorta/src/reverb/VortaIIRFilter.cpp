/*
 * Filters one channel from two coefficient rows and two signal histories, all sized together by
 * SetOrder. The order comes first, because it fixes how many floats SetCoefficients reads;
 * ProcessMono then carries the histories from one block to the next. The faded class at the end
 * keeps both of its filters and its pending array at one common order.
 */
#include "reverb/VortaIIRFilter.h"

#include <algorithm>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace Vorta {

IIRFilter::IIRFilter(int order) {
    SetOrder(order);
    Reset();
    ClearCoefficients();
}

IIRFilter::~IIRFilter() = default;

void IIRFilter::Reset() {
    std::fill(inputs_.begin(), inputs_.end(), 0.0f);
    std::fill(outputs_.begin(), outputs_.end(), 0.0f);
}

// Order 0 leaves the histories empty and makes the filter a plain gain b[0].
void IIRFilter::SetOrder(int order) {
    order_ = std::max(order, 0);
    const size_t n = static_cast<size_t>(order_);
    zorvodsp::ResizeOrThrow(a_, n + 1);
    zorvodsp::ResizeOrThrow(b_, n + 1);
    zorvodsp::ResizeOrThrow(inputs_, n);
    zorvodsp::ResizeOrThrow(outputs_, n);
    a_[0] = 1.0f;
}

void IIRFilter::ClearCoefficients() {
    std::fill(a_.begin(), a_.end(), 0.0f);
    std::fill(b_.begin(), b_.end(), 0.0f);
    a_[0] = 1.0f;
}

// Reads 2 * order + 2 floats: for order 2, c[0..2] go to b and c[3..5] to a. The histories are
// left as they are.
void IIRFilter::SetCoefficients(const float* c) {
    const size_t n = static_cast<size_t>(order_);
    for (size_t k = 0; k <= n; ++k) {
        b_[k] = c[k];
        a_[k] = c[n + 1 + k];
    }
}

void IIRFilter::GetCoefficients(std::vector<float>& coefficients) const {
    coefficients.assign(b_.begin(), b_.end());
    coefficients.insert(coefficients.end(), a_.begin(), a_.end());
}

// The histories hold past signal and no coefficients, so a filter with other coefficients can go
// on from them. Another type or order starts from silence.
void IIRFilter::CopyState(const zorvodsp::Filter& other) {
    const auto* same = dynamic_cast<const IIRFilter*>(&other);
    if (same == nullptr || same->order_ != order_) {
        Reset();
        return;
    }
    inputs_ = same->inputs_;
    outputs_ = same->outputs_;
}

void IIRFilter::ProcessMono(float* out, const float* in, uint32_t n) {
    const int order = order_;
    for (uint32_t i = 0; i < n; ++i) {
        const float x = in[i];
        float y = b_[0] * x;
        for (int k = order; k >= 1; --k) {
            y = y + b_[static_cast<size_t>(k)] * inputs_[static_cast<size_t>(k - 1)];
            y = y - a_[static_cast<size_t>(k)] * outputs_[static_cast<size_t>(k - 1)];
        }
        // With order 0 the histories are empty and end() - 1 would be invalid.
        if (order > 0) {
            std::copy_backward(inputs_.begin(), inputs_.end() - 1, inputs_.end());
            std::copy_backward(outputs_.begin(), outputs_.end() - 1, outputs_.end());
            inputs_[0] = x;
            outputs_[0] = y;
        }
        out[i] = y;
    }
}

bool IIRFilter::IsStable() const { return zorvodsp::Filter::IsStable(a_.data(), order_); }
bool IIRFilter::IsMinimumPhase() const { return zorvodsp::Filter::IsStable(b_.data(), order_); }

FadedIIRFilter::FadedIIRFilter(int order) : zorvodsp::FadedFilters<IIRFilter>(0) { SetOrder(order); }

void FadedIIRFilter::SetOrder(int order) {
    order_ = std::max(order, 0);
    filterA_.SetOrder(order_);
    filterB_.SetOrder(order_);
    zorvodsp::ResizeOrThrow(pending_, static_cast<size_t>(2 * order_ + 2));
}

}  // namespace Vorta
}  // namespace legacy
