// Replacement of weak harmonic peaks when the spectral envelope of a voiced frame is transformed:
// a harmonic that the new envelope would raise far above its measured level (or that has no
// peak, or that the user names) takes the lobe of a strong neighbouring harmonic, moved to its
// frequency, scaled to the envelope and phased on the pulse time common to all harmonics.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frames/data_frame_ana.h"
#include "peaks/peak_phase.h"
#include "peaks/peak_processor.h"
#include "peaks/sin_classify.h"
#include "tmx/exceptions.h"
#include "util/paramfile.h"

#include <zorevi/error.h>
#include <zorevi/interp1m.h>

// Rewrites weak, missing or user-named harmonics of one voiced frame in place, using lobes copied
// from stronger harmonics. replacePeaks measures each harmonic in the original spectrum, picks a
// source for those that need one, estimates the common pulse time with getPulsRefTime, and then
// writes amplitude, phase, frequency, lock and class of the target bins. The per-harmonic vectors
// are indexed by harmonic number minus one. mHarmClass, mHarmPhase and mPrevPhases carry state
// from one call to the next, so frames must arrive in time order and the processor must be sized
// first.
const char* version_peak_replacement() { return "peak_replacement 1.0"; }

namespace {

constexpr float kReplaceTwoPi = 6.2831855f;
constexpr float kReplaceEps = 1.1920929e-07f;  // 2^-23

// Unwraps v[0 .. n - 1] in place: each step of more than pi loses its whole turns (half turns
// rounded away from zero).
template <class V>
void replaceUnwrap(V& v, int n) {
    for (int k = 1; k < n; ++k) {
        // The difference is taken against the already corrected predecessor, so a correction
        // carries on through the rest of the vector. For 3.0 followed by -3.0, d is -6.0, one turn
        // is added and the second value becomes about 3.283.
        const float d = v[k] - v[k - 1];
        if (std::fabs(d) > std::numbers::pi_v<float>) v[k] -= kReplaceTwoPi * std::round(d / kReplaceTwoPi);
    }
}

// One abscissa, as an interpolation target.
struct ReplaceOnePoint {
    float x;
    int size() const { return 1; }
    float operator[](int) const { return x; }
};
// Receives the single interpolated value through operator[], so a scalar can be passed where a
// vector is expected, without an allocation.
struct ReplaceOneValue {
    float y = 0;
    int size() const { return 1; }
    float& operator[](int) { return y; }
};

}  // namespace

