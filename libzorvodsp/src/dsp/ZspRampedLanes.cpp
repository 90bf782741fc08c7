/*
 * Turns gain lines into gains, steps and masks for a piece of frames, then mixes input rows into
 * eight outputs with them. StartPiece prepares one row and returns its Kind, which Accumulate
 * expects in kinds. Accumulate writes the running gains back, so a following call can continue the
 * piece where the last one ended. Both entry points choose between an AVX and a plain version at
 * run time; a change to the float operations or their order in one version must be made in the
 * other too, or their results stop being equal to the bit.
 */
#include "dsp/ZspRampedLanes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zsp::RampedLanes
{

namespace
{

// Shared by both versions of StartPiece, so that they classify alike. Eight adding lanes need no
// mask, fewer do: on = 8 with stepping gives kRamp, on = 5 without it gives kHeldMasked.
Kind kindOf(unsigned int on, bool stepping) noexcept
{
    if (on == 0)
        return kSilent;
    if (on == kLanes)
        return stepping ? kRamp : kHeld;
    return stepping ? kRampMasked : kHeldMasked;
}

Kind startPiecePlain(double const* starts, double const* slopes, double position, double after, unsigned long m,
                     float* gains, float* steps, std::uint32_t* masks) noexcept
{
    // The line includes both its ends, so m samples have m - 1 steps between them. A line from 0
    // to 1 with m = 4 has step 1/3 and gains 0, 1/3, 2/3, 1. For m < 2 the divisor is not used.
    float const last = static_cast<float>(m >= 2 ? m - 1 : 1);
    unsigned int on = 0;
    bool stepping = false;
    for (unsigned int r = 0; r < kLanes; ++r)
    {
        float const start = static_cast<float>(starts[r] + slopes[r] * position);
        float const end = static_cast<float>(starts[r] + slopes[r] * after);
        // Compared after rounding to float: a change too small for float counts as flat and gets
        // step 0.
        bool const flat = start == end;
        float const step = flat || m < 2 ? 0.0f : (end - start) / last;
        // Both ends must be 0: a lane fading from 1 to 0 still adds on its way.
        bool const silent = flat && start == 0.0f;
        gains[r] = m < 2 ? end : start;
        steps[r] = step;
        masks[r] = silent ? 0u : ~0u;
        on += silent ? 0 : 1;
        stepping = stepping || step != 0.0f;
    }
    return kindOf(on, stepping);
}

} // namespace

void AccumulatePlain(float* const* outputs, float const* const* inputs, unsigned long inputOffset,
                     std::uint32_t const* rows, unsigned int numRows, std::uint8_t const* kinds, float* gains, float const* steps,
                     std::uint32_t const* masks, unsigned long stride, unsigned long frames) noexcept
{
    // Rows run inside frames, so each output sample receives its terms in the order of rows. Float
    // sums depend on that order.
    for (unsigned long t = 0; t < frames; ++t)
    {
        float acc[kLanes];
        for (unsigned int r = 0; r < kLanes; ++r)
            acc[r] = outputs[r][t];
        for (unsigned int k = 0; k < numRows; ++k)
        {
            std::uint32_t const row = rows[k];
            std::uint8_t const kind = kinds[row];
            if (kind == kSilent)
                continue;
            float const x = inputs[row][inputOffset + t];
            // Rows lie stride floats apart: with a stride of 16, the gains of row 3 start at index
            // 48.
            float* const g = gains + row * stride;
            float const* const s = steps + row * stride;
            std::uint32_t const* const mask = masks + row * stride;
            bool const masked = kind == kHeldMasked || kind == kRampMasked;
            bool const ramp = kind == kRamp || kind == kRampMasked;
            for (unsigned int r = 0; r < kLanes; ++r)
            {
                if (!masked || mask[r] != 0)
                    acc[r] = acc[r] + x * g[r];
                // Stepped after the product, so the first frame uses the gain as it came in.
                if (ramp)
                    g[r] = g[r] + s[r];
            }
        }
        // Lanes that share a channel pointer do not add up: each began from the same sample, and
        // the highest lane's store remains.
        for (unsigned int r = 0; r < kLanes; ++r)
            outputs[r][t] = acc[r];
    }
}

#if defined(__x86_64__) || defined(__i386__)
namespace
{

// Eight frames at a time: acc[u] holds the eight outputs at frame t + u (a transposed tile of
// the output channels), each row's input sample is broadcast over the lanes, and products and
// sums are separate instructions (no fused operation: the same bits as the plain path).
__attribute__((target("avx"))) void accumulateLanesAvx(float* const* outputs, float const* const* inputs,
                                                       unsigned long inputOffset, std::uint32_t const* rows,
                                                       unsigned int numRows, std::uint8_t const* kinds, float* gains,
                                                       float const* steps, std::uint32_t const* masks,
                                                       unsigned long stride, unsigned long frames) noexcept
{
    unsigned long t = 0;
    for (; t + 8 <= frames; t += 8)
    {
        __m256 acc[8];
        for (unsigned int r = 0; r < 8; ++r)
            acc[r] = _mm256_loadu_ps(outputs[r] + t);
        TransposeLanes8(acc);
        for (unsigned int k = 0; k < numRows; ++k)
        {
            std::uint32_t const row = rows[k];
            std::uint8_t const kind = kinds[row];
            if (kind == kSilent)
                continue;
            float const* const x = inputs[row] + inputOffset + t;
            float* const gp = gains + row * stride;
            __m256 g = _mm256_loadu_ps(gp);
            // The kind is tested once per row for eight frames, while each frame still gets its
            // rows in order.
            switch (kind)
            {
            case kHeld:
                for (unsigned int u = 0; u < 8; ++u)
                    acc[u] = _mm256_add_ps(acc[u], _mm256_mul_ps(_mm256_broadcast_ss(x + u), g));
                break;
            case kRamp:
            {
                __m256 const s = _mm256_loadu_ps(steps + row * stride);
                for (unsigned int u = 0; u < 8; ++u)
                {
                    acc[u] = _mm256_add_ps(acc[u], _mm256_mul_ps(_mm256_broadcast_ss(x + u), g));
                    g = _mm256_add_ps(g, s);
                }
                // Stored for the next eight frames or the plain tail to go on from. Held gains do
                // not change and need no store.
                _mm256_storeu_ps(gp, g);
                break;
            }
            case kHeldMasked:
            {
                __m256 const mask =
                    _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<__m256i const*>(masks + row * stride)));
                // The blend takes the sum where the mask's sign bit is set and keeps the old bits
                // elsewhere, so a product computed in a masked lane has no effect on it.
                for (unsigned int u = 0; u < 8; ++u)
                    acc[u] = _mm256_blendv_ps(
                        acc[u], _mm256_add_ps(acc[u], _mm256_mul_ps(_mm256_broadcast_ss(x + u), g)), mask);
                break;
            }
            // Only kRampMasked comes here, as silent rows were skipped above.
            default:
            {
                __m256 const mask =
                    _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<__m256i const*>(masks + row * stride)));
                __m256 const s = _mm256_loadu_ps(steps + row * stride);
                for (unsigned int u = 0; u < 8; ++u)
                {
                    acc[u] = _mm256_blendv_ps(
                        acc[u], _mm256_add_ps(acc[u], _mm256_mul_ps(_mm256_broadcast_ss(x + u), g)), mask);
                    g = _mm256_add_ps(g, s);
                }
                _mm256_storeu_ps(gp, g);
                break;
            }
            }
        }
        // The transpose is its own inverse, so the same call turns frames back into channels.
        TransposeLanes8(acc);
        for (unsigned int r = 0; r < 8; ++r)
            _mm256_storeu_ps(outputs[r] + t, acc[r]);
    }
    if (t < frames)
    {
        float* tail[8];
        for (unsigned int r = 0; r < 8; ++r)
            tail[r] = outputs[r] + t;
        // With 20 frames, two rounds of eight leave four. Outputs and inputOffset both move on by
        // t = 16, and the gains already stand at that frame.
        AccumulatePlain(tail, inputs, inputOffset + t, rows, numRows, kinds, gains, steps, masks, stride, frames - t);
    }
}

