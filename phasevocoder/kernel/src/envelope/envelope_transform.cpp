// The envelope processor's transformation of one frame's envelope for transposition: glottal
// source removal, warping, glottal source replacement, scaling, and the correction left in the
// frame; and the energy measures taken before it.
#include "envelope/envelope_processor.h"

#include "envelope/env_component.h"
#include "envelope/fast_explog.h"
#include "modules/canal.h"
#include "peaks/peak_processor.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

#include <zorevi/error.h>
#include <zorevi/interp1m.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tmx_internal
{

namespace
{

// The smallest distance from 1 at which a factor counts as a change: a transposition or scaling
// factor is tested as |x - 1| > eps. The float and the double constant have the same size, so both
// kinds of factor pass as neutral within the same margin.
constexpr float kTransformEps = 1.1920929e-07f;
constexpr double kTransformEpsD = 1.1920928955078125e-07;

// The bin numbers 0 .. n - 1 and the grid k·step (single precision), as interpolation abscissae.
struct TransformBinIndex
{
    int n;
    int size() const { return n; }
    float operator[](int i) const { return static_cast<float>(i); }
};
// Each abscissa is computed from its index and not by adding up steps, so rounding errors do not
// pile up along the grid. With a step of 2.4 it gives 0, 2.4, 4.8 and so on.
struct TransformScaledGrid
{
    int n;
    float step;
    int size() const { return n; }
    float operator[](int k) const { return static_cast<float>(k) * step; }
};

// The content checks of the correction (mustBeComplete: the true-envelope output).
void transformTestEnvelopeContent(const EnvelopeProcessor::AmpComponent& env,
                                  const EnvelopeProcessor::AmpComponent& transformed, bool mustBeComplete)
{
    // mCont is a bit mask of the components an envelope contains, and 15 means all four bits are
    // set. An output envelope is judged by its own mask alone; a correction only needs both
    // operands to hold the same components, whichever they are.
    if (mustBeComplete)
    {
        if (transformed.mCont != 15)
        {
            ComplexMessageBlocked("transformedEnv %d != %d\n", transformed.mCont, 15);
            throw tmx_2_99_122::InternalError(
                "tmx::EnvelopeProcessor::transformEnvelope:: output envelop is not complete\n", -1);
        }
        return;
    }
    if (env.mCont != transformed.mCont)
    {
        ComplexMessageBlocked("(ana->mvEnv.mCont %d) != (mvEnvAmpTransformed.mCont = %d)\n", env.mCont,
                              transformed.mCont);
        throw tmx_2_99_122::InternalError(
            "tmx::EnvelopeProcessor::transformEnvelope:: final envelop content is not synchronized\n", -1);
    }
}

// Used by the amplitude and the phase correction alike, so that both report a mask mismatch in the
// same way.
[[noreturn]] void transformMaskMismatch()
{
    throw tmx_2_99_122::TMXError("EnvComponent::remComponent::",
                                 " cannot subtract envelope components that do not match\n",
                                 tmx_2_99_122::eTMXError, -1);
}

// env = transformed - env (log amplitudes), with the transformed mask, log representation and the
// frame's energy normalisation. work is scratch. Both envelopes are floored kCorrectionFloorDb below
// the frame's envelope peak: where the input holds nothing but the analysis' numerical floor (a
// band-limited sound above its last partial, digital silence), the true envelope follows that
// floor (the float rounding of the spectrum, 150 dB or more under the peak), and the unfloored
// ratio would lift it to the level of the partials a transposition moves there (noise at the
// tone's level an octave down).
constexpr float kCorrectionFloorDb = 100.0f;
void transformStoreAmpCorrection(EnvelopeProcessor::AmpComponent& env,
                                 const EnvelopeProcessor::AmpComponent& transformed, float enerNormFact,
                                 zorevi::Container::ZorEVIVectorDC<float>& work)
{
    // A difference of envelopes with unlike masks would leave a whole component, such as the
    // glottal source, standing in the correction.
    if (env.mCont != transformed.mCont)
        transformMaskMismatch();
    if (!env.isLog() || !transformed.isLog())
        throw tmx_2_99_122::TMXError("operator-(const EnvComponent&, const EnvComponent&)",
                                     " can only be applied to amplitude components in log representation\n",
                                     tmx_2_99_122::eTMXError, -1);
    // Only the bins both envelopes hold are corrected, and work takes the orientation of the
    // transformed envelope.
    const int n = std::min(env.mvValues.size(), transformed.mvValues.size());
    work.resize(n);
    work.setColumn(transformed.mvValues.isColumn());
    // The search passes over NaN and both infinities: NaN fails the comparisons, +inf exceeds
    // FLT_MAX and -inf is not above the start value. If no bin qualifies, the peak stays -FLT_MAX
    // and so does the floor, which turns -inf in both operands into a difference of 0 rather than
    // NaN.
    float peak = -FLT_MAX;
    for (int k = 0; k < n; ++k)
        if (env.mvValues[k] > peak && env.mvValues[k] <= FLT_MAX)
            peak = env.mvValues[k];
    // In natural-log amplitude (ln 10 / 20 per dB); the lowest finite float when that underflows.
    const float floorLog = std::max(peak - kCorrectionFloorDb * 0.115129255f, -FLT_MAX);
    // With a peak of 0 the floor is about -11.51. A bin with env -20 and transformed -3 then gets
    // -3 + 11.51 = 8.51 instead of 17. Where both values lie under the floor the correction is 0.
    for (int k = 0; k < n; ++k)
        work[k] = std::max(transformed.mvValues[k], floorLog) - std::max(env.mvValues[k], floorLog);
    env.assignComponent(work, transformed.mCont, true, enerNormFact);
}

// Writes a component's values into a strided view of the frame (as many as both hold).
template <class C>
void transformWriteView(const C& component, zorevi::Container::VectorSlice<float>& view)
{
    // Bins of the view beyond the component's length keep their former values.
    const int n = std::min(component.mvValues.size(), view.size());
    for (int k = 0; k < n; ++k)
        view[k] = component.mvValues[k];
    view.setColumn(component.mvValues.isColumn());
}

} // namespace

// Averages the frame's transposition over its original times. Each factor is paired with the time
// of the same index, converted from seconds to samples (0.01 s at 16000 Hz is 160); surplus
// entries of the longer list are ignored. The two member vectors are scratch and are overwritten
// by each call.
double EnvelopeProcessor::meanDilation(const FrameHeader& header)
{
    const int n = std::min(header.mvTransp.size(), header.origTimes.size());
    mDilatePositions.resize(static_cast<std::size_t>(n));
    mDilateFactors.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        mDilatePositions[static_cast<std::size_t>(i)] = header.origTimes[i] * mSampleRate;
        mDilateFactors[static_cast<std::size_t>(i)] = header.mvTransp[i];
    }
    return getMeanDilate(mDilatePositions, mDilateFactors);
}

