// The analyser's sinusoid classification stage: the thresholds measured at window set-up, the
// class vector, sinusoid spectrum and raw voiced/unvoiced cut-off of every new frame.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "analyser/fft.h"
#include "globals/globals.h"
#include "peaks/sin_classify.h"
#include "peaks/vuv_frequency.h"
#include "window/tmx_window.h"

// Classifies the bins of queued spectral frames as sinusoidal or noise and derives a
// voiced/unvoiced cut-off frequency per frame in two passes. Set-up copies the settings that the
// threshold measurement and the classification read, so it has to run before both. The first pass
// leaves a raw cut-off in vufFreq; the second, some frames behind, smooths it with a median over
// neighbouring frames and trims the sinusoid spectrum to the result. Between the passes the
// header's mVUF is a control value: negative asks for an estimate and sets the median's width,
// zero means the raw value stands alone. Each pass keeps its place in stageIter, so a call resumes
// where the last one stopped.
void Fft::initSinClassification(ParametresAnalyseur* p) {
    Globals* g = globals();
    auto& rt = g->rtParams;
    sinThresholds.bind(p->vuErrLev, rt, channel);
    vuNBand = p->vuNBand;
    vuRth = p->vuRth;
    vuF1 = p->vuRthPar1;
    vuF2 = p->vuRthPar2;
    vuFac = p->vuFinalFactor;
    vufLowSinLimit.text = p->vuF0Limit2;
    vufLowSinLimitOn = !p->vuF0Limit2.empty() && vufLowSinLimit.init_nosc_from_local(rt, channel, 0.0f);
    vufForcedOn = (vuDemod & 8) == 0;
    if (vufForcedOn) {
        vufForcedPartials.text = p->vuF0Limit;
        vufForcedPartials.init_from_local(rt, channel, 1.0f);
    }
}

// The result goes into the thresholds shared through Globals, so a single channel measures them,
// and just once; calls for other channels return without doing anything.
void Fft::measureSinThresholds(const SWindow& window, float lobeBins) {
    Globals* g = globals();
    if (!classifiesSinusoids() || channel != g->sinThreshChannel || sinThresholds.measured()) return;
    sinThresholds.measure(g->sinThresholds, window.mWindow.data(), window.size(), fftSize, lobeBins, vuNBand, 0.0,
                          g->rtParams, vuRth, vuF1, vuF2);
}

Fft::Position Fft::afpClassifySinusoids() {
    // The bin frequencies are left as the analysis measured them (not unwrapped around the
    // peaks here): the synthesis of frequency frames rebuilds its phases from them.
    Position& pos = stageIter[kSinClass];
    if (!classifiesSinusoids()) {
        pos = endPos();
        return pos;
    }
    Globals* g = globals();
    // Floored at 1 so that the lobe width computed from it below cannot become zero through a zero
    // minimum window.
    const int minWindow = std::max(g->minWindowLength[track()], 1);
    while (pos != endPos()) {
        AnaFrame* f = *pos;
        if (!f->fhead.mHasExt) f->fhead.throwError("Fft::afpClassifySinusoids", "cannot retrieve extended header info\n");
        // pos is a reference into stageIter, so this step persists between calls. It comes before
        // the end-of-stream test, so that frame counts as passed although it is not classified.
        ++pos;
        if (f->fhead.mEndOfStream) break;
        float bthresh = 0, fade = 0;
        sinThresholds.refresh(g->sinThresholds, f->fhead.mInTime, f->fhead.mvRtParams, bthresh, fade);
        int firstSinBin = -1;
        float sinEnergy = 0;
        classifySinusoidsNew(*f, bthresh, fade, f->mBinClass, firstSinBin, sinEnergy, f->mRegionBounds2);

        // The raw voiced/unvoiced cut-off.
        auto& h = f->fhead;
        if (!estimatesVuf()) {
            // Without estimation the given cut-off is taken as it is, with negative requests
            // becoming 0; afpFinalizeVUF then skips these frames.
            f->vufFreq = static_cast<float>(std::max(h.mVUF, 0.0));
            h.mVUF = -4.0;
        } else {
            // This latches: after the first negative mVUF, later frames go through the estimator
            // as well, even those that carry a cut-off of their own. The negative value stays in
            // the header because afpFinalizeVUF reads it as the median's width.
            if (h.mVUF < 0) vufEstimated = true;
            if (vufEstimated) {
                VufBandSettings s;
                {
                    // The thresholds are shared, so the value is copied under their mutex, and the
                    // lock is released before the longer estimation starts.
                    std::lock_guard<std::mutex> lock(g->sinThresholds.mutex);
                    s.noisthresh = g->sinThresholds.noisthresh;
                }
                const int W = std::max(h.mWindowLength, 1);
                // The lobe narrows as the frame's window grows: with a minimum window of 1024 and
                // a frame window of 2048 it is half of mtdBWSing.
                s.lobeBins = static_cast<float>(minWindow) * mtdBWSing / static_cast<float>(W);
                s.binHz = binWidth;
                s.fftSize = fftSize;
                s.samplePeriod = samplePeriod;
                s.bandFactor = vuNBand;
                s.baseRatio = vuRth;
                s.f1 = vuF1;
                s.f2 = vuF2;
                s.forcedPartials = vufForcedOn ? &vufForcedPartials : nullptr;
                s.lowestSinLimit = vufLowSinLimitOn ? &vufLowSinLimit : nullptr;
                double centroid = 0;
                float forced = 0;
                // With "-vu_dem" a frame that asks for an estimate is judged on its demodulated copy.
                int demodSinBin = -1;
                const AnaFrame* demod =
                    vuDemodState && h.mVUF < 0 ? vuDemodReanalysis(*f, sinEnergy, bthresh, fade, demodSinBin) : nullptr;
                f->vufFreq = demod ? getVufFromSinuoids2(*demod, demodSinBin, s, vufSinAmp, centroid, forced)
                                   : getVufFromSinuoids2(*f, firstSinBin, s, vufSinAmp, centroid, forced);
                // Two similar names: the header's mVufAux carries the centroid, the frame's own
                // vufAux the forced minimum that afpFinalizeVUF applies after the median.
                h.mVufAux = centroid;
                f->vufAux = forced;
            } else {
                f->vufFreq = static_cast<float>(h.mVUF);
                // Zero gives the median no width, so a given cut-off of 4000 is finalised as vuFac
                // * 4000, untouched by its neighbours.
                h.mVUF = 0.0;
                h.mVufAux = 0.0;
            }
        }
        storeSinusoidSpectrum(*f);
    }
    return pos;
}

