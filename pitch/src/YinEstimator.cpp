#include "YinEstimator.h"

#include "Yin.h"

#include <vdsp.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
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
// transform of conj(A) B.
void YinEstimator::correlateBySpectra(const float* values, float* corr, int n) {
  const long half = 1L << (log2Size_ - 1);
  // Split halves: element k holds samples 2k (real part) and 2k + 1 (imaginary part).
  DSPDoubleSplitComplex a{first_, first_ + half}, b{frame_, frame_ + half};
  for (long k = 0; k < half; ++k) {
    const long even = 2 * k, odd = even + 1;
    a.realp[k] = even < n ? values[even] : 0.0;
    a.imagp[k] = odd < n ? values[odd] : 0.0;
    b.realp[k] = even < 2 * n - 1 ? values[even] : 0.0;
    b.imagp[k] = odd < 2 * n - 1 ? values[odd] : 0.0;
  }
  FFTSetupD setup = static_cast<FFTSetupD>(setup_);
  vDSP_fft_zripD(setup, &a, 1, vDSP_Length(log2Size_), kFFTDirection_Forward);
  vDSP_fft_zripD(setup, &b, 1, vDSP_Length(log2Size_), kFFTDirection_Forward);
  // conj(A) B, in the packed form: element 0 holds the real bins 0 and N/2.
  b.realp[0] *= a.realp[0];
  b.imagp[0] *= a.imagp[0];
  for (long k = 1; k < half; ++k) {
    const double ar = a.realp[k], ai = a.imagp[k], br = b.realp[k], bi = b.imagp[k];
    b.realp[k] = ar * br + ai * bi;
    b.imagp[k] = ar * bi - ai * br;
  }
  vDSP_fft_zripD(setup, &b, 1, vDSP_Length(log2Size_), kFFTDirection_Inverse);
  // Each forward transform gives twice the spectrum and the inverse N times the signal.
  const double scale = 1.0 / (4.0 * double(2 * half));
  for (int tau = 0; tau < n; ++tau) {
    const double r = (tau % 2 == 0 ? b.realp[tau / 2] : b.imagp[tau / 2]) * scale;
    corr[tau] = float(r);
  }
}

double YinEstimator::estimate(const float* values, float* corr, int n, double relativeThreshold,
                              double absoluteThreshold, double* aperiodicity) {
  if (n <= kYinDirectWindow || setup_ == nullptr || n > largest_)
    return yin_calculate_lag(values, corr, n, relativeThreshold, absoluteThreshold, aperiodicity);
  correlateBySpectra(values, corr, n);
  // A frame whose difference function is zero but for rounding (a constant: every lag matches)
  // has no period. Summed directly its lags all round alike and the function is exactly 0; the
  // transforms round lag by lag, and their last-bit differences must not pass for minima. Below
  // a few float steps of the energy, the frame is taken as the constant it is.
  double energy = corr[0], largest = 0.0;
  for (int tau = 1; tau < n - 1; ++tau) {
    energy += double(values[tau + n - 1]) * values[tau + n - 1] - double(values[tau - 1]) * values[tau - 1];
    largest = std::max(largest, std::fabs(double(corr[0]) + energy - 2.0 * double(corr[tau])));
  }
  if (!(largest > 8.0 * FLT_EPSILON * 2.0 * std::fabs(double(corr[0])))) {
    *aperiodicity = 1.0;
    return double(n);
  }
  return yin_lag_from_correlation(values, corr, n, relativeThreshold, absoluteThreshold, aperiodicity);
}
