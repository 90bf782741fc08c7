// Four-lane forms of the synthesis frame's per-bin loops (chosen by the kernel's vector-code
// flag): the frequency-to-phase step and the amplitude/phase to packed complex conversion with a
// single-precision polynomial sine and cosine. Same results as the scalar forms up to rounding.
// The SSE2 lanes take the single-precision steps of the one-bin definitions below (synthSinCos,
// vecWrap) in the same order, so each lane's result is that definition's to the bit; what the
// lanes cannot take (phases too large for their integer conversion, non-finite values) goes
// through the one-bin definitions.

#include <cmath>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

#include "synthesis/synthese.h"

namespace {
constexpr float kVecTwoPi = 6.2831855f;
constexpr float kVecPi = 3.14159265f;
constexpr float kVecHalfPi = 1.5707964f;
// Largest |phase| the lanes reduce: its quadrant count (x 2/pi) stays far inside a 32-bit integer.
constexpr float kVecLaneLimit = 1.0e9f;

// Half away from zero, as the lanes round.
float vecWrap(float x) {
    return x - kVecTwoPi * std::round(x * 0.15915494f);
}

float vecHighPart(float k) {
    std::uint32_t bits;
    std::memcpy(&bits, &k, sizeof bits);
    bits &= ~std::uint32_t(0xFFF);
    float h;
    std::memcpy(&h, &bits, sizeof h);
    return h;
}

inline __m128 laneSign(__m128 v) { return _mm_and_ps(v, _mm_set1_ps(-0.0f)); }
inline __m128 laneAbs(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }
inline __m128 laneSelect(__m128 mask, __m128 a, __m128 b) {
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// std::round per lane: truncation (exact below 2^23), one more step away from zero where the
// rest reaches a half, the argument's sign kept on a zero; values from 2^23 on are integers
// already (and NaN stays itself).
inline __m128 laneRound(__m128 v) {
    const __m128 sign = laneSign(v);
    const __m128 small = _mm_cmplt_ps(laneAbs(v), _mm_set1_ps(8388608.0f));
    __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
    const __m128 up = _mm_cmpge_ps(laneAbs(_mm_sub_ps(v, t)), _mm_set1_ps(0.5f));
    t = _mm_add_ps(t, _mm_and_ps(up, _mm_or_ps(_mm_set1_ps(1.0f), sign)));
    return laneSelect(small, _mm_or_ps(t, sign), v);
}

// vecWrap per lane.
inline __m128 laneWrap(__m128 x) {
    return _mm_sub_ps(x, _mm_mul_ps(_mm_set1_ps(kVecTwoPi), laneRound(_mm_mul_ps(x, _mm_set1_ps(0.15915494f)))));
}

// synthSinCos's quadrant rule for the integers k: the sine of x from sin r (sr) and cos r (cr).
inline __m128 laneQuadrant(__m128i k, __m128 sr, __m128 cr) {
    const __m128i negative = _mm_srai_epi32(k, 31);
    const __m128i n = _mm_sub_epi32(_mm_xor_si128(k, negative), negative);
    const __m128i one = _mm_set1_epi32(1), two = _mm_set1_epi32(2);
    const __m128 odd = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(n, one), one));
    const __m128 flip = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(n, two), two));
    const __m128 signMask = _mm_set1_ps(-0.0f);
    const __m128 signedCos = _mm_xor_ps(cr, _mm_and_ps(_mm_castsi128_ps(negative), signMask));
    return _mm_xor_ps(laneSelect(odd, signedCos, sr), _mm_and_ps(flip, signMask));
}

