/*
 * Turns the packed spectrum of a real transform into amplitudes, phases and frequencies per bin.
 * Slot 0 holds the DC value, slot 1 the Nyquist value, and real/imaginary pairs follow, so these
 * two bins get their own treatment; the interleaved output has n/2 + 1 pairs, two floats more than
 * the input. Where a tag argument exists, it picks a scalar or an SSE2 form, and the SSE2 form
 * hands short inputs to the scalar one. cartofreqVS must be called frame after frame, since it
 * carries phases in prevPhase.
 */
#include "analysis/spectrum_conversion.h"

#include "tmx/messages.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace tmx_internal
{
namespace
{

constexpr float kSpecPi = 3.1415927f;
constexpr float kSpecTwoPi = 6.2831855f;
constexpr float kSpecInvTwoPi = 0.15915494f;
constexpr double kSpecPiD = 3.14159265358979323846;

// x brought into [-pi, pi]; rint rounds ties to even (the default rounding mode).
inline float specWrap(float x) { return x - kSpecTwoPi * std::rint(kSpecInvTwoPi * x); }

// Phase increment per bin that refers bin phases to sample (w - 1)/2 of the buffer.
inline float centreShift(int w, int n) { return static_cast<float>((w - 1) * 2.0 * kSpecPiD / (2.0 * n)); }

inline float realPhase(float v) { return v >= 0.f ? 0.f : kSpecPi; }

// ---- SSE2 helpers -------------------------------------------------------------------------------

inline __m128 specAbs(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.f), v); }

inline __m128 specWrap4(__m128 x) {
    // cvtps rounds with the current mode (nearest, ties to even), as std::rint does.
    __m128 r = _mm_cvtepi32_ps(_mm_cvtps_epi32(_mm_mul_ps(x, _mm_set1_ps(kSpecInvTwoPi))));
    return _mm_sub_ps(x, _mm_mul_ps(_mm_set1_ps(kSpecTwoPi), r));
}

// atan2(y, x) per lane by a rational reduction to |t| <= 1 and a polynomial of t^2.
inline __m128 specAtan2(__m128 y, __m128 x) {
    const __m128 signMask = _mm_set1_ps(-0.f);
    const __m128 halfPi = _mm_set1_ps(1.5707964f);
    const __m128 xSign = _mm_and_ps(x, signMask);
    const __m128 ySign = _mm_and_ps(y, signMask);
    // |x| is raised to at least the smallest normal float with its sign kept, so x = y = 0 does
    // not form 0/0.
    const __m128 ax = _mm_or_ps(_mm_max_ps(specAbs(x), _mm_set1_ps(1.1754944e-38f)), xSign);
    const __m128 small = _mm_cmple_ps(specAbs(y), specAbs(ax));
    const __m128 tSmall = _mm_div_ps(y, ax);
    // For |y| > |x|, atan2(y, x) is pi/2 with the sign of y plus atan(-x/y), which keeps |t| below
    // 1: y = 2, x = 1 gives 1.571 - 0.464 = 1.107. With y = 0 this lane divides by zero, but the
    // mask below discards it.
    const __m128 tLarge = _mm_div_ps(_mm_xor_ps(x, signMask), y);
    const __m128 yHalfPi = _mm_or_ps(halfPi, ySign);
    const __m128 xyHalfPi = _mm_or_ps(halfPi, _mm_xor_ps(xSign, ySign));
    // The two values of pi/2 cancel for positive x and add up to pi with the sign of y for
    // negative x: y = 1, x = -2 gives t = -0.5 and 3.142 - 0.464 = 2.678.
    const __m128 offSmall = _mm_sub_ps(yHalfPi, xyHalfPi);
    const __m128 t = _mm_or_ps(_mm_and_ps(small, tSmall), _mm_andnot_ps(small, tLarge));
    const __m128 off = _mm_or_ps(_mm_and_ps(small, offSmall), _mm_andnot_ps(small, yHalfPi));
    const __m128 z = _mm_mul_ps(t, t);
    const __m128 z2 = _mm_mul_ps(z, z);
    auto quad = [&](float b, float c) {
        return _mm_add_ps(_mm_add_ps(z2, _mm_mul_ps(_mm_set1_ps(b), z)), _mm_set1_ps(c));
    };
    // The higher terms stand in factored form. The constants of the factors multiply to about 0.2,
    // so with the -1/3 added below the result begins t - t^3/3 + t^5/5, as the arctangent series
    // does.
    __m128 p = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.0025736135f), z), quad(1.1907636f, 2.4787807f));
    p = _mm_mul_ps(p, quad(-2.154753f, 4.70582f));
    p = _mm_mul_ps(p, quad(-4.877095f, 6.6592264f));
    p = _mm_add_ps(_mm_set1_ps(-0.33333018f), p);
    const __m128 at = _mm_mul_ps(t, _mm_add_ps(_mm_set1_ps(1.f), _mm_mul_ps(z, p)));
    return _mm_add_ps(at, off);
}

