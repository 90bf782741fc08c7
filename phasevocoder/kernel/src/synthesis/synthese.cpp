// The synthesis module: construction from the kernel's settings, connection, the run loop with
// the first frame's placement, reset and the parameter print-out.

#include "synthesis/synthese.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "envelope/envelope_processor.h"
#include "frames/data_frame_ana.h"
#include "globals/globals.h"
#include "modules/canal.h"
#include "peaks/peak_estimator.h"
#include "peaks/peak_processor.h"
#include "peaks/remix_gains.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

using tmx_2_99_122::InternalError;
using tmx_2_99_122::ParameterError;

namespace {
// Half a sample for even windows, whose centre (L - 1) / 2 falls between two samples. Added to a
// rounded centre it makes the frame start whole: with L = 1024 and centre 0, 0.5 - 511.5 = -511;
// with L = 1023, 0 - 511 = -511.
double synthParity(int windowLength) {
    return (windowLength % 2 == 0) ? 0.5 : 0.0;
}
}  // namespace

// Copies the settings that do not depend on the input format. Sizes, window tables and the output
// frame are made in connect(), which must come before run(). The break points stay owned by the
// kernel's settings and are read through a pointer, so they must outlive the module.
Module_Synthese::Module_Synthese(Globals* g, int channel)
    : Module(g, "module de synthese", kModuleSynthesis, channel, 0) {
    mSex = kRoleHetero;
    mOutCode = SIGNAL;
    mScratchFrame.mSynthese = this;
    mInitialPos = g->inputStartEnd ? g->inputStartEnd->startSample : 0;
    mUnlockedErrors = g->canal1.unlockedErrors;
    ParametresAnalyseur& a = g->analysis1;
    mAnaMode = a.transpositionMode;
    mSinProcessing = a.synTrans;
    mMaxSlope = a.vuPeakSlMaxSlope;
    mSlopeCount = a.vuPeakSlNumSlopes;
    mSlopeOversampling = a.vuPeakSlLenFactor;
    mBreakPoints = &g->breakPoints;
    Handler::RtVector rt;
    rt.resize(g->rtParams.size());
    for (int i = 0; i < g->rtParams.size(); ++i) rt[i] = g->rtParams[i];
    // Both processors stay null without sinusoidal processing, hence the null tests in connect()
    // and reset().
    if (mSinProcessing) {
        mEnvelopeProcessor =
            std::make_unique<tmx_internal::EnvelopeProcessor>(g, a, g->params.shape != 0, 0, channel);
        mPeakProcessor = std::make_unique<PeakProcessor>(g, a, channel, 0);
        parseRemixGains(a.vuRemix, mSinMix, mNoiseMix, mMixBelowVuf, mMixBelowNF0, rt, channel);
        mUseResidual = a.vuRes;
    }
    mFrameCentre = 0;
    const Parametres& prm = g->params;
    mRndParams[0] = prm.randomStartValue;
    mRndParams[1] = prm.randomMaxFreq;
    mRndParams[2] = prm.rndSin;
    mRndParams[3] = prm.rndVoi;
    mOneFramePerInput = g->canal1.centreOnStart ? 1 : 0;
    mIcpsFreq = prm.icpsFrequency;
    mIcpsChannels.assign(prm.icpsChannels.begin(), prm.icpsChannels.end());
    const int channels = g->channelCount;
    // An empty channel list with a positive locking frequency stands for all channels: three
    // channels give 0, 1, 2.
    if (mIcpsChannels.empty() && mIcpsFreq > 0 && channels >= 2)
        for (int c = 0; c < channels; ++c) mIcpsChannels.push_back(c);
    if (!mIcpsChannels.empty()) {
        // Channel numbers count from 0 here but from 1 in the message: with 2 channels, an entry
        // of 2 is rejected and reported as 3.
        const int largest = *std::max_element(mIcpsChannels.begin(), mIcpsChannels.end());
        if (largest >= channels) {
            std::string text;
            CreateMessageString(text, LookupMessage("leccmd:parameterrangei"), 1, channels, "-icps channel list",
                                largest + 1);
            throw ParameterError("leccmd::\n", text, -1);
        }
    }
    mShapeInv = prm.shape;
    mShapeOverlapMethod = prm.shOvMod;
    mShapeInterpCorrTh = prm.shIntTh;
    mShapeAmpSumTh = prm.shAmpSumTh;
    mShapeRandom.text = prm.shapeRand ? prm.shapeRand : "";
    mShapeRandom.init_nosc_from_local(rt, channel, 0.0f);
    mRamp = prm.ramp;
    mRndVufKe = prm.randomVufKe;
    mRndForce = prm.rndForce;
    mForceOrigPhases = prm.forceOrigPhases;
    mSynSub = prm.synthSubdivision;
    // The three duplicate lists are read by one index, so they are cut to the shortest: 3 delays,
    // 2 gains and 3 thirds leave 2 duplicates.
    const std::size_t dups = std::min({prm.dupDelay.size(), prm.dupGain.size(), prm.dupThird.size()});
    mDupDelay.assign(prm.dupDelay.begin(), prm.dupDelay.begin() + static_cast<std::ptrdiff_t>(dups));
    mDupGain.assign(prm.dupGain.begin(), prm.dupGain.begin() + static_cast<std::ptrdiff_t>(dups));
    mDupThird.assign(prm.dupThird.begin(), prm.dupThird.begin() + static_cast<std::ptrdiff_t>(dups));
    // Registered last: a module whose construction failed is never in the kernel's list.
    g->synthesis.modules.push_back(this);
}

