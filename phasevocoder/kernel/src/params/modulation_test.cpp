/*
 * Checks the run clock's progress reports and the modulation state: fixed sine modulation, the
 * neutral default, random redraws and the printed report. The modulation tests pass factor vectors
 * through adjustTransp and compare them with the formula 2^(cents / 1200), or replay the random
 * draws with nrand48. Tests that install callbacks, capture output or change the environment run
 * inside PV_IN_FRESH_PROCESS, while the others work on local objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "params/modulation.h"
#include "testsupport/capture.h"
#include "tmx/callbacks.h"
#include "tmx/handle.h"
#include "tmx/horloge.h"
#include "tmx/messages.h"

namespace {
std::vector<double> gReports;
// Keeps only the position, so the size of gReports is the number of reports made and its last
// entry is the time of the latest one.
void recordProgress(P_handle*, double, double, double position, void*) {
    gReports.push_back(position);
}
}  // namespace

TEST(RunClock, ReportsWhenTheTimeMovedByTheInterval) {
    PV_IN_FRESH_PROCESS({
        TMXCallbackRec rec;
        rec.count = 6;
        rec.reportprogress = recordProgress;
        set_tmx_callbacks(&rec);
        Module_Horloge* clock = new_horloge(0.0, 10.0, 2, 0.5);
        PV_CHECK_EQ(std::string(clock->indent), std::string("\t\t"));
        PV_CHECK_EQ(clock->flags, 0u);
        for (int i = 0; i <= 12; ++i) {
            // Thirteen calls from 0 to 1.2 s are to give three reports, because one is due only
            // when the time has moved by 0.5 since the last. The distance counts backwards too:
            // further down, 0.3 back gives no report and 0.5 back gives the fourth.
            HorlogeSetTime(clock, i * 0.1 + 1e-9);
            PrintTime(nullptr, clock);
        }
        PV_CHECK_EQ(gReports.size(), 3u);  // near 0, 0.5 and 1.0
        HorlogeSetTime(clock, gReports.back() - 0.3);
        PrintTime(nullptr, clock);
        PV_CHECK_EQ(gReports.size(), 3u);
        HorlogeSetTime(clock, gReports.back() - 0.5);
        PrintTime(nullptr, clock);
        PV_CHECK_EQ(gReports.size(), 4u);
        PV_CHECK(std::fabs(IncrTime(clock, 0.25f) - static_cast<float>(gReports.back() + 0.25)) < 1e-6f);
        PV_CHECK(WhatTimeIsIt(clock) == static_cast<float>(clock->currentTime));
        delete_horloge(clock);
        Module_Horloge* negative = new_horloge(1.0, 2.0, 0, -0.5);
        PV_CHECK_EQ(negative->interval, 0.5);
        PV_CHECK_EQ(negative->flags, 1u);
        PV_CHECK_EQ(negative->currentTime, 1.0);
        PV_CHECK_EQ(std::string(negative->indent), std::string());
        delete_horloge(negative);
        delete_horloge(nullptr);
    });
}

// Equal limits give a steady 5 Hz at 100 cents with redraws switched off. The envelope has depth
// 0, so its factor is the pitch swing alone, which is why E has to equal P.
TEST(Modulation, FixedPitchModulationAndTheEnvelopeFollowingIt) {
    ModulationParams p;
    p.freqMin = 5;
    p.freqMax = 5;
    p.ampMin = 100;
    p.ampMax = 100;
    ModulationState m(p, ModulationParams());
    EXPECT_EQ(m.pitch.interval, 0.0);
    EXPECT_EQ(m.pitch.countdown, 1.0);
    const double sampleRate = 1000;
    std::vector<double> times, P, E;
    for (int i = 0; i <= 10; ++i) times.push_back(i * 5);  // d = 0.005 s per step
    P.assign(times.size(), 1.0);
    E.assign(times.size(), 1.0);
    m.adjustTransp(times, sampleRate, 1.0, P, E);
    EXPECT_EQ(P[0], 1.0);
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double d = 0.005 * static_cast<double>(i);
        // Entry 10 lies at 0.05 s, a quarter period of 5 Hz: the sine is 1 there and the factor
        // 2^(100 / 1200), about 1.0595.
        EXPECT_NEAR(P[i], std::pow(2.0, 100 * std::sin(2 * M_PI * 5 * d) / 1200), 1e-12) << i;
        EXPECT_NEAR(E[i], P[i], 1e-12);
    }
    // The next block starts from the factor and phase reached.
    std::vector<double> t2{0, 5}, P2{1, 1}, E2{1, 1};
    // The first block ended at 0.05 s, so the second position here is at 0.055 s of the running
    // phase, although its sample position is 5 again.
    m.adjustTransp(t2, sampleRate, 1.0, P2, E2);
    EXPECT_NEAR(P2[0], P.back(), 1e-12);
    EXPECT_NEAR(P2[1], std::pow(2.0, 100 * std::sin(2 * M_PI * 5 * 0.055) / 1200), 1e-12);

    // A repeated position copies the previous entry's factors.
    std::vector<double> t3{0, 5, 5, 10}, P3(4, 2.0), E3(4, 3.0);
    m.adjustTransp(t3, sampleRate, 1.0, P3, E3);
    EXPECT_EQ(P3[2], P3[1]);
    EXPECT_EQ(E3[2], E3[1]);
}

// A rate of 0 leaves the swing at 0 and both factors at 2^0 = 1, so the entries must come back
// exactly and no tolerance is needed.
TEST(Modulation, DefaultsModulateNothing) {
    ModulationState m{ModulationParams(), ModulationParams()};
    std::vector<double> t{0, 10, 20}, P(3, 1.5), E(3, 0.5);
    m.adjustTransp(t, 44100, 1.0, P, E);
    EXPECT_EQ(P, std::vector<double>(3, 1.5));
    EXPECT_EQ(E, std::vector<double>(3, 0.5));
}

// Both states draw from one generator, so the order of draws is part of the result: pitch rate,
// pitch depth, then envelope depth. One more or one fewer draw would shift the later values.
TEST(Modulation, RandomRedrawsFollowTheSharedGenerator) {
    ModulationParams p;
    p.freqMin = 2;
    p.freqMax = 6;
    p.ampMin = 10;
    p.ampMax = 50;
    p.interval = 0.2;
    ModulationParams e = p;
    e.freqMax = 2;  // no rate range: only the depth is drawn
    ModulationState m(p, e);
    EXPECT_EQ(m.pitch.countdown, 0.0);
    // nrand48 takes its 48-bit state with the low word first, so these words stand for 0x1330E,
    // the seed in the ModulationState constructor.
    unsigned short xsubi[3] = {0x330E, 0x0001, 0x0000};
    m.pitch.countdown = -0.05;
    m.pitch.generate(m.uniform);
    m.envelope.generate(m.uniform);
    // nrand48 returns 31 bits; dividing by 2^31 maps them to [0, 1).
    const double u1 = static_cast<double>(nrand48(xsubi)) / 2147483648.0;
    const double u2 = static_cast<double>(nrand48(xsubi)) / 2147483648.0;
    const double u3 = static_cast<double>(nrand48(xsubi)) / 2147483648.0;
    EXPECT_DOUBLE_EQ(m.pitch.omega, (2 + u1 * 4) * 2 * M_PI);
    EXPECT_DOUBLE_EQ(m.pitch.amp, 10 + u2 * 40);
    EXPECT_DOUBLE_EQ(m.envelope.amp, 10 + u3 * 40);
    EXPECT_DOUBLE_EQ(m.envelope.omega, 2 * 2 * M_PI);
    // One interval of 0.2 is added to -0.05. The envelope started at 0, which also counts as due,
    // and so ends at 0.2.
    EXPECT_NEAR(m.pitch.countdown, 0.15, 1e-15);
    EXPECT_NEAR(m.envelope.countdown, 0.2, 1e-15);
}

// Equal rate limits select the fixed-rate line, and the depth range of 100 to 200 selects the
// random one with the default interval of 0.2 s. The envelope's rate is 0, so nothing about it may
// be printed.
TEST(Modulation, ReportUsesTheCatalogueKeys) {
    PV_IN_FRESH_PROCESS({
        PV_CHECK(pvtest::installCapture());
        std::string base = std::string(ZORVO_BINARY_DIR) + "/bin";
        unsetenv("TMXADMIN");
        LoadMessages(base, "english");
        ModulationParams p;
        p.freqMin = 5;
        p.freqMax = 5;
        p.ampMin = 100;
        p.ampMax = 200;
        ModulationState m(p, ModulationParams());
        m.print();
        const std::string out = pvtest::takeCaptured();
        PV_CHECK(out.find(" Pitch modulation rate") == 0);
        PV_CHECK(out.find(": 5.000 Hz\n") == 32);
        PV_CHECK(out.find(": 100.0 to 200.0 cents, redrawn every 0.200 s\n") != std::string::npos);
        PV_CHECK(out.find("Envelope") == std::string::npos);
    });
}