inline __m128 specSelect(__m128 mask, __m128 a, __m128 b) {
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// Real and imaginary parts of bins k .. k+3 (k a multiple of 4). For k = 0 the imaginary lane 0
// (which holds Re(N/2)) is cleared, so the DC lane follows the real-value rule.
inline void loadBins(const float* spectrum, int k, __m128& re, __m128& im) {
    const __m128 a = _mm_loadu_ps(spectrum + 2 * k);
    const __m128 b = _mm_loadu_ps(spectrum + 2 * k + 4);
    re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    if (k == 0) im = _mm_and_ps(im, _mm_castsi128_ps(_mm_set_epi32(-1, -1, -1, 0)));
}

inline void storePairs(float* out, int k, __m128 amp, __m128 pha) {
    _mm_storeu_ps(out + 2 * k, _mm_unpacklo_ps(amp, pha));
    _mm_storeu_ps(out + 2 * k + 4, _mm_unpackhi_ps(amp, pha));
}

inline __m128 specMagnitude(__m128 re, __m128 im) {
    return _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im)));
}

} // namespace

namespace
{
// timeReassignment with what is wanted fixed, so that the loop tests nothing but its end. Bins
// 1 .. 3 and those past the last group of four one at a time, the groups from bin 4 on.
template <bool kTR, bool kDD>
void timeReassignmentOf(const float* X, const float* Y, int half, float halfW, float* tr, float* dd) {
    // c and s are the real and imaginary parts of conj(X) * Y, so dd is the product of both
    // powers. tr receives c itself, not divided by the power of X.
    auto bin = [&](int k) {
        const float xr = X[2 * k], xi = X[2 * k + 1], yr = Y[2 * k], yi = Y[2 * k + 1];
        const float c = xr * yr + xi * yi;
        const float s = xr * yi - xi * yr;
        // Tests |c| / |X|^2 <= |halfW| without dividing, so an empty bin passes as 0 <= 0 and
        // yields 0. With a power of 4 and halfW = 512, c is kept up to 2048 in size and replaced
        // by 0 beyond.
        if constexpr (kTR) tr[k] = std::fabs(c) <= std::fabs((xr * xr + xi * xi) * halfW) ? c : 0.0f;
        if constexpr (kDD) dd[k] = s * s + c * c;
    };
    // Bin 0 is skipped because its slots hold DC and Nyquist, so tr[0] and dd[0] stay unwritten.
    // For half = 10, bins 1 to 3 run here, 4 to 7 as a group, 8 and 9 in the last loop.
    for (int k = 1; k < std::min(half, 4); ++k) bin(k);
    const __m128 hw = _mm_set1_ps(halfW);
    int k = 4;
    for (; k + 4 <= half; k += 4) {
        __m128 xr, xi, yr, yi;
        loadBins(X, k, xr, xi);
        loadBins(Y, k, yr, yi);
        const __m128 c = _mm_add_ps(_mm_mul_ps(xr, yr), _mm_mul_ps(xi, yi));
        if constexpr (kTR) {
            const __m128 bound = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(xr, xr), _mm_mul_ps(xi, xi)), hw);
            _mm_storeu_ps(tr + k, _mm_and_ps(_mm_cmple_ps(specAbs(c), specAbs(bound)), c));
        }
        if constexpr (kDD) {
            const __m128 s = _mm_sub_ps(_mm_mul_ps(xr, yi), _mm_mul_ps(xi, yr));
            _mm_storeu_ps(dd + k, _mm_add_ps(_mm_mul_ps(s, s), _mm_mul_ps(c, c)));
        }
    }
    for (; k < half; ++k) bin(k);
}
} // namespace