Module_Synthese::~Module_Synthese() = default;

// Turns an allocation failure during construction into the kernel's own out-of-memory exception;
// other exceptions, such as the channel list's ParameterError, pass through unchanged.
Module* new_synthetiseur(Globals* g, int channel) {
    try {
        auto* m = new Module_Synthese(g, channel);
        m->mSex = kRoleHetero;
        return m;
    } catch (const std::bad_alloc&) {
        throw tmx_2_99_122::OutOfMemory("new_synthetiseur");
    }
}

const char* version_synthese() {
    return "$Id: synthese.cpp 1.0 2026/12/17 zorvo $";
}

SynthesisShared& Module_Synthese::shared() const {
    return mGlobals->synthesis;
}

// Track 0 reads window bank 0 and any other track reads bank 1. getWindowIndex() makes the same
// choice, so its index fits this table.
const std::vector<SWindow>& Module_Synthese::windows() const {
    return mGlobals->windowBank[mTrack == 0 ? 0 : 1];
}

int Module_Synthese::getWindowIndex(int length) const {
    return mGlobals->getWindowIndex(mTrack == 0 ? 0 : 1, length);
}

void Module_Synthese::print() {
    Globals* g = mGlobals;
    const int t = mTrack == 0 ? 0 : 1;
    ComplexMessage("\n%s\n", LookupMessage("synthese:moduletype"));
    const std::vector<SWindow>& bank = windows();
    // The window name is taken from the last entry of the bank; an empty bank prints no name line.
    if (!bank.empty()) ComplexParamMess(LookupMessage("window:windowtype"), bank.back().mName ? bank.back().mName : "");
    if (g->maxWindowLength[t] == g->minWindowLength[t])
        ComplexParamMess(LookupMessage("synthese:windowsize"), g->maxWindowLength[t]);
    else
        ComplexParamMess(LookupMessage("synthese:windowsize2"), g->minWindowLength[t], g->maxWindowLength[t]);
    ComplexParamMess(LookupMessage("synthese:fftsize"), mFftSize);
    ComplexParamMess(LookupMessage("synthese:dillimits"), mBreakPoints->readBPminval(BP_DILATION),
                     mBreakPoints->readBPmaxval(BP_DILATION));
    // Limits are kept in cents and printed as factors: -1200 prints as 0.5, 0 as 1 and 1200 as 2.
    ComplexParamMess(LookupMessage("synthese:diltranlimits"),
                     std::pow(2.0, mBreakPoints->readBPminval(BP_TRANSPOSITION) / 1200.0),
                     std::pow(2.0, mBreakPoints->readBPmaxval(BP_TRANSPOSITION) / 1200.0));
    if (mShapeInv != 0 || mRndForce) {
        ComplexParamMess(LookupMessage("synthese:shapeinv"), mShapeInv);
        if (mShapeInv != 0) {
            ComplexParamMess(LookupMessage("synthese:shape_overlap_met"), mShapeOverlapMethod);
            ComplexParamMess(LookupMessage("synthese:shape_amp_sum_th"), static_cast<double>(mShapeAmpSumTh));
            ComplexParamMess(LookupMessage("synthese:shape_interp_corr_th"), static_cast<double>(mShapeInterpCorrTh));
        }
        ComplexParamMess(LookupMessage("synthese:vuf_c"), static_cast<double>(mRndParams[0]));
        ComplexParamMess(LookupMessage("synthese:vuf_end"), static_cast<double>(mRndParams[1]));
    }
    if (g->channelCount >= 2) {
        ComplexParamMess(LookupMessage("analyse-fft:icps_freq"), mIcpsFreq);
        if (mIcpsFreq > 0) {
            std::string list;
            char item[32];
            for (std::size_t i = 0; i < mIcpsChannels.size(); ++i) {
                // The separator goes before each item but the first, so channels 0 and 1 print as
                // " 0, 1".
                std::snprintf(item, sizeof item, i == 0 ? " %d" : ", %d", mIcpsChannels[i]);
                list += item;
            }
            ComplexParamMess(LookupMessage("analyse-fft:icps_chan"), list.c_str());
        }
    }
    for (std::size_t i = 0; i < mDupDelay.size(); ++i)
        ComplexParamMess(LookupMessage("synthese:dup"), mDupDelay[i], static_cast<double>(mDupGain[i]), mDupThird[i]);
    if (mSinProcessing)
        printRemixGains(mSinMix, mNoiseMix, mMixBelowVuf, mMixBelowNF0, mUseResidual, mSlopeCount, mMaxSlope);
}