// The same lane by lane: products and sums of doubles as separate instructions, conversions to
// float by rounding to nearest, the step an exact division.
__attribute__((target("avx"))) Kind startPieceAvx(double const* starts, double const* slopes, double position,
                                                  double after, unsigned long m, float* gains, float* steps,
                                                  std::uint32_t* masks) noexcept
{
    __m256d const at = _mm256_set1_pd(position);
    __m256d const next = _mm256_set1_pd(after);
    // A register holds four doubles, so the eight lines are computed in two halves, lanes 0 to 3
    // and 4 to 7, and joined below as floats.
    __m128 const low[2] = {
        _mm256_cvtpd_ps(_mm256_add_pd(_mm256_loadu_pd(starts), _mm256_mul_pd(_mm256_loadu_pd(slopes), at))),
        _mm256_cvtpd_ps(_mm256_add_pd(_mm256_loadu_pd(starts + 4), _mm256_mul_pd(_mm256_loadu_pd(slopes + 4), at)))};
    __m128 const high[2] = {
        _mm256_cvtpd_ps(_mm256_add_pd(_mm256_loadu_pd(starts), _mm256_mul_pd(_mm256_loadu_pd(slopes), next))),
        _mm256_cvtpd_ps(_mm256_add_pd(_mm256_loadu_pd(starts + 4), _mm256_mul_pd(_mm256_loadu_pd(slopes + 4), next)))};
    __m256 const start = _mm256_set_m128(low[1], low[0]);
    __m256 const end = _mm256_set_m128(high[1], high[0]);
    __m256 const zero = _mm256_setzero_ps();
    __m256 const flat = _mm256_cmp_ps(start, end, _CMP_EQ_OQ);
    __m256 const silent = _mm256_and_ps(flat, _mm256_cmp_ps(start, zero, _CMP_EQ_OQ));
    __m256 step = zero;
    // Skipped for m < 2, where m - 1 would be 0 or wrap around; the step stays 0.
    if (m >= 2)
    {
        __m256 const last = _mm256_set1_ps(static_cast<float>(m - 1));
        // Flat lanes are cleared to 0 after the division. This matters for equal infinities, whose
        // difference is NaN, while the plain version gives them step 0.
        step = _mm256_andnot_ps(flat, _mm256_div_ps(_mm256_sub_ps(end, start), last));
    }
    _mm256_storeu_ps(gains, m < 2 ? end : start);
    _mm256_storeu_ps(steps, step);
    __m256 const ones = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(masks), _mm256_castps_si256(_mm256_xor_ps(silent, ones)));
    // One bit per silent lane: three bits set leave on = 5.
    auto const silentLanes = static_cast<unsigned int>(_mm256_movemask_ps(silent));
    unsigned int const on = kLanes - static_cast<unsigned int>(__builtin_popcount(silentLanes));
    // The unordered comparison counts a NaN step as stepping, just as != does in the plain
    // version.
    bool const stepping = _mm256_movemask_ps(_mm256_cmp_ps(step, zero, _CMP_NEQ_UQ)) != 0;
    return kindOf(on, stepping);
}

