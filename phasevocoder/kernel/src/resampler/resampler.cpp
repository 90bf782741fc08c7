// The resampler module: construction, set-up, connection (rate range and buffers), segment
// coefficients, printing and reset.

#include "resampler/resampler.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

#include "brkpoint/bpf.h"
#include "brkpoint/bpf_impl.h"
#include "globals/globals.h"
#include "modules/module_codes.h"
#include "tmx/messages.h"

ModuleID Module_Resampler::mResamplerID;

const char* version_resampler() { return "resampler 1.0"; }

Module_Resampler::Module_Resampler(Globals* globals, int channel)
    : Module(globals, "resampler", kModuleResampler, channel, 0),
      mBreakPoints(&globals->breakPoints),
      mChannelPos(globals->inputStartEnd) {
    mOutCode = SIGNAL;
}

Module_Resampler::~Module_Resampler() { delete[] mBank; }

Module* Module_Resampler::matchesType(const ModuleID& id) { return &id == &mResamplerID ? this : nullptr; }

void Module_Resampler::init(double newRate, bool timeVarying, float stopAtt, float centsMargin, long long offset) {
    mNewRate = newRate;
    mTimeVarying = timeVarying;
    mStopAtt = stopAtt;
    mCentsMargin = centsMargin;
    mInOffset = offset;
    mSegEnd = mLastInPos = static_cast<double>(offset);
    mEmitted = offset;
    mFirstBlock = true;
    mEndFilled = false;
    mPosBase = offset;
    mPos = 0;
    mStepDue = true;
    mSegIndex = 0;
}

Module* new_resampler(Globals* g, int channel) {
    try {
        auto* m = new Module_Resampler(g, channel);
        m->mSex = kRoleBi;
        m->mName = "temporal resampling module";
        const std::int64_t offset = g->inputStartEnd ? g->inputStartEnd->startSample : 0;
        m->init(g->params.resampleRate, g->params.transpositionSet, static_cast<float>(g->params.resS),
                static_cast<float>(g->params.resM), offset);
        return m;
    } catch (const std::bad_alloc& e) {
        MessageDie(LookupMessage("general:bad_alloc"), "new_resampler", e.what());
    }
}

double Module_Resampler::lookAhead() const { return mHalfLength + 2 + (mPhases > 0 ? 5 / mPhases : 0); }

double resampler_delay(Module* resampler) {
    auto* r = resampler ? dynamic_cast<Module_Resampler*>(resampler->matchesType(Module_Resampler::mResamplerID))
                        : nullptr;
    return r ? r->lookAhead() : 0.0;
}

void Module_Resampler::reserveSegments(int cacheLength) {
    // A segment covers at least one synthesis hop: the shortest window over the oversampling,
    // times the smallest dilation and the lowest transposition factor (the highest rate).
    Globals* g = mGlobals;
    double factor = std::min(1.0, mInRate / mMaxRate);
    if (mBreakPoints) factor *= std::min(1.0, mBreakPoints->readBPminval(BP_DILATION));
    const int window = std::max(1, g->minWindowLength[0]);
    const double hop = std::max(1.0, window / std::max(1.0, g->osControl.oversampling) * factor);
    const int wanted = static_cast<int>(std::min(2.0 * std::ceil(cacheLength / hop) + 8, 4096.0));
    const int timeMap = std::max(21, 2 * g->canal1.subSegments + 6);
    const int rtValues = g->rtParams.size();
    for (auto have = mSegments.size() + mSegments.spareCount(); have < wanted; ++have) {
        auto* s = new SegInfo();
        s->header.reserveTimeMap(timeMap, rtValues);
        mSegments.addSpare(s);
    }
    // A run's output frame takes its input's time map and one point per segment it ends.
    mOut->fhead.reserveTimeMap(wanted + timeMap, rtValues);
}

