// Real-time safety of the kernel's run path: once a network with memory input and output has
// connected and run its first frames, the passes of part 0 allocate nothing on the heap (the
// allocation counter of the test binary counts the calling thread's allocations).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "testsupport/alloc_counter.h"
#include "testsupport/capture.h"
#include "testsupport/kernel_driver.h"
#include "testsupport/tempfile.h"
#include "tmx/tmxmain.h"

namespace {

struct RunAllocRig {
    Globals* g = nullptr;
    std::vector<float> block = std::vector<float>(2 * 256);
    std::size_t next = 0;
    std::size_t produced = 0;

    explicit RunAllocRig(std::vector<std::string> words) {
        words.insert(words.begin(), {"-Imem", "-R48000"});
        words.push_back("--");
        g = pvtest::startKernel(words);
    }
    ~RunAllocRig() {
        if (g) tmx_2_99_122::shutdownInstance(g);
    }
    // One pass of the library's driving loop (feed what is asked, run part 0, read the output);
    // allocates nothing of its own.
    void pass(const std::vector<float>& input) {
        std::vector<float>& ring = g->inputRing[0];
        while (g->framesRequested[0] > 0 && next < input.size()) {
            // Every channel gets the same sample, the second one at half its level.
            for (int c = 0; c < g->channelCount; ++c) {
                ring[static_cast<std::size_t>(g->ringWriteIndex[0])] = c == 0 ? input[next] : 0.5f * input[next];
                if (++g->ringWriteIndex[0] >= static_cast<int>(ring.size())) g->ringWriteIndex[0] = 0;
            }
            ++next;
            --g->framesRequested[0];
            ++g->inputFrames;
        }
        do {
            g->parts[0].run(1);
        } while (g->parts[0].status == 1);
        for (int n; (n = g->outputBuffer.getData(block.data(), 256)) > 0;) produced += static_cast<std::size_t>(n);
    }
};

std::vector<float> runAllocTone(int frames) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        double x = 0;
        for (int h = 1; h <= 8; ++h) x += std::sin(2 * M_PI * 196.0 * h * i / 48000.0) / h;
        v[static_cast<std::size_t>(i)] = static_cast<float>(0.3 * x);
    }
    // Clicks every 0.1 s for the transient roads.
    for (std::size_t n = 2400; n < v.size(); n += 4800) v[n] += 0.8f;
    return v;
}

}  // namespace

TEST(KernelRunAllocations, SteadyPassesAllocateNothing) {
    // Start-up fills the kernel's pools (synthesis frames and segments, output blocks, the
    // resampler's segment queue, the transient history) to their high-water marks within the first
    // tenth of a second; after 0.375 s of input, as many passes again allocate nothing, on
    // every road: complex and phase-locked frames, stretching with the ramp, resampling, both
    // envelope estimators, transient preservation, two channels with inter-channel phase locking or
    // transients, and a transposition jumping between an octave
    // down and an octave up (within the warm-up: a pool grows again only when a run first reaches
    // a new extreme).
    PV_IN_FRESH_PROCESS({
        pvtest::TempFile jumps("0 -1200\n0.1 -1200\n0.1 1200\n0.2 1200\n0.2 -1200\n2 300\n");
        const std::vector<float> in = runAllocTone(36000);
        const std::vector<std::vector<std::string>> roads = {
            {"-M1024", "-Afft", "-Z"},
            {"-M1024", "-Afft", "-Z", "-D1.5"},
            {"-M2048", "-Afft", "-Z", "-D0.7", "-ramp"},
            {"-M1024", "-Afft", "-Z", "-D1", "-oversamp", "8"},
            {"-M1024", "-Afft", "-Z", "-trans", "700"},
            {"-M1024", "-Afft", "30", "-Z", "-transke", "700"},
            {"-M1024", "-Afft", "+40", "-Z", "-transke", "-500"},
            {"-M1024", "-Afft", "-Z", "-P1", "-trans", "700"},
            {"-M1024", "-Afft", "-Z", "-trans", jumps.c_str()},
            {"-M1024", "-numC", "2", "-icps", "2000", "-Afft", "-Z", "-D1", "-trans", "-700"},
            {"-M1024", "-numC", "2", "-Afft", "-Z", "-P1"},
        };
        for (const std::vector<std::string>& road : roads) {
            RunAllocRig r(road);
            PV_CHECK(r.g != nullptr);
            while (r.next < 18000) r.pass(in);
            const std::size_t before = r.produced;
            pvtest::AllocationScope scope;
            while (r.next < in.size()) r.pass(in);
            PV_CHECK_EQ(scope.count(), 0u);
            PV_CHECK(r.produced - before > 12000);
        }
    });
}

TEST(KernelRunAllocations, TranspositionExtremesAllocateNothingAfterStartUp) {
    // The pools are sized at connection for the largest transposition the network allows, so a run
    // that first reaches a new extreme after start-up (a steady 1000 cents down or up, a jump two
    // octaves down 0.5 s in) allocates nothing either.
    PV_IN_FRESH_PROCESS({
        pvtest::TempFile jump("0 0\n0.5 0\n0.5 -2400\n2 -2400\n");
        const std::vector<float> in = runAllocTone(48000);
        const std::vector<std::vector<std::string>> roads = {
            {"-M1024", "-Afft", "-Z", "-trans", "-1000"},
            {"-M1024", "-Afft", "-Z", "-trans", "1000"},
            {"-M256", "-Afft", "-Z", "-trans", "-1000"},
            {"-M1024", "-Afft", "-Z", "-trans", jump.c_str()},
        };
        for (const std::vector<std::string>& road : roads) {
            RunAllocRig r(road);
            PV_CHECK(r.g != nullptr);
            while (r.next < 12000) r.pass(in);
            const std::size_t before = r.produced;
            pvtest::AllocationScope scope;
            while (r.next < in.size()) r.pass(in);
            PV_CHECK_EQ(scope.count(), 0u);
            PV_CHECK(r.produced - before > 24000);
        }
    });
}
