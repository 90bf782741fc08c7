#include "modules/canal_data.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "frames/data_frame_ana.h"
#include "frames/fft_frame.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

ModuleID Module_Canal_Data::mCanalDataID;

namespace {

constexpr double kEpsSRealData = 1.1920928955078125e-07;

// The FFT size of the track grown to hold the window, as the sound input channel does.
void growFftSize(ParametresCanal& p, ParametresAnalyseur& ana, double sampleRate) {
    const double need = std::max(std::nearbyint(p.maxWindowSeconds * sampleRate), p.maxWindowSamples);
    if (ana.fftSize >= need) return;
    int n = 1;
    while (n < need) n *= 2;
    if (ana.fftOversampling > 0) {
        n <<= ana.fftOversampling;
        ana.fftOversampling = 0;
    } else if (ana.fftOversampling < 0) {
        ComplexWarning(LookupMessage("leccmd:Mtoobig"), static_cast<int>(need), ana.fftSize, n);
    }
    ana.fftSize = n;
}

template <class F>
auto orDie(const char* factory, F&& make) {
    try {
        return make();
    } catch (const std::bad_alloc& e) {
        MessageDie(LookupMessage("general:bad_alloc"), factory, e.what());
    }
}

}  // namespace

void Module_Canal_Data::reset() {
    firstFrame = 1;
    mGlobals->inputFrames = 0;
}

Module_Canal_Data_Mem::Module_Canal_Data_Mem(Globals* g, ParametresCanal* p, ParametresAnalyseur* a,
                                             std::int32_t channel, std::int32_t track)
    : Module_Canal_Data(g, "module canal data", kModuleDataInput, channel, track), mParams(p) {
    sampleRate = p->sampleRate;
    windowLength = static_cast<std::int32_t>(p->windowSamples);
    fftSize = a->fftSize;
    if (channel == 0 && track == 0) g->inputStartEnd = &mStartEnd;
    if (track != p->track) MessageDie("bug in new_canal_data_mem :: track number does not match\n");
    if (!(sampleRate > 0) || windowLength < 2 || fftSize < windowLength)
        throw tmx_2_99_122::ParameterError("new_canal_data_mem", "spectrum input needs a sample rate, a window and an FFT size that holds it", -1);
    g->breakPoints.initBP(track == 0 ? BP_WINDOW1 : BP_WINDOW2, windowLength / sampleRate);
    g->initWindows(track == 0 ? 0 : 1, sampleRate);
    a->dataType = 256;
    mOut = new_connexion(fftSize + 2, 256, true, FloatAllocator());
    mOut->fhead.mSampleRate = sampleRate;
    mOut->mSourceType = mType;
    mOut->mOwner = this;
    mSex = kRoleSource;
    mConnected = 1;
    reset();
}

void Module_Canal_Data_Mem::reset() {
    Module_Canal_Data::reset();
    const int t = mTrack == 0 ? 0 : 1;
    hopLength = static_cast<float>(std::nearbyint(windowLength * 0.125));
    const double half = std::nearbyint((windowLength - 1) * 0.5);
    position = static_cast<std::int64_t>(mParams->centreOnStart ? -(half + hopLength) : -hopLength);
    if (mParams->autoIncrement) mParams->stepSamples = hopLength;
    mStep = std::nearbyint(mParams->stepSamples);
    mGlobals->inputRing[t].assign(static_cast<std::size_t>(fftSize + 2), 0.0f);
    mGlobals->framesRequested[t] = static_cast<std::int32_t>(mStep);
    mGlobals->memoryInput[t] = true;
    mGlobals->frameInput[t] = true;
}