void timeReassignment(const float* X, const float* Y, int half, float halfW, float* tr, float* dd) {
    if (tr && dd)
        timeReassignmentOf<true, true>(X, Y, half, halfW, tr, dd);
    else if (tr)
        timeReassignmentOf<true, false>(X, Y, half, halfW, tr, dd);
    else if (dd)
        timeReassignmentOf<false, true>(X, Y, half, halfW, tr, dd);
}

// ---- polar forms --------------------------------------------------------------------------------

void carToPol(int n, const float* spectrum, float* ampPha, zorevi::false_tag) {
    const int half = n / 2;
    const float dc = spectrum[0];
    // DC and Nyquist are copied out before the first stores, and each bin is read before its own
    // slots are written, so ampPha may start at the same address as spectrum.
    const float nyq = spectrum[1];
    ampPha[0] = std::fabs(dc);
    // A zero gets pi here, whereas realPhase gives it 0.
    ampPha[1] = dc > 0.f ? 0.f : kSpecPi;
    for (int k = 1; k < half; ++k) {
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        const float a = std::sqrt(re * re + im * im);
        ampPha[2 * k] = a;
        ampPha[2 * k + 1] = a != 0.f ? static_cast<float>(std::atan2(double(im), double(re))) : 0.f;
    }
    ampPha[2 * half] = std::fabs(nyq);
    ampPha[2 * half + 1] = nyq > 0.f ? 0.f : kSpecPi;
}

void carToPol(int n, const float* spectrum, float* ampPha, zorevi::true_tag) {
    if (n < 8) return carToPol(n, spectrum, ampPha, zorevi::false_tag{});
    const int half = n / 2;
    const float nyq = spectrum[1];
    const __m128 zero = _mm_setzero_ps();
    // No loop takes a remainder, so n / 2 must be a multiple of 4; n = 8 is the smallest size with
    // a full group.
    for (int k = 0; k < half; k += 4) {
        __m128 re, im;
        loadBins(spectrum, k, re, im);
        const __m128 a = specMagnitude(re, im);
        __m128 ph = specAtan2(im, re);
        // Bins of zero amplitude get phase 0 (the DC lane's sign rule comes from the arctangent).
        if (k != 0) ph = _mm_and_ps(_mm_cmpneq_ps(a, zero), ph);
        storePairs(ampPha, k, a, ph);
    }
    ampPha[2 * half] = std::fabs(nyq);
    ampPha[2 * half + 1] = nyq > 0.f ? 0.f : kSpecPi;
}

void carToPolDetrend(int w, int n, const float* spectrum, float* ampPha) {
    const int half = n / 2;
    const float delta = centreShift(w, n);
    const float dc = spectrum[0];
    const float nyq = spectrum[1];
    ampPha[0] = std::fabs(dc);
    ampPha[1] = realPhase(dc);
    float s = 0.f;
    for (int k = 1; k < half; ++k) {
        // The shift is summed bin by bin and wrapped each time, which keeps it small and its
        // rounding error down.
        s = specWrap(s + delta);
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        const float a = std::sqrt(re * re + im * im);
        ampPha[2 * k] = a;
        // Two wrapped angles can add up to 2*pi in size, hence the second wrap. Empty bins get 0,
        // not the shift.
        ampPha[2 * k + 1] = a > 0.f ? specWrap(std::atan2(im, re) + s) : 0.f;
    }
    ampPha[2 * half] = std::fabs(nyq);
    ampPha[2 * half + 1] = realPhase(nyq);
}

// ---- amplitudes ---------------------------------------------------------------------------------

