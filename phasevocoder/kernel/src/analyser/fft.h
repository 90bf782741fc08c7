#pragma once
// The STFT analyser: the analysis algorithm of the kernel's FFT analysis modules. It turns each
// spectrum frame of its track's raw FFT module into an analysis frame, keeps the frames in a
// queue while its stages (transients, sinusoid classification, phase locking, voiced/unvoiced
// frequency, envelope modification, peak processing) work on them, each from its own position,
// and delivers the oldest finished frame. One object per channel and track, driven by the thread
// part that runs its module; it allocates at set-up and recycles its frames through the queue.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analyser/ana_frame.h"
#include "analyser/ana_frame_traits.h"
#include "analyser/analysis_module.h"
#include "analyser/env_pair_share.h"
#include "analyser/vu_demod.h"
#include "envelope/analysis_envelope.h"
#include "envelope/envelope_processor.h"
#include "envelope/envelope_stage.h"
#include "frames/fft_frame.h"
#include "params/parameter_handler.h"
#include "peaks/sin_thresholds.h"
#include "peaks/peak_processor.h"
#include "peaks/remix_gains.h"
#include "tmx/queue.h"

class Globals;
class ParametresAnalyseur;
class SWindow;

class Fft : public AnalysisMethod {
public:
    using FrameQueue = tmx_2_99_122::TMXQueue<AnaFrame*, tmx_2_99_122::PDestruct<AnaFrame*>>;
    using Position = FrameQueue::iterator;
    static constexpr double kNoTime = AnaFrame::kNoTime;
    static constexpr int kStageCount = 14;
    // Stage positions in frameQueue.
    enum StageE : int {
        kSinClass = 0, kTransPeaks = 1, kTransDetect = 2, kTransDetectCopy = 3, kCurrTrans = 4, kCurrTransEnd = 5,
        kPhaseSync = 6, kPhaseSyncCopy = 7, kVuf = 8, kModEnv = 9, kModEnvEnd = 10, kModEnvInternal = 11,
        kPeaks = 12, kOutput = 13,
    };

    Fft(Module_Analyseur* owner, int channel);
    ~Fft() override;

    void init(ParametresAnalyseur* params) override;
    int run_analysis(DataFrame* input, DataFrame* output) override;
    void fct_connect(Module_Analyseur* m, DataFrame* input) override;
    void fct_print(Module_Analyseur* m) override;
    void reset() override;
    // Gives every spare frame of the queue the storage of the newest frame in flight (a copy of
    // it), so that a spare never used yet allocates nothing when a run first takes it. For the
    // thread that builds the kernel, after its first frames have run.
    void shapeSpares();
    // One frame so: a copy of the frame in flight (copyModel), room for every peak.
    void shapeFrame(AnaFrame* f, bool copyModel);
    // Whether the channels' analyses run together (transients synchronised or phases coded across
    // several channels): a channel's stages then read and move the other channels' frames.
    bool runsChannelsTogether() const;

    // Frame pacing (P_handle::paceFrames, analyser/frame_pacing.cpp). Peak processing (and the
    // delivery and synthesis behind it) takes a frame the earlier stages finished only when
    // granted one (paceGrant, for the current call), or when the queue keeps too few spare
    // frames; the rest wait. paceHolding: frames wait after the last run. Queue mode only; never
    // while the channels run together.
    bool paceHolding() const { return mPaceHolding; }
    // Whether frames are paced now.
    bool paceOn() const;
    // The transient decisions the classification of one more frame, whose segment ends at
    // `vtime` (s), would make ready at once (frame pacing weighs a waiting input frame by them).
    int decisionsReadyWith(double vtime);
    void paceGrant();
    // Makes the spare frames that waiting frames take (once; main thread, while no block runs,
    // after the first frames have run: the new frames get the storage of the frames in flight).
    void reservePacing();

    void initWindowDependencies();
    double estimateAVTransTimeNW() const;
    bool needCplxWithTrend() const;
    void fixFrameIteratorsFromEnd();
    // Fills an analysis frame from a spectrum frame: ISEOF, ISZERO (silent) or ISACTIV.
    int InitProcessing(const FftFrame& input, AnaFrame* frame);
    void prepareEnvelopeWarp(const DataFrame& input, AnaFrame* frame);
    void adjustMinPos(AnaFrame* frame);

