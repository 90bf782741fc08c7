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

class MaxtmxLayerTest : public MaxtmxFixture {
protected:
    // A transposition object whose kernel starts: the envelope is kept while transposing.
    MaxtmxTestObject* makeTransposer(const char* box = "1 256")
    {
        MaxtmxTestObject* x = make(4, box);
        x->tmx.env_pres = 1;
        maxtmx_set_flags(&x->tmx, CF_KEEP_ENVELOPE, true);
        return x;
    }
    // Runs blocks of a 440 Hz sine; returns the number of blocks that output silence.
    int run(MaxtmxTestObject* x, int blocks, int n = 64)
    {
        const long channels = long(x->tmx.channels);
        std::vector<float> in(size_t(n * channels)), out(in.size());
        int silent = 0;
        for (int b = 0; b < blocks; ++b) {
            for (int j = 0; j < n; ++j)
                for (long c = 0; c < channels; ++c)
                    in[size_t(j * channels + c)] = 0.5f * float(std::sin(2 * M_PI * 440 * (b * n + j) / 48000.0));
            const int idleBefore = x->tmx.idle_frames.load();
            maxtmxTestBlock(x, in.data(), out.data(), n);
            if (x->tmx.idle_frames.load() != idleBefore)
                ++silent;
            for (float v : out)
                EXPECT_TRUE(std::isfinite(v));
        }
        return silent;
    }
};

TEST_F(MaxtmxLayerTest, CreationArgumentsTakeDefaultsAndClampWithMessages)
{
    struct Case {
        int mode;
        const char* box;
        int64_t channels, window, fftOver;
        double overSamp;
        std::vector<std::string> lines;
    } cases[] = {
        {4, "", 1, 1024, 0, 4, {}},
        // The oversampling factor is clamped to its range, then refused: the transposing kernel
        // takes factors up to 48, so the default stays.
        {4, "2000 32 5 100", 1024, 64, 3, 4,
         {"error maxtmx.test4: argument channels too big (set to 1024.000000)",
          "error maxtmx.test4: argument window size too small (set to 64.000000)",
          "error maxtmx.test4: argument frequency oversampling too big (set to 3.000000)",
          "error maxtmx.test4: argument oversamp too big (set to 64.000000)",
          "error maxtmx.test4: oversamp 64 refused: option -oversamp x,syntskip accepts values from 3 to 64, not "
          "85.3333 (the transposing kernel's synthesis skip is oversamp / 0.75, so oversamp takes up to 48); "
          "oversamp stays 4"}},
        {4, "1 1024 0 48", 1, 1024, 0, 48, {}},
        // Cross synthesis writes the factor alone, without a synthesis skip: the argument's range
        // holds.
        {5, "1 1024 0 64", 1, 1024, 0, 64, {}},
        // Floats truncate toward zero in the first three positions, not in the fourth; symbols
        // keep the default without a message; arguments past the fourth are ignored.
        {4, "2.9 1000.7 1.5 3.5 77", 2, 1000, 1, 3.5, {}},
        {4, "foo 512", 1, 512, 0, 4, {}},
        {4, "0 -1 -2 2", 1, 64, 0, 3,
         {"error maxtmx.test4: argument channels too small (set to 1.000000)",
          "error maxtmx.test4: argument window size too small (set to 64.000000)",
          "error maxtmx.test4: argument frequency oversampling too small (set to 0.000000)",
          "error maxtmx.test4: argument oversamp too small (set to 3.000000)"}},
        // The stored-sound modes take the source name first.
        {0, "snd 4 512", 4, 512, 0, 4, {}},
        {1, "7 3", 3, 1024, 0, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " mode " + std::to_string(c.mode));
        take();
        MaxtmxTestObject* x = make(c.mode, c.box);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(x->tmx.channels, c.channels);
        EXPECT_EQ(x->tmx.window_size, c.window);
        EXPECT_EQ(x->tmx.fft_over, c.fftOver);
        EXPECT_EQ(x->tmx.over_samp, c.overSamp);
        EXPECT_EQ(take(), c.lines);
        EXPECT_EQ(x->tmx.state.load(), MAXTMX_PENDING);
        EXPECT_EQ(x->tmx.handle.load(), nullptr);
    }
    EXPECT_EQ(make(0, "snd")->tmx.source.bufferName, gensym("snd"));
    // Transposition is on in the transposition family only.
    EXPECT_EQ(make(4, "")->tmx.flags, CF_TRANSPOSE);
    EXPECT_EQ(make(5, "")->tmx.flags, 0);
    EXPECT_EQ(make(5, "")->tmx.enable_transpose, 0);
}

