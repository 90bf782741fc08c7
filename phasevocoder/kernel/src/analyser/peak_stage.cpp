// The analyser's peak processing stage: for every frame the envelope stage has passed, the
// sinusoidal peaks are shifted to their transposed frequencies (transposition in the spectral
// domain), or kept in place and remixed (sinusoid and noise gains of "-vu_remix"), or, when the
// synthesis processes the peaks itself, only estimated; then the envelope correction is applied.
// Runs on the analysis' thread; allocates only on the first frames (work vectors).

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analyser/fft.h"
#include "fft_convert.h"
#include "globals/globals.h"
#include "modules/canal.h"
#include "peaks/peak_estimator.h"
#include "tmx/exceptions.h"

// Waiting frames are taken from the queue one by one, and their spectrum is shifted, remixed or
// only measured, depending on synTrans, the track and the transposition mode. initPeakStage reads
// the options first, since connectPeakStage uses them to decide whether estimators are needed and
// to acquire one per window. At run time afpProcessPeaks advances the stage's queue position and
// hands each frame with signal data to processFramePeaks. That method centres the phases before an
// estimator reads the spectrum, and ends with the envelope correction unless the synthesis does
// the peak work.
const char* version_analyse_peakmod_fft() { return "analyse-peakmod-fft 2.99.122"; }
const char* version_peakmod_sinas() { return "peakmod-sinas 2.99.122"; }