// synthSinCos per lane; false (nothing written) when a lane is beyond kVecLaneLimit or not finite.
inline bool laneSinCos(__m128 x, __m128& s, __m128& c) {
    if (_mm_movemask_ps(_mm_cmpnle_ps(laneAbs(x), _mm_set1_ps(kVecLaneLimit))) != 0) return false;
    // The nearest integer (the current rounding mode, as std::nearbyint), a zero with the sign of
    // its argument.
    const __m128 q = _mm_mul_ps(x, _mm_set1_ps(0.63661975f));
    const __m128i k = _mm_cvtps_epi32(q);
    const __m128 kf = _mm_or_ps(_mm_cvtepi32_ps(k), laneSign(q));
    const __m128 kh = _mm_and_ps(kf, _mm_castsi128_ps(_mm_set1_epi32(~0xFFF)));
    const __m128 kl = _mm_sub_ps(kf, kh);
    const __m128 p1 = _mm_set1_ps(1.5708008f), p2 = _mm_set1_ps(-4.4535846e-6f);
    __m128 r = _mm_sub_ps(x, _mm_mul_ps(kh, p1));
    r = _mm_sub_ps(r, _mm_mul_ps(kl, p1));
    r = _mm_sub_ps(r, _mm_mul_ps(kh, p2));
    r = _mm_sub_ps(r, _mm_mul_ps(kl, p2));
    r = _mm_sub_ps(r, _mm_mul_ps(kf, _mm_set1_ps(-8.705516e-10f)));
    const __m128 r2 = _mm_mul_ps(r, r);
    __m128 ps = _mm_add_ps(_mm_set1_ps(0.008332215f), _mm_mul_ps(r2, _mm_set1_ps(-0.00019526304f)));
    ps = _mm_add_ps(_mm_set1_ps(-0.16666654f), _mm_mul_ps(r2, ps));
    ps = _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(r, r2), ps));
    const __m128 sr = laneSelect(_mm_cmpge_ps(laneAbs(r), _mm_set1_ps(0.00044363298f)), ps, r);
    __m128 pc = _mm_add_ps(_mm_set1_ps(-0.0013886864f), _mm_mul_ps(r2, _mm_set1_ps(2.4401925e-5f)));
    pc = _mm_add_ps(_mm_set1_ps(0.041666627f), _mm_mul_ps(r2, pc));
    pc = _mm_add_ps(_mm_set1_ps(-0.5f), _mm_mul_ps(r2, pc));
    const __m128 cr = _mm_add_ps(_mm_set1_ps(1.0f), _mm_mul_ps(r2, pc));
    s = laneQuadrant(k, sr, cr);
    c = laneQuadrant(_mm_add_epi32(k, _mm_set1_epi32(1)), sr, cr);
    return true;
}

// Four amplitudes of the frame's amplitude slice from bin k on; `interleaved` when the slice is
// every other float of bd (amplitude and phase pairs).
inline __m128 loadAmplitudes(const zorevi::Container::VectorSlice<float>& amp, const float* bd, bool interleaved,
                             int k) {
    if (interleaved) {
        const __m128 a = _mm_loadu_ps(bd + 2 * k);
        const __m128 b = _mm_loadu_ps(bd + 2 * k + 4);
        return _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    }
    return _mm_setr_ps(amp[k], amp[k + 1], amp[k + 2], amp[k + 3]);
}
}  // namespace

void synthSinCos(float x, float& s, float& c) {
    if (!std::isfinite(x)) {
        s = c = std::nanf("");
        return;
    }
    // A phase this large has no fractional part left; reduced, its quadrant count fits the integer.
    if (std::fabs(x) > 1.0e18f)
        x = static_cast<float>(std::remainder(static_cast<double>(x), 2.0 * M_PI));
    const float kf = std::nearbyint(x * 0.63661975f);
    const float kh = vecHighPart(kf);
    const float kl = kf - kh;
    float r = x - kh * 1.5708008f;
    r -= kl * 1.5708008f;
    r -= kh * -4.4535846e-6f;
    r -= kl * -4.4535846e-6f;
    r -= kf * -8.705516e-10f;
    const float r2 = r * r;
    const float sr = std::fabs(r) >= 0.00044363298f ? r + r * r2 * (-0.16666654f + r2 * (0.008332215f + r2 * -0.00019526304f)) : r;
    const float cr = 1.0f + r2 * (-0.5f + r2 * (0.041666627f + r2 * (-0.0013886864f + r2 * 2.4401925e-5f)));
    auto quadrant = [&](long long k) {
        const long long n = k < 0 ? -k : k;
        float v = (n % 2 == 0) ? sr : (k < 0 ? -cr : cr);
        if (n % 4 == 2 || n % 4 == 3) v = -v;
        return v;
    };
    const long long k = static_cast<long long>(kf);
    s = quadrant(k);
    c = quadrant(k + 1);
}

