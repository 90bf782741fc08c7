#pragma once
// Starting the kernel in library mode from argument words, and the library's driving loop over a
// started kernel with memory input and output: fill the ring, run part 0 while it has output
// pending, read. Returns the interleaved output.

#include <cstddef>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "tmx/tmxmain.h"

namespace pvtest {

// The instance started from words (the arguments after the program name), or null when they only
// asked for help or the version; a refusal leaves as TMXError.
inline Globals* startKernel(const std::vector<std::string>& words) {
    std::vector<const char*> argv = {"tmx"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    return tmx_2_99_122::TMXmain(static_cast<int>(argv.size()), argv.data(), false);
}

// afterPass(g) runs after every pass of part 0 (to take the tagged records the kernel queued).
template <class AfterPass>
std::vector<float> driveKernel(Globals* g, const std::vector<float>& input, int channels, AfterPass afterPass) {
    const std::size_t frames = input.size() / static_cast<std::size_t>(channels);
    std::size_t next = 0;
    std::vector<float> output;
    std::vector<float> block(static_cast<std::size_t>(channels) * 256);
    for (int guard = 0; guard < 100000; ++guard) {
        std::vector<float>& ring = g->inputRing[0];
        while (g->framesRequested[0] > 0 && next < frames) {
            for (int c = 0; c < channels; ++c) {
                ring[static_cast<std::size_t>(g->ringWriteIndex[0])] = input[next * channels + static_cast<std::size_t>(c)];
                if (++g->ringWriteIndex[0] >= static_cast<int>(ring.size())) g->ringWriteIndex[0] = 0;
            }
            ++next;
            --g->framesRequested[0];
            ++g->inputFrames;
        }
        if (g->framesRequested[0] > 0) g->inputEnded = true;
        do {
            g->parts[0].run(1);
        } while (g->parts[0].status == 1);
        // A network with data output only has no sound output buffer.
        if (g->outputBuffer.getBufferFrames() > 0)
            for (int n; (n = g->outputBuffer.getData(block.data(), 256)) > 0;)
                output.insert(output.end(), block.begin(), block.begin() + n * channels);
        afterPass(g);
        if (g->parts[0].status == -1) break;
    }
    return output;
}

inline std::vector<float> driveKernel(Globals* g, const std::vector<float>& input, int channels) {
    return driveKernel(g, input, channels, [](Globals*) {});
}

}  // namespace pvtest
