// Sinusoidal parameter extraction: a windowed sine is estimated and removed from the residual;
// noise peaks, restarts, end frames and frames without extended header.
#include <gtest/gtest.h>

#include <vector>

#include "globals/globals.h"
#include "peaks/peak_estimator.h"
#include "peaks/peak_processor.h"
#include "peaks/peak_test_frames.h"
#include "peaks/sin_classify.h"
#include "peaks/sinusoid_params.h"
#include "tmx/exceptions.h"

namespace {

constexpr int kSinParN = 1024;
constexpr int kSinParL = 512;  // the window: half the FFT, as the analysis zero-pads by 2
constexpr double kSinParRate = 44100.0;

struct SinParSetup {
    Globals g{0, nullptr};
    PeakProcessor proc{&g, g.analysis1, 0, 0};
    SWindow w;
    PeakSLInfo2<float> est;
    // b: the zero-padding of the estimator's tables over the analysis FFT.
    explicit SinParSetup(int b = 1) {
        w.init("hanning", kSinParL, 0.0f);
        proc.setSize(kSinParN, kSinParRate);
        est.init(w.mWindow, kSinParN * b, b, w.mType, 200, 5.0, 0.0, nullptr);
    }
    // A sine of amplitude a at bin position bin, phase phi at the window centre, and a second,
    // weaker one at bin 300.
    std::unique_ptr<DataFrameAna> frame(double a, double bin, double phi) const {
        std::vector<double> x(kSinParL);
        const double c = (kSinParL - 1) / 2.0;
        for (int m = 0; m < kSinParL; ++m)
            x[static_cast<std::size_t>(m)] = a * std::cos(2 * std::numbers::pi * bin * (m - c) / kSinParN + phi) +
                                             0.05 * std::cos(2 * std::numbers::pi * 300.0 * (m - c) / kSinParN);
        auto f = peakTestFrame(x, w, kSinParN, kSinParRate);
        f->mBinClass.assign(f->mAmp.size(), SNPeakClasses::cSinusoid);
        return f;
    }
};

double sinParRegionEnergy(const zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>>& v, int a, int b) {
    double e = 0;
    for (int k = a; k <= b; ++k) e += std::norm(v[k]);
    return e;
}

}  // namespace

TEST(SinusoidalParameters, SineIsEstimatedAndRemovedFromTheResidual) {
    // Tables at the analysis bins (the default padding) interpolate the peak linearly between
    // bins; tables padded by 2 halve the step.
    struct Case {
        int b;
        double residual;  // largest residual energy in the peak's region, relative
    } cases[] = {{1, 2e-3}, {2, 2e-4}};
    for (const Case& c : cases) {
        SinParSetup s(c.b);
        const double W = 2 / static_cast<double>(s.w.normfact());  // the window's sum
        auto f = s.frame(0.5, 100.37, 0.3);
        const zorevi::Container::ZorEVIVectorDC<zorevi::BoolEl> noMask;
        s.proc.extractSinusoidalParameters(*f, s.est, noMask);
        const int i = peakTestPeakAt(*f, 100);
        ASSERT_GE(i, 0);
        ASSERT_EQ(f->mvPeakPar1.size(), f->mPeakBins.size());
        EXPECT_NEAR(f->mvPeakPar1[i] * kSinParN, 100.37, 4e-3) << c.b;
        EXPECT_NEAR(f->mvPeakPar2[i], 0.5 * W / 2, 0.5 * W / 2 * 2e-3) << c.b;
        EXPECT_NEAR(f->mvPeakPar3[i], 0.3, 2e-3) << c.b;
        EXPECT_NEAR(f->mvPeakPar4[i], 0.0, 1e-6) << c.b;
        const int a = f->mRegionBounds2[i], b = f->mRegionBounds2[i + 1] - 1;
        const double before = sinParRegionEnergy(f->mvOriCplx, a, b);
        EXPECT_LT(sinParRegionEnergy(f->mvCplxAux, a, b), before * c.residual) << c.b;
        EXPECT_NEAR(sinParRegionEnergy(f->mvOriCplx_Sin, a, b), before, before * 15 * c.residual) << c.b;
        // The second sine, a stationary one too, is found at its frequency.
        const int j = peakTestPeakAt(*f, 300);
        ASSERT_GE(j, 0);
        EXPECT_NEAR(f->mvPeakPar1[j] * kSinParN, 300.0, 4e-3) << c.b;
        EXPECT_NEAR(f->mvPeakPar2[j], 0.05 * W / 2, 0.05 * W / 2 * 2e-3) << c.b;
    }
}

