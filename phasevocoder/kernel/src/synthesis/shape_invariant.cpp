// Shape-invariant synthesis: for every frame a time shift (the shape delay) at which the
// sinusoids of the analysis frame line up best with what was synthesised for the previous frame;
// the phases of the voiced region are then the analysis phases advanced by that delay, so the
// waveform shape of voiced sounds (the relative phases of their harmonics) survives stretching
// and transposition. Two estimators: the phase coherence of the strongest components over a grid
// of delays, and the cross-correlation of the previous synthesised sinusoidal spectrum with the
// current one. One channel (the shape master) may estimate for all.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "fft_interface.h"
#include "frames/data_frame_ana.h"
#include "globals/globals.h"
#include "synthesis/synthese.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

using tmx_2_99_122::InternalError;

namespace {
constexpr double kShapeTwoPi = 6.283185307179586;

// Subtracts the nearest whole number of turns, so the result lies in [-pi, pi] up to rounding. For
// 7.0 the quotient 1.114 rounds to 1 and about 0.717 remains.
float shapeWrap(float x) {
    return x - 6.2831855f * std::nearbyint(x * 0.15915494f);
}

// The bin shift of bin k, 0 without a table.
int shapeOffset(const zorevi::Container::ZorEVIVector<std::int32_t>& offsets, int k) {
    // The range test covers an empty table as well as a bin beyond its end, so callers can pass a
    // bin index without checking it first.
    return k >= 0 && k < offsets.size() ? offsets[k] : 0;
}

// First position of the largest value of x over [a, b].
template <class V>
int shapeArgMax(const V& x, int a, int b) {
    // The strict comparison in the loop keeps the earliest of equal maxima. If b is not above a,
    // position a is returned, so a itself must be a valid index.
    int best = a;
    for (int i = a + 1; i <= b; ++i)
        if (x[static_cast<std::size_t>(i)] > x[static_cast<std::size_t>(best)]) best = i;
    return best;
}

// Climbs from p to a larger neighbour: rightwards while the next value is strictly greater, then
// leftwards while the previous one is.
template <class V>
int shapeClimb(const V& x, int p, int lo, int hi) {
    while (p + 1 <= hi && x[static_cast<std::size_t>(p + 1)] > x[static_cast<std::size_t>(p)]) ++p;
    while (p - 1 >= lo && x[static_cast<std::size_t>(p - 1)] > x[static_cast<std::size_t>(p)]) --p;
    // Strict comparisons stop the climb on a plateau. After any move to the right the left
    // neighbour is smaller, so just one of the two loops can move p.
    return p;
}

// The same on a circular buffer, at most `steps` moves in all.
int shapeClimbCircular(const std::vector<float>& x, int p, int steps) {
    // The buffer must not be empty, because its length is the divisor of each modulo below.
    const int L = static_cast<int>(x.size());
    // The remainder is taken twice because the % operator gives a negative result for a negative
    // index: with L = 8, position -1 becomes -1, then 7.
    auto at = [&](int i) { return x[static_cast<std::size_t>(((i % L) + L) % L)]; };
    while (steps > 0 && at(p + 1) > at(p)) {
        p = (p + 1) % L;
        --steps;
    }
    // Both directions draw on the same step budget, so the final position is at most that many
    // places from the start even if the peak lies further off.
    while (steps > 0 && at(p - 1) > at(p)) {
        p = (p - 1 + L) % L;
        --steps;
    }
    return p;
}

// Parabolic peak position at u with cyclic neighbours.
double shapeParabola(const std::vector<float>& R, int u) {
    const int L = static_cast<int>(R.size());
    const double y0 = R[static_cast<std::size_t>(u)];
    const double yp = R[static_cast<std::size_t>((u + 1) % L)];
    const double ym = R[static_cast<std::size_t>((u - 1 + L) % L)];
    // Without a downward curvature there is no peak to fit, so the integer position is returned.
    // This also keeps the divisor below from being zero.
    if (yp + ym >= 2 * y0) return u;
    // With ym = 1, y0 = 3 and yp = 2 the divisor is -6 and the peak lies at u + 1/6, towards the
    // larger neighbour. The result is not wrapped: for u = 0 it may be slightly negative.
    return u - (yp - ym) / (2 * (yp + ym - 2 * y0));
}

// The frame's original complex spectrum and its phase reference.
struct ShapeSpectrum {
    // Points into the frame's own storage, so the record may be used only while the frame lives
    // and its spectrum vector is not resized.
    const zorevi::cplx<float>* data = nullptr;
    int size = 0;
    int refPos = 0;
};
// Prefers the analysis frame's original spectrum and falls back to the sinusoidal spectrum in the
// header. Each source is returned with its own reference position, and the two must not be mixed.
ShapeSpectrum shapeSpectrumOf(const DataFrame& in) {
    if (in.hasAnaPart()) {
        const auto& a = static_cast<const DataFrameAna&>(in);
        if (!a.mvOriCplx.empty()) return {a.mvOriCplx.data(), a.mvOriCplx.size(), a.mOriCplxRefPos};
    }
    return {in.fhead.mvSinCplx.data(), in.fhead.mvSinCplx.size(), in.fhead.mSinCplxRef};
}
}  // namespace

