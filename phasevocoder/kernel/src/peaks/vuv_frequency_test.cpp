// The raw voiced/unvoiced cut-off: a harmonic tone up to 4 kHz with noise above it, classified
// with thresholds measured for its window, has its cut-off near 4 kHz; a frame without sinusoids,
// or whose F0 is 0 while forced partials are set up, has none.
#include <gtest/gtest.h>

#include <complex>
#include <random>
#include <vector>

#include "peaks/peak_test_frames.h"
#include "peaks/sin_classify.h"
#include "peaks/sin_thresholds.h"
#include "peaks/vuv_frequency.h"

namespace {

constexpr int kVufN = 2048;
constexpr int kVufL = 1024;
constexpr double kVufRate = 44100.0;

// Harmonics of 200 Hz up to 4 kHz, amplitude 0.1 each, plus white noise whose spectrum below
// 4 kHz is removed (through a direct DFT of the L samples).
std::vector<double> vufHarmonicToneWithNoise() {
    std::mt19937 gen(11);
    std::normal_distribution<double> normal(0.0, 0.15);
    std::vector<double> noise(kVufL);
    for (double& v : noise) v = normal(gen);
    std::vector<std::complex<double>> spectrum(kVufL);
    for (int k = 0; k < kVufL; ++k)
        for (int m = 0; m < kVufL; ++m)
            spectrum[static_cast<std::size_t>(k)] +=
                noise[static_cast<std::size_t>(m)] * std::polar(1.0, -2 * std::numbers::pi * k * m / kVufL);
    const int cut = static_cast<int>(4000.0 * kVufL / kVufRate) + 1;
    for (int k = 0; k < kVufL; ++k)
        if (std::min(k, kVufL - k) < cut) spectrum[static_cast<std::size_t>(k)] = 0;
    std::vector<double> x(kVufL);
    for (int m = 0; m < kVufL; ++m) {
        std::complex<double> s;
        for (int k = 0; k < kVufL; ++k)
            s += spectrum[static_cast<std::size_t>(k)] * std::polar(1.0, 2 * std::numbers::pi * k * m / kVufL);
        x[static_cast<std::size_t>(m)] = s.real() / kVufL;
        for (int h = 1; h * 200.0 <= 4000.0; ++h)
            x[static_cast<std::size_t>(m)] += 0.1 * std::cos(2 * std::numbers::pi * h * 200.0 * m / kVufRate + 0.7 * h);
    }
    return x;
}

}  // namespace

TEST(VoicedUnvoicedFrequency, HarmonicToneWithNoiseAboveFourKilohertz) {
    SWindow w;
    w.init("hanning", kVufL, 0.0f);
    constexpr float kLobe = 10.0f;  // the analysis's main-lobe measure of this window and FFT size
    SinusoidThresholdRecord record;
    SinusoidThresholds thresholds;
    SinusoidThresholds::RtVector rt;
    thresholds.bind("", rt, 0);
    thresholds.measure(record, w.mWindow.data(), kVufL, kVufN, kLobe, 6.0f, 0.0, rt, 0.3f, 4000.0f, 12000.0f);

    auto f = peakTestFrame(vufHarmonicToneWithNoise(), w, kVufN, kVufRate);
    int first = -1;
    float energy = 0;
    classifySinusoidsNew(*f, record.bthresh, record.fadeWidth, f->mBinClass, first, energy, f->mRegionBounds2);
    ASSERT_GE(first, 0);

    VufBandSettings s;
    s.noisthresh = record.noisthresh;
    s.lobeBins = kLobe;
    s.binHz = static_cast<float>(kVufRate / kVufN);
    s.fftSize = kVufN;
    s.samplePeriod = 1.0 / kVufRate;
    zorevi::Container::ZorEVIVectorDC<float> sinAmp;
    double centroid = 0;
    float forced = -1;
    f->fhead.mF0 = 200.0;
    const float vuf = getVufFromSinuoids2(*f, first, s, sinAmp, centroid, forced);
    EXPECT_NEAR(vuf, 4000.0f, 300.0f);
    EXPECT_EQ(forced, 0.0f);
    EXPECT_NEAR(centroid, 200.0 + kLobe * kVufRate / kVufN, 1e-3);

    // Forced partials: the first 3 harmonics are voiced whatever the bands say; with an F0 of 0
    // there is no cut-off at all.
    ParameterHandler<false> partials;
    partials.init_from_local(rt, 0, 3.0f);
    s.forcedPartials = &partials;
    EXPECT_NEAR(getVufFromSinuoids2(*f, first, s, sinAmp, centroid, forced), vuf, 1e-3f);
    EXPECT_NEAR(forced, 600.0f + kLobe / 2 * s.binHz, s.binHz);
    f->fhead.mF0 = 0.0;
    EXPECT_EQ(getVufFromSinuoids2(*f, first, s, sinAmp, centroid, forced), 0.0f);
    // No sinusoid: no cut-off.
    EXPECT_EQ(getVufFromSinuoids2(*f, -1, s, sinAmp, centroid, forced), 0.0f);
}
