// Paced output and frames: a processor told that its caller reads every block a latency behind
// its input (it then spreads the output, the analysis frames that a jump of the transposition
// releases at once and the input frames that short hops bring in over the blocks that follow;
// the transposer benchmark times it) still has every block's output ready in time, the same
// samples as without pacing to its last one, whatever the host's block size, and allocates and
// frees nothing in any block after the warm-up, paced or not. Only the processor's calls are counted: the test's own output vector
// grows outside the counted span.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analyser/fft.h"
#include "modules/canal.h"
#include "testsupport/alloc_counter.h"
#include "tmx/tmx_cf_transform.h"
#include "tmx/tmx_processor_test.h"
#include "tmx/tmx_transform_interface.h"

namespace {

constexpr int kPaceBlock = 64;
constexpr int kPaceWindow = 1024;
constexpr double kPaceRange = 4800;  // cents, either way

// How a run is paced: not at all, the output only (the resampler), or the analysis frames too.
enum class Pacing { None, Output, Frames };

struct PaceSettings {
    int channels = 1;
    int mode = 0;                 // transposition mode: 0 resampling ("time"), 2 spectral ("freq")
    Pacing pacing = Pacing::None;
    int block = kPaceBlock;       // frames per processing call
    int hold = kPaceBlock;        // frames each random transposition lasts (a multiple of block)
    int budget = 1;               // frames a channel per call (frame pacing)
    double cents = NAN;           // a transposition held throughout, or random ones
    // Frame pacing stops before the first block from this one on that follows a block after which
    // cut frames were held back (-1: never).
    int pacingOffAt = -1;
};

struct PaceRun {
    std::vector<float> out;     // what the caller read, from the first block after the latency
    int late = 0;               // blocks after the latency whose output was not ready
    int blocksWithHeapUse = 0;  // blocks whose processing allocated or freed
    std::string firstHeapUse;   // that of the first such block, with the stacks
    int blocksHolding = 0;      // blocks after which an analysis held finished frames back
    int blocksHoldingInput = 0;  // blocks after which an input channel held cut frames back
    int mostHeldInput = 0;       // the most cut frames an input channel held back after a block
    int inputRoom = 0;           // the cut frames an input channel has room to hold back
    std::vector<float> tail;     // what the end of the input (tmx_finish) delivered after them
    int heldWhenPacingStopped = 0;  // cut frames held back when frame pacing stopped
    int heldAfterPacingOff = 0;     // and after the block that followed
};

// Speech-like input: a tone whose pitch glides, with a click every 2000 frames; channel c the
// same c x 700 frames later.
std::vector<float> paceSignal(int frames, int channels = 1) {
    std::vector<float> v(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    double phase = 0;
    for (int j = 0; j < frames + 700 * channels; ++j) {
        phase += 2 * M_PI * (150.0 + 60.0 * std::sin(2 * M_PI * j / 24000.0)) / 48000.0;
        double x = 0;
        for (int h = 1; h <= 8; ++h) x += std::sin(h * phase) / h;
        if (j % 2000 == 700) x += 1.5;
        for (int c = 0; c < channels; ++c) {
            const int k = j - 700 * c;
            if (k >= 0 && k < frames)
                v[static_cast<std::size_t>(k) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                    static_cast<float>(0.3 * x);
        }
    }
    return v;
}

// Whether an analysis of the processor holds finished frames back after the last call.
bool paceHolding(const pvapitest::Processor& p, int channels) {
    const auto* g = static_cast<const Globals*>(pvapitest::processorInfo(p).handle);
    for (int c = 0; c < channels && c < static_cast<int>(g->ffts1.size()); ++c)
        if (g->ffts1[static_cast<std::size_t>(c)] && g->ffts1[static_cast<std::size_t>(c)]->paceHolding()) return true;
    return false;
}

// The most cut frames an input channel of the processor holds back after the last call, or
// (room) has room for.
int heldInput(const pvapitest::Processor& p, bool room = false) {
    const auto* g = static_cast<const Globals*>(pvapitest::processorInfo(p).handle);
    int most = 0;
    for (const Canal_Num_Mem* in : g->paceInputs)
        if (in) most = std::max(most, room ? in->holdCapacity() : in->heldFrames());
    return most;
}

// Blocks through a warmed-up processor as a live host runs it: a random transposition over the
// range every s.hold frames, set before the block it starts, the output read once `latency`
// frames have gone in; then the end of the input, all that it delivers read.
PaceRun paceRun(const std::vector<float>& in, const PaceSettings& s) {
    PaceRun run;
    const pvapitest::Processor p(tmx_init_cf_transform_sr(s.channels, kPaceWindow, 0, 48000, 48000, s.block, kPaceRange,
                                                          4, CF_TRANSPOSE | CF_TRANSIENTS, s.mode, 1));
    EXPECT_TRUE(p) << pvapitest::lastError();
    if (!p) return run;
    const double t = std::trunc(kPaceWindow / 4.0 + tmx_getMaxDelay(p.get(), -kPaceRange));
    const int latency = s.block * static_cast<int>(std::ceil(t / s.block));
    EXPECT_TRUE(tmx_warm_up(p.get(), s.block, latency + kPaceWindow));
    if (s.pacing != Pacing::None) tmx_set_output_pacing(p.get(), latency - s.block, 4 * s.block);
    if (s.pacing == Pacing::Frames) tmx_set_frame_pacing(p.get(), s.budget);
    const auto channels = static_cast<std::size_t>(s.channels);
    std::vector<float> block(static_cast<std::size_t>(s.block) * channels);
    std::uint32_t seed = 5;
    const int frames = static_cast<int>(in.size() / channels);
    for (int b = 0; (b + 1) * s.block <= frames; ++b) {
        const int start = b * s.block;
        const bool stopping = s.pacingOffAt >= 0 && b >= s.pacingOffAt && run.heldWhenPacingStopped == 0 &&
                              s.pacing == Pacing::Frames && heldInput(p) > 0;
        if (stopping) {
            run.heldWhenPacingStopped = heldInput(p);
            tmx_set_frame_pacing(p.get(), -1);
        }
        if (start % s.hold == 0) {
            seed = seed * 1664525u + 1013904223u;
            const double random = kPaceRange * (2.0 * static_cast<double>(seed >> 8) / 16777216.0 - 1.0);
            tmx_set_transpose(p.get(), std::isnan(s.cents) ? random : s.cents);
        }
        const bool read = start + s.block > latency;
        int ready = 0;
        {
            const pvtest::AllocationTrace trace;
            const pvtest::AllocationScope scope;
            ready = tmx_process_f(p.get(), in.data() + static_cast<std::size_t>(start) * channels, s.block);
            if (read && ready >= s.block) tmx_getOutput_f(p.get(), block.data(), s.block);
            if (scope.count() + scope.frees() > 0 && run.blocksWithHeapUse++ == 0) {
                run.firstHeapUse = "block ";
                run.firstHeapUse += std::to_string(b);
                run.firstHeapUse += ":\n";
                run.firstHeapUse += trace.stacks();
            }
        }
        if (paceHolding(p, s.channels)) ++run.blocksHolding;
        const int held = heldInput(p);
        if (held > 0) ++run.blocksHoldingInput;
        run.mostHeldInput = std::max(run.mostHeldInput, held);
        if (stopping) run.heldAfterPacingOff = held;
        if (read) {
            if (ready < s.block)
                ++run.late;
            else
                run.out.insert(run.out.end(), block.begin(), block.end());
        }
    }
    run.inputRoom = heldInput(p, true);
    std::vector<float> rest(4096 * channels);
    for (int got; tmx_finish(p.get(), 4096) > 0 && (got = tmx_getOutput_f(p.get(), rest.data(), 4096)) > 0;)
        run.tail.insert(run.tail.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(got) * s.channels);
    return run;
}

// The largest difference between two runs' outputs over the first one's peak (0 when equal,
// infinite when their lengths differ or the first is silent).
float paceError(const PaceRun& a, const PaceRun& b) {
    if (a.out.size() != b.out.size()) return INFINITY;
    float peak = 0, error = 0;
    for (std::size_t i = 0; i < a.out.size(); ++i) {
        peak = std::max(peak, std::fabs(a.out[i]));
        error = std::max(error, std::fabs(b.out[i] - a.out[i]));
    }
    return peak > 0.1f ? error / peak : INFINITY;
}

}  // namespace

// Paced output, and paced frames: the frames a jump finishes at once wait for later blocks, and
// so do the input frames that short hops bring in (with a budget of no frames, a frame goes on
// only for the output due, and the input frames fill all the room made for them; with a budget
// they may too, the oldest then going on at once). Every block's output is still ready in time,
// and nothing allocates. With the frames paced the output is the same samples as with the output
// paced alone (the frames, their order and their stages are the same, only the block that runs
// them changes), to the last sample the end of the input delivers, also when pacing stops while
// frames wait; both are the unpaced output sample for sample (the resampler's positions do not
// depend on where its runs stop). In the frequency domain the output is due within a window of
// the input: the cut frames go on at once, and the budgets take the finished frames as they come.
TEST(PacedOutput, KeepsEveryBlockInTimeAndTheSignal) {
    struct Case {
        int channels;
        int seconds;
        int budget;
        double cents;     // held, or NaN: random jumps
        int mode;         // 0 resampling, 2 spectral
        int pacingOffAt;  // frame pacing stops at the first block from this one on with frames held (-1: never)
        int holdingInput;  // blocks that end with cut frames held back, at least
    };
    for (const Case& c : {Case{1, 5, 1, NAN, 0, -1, 200}, Case{3, 3, 1, NAN, 0, -1, 500}, Case{2, 3, 0, NAN, 0, -1, 1000},
                          Case{1, 3, 0, -kPaceRange, 0, -1, 1000}, Case{1, 2, 0, kPaceRange, 0, -1, 1000},
                          Case{2, 3, 1, NAN, 2, -1, 0}, Case{2, 3, 1, NAN, 0, 1200, 200}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, budget " << c.budget << ", " << c.cents
                                        << " cents, mode " << c.mode << ", pacing off at " << c.pacingOffAt);
        PaceSettings s;
        s.channels = c.channels;
        s.budget = c.budget;
        s.cents = c.cents;
        s.mode = c.mode;
        s.pacingOffAt = c.pacingOffAt;
        const std::vector<float> in = paceSignal(c.seconds * 48000, s.channels);
        const PaceRun free = paceRun(in, s);
        s.pacing = Pacing::Output;
        const PaceRun output = paceRun(in, s);
        s.pacing = Pacing::Frames;
        const PaceRun frames = paceRun(in, s);
        ASSERT_EQ(free.late, 0);
        EXPECT_EQ(output.late, 0);
        EXPECT_EQ(frames.late, 0);
        for (const PaceRun* run : {&free, &output, &frames})
            EXPECT_EQ(run->blocksWithHeapUse, 0) << run->firstHeapUse;
        EXPECT_EQ(output.blocksHolding + output.blocksHoldingInput, 0);
        EXPECT_GE(frames.blocksHolding, c.mode == 0 ? 51 : 0);
        EXPECT_GE(frames.blocksHoldingInput, c.holdingInput);
        EXPECT_GT(frames.inputRoom, 0);
        EXPECT_LE(frames.mostHeldInput, frames.inputRoom);
        EXPECT_TRUE(c.budget != 0 || frames.mostHeldInput == frames.inputRoom) << frames.mostHeldInput;
        EXPECT_EQ(frames.heldWhenPacingStopped > 0, c.pacingOffAt >= 0);
        EXPECT_EQ(frames.heldAfterPacingOff, 0);
        EXPECT_EQ(paceError(free, output), 0.0f);
        EXPECT_TRUE(free.out == output.out);
        EXPECT_TRUE(free.tail == output.tail);
        EXPECT_TRUE(frames.out == output.out);
        EXPECT_GT(output.tail.size(), 0u);
        EXPECT_TRUE(frames.tail == output.tail);
    }
}

// The host's block size changes no sample:
// blocks of 64 and 128 frames, frames paced, the transposition jumping every 128 frames.
TEST(PacedFrames, OutputDoesNotDependOnTheBlockSize) {
    PaceSettings s;
    s.channels = 3;
    s.pacing = Pacing::Frames;
    s.hold = 128;
    const std::vector<float> in = paceSignal(3 * 48000, s.channels);
    const PaceRun small = paceRun(in, s);
    s.block = 128;
    const PaceRun large = paceRun(in, s);
    EXPECT_EQ(small.late, 0);
    EXPECT_EQ(large.late, 0);
    for (const PaceRun* run : {&small, &large}) {
        EXPECT_GT(run->blocksHolding, 50);
        EXPECT_GT(run->blocksHoldingInput, 50);
    }
    // Both read the output from its first sample on, to its end (a latency rounded up to the
    // larger block reads fewer blocks, and the end of the input delivers more).
    PaceRun whole[2];
    for (int k = 0; k < 2; ++k) {
        const PaceRun& run = k == 0 ? small : large;
        whole[k].out = run.out;
        whole[k].out.insert(whole[k].out.end(), run.tail.begin(), run.tail.end());
    }
    ASSERT_GT(large.out.size(), 0u);
    EXPECT_EQ(paceError(whole[0], whole[1]), 0.0f);
    EXPECT_TRUE(whole[0].out == whole[1].out);
}

// Every channel's hop falls in the same call (the channels are cut on one grid): with the frames
// paced, each call takes on about the mean of each kind of frame (input frames, finished frames),
// so that the channels' work spreads over the calls of the hop, where unpaced one call in two or
// three takes every channel's frame. The output is the same samples as with the output paced
// alone, every block in time, nothing allocated; at the lowest transposition of the range (the
// least slack before the output is due, where little can wait) as well.
TEST(PacedFrames, ChannelsWhoseHopsFallInOneCallSpreadOverTheCallsOfTheHop) {
    constexpr int kChannels = 12;
    for (const double cents : {700.0, 0.0, -1200.0}) {
        // At the lowest transposition of the range the output is due soonest: what it needs goes
        // on whatever the budget, so a call may take up to every channel's frame.
        const bool lowest = cents == -1200.0;
        SCOPED_TRACE(testing::Message() << cents << " cents");
        struct Run {
            std::vector<float> out;
            int late = 0;
            int heapUse = 0;
            std::int64_t mostTaken[2] = {0, 0};  // input frames, finished frames in one call
            std::int64_t taken[2] = {0, 0};      // in all
            int calls = 0;
        };
        auto run = [&](bool frames) {
            Run r;
            const pvapitest::Processor p(tmx_init_cf_transform_sr(kChannels, kPaceWindow, 0, 48000, 48000, kPaceBlock,
                                                                  1200, 4, CF_TRANSPOSE, 0, 1));
            EXPECT_TRUE(p) << pvapitest::lastError();
            if (!p) return r;
            const double t = std::trunc(kPaceWindow / 4.0 + tmx_getMaxDelay(p.get(), -1200));
            const int latency = kPaceBlock * static_cast<int>(std::ceil(t / kPaceBlock));
            EXPECT_TRUE(tmx_warm_up(p.get(), kPaceBlock, latency + kPaceWindow));
            tmx_set_output_pacing(p.get(), latency - kPaceBlock, 4 * kPaceBlock);
            if (frames) tmx_set_frame_pacing(p.get(), 1);
            tmx_set_transpose(p.get(), cents);
            const auto* g = static_cast<const Globals*>(pvapitest::processorInfo(p).handle);
            const std::vector<float> in = paceSignal(60000, kChannels);
            std::vector<float> block(static_cast<std::size_t>(kPaceBlock) * kChannels);
            for (int b = 0; (b + 1) * kPaceBlock * kChannels <= static_cast<int>(in.size()); ++b) {
                const bool read = (b + 1) * kPaceBlock > latency;
                int ready = 0;
                {
                    const pvtest::AllocationScope scope;
                    ready = tmx_process_f(p.get(), in.data() + static_cast<std::size_t>(b) * block.size(), kPaceBlock);
                    if (read && ready >= kPaceBlock) tmx_getOutput_f(p.get(), block.data(), kPaceBlock);
                    r.heapUse += scope.count() + scope.frees() > 0;
                }
                if (read && ready < kPaceBlock) ++r.late;
                if (read && ready >= kPaceBlock) r.out.insert(r.out.end(), block.begin(), block.end());
                // From half a second on: the budgets have followed what comes in.
                if (!frames || b < 24000 / kPaceBlock) continue;
                ++r.calls;
                for (int k = 0; k < 2; ++k) {
                    const tmx_2_99_122::PaceBudget& budget = k == 0 ? g->paceBudgets.input : g->paceBudgets.finished;
                    r.mostTaken[k] = std::max(r.mostTaken[k], budget.call - budget.left);
                    r.taken[k] += budget.call - budget.left;
                }
            }
            return r;
        };
        const Run output = run(false), frames = run(true);
        EXPECT_EQ(output.late, 0);
        EXPECT_EQ(frames.late, 0);
        EXPECT_EQ(output.heapUse + frames.heapUse, 0);
        ASSERT_GT(frames.out.size(), 0u);
        EXPECT_TRUE(frames.out == output.out);
        for (int k = 0; k < 2; ++k) {
            // Each channel's frame every hop (at least every eight calls), each of both kinds.
            const double mean = double(frames.taken[k]) / frames.calls;
            EXPECT_GE(mean, kChannels / 8.0) << "kind " << k;
            // At most a quarter more than the mean in any call (and a frame for the rounding), where
            // unpaced the call of the hop takes all of them.
            const double most = lowest ? kChannels : std::ceil(1.25 * mean) + 1;
            EXPECT_LE(frames.mostTaken[k], most) << "kind " << k << ", mean " << mean;
        }
    }
}
