// Kernel start-up in library mode: networks built from argument vectors, run as the library will
// run them (fill the ring, run part 0 while it has output pending, read), and the start-up errors.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <complex>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frames/fft_frame.h"
#include "globals/globals.h"
#include "modules/ocanal_data.h"
#include "tmx/exceptions.h"
#include "tmx/tmxmain.h"
#include "testsupport/capture.h"
#include "testsupport/kernel_driver.h"
#include "testsupport/tempfile.h"

using tmx_2_99_122::TMXmain;

namespace {

struct Args {
    std::vector<std::string> words;
    std::vector<const char*> argv;
    explicit Args(std::vector<std::string> w) : words(std::move(w)) {
        words.insert(words.begin(), "tmx");
        for (const std::string& s : words) argv.push_back(s.c_str());
    }
    Globals* start() { return TMXmain(static_cast<int>(argv.size()), argv.data(), false); }
};

// "kind code text" of the error TMXmain throws; "(none)" when it returns.
std::string startError(std::vector<std::string> words) {
    Args a(std::move(words));
    try {
        Globals* g = a.start();
        tmx_2_99_122::shutdownInstance(g);
    } catch (const tmx_2_99_122::TMXError& e) {
        return std::to_string(e.getType()) + " " + std::to_string(e.getCode()) + " " + e.what();
    }
    return "(none)";
}

// Deterministic test signal, interleaved, different on every channel.
std::vector<float> signal(int channels, int frames) {
    std::vector<float> v(static_cast<std::size_t>(channels) * frames);
    std::uint32_t x = 12345;
    for (float& s : v) {
        x = x * 1664525u + 1013904223u;
        s = static_cast<float>(static_cast<std::int32_t>(x >> 8) - (1 << 23)) / static_cast<float>(1 << 23);
    }
    return v;
}

// 32-bit float WAV files, interleaved.
bool writeWav(const char* path, const std::vector<float>& samples, int channels) {
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path, SFM_WRITE, &info);
    if (!f) return false;
    const sf_count_t frames = static_cast<sf_count_t>(samples.size() / static_cast<std::size_t>(channels));
    const bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    return sf_close(f) == 0 && ok;
}
std::vector<float> readWav(const char* path, int& channels) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path, SFM_READ, &info);
    std::vector<float> samples;
    if (!f) return samples;
    channels = info.channels;
    samples.resize(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    sf_readf_float(f, samples.data(), info.frames);
    sf_close(f);
    return samples;
}

}  // namespace

// Start-up loads the shipped catalogue, which is process-wide: each test runs in a process of its own.
// The pass-through's WAV output equals its WAV input delayed by the first frame's leading zeros.
TEST(KernelStartUp, MemoryPassThroughIsTheInputDelayed) {
    PV_IN_FRESH_PROCESS({
        for (int channels : {1, 2, 8}) {
            for (int window : {1024, 1025}) {
                Args a({"-Imem", std::to_string(window), "-M" + std::to_string(window), "-R48000", "-numC",
                        std::to_string(channels), "--"});
                Globals* g = a.start();
                PV_CHECK(g != nullptr);
                PV_CHECK(g->memoryInput[0] && g->memoryOutput);
                PV_CHECK_EQ(g->parts.size(), 1u);
                const int frames = 10000 + channels;
                pvtest::TempFile in("", ".wav");
                pvtest::TempFile out("", ".wav");
                PV_CHECK(writeWav(in.c_str(), signal(channels, frames), channels));
                int inChannels = 0;
                const std::vector<float> input = readWav(in.c_str(), inChannels);
                PV_CHECK_EQ(inChannels, channels);
                PV_CHECK(writeWav(out.c_str(), pvtest::driveKernel(g, input, channels), channels));
                int outChannels = 0;
                const std::vector<float> output = readWav(out.c_str(), outChannels);
                PV_CHECK_EQ(outChannels, channels);
                PV_CHECK_EQ(g->parts[0].status, -1);
                const std::size_t zeros = static_cast<std::size_t>((window - 1) / 2) * channels;
                PV_CHECK(output.size() >= zeros + input.size());
                for (std::size_t i = 0; i < zeros; ++i) PV_CHECK_EQ(output[i], 0.0f);
                for (std::size_t i = 0; i < input.size(); ++i) PV_CHECK_EQ(output[zeros + i], input[i]);
                tmx_2_99_122::shutdownInstance(g);
            }
        }
    });
}