const char* version_prepare_shapeinvariant() {
    return "$Id: prepare_shapeinvariant.cpp 1.0 2026/12/17 zorvo $";
}

void moveTransients(zorevi::Container::VectorSlice<float>& phases, const zorevi::Container::ZorEVIVector<zorevi::BoolEl>& mask,
                    const zorevi::Container::ZorEVIVector<std::int32_t>& offsets, float slope, float delay) {
    const int n = std::min(phases.size(), mask.size());
    for (int k = 0; k < n; ++k)
        if (mask[k]) phases[k] = shapeWrap(phases[k] - slope * delay * static_cast<float>(k + shapeOffset(offsets, k)));
}

// Fills mShapeDelayInfo for the current frame and returns whether the delay is reliable. All
// estimators produce a score R over lags in steps of 1 / S sample and a scale Q; a common search
// then picks one or two peaks, and the lag p gives the delay nominalDelay - p / S. With estimate
// false, the amplitudes are refreshed but no lag is searched.
bool Module_Synthese::getShapeInvDelay(int windowIndex, double nominalDelay, bool singleCandidate, long long, double,
                                       double ratio, bool estimate) {
    const DataFrame& in = *mCurrentInput;
    const FrameHeader& h = in.fhead;
    if (!h.mHasExt) h.throwError("Module_Synthese::prepareShapeInvariant", "cannot retrieve extended header info\n");
    // Method 1 uses phase coherence on a lag range centred on the nominal delay, method 3
    // coherence on a circular lag buffer. Method 2 uses coherence only if mAnaMode is set, centred
    // when ratio is below 1. What remains is cross-correlation.
    const int M = mShapeOverlapMethod;
    bool coherence = false, symmetric = false;
    if (M == 1) coherence = symmetric = true;
    else if (M == 3) coherence = true;
    else if (M == 2 && mAnaMode != 0) {
        coherence = true;
        symmetric = ratio < 1.0;
    }
    const ShapeSpectrum X = shapeSpectrumOf(in);
    const int b = getLastSinBin(in, true);
    const int offB = shapeOffset(h.mvBinShift, b);
    // The estimate can use only bins known for both frames. An empty history gives -1 here and on
    // the next line, which leads to the noShape exit below.
    const int Za = std::min(b, static_cast<int>(mShapePrevAmp.size()) - 1);
    const int Yb = std::min(b + offB, static_cast<int>(mShapePrevSinSpec.size()) - 1);

    mShapeAnaPhase2.clear();
    ShapeDelayInfo& info = mShapeDelayInfo;
    if (info.computed)
        throw InternalError("Module_Synthese::getDelay", "should not be called with a valid mShapeDelayInfo", -1);
    info.noShape = false;
    info.valid = false;
    // Set before the early exits, so a second call for the same frame throws even if the first
    // found nothing. The caller has to reset the record before the next frame.
    info.computed = true;
    info.twoDelays = false;
    info.delay = nominalDelay;
    info.mixWeight = 0;
    info.secondDelay = 0;
    // This comes before the test of estimate because prepareShapeInvariant later keeps these
    // amplitudes as the history for the next frame.
    if (coherence && b > 0) {
        const int top = std::min(X.size - 1, b);
        mShapeAmp.resize(static_cast<std::size_t>(std::max(top + 1, 0)));
        for (int k = 0; k <= top; ++k) mShapeAmp[static_cast<std::size_t>(k)] = std::abs(X.data[k]);
    }
    if (!estimate) return false;
    // Bin 0 alone is not enough: the previous frame must offer at least bin 1 inside the voiced
    // region. Otherwise the nominal delay set above stays in force.
    if (!((coherence && Za > 0) || (!coherence && Yb > 0))) {
        info.noShape = true;
        return false;
    }
    const int S = mShapeInv;
    const int N = mFftSize;
    const double sr = mSampleRate;
    const int win = h.mWindowLength;
    // Half width of the search in grid steps, 0.3 window lengths plus one. A window of 1024 with S
    // = 1 gives 307 + 1 = 308.
    int Np = static_cast<int>(std::nearbyint(0.3 * win * S)) + 1;
    const int dp = static_cast<int>(std::nearbyint(S * nominalDelay));
    const double inStep = h.mDisplacement;
    // An input step that is zero, negative or at least half a window counts as no hop, which
    // removes the hop terms from the phases and from the lag window position.
    const int hop = inStep > 0 && inStep < win / 2 ? static_cast<int>(std::nearbyint(inStep)) : 0;
    const std::size_t a = static_cast<std::size_t>(std::max(0, windowIndex));
    std::vector<float>& R = mShapeSearch;
    const std::vector<float>* G = nullptr;
    double Q = 0;
    int LR = 0;

    if (coherence) {
        // Below a ratio of 2/3 the range grows as the ratio falls. At 0.5 the divisor is 0.75, and
        // 308 becomes 410.
        if (symmetric) Np = static_cast<int>(Np / std::min(1.0, 1.5 * ratio));
        mShapePrevAmp.resize(static_cast<std::size_t>(Za + 1));
        std::vector<double>& cost = mShapeCost;
        // Holds 2 * Np + 1 lags: index Np stands for lag dp, index Np + j for lag dp + j.
        cost.assign(static_cast<std::size_t>(2 * Np + 1), 0.0);
        const zorevi::Container::VectorSlice<float>& phi = in.mPha;
        // The running reference phases take precedence. At this point mAnaPhase still holds phases
        // from an earlier frame, since prepareShapeInvariant copies the new ones only after the
        // estimate.
        const std::vector<float>& P = mShapeRefPhase.empty() ? mAnaPhase : mShapeRefPhase;
        if (!in.hasAnaPart()) {
            std::string text;
            CreateMessageString(text,
                                "Module_Synthese::getDelay:: error synthesizer processing requested but input frame tag "
                                "%d cannot be cast to DataFrameAna \n",
                                in.mFrameClass);
            throw InternalError(text, in.mFrameClass);
        }
        const auto& ana = static_cast<const DataFrameAna&>(in);
        if (mShapeAmp.empty()) ZOREVI_THROW("min/max_elem called for empty vector \n");
        const int kmax = shapeArgMax(mShapeAmp, 0, static_cast<int>(mShapeAmp.size()) - 1);
        const auto& bounds = ana.mRegionBounds2.empty() ? ana.mRegionBounds : ana.mRegionBounds2;
        mCompW.clear();
        mCompOmega.clear();
        mCompTheta.clear();
        int used = 0, lastUpper = 0;
        auto freqAt = [&](int k) { return k < in.mFre.size() ? static_cast<double>(in.mFre[k]) : k * sr / N; };
        auto refAt = [&](int k) { return k < static_cast<int>(P.size()) ? static_cast<double>(P[static_cast<std::size_t>(k)]) : 0.0; };
        // Walks the peaks' regions and collects one component per usable bin. The loop ends at the
        // first peak at or above Za, which relies on the peaks being in ascending order. The limit
        // of 20 counts only contributing regions that start at or above the strongest bin; those
        // below it are free.
        for (int i = 0; i < ana.mPeakBins.size() && i < bounds.size(); ++i) {
            const int peak = ana.mPeakBins[i];
            if (used > 19 || peak >= Za) break;
            const int s = std::max(0, bounds[i]);
            // A region ends one bin before the next one starts, and the last one reaches Za.
            // Bounds 3 and 8 with Za = 20 give 3 to 7 and 8 to 20.
            const int e = std::min(Za, (i + 1 < bounds.size() ? bounds[i + 1] : Za + 1) - 1);
            if (peak < 0 || mShapeAmp[static_cast<std::size_t>(peak)] == 0 || s > e) continue;
            float prevMax = 0;
            for (int k = s; k <= e; ++k) prevMax = std::max(prevMax, mShapePrevAmp[static_cast<std::size_t>(k)]);
            if (prevMax == 0) continue;
            for (int k = s; k <= e; ++k) {
                const double w = static_cast<double>(mShapePrevAmp[static_cast<std::size_t>(k)]) * mShapeAmp[static_cast<std::size_t>(k)];
                // Written as a negated comparison so that a NaN weight is skipped along with zero.
                if (!(w > 0)) continue;
                // The phase advance per sample comes from the measured frequency in the centred
                // search, and from the centre of the shifted bin otherwise.
                const double omega = symmetric ? kShapeTwoPi * freqAt(k) / sr
                                               : kShapeTwoPi * (k + shapeOffset(h.mvBinShift, k)) / N;
                const double phik = k < phi.size() ? phi[k] : 0.0;
                mCompW.push_back(w);
                mCompOmega.push_back(omega);
                // Phase mismatch between the reference, advanced to the nominal delay, and the
                // current analysis phase; a multiple of 2 pi means alignment. The hop part runs at
                // the measured frequency and the rest at omega, so when both are the same
                // frequency the hop cancels out.
                mCompTheta.push_back(omega * (nominalDelay - hop) + kShapeTwoPi * freqAt(k) * hop / sr + refAt(k) - phik);
            }
            lastUpper = e;
            if (s >= kmax) ++used;
        }
        if (!mCompW.empty()) {
            double sa = 0, sp = 0;
            for (int k = 1; k <= std::min(Za, lastUpper); ++k) {
                sa += static_cast<double>(mShapeAmp[static_cast<std::size_t>(k)]) * mShapeAmp[static_cast<std::size_t>(k)];
                sp += static_cast<double>(mShapePrevAmp[static_cast<std::size_t>(k)]) * mShapePrevAmp[static_cast<std::size_t>(k)];
            }
            // By the Cauchy-Schwarz inequality the weights over bins 1 to lastUpper sum to at most
            // Q, so a score near Q means that nearly all components agree in phase.
            Q = std::sqrt(sa * sp);
            // The strongest components that carry the given share of the weight.
            const double total = std::accumulate(mCompW.begin(), mCompW.end(), 0.0);
            // Sorting indices instead of values keeps the weight, omega and theta arrays aligned
            // with each other.
            mSortIndex.resize(mCompW.size());
            std::iota(mSortIndex.begin(), mSortIndex.end(), 0);
            std::sort(mSortIndex.begin(), mSortIndex.end(), [&](int x, int y) {
                return mCompW[static_cast<std::size_t>(x)] > mCompW[static_cast<std::size_t>(y)];
            });
            // With weights 5, 3, 2 and a share of 0.7 the goal is 7, and the first two components
            // (sum 8) are kept. A share of 0 keeps none, the cost stays zero and the delay cannot
            // become reliable.
            const double goal = total * mShapeAmpSumTh;
            std::size_t kept = 0;
            if (goal > 0) {
                double run = 0;
                while (kept < mSortIndex.size() && run < goal) run += mCompW[static_cast<std::size_t>(mSortIndex[kept++])];
            }
            for (std::size_t c = 0; c < kept; ++c) {
                const std::size_t i = static_cast<std::size_t>(mSortIndex[c]);
                const double w = mCompW[i], theta = mCompTheta[i], delta = mCompOmega[i] / S;
                const double twoCos = 2 * std::cos(delta);
                cost[static_cast<std::size_t>(Np)] += w * std::cos(theta);
                // Three-term recurrence for cos(theta +- j delta).
                double up1 = w * std::cos(theta), up0 = w * std::cos(theta - delta);
                // The downward run is seeded with the neighbour on the opposite side, theta +
                // delta, so its first step yields theta - delta.
                double dn1 = up1, dn0 = w * std::cos(theta + delta);
                for (int j = 1; j <= Np; ++j) {
                    // For w = 1, theta = 0 and delta = pi / 3, twoCos is 1 and the seeds are 1 and
                    // 0.5. The steps then give 0.5 and -0.5, the cosines of 60 and 120 degrees,
                    // without a cosine call per lag.
                    const double up = twoCos * up1 - up0;
                    const double dn = twoCos * dn1 - dn0;
                    cost[static_cast<std::size_t>(Np + j)] += up;
                    cost[static_cast<std::size_t>(Np - j)] += dn;
                    up0 = up1;
                    up1 = up;
                    dn0 = dn1;
                    dn1 = dn;
                }
            }
        }
        if (symmetric) {
            // R takes the cost before the taper below is applied. The taper, from 1 at the centre
            // to 0.9 at the ends, favours lags near the nominal one when candidates are chosen,
            // while the climb and the reliability test use the untapered R.
            LR = 2 * Np + 2;
            R.assign(static_cast<std::size_t>(LR), 0.0f);
            for (int i = 0; i <= 2 * Np; ++i) R[static_cast<std::size_t>(i)] = static_cast<float>(cost[static_cast<std::size_t>(i)]);
            for (int m = 1; m <= Np; ++m) {
                const double f = 1.0 - 0.1 * m / Np;
                cost[static_cast<std::size_t>(Np + m)] *= f;
                cost[static_cast<std::size_t>(Np - m)] *= f;
            }
        } else {
            // The buffer is doubled when the full range does not fit. A window of 1024 with N =
            // 512 and S = 1 needs 616 places, so 1024 are used instead of 512.
            LR = S * N >= 2 * Np ? S * N : 2 * S * N;
            R.assign(static_cast<std::size_t>(LR), 0.0f);
            // Lags below zero sit at the end of the buffer. With dp = 100, Np = 308 and LR = 1024
            // writing starts at 816, fills up to 1023, then continues at 0 to 99.
            int pos = ((dp - Np) % LR + LR) % LR;
            int wraps = 0;
            for (int i = 0; i < Np; ++i) {
                R[static_cast<std::size_t>(pos)] = static_cast<float>(cost[static_cast<std::size_t>(i)]);
                if (++pos >= LR) {
                    pos = 0;
                    if (++wraps > 1) {
                        std::string text;
                        CreateMessageString(text, "Module_Synthese::prepareShapeInvariant::line %d::lastPartInterpReal too small !!\n", 650);
                        throw InternalError(text, -1);
                    }
                }
            }
            // Non-negative lags; positions past the buffer are not written.
            const int count = dp < Np ? Np - dp : (dp > Np ? Np + 1 : 0);
            for (int l = 0; l < count && dp + l < LR; ++l)
                if (dp + l >= 0) R[static_cast<std::size_t>(dp + l)] = static_cast<float>(cost[static_cast<std::size_t>(Np + l)]);
            // The tables come in two lengths, and the choice has to follow LR: the weighting
            // table's size is checked against it in the search.
            const bool twice = LR == 2 * S * N;
            const std::vector<float>& LW = twice ? mLagWindow2N[a] : mLagWindow[a];
            G = twice ? &mLagWeighting2N[a] : &mLagWeighting[a];
            // Entry 0 of the lag window is placed on lag hop here, whereas the cross-correlation
            // branch applies the same table without a shift.
            for (int p = 0; p < LR && !LW.empty(); ++p)
                R[static_cast<std::size_t>(p)] *= LW[static_cast<std::size_t>(((p - hop) % LR + LR) % LR)];
        }
    } else {
        // Cross-correlation of the previous sinusoidal spectrum with the current one.
        const int K0 = Yb;
        // Up to 100 bins above the voiced region take part with a falling weight, as far as the
        // room below N / 2 allows. The previous spectrum is cut or zero-padded to the same top
        // bin.
        const int n = std::min(N / 2 - K0 - 1, 100);
        const int top = K0 + std::max(n, 0);
        mShapePrevSinSpec.resize(static_cast<std::size_t>(top + 1), zorevi::cplx<float>());
        const CplxVec& cur = mappedSinCplx(h.mvBinShift, X.data, X.size, win, b, h.mSegEndTime, X.refPos);
        double Ep = 0, Ec = 0;
        // Both energies are summed before any interpolation and leave out bin 0, as the
        // correlation does.
        for (std::size_t k = 1; k < mShapePrevSinSpec.size(); ++k) Ep += std::norm(mShapePrevSinSpec[k]);
        mShapeCur.assign(static_cast<std::size_t>(top + 1), zorevi::cplx<float>());
        for (int k = 0; k <= top && k < static_cast<int>(cur.size()); ++k) mShapeCur[static_cast<std::size_t>(k)] = cur[static_cast<std::size_t>(k)];
        for (int k = 1; k <= top; ++k) Ec += std::norm(mShapeCur[static_cast<std::size_t>(k)]);
        // Two windowed frames overlap over lags of nearly twice the window length, so a shorter
        // transform would fold them onto each other. With N = 1024 and a window of 1024 the
        // spectra are interpolated to twice the bins; with N = 4096 they are not.
        const int f = N < 2 * win ? 2 : 1;
        mShapePrev.assign(mShapePrevSinSpec.begin(), mShapePrevSinSpec.end());
        if (f == 2) {
            freqInterpol2(mInterpolKernel[a], mInterpolCentreGain[a], mShapePrev, mShapePrev, top);
            freqInterpol2(mInterpolKernel[a], mInterpolCentreGain[a], mShapeCur, mShapeCur, top);
        }
        LR = f * S * N;
        R.assign(static_cast<std::size_t>(LR), 0.0f);
        // Bins above zTop stay zero, and so do the first two slots, which belong to bin 0 and the
        // Nyquist bin. The zero padding up to LR is what gives S lag steps per sample.
        const int zTop = std::min(f * top, LR / 2 - 1);
        for (int k = 1; k <= zTop && k < static_cast<int>(mShapePrev.size()) && k < static_cast<int>(mShapeCur.size()); ++k) {
            zorevi::cplx<float> z = mShapePrev[static_cast<std::size_t>(k)] * std::conj(mShapeCur[static_cast<std::size_t>(k)]);
            // Fades linearly from 1 at the voiced edge to 0 at the top bin, so the spectrum has no
            // hard cut. With f = 2, K0 = 50 and n = 100, bin 200 gets (200 - 100) / 200 = 0.5.
            if (n > 0 && k >= f * K0) z *= static_cast<float>(f * n - (k - f * K0)) / static_cast<float>(f * n);
            R[static_cast<std::size_t>(2 * k)] = z.real();
            R[static_cast<std::size_t>(2 * k + 1)] = z.imag();
        }
        if (libfft::realfft(R.data(), R.data(), LR, -1) == 0) ZOREVI_THROW("realifft_vec:: Error in realfft");
        // If either spectrum is silent, Q is 0 and the reliability test below fails without
        // dividing by it.
        Q = std::sqrt((Ep / (N * 0.5)) * (Ec / (N * 0.5))) / S;
        const std::vector<float>& LW = f == 2 ? mLagWindow2N[a] : mLagWindow[a];
        G = f == 2 ? &mLagWeighting2N[a] : &mLagWeighting[a];
        for (int p = 0; p < LR && p < static_cast<int>(LW.size()); ++p) R[static_cast<std::size_t>(p)] *= LW[static_cast<std::size_t>(p)];
    }

    // Search: the primary position u and possibly a second one t.
    const double tau = mShapeInterpCorrTh;
    // A t of -1 means that there is no second candidate.
    int u = 0, t = -1;
    double weight = 0;
    // With a nominal delay that rounds to zero or less, the whole buffer is searched for a single
    // maximum and no second delay is offered.
    if (dp < 1) {
        u = shapeArgMax(R, 0, LR - 1);
    } else if (coherence && symmetric) {
        // One candidate is taken from each side of the centre of the tapered cost, then moved to
        // the nearby peak of R. If both climbs end on the same peak, its second score is set to 0
        // so that it cannot count twice.
        const int t0 = shapeArgMax(mShapeCost, 0, Np);
        const int u0 = shapeArgMax(mShapeCost, Np, 2 * Np);
        const int tt = shapeClimb(R, t0, 0, LR - 1);
        const int uu = shapeClimb(R, u0, 0, LR - 1);
        const double av = R[static_cast<std::size_t>(tt)];
        const double cv = tt == uu ? 0.0 : R[static_cast<std::size_t>(uu)];
        if (std::isnan(av) || std::isnan(cv)) MessageDie("getShapeInvDelay:: Error the impossible happened\n");
        if (av >= cv) {
            u = tt;
            // The mix weight rises from 0 at the threshold to 0.5 at equal scores. With tau = 0.6,
            // av = 1 and cv = 0.8 it is 0.2 / 0.8 = 0.25.
            if (!singleCandidate && cv > av * tau) {
                t = uu;
                weight = (cv - av * tau) / ((1 - tau) * 2 * av);
            }
        } else {
            u = uu;
            if (!singleCandidate && av > cv * tau) {
                t = tt;
                weight = (av - cv * tau) / ((1 - tau) * 2 * cv);
            }
        }
    } else {
        if (!G || static_cast<int>(G->size()) != LR) throw InternalError("get_delay::size offset mismatch", -1);
        auto V = [&](int p) {
            // The weighting is centred on the nominal lag: its entry 0 applies at p = dp.
            return static_cast<double>(R[static_cast<std::size_t>(p)]) * (*G)[static_cast<std::size_t>(((p - dp) % LR + LR) % LR)];
        };
        auto best = [&](int lo, int hi) {
            int k = lo;
            for (int p = lo + 1; p <= hi; ++p)
                if (V(p) > V(k)) k = p;
            return k;
        };
        // Splits the search into lags from 0 to just before the nominal one, negative lags at the
        // buffer's end, and lags from the nominal one up to Np. For dp = 100, Np = 308 and LR =
        // 1024 these are 0 to 99, 715 to 1023 and 100 to 308.
        const int pu = best(0, std::min(dp - 1, Np));
        const int pt = best(LR - 1 - Np, LR - 1);
        const bool haveQ = Np >= dp;
        const int pq = haveQ ? best(dp, Np) : -1;
        const double g1 = V(pu), g2 = V(pt), g3 = haveQ ? V(pq) : 0.0;
        // The best range supplies u and the better of the other two may supply t, with the same
        // mix weight rule as in the centred search.
        if (g1 >= g2 && g1 >= g3) {
            u = pu;
            const double m = std::max(g2, g3);
            if (!singleCandidate && m > g1 * tau) {
                t = g2 < g3 ? pq : pt;
                weight = (m - g1 * tau) / (g1 * (1 - tau) * 2);
            }
        } else if (g1 <= g3 && g2 <= g3) {
            u = pq;
            const double m = std::max(g1, g2);
            if (!singleCandidate && m > g3 * tau) {
                t = g1 > g2 ? pu : pt;
                weight = (m - g3 * tau) / (g3 * (1 - tau) * 2);
            }
        } else if (g1 <= g2 && g2 >= g3) {
            u = pt;
            const double m = std::max(g1, g3);
            if (!singleCandidate && m > g2 * tau) {
                t = g1 < g3 ? pq : pu;
                weight = (m - g2 * tau) / (g2 * (1 - tau) * 2);
            }
        } else {
            // For ordinary numbers one of the three cases above holds, ties included, so this is
            // reached only when a score is NaN.
            MessageDie("prepareShapeInv:: Error the impossible happened\n");
        }
        // The weighting can pull a maximum off the true peak, so both positions climb on the
        // unweighted R, by at most 64 steps for a window of 1024.
        const int steps = win / 16;
        if (steps >= 1) {
            u = shapeClimbCircular(R, u, steps);
            if (t >= 0) t = shapeClimbCircular(R, t, steps);
        }
        // Both climbs may end on one peak, and mixing a delay with itself would be pointless.
        if (t == u) t = -1;
    }
    if (t >= 0) {
        info.twoDelays = true;
        info.mixWeight = weight;
    }

    // Reliability and the interpolated delays.
    if (Q > 1.1920929e-07 && R[static_cast<std::size_t>(u)] / Q >= 0.5) info.valid = true;
    // Turns a buffer position into a delay. Positions in the upper half are negative lags: with LR
    // = 2048 and S = 1, position 2045 is lag -3 and gives nominalDelay + 3. The flag selects
    // whether the interpolated or the integer position decides the wrap.
    auto delayAt = [&](int position, bool interpolatedWrap) {
        const double pos = shapeParabola(R, position);
        double p;
        if (coherence && symmetric) {
            p = dp + (pos - Np);
        } else {
            p = pos;
            if (interpolatedWrap ? pos > LR / 2 : position > LR / 2) p -= LR;
        }
        return nominalDelay - p / S;
    };
    if (info.valid) {
        info.delay = delayAt(u, false);
        if (info.twoDelays) info.secondDelay = delayAt(t, true);
    } else {
        info.twoDelays = false;
        info.mixWeight = 0;
    }
    // Jitter of the delay (ms).
    if (info.valid && mShapeRandom.isInitialised()) {
        Handler::RtVector rt;
        rt.resize(mGlobals->rtParams.size());
        for (int i = 0; i < mGlobals->rtParams.size(); ++i) rt[i] = mGlobals->rtParams[i];
        const float J = mShapeRandom(h.mSegEndTime, rt);
        const float r = static_cast<float>(nextRandom());
        // Scales the random number to plus or minus J milliseconds, in samples: J = 1 at 48000 Hz
        // with r = 0.75 gives 24. Both delays get the same offset, so the distance between them is
        // unchanged.
        const float d = static_cast<float>((r - 0.5f) * 2.0f * J * sr * 0.001);
        info.delay += d;
        if (info.twoDelays) info.secondDelay += d;
    }
    return info.valid;
}

