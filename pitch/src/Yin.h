// YIN estimate of the period of one analysis frame.
#pragma once

// values: the frame, 2n - 1 samples. corr: scratch of n floats; afterwards corr[tau] holds the
// autocorrelation r(tau) for tau = 0 .. n - 1 (corr[0] is the energy of the first n samples).
// Minima of the cumulative-mean-normalised difference below absoluteThreshold are candidates
// (where the difference function's mean up to the lag stands above its rounding, in a frame
// whose float products do not underflow);
// the first (smallest lag) within relativeThreshold of the best one wins. Returns the
// interpolated lag in samples and writes its normalised value to *aperiodicity (1.0 and lag n
// when nothing qualifies). Allocates nothing. The correlation is summed directly: O(n^2), for the
// windows up to kYinDirectWindow (YinEstimator takes longer ones through FFTs).
double yin_calculate_lag(const float* values, float* corr, int n, double relativeThreshold,
                         double absoluteThreshold, double* aperiodicity);

// Its two steps. yin_correlation: r(tau) = sum_{j<n} x[j] x[j + tau], accumulated in single
// precision in the order of j (several lags at once in vector lanes, each lane summing as the
// plain loop would: the same floats to the bit). yin_lag_from_correlation: the difference
// function, its scan and the choice, from the r(tau) in corr.
void yin_correlation(const float* values, float* corr, int n);
double yin_lag_from_correlation(const float* values, const float* corr, int n, double relativeThreshold,
                                double absoluteThreshold, double* aperiodicity);
