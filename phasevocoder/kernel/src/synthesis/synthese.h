#pragma once
// The synthesis module: one per output channel. It takes one analysed (and transformed) spectral
// frame at a time, places it on its output time axis, decodes it (complex, amplitude/phase or
// amplitude/frequency spectra; phases advanced from frequencies, locked within the frame and
// across channels, randomised where the spectrum is noise), turns it into a windowed time frame
// and emits by weighted overlap-add every output sample that no later frame can change, with the
// time map of those samples in the output header.
//
// Threads: a module and its frames belong to the thread part that runs it. The inter-channel
// phase decoding is run by the last channel's module over the newest frames of every module,
// after all of them have decoded theirs; the graph's order of calls keeps the others out.

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "frames/connexion.h"
#include "modules/module.h"
#include "params/parameter_handler.h"
#include "synthesis/seg_info.h"
#include "synthesis/synthesis_shared.h"
#include "tmx/queue.h"
#include "window/tmx_window.h"

class Globals;
class Module_Synthese;
class PeakProcessor;
class BreakPointDesc;
class DataFrameAna;
namespace tmx_internal {
class EnvelopeProcessor;
}

// One synthesis frame: the spectrum of one output frame, then its windowed time samples.
class SynthFrame : public DataFrame {
public:
    using FloatVec = std::vector<float>;

    explicit SynthFrame(const FloatAllocator& a = FloatAllocator());
    SynthFrame(Module_Synthese* owner, int winSize, int sampleCount, int fftSize, double sampleRate,
               const FloatAllocator& a = FloatAllocator());
    SynthFrame(const SynthFrame& other);
    explicit SynthFrame(const DataFrame& other);
    ~SynthFrame() override;
    SynthFrame* clone() const override;
    SynthFrame& assignTo(const DataFrame& src) override;

    // Re-targets a recycled frame for a window of winSize samples.
    void retarget(int winSize, int sampleCount);

    // Decodes `in` into this frame, placed at output sample startPos. phaseOnly: only the phases
    // advance (frequency encodings; the inter-channel decoding finishes the frame); use: the frame
    // gives output; hop: the output step (samples) by which phases advance.
    void decode(Module_Synthese* synth, DataFrame* in, long long startPos, bool phaseOnly, bool use, double hop);
    // Advances phase (the previous frame's phases) from the bin frequencies freq (Hz) over hop.
    static void decodeFreq(const DataFrame& in, const float* freq, int n, FloatVec& phase, double hop);
    // Four bins at a time (n - 1 a multiple of 4, else the scalar form); halves wrap away from 0.
    static void vec_decodeFreq(const DataFrame& in, const float* freq, int n, FloatVec& phase, double hop);
    void freqtocarRedirector(Module_Synthese* synth, const DataFrame& in, FloatVec& phase, bool sync, bool phaseOnly);
    // Amplitudes of `in`, randomised unmapped phases, then the packed complex spectrum (with the
    // bin map when the frame carries one).
    void mapAndPolToCarPac(const DataFrame& in, FloatVec& phases, FloatVec& aux);
    // Amplitude/phase (amplitudes in mAmp, phases given) to the packed spectrum in mBD; with
    // centreTerm the phase slope that puts the window centre at sample (winSize - 1) / 2.
    void amppha_to_carpac(const float* phases, int n, int winSize, bool centreTerm);
    // The same four bins at a time with the polynomial sine and cosine (synthSinCos).
    void vec_amppha_to_carpac(const float* phases, int n, int winSize, bool centreTerm);
    // Moves complex pair k to k + map[k]; what leaves 0 .. c - 1 is dropped.
    void mapBins(const zorevi::Container::ZorEVIVector<std::int32_t>& map,
                 std::vector<zorevi::cplx<float>>& scratch);
    // Inverse FFT and synthesis window (non-zero frames), code SIGNAL.
    void toTimeSignal(Module_Synthese* synth);

    // Intra-channel phase locking of phases from the frame's codes (transient bins take the
    // analysed phase); keep false converts the frame, keep true keeps the codes for the
    // inter-channel step.
    void syncPhasesInFrame(const DataFrame& in, FloatVec& phases, bool keep, bool noInter);
    int prepareInterChannelPS(const DataFrame& in, FloatVec& phases);

