// Bad input through the kernel as the library's users feed it (memory input and output): samples
// that are not finite, denormals, extreme transpositions and option words of the wrong type or
// out of range. Each gives a clear error or finite output, and the kernel keeps working.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "testsupport/capture.h"
#include "testsupport/kernel_driver.h"
#include "testsupport/tempfile.h"
#include "tmx/exceptions.h"
#include "tmx/tmxmain.h"

namespace {

// The kernel's error text of a start-up, or "" when it started (and was shut down again).
std::string badInputRefusal(const std::vector<std::string>& words) {
    try {
        Globals* g = pvtest::startKernel(words);
        if (!g) return "(no instance)";
        tmx_2_99_122::shutdownInstance(g);
        return "";
    } catch (const tmx_2_99_122::TMXError& e) {
        return e.what();
    }
}

std::vector<float> badInputTone(int frames) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::sin(2 * M_PI * 220.0 * i / 48000.0) +
                                                            0.2 * std::sin(2 * M_PI * 1330.0 * i / 48000.0));
    return v;
}

// Runs the words over the input and returns the output (the instance is shut down).
std::vector<float> badInputRun(std::vector<std::string> words, const std::vector<float>& in) {
    words.insert(words.begin(), {"-Imem", "-M1024", "-R48000"});
    words.push_back("--");
    Globals* g = pvtest::startKernel(words);
    PV_CHECK(g != nullptr);
    std::vector<float> out = pvtest::driveKernel(g, in, 1);
    PV_CHECK_EQ(g->parts[0].status, -1);
    tmx_2_99_122::shutdownInstance(g);
    return out;
}

// At transposition 0 the kernel gives its input back (the road of SynthesisPipeline's identity test).
void badInputKernelStillWorks() {
    const std::vector<float> in = badInputTone(6000);
    const std::vector<float> out = badInputRun({"-Afft", "-Z"}, in);
    PV_CHECK_EQ(out.size(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i) PV_CHECK(std::fabs(out[i] - in[i]) < 1e-5f);
}

}  // namespace

TEST(KernelBadInput, NonFiniteSamplesCountAsSilence) {
    // A NaN burst and two infinities in the input: every road gives exactly the output of the
    // same input with zeros in their place (finite everywhere, the phase and envelope state
    // unharmed), where one such sample used to turn a window's length of output into NaN.
    PV_IN_FRESH_PROCESS({
        const std::vector<std::vector<std::string>> roads = {
            {"-Afft", "-Z"},                              // complex frames
            {"-Afft", "-Z", "-D1.5"},                     // phase-locked frequency frames, stretched
            {"-Afft", "-Z", "-trans", "700"},             // transposition by resampling
            {"-Afft", "30", "-Z", "-transke", "700"},     // with the LPC envelope kept
            {"-Afft", "+40", "-Z", "-transke", "-500"},  // with the true envelope kept
            {"-Afft", "-Z", "-P1"},                       // transient preservation
        };
        std::vector<float> clean = badInputTone(16000);
        std::fill(clean.begin() + 6000, clean.begin() + 6100, 0.0f);
        clean[9000] = clean[9001] = 0.0f;
        std::vector<float> bad = clean;
        std::fill(bad.begin() + 6000, bad.begin() + 6100, std::numeric_limits<float>::quiet_NaN());
        bad[9000] = std::numeric_limits<float>::infinity();
        bad[9001] = -std::numeric_limits<float>::infinity();
        for (const std::vector<std::string>& road : roads) {
            const std::vector<float> expected = badInputRun(road, clean);
            const std::vector<float> out = badInputRun(road, bad);
            PV_CHECK_EQ(out.size(), expected.size());
            for (std::size_t i = 0; i < out.size(); ++i) {
                PV_CHECK(std::isfinite(out[i]));
                PV_CHECK_EQ(out[i], expected[i]);
            }
        }
    });
}

