/*
 * Maps the array operations onto vDSP and vForce, with hand-written SSE2 and AVX paths where the
 * build and processor provide them. Scalar products go through two shared templates that look for
 * special gains before falling back to a multiplication. Gain ramps exist in two forms that must
 * agree: MulRamp and MulRampAdd apply a running sum directly, while FillRamps stores the gains as
 * rows, so a change to the step or the one-sample rule in one belongs in the other too. The AVX
 * flag, set during static initialisation, is the one piece of shared state.
 */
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

// Byte copies and fills with n = 0 may receive null pointers, which the C library's
// declarations do not allow.
template <typename T>
void copyBytes(T* d, const T* s, unsigned long n)
{
    // A copy onto itself is skipped. For distinct pointers memmove is used, so a partial overlap
    // still copies correctly.
    if (n != 0 && d != s)
        std::memmove(d, s, n * sizeof(T));
}

// All-zero bytes are +0.0 in IEEE floating point, so the result is positive zero whatever d held;
// multiplying −3 by 0 would have given −0.0.
template <typename T>
void zeroBytes(T* d, unsigned long n)
{
    if (n != 0)
        std::memset(d, 0, n * sizeof(T));
}

// vForce takes its count as a 32-bit int; longer arrays go in chunks rather than being
// truncated.
template <typename F>
void inIntChunks(unsigned long n, F f)
{
    // Typed as unsigned long because std::min needs both arguments of one type.
    constexpr unsigned long kMaxChunk = INT_MAX;
    for (unsigned long done = 0; done < n;)
    {
        // With a 64-bit unsigned long and n = 3,000,000,000, the first chunk is 2,147,483,647
        // elements at offset 0 and the second 852,516,353 at offset 2,147,483,647. For n = 0 the
        // loop body does not run.
        int const count = static_cast<int>(std::min(n - done, kMaxChunk));
        f(done, count);
        done += static_cast<unsigned long>(count);
    }
}

// The comparisons are exact: −0.0 equals 0 and clears the array, 0.9999999 is multiplied, and a
// NaN gain matches no case and so reaches the multiplication.
template <typename T>
void scaleInPlace(T* d, T x, unsigned long n)
{
    if (x == T(0))
        zeroBytes(d, n);
    else if (x == T(1))
        return;
    else if (x == T(-1))
    {
        // The condition depends on T, so the discarded branch is not instantiated; a plain if
        // would have to compile the float call for double pointers and fail.
        if constexpr (sizeof(T) == sizeof(double))
            vDSP_vnegD(d, 1, d, 1, n);
        else
            vDSP_vneg(d, 1, d, 1, n);
    }
    else
    {
        if constexpr (sizeof(T) == sizeof(double))
            vDSP_vsmulD(d, 1, &x, d, 1, n);
        else
            vDSP_vsmul(d, 1, &x, d, 1, n);
    }
}

template <typename T>
void scale(T* d, const T* s, T x, unsigned long n)
{
    // Testing for the same array first lets a gain of 1 return without touching memory and keeps
    // aliased calls on the in-place forms.
    if (d == s)
        scaleInPlace(d, x, n);
    else if (x == T(1))
        copyBytes(d, s, n);
    else if (x == T(0))
        zeroBytes(d, n);
    else if (x == T(-1))
    {
        if constexpr (sizeof(T) == sizeof(double))
            vDSP_vnegD(s, 1, d, 1, n);
        else
            vDSP_vneg(s, 1, d, 1, n);
    }
    else
    {
        if constexpr (sizeof(T) == sizeof(double))
            vDSP_vsmulD(s, 1, &x, d, 1, n);
        else
            vDSP_vsmul(s, 1, &x, d, 1, n);
    }
}

} // namespace

void Array::Negate(double* a, unsigned long n)
{
    vDSP_vnegD(a, 1, a, 1, n);
}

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

void Array::Add(double* d, const double* s, unsigned long n)
{
    vDSP_vaddD(d, 1, s, 1, d, 1, n);
}

