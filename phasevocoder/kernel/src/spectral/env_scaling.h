// Spectral envelopes in the log-amplitude domain (natural logarithm, bins 0 .. n-1 of an FFT of
// size M = 2n - 2): their mean level, and their scaling around that level (global modes) or
// around a cepstrally smoothed copy with separate factors for peaks and valleys (dynamic mode).
#pragma once

#include "globals/equal_loudness.h"

#include <zorevi/expressions.h>
#include <zorevi/vector.h>
#include <zorevi/views.h>

#include <libfft.h>

#include <cmath>

class Globals;

namespace tmx_internal
{

// Floor below which an amplitude is not taken to the logarithm (100 × the smallest normal float).
inline constexpr float cEnvMin = 1.1754943508222875e-36f;

// Bounds of the global scaling (the factors are exponents of the amplitudes, so their effect on
// the level grows exponentially). A factor is taken within [-cEnvScaleFactorLimit,
// cEnvScaleFactorLimit] (NaN as 1): beyond, log amplitudes lose their precision in float. No bin
// of the scaled envelope rises above its value with both factors 1 plus cEnvScaleHeadroom (log
// amplitude, 24 dB), or above the envelope's mean level where that is higher: flattening (factors
// 0 to 1) stays as it is; exaggerated, inverted or raised envelopes are bounded.
inline constexpr float cEnvScaleFactorLimit = 100.0f;
inline constexpr float cEnvScaleHeadroom = 2.7631021f; // ln(10^(24/20))

inline float boundedEnvScaleFactor(float f)
{
    if (std::isnan(f)) return 1.0f;
    return f < -cEnvScaleFactorLimit ? -cEnvScaleFactorLimit : f > cEnvScaleFactorLimit ? cEnvScaleFactorLimit : f;
}

enum MeanEnv_Mode_E : int
{
    MeanEnv_PW = 0, // equal-loudness weighted energy
    MeanEnv_EN = 1, // mean energy
    MeanEnv_ML = 2, // mean log amplitude
    MeanEnv_DL = 3, // dynamic: cepstrally smoothed envelope
};

// The scaling base built by the analysis: equal-loudness power weights per bin, the bin count it
// was built for (0: not built) and the mode.
struct EnvScalingBase
{
    EqualLoudness<float> mWeights;
    int mSize = 0;
    MeanEnv_Mode_E mMode = MeanEnv_PW;
};

// The dynamic scale model: frequency axis (Hz) with the factors for detail above and below the
// smoothed envelope, the cepstral lifter, and the scratch of one scaling (one thread at a time).
class FBpf_DynScale
{
public:
    template <class T>
    using Vec = zorevi::Container::ZorEVIVectorDC<T>;

    Globals* mGlobals = nullptr;
    double mSampleRate = 0;
    double mTime = -4.611686018427388e18;
    Vec<float> mFreq;
    Vec<float> mScaleAbove;
    Vec<float> mScaleBelow;
    Vec<float> mCepWin;   // the lifter
    Vec<float> mCepstrum; // M values: the cepstrum, then the liftered cepstrum and its transform
    Vec<float> mSmooth;   // n values
    Vec<float> mDetail;   // n values
    Vec<float> mAbove;    // n values: mScaleAbove on the bins
    Vec<float> mBelow;    // n values: mScaleBelow on the bins
    int mCepOrder = 0;

    explicit FBpf_DynScale(Globals* g = nullptr) : mGlobals(g) {}
    void resize(int n);
    FBpf_DynScale& operator=(const FBpf_DynScale& other);
    FBpf_DynScale(const FBpf_DynScale& other) { *this = other; }

    // The lifter of m values for a smoothing cut-off fc (Hz): with r = sampleRate·0.5/fc - 1
    // (rounded, halves away from zero) and L = max(0, rint(1.2·r + 1)),
    // lifter[q] = lifter[m - q] = 0.54 + 0.46·cos(π·q/L) for q <= L, 0 in between.
    void init_cep_smoothing(double fc, double sampleRate, int m);
};

template <class V>
float envMeanLevel(const V& env, const EqualLoudness<float>& weights, MeanEnv_Mode_E mode, bool isLog);

// Scales the log envelope env in place (see the modes above). The global modes take their factors
// through boundedEnvScaleFactor and raise no bin above its ceiling (above). Throws TMXError for a
// missing or mismatched base, InternalError for an incomplete dynamic model, zorevi::error when a
// transform fails; env is unchanged by a refusal.
template <class V>
void scaleAmpEnvelope(const EnvScalingBase* base, V& env, float ampScale, float meanScale, float energyNorm,
                      float divisor, bool normalised, bool useDivisor, FBpf_DynScale* dyn);

} // namespace tmx_internal

namespace zorevi::sig_proc
{

// Inverse real FFT of size `size` of the half spectrum given by `spectrum` in the packed layout
// (X0, X(size/2), then re, im of the bins 1 .. size/2 - 1; an odd size ends on a real value):
// writes the expression's (re, im) values into out's first size values (zeros once it is
// exhausted) and transforms them in place; returns out. out must already hold size values.
// Throws zorevi::error "realifft_vec:: Error in realfft" when the transform fails or out is too
// short; a matrix-shaped expression is refused through errout.
Container::ZorEVIVectorDC<float>& realifft_vec(const expr::ComplexHeadThenReal& spectrum,
                                               Container::ZorEVIVectorDC<float>& out, int size, fft_list_s* list);

} // namespace zorevi::sig_proc
