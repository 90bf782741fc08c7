// The Liljencrants-Fant model of the glottal pulse (the derivative of the glottal flow over one
// period, T0 = 1): shape parameters from the voice-quality parameter Rd or from (am, te, ta),
// the exact pulse spectrum at normalised angular frequencies (ω = 2π·f/F0), the glottal formant
// envelope on an FFT grid, and the minimum-phase spectrum of a half spectrum.
#pragma once

#include <zorevi/types.h>
#include <zorevi/vector.h>

namespace tmx_internal
{

class LFGlottModel
{
public:
    using FloatVec = zorevi::Container::ZorEVIVectorDC<float>;
    using CplxVec = zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>>;

    FloatVec mWFreqs;     // ω_k
    FloatVec mInvWFreqs;  // 1/ω_k (+inf at 0)
    FloatVec mSqrWFreqs;  // ω_k²
    bool mRdConnectLow = true;

    LFGlottModel() = default;

    // am, te, ta from Rd, then α (and epar) of getGlottPars on them.
    float getGlottParsFromRd(float rd, float& am, float& te, float& ta, float& epar);
    // α and epar for asymmetry am, excitation instant te and return time constant ta (ta <= 0:
    // abrupt closure, epar 1). Throws ParameterError for parameters out of bounds and
    // InternalError when an equation cannot be solved; the last successful triple is cached.
    float getGlottPars(float am, float te, float ta, float& epar);

    // ω_k = 2π·(a + k) for the harmonic numbers a .. b, or 2π·v_k.
    void setWFreqs(int a, int b);
    void setWFreqs(const FloatVec& v);

    // The pulse spectrum at every ω_k (amplitude Ee); flow: the spectrum of the flow instead.
    void createLFModelSpectrum(float te, float am, float ta, float ee, float alpha, float epar, bool flow,
                               CplxVec& out) const;

private:
    void updateDerived();
    float mCacheAm = -1.0f, mCacheTe = -1.0f, mCacheTa = -1.0f, mCacheAlpha = -1.0f, mCacheEpar = -1.0f;
};

// The glottal formant on the N/2 + 1 bins of an FFT of size N at sample rate sr: the power of
// the pulse spectrum scaled to te² at the F0 bin, on a floor of a quarter of the power `level`
// found around the voiced limit fMax (computed and written back when level <= 0), as amplitudes
// in env, and optionally the pulse phase delayed by tp periods and unwrapped. Unusable inputs
// (F0 <= 0, te <= 0, fMax below two bins, a peak at or above fMax with no level) give env 1 and
// phase 0. model and work are the processor's own (work: N/2 + 1 complex values).
void createGlottalFormantEnvelope(LFGlottModel& model, LFGlottModel::CplxVec& work, int fftSize, double sampleRate,
                                  float f0, float alpha, float am, float te, float ta, float epar, float fMax,
                                  float& level, LFGlottModel::FloatVec& env, LFGlottModel::FloatVec* phase);

// The minimum-phase spectrum with the magnitude of the half spectrum x (n bins of a real
// spectrum of size 2n - 2), by folding its real cepstrum; magnitudes² below 2^-23 count as
// 2^-23. work1..3 are scratch. Throws zorevi::error when a transform fails.
LFGlottModel::CplxVec& Spec2MinPhaseSpec3(const LFGlottModel::CplxVec& x, LFGlottModel::CplxVec& out,
                                          LFGlottModel::CplxVec& work1, LFGlottModel::FloatVec& work2,
                                          LFGlottModel::CplxVec& work3);

} // namespace tmx_internal
