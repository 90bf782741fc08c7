// Sinusoid/noise thresholds from windowed white noise and the classification of peaks: the noise
// generator, reproducible thresholds, sines and noise, and the region boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "peaks/peak_test_frames.h"
#include "peaks/sin_classify.h"
#include "peaks/sin_thresholds.h"
#include "tmx/exceptions.h"

namespace {

constexpr int kSinClassN = 1024;
constexpr double kSinClassRate = 44100.0;

SWindow sinClassWindow(int n) {
    SWindow w;
    w.init("hanning", n, 0.0f);
    return w;
}

// Thresholds measured for a Hann window of N samples (main lobe 4 bins, bands of 6 lobes).
struct SinClassKernel {
    SinusoidThresholdRecord record;
    SinusoidThresholds thresholds;
    SinusoidThresholds::RtVector rt;
    explicit SinClassKernel(const std::string& errLev = "") {
        thresholds.bind(errLev, rt, 0);
        const SWindow w = sinClassWindow(kSinClassN);
        thresholds.measure(record, w.mWindow.data(), w.size(), kSinClassN, 4.0f, 6.0f, 0.0, rt, 0.3f, 4000.0f,
                           12000.0f);
    }
};

const SinClassKernel& sinClassShared() {
    static const SinClassKernel kernel;
    return kernel;
}

}  // namespace

TEST(SinusoidThresholds, GeneratorIsDrand48SeededWithOne) {
    NoiseRand48 ours;
    EXPECT_EQ(ours.state(), 78606u);
    srand48(1);
    for (int i = 0; i < 2000; ++i) {
        const double d = drand48();
        ASSERT_EQ(ours.next(), static_cast<float>(std::floor(d * 2147483648.0) / 2147483648.0)) << i;
    }
}

TEST(SinusoidThresholds, TwoKernelsMeasureIdenticalThresholds) {
    const SinClassKernel& a = sinClassShared();
    const SinClassKernel b;
    EXPECT_EQ(a.record.bthresh, b.record.bthresh);
    EXPECT_EQ(a.record.noisthresh, b.record.noisthresh);
    EXPECT_EQ(a.record.level, 0.1f);
    EXPECT_EQ(a.record.fadeWidth, 0.0f);  // no fade given
    EXPECT_GT(a.record.bthresh, 0.0f);
    EXPECT_LT(a.record.bthresh, 0.5f);
    EXPECT_GT(a.record.noisthresh, 0.0f);
    EXPECT_LT(a.record.noisthresh, 1.0f);
    // Ends of the table: a level of 0 or below gives the first edge, 1 or above the last.
    const SinusoidThresholds& t = a.thresholds;
    EXPECT_EQ(t.quantile(0.0f), t.edges[0]);
    EXPECT_EQ(t.quantile(-1.0f), t.edges[0]);
    EXPECT_EQ(t.quantile(1.0f), t.edges[t.edges.size() - 1]);
    EXPECT_EQ(t.prob.size(), t.edges.size());
    EXPECT_LE(t.quantile(0.05f), t.quantile(0.1f));
}

