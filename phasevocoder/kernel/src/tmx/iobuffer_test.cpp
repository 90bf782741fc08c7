/*
 * Checks the sample buffer from a single thread: positions and block counts, refusals, sample
 * conversion and allocation. Samples go in per channel or interleaved, through a functor, and come
 * out as interleaved frames, as far as the channel written least allows. The tests compare what
 * they read back, and the positions, with numbers worked out by hand; the last one instead feeds
 * two buffers the same samples through different functors and compares the results. Both the class
 * and the procedural functions taking a buffer pointer are exercised.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "testsupport/alloc_counter.h"
#include "tmx/iobuffer.h"

using namespace tmx_2_99_122;

TEST(SampleBuffer, BlocksGrowAndAreRecycledOnlyWhenPassed) {
    TMXIOBuffer b;
    ASSERT_TRUE(b.initBuffers(4, 1));
    const float in[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    b.storeData(in, 4, 0, TMXIOBuffer::identic());
    EXPECT_EQ(b.numUsedBlocks(), 2);  // the filled block and the next one at once
    EXPECT_EQ(b.writePos(0), 4);
    float out[8];
    EXPECT_EQ(b.getData(out, 8), 4);
    EXPECT_EQ(out[3], 0.4f);
    EXPECT_EQ(b.numUsedBlocks(), 2);  // read up, but not passed yet
    b.storeData(in, 2, 0, TMXIOBuffer::identic());
    EXPECT_EQ(b.getData(out, 1), 1);
    EXPECT_EQ(out[0], 0.1f);
    // Frame 4 is the first of the second block, so reading it leaves the first block behind, which
    // becomes a spare.
    EXPECT_EQ(b.numUsedBlocks(), 1);
    EXPECT_EQ(b.numSpareBlocks(), 1);
    EXPECT_EQ(b.readPos(), 5);
    // Six frames were stored and five read, so a request for five yields one and the next yields
    // zero; a short read is no error.
    EXPECT_EQ(b.getData(out, 5), 1);
    EXPECT_EQ(b.getData(out, 5), 0);
    // A used block refuses re-sizing.
    EXPECT_FALSE(b.initBuffers(8, 2));
    EXPECT_EQ(b.getBufferFrames(), 4);
}

TEST(SampleBuffer, ChannelsFollowTheSlowestAndInterleavedWritesNeedEqualPositions) {
    TMXIOBuffer b;
    b.initBuffers(3, 2);
    const double left[5] = {1, 2, 3, 4, 5};
    const float right[2] = {-1, -2};
    b.storeData(left, 5, 0, TMXIOBuffer::identic());
    b.storeData(right, 2, 1, TMXIOBuffer::identic());
    // Channel 0 stands at 5 and channel 1 at 2, so only two whole frames are readable.
    EXPECT_EQ(b.numAvailableFrames(), 2);
    const float frames[4] = {9, 9, 9, 9};
    try {
        b.storeData(frames, 2, TMXIOBuffer::identic());
        ADD_FAILURE();
    } catch (const TMXError& e) {
        EXPECT_STREQ(e.what(),
                     "TMXIOBuffer::storeData cannot write store multi channel input if write positions are not "
                     "synchone)");
        EXPECT_EQ(e.getType(), eTMXError);
    }
    EXPECT_EQ(b.writePos(1), 2);
    // Three zeros bring channel 1 from 2 to 5, level with channel 0. They are the 0 entries in
    // expected, and the interleaved store further down needs the equal positions.
    b.fillData(3, 1);
    float out[10];
    EXPECT_EQ(b.getData(out, 5), 5);
    const float expected[10] = {1, -1, 2, -2, 3, 0, 4, 0, 5, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], expected[i]) << i;

    const float inter[6] = {10, -10, 11, -11, 12, -12};
    b.storeData(inter, 3, TMXIOBuffer::identic());
    EXPECT_EQ(b.writePos(0), 8);
    EXPECT_EQ(b.writePos(1), 8);
    double outD[6];
    EXPECT_EQ(b.getData(outD, 10), 3);
    EXPECT_EQ(outD[5], -12.0);
}

TEST(SampleBuffer, ConversionsAndFunctors) {
    TMXIOBuffer b;
    b.initBuffers(16, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float in[7] = {1.5f, -1.0f, 0.5f, 1.0f, -1.0f, nan, -0.25f};
    // The store returns the functor with its state, so the peak is read from m and not from the
    // temporary passed in. The NaN in the input does not disturb it.
    TMXIOBuffer::identicGetMax m = b.storeData(in, 7, 0, TMXIOBuffer::identicGetMax());
    EXPECT_EQ(m.result(), 1.5f);
    short s[3];
    b.getData(s, 3);
    // Shorts scale by 32767 in both directions, so -1 gives -32767, and 1.5 is clipped to the top
    // value.
    EXPECT_EQ(s[0], 32767);
    EXPECT_EQ(s[1], -32767);
    EXPECT_EQ(s[2], 16384);  // 0.5 x 32767 = 16383.5, to the even neighbour
    int i[4];
    b.getData(i, 4);
    // Ints scale by 2 to the power 31: 1.0 would land one too high and is clipped, -1.0 just fits,
    // NaN becomes 0.
    EXPECT_EQ(i[0], 2147483647);
    EXPECT_EQ(i[1], -2147483647 - 1);
    EXPECT_EQ(i[2], 0);
    EXPECT_EQ(i[3], -536870912);

    TMXIOBuffer::scaleAndLimit limit;
    limit.scale = 4.f;
    const double loud[3] = {0.1, -0.5, 0.2};
    limit = b.storeData(loud, 3, 0, limit);
    EXPECT_EQ(limit.result(), 0.5f);
    float f[3];
    b.getData(f, 3);
    EXPECT_FLOAT_EQ(f[0], 0.4f);
    EXPECT_EQ(f[1], -1.f);
    // 0.2 still gets the full factor of 4, although -0.5 x 4 = -2 was limited to -1 just before
    // it.
    EXPECT_FLOAT_EQ(f[2], 0.8f);
}

TEST(SampleBuffer, ResetKeepsBlocksAndPreSizing) {
    TMXIOBuffer* iob = createIOBuffer(8, 2, nullptr);
    resetIOBuffer(iob, 80);
    // A block holds 8 frames of both channels, so 80 frames take 10 blocks, set aside before
    // anything is stored.
    EXPECT_EQ(iob->numSpareBlocks(), 10);
    EXPECT_EQ(iob->numUsedBlocks(), 0);
    // 40 frames would need only 5 blocks; a smaller target does not shrink the pool.
    resetIOBuffer(iob, 40);
    EXPECT_EQ(iob->numSpareBlocks(), 10);
    const float x[16] = {};
    storeData(iob, x, 8);
    iob->setEndFlags();
    EXPECT_TRUE(iob->endFlag(1));
    EXPECT_EQ(getNumAvailableFrames(iob), 8);
    iob->reset();
    EXPECT_EQ(getNumAvailableFrames(iob), 0);
    EXPECT_EQ(readPos(iob), 0);
    EXPECT_EQ(writePos(iob, 1), 0);
    EXPECT_FALSE(iob->endFlag(1));
    EXPECT_EQ(iob->numSpareBlocks(), 10);
    skipData(iob, 3);
    deleteIOBuffer(iob);
    deleteIOBuffer(nullptr);
}

TEST(SampleBuffer, ProceduralInterfaceRefusals) {
    const std::string tail = ": called with uninitialized iob pointer";
    try {
        readPos(nullptr);
        ADD_FAILURE();
    } catch (const TMXError& e) {
        EXPECT_EQ(std::string(e.what()), "readPos(TMXIOBuffer* iob)" + tail);
        EXPECT_EQ(e.getType(), eTMXError);
        EXPECT_EQ(e.getCode(), -1);
    }
    float f[2];
    EXPECT_THROW(getData(nullptr, f, 1), TMXError);
    EXPECT_THROW(storeData(static_cast<TMXIOBuffer*>(nullptr), f, 1, 0), TMXError);
    EXPECT_THROW(resetIOBuffer(nullptr, 1), TMXError);

    TMXIOBuffer* iob = createIOBuffer(4, 2, nullptr);
    EXPECT_THROW(storeData(iob, f, -1, 0), TMXError);
    // With two channels the valid indices are 0 and 1; these two calls sit just outside on either
    // side.
    EXPECT_THROW(storeData(iob, f, 1, 2), TMXError);
    EXPECT_THROW(storeData(iob, f, 1, -1), TMXError);
    EXPECT_THROW(writePos(iob, 5), TMXError);
    EXPECT_THROW(getData(iob, f, -3), TMXError);
    EXPECT_THROW(skipData(iob, -1), TMXError);
    EXPECT_THROW(resetIOBuffer(iob, -1), TMXError);
    deleteIOBuffer(iob);
    // A zero block size is refused: nothing can hang growing towards a target.
    EXPECT_THROW(createIOBuffer(0, 1, nullptr), TMXError);
    TMXIOBuffer empty;
    // Without initBuffers there is no block size to grow by, so a target of 10 frames is refused,
    // while 0 asks for nothing and passes.
    EXPECT_THROW(resetIOBuffer(&empty, 10), TMXError);
    resetIOBuffer(&empty, 0);
    EXPECT_EQ(empty.numAvailableFrames(), 0);
}

TEST(SampleBuffer, SteadyStateAllocatesNothing) {
    TMXIOBuffer b;
    b.initBuffers(64, 2);
    std::vector<float> in(100 * 2, 0.5f), out(100 * 2);
    // Warm-up: these rounds let the pool grow to its working size before the scope starts
    // counting.
    for (int round = 0; round < 4; ++round) {
        b.storeData(in.data(), 100, TMXIOBuffer::identic());
        b.getData(out.data(), 100);
    }
    pvtest::AllocationScope scope;
    for (int round = 0; round < 200; ++round) {
        b.storeData(in.data(), 100, 0, TMXIOBuffer::identic());
        b.storeData(in.data(), 100, 1, TMXIOBuffer::identic());
        ASSERT_EQ(b.getData(out.data(), 100), 100);
    }
    EXPECT_EQ(scope.count(), 0u);
}

TEST(SampleBuffer, RunStoresMatchTheSampleBySampleStore) {
    // Runs of every length around the vector width, at offsets that straddle block ends, with
    // NaN, negative zero and the peak in every lane position; two interleaved channels.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> in(67);
    for (std::size_t k = 0; k < in.size(); ++k) in[k] = std::sin(0.7f * static_cast<float>(k)) * 0.5f;
    in[3] = nan;
    in[10] = -0.0f;
    for (int n = 0; n <= 40; ++n)
        for (int peakAt : {-1, 0, 5, 7, 8, 13, 39}) {
            std::vector<float> x(in.begin(), in.begin() + n);
            // The peak is negative, so it is found only by magnitude. With peakAt at -1 or not
            // below n, the run keeps its plain samples.
            if (peakAt >= 0 && peakAt < n) x[static_cast<std::size_t>(peakAt)] = -1.75f;
            TMXIOBuffer run;
            TMXIOBuffer scalar;
            // With five samples ahead, the run starts at frame 5 of a 16-frame block: it crosses a
            // block end from n = 12 and reaches a third block from n = 28.
            run.initBuffers(16, 2);
            scalar.initBuffers(16, 2);
            // The same start offset in both: five samples first.
            run.storeData(in.data(), 5, 1, TMXIOBuffer::identic());
            scalar.storeData(in.data(), 5, 1, [](float v) { return v; });
            float expected = 0.125f;
            for (float v : x)
                if (std::fabs(v) > expected) expected = std::fabs(v);
            TMXIOBuffer::identicGetMax start;
            // The search continues from a peak already held: for n = 0 the result must stay 0.125.
            start.max = 0.125f;
            TMXIOBuffer::identicGetMax got = run.storeData(x.data(), n, 1, start);
            scalar.storeData(x.data(), n, 1, [&](float v) { return v; });
            ASSERT_EQ(got.result(), expected) << n << " " << peakAt;
            // Channel 0 follows with zeros so that frames become readable.
            std::vector<float> zeros(static_cast<std::size_t>(n) + 5, 0.0f);
            run.storeData(zeros.data(), n + 5, 0, TMXIOBuffer::identic());
            scalar.storeData(zeros.data(), n + 5, 0, [](float v) { return v; });
            std::vector<float> a(static_cast<std::size_t>(2 * (n + 5)));
            std::vector<float> b(a.size());
            ASSERT_EQ(run.getData(a.data(), n + 5), n + 5);
            ASSERT_EQ(scalar.getData(b.data(), n + 5), n + 5);
            // Bytes are compared because == would fail on the NaN and would not tell -0 from 0.
            ASSERT_EQ(0, std::memcmp(a.data(), b.data(), a.size() * sizeof(float))) << n;
        }
}
