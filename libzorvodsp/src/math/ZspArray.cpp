#include "math/ZspArray.h"

#include <vdsp.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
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

namespace
{

constexpr unsigned int kRampGroup = 8;

// Eight rows' running sums from sample i on, one row a lane, as the scalar loop takes them.
void FillRampsFrom(float* const* rows, float* gain, float const* step, unsigned int m, unsigned long i,
                   unsigned long n) noexcept
{
    for (; i < n; ++i)
        for (unsigned int k = 0; k < m; ++k)
        {
            rows[k][i] = gain[k];
            gain[k] += step[k];
        }
}

#if defined(__x86_64__) && defined(__GNUC__)
bool const kRampsHaveAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

// Eight rows eight samples at a time: the lanes' sums (the same additions as the scalar loop,
// lane by lane), each tile of eight samples turned from lanes into rows.
__attribute__((target("avx"))) unsigned long FillEightRampsAvx(float* const* rows, float* gain, float const* step,
                                                               unsigned long n) noexcept
{
    __m256 g = _mm256_loadu_ps(gain);
    __m256 const s = _mm256_loadu_ps(step);
    unsigned long i = 0;
    for (; i + 8 <= n; i += 8)
    {
        __m256 r[8];
        for (__m256& sample : r)
        {
            sample = g;
            g = _mm256_add_ps(g, s);
        }
        __m256 const t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
        __m256 const t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
        __m256 const t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
        __m256 const t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
        __m256 const u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
        __m256 const u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
        __m256 const u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
        __m256 const u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
        _mm256_storeu_ps(rows[0] + i, _mm256_permute2f128_ps(u0, u4, 0x20));
        _mm256_storeu_ps(rows[1] + i, _mm256_permute2f128_ps(u1, u5, 0x20));
        _mm256_storeu_ps(rows[2] + i, _mm256_permute2f128_ps(u2, u6, 0x20));
        _mm256_storeu_ps(rows[3] + i, _mm256_permute2f128_ps(u3, u7, 0x20));
        _mm256_storeu_ps(rows[4] + i, _mm256_permute2f128_ps(u0, u4, 0x31));
        _mm256_storeu_ps(rows[5] + i, _mm256_permute2f128_ps(u1, u5, 0x31));
        _mm256_storeu_ps(rows[6] + i, _mm256_permute2f128_ps(u2, u6, 0x31));
        _mm256_storeu_ps(rows[7] + i, _mm256_permute2f128_ps(u3, u7, 0x31));
    }
    _mm256_storeu_ps(gain, g);
    return i;
}
#endif

} // namespace

void Array::FillRamps(float* const* rows, GainPiece const* pieces, unsigned int count, unsigned long n)
{
    for (unsigned int first = 0; first < count; first += kRampGroup)
    {
        unsigned int const m = std::min(kRampGroup, count - first);
        float gain[kRampGroup];
        float step[kRampGroup];
        for (unsigned int k = 0; k < m; ++k)
        {
            GainPiece const& p = pieces[first + k];
            // MulRamp's steps: a held gain, the end alone for one sample, else the running sum.
            bool const held = p.start == p.end;
            gain[k] = !held && n == 1 ? p.end : p.start;
            step[k] = held || n < 2 ? 0.0f : (p.end - p.start) / static_cast<float>(n - 1);
        }
        unsigned long i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        if (kRampsHaveAvx && m == kRampGroup)
            i = FillEightRampsAvx(rows + first, gain, step, n);
#endif
        FillRampsFrom(rows + first, gain, step, m, i, n);
    }
}

void Array::MulPieces(float* d, const float* s, GainPiece const* pieces, unsigned int numPieces, bool adding)
{
    for (unsigned int p = 0; p < numPieces; ++p)
    {
        if (adding)
            MulRampAdd(d, s, pieces[p].start, pieces[p].end, pieces[p].length);
        else
            MulRamp(d, s, pieces[p].start, pieces[p].end, pieces[p].length);
        d += pieces[p].length;
        s += pieces[p].length;
    }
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
