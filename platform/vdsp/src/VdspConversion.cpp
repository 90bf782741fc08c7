// Fills, reversal and precision conversions of the vDSP stand-in.
#include "vdsp_vector.h"

#include "VdspLoops.h"

using vdsp::detail::at;
using vdsp::detail::map1;

namespace
{

template <typename T>
void fill(T value, T* C, vDSP_Stride IC, vDSP_Length N)
{
    if (IC == 1)
    {
        for (vDSP_Length i = 0; i < N; ++i)
            C[i] = value;
        return;
    }
    for (vDSP_Length i = 0; i < N; ++i)
        C[at(i, IC)] = value;
}

template <typename T>
void reverse(T* C, vDSP_Stride IC, vDSP_Length N)
{
    // Besides having nothing to swap, N = 0 must not reach the strided loop, where the unsigned N
    // − 1 would wrap to a huge index.
    if (N < 2)
        return;
    if (IC == 1)
    {
        // The two halves never overlap, which lets the vectoriser swap whole vectors.
        T* __restrict low = C;
        // For odd N the upper half starts after the middle element, which stays put: N = 5 gives
        // half = 2 and high = C + 3, so C[0] swaps with C[4] and C[1] with C[3].
        T* __restrict high = C + (N - N / 2);
        vDSP_Length const half = N / 2;
        for (vDSP_Length i = 0; i < half; ++i)
        {
            T const t = low[i];
            low[i] = high[half - 1 - i];
            high[half - 1 - i] = t;
        }
        return;
    }
    // The indices close in from both ends and stop when they meet or cross, so no pair is swapped
    // back.
    for (vDSP_Length i = 0, j = N - 1; i < j; ++i, --j)
    {
        T const t = C[at(i, IC)];
        C[at(i, IC)] = C[at(j, IC)];
        C[at(j, IC)] = t;
    }
}

} // namespace

extern "C" {

void vDSP_vfill(const float* A, float* C, vDSP_Stride IC, vDSP_Length N)
{
    fill(*A, C, IC, N);
}

void vDSP_vfillD(const double* A, double* C, vDSP_Stride IC, vDSP_Length N)
{
    fill(*A, C, IC, N);
}

void vDSP_vrvrs(float* C, vDSP_Stride IC, vDSP_Length N)
{
    reverse(C, IC, N);
}

void vDSP_vrvrsD(double* C, vDSP_Stride IC, vDSP_Length N)
{
    reverse(C, IC, N);
}

void vDSP_vdpsp(const double* A, vDSP_Stride IA, float* C, vDSP_Stride IC, vDSP_Length N)
{
    // Narrowing rounds to float precision, so a value such as 0.1 does not survive a round trip
    // through vDSP_vspdp.
    map1(A, IA, C, IC, N, [](double a) { return static_cast<float>(a); });
}

void vDSP_vspdp(const float* A, vDSP_Stride IA, double* C, vDSP_Stride IC, vDSP_Length N)
{
    // Every float value is representable as a double, so widening loses nothing.
    map1(A, IA, C, IC, N, [](float a) { return static_cast<double>(a); });
}

} // extern "C"
