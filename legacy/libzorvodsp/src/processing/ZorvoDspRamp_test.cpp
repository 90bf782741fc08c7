/*
 * Checks a linear ramp counted in whole samples: its length from a time in milliseconds, single
 * steps against block fills, sample rate changes, and times that are no usable number. Each test
 * builds its own ramps, which start at 0 and run at 44100 samples a second, so 10 ms is 441
 * samples.
 */
#include "processing/ZorvoDspRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace legacy::zorvodsp {
namespace {

TEST(LegacyRamp, TenMillisecondsAt44100) {
    Ramp ramp;
    EXPECT_EQ(ramp.SetTarget(1.0f, 10.0f), 441u);
    EXPECT_EQ(ramp.GetIncrement(), 1.0f / 441.0f);
    // Advance returns the value from before the step, so all 441 samples return 0 while GetValue
    // then gives 1. The copy takes this step and leaves the original at its start for the checks
    // below.
    Ramp copy = ramp;
    EXPECT_EQ(copy.Advance(441), 0.0f);
    EXPECT_EQ(copy.GetValue(), 1.0f);
    EXPECT_FALSE(copy.IsRunning());

    ramp.Advance(200);
    EXPECT_FLOAT_EQ(ramp.ValueAfter(100), 300.0f / 441.0f);
    EXPECT_EQ(ramp.GetRemaining(), 241u);  // unchanged by ValueAfter

    Ramp fill;
    fill.SetTarget(1.0f, 10.0f);
    std::vector<float> out(512);
    fill.Fill(out.data(), 512);
    // First entry the current value, the 441st the ramp end.
    for (int i = 0; i < 441; ++i) EXPECT_NEAR(out[i], static_cast<float>(i) / 440.0f, 1e-6f) << i;
    for (int i = 441; i < 512; ++i) EXPECT_EQ(out[i], 1.0f) << i;

    // Block split: the boundary value repeats as the next block's first entry.
    Ramp split;
    split.SetTarget(1.0f, 10.0f);
    std::vector<float> a(100), b(100);
    split.Fill(a.data(), 100);
    split.Fill(b.data(), 100);
    EXPECT_EQ(a[99], b[0]);

    ramp.SetValue(0.5f, true);
    EXPECT_EQ(ramp.GetValue(), 0.5f);
    EXPECT_FALSE(ramp.IsRunning());
    EXPECT_EQ(ramp.GetRampTime(), 10.0f);
    EXPECT_EQ(ramp.SetValue(0.25f, false), 441u);  // the last ramp time is kept
}

TEST(LegacyRamp, SamplerateChangesKeepMilliseconds) {
    Ramp ramp;
    ramp.SetTarget(1.0f, 10.0f);
    // 221 of 441 samples leave 220; at twice the rate the same time takes 440, which must still
    // end exactly on 1.
    ramp.Advance(221);
    ramp.SetSamplerate(88200.0f);
    EXPECT_EQ(ramp.GetLength(), 882u);
    EXPECT_EQ(ramp.GetRemaining(), 440u);
    ramp.Advance(440);
    EXPECT_EQ(ramp.GetValue(), 1.0f);

    Ramp idle;
    idle.SetValue(0.7f, true);
    idle.SetSamplerate(48000.0f);
    EXPECT_EQ(idle.GetValue(), 0.7f);
    EXPECT_EQ(idle.GetRemaining(), 0u);
    EXPECT_EQ(idle.ValueAfter(10), 0.7f);
}

TEST(LegacyRamp, HostileTimesStayFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float ms;
        bool jumps;
    };
    // 0.001 ms is 0.0441 samples, which truncates to a length of 0 and jumps like a time of 0.
    // Infinity and 1e30 must give a length above 0.
    const Case cases[] = {{nan, true}, {-5.0f, true}, {0.001f, true}, {inf, false}, {1e30f, false}, {0.0f, true}};
    for (const Case& c : cases) {
        Ramp ramp;
        const uint32_t length = ramp.SetTarget(2.0f, c.ms);
        EXPECT_EQ(length == 0, c.jumps) << c.ms;
        std::vector<float> out(64);
        ramp.Fill(out.data(), 64);
        for (float v : out) EXPECT_TRUE(std::isfinite(v)) << c.ms;
        if (c.jumps) {
            EXPECT_EQ(out[0], 2.0f) << c.ms;
        }
        ramp.SetSamplerate(nan);
        ramp.SetSamplerate(-1.0f);
        EXPECT_EQ(ramp.GetSamplerate(), 44100.0f);
    }
}

}  // namespace
}  // namespace legacy::zorvodsp