std::int32_t Module_Canal_Data_Mem::run(bool) {
    DataFrame* F = mOut;
    const int t = mTrack == 0 ? 0 : 1;
    FrameHeader& h = F->fhead;
    h.mEndOfStream = mGlobals->inputEnded;
    // Whole spectra are fed with framesRequested cleared, so the channel advances by its own
    // step: otherwise the frame times would never move.
    position += static_cast<std::int64_t>(mStep);
    h.mInTime = ((windowLength - 1) * 0.5 + static_cast<double>(position)) / sampleRate;
    h.mHop = h.mDisplacement = mStep;
    if (!h.mHasExt) h.throwError("Module_Canal_Data_Mem::run", "cannot retrieve extended header info\n");
    h.mWindowLength = h.mLength = windowLength;
    if (firstFrame) {
        if (h.origTimes.size() < 2) h.origTimes.resize(2);
        h.mSegEndTime = h.origTimes[1];
    } else {
        const double first = h.origTimes[0];
        h.origTimes[0] = h.origTimes[1];
        h.origTimes[1] = (windowLength % 2 == 0 ? h.mInTime * sampleRate - 0.5 : h.mInTime * sampleRate) / sampleRate;
        (void)first;
        h.mSegEndTime += std::fabs(h.origTimes[1] - h.origTimes[0]);
    }
    h.mSampleRate = sampleRate;
    const std::vector<float>& ring = mGlobals->inputRing[t];
    const int n = std::min(static_cast<int>(ring.size()), F->mBD.size());
    for (int i = 0; i < n; ++i) F->mBD[i] = ring[static_cast<std::size_t>(i)];
    firstFrame = 0;
    return kRunDelivered;
}

void Module_Canal_Data_Mem::print() {
    ComplexMessage("\n%s\n", LookupMessage("ica-datamem:moduletype"));
    ComplexParamMess(LookupMessage("ica:datafilename"), dataFileName);
    ComplexParamMess(LookupMessage("ica:M"), windowLength);
    ComplexParamMess(LookupMessage("ica-data:nchans"), fftSize / 2 + 1);
}

Module_Canal_Data_Mem* new_canal_data_mem(Globals* g, ParametresCanal* p, ParametresAnalyseur* a,
                                          std::int32_t channel, std::int32_t track) {
    return orDie("new_canal_data_mem", [&] { return new Module_Canal_Data_Mem(g, p, a, channel, track); });
}

// --- Frames handed in -------------------------------------------------------------------------

ICanalSpecData::ICanalSpecData(Globals* g, std::int32_t channel, std::int32_t track, ParametresCanal& p,
                               std::int32_t kind, std::int32_t code, const char* name)
    : Module_Canal_Base(g, name, kind, channel, track) {
    mOutCode = code;
    mSex = kRoleSource;
    sampleRate = p.sampleRate;
    if (channel == 0 && track == 0) g->inputStartEnd = &mStartEnd;
    if (p.windowSamples > 0 && sampleRate > 0)
        g->breakPoints.initBP(track == 0 ? BP_WINDOW1 : BP_WINDOW2, p.windowSamples / sampleRate);
    growFftSize(p, track == 0 ? g->analysis1 : g->analysis2, sampleRate);
    ParametresOcanalSon& out = g->outSoundDefaults;
    out.samplePacking = 0;
    out.sampleSize = 4;
    out.outputName = "-";
}

DataFrame* ICanalSpecData::entry(int index) {
    auto& list = mGlobals->inputFrameLists[mTrack == 0 ? 0 : 1];
    return index >= 0 && index < list.size() ? list[index] : nullptr;
}

std::int32_t ICanalSpecData::run(bool) {
    auto& list = mGlobals->inputFrameLists[mTrack == 0 ? 0 : 1];
    if (list.size() > mChannel && list[mChannel]) {
        copyFrame();
        list[mChannel] = nullptr;
        mOut->fhead.mEndOfStream = false;
        return kRunDelivered;
    }
    if (mGlobals->inputEnded) {
        mOut->fhead.mEndOfStream = true;
        return kRunEnd;
    }
    return kRunNothing;
}

DataFrame* ICanalSpecData::connect(DataFrame*) {
    throw tmx_2_99_122::InternalError("ICanalSpecData::connect", " connect should never be called for an input module", -1);
}

void ICanalSpecData::reset() {
    mGlobals->inputFrames = 0;
}

ICanalFftFrame::ICanalFftFrame(Globals* g, std::int32_t channel, std::int32_t track, ParametresCanal& p)
    : ICanalSpecData(g, channel, track, p, kModuleSpectrumInput, eMULTI_REP, "spectral data memory input module") {
    const ParametresAnalyseur& ana = track == 0 ? g->analysis1 : g->analysis2;
    mOut = new FftFrame(ana.fftSize + 2, FloatAllocator());
    mOut->mOwner = this;
    mOut->mCode = mOutCode;
    mOut->fhead.mSampleRate = sampleRate;
}

