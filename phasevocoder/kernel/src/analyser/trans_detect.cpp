// Transient classification and detection. Every new frame's peaks are classified by where their
// energy lies in time inside the window (a late centroid marks the peak's bins as candidates, a
// later one as onsets) and the onset counts enter the band history. A frame is then decided once
// its look-ahead has been classified: in every band the proportion of onset bins just after the
// frame is compared with the proportion in the past (Wilson score bounds); an active band starts
// or re-triggers an attack, the following frame tells when the attack is over, and the attack's
// start and end are then placed in time from the resynthesised transient peaks. The transient's
// bins get a stationary continuation of the previous frame and the transient a strength.
// Runs on the analyser's thread; the work vectors are resized only when their lengths change.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include <emmintrin.h>

#include "analyser/beat_times.h"
#include "analyser/fft.h"
#include "globals/globals.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "outsidefiles.h"

namespace {

// Turns the frames' reassigned time data into transient decisions, in two stages that walk the
// same frameQueue. afpClassifyTransPeaks marks bins and hands the frame to updateActAndPast;
// afpTransdetect then calls transdetectFrame, which reads the history columns through
// actPastQueue, tdHist and tdWork.colTimes. A decision also writes the state of the following
// frame and reads the stationary copy of the previous one, so frames must be decided in queue
// order and after classification. decisionsReadyWith predicts how many decisions a new frame would
// release, and readBeatTimes loads the beats near which the confidence is changed.
constexpr float kTdEps = 1.1920929e-07f;  // 2^-23
constexpr double kTdEps52 = 2.220446049250313e-16;  // 2^-52
constexpr double kTdPi = 3.14159265358979323846;

// Window limits, history columns and transient times are compared on this scale, the end of the
// frame's segment; only the beat times are compared with mInTime instead.
double tdVtime(const AnaFrame* f) { return f->fhead.mSegEndTime; }

// The largest of the n onset counts of a history column, 0 for none. The counts are never
// negative nor NaN: their maximum, four lanes at a time, is the running std::max from 0.
float tdLargestCount(const float* col, int n) {
    __m128 top = _mm_setzero_ps();
    int j = 0;
    for (; j + 4 <= n; j += 4) top = _mm_max_ps(_mm_loadu_ps(col + j), top);
    float lanes[4];
    _mm_storeu_ps(lanes, top);
    float largest = 0;
    for (float v : lanes) largest = std::max(largest, v);
    // getTDBands pads the bands to a multiple of four, so this tail has work only for other
    // lengths.
    for (; j < n; ++j) largest = std::max(largest, col[j]);
    return largest;
}

// Whether the largest of the amplitudes a (not empty), as a running std::max from a[0] finds
// it, is zero: a NaN a[0] stays the running value (never zero), later NaNs are passed over.
// Four lanes at a time: a maximum does not depend on the order in which it is taken, and the
// running value starts in every lane (the two zeros compare equal).
bool tdLargestIsZero(const zorevi::Container::VectorSlice<float>& a) {
    const int n = a.size();
    __m128 top = _mm_set1_ps(a[0]);
    int k = 1;
    // Pairs of the slice's storage (the last block gathered: it may end the storage).
    if (a.stride() == 2)
        for (const float* p = a.data(); k + 5 <= n; k += 4) {
            // Eight floats are read from 2k on, the last one being the second half of pair k + 3.
            // With n = 9 the block at k = 1 reads floats 2 to 9; a block at k = 5 would read float
            // 17, one past the last amplitude at 16, so it is left to the gathering loop.
            const __m128 lo = _mm_loadu_ps(p + 2 * k), hi = _mm_loadu_ps(p + 2 * k + 4);
            // The shuffle keeps the even floats, which are the amplitudes. The operand order
            // matters: _mm_max_ps returns its second operand when either is NaN, so the running
            // value has to stand second for later NaNs to be passed over.
            top = _mm_max_ps(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)), top);
        }
    for (; k + 4 <= n; k += 4) top = _mm_max_ps(_mm_setr_ps(a[k], a[k + 1], a[k + 2], a[k + 3]), top);
    float lanes[4];
    _mm_storeu_ps(lanes, top);
    float largest = lanes[0];
    for (int l = 1; l < 4; ++l) largest = std::max(largest, lanes[l]);
    for (; k < n; ++k) largest = std::max(largest, a[k]);
    return largest == 0.0f;
}

// Sum over the bins of mask (any per-bin truth vector) of the frame's stationary amplitudes.
template <class Mask>
double tdMaskedSum(const Mask& mask, const AnaFrame* q) {
    // savedAmp is still the copy of the measured amplitudes when the state machine takes these
    // sums; step 10 of transdetectFrame overwrites it in the transient's bins only afterwards.
    const auto& a = q->savedAmp;
    double s = 0;
    // The shorter length rules, so an empty mask sums to 0.
    const int n = std::min(mask.size(), a.size());
    for (int k = 0; k < n; ++k)
        if (mask[k]) s += a[k];
    return s;
}

template <class MaskA, class MaskB>
double tdMaskedSum2(const MaskA& m1, const MaskB& m2, const AnaFrame* q) {
    const auto& a = q->savedAmp;
    double s = 0;
    const int n = std::min({m1.size(), m2.size(), a.size()});
    for (int k = 0; k < n; ++k)
        if (m1[k] && m2[k]) s += a[k];
    return s;
}