void Array::Add(float* d, const float* s, unsigned long n)
{
    vDSP_vadd(d, 1, s, 1, d, 1, n);
}

void Array::Add(double* d, double x, unsigned long n)
{
    // Skipping also preserves −0.0 elements, which adding +0.0 would turn into +0.0.
    if (x == 0.0)
        return;
    vDSP_vsaddD(d, 1, &x, d, 1, n);
}

void Array::Add(float* d, const float* a, const float* b, unsigned long n)
{
    vDSP_vadd(a, 1, b, 1, d, 1, n);
}

// vDSP_vsub takes the subtrahend first.
void Array::Sub(double* d, const double* a, const double* b, unsigned long n)
{
    vDSP_vsubD(b, 1, a, 1, d, 1, n);
}

void Array::Sub(float* d, const float* a, const float* b, unsigned long n)
{
    vDSP_vsub(b, 1, a, 1, d, 1, n);
}

void Array::Sub(double* d, const double* s, unsigned long n)
{
    // Here d is both minuend and destination, so it goes second: d = 5 and s = 3 leave 2, and the
    // opposite order would leave −2.
    vDSP_vsubD(s, 1, d, 1, d, 1, n);
}

void Array::Sub(float* d, const float* s, unsigned long n)
{
    vDSP_vsub(s, 1, d, 1, d, 1, n);
}

void Array::Mul(double* d, const double* s, unsigned long n)
{
    vDSP_vmulD(d, 1, s, 1, d, 1, n);
}

void Array::Mul(float* d, const float* s, unsigned long n)
{
    vDSP_vmul(d, 1, s, 1, d, 1, n);
}

void Array::Mul(double* d, double x, unsigned long n)
{
    scaleInPlace(d, x, n);
}

void Array::Mul(float* d, float x, unsigned long n)
{
    scaleInPlace(d, x, n);
}

void Array::Mul(double* d, const double* s, double x, unsigned long n)
{
    scale(d, s, x, n);
}

void Array::Mul(float* d, const float* s, float x, unsigned long n)
{
    scale(d, s, x, n);
}

void Array::MulAdd(float* d, const float* a, float x, const float* b, unsigned long n)
{
    // For a = 2 and b = 5, a gain of 1 gives 7 and a gain of −1 gives 3, the latter because a is
    // passed as the subtrahend. With a gain of 0, a is not read, so an infinity in it cannot
    // become a NaN in d.
    if (x == 1.0f)
        vDSP_vadd(a, 1, b, 1, d, 1, n);
    else if (x == -1.0f)
        vDSP_vsub(a, 1, b, 1, d, 1, n); // b − a
    else if (x == 0.0f)
        copyBytes(d, b, n);
    else
        vDSP_vsma(a, 1, &x, b, 1, d, 1, n);
}

void Array::MulAdd(double* d, const double* s, double x, unsigned long n)
{
    // Only 1 and 0 are singled out here; −1 goes through the general multiply-add. A NaN gain
    // compares unequal to 0 and therefore reaches d.
    if (x == 1.0)
        vDSP_vaddD(d, 1, s, 1, d, 1, n);
    else if (x != 0.0)
        vDSP_vsmaD(s, 1, &x, d, 1, d, 1, n);
}

void Array::MulAdd(float* d, const float* s, float x, unsigned long n)
{
    if (x == 1.0f)
        vDSP_vadd(d, 1, s, 1, d, 1, n);
    else if (x != 0.0f)
        vDSP_vsma(s, 1, &x, d, 1, d, 1, n);
}

void Array::MulAdd(float* d, const float* a, const float* b, unsigned long n)
{
    // d is passed twice, as the addend and as the output, which makes the three-operand routine
    // accumulate.
    vDSP_vma(a, 1, b, 1, d, 1, d, 1, n);
}

