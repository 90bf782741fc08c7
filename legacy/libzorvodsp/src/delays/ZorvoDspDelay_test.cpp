/*
 * Checks the delay lines against hand-written interpolation formulas, against themselves with
 * different block sizes, and with extreme delay times. Typically a test builds a line, sets a
 * delay, feeds a known signal through in blocks and compares the output with that signal shifted
 * back. The last test also drives the multi-channel and multi-tap versions through connection
 * flags.
 */
#include "delays/ZorvoDspDelay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace legacy::zorvodsp {
namespace {

// A sine of about 126 samples plus a slow slope, so one cycle differs from the next and a read at
// the wrong offset shows.
std::vector<float> Ramp01(size_t n) {
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = std::sin(0.05f * static_cast<float>(i)) + 0.001f * static_cast<float>(i);
    return x;
}

// The last block is shortened to what is left, so the length of x need not be a multiple of block.
std::vector<float> RunBlocks(Delay& delay, const std::vector<float>& x, uint32_t block) {
    std::vector<float> y(x.size());
    for (size_t start = 0; start < x.size(); start += block) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(block, x.size() - start));
        delay.ProcessBlock(y.data() + start, x.data() + start, n);
    }
    return y;
}

// Independent direct forms of each reading at integer part k and fraction t (double precision).
double Reference(int mode, const std::vector<float>& x, long k, double t) {
    // Reads before the start are 0 because the line begins silent. Nothing guards the upper end,
    // so k + 2 must lie inside x.
    auto y = [&](long j) { return (k + j) < 0 ? 0.0 : static_cast<double>(x[static_cast<size_t>(k + j)]); };
    const double ym = y(-1), y0 = y(0), y1 = y(1), y2 = y(2);
    switch (mode) {
    case linear: return y0 * (1 - t) + y1 * t;
    case lagrange3:
        return ym * (-t * (t - 1) * (t - 2) / 6) + y0 * ((t + 1) * (t - 1) * (t - 2) / 2) +
               y1 * (-(t + 1) * t * (t - 2) / 2) + y2 * ((t + 1) * t * (t - 1) / 6);
    case hermite3: {
        const double c1 = (y1 - ym) / 2, c2 = ym - 2.5 * y0 + 2 * y1 - y2 / 2, c3 = 1.5 * (y0 - y1) + (y2 - ym) / 2;
        return y0 + c1 * t + c2 * t * t + c3 * t * t * t;
    }
    case watte3: {
        const double s = ym + y2;
        return y0 + (1.5 * y1 - (y0 + s) / 2) * t + (s - y0 - y1) / 2 * t * t;
    }
    case bspline3: {
        const double s = ym + y1;
        return s / 6 + 2 * y0 / 3 + (y1 - ym) / 2 * t + (s / 2 - y0) * t * t + ((y0 - y1) / 2 + (y2 - ym) / 6) * t * t * t;
    }
    case parabolic:
        return (1 - t) * (1 - t) / 4 * ym + (0.5 - t * t / 4) * y0 + (0.25 + t / 2 - t * t / 4) * y1 + t * t / 4 * y2;
    default: return y0;
    }
}

