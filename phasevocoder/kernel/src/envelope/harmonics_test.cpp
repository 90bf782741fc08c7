#include "envelope/harmonics.h"

#include <fft_interface.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
using HVec = zorevi::Container::ZorEVIVectorDC<float>;

// A one-sided spectrum of Gaussian-shaped peaks at the given frequencies (amplitude, phase).
struct HarmFrame
{
    HVec amp, pha;
    tmx_internal::HarmMask mask;
    HarmFrame(int n, float sr, const std::vector<std::pair<float, float>>& peaks)
        : amp(n / 2 + 1, 1e-4f), pha(n / 2 + 1, 0.3f), mask(n / 2 + 1, 1)
    {
        for (const auto& [f, a] : peaks)
            for (int k = 0; k <= n / 2; ++k)
            {
                const float d = k - f * n / sr;
                amp[k] += a * std::exp(-0.5f * d * d / 1.2f);
            }
    }
    tmx_internal::HarmSlice ampSlice() const { return {amp.data(), amp.size(), 1}; }
    tmx_internal::HarmSlice phaSlice() const { return {pha.data(), pha.size(), 1}; }
};

} // namespace

TEST(HarmonicFinder, AssignsTheStrongestPeakToEachHarmonic)
{
    const float sr = 16000, f0 = 250;
    HarmFrame frame(1024, sr, {{250, 1.0f}, {500, 0.8f}, {750, 0.6f}, {1000, 0.5f}, {1010, 0.9f}, {1250, 0.4f}});
    tmx_internal::EstimHarmonicsData h;
    h.mNumHarm = 5;
    int count = -1;
    zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>> out;
    h.getHarmonics(frame.ampSlice(), frame.phaSlice(), frame.mask, sr, f0, count, out);
    ASSERT_EQ(out.size(), 6);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(h.mHarmPeak[0], -1);
    for (int i = 1; i <= 5; ++i)
    {
        ASSERT_GE(h.mHarmPeak[i], 0) << i;
        EXPECT_NEAR(h.mPeakFreq[h.mHarmPeak[i]] / f0, i, 0.2) << i;
    }
    // Harmonic 4: the stronger of the two nearby peaks (1010 Hz).
    EXPECT_NEAR(h.mPeakFreq[h.mHarmPeak[4]], 1010.0f, 4.0f);
    EXPECT_NEAR(std::abs(out[1]), 1.0f, 0.05f);
    EXPECT_NEAR(std::arg(out[1]), 0.3f, 1e-5f);
    EXPECT_NEAR(h.getBinFreqF0(123.0f, 2.0f), 500.0f, 4.0f);

    // A missing second harmonic stops the count at 1.
    HarmFrame gap(1024, sr, {{250, 1.0f}, {750, 0.6f}, {1000, 0.5f}});
    h.getHarmonics(gap.ampSlice(), gap.phaSlice(), gap.mask, sr, f0, count, out);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(h.mHarmPeak[2], -1);
    // A first harmonic below bin 3 is never a peak: count 0, the harmonic takes its bin value.
    HarmFrame low(1024, sr, {{30, 1.0f}, {200, 1.0f}});
    h.getHarmonics(low.ampSlice(), low.phaSlice(), low.mask, sr, 30.0f, count, out);
    EXPECT_EQ(count, 0);
    const int b = static_cast<int>(std::round(30.0f * 1024 / sr));
    EXPECT_EQ(out[1], std::polar(low.amp[b], low.pha[b]));
    // Tiny FFT sizes find no peaks.
    HarmFrame tiny(14, sr, {{2000, 1.0f}});
    EXPECT_EQ(h.detectSpectralPeaks(tiny.ampSlice(), tiny.phaSlice(), tiny.mask, sr, 14, 0.0f), 0);
    // Fewer than two slots: no assignment.
    EXPECT_EQ(h.seeve(1, f0, 50.0f), 0);
}

TEST(HarmonicFinder, MaximumLocation)
{
    EXPECT_EQ(tmx_internal::getMaxLoc(1, 1, 1), 0.0f);
    EXPECT_EQ(tmx_internal::getMaxLoc(1, 2, 1), 0.0f);
    EXPECT_GT(tmx_internal::getMaxLoc(1, 2, 3), 0.0f);
    // In the log domain a Gaussian is a parabola: the offset is exact.
    auto g = [](float x) { return std::exp(-0.5f * (x - 0.3f) * (x - 0.3f)); };
    EXPECT_NEAR(tmx_internal::getMaxLoc(g(-1), g(0), g(1)), 0.3f, 1e-5f);
}

// The residual method on a windowless negative impulse with a flat envelope finds the impulse;
// the phase method stays within half a period.
TEST(GlottalClosure, ResidualMinimumAndPhaseMethod)
{
    const int n = 1024;
    const float sr = 16000, f0 = 200;
    const int n0 = 530;
    std::vector<float> x(n, 0.0f);
    x[n0] = -1.0f;
    std::vector<float> spectrum(n);
    ASSERT_TRUE(libfft::realfft(x.data(), spectrum.data(), n, 1));
    HVec amp(n / 2 + 1), pha(n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k)
    {
        const std::complex<float> v = k == 0 ? spectrum[0] : k == n / 2 ? spectrum[1] : std::complex<float>(spectrum[2 * k], spectrum[2 * k + 1]);
        amp[k] = std::abs(v);
        // Phases referred to the window centre, as the analysis delivers them.
        const float p = std::arg(v) + static_cast<float>(k * M_PI * (n - 1) / n);
        pha[k] = p - 6.2831855f * std::rint(p / 6.2831855f);
    }
    SWindow window;
    window.mWindow.assign(n, 1.0f);
    window.mCenter = (n - 1) / 2.0;
    tmx_internal::HarmMask mask(n / 2 + 1, 1);
    HVec envLog(n / 2 + 1, 0.0f), envPha(n / 2 + 1, 0.0f);
    tmx_internal::EstimGCIData gci;
    gci.mMethod = 2;
    gci.mUnwindow = false;
    const double delay = gci.getDelay({amp.data(), amp.size(), 1}, {pha.data(), pha.size(), 1}, mask, envLog, envPha,
                                      window, sr, f0, 4000.0f, 0.0f);
    EXPECT_NEAR(delay, (n0 - window.mCenter) / sr, 1.0 / sr);
    // A low F0 puts the span outside the frame: the phase method answers within half a period.
    gci.mMethod = 2;
    const double low = gci.getDelay({amp.data(), amp.size(), 1}, {pha.data(), pha.size(), 1}, mask, envLog, envPha,
                                    window, sr, 20.0f, 4000.0f, 0.0f);
    EXPECT_LE(std::fabs(low), 0.5 / 20.0 + 1e-9);
    gci.mMethod = 1;
    const double viaPhase = gci.getDelay({amp.data(), amp.size(), 1}, {pha.data(), pha.size(), 1}, mask, envLog,
                                         envPha, window, sr, f0, 900.0f, 0.0f);
    EXPECT_LE(std::fabs(viaPhase), 0.5 / f0 + 1e-9);
    // No F0: no delay, nothing computed.
    gci.mMethod = 2;
    EXPECT_EQ(gci.getDelay({amp.data(), amp.size(), 1}, {pha.data(), pha.size(), 1}, mask, envLog, envPha, window, sr,
                           0.0f, 4000.0f, 0.0f),
              0.0);
}