TEST(KernelBadInput, DenormalInputGivesFiniteQuietOutput) {
    // A tone at denormal level, and a tone that decays through the denormal range: the output
    // stays finite, and no louder than the input where the input is denormal.
    PV_IN_FRESH_PROCESS({
        std::vector<float> tiny = badInputTone(8000);
        for (float& x : tiny) x *= 1e-39f;
        std::vector<float> decay = badInputTone(8000);
        for (std::size_t i = 0; i < decay.size(); ++i) decay[i] *= std::exp(-0.03f * static_cast<float>(i));
        for (const std::vector<std::string>& road :
             {std::vector<std::string>{"-Afft", "-Z"}, {"-Afft", "-Z", "-D1.5"}, {"-Afft", "30", "-Z", "-transke", "700"},
              {"-Afft", "-Z", "-P1"}}) {
            for (float x : badInputRun(road, tiny)) PV_CHECK(std::isfinite(x) && std::fabs(x) < 1e-37f);
            const std::vector<float> out = badInputRun(road, decay);
            for (float x : out) PV_CHECK(std::isfinite(x) && std::fabs(x) < 1.0f);
            for (std::size_t i = 5000; i < out.size(); ++i) PV_CHECK(std::fabs(out[i]) < 1e-30f);
        }
    });
}

TEST(KernelBadInput, TranspositionsBeyondTwelveOctavesAreRefused) {
    // Five octaves either way run, finite and bounded; beyond twelve the resampler refuses the
    // range at connection with its text (its filter and buffer sizes overflowed before), and
    // the next instance in the process runs as ever.
    PV_IN_FRESH_PROCESS({
        pvtest::TempFile huge("0 0\n0.1 1e30\n");
        for (const char* cents : {"6000", "-6000"}) {
            const std::vector<float> out = badInputRun({"-Afft", "-Z", "-trans", cents}, badInputTone(4800));
            PV_CHECK(!out.empty());
            for (float x : out) PV_CHECK(std::isfinite(x) && std::fabs(x) < 1.0f);
        }
        const std::vector<std::vector<std::string>> refused = {
            {"-trans", "100000"}, {"-trans", "-100000"}, {"-trans", "1e30"}, {"-transke", "1e9"}, {"-transnc", "-20000"},
            {"-trans", huge.c_str()}};
        for (const std::vector<std::string>& words : refused) {
            std::vector<std::string> w = {"-Imem", "-M1024", "-R48000", "-Afft", "-Z"};
            w.insert(w.end(), words.begin(), words.end());
            w.push_back("--");
            const std::string e = badInputRefusal(w);
            PV_CHECK(e.find("rate ratios") != std::string::npos);
            PV_CHECK(e.find("twelve octaves") != std::string::npos);
        }
        badInputKernelStillWorks();
    });
}