// Strength over one band: the share of the frame's energy (norm p) that its transient bins carry,
// as such (ratio) or above their stationary continuation (excess).
template <bool Norm2>
struct EvalStrength {
    // The template flag and the exponent must agree, or the squares and the general power would be
    // mixed up. The caller chooses the flag with the same tolerance, so its choice passes both
    // checks.
    explicit EvalStrength(float p) : exponent(p) {
        const bool nearTwo = std::fabs(p - 2.0f) < kTdEps;
        if (Norm2 && std::fabs(p - 2.0f) > kTdEps)
            throw tmx_2_99_122::InternalError(
                "EvalStrength::evExp is not close to 2 which is inconsistent with norm2 template parameter", -1);
        if (!Norm2 && nearTwo)
            throw tmx_2_99_122::InternalError("EvalStrength::evExp is  close to 2 so norm2 template parameter should be set",
                                              -1);
    }
    float power(float x) const { return Norm2 ? x * x : std::pow(x, exponent); }
    float root(float x) const { return Norm2 ? std::sqrt(x) : std::pow(x, 1.0f / exponent); }
    // Example with exponent 2: amplitudes 3 and 4, only the second one transient, give sqrt(16 /
    // 25) = 0.8 as a ratio; with a stationary amplitude of 1 in that bin the excess is sqrt(9 /
    // 25) = 0.6. The caller must ask for the ratio when savedAmp is empty, because the excess
    // reads it.
    float operator()(const AnaFrame* f, int lo, int hi, bool ratio) const {
        if (hi < lo) return 0.0f;
        float num = 0, den = 0;
        const int n = std::min({hi + 1, f->mAmp.size(), f->mTransMask.size()});
        for (int k = std::max(lo, 0); k < n; ++k) {
            const float a = f->mAmp[k];
            den += power(a);
            if (!f->mTransMask[k]) continue;
            // A bin that lies below its continuation adds nothing, rather than a negative amount.
            const float v = ratio ? a : std::max(a - f->savedAmp[k], 0.0f);
            num += power(v);
        }
        // The floor on the denominator makes a silent band give 0 instead of 0 / 0.
        return root(num / std::max(kTdEps, den));
    }
    float exponent;
};

}  // namespace

// Decides whether transdetectFrame also keeps complex values and phases in the stationary copy and
// continues them through a transient.
bool Fft::keepsSinusoidData() const { return classifiesSinusoids(); }

// Works from the stage's own position up to the end of the queue, so a frame is classified once.
// With detection off the position just jumps to the end, which leaves no backlog if the stage is
// entered again.
Fft::Position Fft::afpClassifyTransPeaks() {
    Position& pos = stageIter[kTransPeaks];
    if (!detectTrans) {
        pos = endPos();
        return endPos();
    }
    const int bins = fftSize / 2 + 1;
    while (pos != endPos()) {
        AnaFrame* F = *pos;
        ++pos;
        if (F->fhead.mEndOfStream) {
            // From here on transdetectFrame stops waiting for look-ahead. The end frame gets empty
            // masks and, through the continue, does not enter the history.
            tdEofSeen = true;
            F->transBinsStrong.assign(bins, 0);
            F->mTransMask.assign(bins, false);
            continue;
        }
        const int n = F->mAmp.size();
        F->savedAmp.resize(n);
        tdPower.resize(n);
        for (int k = 0; k < n; ++k) {
            // The stationary copy starts as the measured amplitudes. It is needed this early
            // because the decision on a frame already sums savedAmp of the frame after it.
            F->savedAmp[k] = F->mAmp[k];
            tdPower[k] = F->mAmp[k] * F->mAmp[k];
        }
        F->transBins.assign(bins, 0);
        F->transBinsStrong.assign(bins, 0);
        // A frame that no decision has reached yet (the first) starts without transient bins.
        if (F->mTransMask.empty()) F->mTransMask.assign(bins, false);
        // A silent frame keeps its zeroed marks but still reaches updateActAndPast below.
        if (!F->mIsZero) {
            // The centroid's sign is turned for frames with mSmallBackStep, so that the same two
            // thresholds serve both kinds.
            const double sign = F->fhead.mSmallBackStep ? -1.0 : 1.0;
            const double H = F->fhead.mWindowLength;
            const double spreadLimit = H * windowTimeSpread * tdDurFactor;
            const auto& maxima = F->mPeakBins;
            const auto& minima = F->mRegionBounds2;
            const auto& tr = F->reassTime;
            const auto& dd = F->reassTimeSq;
            // Region i lies between bounds i and i + 1, so a peak without a second bound is not
            // classified.
            for (int i = 0; i < maxima.size() && i + 1 < minima.size(); ++i) {
                const int s = std::max(minima[i], 0);
                // The region ends one bin before the next bound but takes in the peak itself, and
                // is cut at the end of the spectrum. Bounds 10 and 15 with a peak at 12 give s =
                // 10 and e = 14.
                const int e = std::min(std::max(maxima[i], minima[i + 1] - 1), std::min(n, bins) - 1);
                double c = 0;
                if (detectionAlgorithm == 0) {
                    double num = 0, den = 0;
                    const int end = std::min(e, tr.size());
                    for (int k = s; k < end; ++k) {
                        // reassTime is summed without a factor and divided by the power, so its
                        // entries already carry the energy weight: values 30 and 10 over powers 3
                        // and 1 give a centroid of 40 / 4 = 10.
                        num += tr[k];
                        den += tdPower[k];
                    }
                    c = den == 0 ? 0.0 : num / den;
                } else if (detectionAlgorithm == 5) {
                    double E = 0, num = 0, sq = 0;
                    const int end = std::min({e, tr.size(), dd.size()});
                    for (int k = s; k < end; ++k) {
                        // The division by the power below needs this floor; written as a negation
                        // it skips NaN powers as well.
                        if (!(tdPower[k] > kTdEps)) continue;
                        E += tdPower[k];
                        num += tr[k];
                        sq += dd[k] / tdPower[k];
                    }
                    double v = 0;
                    if (E != 0) {
                        c = num / E;
                        // Second moment minus squared mean: the variance in time of the region's
                        // energy.
                        v = sq / E - c * c;
                    }
                    // Energy spread too widely over the window is no transient, however late its
                    // centroid. Comparing squares saves a root, and the negated test also drops a
                    // NaN variance.
                    if (!(v < spreadLimit * spreadLimit)) continue;
                } else {
                    MessageDie("Unsupported transient detection mode selected %d \n", detectionAlgorithm);
                }
                c *= sign;
                // Both thresholds are fractions of the window length and are tested independently:
                // candidates later form the transient's mask, while onsets are kept apart in
                // transBinsStrong.
                const bool candidate = c > windowCentroid * H;
                const bool onset = c > trThreshScaled * H;
                // After the cut at the spectrum's end s can lie beyond e; std::fill must not be
                // given such a reversed range.
                if (candidate && s <= e) std::fill(F->transBins.begin() + s, F->transBins.begin() + e + 1, 1);
                if (onset && s <= e) std::fill(F->transBinsStrong.begin() + s, F->transBinsStrong.begin() + e + 1, 1);
            }
        }
        updateActAndPast(F);
    }
    return endPos();
}

