// vForce stand-in: square root and reciprocal over contiguous arrays.
#include "vforce.h"

#include <cmath>

namespace
{

template <typename T, typename F>
void apply(T* y, const T* x, const int* n, F f)
{
    // The count is signed, so zero or a negative value fails the first i < count and no element is
    // read or written.
    int const count = *n;
    // In place, the loop reads through y as well, which leaves one pointer and no overlap between
    // x and y for the compiler to rule out.
    if (y == x)
    {
        for (int i = 0; i < count; ++i)
            y[i] = f(y[i]);
        return;
    }
    for (int i = 0; i < count; ++i)
        y[i] = f(x[i]);
}

} // namespace

extern "C" {

void vvsqrt(double* y, const double* x, const int* n)
{
    apply(y, x, n, [](double v) { return std::sqrt(v); });
}

void vvsqrtf(float* y, const float* x, const int* n)
{
    apply(y, x, n, [](float v) { return std::sqrt(v); });
}

void vvrec(double* y, const double* x, const int* n)
{
    apply(y, x, n, [](double v) { return 1.0 / v; });
}

void vvrecf(float* y, const float* x, const int* n)
{
    apply(y, x, n, [](float v) { return 1.0f / v; });
}

} // extern "C"
