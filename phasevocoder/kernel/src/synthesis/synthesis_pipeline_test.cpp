// Analysis and synthesis through the kernel as the library runs it (memory input and output).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "testsupport/capture.h"
#include "testsupport/kernel_driver.h"
#include "tmx/exceptions.h"
#include "tmx/tmxmain.h"

namespace {

std::vector<float> pipelineSignal(int frames, double f1, double a1, double f2, double a2) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<float>(a1 * std::sin(2 * M_PI * f1 * i / 48000.0) +
                                                            a2 * std::sin(2 * M_PI * f2 * i / 48000.0 + 1.0));
    return v;
}

// Frequency (Hz) of a sine from its upward zero crossings (interpolated) in [from, to).
double pipelineFrequency(const std::vector<float>& x, std::size_t from, std::size_t to) {
    double first = -1, last = -1;
    int count = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if (x[i - 1] < 0 && x[i] >= 0) {
            const double t = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0) first = t;
            last = t;
            ++count;
        }
    return count > 1 ? (count - 1) * 48000.0 / (last - first) : 0.0;
}

}  // namespace

// Start-up loads the shipped catalogue, which is process-wide: each test runs in a process of its own.
TEST(SynthesisPipeline, TranspositionZeroGivesTheInputBack) {
    // The memory input centres the first frame on the first sample and the synthesis places it
    // there, so the output is the input without offset. The complex frames go through one FFT and
    // one inverse FFT in single precision (and the weighted overlap-add divides the windows out
    // exactly); the phase-locked frequency frames of "-D1" advance their phases from single-precision
    // frequencies. 1e-5 of the peak (0.75) bounds both over the whole output.
    PV_IN_FRESH_PROCESS({
        const std::vector<std::vector<std::string>> settings = {{"-M1024", "-N1024"}, {"-M1025", "-N2048"}, {"-M1024", "-D1"}};
        for (const std::vector<std::string>& extra : settings) {
            Globals* g = pvtest::startKernel({"-Imem", extra[0], extra[1], "-R48000", "-Afft", "-Z", "--"});
            PV_CHECK(g != nullptr);
            const std::vector<float> in = pipelineSignal(20000, 440.0, 0.5, 3125.3, 0.25);
            const std::vector<float> out = pvtest::driveKernel(g, in, 1);
            PV_CHECK_EQ(out.size(), in.size());
            for (std::size_t i = 0; i < in.size(); ++i) PV_CHECK(std::fabs(out[i] - in[i]) < 0.75e-5);
            tmx_2_99_122::shutdownInstance(g);
        }
    });
}

TEST(SynthesisPipeline, StretchByTwoKeepsTheFrequency) {
    PV_IN_FRESH_PROCESS({
        Globals* g = pvtest::startKernel({"-Imem", "-M1024", "-N1024", "-R48000", "-Afft", "-Z", "-D2", "--"});
        PV_CHECK(g != nullptr);
        const std::vector<float> in = pipelineSignal(20000, 440.0, 0.5, 0.0, 0.0);
        const std::vector<float> out = pvtest::driveKernel(g, in, 1);
        PV_CHECK_EQ(out.size(), 2 * in.size());
        // Within a bin (46.9 Hz) of the input's frequency, away from the ends.
        const double f = pipelineFrequency(out, 4000, out.size() - 4000);
        PV_CHECK(std::fabs(f - 440.0) < 48000.0 / 1024);
        float peak = 0;
        for (std::size_t i = 4000; i + 4000 < out.size(); ++i) peak = std::max(peak, std::fabs(out[i]));
        PV_CHECK(peak > 0.4f && peak < 0.6f);
        tmx_2_99_122::shutdownInstance(g);
    });
}


