// Thread parts and junctions across threads: rendezvous, teardown, errors and stop requests.

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "globals/globals.h"
#include "modules/patch.h"
#include "modules/testing_modules.h"
#include "modules/thread_connect.h"
#include "tmx/interrupt.h"

using namespace pvtest;
using tmx_2_99_122::PartPatch;
using tmx_2_99_122::TMXError;

namespace {

// Owns the Globals and the chains of one test. Call channel() for every channel first, then
// start(), then run part 0 in the test's own thread. The sinks are plain pointers to modules held
// by the chains, valid until the destructor.
struct Network {
    Globals g{0, nullptr};
    std::vector<RecordingSink*> sinks;
    // The chains go in the destructor's body, before the member g, because their modules were
    // built with its address.
    ~Network() {
        for (Module_Patch* p : g.patches) delete p;
    }
    // source(frames) -> (junction -> add one) x junctions -> sink, on a new channel.
    Module_Patch* channel(int frames, int junctions, int throwAtStage = -1, int throwAtValue = -1) {
        const int c = static_cast<int>(g.patches.size());
        g.patches.push_back(new_patch(new CountingSource(&g, c, frames)));
        Module_Patch* p = g.patches.back();
        for (int j = 0; j < junctions; ++j) {
            // The junction comes before its add-one stage, so two junctions split a channel into
            // source, first stage, and second stage with the sink.
            push_module(p, new_threadconnector(&g, c, 0));
            auto* a = new AddOne(&g, c);
            // The default of -1 matches no stage. The value is compared with what reaches that
            // stage, after the additions of earlier stages.
            if (j == throwAtStage) a->mThrowAt = throwAtValue;
            push_module(p, a);
        }
        sinks.push_back(new RecordingSink(&g, c));
        push_module(p, sinks.back());
        g.channelCount = c + 1;
        return p;
    }
    void start() {
        ASSERT_TRUE(g.prepareThreads(&g));
        // Starts at 1 because part 0 belongs to the calling thread. Each thread receives the
        // address of its element, so parts must not be resized while threads run.
        for (std::size_t k = 1; k < g.parts.size(); ++k)
            ASSERT_EQ(pthread_create(&g.parts[k].threadHandle, nullptr, tmx_2_99_122::run_part_patch_v2, &g.parts[k]),
                      0);
    }
};

// Frame i starts as the value i and gains one per junction, so expected(3, 2) is 2, 3, 4.
std::vector<float> expected(int frames, int offset) {
    std::vector<float> v;
    for (int i = 0; i < frames; ++i) v.push_back(static_cast<float>(i + offset));
    return v;
}

}  // namespace

TEST(ThreadParts, NetworksOfOneToFourChannelsAndUpToTwoJunctions) {
    for (int channels : {1, 2, 4}) {
        for (int junctions : {0, 1, 2}) {
            Network n;
            // The channels differ in length by one frame each, so one that ends early must not cut
            // off the others.
            for (int c = 0; c < channels; ++c) n.channel(50 + c, junctions);
            n.start();
            ASSERT_EQ(n.g.parts.size(), static_cast<std::size_t>(junctions + 1));
            // With junctions, the sinks run in another thread. Reading their values afterwards
            // without a lock relies on this call returning only once the threads have ended.
            n.g.parts[0].run(-1);
            EXPECT_EQ(n.g.parts[0].status, -1);
            for (int c = 0; c < channels; ++c)
                EXPECT_EQ(n.sinks[c]->values, expected(50 + c, junctions)) << channels << " " << junctions << " " << c;
        }
    }
}

