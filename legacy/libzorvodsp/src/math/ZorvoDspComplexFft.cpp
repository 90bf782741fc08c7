/*
 * The constructor precomputes a bit-reversal table and half a circle of twiddles. Inverse scatters
 * its input through the first, runs log2(N) butterfly passes with the second in data_, scales by
 * 1/N and copies the result out.
 */
#include "math/ZorvoDspComplexFft.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "math/ZorvoDspVectorImplementation.h"
#include "math/ZorvoDspVectorKernels.h"

namespace legacy {
namespace zorvodsp {

ComplexFft::ComplexFft(uint32_t size) : size_(size) {
    ResizeOrThrow(bitReversal_, size);
    ResizeOrThrow(twiddles_, size / 2);
    ResizeOrThrow(data_, size);
    uint32_t bits = 0;
    while ((1u << bits) < size) ++bits;
    for (uint32_t i = 0; i < size; ++i) {
        uint32_t r = 0;
        // Mirrors the low bits of i: for size 8, i = 3 (011) gives r = 6 (110).
        for (uint32_t b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
        bitReversal_[i] = r;
    }
    // Twiddles from double angles, rounded once to float.
    for (uint32_t k = 0; k < size / 2; ++k) {
        const double angle = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(size);
        twiddles_[k] = Complex<float>(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    }
}

uint32_t ComplexFft::Inverse(Complex<float>* out, const Complex<float>* in) {
    const uint32_t n = size_;
    // The input is read completely before out is written, which is what lets both be the same
    // array.
    for (uint32_t i = 0; i < n; ++i) data_[bitReversal_[i]] = in[i];
    // Radix-2 decimation in time, in place.
    for (uint32_t half = 1; half < n; half *= 2) {
        // For n = 8 the passes use strides 4, 2 and 1, so j * stride stays below n / 2, the
        // twiddle count.
        const uint32_t stride = n / (2 * half);
        for (uint32_t start = 0; start < n; start += 2 * half) {
            for (uint32_t j = 0; j < half; ++j) {
                const Complex<float> w = twiddles_[j * stride];
                const Complex<float> a = data_[start + j];
                const Complex<float> b = data_[start + j + half] * w;
                data_[start + j] = a + b;
                data_[start + j + half] = a - b;
            }
        }
    }
    // Size 0 skips the division.
    if (n > 0) VectorScale(reinterpret_cast<float*>(data_.data()), 1.0f / static_cast<float>(n), 2 * n);
    for (uint32_t i = 0; i < n; ++i) out[i] = data_[i];
    return 2 * n;
}

}  // namespace zorvodsp
}  // namespace legacy
