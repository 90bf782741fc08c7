// libFuzzer target: whole networks. The input is an argument vector (one word per line) that is
// started with memory input and output at 48 kHz ("-Imem -R48000 <words> --") and, when the
// kernel accepts it, run over 0.1 s of a tone with a click and a few non-finite samples, then
// shut down. Only the kernel's exceptions may leave. Words holding a '/' and "-logfile" are
// dropped, so the fuzzer reads and writes no file outside its working folder; so are windows and
// FFT sizes ("-M", "-N") above 2^21 samples, which only measure the machine's memory.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "tmx/tmxmain.h"
#include "zorevi.h"

namespace {

std::vector<float> networkFuzzSignal() {
    std::vector<float> v(4800);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(0.4 * std::sin(2 * M_PI * 220.0 * static_cast<double>(i) / 48000.0));
    v[2400] += 0.5f;
    v[3000] = std::numeric_limits<float>::quiet_NaN();
    v[3001] = std::numeric_limits<float>::infinity();
    return v;
}

// The library's driving loop, bounded: at most 4000 passes and 2^20 output samples (a stretch
// asked by the words may be endless).
void networkFuzzRun(Globals* g, const std::vector<float>& input) {
    const int channels = std::max(g->channelCount, 1);
    std::vector<float> block(static_cast<std::size_t>(channels) * 256);
    std::size_t next = 0, produced = 0;
    for (int pass = 0; pass < 4000 && produced < (1u << 20); ++pass) {
        std::vector<float>& ring = g->inputRing[0];
        while (g->framesRequested[0] > 0 && next < input.size() && !ring.empty()) {
            for (int c = 0; c < channels; ++c) {
                ring[static_cast<std::size_t>(g->ringWriteIndex[0])] = input[next];
                if (++g->ringWriteIndex[0] >= static_cast<int>(ring.size())) g->ringWriteIndex[0] = 0;
            }
            ++next;
            --g->framesRequested[0];
            ++g->inputFrames;
        }
        if (g->framesRequested[0] > 0 || ring.empty()) g->inputEnded = true;
        if (g->parts.empty()) return;
        do {
            g->parts[0].run(1);
        } while (g->parts[0].status == 1);
        if (g->outputBuffer.getBufferFrames() > 0)
            for (int n; (n = g->outputBuffer.getData(block.data(), 256)) > 0;) {
                produced += static_cast<std::size_t>(n);
                for (int i = 0; i < n * channels; ++i)
                    if (!std::isfinite(block[static_cast<std::size_t>(i)])) __builtin_trap();
            }
        if (g->parts[0].status == -1) return;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tmx_internal::l_quiet = 1;
    static const std::vector<float> signal = networkFuzzSignal();
    std::vector<std::string> words{"tmx", "-Imem", "-R48000"};
    std::string word;
    auto take = [&]() {
        // A size with a unit ("s", "ms") may be seconds: counted at 48000 samples a second.
        const double value = std::fabs(std::strtod(word.c_str() + 2, nullptr)) *
                             (word.find('s', 2) != std::string::npos ? 48000.0 : 1.0);
        const bool size = (word.compare(0, 2, "-M") == 0 || word.compare(0, 2, "-N") == 0) && !(value <= 2097152.0);
        if (word.find('/') == std::string::npos && word.compare(0, 8, "-logfile") != 0 && !size)
            words.push_back(word);
        word.clear();
    };
    for (size_t i = 0; i < size && words.size() < 40; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n')
            take();
        else if (c != '\0')
            word += c;
    }
    if (!word.empty() && words.size() < 40) take();
    words.push_back("--");
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    Globals* g = nullptr;
    try {
        g = tmx_2_99_122::TMXmain(static_cast<int>(argv.size()), argv.data(), false);
        if (g) networkFuzzRun(g, signal);
    } catch (const tmx_2_99_122::TMXError&) {
    } catch (const zorevi::error&) {
    }
    if (g) tmx_2_99_122::shutdownInstance(g);
    tmx_internal::l_quiet = 1;
    return 0;
}
