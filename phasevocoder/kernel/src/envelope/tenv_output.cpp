/*
 * Turns a frame holding the log envelope into the delivered form: linear amplitudes, wrapped or
 * zero phases and, on request, envelope coefficients in the frame header. init takes the output
 * options and prepares start values for the LSF search, connect marks the header and reserves
 * buffers, and convert runs per frame. convert computes the coefficients while the amplitudes are
 * still logarithmic and exponentiates them last. The inverse form describes 1/E, which in the log
 * domain is a change of sign.
 */
#include "envelope/tenv_output.h"

#include "envelope/fast_explog.h"
#include "envelope/lpc.h"
#include "envelope/lsf.h"
#include "globals/records.h"
#include "modules/module_codes.h"

#include <fft_interface.h>
#include <zorevi/error.h>

#include <algorithm>
#include <cmath>

namespace tmx_internal
{

void TEnvOutput::init(const ParametresAnalyseur& params)
{
    mParamOut = params.outputData;
    mLsfOut = params.lsfOutput;
    mLsfOrder = params.lsfOrder;
    mLsfMethod = params.lsfMethod;
    if (mLsfOut)
    {
        // An order below 2 gives no start values, and the loop with its division by M is then
        // skipped.
        const int M = mLsfOrder >= 2 ? mLsfOrder / 2 : 0;
        mStartSum.resize(M);
        for (int l = 0; l < M; ++l)
        {
            // Centres of M equal cells on -1 .. 1, doubled below to span -2 .. 2. With M = 4 the
            // start values are -1.5, -0.5, 0.5 and 1.5.
            const float inner = (static_cast<float>(l) + 0.5f) * 2.0f / static_cast<float>(M) - 1.0f;
            mStartSum[l] = 2.0 * static_cast<double>(inner);
        }
        mStartDiff = mStartSum;
    }
    mInverse = chainetocode(params.method) == eTENV_INV ? 1 : 0;
}

void TEnvOutput::connect(DataFrame* out, int N)
{
    if (!mParamOut)
        return;
    if (!out->fhead.mHasExt)
        out->fhead.throwError("TEnv::fct_connect", "cannot retrieve extended header info\n");
    if (mLsfOut)
    {
        out->fhead.mEnvCoefKind = 4;
        mPowSpec.reserve(N / 2 + 1);
        mPackedSpec.reserve(N / 2);
    }
    else
    {
        out->fhead.mEnvCoefKind = 3;
        mLogSpec.reserve(N / 2);
    }
}

// Fits an all-pole model to the envelope: power spectrum, autocorrelation by a real FFT, Levinson
// recursion, then conversion to LSF. The header receives p frequencies followed by one gain. Needs
// the log amplitudes, so convert calls it before exponentiating.
void TEnvOutput::writeLsf(DataFrame* out, bool vectorised)
{
    FrameHeader& h = out->fhead;
    const int p = mLsfOrder;
    if (p >= h.mWindowLength)
        throw zorevi::error("LSF computation: AR order cannot be bigger than the window length (try to reduce the LSF "
                            "order)");
    if (!h.mHasExt)
        h.throwError("TEnv::run_analysis", "cannot retrieve extended header info\n");
    h.mEnvCoefKind = 4;
    h.mvEnvCoefs.resize(p + 1);
    if (out->mIsZero)
    {
        // Silence gets evenly spaced frequencies, the LSF of a flat model, and gain 0. For p = 3
        // they are pi/4, pi/2 and 3pi/4.
        const double step = M_PI / (p + 1);
        for (int i = 0; i < p; ++i)
            h.mvEnvCoefs[i] = static_cast<float>((i + 1) * step);
        h.mvEnvCoefs[p] = 0.0f;
        return;
    }
    const auto& amp = out->mAmp;
    const int bins = amp.size();
    mPowSpec.resize(bins);
    // exp(2 log E) is the power E²; the negative sign yields 1/E² for the inverse form.
    const float sign = mInverse ? -2.0f : 2.0f;
    for (int k = 0; k < bins; ++k)
        mPowSpec[k] = sign * amp[k];
    expVec(mPowSpec.data(), mPowSpec.data(), bins, vectorised && bins >= 4);
    const int half = bins - 1;
    if (half <= 0)
        throw zorevi::error("min/max_elem called for empty expression \n");
    mPackedSpec.resize(half);
    for (int k = 0; k < half; ++k)
        mPackedSpec[k] = zorevi::cplx<double>(mPowSpec[k], 0.0);
    // The real FFT expects the two purely real bins, the first and the last, together in slot 0.
    // With 5 bins, slot 0 holds bins 0 and 4, and slots 1 to 3 hold the others.
    mPackedSpec[0] = zorevi::cplx<double>(mPowSpec[0], mPowSpec[half]);
    double m = 0;
    for (int k = 0; k < half; ++k)
        m = std::max(m, std::abs(mPackedSpec[k]));
    // Scales the spectrum to a peak magnitude of 1 before the recursion; m returns in the gain at
    // the end.
    for (int k = 0; k < half; ++k)
        mPackedSpec[k] /= m;
    mAutocorr.resize(2 * half);
    for (int k = 0; k < half; ++k)
    {
        mAutocorr[2 * k] = mPackedSpec[k].real();
        mAutocorr[2 * k + 1] = mPackedSpec[k].imag();
    }
    if (!libfft::realfft(mAutocorr.data(), mAutocorr.data(), 2 * half, -1, nullptr))
        throw zorevi::error("realifft_vec:: Error in realfft");
    mArCoefs.resize(p + 1);
    const double E = zorevi::sig_proc::levinson(mAutocorr, mArCoefs);
    mLsf.resize(p);
    // Method 2 tries the Newton search from the prepared start values and falls back to
    // poly2lsf_cm if it raises an error. Other values go to poly2lsf_cm directly.
    if (mLsfMethod == 2)
    {
        try
        {
            zorevi::sig_proc::poly2lsf_newton(mArCoefs, mLsf, mStartSum, mStartDiff, 1e-12, 64, true);
        }
        catch (const zorevi::error&)
        {
            zorevi::sig_proc::poly2lsf_cm(mArCoefs, mLsf);
        }
    }
    else
        zorevi::sig_proc::poly2lsf_cm(mArCoefs, mLsf);
    for (int i = 0; i < p; ++i)
        h.mvEnvCoefs[i] = static_cast<float>(mLsf[i]);
    h.mvEnvCoefs[p] = static_cast<float>(std::sqrt(m * std::fabs(E)));
}

// Expects log amplitudes in out. The steps depend on their order: the coefficients read the log
// amplitudes and the silence flag, both of which are overwritten afterwards.
void TEnvOutput::convert(DataFrame* out, AnalysisEnvelope& env, bool needPhase, bool envScaled, bool vectorised)
{
    auto& amp = out->mAmp;
    auto& pha = out->mPha;
    const int bins = amp.size();
    const int N = env.mFftSize;
    FrameHeader& h = out->fhead;

    if (needPhase)
    {
        // The phase of 1/E is the negated phase of E.
        if (mInverse)
            for (int k = 0; k < pha.size(); ++k)
                pha[k] = -pha[k];
        if (pha.size() > 0)
            pha[pha.size() - 1] = 0.0f;
    }
    else
        for (int k = 0; k < pha.size(); ++k)
            pha[k] = 0.0f;

    if (mParamOut && mLsfOut)
        writeLsf(out, vectorised);
    else if (mParamOut)
    {
        if (!h.mHasExt)
            h.throwError("TEnv::run_analysis", "cannot retrieve extended header info\n");
        h.mEnvCoefKind = 3;
        // A silent frame with a fixed order has no estimate to copy, so it gets a zero vector
        // whose length follows the configured or controlled order.
        if (env.mAutoEnvOrder || !out->mIsZero)
        {
            if (env.mTrueEnv)
                h.mvEnvCoefs = env.mTrueEnv->mCep;
        }
        else
        {
            int v = env.mEnvOrder;
            if (env.mEnvOrderCtrl.isInitialised())
            {
                const double V = env.mEnvOrderCtrl(h.mInTime, h.mvRtParams);
                const double fs = env.mSampleRate;
                // A control value in Hz becomes the order fs / (2V): 500 Hz at 44100 Hz gives 44.
                // The limits on V keep the result between 1 and (N - 2) / 2.
                if (env.mEnvOrderIsFreq)
                    v = static_cast<int>(std::rint(fs / (2.0 * std::max(std::min(V, fs / 2), fs / (N - 2)))));
                else
                    v = std::min((N - 2) / 2, std::max(0, static_cast<int>(std::rint(V))));
            }
            h.mvEnvCoefs.assign(std::max(v, 0), 0.0f);
        }
        if (envScaled)
        {
            // The frame's envelope may differ from the estimator's: its cepstrum again.
            mLogSpec.resize(N / 2);
            for (int k = 0; k < N / 2; ++k)
                mLogSpec[k] = zorevi::cplx<float>(amp[k], 0.0f);
            mLogSpec[0] = zorevi::cplx<float>(amp[0], amp[N / 2]);
            float* s = reinterpret_cast<float*>(mLogSpec.data());
            if (!libfft::realfft(s, s, N, -1, nullptr))
                throw zorevi::error("realifft_vec:: Error in realfft");
            // Overwrites the coefficients already present without changing their number.
            const int L = std::min(h.mvEnvCoefs.size(), N);
            for (int i = 0; i < L; ++i)
                h.mvEnvCoefs[i] = s[i];
            h.mvEnvCoefs.setColumn(false);
        }
        if (mInverse)
            for (int i = 0; i < h.mvEnvCoefs.size(); ++i)
                h.mvEnvCoefs[i] = -h.mvEnvCoefs[i];
    }
    // Cleared after its last use above: even a silent frame leaves with a valid smallest envelope.
    out->mIsZero = false;

    const float sign = mInverse ? -1.0f : 1.0f;
    const bool groups = vectorised && bins >= 4;
    // Bins in full groups of four use fastExp and the remainder std::exp. Of 513 bins, 512 are
    // grouped and the last is not.
    const int grouped = groups ? bins - bins % 4 : 0;
    for (int k = 0; k < bins; ++k)
        amp[k] = k < grouped ? fastExp(sign * amp[k]) : std::exp(sign * amp[k]);
    // Wraps the phase to about -pi .. pi by removing whole turns: 7.0 becomes 0.717.
    for (int k = 0; k < pha.size(); ++k)
        pha[k] = needPhase ? pha[k] - 6.2831855f * std::round(pha[k] * 0.15915494f) : 0.0f;
}

} // namespace tmx_internal
