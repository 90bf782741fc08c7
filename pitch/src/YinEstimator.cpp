#include "YinEstimator.h"

#include "Yin.h"

#include <vdsp.h>

#include <new>

YinEstimator::YinEstimator(int largestWindow) : largest_(largestWindow) {
  if (largest_ <= kYinDirectWindow) return;
  while ((1L << log2Size_) < 2L * largest_ - 1) ++log2Size_;
  setup_ = vDSP_create_fftsetupD(vDSP_Length(log2Size_), kFFTRadix2);
  if (setup_ == nullptr) throw std::bad_alloc();
  const std::size_t points = std::size_t(1) << log2Size_;
  first_ = new double[points]();
  frame_ = new double[points]();
}

YinEstimator::~YinEstimator() {
  vDSP_destroy_fftsetupD(static_cast<FFTSetupD>(setup_));
  delete[] first_;
  delete[] frame_;
}

// r(tau) = sum_{j<n} x[j] x[j + tau] is the circular correlation of the window's first n samples
// with the frame, both zero-padded to N >= 2n - 1 points (no product wraps around): the inverse
// transform of conj(A) B. The real arrays are transformed as they lie (pairs of samples seen as
// interleaved complex values, the layout the transforms run fastest on).
void YinEstimator::correlateBySpectra(const float* values, float* corr, int n) {
  const long points = 1L << log2Size_;
  for (long j = 0; j < points; ++j) {
    first_[j] = j < n ? values[j] : 0.0;
    frame_[j] = j < 2 * n - 1 ? values[j] : 0.0;
  }
  FFTSetupD setup = static_cast<FFTSetupD>(setup_);
  DSPDoubleSplitComplex a{first_, first_ + 1}, b{frame_, frame_ + 1};
  vDSP_fft_zripD(setup, &a, 2, vDSP_Length(log2Size_), kFFTDirection_Forward);
  vDSP_fft_zripD(setup, &b, 2, vDSP_Length(log2Size_), kFFTDirection_Forward);
  // conj(A) B, packed: the first pair holds the real bins 0 and N/2.
  frame_[0] *= first_[0];
  frame_[1] *= first_[1];
  for (long k = 2; k < points; k += 2) {
    const double ar = first_[k], ai = first_[k + 1], br = frame_[k], bi = frame_[k + 1];
    frame_[k] = ar * br + ai * bi;
    frame_[k + 1] = ar * bi - ai * br;
  }
  vDSP_fft_zripD(setup, &b, 2, vDSP_Length(log2Size_), kFFTDirection_Inverse);
  // Each forward transform gives twice the spectrum and the inverse N times the signal.
  const double scale = 1.0 / (4.0 * double(points));
  for (int tau = 0; tau < n; ++tau) corr[tau] = float(frame_[tau] * scale);
}

double YinEstimator::estimate(const float* values, float* corr, int n, double relativeThreshold,
                              double absoluteThreshold, double* aperiodicity) {
  if (n <= kYinDirectWindow || setup_ == nullptr || n > largest_)
    return yin_calculate_lag(values, corr, n, relativeThreshold, absoluteThreshold, aperiodicity);
  correlateBySpectra(values, corr, n);
  return yin_lag_from_correlation(values, corr, n, relativeThreshold, absoluteThreshold, aperiodicity);
}