// Decides as many frames as are ready, or at most one per call in sync mode. The returned position
// stays one short of the next undecided frame, since transdetectFrame still reads the frame before
// it as prev.
Fft::Position Fft::afpTransdetect(bool syncMode) {
    Position& pos = stageIter[kTransDetect];
    if (!detectTrans) {
        pos = stageIter[kTransPeaks];
        return pos;
    }
    bool stop = false;
    while (!stop) {
        transdetectFrame(syncMode, stop);
        if (syncMode) break;
    }
    return pos == frameQueue.begin() ? pos : std::prev(pos);
}

// Counts the decisions that would become possible if a frame ending at vtime were classified next.
// It walks a copy of the position and changes nothing; its rule must be kept in step with the one
// in transdetectFrame.
int Fft::decisionsReadyWith(double vtime) {
    // Before the first frame since a reset the stage positions are not set.
    if (!detectTrans || !useQueue || module->firstFrame) return 0;
    // transdetectFrame's readiness rule, with the new frame the newest classified one.
    int n = 0;
    const Position classified = stageIter[kTransPeaks];
    for (Position p = stageIter[kTransDetect]; p != classified && p != endPos(); ++p) {
        const AnaFrame* F = *p;
        if (F->fhead.mEndOfStream) continue;
        const Position q = std::next(p);
        const double vt = tdVtime(F);
        // The last classified frame has no successor yet, so the hypothetical frame at vtime takes
        // that place.
        const double gap = (q == classified || q == endPos() ? vtime : tdVtime(*q)) - vt;
        const double s = std::max(gap, actTime * F->fhead.mWindowLength);
        // Frames are decided in order, so the first one that is not ready ends the count. With a
        // gap of 0.01 and a minimum look-ahead of 0.025, vtime must reach vt + 0.025; with a gap
        // of 0.03 the successor alone is enough.
        if (!(s == gap || vtime >= vt + s)) break;
        ++n;
    }
    return n;
}