TEST_F(MaxtmxLayerTest, SwitchValuesOfOneAtom)
{
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"1", 1}, {"0", 0}, {"-3", 1}, {"0.9", 0}, {"-0.5", 0}, {"1.5", 1}, {"yes", 1}, {"on", 1},
        {"true", 1}, {"enable", 1}, {"no", 0}, {"off", 0}, {"false", 0}, {"disable", 0}, {"maybe", -1},
        {"ON", -1},
    };
    for (const Case& c : cases) {
        std::vector<t_atom> atoms;
        std::string error;
        ASSERT_TRUE(maxsdk::host::parseText(c.text, atoms, error));
        ASSERT_EQ(atoms.size(), 1u);
        EXPECT_EQ(maxtmx_get_boolean(&atoms[0]), c.expected) << c.text;
    }
    t_atom nan;
    atom_setfloat(&nan, NAN);
    EXPECT_EQ(maxtmx_get_boolean(&nan), -1);
    EXPECT_EQ(maxtmx_get_boolean(nullptr), -1);
}

TEST_F(MaxtmxLayerTest, DspStartCreatesTheHandleAndKeepsItForTheSameSettings)
{
    MaxtmxTestObject* x = makeTransposer();
    EXPECT_EQ(maxtmx_get_latency(&x->tmx), 0);  // no handle yet
    EXPECT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
    TMX_handleS* const h = x->tmx.handle.load();
    ASSERT_NE(h, nullptr) << ::testing::PrintToString(take());
    EXPECT_EQ(x->tmx.state.load(), MAXTMX_READY);

    // The latency is the window over the oversampling plus the kernel's maximum delay, rounded
    // up to whole vectors.
    const int latency = maxtmx_get_latency(&x->tmx);
    const int delay = tmx_getMaxDelay(h, -1200);
    EXPECT_EQ(latency % 64, 0);
    EXPECT_GE(latency, 256 / 4 + delay);
    EXPECT_LT(latency, 256 / 4 + delay + 64);
    EXPECT_EQ(x->tmx.start_countdown.load(), latency);

    // The first latency / 64 blocks fetch nothing; every block after does.
    EXPECT_EQ(run(x, latency / 64 + 4), 0);
    EXPECT_EQ(x->fetched_blocks, 4);

    // The same rate and vector size keep the handle (and the blocks go on).
    EXPECT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 0);
    EXPECT_EQ(x->tmx.handle.load(), h);
    // Another vector size re-creates it.
    EXPECT_EQ(maxtmx_dsp_init(&x->tmx, 128, 48000), 1);
    EXPECT_NE(x->tmx.handle.load(), nullptr);
    EXPECT_EQ(maxtmx_get_latency(&x->tmx) % 128, 0);
}

