/*
 * Fills a window of n samples and, on request, its time-weighted, first-derivative,
 * time-weighted-derivative and second-derivative tables. The C functions and the libfft overloads
 * all forward to one template, which checks the arguments and then branches on the type:
 * triangular, Gaussian and Kaiser have their own formulas, and the rest are cosine sums read from
 * kCosine. Every branch stores through Tables, which skips null companion tables. Time is counted
 * in samples from the centre (n - 1)/2, and derivatives are per sample.
 */
#include "windows.h"

#include <cmath>

namespace libfft_window {

namespace {

// Weights of cos(0), cos(θ), cos(2θ) and cos(3θ); the signs are part of the values, so the terms
// are simply added.
struct CosineCoefficients {
    double a0, a1, a2, a3;
};

// Indexed by type; the triangular (1), Gaussian (4) and Kaiser (5) rows are unused.
const CosineCoefficients kCosine[18] = {
    {1, 0, 0, 0},
    {0, 0, 0, 0},
    {0.5, -0.5, 0, 0},
    {0.54, -0.46, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0.42, -0.5, 0.08, 0},
    {0.42659, -0.49656, 0.07685, 0},
    {0.375, -0.5, 0.125, 0},
    {0.42323, -0.49755, 0.07922, 0},
    {0.44959, -0.49364, 0.05677, 0},
    {0.35875, -0.48829, 0.14128, -0.01168},
    {0.40217, -0.49703, 0.09392, -0.00183},
    {0.40897, -0.5, 0.09103, 0},
    {0.375, -0.5, 0.125, 0},
    {0.3635819, -0.4891775, 0.1365995, -0.0106411},
    {0.338946, -0.481973, 0.161054, -0.018027},
    {0.3125, -0.46875, 0.1875, -0.03125},
};

// Output pointers plus the centre c. The field order matters because window fills it by aggregate
// initialisation. Only w must be non-null; tdw is computed from the passed derivative, so it works
// without dw.
template <class T>
struct Tables {
    T* w;
    T* tw;
    T* dw;
    T* tdw;
    T* ddw;
    T c;