void Array::Sqrt(double* d, unsigned long n)
{
    // vForce wants the address of the count; the lambda's by-value parameter gives each chunk its
    // own int to point at.
    inIntChunks(n, [d](unsigned long offset, int count) { vvsqrt(d + offset, d + offset, &count); });
}

void Array::Fill(double* d, double x, unsigned long n)
{
    vDSP_vfillD(&x, d, 1, n);
}

void Array::Fill(float* d, float x, unsigned long n)
{
    vDSP_vfill(&x, d, 1, n);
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
    // With count = 3 and n = 8, three values are copied and five zeros follow; with count = 10 and
    // n = 8, eight are copied and no zeros are written. Taking the smaller also keeps n - copied
    // from wrapping below zero.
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

void Array::LinearInterpolation(float* d, const float* s, float t, unsigned long n)
{
    // The source is passed twice, the second time one element on, so each output blends two
    // neighbours: 2 and 6 with t = 0.25 give 3.
    vDSP_vintb(s, 1, s + 1, 1, &t, d, 1, n);
}

void Array::Smax(double* d, double x, unsigned long n)
{
    vDSP_vthrD(d, 1, &x, d, 1, n);
}

void Array::MulRamp(float* d, const float* s, float start, float end, unsigned long n)
{
    // Equal ends go to Mul before n is looked at, so a held gain of 0, 1 or −1 keeps its shortcut
    // at any length.
    if (start == end)
    {
        Mul(d, s, start, n);
    }
    else if (n >= 2)
    {
        // There are n − 1 steps between n samples: from 0 to 1 over 5 samples the step is 0.25 and
        // the gains are 0, 0.25, 0.5, 0.75 and 1. The n >= 2 test keeps the divisor from being
        // zero.
        float const step = (end - start) / static_cast<float>(n - 1);
        // The routine advances the start value it is given; `start` is a by-value parameter, so
        // the caller's gain does not change.
        vDSP_vrampmul(s, 1, &start, &step, d, 1, n);
    }
    else if (n == 1)
    {
        d[0] = s[0] * end;
    }
}

void Array::MulRampAdd(float* d, const float* s, float start, float end, unsigned long n)
{
    if (start == end)
    {
        // A held gain of 0 leaves d as it is, rather than clearing it as MulRamp does.
        if (start == 1.0f)
            vDSP_vadd(d, 1, s, 1, d, 1, n);
        else if (start != 0.0f)
            vDSP_vsma(s, 1, &start, d, 1, d, 1, n);
    }
    else if (n >= 2)
    {
        float const step = (end - start) / static_cast<float>(n - 1);
        vDSP_vrampmuladd(s, 1, &start, &step, d, 1, n);
    }
    else if (n == 1)
    {
        d[0] += s[0] * end;
    }
}

namespace
{

// Matches the eight float lanes of a 256-bit register. FillEightRampsAvx has the same eight
// written into its loads, tile size and row indices, so the two must change together.
constexpr unsigned int kRampGroup = 8;

// Eight rows' running sums from sample i on, one row a lane, as the scalar loop takes them.
void FillRampsFrom(float* const* rows, float* gain, float const* step, unsigned int m, unsigned long i,
                   unsigned long n) noexcept
{
    // On entry gain[k] must already be the value for sample i, not for sample 0. When i equals n,
    // nothing is written.
    for (; i < n; ++i)
        for (unsigned int k = 0; k < m; ++k)
        {
            // Stored before the step is added, so sample 0 gets the start gain itself.
            rows[k][i] = gain[k];
            gain[k] += step[k];
        }
}

#if defined(__x86_64__) && defined(__GNUC__)
// The explicit init call is needed because this runs during static initialisation, when the
// compiler's CPU data may not be set up yet. Until then the flag reads false, and FillRamps takes
// the scalar loop.
bool const kRampsHaveAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

// Eight rows eight samples at a time: the lanes' sums (the same additions as the scalar loop,
// lane by lane), each tile of eight samples turned from lanes into rows.
__attribute__((target("avx"))) unsigned long FillEightRampsAvx(float* const* rows, float* gain, float const* step,
                                                               unsigned long n) noexcept
{
    // Lane k carries the running sum of row k. The loads are unaligned because the caller's plain
    // float arrays are not guaranteed 32-byte alignment. This function is compiled for AVX
    // regardless of the file's flags, so it may run only after the CPU check.
    __m256 g = _mm256_loadu_ps(gain);
    __m256 const s = _mm256_loadu_ps(step);
    unsigned long i = 0;
    // Whole tiles only: for n = 20 it writes samples 0 to 15 and returns 16, leaving four to the
    // scalar loop.
    for (; i + 8 <= n; i += 8)
    {
        __m256 r[8];
        for (__m256& sample : r)
        {
            // r[j] holds sample j of all eight rows. After the eighth addition g is already the
            // first gain of the next tile.
            sample = g;
            g = _mm256_add_ps(g, s);
        }
        // First step of an 8×8 transpose: within each 128-bit half, neighbouring samples are
        // interleaved, so t0 starts r0[0], r1[0], r0[1], r1[1].
        __m256 const t0 = _mm256_unpacklo_ps(r[0], r[1]), t1 = _mm256_unpackhi_ps(r[0], r[1]);
        __m256 const t2 = _mm256_unpacklo_ps(r[2], r[3]), t3 = _mm256_unpackhi_ps(r[2], r[3]);
        __m256 const t4 = _mm256_unpacklo_ps(r[4], r[5]), t5 = _mm256_unpackhi_ps(r[4], r[5]);
        __m256 const t6 = _mm256_unpacklo_ps(r[6], r[7]), t7 = _mm256_unpackhi_ps(r[6], r[7]);
        // 0x44 joins the lower pairs of its two inputs and 0xEE the upper pairs. u0 then holds
        // samples 0 to 3 of row 0 in its low half and of row 4 in its high half; u4 holds samples
        // 4 to 7 of the same rows.
        __m256 const u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
        __m256 const u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
        __m256 const u4 = _mm256_shuffle_ps(t4, t6, 0x44), u5 = _mm256_shuffle_ps(t4, t6, 0xEE);
        __m256 const u6 = _mm256_shuffle_ps(t5, t7, 0x44), u7 = _mm256_shuffle_ps(t5, t7, 0xEE);
        // 0x20 joins the two low halves, completing rows 0 to 3; 0x31 below joins the high halves
        // for rows 4 to 7.
        _mm256_storeu_ps(rows[0] + i, _mm256_permute2f128_ps(u0, u4, 0x20));
        _mm256_storeu_ps(rows[1] + i, _mm256_permute2f128_ps(u1, u5, 0x20));
        _mm256_storeu_ps(rows[2] + i, _mm256_permute2f128_ps(u2, u6, 0x20));
        _mm256_storeu_ps(rows[3] + i, _mm256_permute2f128_ps(u3, u7, 0x20));
        _mm256_storeu_ps(rows[4] + i, _mm256_permute2f128_ps(u0, u4, 0x31));
        _mm256_storeu_ps(rows[5] + i, _mm256_permute2f128_ps(u1, u5, 0x31));
        _mm256_storeu_ps(rows[6] + i, _mm256_permute2f128_ps(u2, u6, 0x31));
        _mm256_storeu_ps(rows[7] + i, _mm256_permute2f128_ps(u3, u7, 0x31));
    }
    // Written back so that FillRampsFrom continues the sums where the tiles stopped.
    _mm256_storeu_ps(gain, g);
    return i;
}
#endif

} // namespace

void Array::FillRamps(float* const* rows, GainPiece const* pieces, unsigned int count, unsigned long n)
{
    for (unsigned int first = 0; first < count; first += kRampGroup)
    {
        // For count = 11 the groups have 8 and 3 rows.
        unsigned int const m = std::min(kRampGroup, count - first);
        float gain[kRampGroup];
        float step[kRampGroup];
        for (unsigned int k = 0; k < m; ++k)
        {
            GainPiece const& p = pieces[first + k];
            // MulRamp's steps: a held gain, the end alone for one sample, else the running sum.
            bool const held = p.start == p.end;
            // The length comes from n; the pieces' own length fields are not read here.
            gain[k] = !held && n == 1 ? p.end : p.start;
            // The n < 2 test avoids a division by zero at n = 1 and the unsigned wrap of n - 1 at
            // n = 0.
            step[k] = held || n < 2 ? 0.0f : (p.end - p.start) / static_cast<float>(n - 1);
        }
        unsigned long i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
        // A partial group leaves the entries of gain and step from m on unset, and has no eight
        // rows to write, so it stays on the scalar loop from sample 0.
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
        // Both pointers move by the piece's length, so lengths 3 and 5 cover samples 0 to 2 and 3
        // to 7. The lengths must add up to no more than either array holds; a piece of length 0
        // changes nothing.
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

void Array::DoubleToSingle(float* d, const double* s, unsigned long n)
{
    vDSP_vdpsp(s, 1, d, 1, n);
}

void Array::DoubleToSingleWithin(float* d, const double* s, unsigned long n, double bound)
{
    // Carries the position from the vector loop to the scalar one, which finishes the last n % 4
    // samples, or handles all of them without SSE2.
    unsigned long i = 0;
    bool rescan = false;
#if defined(__SSE2__)
    // Four samples a step, held within the bound after the rounding (the cast's, the default mode):
    // the same floats as before it, the rounding being monotonic. NaN reads as 0 (the comparison
    // masks it out). An infinite float is either an infinity, which must read as 0, or a finite
    // double beyond the float range, held at the bound: only then is the block converted again
    // sample by sample.
    __m128 const highest = _mm_set1_ps(static_cast<float>(bound));
    __m128 const lowest = _mm_set1_ps(-static_cast<float>(bound));
    __m128 const infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 const magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 infinite = _mm_setzero_ps();
    for (; i + 4 <= n; i += 4)
    {
        // Each conversion yields two floats in the low half; the second pair is moved up to
        // complete four.
        __m128 const f = _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(s + i)), _mm_cvtpd_ps(_mm_loadu_pd(s + i + 2)));
        // Gathered over the whole array and tested once afterwards, which keeps the loop free of
        // branches.
        infinite = _mm_or_ps(infinite, _mm_cmpeq_ps(_mm_and_ps(f, magnitude), infinity));
        // For a NaN the max returns its second operand, `lowest`, so without the ordered mask a
        // NaN would come out as −bound.
        _mm_storeu_ps(d + i, _mm_and_ps(_mm_cmpord_ps(f, f), _mm_min_ps(_mm_max_ps(f, lowest), highest)));
    }
    // At this point a true infinity has been written as ±bound. The rescan restarts at sample 0
    // and reads s again, so d must not have overwritten it.
    rescan = _mm_movemask_ps(infinite) != 0;
#endif
    // x - x is 0 for a finite x and NaN otherwise.
    for (i = rescan ? 0 : i; i < n; ++i)
    {
        double const x = s[i];
        // Depends on the compiler keeping IEEE NaN rules: under fast-math options x - x may be
        // folded to 0, and infinities would come out as ±bound.
        d[i] = x - x == 0.0 ? static_cast<float>(std::clamp(x, -bound, bound)) : 0.0f;
    }
}

void Array::SingleToDouble(double* d, const float* s, unsigned long n)
{
    vDSP_vspdp(s, 1, d, 1, n);
}

float ArrayWithStride::DotProd(const float* a, int strideA, const float* b, int strideB,
                               unsigned long n)
{
    // For a stride of −1 over four values the caller passes the address of the last one, and
    // elements 3, 2, 1 and 0 are read in that order.
    float r = 0.0f;
    vDSP_dotpr(a, strideA, b, strideB, &r, n);
    return r;
}

} // namespace zsp