TEST(ThreadParts, ChannelsWithFewerJunctionsHaveEmptyRanges) {
    Network n;
    Module_Patch* first = n.channel(20, 2);
    Module_Patch* second = n.channel(30, 0);
    n.start();
    ASSERT_EQ(n.g.parts.size(), 3u);
    // An empty range has equal begin and end: parts 1 and 2 have nothing to do for the second
    // channel, which lies wholly in part 0.
    for (int k : {1, 2}) EXPECT_EQ(n.g.parts[k].rangeBegin[1], n.g.parts[k].rangeEnd[1]);
    EXPECT_EQ(n.g.parts[0].rangeEnd[1], second->modules.end());
    // Part 1 starts at the first junction, which also ends part 0.
    EXPECT_EQ(n.g.parts[1].rangeBegin[0], std::next(first->modules.begin()));
    // The end is exclusive, so part 0 holds the source and the junction. The junction stands in
    // both parts' ranges because each side calls it, one to give and one to take.
    EXPECT_EQ(n.g.parts[0].rangeEnd[0], std::next(first->modules.begin(), 2));
    n.g.parts[0].run(-1);
    EXPECT_EQ(n.sinks[0]->values, expected(20, 2));
    EXPECT_EQ(n.sinks[1]->values, expected(30, 0));
}

TEST(ThreadParts, ErrorInTheLastPartReachesPartZeroAfterEveryThreadEnded) {
    for (int stage : {0, 1}) {
        Network n;
        // Stage 1 sees values already raised by one, so 5 + stage makes both rounds fail at frame
        // 5: as value 5 in stage 0, as value 6 in stage 1.
        n.channel(1000, 2, stage, 5 + stage);
        n.channel(1000, 2);
        n.start();
        std::string text;
        try {
            n.g.parts[0].run(-1);
        } catch (const TMXError& e) {
            text = e.what();
        }
        // The text stays empty if nothing is thrown, which fails this check too.
        EXPECT_NE(text.find("add one failed"), std::string::npos) << stage;
        EXPECT_TRUE(n.g.stopRequest.load());
        // Every thread has been joined by the chain of teardowns: the parts' results are final.
        for (const PartPatch& p : n.g.parts) EXPECT_NE(p.status, 1);
        EXPECT_LT(n.sinks[0]->values.size(), 1000u);
    }
}

TEST(ThreadParts, StopRequestEndsEveryThread) {
    Network n;
    // Far more frames than can pass within the 20 ms, so the run ends through the request and
    // reports 2, not the -1 of an end of stream.
    n.channel(1 << 30, 2);
    n.start();
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        n.g.stopRequest.store(true);
    });
    n.g.parts[0].run(-1);
    stopper.join();
    EXPECT_EQ(n.g.parts[0].status, 2);
}

TEST(ThreadParts, InterruptEndsEveryThread) {
    Network n;
    n.channel(1 << 30, 1);
    n.start();
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        tmx_internal::control_c_count.store(1);
    });
    n.g.parts[0].run(-1);
    stopper.join();
    // The counter is global to the process; left at 1 it would interrupt the tests that follow.
    tmx_internal::control_c_count.store(0);
    EXPECT_EQ(n.g.parts[0].status, 2);
}

TEST(ThreadParts, LibraryStylePassesThenEnd) {
    // Part 0 driven one pass at a time while part 1 runs in its thread.
    Network n;
    n.channel(40, 1);
    n.start();
    int calls = 0;
    do {
        n.g.parts[0].run(1);
        // The limit on calls turns a part that never reports its end into a failed test instead of
        // an endless loop.
        ++calls;
    } while (n.g.parts[0].status != -1 && calls < 1000);
    EXPECT_EQ(n.g.parts[0].status, -1);
    EXPECT_EQ(n.sinks[0]->values, expected(40, 1));
}

namespace {

// A giving module and a junction, used directly from two threads.
struct Junction {
    Globals g{0, nullptr};
    CountingSource src{&g, 0, 3};
    ThreadConnect* j = new_threadconnector(&g, 0, 0);
    AddOne reader{&g, 0};
    Junction() {
        // The order matters: connecting the junction creates its output frame, which the reader
        // then connects to.
        j->connect(src.mOut);
        reader.connect(j->mOut);
        j->startBlocking();
    }
    ~Junction() { delete j; }
};

}  // namespace