TEST(SynthesisPipeline, InterChannelLockingGivesBothChannelsBack) {
    // Two channels locked below 2 kHz ("-icps"): every channel decodes its frame phase only, the
    // channel that completes the step locks and converts all; at dilation 1 each channel comes
    // back as its input (bound as above). The threaded case is
    // SynthesisThreads.LockedChannelsBehindJunctions.
    PV_IN_FRESH_PROCESS({
        Globals* g = pvtest::startKernel({"-Imem", "-M1024", "-R48000", "-numC", "2", "-icps", "2000", "-Afft", "-Z", "-D1", "--"});
        PV_CHECK(g != nullptr);
        // Memory input and output: one thread part, every channel's synthesis in it.
        PV_CHECK_EQ(g->parts.size(), 1u);
        const std::vector<float> left = pipelineSignal(12000, 440.0, 0.5, 3125.3, 0.25);
        const std::vector<float> right = pipelineSignal(12000, 660.0, 0.4, 1234.5, 0.3);
        std::vector<float> in;
        for (std::size_t i = 0; i < left.size(); ++i) {
            in.push_back(left[i]);
            in.push_back(right[i]);
        }
        const std::vector<float> out = pvtest::driveKernel(g, in, 2);
        PV_CHECK_EQ(out.size(), in.size());
        for (std::size_t i = 0; i < in.size(); ++i) PV_CHECK(std::fabs(out[i] - in[i]) < 0.75e-5);
        tmx_2_99_122::shutdownInstance(g);
    });
}

TEST(SynthesisPipeline, ExtremeSettingsStayFiniteAndBounded) {
    // Dilations from 0.01 to 100, windows of 64, 8192 and 65536 samples, oversampling 3 and 64, the
    // fade ramp and the time-map placement ("-U", whose input is not centred on its start: the
    // output holds one window more), the subdivided time map: the output is finite, as long as the
    // dilation asks, and no louder than 1.5 times the input's peak (0.75): the two partials may
    // meet in phase where the input had them apart, nothing more.
    PV_IN_FRESH_PROCESS({
        struct Case {
            std::vector<std::string> words;
            int frames;
            double dilation;
            int lead;  // input samples before the first frame's centre
        } cases[] = {
            {{"-M1024", "-D0.01"}, 12000, 0.01, 0},
            {{"-M1024", "-D100"}, 2000, 100, 0},
            {{"-M64", "-D2"}, 6000, 2, 0},
            {{"-M8192", "-D0.5"}, 12000, 0.5, 0},
            {{"-M65536", "-D1.5"}, 40000, 1.5, 0},
            {{"-M1024", "-D2", "-oversamp", "3"}, 6000, 2, 0},
            {{"-M1024", "-D2", "-oversamp", "64"}, 6000, 2, 0},
            {{"-M1024", "-D1.7", "-ramp"}, 6000, 1.7, 0},
            {{"-M1024", "-D1.7", "-U"}, 6000, 1.7, 1024},
            {{"-M1024", "-D1.7", "-synsub", "3"}, 6000, 1.7, 0},
        };
        for (const Case& c : cases) {
            std::vector<std::string> w = {"-Imem", "-R48000", "-Afft", "-Z"};
            w.insert(w.end(), c.words.begin(), c.words.end());
            w.push_back("--");
            Globals* g = pvtest::startKernel(w);
            PV_CHECK(g != nullptr);
            const std::vector<float> in = pipelineSignal(c.frames, 440.0, 0.5, 3125.3, 0.25);
            const std::vector<float> out = pvtest::driveKernel(g, in, 1);
            PV_CHECK_EQ(out.size(), static_cast<std::size_t>(std::llround((c.frames + c.lead) * c.dilation)));
            PV_CHECK(!out.empty());
            for (float x : out) PV_CHECK(std::isfinite(x) && std::fabs(x) < 1.5f * 0.75f);
            tmx_2_99_122::shutdownInstance(g);
        }
    });
}


