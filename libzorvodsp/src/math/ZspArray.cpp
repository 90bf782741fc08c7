#include "math/ZspArray.h"

#include <vdsp.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace zsp
{

namespace
{

// vForce takes its count as a 32-bit int; longer arrays go in chunks rather than being
// truncated.
template <typename F>
void inIntChunks(unsigned long n, F f)
{
    constexpr unsigned long kMaxChunk = INT_MAX;
    for (unsigned long done = 0; done < n;)
    {
        int const count = static_cast<int>(std::min(n - done, kMaxChunk));
        f(done, count);
        done += static_cast<unsigned long>(count);
    }
}

} // namespace

float Array::DotProd(const float* a, const float* b, unsigned long n)
{
    float r = 0.0f;
    vDSP_dotpr(a, 1, b, 1, &r, n);
    return r;
}

double Array::DotProd(const double* a, const double* b, unsigned long n)
{
    double r = 0.0;
    vDSP_dotprD(a, 1, b, 1, &r, n);
    return r;
}

void Array::Sqrt(double* d, unsigned long n)
{
    inIntChunks(n, [d](unsigned long offset, int count) { vvsqrt(d + offset, d + offset, &count); });
}

double Array::MaximumMagnitude(const double* a, unsigned long n)
{
    double r = 0.0;
    vDSP_maxmgvD(a, 1, &r, n);
    return r;
}

double Array::MeanValue(const double* a, unsigned long n)
{
    double r = 0.0;
    vDSP_meanvD(a, 1, &r, n);
    return r;
}

void Array::Flip(double* d, unsigned long n)
{
    vDSP_vrvrsD(d, 1, n);
}

void Array::ZeroPad(double* d, const double* s, unsigned long count, unsigned long n)
{
    unsigned long const copied = count < n ? count : n;
    if (d != s && copied != 0)
        std::memcpy(d, s, copied * sizeof(double));
    if (n > copied)
        std::memset(d + copied, 0, (n - copied) * sizeof(double));
}

void Array::ZeroPad(float* d, const float* s, unsigned long count, unsigned long n)
{
    unsigned long const copied = count < n ? count : n;
    if (d != s && copied != 0)
        std::memcpy(d, s, copied * sizeof(float));
    if (n > copied)
        std::memset(d + copied, 0, (n - copied) * sizeof(float));
}

double Array::GetMinimumValue(const double* a, unsigned long n)
{
    double r = 0.0;
    vDSP_minvD(a, 1, &r, n);
    return r;
}

double Array::GetSum(const double* a, unsigned long n)
{
    double r = 0.0;
    vDSP_sveD(a, 1, &r, n);
    return r;
}

double Array::SquareNorm(const double* a, unsigned long n)
{
    double r = 0.0;
    vDSP_svesqD(a, 1, &r, n);
    return r;
}

void Array::Reciprocal(double* d, const double* s, unsigned long n)
{
    inIntChunks(n, [d, s](unsigned long offset, int count) { vvrec(d + offset, s + offset, &count); });
}

void Array::DoubleToSingleWithin(float* d, const double* s, unsigned long n, double bound)
{
    unsigned long i = 0;
    bool rescan = false;
#if defined(__SSE2__)
    // Eight samples a step, rounded (the cast's rounding, the default mode) and stored as they
    // are, while one comparison a four notes any float whose magnitude is not within the bound:
    // a NaN, an infinity, or a finite double beyond it. Only then, rarely, is the block converted
    // again sample by sample with the guard; otherwise the floats stored are what the guard
    // would give.
    __m128 const highest = _mm_set1_ps(static_cast<float>(bound));
    __m128 const magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 outside = _mm_setzero_ps();
    for (; i + 8 <= n; i += 8)
    {
        __m128 const a = _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(s + i)), _mm_cvtpd_ps(_mm_loadu_pd(s + i + 2)));
        __m128 const b = _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(s + i + 4)), _mm_cvtpd_ps(_mm_loadu_pd(s + i + 6)));
        _mm_storeu_ps(d + i, a);
        _mm_storeu_ps(d + i + 4, b);
        // Not (|x| <= bound): true for NaN too.
        outside = _mm_or_ps(outside, _mm_or_ps(_mm_cmpnle_ps(_mm_and_ps(a, magnitude), highest),
                                               _mm_cmpnle_ps(_mm_and_ps(b, magnitude), highest)));
    }
    rescan = _mm_movemask_ps(outside) != 0;
#endif
    // x - x is 0 for a finite x and NaN otherwise.
    for (i = rescan ? 0 : i; i < n; ++i)
    {
        double const x = s[i];
        d[i] = x - x == 0.0 ? static_cast<float>(std::clamp(x, -bound, bound)) : 0.0f;
    }
}

float ArrayWithStride::DotProd(const float* a, int strideA, const float* b, int strideB,
                               unsigned long n)
{
    float r = 0.0f;
    vDSP_dotpr(a, strideA, b, strideB, &r, n);
    return r;
}

} // namespace zsp
