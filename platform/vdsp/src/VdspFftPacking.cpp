// Interleaved and split-complex packing of the vDSP stand-in.
#include "vdsp_fft.h"

#include <cstddef>

namespace
{

// Pair k of the interleaved array starts at scalar k·IC; element k of the split pair sits at
// k·IZ. Adjacent pairs into unit-stride arrays get their own loop for the vectoriser.
template <typename T>
void toSplit(const T* C, vDSP_Stride IC, T* re, T* im, vDSP_Stride IZ, vDSP_Length N)
{
    if (IC == 2 && IZ == 1)
    {
        for (vDSP_Length k = 0; k < N; ++k)
        {
            re[k] = C[2 * k];
            im[k] = C[2 * k + 1];
        }
        return;
    }
    for (vDSP_Length k = 0; k < N; ++k)
    {
        auto const c = static_cast<std::ptrdiff_t>(k) * IC;
        auto const z = static_cast<std::ptrdiff_t>(k) * IZ;
        re[z] = C[c];
        im[z] = C[c + 1];
    }
}

template <typename T>
void toInterleaved(const T* re, const T* im, vDSP_Stride IZ, T* C, vDSP_Stride IC, vDSP_Length N)
{
    if (IC == 2 && IZ == 1)
    {
        for (vDSP_Length k = 0; k < N; ++k)
        {
            C[2 * k] = re[k];
            C[2 * k + 1] = im[k];
        }
        return;
    }
    for (vDSP_Length k = 0; k < N; ++k)
    {
        auto const c = static_cast<std::ptrdiff_t>(k) * IC;
        auto const z = static_cast<std::ptrdiff_t>(k) * IZ;
        C[c] = re[z];
        C[c + 1] = im[z];
    }
}

} // namespace

extern "C" {

void vDSP_ctoz(const DSPComplex* C, vDSP_Stride IC, const DSPSplitComplex* Z, vDSP_Stride IZ,
               vDSP_Length N)
{
    toSplit(reinterpret_cast<const float*>(C), IC, Z->realp, Z->imagp, IZ, N);
}

void vDSP_ctozD(const DSPDoubleComplex* C, vDSP_Stride IC, const DSPDoubleSplitComplex* Z,
                vDSP_Stride IZ, vDSP_Length N)
{
    toSplit(reinterpret_cast<const double*>(C), IC, Z->realp, Z->imagp, IZ, N);
}

void vDSP_ztoc(const DSPSplitComplex* Z, vDSP_Stride IZ, DSPComplex* C, vDSP_Stride IC,
               vDSP_Length N)
{
    toInterleaved(Z->realp, Z->imagp, IZ, reinterpret_cast<float*>(C), IC, N);
}

void vDSP_ztocD(const DSPDoubleSplitComplex* Z, vDSP_Stride IZ, DSPDoubleComplex* C,
                vDSP_Stride IC, vDSP_Length N)
{
    toInterleaved(Z->realp, Z->imagp, IZ, reinterpret_cast<double*>(C), IC, N);
}

} // extern "C"
