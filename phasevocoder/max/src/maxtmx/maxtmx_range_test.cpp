// The transposition the kernel receives stays inside the range the kernel was built for
// ("mintrans" .. "maxtrans"), whatever the stored transposition: sweeping the stored value across
// its whole range every block costs the audio thread no allocation, every block yields its full
// frame count and the output stays finite.

#include "maxtmx/maxtmx_testfixture.h"

#include "testsupport/alloc_counter.h"
#include "tmx/tmx_transform_interface.h"

#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace tmx_2_99_122;

namespace {

class MaxtmxRangeTest : public MaxtmxFixture {
protected:
    // A transposition object that keeps its envelope, started at 48 kHz with 64-frame blocks.
    MaxtmxTestObject* makeStarted(const char* box, double minTrans, double maxTrans)
    {
        MaxtmxTestObject* x = make(4, box);
        if (x == nullptr)
            return nullptr;
        x->tmx.env_pres = 1;
        x->tmx.min_trans = minTrans;
        x->tmx.max_trans = maxTrans;
        maxtmx_set_flags(&x->tmx, CF_KEEP_ENVELOPE, true);
        EXPECT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
        EXPECT_EQ(x->tmx.state.load(), MAXTMX_READY) << ::testing::PrintToString(lines_);
        return x;
    }
};

// Blocks of a harmonic tone with a click every 100 blocks; the transposition set before each.
struct MaxtmxRangeRun {
    std::size_t allocations = 0;
    int shortBlocks = 0;  // blocks whose kernel call yielded fewer frames than the block
    int silentBlocks = 0;  // blocks without fetched output
    long nonFinite = 0;
    float peak = 0;
};

MaxtmxRangeRun maxtmxRangeSweep(MaxtmxTestObject* x, int startBlocks, const std::vector<double>& cents)
{
    std::vector<float> in(64), out(64);
    MaxtmxRangeRun run;
    long frame = 0;
    auto block = [&](bool counted) {
        for (int j = 0; j < 64; ++j, ++frame) {
            const double t = double(frame) / 48000.0;
            float v = 0.2f * float(std::sin(2 * M_PI * 220 * t) + 0.5 * std::sin(2 * M_PI * 660 * t));
            if (frame % 6400 == 0)
                v = 0.9f;
            in[size_t(j)] = v;
        }
        const long fetched = x->fetched_blocks;
        int r = 0;
        {
            pvtest::AllocationScope scope;
            r = maxtmxTestBlock(x, in.data(), out.data(), 64);
            if (counted)
                run.allocations += scope.count();
        }
        if (!counted)
            return;
        if (r < 64)
            ++run.shortBlocks;
        if (x->fetched_blocks == fetched)
            ++run.silentBlocks;
        for (float v : out) {
            if (!std::isfinite(v))
                ++run.nonFinite;
            else
                run.peak = std::max(run.peak, std::fabs(v));
        }
    };
    for (int b = 0; b < startBlocks; ++b)
        block(false);
    for (double c : cents) {
        x->tmx.transpose = c;
        x->tmx.transpose_dirty.mark();
        block(true);
    }
    return run;
}

// -4800 to 4800 cents and back down, a new value every block, then jumps between the extremes.
std::vector<double> maxtmxRangeSweepValues()
{
    std::vector<double> cents;
    for (int b = 0; b <= 96; ++b)
        cents.push_back(-4800.0 + 100.0 * b);
    for (int b = 96; b >= 0; --b)
        cents.push_back(-4800.0 + 100.0 * b);
    for (int b = 0; b < 40; ++b)
        cents.push_back(b % 2 == 0 ? 4800.0 : -4800.0);
    return cents;
}

// The sweep once the start-up is over (20 blocks after the latency): no allocation, every block
// full, fetched and finite.
MaxtmxRangeRun maxtmxRangeSweepChecked(MaxtmxTestObject* x)
{
    const int startBlocks = maxtmx_get_latency(&x->tmx) / 64 + 20;
    const MaxtmxRangeRun run = maxtmxRangeSweep(x, startBlocks, maxtmxRangeSweepValues());
    EXPECT_EQ(run.allocations, 0u);
    EXPECT_EQ(run.shortBlocks, 0);
    EXPECT_EQ(run.silentBlocks, 0);
    EXPECT_EQ(run.nonFinite, 0);
    return run;
}

} // namespace

TEST_F(MaxtmxRangeTest, SweepAcrossTheStoredRangeAllocatesNothingAndYieldsFullBlocks)
{
    struct Case {
        const char* box;
        double minTrans, maxTrans;
    } cases[] = {
        {"1 256", -1200, 1200},  // the defaults
        {"1 1024", -1200, 1200},
        {"1 256", -4800, 4800},  // the widest range set at creation
        {"1 1024", -4800, 4800},
        {"1 1024", -4800, 1200},
        {"1 1024", -600, 4800},
        // Analysis hops below one sample at the top of the range (window / oversampling / 16):
        // 0.5 and 1/12 of a sample.
        {"1 256 0 32", -4800, 4800},
        {"1 64 0 48", -1200, 4800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " range " + std::to_string(c.minTrans) + " .. " + std::to_string(c.maxTrans));
        MaxtmxTestObject* x = makeStarted(c.box, c.minTrans, c.maxTrans);
        ASSERT_NE(x, nullptr);
        const MaxtmxRangeRun run = maxtmxRangeSweepChecked(x);
        EXPECT_LT(run.peak, 4.0f);
        EXPECT_EQ(x->tmx.state.load(), MAXTMX_READY);
        // What was stored stays as the setter stored it.
        EXPECT_EQ(double(x->tmx.transpose), -4800.0);
    }
}

TEST_F(MaxtmxRangeTest, EnvelopeTranspositionAtItsExtremesDuringTheSweep)
{
    // With the envelope transposed on its own, the kernel receives the envelope transposition
    // and the rest of the transposition separately; the signal's transposition stays limited,
    // the envelope's is not: moving the envelope four octaves needs no more of the kernel's
    // resources. (Its level follows the envelope ratio, so no peak bound applies here.)
    for (double envTrans : {-4800.0, 4800.0}) {
        SCOPED_TRACE(envTrans);
        MaxtmxTestObject* x = makeStarted("1 1024", -1200, 1200);
        ASSERT_NE(x, nullptr);
        x->tmx.enable_envtrans = 1;
        x->tmx.env_trans = envTrans;
        maxtmxRangeSweepChecked(x);
    }
}