// Works in three passes over the harmonics: measure, choose sources, rewrite. Choosing finishes
// before any bin is written, so each decision rests on the measured frame and not on the result of
// a neighbour's replacement.
void PeakProcessor::replacePeaks(DataFrameAna& frame, bool prewarp, const Vec<float>& env,
                                 const Vec<float>& /*envPhase: the replacement keeps the frame's phases*/) {
    using Classes = SNPeakClasses;
    auto& h = frame.fhead;
    if (!h.mHasExt) h.throwError("PeakProcessor::replacePeaks", "cannot retrieve extended header info\n");
    // The harmonic loop can produce up to N harmonics, and mHarmClass is indexed by harmonic
    // without further checks.
    if (mFftSize <= 0 || mHarmClass.size() < mFftSize)
        throw tmx_2_99_122::InternalError("PeakProcessor::replacePeaks", "the peak processor is not sized\n", -1);

    auto& A = frame.mAmp;
    auto& P = frame.mPha;
    auto& Fr = frame.mFre;
    auto& lock = frame.mPhaseLock;
    auto& classes = frame.mBinClass;
    const auto& X = frame.mvOriCplx;
    const int bins = P.size();
    // After a change of size the old phases belong to other bins, so the history restarts at zero.
    if (mPrevPhases.size() != bins) mPrevPhases.assign(bins, 0.0f);

    const int N = mFftSize;
    const double sr = mSampleRate;
    const float F0 = static_cast<float>(h.mF0);
    const float vuf = static_cast<float>(h.mVUF);
    const float scale = static_cast<float>(h.mEnvTransp);
    const int envLen = env.size();
    // Example: N = 256, sr = 8000, F0 = 125 and scale 1 put harmonic 3 at bin 12. The result can
    // lie beyond the envelope, hence inEnv before each lookup.
    auto envBin = [&](int n) {  // envelope bin of harmonic n
        return static_cast<int>(std::nearbyint(static_cast<double>(N) * n * F0 * scale / sr));
    };
    auto inEnv = [&](int e) { return e >= 0 && e < envLen; };
    // Bin 0 counts as silent, as do bins outside the stored spectrum, so neighbour lookups at k -
    // 1 and k + 1 need no bounds checks.
    auto power = [&](int k) {
        if (k < 1 || k >= X.size()) return 0.0f;
        return X[k].real() * X[k].real() + X[k].imag() * X[k].imag();
    };
    auto inSet = [&](int n) {
        for (int j = 0; j < mReplaceSet.size(); ++j)
            if (mReplaceSet[j] == static_cast<float>(n)) return true;
        return false;
    };

    mHarmRange.clear();
    mHarmTargetRange.clear();
    mHarmMag.clear();
    mHarmMaxBin.clear();
    mHarmPeakBin.clear();
    mHarmSource.clear();

    // Unvoiced frame: no harmonic; the classes forget the previous frame.
    if (!(vuf > 0) || !(F0 > 0)) {
        // The tests are written as negated comparisons so that a NaN F0 or cut-off also ends up
        // here. The phases are still stored, because the next voiced frame derives frequencies
        // from them.
        mHarmClass.fill(Classes::cNoise);
        for (int k = 0; k < bins; ++k) mPrevPhases[k] = P[k];
        return;
    }

    // Harmonic peaks below the voiced limit. Bands wholly above Nyquist hold no bin.
    const float limit = getPrewarpedVufPosition(prewarp, scale, vuf, static_cast<float>(h.mVufAux));
    const int top = N / 2 - 1;
    // Clamping to 1 .. N/2 - 1 leaves out DC and Nyquist.
    auto bandEdge = [&](float f) {
        const int b = static_cast<int>(std::nearbyint(static_cast<double>(f) * N / sr));
        return std::min(std::max(b, 1), top);
    };
    // The bound n <= N ends the loop when the limit is infinite, and keeps the count within
    // mHarmClass.
    for (int n = 1; static_cast<float>(n) * F0 < limit && n <= N; ++n) {
        const float centre = static_cast<float>(n) * F0;
        if (static_cast<double>(centre - F0 / 2) * 2 >= sr) break;
        // The band is half open, so neighbouring harmonics do not share a bin. With N = 256, sr =
        // 8000 and F0 = 125, harmonic 2 spans 187.5 to 312.5 Hz, which gives bins 6 to 9.
        const int lo = bandEdge(centre - F0 / 2), hi = bandEdge(centre + F0 / 2);
        int a = -1;
        float best = 0;
        for (int k = lo; k < hi; ++k)
            if (power(k) > best) {
                best = power(k);
                a = k;
            }
        // An entry is pushed for each harmonic before any continue, which keeps these vectors
        // aligned. A peak bin of -1 means that no usable peak was found.
        mHarmRange.push_back(PeakBinRange{});
        mHarmMaxBin.push_back(a);
        mHarmMag.push_back(std::sqrt(best));
        mHarmPeakBin.push_back(-1);
        if (a < 0) continue;
        int cp = -1;
        float cpPower = 0;
        for (int b = lo + 1; b < hi; ++b) {
            if (b + 1 >= lock.size()) break;
            // A candidate is a bin locked to nothing that has at least one neighbour pointing at
            // it: a positive lock points upwards, a negative one downwards.
            if (lock[b] != 0 || !(lock[b - 1] > 0 || lock[b + 1] < 0)) continue;
            if (!classes.empty() && (b >= classes.size() || classes[b] == 0)) continue;
            if (cp < 0 || power(b) > cpPower) {
                cp = b;
                cpPower = power(b);
            }
        }
        if (cp < 0) continue;
        // Strict on both sides, so a flat stretch does not end a lobe; the search then runs on to
        // the band edge.
        auto isMinimum = [&](int k) { return power(k + 1) > power(k) && power(k - 1) > power(k); };
        int first = lo, last = hi;
        for (int k = a; k > lo; --k)
            if (isMinimum(k)) {
                first = k;
                break;
            }
        for (int k = a; k < hi; ++k)
            if (isMinimum(k)) {
                last = k;
                break;
            }
        // The phase-lock peak counts only if it lies in the same lobe as the strongest bin.
        // Otherwise the harmonic is treated as having no peak, although its magnitude stays
        // recorded.
        if (cp >= first && cp <= last) {
            mHarmPeakBin.back() = cp;
            mHarmRange.back() = PeakBinRange{first, last, false};
        }
    }
    const int count = mHarmMag.size();

    // Which harmonics are replaced, and by which neighbour.
    const float thr = mReplaceThresh;
    const bool anySet = !mReplaceSet.empty();
    for (int i = 0; i < count; ++i) {
        const int n = i + 1;
        const int e = envBin(n);
        int source = -1;
        if (inEnv(e)) {
            const float U = env[e];
            // Three reasons to replace: no peak, named by the user, or too weak. With a threshold
            // of 10 and an envelope of 1, a magnitude of 0.05 is replaced (0.5 < 1) and one of 0.5
            // is kept.
            if (mHarmPeakBin[i] < 0 || (anySet && inSet(n)) || U > mHarmMag[i] * thr) {
                // A source must be strong enough for the target's envelope and must meet none of
                // the replacement conditions itself. A chosen source is therefore never rewritten,
                // and its peak bin stays valid during the rewrite loop.
                auto eligible = [&](int j) {
                    const int ej = envBin(j + 1);
                    return j != i && mHarmMag[j] * thr > U && mHarmPeakBin[j] >= 0 && inEnv(ej) &&
                           mHarmMag[j] * thr > env[ej] && !(anySet && inSet(j + 1));
                };
                // The search starts at the harmonic nearest to n * scale, the position where the
                // envelope is read, and takes the first eligible one on each side. The stronger of
                // the two wins; on a tie the lower one does.
                const int O = std::max(1, static_cast<int>(std::nearbyint(static_cast<float>(n) * scale)));
                int below = -1, above = -1;
                for (int m = std::min(count, O); m >= 1 && below < 0; --m)
                    if (eligible(m - 1)) below = m - 1;
                for (int m = O + 1; m <= count && above < 0; ++m)
                    if (eligible(m - 1)) above = m - 1;
                if (below >= 0 && above >= 0)
                    source = mHarmMag[above] > mHarmMag[below] ? above : below;
                else
                    source = below >= 0 ? below : above;
            }
        }
        mHarmSource.push_back(source);
    }

    // The pulse time of the harmonics, from their phases (harmonics 1 and 2 left out).
    const double step = h.mHop;
    mPartialPhases.clear();
    mPartialFreqs.clear();
    mPartialAmps.clear();
    int skippedLow = 0;
    bool hasLast = false;
    float lastFreq = 0;
    int lastN = 0;
    for (int i = 0; i < count; ++i) {
        const int n = i + 1, p = mHarmPeakBin[i];
        if (p >= 0) {
            mPartialPhases.push_back(P[p]);
            mPartialFreqs.push_back(Fr[p]);
            mPartialAmps.push_back(1.0f);
            hasLast = true;
            lastFreq = Fr[p];
            lastN = n;
        } else if (hasLast && (mHarmClass[i] == Classes::cSinusoid || mHarmClass[i] == Classes::cSyntheticSinusoid)) {
            const float f = static_cast<float>(n) * lastFreq / static_cast<float>(lastN);
            mPartialPhases.push_back(static_cast<float>(mHarmPhase[i] + 2 * std::numbers::pi * f * step / sr));
            mPartialFreqs.push_back(f);
            mPartialAmps.push_back(1.0f);
        } else if (n <= 2) {
            ++skippedLow;
        }
    }
    const int partials = mPartialFreqs.size();
    // Index of the first partial above harmonic 2. If harmonic 1 contributed nothing and harmonic
    // 2 did, skippedLow is 1 and harmonic 3 sits at index 1.
    const int firstPartial = 2 - skippedLow;
    double T = 0;
    bool replaceAny = true;
    if (partials - firstPartial >= 2)
        T = getPulsRefTime(mPartialPhases, mPartialFreqs, mPartialAmps, 0.5 / F0, firstPartial);
    else if (partials == 0 || count == 0 || mHarmPeakBin[0] < 0)
        replaceAny = false;
    else
        T = static_cast<double>(mPartialPhases[0]) / mPartialFreqs[0];
    // At the pulse time the phases vary slowly with frequency, so they can be unwrapped and
    // interpolated. This must happen before the rewrite loop, which reuses mPartialPhases as lobe
    // storage; mPartialFreqs has to stay intact for the interpolation.
    mAlignedPhases.resize(partials);
    for (int k = 0; k < partials; ++k)
        mAlignedPhases[k] = static_cast<float>(mPartialPhases[k] + 2 * std::numbers::pi * mPartialFreqs[k] * T);
    replaceUnwrap(mAlignedPhases, partials);

    // Rewrite the replaced harmonics.
    mHarmTargetRange.assign(static_cast<std::size_t>(count), PeakBinRange{});
    const int spectrum = std::min({bins, A.size(), Fr.size()});
    for (int i = 0; i < count; ++i) {
        const int n = i + 1;
        const int own = mHarmPeakBin[i];
        // Overwrites the previous frame's class and phase, which the partial collection above has
        // already used.
        mHarmClass[i] = own >= 0 ? Classes::cSinusoid : Classes::cNoise;
        mHarmPhase[i] = own >= 0 ? P[own] : 0.0f;
        const int s = mHarmSource[i];
        if (!replaceAny || !inEnv(envBin(n)) || s < 0) continue;
        const int ps = mHarmPeakBin[s];
        if (ps < 0) continue;
        float shiftHz;
        int tb;
        const float ratio = static_cast<float>(n) / static_cast<float>(s + 1);
        // A harmonic with its own peak keeps its measured frequency. Without one, the source
        // frequency is scaled by the harmonic ratio: harmonic 2 at 500 Hz moved to harmonic 1
        // gives a shift of -250 Hz, or -8 bins at 31.25 Hz per bin.
        if (own >= 0) {
            shiftHz = Fr[own] - Fr[ps];
            tb = own;
        } else {
            shiftHz = Fr[ps] * (ratio - 1.0f);
            tb = static_cast<int>(std::nearbyint(static_cast<double>(N) * Fr[ps] * ratio / sr));
        }
        const float shf = static_cast<float>(N * static_cast<double>(shiftHz) / sr);
        const int shi = static_cast<int>(std::nearbyint(shf));
        const float frac = shf - static_cast<float>(shi);
        const int lo = mHarmRange[s].first, hi = mHarmRange[s].last;
        if (hi < lo) throw zorevi::error("min/max_elem called for empty vector \n");
        // Target bins start .. end; source bin pair of target bin t: t - shift - offset and one up.
        int start, end, second;
        float w1, w2;
        // A fractional shift blends two adjacent source bins and shortens the lobe by one bin, so
        // no pair reaches outside it. For a shift of 3.25, target lo + 4 corresponds to source lo
        // + 0.75 and takes 0.25 of lo and 0.75 of lo + 1.
        if (std::fabs(frac) <= kReplaceEps) {
            start = lo + shi, end = hi + shi, second = 0, w1 = 1, w2 = 0;
        } else if (frac > 0) {
            start = lo + 1 + shi, end = hi + shi, second = 1, w1 = frac, w2 = 1 - frac;
        } else {
            start = lo + shi, end = hi - 1 + shi, second = 1, w1 = 1 - std::fabs(frac), w2 = std::fabs(frac);
        }
        // Kept from before the clipping, so that clipped targets still read the right source bins:
        // lobe 6 .. 10 shifted by -8 has origin -2, and target 0 reads offset 2, which is bin 8.
        const int origin = start;  // target bin of the pair (lo, lo + second)
        start = std::max(start, 0);  // a lobe far above a low harmonic stays inside the spectrum
        if (end < start || std::max(tb, end) >= std::min(envLen, spectrum) - 1) continue;
        mHarmTargetRange[static_cast<std::size_t>(i)] = PeakBinRange{start, end, false};

        // The source lobe as measured: amplitudes, unwrapped phases relative to its peak, locks.
        const int width = hi - lo + 1;
        // The lobe is copied first because the target range may overlap it. mWorkPhases holds
        // amplitudes here, not phases.
        mWorkPhases.resize(width);
        mPartialPhases.resize(width);
        mLobeLocks.resize(width);
        float M = A[lo];
        for (int k = 0; k < width; ++k) {
            mWorkPhases[k] = A[lo + k];
            mPartialPhases[k] = P[lo + k];
            mLobeLocks[k] = lo + k < lock.size() ? lock[lo + k] : 0;
            M = std::max(M, A[lo + k]);
        }
        if (!(M > 0)) {  // a silent lobe has nothing to give
            mHarmTargetRange[static_cast<std::size_t>(i)] = PeakBinRange{};
            continue;
        }
        replaceUnwrap(mPartialPhases, width);
        const float ref = mPartialPhases[ps - lo];
        // Phases relative to the peak let the whole lobe be turned by the single value phit.
        for (int k = 0; k < width; ++k) mPartialPhases[k] -= ref;

        // Bins next to the target no longer follow a peak through it.
        if (!lock.empty()) {
            for (int k = std::min(start - 1, lock.size() - 1); k >= 1 && lock[k] > 0; --k) lock[k] = 0;
            for (int k = end + 1; k < lock.size() && lock[k] < 0; ++k) lock[k] = 0;
        }

        // The phase of the target on the common pulse time.
        const float ft = shiftHz + Fr[ps];
        ReplaceOneValue psi;
        zorevi::base_algo::interp1m(mPartialFreqs, mAlignedPhases, ReplaceOnePoint{ft}, psi);
        // Takes back the shift to the pulse time, which gives the phase at the frame's own time.
        const float phit = peakWrapPhase(static_cast<float>(psi.y - 2 * std::numbers::pi * ft * T));
        // This class and phase let the next frame continue the harmonic if it again has no peak.
        mHarmClass[i] = Classes::cSyntheticSinusoid;
        mHarmPhase[i] = phit;

        // Scales the lobe so that its maximum meets the envelope at the target bin.
        const float g = env[tb] / M;
        const float twoPiStep = static_cast<float>(2 * std::numbers::pi * step);
        for (int t = start; t <= end; ++t) {
            const int k1 = t - origin, k2 = k1 + second;
            // Interpolates log amplitudes: equal weights on 1 and 0.25 give 0.5. The floor keeps
            // the logarithm finite for empty bins.
            A[t] = g * std::exp(w1 * std::log(std::max(kReplaceEps, mWorkPhases[k1])) +
                                w2 * std::log(std::max(kReplaceEps, mWorkPhases[k2])));
            const float x = w1 * mPartialPhases[k1] + w2 * mPartialPhases[k2] + phit;
            P[t] = x - kReplaceTwoPi * std::round(x / kReplaceTwoPi);
            if (!classes.empty() && t < classes.size()) classes[t] = Classes::cSyntheticSinusoid | Classes::cSinusoid;
            if (t < lock.size()) lock[t] = w2 > w1 ? mLobeLocks[k2] : mLobeLocks[k1];
            if (step > 0) {
                const float wt = static_cast<float>(t) * twoPiStep / static_cast<float>(N);
                // wt is the phase advance of the bin centre over one hop. The wrapped deviation
                // from it corrects the frequency; with no deviation the result is t * sr / N.
                // mPrevPhases must still hold the previous frame here.
                Fr[t] = (peakWrapPhase(P[t] - mPrevPhases[t] - wt) + wt) * static_cast<float>(sr) / twoPiStep;
            }
        }
        mHarmPeakBin[i] = -1;
        mHarmRange[static_cast<std::size_t>(i)] = PeakBinRange{};
    }

    // Classes beyond the harmonics; amplitudes bridged between neighbouring rewritten harmonics.
    for (int i = count; i < mHarmClass.size(); ++i) mHarmClass[i] = Classes::cNoise;
    for (int i = 0; i + 1 < count; ++i) {
        const PeakBinRange& l = mHarmTargetRange[static_cast<std::size_t>(i)];
        const PeakBinRange& r = mHarmTargetRange[static_cast<std::size_t>(i) + 1];
        // Bridges only where both neighbours were rewritten and at least one bin lies between
        // them. From 1.0 at bin 10 to 0.2 at bin 14, bins 11 to 13 become 0.8, 0.6 and 0.4.
        if (l.last < l.first || r.last < r.first || r.first <= l.last + 1) continue;
        const float a0 = A[l.last], a1 = A[r.first];
        const float span = static_cast<float>(r.first - l.last);
        for (int k = l.last + 1; k < r.first; ++k) A[k] = a0 + (a1 - a0) * static_cast<float>(k - l.last) / span;
    }
    for (int k = 0; k < bins; ++k) mPrevPhases[k] = P[k];
}