// Takes the source in linear amplitude and leaves it linear: the values go to the log domain, are
// read at the multiples of F0, and are interpolated back onto the bins. Overwrites mWorkAmp. The
// early returns leave the source as it was.
void EnvelopeProcessor::smoothSourceAcrossHarmonics(AmpComponent& source, double f0)
{
    // The glottal formant between harmonics is the straight line (in log amplitude) between its
    // values at the neighbouring harmonics. An F0 at or above half the sample rate has fewer
    // than two harmonics below Nyquist: nothing to resample.
    const float spacing = static_cast<float>(f0 / mBinFreq);
    // Written as a negation so that a NaN spacing returns here as well as zero or a negative one.
    if (!(spacing > 0))
        return;
    // Truncation keeps the last harmonic at or below the bin mFftSize / 2. For an F0 of 150, an
    // mBinFreq of 62.5 and an FFT size of 256, the spacing is 2.4 bins and 128 / 2.4 gives 53
    // harmonics.
    const int harmonics = static_cast<int>(static_cast<float>(mFftSize / 2) / spacing);
    if (harmonics < 1)
        return;
    auto& values = source.mvValues;
    const int n = values.size();
    if (n < 1)
        return;
    fastLogVec(values.data(), values.data(), n);
    source.mLog = 1;
    // One entry more than there are harmonics, because index 0 stands for frequency 0.
    mWorkAmp.resize(harmonics + 1);
    zorevi::base_algo::interp1m(TransformBinIndex{n}, values, TransformScaledGrid{harmonics + 1, spacing}, mWorkAmp);
    // Frequency 0 is no harmonic, so it borrows the first harmonic's value. The source is thereby
    // flat from bin 0 up to F0 instead of following its own slope towards zero frequency.
    mWorkAmp[0] = mWorkAmp[1];
    zorevi::base_algo::interp1m(TransformScaledGrid{harmonics + 1, spacing}, mWorkAmp, TransformBinIndex{n}, values);
    fastExpVec(values.data(), values.data(), n);
    source.mLog = 0;
}