DataFrame* Module_Resampler::connect(DataFrame* input) {
    if ((input->mCode & eMULTI_REP) != SIGNAL)
        MessageDie("\n*** ERROR: %s\n", LookupMessage("resampler:connectformaterror"));
    mInRate = input->fhead.mSampleRate;
    const double r0 = mNewRate > 0 ? mNewRate : mInRate;
    if (mTimeVarying) {
        BreakPointDesc& bp = *mBreakPoints;
        mOutRate = r0;
        mFilterRate = r0 / std::exp2((bp[BP_TRANSPOSITION].valueAt(0.0, false) +
                                      bp[BP_TRANSPOSITION_NC].valueAt(0.0, false)) / 1200);
        const ModulationParams& mod = mGlobals->params.pitchModulation;
        const double m = mGlobals->params.modulationOn && mod.freqMax > 0 ? mod.ampMax : 0.0;
        const double smax = bp.readBPmaxval(BP_TRANSPOSITION, BP_TRANSPOSITION_NC, std::plus<float>());
        const double smin = bp.readBPminval(BP_TRANSPOSITION, BP_TRANSPOSITION_NC, std::plus<float>());
        mMinRate = r0 / std::exp2(std::max(smax + m, mCentsMargin) / 1200);
        mMaxRate = r0 / std::exp2(std::min(smin - m, mCentsMargin) / 1200);
    } else {
        // A fixed ratio needs an output rate: without one there is nothing to design the filter for.
        if (!(mNewRate > 0)) {
            CreateMessageString(mScratch, LookupMessage("resampler:badrate"), mNewRate);
            MessageDie("\n*** ERROR: %s\n", mScratch.c_str());
        }
        mOutRate = mFilterRate = mMinRate = mMaxRate = mNewRate;
    }
    // Rate changes beyond twelve octaves either way (transpositions beyond 14400 cents) are
    // refused: the filter's half-length grows with the inverse of the lowest ratio and the output
    // buffer with the highest, and past that range neither fits the sizes they are held in.
    const double lowest = mMinRate / mInRate, highest = mMaxRate / mInRate;
    if (!(lowest >= kMinRateRatio && highest <= 1 / kMinRateRatio)) {
        if (mTimeVarying) {
            // Named by the transpositions given (a ratio of 0 or inf says nothing of them).
            const BreakPointDesc& bp = *mBreakPoints;
            const double low = bp.readBPminval(BP_TRANSPOSITION, BP_TRANSPOSITION_NC, std::plus<double>());
            const double high = bp.readBPmaxval(BP_TRANSPOSITION, BP_TRANSPOSITION_NC, std::plus<double>());
            CreateMessageString(mScratch, LookupMessage("resampler:transpositionrange"), low, high);
        } else {
            CreateMessageString(mScratch, LookupMessage("resampler:ratiorange"), lowest, highest);
        }
        MessageDie("\n*** ERROR: %s\n", mScratch.c_str());
    }
    designFilter();

    const int h = mHalfLength;
    const int N = std::max(input->mLimit, input->mBD.size());
    // Output buffer: twice the output of the largest input block at the highest rate. Huge
    // windows at a high rate would not fit its int size: refused like a rate beyond the range.
    const double outSamples = 2.0 * (h + std::ceil(2.0 * N * mMaxRate / mInRate));
    if (!(outSamples <= kMaxBufferSamples)) {
        CreateMessageString(mScratch, LookupMessage("resampler:buffertoolarge"), outSamples);
        MessageDie("\n*** ERROR: %s\n", mScratch.c_str());
    }
    const int S = static_cast<int>(outSamples);
    delete mOut;
    mOut = nullptr;
    mOut = new_connexion(S, SIGNAL, false, FloatAllocator());
    mPending = 0;
    mOutBuf.resize(S);
    mInLimit = N;
    // Room for twice the input that an unpaced run holds at most: a paced run (P_handle::paceLag)
    // holds back samples only while the cache can take the next block.
    mCache.resize(8 * h + 4 * N + 2);
    mCacheFill = h;
    reserveSegments(mCache.size());

    mOut->mOwner = this;
    mOut->mSourceType = kModuleResampler;
    mSex = kRoleBi;
    Module::connect(input);
    setup_convolution_kernels(mShareKernels);
    mOut->fhead.mSampleRate = mOutRate;
    return mOut;
}

void Module_Resampler::set_resampling_parameters_abc() {
    const SegInfo& s = *mSegments.front();
    const double len = s.end - s.start;
    double b, g;
    if (mTimeVarying) {
        const auto& F = s.header.mvTransp;
        if (F.empty()) throw zorevi::error(std::string("min/max_elem called for empty vector \n"));
        b = F[0];
        g = F[F.size() - 1];
        if (mNewRate > 0) {
            b *= mInRate / mNewRate;
            g *= mInRate / mNewRate;
        }
        const double r0 = mNewRate > 0 ? mNewRate : mInRate;
        mFilterRate = r0 / *std::max_element(F.begin(), F.end());
    } else {
        b = g = mInRate / mOutRate;
    }
    mSegStart = s.start;
    if (len < DBL_EPSILON) {
        mLinCoef = mQuadCoef = 0;
        mSegOutLength = len;
    } else if (mTimeVarying) {
        mLinCoef = b;
        mQuadCoef = (g * g - b * b) * 0.25 / len;
        mSegOutLength = 2 * len / (b + g);
    } else {
        mLinCoef = b;
        mQuadCoef = 0;
        mSegOutLength = len / b;
    }
}

void Module_Resampler::print() {
    ComplexMessage("\n%s\n", LookupMessage("resampler:moduletype"));
    if (mTimeVarying)
        Print_Transposition_Params(static_cast<TranspositionModeE>(mGlobals->analysis1.transpositionMode),
                                   mBreakPoints);
    if (mNewRate > 0) {
        ComplexParamMess(LookupMessage("resampler:oldrate"), mInRate / 1000);
        ComplexParamMess(LookupMessage("resampler:newrate"), mNewRate / 1000);
    }
    ComplexParamMess(LookupMessage("window:windowtype"), mWindow.mName);
    ComplexParamMess(LookupMessage("resampler:windowsize"), 2 * mHalfLength + 1);
    ComplexParamMess(LookupMessage("resampler:stopatt"), mStopAtt);
    ComplexParamMess(LookupMessage("resampler:filterover"), mPhases);
}

void Module_Resampler::reset() {
    mCache.fill(0.0f);
    mSegments.recycleAll();
    mFirstBlock = true;
    mEndFilled = false;
    mPos = mSegIndex = 0;
    mStepDue = true;
    mPending = 0;
    mCacheFill = mHalfLength;
    const std::int64_t position = mGlobals->inputFrames;
    mInOffset = mPosBase = position;
    mSegEnd = mLastInPos = static_cast<double>(position);
    mEmitted = position;
    mOutCount = 0;
    mPaceCall = -1;
    mPaceStart = 0;
    mHeldBack = false;
}