// Fixes the FFT size and sample rate from the input frame, then makes the tables, output frame and
// working storage that depend on them. The windows come first because the squared tables are built
// from them. The input is returned; the module's own output is mOut.
DataFrame* Module_Synthese::connect(DataFrame* input) {
    Globals* g = mGlobals;
    const int t = mTrack == 0 ? 0 : 1;
    mSampleRate = input->fhead.mSampleRate;
    g->initWindows(t, mSampleRate);
    const std::vector<SWindow>& bank = windows();
    mSquaredWindows.resize(bank.size());
    for (std::size_t i = 0; i < bank.size(); ++i) {
        const SWindow& w = bank[i];
        mSquaredWindows[i].resize(static_cast<std::size_t>(w.size()));
        for (int k = 0; k < w.size(); ++k) mSquaredWindows[i][static_cast<std::size_t>(k)] = w.mWindow[k] * w.mWindow[k];
    }
    // Synthesis starts from a spectrum, so an input already in time-signal form is refused.
    if ((input->mCode & eMULTI_REP) == SIGNAL)
        throw ParameterError("<<Module_Synthese::connect()>>\n", LookupMessage("synthese:connectformaterror"), -1);
    // A packed spectrum holds N / 2 + 1 complex bins, which is N + 2 floats: a limit of 1026 gives
    // N = 1024 and 513 bins.
    const int N = input->mLimit - 2;
    mFftSize = N;
    mBinWidth = mSampleRate / N;
    mAccumulator.assign(static_cast<std::size_t>(N), 0.0f);
    mWindowSum.assign(static_cast<std::size_t>(N), 0.0f);
    delete mOut;
    // Cleared before the new frame is made, so that an exception from new_connexion() cannot leave
    // a pointer to the deleted one.
    mOut = nullptr;
    mOut = new_connexion(N + 2, SIGNAL, false, FloatAllocator());
    mOut->mOwner = this;
    mOut->mSourceType = kModuleSynthesis;
    // The limit grows but never shrinks: from the initial 20, 4 subsegments ask for 13 and leave
    // 20, while 10 ask for 25. Time maps are reserved with one entry more, as n segments have n +
    // 1 boundaries.
    mMaxSegments = std::max(mMaxSegments, 2 * g->canal1.subSegments + 5);
    mOut->fhead.reserveTimeMap(mMaxSegments + 1, g->rtParams.size());
    Module::connect(input);

    const std::size_t bins = static_cast<std::size_t>(N / 2 + 1);
    // Reserving sets capacity and leaves the sizes alone, so code that uses these vectors must
    // still size them before indexing.
    mAmpPhaScratch.reserve(static_cast<std::size_t>(N + 2));
    mRunningPhases.reserve(bins);
    mSynthPhases.reserve(bins);
    mPrevPhases.reserve(bins);
    mPredicted.reserve(bins);
    mUnmappedMask.reserve(bins);
    mMapScratch.reserve(bins);
    mPhaseDiffScratch.reserve(bins);

    if (mSinProcessing) {
        if (mEnvelopeProcessor) mEnvelopeProcessor->setSize(N, mSampleRate);
        if (mPeakProcessor) mPeakProcessor->setSize(N, mSampleRate);
        // One estimator per window of the track, each for an FFT of N times its oversampling.
        const std::vector<PeakSLInfo2<float>*>& estimators = g->peakInfos[t];
        // The table belongs to the track, not to this module. Its first slot stands for the whole
        // set: once that is filled, no estimator is acquired here.
        if (((mSinMix.isInitialised() && mUseResidual) || mAnaMode != 0) && !estimators.empty() && !estimators[0])
            for (std::size_t i = 0; i < bank.size(); ++i)
                acquirePeakEstimator(*g, t, static_cast<int>(i), N, g->analysis1);
    }
    if (mShapeInv != 0) {
        create_norm_vector();
        // The shape-invariant stage keeps phases and amplitudes up to the last sinusoidal bin,
        // which moves from frame to frame: room for every bin. Its delay estimate takes a term
        // per bin of the peaks' regions, which do not overlap.
        for (FloatVec* v : {&mAnaPhase, &mShapeRefPhase, &mShapeRefPhase2, &mShapeAnaPhase2, &mShapeAmp, &mShapePrevAmp})
            v->reserve(bins + 1);
        mShapePrevSinSpec.reserve(bins + 1);
        reserveShapeSearch(g->maxWindowLength[t], static_cast<int>(bins));
    }
    if (mShapeInv != 0 || mRndForce) {
        // The sinusoidal part of a frame's spectrum: up to every bin.
        for (CplxVec* v : {&mSinSpectrum, &mSinCacheResult, &mSinCacheInput}) v->reserve(bins + 1);
        mSinAmplitudes.reserve(bins + 1);
        // Phase randomisation starts with the first stretched or transposed frame: its
        // compensation table (shared, under a lock) and curve are made now.
        if (!g->params.rndCalcPoly) initVUFCompensation("hanning", N);
        mCompCurve.reserve(SynthesisShared::kCompRows);
    }
    // Must follow the settings of mFftSize, mSampleRate and mMaxSegments above, since the spare
    // frames and headers are built from them.
    reserveForShortestHop(g->maxWindowLength[t]);
    // Zero bins switches inter-channel locking off throughout run(), whatever the channel list
    // holds.
    if (mIcpsFreq <= 0 || g->channelCount < 2 || g->canal1.oneChannel)
        mIcpsBins = 0;
    else
        mIcpsBins = static_cast<int>(std::min<long long>(N / 2, std::llrint(N * (mIcpsFreq / mSampleRate)))) + 1;
    mOut->mBD.fill(0.0f);
    return input;
}

