/*
 * Implements the older library's float-array arithmetic, either by forwarding to zsp::Array or
 * with local loops. The gain forms pick a path by comparing the gain exactly with 1 and, in some
 * of them, 0, so special values such as NaN behave differently per path. The ramp forms share
 * LineValue for every sample except the last, which takes the end gain directly. No state is kept
 * here, but the noise fill advances the generator behind Random().
 */
#include "math/ZorvoDspVectorKernels.h"

#include <algorithm>

#include "math/ZorvoDspRandom.h"
#include "math/ZspArray.h"

// The element-wise forms without special cases of their own run on the newer library's kernels
// (same formulas, same 0/1 gain rules); sums, gain lines and noise keep the older arithmetic.

namespace legacy {
namespace zorvodsp {

// An empty range gives 0. The additions must stay in index order, because regrouping them changes
// the float rounding.
float VectorDotProduct(const float* a, const float* b, uint32_t n) {
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

float VectorSumOfSquares(const float* a, uint32_t n) {
    float sum = 0.0f;
    for (uint32_t i = 0; i < n; ++i) sum += a[i] * a[i];
    return sum;
}

void VectorAdd(float* a, const float* b, uint32_t n) { zsp::Array::Add(a, b, n); }
void VectorSubtract(float* a, const float* b, uint32_t n) { zsp::Array::Sub(a, b, n); }
void VectorMultiply(float* a, const float* b, uint32_t n) { zsp::Array::Mul(a, b, n); }
void VectorAddTo(float* out, const float* a, const float* b, uint32_t n) { zsp::Array::Add(out, a, b, n); }
void VectorDifference(float* out, const float* a, const float* b, uint32_t n) {
    zsp::Array::Sub(out, a, b, n);
}

void VectorMultiplyAdd(float* out, const float* a, const float* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) out[i] += a[i] * b[i];
}

void VectorAddScaled(float* out, const float* a, float g, uint32_t n) {
    // A zero gain still adds a*0 (NaN and infinities propagate), unlike the newer kernel.
    if (g == 1.0f) {
        zsp::Array::Add(out, a, n);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) out[i] += a[i] * g;
}

void VectorCopyScaled(float* out, const float* a, float g, uint32_t n) {
    if (g == 1.0f) {
        // A plain copy keeps NaN payloads and signed zeros as they are.
        std::copy(a, a + n, out);
    } else if (g == 0.0f) {
        // The input is not read here, so an infinity in it cannot turn into NaN through a
        // multiplication by 0.
        std::fill(out, out + n, 0.0f);
    } else {
        for (uint32_t i = 0; i < n; ++i) out[i] = a[i] * g;
    }
}

void VectorScale(float* a, float g, uint32_t n) {
    if (g == 1.0f) return;
    if (g == 0.0f) {
        std::fill(a, a + n, 0.0f);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) a[i] *= g;
}

void VectorAddConstant(float* a, float c, uint32_t n) {
    // Adding 0 would turn -0.0 into +0.0, so the array is left alone.
    if (c == 0.0f) return;
    for (uint32_t i = 0; i < n; ++i) a[i] += c;
}

void VectorNegate(float* a, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) a[i] = -a[i];
}

void VectorFill(float* a, float v, uint32_t n) { zsp::Array::Fill(a, v, n); }

namespace {
// Gain of sample i on a line from g0 to g1 over n samples (i < n - 1).
inline float LineValue(float g0, float g1, uint32_t i, uint32_t n) {
    // The product is formed before the division. From 0 to 1 over 4 samples, indices 0, 1 and 2
    // give 0, 1/3 and 2/3. With n of 1 the divisor would be 0, which the callers' loop bounds
    // prevent.
    return g0 + static_cast<float>(i) * (g1 - g0) / static_cast<float>(n - 1);
}
}  // namespace

void VectorCopyWithGainRamp(float* out, const float* a, float g0, float g1, uint32_t n) {
    if (n == 0) return;
    for (uint32_t i = 0; i + 1 < n; ++i) out[i] = a[i] * LineValue(g0, g1, i, n);
    // Written apart from the loop so that rounding cannot miss g1. A single sample therefore gets
    // g1, not g0.
    out[n - 1] = a[n - 1] * g1;
}

void VectorScaleWithGainRamp(float* a, float g0, float g1, uint32_t n) {
    // In-place use works because each sample is read before the same index is written.
    VectorCopyWithGainRamp(a, a, g0, g1, n);
}

void VectorAddWithGainRamp(float* out, const float* a, float g0, float g1, uint32_t n) {
    if (n == 0) return;
    for (uint32_t i = 0; i + 1 < n; ++i) out[i] += a[i] * LineValue(g0, g1, i, n);
    out[n - 1] += a[n - 1] * g1;
}

void VectorFillLinear(float* a, float start, float end, uint32_t n) {
    if (n == 0) return;
    for (uint32_t i = 0; i + 1 < n; ++i) a[i] = LineValue(start, end, i, n);
    a[n - 1] = end;
}

void VectorFillNoise(float* a, uint32_t n, float x, float y) {
    // The bounds may come in either order.
    const float lo = std::min(x, y);
    const float hi = std::max(x, y);
    for (uint32_t i = 0; i < n; ++i)
        a[i] = lo + (hi - lo) * static_cast<float>(Random()) / 32768.0f;
}

void VectorMinMax(float& outMin, float& outMax, const float* a, uint32_t n) {
    // Reads a[0] before any test of n. A NaN in that place stays as both results, since
    // comparisons with it are false; a later NaN is passed over.
    float largest = a[0], smallest = a[0];
    for (uint32_t i = 1; i < n; ++i) {
        if (a[i] > largest) largest = a[i];
        if (a[i] < smallest) smallest = a[i];
    }
    outMax = largest;
    outMin = smallest;
}

uint32_t VectorArgExtremum(const float* a, uint32_t n) {
    // Nothing is read for zero or one element, so a null array with n of 0 is accepted.
    if (n < 2) return 0;
    uint32_t best = 0;
    for (uint32_t i = 1; i < n; ++i)
        if (a[i] > a[best]) best = i;
    return best;
}

void DoubleToFloat(float* out, const double* a, uint32_t n) { zsp::Array::DoubleToSingle(out, a, n); }

}  // namespace zorvodsp
}  // namespace legacy