void carToAmpP0(int n, const float* spectrum, float* ampPha, zorevi::false_tag) {
    const int half = n / 2;
    const float nyq = spectrum[1];  // read first: the output may overwrite it
    ampPha[0] = std::fabs(spectrum[0]);
    ampPha[1] = 0.f;
    for (int k = 1; k < half; ++k) {
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        ampPha[2 * k] = std::sqrt(re * re + im * im);
        ampPha[2 * k + 1] = 0.f;
    }
    ampPha[2 * half] = std::fabs(nyq);
    ampPha[2 * half + 1] = 0.f;
}

void carToAmpP0(int n, const float* spectrum, float* ampPha, zorevi::true_tag) {
    if (n < 8) return carToAmpP0(n, spectrum, ampPha, zorevi::false_tag{});
    const int half = n / 2;
    const float nyq = spectrum[1];
    const __m128 zero = _mm_setzero_ps();
    for (int k = 0; k < half; k += 4) {
        __m128 re, im;
        loadBins(spectrum, k, re, im);  // both loads precede the stores of the same positions
        storePairs(ampPha, k, specMagnitude(re, im), zero);
    }
    ampPha[2 * half] = std::fabs(nyq);
    ampPha[2 * half + 1] = 0.f;
}

void carToAmpNP(int count, const float* spectrum, float* amp, zorevi::false_tag) {
    if (count <= 0) return;
    // Slot 1 belongs to the Nyquist bin, so bin 0 comes from slot 0 alone. The Nyquist amplitude
    // is not output, and count may be n/2 at most.
    amp[0] = std::fabs(spectrum[0]);
    for (int k = 1; k < count; ++k) {
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        amp[k] = std::sqrt(re * re + im * im);
    }
}

void carToAmpNP(int count, const float* spectrum, float* amp, zorevi::true_tag) {
    if (count < 4) return carToAmpNP(count, spectrum, amp, zorevi::false_tag{});
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        __m128 re, im;
        loadBins(spectrum, k, re, im);
        _mm_storeu_ps(amp + k, specMagnitude(re, im));
    }
    // Takes what the groups leave: count = 10 leaves bins 8 and 9. Bin 0 never comes here, since
    // at least one group ran.
    for (; k < count; ++k) {
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        amp[k] = std::sqrt(re * re + im * im);
    }
}

// ---- frequency estimators -----------------------------------------------------------------------

namespace
{
// Constants for one call of cartofreqVS. At 48000 Hz with n = 1024 and a step of 256, advance is
// pi/2 and toHz about 29.84; toPhase is the reciprocal of toHz.
struct PhaseDiffFactors {
    float delta;       // window-centre shift per bin (rad)
    float advance;     // expected phase advance per bin index over the step (rad)
    float toHz;        // rad per step -> Hz
    float toPhase;     // Hz -> rad per step
};

PhaseDiffFactors phaseDiffFactors(int w, int n, double sampleRate, double step) {
    if (step == 0.0) MessageDie("\n*** ERROR: %s\n", LookupMessage("analyse-fft:inputstep0"));
    PhaseDiffFactors f;
    f.delta = centreShift(w, n);
    f.advance = static_cast<float>(2.0 * kSpecPiD * step / n);
    f.toHz = static_cast<float>(sampleRate / (2.0 * kSpecPiD * step));
    f.toPhase = static_cast<float>(2.0 * kSpecPiD * step / sampleRate);
    return f;
}

// The Nyquist bin of the phase-difference estimator: sr/2 unless its sign flipped since the last
// frame, then just below.
void phaseDiffNyquist(int n, double sampleRate, const float* spectrum, float* ampPha, float* freq,
                      float* prevPhase) {
    const int half = n / 2;
    const float nyq = spectrum[1];
    const float q = realPhase(nyq);
    ampPha[2 * half] = std::fabs(nyq);
    ampPha[2 * half + 1] = q;
    // Once a frame has been stored, both phases are 0 or pi, so they differ by nothing or half a
    // turn and 0.1 is a mere tolerance. At 48000 Hz the bin reads 24000 when steady and 23999.9
    // after a flip.
    const bool steady = std::fabs(double(specWrap(q - prevPhase[half]))) < 0.1;
    freq[half] = static_cast<float>(steady ? sampleRate / 2.0 : sampleRate / 2.0 - 0.1);
    prevPhase[half] = q;
}
} // namespace

