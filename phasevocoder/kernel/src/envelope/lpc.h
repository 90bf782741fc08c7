// All-pole (linear prediction) models: the autocorrelation method and the Levinson-Durbin
// recursion. Sign convention: A(z) = 1 + a1·z^-1 + … + ap·z^-p, a0 = 1.
#pragma once

#include <zorevi/vector.h>

struct fft_list_s;

namespace zorevi::sig_proc
{

// Coefficients a0 .. ap of the order-p predictor of the n samples of signal (coefs resized to
// p + 1), from the biased autocorrelation r[j] = (1/n)·Σ x[k]·x[k+j] held in autocorr (work
// vector). Short orders on long frames sum directly, the others go through a real FFT of the
// smallest power of two M >= 2·max(p + 1, n - 1). Returns the prediction-error power. Throws
// zorevi::error when a transform fails.
double lpc(const Container::ZorEVIVector<double>& signal, int p, Container::ZorEVIVector<double>& coefs,
           Container::ZorEVIVector<double>& autocorr, fft_list_s* planCache);

// The spectrum of the predictor polynomial a0 .. ap (p = coefs.size() - 1 < N) on the bins
// k = 0 .. N/2 of an N-point FFT (N even): spectrum becomes the N/2 + 1 pairs
// (|A(k)|, arg A(k)), N + 2 values, computed in double precision. An all-pole envelope spans as
// many decibels as |A| does: for a frame with an empty band (a band-limited sound, resampled
// speech, a tone without noise) its poles sit close to the unit circle, its coefficients run into
// the hundreds and |A| near the poles lies 100 dB or more below them, under the rounding of a
// single-precision transform, which would leave the envelope's peaks there tens of dB too high.
// plans: a plan list holding the size N (or null for the shared plans). Throws zorevi::error
// when the transform fails.
void lpcSpectrum(const Container::ZorEVIVector<double>& coefs, int N, Container::ZorEVIVector<double>& spectrum,
                 fft_list_s* plans);

// The least prediction error, relative to r[0], that the recursion goes down to (a prediction
// gain of 100 dB). Frames of single-precision samples whose autocorrelation matrix is singular
// (a few sinusoids, no noise) reach a rounding floor of about 1e-12·r[0] once their sinusoids
// are modelled; further orders only fit that rounding, with poles on the unit circle.
inline constexpr double kLpcLeastRelativeError = 1e-10;

// Levinson-Durbin: the order is coefs.size() - 1; autocorr needs at least as many values. The
// recursion stops early, keeping the lower-order predictor with zeros above it, when the next
// order's error would not exceed kLpcLeastRelativeError·r[0]; the returned error is then that of
// the order kept, so it is positive for any r[0] of at least the smallest normal double.
// Returns the prediction-error power. Throws zorevi::error for a short autocorr or empty coefs.
double levinson(const Container::ZorEVIVector<double>& autocorr, Container::ZorEVIVector<double>& coefs);

} // namespace zorevi::sig_proc
