// Reductions of the vDSP stand-in: sums, dot products, mean, extrema.
#include "vdsp_vector.h"

#include "VdspLoops.h"

#include <cmath>
#include <limits>

using vdsp::detail::at;
using vdsp::detail::laneSelect;
using vdsp::detail::laneSum;

namespace
{

// Unit and reversed strides are the common cases (a FIR filter walks its history backwards),
// so they get loops with compile-time strides that the vectoriser can take.
template <typename T>
T dot(const T* A, vDSP_Stride IA, const T* B, vDSP_Stride IB, vDSP_Length N)
{
    // Every branch hands laneSum a term that pairs the i-th element of each walk, so the lanes are
    // filled in the same order whichever branch runs.
    if (IA == 1 && IB == 1)
        return laneSum<T>(N, [=](vDSP_Length i) { return A[i] * B[i]; });
    // A points at the element paired with B[0] and the walk goes down from there. The index is
    // made signed before it is negated, because vDSP_Length is unsigned.
    if (IA == -1 && IB == 1)
        return laneSum<T>(N, [=](vDSP_Length i) { return A[-static_cast<long>(i)] * B[i]; });
    if (IA == 1 && IB == -1)
        return laneSum<T>(N, [=](vDSP_Length i) { return A[i] * B[-static_cast<long>(i)]; });
    // Any other stride pair, including both reversed, pays for the index arithmetic of at().
    return laneSum<T>(N, [=](vDSP_Length i) { return A[at(i, IA)] * B[at(i, IB)]; });
}

// For 100 floats, six blocks of 16 fill the lanes, the last four elements go to lanes 0 to 3, and
// the lanes are folded 16, 8, 4, 2, 1. With N = 0 the result is 0 and A is not read.
template <typename T>
T sum(const T* A, vDSP_Stride IA, vDSP_Length N)
{
    if (IA == 1)
        return laneSum<T>(N, [=](vDSP_Length i) { return A[i]; });
    return laneSum<T>(N, [=](vDSP_Length i) { return A[at(i, IA)]; });
}

template <typename T>
T sumOfSquares(const T* A, vDSP_Stride IA, vDSP_Length N)
{
    if (IA == 1)
        return laneSum<T>(N, [=](vDSP_Length i) { return A[i] * A[i]; });
    return laneSum<T>(N, [=](vDSP_Length i) {
        // A local copy, so that the strided index is worked out once per element.
        T const a = A[at(i, IA)];
        return a * a;
    });
}

// init must be neutral for keep: every lane starts from it, and lanes that receive no element are
// still folded in. Three doubles, for example, leave five of the eight lanes at init. It is also
// the result for N = 0.
template <typename T, typename Keep>
T select(const T* A, vDSP_Stride IA, vDSP_Length N, T init, Keep keep)
{
    if (IA == 1)
        return laneSelect<T>(N, init, [=](vDSP_Length i) { return A[i]; }, keep);
    return laneSelect<T>(N, init, [=](vDSP_Length i) { return A[at(i, IA)]; }, keep);
}

// A candidate replaces the kept value only when strictly better, so NaNs are never kept.
template <typename T>
T maxMagnitude(const T* A, vDSP_Stride IA, vDSP_Length N)
{
    // Zero can be the start because no magnitude is below it; empty or all-NaN input therefore
    // gives 0.
    auto const keep = [](T kept, T v) { return v > kept ? v : kept; };
    if (IA == 1)
        return laneSelect<T>(N, T(0), [=](vDSP_Length i) { return std::abs(A[i]); }, keep);
    return laneSelect<T>(N, T(0), [=](vDSP_Length i) { return std::abs(A[at(i, IA)]); }, keep);
}

template <typename T>
T minimum(const T* A, vDSP_Stride IA, vDSP_Length N)
{
    // Any finite element beats +infinity, so that value comes back only when N is 0 or the input
    // holds nothing but NaN and +infinity.
    return select(A, IA, N, std::numeric_limits<T>::infinity(),
                  [](T kept, T v) { return v < kept ? v : kept; });
}

template <typename T>
T maximum(const T* A, vDSP_Stride IA, vDSP_Length N)
{
    return select(A, IA, N, -std::numeric_limits<T>::infinity(),
                  [](T kept, T v) { return v > kept ? v : kept; });
}

} // namespace

extern "C" {

// The result is stored after the whole reduction, so C may point into A or B.
void vDSP_dotpr(const float* A, vDSP_Stride IA, const float* B, vDSP_Stride IB, float* C,
                vDSP_Length N)
{
    *C = dot(A, IA, B, IB, N);
}

void vDSP_dotprD(const double* A, vDSP_Stride IA, const double* B, vDSP_Stride IB, double* C,
                 vDSP_Length N)
{
    *C = dot(A, IA, B, IB, N);
}

void vDSP_sve(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    *C = sum(A, IA, N);
}

void vDSP_sveD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    *C = sum(A, IA, N);
}

void vDSP_svesq(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    *C = sumOfSquares(A, IA, N);
}

void vDSP_svesqD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    *C = sumOfSquares(A, IA, N);
}

// Zero length is answered first, since 0 / 0 would store a NaN.
void vDSP_meanv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    *C = N == 0 ? 0.0f : sum(A, IA, N) / static_cast<float>(N);
}

void vDSP_meanvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    *C = N == 0 ? 0.0 : sum(A, IA, N) / static_cast<double>(N);
}

void vDSP_maxmgv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    *C = maxMagnitude(A, IA, N);
}

void vDSP_maxmgvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    *C = maxMagnitude(A, IA, N);
}

void vDSP_minv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    *C = minimum(A, IA, N);
}

void vDSP_minvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    *C = minimum(A, IA, N);
}

// An empty input still writes C, with −infinity.
void vDSP_maxv(const float* A, vDSP_Stride IA, float* C, vDSP_Length N)
{
    *C = maximum(A, IA, N);
}

void vDSP_maxvD(const double* A, vDSP_Stride IA, double* C, vDSP_Length N)
{
    *C = maximum(A, IA, N);
}

} // extern "C"