// Gives the frame a neutral source: zeros in log amplitude are a gain of 1, and the mask 0 claims
// no component. The reliability mAnaAux of 0 also keeps transformEnvelope from putting a new
// glottal formant in its place. The envelope must already be in the frame, since its length sets
// the source's length.
void EnvelopeProcessor::createSourceSpecForZeroFrames(DataFrameAna* ana)
{
    ana->mAnaAux = 0;
    const int n = ana->mEnv.mvValues.size();
    AmpComponent& source = ana->mExSourceFilAmp;
    source.mvValues.clear();
    source.mvValues.setColumn(false);
    source.mCont = 0;
    source.mLog = 1;
    source.mvValues.assign(n, 0.0f);
    // These are the cases in which transformEnvelope reads the source phase: with envelope phases,
    // and for the voiced peak replacement even without them.
    if (mNeedEnvPhase || (mNeedSinPeakModels && mUseVuf))
    {
        PhaComponent& phase = ana->mExSourcePha;
        phase.mvValues.clear();
        phase.mCont = 0;
        phase.mvValues.assign(n, 0.0f);
    }
}

// Stores up to three measures of the frame's spectrum in mEnvModVals: the energy up to the
// voiced/unvoiced frequency, the weighted energy and a loudness. A measure whose condition is not
// met is left as it stands. It reads mAmp, so it has to run before a transformation that writes
// the envelope there.
void EnvelopeProcessor::prepEnvWeights(DataFrameAna* ana)
{
    FrameHeader& h = ana->fhead;
    const auto& amp = ana->mAmp;
    const float T = static_cast<float>(h.mEnvTransp);
    const bool hasSource = !ana->mExSourceFilAmp.mvValues.empty();
    if ((mRandomVufKeep || hasSource || mNeedSinPeakModels) && mUseVuf && std::fabs(T - 1.0f) > kTransformEps)
    {
        if (!h.mHasExt)
            h.throwError("tmx::EnvelopeProcessor::prepEnvWeights", "cannot retrieve extended header info\n");
        // For a transposition below 1 the limit is raised by 1 / T: 4000 Hz with T = 0.5 sums the
        // energy up to 8000 Hz.
        float f = static_cast<float>(h.mVUF);
        if (mRandomVufKeep && hasSource && T < 1.0f && !mNeedSinPeakModels)
            f = static_cast<float>(static_cast<double>(f) / T);
        // Adding 0.5 before rounding to nearest picks the bin above a fractional position. With an
        // mBinFreq of 62.5, 4030 Hz is 64.48 and gives bin 65, while 4000 Hz is exactly 64,
        // becomes 64.5 and goes to the even 64. The clamp needs at least one amplitude, and a
        // limit of 0 still counts bin 0.
        const int kv = std::clamp(static_cast<int>(std::nearbyint(f / mBinFreq + 0.5f)), 0, amp.size() - 1);
        float e = 0;
        for (int k = 0; k <= kv; ++k)
            e += amp[k] * amp[k];
        ana->mEnvModVals.a = e;
    }
    if (!mUseBarkBands)
        return;
    // Loudness is measured only for a mean factor above 1, a glottal transformation or a warping
    // from a file or real-time positions; a mean factor below 1 does not trigger it by itself.
    const double D = meanDilation(h);
    if (!(D - 1.0 > kTransformEpsD || mGlottTransform || mEnvWarping.hasFile() || mEnvWarping.hasRtPos()))
        return;
    const auto& weights = mScalingBase.mWeights.amplitudeWeights;
    const int n = std::min(amp.size(), weights.size());
    // mWorkPha serves as amplitude scratch here; it holds no phases.
    mWorkPha.resize(n);
    float weighted = 0;
    for (int k = 0; k < n; ++k)
    {
        mWorkPha[k] = amp[k] * weights[k];
        weighted += mWorkPha[k] * mWorkPha[k];
    }
    // The power 0.23 compresses each band before summing, so a band with 16 times the energy adds
    // only about 1.9 times as much. Energy spread over many bands thus counts for more than the
    // same energy in one.
    const auto& bands = mBarkBands.getCritBandEner(mWorkPha);
    float loudness = 0;
    for (int i = 0; i < bands.size(); ++i)
        loudness += std::pow(bands[i], 0.23f);
    ana->mEnvModVals.c[0] = loudness;
    ana->mEnvModVals.b = weighted;
}

