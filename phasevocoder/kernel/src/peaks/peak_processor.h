#pragma once
// PeakProcessor: settings and frame-to-frame state of every operation on the sinusoidal peaks of
// a spectrum (parameter extraction, peak shifting and scaling, transient remix and phase
// reconstruction, replacement of harmonic peaks under envelope transformation). The operations
// are members defined with their own code; this file holds the object itself: its members,
// construction from an analysis parameter record, sizing and reset.
//
// Owners: each STFT analyser and each synthesis module creates one at construction, sizes it
// when it connects (setSize), resets it with itself and deletes it with itself. The peak
// estimators (PeakSLInfo2) are not owned here: Globals holds them and the operations take them
// as arguments. A processor is touched only by the thread part of its owner.

#include <cstdint>
#include <vector>

#include "params/parameter_handler.h"
#include "zorevi.h"

class Globals;
class ParametresAnalyseur;
class DataFrameAna;
template <class T>
class PeakSLInfo2;

// An index range of a harmonic's lobe: bins first..last, and a flag the operations set.
struct PeakBinRange {
    int first = 0;
    int last = -1;
    bool flag = false;
};

class PeakProcessor {
public:
    template <class T>
    using Vec = zorevi::Container::ZorEVIVectorDC<T>;
    using Complex = zorevi::cplx<float>;

    // params: the analysis record of the owner's track; channel: the channel with which the
    // handlers read break-point files; track: the owner's analysis track (not needed here).
    PeakProcessor(Globals* globals, const ParametresAnalyseur& params, int channel, int track);
    PeakProcessor(const PeakProcessor&) = delete;
    PeakProcessor& operator=(const PeakProcessor&) = delete;
    ~PeakProcessor() = default;

    // Called once the FFT size and sample rate are known, and again whenever they change.
    void setSize(int fftSize, double sampleRate);
    // Start of a new stream: clears the transient state.
    void reset();

    // Sinusoidal parameters of every peak of an analysis frame (peaks/sinusoid_params.cpp): per
    // peak frequency (cycles per sample), linear amplitude, phase and slope into mvPeakPar1..4,
    // and the split of the complex spectrum (mvOriCplx) into the synthesised peaks (mvOriCplx_Sin)
    // and the residual (mvCplxAux). Peaks classed as noise, peaks at a phase restart and peaks
    // whose maximum bin is set in mask (empty: none) are not estimated. estimator: the one of the
    // frame's track and window.
    void extractSinusoidalParameters(DataFrameAna& frame, const PeakSLInfo2<float>& estimator,
                                     const zorevi::Container::ZorEVIVectorDC<zorevi::BoolEl>& mask);
    // Keeps the frequency (cycles per sample) of peak i inside its region: an estimate more than
    // half a bin outside moves to the nearest phase-locking bin of the region, else to the
    // parabolic maximum of the magnitudes (and the peak is then not synthesised); the slope
    // becomes 0 and the phase is read from the phase spectrum at the new frequency. Returns
    // whether the peak is to be synthesised (estimated and kept).
    bool fixSinParFreq(const DataFrameAna& frame, bool estimated, int i, double& freq, double& phase,
                       double& slope) const;
    // The voiced/unvoiced remix of a frame whose peaks stay in place (peaks/peak_scaling.cpp):
    // below limitFrequency (Hz) every bin is weighted by the blend of noiseGain and sinusoidGain
    // its sinusoid degree asks for, with the transient restart factor and relaxation. With the
    // sinusoid gain given and useResidual, each sinusoidal peak is separated from its residual
    // (estimator: the frame's; the complex spectrum's phases must refer to the window centre) and
    // only the peak takes the sinusoid gain; otherwise amplitudes are scaled. phaseScratch gets
    // the frame's phases; phaseOffsetHistory (may be null) the phase change per bin of this call.
    // A silent frame is left as it is.
    // Spectral-domain transposition of a frame (peaks/peak_shifting.cpp): every peak region gets
    // its transposed frequency; the whole-bin part of the shift goes to the frame's bin-offset map
    // (header mvBinShift: the synthesis moves bin k to k + offset), the fractional part is applied
    // here by re-synthesising the sinusoid (or interpolating the bins of a restart peak) into
    // mShiftedCplx (zeroed by the caller), weighted by the sinusoid and noise gains; the shifted
    // sinusoids, unweighted, go to mShiftedSinCplx. meanTransposition: the frame's mean factor;
    // endTransposition: the factor at its end (sinusoidal peaks take it).
    void shiftPeaksAS(DataFrameAna& frame, const PeakSLInfo2<float>& estimator, float meanTransposition,
                      float endTransposition, float noiseGain, float sinusoidGain, bool useResidual,
                      const zorevi::Container::ZorEVIVectorDC<zorevi::BoolEl>& mask);
    // Before shifting or scaling a frame (peaks/transient_remix.cpp): with peak processing on,
    // the restart factor of the frame and, with relaxation, the per-bin transient weights (1 at
    // the peaks of a restart, decaying with the relaxation time over the following frames).
    void prepareTransientRemix(const DataFrameAna& frame);
    // After shifting: the frame's amplitude/phase pairs from its complex spectrum (mvOriCplx,
    // packed), the shifted sinusoids as its sinusoid spectrum, and its bin frequencies corrected
    // by the change of phase offset the modification introduced (phaseScratch: the previous
    // phases, updated; offsets: the phase-offset history, per bin).
    void reconstructAPF(DataFrameAna& frame, zorevi::Container::ZorEVIVector<float>& phaseScratch,
                        zorevi::Container::ZorEVIVector<float>& offsets, bool usePhaseHistory, bool fastPolar);
    void scalePeaks(DataFrameAna& frame, const PeakSLInfo2<float>* estimator, bool sinusoidGainGiven,
                    float sinusoidGain, float noiseGain, bool useResidual, double limitFrequency,
                    zorevi::Container::ZorEVIVector<float>& phaseScratch,
                    zorevi::Container::ZorEVIVector<float>* phaseOffsetHistory);
    // Voiced-peak replacement under envelope transformation (peaks/peak_replacement.cpp): each
    // harmonic of F0 below the frame's voiced limit (with prewarp, the limit as the envelope's
    // transposition moves it) whose new envelope level env (linear, per bin) exceeds mReplaceThresh
    // times its measured magnitude, that has no phase-locked peak, or that is in mReplaceSet, gets
    // the lobe of the nearest strong harmonic, moved to its frequency, scaled to the envelope and
    // phased on the harmonics' common pulse time. The frame's amplitudes, phases, bin
    // frequencies, classes and phase locks are rewritten; the per-harmonic state is kept for the
    // next frame. envPhase is not used.
    void replacePeaks(DataFrameAna& frame, bool prewarp, const Vec<float>& env, const Vec<float>& envPhase);
    // The time (s, within +-maxDelay) at which the partials (phases in radians, frequencies in Hz,
    // weights) from index first on are most nearly in phase: the delay whose phase differences
    // between neighbouring partials give the least mean group delay.
    double getPulsRefTime(const Vec<float>& phases, const Vec<float>& freqs, const Vec<float>& weights,
                          double maxDelay, int first);