TEST(KernelStartUp, ErrorsAndStops) {
    PV_IN_FRESH_PROCESS({
        Args help({"-hp"});
        PV_CHECK(help.start() == nullptr);
        struct Case {
            std::vector<std::string> words;
            const char* expected;  // the start of "kind code text"
            const char* text;      // a piece of the text
        } cases[] = {
            {{"-Imem", "-M1024", "-R48000", "-numC", "-3", "--"}, "19 -1 ", "-numC"},
            {{"-Imem", "-M1024", "-R48000", "-Fclip", "filter.txt", "--"}, "33 -1 ", "clipping"},
            {{"-Imem", "-M1024", "-R48000", "out.aiff"}, "17 -42 ", ""},
            {{"-Imem", "-M1024", "--"}, "19 -1 ", "sample rate"},
            {{"-bogus"}, "19 -1 ", "-bogus"},
            {{"-Imem", "256", "-M1024", "-R48000", "-sync_pc", "--"}, "19 -1 ", "-sync_pc"},
        };
        for (const Case& c : cases) {
            const std::string err = startError(c.words);
            PV_CHECK_EQ(err.substr(0, std::string(c.expected).size()), std::string(c.expected));
            PV_CHECK(err.find(c.text) != std::string::npos);
        }
    });
}

// A framing network ("-Araw <mask>") puts FFT frames out holding what the mask asks for, and
// reports the mask; a network fed with frames reports what its analysis reads from them.
TEST(KernelStartUp, FramingNetworkFramesHoldWhatItsMaskAsks) {
    const int rate = 44100, window = 1024;
    std::vector<float> tone(static_cast<std::size_t>(rate / 4));
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 1000.0 * i / rate));
    struct Case {
        const char* mask;  // nullptr: "-Araw" alone
        unsigned expected;
    };
    for (const Case c : {Case{"5", 0x005u}, Case{nullptr, 0x002u}}) {
        std::vector<std::string> words{"-Imem", "-M" + std::to_string(window), "-R44100", "-Araw"};
        if (c.mask) words.push_back(c.mask);
        words.push_back("--");
        Args a(words);
        Globals* g = a.start();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->frameContentMask(0), c.expected);
        EXPECT_EQ(g->frameContentMask(1), 0u);
        EXPECT_EQ(g->frameContentMask(2), 0u);
        const int N = g->fftSize[0];
        ASSERT_GE(N, window);
        int frames = 0;
        pvtest::driveKernel(g, tone, 1, [&](Globals* k) {
            std::lock_guard<std::mutex> lock(k->outputQueueMutex);
            while (!k->outputQueue.empty()) {
                ASSERT_EQ(k->outputQueue.front()->tag, 9u);
                const FftFrame& f = static_cast<const tmx_2_99_122::FftFrameTagged*>(k->outputQueue.front())->frame;
                if (++frames == 20) {
                    if (c.expected & 0x001) {
                        EXPECT_EQ(f.mBD.size(), window);  // the windowed signal
                    } else {
                        EXPECT_EQ(f.mBD.size(), 0);
                    }
                    // The strongest bin is the tone's, in amplitudes or in the complex spectrum.
                    int top = 1;
                    double best = 0;
                    for (int k2 = 1; k2 < N / 2; ++k2) {
                        const double m = (c.expected & 0x004) ? f.mAmpPha[2 * k2] : static_cast<double>(std::abs(f.mCplx[k2]));
                        if (m > best) best = m, top = k2;
                    }
                    EXPECT_NEAR(top * static_cast<double>(rate) / N, 1000.0, static_cast<double>(rate) / N);
                    EXPECT_EQ(f.mFre.size(), 0);  // no frequencies asked for
                }
                k->outputQueue.recycleFront();
            }
        });
        EXPECT_GT(frames, 20);
        tmx_2_99_122::shutdownInstance(g);
    }
    // Networks fed with frames report what their analyses read: the F0 analysis amplitudes and
    // phases, the LPC envelope the windowed signal; a network without analysis nothing.
    const std::vector<std::pair<std::vector<std::string>, unsigned>> fed{
        {{"-M1024", "-R44100", "-memfullfft", "-Af0", "fm100,fM600,F4000,sn60,smooth0,", "--"}, 0x00cu},
        {{"-M1024", "-R44100", "-memfullfft", "-Alpc", "30", "--data_frame"}, 0x001u},
        {{"-M1024", "-R44100", "-Imem", "256", "--"}, 0x000u}};
    for (const auto& [words, bits] : fed) {
        Args a(words);
        Globals* g = a.start();
        ASSERT_NE(g, nullptr) << words[2];
        EXPECT_EQ(g->frameContentMask(0) & bits, bits) << words[3] << " " << g->frameContentMask(0);
        if (bits == 0) {
            EXPECT_EQ(g->frameContentMask(0), 0u);
        }
        tmx_2_99_122::shutdownInstance(g);
    }
}
