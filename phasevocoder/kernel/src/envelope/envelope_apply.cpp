// The envelope processor's last per-frame step: the correction applied to the frame's amplitudes
// and phases, the low cut of upward transpositions, and the restoration of the energy below the
// voiced/unvoiced limit and of the loudness measured before the transposition.
#include "envelope/envelope_processor.h"

#include "envelope/fast_explog.h"
#include "globals/globals.h"
#include "spectral/spectral_helpers.h"
#include "tmx/exceptions.h"
#include "util/paramfile.h"

#include <zorevi/error.h>
#include <zorevi/interp1m.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace tmx_internal
{

namespace
{

constexpr float kApplyEps = 1.1920929e-07f;

struct ApplyBinIndex
{
    int n;
    int size() const { return n; }
    float operator[](int i) const { return static_cast<float>(i); }
};
struct ApplyScaledGrid
{
    int n;
    float step;
    int size() const { return n; }
    float operator[](int k) const { return static_cast<float>(k) * step; }
};

int applyNearestBin(float x, int count) { return std::clamp(static_cast<int>(std::nearbyint(x)), 0, count - 1); }

} // namespace

void EnvelopeProcessor::resetWork()
{
    mWorkPhaFilter.clear();
    mWorkCplx.clear();
}

void EnvelopeProcessor::applyEnv(DataFrameAna* ana, const DataFrameAna* other)
{
    FrameHeader& h = ana->fhead;
    auto& amp = ana->mAmp;
    auto& pha = ana->mPha;
    const int count = amp.size();

    // Bins below the cut go when the frame is transposed upward somewhere.
    if (mLowCutFreq != 0)
    {
        if (h.mvTransp.empty())
            throw zorevi::error("min/max_elem called for empty vector \n");
        const double largest = *std::max_element(h.mvTransp.begin(), h.mvTransp.end());
        if (largest > 1.0)
        {
            if (!h.mHasExt)
                h.throwError("tmx::EnvelopeProcessor::applyEnv", "cannot retrieve extended header info\n");
            float f = mLowCutFreq < 0 ? std::fabs(mLowCutFreq) * static_cast<float>(h.mF0) : mLowCutFreq;
            if (!(f > 0))
                f = 0;
            const int kc = std::min(static_cast<int>(std::nearbyint(f / mBinFreq)), count - 1);
            for (int k = 0; k <= kc; ++k)
                amp[k] = 0;
        }
    }

    const auto& env = ana->mEnv;
    if (env.mvValues.empty() || h.mEndOfStream)
        return;
    if (!h.mHasExt)
        h.throwError("tmx::EnvelopeProcessor::applyEnv", "cannot retrieve extended header info\n");
    if (!env.isLog())
        throw tmx_2_99_122::InternalError("applyEnv:: this is a bug, the envelope should be in log at this point\n",
                                          -1);

    // Amplitudes: times the exponential of the log correction, overflow capped at the largest float.
    {
        const int n = std::min(count, env.mvValues.size());
        const int groups = n - n % 4;
        for (int k = 0; k < n; ++k)
        {
            const float e = k < groups ? fastExp(env.mvValues[k]) : std::exp(env.mvValues[k]);
            amp[k] *= std::min(e, FLT_MAX);
        }
    }

    const auto& envPha = ana->mEnvPha;
    if (!envPha.mvValues.empty())
    {
        const int code = ana->mCode & eMULTI_REP;
        const bool frequencyFormat = code == AMPFREQ || code == AMPFREQPS;
        if (!frequencyFormat)
        {
            const int n = std::min(pha.size(), envPha.mvValues.size());
            for (int k = 0; k < n; ++k)
                pha[k] += envPha.mvValues[k];
        }
        else
        {
            // The phase change reaches the synthesis through the bin frequencies: each frame moves
            // the state towards the target by a bounded step and adds the step's frequency.
            zorevi::Container::ZorEVIVector<float>& state = mWorkPhaFilter;
            if (other && other->fhead.mInTime == h.mInTime)
            {
                ana->mFre = other->mFre;
            }
            else
            {
                const double hop = h.mHop;
                const int winLen = h.mWindowLength;
                double scale = 0;
                bool inRange = !(std::fabs(hop) < 1.0 || std::fabs(hop) >= 0.8 * winLen);
                if (inRange)
                {
                    scale = mSampleRate / (2.0 * M_PI * hop);
                    if (scale <= 1.1920928955078125e-07)
                        inRange = false;
                }
                if (!inRange)
                {
                    if (state.empty())
                    {
                        state.resize(envPha.mvValues.size());
                        filterFreqLim(envPha.mvValues, state, -1.0f, 0.0, ana->mFre);
                    }
                }
                else if (state.empty())
                {
                    state.resize(envPha.mvValues.size());
                    filterFreqLim(envPha.mvValues, state, -1.0f, scale, ana->mFre);
                }
                else
                {
                    const float fac = mGlobals ? mGlobals->filterFreqLimFac : 1.0f;
                    const float limit = static_cast<float>(fac * 2.0 * M_PI * hop / winLen);
                    filterFreqLim(envPha.mvValues, state, limit, scale, ana->mFre);
                }
            }
            const int n = std::min(pha.size(), state.size());
            for (int k = 0; k < n; ++k)
                pha[k] += state[k];
        }
        for (int k = 0; k < pha.size(); ++k)
            pha[k] = pha[k] - 6.2831855f * std::round(pha[k] * 0.15915494f);
    }

    // The band below the voiced/unvoiced limit gets back the energy it had before the correction;
    // the gain joins the untouched bins above through a linear transition.
    const float vufEnergy = ana->mEnvModVals.a;
    if (vufEnergy >= 0 && mVuEnergyFactor > 0 && count > 0)
    {
        const float T = static_cast<float>(h.mEnvTransp);
        const bool hasSource = !ana->mExSourceFilAmp.mvValues.empty();
        const float vuf = static_cast<float>(h.mVUF);
        float f = getPrewarpedVufPosition(mRandomVufKeep, T, vuf, static_cast<float>(h.mVufAux));
        if (mRandomVufKeep && hasSource && T < 1.0f && !mNeedSinPeakModels)
            f = vuf;
        const int kv = applyNearestBin(f / mBinFreq + 0.5f, count);
        int kh = -1;
        if (mRandomVufKeep && hasSource && (T > 1.0f || !mNeedSinPeakModels))
            kh = applyNearestBin(std::max(1.0f / T, 1.0f) * vuf / mBinFreq + 0.5f, count);
        float g = 1.0f;
        if (kv >= 1)
        {
            float e = 0;
            for (int k = 0; k <= kv; ++k)
                e += amp[k] * amp[k];
            if (e > kApplyEps && vufEnergy > kApplyEps)
            {
                g = std::sqrt(vufEnergy / e);
                for (int k = 0; k <= kv; ++k)
                    amp[k] *= g;
            }
        }
        const int n = kh - kv;
        if (kh >= 0 && n > 1)
            for (int j = 0; j < n; ++j)
                amp[kv + 1 + j] *= g + static_cast<float>(j) * (1.0f - g) / static_cast<float>(n - 1);
    }

    // Loudness as heard after the transposition: the weights read at the frequencies the bins
    // come from.
    const float barkLoudness = ana->mEnvModVals.c[0];
    const float weightedEnergy = ana->mEnvModVals.b;
    if (!(barkLoudness > 0) && !(weightedEnergy > 0))
        return;
    const auto& weights = mScalingBase.mWeights.amplitudeWeights;
    if (weights.empty())
        return;
    const float r = static_cast<float>(1.0 / meanDilation(h));
    zorevi::base_algo::interp1m(ApplyBinIndex{weights.size()}, weights, ApplyScaledGrid{count, r}, mWorkAmp);
    if (barkLoudness > 0)
    {
        mWorkPha.resize(count);
        for (int k = 0; k < count; ++k)
            mWorkPha[k] = mWorkAmp[k] * amp[k];
        const auto& bands = mBarkBands.getCritBandEner(mWorkPha);
        float loudness = 0;
        for (int i = 0; i < bands.size(); ++i)
            loudness += std::pow(bands[i], 0.23f);
        if (loudness > kApplyEps)
        {
            const float ratio = barkLoudness / loudness;
            for (int k = 0; k < count; ++k)
                amp[k] *= ratio * ratio;
        }
    }
    else
    {
        // The energy of the amplitudes weighted as prepEnvWeights measured it (squared amplitude
        // weights), so that a frame the correction left alone keeps its level.
        float e = 0;
        for (int k = 0; k < count; ++k)
            e += amp[k] * amp[k] * mWorkAmp[k] * mWorkAmp[k];
        if (e > kApplyEps)
        {
            const float gain = std::sqrt(weightedEnergy / e);
            for (int k = 0; k < count; ++k)
                amp[k] *= gain;
        }
    }
}

} // namespace tmx_internal
