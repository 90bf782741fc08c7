// YIN estimate of the period of one analysis frame.
#pragma once

// values: the frame, 2n - 1 samples. corr: scratch of n floats; afterwards corr[tau] holds the
// autocorrelation r(tau) for tau = 0 .. n - 1 (corr[0] is the energy of the first n samples).
// Minima of the cumulative-mean-normalised difference below absoluteThreshold are candidates;
// the first (smallest lag) within relativeThreshold of the best one wins. Returns the
// interpolated lag in samples and writes its normalised value to *aperiodicity (1.0 and lag n
// when nothing qualifies). Allocates nothing.
double yin_calculate_lag(const float* values, float* corr, int n, double relativeThreshold,
                         double absoluteThreshold, double* aperiodicity);
