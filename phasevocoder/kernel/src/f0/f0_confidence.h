#pragma once
// The confidence rater of the F0 analysis: how strongly each analysed frame repeats itself after
// one f0 period. The normalised autocorrelation of the frame's samples is searched around the
// period and refined by a parabola, through a window a few periods long, then scaled by the share
// of spectral energy above the valley below f0. Frames wait in a queue until their f0 arrives;
// at most one frame is rated per run. With demodulation on, a frame whose f0 moves too much
// within its window is first resampled along the f0 curve (its private resampler) so that its
// pitch becomes constant; the frame then waits until the f0 of its whole window has arrived.
// Owned by its analyseurf0, touched only by its thread.

#include <deque>
#include <memory>
#include <vector>

#include "window/tmx_window.h"

class analyseurf0;
class DataFrame;
class Module_Analyseur;
class Module_Resampler;

class ConfidenceRater {
public:
    struct FrameData {
        double halfWindow = 0;  // s
        double time = 0;        // s
        double sampleRate = 0;  // Hz
        float f0 = 0, score = 0, ampl = 0;
        float confidence = -1;
        bool noF0 = false;
        std::vector<float> samples;   // the windowed input samples
        std::vector<float> spectrum;  // one magnitude per FFT bin
    };

    explicit ConfidenceRater(analyseurf0* owner);
    ~ConfidenceRater();
    ConfidenceRater(const ConfidenceRater&) = delete;
    ConfidenceRater& operator=(const ConfidenceRater&) = delete;

    // The option fields back to their defaults.
    void resetOptions();
    // Checks the options and sizes the window bank for f0 between f0Min and f0Max (Hz).
    void setUp(double f0Min, double f0Max);
    // Asks the raw FFT for the windowed signal and prepares the inverse-window cache.
    void connect(Module_Analyseur* m, DataFrame* input);
    // Queues in, takes the result in out, rates at most one frame and writes its record into
    // out; returns the new run status.
    int run(DataFrame* in, DataFrame* out, int status);
    void reset();
    // The confidence of one frame (0 to 1), or -1 when it cannot be rated. With demodulation on,
    // the frame's samples may be replaced by their demodulated form.
    float doRateF0(FrameData& frame);

    // Demodulation. The f0 curve over the window of the queued frame at index i: points (time in
    // s, f0 in Hz) into mCurveTimes and mCurveF0, lowest and highest f0 in lo and hi; false when
    // the collection stopped on an octave jump (no demodulation).
    bool collectDemodCurve(std::size_t i, double& lo, double& hi);
    // Whether the frame at index i moves more than 2.5 f0 / (partial number x window factor).
    bool wantsDemodulation(std::size_t i);
    // Resamples the frame's samples along the curve (window length n) and computes mWarped from
    // the analysis window; returns whether the frame was demodulated.
    bool demodulateFrame(FrameData& frame, int n, const SWindow& analysisWindow);

    double mLastTime;
    analyseurf0* owner;
    std::deque<FrameData*> mFrames;
    std::vector<std::unique_ptr<FrameData>> mPool;  // every FrameData made
    std::vector<FrameData*> mFree;
    std::size_t mRateIt = 0;    // index of the next frame to rate
    std::size_t mResultIt = 0;  // index of the next frame waiting for its result
    std::vector<std::unique_ptr<SWindow>> mWindows;
    std::vector<std::vector<float>> mInvWindows;
    float mQuantStep = 1.2f;
    float mLogStep = 0;
    int mWindowFactor = 4;
    int mPartialNum = 10;
    bool mDemodulate = false;
    double mF0Max = 1000;  // Hz
    std::unique_ptr<DataFrame> mResCon;            // the resampler's input (with demodulation)
    std::unique_ptr<Module_Resampler> mResampler;  // destroyed before its input
    std::vector<double> mCurveTimes, mCurveF0;     // s, Hz
    std::vector<double> mCurvePos, mCurveRatios;   // samples from the window start, F / f0
    std::vector<float> mWarped;                    // the analysis window warped along the curve
    bool mWarpedHasZero = false;

private:
    std::vector<float> mSegment, mRatingWindow;
    void recycleFront();
};

// The window w (length wl) read through the resampler's position model along a curve of points
// at positions x (samples) with resampling ratios r: output n of segment i reads w at
// x_i + r_i n + (r_(i+1)^2 - r_i^2) n^2 / (4 len), linearly interpolated, 0 outside the window and
// beyond the last segment. Writes n values into out; returns whether any of them is 0.
bool f0WarpWindow(const float* w, int wl, const std::vector<double>& x, const std::vector<double>& r, int n,
                  std::vector<float>& out);