// Measures each bin's frequency from the phase it gained since the previous call. prevPhase needs
// n/2 + 1 entries, must be set before the first frame and must follow a single signal. ampPha must
// not overlap spectrum, because phaseDiffNyquist reads spectrum[1] after ampPha[1] is written.
// Returns true if a bin between DC and Nyquist has zero amplitude.
bool cartofreqVS(int w, int n, double sampleRate, const float* spectrum, double step, float* ampPha,
                 float* freq, float* prevPhase, zorevi::false_tag) {
    const PhaseDiffFactors f = phaseDiffFactors(w, n, sampleRate, step);
    const int half = n / 2;
    const float dc = spectrum[0];
    ampPha[0] = std::fabs(dc);
    ampPha[1] = realPhase(dc);
    freq[0] = 0.f;
    bool zeroAmp = false;
    float s = 0.f;
    float e = 0.f;
    for (int k = 1; k < half; ++k) {
        s += f.delta;
        // One subtraction is enough while delta stays below a turn; leftover turns drop out when d
        // is rounded.
        if (s > kSpecTwoPi) s -= kSpecTwoPi;
        e += f.advance;
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        const float a = std::sqrt(re * re + im * im);
        ampPha[2 * k] = a;
        float phi = s;
        if (a > 0.f)
            phi = std::atan2(im, re) + s;
        else
            zeroAmp = true;
        const float d = phi - prevPhase[k] - e;
        // Removes whole turns from the deviation, then adds the expected advance back. For bin 10
        // at 48000 Hz, n = 1024 and step 256, e is 15.708; a deviation of 0.1 gives 15.808 *
        // 29.84, about 471.7 Hz, against 468.75 Hz at the bin centre.
        const float hz = (d - kSpecTwoPi * std::rint(kSpecInvTwoPi * d) + e) * f.toHz;
        // The phase is rebuilt from the frequency rather than taken from phi, so that advancing
        // the last phase by freq lands on the stored one.
        const float p = specWrap(hz * f.toPhase + prevPhase[k]);
        freq[k] = hz;
        ampPha[2 * k + 1] = p;
        prevPhase[k] = p;
    }
    phaseDiffNyquist(n, sampleRate, spectrum, ampPha, freq, prevPhase);
    return zeroAmp;
}

