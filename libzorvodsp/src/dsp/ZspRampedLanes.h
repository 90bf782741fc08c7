// The ramped mix of a signal matrix with eight outputs side by side: for a group of eight outputs
// and a piece of frames, every listed row adds its input sample times its eight gains to the
// eight outputs, frame after frame, and a ramping row steps its eight gains after every frame.
// Each output lane computes exactly the scalar sequence out = out + in × gain (row after row, in
// the rows' order) and gain = gain + step, so the result is the same to the bit as one output
// mixed term by term; lanes whose cell adds nothing are masked, not multiplied by 0, so they
// keep their bits (and a non-finite input does not reach them).
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zsp::RampedLanes
{

inline constexpr unsigned int kLanes = 8;

// What a row adds to a group of eight outputs in a piece.
enum Kind : std::uint8_t
{
    kSilent = 0,     // nothing
    kHeld = 1,       // every lane, its constant gain
    kRamp = 2,       // every lane, its running gain
    kHeldMasked = 3, // the lanes of the mask, their constant gains
    kRampMasked = 4, // the lanes of the mask, their running gains (every lane steps)
};

// The gains, steps and masks of eight lanes for a piece of m frames from `position` to `after`
// in the ramp period, where lane r's line is starts[r] + slopes[r] × (position in the period):
// gain = float(line at position) and step = (float(line after) − gain) / (m − 1) (0 when both
// are equal or m < 2, when the gain is the line after), a lane whose line is 0 at both ends
// masked. Returns the lanes' Kind.
Kind StartPiece(double const* starts, double const* slopes, double position, double after, unsigned long m,
                float* gains, float* steps, std::uint32_t* masks) noexcept;

// For t below `frames` and each listed row (rows[0 .. numRows), in that order, kinds[row] not
// kSilent): out[r][t] += in[row][inputOffset + t] × gains[row × stride + r] for the lanes r of
// the row's kind, then gains[row × stride + r] += steps[row × stride + r] for a ramp. The gains
// are left after the last frame. `outputs` holds eight channel pointers (distinct or not, none
// sharing samples with an input); masks hold all-ones for a lane that adds, 0 for one that does
// not. Picks the widest instructions the processor has.
void Accumulate(float* const* outputs, float const* const* inputs, unsigned long inputOffset, std::uint32_t const* rows,
                unsigned int numRows, std::uint8_t const* kinds, float* gains, float const* steps,
                std::uint32_t const* masks, unsigned long stride, unsigned long frames) noexcept;

// The same in plain code (the reference the wide paths match, and the path elsewhere).
void AccumulatePlain(float* const* outputs, float const* const* inputs, unsigned long inputOffset,
                     std::uint32_t const* rows, unsigned int numRows, std::uint8_t const* kinds, float* gains, float const* steps,
                     std::uint32_t const* masks, unsigned long stride, unsigned long frames) noexcept;

#if defined(__x86_64__) || defined(__i386__)
// An 8 × 8 transpose of AVX registers: rows[r][u] becomes rows[u][r].
__attribute__((target("avx"))) inline void TransposeLanes8(__m256 (&rows)[8]) noexcept
{
    __m256 const t0 = _mm256_unpacklo_ps(rows[0], rows[1]);
    __m256 const t1 = _mm256_unpackhi_ps(rows[0], rows[1]);
    __m256 const t2 = _mm256_unpacklo_ps(rows[2], rows[3]);
    __m256 const t3 = _mm256_unpackhi_ps(rows[2], rows[3]);
    __m256 const t4 = _mm256_unpacklo_ps(rows[4], rows[5]);
    __m256 const t5 = _mm256_unpackhi_ps(rows[4], rows[5]);
    __m256 const t6 = _mm256_unpacklo_ps(rows[6], rows[7]);
    __m256 const t7 = _mm256_unpackhi_ps(rows[6], rows[7]);
    __m256 const s0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 const s1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    __m256 const s2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 const s3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    __m256 const s4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 const s5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    __m256 const s6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 const s7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    rows[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
    rows[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
    rows[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
    rows[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
    rows[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
    rows[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
    rows[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
    rows[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
}
#endif

} // namespace zsp::RampedLanes
