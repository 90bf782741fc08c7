#pragma once
// Module_Resampler: band-limited interpolation of a stream of sample blocks with a bank of 21
// Kaiser-windowed sinc kernels, each oversampled into an odd number of polyphase rows. Over ranges
// beyond an octave up the kernels of higher cut-offs are shorter, centred in rows of the longest
// kernel's length (mHalfLength, which sets the look-ahead).
//
// Fixed ratio: every output sample advances the input position by input rate / new rate.
// Time-varying: the blocks' headers carry a time map (break-point times, a dilation per interval,
// a resampling factor per break point); the module cuts its input into one segment per interval
// and lets the step move linearly from the segment's first to its last resampling factor, which
// realises transposition by resampling behind a time-stretching synthesis: each segment comes out
// with the length it had before the stretch. Output blocks hold whole segments only, and their
// headers list the time map of exactly the samples they hold.
//
// Owners: the kernel appends one per channel behind the synthesis (new_resampler); the STFT
// analysis and the F0 confidence rater own private ones (constructor, mShareKernels cleared,
// init, connect, then init again before each use). Run by the thread part that holds it; the
// process-wide kernel store is under tmx_internal::mutex_convolution_kernel.

#include <cstdint>
#include <mutex>

#include "modules/module.h"
#include "resampler/seg_info.h"
#include "window/tmx_window.h"
#include "zorevi.h"

class Globals;
class BreakPointDesc;
struct InputStartEnd;

namespace tmx_internal {
// Guards the process-wide store of the last published kernel bank.
extern std::mutex mutex_convolution_kernel;
}  // namespace tmx_internal

class Module_Resampler : public Module {
public:
    static constexpr int kKernelCount = 21;
    // Lowest rate ratio (output over input) the resampler designs for; the highest is its inverse.
    static constexpr double kMinRateRatio = 1.0 / 4096;
    // Largest output buffer (samples) the resampler sizes for its input blocks.
    static constexpr double kMaxBufferSamples = 1073741824.0;
    static constexpr std::int64_t kUnknownOffset = -(std::int64_t(1) << 62);

    Module_Resampler(Globals* globals, int channel);
    ~Module_Resampler() override;

    Module* matchesType(const ModuleID& id) override;
    // Processes the block in the input frame (newInput false: no new block; the held-back
    // segments go on). 0: segments were processed (the output holds the
    // completed ones, possibly none); 1: nothing to do and the input goes on; -1: the input has
    // ended and every segment has gone out.
    std::int32_t run(bool newInput) override;
    void print() override;
    // Designs the filter, sizes the buffers, creates the output frame and builds the kernel bank;
    // returns the output frame. The input must carry sample blocks (SIGNAL).
    DataFrame* connect(DataFrame* input) override;
    // Back to the state after connect (filter, bank and buffer sizes kept), positions at the
    // handle's current input sample.
    void reset() override;

    // Set-up of a private resampler: rates, mode, attenuation (dB), cents margin and the input
    // sample number of the first input sample. Leaves queue, buffers and kernels alone; a later
    // call restarts the positions of a connected resampler.
    void init(double newRate, bool timeVarying, float stopAtt, float centsMargin, long long offset);

    void setup_convolution_kernels(bool publish);
    // Index of the kernel for an output rate (Hz).
    int get_antialiasing_filter(double rate);
    // Position polynomial and output length of the front segment (queue not empty).
    void set_resampling_parameters_abc();

    // Input samples the module holds back before it can emit an output sample (its look-ahead).
    double lookAhead() const;
    // Half-length (input samples) of kernel `kernel`'s taps; the rest of its rows is zero.
    int kernelHalfLength(int kernel) const { return mKernelHalf[kernel]; }

    static ModuleID mResamplerID;