TEST(MaxtmxLatencyRule, DelayRoundedUpToWholeVectors)
{
    struct Case {
        int64_t window;
        double overSamp;
        int maxDelay;
        long vector;
        int latency;
    };
    const Case cases[] = {
        {1024, 4, 300, 64, 576},  // 256 + 300 = 556, up to 9 vectors
        {1024, 4, 320, 64, 576},  // exactly 9 vectors: no extra one
        {1024, 4, 321, 64, 640},
        {1000, 3, 300, 64, 640},  // 633.33 truncated to 633
        {1024, 4, 300, 100, 600},
        {1024, 4, 300, 1, 556},
        {1024, 4, 300, 0, 0},
        {1024, 4, 300, -64, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maxtmx_latency_frames(c.window, c.overSamp, c.maxDelay, c.vector), c.latency)
            << c.window << " / " << c.overSamp << " + " << c.maxDelay << ", vector " << c.vector;
}

TEST_F(MaxtmxLayerTest, ReinitialisationWaitsForTheBlockHoldingTheHandle)
{
    MaxtmxTestObject* x = makeTransposer();
    ASSERT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
    TMX_handleS* held = maxtmx_dsp_get_handle(&x->tmx);
    ASSERT_NE(held, nullptr);
    take();

    // A structural change while a block holds the handle: no new block takes it...
    maxtmx_set_flags(&x->tmx, CF_TRANSIENTS, true);
    EXPECT_EQ(x->tmx.state.load(), MAXTMX_PENDING);
    EXPECT_EQ(maxtmx_dsp_get_handle(&x->tmx), nullptr);
    EXPECT_EQ(x->tmx.use_count.load(), 1);  // the refused block gave its count back
    // ...and the queue element re-queues itself instead of destroying it.
    maxtmx_handle_reinit(&x->tmx);
    EXPECT_EQ(x->tmx.handle.load(), held);
    EXPECT_TRUE(maxsdk::host::mainThreadWorkDue());

    // The block ends; the next run re-creates the handle and tells the outlet.
    maxtmx_dsp_release_handle(&x->tmx);
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(x->tmx.state.load(), MAXTMX_READY);
    EXPECT_NE(x->tmx.handle.load(), nullptr);
    EXPECT_EQ(take(), std::vector<std::string>{"outlet 0: reinitialized"});

    // While pending, blocks output silence and count idle frames.
    maxtmx_request_reinit(&x->tmx);
    maxtmx_request_reinit(&x->tmx);
    EXPECT_EQ(run(x, 3, 100), 3);
    EXPECT_EQ(x->tmx.idle_frames.load(), 300);
    maxsdk::host::serviceMainThread();  // two requests, one re-initialisation
    EXPECT_EQ(take(), std::vector<std::string>{"outlet 0: reinitialized"});
    EXPECT_EQ(x->tmx.idle_frames.load(), 0);
    EXPECT_EQ(run(x, 2), 0);
}

TEST_F(MaxtmxLayerTest, FailedObjectGivesTheCountBackAndReinitialisesOnAChange)
{
    MaxtmxTestObject* x = makeTransposer();
    ASSERT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
    ASSERT_NE(maxtmx_dsp_get_handle(&x->tmx), nullptr);
    take();
    // A kernel failure in the block: failed state, the message, and the count given back.
    maxtmx_error(&x->tmx, "perform: ");
    maxtmx_dsp_release_handle(&x->tmx);
    EXPECT_EQ(x->tmx.state.load(), MAXTMX_FAILED);
    EXPECT_EQ(x->tmx.use_count.load(), 0);
    const std::vector<std::string> lines = take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("error maxtmx.test4: perform: ", 0), 0u) << lines[0];
    EXPECT_EQ(run(x, 2), 2);

    // A structural change re-creates the handle at once (it is not re-queued forever).
    maxtmx_request_reinit(&x->tmx);
    EXPECT_EQ(maxsdk::host::serviceMainThread(), 1);
    EXPECT_EQ(x->tmx.state.load(), MAXTMX_READY);
    EXPECT_EQ(take(), std::vector<std::string>{"outlet 0: reinitialized"});

    // A change asked for while a block holds the handle, the block then failing: the change
    // is not lost, its re-initialisation replaces the failed kernel.
    ASSERT_NE(maxtmx_dsp_get_handle(&x->tmx), nullptr);
    maxtmx_request_reinit(&x->tmx);
    maxtmx_error(&x->tmx, "perform: ");
    maxtmx_dsp_release_handle(&x->tmx);
    EXPECT_EQ(x->tmx.state.load(), MAXTMX_PENDING);
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(x->tmx.state.load(), MAXTMX_READY);
    const std::vector<std::string> after = take();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].rfind("error maxtmx.test4: perform: ", 0), 0u) << after[0];
    EXPECT_EQ(after[1], "outlet 0: reinitialized");
    EXPECT_EQ(run(x, 2), 0);
}