// The nearest window length wins, and the strict comparison keeps the lower index on ties: with
// lengths 1024 and 2048, a size of 1536 is 512 away from both and gives index 0. An empty list
// throws.
int Globals::getWindowIndex(int track, int windowSize) const {
    const auto& lengths = windowLengths[track == 0 ? 0 : 1];
    const int c = lengths ? static_cast<int>(lengths->size()) : 0;
    if (c == 0) ZOREVI_THROW("min/max_elem called for empty expression \n");
    if (c == 1) return 0;
    int best = 0;
    int bestDistance = std::abs((*lengths)[0] - windowSize);
    for (int i = 1; i < c; ++i) {
        const int d = std::abs((*lengths)[static_cast<std::size_t>(i)] - windowSize);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void Fft::initPeakStage(ParametresAnalyseur* p) {
    peakParams = p;
    parseRemixGains(p->vuRemix, vuSinMix, vuNoiseMix, vuMixBelowVuf, vuMixBelowNF0, globals()->rtParams, channel);
    vuSinMixActive = vuSinMix.isInitialised();
    // "-vu_res" asks for the residual of the estimated sinusoids.
    vuMixUseResidual = p->vuRes || p->vuMixUseResidual;
}

bool Fft::needsPeakEstimators() const {
    if (mIsTEnvModule) return false;
    const bool envPeaks = mEnvProc && mEnvProc->mNeedSinPeakModels;
    if (synTrans)
        return vuSinMixActive || transpositionMode != 0 || envPeaks || vufOn || rndForce || sinClassA || sinClassB;
    // This must cover the cases in which processFramePeaks asks for an estimator: a shift, which
    // needs a transposition mode, and a remix that uses the residual. If one were left out,
    // peakEstimatorFor would throw on the first such frame.
    return transpositionMode != 0 || (vuSinMixActive && vuMixUseResidual);
}

void Fft::connectPeakStage() {
    if (!needsPeakEstimators()) return;
    Globals* g = globals();
    const int t = track();
    // Every window the frames may use, so that the stage never builds one while it runs.
    const int windows = static_cast<int>(g->windowBank[t].size());
    for (int i = 0; i < windows; ++i) acquirePeakEstimator(*g, t, i, fftSize, *peakParams);
    peakTimes.reserve(16);
    peakFactors.reserve(16);
}

// The reference position makes the call repeatable: 0 is an error, 1 means already centred, and
// another value is converted once and then set to 1. Without that mark a second call would turn
// the phases again.
void Fft::centrePhases(AnaFrame& f) const {
    if (f.mOriCplxRefPos == 0)
        throw tmx_2_99_122::InternalError("afpProcessPeaks:: uninitialized ana->mOriCplxRefPos\n", -1);
    if (f.mOriCplxRefPos == 1) return;
    float* p = reinterpret_cast<float*>(f.mvOriCplx.data());
    libfft::phdetrendc(p, p + 2 * f.mvOriCplx.size(), p, f.fhead.mWindowLength, fftSize, 1);
    f.mOriCplxRefPos = 1;
}

const PeakSLInfo2<float>& Fft::peakEstimatorFor(const AnaFrame& f) const {
    Globals* g = globals();
    const int t = track();
    const int i = g->getWindowIndex(t, f.fhead.mWindowLength);
    const auto& list = g->peakInfos[t];
    if (i >= static_cast<int>(list.size()) || !list[static_cast<std::size_t>(i)])
        throw tmx_2_99_122::InternalError("Fft::afpProcessPeaks", "no sinusoid estimator for the frame's window\n", -1);
    return *list[static_cast<std::size_t>(i)];
}

// Averages the frame's transposition factors over their times, which rate converts to samples.
// Surplus entries of the longer list are ignored, and a frame without entries counts as
// untransposed, 1.0.
double Fft::frameMeanFactor(const AnaFrame& f, double rate, bool dilate) {
    const auto& h = f.fhead;
    const int n = std::min(h.origTimes.size(), h.mvTransp.size());
    if (n == 0) return 1.0;
    peakTimes.resize(static_cast<std::size_t>(n));
    peakFactors.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        peakTimes[static_cast<std::size_t>(i)] = h.origTimes[i] * rate;
        peakFactors[static_cast<std::size_t>(i)] = h.mvTransp[i];
    }
    return dilate ? getMeanDilate(peakTimes, peakFactors) : getMeanTransp(peakTimes, peakFactors);
}

bool Fft::peaksReady() { return waitingFrames(1) > 0; }

Fft::Position Fft::afpProcessPeaks() {
    Position& pos = stageIter[kPeaks];
    // The order of the two tests matters: paceTakes may use up a grant, so it is asked only once a
    // frame is known to wait. Frames skipped by the continue still move the position on.
    for (; peaksReady() && paceTakes(); ++pos) {
        AnaFrame* f = *pos;
        if (mIsTEnvModule || f->fhead.mEndOfStream) continue;
        processFramePeaks(*f);
    }
    return endPos();
}

void Fft::processFramePeaks(AnaFrame& f) {
    auto& h = f.fhead;
    if (!h.mHasExt) h.throwError("Fft::afpProcessPeaks", "cannot retrieve extended header info\n");
    h.mvBinShift.clear();
    const int bins = f.mAmp.size();
    if (peakPhaseScratch.empty()) {
        peakPhaseScratch.resize(bins);
        peakPhaseOffsets.resize(bins);
    }
    const bool silent = f.mIsZero;
    const int slot = track();
    Globals* g = globals();
    PeakProcessor& pp = *peakProcessor;
    const double t = h.mInTime;

    // Peak processing in the synthesis: the synthesis needs the sinusoidal parameters only.
    if (synTrans) {
        if (!silent && needsPeakEstimators()) {
            centrePhases(f);
            pp.extractSinusoidalParameters(f, peakEstimatorFor(f), f.mTransMask);
        }
        return;
    }

    bool shift = false;
    if (slot == 1) shift = false;
    else if (transpositionMode == 2) shift = true;
    else if (transpositionMode == 1)
        // Transposed upward on average (or not at all): shifted; downward: resampled, peaks kept.
        shift = static_cast<float>(frameMeanFactor(f, h.mSampleRate, true)) < 1.0000001192092896f;

    if (shift) {
        const float meanTransp = static_cast<float>(frameMeanFactor(f, sampleRate, false));
        if (!silent) centrePhases(f);
        const int n = f.mvOriCplx.size();
        pp.mShiftedCplx.assign(n + 1, zorevi::cplx<float>());
        pp.mShiftedSinCplx.assign(h.mvSinCplx.size(), zorevi::cplx<float>());
        const float noiseGain = vuNoiseMix.isInitialised() ? boundedRemixGain(vuNoiseMix(t, h.mvRtParams)) : 1.0f;
        const float sinGain = vuSinMixActive ? boundedRemixGain(vuSinMix(t, h.mvRtParams)) : 1.0f;
        // A silent frame has no peaks to move; its own phases are passed on with zero offsets.
        if (silent) {
            const auto& P = f.mPha;
            peakPhaseScratch.resize(P.size());
            for (int k = 0; k < P.size(); ++k) peakPhaseScratch[k] = P[k];
            peakPhaseOffsets.fill(0.0f);
        } else {
            const PeakSLInfo2<float>& estimator = peakEstimatorFor(f);
            pp.prepareTransientRemix(f);
            if (n > 0) pp.mShiftedCplx[0] = zorevi::cplx<float>(f.mvOriCplx[0].real() * noiseGain, 0.0f);
            const float endTransp = h.mvTransp.empty() ? 1.0f : static_cast<float>(h.mvTransp[h.mvTransp.size() - 1]);
            pp.shiftPeaksAS(f, estimator, meanTransp, endTransp, noiseGain, sinGain, vuMixUseResidual, f.mTransMask);
            // The shifted spectrum is built in a separate buffer with one bin to spare, and only
            // the n bins of the frame are copied back. reconstructAPF comes after this copy, so
            // that it is given the frame with its new spectrum.
            std::copy(pp.mShiftedCplx.begin(), pp.mShiftedCplx.begin() + n, f.mvOriCplx.begin());
            pp.reconstructAPF(f, peakPhaseScratch, peakPhaseOffsets, true, g->sse2Support);
            pp.mFirstFrame = false;
        }
        applyEnvelopeCorrection(f);
        return;
    }

    // Peaks kept in place: the remix.
    if (vuSinMixActive && vuMixUseResidual && !silent && !f.mBinClass.empty()) centrePhases(f);
    pp.prepareTransientRemix(f);
    if (!silent) {
        // The sample rate lies above the frequency of every bin, so by default there is no limit.
        // A multiple of 4 with an F0 of 200 limits the remix at 800, and negative values become 0.
        double limit = sampleRate;
        if (vuMixBelowVuf) limit = std::max(h.mVUF, 0.0);
        else if (vuMixBelowNF0 != 0) limit = std::max(static_cast<double>(vuMixBelowNF0) * h.mF0, 0.0);
        // A gain not given is neutral.
        const float sinGain = vuSinMixActive ? boundedRemixGain(vuSinMix(t, h.mvRtParams)) : 1.0f;
        const float noiseGain = vuNoiseMix.isInitialised() ? boundedRemixGain(vuNoiseMix(t, h.mvRtParams)) : 1.0f;
        const bool estimate = vuSinMixActive && vuMixUseResidual && !f.mBinClass.empty();
        pp.scalePeaks(f, estimate ? &peakEstimatorFor(f) : nullptr, vuSinMixActive, sinGain, noiseGain,
                      vuMixUseResidual, limit, peakPhaseScratch, transpositionMode == 1 ? &peakPhaseOffsets : nullptr);
    } else if (transpositionMode == 1) {
        // Zeroes replace the previous frame's values, which would otherwise remain in the shared
        // work vectors.
        peakPhaseScratch.fill(0.0f);
        peakPhaseOffsets.fill(0.0f);
    }
    applyEnvelopeCorrection(f);
    pp.mFirstFrame = false;
}
