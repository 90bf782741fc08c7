// The sinusoidal peak estimator: bias tables, refusals, table life cycle, the three-bin estimate
// on windowed sinusoids and the peak spectra against their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "peaks/peak_estimator.h"
#include "window/tmx_window.h"

namespace {

constexpr double kPeakTestPi = std::numbers::pi;

SWindow peakTestWindow(const char* name, int n) {
    SWindow w;
    w.init(name, n, 0.0f);
    return w;
}

std::string peakTestError(const std::function<void()>& f) {
    try {
        f();
    } catch (const zorevi::error& e) {
        return e.what();
    }
    return "(none)";
}

// Bin k of the spectrum of x windowed by w, phases referred to the window centre, scaled so that
// a sinusoid of amplitude A peaks at about A.
std::complex<double> peakTestBin(const std::vector<double>& x, const SWindow& w, int N, double k) {
    const int L = w.size();
    const double c = (L - 1) / 2.0;
    double sum = 0;
    std::complex<double> X;
    for (int m = 0; m < L; ++m) {
        X += x[static_cast<std::size_t>(m)] * static_cast<double>(w.mWindow[m]) *
             std::polar(1.0, -2 * kPeakTestPi * k * (m - c) / N);
        sum += w.mWindow[m];
    }
    return X * (2 / sum);
}

// Closed form of the estimator's template: the spectrum, normalised by the window sum, of a unit
// chirp windowed by w, at delta bins of an N-point transform from the chirp's centre frequency,
// conjugated (the template's sign for non-negative slopes).
std::complex<double> peakTestTemplate(const SWindow& w, int N, double slope, double delta) {
    const int L = w.size();
    const double c = (L - 1) / 2.0;
    const double r = slope / L * kPeakTestPi / (L - 1);
    double sum = 0;
    std::complex<double> X;
    for (int m = 0; m < L; ++m) {
        const double d = m - c;
        X += static_cast<double>(w.mWindow[m]) * std::polar(1.0, r * d * d + 2 * kPeakTestPi * delta * d / N);
        sum += w.mWindow[m];
    }
    return X / sum;
}

}  // namespace

TEST(PeakEstimator, BiasCorrectionPerWindow) {
    struct Case {
        lf_WindowType type;
        double param;
        double c0, c8;  // first and last coefficient; 0, 0: none (closed-form Gaussian)
        const char* error;
    } cases[] = {
        {lf_hanning, 0, 0.995354, -0.503299, nullptr},
        {lf_hamming, 0, 0.995258, -0.502182, nullptr},
        {lf_blackman, 0, 0.997809, -0.499939, nullptr},
        {lf_gauss, 8.05, 0, 0, nullptr},
        {lf_gauss, 5.0, 0, 0, "gaussian window with parameter 5.000000 is not supported"},
        {lf_gauss, 0.0, 0, 0, "gaussian window with parameter 0.000000 is not supported"},
        {lf_kaiser, 6, 0, 0, "selected window type is not supported for this anaysis mode"},
        {lf_rectangular, 0, 0, 0, "selected window type is not supported"},
        {lf_exactblackman, 0, 0, 0, "selected window type is not supported"},
    };
    for (const Case& c : cases) {
        PeakSLInfo2<float> e;
        const std::string err = peakTestError([&] { e.initBiasCorrection(c.type, c.param); });
        EXPECT_EQ(e.windowType(), c.type);
        if (c.error) {
            EXPECT_NE(err.find(c.error), std::string::npos) << err;
            continue;
        }
        EXPECT_EQ(err, "(none)");
        if (c.c0 == 0) {
            EXPECT_TRUE(e.biasCoefficients().empty());
        } else {
            ASSERT_EQ(e.biasCoefficients().size(), 9);
            EXPECT_EQ(e.biasCoefficients()[0], c.c0);
            EXPECT_EQ(e.biasCoefficients()[8], c.c8);
        }
    }
}

TEST(PeakEstimator, TablesAreBuiltOnce) {
    const SWindow hann = peakTestWindow("hanning", 64);
    PeakSLInfo2<float> e;
    e.init(hann.mWindow, 128, 2, lf_hanning, 8, 4.0, 0.0, nullptr);
    EXPECT_EQ(e.tableCount(), 8);
    EXPECT_EQ(e.slopeTable(7).size(), 65);
    EXPECT_EQ(e.slopeStep(), 0.5);
    const auto before = e.slopeTable(3);
    // The same sizes again: nothing is recomputed, even from another window of that length.
    const SWindow other = peakTestWindow("hamming", 64);
    e.init(other.mWindow, 128, 2, lf_hanning, 8, 4.0, 0.0, nullptr);
    EXPECT_TRUE(e.slopeTable(3) == before);
    const std::string err = peakTestError([&] { e.init(hann.mWindow, 256, 4, lf_hanning, 8, 4.0, 0.0, nullptr); });
    EXPECT_NE(err.find("PeakSLInfo2::init:: reinit of fftSize  should not happen"), std::string::npos) << err;

    // Maximum slope 0: one table, used for every slope.
    PeakSLInfo2<float> flat;
    flat.init(hann.mWindow, 128, 2, lf_hanning, 8, 0.0, 0.0, nullptr);
    EXPECT_EQ(flat.tableCount(), 8);
    EXPECT_EQ(flat.slopeTable(0).size(), 65);
    EXPECT_TRUE(flat.slopeTable(1).empty());
    std::vector<std::complex<float>> a(5), b(5);
    flat.getPeakCplx(0.0, -2, 2, {a.data(), 5});
    flat.getPeakCplx(3.7, -2, 2, {b.data(), 5});
    EXPECT_EQ(a, b);
}