// Obtains the delay, builds the reference phases for the current frame and stores its spectrum and
// amplitudes as history for the next estimate. The estimate must come first, since it reads the
// history that the end of this method overwrites.
double Module_Synthese::prepareShapeInvariant(int windowIndex, double nominalDelay, bool transientFrame, long long s,
                                              double meanDilation, double ratio) {
    DataFrame& in = *mCurrentInput;
    FrameHeader& h = in.fhead;
    if (!h.mHasExt) h.throwError("Module_Synthese::prepareShapeInvariant", "cannot retrieve extended header info\n");
    const int b = getLastSinBin(in, true);
    const int offB = shapeOffset(h.mvBinShift, b);
    SynthesisShared& shared = this->shared();
    // A delay already computed for all channels replaces the channel's own estimate. Otherwise the
    // transient flag is passed as singleCandidate, so a transient is never mixed from two delays.
    if (shared.sharedShapeDelayInfo.computed)
        mShapeDelayInfo = shared.sharedShapeDelayInfo;
    else
        getShapeInvDelay(windowIndex, nominalDelay, transientFrame, s, meanDilation, ratio, true);
    ShapeDelayInfo& info = mShapeDelayInfo;
    const int N = mFftSize;
    auto copyPhases = [&](std::vector<float>& to) {
        to.resize(static_cast<std::size_t>(in.mPha.size()));
        for (int k = 0; k < in.mPha.size(); ++k) to[static_cast<std::size_t>(k)] = in.mPha[k];
    };
    zorevi::Container::ZorEVIVector<zorevi::BoolEl>* mask =
        in.hasAnaPart() ? &static_cast<DataFrameAna&>(in).mTransMask : nullptr;
    if (!info.noShape) {
        // The masked bins are shifted back before the phases are copied, so the later advance by
        // the same delay largely cancels for them and the transient stays in place.
        if (info.valid) {
            if (transientFrame && mask && !mask->empty())
                moveTransients(in.mPha, *mask, h.mvBinShift, static_cast<float>(kShapeTwoPi / N), static_cast<float>(info.delay));
            if (info.twoDelays) copyPhases(mShapeAnaPhase2);
            copyPhases(mAnaPhase);
            // Clearing the references makes refresh below restart them from this frame's analysis
            // phases. Without a reliable delay they are kept and simply advanced further, as in a
            // plain phase vocoder.
            mShapeRefPhase.clear();
            mShapeRefPhase2.clear();
        } else if (transientFrame) {
            // The transient's record, which the analysis's hand-over writes into the header as
            // coefficients of kind 1: start and end (s, relative to the frame), strength, largest
            // amplitude. A strong transient restarts every bin.
            if (h.mEnvCoefKind != 1 || h.mvEnvCoefs.size() < 4)
                throw InternalError("<<Module_Synthese::prepareShapeInvariant()>>\n mSpecInfo not present for transient frame\n", -1);
            if (h.mvEnvCoefs[2] > 0.9 && mask)
                for (int k = 0; k < mask->size(); ++k) (*mask)[k] = true;
        }
    }
    if (!in.mFre.empty()) {
        // Seeds an empty reference from the source. If the delay is unreliable and the voiced
        // region has grown, only the newly reached bins are replaced: from 40 to 60 when the last
        // bin was 40 and b is 60.
        auto refresh = [&](std::vector<float>& ref, const std::vector<float>& source) {
            if (ref.empty()) {
                ref = source;
            } else if (!info.valid && mShapeLastBin < b) {
                const int hi = std::min({b, static_cast<int>(ref.size()) - 1, static_cast<int>(mAnaPhase.size()) - 1});
                for (int k = std::max(mShapeLastBin, 0); k <= hi; ++k) ref[static_cast<std::size_t>(k)] = mAnaPhase[static_cast<std::size_t>(k)];
            }
        };
        if (mAnaPhase.empty()) copyPhases(mAnaPhase);
        if (!mShapeAnaPhase2.empty()) {
            refresh(mShapeRefPhase2, mShapeAnaPhase2);
            SynthFrame::decodeFreq(in, in.mFre.data(), in.mFre.size(), mShapeRefPhase2, info.secondDelay);
            mScratchFrame.syncPhasesInFrame(in, mShapeRefPhase2, true, true);
        }
        refresh(mShapeRefPhase, mAnaPhase);
        SynthFrame::decodeFreq(in, in.mFre.data(), in.mFre.size(), mShapeRefPhase, info.delay);
        mScratchFrame.syncPhasesInFrame(in, mShapeRefPhase, true, true);
        if (!mShapeAnaPhase2.empty()) {
            // The weight goes into the member first because interpolPhaseVectors takes no weight
            // argument. Only bins up to b that both references hold are mixed, and the mixed
            // phases are then synchronised again.
            mMixWeight = info.mixWeight;
            const int n = std::min({b + 1, static_cast<int>(mShapeRefPhase.size()), static_cast<int>(mShapeRefPhase2.size())});
            interpolPhaseVectors(mShapeRefPhase.data(), mShapeRefPhase2.data(), std::max(n, 0));
            mScratchFrame.syncPhasesInFrame(in, mShapeRefPhase, true, true);
        }
    } else {
        mShapeRefPhase.clear();
        mShapeRefPhase2.clear();
    }
    // Updated only after refresh has compared the previous value with b.
    mShapeLastBin = b;
    if (b > 0) {
        const ShapeSpectrum X = shapeSpectrumOf(in);
        const CplxVec& mapped = mappedSinCplx(h.mvBinShift, X.data, X.size, h.mWindowLength, b, h.mSegEndTime, X.refPos);
        // The shift of the last bin is added so that the kept part covers the voiced region at its
        // shifted position.
        const std::size_t keep = std::min(mapped.size(), static_cast<std::size_t>(std::max(b + offB + 1, 0)));
        mShapePrevSinSpec.assign(mapped.begin(), mapped.begin() + static_cast<std::ptrdiff_t>(keep));
        if (mShapeOverlapMethod == 1 || mShapeOverlapMethod == 3 || (mShapeOverlapMethod == 2 && mAnaMode != 0))
            mShapePrevAmp.assign(mShapeAmp.begin(), mShapeAmp.begin() + std::min(mShapeAmp.size(), static_cast<std::size_t>(b + 1)));
    } else {
        // An empty history makes the next frame report noShape and keep its nominal delay.
        mShapePrevSinSpec.clear();
        mShapePrevAmp.clear();
    }
    return info.delay;
}

