// Frequency interpolation and lag tables of shape invariance: a half-bin interpolation kernel
// (a Kaiser-windowed sinc sampled at the odd half-bins) that doubles the bin density of a
// spectrum, and per analysis window the lag weighting (the window's circular autocorrelation,
// cut beyond a fraction of the window) and the lag window (its floored reciprocal) at the delay
// resolution of the shape-delay search, once from the spectrum and once from the interpolated one
// so that the autocorrelation does not wrap.

#include <algorithm>
#include <cmath>
#include <string>

#include "fft_convert.h"
#include "fft_interface.h"
#include "globals/globals.h"
#include "synthesis/synthese.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "windows.h"

namespace {
// Zeroes table elements c .. T - c (the lags from c on, both signs).
void freqInterpolCut(std::vector<float>& table, int c) {
    const int T = static_cast<int>(table.size());
    if (c < 0 || c > T - c) return;
    std::fill(table.begin() + c, table.begin() + (T - c) + 1, 0.0f);
}

// In place: the packed spectrum p (n floats) becomes its squared magnitude, inverse transformed;
// then divided by its first value.
void freqInterpolAutocorrelation(std::vector<float>& p, int n) {
    p[0] = p[0] * p[0];
    p[1] = 0.0f;
    for (int k = 1; k < n / 2; ++k) {
        const float re = p[static_cast<std::size_t>(2 * k)], im = p[static_cast<std::size_t>(2 * k + 1)];
        p[static_cast<std::size_t>(2 * k)] = re * re + im * im;
        p[static_cast<std::size_t>(2 * k + 1)] = 0.0f;
    }
    if (libfft::realfft(p.data(), p.data(), n, -1) == 0) ZOREVI_THROW("realifft_vec:: Error in realfft");
    const float first = p[0];
    for (float& v : p) v /= first;
}
}  // namespace

void Module_Synthese::create_freq_interpolator_kernel(int N, FloatVec& kernel, float& centreGain, float attenuation,
                                                      float width) {
    mInterpolScratch.assign(static_cast<std::size_t>(2 * N), 0.0f);
    std::fill(mInterpolScratch.begin(), mInterpolScratch.begin() + N, 2.0f);
    const double A = attenuation;
    const float beta = static_cast<float>(0.5842 * std::pow(A - 21.0, 0.4) + 0.07886 * (A - 21.0));
    const double f = static_cast<double>(attenuation - 8.0f) / 2.285 / static_cast<double>(width) / 6.283185307179586;
    int M = static_cast<int>(std::nearbyint(f));
    while (M % 4 != 3) ++M;
    std::vector<float> w(static_cast<std::size_t>(M));
    libfft::window(lf_kaiser, M, w.data(), beta, nullptr, nullptr, nullptr, nullptr);
    float* s = mInterpolScratch.data();
    if (libfft::realfft(s, s, 2 * N, 1) == 0) ZOREVI_THROW("realfft_vec:: Error in realfft");
    s[1] = 0.0f;
    libfft::phdetrendc(s, s + 2 * std::min(M, N), s, N, 2 * N, +1);
    const int o = M < 3 ? 0 : (M + 1) / 4;
    centreGain = s[0] * w[static_cast<std::size_t>((M - 1) / 2)] / static_cast<float>(2 * N);
    kernel.assign(static_cast<std::size_t>(2 * o), 0.0f);
    for (int i = 0; i < o; ++i) {
        const float v = s[2 * (2 * i + 1)];
        kernel[static_cast<std::size_t>(o + i)] = v;
        kernel[static_cast<std::size_t>(o - 1 - i)] = v;
    }
    for (int t = 0; t < 2 * o; ++t) kernel[static_cast<std::size_t>(t)] *= w[static_cast<std::size_t>(2 * t)] / static_cast<float>(2 * N);
}

void Module_Synthese::freqInterpol2(const FloatVec& h, float g, const CplxVec& X, CplxVec& Y, int K) {
    const int n = static_cast<int>(X.size());
    const int taps = static_cast<int>(h.size());
    const int o = taps / 2;
    // X may be Y itself: the filter reads the copy.
    mInterpolPad.assign(X.begin(), X.end());
    const CplxVec& x = mInterpolPad;
    Y.assign(static_cast<std::size_t>(2 * n), zorevi::cplx<float>());
    for (int k = 0; k < n; ++k) Y[static_cast<std::size_t>(2 * k)] = x[static_cast<std::size_t>(k)];
    const int e = std::min(2 * K, 2 * n - 1);
    const int v = e >= 2 * o ? (e - 2 * o) / 2 : -1;
    // Bins above o + v are taken as zero, negative ones as the conjugates of the positive ones.
    const int top = o + v;
    auto xt = [&](int m) {
        if (m > top || m >= n || -m >= n) return zorevi::cplx<float>();
        return m >= 0 ? x[static_cast<std::size_t>(m)] : std::conj(x[static_cast<std::size_t>(-m)]);
    };
    const int lastOdd = std::min(2 * n - 1, 2 * v + 4 * o + 3);
    for (int k = 0; 2 * k + 1 <= lastOdd; ++k) {
        zorevi::cplx<float> sum;
        for (int t = 0; t < taps; ++t) sum += h[static_cast<std::size_t>(t)] * xt(k + o - t);
        Y[static_cast<std::size_t>(2 * k + 1)] = sum;
    }
    if (std::fabs(g - 1.0f) > 2.3841858e-07f && K >= 0)
        for (int k = 0; k <= std::min(K, n - 1); ++k) Y[static_cast<std::size_t>(2 * k)] *= g;
}