TEST(PeakEstimator, NoConcaveMaximumKeepsTheCentreBin) {
    PeakSLInfo2<float> e;
    e.initBiasCorrection(lf_hanning, 0);
    double amp, dw, K, phase;
    e.abesmith(-1.0 / 16777216.0, 0.3, std::log(0.25), 0.1, 0.2, 7.0, 1.0, amp, dw, K, phase);
    EXPECT_DOUBLE_EQ(amp, 0.25);
    EXPECT_EQ(dw, 0.0);
    EXPECT_EQ(K, 0.0);
    EXPECT_EQ(phase, 7.0);  // not wrapped
}

TEST(PeakEstimator, StationarySinusoidsAtFractionalBins) {
    // Hann windows zero-padded in the analysis FFT (the estimator's tables then need no padding
    // of their own): with four times padding the frequency within 1e-3 bin; with the kernel's
    // default of two, within the bias of quadratic interpolation of log magnitudes itself (about
    // 3.2e-3 bin a quarter bin off the grid); the amplitude within 0.05 dB, no slope, the phase
    // at the window centre.
    struct Case {
        int L, N;
        double freqTol;
    } cases[] = {{512, 1024, 4e-3}, {512, 2048, 1e-3}, {1023, 4096, 1e-3}};
    for (const Case& c : cases) {
        const int L = c.L, N = c.N;
        const SWindow hann = peakTestWindow("hanning", L);
        PeakSLInfo2<float> e;
        e.init(hann.mWindow, N, 1, lf_hanning, 200, 5.0, 0.0, nullptr);
        for (const double bin : {100.0, 100.1, 100.25, 100.37, 100.5, 57.8, 300.63}) {
            const double A = 0.3, phi = 0.7;
            std::vector<double> x(static_cast<std::size_t>(L));
            for (int m = 0; m < L; ++m) x[static_cast<std::size_t>(m)] = A * std::cos(2 * kPeakTestPi * bin * m / N + phi);
            const int k = static_cast<int>(std::lround(bin));
            const std::complex<double> Xm = peakTestBin(x, hann, N, k - 1), X0 = peakTestBin(x, hann, N, k),
                                       Xp = peakTestBin(x, hann, N, k + 1);
            double freq, phase, amp, slope;
            e.getAbeSmithEst(std::log(std::abs(Xm)), std::log(std::abs(X0)), std::log(std::abs(Xp)), std::arg(Xm),
                             std::arg(X0), std::arg(Xp), k, freq, phase, amp, slope);
            EXPECT_NEAR(freq * N, bin, c.freqTol) << N << " " << bin;
            EXPECT_NEAR(20 * std::log10(amp / A), 0.0, 0.05) << L << " " << bin;
            EXPECT_NEAR(slope, 0.0, 1e-2) << L << " " << bin;
            const double centrePhase = phi + 2 * kPeakTestPi * bin * (L - 1) / 2.0 / N;
            EXPECT_NEAR(std::remainder(phase - centrePhase, 2 * kPeakTestPi), 0.0, 1e-2) << L << " " << bin;
        }
    }
}

TEST(PeakEstimator, TemplatesAreWindowedChirpSpectra) {
    const int L = 256, N = 256, b = 2;
    const SWindow hann = peakTestWindow("hanning", L);
    PeakSLInfo2<float> e;
    e.init(hann.mWindow, N * b, b, lf_hanning, 20, 5.0, 0.0, nullptr);
    // Slopes on table entries, peaks on whole bins or on half bins (table bins of the padded
    // transform): no interpolation, so the closed form holds to single precision.
    for (const double slope : {0.0, 0.75, 3.0}) {
        for (const double frac : {0.0, 0.5, -0.5}) {
            std::vector<std::complex<float>> out(7);
            if (frac == 0)
                e.getPeakCplx(slope, -3, 3, {out.data(), 7});
            else
                e.getPeakCplx(slope, frac, -3, 3, {out.data(), 7});
            for (int j = 0; j < 7; ++j) {
                const std::complex<double> want = peakTestTemplate(hann, N, slope, j - 3 - frac);
                EXPECT_NEAR(out[static_cast<std::size_t>(j)].real(), want.real(), 2e-6) << slope << " " << frac << " " << j;
                EXPECT_NEAR(out[static_cast<std::size_t>(j)].imag(), want.imag(), 2e-6) << slope << " " << frac << " " << j;
            }
        }
    }
    // Negative slopes are the conjugates; fractional positions interpolate the padded bins.
    std::vector<std::complex<float>> up(5), down(5), mid(5);
    e.getPeakCplx(3.0, -2, 2, {up.data(), 5});
    e.getPeakCplx(-3.0, -2, 2, {down.data(), 5});
    for (int j = 0; j < 5; ++j) EXPECT_EQ(down[static_cast<std::size_t>(j)], std::conj(up[static_cast<std::size_t>(j)]));
    e.getPeakCplx(0.0, 0.3, -2, 2, {mid.data(), 5});
    for (int j = 0; j < 5; ++j)
        EXPECT_NEAR(mid[static_cast<std::size_t>(j)].real(), peakTestTemplate(hann, N, 0.0, j - 2 - 0.3).real(), 0.05) << j;
    EXPECT_GT(mid[2].real(), mid[3].real());
}
