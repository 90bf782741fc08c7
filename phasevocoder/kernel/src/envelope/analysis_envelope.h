// The envelope side of the STFT analysis: the estimation of each frame's spectral envelope (by
// linear prediction of the windowed frame, or by the true envelope of its amplitude spectrum) and
// the per-frame work of the envelope modification stage (glottal formant from Rd or the LF
// controls, its removal leaving the vocal-tract filter with its minimum phase, glottal closure,
// the "-keepUV" change of the transposition in unvoiced stretches). The analysis owns one object
// and walks its frame queue; every call runs on the analysis' thread.
#pragma once

#include "envelope/envelope_processor.h"
#include "envelope/true_envelope.h"
#include "params/parameter_handler.h"

#include <zorevi/vector.h>

#include <memory>

class Globals;
class ParametresAnalyseur;
class SWindow;
struct fft_list_s;

namespace tmx_internal
{

class AnalysisEnvelope
{
public:
    using FloatVec = zorevi::Container::ZorEVIVectorDC<float>;
    using DoubleVec = zorevi::Container::ZorEVIVectorDC<double>;

    AnalysisEnvelope() = default;
    ~AnalysisEnvelope();
    AnalysisEnvelope(const AnalysisEnvelope&) = delete;
    AnalysisEnvelope& operator=(const AnalysisEnvelope&) = delete;

    // From the analysis parameters, for FFT size N and the analysis' output code: the estimator
    // kind, the LPC order, the true envelope's configuration and order controls. proc: the
    // analysis' envelope processor (not owned; may be null). isTEnvModule: the true-envelope
    // analysis, which also delivers the cepstrum. Real-time order slots grow g's values.
    void init(const ParametresAnalyseur& params, Globals* g, EnvelopeProcessor* proc, int track, int N, int dataCode,
              bool isTEnvModule);
    // The sample rate (Hz) known at connection; the work vectors and, for LPC, the FFT plans of
    // the frames are made here (main thread).
    void connect(double sampleRate);

    // The envelope of one frame whose mEnv holds the estimator's input (the windowed frame for
    // LPC, the linear amplitudes for the true envelope): env becomes N/2 + 1 natural-log
    // amplitudes and, when the processor wants phases, envPha N/2 + 1 phases (last one 0). A
    // silent frame gets the constant ln(cEnvMin). Ends the run for a complex output format; throws
    // ParameterError for the automatic order without F0, zorevi::error from the estimators.
    void calcEnvelope(DataFrameAna* ana, FloatVec& env, FloatVec& envPha);

    // The glottal formant of a voiced frame from its Rd (or the LF controls) into mExSourceFilAmp
    // (and the phase target), resampled along the harmonics (straight lines in log amplitude
    // between harmonics, held outside); the Rd is the frame's fhead.mRd when the Rd control is
    // set. Only for a voiced frame when Rd is estimated or voiced peaks are replaced.
    void buildGlottalFormant(DataFrameAna* ana);
    // Removes a built source from mEnv (mask 10) and, with estimated phases, gives the filter its
    // minimum phase in mEnvPha; the neutral source otherwise.
    void removeSource(DataFrameAna* ana);

    // The Rd of a frame that has an envelope input (the stage's Rd pass): the Rd control's value
    // (Set), or, when it asks for an estimate (negative), the estimate from the frame's harmonics
    // with its reliability (1 - sqrt(cost)/π) in fhead.mRdAux (Set); with Viterbi smoothing the
    // estimator only stores the frame's costs (VoicedRun: the caller decodes the run). An unvoiced
    // frame forgets the estimator's last Rd (Unvoiced); a zero frame has no source (Rd 0, None).
    enum class RdResult
    {
        None,
        Set,
        VoicedRun,
        Unvoiced
    };
    RdResult estimateFrameRd(DataFrameAna* ana);

    // The envelope pass of one frame whose mEnv holds the estimator's input (not the end of
    // the stream; the "-keepUV" decision already taken): the energy measures reset, the envelope,
    // the glottal formant and its removal, the glottal closure time (fhead.mGCI, s) and, unless the
    // synthesis transforms, the processor's weights and transformation. peaks: the analysis' peak
    // processor; specNorm: its spectral normalisation; window: the analysis window nearest to the
    // frame's (for the glottal closure).
    void modifyFrame(DataFrameAna* ana, PeakProcessor* peaks, bool specNorm, const SWindow* window);

    // Whether the processor's correction leaves a frame with this header unchanged, so that its
    // envelope need not be estimated: no envelope transposition (factor exactly 1), no scaling,
    // warping, glottal source work, loudness or phase correction, and nothing after the analysis
    // that reads the envelope. Such a frame leaves modifyFrame without an envelope.
    bool correctionIsNeutral(const FrameHeader& header) const;
    // Tests and benchmarks only (set before the kernel runs, in a process of its own): estimate
    // and apply the envelope of every frame, the reference the skip above is compared with.
    static inline bool sEstimateNeutralEnvelopes = false;

    // The "-keepUV" change of a frame of an unvoiced stretch: the transposition folded into the
    // time dilation (keepTransp) and/or the dilation set to the segments' mean transposition
    // (keepDur). Ends the run for inconsistent segment sizes.
    void applyKeepUV(FrameHeader& header) const;

    // Whether the processor is needed without a transposition; whether it replaces voiced peaks;
    // whether it classifies sinusoids (Rd estimation).
    bool needEnvelopeProcessorWithoutTransposition(const EnvelopeProcessor* p) const;
    static bool envNeedSinPeakModels(const EnvelopeProcessor* p) { return p && p->mNeedSinPeakModels; }
    static bool envDoClassSinusoids(const EnvelopeProcessor* p) { return p && p->mDoClassSinusoids; }

    EnvelopeProcessor* mEnvProc = nullptr;
    Globals* mGlobals = nullptr;
    int mDataCode = 0;
    int mEnvModuleType = 260;
    int mFftSize = 0;
    double mSampleRate = 0;
    float mBinSpacing = 0;
    tmx_2_99_122::ParameterHandler<false> mLpcOrder;
    DoubleVec mLpcSignal;
    DoubleVec mLpcCoefs;
    DoubleVec mLpcAutocorr;
    DoubleVec mLpcSpec;
    FloatVec mEnvSpec;
    std::unique_ptr<zorevi::sig_proc::TrueEnvData<float>> mTrueEnv;
    // The true envelope's FFT plans, every power of two up to the frame's FFT size, made when the
    // estimator is set up: its cepstral FFT size follows the order and the analysis window length,
    // which change with the transposition, and a frame must not plan or allocate.
    fft_list_s* mTrueEnvPlans = nullptr;
    float mEnvAccuracyDb = 2.0f;
    int mEnvOrder = 30;
    tmx_2_99_122::ParameterHandler<false> mEnvOrderCtrl;
    bool mEnvOrderIsFreq = false;
    bool mAutoEnvOrder = false;
    float mEnvF0Scale = 1.0f;
    bool mIsTEnvModule = false;
    bool mVufOn = false;
    bool mSynthTransform = false;
    bool mOutputEnv = false;
    bool mAmpFreqOutput = false;
    bool mKeepUVTransp = false;
    bool mKeepUVDur = false;
    zorevi::Container::ZorEVIVector<double> mOwnRtValues; // real-time values without a kernel
};

} // namespace tmx_internal
