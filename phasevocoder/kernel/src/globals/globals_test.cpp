/*
 * Checks the defaults of a fresh instance and the window banks that initWindows builds. The bank
 * test feeds break points and a rate through initWindows, then compares lengths, parity, window
 * shapes and limits, and confirms that refused sizes leave the ready flag false. Each scenario
 * uses its own instance because a bank is built only once per instance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "globals/globals.h"
#include "tmx/exceptions.h"

TEST(KernelRecords, HandleAndRecordDefaults) {
    Globals g(0, nullptr);
    P_handle& h = g;
    // The handle base must sit at the very start of the object, so that both pointers carry the
    // same address.
    EXPECT_EQ(static_cast<void*>(&h), static_cast<void*>(&g));
    EXPECT_EQ(h.rtParams.size(), 0);
    EXPECT_GE(h.rtParams.capacity(), 50);
    EXPECT_EQ(h.windowLengthSteps[0], 10);
    EXPECT_EQ(h.windowLengthSteps[1], 10);
    EXPECT_EQ(h.frameHop, -1.0);
    EXPECT_FALSE(h.channelMutexReady);
    EXPECT_TRUE(h.parts.empty());
    EXPECT_EQ(h.outputQueue.size(), 0);
    EXPECT_TRUE(h.outputQueue.isOwning());

    EXPECT_STREQ(g.params.outputName, "stdout");
    EXPECT_STREQ(g.params.mixerName, "cross");
    EXPECT_EQ(g.params.mixerKind, 0x300);
    EXPECT_STREQ(g.params.ampModName, "gainfollow");
    EXPECT_EQ(g.params.shOvMod, 2);
    EXPECT_EQ(g.params.resS, 70.0);
    EXPECT_FLOAT_EQ(g.params.crossPs, 0.3f);
    EXPECT_EQ(g.params.pitchModulation.interval, 0.2);
    EXPECT_STREQ(g.canal1.name, "stdin");
    EXPECT_EQ(g.canal2.name, nullptr);
    EXPECT_EQ(g.canal1.track, 0);
    EXPECT_EQ(g.canal2.track, 1);
    EXPECT_EQ(g.canal1.windowSamples, 1024);
    EXPECT_EQ(g.canal2.windowSamples, 0);
    // 2^62 is a power of two, so the double and the 64-bit integer defaults hold exactly the same
    // value and can be compared without tolerance.
    EXPECT_EQ(g.canal1.beginSeconds, std::ldexp(1.0, 62));
    EXPECT_EQ(g.canal1.endSamples, std::int64_t(1) << 62);
    EXPECT_EQ(g.canal1.sampleRate, -1.0);
    EXPECT_TRUE(g.canal1.autoIncrement && g.canal1.centreOnStart && g.canal1.centredFrames);
    EXPECT_EQ(g.canal1.frameAnalysis, 1);
    EXPECT_EQ(g.canal1.valueType, "num");
    EXPECT_EQ(g.canal1.historyDivisor, 32.0);
    EXPECT_EQ(g.analysis1.dataType, 256);
    EXPECT_EQ(g.analysis1.envType, 260);
    EXPECT_EQ(g.analysis1.vuPeakSlNumSlopes, 200);
    EXPECT_FLOAT_EQ(g.analysis1.trThreshFac, 1.4f);
    EXPECT_FLOAT_EQ(g.analysis1.vuRthPar1, 4000.f);
    EXPECT_FLOAT_EQ(g.analysis1.vuRthPar2, 12000.f);
    EXPECT_EQ(g.analysis1.trueEnvMode, 513);
    EXPECT_EQ(g.outSound.sampleSize, 2);
    EXPECT_EQ(g.outSound.samplePacking, 1);
    EXPECT_EQ(g.outSound.keptChannel, -1);
    EXPECT_STREQ(g.outSound.outputName, "stdout");
    EXPECT_EQ(g.osControl.oversampling, 8.0);
    EXPECT_EQ(g.synthSkipOversampling, -1.0);
    EXPECT_EQ(g.winnValue1, 10);
    EXPECT_EQ(g.gabaritMode, 8);
    EXPECT_EQ(g.dataOutputK, -1);
    EXPECT_TRUE(g.sseSupport && g.sse2Support && g.sseSimple && g.sse2Simple);
    EXPECT_EQ(g.equalLoudness.frequencies.size(), 30);
    EXPECT_FALSE(g.equalLoudnessReady);
    EXPECT_EQ(g.breakPoints.readBPmaxval(BP_DILATION), 1.0);
    // With this default, initWindows on an untouched instance computes a negative length for a
    // positive rate and throws the too-short error; tests must set a window function first.
    EXPECT_EQ(g.breakPoints.readBPmaxval(BP_WINDOW1), -1.0);
    EXPECT_EQ(g.breakPoints.startTime, -std::ldexp(1.0, 62));
    // The filter lists of a new instance are empty, so the record is created directly.
    ParametresFiltre f;
    EXPECT_EQ(f.avGamma, 1);
}

TEST(KernelRecords, WindowBankLengthsParityAndFailures) {
    // At a rate of 1 the seconds equal samples. The second case has equal ends, 500 samples each,
    // and so gives one window despite 10 steps; the last raises 301 to 302 to match the even 1000.
    struct Case {
        double minSeconds, maxSeconds, rate;
        int steps;
        std::vector<int> lengths;
    } cases[] = {
        {256, 1024, 1, 2, {256, 512, 1024}},
        {0.5, 0.5, 1000, 10, {500}},
        {1.0, 4.0, 1, 10, {2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4}},  // 2 x 2^(k/10) rounded, even
        {301, 1000, 1, 1, {302, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxSeconds);
        Globals g(0, nullptr);
        // Must be set before initWindows, which reads the step count while building.
        g.windowLengthSteps[0] = c.steps;
        g.breakPoints[BP_WINDOW1].clear();
        g.breakPoints[BP_WINDOW1].push_back(0, c.minSeconds);
        g.breakPoints[BP_WINDOW1].push_back(1, c.maxSeconds);
        g.analysis1.windowName = "hamming";
        g.initWindows(0, c.rate);
        EXPECT_EQ(*g.windowLengths[0], c.lengths);
        // Fatal on mismatch, because the loop below indexes the bank by the expected count.
        ASSERT_EQ(g.windowBank[0].size(), c.lengths.size());
        EXPECT_EQ(g.peakInfos[0].size(), c.lengths.size());
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            EXPECT_EQ(g.windowBank[0][i].size(), c.lengths[i]);
            EXPECT_EQ(g.windowBank[0][i].mType, lf_hamming);
        }
        // The last step lands on the longest length and the first on the shortest after its parity
        // change, so the limits match the ends of the list.
        EXPECT_EQ(g.maxWindowLength[0], c.lengths.back());
        EXPECT_EQ(g.minWindowLength[0], c.lengths.front());
        EXPECT_TRUE(g.windowsReady[0]);
        // Built once: a second call changes nothing.
        g.breakPoints.initBP(BP_WINDOW1, 0.001);
        // The new function gives 0 or 1 samples at these rates, so a rebuild would throw;
        // returning quietly proves the early exit.
        g.initWindows(0, c.rate);
        EXPECT_EQ(*g.windowLengths[0], c.lengths);
    }

    Globals tooShort(0, nullptr);
    // 1.4 samples round to 1, below the minimum of 2.
    tooShort.breakPoints.initBP(BP_WINDOW2, 1.4);
    try {
        tooShort.initWindows(1, 1.0);
        ADD_FAILURE();
    } catch (const tmx_2_99_122::TMXError& e) {
        EXPECT_STREQ(e.what(), "Tramel::Parameter Error::Globals::initWindows: window size of less then a sample requested");
        EXPECT_EQ(e.getCode(), -1);
    }
    EXPECT_FALSE(tooShort.windowsReady[1]);
    // A window beyond 2^30 samples is refused, never wrapped into another length.
    for (const double seconds : {2147483648.0, 1.6e17, 1e30}) {
        // The first value is 2^31, just past int; the last also exceeds a 64-bit integer, so the
        // check has to happen before any conversion.
        Globals tooLong(0, nullptr);
        tooLong.breakPoints.initBP(BP_WINDOW1, seconds);
        try {
            tooLong.initWindows(0, 1.0);
            ADD_FAILURE() << seconds;
        } catch (const tmx_2_99_122::TMXError& e) {
            EXPECT_STREQ(e.what(), "Tramel::Parameter Error::Globals::initWindows: window size of more than 2^30 samples requested");
        }
        EXPECT_FALSE(tooLong.windowsReady[0]);
    }
    // The second track reads type 5 and the second analysis record's window name.
    Globals second(0, nullptr);
    // One constant value makes shortest and longest equal, 10 samples, hence a single window.
    second.breakPoints.initBP(BP_WINDOW2, 0.01);
    second.analysis2.windowName = "blackman";
    second.initWindows(1, 1000);
    ASSERT_EQ(second.windowBank[1].size(), 1u);
    EXPECT_EQ(second.windowBank[1][0].mType, lf_blackman);
    // Building track 1 must leave the bank of track 0 untouched.
    EXPECT_TRUE(second.windowBank[0].empty());
}
