// Envelope preservation of the STFT analysis, through the kernel as the library runs it (memory
// input and output): a transposed pulse train through known formant filters.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "envelope/analysis_envelope.h"
#include "globals/globals.h"
#include "testsupport/capture.h"
#include "testsupport/kernel_driver.h"
#include "tmx/tmxmain.h"

namespace {

constexpr double kEnvTestRate = 48000.0;
constexpr double kEnvTestF0 = 150.0;
constexpr double kEnvTestFormants[2] = {800.0, 2400.0};

Globals* envTestStart(std::vector<std::string> words) {
    words.insert(words.begin(), "tmx");
    static std::vector<std::string> keep;
    keep = words;
    std::vector<const char*> argv;
    for (const std::string& s : keep) argv.push_back(s.c_str());
    return tmx_2_99_122::TMXmain(static_cast<int>(argv.size()), argv.data(), false);
}

// A pulse train at kEnvTestF0 through two-pole resonators at the formant frequencies (100 Hz
// bandwidth each), scaled to a peak of 0.5.
std::vector<float> envTestVoice(int frames) {
    std::vector<double> x(static_cast<std::size_t>(frames), 0.0);
    const double period = kEnvTestRate / kEnvTestF0;
    for (double t = 0; t < frames; t += period) x[static_cast<std::size_t>(t)] = 1.0;
    for (double f : kEnvTestFormants) {
        const double r = std::exp(-M_PI * 100.0 / kEnvTestRate);
        const double a1 = 2 * r * std::cos(2 * M_PI * f / kEnvTestRate), a2 = -r * r;
        double y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = (1 - r) * v + a1 * y1 + a2 * y2;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    double peak = 0;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    std::vector<float> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out[i] = static_cast<float>(0.5 * x[i] / peak);
    return out;
}

// Amplitude of the Hann-windowed signal x[from, from + n) at frequency f (Hz).
double envTestAmplitude(const std::vector<float>& x, std::size_t from, std::size_t n, double f) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n));
        const double p = 2 * M_PI * f * static_cast<double>(i) / kEnvTestRate;
        re += w * x[from + i] * std::cos(p);
        im -= w * x[from + i] * std::sin(p);
    }
    return std::hypot(re, im);
}

// The frequency (Hz) of the strongest harmonic of f0 within [lo, hi]: where the signal's
// spectral envelope peaks, to within a harmonic spacing.
double envTestPeakHarmonic(const std::vector<float>& x, double f0, double lo, double hi) {
    const std::size_t n = 8192, from = x.size() / 2 - n / 2;
    double best = 0, where = 0;
    for (int k = static_cast<int>(std::ceil(lo / f0)); k * f0 <= hi; ++k) {
        const double a = envTestAmplitude(x, from, n, k * f0);
        if (a > best) {
            best = a;
            where = k * f0;
        }
    }
    return where;
}

}  // namespace

// "-transke" transposes and keeps the envelope; "-trans" transposes the envelope with the
// harmonics. 700 cents: the harmonics move by 2^(7/12) = 1.498. The formant peaks are located to
// within one harmonic spacing of the transposed signal (225 Hz): with the envelope kept they stay
// within that spacing of the input's peaks, without it they move by the ratio, for the LPC (order
// 40) and the true-envelope estimator (order 120: below 48000 / (2 * 150), the largest order
// that resolves no single harmonic, and high enough to resolve the 100 Hz wide formants).
TEST(FftEnvelope, TransposedFormantsStayWithTheEnvelopeKept) {
    PV_IN_FRESH_PROCESS({
        const std::vector<float> in = envTestVoice(24000);
        const double ratio = std::exp2(700.0 / 1200.0);
        const double f0 = kEnvTestF0 * ratio;
        double inputPeak[2];
        for (int i = 0; i < 2; ++i)
            inputPeak[i] = envTestPeakHarmonic(in, kEnvTestF0, kEnvTestFormants[i] - 400, kEnvTestFormants[i] + 400);
        PV_CHECK(std::fabs(inputPeak[0] - 800.0) < kEnvTestF0);
        PV_CHECK(std::fabs(inputPeak[1] - 2400.0) < kEnvTestF0);
        struct Case {
            const char* estimator;
            const char* transposition;
            bool kept;
        };
        const Case cases[] = {{"40", "-transke", true}, {"+120", "-transke", true}, {"40", "-trans", false}};
        for (const Case& c : cases) {
            Globals* g = envTestStart({"-Imem", "-M2048", "-R48000", "-Afft", c.estimator, "-Z", c.transposition, "700", "--"});
            PV_CHECK(g != nullptr);
            const std::vector<float> out = pvtest::driveKernel(g, in, 1);
            PV_CHECK(out.size() > 16384);
            for (int i = 0; i < 2; ++i) {
                const double expected = c.kept ? inputPeak[i] : inputPeak[i] * ratio;
                const double found = envTestPeakHarmonic(out, f0, expected - 700, expected + 700);
                std::fprintf(stderr, "%s %s formant %d: input %.0f Hz, output %.0f Hz\n", c.transposition, c.estimator, i,
                            inputPeak[i], found);
                PV_CHECK(std::fabs(found - expected) < f0);
            }
            tmx_2_99_122::shutdownInstance(g);
        }
    });
}

