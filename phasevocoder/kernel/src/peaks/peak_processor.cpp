// The peak processor: construction from the analysis options, sizing and reset.

#include "peaks/peak_processor.h"

#include "globals/globals.h"

const char* version_peak_processor() { return "peak_processor 1.0"; }

PeakProcessor::PeakProcessor(Globals* globals, const ParametresAnalyseur& params, int channel, int /*track*/)
    : mGlobals(globals) {
    mUseTransients = params.preserveTrans;
    auto& rt = globals->rtParams;

    // Relaxation is on only when given; a fixed negative value switches it off (a negative value
    // that may change, from a real-time slot or a break-point file of several points, keeps it).
    mRelaxTime.text = params.tdRelax;
    mRelaxTime.init_nosc_from_local(rt, channel, 0.0f);
    if (mRelaxTime.isInitialised() && mRelaxTime.getSlot() < 0 && mRelaxTime.getCount() <= 1 &&
        mRelaxTime(0.0, rt) < 0.0f)
        mRelaxTime.reset();
    if (mRelaxTime.isInitialised()) {
        mRelaxTo.text = params.tdRelaxTo;
        mRelaxTo.init_from_local(rt, channel, 1.0f);
    }
    mRestartAmpFac.text = params.tdAmpFac;
    mRestartAmpFac.init_from_local(rt, channel, 1.0f);

    mForceRelax = params.tdForceRelax;
    mReplaceThresh = params.vuReplaceGain;
    mReplaceSet.assign(params.vuReplacePartials.begin(), params.vuReplacePartials.end());
}

namespace {
// Resizes a per-bin vector to n with zeros for new elements; one of that length is left as it is.
template <class V>
void peakProcSizeTo(V& v, int n) {
    if (v.size() != n) v.resize(n);
}
}  // namespace

void PeakProcessor::setSize(int fftSize, double sampleRate) {
    mFftSize = fftSize;
    mSampleRate = sampleRate;
    mSamplePeriod = 1.0 / sampleRate;
    mBinWidth = static_cast<float>(sampleRate / fftSize);
    const int half = fftSize / 2 + 1;
    if (mUseTransients) {
        if (mRelaxTime.isInitialised()) {
            peakProcSizeTo(mTransientWeight, half);
            peakProcSizeTo(mTransientEnv, half);
        }
        peakProcSizeTo(mTransientRefAmp, half);
    }
    mShiftedCplx.reserve(half);
    mShiftedSinCplx.reserve(fftSize);
    mHarmClass.assign(fftSize, 0);
    peakProcSizeTo(mHarmPhase, fftSize);
    mPartialPhases.reserve(fftSize + 2);
    for (Vec<float>* v : {&mPartialAmps, &mPartialFreqs, &mPulseScores, &mWorkPhases, &mAlignedPhases})
        v->reserve(fftSize);
    for (Vec<Complex>* v : {&mPeakCplx, &mShiftWorkA, &mShiftWorkB}) v->reserve(fftSize);
    // The per-harmonic lists of the peak replacement: at most one harmonic per bin.
    mHarmRange.reserve(static_cast<std::size_t>(fftSize));
    mHarmTargetRange.reserve(static_cast<std::size_t>(fftSize));
    for (Vec<int>* v : {&mHarmMaxBin, &mHarmPeakBin, &mHarmSource}) v->reserve(fftSize);
    mHarmMag.reserve(fftSize);
    mLobeLocks.reserve(half);
    mPrevPhases.reserve(half);
}

void PeakProcessor::reset() {
    mTransientRefAmp.fill(0.0f);
    mTransientEnv.fill(0.0f);
    mTransientWeight.fill(0.0f);
    mFirstFrame = true;
    mShiftedCplx.clear();
}