TEST(SynthesisPipeline, RampFadesInAndOut) {
    // "-ramp": the gain rises by 2 / window per sample from 0 (full after half a window), and
    // once the input has ended falls linearly to 0 just before the last segment ends.
    PV_IN_FRESH_PROCESS({
        Globals* g = pvtest::startKernel({"-Imem", "-M1024", "-N1024", "-R48000", "-Afft", "-Z", "-ramp", "--"});
        PV_CHECK(g != nullptr);
        const std::vector<float> in(12000, 0.5f);
        const std::vector<float> out = pvtest::driveKernel(g, in, 1);
        PV_CHECK_EQ(out.size(), in.size());
        for (int n = 0; n < 512; n += 37) PV_CHECK(std::fabs(out[static_cast<std::size_t>(n)] - 0.5f * n * 2.0f / 1024) < 1e-4f);
        for (int n = 600; n < 8000; ++n) PV_CHECK(std::fabs(out[static_cast<std::size_t>(n)] - 0.5f) < 1e-5f);
        PV_CHECK(std::fabs(out.back()) < 0.01f);
        // Falling over what is left once the end is known (here the last block): no sample above
        // its predecessor (up to the rounding of the division by the window sums).
        for (std::size_t n = out.size() - 200; n < out.size(); ++n) PV_CHECK(out[n] <= out[n - 1] + 1e-6f);
        PV_CHECK(out[out.size() - 50] < 0.3f);
        tmx_2_99_122::shutdownInstance(g);
    });
}

TEST(SynthesisPipeline, ShapeInvarianceReadsTheRecordOfEachTransient) {
    // Transient detection and shape invariance together, with the words the transposition external
    // gives the kernel for them, on notes of a harmonic tone each struck within 20 samples. On the
    // onset of a note the shape delay against the previous note is not reliable: such a transient
    // frame reads the record (start, end, strength, largest amplitude) that the analysis's
    // hand-over put into its header. The kernel runs to the end of the input, whatever the
    // transposition mode, and the output is finite and as long as the input.
    PV_IN_FRESH_PROCESS({
        const int frames = 48000;
        std::vector<float> in(static_cast<std::size_t>(frames));
        for (int i = 0; i < frames; ++i) {
            const double f0 = 150.0 * std::pow(1.35, (i / 5000) % 4);
            const double rise = std::min(1.0, (i % 5000) / 20.0);
            double v = 0;
            for (int h = 1; h <= 8; ++h) v += rise * 0.3 / h * std::sin(2 * M_PI * f0 * h * i / 48000.0);
            in[static_cast<std::size_t>(i)] = static_cast<float>(v);
        }
        const std::vector<std::vector<std::string>> transpositions = {
            {"-trans", "0", "-transmo", "0"}, {"-trans", "700", "-transmo", "1"}, {"-trans", "-1200", "-transmo", "2"}};
        for (const std::vector<std::string>& transposition : transpositions) {
            std::vector<std::string> w = {"-M512", "-N512", "-A", "-D1", "-Z", "-Imem", "-nmt", "-numC", "1",
                                          "-oversamp", "4", "-synsub", "4", "-P1", "-R48000"};
            w.insert(w.end(), transposition.begin(), transposition.end());
            for (const char* word : {"-tr_filt", "50", "-vu_errlev", "0.1", "-shape", "1", "-sh_ovmod", "1", "-td_nosync",
                                     "-td_hoff", "0.4", "-td_thresh", "1.4", "-td_G", "2.5", "-td_nument", "10", "-td_int",
                                     "5", "-td_evstre", "1", "-td_evexp", "2", "-Vuf", "-4", "-vu_nument", "6", "-vu_rth",
                                     "0.3", "-vu_fr", "4000,12000", "--"})
                w.push_back(word);
            Globals* g = pvtest::startKernel(w);
            PV_CHECK(g != nullptr);
            const std::vector<float> out = pvtest::driveKernel(g, in, 1);
            PV_CHECK_EQ(g->parts[0].status, -1);
            PV_CHECK_EQ(out.size(), in.size());
            for (float x : out) PV_CHECK(std::isfinite(x) && std::fabs(x) < 4.0f);
            tmx_2_99_122::shutdownInstance(g);
        }
    });
}