// With the envelope kept and no transposition the correction is the envelope over itself: the
// output is the input within 1e-3 of its peak (0.5).
TEST(FftEnvelope, KeptEnvelopeWithoutTranspositionGivesTheInputBack) {
    PV_IN_FRESH_PROCESS({
        const std::vector<float> in = envTestVoice(12000);
        for (const char* estimator : {"30", "+40"}) {
            Globals* g = envTestStart({"-Imem", "-M1024", "-R48000", "-Afft", estimator, "-Z", "-transke", "0", "--"});
            PV_CHECK(g != nullptr);
            const std::vector<float> out = pvtest::driveKernel(g, in, 1);
            PV_CHECK_EQ(out.size(), in.size());
            double worst = 0;
            for (std::size_t i = 0; i < in.size(); ++i) worst = std::max(worst, std::fabs(static_cast<double>(out[i] - in[i])));
            std::fprintf(stderr, "estimator %s: largest difference %.3g\n", estimator, worst);
            PV_CHECK(worst < 1e-3);
            tmx_2_99_122::shutdownInstance(g);
        }
    });
}

// Silent frames take the silent envelope and the neutral source: a voice with a silent stretch
// in its middle, transposed with the envelope kept, stays finite, and the stretch's middle (more
// than a window plus the resampler's reach away from the voice) stays silent.
TEST(FftEnvelope, SilentStretchStaysSilentAndFinite) {
    PV_IN_FRESH_PROCESS({
        std::vector<float> in = envTestVoice(24000);
        for (std::size_t i = 8000; i < 16000; ++i) in[i] = 0.0f;
        for (const char* estimator : {"30", "+120"}) {
            Globals* g = envTestStart({"-Imem", "-M1024", "-R48000", "-Afft", estimator, "-Z", "-transke", "700", "--"});
            PV_CHECK(g != nullptr);
            const std::vector<float> out = pvtest::driveKernel(g, in, 1);
            PV_CHECK(out.size() > 16000);
            float loud = 0;
            for (float v : out) {
                PV_CHECK(std::isfinite(v));
                loud = std::max(loud, std::fabs(v));
            }
            PV_CHECK(loud > 0.05f && loud < 2.0f);
            // The transposition keeps the duration: the stretch is at 8000 .. 16000 in the output too.
            for (std::size_t i = 9500; i < 14500; ++i) PV_CHECK(std::fabs(out[i]) < 1e-6f);
            tmx_2_99_122::shutdownInstance(g);
        }
    });
}

// A transposition that leaves the envelope alone needs no envelope estimate: the analysis skips it
// for frames whose correction is neutral. The output must be the same to the bit as with the
// envelope estimated and its (neutral) correction applied, by resampling and in the spectral
// domain, up and down, for both estimators; a kept envelope is never skipped.
TEST(FftEnvelope, NeutralCorrectionSkipLeavesEverySampleAlone) {
    PV_IN_FRESH_PROCESS({
        const std::vector<float> in = envTestVoice(9600);
        const std::vector<std::vector<std::string>> cases = {
            {"-Afft", "30", "-trans", "700"},
            {"-Afft", "+40", "-trans", "-500"},
            {"-Afft", "30", "-trans", "700", "-transmo", "2"},
            {"-Afft", "30", "-transke", "300"},
        };
        for (const auto& c : cases) {
            std::vector<float> runs[2];
            for (int estimateAll = 0; estimateAll < 2; ++estimateAll) {
                tmx_internal::AnalysisEnvelope::sEstimateNeutralEnvelopes = estimateAll != 0;
                std::vector<std::string> words = {"-Imem", "-M1024", "-R48000", "-Z"};
                words.insert(words.end(), c.begin(), c.end());
                words.push_back("--");
                Globals* g = envTestStart(words);
                PV_CHECK(g != nullptr);
                runs[estimateAll] = pvtest::driveKernel(g, in, 1);
                tmx_2_99_122::shutdownInstance(g);
            }
            tmx_internal::AnalysisEnvelope::sEstimateNeutralEnvelopes = false;
            PV_CHECK(runs[0].size() > 4096);
            PV_CHECK_EQ(runs[0].size(), runs[1].size());
            std::size_t differing = 0;
            for (std::size_t i = 0; i < std::min(runs[0].size(), runs[1].size()); ++i)
                if (std::memcmp(&runs[0][i], &runs[1][i], sizeof(float)) != 0) ++differing;
            std::fprintf(stderr, "%s %s %s: %zu of %zu samples differ\n", c[1].c_str(), c[2].c_str(), c[3].c_str(),
                         differing, runs[0].size());
            PV_CHECK_EQ(differing, 0u);
        }
    });
}
