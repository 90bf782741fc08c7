// Loop shapes shared by the vDSP stand-in. Each has a unit-stride path, written so that the
// vectoriser can take it (an in-place call gets its own loop, so no alias check can send it
// to the scalar fallback), and a general strided path.
#pragma once

#include "vdsp_types.h"

#include <type_traits>

namespace vdsp::detail
{

inline long at(vDSP_Length i, vDSP_Stride stride)
{
    return static_cast<long>(i) * stride;
}

// C[i] = f(A[i])
template <typename In, typename Out, typename F>
inline void map1(const In* A, vDSP_Stride IA, Out* C, vDSP_Stride IC, vDSP_Length N, F f)
{
    if (IA == 1 && IC == 1)
    {
        if constexpr (std::is_same_v<In, Out>)
        {
            if (A == C)
            {
                for (vDSP_Length i = 0; i < N; ++i)
                    C[i] = f(C[i]);
                return;
            }
        }
        for (vDSP_Length i = 0; i < N; ++i)
            C[i] = f(A[i]);
        return;
    }
    for (vDSP_Length i = 0; i < N; ++i)
        C[at(i, IC)] = f(A[at(i, IA)]);
}

// C[i] = f(A[i], B[i])
template <typename T, typename F>
inline void map2(const T* A, vDSP_Stride IA, const T* B, vDSP_Stride IB, T* C, vDSP_Stride IC,
                 vDSP_Length N, F f)
{
    if (IA == 1 && IB == 1 && IC == 1)
    {
        if (A == C)
        {
            for (vDSP_Length i = 0; i < N; ++i)
                C[i] = f(C[i], B[i]);
        }
        else if (B == C)
        {
            for (vDSP_Length i = 0; i < N; ++i)
                C[i] = f(A[i], C[i]);
        }
        else
        {
            for (vDSP_Length i = 0; i < N; ++i)
                C[i] = f(A[i], B[i]);
        }
        return;
    }
    for (vDSP_Length i = 0; i < N; ++i)
        C[at(i, IC)] = f(A[at(i, IA)], B[at(i, IB)]);
}

// D[i] = f(A[i], B[i], C[i])
template <typename T, typename F>
inline void map3(const T* A, vDSP_Stride IA, const T* B, vDSP_Stride IB, const T* C,
                 vDSP_Stride IC, T* D, vDSP_Stride ID, vDSP_Length N, F f)
{
    if (IA == 1 && IB == 1 && IC == 1 && ID == 1)
    {
        if (C == D)
        {
            for (vDSP_Length i = 0; i < N; ++i)
                D[i] = f(A[i], B[i], D[i]);
        }
        else
        {
            for (vDSP_Length i = 0; i < N; ++i)
                D[i] = f(A[i], B[i], C[i]);
        }
        return;
    }
    for (vDSP_Length i = 0; i < N; ++i)
        D[at(i, ID)] = f(A[at(i, IA)], B[at(i, IB)], C[at(i, IC)]);
}

// One partial result per element of a 64-byte block: enough independent chains to hide the
// adder's latency, and the lane layout does not depend on the vector width the build uses.
template <typename T>
inline constexpr vDSP_Length kLanes = 64 / sizeof(T);

// Σ term(i) in kLanes interleaved partial sums combined pairwise. The partial sums start at
// −0 so that a lane nobody adds to changes no result (x + −0 = x for every x).
template <typename T, typename Term>
inline T laneSum(vDSP_Length N, Term term)
{
    if (N == 0)
        return T(0);
    constexpr vDSP_Length L = kLanes<T>;
    T acc[L];
    for (auto& a : acc)
        a = T(-0.0);
    vDSP_Length i = 0;
    for (; i + L <= N; i += L)
        for (vDSP_Length j = 0; j < L; ++j)
            acc[j] += term(i + j);
    for (vDSP_Length j = 0; i < N; ++i, ++j)
        acc[j] += term(i);
    for (vDSP_Length w = L / 2; w > 0; w /= 2)
        for (vDSP_Length j = 0; j < w; ++j)
            acc[j] += acc[j + w];
    return acc[0];
}

// Reduction by a selection (minimum, maximum) in kLanes partial results; keep(a, v) returns
// the value to keep of the current a and the candidate v.
template <typename T, typename Term, typename Keep>
inline T laneSelect(vDSP_Length N, T init, Term term, Keep keep)
{
    constexpr vDSP_Length L = kLanes<T>;
    T acc[L];
    for (auto& a : acc)
        a = init;
    vDSP_Length i = 0;
    for (; i + L <= N; i += L)
        for (vDSP_Length j = 0; j < L; ++j)
            acc[j] = keep(acc[j], term(i + j));
    for (vDSP_Length j = 0; i < N; ++i, ++j)
        acc[j] = keep(acc[j], term(i));
    for (vDSP_Length w = L / 2; w > 0; w /= 2)
        for (vDSP_Length j = 0; j < w; ++j)
            acc[j] = keep(acc[j], acc[j + w]);
    return acc[0];
}

} // namespace vdsp::detail