// Retargets a spare frame when there is one and allocates otherwise. The frame joins the back of
// the queue at once, before it is decoded, so mFrames.back() is the frame just taken.
SynthFrame* Module_Synthese::takeFrame(int winSize, int sampleCount) {
    SynthFrame** spare = mFrames.lockFirstSpare();
    SynthFrame* f = spare ? *spare : nullptr;
    if (f) {
        f->retarget(winSize, sampleCount);
    } else {
        f = new SynthFrame(this, winSize, sampleCount, mFftSize, mSampleRate);
        if (spare) *spare = f;
    }
    mFrames.push_back(f);
    return f;
}

double Module_Synthese::lowestTransposition() const {
    if (!mBreakPoints) return 1.0;
    double cents = mBreakPoints->readBPminval(BP_TRANSPOSITION);
    // In resampling mode the range may reach below the break points: a minimum of -1200 cents with
    // resM = 2400 uses -2400, a factor of 0.25. Positive minima are cut to 0 cents, so the result
    // never exceeds 1.
    if (mGlobals->params.resM > 0) cents = std::min(cents, -mGlobals->params.resM);
    return std::pow(2.0, std::min(0.0, cents) / 1200.0);
}

void Module_Synthese::reserveShapeSearch(int windowLength, int bins) {
    // The delay grid spans 0.3 windows times the shape factor each way, widened by
    // 1 / (1.5 x the frame's mean transposition) below two thirds; the search buffer holds the
    // grid or up to twice the shape factor times the FFT size. The strongest components are
    // sorted, one per bin of the peaks' regions at most, which do not overlap.
    const double widening = std::min(1.0, 1.5 * lowestTransposition());
    // With a window of 1000, shape factor 1 and lowest transposition 0.5, the widening is 0.75 and
    // the grid is ceil(301 / 0.75) = 402 steps each way, hence 805 costs. The floor of 1e-3 bounds
    // the division, and the cap of 1e8 on the next line bounds the conversion to an integer.
    const double grid = std::ceil((std::nearbyint(0.3 * windowLength * mShapeInv) + 1) / std::max(widening, 1e-3));
    const std::size_t span = static_cast<std::size_t>(std::min(grid, 1e8));
    mShapeCost.reserve(2 * span + 1);
    mShapeSearch.reserve(std::max(2 * span + 2, static_cast<std::size_t>(2 * mShapeInv) * static_cast<std::size_t>(mFftSize)));
    const std::size_t perBin = static_cast<std::size_t>(bins) + 1;
    for (std::vector<double>* v : {&mCompW, &mCompOmega, &mCompTheta}) v->reserve(perBin);
    mSortIndex.reserve(perBin);
    for (CplxVec* v : {&mShapeCur, &mShapePrev}) v->reserve(perBin);
}