// Gives the kept spectrum the reference phases while preserving its magnitudes, so the next
// cross-correlation compares against what was synthesised and not against the analysis. It must
// follow prepareShapeInvariant for the same frame.
void Module_Synthese::updateLastSinPhase() {
    const int n = static_cast<int>(mShapePrevSinSpec.size());
    if (mShapeInv == 0 || n == 0) return;
    const DataFrame& in = *mCurrentInput;
    if (!in.fhead.mHasExt) in.fhead.throwError("Module_Synthese::updateLastSinPhase", "cannot retrieve extended header info\n");
    const std::vector<float>& phi = mShapeRefPhase.empty() ? mAnaPhase : mShapeRefPhase;
    const auto& offsets = in.fhead.mvBinShift;
    for (int k = 1; k < n && k < static_cast<int>(phi.size()); ++k) {
        // Phases are indexed by the unshifted bin and the spectrum by the shifted one. If two bins
        // map to the same place, the higher one sets the phase.
        const int j = offsets.empty() ? k : k + shapeOffset(offsets, k);
        if (j < 0 || j >= n) continue;
        zorevi::cplx<float>& v = mShapePrevSinSpec[static_cast<std::size_t>(j)];
        if (v != zorevi::cplx<float>()) v = std::polar(std::abs(v), phi[static_cast<std::size_t>(k)]);
    }
    mShapePrevSinSpec[0] = zorevi::cplx<float>();
}
