// Peak processing in the synthesis ("-syntr"): the analysis only measures the peaks of its frames;
// the synthesis module moves them (transposition in the spectral domain) or rescales their
// sinusoid and noise parts (voiced/unvoiced remix) just before it synthesises the frame, then
// transforms and applies the frame's spectral envelope. The peak arithmetic is the peak
// processor's, the envelope work the envelope processor's; this file decides which of their
// operations run, in which order and with which values.
//
// Thread: the synthesis module's. Work vectors keep their storage from frame to frame.

#include <algorithm>
#include <cmath>
#include <vector>

#include "envelope/envelope_processor.h"
#include "fft_convert.h"
#include "frames/data_frame_ana.h"
#include "globals/globals.h"
#include "modules/canal.h"
#include "peaks/peak_estimator.h"
#include "peaks/peak_processor.h"
#include "peaks/remix_gains.h"
#include "synthesis/synthese.h"
#include "tmx/exceptions.h"

namespace {

// A remix gain at the frame's time: 1 when the option did not give it.
float peakStageGain(tmx_2_99_122::ParameterHandler<false>& gain, const FrameHeader& h) {
    return gain.isInitialised() ? boundedRemixGain(gain(h.mInTime, h.mvRtParams)) : 1.0f;
}

// Refers the phases of the frame's complex spectrum to the centre of its window (the analysis
// leaves them referred to the start of its buffer unless it centred them already).
void peakStageCentrePhases(DataFrameAna& ana, int fftSize) {
    if (ana.mOriCplxRefPos == 0)
        throw tmx_2_99_122::InternalError("sfpProcessPeaks:: uninitialized ana->mOriCplxRefPos\n", -1);
    if (ana.mOriCplxRefPos == 1) return;
    float* p = reinterpret_cast<float*>(ana.mvOriCplx.data());
    libfft::phdetrendc(p, p + 2 * ana.mvOriCplx.size(), p, ana.fhead.mWindowLength, fftSize, 1);
    ana.mOriCplxRefPos = 1;
}

}  // namespace

