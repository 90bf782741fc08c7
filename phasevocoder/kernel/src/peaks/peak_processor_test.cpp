// The peak processor: settings taken from the analysis options, the transient state it sizes,
// sizing again and reset; and the per-track estimators Globals keeps for it.
#include <gtest/gtest.h>

#include <string>

#include "globals/globals.h"
#include "peaks/peak_estimator.h"
#include "peaks/peak_processor.h"

TEST(PeakProcessor, RelaxationAndTransientState) {
    struct Case {
        const char* relax;
        const char* relaxTo;
        bool peaks;  // "-P1"
        bool relaxActive;
        float relaxToValue;  // read at time 0 when relaxation is on
    } cases[] = {
        {"", "0.5", true, false, 0},     // absent: "-td_relaxto" is ignored
        {"-1", "0.5", true, false, 0},   // a fixed negative value switches relaxation off
        {"0.2", "0.5", true, true, 0.5f},
        {"0.2", "", true, true, 1.0f},   // relax-to defaults to 1
        {"@3@", "0.5", false, true, 0.5f},  // a real-time slot may turn positive: kept on
    };
    for (const Case& c : cases) {
        Globals g(0, nullptr);
        g.analysis1.tdRelax = c.relax;
        g.analysis1.tdRelaxTo = c.relaxTo;
        g.analysis1.preserveTrans = c.peaks;
        PeakProcessor p(&g, g.analysis1, 0, 0);
        EXPECT_EQ(p.mUseTransients, c.peaks) << c.relax;
        EXPECT_EQ(p.mRelaxTime.isInitialised(), c.relaxActive) << c.relax;
        EXPECT_EQ(p.mRelaxTo.isInitialised(), c.relaxActive) << c.relax;
        if (c.relaxActive) {
            EXPECT_EQ(p.mRelaxTo(0.0, g.rtParams), c.relaxToValue) << c.relax;
        }
        EXPECT_EQ(p.mRestartAmpFac(0.0, g.rtParams), 1.0f);
        EXPECT_EQ(p.mCurRestartAmpFac, 1.0f);
        EXPECT_EQ(p.mCurRelaxTime, -1.0f);
        EXPECT_EQ(p.mReplaceThresh, 10.0f);  // 20 dB without "-vu_rep"
        EXPECT_TRUE(p.mFirstFrame);

        p.setSize(1024, 48000);
        EXPECT_EQ(p.mBinWidth, 46.875f);
        EXPECT_EQ(p.mTransientRefAmp.size(), c.peaks ? 513 : 0) << c.relax;
        const int withRelax = c.peaks && c.relaxActive ? 513 : 0;
        EXPECT_EQ(p.mTransientWeight.size(), withRelax) << c.relax;
        EXPECT_EQ(p.mTransientEnv.size(), withRelax) << c.relax;
        EXPECT_EQ(p.mHarmClass.size(), 1024);
        EXPECT_EQ(p.mHarmPhase.size(), 1024);
        EXPECT_GE(p.mShiftedCplx.capacity(), 513);
        EXPECT_GE(p.mPartialPhases.capacity(), 1026);
    }
}

TEST(PeakProcessor, SizingAgainAndReset) {
    Globals g(0, nullptr);
    g.analysis1.preserveTrans = true;
    g.analysis1.tdRelax = "0.1";
    g.analysis1.tdAmpFac = "2.5";
    g.analysis1.vuReplaceGain = 3.0f;
    g.analysis1.vuReplacePartials = {1, 3, 4};
    PeakProcessor p(&g, g.analysis1, 0, 0);
    EXPECT_EQ(p.mRestartAmpFac(0.0, g.rtParams), 2.5f);
    EXPECT_EQ(p.mReplaceThresh, 3.0f);
    ASSERT_EQ(p.mReplaceSet.size(), 3);
    EXPECT_EQ(p.mReplaceSet[2], 4.0f);

    p.setSize(512, 44100);
    p.mTransientRefAmp[3] = 1.5f;
    p.mTransientEnv[4] = 0.5f;
    p.mHarmPhase[7] = 2.0f;
    p.mHarmClass[7] = 63;
    p.mShiftedCplx.assign(10, {1.0f, 0.0f});
    p.mFirstFrame = false;
    // The same size again keeps the per-bin state, except the harmonic classes.
    p.setSize(512, 44100);
    EXPECT_EQ(p.mTransientRefAmp[3], 1.5f);
    EXPECT_EQ(p.mHarmPhase[7], 2.0f);
    EXPECT_EQ(p.mHarmClass[7], 0);
    // A reset clears the transient state and the shifted spectrum, and nothing else.
    p.mHarmClass[7] = 63;
    p.reset();
    EXPECT_EQ(p.mTransientRefAmp[3], 0.0f);
    EXPECT_EQ(p.mTransientEnv[4], 0.0f);
    EXPECT_EQ(p.mTransientRefAmp.size(), 257);
    EXPECT_TRUE(p.mShiftedCplx.empty());
    EXPECT_TRUE(p.mFirstFrame);
    EXPECT_EQ(p.mHarmPhase[7], 2.0f);
    EXPECT_EQ(p.mHarmClass[7], 63);
}

TEST(PeakProcessor, EstimatorsAreSharedPerTrackAndWindow) {
    Globals g(0, nullptr);
    g.windowBank[0].resize(2);
    g.windowBank[0][0].init("hanning", 512, 0.0f);
    g.windowBank[0][1].init("hanning", 1024, 0.0f);
    g.peakInfos[0].assign(2, nullptr);
    // FFT 1024: window 512 with the default padding factor 2 needs no padding of its own; window
    // 1024 is padded twice by the estimator.
    PeakSLInfo2<float>& a = acquirePeakEstimator(g, 0, 0, 1024, g.analysis1);
    PeakSLInfo2<float>& b = acquirePeakEstimator(g, 0, 1, 1024, g.analysis1);
    EXPECT_EQ(&acquirePeakEstimator(g, 0, 0, 1024, g.analysis1), &a);
    EXPECT_EQ(g.peakInfos[0][0], &a);
    EXPECT_EQ(a.oversampling(), 1);
    EXPECT_EQ(a.slopeTable(0).size(), 513);
    EXPECT_EQ(b.oversampling(), 2);
    EXPECT_EQ(b.slopeTable(0).size(), 1025);
    EXPECT_EQ(a.tableCount(), 200);
    EXPECT_EQ(a.maxSlope(), 5.0);
    // Globals deletes them.
}
