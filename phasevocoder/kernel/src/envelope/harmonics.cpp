/*
 * Picks the harmonics of a voiced frame out of its spectrum and derives from them the delay of the
 * glottal closure. Peaks are detected first, then sorted into harmonic slots, and the slots are
 * turned into complex values; each stage reads the member lists left by the one before, so the
 * order is fixed. The delay search runs these stages, then either compares the first harmonic's
 * phase with the envelope phase or inverse-filters the frame and looks for its lowest sample. The
 * lists are overwritten with each frame.
 */
#include "envelope/harmonics.h"

#include "spectral/spectral_helpers.h"

#include <fft_interface.h>
#include <fft_convert.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tmx_internal
{
namespace
{

float harmWrap(float phi)
{
    // Removes the nearest whole number of turns: 4.0 is 0.64 turns, rounds to 1 and becomes
    // -2.283.
    return phi - 6.2831855f * std::rint(phi * 0.15915494f);
}

float harmArg(const zorevi::cplx<float>& v)
{
    // Handled apart so that a zero value has phase 0 even when its real part is -0, where atan2
    // would give plus or minus pi.
    if (v.real() == 0.0f)
        return v.imag() > 0 ? 1.5707964f : v.imag() < 0 ? -1.5707964f : 0.0f;
    return std::atan2(v.imag(), v.real());
}

float unwrapAgainst(float phi, float ref)
{
    // Moves phi by whole turns until it is within pi of ref: phi = 3 against ref = -3 becomes
    // -3.283. It steps one turn at a time, so both must be finite and should be few turns apart.
    while (phi - ref > static_cast<float>(M_PI))
        phi -= 6.2831855f;
    while (phi - ref < -static_cast<float>(M_PI))
        phi += 6.2831855f;
    return phi;
}

} // namespace

void EstimHarmonicsData::reserve(int n)
{
    mPeakAmp.reserve(n + 1);
    mPeakPhase.reserve(n + 1);
    mPeakFreq.reserve(n + 1);
    mPeakMask.reserve(n + 1);
    mHarmPeak.reserve(n + 1);
}

int EstimHarmonicsData::detectSpectralPeaks(const HarmSlice& a, const HarmSlice& pha, const HarmMask& mask, float sr,
                                            int n, float threshold)
{
    mPeakAmp.clear();
    mPeakPhase.clear();
    mPeakFreq.clear();
    mPeakMask.clear();
    const int half = n / 2;
    // Below half = 8 the loop range 3 .. half - 5 is empty. The lists are already cleared, so no
    // peaks of an earlier frame remain.
    if (half - 2 <= 5)
        return 0;
    const float binWidth = sr / static_cast<float>(n);
    for (int k = 3; k <= half - 5; ++k)
    {
        // A two-bin plateau counts once, at its first bin, as the second does not exceed its left
        // neighbour. Three or more equal bins give no peak.
        if (!(a[k] > a[k - 1] && (a[k] > a[k + 1] || (a[k] == a[k + 1] && a[k] > a[k + 2]))))
            continue;
        const float h = a[k - 2], e = a[k - 1], g = a[k + 1], l = a[k + 2];
        // Chooses four bins that hold the maximum and both its neighbours, starting at k - 2 or k
        // - 1. For 1, 3, 5, 4, 2 around k the start is k - 1, so the fit uses 3, 5, 4, 2.
        const int s = ((e <= h && l > h) || (e > h && (h > l || l > g))) ? k - 2 : k - 1;
        const auto [value, position] = lagrange(a[s], a[s + 1], a[s + 2], a[s + 3]);
        // Written as a negation so that a NaN value is dropped too.
        if (!(value >= threshold))
            continue;
        mPeakAmp.push_back(value);
        mPeakFreq.push_back((static_cast<float>(s) + position) * binWidth);
        mPeakMask.push_back(static_cast<signed char>(s < mask.size() ? mask[s] : 0));
    }
    // Must follow the loop, since the phases are computed for the frequencies just collected.
    findPhase(pha, a, binWidth, n);
    return mPeakAmp.size();
}

void EstimHarmonicsData::findPhase(const HarmSlice& pha, const HarmSlice& amp, float binWidth, int n)
{
    const int half = n / 2;
    mPeakPhase.resize(mPeakFreq.size());
    for (int i = 0; i < mPeakFreq.size(); ++i)
    {
        const int d = static_cast<int>(std::rint(mPeakFreq[i] / binWidth));
        float phi;
        if (d > 0 && d < half - 1)
        {
            // The neighbours are unwrapped against the centre bin before the amplitude-weighted
            // mean. Otherwise phases of 3.1 and -3.1, which are nearly equal, would average to 0
            // and not to a value near pi.
            const float centre = pha[d];
            const float left = unwrapAgainst(pha[d - 1], centre);
            const float right = unwrapAgainst(pha[d + 1], centre);
            const float sum = amp[d - 1] + amp[d] + amp[d + 1];
            phi = sum > 0 ? (amp[d - 1] * left + amp[d] * centre + amp[d + 1] * right) / sum : 0.0f;
        }
        else
            phi = d >= 0 && d <= half ? (amp[d] > 0 ? pha[d] : 0.0f) : 0.0f;
        mPeakPhase[i] = harmWrap(phi);
    }
}

int EstimHarmonicsData::seeve(int n, float f0, float tolerancePercent)
{
    // A slot holds an index into the peak lists, or -1 for no peak. Slot 0 stays -1.
    mHarmPeak.assign(std::max(n, 0), -1);
    // Also keeps a zero f0 from being divided by, as the harmonic limit is then 0 and n is 1.
    if (n < 2)
        return 0;
    const float tol1 = std::min(0.5f, tolerancePercent / 100.0f);
    const float tol = tol1 * tol1;
    int found = 0;
    int p = 0;
    const int peaks = mPeakFreq.size();
    // Peaks are stored in rising bin order, so one pass with a shared p serves all slots. With f0
    // = 100 and peaks at 98, 130 and 205, the first two compete for slot 1 by amplitude, and the
    // third goes to slot 2.
    for (int i = 1; i < n && p < peaks; ++i)
    {
        int best = -1;
        for (; p < peaks; ++p)
        {
            const float g = mPeakFreq[p] / f0;
            const int h = static_cast<int>(g + 0.5f);
            // Leaves p in place, so this peak is tried again for the next harmonic.
            if (h > i)
                break;
            if (h == i && (g - h) * (g - h) < tol && (best < 0 || mPeakAmp[p] > mPeakAmp[best]))
                best = p;
        }
        mHarmPeak[i] = best;
        if (best >= 0)
            ++found;
    }
    return found;
}

float EstimHarmonicsData::getBinFreqF0(float f, float scale) const
{
    // Relies on the slots from the latest seeve call.
    const int p = mHarmPeak.size() > 1 ? mHarmPeak[1] : -1;
    return (p >= 0 ? mPeakFreq[p] : f) * scale;
}

void EstimHarmonicsData::getHarmonics(const HarmSlice& amp, const HarmSlice& pha, const HarmMask& mask, float sr,
                                      float f0, int& count, zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>>& out)
{
    const int n = 2 * amp.size() - 2;
    detectSpectralPeaks(amp, pha, mask, sr, n, 0.0f);
    // Highest harmonic up to half the sample rate: 44100 / 400 gives 110 for f0 = 200. A negative
    // mNumHarm sets no further limit.
    const int limit = f0 > 0 ? static_cast<int>(std::floor(sr / (2.0f * f0))) : 0;
    const int h = (mNumHarm >= 0 && mNumHarm < limit) ? mNumHarm : limit;
    // With a tolerance of 50 percent, a peak is a candidate for its nearest harmonic nearly
    // anywhere between two harmonics.
    seeve(h + 1, f0, 50.0f);
    out.resize(h + 1);
    for (int i = 0; i <= h; ++i)
    {
        const int p = i < mHarmPeak.size() ? mHarmPeak[i] : -1;
        if (p >= 0)
            out[i] = std::polar(mPeakAmp[p], mPeakPhase[p]);
        else
        {
            // Without a peak, the bin nearest the ideal frequency stands in: harmonic 3 of 200 Hz
            // at n = 1024 and 44100 Hz is 13.93, so bin 14.
            const int b = static_cast<int>(std::round(static_cast<float>(i) * f0 * static_cast<float>(n) / sr));
            out[i] = b >= 0 && b < amp.size() ? std::polar(amp[b], pha[b]) : zorevi::cplx<float>(0.0f, 0.0f);
        }
    }
    count = 0;
    for (int i = 1; i <= h; ++i)
    {
        // Stops at the first gap, so a later harmonic with a good peak does not raise count.
        const int p = mHarmPeak[i];
        if (p < 0 || mPeakMask[p] == 0)
            break;
        count = i;
    }
}

void EstimGCIData::reserve(int n)
{
    mDetrended.reserve(n);
    mSpectrum.reserve(n);
    mSegment.reserve(n);
    mHarmonics.reserve(n / 2 + 1);
}

double EstimGCIData::phaseDelay(const zorevi::Container::ZorEVIVectorDC<float>& envPha, float f1, float sr, float f0,
                                float modelDelay, int n)
{
    const float bigF1 = f1 * sr / static_cast<float>(n);
    // Leaves room for bin b + 1, so the envelope phase can be interpolated at the fractional bin
    // f1.
    const int b = std::clamp(static_cast<int>(f1), 0, std::max(envPha.size() - 2, 0));
    float phiE = envPha.empty() ? 0.0f : envPha[b];
    if (envPha.size() > b + 1)
    {
        const float next = unwrapAgainst(envPha[b + 1], envPha[b]);
        phiE = envPha[b] + (f1 - static_cast<float>(b)) * (next - envPha[b]);
    }
    // Needs mHarmValues filled by getHarmonics for the same frame.
    const float phi1 = unwrapAgainst(mHarmValues.size() > 1 ? harmArg(mHarmValues[1]) : 0.0f, phiE);
    // modelDelay is in periods of the first harmonic. With a 200 Hz harmonic, modelDelay = 0 and a
    // phase lead of pi/2, the delay is -1.25 ms.
    double delay = modelDelay / bigF1 - (phi1 - phiE) / (2.0 * M_PI * bigF1);
    const double t0 = 1.0 / f0;
    // A phase fixes the delay only up to whole periods, so the value is brought within half a
    // period of zero. f0 must be positive.
    while (delay > t0 / 2)
        delay -= t0;
    while (delay < -t0 / 2)
        delay += t0;
    return delay;
}

double EstimGCIData::getDelay(const HarmSlice& amp, const HarmSlice& pha, const HarmMask& mask,
                              const zorevi::Container::ZorEVIVectorDC<float>& envLog,
                              const zorevi::Container::ZorEVIVectorDC<float>& envPha, const SWindow& window, float sr,
                              float f0, float vufFreq, float modelDelay)
{
    const int n = 2 * amp.size() - 2;
    mHarmonics.mNumHarm = 7;
    int count = 0;
    mHarmonics.getHarmonics(amp, pha, mask, sr, f0, count, mHarmValues);
    const float f1 = mHarmonics.getBinFreqF0(f0, static_cast<float>(n) / sr);
    // The automatic mode uses the residual only when vufFreq reaches five times f0 and harmonics 1
    // to 5 all have peaks with a non-zero mask.
    const bool residual = mMethod == 2 || (mMethod == 0 && vufFreq >= 5.0f * f0 && count >= 5);
    if (!residual)
        return phaseDelay(envPha, f1, sr, f0, modelDelay, n);

    // Half the search span in samples: f0 = 200 at 44100 Hz gives p = 147, so 294 samples or 1.33
    // periods are searched.
    const int p = static_cast<int>(std::round(sr * 0.5f * mSearchPeriods / f0));
    const double centre = window.mCenter;
    const int q = static_cast<int>(std::floor(centre - p));
    // The span q + 1 .. q + 2p must lie inside the frame and the window; otherwise the phase
    // method answers (nothing is read outside).
    if (p <= 0 || q + 1 < 0 || q + 2 * p >= n || q + 2 * p >= window.size())
        return phaseDelay(envPha, f1, sr, f0, modelDelay, n);

    const int half = n / 2;
    const int kmax = std::min(half, static_cast<int>(std::ceil(mMaxResidualFreq * n / sr)));
    // Starts above half of f0, which leaves out the lowest bins: n = 1024, f0 = 200 at 44100 Hz
    // gives bin 3.
    const int klo = static_cast<int>(std::floor(static_cast<float>(n) / sr * f0 / 2.0f)) + 1;
    mDetrended.resize(kmax + 1);
    libfft::phdetrendph(&pha[0], &pha[0] + static_cast<long>(kmax + 1) * pha.stride(), pha.stride(), mDetrended.data(),
                        1, window.size(), n, -1);
    // Clearing everything first leaves the bins outside klo .. kmax at zero in the inverse
    // transform.
    mSegment.assign(n, 0.0f);
    float* packed = mSegment.data();
    for (int k = klo; k <= kmax; ++k)
    {
        const float e = k < envLog.size() ? envLog[k] : 0.0f;
        const float ph = k < envPha.size() ? envPha[k] : 0.0f;
        // Divides by the envelope in the log domain; subtracting its phase below completes the
        // inverse filter.
        const float mag = amp[k] * std::exp(-e);
        const float ang = mDetrended[k] - ph;
        // In the packed layout slot 1 holds the real value of bin n/2, while other bins above 0
        // use the pair 2k, 2k + 1.
        if (k == half)
            packed[1] = mag * std::cos(ang);
        else if (k > 0)
        {
            packed[2 * k] = mag * std::cos(ang);
            packed[2 * k + 1] = mag * std::sin(ang);
        }
    }
    if (!libfft::realfft(packed, packed, n, -1, nullptr))
        throw zorevi::error("realifft_vec:: Error in realfft");
    int best = 0;
    float lowest = FLT_MAX;
    for (int j = 0; j < 2 * p; ++j)
    {
        float v = packed[q + 1 + j];
        if (mUnwindow)
        {
            // Undoes the analysis window so that its taper does not hide a minimum near the edges.
            // A zero weight leaves the sample as it is.
            const float w = window.mWindow[q + 1 + j];
            v = w != 0.0f ? v / w : v;
        }
        // The strict comparison keeps the earliest of equal minima.
        if (v < lowest)
        {
            lowest = v;
            best = j;
        }
    }
    // With centre = 512, q = 365 and best = 140, the sample is 506, six before the centre, so the
    // delay is -0.136 ms.
    return (best + q + 1 - centre) / sr;
}

float getMaxLoc(float a, float b, float c)
{
    if (std::fabs(a - b) < std::max(a, b) * 1.1920929e-7f && std::fabs(a - c) < std::max(a, c) * 1.1920929e-7f)
        return 0.0f;
    // The unlogged values are kept to scale the degeneracy test below.
    const float a0 = a, c0 = c;
    if (a > 2.2250738585072014e-308 && b > 2.2250738585072014e-308 && c > 2.2250738585072014e-308)
    {
        a = std::log(a);
        b = std::log(b);
        c = std::log(c);
    }
    const float d = (a + c - 2.0f * b) / 2.0f;
    // Points on a straight line have no vertex, and the division below would be by nearly zero.
    if (std::fabs(d) < (std::fabs(a0) + std::fabs(c0)) * 1.1920929e-7f)
        return 0.0f;
    // Vertex of the parabola. For 1, 4, 2 the logs are 0, 1.386, 0.693, d = -1.040 and the offset
    // is 0.167. The sign of d is not tested, so b should be the largest value.
    return (c - a) / 2.0f / (-2.0f * d);
}

} // namespace tmx_internal