void Module_Synthese::sfpProcessPeaks(DataFrameAna& ana) {
    FrameHeader& h = ana.fhead;
    if (!mSinProcessing || h.mEndOfStream) return;
    tmx_internal::EnvelopeProcessor& envelope = *mEnvelopeProcessor;
    PeakProcessor& peaks = *mPeakProcessor;
    envelope.prepEnvWeights(&ana);
    if (!h.mHasExt) h.throwError("Module_Synthese::sfpProcessPeaks", "cannot retrieve extended header info\n");
    h.mvBinShift.clear();
    const int phaseCount = ana.mPha.size();
    if (mPeakPhase.empty()) {
        mPeakPhase.assign(phaseCount, 0.0f);
        mPeakPhase2.assign(phaseCount, 0.0f);
    }

    // The factors of the frame (positions in samples) decide between moving the peaks and
    // rescaling them in place: automatic mode moves them unless the frame is resampled down.
    mTimeScratch.assign(h.origTimes.begin(), h.origTimes.end());
    mFactorScratch.assign(h.mvTransp.begin(), h.mvTransp.end());
    mFactorScratch.resize(std::min(mTimeScratch.size(), mFactorScratch.size()));
    mTimeScratch.resize(mFactorScratch.size());
    for (double& t : mTimeScratch) t *= h.mSampleRate;
    const bool spectral =
        mAnaMode == 2 || (mAnaMode == 1 && static_cast<float>(getMeanDilate(mTimeScratch, mFactorScratch)) < 1.0000001f);

    if (spectral) {
        for (int i = 0; i < static_cast<int>(mTimeScratch.size()); ++i)
            mTimeScratch[static_cast<std::size_t>(i)] = h.origTimes[i] * mSampleRate;
        const float meanTransp = static_cast<float>(getMeanTransp(mTimeScratch, mFactorScratch));
        if (!ana.mIsZero) peakStageCentrePhases(ana, mFftSize);
        // The shifted spectrum (one-sided, DC to Nyquist) and its sinusoids, zeroed in place.
        const int count = ana.mvOriCplx.size();
        peaks.mShiftedCplx.assign(count + 1, zorevi::cplx<float>());
        peaks.mShiftedSinCplx.assign(h.mvSinCplx.size(), zorevi::cplx<float>());
        const int windowIndex = getWindowIndex(h.mWindowLength);
        const std::vector<PeakSLInfo2<float>*>& estimators = mGlobals->peakInfos[mTrack == 0 ? 0 : 1];
        const PeakSLInfo2<float>* estimator =
            windowIndex < static_cast<int>(estimators.size()) ? estimators[static_cast<std::size_t>(windowIndex)] : nullptr;
        const float noiseGain = peakStageGain(mNoiseMix, h);
        const float sinGain = peakStageGain(mSinMix, h);
        if (ana.mIsZero) {
            // Nothing to move: the phases are kept for the next frame's history.
            mPeakPhase.resize(phaseCount);
            for (int k = 0; k < phaseCount; ++k) mPeakPhase[k] = ana.mPha[k];
            mPeakPhase.setColumn(ana.mPha.isColumn());
            mPeakPhase2.fill(0.0f);
        } else {
            if (!estimator)
                throw tmx_2_99_122::InternalError("Module_Synthese::sfpProcessPeaks", "no peak estimator for the window\n",
                                                  -1);
            peaks.prepareTransientRemix(ana);
            if (count > 0) peaks.mShiftedCplx[0] = zorevi::cplx<float>(ana.mvOriCplx[0].real() * noiseGain, 0.0f);
            const float lastTransp = h.mvTransp.empty() ? 1.0f : static_cast<float>(h.mvTransp[h.mvTransp.size() - 1]);
            peaks.shiftPeaksAS(ana, *estimator, meanTransp, lastTransp, noiseGain, sinGain, mUseResidual, ana.mTransMask);
            // Moved peaks keep their phase history: the module's per-bin phases follow them.
            if (h.mPhaseRemap == 1) {
                const float binHz = static_cast<float>(mBinWidth);
                ana.reMapPhaseBins(mPhaseReMap, mPeakPhase, mReMapScratch, binHz);
                ana.reMapPhaseBins(mPhaseReMap, mPeakPhase2, mReMapScratch, binHz);
                for (FloatVec* v : {&mAnaPhase, &mShapePrevAmp, &mShapeRefPhase}) {
                    if (v->empty()) continue;
                    mReMapValues.assign(v->begin(), v->end());
                    ana.reMapPhaseBins(mPhaseReMap, mReMapValues, mReMapScratch, binHz);
                    std::copy(mReMapValues.begin(), mReMapValues.end(), v->begin());
                }
            } else if (h.mPhaseRemap == -1) {
                ana.prepPhaseReMap(mPhaseReMap, static_cast<float>(mBinWidth));
            }
            // The packed spectrum of the frame (DC and a zero Nyquist value in its first pair).
            std::copy(peaks.mShiftedCplx.begin(), peaks.mShiftedCplx.begin() + count, ana.mvOriCplx.begin());
            peaks.reconstructAPF(ana, mPeakPhase, mPeakPhase2, true, mGlobals->sse2Support);
            peaks.mFirstFrame = false;
        }
        envelope.transformEnvelope(&ana, &peaks, false, false);
        envelope.applyEnv(&ana, nullptr);
        return;
    }

    // Remix: the peaks stay where they are.
    const bool sinGiven = mSinMix.isInitialised();
    if (sinGiven && mUseResidual && !ana.mIsZero && !ana.mvCplxAux.empty()) peakStageCentrePhases(ana, mFftSize);
    peaks.prepareTransientRemix(ana);
    if (!ana.mIsZero) {
        double limit = mSampleRate;
        if (mMixBelowVuf)
            limit = std::max(0.0, h.mVUF);
        else if (mMixBelowNF0 != 0)
            limit = std::max(0.0, static_cast<double>(mMixBelowNF0) * h.mF0);
        const std::vector<PeakSLInfo2<float>*>& estimators = mGlobals->peakInfos[mTrack == 0 ? 0 : 1];
        const PeakSLInfo2<float>* estimator = nullptr;
        if (!estimators.empty()) {
            const int windowIndex = getWindowIndex(h.mWindowLength);
            if (windowIndex < static_cast<int>(estimators.size()))
                estimator = estimators[static_cast<std::size_t>(windowIndex)];
        }
        peaks.scalePeaks(ana, estimator, sinGiven, peakStageGain(mSinMix, h), peakStageGain(mNoiseMix, h), mUseResidual,
                         limit, mPeakPhase, mAnaMode == 1 ? &mPeakPhase2 : nullptr);
    } else if (mAnaMode == 1) {
        mPeakPhase.fill(0.0f);
        mPeakPhase2.fill(0.0f);
    }
    envelope.transformEnvelope(&ana, &peaks, false, false);
    envelope.applyEnv(&ana, nullptr);
    peaks.mFirstFrame = false;
}