void SynthFrame::vec_decodeFreq(const DataFrame& in, const float* freq, int n, FloatVec& phase, double hop) {
    if (n < 2 || (n - 1) % 4 != 0) {
        decodeFreq(in, freq, n, phase, hop);
        return;
    }
    if (static_cast<int>(phase.size()) < n) phase.resize(static_cast<std::size_t>(n), 0.0f);
    const double sr = in.fhead.mSampleRate;
    const float factor = static_cast<float>(2.0 * M_PI * hop / sr);
    float* p = phase.data();
    const float dc = in.mPha.size() > 0 ? in.mPha[0] : 0.0f;
    const __m128 f4 = _mm_set1_ps(factor);
    for (int j = 0; j < n - 1; j += 4)
        _mm_storeu_ps(p + j, laneWrap(_mm_add_ps(_mm_loadu_ps(p + j), _mm_mul_ps(_mm_loadu_ps(freq + j), f4))));
    p[0] = std::fabs(vecWrap(dc)) > kVecHalfPi ? kVecPi : 0.0f;
    const double x = (hop - in.fhead.mDisplacement) * M_PI + p[n - 1] + (freq[n - 1] < sr * 0.5 - 0.001 ? M_PI : 0.0);
    p[n - 1] = std::fabs(vecWrap(static_cast<float>(x))) > kVecHalfPi ? kVecPi : 0.0f;
}

void SynthFrame::vec_amppha_to_carpac(const float* phases, int n, int winSize, bool centreTerm) {
    if (n < 2 || (n - 1) % 4 != 0) {
        amppha_to_carpac(phases, n, winSize, centreTerm);
        return;
    }
    float* bd = mBD.data();
    const float e = centreTerm ? static_cast<float>((winSize - 1) * M_PI / (2.0 * n - 2.0)) : 0.0f;
    float step = 4 * e;
    if (step >= kVecTwoPi) step -= kVecTwoPi;
    if (step >= kVecTwoPi) step -= kVecTwoPi;
    float offset[4] = {0, e, 2 * e, 3 * e};
    for (float& o : offset)
        while (o >= kVecTwoPi) o -= kVecTwoPi;
    const float ny = mAmp[n - 1];
    // The DC keeps its magnitude, with pi added to its phase when negative; the other bins are
    // clipped at 0.
    const float dcAmp = mAmp[0] < 0 ? -mAmp[0] : mAmp[0];
    const float dcPhase = mAmp[0] < 0 ? phases[0] + kVecPi : phases[0];
    __m128 offsets = _mm_loadu_ps(offset);
    const __m128 step4 = _mm_set1_ps(step), twoPi = _mm_set1_ps(kVecTwoPi);
    const bool interleaved = mAmp.data() == bd && mAmp.stride() == 2;
    for (int j = 0; j < n - 1; j += 4) {
        __m128 a = loadAmplitudes(mAmp, bd, interleaved, j);
        a = _mm_andnot_ps(_mm_cmple_ps(a, _mm_setzero_ps()), a);
        __m128 ph = _mm_loadu_ps(phases + j);
        if (j == 0) {
            a = _mm_move_ss(a, _mm_set_ss(dcAmp));
            ph = _mm_move_ss(ph, _mm_set_ss(dcPhase));
        }
        const __m128 x = _mm_sub_ps(ph, offsets);
        __m128 s, c;
        if (!laneSinCos(x, s, c)) {
            float xs[4], ss[4], cs[4];
            _mm_storeu_ps(xs, x);
            for (int l = 0; l < 4; ++l) synthSinCos(xs[l], ss[l], cs[l]);
            s = _mm_loadu_ps(ss);
            c = _mm_loadu_ps(cs);
        }
        const __m128 re = _mm_mul_ps(c, a), im = _mm_mul_ps(s, a);
        _mm_storeu_ps(bd + 2 * j, _mm_unpacklo_ps(re, im));
        _mm_storeu_ps(bd + 2 * j + 4, _mm_unpackhi_ps(re, im));
        offsets = _mm_add_ps(offsets, step4);
        offsets = laneSelect(_mm_cmpge_ps(offsets, twoPi), _mm_sub_ps(offsets, twoPi), offsets);
    }
    if (std::fabs(synthWrap(phases[n - 1])) > kVecHalfPi)
        bd[1] = ny < 0 ? -0.0f : -ny;
    else
        bd[1] = ny < 0 ? 0.0f : ny;
}
