// Spectrum conversions and phase detrending of the FFT library. Pair arrays interleave
// (real, imaginary) or (amplitude, phase in radians); a range is [first, last). Every routine
// may work in place (out = first).
//   - packed real spectrum of n values: X[0], X[n/2], then Re X[k], Im X[k], k = 1 .. n/2-1;
//   - polar half spectrum: n/2 + 1 pairs (n + 2 values), DC pair first, Nyquist pair last.
#pragma once

namespace libfft
{

// Polar pairs to cartesian pairs.
void poltocar(const float* first, const float* last, float* out);
void poltocar(const double* first, const double* last, double* out);
// Cartesian pairs to polar pairs; the phase of a zero amplitude is 0.
void cartopol(const float* first, const float* last, float* out);
void cartopol(const double* first, const double* last, double* out);
// Polar half spectrum (n + 2 values) to packed spectrum (n values).
void poltocarpac(const float* first, const float* last, float* out);
void poltocarpac(const double* first, const double* last, double* out);
// Packed spectrum (n values, n even, n >= 2) to polar half spectrum (n + 2 values).
void carpactopol(const float* first, const float* last, float* out);
void carpactopol(const double* first, const double* last, double* out);

// Rotates bin k of a complex spectrum by e^(+i·k·d) (sign >= 0) or e^(-i·k·d) (sign < 0),
// d = (winSize - 1)·π/fftSize: sign >= 0 makes phases relative to the centre of a window of
// winSize samples starting at the frame's first sample, sign < 0 restores them. Pair 0 is copied.
template <typename T>
void phdetrendc(const T* first, const T* last, T* out, int winSize, int fftSize, int sign);
// Adds (sign >= 0) or subtracts k·d to phase k of a strided vector and wraps it to [-π, π];
// phase 0 is copied unwrapped.
template <typename T>
void phdetrendph(const T* first, const T* last, int inStride, T* out, int outStride, int winSize,
                 int fftSize, int sign);

} // namespace libfft

extern "C" {

void lf_poltocar_f(const float* first, const float* last, float* out);
void lf_poltocar_d(const double* first, const double* last, double* out);
void lf_cartopol_f(const float* first, const float* last, float* out);
void lf_cartopol_d(const double* first, const double* last, double* out);
void lf_poltocarpac_f(const float* first, const float* last, float* out);
void lf_poltocarpac_d(const double* first, const double* last, double* out);
void lf_carpactopol_f(const float* first, const float* last, float* out);
void lf_carpactopol_d(const double* first, const double* last, double* out);
// Packed (n values) to unpacked (n + 2 values: (X[0], 0), bins, (X[n/2], 0)) in place, and back.
void lf_unpackrealfft_f(float* spectrum, int n);
void lf_unpackrealfft_d(double* spectrum, int n);
void lf_packrealfft_f(float* spectrum, int n);
void lf_packrealfft_d(double* spectrum, int n);
void lf_phdetrendc_f(const float* first, const float* last, float* out, int winSize, int fftSize,
                     int sign);
void lf_phdetrendc_d(const double* first, const double* last, double* out, int winSize,
                     int fftSize, int sign);
void lf_phdetrendph_f(const float* first, const float* last, int inStride, float* out,
                      int outStride, int winSize, int fftSize, int sign);
void lf_phdetrendph_d(const double* first, const double* last, int inStride, double* out,
                      int outStride, int winSize, int fftSize, int sign);

} // extern "C"
