// The half-bin interpolation kernel and the lag tables of shape invariance.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

#include "globals/globals.h"
#include "synthesis/synthese.h"

namespace {

// A synthesis module for windows of L samples in an FFT of N points.
struct InterpolRig {
    Globals g{0, nullptr};
    DataFrame in;
    std::unique_ptr<Module_Synthese> s;
    InterpolRig(int L, int N) : in(N + 2, TMX_COMPLEX, true, FloatAllocator()) {
        BPF& bp = g.breakPoints[BP_WINDOW1];
        bp.clear();
        bp.push_back(0.0, L / 48000.0);
        g.analysis1.fftSize = N;
        g.channelCount = 1;
        in.fhead.mSampleRate = 48000.0;
        s.reset(static_cast<Module_Synthese*>(new_synthetiseur(&g, 0)));
        s->connect(&in);
    }
};

}  // namespace

TEST(FrequencyInterpolation, KernelOfSixtyDecibels) {
    InterpolRig r(1024, 1024);
    std::vector<float> kernel;
    float gain = 0;
    r.s->create_freq_interpolator_kernel(1024, kernel, gain, 60.0f, 0.07f);
    ASSERT_EQ(kernel.size(), 28u);
    EXPECT_NEAR(gain, 1.0, std::ldexp(1.0, -22));
    for (int t = 0; t < 14; ++t) EXPECT_FLOAT_EQ(kernel[static_cast<std::size_t>(t)], kernel[static_cast<std::size_t>(27 - t)]);
    // The half-bin value of a band-limited interpolator: the central taps near 2 / pi (the sinc
    // at half a bin), alternating in sign outwards.
    EXPECT_NEAR(kernel[13], 2.0 / M_PI, 0.01);
    EXPECT_LT(kernel[12], 0.0f);
}

TEST(FrequencyInterpolation, DoublesTheBinDensityOfAWindowSpectrum) {
    // The centre-referenced spectrum of a symmetric window is real; at twice the density it is
    // the spectrum of the same window in an FFT twice as long (computed here directly), up to the
    // kernel's truncation (60 dB below the window's peak).
    const int N = 256, L = 128;
    InterpolRig r(L, N);
    std::vector<float> kernel;
    float gain = 0;
    r.s->create_freq_interpolator_kernel(N, kernel, gain, 60.0f, 0.07f);
    auto spectrum = [&](int size, int bins) {
        std::vector<zorevi::cplx<float>> X(static_cast<std::size_t>(bins));
        for (int k = 0; k < bins; ++k) {
            std::complex<double> sum;
            for (int m = 0; m < L; ++m) {
                const double w = 0.5 - 0.5 * std::cos(2 * M_PI * m / (L - 1));
                sum += w * std::polar(1.0, -2 * M_PI * k * (m - (L - 1) / 2.0) / size);
            }
            X[static_cast<std::size_t>(k)] = zorevi::cplx<float>(static_cast<float>(sum.real()), static_cast<float>(sum.imag()));
        }
        return X;
    };
    std::vector<zorevi::cplx<float>> X = spectrum(N, N / 2);
    const std::vector<zorevi::cplx<float>> fine = spectrum(2 * N, N);
    std::vector<zorevi::cplx<float>> Y;
    r.s->freqInterpol2(kernel, gain, X, Y, N / 2);
    ASSERT_EQ(Y.size(), static_cast<std::size_t>(N));
    const double peak = std::abs(fine[0]);
    for (int k = 0; k < N / 2; ++k) EXPECT_EQ(Y[static_cast<std::size_t>(2 * k)], X[static_cast<std::size_t>(k)]);
    for (int k = 0; k + 1 < N / 2 - 14; ++k) {
        const zorevi::cplx<float> y = Y[static_cast<std::size_t>(2 * k + 1)];
        EXPECT_NEAR(y.imag(), 0.0, 1e-5 * peak) << k;
        EXPECT_NEAR(y.real(), fine[static_cast<std::size_t>(2 * k + 1)].real(), 1e-3 * peak) << k;
    }
    // In place, the same.
    r.s->freqInterpol2(kernel, gain, X, X, N / 2);
    EXPECT_EQ(X, Y);
    // K = 0: only the lowest bins feed the odd positions, up to 4o + 1; above them zeros.
    std::vector<zorevi::cplx<float>> Z;
    r.s->freqInterpol2(kernel, gain, spectrum(N, N / 2), Z, 0);
    EXPECT_NE(Z[1], zorevi::cplx<float>());
    EXPECT_EQ(Z[4 * 14 + 3], zorevi::cplx<float>());
}

TEST(FrequencyInterpolation, LagTables) {
    InterpolRig r(1024, 1024);
    r.s->mShapeInv = 1;
    r.s->create_norm_vector();
    ASSERT_EQ(r.s->mLagWeighting.size(), 1u);
    const std::vector<float>& lw = r.s->mLagWeighting[0];
    const std::vector<float>& lwin = r.s->mLagWindow[0];
    const std::vector<float>& lw2 = r.s->mLagWeighting2N[0];
    const std::vector<float>& lwin2 = r.s->mLagWindow2N[0];
    ASSERT_EQ(lw.size(), 1024u);
    ASSERT_EQ(lw2.size(), 2048u);
    EXPECT_FLOAT_EQ(lw[0], 1.0f);
    EXPECT_FLOAT_EQ(lwin[0], 1.0f);
    EXPECT_FLOAT_EQ(lw2[0], 1.0f);
    // c1 = 870, c2 = 307: the lag window is not cut (870 > 1024 - 870), the others are.
    for (int i = 0; i < 1024; ++i) {
        EXPECT_NE(lwin[static_cast<std::size_t>(i)], 0.0f) << i;
        EXPECT_EQ(lw[static_cast<std::size_t>(i)] == 0.0f, i >= 307 && i <= 717) << i;
    }
    for (int i = 0; i < 2048; ++i) {
        EXPECT_EQ(lwin2[static_cast<std::size_t>(i)] == 0.0f, i >= 870 && i <= 1178) << i;
        EXPECT_EQ(lw2[static_cast<std::size_t>(i)] == 0.0f, i >= 307 && i <= 1741) << i;
    }
    // The table from the interpolated spectrum is the window's autocorrelation without wrap
    // (2N points for a window of N): at lag 256, the direct sum over the window.
    double r0 = 0, r256 = 0;
    for (int m = 0; m < 1024; ++m) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * m / 1023);
        r0 += w * w;
        if (m + 256 < 1024) r256 += w * (0.5 - 0.5 * std::cos(2 * M_PI * (m + 256) / 1023));
    }
    EXPECT_NEAR(lw2[256], r256 / r0, 2e-3);
    // A shorter FFT than the interpolation reads is refused.
    InterpolRig small(32, 32);
    small.s->mShapeInv = 1;
    EXPECT_THROW(small.s->create_norm_vector(), tmx_2_99_122::ParameterError);
}
