// The kernel's output does not depend on how the caller cuts its input: feeding the memory input
// in blocks of 64 frames or of 100 frames (a pass of part 0 after each block) gives the same
// samples as feeding whatever the kernel asks for at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "testsupport/capture.h"
#include "testsupport/kernel_driver.h"
#include "tmx/tmxmain.h"

namespace {

Globals* blockSizeStart(std::vector<std::string> words) {
    words.insert(words.begin(), {"-Imem", "-M1024", "-R48000"});
    words.push_back("--");
    return pvtest::startKernel(words);
}

// The library's driving loop given at most `block` frames per call: part 0 runs once the frames
// it asked for are all in the ring (or the input has ended), and the output is read after every
// call, as a host with blocks of that size does.
std::vector<float> blockSizeDrive(Globals* g, const std::vector<float>& input, std::size_t block) {
    std::vector<float> output;
    std::vector<float> out(256);
    std::size_t next = 0;
    for (int guard = 0; guard < 1000000 && g->parts[0].status != -1; ++guard) {
        std::vector<float>& ring = g->inputRing[0];
        for (std::size_t given = 0; g->framesRequested[0] > 0 && next < input.size() && given < block; ++given) {
            ring[static_cast<std::size_t>(g->ringWriteIndex[0])] = input[next++];
            if (++g->ringWriteIndex[0] >= static_cast<int>(ring.size())) g->ringWriteIndex[0] = 0;
            --g->framesRequested[0];
            ++g->inputFrames;
        }
        if (g->framesRequested[0] > 0 && next >= input.size()) g->inputEnded = true;
        if (g->framesRequested[0] == 0 || g->inputEnded) do {
                g->parts[0].run(1);
            } while (g->parts[0].status == 1);
        for (int n; (n = g->outputBuffer.getData(out.data(), 256)) > 0;)
            output.insert(output.end(), out.begin(), out.begin() + n);
    }
    return output;
}

}  // namespace

TEST(KernelBlockSize, BlocksOf64And100FramesGiveTheSameOutput) {
    PV_IN_FRESH_PROCESS({
        std::vector<float> in(12000);
        for (std::size_t i = 0; i < in.size(); ++i) {
            double x = 0;
            for (int h = 1; h <= 6; ++h) x += std::sin(2 * M_PI * 220.0 * h * static_cast<double>(i) / 48000.0) / h;
            in[i] = static_cast<float>(0.3 * x);
        }
        in[7000] += 0.7f;  // a click for transient preservation
        const std::vector<std::vector<std::string>> roads = {
            {"-Afft", "-Z"},
            {"-Afft", "-Z", "-D1.5"},
            {"-Afft", "-Z", "-trans", "700"},
            {"-Afft", "30", "-Z", "-transke", "700"},
            {"-Afft", "-Z", "-P1"},
        };
        for (const std::vector<std::string>& road : roads) {
            Globals* g = blockSizeStart(road);
            PV_CHECK(g != nullptr);
            const std::vector<float> whole = pvtest::driveKernel(g, in, 1);
            tmx_2_99_122::shutdownInstance(g);
            PV_CHECK(whole.size() > in.size() / 3);
            for (const std::size_t block : {std::size_t{64}, std::size_t{100}}) {
                g = blockSizeStart(road);
                PV_CHECK(g != nullptr);
                const std::vector<float> cut = blockSizeDrive(g, in, block);
                tmx_2_99_122::shutdownInstance(g);
                PV_CHECK_EQ(cut.size(), whole.size());
                for (std::size_t i = 0; i < cut.size(); ++i) PV_CHECK_EQ(cut[i], whole[i]);
            }
        }
    });
}
