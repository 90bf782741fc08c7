#include "spectral/env_scaling.h"
#include "spectral/spectral_helpers.h"

#include "tmx/exceptions.h"
#include "tmx/messages.h"

#include <zorevi/error.h>
#include <zorevi/interp1m.h>

#include <algorithm>
#include <cmath>

namespace zorevi::sig_proc
{

Container::ZorEVIVectorDC<float>& realifft_vec(const expr::ComplexHeadThenReal& spectrum,
                                               Container::ZorEVIVectorDC<float>& out, int size, fft_list_s* list)
{
    if (spectrum.shape().is2d())
        errout(out, "adjustment of orientation failed for 2d argument object Vector<>::operator=(OBJS)", "\n");
    if (size < 1 || out.size() < size)
        throw error("realifft_vec:: Error in realfft");
    spectrum.write(out.data(), size);
    if (libfft::realfft(out.data(), out.data(), size, -1, list) != 1)
        throw error("realifft_vec:: Error in realfft");
    return out;
}

} // namespace zorevi::sig_proc

namespace tmx_internal
{

void FBpf_DynScale::resize(int n)
{
    mFreq.resize(n);
    mScaleAbove.resize(n);
    mScaleBelow.resize(n);
}

FBpf_DynScale& FBpf_DynScale::operator=(const FBpf_DynScale& other)
{
    if (this != &other)
    {
        mGlobals = other.mGlobals;
        mSampleRate = other.mSampleRate;
        mTime = other.mTime;
        mFreq = other.mFreq;
        mScaleAbove = other.mScaleAbove;
        mScaleBelow = other.mScaleBelow;
        mCepWin = other.mCepWin;
        mCepOrder = other.mCepOrder;
    }
    return *this;
}

void FBpf_DynScale::init_cep_smoothing(double fc, double sampleRate, int m)
{
    mSampleRate = sampleRate;
    const double r = std::round(sampleRate * 0.5 / fc - 1.0);
    const int L = std::max(0, static_cast<int>(std::rint(1.2 * r + 1.0)));
    mCepOrder = L;
    if (m <= 0)
    {
        mCepWin.clear();
        return;
    }
    mCepWin.assign(m, 0.0f);
    mCepWin[0] = 1.0f;
    // The two halves meet at m/2 at most.
    const int top = std::min(L, m / 2);
    for (int q = 1; q <= top; ++q)
    {
        const float v = static_cast<float>(0.54 + 0.46 * std::cos(M_PI * q / L));
        mCepWin[q] = v;
        mCepWin[m - q] = v;
    }
}

template <class V>
float envMeanLevel(const V& env, const EqualLoudness<float>& weights, MeanEnv_Mode_E mode, bool isLog)
{
    const int n = env.size();
    auto energy = [&](int k) {
        const float v = env[k];
        return isLog ? std::exp(2.0f * v) : v * v;
    };
    switch (mode)
    {
    case MeanEnv_PW:
    {
        const auto& w = weights.powerWeights;
        float s = 0;
        const int count = std::min(w.size(), n);
        for (int k = 0; k < count; ++k)
            s += w[k] * energy(k);
        return 0.5f * std::log(std::max(s, cEnvMin));
    }
    case MeanEnv_EN:
    {
        float s = 0;
        for (int k = 0; k < n; ++k)
            s += energy(k);
        s /= static_cast<float>(n);
        return 0.5f * std::log(std::max(s, cEnvMin));
    }
    case MeanEnv_ML:
    {
        auto level = [&](int k) { return isLog ? float(env[k]) : std::log(std::max(float(env[k]), cEnvMin)); };
        float s = 0;
        for (int k = 0; k < n; ++k)
            s += level(k);
        return (2.0f * s - level(0) - level(n - 1)) / static_cast<float>(2 * n - 2);
    }
    default:
        return 0.0f;
    }
}

template <class V>
void scaleAmpEnvelope(const EnvScalingBase* base, V& env, float ampScale, float meanScale, float energyNorm,
                      float divisor, bool normalised, bool useDivisor, FBpf_DynScale* dyn)
{
    using tmx_2_99_122::eTMXError;
    using tmx_2_99_122::InternalError;
    using tmx_2_99_122::TMXError;
    if (!base || base->mSize == 0)
    {
        ComplexMessageBlocked("base %p, sz %d \n", static_cast<const void*>(base), base ? base->mSize : 0);
        throw TMXError("scaleAmpEnvelope::", "envelope scaling base is not properly initialized", eTMXError, -1);
    }
    const int n = env.size();
    if (base->mSize != n)
        throw TMXError("scaleAmpEnvelope::", "size of envscaling base does not fit size of envelope", eTMXError, -1);
    const float h = 0.5f * std::log(energyNorm);
    const float t = useDivisor ? h - std::log(divisor) : h;

    if (base->mMode != MeanEnv_DL)
    {
        ampScale = boundedEnvScaleFactor(ampScale);
        meanScale = boundedEnvScaleFactor(meanScale);
        const bool identity = ampScale == 1.0f && meanScale == 1.0f;
        if (identity && !normalised)
            return;
        const bool useMean = std::fabs(ampScale - meanScale) > 1.1920929e-7f;
        const float g = useMean ? envMeanLevel(env, base->mWeights, base->mMode, true) : 0.0f;
        // The ceiling of each bin: its value with both factors 1 plus the headroom, or the mean
        // level (which a flattening factor reaches) when that is higher.
        const float mean = useMean || identity ? g : envMeanLevel(env, base->mWeights, base->mMode, true);
        const float ceilingShift = normalised ? t : t - h;
        const float shift = normalised ? 0.0f : h;
        for (int k = 0; k < n; ++k)
        {
            const float e = env[k];
            env[k] = std::min((e - g) * ampScale + (t + g) * meanScale - shift,
                              std::max(e + cEnvScaleHeadroom, mean) + ceilingShift);
        }
        return;
    }

    const char* where = "scaleAmpEnvelope::error::";
    if (!dyn)
        throw InternalError(where,
                            "envelope scaling with dynamic mean envelope selected but dynamic scale model not provided",
                            -1);
    if (dyn->mCepWin.empty())
        throw InternalError(where,
                            "envelope scaling with dynamic mean envelope selected but dynamic scale model window "
                            "function not initialized",
                            -1);
    if (!dyn->mGlobals)
        throw InternalError(where,
                            "envelope scaling with dynamic mean envelope selected but dynamic scale model global "
                            "pointer not initialized",
                            -1);
    if (dyn->mSampleRate == 0)
        throw InternalError(where, "envelope scaling with dynamic mean envelope selected input sample rate not initialized",
                            -1);

    const int M = 2 * n - 2;
    if (M < 2)
        throw zorevi::error("realifft_vec:: Error in realfft");
    auto& c = dyn->mCepstrum;
    c.resize(M);
    // The log envelope as a real, even spectrum: (env[0], env[n-1]), then (env[k], 0).
    using zorevi::expr::ComplexHeadThenReal;
    using zorevi::expr::RealProduct;
    const zorevi::Container::VectorRange<float> inner(&env[0] + 1, n - 2);
    zorevi::sig_proc::realifft_vec(ComplexHeadThenReal({env[0], env[n - 1]}, inner, 0.0f), c, M, nullptr);
    // Liftered in place, into the complex view of the same storage (M/2 values).
    const zorevi::Container::VectorRange<zorevi::cplx<float>> lifted(reinterpret_cast<zorevi::cplx<float>*>(c.data()),
                                                                      M / 2);
    zorevi::assign(lifted, RealProduct(c, dyn->mCepWin));
    if (libfft::realfft(c.data(), c.data(), M, 1, nullptr) != 1)
        throw zorevi::error("realfft_vec:: Error in realfft");

    auto& s = dyn->mSmooth;
    auto& d = dyn->mDetail;
    s.resize(n);
    d.resize(n);
    s[0] = c[0];
    for (int k = 1; k < n - 1; ++k)
        s[k] = c[2 * k];
    s[n - 1] = c[1];
    for (int k = 0; k < n; ++k)
        d[k] = env[k] - s[k];

    struct BinFrequencies
    {
        int count;
        double sampleRate;
        int m;
        int size() const { return count; }
        double operator[](int k) const { return static_cast<double>(k) * sampleRate / m; }
    } freqs{n, dyn->mSampleRate, M};
    zorevi::base_algo::interp1m(dyn->mFreq, dyn->mScaleAbove, freqs, dyn->mAbove);
    zorevi::base_algo::interp1m(dyn->mFreq, dyn->mScaleBelow, freqs, dyn->mBelow);

    for (int k = 0; k < n; ++k)
    {
        const float dk = d[k];
        float v = (s[k] + t) * meanScale + (dk > 0 ? dyn->mAbove[k] * dk : 0.0f) + (dk < 0 ? dyn->mBelow[k] * dk : 0.0f);
        if (!normalised)
            v -= h;
        env[k] = v;
    }
}

using zorevi::Container::VectorRange;
using zorevi::Container::VectorSlice;
using zorevi::Container::ZorEVIVector;
using zorevi::Container::ZorEVIVectorDC;
template float envMeanLevel(const VectorRange<float>&, const EqualLoudness<float>&, MeanEnv_Mode_E, bool);
template float envMeanLevel(const ZorEVIVectorDC<float>&, const EqualLoudness<float>&, MeanEnv_Mode_E, bool);
template float envMeanLevel(const ZorEVIVector<float>&, const EqualLoudness<float>&, MeanEnv_Mode_E, bool);
template float envMeanLevel(const VectorSlice<float>&, const EqualLoudness<float>&, MeanEnv_Mode_E, bool);
template void scaleAmpEnvelope(const EnvScalingBase*, VectorRange<float>&, float, float, float, float, bool, bool,
                               FBpf_DynScale*);
template void scaleAmpEnvelope(const EnvScalingBase*, ZorEVIVectorDC<float>&, float, float, float, float, bool, bool,
                               FBpf_DynScale*);

} // namespace tmx_internal
