// The analyser's sinusoid classification stage: the thresholds measured at window set-up, the
// class vector, sinusoid spectrum and raw voiced/unvoiced cut-off of every new frame.

#include <algorithm>

#include "analyser/fft.h"
#include "globals/globals.h"
#include "peaks/sin_classify.h"
#include "peaks/vuv_frequency.h"
#include "window/tmx_window.h"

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
    const int minWindow = std::max(g->minWindowLength[track()], 1);
    while (pos != endPos()) {
        AnaFrame* f = *pos;
        if (!f->fhead.mHasExt) f->fhead.throwError("Fft::afpClassifySinusoids", "cannot retrieve extended header info\n");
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
            f->vufFreq = static_cast<float>(std::max(h.mVUF, 0.0));
            h.mVUF = -4.0;
        } else {
            if (h.mVUF < 0) vufEstimated = true;
            if (vufEstimated) {
                VufBandSettings s;
                {
                    std::lock_guard<std::mutex> lock(g->sinThresholds.mutex);
                    s.noisthresh = g->sinThresholds.noisthresh;
                }
                const int W = std::max(h.mWindowLength, 1);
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
                f->vufFreq = getVufFromSinuoids2(*f, firstSinBin, s, vufSinAmp, centroid, forced);
                h.mVufAux = centroid;
                f->vufAux = forced;
            } else {
                f->vufFreq = static_cast<float>(h.mVUF);
                h.mVUF = 0.0;
                h.mVufAux = 0.0;
            }
        }
        storeSinusoidSpectrum(*f);
    }
    return pos;
}