// bthresh is the 10 % quantile of the NBD of noise peaks: about a tenth of the peaks of fresh
// noise lie below it. The noise here is another (Gaussian, another generator), its spectrum a
// plain DFT and its peaks found here: only the window and the NBD are the measurement's.
TEST(SinusoidThresholds, ATenthOfFreshNoisePeaksLieBelowTheThreshold) {
    const float bthresh = sinClassShared().record.bthresh;
    const SWindow w = sinClassWindow(kSinClassN);
    constexpr int kBins = kSinClassN / 2 + 1;
    std::vector<double> cosines(kSinClassN), sines(kSinClassN);
    for (int n = 0; n < kSinClassN; ++n) {
        cosines[n] = std::cos(2.0 * M_PI * n / kSinClassN);
        sines[n] = std::sin(2.0 * M_PI * n / kSinClassN);
    }
    std::mt19937 generator(20261228);
    std::normal_distribution<double> gaussian;
    long peaks = 0, below = 0;
    std::vector<double> x(kSinClassN);
    std::vector<float> amp(kBins);
    for (int frame = 0; frame < 40; ++frame) {
        for (int n = 0; n < kSinClassN; ++n) x[n] = gaussian(generator) * w.mWindow[n];
        for (int k = 0; k < kBins; ++k) {
            double re = 0, im = 0;
            for (int n = 0; n < kSinClassN; ++n) {
                const int phase = (k * n) % kSinClassN;
                re += x[n] * cosines[phase];
                im -= x[n] * sines[phase];
            }
            amp[k] = static_cast<float>(std::hypot(re, im));
        }
        std::vector<int> tops;
        for (int k = 1; k + 1 < kBins; ++k)
            if (amp[k] > amp[k - 1] && amp[k] >= amp[k + 1]) tops.push_back(k);
        // Each peak's region: from the lowest bin since the previous peak to the lowest before the next.
        auto lowest = [&](int from, int to) {
            int at = from;
            for (int k = from + 1; k <= to; ++k)
                if (amp[k] < amp[at]) at = k;
            return at;
        };
        for (std::size_t j = 0; j < tops.size(); ++j) {
            const int l = lowest(j == 0 ? 0 : tops[j - 1], tops[j]);
            const int r = lowest(tops[j], j + 1 < tops.size() ? tops[j + 1] : kBins - 1);
            ++peaks;
            below += peakNBD(amp, l, r, amp[tops[j]]) < bthresh;
        }
    }
    ASSERT_GT(peaks, 4000);
    EXPECT_NEAR(static_cast<double>(below) / static_cast<double>(peaks), 0.10, 0.02) << peaks << " peaks";
}

TEST(SinusoidThresholds, FadeAndRefresh) {
    SinClassKernel k("0.2,0.1");
    EXPECT_EQ(k.record.level, 0.2f);
    EXPECT_EQ(k.record.bthresh, k.thresholds.quantile(0.2f));
    EXPECT_EQ(k.record.fadeWidth, k.thresholds.quantile(0.2f) - k.thresholds.quantile(0.1f));
    EXPECT_GT(k.record.fadeWidth, 0.0f);
    // A level written by another analysis is refreshed back at the next frame.
    k.record.level = 0.3f;
    float bthresh = 0, fade = 0;
    k.thresholds.refresh(k.record, 1.0, k.rt, bthresh, fade);
    EXPECT_EQ(k.record.level, 0.2f);
    EXPECT_EQ(bthresh, k.thresholds.quantile(0.2f));
    EXPECT_EQ(fade, k.record.fadeWidth);
    // An analysis without tables reads the record as it is.
    SinusoidThresholds other;
    other.bind("0.5", k.rt, 1);
    other.refresh(k.record, 1.0, k.rt, bthresh, fade);
    EXPECT_EQ(k.record.level, 0.2f);
}

TEST(SinusoidThresholds, BandAsWideAsHalfTheSpectrumIsRefused) {
    SinusoidThresholdRecord record;
    SinusoidThresholds t;
    SinusoidThresholds::RtVector rt;
    t.bind("", rt, 0);
    const SWindow w = sinClassWindow(64);
    EXPECT_THROW(t.measure(record, w.mWindow.data(), 64, 64, 4.0f, 8.0f, 0.0, rt, 0.3f, 4000.0f, 12000.0f),
                 tmx_2_99_122::ParameterError);
}

TEST(SinusoidClassification, SteadySineIsSinusoidNoiseIsNoise) {
    const SinClassKernel& k = sinClassShared();
    const SWindow w = sinClassWindow(kSinClassN);
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    std::vector<double> sine(kSinClassN), noise(kSinClassN);
    for (int m = 0; m < kSinClassN; ++m) {
        noise[static_cast<std::size_t>(m)] = uni(gen);
        sine[static_cast<std::size_t>(m)] = 0.5 * std::cos(2 * std::numbers::pi * 100.37 * m / kSinClassN + 0.3) +
                                            1e-4 * noise[static_cast<std::size_t>(m)];
    }
    {
        auto f = peakTestFrame(sine, w, kSinClassN, kSinClassRate);
        zorevi::Container::ZorEVIVectorDC<std::uint8_t> classes;
        int first = 0;
        float energy = 0;
        classifySinusoidsNew(*f, k.record.bthresh, 0.0f, classes, first, energy, f->mRegionBounds2);
        const int peak = peakTestPeakAt(*f, 100);
        ASSERT_GE(peak, 0);
        EXPECT_EQ(classes[100], SNPeakClasses::cSinusoid);
        EXPECT_EQ(classes[99], SNPeakClasses::cSinusoid);
        EXPECT_EQ(classes[101], SNPeakClasses::cSinusoid);
        EXPECT_LE(first, f->mRegionBounds[peak]);
        EXPECT_GE(energy, f->mAmp[100] * f->mAmp[100]);
    }
    {
        auto f = peakTestFrame(noise, w, kSinClassN, kSinClassRate);
        zorevi::Container::ZorEVIVectorDC<std::uint8_t> classes;
        int first = 0;
        float energy = 0;
        classifySinusoidsNew(*f, k.record.bthresh, 0.0f, classes, first, energy, f->mRegionBounds2);
        int sinusoids = 0;
        for (int i = 0; i < f->mPeakBins.size(); ++i) sinusoids += classes[f->mPeakBins[i]] != 0;
        // The error level is 10 %: about a tenth of noise peaks pass for sinusoids, no more.
        EXPECT_LT(sinusoids, f->mPeakBins.size() / 5) << f->mPeakBins.size();
    }
}

