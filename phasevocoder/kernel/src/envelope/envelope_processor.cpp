#include "envelope/envelope_processor.h"

#include "envelope/env_component.h"
#include "envelope/freq_distort.h"
#include "globals/globals.h"
#include "globals/records.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace tmx_internal
{

namespace
{

const char* const kProcessorContext = "tmx::EnvelopeProcessor::initParams\n";

EnvelopeProcessor::RtVector copyRealTimeValues(const Globals* g)
{
    EnvelopeProcessor::RtVector rt;
    if (g)
    {
        rt.resize(g->rtParams.size());
        for (int i = 0; i < g->rtParams.size(); ++i)
            rt[i] = g->rtParams[i];
    }
    return rt;
}

} // namespace

EnvelopeProcessor::~EnvelopeProcessor()
{
    if (!mGlobals) return;
    std::lock_guard<std::mutex> lock(mGlobals->equalLoudnessMutex);
    if (mGlobals->envScalingBase == &mScalingBase) mGlobals->envScalingBase = nullptr;
}

EnvelopeProcessor::EnvelopeProcessor(Globals* globals, const ParametresAnalyseur& params, bool useVuf, int bpfTrack,
                                     int channel)
    : mGlobals(globals), mChannel(channel), mUseVuf(useVuf), mRtValues(copyRealTimeValues(globals)),
      mEnvWarping(&mRtValues, channel, globals), mEnvScaling(&mRtValues, channel, globals)
{
    mCepSmoothFreq = params.envScaleDl;
    mVuEnergyFactor = params.trVure[0];
    mVuEnergyFactor2 = params.trVure[1];
    mEnvTransInHz = params.envTrInHz;
    mEnvTransLimit = params.envTr ? params.envTrValue : 0.f;
    mTransMode = params.transpositionMode;
    mLowCutFreq = params.trFilt;
    mUseTrueEnv = params.trueEnvelope;
    mNeedEnvPhase = params.envP;
    mUseBarkBands = params.envPl;
    mGlottScale = params.glottScale;

    // Envelope scaling: a dynamic model from a file or a real-time slot, or a static factor.
    mScalingMode = params.envScaleMode;
    if (mScalingMode == 3)
    {
        mEnvScaling.fct_init(params.envScale.c_str(), true);
        if (!mEnvScaling.hasFile() && !mEnvScaling.hasRtPos())
            throw tmx_2_99_122::ParameterFileError(params.envScale, -1);
    }
    else
    {
        mStaticEnvScale.text = params.envScale;
        mStaticEnvScale.init_nosc_from_local(mRtValues, bpfTrack, 1.0f);
    }
    mEnvLevelScaling.text = params.envScale2;
    mEnvLevelScaling.init_nosc_from_local(mRtValues, bpfTrack, 1.0f);

    // The first processor of a kernel decides the scaling mode for all.
    if (mGlobals)
    {
        std::lock_guard<std::mutex> lock(mGlobals->equalLoudnessMutex);
        if (!(mGlobals->envScalingFlags & kModeSet))
        {
            mGlobals->envScalingMode = mScalingMode;
            mGlobals->envScalingFlags |= kModeSet;
        }
    }

    mGciOn = params.gciEstimation;
    if (mGciOn && (!mNeedEnvPhase || !mUseTrueEnv))
        throw tmx_2_99_122::ParameterError(kProcessorContext, "true envelope with phase needed for gci estimation", -1);
    mGciEstim.mMethod = params.gciAlgorithm;

    mNeedSinPeakModels = params.vuRepSet != 0;
    if ((mNeedSinPeakModels || !params.glottalParam1.empty()) && !mUseTrueEnv)
    {
        mMessageBuffer = LookupMessage("analyse-fft:trueenvneeded");
        throw tmx_2_99_122::ParameterError(kProcessorContext, mMessageBuffer, -1);
    }

    // Glottal source of the analysed voice ("-envrd", "-envgl" te, am, ta) and the targets of its
    // transformation ("-envrdnew", "-envglnew" te, am, ta).
    mRdCtrl.text = params.glottisRd;
    mRdCtrl.init_nosc_from_local(mRtValues, bpfTrack, 1.0f);
    mTeCtrl.text = params.glottalParam1;
    mTeCtrl.init_nosc_from_local(mRtValues, bpfTrack, 0.65f);
    if (mNeedSinPeakModels && !mTeCtrl.isInitialised() && !mRdCtrl.isInitialised())
        mRdCtrl.init_from_local(mRtValues, bpfTrack, 1.0f);
    mRdTransCtrl.text = params.glottalRdNew;
    mRdTransCtrl.init_nosc_from_local(mRtValues, bpfTrack, -1.0f);
    mTeTransCtrl.text = params.glottalNewParam1;
    mTeTransCtrl.init_nosc_from_local(mRtValues, bpfTrack, 0.65f);
    mAmCtrl.text = params.glottalParam2;
    mAmCtrl.init_nosc_from_local(mRtValues, bpfTrack, 0.7452f);
    mAmTransCtrl.text = params.glottalNewParam2;
    mAmTransCtrl.init_nosc_from_local(mRtValues, bpfTrack, 0.7452f);
    mTaCtrl.text = params.glottalParam3;
    mTaCtrl.init_nosc_from_local(mRtValues, bpfTrack, 0.038f);
    mTaTransCtrl.text = params.glottalNewParam3;
    mTaTransCtrl.init_nosc_from_local(mRtValues, bpfTrack, 0.038f);

    // Rd estimation runs when the source is analysed on a true envelope; the kernel's
    // "-rnd_vufke" default follows it unless the user set the flag. Processors of several patch
    // parts may run this at once: the flag is read and written under the kernel's mutex.
    const bool estimateRd = (mTeCtrl.isInitialised() || mRdCtrl.isInitialised()) && mUseTrueEnv;
    if (mGlobals)
    {
        std::lock_guard<std::mutex> lock(mGlobals->equalLoudnessMutex);
        if (!mGlobals->params.randomVufKeGiven)
            mGlobals->params.randomVufKe = !estimateRd;
        mRandomVufKeep = mGlobals->params.randomVufKe;
    }
    else
        mRandomVufKeep = !estimateRd;
    mDoClassSinusoids = estimateRd;
    if (estimateRd)
        mRdEstim.initParams(params.rdEstimationParams);

    mGlottModel.mRdConnectLow = mRdEstim.mRdConnectLow;
    mGlottTransform = mTeTransCtrl.isInitialised() || mRdTransCtrl.isInitialised() || mAmTransCtrl.isInitialised() ||
                      mTaTransCtrl.isInitialised();

    if (!params.envWarp.empty())
        mEnvWarping.fct_init(params.envWarp.c_str(), true);

    // The slots referenced above sized this processor's copy of the real-time values; frames
    // carry the kernel's own vector, which the host writes, so it must hold them too (a slot past
    // its end would read as unset in every frame and could not be written).
    if (mGlobals)
    {
        std::lock_guard<std::mutex> lock(mGlobals->equalLoudnessMutex);
        auto& kernelValues = mGlobals->rtParams;
        const int old = kernelValues.size();
        if (mRtValues.size() > old)
        {
            kernelValues.resize(mRtValues.size());
            for (int i = old; i < mRtValues.size(); ++i)
                kernelValues[i] = mRtValues[i];
        }
    }
}

void EnvelopeProcessor::setSize(int N, double sampleRate)
{
    if (N < 1 || !(sampleRate > 0) || !std::isfinite(sampleRate))
        throw tmx_2_99_122::ParameterError(kProcessorContext, "envelope processor: bad FFT size or sample rate", -1);
    const int half = N / 2 + 1;
    mFftSize = N;
    mReserved64 = 0;
    mSampleRate = sampleRate;
    mInvSampleRate = 1.0 / sampleRate;
    mBinFreq = static_cast<float>(sampleRate / N);

    mWorkAmp.reserve(N);
    mWorkPha.reserve(N);
    mWorkPhaFilter.reserve(half);
    mWorkCplx.reserve(half);
    // The warped envelope of every frame (half bins, or N values for an envelope kept whole).
    mvEnvAmpTransformed.mvValues.reserve(N);
    mvEnvPhaTransformed.mvValues.reserve(N);

    // Sizing again starts from an empty band list (init appends bands).
    mBarkBands.clear();
    if (mUseBarkBands)
        mBarkBands.init(static_cast<int>(std::min(0.5, 8000.0 / sampleRate) * N), mBinFreq);

    // The shared weights are computed by the first processor sized; each processor works on its
    // own copy of them (taken under the mutex), with the kernel's shared scaling mode.
    if (mGlobals)
    {
        std::lock_guard<std::mutex> lock(mGlobals->equalLoudnessMutex);
        if (!(mGlobals->envScalingFlags & kWeightsSet))
        {
            mGlobals->equalLoudness.setWeights(half, mBinFreq, 50.f, true);
            mGlobals->envScalingFlags |= kWeightsSet;
            mGlobals->equalLoudnessReady = true;
        }
        mScalingBase.mWeights.amplitudeWeights = mGlobals->equalLoudness.amplitudeWeights;
        mScalingBase.mWeights.powerWeights = mGlobals->equalLoudness.powerWeights;
        mScalingBase.mMode = static_cast<MeanEnv_Mode_E>(mGlobals->envScalingMode);
    }
    else
    {
        mScalingBase.mWeights.setWeights(half, mBinFreq, 50.f, true);
        mScalingBase.mMode = static_cast<MeanEnv_Mode_E>(mScalingMode);
    }
    mScalingBase.mSize = mScalingBase.mWeights.amplitudeWeights.size();
    if (mGlobals)
    {
        std::lock_guard<std::mutex> lock(mGlobals->equalLoudnessMutex);
        if (!mGlobals->envScalingBase) mGlobals->envScalingBase = &mScalingBase;
    }

    mRdEstim.setSize(N);
    mGciEstim.reserve(N);

    // Lip radiation: bin index with bin 0 counted as 1, and its logarithm. Sizing again starts
    // from clean components (adding a part already present is refused).
    std::vector<float> freq(static_cast<std::size_t>(half));
    for (int k = 0; k < half; ++k)
        freq[static_cast<std::size_t>(k)] = static_cast<float>(std::max(k, 1));
    mRadiationAmp = AmpComponent();
    mRadiationAmp.addComponent(freq, 4);
    for (float& v : freq)
        v = std::log(v);
    mRadiationAmpLog = AmpComponent();
    mRadiationAmpLog.mLog = 1;
    mRadiationAmpLog.addComponent(freq, 4);
    mRadiationPha = 1.5707964f;

    if (mEnvScaling.hasFile() || mEnvScaling.hasRtPos())
    {
        mEnvScaling.mPrev.init_cep_smoothing(mCepSmoothFreq, sampleRate, N);
        mEnvScaling.mCur.init_cep_smoothing(mCepSmoothFreq, sampleRate, N);
        mEnvScaling.mNext.init_cep_smoothing(mCepSmoothFreq, sampleRate, N);
    }
}

void EnvelopeProcessor::warpEnvelope(const FrameHeader& header, double transFactor, double paramTime, float f0,
                                     const AmpComponent& env, const PhaComponent& envPha, AmpComponent& outEnv,
                                     PhaComponent& outPha)
{
    if (env.mvValues.size() == 0)
        throw tmx_2_99_122::LogicError(" tmx::EnvelopeProcessor::warpEnvelope:: envelope transformation requested but "
                                       "no envelope available!!",
                                       tmx_2_99_122::eLogicError, -1);
    const double T = transFactor;
    // Other channels of a spectral-domain transposition are transposed elsewhere.
    const bool applyT = !(std::fabs(T - 1.0) <= 1.1920928955078125e-07 || (mChannel != 0 && mTransMode != 0));
    const float n = static_cast<float>(mFftSize);
    const float half = static_cast<float>(mFftSize / 2);
    auto& target = mWorkAmp;
    auto& source = mWorkPha;
    if (mEnvWarping.hasFile() || mEnvWarping.hasRtPos())
    {
        mEnvWarping.fct_interpol(header, paramTime);
        const FBpf_Distortion& pairs = mEnvWarping.mCur;
        const int count = pairs.mTargetFreq.size();
        target.resize(count);
        source.resize(pairs.mSourceFreq.size());
        for (int k = 0; k < count; ++k)
            target[k] = static_cast<float>(pairs.mTargetFreq[k] / mSampleRate * n);
        for (int k = 0; k < source.size(); ++k)
            source[k] = static_cast<float>(pairs.mSourceFreq[k] / mSampleRate * n);
        target.setColumn(pairs.mTargetFreq.isColumn());
        source.setColumn(pairs.mSourceFreq.isColumn());
        if (applyT)
        {
            if (source.size() > 0)
                for (int k = 0; k < source.size(); ++k)
                    source[k] *= static_cast<float>(T);
            else if (count == 0)
            {
                target.resize(2);
                source.resize(2);
                target[0] = 0;
                target[1] = half;
                source[0] = 0;
                source[1] = static_cast<float>(T * half);
            }
        }
    }
    else
    {
        if (!applyT)
        {
            outEnv = env;
            outPha = envPha;
            return;
        }
        const float limit = mEnvTransLimit;
        if (limit > 1.1920929e-07f)
        {
            float g;
            if (f0 >= 0)
                g = n * static_cast<float>((mEnvTransInHz ? limit : limit * f0) * mInvSampleRate);
            else if (mEnvTransInHz)
                g = n * static_cast<float>(limit * mInvSampleRate);
            else
            {
                // A factor of the envelope's first peak.
                const auto& q = env.mvValues;
                const int a = q.size();
                int i = a < 3 ? 0 : a - 2;
                for (int j = 0; j + 2 < a; ++j)
                    if (q[j + 1] > q[j] && q[j + 1] >= q[j + 2])
                    {
                        i = j;
                        break;
                    }
                const float h = (i >= 0 && i + 1 < a - 1) ? getMaxLoc(q[i], q[i + 1], q[i + 2]) : 0.f;
                g = (static_cast<float>(i + 1) + h) * limit;
            }
            target.resize(3);
            source.resize(3);
            target[0] = 0;
            target[1] = g;
            target[2] = half;
            source[0] = 0;
            source[1] = g;
            source[2] = static_cast<float>(T * half);
        }
        else
        {
            target.resize(2);
            source.resize(2);
            target[0] = 0;
            target[1] = half;
            source[0] = 0;
            source[1] = static_cast<float>(T * half);
        }
    }
    freqDistort(target, source, env.mvValues, outEnv.mvValues);
    outEnv.enerNormFact = env.enerNormFact;
    outEnv.mCont = env.mCont;
    outEnv.mLog = env.mLog;
    if (mNeedEnvPhase)
    {
        freqDistort(target, source, envPha.mvValues, outPha.mvValues);
        outPha.mCont = envPha.mCont;
    }
}

} // namespace tmx_internal
