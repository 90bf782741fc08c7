// The resampler in a kernel network built from an argument vector ("-H" rate), driven as the
// library drives it: rate conversion of tones from memory input to memory output.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "testsupport/capture.h"
#include "tmx/tmxmain.h"

namespace {

// The library's driving loop over mono input; returns the output.
std::vector<float> resGraphDrive(Globals* g, const std::vector<float>& input) {
    std::size_t next = 0;
    std::vector<float> output;
    std::vector<float> block(256);
    for (int guard = 0; guard < 100000; ++guard) {
        std::vector<float>& ring = g->inputRing[0];
        while (g->framesRequested[0] > 0 && next < input.size()) {
            ring[static_cast<std::size_t>(g->ringWriteIndex[0])] = input[next++];
            if (++g->ringWriteIndex[0] >= static_cast<int>(ring.size())) g->ringWriteIndex[0] = 0;
            --g->framesRequested[0];
            ++g->inputFrames;
        }
        if (g->framesRequested[0] > 0) g->inputEnded = true;
        do {
            g->parts[0].run(1);
        } while (g->parts[0].status == 1);
        for (int n; (n = g->outputBuffer.getData(block.data(), 256)) > 0;)
            output.insert(output.end(), block.begin(), block.begin() + n);
        if (g->parts[0].status == -1) break;
    }
    return output;
}

// RMS of y over [first, last) relative to a sine of amplitude a, in dB.
double resGraphLevelDb(const std::vector<float>& y, std::size_t first, std::size_t last, double a) {
    double s = 0;
    for (std::size_t i = first; i < last; ++i) s += static_cast<double>(y[i]) * y[i];
    return 20 * std::log10(std::sqrt(s / static_cast<double>(last - first)) * std::sqrt(2.0) / a);
}

}  // namespace

TEST(ResamplerGraph, MemoryInputConvertedTo22050) {
    PV_IN_FRESH_PROCESS({
        for (const double freq : {3000.0, 15000.0}) {
            std::vector<std::string> words = {"tmx", "-Imem", "1024", "-M1024", "-R48000", "-H22050", "--"};
            std::vector<const char*> argv;
            for (const std::string& w : words) argv.push_back(w.c_str());
            Globals* g = tmx_2_99_122::TMXmain(static_cast<int>(argv.size()), argv.data(), false);
            PV_CHECK(g != nullptr);
            std::vector<float> input(48000);
            for (std::size_t i = 0; i < input.size(); ++i)
                input[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * freq * static_cast<double>(i) / 48000));
            const std::vector<float> output = resGraphDrive(g, input);
            PV_CHECK_EQ(g->parts[0].status, -1);
            // One second of input gives one second at the new rate (give or take the edges).
            PV_CHECK(std::fabs(static_cast<double>(output.size()) - 22050) < 1100);
            const double level = resGraphLevelDb(output, 2000, 20000, 0.5);
            if (freq < 11025)
                PV_CHECK(std::fabs(level) < 0.01);
            else
                PV_CHECK(level < -65);
            tmx_2_99_122::shutdownInstance(g);
        }
    });
}
