// The configured processor's warm-up: the first frames run on the building thread leave the
// processor as before its first input (the same output, sample for sample) and with every pool
// and work area of its frames made, so that the blocks that follow allocate nothing, also when
// the transposition first reaches the ends of its range.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/alloc_counter.h"
#include "tmx/tmx_cf_transform.h"
#include "tmx/tmx_processor_test.h"
#include "tmx/tmx_transform_interface.h"

namespace {

using namespace tmx_2_99_122;

constexpr int kWarmBlock = 64;

struct WarmUpCase {
    const char* name;
    int channels;
    int window;
    int fftOversampling;
    double oversampling;
    double range;  // cents, either way
    int flags;
    int mode;
};

// A harmonic tone with a click every 3000 frames, channel c at (c + 1) / channels of the level.
std::vector<float> warmUpSignal(int channels, int frames) {
    std::vector<float> v(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    for (int j = 0; j < frames; ++j) {
        double x = 0;
        for (int h = 1; h <= 6; ++h) x += std::sin(2 * M_PI * 196.0 * h * j / 48000.0) / h;
        if (j % 3000 == 1000) x += 1.5;
        for (int c = 0; c < channels; ++c)
            v[static_cast<std::size_t>(j * channels + c)] = static_cast<float>(0.3 * x * (c + 1) / channels);
    }
    return v;
}

// Blocks of the signal through the processor, a new transposition before each: the range's top,
// then its bottom, then values spread over it. The output read per block; the allocations of
// the processing calls counted.
std::vector<float> warmUpRun(TMX_handleS* h, const WarmUpCase& c, const std::vector<float>& in,
                             std::size_t& allocations) {
    const int frames = static_cast<int>(in.size()) / c.channels;
    std::vector<float> out, block(static_cast<std::size_t>(kWarmBlock * c.channels));
    std::uint32_t seed = 11;
    for (int b = 0; b * kWarmBlock + kWarmBlock <= frames; ++b) {
        seed = seed * 1664525u + 1013904223u;
        const double u = static_cast<double>(seed >> 8) / 16777216.0;
        tmx_set_transpose(h, b < 60 ? c.range : b < 120 ? -c.range : c.range * (2 * u - 1));
        const pvtest::AllocationScope scope;
        const int ready = tmx_process_f(h, in.data() + static_cast<std::size_t>(b * kWarmBlock * c.channels), kWarmBlock);
        const int got = ready >= kWarmBlock ? tmx_getOutput_f(h, block.data(), kWarmBlock) : 0;
        allocations += scope.count();
        EXPECT_GE(ready, 0) << c.name << " " << pvapitest::lastError();
        out.insert(out.end(), block.begin(), block.begin() + got * c.channels);
    }
    return out;
}

}  // namespace

TEST(ConfiguredProcessorWarmUp, LeavesTheOutputUnchangedAndTheBlocksWithoutAllocation) {
    const WarmUpCase cases[] = {
        {"transients, +-4800 cents", 2, 1024, 0, 4, 4800, CF_TRANSPOSE | CF_TRANSIENTS, 0},
        {"shape invariance, overlap 8", 2, 2048, 1, 8, 2400, CF_TRANSPOSE | CF_SHAPE, 0},
        {"kept envelope, stereo", 2, 512, 0, 4, 1200, CF_TRANSPOSE | CF_TRANSIENTS | CF_KEEP_ENVELOPE | CF_ICPS, 0},
        {"automatic domain", 1, 1024, 0, 4, 4800, CF_TRANSPOSE | CF_TRANSIENTS, 1},
    };
    for (const WarmUpCase& c : cases) {
        const std::vector<float> in = warmUpSignal(c.channels, 48000);
        auto make = [&] {
            return pvapitest::Processor(tmx_init_cf_transform_sr(c.channels, c.window, c.fftOversampling, 48000, 48000,
                                                                 kWarmBlock, c.range, c.oversampling, c.flags, c.mode, 1));
        };
        const pvapitest::Processor cold = make(), warm = make();
        ASSERT_TRUE(cold && warm) << c.name << " " << pvapitest::lastError();
        EXPECT_TRUE(tmx_warm_up(warm.get(), kWarmBlock, 8192)) << c.name;
        std::size_t coldAllocations = 0, warmAllocations = 0;
        const std::vector<float> expected = warmUpRun(cold.get(), c, in, coldAllocations);
        const std::vector<float> got = warmUpRun(warm.get(), c, in, warmAllocations);
        ASSERT_GT(expected.size(), in.size() / 2) << c.name;
        EXPECT_TRUE(got == expected) << c.name;
        EXPECT_EQ(warmAllocations, 0u) << c.name;
        EXPECT_GT(coldAllocations, 0u) << c.name;  // what the warm-up moves out of the blocks
    }
}