    // Phase randomisation of the unmapped (noise) bins; outPhase receives the phases to convert.
    void post_process_unmapped_phases(const DataFrame& in, FloatVec& phases, FloatVec& aux, FloatVec& outPhase);
    void randomize_phase_in_amppha_frame(FloatVec& phases, FloatVec& aux, FloatVec& outPhase, FloatVec& predicted,
                                         int vufBin, float aSt, float aSin, float aVoi, int fullBin,
                                         const FloatVec& prev, const DataFrame& in, const FloatVec& curve,
                                         const std::vector<std::uint8_t>& mask, double hop, bool predict);
    bool needPhaseRandomization(double x, const DataFrame& in) const;

    Module_Synthese* mSynthese = nullptr;  // not owned
    std::int32_t mWinIndex = 0;
    zorevi::Container::ZorEVIVector<std::int32_t> mBinMap;
    std::int32_t mWinSize = 0;
    double mVuf = -1.0;
    std::int32_t mSkip = 0;
    long long mStartPos = 0;
    double mHop = 0;
    double mScale = 1.0;
    bool mUse = true;
    bool mDuplicate = false;
    bool mAwaitingIcps = false;  // decoded phase only; the inter-channel step completes it
    FloatVec mKeptPhase;
};

class Module_Synthese : public Module {
public:
    using FrameQueue = tmx_2_99_122::TMXQueue<SynthFrame*, tmx_2_99_122::PDestruct<SynthFrame*>>;
    using SegQueue = tmx_2_99_122::TMXQueue<SegInfo*, tmx_2_99_122::PDestruct<SegInfo*>>;
    using FloatVec = std::vector<float>;
    using CplxVec = std::vector<zorevi::cplx<float>>;
    using Handler = tmx_2_99_122::ParameterHandler<false>;

    Module_Synthese(Globals* g, int channel);
    ~Module_Synthese() override;

    std::int32_t run(bool newFrame) override;
    void print() override;
    DataFrame* connect(DataFrame* input) override;
    void reset() override;

    // Index of the track's window whose length is nearest `length` (the first of equal ones).
    int getWindowIndex(int length) const;
    // Places, decodes and queues the current input frame; 4 when it is held back.
    int insert(bool zeroFrame, bool firstCall);
    // Queues the delayed, scaled copies of a synthesised frame (the duplicate settings).
    void appendDuplicates(const SynthFrame& source);
    // Emits the completed output; the run status.
    int emit();
    void print_queue() const;

    // The inter-channel phase decoding over the newest frames of every synthesis module.
    void newsyncMCPhaseDecode();
    // Every channel of the locking list has decoded its frame of this step (or has ended).
    bool icpsStepComplete() const;
    void decodeIntraPSAfterInterPS(SynthFrame& frame);

    // The frame's sinusoidal spectrum mapped through its bin shifts and referenced to the window
    // centre; cached per frame.
    const CplxVec& mappedSinCplx(const zorevi::Container::ZorEVIVector<std::int32_t>& shift,
                                 const zorevi::cplx<float>* spectrum, int length, int windowLength, int lastBin,
                                 double time, int refPos);
    // Last sinusoidal bin of a frame (before the kept spectrum's use), or -1 for none.
    int getLastSinBin(const DataFrame& in, bool widen) const;
    void storeSinSpectrum(const DataFrame& in);

    // Peak processing of an analysis frame before it is synthesised ("-syntr"): the transposition
    // of its sinusoidal peaks in the spectral domain, or the remix of its sinusoid and noise parts,
    // then the transformation and application of its spectral envelope. In place.
    void sfpProcessPeaks(DataFrameAna& ana);

    // Circular blend of a toward b by the phase-interpolation weight.
    void interpolPhaseVectors(float* a, const float* b, int n);

    // Half-bin interpolation kernel for FFT size N (2o taps) and its weight of the existing bins,
    // from a Kaiser window of the given attenuation (dB) and transition width (bins).
    void create_freq_interpolator_kernel(int N, FloatVec& kernel, float& centreGain, float attenuation, float width);
    // Y = X at twice the bin density (X may be Y): even bins X (times the centre gain up to bin K),
    // odd bins interpolated from bins up to about K (higher ones taken as zero).
    void freqInterpol2(const FloatVec& kernel, float centreGain, const CplxVec& X, CplxVec& Y, int K);
    // The per-window kernels and lag tables of shape invariance (at connection).
    void create_norm_vector();

    // Shape invariance: the delay estimate of the current frame (true when it is reliable; with
    // estimate false only the amplitudes are refreshed), and the preparation of the frame's
    // reference phases; returns the delay with which the frame is decoded.
    bool getShapeInvDelay(int windowIndex, double nominalDelay, bool singleCandidate, long long startSample,
                          double meanDilation, double ratio, bool estimate);
    double prepareShapeInvariant(int windowIndex, double nominalDelay, bool transientFrame, long long startSample,
                                 double meanDilation, double ratio);

