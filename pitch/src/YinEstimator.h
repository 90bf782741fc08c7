// The YIN estimate of one window length, made on the audio thread with what the main thread
// prepared for it. Windows up to kYinDirectWindow are summed directly (yin_calculate_lag: the
// correlation the estimator is defined by, O(n^2)); longer ones, where those sums would take
// longer than an audio block (9602 samples, tessu~ at 48 kHz with minfreq 5: 92 million
// products), are correlated through FFTs of double precision in O(n log n) and rounded to float,
// which differs from the single-precision sums only in rounding (it is the closer of the two to
// the exact correlation).
#pragma once

constexpr int kYinDirectWindow = 1024;

class YinEstimator {
public:
  // Main thread: for windows up to `largestWindow`, with the FFT set-up and scratch when it is
  // beyond kYinDirectWindow. Throws std::bad_alloc when they cannot be had.
  explicit YinEstimator(int largestWindow);
  ~YinEstimator();
  YinEstimator(const YinEstimator&) = delete;
  YinEstimator& operator=(const YinEstimator&) = delete;

  int largestWindow() const { return largest_; }

  // yin_calculate_lag of window n (at most the largest) on the frame values[0 .. 2n - 1), with
  // corr (n floats) holding r(tau) afterwards. Audio thread: allocates and locks nothing.
  double estimate(const float* values, float* corr, int n, double relativeThreshold, double absoluteThreshold,
                  double* aperiodicity);

private:
  void correlateBySpectra(const float* values, float* corr, int n);

  int largest_;
  int log2Size_ = 0;       // FFT of 2^log2Size_ >= 2 window - 1 points
  void* setup_ = nullptr;  // the vDSP double-precision set-up
  double* first_ = nullptr;  // the window's first n samples, then their spectrum
  double* frame_ = nullptr;  // the whole frame, then its spectrum, then the correlation
};
