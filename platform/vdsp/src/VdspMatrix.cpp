// Matrix product of the vDSP stand-in.
#include "vdsp_matrix.h"

#include "VdspLoops.h"

using vdsp::detail::at;

namespace
{

template <typename T>
void mmul(const T* A, vDSP_Stride IA, const T* B, vDSP_Stride IB, T* C, vDSP_Stride IC,
          vDSP_Length M, vDSP_Length N, vDSP_Length P)
{
    if (M == 0 || N == 0)
        return;
    if (IA == 1 && IB == 1 && IC == 1)
    {
        // Row of C += A(i, k) · row k of B, k ascending: every element still sums its products
        // in inner-index order, and the innermost loop runs over contiguous rows.
        for (vDSP_Length i = 0; i < M; ++i)
        {
            T* c = C + i * N;
            for (vDSP_Length j = 0; j < N; ++j)
                c[j] = T(0);
            for (vDSP_Length k = 0; k < P; ++k)
            {
                T const a = A[i * P + k];
                T const* b = B + k * N;
                for (vDSP_Length j = 0; j < N; ++j)
                    c[j] += a * b[j];
            }
        }
        return;
    }
    for (vDSP_Length i = 0; i < M; ++i)
        for (vDSP_Length j = 0; j < N; ++j)
        {
            T sum = T(0);
            for (vDSP_Length k = 0; k < P; ++k)
                sum += A[at(i * P + k, IA)] * B[at(k * N + j, IB)];
            C[at(i * N + j, IC)] = sum;
        }
}

} // namespace

extern "C" {

void vDSP_mmul(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C,
               vDSP_Stride IC, vDSP_Length M, vDSP_Length N, vDSP_Length P)
{
    mmul(A, IA, B, IB, C, IC, M, N, P);
}

void vDSP_mmulD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C,
                vDSP_Stride IC, vDSP_Length M, vDSP_Length N, vDSP_Length P)
{
    mmul(A, IA, B, IB, C, IC, M, N, P);
}

} // extern "C"