bool rampedLanesHaveAvx() noexcept
{
    // The processor is asked once, on the first call, and the answer is kept.
    static bool const has = __builtin_cpu_supports("avx");
    return has;
}

} // namespace
#endif

Kind StartPiece(double const* starts, double const* slopes, double position, double after, unsigned long m,
                float* gains, float* steps, std::uint32_t* masks) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    // The check must come first: AVX instructions fault on a processor without them.
    if (rampedLanesHaveAvx())
        return startPieceAvx(starts, slopes, position, after, m, gains, steps, masks);
#endif
    return startPiecePlain(starts, slopes, position, after, m, gains, steps, masks);
}

void Accumulate(float* const* outputs, float const* const* inputs, unsigned long inputOffset, std::uint32_t const* rows,
                unsigned int numRows, std::uint8_t const* kinds, float* gains, float const* steps,
                std::uint32_t const* masks, unsigned long stride, unsigned long frames) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    if (rampedLanesHaveAvx())
    {
        accumulateLanesAvx(outputs, inputs, inputOffset, rows, numRows, kinds, gains, steps, masks, stride, frames);
        return;
    }
#endif
    AccumulatePlain(outputs, inputs, inputOffset, rows, numRows, kinds, gains, steps, masks, stride, frames);
}

} // namespace zsp::RampedLanes