void Module_Synthese::create_norm_vector() {
    const std::vector<SWindow>& bank = windows();
    const std::size_t count = bank.size();
    mInterpolKernel.resize(count);
    mInterpolCentreGain.resize(count);
    mLagWeighting.resize(count);
    mLagWindow.resize(count);
    mLagWeighting2N.resize(count);
    mLagWindow2N.resize(count);
    const int N = mFftSize;
    const int S = mShapeInv;
    for (std::size_t a = 0; a < count; ++a) {
        const SWindow& window = bank[a];
        const int L = window.size();
        create_freq_interpolator_kernel(N, mInterpolKernel[a], mInterpolCentreGain[a], 60.0f, 0.07f);
        const int o = static_cast<int>(mInterpolKernel[a].size()) / 2;
        if (N / 2 < 2 * o + 3) {
            std::string text;
            CreateMessageString(text,
                                "shape invariance needs an FFT of at least %d points for its frequency interpolation, "
                                "not %d\n",
                                2 * (2 * o + 3), N);
            throw tmx_2_99_122::ParameterError("<<Module_Synthese::connect()>>\n", text, -1);
        }
        // Lag tables from the spectrum at N points, zero-padded to N * S.
        std::vector<float>& lw = mLagWeighting[a];
        lw.assign(static_cast<std::size_t>(N * S), 0.0f);
        std::copy(window.mWindow.begin(), window.mWindow.begin() + std::min(L, N), lw.begin());
        if (libfft::realfft(lw.data(), lw.data(), N, 1) == 0) ZOREVI_THROW("realfft_vec:: Error in realfft");
        lw[1] = 0.0f;
        freqInterpolAutocorrelation(lw, N * S);
        const int c1 = static_cast<int>(((mLagCut + 0.55) * L) * S);
        const int c2 = static_cast<int>((L * mLagCut) * S);
        std::vector<float>& lwin = mLagWindow[a];
        lwin.resize(lw.size());
        for (std::size_t i = 0; i < lw.size(); ++i) lwin[i] = 1.0f / std::max(lw[i], lw[static_cast<std::size_t>(c1)]);
        freqInterpolCut(lwin, c1);
        freqInterpolCut(lw, c2);

        // The same from the interpolated spectrum, at 2 * N * S points.
        std::vector<float> packed(static_cast<std::size_t>(N), 0.0f);
        std::copy(window.mWindow.begin(), window.mWindow.begin() + std::min(L, N), packed.begin());
        if (libfft::realfft(packed.data(), packed.data(), N, 1) == 0) ZOREVI_THROW("realfft_vec:: Error in realfft");
        packed[1] = 0.0f;
        libfft::phdetrendc(packed.data(), packed.data() + N, packed.data(), L, N, +1);
        CplxVec Z(static_cast<std::size_t>(N / 2));
        for (int k = 0; k < N / 2; ++k)
            Z[static_cast<std::size_t>(k)] = zorevi::cplx<float>(packed[static_cast<std::size_t>(2 * k)], packed[static_cast<std::size_t>(2 * k + 1)]);
        freqInterpol2(mInterpolKernel[a], mInterpolCentreGain[a], Z, Z, N / 4);
        std::vector<float>& lw2 = mLagWeighting2N[a];
        lw2.assign(static_cast<std::size_t>(2 * N * S), 0.0f);
        for (int k = 0; k < N; ++k) {
            lw2[static_cast<std::size_t>(2 * k)] = Z[static_cast<std::size_t>(k)].real();
            lw2[static_cast<std::size_t>(2 * k + 1)] = Z[static_cast<std::size_t>(k)].imag();
        }
        freqInterpolAutocorrelation(lw2, 2 * N * S);
        std::vector<float>& lwin2 = mLagWindow2N[a];
        lwin2.resize(lw2.size());
        for (std::size_t i = 0; i < lw2.size(); ++i)
            lwin2[i] = 1.0f / std::max(lw2[i], lw2[static_cast<std::size_t>(c1)]);
        freqInterpolCut(lwin2, c1);
        freqInterpolCut(lw2, c2);
    }
}
