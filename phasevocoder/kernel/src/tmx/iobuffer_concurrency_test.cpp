// One writer thread and one reader thread on the sample buffer at the same time, as the kernel's
// output part and the caller run them. Also run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "tmx/iobuffer.h"

using namespace tmx_2_99_122;

TEST(SampleBufferConcurrency, OneWriterAndOneReaderSeeEverySampleInOrder) {
    TMXIOBuffer b;
    b.initBuffers(32, 2);
    constexpr int kFrames = 20000;
    std::atomic<bool> writerDone{false};
    std::thread writer([&] {
        std::vector<float> chunk;
        for (int start = 0; start < kFrames;) {
            // Chunks run from 37 to 47 frames, longer than the 32-frame block, so stores keep
            // crossing block ends; only the last is cut to what is left.
            const int n = std::min(37 + start % 11, kFrames - start);
            chunk.resize(static_cast<std::size_t>(n));
            for (int c = 0; c < 2; ++c) {
                // Each sample is its frame number, negated in channel 1, so a lost, repeated or
                // half-written frame shows up. Floats hold integers up to 20000 exactly, which
                // lets the reader compare with !=.
                for (int i = 0; i < n; ++i) chunk[static_cast<std::size_t>(i)] = static_cast<float>((start + i) * (c ? -1 : 1));
                b.storeData(chunk.data(), n, c, TMXIOBuffer::identic());
            }
            start += n;
        }
        writerDone = true;
    });
    int read = 0;
    int errors = 0;
    std::vector<float> out(2 * 50);
    while (read < kFrames) {
        const int got = b.getData(out.data(), 50);
        for (int i = 0; i < got; ++i) {
            if (out[static_cast<std::size_t>(2 * i)] != static_cast<float>(read + i)) ++errors;
            if (out[static_cast<std::size_t>(2 * i + 1)] != -static_cast<float>(read + i)) ++errors;
        }
        read += got;
        if (got == 0) std::this_thread::yield();
    }
    writer.join();
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(b.readPos(), kFrames);
    // Read after the join, when neither thread moves blocks any more. 20000 frames fill 625 blocks
    // of 32, so the bound is 627.
    EXPECT_LE(b.numUsedBlocks() + b.numSpareBlocks(), kFrames / 32 + 2);
}