// Hand-made amplitude spectra: narrow peaks (sinusoids) and flat-topped wide ones (noise), with
// bthresh 0.15.
TEST(SinusoidClassification, RegionsGradesAndFloor) {
    struct Case {
        const char* what;
        std::vector<float> amp;
        float fade;
        bool sharedToLeft;  // the minimum between the first two peaks was given to the left one
        std::vector<std::uint8_t> classes;
        int first;
    } cases[] = {
        {"sinusoid, then noise starting one bin after the shared minimum",
         {0.1f, 0.1f, 0.2f, 8.0f, 0.2f, 0.1f, 0.9f, 1.0f, 1.0f, 0.9f, 0.8f, 0.7f, 0.6f},
         0.0f,
         false,
         {0, 63, 63, 63, 63, 63, 0, 0, 0, 0, 0, 0, 0},
         1},
        {"noise, then a sinusoid taking back the shared minimum",
         {0.1f, 0.1f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.2f, 8.0f, 0.2f, 0.1f, 0.1f},
         0.0f,
         true,
         {0, 0, 0, 0, 0, 0, 0, 63, 63, 63, 63, 0, 0},
         7},
        {"a fade as wide as bthresh grades a very narrow peak 62",
         {0.1f, 0.1f, 0.2f, 8.0f, 0.2f, 0.1f, 0.9f, 1.0f, 1.0f, 0.9f, 0.8f, 0.7f, 0.6f},
         0.15f,
         false,
         {0, 62, 62, 62, 62, 62, 0, 0, 0, 0, 0, 0, 0},
         1},
        {"bin 1 above bin 2: the first maximum is never classed",
         {0.1f, 8.0f, 0.2f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
         0.0f,
         false,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         -1},
        {"a narrow peak below 1.2e-9 of the largest amplitude is noise (the sinusoid takes the minimum)",
         {0.1f, 0.1f, 0.2f, 8.0f, 0.2f, 0.1f, 1e-12f, 1e-12f, 2e-9f, 1e-12f, 1e-12f, 1e-12f, 1e-12f},
         0.0f,
         false,
         {0, 63, 63, 63, 63, 63, 63, 0, 0, 0, 0, 0, 0},
         1},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.amp.size());
        DataFrameAna f(2 * n, AMPPHASE, FloatAllocator());
        ASSERT_EQ(f.mAmp.size(), n);
        for (int k = 0; k < n; ++k) f.mAmp[k] = c.amp[static_cast<std::size_t>(k)];
        tmx_internal::getMinMaxLists(f.mAmp, f.mRegionBounds, f.mPeakBins);
        f.mRegionBounds2 = f.mRegionBounds;
        if (c.sharedToLeft) ++f.mRegionBounds2[1];
        zorevi::Container::ZorEVIVectorDC<std::uint8_t> classes;
        int first = 0;
        float energy = 0;
        classifySinusoidsNew(f, 0.15f, c.fade, classes, first, energy, f.mRegionBounds2);
        ASSERT_EQ(classes.size(), n) << c.what;
        for (int k = 0; k < n; ++k) EXPECT_EQ(classes[k], c.classes[static_cast<std::size_t>(k)]) << c.what << " bin " << k;
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(energy, first < 0 ? 0.0f : 64.0f) << c.what;
    }
}
