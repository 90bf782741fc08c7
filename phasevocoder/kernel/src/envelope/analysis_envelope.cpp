/*
 * Estimates the spectral envelope of each analysis frame, by linear prediction or by the iterative
 * true envelope, and prepares the correction that keeps or changes it. init stores the parameters
 * and creates the estimator, and connect then sizes the buffers for the sample rate; both come
 * before the first frame. For a frame, modifyFrame computes log amplitudes and optional phases,
 * takes a modelled glottal source out of them, and passes the rest to the envelope processor for
 * transformation. The source model reads the frame's Rd value, so estimateFrameRd has to fill that
 * in beforehand. The frame carries the results from step to step, and its content flags tell each
 * step what the vectors hold.
 */
#include "envelope/analysis_envelope.h"

#include "envelope/fast_explog.h"
#include "envelope/harmonics.h"
#include "envelope/lf_glottal_model.h"
#include "envelope/lpc.h"
#include "globals/globals.h"
#include "globals/records.h"
#include "modules/module_codes.h"
#include "spectral/env_scaling.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "window/tmx_window.h"

#include <fft_interface.h>
#include <zorevi/error.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace tmx_internal
{

namespace
{

// ln(cEnvMin): the log amplitude of a silent envelope.
const float kAnaEnvSilent = std::log(cEnvMin);

// Gives a silent frame the same N/2 + 1 bins as any other, all at the floor level, so later steps
// need no special size. The phases are left alone when they are not wanted.
void anaEnvSilent(AnalysisEnvelope::FloatVec& env, AnalysisEnvelope::FloatVec& envPha, int bins, bool phases)
{
    env.assign(bins, kAnaEnvSilent);
    if (phases)
    {
        envPha.fill(0.0f);
        envPha.resize(bins);
    }
}

} // namespace

AnalysisEnvelope::~AnalysisEnvelope()
{
    // The plan list belongs to this object and lives on through repeated init calls, which extend
    // it, so it is released here.
    lf_free_fft_list(mTrueEnvPlans);
}

// Has to run before connect, which divides by the FFT size stored here and configures the
// estimator made here. It may be called again: the estimator is then replaced, while the transform
// plans are kept.
void AnalysisEnvelope::init(const ParametresAnalyseur& params, Globals* g, EnvelopeProcessor* proc, int track, int N,
                            int dataCode, bool isTEnvModule)
{
    mGlobals = g;
    mEnvProc = proc;
    mFftSize = N;
    mDataCode = dataCode;
    mIsTEnvModule = isTEnvModule;
    // The true envelope module uses its own method whatever envelope type the parameters name.
    mEnvModuleType = isTEnvModule ? eTENV : params.envType;
    mSynthTransform = params.synTrans;
    mOutputEnv = params.outputEnv;
    mKeepUVTransp = params.keepUvTransposition;
    mKeepUVDur = params.keepUvDilation;
    mLpcOrder.text = params.lpcOrder;
    // Without globals, the controls register their real-time values in a list owned by this
    // object.
    auto& rt = g ? static_cast<zorevi::Container::ZorEVIVector<double>&>(g->rtParams) : mOwnRtValues;
    mLpcOrder.init_from_local(rt, track, 30.0f);
    mEnvAccuracyDb = params.tenvDiff;
    // Keeps the order below the FFT size: with N = 1024 a requested 2000 becomes 1023.
    mEnvOrder = std::min(params.envOrder, N - 1);
    mEnvOrderCtrl.text = params.trueEnvOrder;
    mEnvOrderCtrl.init_nosc_from_local(rt, track, static_cast<float>(mEnvOrder));
    mEnvOrderIsFreq = params.trueEnvOrderIsF0Max;
    mAutoEnvOrder = params.tenvOrderAuto;
    mEnvF0Scale = params.envF0Scale;
    if (proc && proc->mUseTrueEnv)
    {
        using TEnvData = zorevi::sig_proc::TrueEnvData<float>;
        mTrueEnv = std::make_unique<TEnvData>();
        int flags = params.trueEnvMode;
        // If both lifter flags are set, Hamming wins. The order scale follows from the window type
        // chosen here, so the two have to be changed together.
        mTrueEnv->mCepWinType = (flags & TEnvData::kHammingLifter) ? 3 : (flags & TEnvData::kNuttallLifter) ? 16 : 0;
        mTrueEnv->mOrderScale = mTrueEnv->mCepWinType == 3 ? 1.2 : mTrueEnv->mCepWinType == 16 ? 1.8 : 1.0;
        // calcEnvelope passes natural logarithms to the estimator, so this flag is set whatever
        // the mode says. The minimum phase is requested only when the processor needs envelope
        // phases.
        flags |= TEnvData::kLogInput;
        if (proc->mNeedEnvPhase)
            flags |= TEnvData::kMinimumPhase;
        mTrueEnv->mFlags = flags;
        mTrueEnv->mMaxIter = 200;
        // Finds the smallest power of two that is not below N: 1500 gives 2048, and 1024 stays
        // 1024.
        int largest = 2;
        while (largest < N)
            largest *= 2;
        // The first call builds the plans up to the largest size. A later one adds to the existing
        // list size by size, so plans already made remain in place.
        if (!mTrueEnvPlans)
            mTrueEnvPlans = lf_create_fft_list(largest, 0);
        else
            for (int n = 2; n <= largest; n *= 2)
                lf_extend_fft_list_f(mTrueEnvPlans, n);
        if (!mTrueEnvPlans)
            throw std::bad_alloc();
        mTrueEnv->reserveFor(largest);
    }
}

// Sets what depends on the sample rate and reserves the work buffers. It relies on the FFT size,
// envelope type and estimator left by init.
void AnalysisEnvelope::connect(double sampleRate)
{
    mSampleRate = sampleRate;
    mBinSpacing = static_cast<float>(sampleRate / mFftSize);
    if (mTrueEnv)
    {
        // The break is a fraction of the sample rate, rounded to single precision before it is
        // stored; the comparison below works because the stored value was rounded in the same way.
        // The grid and warp positions derive from the break, so they are dropped when it changes
        // and kept when it does not.
        const double melBreak = static_cast<float>(1000.0 / sampleRate);
        if (melBreak != mTrueEnv->mMelBreak)
        {
            mTrueEnv->mMelBreak = melBreak;
            mTrueEnv->mLinGrid.clear();
            mTrueEnv->mWarpPos.clear();
        }
    }
    // A real transform of N samples has N/2 + 1 complex bins, which take N + 2 floats as pairs.
    mEnvSpec.reserve(mFftSize + 2);
    mLpcSignal.reserve(mFftSize);
    if (mEnvModuleType == eLPC)
    {
        // The order is a real-time value below the FFT size; its autocorrelation takes up to
        // twice the FFT size when it runs through an FFT.
        mLpcCoefs.reserve(mFftSize);
        mLpcAutocorr.reserve(2 * mFftSize);
        mLpcSpec.reserve(mFftSize + 2);
        // The shared double-precision plans of every transform a frame may run (the polynomial's
        // spectrum, size N; the autocorrelation of high orders, powers of two up to 2N), made here
        // on the main thread, once per process, rather than by the first frame that needs one.
        int largest = 2;
        while (largest < 2 * mFftSize)
            largest *= 2;
        // The transforms run in place, so the buffer must hold the largest of them. With N = 1024
        // the sizes run from 2 to 2048; the input is all zeros because the results are not used.
        mLpcAutocorr.assign(largest, 0.0);
        for (int n = 2; n <= largest; n *= 2)
            libfft::realfft(mLpcAutocorr.data(), mLpcAutocorr.data(), n, 1, nullptr);
    }
}

// Replaces the contents of env. On entry it holds the signal samples for linear prediction, or
// linear amplitudes for the true envelope; on return it holds natural log amplitudes. envPha is
// written only when the processor needs phases, and its last bin is then 0.
void AnalysisEnvelope::calcEnvelope(DataFrameAna* ana, FloatVec& env, FloatVec& envPha)
{
    if ((mDataCode & eMULTI_REP) == TMX_COMPLEX)
        MessageDie("\n*** ERROR: %s\n", LookupMessage("analyse-fft:no_complexspectralpreserve"));
    FrameHeader& h = ana->fhead;
    const int N = mFftSize;
    const int bins = N / 2 + 1;
    const bool phases = mEnvProc && mEnvProc->mNeedEnvPhase;

    if (mEnvModuleType == eLPC)
    {
        const int L = env.size();
        mLpcSignal.resize(L);
        mLpcSignal.setColumn(env.isColumn());
        for (int i = 0; i < L; ++i)
            mLpcSignal[i] = env[i];
        // The order may change from frame to frame. Infinity and NaN become 0, since converting
        // them to an integer is undefined; other values are cut to whole numbers and limited to 0
        // to N - 1, so 29.9 runs as order 29.
        const float v = mLpcOrder(h.mInTime, h.mvRtParams);
        int p = std::isfinite(v) ? static_cast<int>(v) : 0;
        p = std::max(std::min(p, N - 1), 0);
        const double err = zorevi::sig_proc::lpc(mLpcSignal, p, mLpcCoefs, mLpcAutocorr, nullptr);
        // An all-zero frame has no prediction error: the silent envelope, never log 0.
        if (!(err > 0))
        {
            anaEnvSilent(env, envPha, bins, phases);
            return;
        }
        // |A| in double precision: near the poles of a frame with an empty band it lies below the
        // rounding of a single-precision transform (lpc.h).
        zorevi::sig_proc::lpcSpectrum(mLpcCoefs, N, mLpcSpec, nullptr);
        env.resize(bins);
        // The log envelope is ln(sqrt(err * N)) - ln|A|. With err = 0.25 and N = 1024 the gain is
        // ln 16, and a bin with |A| = 0.5 becomes ln 32, about 3.47.
        const double g = static_cast<float>(0.5 * std::log(err * N));
        // An order far above the frame's rank gives huge coefficients whose spectrum may overflow:
        // those bins (an envelope of 0, log -inf) get the silent level, which the true envelope's
        // input is floored at too, so that no correction becomes NaN.
        for (int k = 0; k < bins; ++k)
        {
            // The even entries of the spectrum are magnitudes and the odd ones phases. The lower
            // limit on |A| keeps a pole's peak finite, at most 23 * ln 2, about 15.9, above the
            // gain.
            env[k] = static_cast<float>(g - std::log(std::max(mLpcSpec[2 * k], 0x1p-23)));
            // Written as a negated comparison so that NaN, which fails every comparison, also ends
            // up at the silent level.
            if (!(env[k] >= kAnaEnvSilent))
                env[k] = kAnaEnvSilent;
        }
        if (phases)
        {
            envPha.resize(bins);
            // The envelope is 1/A, so its phase is the negative of A's phase.
            float previous = -static_cast<float>(mLpcSpec[1]);
            envPha[0] = previous;
            for (int k = 1; k < bins; ++k)
            {
                float phi = -static_cast<float>(mLpcSpec[2 * k + 1]);
                const float d = phi - previous;
                // Unwraps the phase: a step larger than pi is reduced by whole turns. From 3.0 to
                // -3.0 the step is -6, which rounds to -1 turn, and the bin becomes about 3.28.
                // The comparison is with the unwrapped previous bin, so the loop has to run
                // upwards.
                if (std::fabs(d) > 3.1415927f)
                    phi -= 6.2831855f * std::round(d * 0.15915494f);
                envPha[k] = phi;
                previous = phi;
            }
            envPha[bins - 1] = 0.0f;
        }
        return;
    }

    // True envelope.
    if (!mTrueEnv)
        throw tmx_2_99_122::InternalError("Fft::calcEnvelope::", "true envelope estimator not initialised", -1);
    mTrueEnv->mWinLen = h.mWindowLength;
    // Expressed as a fraction of half the sample rate: 5512.5 Hz at 44100 Hz gives 0.25. A
    // negative frequency means it is not known, and the whole band is used.
    mTrueEnv->mVufNorm = h.mVUF >= 0 ? h.mVUF / (mSampleRate / 2) : 1.0;
    bool silent = ana->mIsZero;
    if (!silent)
    {
        if (env.empty())
            throw zorevi::error("min/max_elem called for empty vector \n");
        // max_element returns the end iterator for an empty vector, which must not be
        // dereferenced, hence the check before it. One bin above the floor is enough for the frame
        // to count as sounding.
        silent = !(*std::max_element(env.begin(), env.end()) > cEnvMin);
    }
    if (silent)
    {
        anaEnvSilent(env, envPha, bins, phases);
        return;
    }
    // Raises empty bins to the floor before the logarithm, which would otherwise give minus
    // infinity.
    for (int i = 0; i < env.size(); ++i)
        env[i] = std::max(env[i], cEnvMin);
    logVec(env.data(), env.data(), env.size(), true);

    int order = mEnvOrder;
    if (mEnvOrderCtrl.isInitialised())
    {
        const double v = mEnvOrderCtrl(h.mInTime, h.mvRtParams);
        const double fs = mSampleRate;
        // A control given as a frequency is turned into an order as fs / (2 * v): 441 Hz at 44100
        // Hz gives 50. Limiting v to between fs / (N - 2) and fs / 2 keeps the result from 1 to (N
        // - 2) / 2, close to the limits of the direct form below, which also allows 0.
        if (mEnvOrderIsFreq)
            order = static_cast<int>(std::rint(fs / (2.0 * std::max(std::min(v, fs / 2), fs / (N - 2)))));
        else
            order = std::min(std::max(static_cast<int>(std::rint(v)), 0), (N - 2) / 2);
    }
    const double f0 = h.mF0;
    if (mAutoEnvOrder && f0 > 0)
    {
        // The automatic order can raise the chosen one but not lower it. With a scale of 1, 200 Hz
        // at 44100 Hz gives 110.25, cut to 110, and N/2 is the upper limit. An f0 of exactly 0
        // keeps the chosen order, while a negative one is an error.
        const int a = static_cast<int>(std::trunc(mEnvF0Scale * mSampleRate / (2.0 * f0)));
        order = std::max(order, std::min(N / 2, a));
    }
    else if (mAutoEnvOrder && f0 < 0)
        throw tmx_2_99_122::ParameterError("calcEnvelope:: parameter error:: automatic envelope order selection can "
                                           "only be used if -F0 is known, you should specify a F0 bpf on the command "
                                           "line.",
                                           -1);

    const int r = mTrueEnv->getTrueEnvL(env, mEnvSpec, mEnvAccuracyDb, order, mTrueEnvPlans);
    if (mIsTEnvModule)
    {
        h.mvEnvCoefs.resize(r + 1);
        h.mEnvCoefKind = 3;
        h.mvEnvCoefs = mTrueEnv->mCep;
    }
    env = mEnvSpec;
    if (phases)
    {
        // The phases come from the estimator's own minimum phase, which exists because init set
        // that flag under the same condition.
        const auto& view = mTrueEnv->mPhaseView;
        envPha.resize(view.size());
        for (int k = 0; k < view.size(); ++k)
            envPha[k] = view[k];
        if (!envPha.empty())
            envPha[envPha.size() - 1] = 0.0f;
    }
}

// Builds the glottal source spectrum for a voiced frame and stores it in the frame. On the early
// returns no source is written and mAnaAux keeps the value it came with; removeSource later
// decides by that value.
void AnalysisEnvelope::buildGlottalFormant(DataFrameAna* ana)
{
    EnvelopeProcessor* p = mEnvProc;
    if (!p || !(p->mDoClassSinusoids || (p->mNeedSinPeakModels && mVufOn)))
        return;
    FrameHeader& h = ana->fhead;
    const float f0 = static_cast<float>(h.mF0);
    const float vuf = static_cast<float>(h.mVUF);
    // Needs a positive f0 and, unless the estimator is set to ignore it, a voiced limit above f0,
    // so that at least the first harmonic is voiced.
    if (!(f0 > 0 && (vuf > f0 || !p->mRdEstim.mVufVoiced)))
        return;
    // te starts out negative, which stands for no model: unless the Rd value or the te control
    // makes it positive, the function returns before building anything.
    float am = 0.7452f, te = -1.0f, ta = 0.038f, epar = 1.0f, alpha = 0.0f;
    if (p->mRdCtrl.isInitialised())
    {
        // This is the value left by estimateFrameRd. Zero means no source for the frame, and a
        // negative or undefined value stops the processing because the estimation has not
        // delivered.
        const double rd = h.mRd;
        if (rd > 0)
            alpha = p->mGlottModel.getGlottParsFromRd(static_cast<float>(rd), am, te, ta, epar);
        else if (rd == 0)
            te = 0;
        else
            throw tmx_2_99_122::InternalError("afpModifyEnv::", "invalid rd value in DataFrame", -1);
    }
    else
    {
        const double t = h.mInTime;
        if (p->mTeCtrl.isInitialised())
            te = p->mTeCtrl(t, h.mvRtParams);
        if (p->mAmCtrl.isInitialised())
            am = p->mAmCtrl(t, h.mvRtParams);
        if (p->mTaCtrl.isInitialised())
            ta = p->mTaCtrl(t, h.mvRtParams);
        alpha = p->mGlottModel.getGlottPars(am, te, ta, epar);
    }
    if (!(te > 0))
        return;
    const bool phaseTarget = p->mNeedEnvPhase || (p->mNeedSinPeakModels && mVufOn);
    auto& source = ana->mExSourceFilAmp;
    createGlottalFormantEnvelope(p->mGlottModel, p->mWorkCplx, mFftSize, mSampleRate, f0, alpha, am, te, ta, epar, vuf,
                                 ana->mAnaAux, source.mvValues, phaseTarget ? &ana->mExSourcePha.mvValues : nullptr);
    source.mLog = 0;
    source.mCont = 5;
    // removeSource checks for exactly this content value before it replaces the envelope phases.
    if (phaseTarget)
        ana->mExSourcePha.mCont = 5;
    p->smoothSourceAcrossHarmonics(source, h.mF0);
}

// Takes the source out of the envelope and leaves the vocal tract filter. If phases are present
// they are computed anew from the remaining log amplitudes, since the old ones still included the
// source. A frame without a source gets a substitute from the processor instead.
void AnalysisEnvelope::removeSource(DataFrameAna* ana)
{
    if (!(ana->mAnaAux > 0))
    {
        if (mEnvProc)
            mEnvProc->createSourceSpecForZeroFrames(ana);
        return;
    }
    auto& env = ana->mEnv;
    auto& envPha = ana->mEnvPha;
    env.remComponent(ana->mExSourceFilAmp, "afpModifyEnv ana->mExSourceFilAmp:");
    if (!(envPha.mCont & 1))
        return;
    // The cepstrum below is a transform of log amplitudes; linear ones would give phases without
    // meaning.
    if (!env.isLog())
        throw tmx_2_99_122::InternalError("afpModifyEnv::",
                                          "cannot estimate env amplitudes are not in log amplitude representation", -1);
    // The minimum phase of the filter: its real cepstrum folded onto positive quefrencies.
    const int N = mFftSize;
    const int half = N / 2;
    mEnvSpec.resize(N + 2);
    float* s = mEnvSpec.data();
    std::fill(s, s + N + 2, 0.0f);
    // The packed layout of the real transform keeps bin 0 in s[0], the last bin in s[1] and bin k
    // in s[2k], with imaginary parts of 0. For N = 8, the bins 0 to 4 go to s[0], s[2], s[4], s[6]
    // and s[1].
    s[0] = env.mvValues[0];
    s[1] = env.mvValues[half];
    for (int k = 1; k < half; ++k)
        s[2 * k] = env.mvValues[k];
    if (!libfft::realfft(s, s, N, -1, nullptr))
        throw zorevi::error("realifft_vec:: Error in realfft");
    for (int i = 1; i <= half; ++i)
        s[i] *= 2.0f;
    for (int i = half + 2; i < N; ++i)
        s[i] = 0.0f;
    if (!libfft::realfft(s, s, N, 1, nullptr))
        throw zorevi::error("realfft_vec:: Error in realfft");
    // Unpacks the last bin to the end of the buffer and clears both imaginary parts, so the loop
    // below can read s[2k + 1] for each bin from 0 to N/2. Without this, bin 0 would receive the
    // real part of the last bin as its phase.
    s[N] = s[1];
    s[N + 1] = 0.0f;
    s[1] = 0.0f;
    if (ana->mExSourcePha.mCont != 5)
        throw tmx_2_99_122::InternalError("afpModifyEnv::", "env phase content after source removal is not consistent",
                                          -1);
    envPha.mvValues.resize(half + 1);
    for (int k = 0; k <= half; ++k)
        envPha.mvValues[k] = s[2 * k + 1];
    // The full content value 15 without the source's 5 leaves 10.
    envPha.mCont = 10;
}

// Fills in the frame's Rd value before the envelope is modified. A control value of 0 or more is
// taken as it is, and a negative one asks for an estimate from the spectrum. The result tells the
// caller whether the value is set, the frame is unvoiced, or the frame belongs to a voiced run
// whose values are still to be decided.
AnalysisEnvelope::RdResult AnalysisEnvelope::estimateFrameRd(DataFrameAna* ana)
{
    EnvelopeProcessor* p = mEnvProc;
    FrameHeader& h = ana->fhead;
    if (!p || ana->mEnv.mvValues.empty())
        return RdResult::None;
    if (ana->mIsZero)
    {
        h.mRd = 0;
        return RdResult::None;
    }
    if (!((p->mDoClassSinusoids || (p->mNeedSinPeakModels && mVufOn)) && p->mRdCtrl.isInitialised()))
        return RdResult::None;
    const float v = p->mRdCtrl(h.mInTime, h.mvRtParams);
    if (v >= 0)
    {
        h.mRd = v;
        return RdResult::Set;
    }
    EstimRdData& rd = p->mRdEstim;
    const float f0 = static_cast<float>(h.mF0);
    const float vuf = static_cast<float>(h.mVUF);
    if (!(f0 > 0 && (!rd.mVufVoiced || vuf > f0)))
    {
        // Forgets the last value, so that an unvoiced gap separates one voiced stretch from the
        // next.
        rd.mLastRd = -1.0;
        return RdResult::Unvoiced;
    }
    const HarmSlice amp(ana->mAmp.data(), ana->mAmp.size(), ana->mAmp.stride(), ana->mAmp.isColumn());
    const HarmSlice pha(ana->mPha.data(), ana->mPha.size(), ana->mPha.stride(), ana->mPha.isColumn());
    // The upper limit lies midway between vuf and the larger of f0 and mVufAux: with 4000, 200 and
    // 1000 it is 2500.
    const float upper = 0.5f * vuf + 0.5f * std::max(f0, static_cast<float>(h.mVufAux));
    const float estimate = rd.getRdFromSpectrum(amp, pha, ana->mBinClass, h.mInTime, h.mHop / mSampleRate,
                                                 static_cast<float>(h.mSampleRate), f0, upper);
    // With the Viterbi search on, the estimate of a single frame is not final, so the header is
    // left untouched.
    if (rd.mViterbi)
        return RdResult::VoicedRun;
    h.mRd = estimate;
    // Turns the cost into a confidence: a cost of 0 gives 1, and a cost of pi squared gives 0.
    h.mRdAux = 1.0f - std::sqrt(rd.mCost) / 3.1415927f;
    return RdResult::Set;
}

// Carries out the envelope work of one frame. The caller puts the estimator's input in mEnv; an
// empty vector means there is nothing to do. The order is fixed: the source is built after the
// envelope and removed before the transformation, and the GCI estimate needs the envelope without
// the source.
void AnalysisEnvelope::modifyFrame(DataFrameAna* ana, PeakProcessor* peaks, bool specNorm, const SWindow* window)
{
    ana->mEnvModVals = EnvModVals();
    auto& env = ana->mEnv;
    auto& envPha = ana->mEnvPha;
    if (env.mvValues.empty())
        return;
    if (correctionIsNeutral(ana->fhead))
    {
        // The correction would be exp(0) on every bin: no estimation, and nothing to apply.
        env.mvValues.clear();
        env.mCont = 0;
        envPha.mvValues.clear();
        envPha.mCont = 0;
        return;
    }
    const bool phases = mEnvProc && mEnvProc->mNeedEnvPhase;
    if (ana->mIsZero)
    {
        calcEnvelope(ana, env.mvValues, envPha.mvValues);
        env.mCont = 15;
        env.mLog = 1;
        envPha.mCont = 15;
        // Clears the source vectors, so a silent frame does not carry on data that an earlier use
        // of the frame object left in them.
        ana->mExSourcePha.mvValues.clear();
        ana->mExSourcePha.mCont = 0;
        ana->mExSourceFilAmp.mvValues.clear();
        ana->mExSourceFilAmp.mCont = 0;
        if (mEnvProc)
        {
            mEnvProc->createSourceSpecForZeroFrames(ana);
            if (!mSynthTransform)
                mEnvProc->transformEnvelope(ana, peaks, mIsTEnvModule, specNorm);
        }
        return;
    }
    calcEnvelope(ana, env.mvValues, envPha.mvValues);
    env.mCont = 15;
    env.mLog = 1;
    // removeSource reads this flag: 0 makes it stop once the amplitudes are done.
    envPha.mCont = phases ? 15 : 0;
    if (!mEnvProc)
        return;
    buildGlottalFormant(ana);
    removeSource(ana);

    FrameHeader& h = ana->fhead;
    if (mEnvProc->mGciOn && ana->mAnaAux > 0)
    {
        if (!phases)
            throw tmx_2_99_122::ParameterError("afpModifyEnv::", "cannot estimate GCI whithout envelope phases", -1);
        if (!window)
            throw zorevi::error("min/max_elem called for empty expression \n");
        EstimGCIData& gci = mEnvProc->mGciEstim;
        // The method is changed for this frame alone when no positive Rd is at hand to supply a
        // model delay. It is put back afterwards, also when the estimate throws, or later frames
        // would keep the substitute.
        const int method = gci.mMethod;
        float modelDelay = 0;
        if (h.mRd > 0)
            modelDelay = mEnvProc->mRdEstim.getF0GCIDelay(static_cast<float>(h.mRd));
        else
            gci.mMethod = 2;
        const HarmSlice amp(ana->mAmp.data(), ana->mAmp.size(), ana->mAmp.stride(), ana->mAmp.isColumn());
        const HarmSlice pha(ana->mPha.data(), ana->mPha.size(), ana->mPha.stride(), ana->mPha.isColumn());
        try
        {
            // The estimator returns a delay relative to the frame; adding the frame's time makes
            // it a position in the input.
            h.mGCI = gci.getDelay(amp, pha, ana->mBinClass, env.mvValues, envPha.mvValues, *window,
                                  static_cast<float>(h.mSampleRate), static_cast<float>(h.mF0),
                                  static_cast<float>(h.mVUF), modelDelay) +
                     h.mInTime;
        }
        catch (...)
        {
            gci.mMethod = method;
            throw;
        }
        gci.mMethod = method;
    }
    // With the transformation assigned to synthesis, the frame leaves here with its untransformed
    // envelope.
    if (!mSynthTransform)
    {
        mEnvProc->prepEnvWeights(ana);
        mEnvProc->transformEnvelope(ana, peaks, mIsTEnvModule, specNorm);
    }
}

// Changes the segment dilations of a frame so that its transposition, its duration or both stay as
// in the input. S segments have S + 1 borders, and each segment uses the mean of the
// transpositions at its two borders.
void AnalysisEnvelope::applyKeepUV(FrameHeader& header) const
{
    const int S = header.mvDilation.size();
    auto check = [&] {
        if (header.origTimes.size() != S + 1 || header.mvTransp.size() != S + 1)
            MessageDie("inconsistent segment sizes in Fft::modifyDilationAndTranspositionParameters\n");
    };
    // Divides the dilation by the mean transposition before the transpositions are set to 1: with
    // 1.5 and 2.5 at the borders, a dilation of 3 becomes 1.5. The sizes are checked first because
    // the loop reads one border beyond the segment index.
    if (mKeepUVTransp)
    {
        check();
        for (int i = 0; i < S; ++i)
            header.mvDilation[i] *= 2.0 / (header.mvTransp[i] + header.mvTransp[i + 1]);
        header.mvTransp.fill(1.0);
        header.mEnvTransp = 1.0;
    }
    // The dilation becomes the mean transposition itself, 2 for borders of 1.5 and 2.5. This comes
    // second on purpose: if the step above has run, the transpositions are 1 and the dilation
    // becomes 1 too.
    if (mKeepUVDur)
    {
        check();
        for (int i = 0; i < S; ++i)
            header.mvDilation[i] = 1.0 / (2.0 / (header.mvTransp[i] + header.mvTransp[i + 1]));
    }
}

// Tells whether the envelope correction would leave the frame unchanged, in which case modifyFrame
// drops the envelope without estimating it. A new control that affects the envelope, or needs it,
// must be added to these tests, or it will have no effect on frames without envelope
// transposition. In cases of doubt false is the right answer, as it merely costs the estimation.
bool AnalysisEnvelope::correctionIsNeutral(const FrameHeader& header) const
{
    const EnvelopeProcessor* p = mEnvProc;
    if (!p || mIsTEnvModule || mOutputEnv || mSynthTransform || mAmpFreqOutput)
        return false;
    if (sEstimateNeutralEnvelopes)
        return false;
    // The exact comparison is intended: applyKeepUV writes exactly 1.0, and the slightest
    // deviation needs a real correction.
    if (header.mEnvTransp != 1.0)
        return false;
    if (p->mNeedEnvPhase || p->mUseBarkBands || p->mNeedSinPeakModels || p->mDoClassSinusoids || p->mGlottTransform ||
        p->mGciOn || p->mGlottScale)
        return false;
    if (p->mStaticEnvScale.isInitialised() || p->mEnvLevelScaling.isInitialised() || p->mEnvScaling.hasFile() ||
        p->mEnvScaling.hasRtPos() || p->mEnvWarping.hasFile() || p->mEnvWarping.hasRtPos())
        return false;
    // A control counts as soon as it is initialised, whatever its value at this time, because it
    // may change during the run.
    return !(p->mRdCtrl.isInitialised() || p->mTeCtrl.isInitialised() || p->mAmCtrl.isInitialised() ||
             p->mTaCtrl.isInitialised());
}

// Tells whether envelope processing is needed even if nothing is transposed. Amplitude and
// frequency output rules it out before all else; the module and output settings then require it
// even without a processor, which is why the null check comes after them and before the first use
// of p.
bool AnalysisEnvelope::needEnvelopeProcessorWithoutTransposition(const EnvelopeProcessor* p) const
{
    if (mAmpFreqOutput)
        return false;
    if (mIsTEnvModule || mOutputEnv || mSynthTransform)
        return true;
    if (!p)
        return false;
    if (p->mStaticEnvScale.isInitialised() || p->mEnvScaling.hasFile() || p->mEnvScaling.hasRtPos() ||
        p->mGlottTransform)
        return true;
    return p->mEnvWarping.hasFile() || p->mEnvWarping.hasRtPos();
}

} // namespace tmx_internal