TEST(LegacyDelay, FixedDelaysInEveryMode) {
    const std::vector<float> x = Ramp01(600);
    Delay zero(100.0f, linear);
    // Exact equality holds because a whole delay gives fraction 0, and linear then returns the
    // stored sample.
    EXPECT_EQ(RunBlocks(zero, x, 64), x);  // delay 0 passes the input

    // allpass is absent because it feeds back its last output and so cannot be checked from four
    // input samples.
    const int modes[] = {linear, lagrange3, hermite3, watte3, bspline3, parabolic};
    for (int mode : modes) {
        Delay delay(100.0f, mode);
        delay.SetDelayTime(10.5f * 1000.0f / 44100.0f, true);  // 10.5 samples
        const std::vector<float> y = RunBlocks(delay, x, 64);
        // A delay of 10.5 lies halfway between 11 and 10 samples back, hence i - 11 and 0.5. From
        // i = 20 the oldest sample needed is x[8], so the silent start plays no part.
        for (long i = 20; i < 600; ++i) EXPECT_NEAR(y[i], Reference(mode, x, i - 11, 0.5), 2e-6) << mode << " " << i;
    }
    Delay nearestLine(100.0f, nearest);
    nearestLine.SetDelayTime(10.4f * 1000.0f / 44100.0f, true);
    const std::vector<float> n = RunBlocks(nearestLine, x, 64);
    // 10.4 rounds to 10 samples.
    for (size_t i = 20; i < 600; ++i) EXPECT_EQ(n[i], x[i - 10]);
}

TEST(LegacyDelay, RampedChangeAndBlockSizeIndependence) {
    const std::vector<float> x(3000, 1.0f);
    Delay delay(100.0f, linear);
    delay.SetDelayTime(20.0f, false);  // 882 samples over 30 ms
    EXPECT_EQ(delay.GetDelayRamp().GetLength(), 1323u);
    std::vector<float> y(1323);
    // Longer than the prepared block of 512, so it runs as pieces of 512, 512 and 299.
    delay.ProcessBlock(y.data(), x.data(), 1323);
    EXPECT_EQ(delay.GetDelayRamp().GetValue(), 882.0f);
    EXPECT_FALSE(delay.GetDelayRamp().IsRunning());

    std::vector<float> sweep(2000);
    for (size_t i = 0; i < sweep.size(); ++i) sweep[i] = static_cast<float>(i % 37) - 18.0f;
    std::vector<float> reference;
    for (uint32_t block : {512u, 1u, 63u, 64u, 100u}) {
        Delay line(100.0f, hermite3);
        // Steady delays are block-size independent; a running ramp repeats its value at every
        // block boundary (the ramp's own fill rule), so only its end point is.
        line.SetDelayTime(12.3f, true);
        // The 512 run comes first and sets the reference for the other sizes.
        const std::vector<float> out = RunBlocks(line, sweep, block);
        if (reference.empty())
            reference = out;
        else
            EXPECT_EQ(out, reference) << block;
    }
}

TEST(LegacyDelay, GrowthAndHostileTimes) {
    Delay delay(10.0f, linear);
    const uint32_t before = delay.GetSize();
    std::vector<float> x(512, 1.0f), y(512);
    delay.ProcessBlock(y.data(), x.data(), 512);
    // The 10 ms line has 16384 samples; 2005 ms need 88420 plus 513, which takes 131072.
    delay.SetDelayTime(2000.0f, true);
    EXPECT_GT(delay.GetSize(), before);
    EXPECT_EQ(delay.GetSize() & (delay.GetSize() - 1), 0u);
    EXPECT_FLOAT_EQ(delay.GetMaxDelay(), 2005.0f);
    delay.SetDelayTime(0.0f, true);
    delay.ProcessBlock(y.data(), std::vector<float>(512, 0.0f).data(), 512);
    EXPECT_EQ(y, std::vector<float>(512, 0.0f));  // the grown line restarted silent

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN and -3 become 0, infinity falls back to the 5 ms maximum, and 1e30 is cut to what 2^24
    // samples can hold.
    for (float ms : {nan, -3.0f, inf, 1e30f}) {
        Delay line(10.0f, lagrange3);
        line.SetDelayTime(ms, false);
        EXPECT_GE(line.GetDelayRamp().GetTarget(), 0.0f) << ms;
        EXPECT_LE(line.GetSize(), 1u << 24);
        std::vector<float> in(256, 0.5f), out(256);
        // Four blocks make 1024 samples, less than the 1323 of a 30 ms ramp, so the 1e30 case is
        // read while its delay is moving.
        for (int b = 0; b < 4; ++b) {
            line.ProcessBlock(out.data(), in.data(), 256);
            for (float v : out) EXPECT_TRUE(std::isfinite(v)) << ms;
        }
    }
    // A negative delay reads as 0: the current input, not stale samples from the far end.
    Delay negative(10.0f, linear);
    negative.SetDelayTime(-5.0f, true);
    std::vector<float> in = Ramp01(64), out(64);
    negative.ProcessBlock(out.data(), in.data(), 64);
    EXPECT_EQ(out, in);
}

