#pragma once
// The confidence rater of the F0 analysis: how strongly each analysed frame repeats itself after
// one f0 period. The normalised autocorrelation of the frame's samples is searched around the
// period and refined by a parabola, through a window a few periods long, then scaled by the share
// of spectral energy above the valley below f0. Frames wait in a queue until their f0 arrives;
// at most one frame is rated per run. Owned by its analyseurf0, touched only by its thread.

#include <deque>
#include <memory>
#include <vector>

#include "window/tmx_window.h"

class analyseurf0;
class DataFrame;
class Module_Analyseur;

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
    // The confidence of one frame (0 to 1), or -1 when it cannot be rated.
    float doRateF0(const FrameData& frame);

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

private:
    std::vector<float> mSegment, mRatingWindow;
    void recycleFront();
};