    // Stages; each returns the queue position whose frame (and every later one) must stay queued.
    Position afpClassifySinusoids();
    Position afpClassifyTransPeaks();
    Position afpTransdetect(bool);
    Position afpMoveCurrFrameTransDet();
    Position afpSyncAllChannels(Position& m);
    Position afpPhaseSync();
    Position afpFinalizeVUF();
    Position afpModifyEnv();
    Position afpProcessPeaks();
    // Whether a frame waits for peak processing (the stages before it are done with it), and
    // how many, counted up to `most`.
    bool peaksReady();
    int waitingFrames(int most);

    // Phase locking of one frame's bins to their spectral peaks (codes in mPhaseLock).
    void phase_sync_no_transients(AnaFrame* frame, float, const zorevi::Container::ZorEVIVector<float>& d);

    void phase_sync_with_transients(AnaFrame* frame, bool onset, float ampFac, float relax, float relaxTo, float,
                                    const zorevi::Container::ZorEVIVector<float>& d);
    // Re-divides the transient regions of a frame into peaks and minima (peak bins mPeakBins,
    // minimum starts mRegionBounds, minimum ends mRegionBounds2).
    void completeMinMaxPos(AnaFrame* frame);

    // Transient detection bands over [tdBinLow, tdBinHigh]: levels of bands of 8 sub-bands,
    // padded with empty bands to a multiple of 4 (sets histNumBands), and the evaluation bands.
    void getTDBands();
    // Harmonic detection bands (sets harmTrBands).
    void getTDHarmBands();

    // Where the transient peaks of a frame lie in time (s): resynthesises the peaks whose maximum
    // bin is in transBins and returns the time of the envelope's maximum (the attack end). A
    // non-negative onset, offset or spread on entry asks for that value (onset -2^62: none).
    double getTransStartEndPosition(double x, const zorevi::Container::ZorEVIVectorDC<zorevi::BoolEl>& transBins,
                                    const zorevi::Container::VectorSlice<float>& amp,
                                    const zorevi::Container::VectorSlice<float>& phase,
                                    const zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>>& spectrum,
                                    const zorevi::Container::ZorEVIVectorDC<int>& minima,
                                    const zorevi::Container::ZorEVIVectorDC<int>& maxima, int a, int b, double& onset,
                                    double& offset, double& spread);

    // Transient history: one column per classified frame with the frame's onset bins per
    // detection band (in units of mtdBWSing), kept in time order in actPastQueue (a complemented
    // index marks the zero column of an incomplete frame) and recycled once too old.
    void evaluateTDBands(AnaFrame* frame, bool totals, int column);
    void updateHistCol(AnaFrame* frame, bool totals, int column, double time);
    void updateActAndPast(AnaFrame* frame);

    // Transient decision of one frame (or of every ready frame); hand-over of the decided frames.
    Position transdetectFrame(bool syncMode, bool& stop);
    // Release of frames after a hand-over: at most two, never past the hand-over position.
    void releaseHandedOver(double lastVtime, bool eofPassed);
    // Whether the frame's level passes "-td_minren" and "-td_mina" (read when a selection delay
    // is in force).
    bool qualifies(AnaFrame* f, float minRel, float minAmp) const;
    void levelThresholds(AnaFrame* f, float& minRel, float& minAmp);
    // Inter-channel phase coding of the bins [first, last] of the slave's peak region [s1, s2].
    bool syncPhaseStereoPeaks(int first, int last, int masterChannel, int masterPeak, int slaveChannel,
                              int slavePeak, int s1, int s2);
    bool replaceICPSMasterPeak(int first, int last, int masterChannel, int masterPeak, int slaveChannel, int s1,
                               int lim);
    void codeChannelSlot(std::vector<Fft*>& table);
    // Whether the analysis keeps complex spectra and phases in its stationary copies.
    bool keepsSinusoidData() const;
    // The transient lines of the parameter printout; w: the largest window length (samples).
    void printTransientSettings(int w);
    // Reads the beat times of "-td_beatpos" (seconds, increasing, '#' starts a comment).
    void readBeatTimes();

    // Ends the run when an option needs a stage this build does not contain.
    void refuseAbsentStages() const;

    Globals* globals() const;
    int track() const;