TEST_F(MaxtmxLayerTest, CreationFailureIsReportedAndBlocksStaySilent)
{
    // A window the kernel refuses (one sample, below what creation lets through): a creation
    // failure at DSP start.
    MaxtmxTestObject* x = make(4, "1 256");
    take();
    x->tmx.window_size = 1;
    EXPECT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
    EXPECT_EQ(x->tmx.handle.load(), nullptr);
    EXPECT_EQ(x->tmx.state.load(), MAXTMX_FAILED);
    const std::vector<std::string> lines = take();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("error maxtmx.test4: Tramel init: ", 0), 0u) << lines.back();
    EXPECT_EQ(run(x, 2), 2);
}

TEST_F(MaxtmxLayerTest, StoredSoundModesCheckTheirSourceAtDspStart)
{
    struct Case {
        int mode;
        const char* box;
        std::string line;
    } cases[] = {
        {1, "0 1 256", "error maxtmx.test1: no buffer~ nor tesk"},  // a number names nothing
        {0, "nosuch 1 256", "error maxtmx.test0: cannot find buffer~ nor Tesk named \"nosuch\""},
    };
    for (const Case& c : cases) {
        MaxtmxTestObject* x = make(c.mode, c.box);
        x->tmx.env_pres = 1;
        maxtmx_set_flags(&x->tmx, CF_KEEP_ENVELOPE, true);
        take();
        EXPECT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);  // the check does not stop the start
        const std::vector<std::string> lines = take();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.line);
    }
}

TEST_F(MaxtmxLayerTest, DerivedFlagAtDspStartGivesASecondCreation)
{
    MaxtmxTestObject* x = makeTransposer();
    x->tmx.env_mode = 1;  // "lpc"
    take();
    ASSERT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
    EXPECT_EQ(x->tmx.flags & CF_LPC_ENVELOPE, CF_LPC_ENVELOPE);
    EXPECT_EQ(x->tmx.state.load(), MAXTMX_PENDING);
    EXPECT_EQ(run(x, 1), 1);
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(x->tmx.state.load(), MAXTMX_READY);
    EXPECT_EQ(take(), std::vector<std::string>{"outlet 0: reinitialized"});
}

TEST_F(MaxtmxLayerTest, ResetRestartsTheCountdownAtTheNextBlock)
{
    MaxtmxTestObject* x = makeTransposer();
    ASSERT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
    const int latency = maxtmx_get_latency(&x->tmx);
    run(x, latency / 64 + 2);
    x->tmx.idle_frames.store(7);
    x->tmx.reset_request.store(1);
    const long fetched = x->fetched_blocks;
    run(x, latency / 64);
    EXPECT_EQ(x->fetched_blocks, fetched);  // the countdown started again
    EXPECT_EQ(x->tmx.idle_frames.load(), 0);
    EXPECT_EQ(x->tmx.reset_request.load(), 0);
    run(x, 1);
    EXPECT_EQ(x->fetched_blocks, fetched + 1);
}

