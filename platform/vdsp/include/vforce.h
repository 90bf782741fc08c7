// vForce stand-in: element-wise functions over contiguous arrays. The count is passed by
// pointer as a 32-bit signed integer; a count below 1 does nothing. y may be the same array
// as x.
#pragma once

extern "C" {

// y[i] = sqrt(x[i]) (NaN for negative x).
void vvsqrt(double* y, const double* x, const int* n);
void vvsqrtf(float* y, const float* x, const int* n);

// y[i] = 1 / x[i] (a signed infinity for a zero x).
void vvrec(double* y, const double* x, const int* n);
void vvrecf(float* y, const float* x, const int* n);

} // extern "C"
