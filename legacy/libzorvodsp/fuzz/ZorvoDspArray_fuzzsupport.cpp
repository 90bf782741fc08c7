// The newer library's array routines that the older vector kernels call, for the sound-file
// fuzz target only: the library's own stand on the vector kit's stand-in, which clang does not
// build. Plain loops with the same meaning; the readers under test do not depend on them.
#include "math/ZspArray.h"

namespace zsp {
void Array::Add(float* d, const float* s, unsigned long n) { for (unsigned long i = 0; i < n; ++i) d[i] += s[i]; }
void Array::Add(float* d, const float* a, const float* b, unsigned long n) {
    for (unsigned long i = 0; i < n; ++i) d[i] = a[i] + b[i];
}
void Array::Sub(float* d, const float* a, const float* b, unsigned long n) {
    for (unsigned long i = 0; i < n; ++i) d[i] = a[i] - b[i];
}
void Array::Sub(float* d, const float* s, unsigned long n) { for (unsigned long i = 0; i < n; ++i) d[i] -= s[i]; }
void Array::Mul(float* d, const float* s, unsigned long n) { for (unsigned long i = 0; i < n; ++i) d[i] *= s[i]; }
void Array::DoubleToSingle(float* d, const double* s, unsigned long n) {
    for (unsigned long i = 0; i < n; ++i) d[i] = float(s[i]);
}
}  // namespace zsp