// Decides the frame at the detection position when it is ready; stop is set when it is not (or
// when no frame is left), and the position advances past every decided or passed frame.
Fft::Position Fft::transdetectFrame(bool syncMode, bool& stop) {
    Position& pos = stageIter[kTransDetect];
    const Position classified = stageIter[kTransPeaks];
    // Set in advance, so that each early return below ends the caller's loop and leaves the frame
    // to be tried again later.
    stop = true;
    for (;;) {
        if (pos == classified || pos == endPos()) return pos;
        if (!(*pos)->fhead.mEndOfStream) break;
        ++pos;  // end frames are passed without a decision
    }
    AnaFrame* F = *pos;
    const double T = samplePeriod;
    const double L = F->fhead.mWindowLength;
    const double vt = tdVtime(F);
    const Position nextPos = std::next(pos);
    AnaFrame* next = nullptr;
    double s = 0;
    if (nextPos == classified) {
        // Without a classified successor a decision is possible only after the end of the stream;
        // then s stays 0, next stays null, and the window and band tests are skipped.
        if (!tdEofSeen) return pos;
    } else if (!(*nextPos)->fhead.mEndOfStream) {
        next = *nextPos;
        const double gap = tdVtime(next) - vt;
        s = std::max(gap, actTime * L);
        const double newest = tdVtime(*std::prev(classified));
        // A successor at least actTime windows away is enough by itself; otherwise the newest
        // classified frame must reach the end of the look-ahead. After the end of the stream the
        // frames at hand have to do.
        if (!(tdEofSeen || s == gap || newest >= vt + s)) return pos;
    }
    AnaFrame* prev = pos == frameQueue.begin() ? nullptr : *std::prev(pos);
    // No previous frame counts as silence. The result goes into transCode when an attack starts.
    bool prevSilent = true;
    if (prev && !prev->mIsZero) {
        if (prev->mAmp.size() == 0) ZOREVI_THROW("min/max_elem called for empty vector \n");
        prevSilent = tdLargestIsZero(prev->mAmp);
    }
    ++pos;
    stop = syncMode;

    // 2: preparation.
    const int bins = fftSize / 2 + 1;
    F->transOnset = F->transRestart = false;
    F->transRefAmp = 0;
    tdCurrTime = vt;
    if (F->mTransMask.empty()) {
        // The flag is shared by all instances and threads, so the warning appears once per
        // process.
        static std::atomic<bool> warngiven{false};
        if (!warngiven.exchange(true)) {
            ComplexWarning("warning: time %f vtime %f transdetect uninitialized transient state vectorzero %d\n",
                           F->fhead.mInTime, vt, static_cast<int>(F->mIsZero));
        }
        F->mTransMask.assign(bins, false);
    }
    const int nb = histNumBands;
    auto zeroed = [nb](zorevi::Container::ZorEVIVectorDC<float>& v) {
        v.resize(nb);
        v.fill(0.0f);
    };
    TdWork& w = tdWork;
    zeroed(w.actCount);
    zeroed(w.actTotal);
    zeroed(w.pastCount);
    zeroed(w.pastTotal);
    zeroed(w.actLower);
    zeroed(w.pastUpper);
    // A queue entry is a column number, or its bitwise complement when the column is cancelled.
    // The complement, unlike a minus sign, can also mark column 0: 0 becomes -1 and 3 becomes -4,
    // and ~ turns both back.
    auto colOf = [](int entry) { return entry < 0 ? ~entry : entry; };
    auto timeOf = [&](int entry) { return w.colTimes[static_cast<std::size_t>(colOf(entry))]; };
    const float* hist = tdHist.data();
    // The time for which a column must stand to count with full weight.
    const double unit = avTransTime * L;

    // 3: the actual window [vt, vt + s].
    bool cancelled = false;
    double X = 0, Y = 0;
    if (s > 0 && nb > 0) {
        double Wa = 0;
        bool added = false;
        const auto first = actPastQueue.begin();
        // Runs from the newest column to the oldest; the breaks rely on the queue being ordered in
        // time.
        for (auto it = actPastQueue.end(); it != first;) {
            --it;
            const int e = *it;
            const double te = timeOf(e);
            // Tested before the lower limit, so a cancelled column met directly before the window
            // also voids it. The counts gathered so far are dropped and the band test is skipped.
            if (e < 0 && te <= vt + s) {
                std::fill(w.actCount.begin(), w.actCount.end(), 0.0f);
                Wa = 1;
                cancelled = true;
                break;
            }
            if (te < vt) break;
            if (te > vt + s) continue;
            const bool isOldest = it == first;
            const auto older = isOldest ? it : std::prev(it);
            const auto newer = std::next(it);
            double d;
            if (!added) {
                // A column weighs as much as the time it stands for, at most 1, so dense frames do
                // not count more than sparse ones. The newest one used takes the distance to its
                // older neighbour, the oldest the distance to its newer one, others half the span
                // between both. Columns at 0, 10 and 20 ms with a unit of 40 ms give the middle
                // one 10 / 40 = 0.25.
                d = !isOldest && *older >= 0 ? te - timeOf(*older) : unit;
            } else if (isOldest || *older < 0) {
                d = timeOf(*newer) - te;
            } else {
                d = (timeOf(*newer) - timeOf(*older)) / 2;
            }
            const float wt = static_cast<float>(std::min(1.0, d / unit));
            const float* col = hist + static_cast<std::ptrdiff_t>(colOf(e)) * nb;
            float* count = w.actCount.data();
            for (int j = 0; j < nb; ++j) count[j] += wt * col[j];
            const float mc = tdLargestCount(col, nb);
            Wa += wt;
            // X and Y give the centre of the onsets in time for step 4, each column weighted by
            // its largest band count.
            X += mc;
            Y += te * mc;
            added = true;
        }
        if (!added && !cancelled) Wa = 1;
        // The counts' upper reference: the band's total for one column times the summed weights. A
        // total of 16 and weights of 2.5 give 40.
        for (int j = 0; j < nb; ++j) w.actTotal[j] = tdHist2[j] * static_cast<float>(Wa);
    }

    // 4: the earliest end of an attack that starts here.
    double hold = -kNoTime;
    if (s == 0) {
        hold = 0;
    } else if (X > kTdEps && tdKsc) {
        const double centroid = Y / X;
        hold = centroid;
        double best = kNoTime;
        for (double t : w.colTimes)
            if (t > centroid && t < best) best = t;
        // The attack may end only after the first column beyond the onsets' centre. With columns
        // at 1.00, 1.01 and 1.02 and a centre of 1.012, hold lands just above 1.02; the tiny
        // factor makes a frame ending exactly there still fail vt >= transRefTime.
        if (best < kNoTime) hold = best * (1 + kTdEps52);
    }

    // 5: the past window.
    if (s > 0 && !cancelled && nb > 0) {
        double slot = vt;
        // Half-way between this frame and the previous one, or the same point mirrored from the
        // next frame: vt = 1.00 and next = 1.02 give 0.99.
        if (prev && !prev->fhead.origTimes.empty()) slot = (tdVtime(prev) + vt) / 2;
        else if (next) slot = (3 * vt - tdVtime(next)) / 2;
        // Columns within the hold-off before the frame stay out of the past; otherwise the rise of
        // the onset itself would lift the proportion it is compared with.
        const double ep = vt - tdHoldOff * unit;
        const double bp = slot - (histTime + tdHoldOff * avTransTime) * L;
        double Wp = 0;
        bool started = false;
        const auto first = actPastQueue.begin();
        const auto newestIt = std::prev(actPastQueue.end());
        for (auto it = actPastQueue.end(); it != first;) {
            --it;
            const int e = *it;
            // A cancelled column adds no counts here, yet its time still bounds the weights of its
            // neighbours.
            if (e < 0) continue;
            const double te = timeOf(e);
            if (!started) {
                if (te > ep + kTdEps52) continue;
                started = true;
            }
            if (te < bp - kTdEps52) break;
            const bool isOldest = it == first;
            double d;
            if (it == newestIt) d = isOldest ? unit : te - timeOf(*std::prev(it));
            else if (isOldest) d = timeOf(*std::next(it)) - te;
            else d = (timeOf(*std::next(it)) - timeOf(*std::prev(it))) / 2;
            const float wt = static_cast<float>(std::min(1.0, d / unit));
            const float* col = hist + static_cast<std::ptrdiff_t>(colOf(e)) * nb;
            float* count = w.pastCount.data();
            for (int j = 0; j < nb; ++j) count[j] += wt * col[j];
            Wp += wt;
        }
        // An empty past is treated as one column without onsets, which keeps the divisions in the
        // band test defined.
        if (Wp == 0) Wp = 1;
        for (int j = 0; j < nb; ++j) w.pastTotal[j] = tdHist2[j] * static_cast<float>(Wp);
    }

    // 6: confidence, lowered near beats.
    double z2 = trConfidence;
    if (!beatTimes.empty()) {
        const double t = F->fhead.mInTime;
        // beatIndex, the number of beats not after t, is kept between frames, so the search
        // usually moves little. It can go both ways. Beats 1, 2, 3 and t = 2.5 give k = 2; before
        // the first beat and from the last one on the confidence is unchanged.
        std::size_t k = std::min(beatIndex, beatTimes.size());
        while (k < beatTimes.size() && beatTimes[k] <= t) ++k;
        while (k > 0 && beatTimes[k - 1] > t) --k;
        beatIndex = k;
        if (k > 0 && k < beatTimes.size() && t < beatTimes[k]) {
            const double p = beatTimes[k - 1], q = beatTimes[k];
            double p2 = p, q2 = q;
            const double D = tdFileParam1;
            if (D > 1) {
                // Splits the beat interval into D equal parts and keeps the part around t: beats 2
                // and 3, D = 4 and t = 2.6 give 2.5 to 2.75, hence delta = 0.1.
                p2 = p + std::floor((t - p) * D / (q - p)) * (q - p) / D;
                q2 = p2 + (q - p) / D;
            }
            const double delta = std::min(q2 - t, t - p2);
            const double G = std::sqrt(static_cast<double>(trConfidence));
            // The dip is a bell curve over the distance to the nearest beat or subdivision. On the
            // beat itself a confidence of 9 and a height of 1 give (3 - 1) squared = 4.
            const double dip = tdFileParam2 * std::exp(-0.5 * (delta / tdFileParam3) * (delta / tdFileParam3));
            z2 = (G - dip) * (G - dip);
        }
    }

    // 7: band test.
    tdActiveBands.clear();
    if (s > 0 && !cancelled) {
        const double z4 = z2 * z2;
        // Without onsets ahead the lower bound is 0 and the band cannot be active (the past bound
        // is positive): its bounds stay 0. Two bands at a time in SSE2 double lanes, each the
        // expression of one band (a lane without onsets keeps its zeros).
        const __m128d zero = _mm_setzero_pd(), two = _mm_set1_pd(2.0), one = _mm_set1_pd(1.0);
        const __m128d z2v = _mm_set1_pd(z2), z4v = _mm_set1_pd(z4), z2x4 = _mm_set1_pd(4 * z2);
        auto bound = [&](__m128d x, __m128d total, bool upperSide) {
            // The clamp keeps the root real when a weighted count exceeds its total. Example with
            // z2 = 4: 8 onsets of 16 ahead give a lower bound of (20 - sqrt(80)) / 40 = 0.276. No
            // onsets of 160 in the past give an upper bound of 4 / 164 = 0.024, so the band is
            // active; 80 of 160 would give 0.578, and it would not be.
            const __m128d root = _mm_sqrt_pd(_mm_max_pd(
                _mm_add_pd(z4v, _mm_mul_pd(_mm_mul_pd(z2x4, x), _mm_sub_pd(one, _mm_div_pd(x, total)))), zero));
            const __m128d centre = _mm_add_pd(_mm_mul_pd(two, x), z2v);
            return _mm_div_pd(upperSide ? _mm_add_pd(centre, root) : _mm_sub_pd(centre, root),
                              _mm_mul_pd(two, _mm_add_pd(total, z2v)));
        };
        int j = 0;
        for (; j + 2 <= nb; j += 2) {
            const __m128d X2 = _mm_setr_pd(w.actCount[j], w.actCount[j + 1]);
            const __m128d keep = _mm_cmpneq_pd(X2, zero);
            if (_mm_movemask_pd(keep) == 0) continue;
            const __m128d E2 = _mm_setr_pd(w.pastCount[j], w.pastCount[j + 1]);
            const __m128d P2 = _mm_setr_pd(w.pastTotal[j], w.pastTotal[j + 1]);
            const __m128d Y2 = _mm_setr_pd(w.actTotal[j], w.actTotal[j + 1]);
            // The mask clears lanes without onsets, where the past bound alone would be positive.
            const __m128 upper = _mm_cvtpd_ps(_mm_and_pd(keep, bound(E2, P2, true)));
            const __m128 lower = _mm_cvtpd_ps(_mm_and_pd(keep, bound(X2, Y2, false)));
            float u[4], l[4];
            _mm_storeu_ps(u, upper);
            _mm_storeu_ps(l, lower);
            w.pastUpper[j] = u[0];
            w.pastUpper[j + 1] = u[1];
            w.actLower[j] = l[0];
            w.actLower[j + 1] = l[1];
        }
        // The scalar form for an odd last band; it must stay the same expression as the lanes
        // above.
        for (; j < nb; ++j) {
            const double E = w.pastCount[j], P = w.pastTotal[j];
            const double Xj = w.actCount[j], Yj = w.actTotal[j];
            if (Xj == 0) continue;
            const double upper = (2 * E + z2 + std::sqrt(std::max(0.0, z4 + 4 * z2 * E * (1 - E / P)))) / (2 * (P + z2));
            const double lower = (2 * Xj + z2 - std::sqrt(std::max(0.0, z4 + 4 * z2 * Xj * (1 - Xj / Yj)))) / (2 * (Yj + z2));
            w.pastUpper[j] = static_cast<float>(upper);
            w.actLower[j] = static_cast<float>(lower);
        }
        for (j = 0; j < nb; ++j)
            if (w.actLower[j] > w.pastUpper[j]) tdActiveBands.push_back(j);
    }
    const bool active = !tdActiveBands.empty();

    // 8: stationary copy.
    F->savedFreq = F->mFre;
    F->savedClass = F->mBinClass;
    const bool keepCplx = keepsSinusoidData();
    if (keepCplx) {
        F->savedCplx = F->mvOriCplx;
        F->savedPhase.resize(F->mPha.size());
        for (int k = 0; k < F->mPha.size(); ++k) F->savedPhase[k] = F->mPha[k];
    }

    // 9: the transient state machine.
    const Range<int> band{tdBinLow, tdBinHigh};
    const double hopN = next ? next->fhead.mHop : F->fhead.mHop;
    // An end earlier than half a hop after this frame belongs to this frame; a later one is passed
    // on to the next.
    const double endLimit = vt + 0.5 * hopN * T;
    auto inherit = [&](bool extend) { next->extendState(*F, band, extend); };
    // Begins an attack with the frame's candidates as its bins. hold becomes the time before
    // which, with tdKsc set, the attack cannot be declared over.
    auto start = [&](AnaFrame* q) {
        q->transOnset = q->transRestart = false;
        q->transAttack = true;
        q->transCode = prevSilent ? 1 : 0;
        q->transMaskFromCandidates();
        q->transStartTime = tdVtime(q);
        q->transRefTime = hold;
    };
    const bool holdOk = !tdKsc || vt >= F->transRefTime;
    auto endDecision = [&] {
        const double c = trClickLen;
        // A tenth of the window, shortened for a short click length: L = 4096 gives 410, and a
        // click length of 0.01 at 48000 Hz cuts it to 16.
        int a = std::max(1, static_cast<int>(std::nearbyint(0.1 * L)));
        if (c > 0) a = std::max(1, std::min(a, static_cast<int>(std::nearbyint(c * 0.03333 * sampleRate))));
        // onset and spread start at 0 in the cases where they are read back below, and at -1
        // otherwise.
        double onset = !preserveTrans || c > 0 ? 0.0 : -1.0;
        double offset = c > 0 ? 0.0 : -1.0;
        double spread = c > 0 ? 0.0 : -1.0;
        double te = getTransStartEndPosition(vt, F->mTransMask, F->mAmp, F->mPha, F->mvOriCplx, F->mRegionBounds,
                                             F->mPeakBins, a, static_cast<int>(L), onset, offset, spread);
        F->transEndTime = te;
        // The start can only move later, never before the time set when the attack began.
        if (!preserveTrans || c > 0) F->transStartTime = std::max(F->transStartTime, onset);
        if (!preserveTrans) {
            bool cancel = false;
            if (tdEofSeen) {
                if (w.colTimes.empty()) ZOREVI_THROW("min/max_elem called for empty vector \n");
                // At the end of the stream, an attack whose end lies within a hop of the latest
                // history column, or after it, is given up.
                const double latest = *std::max_element(w.colTimes.begin(), w.colTimes.end());
                cancel = te > latest - F->fhead.mHop * T;
            }
            const AnaFrame* Q = *std::prev(classified);
            // The same holds if the end lies beyond the signal held by the newest classified
            // frame.
            if (te > tdVtime(Q) + (Q->fhead.mLength - 0.5 * Q->fhead.mWindowLength) * T) cancel = true;
            if (cancel) {
                F->transAttack = F->transHold = false;
                // The end is now later than any limit, so the test below takes the second branch
                // and copies the cleared flags to the next frame.
                F->transEndTime = te = kNoTime;
            }
        }
        if (preserveTrans && c > 0 && c > spread) F->transEndTime = te = te + 0.5 * L * T;
        if (te < endLimit) {
            // The attack begins and ends around this frame: it closes here, and the next frame
            // starts afresh.
            F->transHold = F->transAttack = false;
            F->transOnset = true;
            if (next && !syncMode) next->resetTransient();
        } else if (next) {
            next->transAttack = F->transAttack;
            next->transOnset = F->transOnset;
            next->transHold = F->transHold;
            next->transRestart = F->transRestart;
            next->transCode = F->transCode;
            next->transStartTime = F->transStartTime;
            next->transEndTime = F->transEndTime;
            next->transRefTime = F->transRefTime;
            next->transRefAmp = F->transRefAmp;
        }
    };

    if (cancelled && !preserveTrans) {
        if (next) next->resetTransient();
        F->transAttack = F->transHold = false;
    } else if (F->transAttack) {
        bool over;
        if (next) {
            // Must come before the sums, which read the bins the next frame has just inherited.
            inherit(true);
            // The attack is over when fewer than half of the inherited bins, by amplitude, are
            // still candidates. Of a sum of 10, 4 is below 5 and ends it, unless the next frame's
            // candidates together exceed this frame's transient.
            over = holdOk && tdMaskedSum2(next->mTransMask, next->transBins, next) < 0.5 * tdMaskedSum(next->mTransMask, next) &&
                   !(tdMaskedSum(next->transBins, next) > tdMaskedSum(F->mTransMask, F));
        } else {
            over = holdOk;
        }
        if (over) {
            F->transHold = true;
            F->transAttack = false;
            endDecision();
        }
    } else if (active && F->transHold && !next) {
        // No frame is left to carry a new attack, so the held transient closes here.
        F->transHold = F->transAttack = false;
        F->transOnset = true;
    } else if (active && F->transHold) {
        const double sumNextCand = tdMaskedSum(next->transBins, next);
        const bool early = F->transEndTime < endLimit;
        // A held transient meets new activity. If it ends here anyway, a new one begins at the
        // next frame when most of that frame's candidates lie outside the old bins, or when most
        // of this frame's bins are no longer candidates. For example, 4 of 10 inside the old bins
        // is too few.
        bool ruleN = (early && 0.5 * sumNextCand > tdMaskedSum2(F->mTransMask, next->transBins, next)) ||
                     (early && 0.5 * tdMaskedSum(F->mTransMask, F) > tdMaskedSum2(F->mTransMask, F->transBins, F));
        if (!ruleN && !next->mTransMask.empty()) {
            double either = 0;
            const int n = std::min({F->transBins.size(), F->mTransMask.size(), next->transBins.size(), next->savedAmp.size()});
            for (int k = 0; k < n; ++k)
                if ((F->transBins[k] || F->mTransMask[k]) && next->transBins[k]) either += next->savedAmp[k];
            // Without that, the next frame still starts anew if the candidates already known from
            // this frame carry less than half of its inherited bins.
            ruleN = either < 0.5 * tdMaskedSum(next->mTransMask, next);
        }
        if (ruleN) {
            // The reset comes first, so that the old state is gone before the new attack is
            // written.
            next->resetTransient();
            next->transStartTime = tdVtime(next);
            next->transRefTime = hold;
            next->transMaskFromCandidates();
            next->transAttack = true;
            F->transHold = false;
            F->transAttack = F->transOnset = true;
        } else {
            F->transAttack = true;
            F->transOnset = F->transHold = F->transRestart = false;
            // No end had been placed, so the attack is started again from this frame; otherwise
            // its start and bins are kept and it merely goes on.
            if (F->transEndTime >= kNoTime) {
                F->transCode = prevSilent ? 1 : 0;
                F->transMaskFromCandidates();
                F->transStartTime = vt;
                F->transRefTime = hold;
            }
            inherit(true);
        }
    } else if (active) {
        start(F);
        if (next) inherit(true);
    } else if (F->transHold && F->transEndTime >= endLimit) {
        F->transOnset = F->transRestart = false;
        // Past the attack the transient is handed on without extending it, until its end falls
        // within a frame.
        if (next) inherit(false);
    } else if (F->transHold) {
        if (next) {
            if (syncMode) inherit(false);
            else next->resetTransient();
        }
        F->transHold = F->transAttack = false;
        F->transOnset = true;
    } else if (next) {
        next->resetTransient();
    }

    // 10: stationary continuation of the previous frame in the transient's bins.
    if (F->transAttack || F->transHold || F->transOnset) {
        auto zeroAll = [&] {
            F->savedAmp.fill(0.0f);
            F->savedFreq.fill(0.0f);
            F->savedClass.fill(0);
            if (keepCplx) {
                F->savedCplx.fill(zorevi::cplx<float>());
                F->savedPhase.fill(0.0f);
            }
        };
        // Turns a frequency in Hz into the phase advance over one hop: 256 samples at 48000 Hz and
        // 93.75 Hz give half a turn.
        const double hopT = 2 * kTdPi * F->fhead.mHop * T;
        const auto& mask = F->mTransMask;
        if (!prev) {
            // With nothing to continue, the stationary part is silent in all bins, not just in the
            // mask's.
            zeroAll();
        } else if (!prev->savedFreq.empty()) {
            const int n = std::min({mask.size(), F->savedAmp.size(), F->savedFreq.size(), prev->savedAmp.size(),
                                    prev->savedFreq.size()});
            const bool flags = !F->mBinClass.empty() && !prev->savedClass.empty();
            const bool cplx = keepCplx && !F->savedCplx.empty() && !prev->savedCplx.empty();
            for (int k = 0; k < n; ++k) {
                if (!mask[k]) continue;
                // The previous stationary copy may itself be a continuation, so the sound from
                // before the transient is carried through all its frames. Bins outside the mask
                // keep their measured values.
                F->savedAmp[k] = prev->savedAmp[k];
                F->savedFreq[k] = prev->savedFreq[k];
                if (flags && k < F->mBinClass.size() && k < prev->savedClass.size()) F->mBinClass[k] = prev->savedClass[k];
                if (cplx && k < F->savedCplx.size() && k < prev->savedCplx.size() && k < prev->savedPhase.size()) {
                    const double phi = hopT * prev->savedFreq[k];
                    F->savedPhase[k] = static_cast<float>(prev->savedPhase[k] + phi);
                    // Rotated by the same angle that was added to the phase, so the two stay
                    // consistent.
                    F->savedCplx[k] = prev->savedCplx[k] * zorevi::cplx<float>(static_cast<float>(std::cos(phi)),
                                                                               static_cast<float>(std::sin(phi)));
                }
            }
        } else if (!(prev->fhead.mInTime > -kNoTime)) {
            zeroAll();
        } else {
            const int n = std::min({mask.size(), F->savedAmp.size(), F->savedFreq.size(), prev->mAmp.size(), prev->mFre.size()});
            const bool flags = !F->mBinClass.empty() && !prev->mBinClass.empty();
            const bool cplx = keepCplx && !F->savedCplx.empty() && !prev->mvOriCplx.empty();
            for (int k = 0; k < n; ++k) {
                if (!mask[k]) continue;
                // The previous frame has no stationary copy, so its measured values are continued
                // instead.
                F->savedAmp[k] = prev->mAmp[k];
                F->savedFreq[k] = prev->mFre[k];
                if (flags && k < F->mBinClass.size() && k < prev->mBinClass.size()) F->mBinClass[k] = prev->mBinClass[k];
                if (cplx && k < F->savedCplx.size() && k < prev->mvOriCplx.size() && k < prev->mPha.size()) {
                    const double phi = hopT * prev->mFre[k];
                    F->savedPhase[k] = static_cast<float>(prev->mPha[k] + phi);
                    F->savedCplx[k] = prev->mvOriCplx[k] * zorevi::cplx<float>(static_cast<float>(std::cos(phi)),
                                                                               static_cast<float>(std::sin(phi)));
                }
            }
        }
    }

    // 11: strength.
    if (F->transOnset || F->transHold) {
        // During a hold the strength is a running maximum and cannot fall from frame to frame.
        float v = prev && prev->transHold ? prev->transRefAmp : 0.0f;
        // Bit 4 selects the plain ratio, while the two low bits chose the bands in getTDBands.
        // This step must follow step 10, because the excess is measured against the continuation
        // written there.
        const bool ratio = (trEvalStrength & 4) != 0 || F->savedAmp.empty();
        if (std::fabs(tdEvalExp - 2.0f) < kTdEps) {
            const EvalStrength<true> eval(tdEvalExp);
            for (const Range<int>& b : tdEvalBands) v = std::max(v, eval(F, b.first, b.last, ratio));
        } else {
            const EvalStrength<false> eval(tdEvalExp);
            for (const Range<int>& b : tdEvalBands) v = std::max(v, eval(F, b.first, b.last, ratio));
        }
        F->transRefAmp = v;
    } else {
        // While an attack is still running without an onset or hold flag, no strength is given
        // yet.
        F->transRefAmp = 0;
    }
    return pos;
}

