// Peak shifting: a factor of 1 gives the spectrum back with a zero offset over the peaks; a
// transposed sine is re-synthesised at its fractional position and moved by the whole bins of the
// offset map; a peak above the Nyquist frequency after transposition is left out.
#include <gtest/gtest.h>

#include <vector>

#include "globals/globals.h"
#include "peaks/peak_estimator.h"
#include "peaks/peak_processor.h"
#include "peaks/peak_test_frames.h"
#include "peaks/sin_classify.h"

namespace {

// Runs single sine frames through PeakProcessor and checks the shifted spectrum together with the
// bin-offset map. ShiftSetup holds the window, processor and estimator; sine() makes a frame of
// known frequency and phase, and shift() transposes it. Shifted values stay at their source bins
// in mShiftedCplx while fhead.mvBinShift holds the whole-bin move, so a comparison with a spectrum
// made at the target frequency needs both.
constexpr int kShiftN = 1024;
constexpr int kShiftL = 512;

struct ShiftSetup {
    Globals g{0, nullptr};
    // Built from g, and members are initialised in declaration order, so g has to stay above it.
    PeakProcessor proc{&g, g.analysis1, 0, 0};
    SWindow w;
    PeakSLInfo2<float> est;
    const zorevi::Container::ZorEVIVectorDC<zorevi::BoolEl> noMask;
    ShiftSetup() {
        w.init("hanning", kShiftL, 0.0f);
        proc.setSize(kShiftN, 44100.0);
        est.init(w.mWindow, 2 * kShiftN, 2, w.mType, 200, 5.0, 0.0, nullptr);
    }
    std::unique_ptr<DataFrameAna> sine(double bin, double phi) const {
        std::vector<double> x(kShiftL);
        // The phase counts from the window centre, 255.5 for 512 samples, which is also the
        // reference peakTestFrame uses.
        const double c = (kShiftL - 1) / 2.0;
        for (int m = 0; m < kShiftL; ++m)
            x[static_cast<std::size_t>(m)] = 0.5 * std::cos(2 * std::numbers::pi * bin * (m - c) / kShiftN + phi);
        auto f = peakTestFrame(x, w, kShiftN, 44100.0);
        f->mBinClass.assign(f->mAmp.size(), SNPeakClasses::cSinusoid);
        f->fhead.mHop = 128;
        return f;
    }
    void shift(DataFrameAna& f, float factor) {
        // Zeroed before the call, so a bin the shift does not write reads as 0; the Nyquist test
        // depends on this.
        proc.mShiftedCplx.assign(kShiftN / 2 + 1, zorevi::cplx<float>());
        proc.mShiftedSinCplx.clear();
        proc.shiftPeaksAS(f, est, factor, factor, 1.0f, 1.0f, false, noMask);
    }
};

}  // namespace

TEST(PeakShifting, FactorOneGivesTheSpectrumBack) {
    ShiftSetup s;
    auto f = s.sine(100.37, 0.3);
    s.shift(*f, 1.0f);
    const auto& map = f->fhead.mvBinShift;
    ASSERT_EQ(map.size(), kShiftN / 2 + 1);
    const int i = peakTestPeakAt(*f, 100);
    ASSERT_GE(i, 0);
    const float peak = std::abs(f->mvOriCplx[100]);
    for (int k = f->mRegionBounds2[i]; k < f->mRegionBounds2[i + 1]; ++k) {
        EXPECT_EQ(map[k], 0) << k;
        EXPECT_LT(std::abs(s.proc.mShiftedCplx[k] - f->mvOriCplx[k]), peak * 1e-5f) << k;
    }
}

TEST(PeakShifting, TransposedSineLandsAtItsNewFrequency) {
    ShiftSetup s;
    constexpr double kRatio = 1.4983070768766815;  // +700 cents
    auto f = s.sine(100.37, 0.3);
    const auto want = s.sine(100.37 * kRatio, 0.3);
    s.shift(*f, static_cast<float>(kRatio));
    const int i = peakTestPeakAt(*f, 100);
    ASSERT_GE(i, 0);
    // 100.37 * 0.4983 is 50.015, so the map must hold 50 and the remaining 0.015 bin has to show
    // in the re-synthesised values.
    const int shift = static_cast<int>(std::nearbyint(100.37 * (kRatio - 1)));
    const float peak = std::abs(want->mvOriCplx[150]);
    // The Hann main lobe is 8 bins wide here (4 * 1024 / 512), which around 100.37 covers bins 97
    // to 104.
    for (int k = 97; k <= 104; ++k) {
        EXPECT_EQ(f->fhead.mvBinShift[k], shift) << k;
        EXPECT_LT(std::abs(s.proc.mShiftedCplx[k] - want->mvOriCplx[k + shift]), peak * 0.02f) << k;
    }
    // The bin frequencies move with the peak.
    EXPECT_NEAR(f->mFre[100], 100 * 44100.0 / kShiftN + 100.37 * (kRatio - 1) * 44100.0 / kShiftN, 0.5);
}

TEST(PeakShifting, PeakAboveNyquistAfterTranspositionIsLeftOut) {
    ShiftSetup s;
    // Bin 307.2 doubled is 614.4, past the Nyquist bin 512.
    auto f = s.sine(0.3 * kShiftN, 0.0);  // f = 0.3 cycles per sample, times 2 = 0.6
    s.shift(*f, 2.0f);
    const int i = peakTestPeakAt(*f, 307);
    ASSERT_GE(i, 0);
    for (int k = f->mRegionBounds2[i]; k < f->mRegionBounds2[i + 1]; ++k)
        EXPECT_EQ(std::abs(s.proc.mShiftedCplx[k]), 0.0f) << k;
}
