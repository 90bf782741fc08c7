// Whether an analysis setting keeps real time, measured where it runs: the main thread times one
// estimate of the window (the least thread CPU time of a few, on a frame of zeros: the direct
// sums and the transforms cost the same whatever the samples) when a setting or DSP start makes
// the estimator, and the external compares it with the time of a host block.
#pragma once

#include "YinEstimator.h"

// Seconds of thread CPU time one estimate of window n takes. Main thread (allocates a frame).
double yin_estimate_seconds(YinEstimator& estimator, int n);

// The noun of a block's length in the warnings: "a block of 1 frame", "of 64 frames".
inline const char* framesNoun(long frames) { return frames == 1 ? "frame" : "frames"; }
