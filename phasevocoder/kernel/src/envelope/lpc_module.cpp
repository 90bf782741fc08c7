/*
 * Fits a linear predictor A to each frame and writes its spectrum to the output bins, as gain over
 * |A| for the envelope or as |A| over gain for the inverse. init takes the parameters, fct_connect
 * sizes the output and settles who applies the window, and run_analysis does the work per frame,
 * so the calls must come in that order. run_analysis works in place: the output buffer first
 * receives |A| and arg A in turn, and the amplitude and phase views of it are then inverted,
 * scaled and wrapped. scaleEnvelope is a late step of that chain and relies on the window
 * normalisation already stored in the output header.
 */
#include "envelope/lpc_module.h"

#include "analyser/fft.h"
#include "analyser/raw_fft.h"
#include "envelope/fast_explog.h"
#include "envelope/lpc.h"
#include "frames/fft_frame.h"
#include "globals/globals.h"
#include "modules/later_modules.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

#include <zorevi/error.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <new>

namespace
{

// The "analyse-lpc:invertingzero" warning, once per process for the envelope and once for the
// inverse filter (modules of several thread parts may ask at once).
std::atomic<bool> lpcZeroWarnEnvelope{false};
std::atomic<bool> lpcZeroWarnInverse{false};

void lpcWarnZeroOnce(std::atomic<bool>& flag)
{
    // exchange returns the previous value in one atomic step, so of several threads arriving
    // together just one sees false and prints.
    if (!flag.exchange(true))
        ComplexWarning("\n*** WARNING: %s\n", LookupMessage("analyse-lpc:invertingzero"));
}

// The order handler's value truncated toward zero; values outside the int range count as the
// most negative int.
int lpcTruncatedOrder(float v)
{
    // The test is negated so that NaN, which fails both comparisons, also lands here; casting such
    // a value to int would be undefined. INT_MAX as a float rounds up to 2^31, so the strict
    // comparison is what keeps that value out.
    if (!(v > static_cast<float>(INT_MIN) && v < static_cast<float>(INT_MAX)))
        return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

Lpc::Lpc(Module_Analyseur* module, int analysisIndex) : AnalysisMethod(module), mAnalysisIndex(analysisIndex) {}

Lpc::~Lpc() = default;

void Lpc::init(ParametresAnalyseur* params)
{
    Globals* g = module->mGlobals;
    mSize = params->fftSize;
    // The text has to be in place before init_from_local runs on the handler.
    mLpcOrder.text = params->lpcOrder;
    mLpcOrder.init_from_local(g->rtParams, mAnalysisIndex, 30.0f);
    mTrueLpc = params->trueLpc;
    mParamOut = params->outputData;
    mDataCode = AMPPHASE;
    dataType = mDataCode;
    mInverse = chainetocode(params->method) == eLPC_INV;
    // A second init replaces this processor, and the new one gets its size in fct_connect, so
    // connect again before envelope scaling is used.
    mEnvProc = std::make_unique<tmx_internal::EnvelopeProcessor>(g, *params, false, mAnalysisIndex, module->mChannel);
}

void Lpc::fct_connect(Module_Analyseur* m, DataFrame* input)
{
    Globals* g = m->mGlobals;
    const int N = mSize;
    const double sr = input->fhead.mSampleRate;
    // Connecting again keeps the existing output frame, so pointers to it held elsewhere stay
    // valid.
    if (!m->mOut)
    {
        m->mOut = new_connexion(N + 2, mDataCode, true, FloatAllocator());
        m->mOut->mOwner = m;
    }
    DataFrame* out = m->mOut;
    // One frequency more than there are bins. With N = 1024 at 16000 Hz the spacing is 15.625 Hz
    // and the last entry, index 513, is 8015.625 Hz.
    out->mFre.resize(N / 2 + 2);
    for (int k = 0; k < N / 2 + 2; ++k)
        out->mFre[k] = static_cast<float>(k * sr / N);
    out->mFreSized = true;
    if (mParamOut)
    {
        if (!out->fhead.mHasExt)
            out->fhead.throwError("Lpc::fct_connect", "cannot retrieve extended header info\n");
        out->fhead.mEnvCoefKind = 2;
    }
    if (input->mCode == eMULTI_REP)
    {
        // The channel's FFT preprocessing delivers the windowed frame with every frame.
        const int t = m->mTrack == 0 ? 0 : 1;
        // Other bits of the mask are kept, as the request word is shared through the globals.
        g->preFftRequest[t] = (g->preFftRequest[t] | kPreFftSignal) & ~static_cast<std::uint32_t>(kPreFftSignalCond);
        // Without this, run_analysis would window the frame a second time.
        mOwnWindow = false;
        m->mSex = kRoleBi;
    }
    mEnvProc->setSize(N, sr);
    mLpcSignal.reserve(N);
    // The order is capped at N - 1, so a0 .. ap never exceed N values.
    mLpcCoefs.reserve(N);
    mLpcAutocorr.reserve(2 * N);
    mLpcSpec.reserve(N + 2);
    mScaleWork.reserve(N / 2 + 1);
}

void Lpc::reset()
{
    // The processor does not exist until init has run.
    if (mEnvProc)
        mEnvProc->resetWork();
}

// The steps are: choose the window and its factors, catch silence, solve for the coefficients,
// store them in the header if asked, evaluate A on the bins, then turn that into the envelope or
// the scaled inverse. A null input is skipped before anything is written.
int Lpc::run_analysis(DataFrame* input, DataFrame* output)
{
    if (!input)
        return ISSKIP;
    Globals* g = module->mGlobals;
    const int N = mSize;
    if (!output->fhead.mHasExt)
        output->fhead.throwError("Lpc::run_analysis::out", "cannot retrieve extended header info\n");

    // The window: the channel's analysis window nearest to the frame's length, or none when the
    // preprocessing windowed the frame.
    const SWindow* window = nullptr;
    float energyFactor;
    const int count = input->mBD.size();
    if (mOwnWindow)
    {
        const auto& bank = g->windowBank[module->mTrack == 0 ? 0 : 1];
        if (bank.empty())
            throw zorevi::error("min/max_elem called for empty expression \n");
        const int length = input->fhead.mWindowLength > 0 ? input->fhead.mWindowLength : count;
        window = &bank.front();
        // The comparison is strict, so on a tie the earlier window wins: for a length of 768 with
        // windows of 512 and then 1024, the 512 one is kept.
        for (const SWindow& w : bank)
            if (std::abs(w.size() - length) < std::abs(window->size() - length))
                window = &w;
        mNormFact = window->normfact();
        energyFactor = window->normfactEnergy();
    }
    else
    {
        if (!input->fhead.mHasExt)
            input->fhead.throwError("Lpc::run_analysis::in", "cannot retrieve extended header info\n");
        mNormFact = input->fhead.mAmpScale;
        // The cast is valid only for the frame class tested here; other frames carry no energy
        // factor and use 1.
        energyFactor = input->mFrameClass == eFrameFftFrame ? static_cast<const FftFrame*>(input)->mWinEnergyNorm
                                                            : 1.0f;
    }
    // scaleEnvelope reads this value back from the header, so it must be stored before that call.
    output->fhead.mAmpScale = mNormFact;
    // The output frame is reused, and a silent frame before this one may have left the flag set.
    output->mIsZero = false;

    float peak = 0;
    if (!input->mIsZero)
    {
        if (count == 0)
            throw zorevi::error("min/max_elem called for empty expression \n");
        for (int i = 0; i < count; ++i)
            peak = std::max(peak, std::fabs(input->mBD[i]));
    }

    int p = lpcTruncatedOrder(mLpcOrder(input->fhead.mInTime, input->fhead.mvRtParams));
    // Order 0 is legal and leaves A = 1. The INT_MIN that stands for NaN or an out-of-range value
    // also ends up as 0.
    p = std::max(std::min(p, N - 1), 0);

    auto& amp = output->mAmp;
    auto& pha = output->mPha;
    if (!(peak > 0))
    {
        // Silence has no prediction gain to divide by, so these modes answer with the response of
        // A = 1, amplitude 1 and phase 0, and the frame counts as active.
        if (mInverse || mTrueLpc)
        {
            for (int k = 0; k < amp.size(); ++k)
            {
                amp[k] = 1.0f;
                pha[k] = 0.0f;
            }
            return ISACTIV;
        }
        output->mBD.fill(0.0f);
        output->mIsZero = true;
        if (mParamOut)
        {
            output->fhead.mEnvCoefKind = 2;
            // The list keeps the p + 1 length of a sounding frame, so readers of the header find
            // the same layout.
            output->fhead.mvEnvCoefs.assign(p + 1, 0.0f);
        }
        return ISZERO;
    }

    // A window longer than the frame reads zeros beyond it.
    if (mOwnWindow)
    {
        const int W = window->size();
        mLpcSignal.resize(W);
        for (int i = 0; i < W; ++i)
            mLpcSignal[i] = i < count ? static_cast<double>(input->mBD[i]) * window->mWindow[i] : 0.0;
    }
    else
    {
        mLpcSignal.resize(count);
        for (int i = 0; i < count; ++i)
            mLpcSignal[i] = input->mBD[i];
    }
    const double E = zorevi::sig_proc::lpc(mLpcSignal, p, mLpcCoefs, mLpcAutocorr, nullptr);

    float* data = output->mBD.data();
    const int size = output->mBD.size();
    if (mParamOut)
    {
        output->fhead.mEnvCoefKind = 2;
        output->fhead.mvEnvCoefs.resize(p + 1);
        // a0 is always 1 and need not be stored, so its slot carries the gain. E is a power per
        // sample, hence the factor N: E = 0.25 with N = 1024 gives sqrt(256) = 16.
        output->fhead.mvEnvCoefs[0] = static_cast<float>(std::sqrt(N * E));
        for (int i = 1; i <= p; ++i)
            output->fhead.mvEnvCoefs[i] = static_cast<float>(mLpcCoefs[i]);
    }
    // |A| and arg A in double precision (lpc.h), then as floats: amplitudes beyond the float's
    // range are held at its largest value.
    zorevi::sig_proc::lpcSpectrum(mLpcCoefs, N, mLpcSpec, nullptr);
    // Even positions are amplitudes and odd ones phases. The buffer may be longer than N + 2, and
    // the first test keeps the loop from reading past the end of mLpcSpec.
    for (int i = 0; i < size; ++i)
        data[i] = i >= N + 2 ? 0.0f
                  : i % 2 == 0 ? static_cast<float>(std::min(mLpcSpec[i], static_cast<double>(FLT_MAX)))
                               : static_cast<float>(mLpcSpec[i]);

    const int bins = std::min(amp.size(), N / 2 + 1);
    const bool specNorm = module->specNorm();
    if (!mInverse)
    {
        // amp and pha view the values just written to the buffer, so amp[k] is still |A(k)| at
        // this point.
        float smallest = amp[0];
        for (int k = 1; k < bins; ++k)
            smallest = std::min(smallest, amp[k]);
        if (smallest <= 0)
            lpcWarnZeroOnce(lpcZeroWarnEnvelope);
        // The envelope is 1/A, whose phase is the negative of A's.
        for (int k = 0; k < bins; ++k)
            pha[k] = -pha[k];
        if (mTrueLpc)
        {
            // The fallback is the reciprocal of the threshold, so the result is capped there
            // without a jump and a zero |A| gives no infinity.
            for (int k = 0; k < bins; ++k)
                amp[k] = amp[k] > 1.1754944e-37f ? 1.0f / amp[k] : 8.507059e36f;
        }
        else
        {
            const float G = E > 0 ? static_cast<float>(std::sqrt(E * N)) : 0.0f;
            const float f = specNorm ? mNormFact : 1.0f;
            const float num = G * f;
            // The floor scales with num, so the quotient has the same ceiling of about 8.5e36
            // whatever the gain: num = 16 gives a floor of 1.88e-36, and 16 / 1.88e-36 is again
            // 8.5e36.
            const float floor = 10.0f * num * 1.1754944e-38f;
            for (int k = 0; k < bins; ++k)
                amp[k] = num / std::max(amp[k], floor);
            if (mEnvProc->mStaticEnvScale.isInitialised() || mEnvProc->mEnvScaling.hasFile() ||
                mEnvProc->mEnvScaling.hasRtPos())
                scaleEnvelope(output, energyFactor);
        }
    }
    else if (!mTrueLpc)
    {
        float smallest = amp[0];
        for (int k = 1; k < bins; ++k)
            smallest = std::min(smallest, amp[k]);
        if (smallest <= 0)
            lpcWarnZeroOnce(lpcZeroWarnInverse);
        // The reciprocal of the envelope's factor, including the window normalisation below, so
        // without envelope scaling the envelope and inverse amplitudes of a bin multiply to 1.
        float M = E > 0 ? static_cast<float>(1.0 / std::sqrt(E * N)) : 0.0f;
        if (specNorm)
            M /= mNormFact;
        for (int k = 0; k < bins; ++k)
            amp[k] *= M;
        if (mEnvProc->mStaticEnvScale.isInitialised() || mEnvProc->mEnvScaling.hasFile() ||
            mEnvProc->mEnvScaling.hasRtPos())
            scaleEnvelope(output, energyFactor);
    }
    // Removes whole turns to bring the phase into [-π, π], after any scaling because that can push
    // it outside. A phase of 5.0 is 0.796 turns, rounds to 1 and becomes -1.283.
    for (int k = 0; k < bins; ++k)
        pha[k] = pha[k] - 6.2831855f * std::round(pha[k] * 0.15915494f);
    return ISACTIV;
}

// Expects linear amplitudes in the output. Plain cases are handled by one factor or a fill; the
// rest go through the logarithm, scaleAmpEnvelope and the exponential.
void Lpc::scaleEnvelope(DataFrame* output, float energyFactor)
{
    using tmx_internal::EnvelopeProcessor;
    if (!output->fhead.mHasExt)
        output->fhead.throwError("Lpc::scaleEnvelope", "cannot retrieve extended header info\n");
    EnvelopeProcessor& ep = *mEnvProc;
    FrameHeader& h = output->fhead;
    const double t = h.mInTime;
    const float w = h.mAmpScale;
    const bool dynamic = ep.mEnvScaling.hasFile() || ep.mEnvScaling.hasRtPos();
    tmx_internal::FBpf_DynScale* model = nullptr;
    float s;
    // A scaling file or real-time positions take precedence over the static factor; the curve
    // interpolated for this frame's time is then passed as the model.
    if (dynamic)
    {
        ep.mEnvScaling.fct_interpol(h, t);
        model = &ep.mEnvScaling.mCur;
        s = -1.0f;
    }
    else
        s = tmx_internal::boundedEnvScaleFactor(ep.mStaticEnvScale(t, h.mvRtParams)); // also scales the phases
    const float l = ep.mEnvLevelScaling.isInitialised()
                        ? tmx_internal::boundedEnvScaleFactor(ep.mEnvLevelScaling(t, h.mvRtParams))
                        : 1.0f;
    const bool specNorm = module->specNorm();
    auto& amp = output->mAmp;
    auto& pha = output->mPha;
    const int n = amp.size();
    constexpr float eps = 1.1920929e-07f;
    // The shortcuts need scale and level to agree and no model. An unset level counts as 1, so a
    // scale of 0 alone takes the general path.
    if (!model && std::fabs(s - l) <= eps)
    {
        const float root = std::sqrt(energyFactor);
        if (std::fabs(s - 1.0f) <= eps)
        {
            // With specNorm the envelope was multiplied by the window normalisation in
            // run_analysis, and dividing by w takes it out again.
            const float f = specNorm ? root / w : root;
            for (int k = 0; k < n; ++k)
                amp[k] *= f;
            return;
        }
        if (std::fabs(s + 1.0f) <= eps)
        {
            const float f = specNorm ? w / root : 1.0f / root;
            for (int k = 0; k < n; ++k)
                amp[k] = f / amp[k];
            return;
        }
        if (std::fabs(s) <= eps)
        {
            for (int k = 0; k < n; ++k)
                amp[k] = 1.0f;
            return;
        }
    }
    const bool vectorised = module->mGlobals->sseSimple;
    mScaleWork.resize(n);
    // The vectorised path raises small amplitudes to eps, so its logarithm never sees 0.
    for (int k = 0; k < n; ++k)
        mScaleWork[k] = vectorised ? std::max(amp[k], eps) : amp[k];
    tmx_internal::logVec(mScaleWork.data(), mScaleWork.data(), n, vectorised);
    tmx_internal::scaleAmpEnvelope(&ep.mScalingBase, mScaleWork, s, l, energyFactor, w, true, specNorm, model);
    // The dynamic model's marker -1 is not a phase factor.
    if (!model)
        for (int k = 0; k < n; ++k)
            pha[k] *= s;
    tmx_internal::expVec(mScaleWork.data(), mScaleWork.data(), n, vectorised);
    for (int k = 0; k < n; ++k)
        amp[k] = mScaleWork[k];
}

void Lpc::fct_print(Module_Analyseur* m)
{
    Globals* g = m->mGlobals;
    const auto& bank = g->windowBank[m->mTrack == 0 ? 0 : 1];
    ComplexMessage("\n%s\n", LookupMessage("analyse-lpc:moduletype"));
    // An empty bank or a window without a name prints as an empty string.
    ComplexParamMess(LookupMessage("window:windowtype"), bank.empty() || !bank.front().mName ? "" : bank.front().mName);
    ComplexParamMess(LookupMessage("analyse:windowsize"), mSize);
    ComplexParamMess(LookupMessage("analyse-fft:nchans"), mSize / 2 + 1);
    char order[64];
    // Three forms: off when the handler is not initialised, the constant when there is no text,
    // otherwise the text as given.
    if (!mLpcOrder.isInitialised())
        std::snprintf(order, sizeof order, "%s", LookupMessage("general:off"));
    else if (mLpcOrder.text.empty())
        std::snprintf(order, sizeof order, "%.0f", static_cast<double>(mLpcOrder.getConstant()));
    else
        std::snprintf(order, sizeof order, "%s", mLpcOrder.text.c_str());
    ComplexParamMess(LookupMessage("analyse-lpc:ncoeff"), order);
    ComplexParamMess(LookupMessage("analyse-fft:analdatatype"), getCodeName(mDataCode));
    if (mEnvProc)
        mEnvProc->print();
}

Module* new_lpc(Globals* g, ParametresAnalyseur* a, int channel, int track)
{
    Module_Analyseur* m = new_analyseur(a, g, channel, track, eLPC);
    Lpc* lpc = nullptr;
    try
    {
        lpc = new Lpc(m, track);
    }
    catch (const std::bad_alloc& e)
    {
        // The analysis object was not created, so only the module has to be released before the
        // error is reported.
        delete m;
        MessageDie(LookupMessage("analyse:modallocerror"), "new_lpc", e.what());
    }
    m->mName = "LPC analysis module";
    m->runName = "run_lpc";
    m->mSex = kRoleHetero;
    // The track also served as the analysis index above, which selects the parameters that init
    // reads for the order and the envelope.
    m->algorithm = lpc;
    try
    {
        lpc->init(a);
    }
    catch (...)
    {
        // A failed init must not leave the module behind; the exception still reaches the caller
        // unchanged.
        delete m;
        throw;
    }
    return m;
}
