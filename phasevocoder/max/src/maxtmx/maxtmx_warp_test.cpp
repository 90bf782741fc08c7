// The envelope warp ("envwarp") reaches the running kernel: the spectral envelope of the output is
// the input's moved along the warp's frequency map, and new warp lists of growing length cost the
// audio thread no allocation.

#include "maxtmx/maxtmx_testfixture.h"

#include "testsupport/alloc_counter.h"
#include "tmx/tmx_transform_interface.h"

#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

using namespace tmx_2_99_122;

namespace {

constexpr double kWarpRate = 48000;
constexpr double kWarpF0 = 200;  // Hz: a period of 240 samples
constexpr int kWarpHarmonics = 40;  // up to 8 kHz

// Level of the input's harmonics, dB: a parabola peaking at 1000 Hz, floored at -60 dB.
double maxtmxWarpLevelDb(double f)
{
    const double x = (f - 1000.0) / 1000.0;
    return std::max(-60.0, -12.0 * x * x);
}

class MaxtmxWarpTest : public MaxtmxFixture {
protected:
    // Transposition object (at 0 cents) with the envelope kept and envelope scaling on, whose
    // warp points are set before DSP starts (none when n is 0).
    MaxtmxTestObject* makeWarped(int n, const double* sources, const double* targets)
    {
        MaxtmxTestObject* x = make(4, "1 1024");
        if (x == nullptr)
            return nullptr;
        x->tmx.env_pres = 1;
        x->tmx.enable_envscale = 1;
        maxtmx_set_flags(&x->tmx, CF_KEEP_ENVELOPE | CF_ENV_SCALING | CF_ENVP, true);
        if (n > 0) {
            EXPECT_TRUE(maxtmx_set_env_warp(&x->tmx, n, sources, targets));
        }
        EXPECT_EQ(maxtmx_dsp_init(&x->tmx, 64, kWarpRate), 1);
        EXPECT_EQ(x->tmx.state.load(), MAXTMX_READY) << ::testing::PrintToString(lines_);
        return x;
    }
    // Runs `blocks` blocks of the harmonic input and returns the output.
    static std::vector<float> render(MaxtmxTestObject* x, int blocks, long& frame)
    {
        std::vector<float> in(64), out(64), all;
        for (int b = 0; b < blocks; ++b) {
            for (int j = 0; j < 64; ++j, ++frame) {
                double v = 0;
                for (int k = 1; k <= kWarpHarmonics; ++k) {
                    const double f = k * kWarpF0;
                    v += 0.05 * std::pow(10.0, maxtmxWarpLevelDb(f) / 20) * std::cos(2 * M_PI * f * frame / kWarpRate);
                }
                in[size_t(j)] = float(v);
            }
            maxtmxTestBlock(x, in.data(), out.data(), 64);
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    }
};

// Levels (dB) of harmonics 1 .. kWarpHarmonics of the output's last 9600 samples (40 periods), by
// correlation over whole periods; entry k - 1 for harmonic k.
std::vector<double> maxtmxWarpLevels(const std::vector<float>& out)
{
    const std::size_t n = 9600;
    const std::size_t first = out.size() - n;
    std::vector<double> levels;
    for (int k = 1; k <= kWarpHarmonics; ++k) {
        std::complex<double> sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            sum += double(out[first + i]) * std::polar(1.0, -2 * M_PI * k * kWarpF0 * double(i) / kWarpRate);
        levels.push_back(20 * std::log10(std::abs(sum) * 2 / double(n) + 1e-12));
    }
    return levels;
}

// The inverse of a piecewise-linear frequency map given by increasing points: the source
// frequency that lands on f.
double maxtmxWarpSourceOf(double f, const std::vector<double>& sources, const std::vector<double>& targets)
{
    for (std::size_t i = 0; i + 1 < targets.size(); ++i)
        if (f <= targets[i + 1])
            return sources[i] + (f - targets[i]) * (sources[i + 1] - sources[i]) / (targets[i + 1] - targets[i]);
    return f;
}

} // namespace

TEST_F(MaxtmxWarpTest, WarpMovesTheEnvelopeAlongTheFrequencyMap)
{
    // The input's harmonics follow a known envelope L; with the envelope kept and warped by the
    // map W, harmonic f comes out changed by L(W^-1(f)) - L(f) dB. Between 500 and 1500 Hz the
    // map moves every frequency up by 600 Hz (the peak at 1000 Hz lands on 1600 Hz); the layer
    // adds (sr/2, sr/2). The kernel's true envelope meets the harmonics' levels within about
    // 2 dB and the gain is the difference of two of its values, hence 3 dB (2.4 dB seen). Without
    // warp the envelope cancels and the output keeps the input's levels.
    const double sources[] = {0, 500, 1500, 3000};
    const double targets[] = {0, 1100, 2100, 3600};
    const std::vector<double> mapSources = {0, 500, 1500, 3000, kWarpRate / 2};
    const std::vector<double> mapTargets = {0, 1100, 2100, 3600, kWarpRate / 2};
    for (int points : {0, 4}) {
        SCOPED_TRACE(points);
        MaxtmxTestObject* x = makeWarped(points, sources, targets);
        ASSERT_NE(x, nullptr);
        long frame = 0;
        const int blocks = maxtmx_get_latency(&x->tmx) / 64 + 400;
        const std::vector<double> levels = maxtmxWarpLevels(render(x, blocks, frame));
        const double inputDb = 20 * std::log10(0.05);
        int top = 1;
        for (int k = 1; k <= 15; ++k) {  // up to 3 kHz
            const double f = k * kWarpF0;
            const double expected = points == 0 ? 0.0
                                                : maxtmxWarpLevelDb(maxtmxWarpSourceOf(f, mapSources, mapTargets)) -
                                                      maxtmxWarpLevelDb(f);
            const double gain = levels[size_t(k - 1)] - inputDb - maxtmxWarpLevelDb(f);
            EXPECT_NEAR(gain, expected, points == 0 ? 0.3 : 3.0) << f << " Hz";
            if (levels[size_t(k - 1)] > levels[size_t(top - 1)])
                top = k;
        }
        EXPECT_NEAR(top * kWarpF0, points == 0 ? 1000 : 1700, 100);
    }
}

TEST_F(MaxtmxWarpTest, WarpListsOfGrowingLengthAllocateNothing)
{
    const double start[] = {0, 1000};
    MaxtmxTestObject* x = makeWarped(2, start, start);
    ASSERT_NE(x, nullptr);
    long frame = 0;
    render(x, maxtmx_get_latency(&x->tmx) / 64 + 40, frame);
    // A new list every 8 blocks, each longer than the last (up to 200 points), while blocks run:
    // the whole blocks (push, kernel, fetch) are counted. The lists are made on this (main)
    // thread before the blocks, as a setter makes them.
    std::vector<double> sources, targets;
    std::size_t allocations = 0;
    std::vector<float> in(64, 0.0f), out(64);
    for (int points = 3; points <= 200; points = points * 3 / 2) {
        sources.clear();
        targets.clear();
        for (int i = 0; i < points; ++i) {
            sources.push_back(20000.0 * i / points);
            targets.push_back(21000.0 * i / points);
        }
        ASSERT_TRUE(maxtmx_set_env_warp(&x->tmx, points, sources.data(), targets.data()));
        for (int b = 0; b < 8; ++b) {
            for (int j = 0; j < 64; ++j, ++frame)
                in[size_t(j)] = 0.3f * float(std::sin(2 * M_PI * 220 * double(frame) / kWarpRate));
            pvtest::AllocationScope scope;
            maxtmxTestBlock(x, in.data(), out.data(), 64);
            allocations += scope.count();
        }
        ASSERT_NE(x->tmx.warp_held, nullptr);
        EXPECT_EQ(x->tmx.warp_held->count, points);
        maxtmx_collect_warp(&x->tmx);
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(x->tmx.state.load(), MAXTMX_READY);
}