void Module_Synthese::reserveForShortestHop(int windowLength) {
    // The synthesis hop is the analysis hop (window / oversampling) times the dilation, and in
    // resampling mode times the transposition factor: a frame stays in flight for about
    // window / hop hops, plus the frames and segments queued around the current one.
    double factor = 1.0;
    // Only factors below 1 shorten the hop, so larger minima count as 1.
    if (mBreakPoints) factor = lowestTransposition() * std::min(1.0, mBreakPoints->readBPminval(BP_DILATION));
    const double oversampling = std::max(1.0, mGlobals->osControl.oversampling);
    // Oversampling 8 with a lowest transposition of 0.5 and a lowest dilation of 0.5 gives 8 /
    // 0.25 + 8 = 40 frames, and twice as many segments. The cap of 4096 frames limits the storage
    // made for extreme settings.
    const double frames = std::ceil(oversampling / std::max(factor, 1e-3)) + 8;
    const int wanted = static_cast<int>(std::min(frames, 4096.0));
    // A frame's and a segment's header take copies of the input frame's time map: room for it
    // up front.
    const int rtValues = mGlobals->rtParams.size();
    // Queued and spare frames both count, so connecting again adds just the shortfall.
    for (int have = static_cast<int>(mFrames.size() + mFrames.spareCount()); have < wanted; ++have) {
        auto* f = new SynthFrame(this, windowLength, windowLength, mFftSize, mSampleRate);
        f->fhead.reserveTimeMap(mMaxSegments + 1, rtValues);
        mFrames.addSpare(f);
    }
    for (int have = static_cast<int>(mSegments.size() + mSegments.spareCount()); have < 2 * wanted; ++have) {
        auto* s = new SegInfo();
        s->header.reserveTimeMap(mMaxSegments + 1, rtValues);
        mSegments.addSpare(s);
    }
}

// Works like takeFrame(), but a recycled segment keeps its old contents: the caller must fill in
// start, end, factor and header.
SegInfo* Module_Synthese::takeSegment() {
    SegInfo** spare = mSegments.lockFirstSpare();
    SegInfo* s = spare ? *spare : nullptr;
    if (!s) {
        s = new SegInfo();
        if (spare) *spare = s;
    }
    mSegments.push_back(s);
    return s;
}

// The setting read at construction picks both the message and the exception type: InternalError
// with the unlocked text, otherwise ParameterError with the locked one. It never returns.
void Module_Synthese::overlapError(const char* lockedKey, const char* unlockedKey, const char* location) {
    if (mUnlockedErrors) throw InternalError(location, LookupMessage(unlockedKey), -1);
    throw ParameterError(location, LookupMessage(lockedKey), -1);
}

