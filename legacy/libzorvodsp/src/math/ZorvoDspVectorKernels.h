#pragma once
// Plain float-array kernels of the older library: caller-owned arrays, no allocation, no checks.
// Gains of exactly 1 and 0 are never multiplied (bit-identical copy or skip, exact zero-fill);
// sums keep one float accumulator in index order so results repeat from call to call.

#include <cstdint>

namespace legacy {
namespace zorvodsp {

float VectorDotProduct(const float* a, const float* b, uint32_t n);
float VectorSumOfSquares(const float* a, uint32_t n);
void VectorAdd(float* a, const float* b, uint32_t n);                      // a += b
void VectorSubtract(float* a, const float* b, uint32_t n);                 // a -= b
void VectorMultiply(float* a, const float* b, uint32_t n);                 // a *= b
void VectorAddTo(float* out, const float* a, const float* b, uint32_t n);  // out = a + b
void VectorDifference(float* out, const float* a, const float* b, uint32_t n);  // out = a - b
void VectorMultiplyAdd(float* out, const float* a, const float* b, uint32_t n);  // out += a*b
void VectorAddScaled(float* out, const float* a, float g, uint32_t n);           // out += a*g
void VectorCopyScaled(float* out, const float* a, float g, uint32_t n);          // out = a*g
void VectorScale(float* a, float g, uint32_t n);                                 // a *= g
void VectorAddConstant(float* a, float c, uint32_t n);                           // a += c
void VectorNegate(float* a, uint32_t n);
void VectorFill(float* a, float v, uint32_t n);
// Gain lines from g0 (first sample) to exactly g1 (last sample), gain i = g0 + i*(g1-g0)/(n-1).
void VectorCopyWithGainRamp(float* out, const float* a, float g0, float g1, uint32_t n);
void VectorScaleWithGainRamp(float* a, float g0, float g1, uint32_t n);
void VectorAddWithGainRamp(float* out, const float* a, float g0, float g1, uint32_t n);
void VectorFillLinear(float* a, float start, float end, uint32_t n);
// Uniform values in [min(x, y), max(x, y)) from the process-wide 15-bit generator.
void VectorFillNoise(float* a, uint32_t n, float x, float y);
// n >= 1: first strictly larger/smaller element wins.
void VectorMinMax(float& outMin, float& outMax, const float* a, uint32_t n);
uint32_t VectorArgExtremum(const float* a, uint32_t n);  // index of the (first) largest value
void DoubleToFloat(float* out, const double* a, uint32_t n);

}  // namespace zorvodsp
}  // namespace legacy
