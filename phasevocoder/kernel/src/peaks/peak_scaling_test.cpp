// Peak scaling: the sinusoid and noise gains blended by the sinusoid degree, the limit frequency,
// and the separation of a sinusoid from its residual.
#include <gtest/gtest.h>

#include <vector>

#include "globals/globals.h"
#include "peaks/peak_estimator.h"
#include "peaks/peak_processor.h"
#include "peaks/peak_test_frames.h"
#include "peaks/sin_classify.h"

namespace {

constexpr int kScaleN = 32;

// A frame of 17 bins with peaks at 4 (degree 63), 10 (degree 21) and 14 (noise); phases k / 10.
std::unique_ptr<DataFrameAna> scaleTestFrame() {
    auto f = std::make_unique<DataFrameAna>(kScaleN + 2, AMPPHASE, FloatAllocator());
    const float amp[17] = {0.1f, 0.2f, 0.5f, 2.0f, 4.0f, 2.0f, 0.5f, 0.2f, 1.0f, 2.0f,
                           3.0f, 2.0f, 1.0f, 1.5f, 2.5f, 1.5f, 1.0f};
    for (int k = 0; k <= kScaleN / 2; ++k) {
        f->mAmp[k] = amp[k];
        f->mPha[k] = 0.1f * k;
    }
    tmx_internal::getMinMaxLists(f->mAmp, f->mRegionBounds, f->mPeakBins);
    f->mRegionBounds2 = f->mRegionBounds;
    f->mBinClass.assign(kScaleN / 2 + 1, 0);
    for (int k = 0; k <= kScaleN / 2; ++k) f->mBinClass[k] = k < 7 ? 63 : k < 13 ? 21 : 0;
    f->fhead.mSampleRate = 32000.0;
    f->fhead.mWindowLength = kScaleN;
    return f;
}

}  // namespace

TEST(PeakScaling, AmplitudeGainsByDegreeAndLimit) {
    Globals g(0, nullptr);
    PeakProcessor p(&g, g.analysis1, 0, 0);
    p.setSize(kScaleN, 32000.0);
    zorevi::Container::ZorEVIVector<float> scratch;
    {
        // No sinusoid gain, no transient remix: nothing changes, the scratch neither.
        auto f = scaleTestFrame();
        p.scalePeaks(*f, nullptr, false, 0.0f, 1.0f, false, 1e9, scratch, nullptr);
        EXPECT_EQ(f->mAmp[4], 4.0f);
        EXPECT_TRUE(scratch.empty());
    }
    {
        // Both gains 1: amplitudes unchanged, phases copied.
        auto f = scaleTestFrame();
        p.scalePeaks(*f, nullptr, true, 1.0f, 1.0f, false, 1e9, scratch, nullptr);
        for (int k = 0; k <= kScaleN / 2; ++k) EXPECT_EQ(f->mAmp[k], scaleTestFrame()->mAmp[k]) << k;
        ASSERT_EQ(scratch.size(), kScaleN / 2 + 1);
        EXPECT_FLOAT_EQ(scratch[7], 0.7f);
    }
    struct Case {
        double limit;       // Hz
        int scaledUpTo;     // bins 0 .. this one are scaled
    } cases[] = {{1e9, 16}, {16000.0, 16}, {0.0, -1}};
    for (const Case& c : cases) {
        auto f = scaleTestFrame();
        const auto before = scaleTestFrame();
        p.scalePeaks(*f, nullptr, true, 0.0f, 1.0f, false, c.limit, scratch, nullptr);
        // Limit 0: the first peak lies beyond it; bins up to the first bin after it are scaled.
        const int upTo = c.scaledUpTo >= 0 ? c.scaledUpTo : before->mRegionBounds2[1];
        for (int k = 0; k <= kScaleN / 2; ++k) {
            const float want = k > upTo ? 1.0f : k < 7 ? 0.0f : k < 13 ? 42.0f / 63.0f : 1.0f;
            EXPECT_FLOAT_EQ(f->mAmp[k], before->mAmp[k] * want) << c.limit << " bin " << k;
        }
    }
}

TEST(PeakScaling, SinusoidSeparatedFromItsResidual) {
    // A sine in weak noise; sinusoid gain 0 with the residual: the peak falls by more than 30 dB,
    // noise bins are kept.
    Globals g(0, nullptr);
    PeakProcessor p(&g, g.analysis1, 0, 0);
    constexpr int N = 1024, L = 512;
    p.setSize(N, 44100.0);
    SWindow w;
    w.init("hanning", L, 0.0f);
    PeakSLInfo2<float> est;
    est.init(w.mWindow, 2 * N, 2, w.mType, 200, 5.0, 0.0, nullptr);
    std::vector<double> x(L);
    const double c = (L - 1) / 2.0;
    for (int m = 0; m < L; ++m)
        x[static_cast<std::size_t>(m)] = 0.5 * std::cos(2 * std::numbers::pi * 100.37 * (m - c) / N + 0.3) +
                                         0.01 * std::cos(2 * std::numbers::pi * 300.0 * (m - c) / N);
    auto f = peakTestFrame(x, w, N, 44100.0);
    f->mBinClass.assign(f->mAmp.size(), 0);
    for (int k = 90; k < 110; ++k) f->mBinClass[k] = SNPeakClasses::cSinusoid;
    const float peak = f->mAmp[100], other = f->mAmp[300];
    zorevi::Container::ZorEVIVector<float> scratch, history;
    scratch.assign(N / 2 + 1, 0.0f);
    history.assign(N / 2 + 1, 1.0f);
    p.scalePeaks(*f, &est, true, 0.0f, 1.0f, true, 1e9, scratch, &history);
    EXPECT_LT(f->mAmp[100], peak * 0.03f);
    EXPECT_EQ(f->mAmp[300], other);
    EXPECT_EQ(history[300], 0.0f);
}