    // Envelope preservation (fft_envelope.cpp). The stage exists when the analysis keeps an
    // envelope processor: a transposition is configured or the processor is needed without one.
    // The true-envelope analysis (mIsTEnvModule) runs its own envelope work instead.
    using EnvelopeStage = tmx_internal::EnvelopeStage<FrameQueue, AnaFrameTraits>;
    void initEnvelope(ParametresAnalyseur* params);
    void connectEnvelope();
    void resetEnvelope();
    // Runs the stage; returns the oldest queue position it still needs.
    Position runEnvelopeStage();
    // Applies the envelope correction to a frame (the last step of its peak processing). The
    // second channel of a pair (channels 2k and 2k + 1 of a kernel that runs its channels
    // together) takes the correction the first applied to its frame of the same time: the same
    // change of each bin frequency and the same phase state (applyEnvelopeTo).
    void applyEnvelopeCorrection(AnaFrame& frame);
    void applyEnvelopeTo(AnaFrame* frame);
    // The analysis of the first channel of this channel's pair when this is the second, else null.
    Fft* envelopePairLeader() const;
    bool envelopePairMember() const;
    EnvelopePairShare mEnvPairShare;  // kept by the first channel of a pair
    DataFrameAna mEnvPairScratch{FloatAllocator()};  // the second channel's partner frame
    // The analysis window whose length is nearest to length samples (the first of equals).
    const SWindow* nearestWindow(int length) const;
    std::unique_ptr<tmx_internal::EnvelopeProcessor> mEnvProc;
    tmx_internal::AnalysisEnvelope mEnvelope;
    std::unique_ptr<EnvelopeStage> mEnvStage;
    bool mIsTEnvModule = false;
    bool mEnvPrepared = false;

    double sampleRate = 0;    // Hz
    double samplePeriod = 0;  // s
    bool rndForce = false;
    bool sinClassA = false;
    bool sinClassB = false;
    bool eofReached = false;
    zorevi::Container::ZorEVIVectorDC<std::uint8_t> psyncTransLabel;
    std::array<double, 16> psyncTimes{};
    int psyncTimesCount = 0;
    zorevi::Container::ZorEVIVectorDC<zorevi::BoolEl> zeroAmpMask;
    int tdBinLow = 0;
    int tdBinHigh = -1;
    bool tdBandsReady = false;
    int fftSize = 0;
    float binWidth = 0;  // Hz
    int channel;
    double icpsFreq = 0;
    int icpsBins = 0;
    std::vector<int> icpsChannels;
    bool icpsOptA = false;
    bool icpsOptB = false;
    std::vector<AnaFrame*> channelFrames;
    AnaFrame workFrame;
    FrameQueue frameQueue;
    std::array<Position, kStageCount> stageIter{};
    float minMaxFactor = 1.0f;
    bool useQueue = false;
    bool transPending = false;
    bool vuSinMixActive = false;
    bool vuMixUseResidual = false;
    std::int32_t transpositionMode = 0;
    bool vufOn = false;
    double avTransTime = 0;  // s per window sample
    double actTime = 0;
    double histTime = 0;
    bool preserveTransActive = false;
    std::int32_t vuDemod = 0;
    bool preserveTrans = false;
    bool detectTrans = false;
    bool tdNoSync = false;
    std::int32_t envType = 260;
    int tenvOrder = 30;
    double tenvF0Max = -1;
    float mtdBWSing = 0;  // bins
    float tdBandLimitLow = 0;
    float tdBandLimitHigh = -1;
    float tdExtra = 0;
    float trConfidence = 6.25f;
    float tdActFactor = 2.0f;
    float tdHoldOff = 0.5f;
    float tdHistFactor = -1.0f;
    int detectionAlgorithm = 5;
    float psFactor = 0.5f;
    float tdMinOffset = 0;
    double tdMaxKeepTime = -1;
    float trThreshFac = 0;
    float trThreshScaled = 0;
    float windowCentroid = 0;
    float windowTimeSpread = 0;
    zorevi::Container::ZorEVIVectorDC<float> windowAmpSpectrum;
    zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>> windowSpectrum;
    zorevi::Container::ZorEVIVector<float> deviation;  // per bin, phase locking
    float trBandEnt = 10.0f;       // level-1 band width in units of mtdBWSing ("-td_nument")
    int trEvalStrength = 1;        // "-td_evstre"
    int tdBandCount = 8;           // sub-bands per band
    int histNumBands = 0;
    int harmTrBands = 0;
    int harmTrBandsNumParts = 0;
    float harmTrBandsBw = 1.5f;
    int harmCoverCrit = 1;           // "-td_harmbd" criterion: 0 bin coverage, else energy coverage
    float harmTrThreshFac = -1.0f;   // "-td_harmbd" threshold factor
    float harmTrCoverLimit = 0.9f;   // "-td_harmbd" coverage limit
    std::vector<Range<int>> tdBandRanges;             // detection bands
    std::vector<Range<int>> tdEvalBands;              // bands of the strength measure
    std::vector<std::vector<Range<int>>> tdBandSets;  // harmonic bands, one list per spacing
    std::vector<std::vector<float>> tdBandWeights;    // one value per harmonic band
    zorevi::Container::ZorEVIVectorDC<int> minMaxPeaks, minMaxStarts, minMaxEnds;  // scratch
    zorevi::Container::ZorEVIVectorDC<float> transSignal;  // N: scratch of the position estimate
    bool envRequested = false;
    bool synTrans = false;
    double lastTransTime = -kNoTime;
    int transHistoryPos = 0;