TEST(SinusoidalParameters, NoiseRestartMaskAndEndFrames) {
    SinParSetup s;
    const zorevi::Container::ZorEVIVectorDC<zorevi::BoolEl> noMask;
    struct Case {
        const char* what;
        bool noise, restart, masked;
    } cases[] = {{"noise peak", true, false, false},
                 {"peak at a restart", false, true, false},
                 {"masked peak", false, false, true}};
    for (const Case& c : cases) {
        auto f = s.frame(0.5, 100.37, 0.3);
        const int i = peakTestPeakAt(*f, 100);
        ASSERT_GE(i, 0);
        zorevi::Container::ZorEVIVectorDC<zorevi::BoolEl> mask;
        if (c.noise) f->mBinClass[100] = SNPeakClasses::cNoise;
        if (c.restart) {
            f->mTransBins.assign(f->mAmp.size(), false);
            f->mTransBins[100] = true;
            f->fhead.mEnvCoefKind = 1;
            f->fhead.mvEnvCoefs.assign(4, 0.0f);
        }
        if (c.masked) {
            mask.assign(f->mAmp.size(), false);
            mask[100] = true;
        }
        s.proc.extractSinusoidalParameters(*f, s.est, mask);
        EXPECT_EQ(f->mvPeakPar2[i], 0.0) << c.what;
        // Its frequency still comes from the nearest locking bin (all bins lock to themselves here).
        EXPECT_NEAR(f->mvPeakPar1[i] * kSinParN, 100.0, 1e-6) << c.what;
        const int a = f->mRegionBounds2[i], b = f->mRegionBounds2[i + 1] - 1;
        EXPECT_EQ(sinParRegionEnergy(f->mvCplxAux, a, b), sinParRegionEnergy(f->mvOriCplx, a, b)) << c.what;
        EXPECT_EQ(sinParRegionEnergy(f->mvOriCplx_Sin, a, b), 0.0) << c.what;
    }
    {
        auto f = s.frame(0.5, 100.37, 0.3);
        f->fhead.mEndOfStream = true;
        s.proc.extractSinusoidalParameters(*f, s.est, noMask);
        EXPECT_TRUE(f->mvPeakPar1.empty());
        EXPECT_TRUE(f->mvOriCplx_Sin.empty());
    }
    {
        auto f = s.frame(0.5, 100.37, 0.3);
        f->mTransBins.assign(f->mAmp.size(), false);
        f->fhead.mEnvCoefKind = 1;
        f->fhead.mvEnvCoefs.assign(3, 0.0f);
        EXPECT_THROW(s.proc.extractSinusoidalParameters(*f, s.est, noMask), tmx_2_99_122::InternalError);
        f->fhead.mHasExt = false;
        EXPECT_THROW(s.proc.extractSinusoidalParameters(*f, s.est, noMask), tmx_2_99_122::TMXError);
    }
}

TEST(SinusoidalParameters, FrequencyOutsideItsRegionMovesToALockingBin) {
    SinParSetup s;
    auto f = s.frame(0.5, 100.37, 0.3);
    const int i = peakTestPeakAt(*f, 100);
    ASSERT_GE(i, 0);
    const int a = f->mRegionBounds2[i], b = f->mRegionBounds2[i + 1] - 1;
    // Bins that follow a peak carry a non-zero code; only bin a + 1 locks to itself here.
    for (int k = a; k <= b; ++k) f->mPhaseLock[k] = 1;
    f->mPhaseLock[a + 1] = 0;
    double freq = (b + 3.0) / kSinParN, phase = 0, slope = 0.5;
    EXPECT_TRUE(s.proc.fixSinParFreq(*f, true, i, freq, phase, slope));
    EXPECT_DOUBLE_EQ(freq, static_cast<double>(f->mFre[a + 1]) / kSinParRate);
    EXPECT_EQ(slope, 0.0);
    // No locking bin at all: the parabolic maximum, and the peak is not synthesised.
    f->mPhaseLock[a + 1] = 1;
    freq = (b + 3.0) / kSinParN;
    EXPECT_FALSE(s.proc.fixSinParFreq(*f, true, i, freq, phase, slope));
    EXPECT_NEAR(freq * kSinParN, 100.37, 0.05);
    // A frequency inside leaves everything as it is.
    freq = 100.2 / kSinParN;
    slope = 0.5;
    EXPECT_TRUE(s.proc.fixSinParFreq(*f, true, i, freq, phase, slope));
    EXPECT_EQ(slope, 0.5);
}