// Loads the beats for step 6. The old list and its search index are reset together, and without a
// file name the list stays empty, which leaves the confidence constant.
void Fft::readBeatTimes() {
    beatTimes.clear();
    beatIndex = 0;
    if (transParamFile.empty()) return;
    std::string bytes;
    std::string refusal;
    if (!outside::ReadWhole(transParamFile, outside::formats::BreakPoints, bytes, refusal))
        MessageDie(LookupMessage("general:bpffilerefused"), transParamFile.c_str(), -1, refusal.c_str());
    std::istringstream in(bytes);
    switch (parseBeatTimes(in, beatTimes)) {
        case BeatTimesStatus::kOk: return;
        case BeatTimesStatus::kNotANumber:
            // Numbers read before the bad one must not remain as a partial list.
            beatTimes.clear();
            MessageDie(LookupMessage("general:bpffilereaderror"), transParamFile.c_str(), -1);
        case BeatTimesStatus::kNotIncreasing: {
            // The search in step 6 relies on rising times, so an unordered list is dropped and
            // reported.
            beatTimes.clear();
            std::string text;
            CreateMessageString(text, LookupMessage("general:badtimeorder"), transParamFile.c_str());
            throw tmx_2_99_122::ParameterFileError("<<ParameterHandler>>", text, -1);
        }
    }
}