TEST(KernelBadInput, OptionWordsOfWrongTypeOrRangeAreRefused) {
    // Numbers where the options want them, words where they want numbers, non-finite and
    // out-of-range values: a start-up error with a text, never a crash; then the kernel works.
    PV_IN_FRESH_PROCESS({
        pvtest::TempFile nan("0 nan\n1 0\n");
        pvtest::TempFile inf("0 0\n0.1 inf\n");
        struct Case {
            std::vector<std::string> words;
            const char* text;  // a part of the error text
        } cases[] = {
            {{"-trans", "nan"}, "\"nan\" cannot be opened: No such file or directory"},
            {{"-trans", "abc"}, "\"abc\" cannot be opened: No such file or directory"},
            {{"-trans", ""}, "parameter file name is empty"},
            {{"-trans", nan.c_str()}, "not a finite number where one is expected: \"nan\""},
            {{"-Afft", "30", "-transke", inf.c_str()}, "not a finite number where one is expected: \"inf\""},
            {{"-lpcorder", "abc"}, "cannot read the break-point file \"abc\""},
            {{"-Afft", "30", "-transke", "700", "-envwarp", nan.c_str()}, "holds more values than it needs"},
            {{"-H", "nan"}, "option -H is missing its value, or the value is not valid"},
            {{"-H", "1"}, "option -H is missing its value, or the value is not valid"},
            {{"-P1", "-td_thresh", "nan"}, "option -td_thresh accepts values from 1 to 10"},
            {{"-Dinf"}, "\"inf\" cannot be opened: No such file or directory"},
            {{"-D0"}, "checkpar"},
            {{"-D-1"}, "checkpar"},
            {{"-M0"}, "window size"},
            {{"-M-5"}, "window size"},
            {{"-M2"}, "sum of window is zero"},
            {{"-Nnan"}, "leccmd"},
            {{"-R0"}, "leccmd"},
            {{"-Rinf"}, "leccmd"},
            {{"-oversamp", "nan"}, "leccmd"},
            {{"-oversamp", "100"}, "leccmd"},
            {{"-Afft", "abc"}, "leccmd"},
            {{"-Afft", "-5"}, "leccmd"},
            {{"-icps", "nan"}, "leccmd"},
            {{"-I", "nan"}, "leccmd"},
            {{"-I", "0"}, "leccmd"},
        };
        for (const Case& c : cases) {
            std::vector<std::string> w = {"-Imem", "-M1024", "-R48000", "-Afft", "-Z"};
            w.insert(w.end(), c.words.begin(), c.words.end());
            w.push_back("--");
            const std::string e = badInputRefusal(w);
            if (e.find(c.text) == std::string::npos) pvtest::failCheck(__FILE__, __LINE__, c.words[0] + ": " + e);
        }
        badInputKernelStillWorks();
    });
}


TEST(KernelBadInput, ExtremeWindowsAndOversamplingWithTranspositionStayFinite) {
    // Windows of 64 and 65536 samples and oversampling of 3 and 64 at four octaves up and down:
    // every sample finite, the duration kept, and the peak below twice the input's (0.7; the
    // overlap-add of a stretch by 16 lifts it by about half: 1.04 measured at 65536 samples and
    // +4800 cents, a case left out for its time).
    PV_IN_FRESH_PROCESS({
        const std::vector<std::vector<std::string>> cases = {
            {"-M65536", "-trans", "-4800"}, {"-M64", "-trans", "4800"}, {"-M64", "-trans", "-4800"},
            {"-oversamp", "64", "-trans", "-4800"}, {"-oversamp", "3", "-trans", "4800"},
        };
        const std::vector<float> in = badInputTone(4800);
        for (const std::vector<std::string>& c : cases) {
            std::vector<std::string> w = {"-Afft", "-Z"};
            w.insert(w.end(), c.begin(), c.end());
            const std::vector<float> out = badInputRun(w, in);
            PV_CHECK(std::fabs(static_cast<double>(out.size()) - static_cast<double>(in.size())) < 2048);
            for (float x : out) PV_CHECK(std::isfinite(x) && std::fabs(x) < 1.4f);
        }
    });
}

TEST(KernelBadInput, LpcOrderFarAboveTheFrameRankGivesFiniteOutput) {
    // An LPC order of 400, or one clamped to the FFT size (4e5), on two sinusoids: the predictor's
    // coefficients grow so large that their spectrum overflows the float; those envelope bins
    // take the silent level instead of -inf, which made the correction NaN (found by the network
    // fuzzer). Only finiteness is checked: the correction itself is not bounded.
    PV_IN_FRESH_PROCESS({
        for (const char* order : {"400", "4E5"}) {
            const std::vector<float> out =
                badInputRun({"-M1020", "-Afft", order, "-Z", "-transke", "70"}, badInputTone(4800));
            PV_CHECK_EQ(out.size(), std::size_t{4800});
            for (float x : out) PV_CHECK(std::isfinite(x));
        }
    });
}