namespace {
std::atomic<bool> vufFinalizeWarned{false};

// The median of values (reordered); an even count drops one exact 0 first.
float vufMedian(std::vector<float>& values) {
    // Dropping the zero keeps one unvoiced frame from pulling an even count down: {0, 3000, 3200,
    // 3100} gives 3100 instead of 3050. An even count without a zero averages the middle two.
    if (values.size() % 2 == 0) {
        const auto zero = std::find(values.rbegin(), values.rend(), 0.0f);
        if (zero != values.rend()) values.erase(std::next(zero).base());
    }
    const std::size_t n = values.size();
    if (n == 0) return 0.0f;
    std::sort(values.begin(), values.end());
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
}  // namespace

// Returns the earliest frame that must stay queued. A frame is finished once the queue reaches far
// enough past it, or once the end of the stream is queued.
Fft::Position Fft::afpFinalizeVUF() {
    Position& pos = stageIter[kVuf];
    const Position end = stageIter[kPhaseSyncCopy];
    if (!estimatesVuf()) {
        pos = end;
        mVufKeepSet = false;  // every frame up to end may go, the kept one too
        return end;
    }
    // What the last finished frame still reads stays queued; frames before it may go.
    Position keep = mVufKeepSet ? mVufKeep : frameQueue.begin();
    if (pos == end) return keep;
    bool eos = false;
    double tLast = 0;
    for (Position p = pos; p != end; ++p) {
        tLast = (*p)->fhead.mInTime;
        if ((*p)->fhead.mEndOfStream) {
            eos = true;
            break;
        }
    }
    std::vector<float>& values = vufValues;
    while (pos != end) {
        AnaFrame* B = *pos;
        auto& h = B->fhead;
        if (h.mEndOfStream) {
            pos = end;
            mVufKeepSet = false;
            return end;
        }
        const double t = h.mInTime;
        // Negative when an estimate was requested: a 2048-sample window at 48 kHz with mVUF -4
        // gives -21.3 ms, so the median spans 21.3 ms to either side. Hence t - half is the later
        // edge and t + half the earlier one.
        const double half = h.mWindowLength * 0.125 * samplePeriod * h.mVUF;
        // The later edge is not covered yet, so wait for more frames. After the end of the stream
        // nothing more will come, and the median makes do with what is queued.
        if (!eos && tLast < t - half) return keep;
        // An onset marks all earlier raw values with -1, which the >= 0 tests below reject, so
        // medians from here on do not mix in frames from before the onset.
        if (vufEstimated && B->transOnset)
            for (Position p = frameQueue.begin(); p != pos; ++p) (*p)->vufFreq = -1.0f;

        values.clear();
        values.push_back(B->vufFreq);
        Position reached = pos;
        if (half < 0) {
            for (Position p = std::next(pos); p != frameQueue.end(); ++p) {
                const AnaFrame* f = *p;
                if (f->fhead.mEndOfStream || f->fhead.mInTime > t - half) break;
                if (!f->mIsZero && f->vufFreq >= 0) values.push_back(f->vufFreq);
            }
            if (pos != frameQueue.begin()) {
                if (!B->mIsZero && h.mvTransp.empty() && !vufFinalizeWarned.exchange(true))
                    std::fprintf(stderr, "internal inconsistency in finalizeVUF detected, please send your command "
                                         "line and parameter files to the maintainers. Thanks\n");
                Position p = pos;
                do {
                    --p;
                    // Set before the time test, so the first frame beyond the earlier edge is kept
                    // too. The scan reads raw vufFreq values, not finished cut-offs, so smoothing
                    // does not feed on itself.
                    reached = p;
                    const AnaFrame* f = *p;
                    if (f->fhead.mInTime < t + half) break;
                    if (!f->mIsZero && f->vufFreq >= 0) values.push_back(f->vufFreq);
                } while (p != frameQueue.begin());
            }
        }
        const float median = vufMedian(values);
        h.mVUF = vuFac * median;
        // The forced minimum is scaled by vuFac like the median and wins when it is larger.
        h.mVUF = std::max(static_cast<double>(vuFac * B->vufAux), h.mVUF);

        // The voiced centroid: the centroid of the sinusoidal bins below the cut-off.
        const auto& a = B->mAmp;
        const auto& c = B->mBinClass;
        if (c.empty()) {
            h.mVufAux = 0;
        } else {
            const int K = std::clamp(static_cast<int>(std::lrint(h.mVUF / binWidth)), 0,
                                     std::min(fftSize / 2, std::min(a.size(), c.size()) - 1));
            double E = 0, M = 0;
            for (int k = 0; k <= K; ++k)
                if (c[k] != 0) {
                    const double s2 = static_cast<double>(a[k]) * a[k];
                    E += s2;
                    M += k * s2;
                }
            // Energy-weighted mean bin: amplitudes 2 at bin 10 and 1 at bin 20 give (40 + 20) / 5
            // = bin 12. No sinusoidal energy gives 0, which also avoids dividing by zero.
            const double gc = E > 0 ? M / E * binWidth : 0.0;
            h.mVufAux = std::min(h.mVUF, std::max(h.mVufAux, gc));
        }

        // The sinusoid spectrum: levelled below the strongest sinusoid, cleared above the cut-off.
        const auto& maxima = B->mPeakBins;
        const auto& b = B->mRegionBounds2;
        auto& sin = h.mvSinCplx;
        const auto& X = B->mvOriCplx;
        // Region m spans b[m] up to but excluding b[m + 1], so there must be one more bound than
        // there are peaks.
        if (!maxima.empty() && !sin.empty() && b.size() > maxima.size()) {
            // S is the strongest peak below the cut-off, A the first peak at or above it, or -1 if
            // there is none. With vufOn false both stay 0: nothing is levelled and the spectrum is
            // cleared from the first region on.
            int S = 0, A = 0;
            if (vufOn) {
                A = -1;
                for (int j = 0; j < maxima.size(); ++j) {
                    if (!(static_cast<float>(maxima[j] * binWidth) < h.mVUF)) {
                        A = j;
                        break;
                    }
                    if (a[maxima[j]] > a[maxima[S]]) S = j;
                }
            }
            if (S != 0 && maxima[S] < X.size()) {
                const float xs = std::abs(X[maxima[S]]);
                const int from = B->mRegionBounds[0] == maxima[0] ? 1 : 0;
                for (int m = from; m < S; ++m) {
                    const int lo = std::max(b[m], 0), hi = std::min({b[m + 1], sin.size(), X.size()});
                    if (c[maxima[m]] == SNPeakClasses::cNoise) {
                        for (int k = lo; k < hi; ++k) sin[k] = X[k];
                    } else {
                        const float xm = maxima[m] < X.size() ? std::abs(X[maxima[m]]) : 0.0f;
                        // The square root closes half the level gap in dB: a peak of 0.25 under a
                        // strongest peak of 1 gets gain 2 and ends at 0.5. Noise regions are
                        // copied without gain.
                        const float g = xm > 0 ? std::sqrt(xs / xm) : 0.0f;
                        for (int k = lo; k < hi; ++k) sin[k] = X[k] * g;
                    }
                }
            }
            if (A >= 0) {
                const int i = std::max(b[A], 0);
                for (int k = i; k < sin.size(); ++k) sin[k] = zorevi::cplx<float>();
                // The last class bin must not point into the cleared part; it moves below it and
                // then down past zero bins, reaching -1 if nothing is left.
                if (h.mLastClassBin >= i) {
                    h.mLastClassBin = i - 1;
                    while (h.mLastClassBin >= 0 && sin[h.mLastClassBin] == zorevi::cplx<float>()) --h.mLastClassBin;
                }
            }
        }
        // Without a median width, the frame before this one is kept, or this one if it is the
        // first in the queue.
        keep = half < 0 ? reached : (pos == frameQueue.begin() ? pos : std::prev(pos));
        mVufKeep = keep;
        mVufKeepSet = true;
        ++pos;
    }
    return keep;
}