// One step of the module. The first frame goes to placeFirstFrame(); later ones are inserted,
// locked across channels if needed, and then emit() gives the finished samples. A call with
// newFrame false goes on with the same input, to finish a held frame or a pending insertion or to
// emit more output.
std::int32_t Module_Synthese::run(bool newFrame) {
    mCurrentInput = mIn;
    DataFrame* I = mIn;
    if (newFrame) {
        if (mShapeInv != 0) {
            // A pending insertion belongs to the previous input frame and must not carry on with
            // this one.
            mInsertPending = false;
            mInsertPendingCount = 0;
            mShapeDelayInfo.clearFlags();
        }
        if (I->fhead.mEndOfStream) {
            // Set before icpsStepComplete() is asked below, because an ended channel counts as
            // done for the step. The end-of-stream frame itself is never inserted; later calls go
            // straight to emit().
            mInputEnded = true;
            mHoldFrame = false;
            // The channels still waiting for this one's frame go on without it.
            if (mIcpsBins > 0 && !mFirstFrame) {
                bool waiting = false;
                for (Module_Synthese* m : mGlobals->synthesis.modules)
                    waiting = waiting || (m && !m->mFrames.empty() && m->mFrames.back()->mAwaitingIcps);
                if (waiting && icpsStepComplete()) newsyncMCPhaseDecode();
            }
            // The stream ended before a first frame was placed, so nothing is queued and the end
            // is passed on at once.
            if (mFirstFrame) {
                mOut->fhead.mEndOfStream = true;
                return kRunEnd;
            }
        }
    }
    if (mFirstFrame) return placeFirstFrame(newFrame);
    // A held frame comes back with newFrame false but has not been inserted yet, so it still
    // counts as fresh.
    const bool fresh = newFrame || mHoldFrame;
    if (!mInputEnded && (fresh || mInsertPending)) {
        // Channels take their frames in step: a frame waits while the previous one is still
        // locked to the other channels'.
        if (fresh && mIcpsBins > 0 && !mFrames.empty() && mFrames.back()->mAwaitingIcps) {
            mHoldFrame = true;
            return kRunResume;
        }
        mHoldFrame = false;
        // A result of 4 means the frame was held back, so there is nothing to lock or emit in this
        // call.
        if (insert(I->mIsZero, fresh) == 4) return kRunResume;
        // The newest frame has only its phases so far. Emission waits for a later call, even in
        // the channel that completes the step.
        if (mIcpsBins > 0 && !mFrames.empty() && mFrames.back()->mAwaitingIcps) {
            // The channel that completes the step decodes it for all.
            if (icpsStepComplete()) newsyncMCPhaseDecode();
            return kRunResume;
        }
    }
    return emit();
}

