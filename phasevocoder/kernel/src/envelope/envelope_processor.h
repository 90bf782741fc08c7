// The envelope processor: the configuration an analysis (or the synthesis) reads from its analysis
// parameters for changing spectral envelopes frame by frame (glottal source, lip radiation,
// warping, scaling), and its sizing for one FFT size and sample rate. One processor belongs to one
// module and is used by that module's thread only; the kernel-wide settings it shares (scaling
// mode, equal-loudness weights, the "-rnd_vufke" default) are written under the kernel's
// equal-loudness mutex.
#pragma once

#include "envelope/bark_bands.h"
#include "envelope/env_params.h"
#include "frames/data_frame_ana.h"
#include "envelope/harmonics.h"
#include "envelope/lf_glottal_model.h"
#include "params/parameter_handler.h"
#include "envelope/rd_estimator.h"
#include "spectral/env_scaling.h"

#include <zorevi/vector.h>

#include <cstdint>
#include <string>
#include <vector>

class Globals;
class ParametresAnalyseur;
class PeakProcessor;

namespace tmx_internal
{

class EnvelopeProcessor
{
public:
    using AmpComponent = tmx_2_99_122::EnvComponent<float, false>;
    using PhaComponent = tmx_2_99_122::EnvComponent<float, true>;
    template <bool ForceZeros>
    using Handler = tmx_2_99_122::ParameterHandler<ForceZeros>;
    using RtVector = Handler<false>::RtVector;

    // Bits of the kernel's shared scaling record (Globals::envScalingFlags).
    static constexpr std::uint32_t kWeightsSet = 1;
    static constexpr std::uint32_t kModeSet = 2;

    // bpfTrack: the break-point column the parameter handlers read (the owner's analysis number);
    // channel: the owner's channel, handed to both manipulation parameter sets. Throws
    // ParameterFileError (dynamic scaling without file or slot), ParameterError (GCI estimation
    // without true envelope and phases; voiced-peak replacement or te control without true
    // envelope); errors of the handlers, the parameter sets and the Rd estimator propagate.
    EnvelopeProcessor(Globals* globals, const ParametresAnalyseur& params, bool useVuf, int bpfTrack, int channel);
    // Withdraws its scaling base from the kernel when the kernel holds it.
    ~EnvelopeProcessor();
    EnvelopeProcessor(const EnvelopeProcessor&) = delete;
    EnvelopeProcessor& operator=(const EnvelopeProcessor&) = delete;

    // Sizes the processor for FFT size N and sampleRate (Hz); may be called again when they
    // change (everything size-dependent is rebuilt from scratch).
    void setSize(int N, double sampleRate);

    // outEnv (and, with envelope phases, outPha) = env (envPha) read along the frequency map of
    // the frame: its transposition factor transFactor (the envelope after transposition by T is
    // the envelope at T times the frequency), the "-envtr" limit below which nothing moves, or
    // the warping pairs valid at paramTime (s). f0 in Hz, negative when unknown. Throws
    // LogicError without an envelope; freqDistort's and the warping set's errors propagate.
    void warpEnvelope(const FrameHeader& header, double transFactor, double paramTime, float f0,
                      const AmpComponent& env, const PhaComponent& envPha, AmpComponent& outEnv,
                      PhaComponent& outPha);

    // Per frame. What the frame carries: the parameter time fhead.mInTime (s) with the real-time
    // values fhead.mvRtParams; the envelope transposition factor fhead.mEnvTransp (1: none), the
    // segment factors fhead.mvTransp at the times fhead.origTimes (s); F0, voiced/unvoiced limit
    // and harmonic limit fhead.mF0, fhead.mVUF, fhead.mVufAux (Hz, negative: unknown); the window
    // normalisation fhead.mAmpScale and the energy normalisation mEnerNormFact; the glottal source
    // level mAnaAux (-1: never built, 0: neutral source); the energy measures of the correction in
    // mEnvModVals (a: energy below the voiced/unvoiced limit, b: loudness-weighted energy, c[0]:
    // Bark loudness; -1 when not measured).

    // Measures the frame's energy below its voiced/unvoiced limit and its loudness before the
    // transposition (restored by applyEnv). Throws the frame's error without the extended header.
    void prepEnvWeights(DataFrameAna* ana);

