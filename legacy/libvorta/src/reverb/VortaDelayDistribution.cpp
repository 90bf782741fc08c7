/*
 * Spreads n delay times over a range by raising normalised base values in 0..1 to a common power.
 * The constructor builds the base set and its mean once; both setters then fix the range and
 * centroid and call compute, which rewrites the same result array. The returned pointer therefore
 * shows the latest setting and lasts only as long as the object.
 */
#include "reverb/VortaDelayDistribution.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZorvoDspGeometry.h"
#include "math/ZorvoDspRandom.h"
#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace Vorta {

namespace {
const float kDistributionBase[16] = {2, 5, 7, 11, 18, 23, 29, 37, 46, 59, 71, 82, 97, 113, 127, 145};
const int kDistributionOrders[16] = {1, 8, 7, 4, 6, 3, 5, 2, 9, 10, 11, 12, 13, 14, 15, 16};
}  // namespace

DelayDistribution::DelayDistribution(unsigned n, float minMs, float maxMs) : n_(n), min_(minMs), max_(maxMs) {
    zorvodsp::ResizeOrThrow(delays_, n);
    if (n <= 16) {
        base_.assign(kDistributionBase, kDistributionBase + 16);
        orders_.assign(kDistributionOrders, kDistributionOrders + 16);
        const float first = base_[0];
        // Below 8 delays, the orders pick entries from the first eight, with the eighth ranked
        // second so that both ends are used. For n = 4 the picks are 2, 11, 23 and 37, scaled to
        // 0, 0.257, 0.6 and 1, with mean 0.464.
        const float top = n >= 8 ? base_[n - 1] : base_[7];
        float sum = 0.0f;
        for (size_t k = 0; k < 16; ++k) {
            base_[k] = (base_[k] - first) / (top - first);
            if (orders_[k] <= static_cast<int>(n)) sum += base_[k];
        }
        mean_ = n > 0 ? sum / static_cast<float>(n) : 0.5f;
    } else {
        zorvodsp::ResizeOrThrow(base_, n);
        zorvodsp::SeedRandom(0);
        base_[0] = 0.0f;
        for (unsigned i = 1; i < n; ++i) {
            base_[i] = base_[i - 1] + static_cast<float>(static_cast<double>(zorvodsp::Random()) / 32767.0);
        }
        const float last = base_[n - 1];
        float sum = 0.0f;
        for (unsigned i = 0; i < n; ++i) {
            if (last > 0.0f) base_[i] /= last;
            sum += base_[i];
        }
        mean_ = sum / static_cast<float>(n);
    }
    SetRange(minMs, maxMs, 0.5f);
}

DelayDistribution::~DelayDistribution() = default;

const float* DelayDistribution::SetRange(float minMs, float maxMs, float centroid) {
    min_ = std::max(minMs, 1.0f);
    max_ = std::max(maxMs, min_);
    centroid_ = zorvodsp::Clip(centroid, 0.1f, 0.9f);
    compute();
    return delays_.data();
}

const float* DelayDistribution::SetStartAndTotal(float startMs, float totalMs, float centroid) {
    min_ = startMs;
    centroid_ = centroid;
    // Solves start + centroid * (max - start) = total / n for max. Start 10, total 200, n = 8 and
    // centroid 0.5 give a mean of 25 and a max of 40. A mean below start puts max below it, hence
    // the swap.
    max_ = startMs + (totalMs / static_cast<float>(n_) - startMs) / centroid;
    if (max_ < min_) std::swap(min_, max_);
    min_ = std::max(min_, 1.0f);
    compute();
    return delays_.data();
}

void DelayDistribution::compute() {
    if (max_ - min_ <= kSmallestSpan) max_ = min_ + kSmallestSpan;
    // The exponent that moves the base mean to about the centroid: 1 when they are equal, above 1
    // for a lower centroid, which pulls delays towards min. Mean 0.464 and centroid 0.5 give about
    // 0.867.
    const float p = (1.0f / centroid_ - 1.0f) / (1.0f / mean_ - 1.0f);
    const float range = max_ - min_;
    auto delay = [&](float b) {
        const float value = min_ + range * static_cast<float>(std::pow(static_cast<double>(b), static_cast<double>(p)));
        return zorvodsp::Clip(value, min_, max_);
    };
    if (n_ <= 16) {
        size_t out = 0;
        for (size_t k = 0; k < 16 && out < n_; ++k) {
            if (orders_[k] <= static_cast<int>(n_)) delays_[out++] = delay(base_[k]);
        }
    } else {
        for (unsigned i = 0; i < n_; ++i) delays_[i] = delay(base_[i]);
    }
}

}  // namespace Vorta
}  // namespace legacy