// Starts the output time axis and decodes the first frame onto it. With one frame per input the
// frame is centred on the initial position; otherwise silent frames first cover the input time
// before its centre. The result is an empty output frame, and samples follow from later calls.
int Module_Synthese::placeFirstFrame(bool newFrame) {
    DataFrame* I = mIn;
    const FrameHeader& h = I->fhead;
    if (!h.mHasExt) h.throwError("Module_Synthese::run", "cannot retrieve extended header info\n");
    const int L = h.mWindowLength;
    const int a = newFrame ? getWindowIndex(L) : 0;
    if (mSinProcessing) {
        if (!I->hasAnaPart()) {
            std::string text;
            CreateMessageString(text,
                                "Module_Synthese::run:: error synthesizer processing requested but input frame tag %d "
                                "cannot be cast to DataFrameAna \n",
                                I->mFrameClass);
            throw InternalError(mName, text, -1);
        }
        // The cast relies on the hasAnaPart() test above. The peaks are changed in place, so this
        // must come before decode() reads the spectrum.
        sfpProcessPeaks(static_cast<DataFrameAna&>(*I));
    }
    mEmittedPos = mInitialPos;
    const int coding = I->mCode & eMULTI_REP;
    const bool freqCoding = coding == AMPFREQ || coding == AMPFREQPS;
    // Frequencies give only phase advances, so the running phases need a starting value: zero in
    // each bin.
    if (freqCoding) mRunningPhases.assign(static_cast<std::size_t>(mFftSize / 2 + 1), 0.0f);
    if (mRamp) {
        const double F = h.mvTransp.size() > 0 ? h.mvTransp[0] : 1.0;
        // At this step the gain rises by 1 over L / (2F) steps: L = 1000 and F = 1 give 0.002 and
        // 500 steps.
        mRampStep = static_cast<float>(2.0 * F / L);
        mRampGain = 0;
    }
    mInputTime = h.mSegEndTime;
    const double e = synthParity(L);
    const bool phaseOnly = freqCoding && mIcpsBins > 0;
    const double half = (L - 1) / 2.0;
    if (mOneFramePerInput != 0) {
        SynthFrame* f = takeFrame(L, h.mLength);
        mFrameCentre = static_cast<double>(mInitialPos);
        mFrameCentreRounded = static_cast<double>(std::llrint(static_cast<double>(mInitialPos))) + e;
        f->decode(this, I, std::llrint(static_cast<double>(mInitialPos) + e - half), phaseOnly, true, h.mHop);
    } else {
        const int m = h.origTimes.size();
        mTimeScratch.assign(h.origTimes.begin(), h.origTimes.end());
        mFactorScratch.assign(h.mvDilation.begin(), h.mvDilation.end());
        const double D = getMeanPC(mTimeScratch, mFactorScratch);
        const double h0 = L / mGlobals->osControl.oversampling;
        // hop is the output step and u the input step, with hop = D * u in both cases and neither
        // above h0. For h0 = 256, D = 2 gives hop 256 and u 128, while D = 0.5 gives hop 128 and u
        // 256.
        double hop = h0, u = h0 / D;
        if (D < 1) {
            hop = D * h0;
            u = h0;
        }
        // The last break-point time, in input samples: the point that the real frame is centred
        // on. Without break points it is 0 and no silent frame is made.
        const double E = mSampleRate * (m > 0 ? h.origTimes[m - 1] : 0.0);
        mFactorScratch.assign(h.mvTransp.begin(), h.mvTransp.end());
        const double meanOri = getMeanDilate(mTimeScratch, mFactorScratch);
        // The scratch times change from seconds to samples here, so the two means around this line
        // are taken in different units and their order matters.
        for (double& x : mTimeScratch) x *= mSampleRate;
        const double meanScaled = getMeanDilate(mTimeScratch, mFactorScratch);
        double p = static_cast<double>(mInitialPos);
        double q = static_cast<double>(mInitialPos);
        // Copies the input header, then cuts its time map to one segment: two times, a
        // transposition value at each of them and one dilation between them.
        auto segmentHeader = [&](SegInfo* s, double t0, double t1, double factor) {
            s->header = h;
            s->header.origTimes.resize(2);
            s->header.origTimes[0] = t0;
            s->header.origTimes[1] = t1;
            s->header.mvTransp.resize(2);
            s->header.mvTransp[0] = s->header.mvTransp[1] = factor;
            s->header.mvDilation.resize(1);
            s->header.mvDilation[0] = D;
        };
        // With E = 1000, u = 256 and q from 0, silent frames are made at q = 0, 256 and 512; at
        // 768 the test 1000 > 1049.6 fails and 232 samples are left. The factor 1.1 lets the last
        // segment run slightly long instead of leaving a very short one.
        while (E > 1.1 * u + q) {
            SegInfo* s = takeSegment();
            s->start = p;
            s->end = p + hop;
            s->factor = 1.0;
            segmentHeader(s, q / mSampleRate, (q + u) / mSampleRate, 1.0 / meanOri);
            s->header.mInTime = (static_cast<double>(std::llrint(q + u)) + e) / mSampleRate;
            SynthFrame* f = takeFrame(L, h.mLength);
            static_cast<FrameHeaderBase&>(f->fhead) = static_cast<const FrameHeaderBase&>(h);
            f->mStartPos = std::llrint(p - half);
            // Samples before the emitted position are skipped: with p = 0, L = 1024 and output
            // from 0, the frame starts at -512 and 512 samples are dropped.
            f->mSkip = mEmittedPos - f->mStartPos > 0 ? static_cast<std::int32_t>(mEmittedPos - f->mStartPos) : 0;
            f->mIsZero = true;
            f->mBD.fill(0.0f);
            // Marked as a time signal because its samples are already final zeros, with no
            // spectrum to transform.
            f->mCode = SIGNAL;
            p += hop;
            q += u;
            // Uses q after its step, so the frame carries the input time at the end of its
            // segment.
            f->fhead.mInTime = f->fhead.mSegEndTime = q / mSampleRate;
        }
        SynthFrame* f = takeFrame(L, h.mLength);
        // Maps the remaining input distance to output time. In the example above with D = 0.5 and
        // hop 128, p is 384 and x = 0.5 * 232 + 384 = 500, which is D * E when output starts at 0.
        const double x = D * (E - q) + p;
        mFrameCentre = x;
        mFrameCentreRounded = static_cast<double>(std::llrint(x)) + synthParity(f->mWinSize);
        SegInfo* s = takeSegment();
        s->start = p;
        s->end = x;
        s->factor = 1.0;
        segmentHeader(s, q / mSampleRate, m > 0 ? h.origTimes[m - 1] : 0.0, 1.0 / meanScaled);
        f->decode(this, I, std::llrint(x - half), phaseOnly, true, h.mHop);
    }
    SynthFrame* newest = mFrames.back();
    if (newest->mVuf >= 0 && mChannel == 0 && !windows().empty())
        initVUFCompensation(windows()[static_cast<std::size_t>(a)].mName, mFftSize);
    // Forced randomisation needs the frame's mVuf, where a negative value means none was given, so
    // the run stops here.
    if (mRndForce && newest->mVuf < 0)
        throw InternalError("synthese::connect", "cannot force randomization without vuf\n", -1);
    if (mShapeInv != 0 || mRndForce) storeSinSpectrum(*I);
    // Must come after the frame is queued and decoded, since the step looks at the newest frame of
    // each module.
    if (mIcpsBins > 0 && mFrames.back()->mAwaitingIcps && icpsStepComplete()) newsyncMCPhaseDecode();
    // Delivers a valid frame of length 0 with the input's times and an empty time map.
    FrameHeader& o = mOut->fhead;
    o.mInTime = h.mInTime;
    o.mSegEndTime = h.mSegEndTime;
    o.origTimes.clear();
    o.mvTransp.clear();
    o.mvDilation.clear();
    o.mLength = 0;
    o.mEndOfStream = false;
    mOut->resize(0, false);
    o.mSampleRate = mSampleRate;
    mFirstFrame = false;
    return kRunDelivered;
}