    // Transient detection state and settings.
    float tdDurFactor = 1.0f;   // "-td_durfac"
    float tdEvalExp = 2.0f;     // "-td_evexp"
    float trClickLen = -1.0f;   // "-td_declick" (s); off when not positive
    bool tdKsc = false;         // "-td_ksc": the attack lasts at least to the look-ahead's centroid
    ParameterHandler<false> tdMinRelLev;    // "-td_minren"
    ParameterHandler<false> tdMinAmpLevel;  // "-td_mina"
    bool tdMinRelLevGiven = false;
    bool tdMinAmpLevelGiven = false;
    bool trAmpFacGiven = false;    // "-td_ampfac" given (the handler is the peak processor's)
    bool trRelaxToGiven = false;   // "-td_relaxto" given
    // The sinusoidal peak processor of the analysis; phase locking reads its transient amplitude
    // factor and relaxation.
    std::unique_ptr<PeakProcessor> peakProcessor;
    std::string transParamFile;        // "-td_beatpos": times of the beats (s)
    float tdFileParam1 = 1.0f;         // beat subdivision
    float tdFileParam2 = 0.1f;         // depth of the confidence dip at a beat
    float tdFileParam3 = 0.015f;       // width of the dip (s)
    std::vector<double> beatTimes;
    std::size_t beatIndex = 0;
    tmx_2_99_122::TMXQueue<int> actPastQueue{false};
    zorevi::Container::ZorEVIVectorDC<float> tdHist;   // histNumBands values per column, column after column
    zorevi::Container::ZorEVIVectorDC<float> tdHist2;  // band sizes (histNumBands values)
    struct TdWork {
        std::vector<double> colTimes;  // s: the vtime of each column of tdHist
        zorevi::Container::ZorEVIVectorDC<float> actCount, actTotal, pastCount, pastTotal, actLower, pastUpper;
    } tdWork;
    std::vector<int> tdSubBandSums, tdActiveBands;
    zorevi::Container::ZorEVIVectorDC<float> tdPower;  // per bin, scratch of the classification
    double tdCurrTime = -kNoTime;  // s: vtime of the frame in decision
    bool tdEofSeen = false;  // an end frame has been classified
    std::vector<int> icpsScratchA, icpsScratchB, icpsScratchC;

    // Sinusoid classification and the raw voiced/unvoiced cut-off (analyser/sin_class_stage.cpp).
    SinusoidThresholds sinThresholds;  // measured once, by the reference channel's analysis
    zorevi::Container::ZorEVIVectorDC<float> vufSinAmp;  // per bin, scratch
    ParameterHandler<false> vufForcedPartials;  // "-vu_f0lim": partials voiced whenever sinusoidal
    ParameterHandler<false> vufLowSinLimit;     // "-vu_f0lim" second field: partial limit of the lowest sinusoid
    bool vufForcedOn = false;
    bool vufLowSinLimitOn = false;
    bool vufEstimated = false;  // a frame asked for an estimated cut-off
    float vuNBand = 6.0f;       // band width in main lobes
    float vuRth = 0.3f;         // voiced share asked below vuF1
    float vuF1 = 4000.0f;       // Hz
    float vuF2 = 12000.0f;      // Hz
    float vuFac = 1.0f;         // cut-off factor
    std::vector<float> vufValues;  // scratch of the smoothing median
    // The oldest frame the voiced/unvoiced step still reads (the look-back of the last frame it
    // finished): the runs in which it finishes none keep only that much queued.
    Position mVufKeep{};
    bool mVufKeepSet = false;
    // Binds the threshold level and the cut-off's parameters (from Fft::init).
    void initSinClassification(ParametresAnalyseur* p);
    // Measures the thresholds when this analysis classifies and is the reference channel's.
    void measureSinThresholds(const SWindow& window, float lobeBins);
    // Whether the voiced/unvoiced step estimates (else it passes given cut-offs on).
    bool estimatesVuf() const { return vufOn || rndForce || sinClassA || sinClassB; }