    // Hooks of the shape-invariance stage.
    void postProcessVUFShape(double hop);
    void updateLastSinPhase();
    void initVUFCompensation(const char* windowName, int fftSize);

    // Window tables of the module's track.
    const std::vector<SWindow>& windows() const;

    // Settings and state (see the constructor for their sources).
    SynthesisShared& shared() const;
    DataFrame* mCurrentInput = nullptr;
    FrameQueue mFrames{true};
    std::vector<int> mIcpsChannels;
    double mIcpsFreq = 0;
    int mIcpsBins = 0;
    bool mRndVufKe = true;
    bool mPrewarpVuf = true;
    bool mRndForce = false;
    bool mForceOrigPhases = false;
    bool mSinProcessing = false;
    int mSynSub = 0;
    int mMaxSegments = 20;
    SegQueue mSegments{true};
    int mInsertPendingCount = 0;
    bool mInsertPending = false;
    int mAnaMode = 0;
    std::unique_ptr<tmx_internal::EnvelopeProcessor> mEnvelopeProcessor;
    std::unique_ptr<PeakProcessor> mPeakProcessor;
    Handler mSinMix;
    Handler mNoiseMix;
    bool mMixBelowVuf = false;
    float mMixBelowNF0 = 0;
    bool mUseResidual = false;
    int mSlopeCount = 200;
    double mMaxSlope = 5.0;
    int mSlopeOversampling = 2;
    // Peak processing work: the phases before the peaks were moved and the phase-offset history
    // (per bin), the bin re-mapping table of moved peaks and its scratch.
    zorevi::Container::ZorEVIVector<float> mPeakPhase;
    zorevi::Container::ZorEVIVector<float> mPeakPhase2;
    zorevi::Container::ZorEVIVectorDC<int> mPhaseReMap;
    zorevi::Container::ZorEVIVector<float> mReMapValues;
    zorevi::Container::ZorEVIVector<float> mReMapScratch;

    FloatVec mAccumulator;
    FloatVec mWindowSum;
    std::vector<FloatVec> mSquaredWindows;
    std::vector<double> mDupDelay;
    std::vector<float> mDupGain;
    std::vector<double> mDupThird;
    long long mEmittedPos = 0;
    double mFrameCentre = 0;
    double mFrameCentreRounded = -4611686018427387904.0;
    double mInputTime = 0;
    double mLastTransientPos = -4611686018427387904.0;
    bool mFirstFrame = true;
    bool mUnlockedErrors = true;
    long long mInitialPos = 0;
    int mOneFramePerInput = 1;
    BreakPointDesc* mBreakPoints = nullptr;
    FloatVec mRunningPhases;
    FloatVec mAuxPhases;
    int mFftSize = 0;
    double mSampleRate = 0;
    double mBinWidth = 0;
    float mRndParams[4] = {0.3f, 22000.0f, 0.f, 0.f};  // start value, full-randomisation Hz, sinusoid, voiced
    FloatVec mAmpPhaScratch;
    std::vector<double> mTimeScratch;    // a frame's break-point times
    std::vector<double> mFactorScratch;  // and one of its factor lists

    // Sinusoidal spectrum and shape invariance.
    FloatVec mSinAmplitudes;
    CplxVec mSinSpectrum;
    int mLastSinBin = 0;
    double mNormConstant = 0.3;
    int mShapeInv = 0;
    Handler mShapeRandom;
    int mShapeOverlapMethod = 2;
    float mShapeInterpCorrTh = 0.9f;
    float mShapeAmpSumTh = 0.999f;
    ShapeDelayInfo mShapeDelayInfo;
    FloatVec mShapePhase2;   // second phase vector of shape invariance
    double mShapeHop2 = 0;   // its hop
    double mMixWeight = 0;   // phase-interpolation weight

    // Per window of the track: interpolation kernel, its centre gain, lag weighting and lag window
    // (N * S values) and their forms from the interpolated spectrum (2 * N * S values).
    std::vector<FloatVec> mInterpolKernel;
    std::vector<float> mInterpolCentreGain;
    std::vector<FloatVec> mLagWeighting;
    std::vector<FloatVec> mLagWindow;
    std::vector<FloatVec> mLagWeighting2N;
    std::vector<FloatVec> mLagWindow2N;
    double mLagCut = 0.3;
    FloatVec mShapeAmp;             // amplitudes of the current frame, bins 0 .. last sinusoidal bin
    FloatVec mShapePrevAmp;         // of the previous frame
    CplxVec mShapePrevSinSpec;      // previous sinusoidal spectrum, with the synthesised phases
    FloatVec mAnaPhase;             // the current frame's analysis phases
    FloatVec mShapeRefPhase;        // reference phases of the voiced region
    FloatVec mShapeRefPhase2;       // of the second delay candidate
    FloatVec mShapeAnaPhase2;
    int mShapeLastBin = 0;
    FloatVec mShapeSearch;          // search buffer of the delay estimate
    std::vector<double> mShapeCost; // phase-coherence cost over the delay grid
    std::vector<double> mCompW, mCompOmega, mCompTheta;
    std::vector<int> mSortIndex;
    CplxVec mShapeCur, mShapePrev;
    SynthFrame mScratchFrame;       // phase locking of the reference phases
    FloatVec mInterpolScratch;
    CplxVec mInterpolPad;