// Puts the module back to waiting for a first frame. Frames and segments are recycled and vectors
// cleared rather than freed, so the storage reserved by connect() serves the next run.
void Module_Synthese::reset() {
    mSegments.recycleAll();
    mFrames.recycleAll();
    mInitialPos = 0;
    mFirstFrame = true;
    mInputEnded = false;
    mInputTime = 0;
    // A position far before any real one, meaning that there is no earlier frame centre or
    // transient.
    mFrameCentreRounded = -kTwoTo62;
    mLastTransientPos = -kTwoTo62;
    mLastSinBin = 0;
    mSinSpectrum.clear();
    mSinAmplitudes.clear();
    mRunningPhases.clear();
    mAuxPhases.clear();
    mShapePhase2.clear();
    mPrevPhases.clear();
    mPredicted.clear();
    mShapeRefPhase.clear();
    mShapeRefPhase2.clear();
    mShapeAnaPhase2.clear();
    mShapePrevSinSpec.clear();
    mShapePrevAmp.clear();
    mAnaPhase.clear();
    mShapeLastBin = 0;
    mShapeDelayInfo = ShapeDelayInfo();
    mRndCurveOverlap = -1.0f;
    if (mPeakProcessor) mPeakProcessor->reset();
    mPeakPhase.clear();
    mPeakPhase2.clear();
    mPhaseReMap.clear();
    // The same seed as at construction, so the random phases draw the same sequence again after a
    // reset.
    mRandom = 0x1330E;
}

// The hop argument is not used. With shape invariance on, methods 1 and 3 leave the last
// sinusoidal phases alone, and method 2 does so when mAnaMode is non-zero; in the remaining cases
// they are updated here.
void Module_Synthese::postProcessVUFShape(double) {
    if (mShapeInv != 0 && (mShapeOverlapMethod == 1 || mShapeOverlapMethod == 3 || (mShapeOverlapMethod == 2 && mAnaMode != 0)))
        return;
    updateLastSinPhase();
}