TEST(ThreadJunction, RendezvousInEitherOrder) {
    for (bool giverFirst : {true, false}) {
        Junction t;
        t.src.run(true);  // frame 0 in the giving side's output
        // 99 is not a result of run, so a side that never finished its call would be noticed.
        std::int32_t given = 99;
        std::int32_t taken = 99;
        auto giver = [&] { given = t.j->run(true); };
        auto taker = [&] { taken = t.j->run(false); };
        // The two lambdas have different types; std::function gives both branches a common one.
        std::thread first(giverFirst ? std::function<void()>(giver) : std::function<void()>(taker));
        // Gives the first thread time to reach its wait before the other side arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::thread second(giverFirst ? std::function<void()>(taker) : std::function<void()>(giver));
        first.join();
        second.join();
        EXPECT_EQ(given, 0);
        EXPECT_EQ(taken, 0);
        // The filled frame now feeds the taking side; the giving side writes the other frame.
        EXPECT_EQ(t.reader.mIn, t.j->mOut);
        EXPECT_EQ(t.j->mOut->mBD[0], 0.0f);
        EXPECT_EQ(t.src.mOut, t.j->mIn);
        EXPECT_NE(t.src.mOut, t.j->mOut);
        // Owners follow the side, not the frame: after the exchange the junction owns the frame
        // being read and the source owns the one it writes next.
        EXPECT_EQ(t.j->mOut->mOwner, t.j);
        EXPECT_EQ(t.j->mIn->mOwner, &t.src);
    }
}

TEST(ThreadJunction, EndOfStreamAndTeardown) {
    {
        Junction t;
        // Equal to the source's frame count, so its next run marks the end at once.
        t.src.mNext = 3;
        t.src.run(true);  // the end
        std::int32_t taken = 99;
        std::thread taker([&] { taken = t.j->run(false); });
        EXPECT_EQ(t.j->run(true), -1);
        taker.join();
        EXPECT_EQ(taken, -1);
        EXPECT_TRUE(t.j->mOut->fhead.mEndOfStream);
    }
    {
        // The giving side ends while the taking side waits: no hand-over, the end is reported.
        Junction t;
        std::int32_t taken = 99;
        std::thread taker([&] { taken = t.j->run(false); });
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        t.j->stopBlocking(true);
        taker.join();
        EXPECT_EQ(taken, -1);
        EXPECT_TRUE(t.j->mOut->fhead.mEndOfStream);
        EXPECT_FALSE(t.j->useBlocking());
        // Non-blocking with both frames at their end: -1 at once, frames untouched.
        t.src.mNext = 3;
        // The taking side's frame was marked by the teardown above, so this puts both frames at
        // their end.
        t.src.run(true);
        DataFrame* in = t.j->mIn;
        EXPECT_EQ(t.j->run(true), -1);
        EXPECT_EQ(t.j->mIn, in);
    }
    {
        // The taking side ends while the giving side waits: the giver returns its own result.
        Junction t;
        t.src.run(true);
        std::int32_t given = 99;
        std::thread giver([&] { given = t.j->run(true); });
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The giver fixed its result before it began to wait, so it reports 0 although nobody took
        // the frame.
        t.j->stopBlocking(false);
        giver.join();
        EXPECT_EQ(given, 0);
    }
}

TEST(ThreadJunction, FramesOfDifferentClassesAreRefused) {
    Junction t;
    // Only the output's class changes. The check precedes any waiting, so one thread is enough
    // here.
    t.j->mOut->mFrameClass = eFrameFftFrame;
    try {
        t.j->run(true);
        FAIL();
    } catch (const TMXError& e) {
        EXPECT_NE(std::string(e.what()).find("inhomogenous frame types in_right 0 and out 2"), std::string::npos);
    }
}