void ICanalFftFrame::copyFrame() {
    DataFrame* p = entry(mChannel);
    if (!p) throw tmx_2_99_122::InternalError("ICanalFftFrame::copyFrame input pointer is zero", -1);
    if (p->mFrameClass != eFrameFftFrame) {
        CreateMessageString(mScratch, "ICanalFftFrame::copyFrame input pointer with frame tag not supported %d\n",
                            p->mFrameClass);
        throw tmx_2_99_122::InternalError(mScratch, -1);
    }
    mOut->assignTo(*p);
    mGlobals->inputFrameLists[mTrack == 0 ? 0 : 1][mChannel] = nullptr;
    if (mGlobals->frameHop >= 0) mOut->fhead.mHop = mGlobals->frameHop;
}

void ICanalFftFrame::print() {
    ComplexMessage("\n%s\n", LookupMessage("ica-dataspec:moduletype"));
}

ICanalDataFrame::ICanalDataFrame(Globals* g, std::int32_t channel, std::int32_t track, ParametresCanal& p)
    : ICanalSpecData(g, channel, track, p, kModuleAnalysisInput, 0, "analysis data memory input module") {
    const ParametresAnalyseur& ana = track == 0 ? g->analysis1 : g->analysis2;
    mOut = new DataFrameAna(ana.fftSize + 2, 0, FloatAllocator());
    mOut->mOwner = this;
    mOut->mCode = mOutCode;
    mOut->fhead.mSampleRate = sampleRate;
    const int t = track == 0 ? 0 : 1;
    if (!g->windowsReady[t].load() && sampleRate > 0) g->initWindows(t, sampleRate);
}

void ICanalDataFrame::reset() {
    ICanalSpecData::reset();
    moduleTime = 0;
    lastFrameTime = 0;
    firstFrame = true;
}