// Tries 41 delays over +-maxDelay and returns the one at which neighbouring partials agree best in
// phase, in seconds. Partials below first are ignored, and at least two must remain. It overwrites
// mWorkPhases and mPulseScores.
double PeakProcessor::getPulsRefTime(const Vec<float>& phases, const Vec<float>& freqs, const Vec<float>& weights,
                                     double maxDelay, int first) {
    const int m = freqs.size();
    if (m - first < 2)
        throw tmx_2_99_122::InternalError("PeakProcessor::getPulsRefTime", "called with empty partial vector", -1);
    const float radPerHz = static_cast<float>(2 * std::numbers::pi / mSampleRate);
    mPulseScores.resize(41);
    mWorkPhases.resize(m);
    for (int i = 0; i <= 40; ++i) {
        const double t = (i - 20) * maxDelay / 20;
        for (int k = 0; k < m; ++k)
            mWorkPhases[k] = static_cast<float>(phases[k] + t * freqs[k] * 2 * std::numbers::pi);
        float S = 0, D = 0;
        for (int k = first + 1; k < m; ++k) {
            // Two partials at one frequency tell nothing of the delay.
            const float df = (freqs[k - 1] - freqs[k]) * radPerHz;
            if (df == 0.0f) continue;
            const float w = std::sqrt(std::min(weights[k], weights[k - 1]));
            S += w;
            // A phase difference divided by a frequency difference in radians per sample is a
            // delay in samples; the score is its weighted mean magnitude.
            D += std::fabs(peakWrapPhase(mWorkPhases[k - 1] - mWorkPhases[k]) / df) * w;
        }
        mPulseScores[i] = S != 0.0f ? D / S : D / static_cast<float>(m - first - 1);
    }
    int j = 0;
    for (int i = 1; i <= 40; ++i)
        if (mPulseScores[i] < mPulseScores[j]) j = i;
    // Refines the minimum with a parabola through its two neighbours, which the grid ends lack. A
    // score near zero already is a hit, and a nearly flat curve would make the division unstable.
    // Scores 3, 1, 2 give q = 1.5 and move the result by 1/6 of a step.
    if (j > 0 && j < 40 && mPulseScores[j] >= 0.01f) {
        const float q = (mPulseScores[j + 1] + mPulseScores[j - 1] - 2 * mPulseScores[j]) / 2;
        if (q >= 0.01f)
            return (j - 20 + (mPulseScores[j + 1] - mPulseScores[j - 1]) * -0.5 / (2 * q)) * maxDelay / 20;
    }
    return (j - 20) * maxDelay / 20;
}