    // Removes the glottal source, warps the filter envelope by the transposition and the user's
    // map, replaces or rescales the source, scales the envelope, and leaves in mEnv (mEnvPha) the
    // log-amplitude (phase) correction from the frame's envelope to the transformed one; with
    // envelopeIsOutput (the true-envelope analysis) the transformed envelope itself goes into the
    // frame's amplitudes (log) and phases. specNorm: the analysis' spectral normalisation. peaks
    // replaces voiced peaks from the complete envelope ("-vu_rep"); it may be null otherwise.
    // Errors are the kernel's exceptions; the frame may be left partly transformed.
    void transformEnvelope(DataFrameAna* ana, PeakProcessor* peaks, bool envelopeIsOutput, bool specNorm);

    // Applies the correction left by transformEnvelope to the frame's amplitudes and phases, after
    // clearing the lowest bins of a frame transposed upward ("-tr_filt"); then restores the
    // energy below the voiced/unvoiced limit and the loudness measured by prepEnvWeights. other:
    // the other channel's frame of a pair, whose corrected frequencies are reused at the same
    // time; may be null.
    void applyEnv(DataFrameAna* ana, const DataFrameAna* other);

    // The neutral glottal source of a frame without one: level 0, source amplitude 0 (log, gain 1)
    // and, when phases are processed or voiced peaks replaced, source phase 0, on mEnv's bins.
    void createSourceSpecForZeroFrames(DataFrameAna* ana);

    // Forgets the phase correction carried from frame to frame (the owner's reset).
    void resetWork();

    // Reports the configuration through the message catalogue.
    void print();

    Globals* mGlobals;
    int mChannel;
    int mFftSize = 0;
    std::int64_t mReserved64 = 0;
    double mSampleRate = 0;
    double mInvSampleRate = 0;
    float mBinFreq = 0;
    float mVuEnergyFactor = 1.0f;
    float mVuEnergyFactor2 = 0;
    int mTransMode = 0;
    bool mUseVuf;
    bool mUseTrueEnv = false;
    bool mNeedEnvPhase = false;
    AmpComponent mRadiationAmp;
    AmpComponent mRadiationAmpLog;
    float mRadiationPha = 0;
    bool mEnvTransInHz = false;
    float mEnvTransLimit = 0;
    bool mUseBarkBands = false;
    BarkBands<float> mBarkBands;
    float mLowCutFreq = 0;
    RtVector mRtValues; // copy of the kernel's real-time values at construction
    EnvManipParamsBase<FBpf_Distortion> mEnvWarping;
    EnvManipParamsBase<FBpf_DynScale> mEnvScaling;
    double mCepSmoothFreq = 700.0;
    AmpComponent mvEnvAmpTransformed;
    PhaComponent mvEnvPhaTransformed;
    Handler<false> mStaticEnvScale;
    Handler<false> mEnvLevelScaling;
    int mScalingMode = 0; // the analysis parameters' mode; the kernel's shared mode may differ
    bool mDoClassSinusoids = false;
    bool mGlottTransform = false;
    EstimRdData mRdEstim{1024};
    LFGlottModel mGlottModel;
    EstimGCIData mGciEstim;
    Handler<true> mRdCtrl;
    Handler<true> mTeCtrl;
    Handler<false> mAmCtrl;
    Handler<false> mTaCtrl;
    Handler<true> mRdTransCtrl;
    Handler<true> mTeTransCtrl;
    Handler<false> mAmTransCtrl;
    Handler<false> mTaTransCtrl;
    bool mRandomVufKeep = true;
    bool mNeedSinPeakModels = false;
    bool mGlottScale = false;
    bool mGciOn = false;
    zorevi::Container::ZorEVIVectorDC<float> mWorkAmp;
    zorevi::Container::ZorEVIVectorDC<float> mWorkPha;
    zorevi::Container::ZorEVIVectorDC<float> mWorkPhaFilter;
    zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>> mWorkCplx;
    std::string mMessageBuffer;
    // The kernel's shared scaling record as this processor sees it: the shared mode and a copy of
    // the shared equal-loudness weights taken when sized.
    EnvScalingBase mScalingBase;
    std::vector<double> mDilatePositions; // scratch of the mean dilation (samples)
    std::vector<double> mDilateFactors;

    // The glottal source (linear amplitudes) made piecewise linear in log amplitude between its
    // values at the harmonics of f0 (Hz), held below the first and above the last harmonic below
    // Nyquist; unchanged when no harmonic of f0 lies below Nyquist (f0 above half the sample
    // rate).
    void smoothSourceAcrossHarmonics(AmpComponent& source, double f0);

private:
    double meanDilation(const FrameHeader& header);
};

} // namespace tmx_internal
