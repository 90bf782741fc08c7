// The two array fills the audio buffers call, for the fuzz target only: the library's own array
// routines stand on the vector kit's stand-in, which clang does not build.
#include "math/ZspArray.h"

#include <algorithm>

namespace zsp
{
void Array::Fill(double* d, double x, unsigned long n) { std::fill(d, d + n, x); }
void Array::Fill(float* d, float x, unsigned long n) { std::fill(d, d + n, x); }
} // namespace zsp
