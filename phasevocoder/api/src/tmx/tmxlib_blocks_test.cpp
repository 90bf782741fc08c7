// The output of a stretching or transposing kernel does not depend on the size of the blocks in
// which its caller feeds it: blocks of 64 and of 100 frames give the stream that one block of the
// whole input gives, sample for sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "tmx/tmxlib.h"

namespace {

using namespace tmx_2_99_122;

// Starts a kernel from the words (after "tmx"), feeds in in blocks of n frames reading what is
// ready after each block, drains, and returns what it read.
std::vector<float> blocksRun(const std::vector<std::string>& words, const std::vector<float>& in, int n) {
    std::vector<std::string> w = words;
    w.insert(w.begin(), "tmx");
    std::vector<const char*> argv;
    for (const std::string& s : w) argv.push_back(s.c_str());
    P_handle* h = nullptr;
    int delay = 0;
    EXPECT_FALSE(tmxinit(static_cast<int>(argv.size()), argv.data(), &h, 256, 0, &delay));
    std::vector<float> out;
    if (!h) return out;
    std::vector<float> block(4096);
    auto take = [&] {
        for (int got; (got = getOutput(h, block.data(), 4096, nullptr)) > 0;)
            out.insert(out.end(), block.begin(), block.begin() + got);
    };
    const int frames = static_cast<int>(in.size());
    for (int i = 0; i < frames; i += n) {
        EXPECT_GE((process<float, float>(h, in.data() + i, std::min(n, frames - i), nullptr, 0)), 0);
        take();
    }
    while (processToEOF(h, 512) > 0) take();
    shutdown(h);
    return out;
}

}  // namespace

TEST(KernelHandleBlocks, StretchedAndTransposedOutputIsTheSameForAnyBlockSize) {
    std::vector<float> in(12000);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 220.0 * static_cast<double>(i) / 48000.0) +
                                   0.25 * std::sin(2 * M_PI * 3125.3 * static_cast<double>(i) / 48000.0 + 1.0));
    const std::vector<std::vector<std::string>> settings = {
        {"-Imem", "-M1024", "-R48000", "-Afft", "-Z", "-D1.7", "--"},
        {"-Imem", "-M1024", "-R48000", "-Afft", "-Z", "-trans", "700", "--"},
        {"-Imem", "-M1024", "-R48000", "-Afft", "-Z", "-trans", "-1200", "-D0.8", "--"},
        // An analysis hop of half a sample (256 / 32 / 16): two frames start at each input sample.
        {"-Imem", "-M256", "-R48000", "-Afft", "-Z", "-trans", "4800", "-oversamp", "32", "--"},
        // And of 0.44 samples by stretching (64 / 48 / 3).
        {"-Imem", "-M64", "-R48000", "-Afft", "-Z", "-D3", "-oversamp", "48", "--"},
    };
    for (const std::vector<std::string>& words : settings) {
        SCOPED_TRACE(words[5] + " " + words[6]);
        const std::vector<float> whole = blocksRun(words, in, static_cast<int>(in.size()));
        ASSERT_GT(whole.size(), in.size() / 2);
        for (int n : {64, 100}) EXPECT_EQ(blocksRun(words, in, n), whole) << "blocks of " << n;
    }
}