TEST_F(MaxtmxLayerTest, PushingChangesAllocatesNothing)
{
    // After the start-up frames, the per-block push of transposition, envelope scaling and remix
    // values allocates nothing on the audio thread. (The kernel's own processing is measured by
    // the kernel's tests.)
    MaxtmxTestObject* x = makeTransposer();
    x->tmx.enable_envscale = 1;
    x->tmx.enable_remix = 1;
    maxtmx_set_flags(&x->tmx, CF_ENV_SCALING | CF_ENVP, true);
    ASSERT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
    ASSERT_EQ(x->tmx.state.load(), MAXTMX_READY) << ::testing::PrintToString(take());
    run(x, 200);
    std::vector<float> in(64), out(64);
    std::size_t allocations = 0;
    for (int b = 0; b < 100; ++b) {
        x->tmx.transpose = 10.0 * b - 500;
        x->tmx.transpose_dirty.mark();
        x->tmx.env_scale[0] = 1 + 0.01 * b;
        x->tmx.env_scale_dirty.mark();
        x->tmx.remix[0] = 1 - 0.005 * b;
        x->tmx.remix_dirty.mark();
        for (int j = 0; j < 64; ++j)
            in[size_t(j)] = 0.3f * float(std::sin(0.07 * (b * 64 + j)));
        TMX_handleS* h = maxtmx_dsp_get_handle(&x->tmx);
        ASSERT_NE(h, nullptr);
        {
            pvtest::AllocationScope scope;
            maxtmx_dsp_update(&x->tmx);
            allocations += scope.count();
        }
        EXPECT_FALSE(x->tmx.transpose_dirty.isSet() || x->tmx.env_scale_dirty.isSet() || x->tmx.remix_dirty.isSet());
        ASSERT_GE(tmx_process_f(h, in.data(), 64), 64);  // frames ready
        ASSERT_EQ(tmx_getOutput_f(h, out.data(), 64), 64);
        maxtmx_dsp_release_handle(&x->tmx);
    }
    EXPECT_EQ(allocations, 0u);
}

TEST_F(MaxtmxLayerTest, WarpPointsArePushedWithTheNyquistPointAndStoredWithout)
{
    MaxtmxTestObject* x = makeTransposer();
    x->tmx.enable_envscale = 1;
    maxtmx_set_flags(&x->tmx, CF_ENV_SCALING | CF_ENVP, true);
    const double sources[] = {1000, 3000};
    const double targets[] = {1500, 2800};
    ASSERT_TRUE(maxtmx_set_env_warp(&x->tmx, 2, sources, targets));
    EXPECT_FALSE(maxtmx_set_env_warp(&x->tmx, -1, sources, targets));
    EXPECT_FALSE(maxtmx_set_env_warp(&x->tmx, 1, nullptr, targets));
    ASSERT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
    ASSERT_EQ(x->tmx.state.load(), MAXTMX_READY) << ::testing::PrintToString(take());
    run(x, 1);

    // What was pushed ends with (24000, 24000); the stored list is unchanged.
    MaxtmxWarpList* pushed = x->tmx.warp_held;
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(pushed->count, 2);
    EXPECT_EQ(pushed->source[2], 24000);
    EXPECT_EQ(pushed->target[2], 24000);
    EXPECT_EQ(x->tmx.env_warp_count, 2);
    EXPECT_EQ(x->tmx.env_warp_source[1], 3000);
    EXPECT_FALSE(x->tmx.env_warp_dirty.isSet());

    // New points while the old copy is held: the old one goes back to the main thread, which
    // frees it at its next change; nothing grows under the audio thread.
    const double above[] = {30000};
    ASSERT_TRUE(maxtmx_set_env_warp(&x->tmx, 1, above, above));
    run(x, 1);
    ASSERT_NE(x->tmx.warp_held, nullptr);
    EXPECT_EQ(x->tmx.warp_held->count, 1);
    EXPECT_EQ(x->tmx.warp_held->source[0], 30000);  // sr/2 lies below: no point added
    EXPECT_NE(x->tmx.warp_retired.load(), nullptr);
    maxtmx_collect_warp(&x->tmx);
    EXPECT_EQ(x->tmx.warp_retired.load(), nullptr);

    // Longer lists reach the audio thread as copies made on the main thread, and the kernel's
    // warp table has its storage from the start: the push allocates nothing.
    std::vector<double> many(40);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = 100.0 * double(i + 1);
    std::vector<float> in(64, 0.1f), out(64);
    for (int points : {3, 10, 40}) {
        ASSERT_TRUE(maxtmx_set_env_warp(&x->tmx, points, many.data(), many.data()));
        TMX_handleS* h = maxtmx_dsp_get_handle(&x->tmx);
        ASSERT_NE(h, nullptr);
        pvtest::AllocationScope scope;
        maxtmx_dsp_update(&x->tmx);
        EXPECT_EQ(scope.count(), 0u) << points << " points";
        EXPECT_EQ(x->tmx.warp_held->count, points);
        maxtmx_dsp_release_handle(&x->tmx);
    }
}

