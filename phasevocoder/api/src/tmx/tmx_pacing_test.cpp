// Paced output: a processor told that its caller reads every block a latency behind its input
// (it then spreads the output that a jump of the transposition releases at once over the blocks
// that follow; the transposer benchmark times it) still has every block's output ready in time,
// the same signal as without pacing (up to the rounding of the resampler's positions), and
// allocates and frees nothing in any block after the warm-up, paced or not. Only the processor's
// calls are counted: the test's own output vector grows outside the counted span.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "testsupport/alloc_counter.h"
#include "tmx/tmx_cf_transform.h"
#include "tmx/tmx_processor_test.h"
#include "tmx/tmx_transform_interface.h"

namespace {

constexpr int kPaceBlock = 64;
constexpr int kPaceWindow = 1024;
constexpr double kPaceRange = 4800;  // cents, either way

struct PaceRun {
    std::vector<float> out;     // what the caller read, from the first block after the latency
    int late = 0;               // blocks after the latency whose output was not ready
    int blocksWithHeapUse = 0;  // blocks whose processing allocated or freed
    std::string firstHeapUse;   // that of the first such block, with the stacks
};

// Speech-like input: a tone whose pitch glides, with a click every 2000 frames.
std::vector<float> paceSignal(int frames) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    double phase = 0;
    for (int j = 0; j < frames; ++j) {
        phase += 2 * M_PI * (150.0 + 60.0 * std::sin(2 * M_PI * j / 24000.0)) / 48000.0;
        double x = 0;
        for (int h = 1; h <= 8; ++h) x += std::sin(h * phase) / h;
        if (j % 2000 == 700) x += 1.5;
        v[static_cast<std::size_t>(j)] = static_cast<float>(0.3 * x);
    }
    return v;
}

// Blocks through a warmed-up processor as a live host runs it: a random transposition over the
// range before each block, the output read once `latency` frames have gone in.
PaceRun paceRun(const std::vector<float>& in, bool paced) {
    PaceRun run;
    const pvapitest::Processor p(tmx_init_cf_transform_sr(1, kPaceWindow, 0, 48000, 48000, kPaceBlock, kPaceRange, 4,
                                                          CF_TRANSPOSE | CF_TRANSIENTS, 0, 1));
    EXPECT_TRUE(p) << pvapitest::lastError();
    if (!p) return run;
    const double t = std::trunc(kPaceWindow / 4.0 + tmx_getMaxDelay(p.get(), -kPaceRange));
    const int latency = kPaceBlock * static_cast<int>(std::ceil(t / kPaceBlock));
    EXPECT_TRUE(tmx_warm_up(p.get(), kPaceBlock, latency + kPaceWindow));
    if (paced) tmx_set_output_pacing(p.get(), latency - kPaceBlock, 4 * kPaceBlock);
    std::vector<float> block(kPaceBlock);
    std::uint32_t seed = 5;
    for (int b = 0; (b + 1) * kPaceBlock <= static_cast<int>(in.size()); ++b) {
        seed = seed * 1664525u + 1013904223u;
        const double cents = kPaceRange * (2.0 * static_cast<double>(seed >> 8) / 16777216.0 - 1.0);
        tmx_set_transpose(p.get(), cents);
        const bool read = (b + 1) * kPaceBlock > latency;
        int ready = 0;
        {
            const pvtest::AllocationTrace trace;
            const pvtest::AllocationScope scope;
            ready = tmx_process_f(p.get(), in.data() + static_cast<std::size_t>(b) * kPaceBlock, kPaceBlock);
            if (read && ready >= kPaceBlock) tmx_getOutput_f(p.get(), block.data(), kPaceBlock);
            if (scope.count() + scope.frees() > 0 && run.blocksWithHeapUse++ == 0) {
                run.firstHeapUse = "block ";
                run.firstHeapUse += std::to_string(b);
                run.firstHeapUse += ", transposition ";
                run.firstHeapUse += std::to_string(cents);
                run.firstHeapUse += ":\n";
                run.firstHeapUse += trace.stacks();
            }
        }
        if (read) {
            if (ready < kPaceBlock)
                ++run.late;
            else
                run.out.insert(run.out.end(), block.begin(), block.end());
        }
    }
    return run;
}

}  // namespace

TEST(PacedOutput, KeepsEveryBlockInTimeAndTheSignal) {
    const std::vector<float> in = paceSignal(5 * 48000);
    const PaceRun free = paceRun(in, false), paced = paceRun(in, true);
    ASSERT_EQ(free.late, 0);
    EXPECT_EQ(paced.late, 0);
    EXPECT_EQ(free.blocksWithHeapUse, 0) << free.firstHeapUse;
    EXPECT_EQ(paced.blocksWithHeapUse, 0) << paced.firstHeapUse;
    ASSERT_EQ(paced.out.size(), free.out.size());
    float peak = 0, error = 0;
    for (std::size_t i = 0; i < free.out.size(); ++i) {
        peak = std::max(peak, std::fabs(free.out[i]));
        error = std::max(error, std::fabs(paced.out[i] - free.out[i]));
    }
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(error, 1e-4f * peak);
}