    // Randomisation.
    float mRndMaxPhase = 3.14159265f;
    float mRndCurveOverlap = -1.0f;
    int mCompSteps = 100;
    float mCompStep = 0.01f;
    FloatVec mPrevPhases;
    FloatVec mPredicted;
    FloatVec mSynthPhases;   // the phases actually converted
    FloatVec mCompCurve;
    std::vector<std::uint8_t> mUnmappedMask;
    double mRndHop = 0;
    std::uint64_t mRandom = 0x1330E;  // rand48 state
    // Next uniform value in [0, 1) of the rand48 recurrence.
    double nextRandom();

    bool mInputEnded = false;
    bool mHoldFrame = false;  // a new frame waits for the inter-channel locking of the previous one
    bool mRamp = false;
    float mRampStep = 0;
    float mRampGain = 0;

    // Mapping scratch and the cache of mappedSinCplx.
    CplxVec mMapScratch;
    FloatVec mPhaseDiffScratch;
    CplxVec mSinCacheResult;
    CplxVec mSinCacheInput;
    int mSinCacheLength = -1;
    double mSinCacheTime = 0;
    int mSinCacheRefBin = 0;
    zorevi::cplx<float> mSinCacheRefValue;

private:
    int placeFirstFrame(bool newFrame);
    SynthFrame* takeFrame(int winSize, int sampleCount);
    SegInfo* takeSegment();
    // Makes, at connection, the spare frames and segments that a run at the network's shortest
    // synthesis hop keeps in flight, so reaching that extreme later allocates nothing.
    void reserveForShortestHop(int windowLength);
    // The lowest transposition factor the network allows (its break-point function and, in
    // resampling mode, the range it is built for), 1 without break points.
    double lowestTransposition() const;
    // Makes, at connection, the shape-invariant delay search's storage for the longest window
    // and the lowest transposition (which widens the search), so no frame grows it later.
    void reserveShapeSearch(int windowLength, int bins);
    [[noreturn]] void overlapError(const char* lockedKey, const char* unlockedKey, const char* location);
};

Module* new_synthetiseur(Globals* g, int channel);
const char* version_synthese();

// The gain polynomial p (n coefficients, highest power first) at x[0 .. count), into y, by
// Horner's rule: products in single precision, sums in double.
void polyvalCompensation(const double* p, int n, const float* x, float* y, int count);

// Shifts the phases of the flagged bins by -slope * delay * (k + offset(k)).
void moveTransients(zorevi::Container::VectorSlice<float>& phases, const zorevi::Container::ZorEVIVector<zorevi::BoolEl>& mask,
                    const zorevi::Container::ZorEVIVector<std::int32_t>& offsets, float slope, float delay);
const char* version_prepare_shapeinvariant();

// Sine and cosine of x in single precision: reduction by pi/2 in three parts and short
// polynomials (NaN for a non-finite x).
void synthSinCos(float x, float& s, float& c);

// The nearest integer to v as std::nearbyint gives it (the current rounding mode), without the
// library call: below 2^23 in magnitude, adding 2^23 away from zero and taking it back rounds
// once, exactly; from 2^23 on (and NaN, infinity) v is its own nearest integer. A zero keeps the
// sign of v.
inline float synthNearestInteger(float v) {
    constexpr float kUnit = 8388608.0f;  // 2^23: its neighbours are a unit apart
    if (!(std::fabs(v) < kUnit)) return v;
    const float t = v >= 0.0f ? (v + kUnit) - kUnit : (v - kUnit) + kUnit;
    return std::copysign(t, v);
}

// Phase wrapping of the synthesis: x - 2 pi n, n the nearest integer to x / (2 pi), in single
// precision; the result lies in [-pi, pi].
inline float synthWrap(float x) { return x - 6.2831855f * synthNearestInteger(x * 0.15915494f); }