bool cartofreqVS(int w, int n, double sampleRate, const float* spectrum, double step, float* ampPha,
                 float* freq, float* prevPhase, zorevi::true_tag) {
    if (n < 8) return cartofreqVS(w, n, sampleRate, spectrum, step, ampPha, freq, prevPhase, zorevi::false_tag{});
    const PhaseDiffFactors f = phaseDiffFactors(w, n, sampleRate, step);
    const int half = n / 2;
    const float dc = spectrum[0];
    const __m128 zero = _mm_setzero_ps();
    const __m128 twoPi = _mm_set1_ps(kSpecTwoPi);
    const __m128 invTwoPi = _mm_set1_ps(kSpecInvTwoPi);
    const __m128 toHz = _mm_set1_ps(f.toHz);
    const __m128 toPhase = _mm_set1_ps(f.toPhase);
    const __m128 advance = _mm_set1_ps(f.advance);
    const __m128 sStep = _mm_set1_ps(4.f * f.delta);
    // Lane shifts k*delta kept in [-pi, pi] (whole turns do not matter: d is wrapped below).
    __m128 s = specWrap4(_mm_mul_ps(_mm_set_ps(3.f, 2.f, 1.f, 0.f), _mm_set1_ps(f.delta)));
    __m128 kIndex = _mm_set_ps(3.f, 2.f, 1.f, 0.f);
    // Running minimum per lane, started at a positive number; a lane that ends at 0 has met an
    // empty bin.
    __m128 minAmp = _mm_set1_ps(1.f);
    const __m128 dcLane = _mm_castsi128_ps(_mm_set_epi32(0, 0, 0, -1));
    // The first group stores four lanes into prevPhase, lane 0 included, so this entry is saved
    // here and put back after the loop.
    const float dcPrevious = prevPhase[0];
    for (int k = 0; k < half; k += 4) {
        __m128 re, im;
        loadBins(spectrum, k, re, im);
        const __m128 a = specMagnitude(re, im);
        const __m128 positive = _mm_cmpgt_ps(a, zero);
        const __m128 phi = specSelect(positive, _mm_add_ps(specAtan2(im, re), s), s);
        const __m128 e = _mm_mul_ps(kIndex, advance);
        const __m128 prev = _mm_loadu_ps(prevPhase + k);
        const __m128 d = _mm_sub_ps(_mm_sub_ps(phi, prev), e);
        const __m128 dr = _mm_cvtepi32_ps(_mm_cvtps_epi32(_mm_mul_ps(invTwoPi, d)));
        const __m128 hz = _mm_mul_ps(_mm_add_ps(_mm_sub_ps(d, _mm_mul_ps(twoPi, dr)), e), toHz);
        const __m128 p = specWrap4(_mm_add_ps(_mm_mul_ps(hz, toPhase), prev));
        _mm_storeu_ps(freq + k, hz);
        _mm_storeu_ps(prevPhase + k, p);
        storePairs(ampPha, k, a, p);
        // The DC lane is left out of the zero-amplitude test.
        minAmp = _mm_min_ps(minAmp, k == 0 ? specSelect(dcLane, _mm_set1_ps(1.f), a) : a);
        s = specWrap4(_mm_add_ps(s, sStep));
        kIndex = _mm_add_ps(kIndex, _mm_set1_ps(4.f));
    }
    // DC follows the real-value rule; its previous phase is not used.
    ampPha[0] = std::fabs(dc);
    ampPha[1] = realPhase(dc);
    freq[0] = 0.f;
    prevPhase[0] = dcPrevious;
    phaseDiffNyquist(n, sampleRate, spectrum, ampPha, freq, prevPhase);
    alignas(16) float mins[4];
    _mm_store_ps(mins, minAmp);
    return !(mins[0] > 0.f && mins[1] > 0.f && mins[2] > 0.f && mins[3] > 0.f);
}

// Takes the frequency from a correction per bin instead of a phase difference, so it needs no
// earlier frame. reassign is read for bins 1 to n/2 - 1 and must come undivided, since the
// division by the bin's power happens here.
bool cartofreqR(int w, int n, double sampleRate, const float* spectrum, float* ampPha, float* freq,
                const float* reassign) {
    const int half = n / 2;
    const float delta = centreShift(w, n);
    const float binHz = static_cast<float>(sampleRate / n);
    const float toHz = static_cast<float>(sampleRate / (2.0 * kSpecPiD));
    const float dc = spectrum[0];
    const float nyq = spectrum[1];
    ampPha[0] = std::fabs(dc);
    ampPha[1] = realPhase(dc);
    freq[0] = 0.f;
    bool zeroAmp = false;
    float s = 0.f;
    for (int k = 1; k < half; ++k) {
        s = specWrap(s + delta);
        const float re = spectrum[2 * k];
        const float im = spectrum[2 * k + 1];
        const float p2 = re * re + im * im;
        const float a = std::sqrt(p2);
        ampPha[2 * k] = a;
        if (a > 0.f) {
            ampPha[2 * k + 1] = specWrap(std::atan2(im, re) + s);
            // A positive quotient lowers the frequency: at 48000 Hz and n = 1024, bin 10 with a
            // quotient of 0.001 gives 468.75 - 7.64 = 461.11 Hz.
            freq[k] = float(k) * binHz - (reassign[k] / p2) * toHz;
        } else {
            // Without power there is nothing to divide by, so the bin keeps its centre frequency
            // and takes the bare shift as phase.
            ampPha[2 * k + 1] = s;
            freq[k] = float(k) * binHz;
            zeroAmp = true;
        }
    }
    ampPha[2 * half] = std::fabs(nyq);
    ampPha[2 * half + 1] = realPhase(nyq);
    freq[half] = static_cast<float>(sampleRate / 2.0);
    return zeroAmp;
}

} // namespace tmx_internal