    Globals* mGlobals;
    int mFftSize = 0;
    double mSampleRate = 0;    // Hz
    double mSamplePeriod = 0;  // s
    float mBinWidth = 0;       // Hz
    bool mForceRelax = false;     // "-td_forcerelax"
    bool mUseTransients = false;  // peak processing with transients ("-P"): per-bin transient state
    ParameterHandler<false> mRestartAmpFac;  // "-td_ampfac", default 1
    float mCurRestartAmpFac = 1.0f;
    ParameterHandler<false> mRelaxTime;      // "-td_relax"; inactive when not given or negative
    float mCurRelaxTime = -1.0f;             // negative: no relaxation
    ParameterHandler<false> mRelaxTo;        // "-td_relaxto", default 1; only with relaxation
    float mCurRelaxTo = 1.0f;
    Vec<float> mTransientRefAmp;   // N/2+1 with transients
    Vec<float> mTransientWeight;   // N/2+1 with transients and relaxation
    Vec<float> mTransientEnv;      // N/2+1 with transients and relaxation
    Vec<Complex> mPeakCplx;        // one synthesised peak spectrum; capacity N
    Vec<Complex> mShiftWorkA;      // peak shifting scratch; capacity N
    Vec<Complex> mShiftWorkB;      // peak shifting and scaling scratch; capacity N
    Vec<float> mPartialPhases;     // capacity N + 2
    Vec<float> mPartialAmps;       // capacity N
    Vec<float> mPartialFreqs;      // Hz; capacity N
    Vec<int> mCandidateBins;
    Vec<Complex> mShiftedCplx;     // output of the peak shifting; capacity N/2+1, emptied by reset
    Vec<Complex> mShiftedSinCplx;  // sinusoid part of the shifted spectrum; capacity N
    bool mFirstFrame = true;       // until the owner's peak stage has processed a frame
    std::vector<PeakBinRange> mHarmRange;
    std::vector<PeakBinRange> mHarmTargetRange;
    Vec<float> mHarmMag;
    Vec<int> mHarmMaxBin;          // -1: none
    Vec<int> mHarmPeakBin;         // -1: none
    Vec<int> mHarmSource;          // -1: keep
    Vec<float> mPrevPhases;
    Vec<float> mHarmPhase;         // length N
    Vec<std::uint8_t> mHarmClass;  // length N, cleared by every setSize
    Vec<float> mReplaceSet;        // partial numbers always replaced ("-vu_repset")
    float mReplaceThresh = 10.0f;  // replacement threshold factor ("-vu_rep")
    Vec<float> mWorkPhases;        // capacity N
    Vec<float> mAlignedPhases;     // capacity N
    Vec<float> mPulseScores;       // capacity N
    Vec<float> mAmpPhaCopy;        // peak scaling: the frame's amplitude/phase pairs, N + 2
    Vec<std::int8_t> mLobeLocks;   // peak replacement: the phase locks of a source lobe
};

const char* version_peak_processor();

// The amplitude factor of peaks at a transient restart: the user factor at the frame's time times
// the compensation for the frame's effective window overlap (Globals' overlap table, filled when a
// synthesis module connects; InternalError when it is empty).
float getAmpRestartFac(Globals& globals, ParameterHandler<false>& ampFactor, const DataFrameAna& frame);