    double mInRate = 0;       // Hz
    double mOutRate = 0;      // Hz
    double mFilterRate = 0;   // Hz, selects the anti-aliasing kernel
    double mSegOutLength = 0; // output samples of the current segment
    double mMinRate = 0;      // Hz, lowest output rate the bank is designed for
    double mMaxRate = 0;      // Hz, highest output rate; sizes the output buffer
    double mMinCut = 0;       // rad per input sample
    double mMaxCut = 0;       // always pi
    double mCutStep = 0;
    float mTransWidth = 0;    // rad per input sample
    SegQueue mSegments{true};
    // Makes, at connection, the spare segments the cache can hold at the shortest synthesis hop
    // the network allows (cacheLength samples), so reaching it later allocates nothing.
    void reserveSegments(int cacheLength);
    double mLastInPos = 0;    // input samples (unstretched) already cut into segments
    double mSegEnd = 0;       // end of the last segment on the input axis
    std::int64_t mEmitted = 0;
    bool mTimeVarying = false;
    double mNewRate = 0;      // Hz; time-varying: 0 or less keeps the input rate
    bool mShareKernels = true;
    BreakPointDesc* mBreakPoints = nullptr;
    int mHalfLength = 0;      // h: half the filter length in input samples
    double mStopAtt = 0;      // dB
    double mBeta = 0;         // Kaiser parameter
    double mCentsMargin = 0;
    int mPhases = 0;          // L: polyphase rows per kernel, odd
    zorevi::Container::ZorEVIVectorDC<float> mOutBuf;
    int mPending = 0;         // samples of mOutBuf produced but not emitted
    SWindow mWindow;
    int mCacheFill = 0;
    // Input history; entry h + 1 holds input sample mInOffset.
    zorevi::Container::ZorEVIVectorDC<float> mCache;
    // Input position of the next output sample: mPosBase + mPos. The base is whole and moves only
    // where a segment starts (to the whole part of its start), and mStep (the step to the sample
    // after) is carried, so that every position comes from the same additions wherever a run
    // stops: a paced run, a short input or a later block give the same samples.
    std::int64_t mPosBase = 0;
    double mPos = 0;
    double mStep = 0;
    bool mStepDue = true;     // the next run takes the step from mSegIndex and the front segment
    double mSegIndex = 0;     // output samples generated in the current segment
    double mQuadCoef = 0;     // a: x(n) = c + b n + a n^2
    double mLinCoef = 0;      // b
    double mSegStart = 0;     // c
    std::int64_t mInOffset = 0;
    const InputStartEnd* mChannelPos = nullptr;
    bool mEndFilled = false;
    bool mFirstBlock = true;
    const float* mKernels[kKernelCount] = {};
    // Output pacing (P_handle::paceLag): samples emitted since the last reset, the processing
    // call in which the resampler last ran and the count at that call's first run.
    std::int64_t mOutCount = 0;
    std::int64_t mPaceCall = -1;
    std::int64_t mPaceStart = 0;
    int mInLimit = 0;  // largest input block (samples)
    bool mHeldBack = false;  // the last run stopped with samples it could have computed

private:
    // The output count (computed samples) past which a paced run may stop, no limit unpaced;
    // `due` receives the count the caller's next read needs complete.
    std::int64_t paceLimit(std::int64_t& due);
    // Whether the run may stop with the cache filled to `fill` and `next` the next input
    // position: the next input block and the look-ahead still fit, and spare segments remain.
    bool paceCanHold(int fill, int next) const;
    void designFilter();
    void growCache(int need, const char* key);
    // Transition width (rad per input sample) and half-length of each kernel (see kernel_bank.cpp).
    float kernelTransWidth(int kernel) const;
    float* mBank = nullptr;  // the 21 kernels, owned
    int mKernelHalf[kKernelCount] = {};
};

// The kernel graph's resampler of a channel, configured from the kernel's parameters.
Module* new_resampler(Globals* g, int channel);
// Look-ahead of a resampler of the graph, in input samples (Globals::getMaxDelay adds its terms).
double resampler_delay(Module* resampler);
const char* version_resampler();
