// Fast single-precision exponential and natural logarithm for whole envelope vectors.
//
// The envelope code converts between log and linear amplitudes several times per frame. The
// vector forms below take four values at a time through polynomial approximations (a few units
// in the last place from expf/logf) and the remaining (count mod 4) values through expf/logf.
#pragma once

namespace tmx_internal
{

// Exponential of one value by the four-lane approximation: NaN passes, x >= 88.72283 gives +inf,
// x <= -87.33654 gives 0.
float fastExp(float x);
// Natural logarithm of one value by the four-lane approximation: 0 and subnormals give -inf,
// +inf and NaN give +inf, a negative value (not -0) gives NaN.
float fastLog(float x);

// out[i] = exp(in[i]) / log(in[i]) for i < n: groups of four by the approximations, the tail by
// expf/logf. in and out may be the same array.
void fastExpVec(const float* in, float* out, int n);
void fastLogVec(const float* in, float* out, int n);

// The same with the kernel's vectorisation switch: off, every value goes through expf/logf.
void expVec(const float* in, float* out, int n, bool vectorised);
void logVec(const float* in, float* out, int n, bool vectorised);

} // namespace tmx_internal