    // Writes the values of sample k (tw and tdw derived from w and dw).
    void put(int k, T wv, T dwv, T ddwv) {
        const T d = static_cast<T>(k) - c;
        w[k] = wv;
        if (tw) tw[k] = d * wv;
        if (dw) dw[k] = dwv;
        if (tdw) tdw[k] = d * dwv;
        if (ddw) ddw[k] = ddwv;
    }
    // Copies sample k to its mirror N-1-k: w, tdw and ddw as they are, tw and dw negated.
    void mirror(int k, int n) {
        // For odd N the middle sample is its own mirror, and negation there only touches values
        // that are zero up to rounding.
        const int j = n - 1 - k;
        w[j] = w[k];
        if (tw) tw[j] = -tw[k];
        if (dw) dw[j] = -dw[k];
        if (tdw) tdw[j] = tdw[k];
        if (ddw) ddw[j] = ddw[k];
    }
};

// I0(z) and I1(z) summed together as power series; I1 only for z > 0.
template <class T>
void besselI0I1(T z, T& i0, T& i1) {
    const T half = z / T(2);
    // The k-th term is ((z/2)^k / k!)², built from the previous one; multiplied by k and divided
    // by z/2 it is the matching term of I1. For z = 2 the sums start 1 + 1 + 0.25 and 1 + 0.5.
    T term = T(1);
    i0 = T(1);
    i1 = T(0);
    for (int k = 1; k < 1000; ++k) {
        const T r = half / static_cast<T>(k);
        term *= r * r;
        i0 += term;
        if (half > T(0)) i1 += static_cast<T>(k) * term / half;
        const T larger = i1 > i0 ? i1 : i0;
        if (term < T(1e-21) * larger) break;
    }
}

// The I0 series alone, used for the Kaiser normalisation; it stops once a term no longer matters
// relative to the sum, or at the loop cap.
template <class T>
T besselI0(T beta) {
    T sum = T(1);
    T term = T(1);
    for (int k = 1; k < 1000; ++k) {
        const T r = beta / (T(2) * static_cast<T>(k));
        term *= r * r;
        sum += term;
        if (term < T(1e-21) * sum) break;
    }
    return sum;
}

}  // namespace

// Returns 0 for a type outside 0 to 17 or a Gaussian with p = 0, which would divide by zero. A
// non-positive length or null w returns 1 with nothing written, but only after those two checks.
template <class T>
int window(const lf_WindowType& type, const int& length, T* w, T p, T* tw, T* dw, T* tdw, T* ddw) {
    const int t = static_cast<int>(type);
    if (t < 0 || t > 17) return 0;
    if (t == lf_gauss && p == T(0)) return 0;
    const int n = length;
    if (n <= 0 || !w) return 1;
    Tables<T> tab{w, tw, dw, tdw, ddw, static_cast<T>(n - 1) / T(2)};
    if (n == 1) {
        // One sample: the window is 1 and its companion tables 0 (the general formulas divide by
        // N - 1 = 0).
        tab.put(0, T(1), T(0), T(0));
        return 1;
    }
    const T c = tab.c;
    // Last index of the first half, including the centre when n is odd; n is at least 2 here, so c
    // is at least 0.5 and can be divided by.
    const int m = (n - 1) / 2;

    if (t == lf_triangular) {
        for (int k = 0; k <= m; ++k) {
            // The ramp reaches 1 only when a sample falls on the centre: n = 5 gives 0, 0.5, 1,
            // 0.5, 0, while n = 4 peaks at 2/3.
            tab.put(k, static_cast<T>(k) / c, k == m ? T(0) : T(1) / c, T(0));
            tab.mirror(k, n);
        }
        return 1;
    }
    if (t == lf_gauss) {
        // A larger p narrows the bell; its sign drops out because only sigma squared is used.
        const T sigma = static_cast<T>(n) / p;
        const T s2 = sigma * sigma;
        for (int k = 0; k < n; ++k) {
            const T d = static_cast<T>(k) - c;
            const T wv = std::exp(-d * d / (T(2) * s2));
            tab.put(k, wv, -(d / s2) * wv, wv * (d * d / s2 - T(1)) / s2);
        }
        return 1;
    }
    if (t == lf_kaiser) {
        const T beta = std::fabs(p);
        const T g = T(1) / besselI0(beta);
        const T c2 = c * c;
        // The end samples are left out because v is 0 there and the derivative formulas divide by
        // it.
        for (int k = 1; k <= n - 2; ++k) {
            const T tt = (static_cast<T>(k) - c) / c;
            const T v = std::sqrt(T(1) - tt * tt);
            const T z = beta * v;
            T i0, i1;
            besselI0I1(z, i0, i1);
            // I1(z)/z tends to 1/2 at z = 0, which is reached when beta is 0.
            const T i1z = z > T(0) ? i1 / z : T(0.5);
            const T dwv = -(static_cast<T>(k) - c) * beta * i1 * g / (v * c2);
            const T ddwv = g * (beta * beta * (i0 - i1z) * tt * tt / (v * v * c2) -
                                tt * tt * beta * i1 / (v * v * v * c2) - beta * i1 / (v * c2));
            tab.put(k, g * i0, dwv, ddwv);
        }
        // Limits of the derivatives at the ends, where I0 is 1 and w equals g; the slope changes
        // sign between the two ends.
        const T e = g * beta * beta / (T(2) * c);
        const T ddEnd = (beta * beta - T(4)) * g * beta * beta / (T(8) * c2);
        tab.put(0, g, e, ddEnd);
        tab.put(n - 1, g, -e, ddEnd);
        return 1;
    }

    const CosineCoefficients& k4 = kCosine[t];
    const T a0 = static_cast<T>(k4.a0);
    const T a1 = static_cast<T>(k4.a1);
    const T a2 = static_cast<T>(k4.a2);
    const T a3 = static_cast<T>(k4.a3);
    // Spans one full period from first to last sample. Each derivative brings out a factor step,
    // and the h-th harmonic adds h, then h². Row 2 with n = 5 has step π/2 and gives 0, 0.5, 1,
    // mirrored to 0.5, 0.
    const T step = T(2) * static_cast<T>(M_PI) / static_cast<T>(n - 1);
    for (int k = 0; k <= m; ++k) {
        const T th = step * static_cast<T>(k);
        const T wv = a0 + a1 * std::cos(th) + a2 * std::cos(T(2) * th) + a3 * std::cos(T(3) * th);
        const T dwv = -step * (a1 * std::sin(th) + T(2) * a2 * std::sin(T(2) * th) + T(3) * a3 * std::sin(T(3) * th));
        const T ddwv = -step * step * (a1 * std::cos(th) + T(4) * a2 * std::cos(T(2) * th) + T(9) * a3 * std::cos(T(3) * th));
        tab.put(k, wv, dwv, ddwv);
        tab.mirror(k, n);
    }
    return 1;
}

// The template body lives here, so these two lines provide the float and double versions.
template int window<float>(const lf_WindowType&, const int&, float*, float, float*, float*, float*, float*);
template int window<double>(const lf_WindowType&, const int&, double*, double, double*, double*, double*, double*);

}  // namespace libfft_window

namespace libfft {
int window(lf_WindowType type, int n, double* w, double p, double* tw, double* dw, double* tdw, double* ddw) {
    return libfft_window::window<double>(type, n, w, p, tw, dw, tdw, ddw);
}
int window(lf_WindowType type, int n, float* w, float p, float* tw, float* dw, float* tdw, float* ddw) {
    return libfft_window::window<float>(type, n, w, p, tw, dw, tdw, ddw);
}
}  // namespace libfft

extern "C" {
int lf_window_d(int type, int n, double* w, double p, double* tw, double* dw, double* tdw, double* ddw) {
    return libfft::window(static_cast<lf_WindowType>(type), n, w, p, tw, dw, tdw, ddw);
}
int lf_window_f(int type, int n, float* w, float p, float* tw, float* dw, float* tdw, float* ddw) {
    return libfft::window(static_cast<lf_WindowType>(type), n, w, p, tw, dw, tdw, ddw);
}
// Multiplies in place, leaves w unchanged and does nothing when n is zero or negative.
void lf_applyWindow_d(double* x, const double* w, int n) {
    for (int i = 0; i < n; ++i) x[i] = w[i] * x[i];
}
void lf_applyWindow_f(float* x, const float* w, int n) {
    for (int i = 0; i < n; ++i) x[i] = w[i] * x[i];
}
}