TEST_F(MaxtmxLayerTest, OtherModesCreateTheirKernelsAndPushTheirValues)
{
    // Cross synthesis and source-filter synthesis (whose kernel wants an FFT larger than the
    // window: frequency oversampling 1).
    for (int mode : {5, 6}) {
        SCOPED_TRACE(mode);
        MaxtmxTestObject* x = make(mode, "1 1024 1");
        if (mode == 6)
            x->tmx.env_mode = 1;
        take();
        ASSERT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
        ASSERT_NE(x->tmx.handle.load(), nullptr) << ::testing::PrintToString(take());
        EXPECT_TRUE(mode == 5 ? x->tmx.cross_dirty.isSet() : x->tmx.filter_dirty.isSet());
        TMX_handleS* h = maxtmx_dsp_get_handle(&x->tmx);
        ASSERT_NE(h, nullptr);
        maxtmx_dsp_update(&x->tmx);
        maxtmx_dsp_release_handle(&x->tmx);
        EXPECT_FALSE(x->tmx.cross_dirty.isSet());
        EXPECT_FALSE(x->tmx.filter_dirty.isSet());
        EXPECT_FALSE(x->tmx.env_scale_dirty.isSet());
        EXPECT_GT(maxtmx_get_latency(&x->tmx), 0);
    }
    // Stretch: modes 0 and 3 only, clamped.
    MaxtmxTestObject* play = make(0, "");
    maxtmx_set_stretch(&play->tmx, 1000);
    EXPECT_EQ(double(play->tmx.stretch), 100);
    EXPECT_EQ(play->tmx.speed, 0.01);
    maxtmx_set_stretch(&play->tmx, NAN);
    EXPECT_EQ(double(play->tmx.stretch), 0.01);
    MaxtmxTestObject* trans = make(4, "");
    maxtmx_set_stretch(&trans->tmx, 2);
    EXPECT_EQ(double(trans->tmx.stretch), 1);
}

} // namespace

TEST_F(MaxtmxLayerTest, SteadyTranspositionAllocatesNothingAfterStartUp)
{
    // The kernel sizes its pools at connection for the transpositions the layer allows: a move to
    // 1000 cents down or up after start-up, and the steady blocks after it, cost the audio thread
    // no allocation.
    for (double cents : {-1000.0, 1000.0}) {
        MaxtmxTestObject* x = makeTransposer();
        maxtmx_set_flags(&x->tmx, CF_ENVP, true);
        ASSERT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
        ASSERT_EQ(x->tmx.state.load(), MAXTMX_READY) << ::testing::PrintToString(take());
        run(x, 200);
        x->tmx.transpose = cents;
        x->tmx.transpose_dirty.mark();
        std::vector<float> in(64), out(64);
        std::size_t allocations = 0;
        for (int b = 0; b < 150; ++b) {
            for (int j = 0; j < 64; ++j)
                in[size_t(j)] = 0.3f * float(std::sin(0.07 * (b * 64 + j)));
            TMX_handleS* h = maxtmx_dsp_get_handle(&x->tmx);
            ASSERT_NE(h, nullptr);
            maxtmx_dsp_update(&x->tmx);
            pvtest::AllocationScope scope;
            ASSERT_GE(tmx_process_f(h, in.data(), 64), 64);
            ASSERT_EQ(tmx_getOutput_f(h, out.data(), 64), 64);
            allocations += scope.count();
            maxtmx_dsp_release_handle(&x->tmx);
        }
        EXPECT_EQ(allocations, 0u) << cents << " cents";
    }
}