TEST(LegacyDelay, MultiDelayAndTaps) {
    MultiDelay multi(3, 50.0f);
    multi.Prepare(44100.0f, 64, true);
    multi.SetDelayTime(0, 0.0f, true);
    multi.SetDelayTime(1, 1000.0f / 44100.0f, true);  // one sample
    // Inputs come first, then outputs: the third input is off.
    const int16_t flags[6] = {1, 1, 0, 1, 1, 1};
    multi.SetConnections(flags);
    // The 9s tell a muted output from one that was left alone.
    std::vector<std::vector<float>> in(3, Ramp01(64)), out(3, std::vector<float>(64, 9.0f));
    const float* ip[3] = {in[0].data(), in[1].data(), in[2].data()};
    float* op[3] = {out[0].data(), out[1].data(), out[2].data()};
    multi.Perform(op, ip, 64, 0, 0, 0);
    EXPECT_EQ(out[0], in[0]);
    EXPECT_EQ(out[1][5], in[1][4]);
    EXPECT_EQ(out[2], std::vector<float>(64, 0.0f));

    MultiTapOut taps(5, 100.0f);
    taps.Prepare(44100.0f, 64, true);
    for (uint32_t t = 0; t < 5; ++t) taps.SetTapDelay(t, 2.0f * static_cast<float>(t + 1), true);
    // The new rate must keep the tap times in milliseconds while their sample counts grow.
    taps.Prepare(48000.0f, 64, true);
    for (uint32_t t = 0; t < 5; ++t) {
        EXPECT_FLOAT_EQ(taps.GetTapDelay(t), 2.0f * static_cast<float>(t + 1));
        EXPECT_EQ(taps.GetTap(t).ramp.GetLength(), 1440u);  // 30 ms at 48 kHz
    }
    EXPECT_EQ(taps.GetOutputDescription(4), "tap out #5");
    EXPECT_EQ(taps.GetOutputDescription(5), "dumpout");
    taps.SetNumTaps(2);
    EXPECT_EQ(taps.GetNumOutputs(), 2u);
    // Dropping to 2 and going back to 3 makes a fresh tap, which must take the running 48 kHz
    // rather than its default 44.1 kHz.
    taps.SetNumTaps(3);
    EXPECT_EQ(taps.GetTap(2).samplerate, 48000.0f);
    taps.SetTapDelay(0, 0.0f, true);
    taps.SetTapDelay(1, 1000.0f / 48000.0f, true);
    taps.SetTapDelay(2, 0.0f, true);
    const int16_t tapFlags[4] = {1, 1, 1, 0};
    taps.SetConnections(tapFlags);
    std::vector<float> source = Ramp01(64);
    std::vector<std::vector<float>> tapOut(3, std::vector<float>(64, 9.0f));
    const float* tin[1] = {source.data()};
    float* tout[3] = {tapOut[0].data(), tapOut[1].data(), tapOut[2].data()};
    for (int b = 0; b < 3; ++b) taps.Perform(tout, tin, 64, 0, 0, 0);  // let the 30 ms ramps settle
    taps.Perform(tout, tin, 64, 0, 0, 0);
    EXPECT_EQ(tapOut[0], source);
    EXPECT_EQ(tapOut[1][10], source[9]);
    EXPECT_EQ(tapOut[2], std::vector<float>(64, 9.0f));  // unconnected: untouched
}

}  // namespace
}  // namespace legacy::zorvodsp