// Works on env and a transformed copy side by side. After the peak replacement the source is taken
// out of env, the filter is warped into the copy, and the source returns before or after scaling
// depending on mGlottScale. With envelopeIsOutput the copy is written to mAmp and mPha; otherwise
// env and envPha end up holding the log-amplitude ratio and phase difference between copy and
// original. Whatever is added to the copy must then also be in env, or the masks differ and the
// correction throws.
void EnvelopeProcessor::transformEnvelope(DataFrameAna* ana, PeakProcessor* peaks, bool envelopeIsOutput,
                                          bool specNorm)
{
    FrameHeader& h = ana->fhead;
    const double t = h.mInTime;
    const auto& rt = h.mvRtParams;
    const bool dynScaling = mEnvScaling.hasFile() || mEnvScaling.hasRtPos();
    AmpComponent& env = ana->mEnv;
    PhaComponent& envPha = ana->mEnvPha;
    AmpComponent& source = ana->mExSourceFilAmp;
    PhaComponent& sourcePha = ana->mExSourcePha;

    // Without an envelope only neutral requests can be met. A static factor within the tolerance
    // of 1 passes, but dynamic scaling throws whatever its current values are.
    if (env.mvValues.empty())
    {
        // The end-of-stream frame carries no envelope and asks for nothing.
        if (h.mEndOfStream)
            return;
        if ((mStaticEnvScale.isInitialised() && std::fabs(mStaticEnvScale(t, rt) - 1.0f) > kTransformEps) ||
            dynScaling)
            throw tmx_2_99_122::LogicError(
                " Fft::transformEnvelope:: envelope scaling requested but no envelope available!!",
                tmx_2_99_122::eLogicError, -1);
        if (mEnvLevelScaling.isInitialised() && std::fabs(mEnvLevelScaling(t, rt) - 1.0f) > kTransformEps)
            throw tmx_2_99_122::LogicError(
                " Fft::transformEnvelope:: envelope mean scaling requested but no envelope available!!",
                tmx_2_99_122::eLogicError, -1);
        if (std::fabs(h.mEnvTransp - 1.0) > kTransformEpsD)
            throw tmx_2_99_122::LogicError(
                " Fft::transformEnvelope:: envelope transposition requested but no envelope available!!",
                tmx_2_99_122::eLogicError, -1);
        return;
    }
    if (!h.mHasExt)
        h.throwError("tmx::EnvelopeProcessor::transformEnvelope", "cannot retrieve extended header info\n");
    if (mNeedEnvPhase && envPha.mvValues.empty())
        throw tmx_2_99_122::InternalError("error::transformEnvelope::No phase component present in signal envelope.",
                                          -1);

    // Neither warping nor source handling takes place on this path, and the energy normalisation
    // passed to the scaling is 1 instead of the frame's factor.
    if (ana->mIsZero)
    {
        // Silent frames: only the static scaling applies.
        mvEnvAmpTransformed = env;
        if (mNeedEnvPhase)
            mvEnvPhaTransformed = envPha;
        if (mStaticEnvScale.isInitialised())
        {
            const float s = boundedEnvScaleFactor(mStaticEnvScale(t, rt));
            const float m = mEnvLevelScaling.isInitialised() ? mEnvLevelScaling(t, rt) : 1.0f;
            scaleAmpEnvelope(&mScalingBase, mvEnvAmpTransformed.mvValues, s, m, 1.0f, h.mAmpScale, envelopeIsOutput,
                             specNorm, nullptr);
            if (mNeedEnvPhase)
                for (int k = 0; k < mvEnvPhaTransformed.mvValues.size(); ++k)
                    mvEnvPhaTransformed.mvValues[k] *= s;
        }
        if (!envelopeIsOutput)
        {
            // The phase correction of a silent frame is zero, even when the static factor has
            // scaled the transformed phases.
            transformStoreAmpCorrection(env, mvEnvAmpTransformed, ana->mEnerNormFact, mWorkPha);
            envPha.mvValues.fill(0.0f);
        }
        else
        {
            transformWriteView(mvEnvAmpTransformed, ana->mAmp);
            if (mNeedEnvPhase)
                transformWriteView(mvEnvPhaTransformed, ana->mPha);
        }
        return;
    }

    // The complete envelope (filter, source and radiation) for the voiced peak replacement.
    if (mNeedSinPeakModels && mUseVuf)
    {
        // Bit 4 marks the radiation. If neither the envelope nor the source contains it, the
        // separate radiation component has to supply it; otherwise those two must be complete by
        // themselves.
        if (!(env.mCont & 4) && !(source.mCont & 4))
        {
            // The masks are summed, not or-ed, so that a component present twice does not pass as
            // complete coverage: 10 + 1 + 4 gives 15.
            if (env.mCont + source.mCont + mRadiationAmp.mCont != 15)
                throw tmx_2_99_122::InternalError(
                    "mExSourceFilAmp + ana->mEnv + mRadiationAmp do not create complete envelope", -1);
            const int n = mRadiationAmp.mvValues.size();
            mWorkAmp.resize(n);
            // env is in log amplitude. A log source can be added before the exponential, a linear
            // one has to be multiplied in after it; the radiation is linear in either case.
            for (int k = 0; k < n; ++k)
                mWorkAmp[k] = source.isLog() ? env.mvValues[k] + source.mvValues[k] : env.mvValues[k];
            fastExpVec(mWorkAmp.data(), mWorkAmp.data(), n);
            for (int k = 0; k < n; ++k)
                mWorkAmp[k] *= source.isLog() ? mRadiationAmp.mvValues[k]
                                              : source.mvValues[k] * mRadiationAmp.mvValues[k];
        }
        else
        {
            // For two masks of 0 to 15 a sum of 15 means that each bit is set in exactly one of
            // them, as in 10 + 5 or in 15 + 0 with the neutral source.
            if (env.mCont + source.mCont != 15)
                throw tmx_2_99_122::InternalError("mExSourceFilAmp + ana->mEnv do not create complete envelope", -1);
            const int n = env.mvValues.size();
            mWorkAmp.resize(n);
            for (int k = 0; k < n; ++k)
                mWorkAmp[k] = source.isLog() ? env.mvValues[k] + source.mvValues[k] : env.mvValues[k];
            fastExpVec(mWorkAmp.data(), mWorkAmp.data(), n);
            if (!source.isLog())
                for (int k = 0; k < n; ++k)
                    mWorkAmp[k] *= source.mvValues[k];
        }
        const int np = sourcePha.mvValues.size();
        mWorkPha.resize(np);
        if (!mNeedEnvPhase)
        {
            // Without envelope phases the peaks get the phase of source and radiation only.
            for (int k = 0; k < np; ++k)
                mWorkPha[k] = sourcePha.mvValues[k] + mRadiationPha;
        }
        else if (!(envPha.mCont & 4) && !(sourcePha.mCont & 4))
        {
            // The radiation phase is one constant for all bins and has no mask of its own, so the
            // expected sum is 15 - 4 = 11.
            if (envPha.mCont + sourcePha.mCont != 11)
                throw tmx_2_99_122::InternalError(
                    "ana->mExSourcePha + ana->mEnvPha + Radiation do not create complete envelope", -1);
            for (int k = 0; k < np; ++k)
                mWorkPha[k] = envPha.mvValues[k] + sourcePha.mvValues[k] + mRadiationPha;
        }
        else
        {
            if (envPha.mCont + sourcePha.mCont != 15)
                throw tmx_2_99_122::InternalError("ana->mExSourcePha + ana->mEnvPha do not create complete envelope",
                                                  -1);
            for (int k = 0; k < np; ++k)
                mWorkPha[k] = envPha.mvValues[k] + sourcePha.mvValues[k];
        }
        if (!peaks)
            throw tmx_2_99_122::InternalError("tmx::EnvelopeProcessor::transformEnvelope:: ",
                                              "the voiced peak replacement needs the analysis' peak processor\n", -1);
        // This has to precede the source removal and the warping, because it needs the complete
        // envelope in its original place. Both work arrays are reused further down.
        peaks->replacePeaks(*ana, mRandomVufKeep, mWorkAmp, mWorkPha);
    }

    // The filter alone is warped: the source is removed first.
    if ((env.mCont & 1) && !source.mvValues.empty())
    {
        // Changes env in place, so from here on it is the filter without its source. Later
        // branches add the source back to env where the correction needs it.
        env.remComponent(source, "transformEnvelope: remove mExSourceFilAmp:");
        if (mNeedEnvPhase)
            envPha.remComponent(sourcePha.mvValues, sourcePha.mCont, "transformEnvelope: remove mExSourcePha:");
    }

    // env stays unwarped, since it is the reference the correction is taken against.
    warpEnvelope(h, h.mEnvTransp, t, static_cast<float>(h.mF0), env, envPha, mvEnvAmpTransformed,
                 mvEnvPhaTransformed);

    const bool hasSource = !source.mvValues.empty();
    if (hasSource)
    {
        if (!mGlottTransform)
        {
            if (mGlottScale)
            {
                // Adding the source before the scaling lets the scaling act on it too. env gets it
                // as well, so that the correction holds only the effect of warping and scaling.
                // Without mGlottScale a correction leaves the source out of both, where it would
                // cancel anyway.
                mvEnvAmpTransformed.addComponent(source);
                if (!envelopeIsOutput)
                    env.addComponent(source);
                if (mNeedEnvPhase)
                {
                    mvEnvPhaTransformed.addComponent(sourcePha.mvValues, sourcePha.mCont);
                    if (!envelopeIsOutput)
                        envPha.addComponent(sourcePha.mvValues, sourcePha.mCont);
                }
            }
        }
        else if (ana->mAnaAux > 0)
        {
            if (!envelopeIsOutput)
            {
                // The original source must go back into env before createGlottalFormantEnvelope
                // overwrites it below. The correction then contains the step from the old source
                // to the new one.
                env.addComponent(source);
                if (mNeedEnvPhase)
                    envPha.addComponent(sourcePha.mvValues, sourcePha.mCont);
            }
            float am = 0.7452f, te = -1.0f, ta = 0.038f, epar = 1.0f, alpha;
            // An Rd control takes precedence: the te, am and ta controls are read only without it.
            if (!mRdTransCtrl.isInitialised())
            {
                if (mTeTransCtrl.isInitialised())
                    te = mTeTransCtrl(t, rt);
                if (mAmTransCtrl.isInitialised())
                    am = mAmTransCtrl(t, rt);
                if (mTaTransCtrl.isInitialised())
                    ta = mTaTransCtrl(t, rt);
                alpha = mGlottModel.getGlottPars(am, te, ta, epar);
            }
            else
            {
                const float rd = mRdTransCtrl(t, rt);
                // If the controlled Rd is zero or negative, te keeps its starting value of -1. No
                // new formant is made and the frame's own source is used again.
                alpha = 0;
                if (rd > 0)
                    alpha = mGlottModel.getGlottParsFromRd(rd, am, te, ta, epar);
            }
            if (te > 0)
            {
                createGlottalFormantEnvelope(mGlottModel, mWorkCplx, mFftSize, mSampleRate, static_cast<float>(h.mF0),
                                             alpha, am, te, ta, epar, static_cast<float>(h.mVUF), ana->mAnaAux,
                                             source.mvValues, mNeedEnvPhase ? &sourcePha.mvValues : nullptr);
                // The new values are linear, and the smoothing relies on that. Mask 5 is source
                // plus radiation (1 + 4), which completes a filter of mask 10 to 15.
                source.mLog = 0;
                source.mCont = 5;
                sourcePha.mCont = 5;
                smoothSourceAcrossHarmonics(source, h.mF0);
            }
            if (mGlottScale)
            {
                mvEnvAmpTransformed.addComponent(source);
                if (mNeedEnvPhase)
                    mvEnvPhaTransformed.addComponent(sourcePha.mvValues, sourcePha.mCont);
            }
        }
    }

    // Scaling: the dynamic model wins over the static factor. The dynamic model's marker -1 is
    // not a phase factor: phases are scaled by a static factor only.
    if (mStaticEnvScale.isInitialised() || dynScaling)
    {
        float s;
        FBpf_DynScale* model = nullptr;
        // fct_interpol brings mCur to the frame's time first; the pointer handed to the scaling
        // refers to that member, so a later interpolation would change what it shows.
        if (dynScaling)
        {
            mEnvScaling.fct_interpol(h, t);
            s = -1.0f;
            model = &mEnvScaling.mCur;
        }
        else
            s = boundedEnvScaleFactor(mStaticEnvScale(t, rt)); // also scales the phases below
        const float m = mEnvLevelScaling.isInitialised() ? mEnvLevelScaling(t, rt) : 1.0f;
        scaleAmpEnvelope(&mScalingBase, mvEnvAmpTransformed.mvValues, s, m, ana->mEnerNormFact, h.mAmpScale,
                         envelopeIsOutput, specNorm, model);
        if (mNeedEnvPhase && !dynScaling)
            for (int k = 0; k < mvEnvPhaTransformed.mvValues.size(); ++k)
                mvEnvPhaTransformed.mvValues[k] *= s;
    }

    // Without mGlottScale the source joins after the scaling and so stays unscaled. A correction
    // without glottal transformation skips this, because env lacks the source too; a reliability
    // of 0 means there is no source worth adding.
    const bool addSourceAfterScaling =
        hasSource && !mGlottScale && ana->mAnaAux > 0 && (envelopeIsOutput || mGlottTransform);
    if (addSourceAfterScaling)
    {
        mvEnvAmpTransformed.addComponent(source);
        if (mNeedEnvPhase)
            mvEnvPhaTransformed.addComponent(sourcePha.mvValues, sourcePha.mCont);
    }
    if (!envelopeIsOutput)
    {
        // The masks are compared before the subtraction, as env is overwritten by it and could no
        // longer serve as reference.
        transformTestEnvelopeContent(env, mvEnvAmpTransformed, false);
        transformStoreAmpCorrection(env, mvEnvAmpTransformed, ana->mEnerNormFact, mWorkPha);
        if (mNeedEnvPhase)
        {
            if (mvEnvPhaTransformed.mCont != envPha.mCont)
                transformMaskMismatch();
            // Phases are subtracted bin by bin without the floor used for amplitudes, as they have
            // no numerical floor to be lifted.
            const int n = std::min(envPha.mvValues.size(), mvEnvPhaTransformed.mvValues.size());
            for (int k = 0; k < n; ++k)
                envPha.mvValues[k] = mvEnvPhaTransformed.mvValues[k] - envPha.mvValues[k];
            envPha.mCont = mvEnvPhaTransformed.mCont;
        }
    }
    else
    {
        transformWriteView(mvEnvAmpTransformed, ana->mAmp);
        if (mNeedEnvPhase)
            transformWriteView(mvEnvPhaTransformed, ana->mPha);
        // The envelope is passed twice because the completeness check reads only the second
        // argument.
        transformTestEnvelopeContent(mvEnvAmpTransformed, mvEnvAmpTransformed, true);
    }
}

} // namespace tmx_internal
