// The resampler in a kernel network built from an argument vector ("-H" rate), driven as the
// library drives it: rate conversion of tones from memory input to memory output, and
// transposition by resampling behind the analysis and the synthesis.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "globals/globals.h"
#include "testsupport/capture.h"
#include "testsupport/kernel_driver.h"
#include "testsupport/tempfile.h"
#include "tmx/tmxmain.h"

namespace {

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
            const std::vector<float> output = pvtest::driveKernel(g, input, 1);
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

namespace {
// Frequency (Hz) of the strongest component near guess in y[first, first + n), 48 kHz: Hann
// window, direct DFT on a grid of 0.05 Hz around the guess, parabolic refinement.
double resGraphPeakFrequency(const std::vector<float>& y, std::size_t first, std::size_t n, double guess) {
    auto power = [&](double f) {
        std::complex<double> s;
        for (std::size_t i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1));
            s += w * y[first + i] * std::polar(1.0, -2 * std::numbers::pi * f * static_cast<double>(i) / 48000);
        }
        return std::norm(s);
    };
    double best = guess, bestP = -1;
    for (double f = guess * 0.97; f < guess * 1.03; f += 0.5) {
        const double p = power(f);
        if (p > bestP) bestP = p, best = f;
    }
    for (double step : {0.1, 0.02, 0.004}) {
        double local = best, localP = bestP;
        for (int k = -6; k <= 6; ++k) {
            const double p = power(best + k * step);
            if (p > localP) localP = p, local = best + k * step;
        }
        best = local;
        bestP = localP;
    }
    return best;
}
}  // namespace

TEST(ResamplerGraph, TranspositionByResamplingKeepsDurationAndMovesPitch) {
    PV_IN_FRESH_PROCESS({
        for (const double cents : {700.0, -1200.0}) {
            std::vector<std::string> words = {"tmx", "-Imem", "64", "-M1024", "-N1024", "-R48000", "-Afft", "-Z",
                                              "-trans", std::to_string(cents), "--"};
            std::vector<const char*> argv;
            for (const std::string& w : words) argv.push_back(w.c_str());
            Globals* g = tmx_2_99_122::TMXmain(static_cast<int>(argv.size()), argv.data(), false);
            PV_CHECK(g != nullptr);
            // Half a second of a harmonic tone at 220 Hz.
            std::vector<float> input(24000);
            for (std::size_t i = 0; i < input.size(); ++i) {
                double v = 0;
                for (int h = 1; h <= 6; ++h)
                    v += std::sin(2 * std::numbers::pi * 220 * h * static_cast<double>(i) / 48000) / h;
                input[i] = static_cast<float>(0.2 * v);
            }
            const std::vector<float> output = pvtest::driveKernel(g, input, 1);
            PV_CHECK_EQ(g->parts[0].status, -1);
            PV_CHECK(std::fabs(static_cast<double>(output.size()) - 24000) < 2048);
            const double want = 220 * std::exp2(cents / 1200);
            const double f = resGraphPeakFrequency(output, 6000, 12000, want);
            PV_CHECK(std::fabs(1200 * std::log2(f / want)) < 1.0);
            tmx_2_99_122::shutdownInstance(g);
        }
    });
}

TEST(ResamplerGraph, FourOctavesAndJumpsStayFiniteAndBounded) {
    // Four octaves up (a stretch by 16 read 16 times faster) and down, and a break-point function
    // jumping between an octave down and an octave up: every sample finite, the duration kept, and
    // the peak of a 0.5 sine below 0.75 (the stretched overlap-add lifts it to about 0.66 at +4800).
    PV_IN_FRESH_PROCESS({
        pvtest::TempFile jumps("0 -1200\n0.05 -1200\n0.05 1200\n0.1 1200\n0.1 -1200\n");
        const std::pair<std::string, std::string> cases[] = {{"4800", "4"}, {"-4800", "64"}, {jumps.path(), "32"}};
        for (const auto& [cents, step] : cases) {
            std::vector<std::string> words = {"tmx", "-Imem", step, "-M1024", "-N1024", "-R48000", "-Afft", "-Z",
                                              "-trans", cents, "--"};
            std::vector<const char*> argv;
            for (const std::string& w : words) argv.push_back(w.c_str());
            Globals* g = tmx_2_99_122::TMXmain(static_cast<int>(argv.size()), argv.data(), false);
            PV_CHECK(g != nullptr);
            std::vector<float> input(9600);
            for (std::size_t i = 0; i < input.size(); ++i)
                input[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 200 * static_cast<double>(i) / 48000));
            const std::vector<float> output = pvtest::driveKernel(g, input, 1);
            PV_CHECK_EQ(g->parts[0].status, -1);
            float peak = 0;
            for (float v : output) {
                PV_CHECK(std::isfinite(v));
                peak = std::max(peak, std::fabs(v));
            }
            PV_CHECK(peak < 0.75f);
            PV_CHECK(std::fabs(static_cast<double>(output.size()) - 9600) < 2048);
            tmx_2_99_122::shutdownInstance(g);
        }
    });
}