    // Demodulated re-analysis of the raw cut-off ("-vu_dem"; analyser/vu_demod.cpp).
    std::unique_ptr<VuDemodulation> vuDemodState;  // made by init when "-vu_dem" is not 0
    void initVuDemod();
    // Connects the private resampler to the input copy and sizes the re-analysis frame.
    void connectVuDemod();
    // Keeps a copy of the step's input (its windowed samples and header).
    void copyVuDemodInput(const DataFrame& in);
    // The re-analysed, demodulated copy of frame f (which asks for an estimated cut-off), classified
    // with bthresh and fade, with its first sinusoid bin; null when there is none (the raw cut-off
    // then comes from f).
    AnaFrame* vuDemodReanalysis(const AnaFrame& f, float sinEnergy, float bthresh, float fade, int& firstSinBin);

    // Peak processing (analyser/peak_stage.cpp): per frame, the peaks are shifted for a
    // transposition in the spectral domain, or kept in place with the sinusoid/noise remix, or
    // (peak processing in the synthesis) only their sinusoidal parameters are estimated; then the
    // envelope correction is applied.
    RemixGainHandler vuSinMix;    // "-vu_remix": gain of the sinusoidal part (linear)
    RemixGainHandler vuNoiseMix;  // gain of the noise (linear)
    bool vuMixBelowVuf = false;   // remix only below the voiced/unvoiced frequency
    float vuMixBelowNF0 = 0;      // remix only below n times F0; 0: off
    const ParametresAnalyseur* peakParams = nullptr;  // the record the estimators are built from
    zorevi::Container::ZorEVIVector<float> peakPhaseScratch;  // per bin: phases before the change
    zorevi::Container::ZorEVIVector<float> peakPhaseOffsets;  // per bin: phase change, frame to frame
    std::vector<double> peakTimes, peakFactors;  // scratch of the mean factors (no allocation once warm)
    // Reads the remix settings (from Fft::init).
    void initPeakStage(ParametresAnalyseur* p);
    // Whether frames need sinusoid estimators (shifting, remix with the residual, parameters for
    // the synthesis' peak processing or the envelope's peak models).
    bool needsPeakEstimators() const;
    // Builds the estimators of every window of the track, when needed (from fct_connect).
    void connectPeakStage();
    // Makes the phases of a frame's complex spectrum refer to the window centre.
    void centrePhases(AnaFrame& frame) const;
    // The estimator of the window nearest to the frame's.
    const PeakSLInfo2<float>& peakEstimatorFor(const AnaFrame& frame) const;
    // The peak processing of one frame (the stage's loop body).
    void processFramePeaks(AnaFrame& frame);
    // The mean of the frame's transposition factors (mean) or of their inverses (dilate) over its
    // break points (times scaled by sampleRate); 1 for a frame without factors.
    double frameMeanFactor(const AnaFrame& frame, double sampleRate, bool dilate);

private:
    // Whether peak processing may take one frame more now (it uses a grant).
    bool paceTakes();
    // An input frame taken on: against the call's frame budget, unless its input channel paces
    // it (and counts it).
    void countPacedInput();
    std::int64_t mPaceCall = -1;  // the processing call of the grants
    int mPaceGrants = 0;          // frames granted and not taken yet in that call
    int mPaceRunTaken = 0;        // frames the current run took for want of spares
    bool mPaceHolding = false;
    bool mPaceReserved = false;   // reservePacing made its frames

    void expireTransientSlots(double now);
    void lockRegions(AnaFrame* frame, const zorevi::Container::ZorEVIVector<float>& d, bool transients, bool onset,
                     int slot, bool relaxed);
    AnaFrame* newQueueFrame();
    // Makes, at connection, the spare frames the queue holds and the transient history columns
    // kept at the shortest analysis hop the network allows, so that a run reaching it later
    // allocates nothing.
    void reserveQueue();
    void primeQueue();
    void fillOverlapTable();
    bool classifiesSinusoids() const;
    Position endPos() { return frameQueue.end(); }
};

// Scans the amplitudes of bins b .. end of a region starting at a for peaks and minima, appending
// them to the lists; a region still rising at its end gets end as its last peak.
void updateRegion(const zorevi::Container::VectorSlice<float>& A, zorevi::Container::ZorEVIVectorDC<int>& peaks,
                  zorevi::Container::ZorEVIVectorDC<int>& starts, zorevi::Container::ZorEVIVectorDC<int>& ends, int a,
                  int b, int end, zorevi::Container::ZorEVIVectorDC<std::uint8_t>& flags);

// Hands over the decided frame slots of the analyses of all channels together (channel 0 first):
// a transient is kept or dropped in every channel at once.
void moveSyncFrameTransDet(std::vector<Fft*>& analyses);

// The catalogue text naming a coding (bits 0x1F00 of code).
const char* getCodeName(std::int32_t code);
const char* version_fft();
