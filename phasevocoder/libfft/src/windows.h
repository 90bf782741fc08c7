#pragma once
// Window tables of the phase vocoder: eighteen symmetric window types of any length, in single
// and double precision, with the companion tables used for time and frequency reassignment:
// time-weighted window tw(n) = (n - c) w(n), first derivative dw, time-weighted derivative
// tdw(n) = (n - c) dw(n) and second derivative ddw (derivatives with respect to the sample
// index). Tables are caller-owned arrays of n values; nothing is allocated, no state is kept.

enum lf_WindowType : int {
    lf_rectangular = 0,
    lf_triangular = 1,
    lf_hanning = 2,
    lf_hamming = 3,
    lf_gauss = 4,
    lf_kaiser = 5,
    lf_blackman = 6,
    lf_exactblackman = 7,
    lf_nuttall3_30 = 8,
    lf_blackmanharris3_67 = 9,
    lf_blackmanharris3_61 = 10,
    lf_blackmanharris4_92 = 11,
    lf_blackmanharris4_74 = 12,
    lf_nuttall3_18 = 13,
    lf_nuttall3_30b = 14,
    lf_nuttall4_6 = 15,
    lf_nuttall4_30 = 16,
    lf_nuttall4_42 = 17,
};

namespace libfft_window {
// Fills w (required) and each non-null companion table for a window of n samples; p is the
// Gaussian's N/sigma or the Kaiser beta (a negative beta acts as its magnitude). Returns 0 (nothing
// written) for an unknown type or a Gaussian with p = 0, else 1. A length of 1 gives the single
// sample 1 with companion tables 0; a length <= 0 writes nothing.
template <class T>
int window(const lf_WindowType& type, const int& n, T* w, T p, T* tw, T* dw, T* tdw, T* ddw);
extern template int window<float>(const lf_WindowType&, const int&, float*, float, float*, float*, float*, float*);
extern template int window<double>(const lf_WindowType&, const int&, double*, double, double*, double*, double*,
                                   double*);
}  // namespace libfft_window

namespace libfft {
int window(lf_WindowType type, int n, double* w, double p, double* tw, double* dw, double* tdw, double* ddw);
int window(lf_WindowType type, int n, float* w, float p, float* tw, float* dw, float* tdw, float* ddw);
}  // namespace libfft

extern "C" {
int lf_window_d(int type, int n, double* w, double p, double* tw, double* dw, double* tdw, double* ddw);
int lf_window_f(int type, int n, float* w, float p, float* tw, float* dw, float* tdw, float* ddw);
// x[i] = w[i] x[i], in place; nothing for n <= 0.
void lf_applyWindow_d(double* x, const double* w, int n);
void lf_applyWindow_f(float* x, const float* w, int n);
}