void ICanalDataFrame::copyFrame() {
    Globals* g = mGlobals;
    auto& list = g->inputFrameLists[mTrack == 0 ? 0 : 1];
    DataFrame* F = mOut;
    const int n = std::max(1, static_cast<int>(g->channelCount));
    const int e = list.size();
    const int c = mChannel;
    DataFrame* cur = entry(e - n + c);
    if (!cur) throw tmx_2_99_122::InternalError("ICanalDataFrame::copyFrame input pointer is zero", -1);
    const bool prevSilent = F->mIsZero;
    F->assignTo(*cur);

    if (e > n) {
        std::vector<int> older;
        for (int i = c; i < e - n; i += n) older.push_back(i);
        bool anySilent = false;
        for (int i : older)
            if (list[i] && list[i]->mIsZero) anySilent = true;
        if (F->mFre.size() == 0 || F->mIsZero) {
            for (int i : older) {
                if (list[i]) F->fhead.mDisplacement += list[i]->fhead.mDisplacement;
                list[i] = nullptr;
            }
        } else if (!anySilent && !prevSilent && !firstFrame) {
            // Several analysis steps become one: per bin the mean frequency over the combined
            // displacement, its phase advance taken modulo one cycle around the bin's own.
            const double sr = sampleRate;
            double m = F->fhead.mDisplacement;
            const double nyq = sr * 0.5 - 0.001;
            const int bins = F->mFre.size();
            bool odd = F->mFre[bins - 1] < nyq;
            for (int i = 0; i < bins; ++i) F->mFre[i] = static_cast<float>(F->mFre[i] * m);
            for (int i : older) {
                DataFrame* o = list[i];
                list[i] = nullptr;
                if (!o) continue;
                if (o->mFre.size() > 0 && o->mFre[o->mFre.size() - 1] < nyq) odd = !odd;
                const double w = o->fhead.mDisplacement;
                if (w != 0) {
                    for (int b = 0; b < bins && b < o->mFre.size(); ++b)
                        F->mFre[b] = static_cast<float>(F->mFre[b] + o->mFre[b] * w);
                    m += w;
                }
            }
            F->fhead.mDisplacement = m;
            if (m <= 0) {
                for (int b = 0; b < bins; ++b) F->mFre[b] = cur->mFre[b];
            } else {
                const int N = 2 * (bins - 1);
                const double k = m / N;
                for (int b = 0; b < bins; ++b) {
                    const double u = F->mFre[b] / sr - k * b;
                    F->mFre[b] = static_cast<float>((u - std::round(u) + k * b) * sr / m);
                }
                F->mFre[bins - 1] = static_cast<float>(odd ? sr * 0.5 - 0.1 : sr * 0.5);
                if ((cur->mFrameClass == eFrameDataFrameAna || cur->mFrameClass == eFrameAnaFrame) && !firstFrame)
                    static_cast<DataFrameAna*>(F)->unwrapFreqs(N);
            }
        } else if (F->mCode == AMPFREQPS) {
            for (int b = 0; b < F->mTransBins.size(); ++b) F->mTransBins[b] = true;
            if (!F->fhead.mHasExt) F->fhead.throwError("ICanalDataFrame::copyFrame", "cannot retrieve extended header info\n");
            if (F->mAmp.size() == 0) throw zorevi::error("min/max_elem called for empty vector \n");
            float maxAmp = F->mAmp[0];
            for (int b = 1; b < F->mAmp.size(); ++b) maxAmp = std::max(maxAmp, static_cast<float>(F->mAmp[b]));
            F->fhead.mEnvCoefKind = 1;
            F->fhead.mvEnvCoefs.resize(4);
            F->fhead.mvEnvCoefs[0] = static_cast<float>(F->fhead.mSegEndTime);
            F->fhead.mvEnvCoefs[1] = static_cast<float>(F->fhead.mSegEndTime);
            F->fhead.mvEnvCoefs[2] = 1.0f;
            F->fhead.mvEnvCoefs[3] = maxAmp * F->fhead.mAmpScale;
        }
    }

    FrameHeader& h = F->fhead;
    if (g->analysis1.synTrans && !g->frameParamsGiven) {
        if (g->frameHop >= 0) h.mHop = g->frameHop;
        const double t0 = moduleTime;
        const double t1 = t0 + h.mHop / sampleRate;
        BreakPointDesc& bp = g->breakPoints;
        h.mvDilation.resize(1);
        h.mvDilation[0] = (bp[BP_DILATION](t0, false) + bp[BP_DILATION](t1, true)) / 2.0;
        h.mvTransp.resize(2);
        h.mvTransp[0] = std::exp2(bp[BP_TRANSPOSITION](t0, false) / 1200.0);
        h.mvTransp[1] = std::exp2(bp[BP_TRANSPOSITION](t1, true) / 1200.0);
        h.mEnvTransp = (std::exp2(bp[BP_ENV_TRANSPOSITION](t0, false) / 1200.0) +
                        std::exp2(bp[BP_ENV_TRANSPOSITION](t1, true) / 1200.0)) / 2.0;
        const double ratio = 2.0 / (h.mvTransp[0] + h.mvTransp[1]);
        const int mode = g->analysis1.transpositionMode;
        if (mode == 0 || (mode == 1 && ratio > 1.0 - kEpsSRealData)) h.mvDilation[0] /= ratio;
    }
    h.mvRtParams.resize(g->rtParams.size());
    for (int i = 0; i < g->rtParams.size(); ++i) h.mvRtParams[i] = g->rtParams[i];
    if (!h.mHasExt) h.throwError("ICanalDataFrame::copyFrame", "cannot retrieve extended header info\n");
    if (firstFrame) {
        moduleTime = 0;
        firstFrame = false;
    } else {
        moduleTime += h.mHop / sampleRate;
    }
    lastFrameTime = h.mInTime;
    h.mSegEndTime = moduleTime;
}

void ICanalDataFrame::print() {
    ComplexMessage("\n%s\n", LookupMessage("ica-dataframe:moduletype"));
}

ICanalFftFrame* new_canal_specdata(Globals* g, std::int32_t channel, std::int32_t track, ParametresCanal* p) {
    return orDie("new_canal_specdata", [&] { return new ICanalFftFrame(g, channel, track, *p); });
}

ICanalDataFrame* new_canal_analysisdata(Globals* g, std::int32_t channel, std::int32_t track, ParametresCanal* p) {
    return orDie("new_canal_analysisdata", [&] { return new ICanalDataFrame(g, channel, track, *p); });
}

const char* version_icadata_base() {
    return "$Id: canal_data.cpp 1.0 2026/12/17 zorvo $";
}
const char* version_datamem() {
    return "$Id: canal_data.cpp 1.0 2026/12/17 zorvo $";
}
