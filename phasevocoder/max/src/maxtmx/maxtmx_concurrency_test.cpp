// Main-thread re-initialisation and warp changes against blocks running on an audio thread: no
// block uses a destroyed handle or a freed warp list (the sanitizers watch), every request ends
// in a ready object, and blocks keep running throughout.

#include "maxtmx/maxtmx_testfixture.h"

#include "tmx/tmx_transform_interface.h"

#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace tmx_2_99_122;

namespace {

class MaxtmxConcurrency : public MaxtmxFixture {};

// An audio thread running 64-frame blocks of a 0.5 sine (on every channel) through x until
// stopped, counting the blocks and the non-finite output samples.
class MaxtmxConcurrencyAudio {
public:
    explicit MaxtmxConcurrencyAudio(MaxtmxTestObject* x) : thread_([this, x] { run(x); }) {}
    ~MaxtmxConcurrencyAudio() { stop(); }
    void stop()
    {
        stop_.store(true);
        if (thread_.joinable())
            thread_.join();
    }

    std::atomic<long> blocks{0};
    std::atomic<long> badOutput{0};

private:
    void run(MaxtmxTestObject* x)
    {
        maxsdk::host::setAudioThread(true);
        const size_t channels = size_t(x->tmx.channels);
        std::vector<float> in(channels * 64), out(channels * 64);
        long frame = 0;
        while (!stop_.load()) {
            for (size_t j = 0; j < 64; ++j, ++frame)
                for (size_t c = 0; c < channels; ++c)
                    in[j * channels + c] = 0.5f * float(std::sin(0.05 * double(frame)));
            maxtmxTestBlock(x, in.data(), out.data(), 64);
            for (float v : out)
                if (!std::isfinite(v))
                    badOutput.fetch_add(1);
            blocks.fetch_add(1);
        }
    }

    std::atomic<bool> stop_{false};
    std::thread thread_;  // last: starts once the counters exist
};

}  // namespace

TEST_F(MaxtmxConcurrency, ReinitialisationAgainstRunningBlocks)
{
    MaxtmxTestObject* x = make(4, "2 256");
    ASSERT_NE(x, nullptr);
    x->tmx.env_pres = 1;
    x->tmx.enable_envscale = 1;
    maxtmx_set_flags(&x->tmx, CF_KEEP_ENVELOPE | CF_ENV_SCALING | CF_ENVP, true);
    ASSERT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
    ASSERT_EQ(x->tmx.state.load(), MAXTMX_READY);

    MaxtmxConcurrencyAudio audio(x);

    const int rounds = 60;
    for (int i = 0; i < rounds; ++i) {
        // A warp list as the "envwarp" setter stores it: from (0, 0), increasing.
        const double sources[] = {0, 1000.0 + 10 * i, 4000};
        const double targets[] = {0, 1200.0 + 10 * i, 4000};
        maxtmx_set_env_warp(&x->tmx, 3, sources, targets);
        x->tmx.transpose = 100.0 * i;
        x->tmx.transpose_dirty.mark();
        maxtmx_request_reinit(&x->tmx);
        // The queue element runs (re-queuing itself while a block holds the handle) until the
        // object is ready again; blocks must have run in between.
        const long before = audio.blocks.load();
        while (x->tmx.state.load() != MAXTMX_READY || audio.blocks.load() < before + 4)
            maxsdk::host::serviceMainThread();
    }
    audio.stop();

    const std::vector<std::string> lines = take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "outlet 0: reinitialized"), rounds);
    EXPECT_EQ(audio.badOutput.load(), 0);
    EXPECT_EQ(x->tmx.use_count.load(), 0);
}

TEST_F(MaxtmxConcurrency, FailuresInBlocksDoNotBlockReinitialisation)
{
    // Blocks fail now and then (failed state while they hold the handle); each structural change
    // on the main thread still re-creates the kernel, since failed blocks give their count back.
    MaxtmxTestObject* x = make(4, "1 256");
    ASSERT_NE(x, nullptr);
    x->tmx.env_pres = 1;
    maxtmx_set_flags(&x->tmx, CF_KEEP_ENVELOPE, true);
    ASSERT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);

    std::atomic<bool> stop{false};
    std::atomic<long> failures{0};
    std::thread audio([&] {
        maxsdk::host::setAudioThread(true);
        std::vector<float> in(64, 0.1f), out(64);
        for (long block = 0; !stop.load(); ++block) {
            if (block % 7 == 3) {
                if (maxtmx_dsp_get_handle(&x->tmx) != nullptr) {
                    maxtmx_error(&x->tmx, "perform: ");
                    failures.fetch_add(1);
                    maxtmx_dsp_release_handle(&x->tmx);
                }
                continue;
            }
            maxtmxTestBlock(x, in.data(), out.data(), 64);
        }
    });

    bool stuck = false;
    for (int i = 0; i < 30 && !stuck; ++i) {
        // A block fails the kernel; the change that follows re-creates it.
        while (x->tmx.state.load() != MAXTMX_FAILED)
            std::this_thread::yield();
        maxtmx_request_reinit(&x->tmx);
        // A count kept by a failed block would make the queue element re-queue itself forever.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (x->tmx.state.load() == MAXTMX_PENDING && std::chrono::steady_clock::now() < giveUp)
            maxsdk::host::serviceMainThread();
        stuck = x->tmx.state.load() == MAXTMX_PENDING;
    }
    stop.store(true);
    audio.join();

    EXPECT_FALSE(stuck) << "the re-initialisation never ran";
    if (!stuck) {
        EXPECT_GE(failures.load(), 30);
    }
    EXPECT_EQ(x->tmx.use_count.load(), 0);
}

TEST_F(MaxtmxConcurrency, MessagesAgainstRunningBlocks)
{
    // The vocabulary's setters on the main thread against blocks on an audio thread: pushed values
    // and structural changes interleave with blocks without races (the sanitizers watch) and the
    // output stays finite.
    MaxtmxTestObject* x = make(4, "1 256 @envpres 1 @envscale 1");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
    ASSERT_EQ(x->tmx.state.load(), MAXTMX_READY);

    MaxtmxConcurrencyAudio audio(x);

    for (int i = 0; i < 40; ++i) {
        send(x, "transpose " + std::to_string(100 * (i % 13) - 600));
        send(x, "envscale " + std::to_string(0.8 + 0.01 * i));
        send(x, "envwarp 1000 " + std::to_string(900 + 10 * i));
        send(x, "maxfreq " + std::to_string(300 + i));
        send(x, "lpcorder " + std::to_string(10 + i % 5));
        send(x, "remix 0.5 " + std::to_string(0.5 + 0.01 * i));
        send(x, "getlatency");
        if (i % 8 == 0) {
            send(x, i % 16 == 0 ? "enable-remix 1" : "enable-remix 0");
            send(x, "reset");
        }
        const long before = audio.blocks.load();
        while (x->tmx.state.load() != MAXTMX_READY || audio.blocks.load() < before + 2)
            maxsdk::host::serviceMainThread();
    }
    audio.stop();

    EXPECT_EQ(audio.badOutput.load(), 0);
    EXPECT_EQ(x->tmx.use_count.load(), 0);
}
