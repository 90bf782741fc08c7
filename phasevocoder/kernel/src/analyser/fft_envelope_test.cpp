// Envelope preservation of the STFT analysis, through the kernel as the library runs it (memory
// input and output): a transposed pulse train through known formant filters.

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <complex>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "envelope/analysis_envelope.h"
#include "globals/globals.h"
#include "testsupport/capture.h"
#include "testsupport/kernel_driver.h"
#include "testsupport/test_voice.h"
#include "tmx/tmxmain.h"

namespace {

constexpr double kEnvTestRate = 48000.0;
constexpr double kEnvTestF0 = 150.0;
constexpr double kEnvTestFormants[2] = {800.0, 2400.0};

// A pulse train at kEnvTestF0 through two-pole resonators at the formant frequencies (100 Hz
// bandwidth each), scaled to a peak of 0.5.
std::vector<float> envTestVoice(int frames) {
    return pvtest::formantPulseTrain(frames, kEnvTestRate, kEnvTestF0, {kEnvTestFormants[0], kEnvTestFormants[1]});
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

// Phase difference (rad) of the second channel of the interleaved pair x over the first at
// frequency f (Hz), over a Hann window of 4096 frames in the middle.
double envTestPairPhase(const std::vector<float>& x, double f) {
    const std::size_t n = 4096, frames = x.size() / 2, from = frames / 2 - n / 2;
    std::complex<double> a, b;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n));
        const std::complex<double> e = std::polar(w, -2 * M_PI * f * static_cast<double>(i) / kEnvTestRate);
        a += static_cast<double>(x[2 * (from + i)]) * e;
        b += static_cast<double>(x[2 * (from + i) + 1]) * e;
    }
    return std::arg(b * std::conj(a));
}

// Spectral centroid (Hz) of x[from, from + n) over 120 Hz steps up to 24 kHz (Hann window).
double envTestCentroid(const std::vector<float>& x, std::size_t from, std::size_t n) {
    double num = 0, den = 0;
    for (int k = 1; k < 200; ++k) {
        const double f = k * 120.0;
        std::complex<double> a;
        for (std::size_t i = 0; i < n; ++i) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / static_cast<double>(n));
            a += w * static_cast<double>(x[from + i]) * std::polar(1.0, -2 * M_PI * f * static_cast<double>(i) / kEnvTestRate);
        }
        num += f * std::norm(a);
        den += std::norm(a);
    }
    return num / den;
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
            Globals* g = pvtest::startKernel({"-Imem", "-M2048", "-R48000", "-Afft", c.estimator, "-Z", c.transposition, "700", "--"});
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
            Globals* g = pvtest::startKernel({"-Imem", "-M1024", "-R48000", "-Afft", estimator, "-Z", "-transke", "0", "--"});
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
            Globals* g = pvtest::startKernel({"-Imem", "-M1024", "-R48000", "-Afft", estimator, "-Z", "-transke", "700", "--"});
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
                Globals* g = pvtest::startKernel(words);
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

// A stereo pair whose channels run together ("-icps"), transposed +700 cents with the envelope and
// its phase kept ("-envp"): the second channel takes the first channel's correction, so the phase
// difference between the channels at each harmonic stays what it was in the input. Pairs: the
// voice and a copy delayed by 5 samples; the voice and the voice through a further resonance at
// 1600 Hz (different envelopes: corrected each on its own, the difference moved by up to 2 rad
// between the formants); identical channels give identical outputs.
TEST(FftEnvelope, StereoPairKeepsItsPhaseRelation) {
    PV_IN_FRESH_PROCESS({
        const std::vector<float> voice = envTestVoice(24000);
        std::vector<float> delayed(voice.size(), 0.0f), resonant(voice.size());
        for (std::size_t i = 5; i < voice.size(); ++i) delayed[i] = voice[i - 5];
        const double r = std::exp(-M_PI * 300.0 / kEnvTestRate), a1 = 2 * r * std::cos(2 * M_PI * 1600 / kEnvTestRate);
        double y1 = 0, y2 = 0;
        for (std::size_t i = 0; i < voice.size(); ++i) {
            const double y = (1 - r) * voice[i] + a1 * y1 - r * r * y2;
            y2 = y1;
            y1 = y;
            resonant[i] = static_cast<float>(0.5 * voice[i] + 4 * y);
        }
        const double ratio = std::exp2(700.0 / 1200.0);
        struct Case {
            const char* what;
            const std::vector<float>* right;
            const char* estimator;
        } cases[] = {{"delayed", &delayed, "+80"}, {"resonant", &resonant, "+80"}, {"resonant", &resonant, "30"},
                     {"identical", &voice, "+80"}};
        for (const Case& c : cases) {
            std::vector<float> in;
            for (std::size_t i = 0; i < voice.size(); ++i) {
                in.push_back(voice[i]);
                in.push_back((*c.right)[i]);
            }
            Globals* g = pvtest::startKernel({"-Imem", "-M1024", "-R48000", "-numC", "2", "-icps", "500", "-Afft", c.estimator,
                                       "-envp", "-Z", "-transke", "700", "--"});
            PV_CHECK(g != nullptr);
            const std::vector<float> out = pvtest::driveKernel(g, in, 2);
            PV_CHECK(out.size() > 32768);
            if (c.right == &voice) {
                for (std::size_t i = 0; i + 1 < out.size(); i += 2) PV_CHECK_EQ(out[i], out[i + 1]);
            } else {
                // Harmonics 2 .. 20 (300 .. 3000 Hz in, 450 .. 4500 Hz out); one may sit where the
                // resonant channel is too weak to measure.
                int kept = 0;
                for (int h = 2; h <= 20; ++h) {
                    const double before = envTestPairPhase(in, h * kEnvTestF0);
                    const double after = envTestPairPhase(out, h * kEnvTestF0 * ratio);
                    const double moved = std::fabs(std::remainder(after - before, 2 * M_PI));
                    std::fprintf(stderr, "%s %s harmonic %d: %.3f -> %.3f rad\n", c.what, c.estimator, h, before, after);
                    kept += moved < 0.1;
                }
                PV_CHECK(kept >= 18);
            }
            tmx_2_99_122::shutdownInstance(g);
        }
    });
}

// "-keepUV t" leaves the unvoiced stretches untransposed: a 150 Hz harmonic tone with a stretch of
// noise resonating at 3 kHz in its middle (12000 .. 24000), "-shape 1 -trans 700": the noise's
// spectral centroid moves by about the ratio without "-keepUV" and stays within 5 % of the
// input's with it, while the voiced part moves alike in both. The same signal with voiced-peak
// replacement ("-vu_rep 6", "-vu_repset 3") and a glottal source transformation ("-envrdnew 2")
// comes out finite and bounded.
TEST(FftEnvelope, UnvoicedStretchKeptAndVoicedRunsThroughTheKernel) {
    PV_IN_FRESH_PROCESS({
        std::vector<float> in(36000);
        unsigned seed = 1;
        const double r = std::exp(-M_PI * 400.0 / kEnvTestRate), a1 = 2 * r * std::cos(2 * M_PI * 3000 / kEnvTestRate);
        double y1 = 0, y2 = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            double v = 0;
            if (i < 12000 || i >= 24000) {
                for (int h = 1; h <= 20; ++h)
                    v += std::cos(2 * M_PI * kEnvTestF0 * h * static_cast<double>(i) / kEnvTestRate + h) / h;
                v *= 0.1;
            } else {
                seed = seed * 1103515245u + 12345u;
                const double noise = static_cast<double>((seed >> 8) & 0xffff) / 32768.0 - 1.0;
                const double y = (1 - r) * noise + a1 * y1 - r * r * y2;
                y2 = y1;
                y1 = y;
                v = 2 * y;
            }
            in[i] = static_cast<float>(v);
        }
        const double noiseIn = envTestCentroid(in, 16000, 4096);
        double voicedOut[2] = {0, 0};
        for (int keep = 0; keep < 2; ++keep) {
            std::vector<std::string> words = {"-Imem", "-M2048", "-R48000", "-Afft", "+120", "-Z", "-shape", "1", "-trans", "700"};
            if (keep) {
                words.push_back("-keepUV");
                words.push_back("t");
            }
            words.push_back("--");
            Globals* g = pvtest::startKernel(words);
            PV_CHECK(g != nullptr);
            const std::vector<float> out = pvtest::driveKernel(g, in, 1);
            PV_CHECK_EQ(out.size(), in.size());
            const double noiseOut = envTestCentroid(out, 16000, 4096);
            voicedOut[keep] = envTestCentroid(out, 4000, 4096);
            std::fprintf(stderr, "keepUV %d: noise centroid %.0f -> %.0f Hz, voiced %.0f Hz\n", keep, noiseIn, noiseOut,
                         voicedOut[keep]);
            if (keep)
                PV_CHECK(std::fabs(noiseOut / noiseIn - 1) < 0.05);
            else
                PV_CHECK(noiseOut / noiseIn > 1.3);
            tmx_2_99_122::shutdownInstance(g);
        }
        PV_CHECK(std::fabs(voicedOut[1] / voicedOut[0] - 1) < 0.02);

        Globals* g = pvtest::startKernel({"-Imem", "-M2048", "-R48000", "-Afft", "+120", "-Z", "-shape", "1", "-vu_rep", "6",
                                   "-vu_repset", "3", "-envrdnew", "2", "-transke", "700", "--"});
        PV_CHECK(g != nullptr);
        const std::vector<float> out = pvtest::driveKernel(g, in, 1);
        PV_CHECK_EQ(out.size(), in.size());
        float loud = 0;
        for (float v : out) {
            PV_CHECK(std::isfinite(v));
            loud = std::max(loud, std::fabs(v));
        }
        PV_CHECK(loud > 0.05f && loud < 2.0f);
        tmx_2_99_122::shutdownInstance(g);
    });
}

// The level of a transposed sound whose envelope is kept, with the true envelope as the external
// configures it (order from an F0 limit, default word 513, window 1024): the RMS over the steady
// middle, output over input. Sounds with several partials under the envelope keep their level
// within 5 dB down an octave and up a fifth. A lone partial has no envelope of its own below it:
// at the default 500 Hz limit the smoothing merges a 440 Hz sine with its mirror image below
// 0 Hz, the envelope rises towards 0 Hz and the sine comes out about 14 dB louder an octave down;
// with the limit at half its frequency it stays within 7 dB. Up a fifth it takes the input's
// level at 659 Hz, the analysis window's side lobes, far below its own.
TEST(FftEnvelope, KeptEnvelopeLevelOfHarmonicSoundsAndOfALonePartial) {
    PV_IN_FRESH_PROCESS({
        const int frames = 24000;
        std::vector<float> sine(frames), harmonic(frames);
        for (int i = 0; i < frames; ++i) {
            sine[static_cast<std::size_t>(i)] = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / kEnvTestRate));
            double v = 0;
            for (int k = 1; k <= 10; ++k) v += std::sin(2 * M_PI * 220.0 * k * i / kEnvTestRate) / k;
            harmonic[static_cast<std::size_t>(i)] = static_cast<float>(0.25 * v);
        }
        const std::vector<float> vowel = pvtest::formantPulseTrain(frames, kEnvTestRate, 120.0, {600.0, 1400.0, 2600.0});
        struct Case {
            const std::vector<float>* in;
            const char* name;
            const char* limit;  // "-envf0max", Hz
            const char* cents;
            double low, high;  // level change, dB
        };
        const Case cases[] = {
            {&harmonic, "220 Hz x 10", "500", "-1200", -5, 5}, {&harmonic, "220 Hz x 10", "500", "700", -5, 5},
            {&vowel, "vowel", "500", "-1200", -5, 5},           {&vowel, "vowel", "500", "700", -5, 5},
            {&sine, "440 Hz sine", "500", "-1200", 12, 15.5},   {&sine, "440 Hz sine", "220", "-1200", -7, 7},
            {&sine, "440 Hz sine", "500", "700", -30, -15},
        };
        auto rms = [](const std::vector<float>& x) {
            double s = 0;
            for (std::size_t i = 8000; i < 20000; ++i) s += static_cast<double>(x[i]) * x[i];
            return std::sqrt(s / 12000.0);
        };
        bool allWithin = true;  // every case is measured and printed before the check
        for (const Case& c : cases) {
            Globals* g = pvtest::startKernel({"-Imem", "-M1024", "-N1024", "-R48000", "-Afft", "1t", "-envf0max", c.limit, "-envmo",
                                       "513", "-Z", "-oversamp", "4/4,,5.333333", "-synsub", "4", "-P0", "-D1", "-resS",
                                       "50", "-resM", "1200", "-transke", c.cents, "--"});
            PV_CHECK(g != nullptr);
            const std::vector<float> out = pvtest::driveKernel(g, *c.in, 1);
            tmx_2_99_122::shutdownInstance(g);
            PV_CHECK(out.size() >= 20000);
            const double change = 20 * std::log10(rms(out) / rms(*c.in));
            std::fprintf(stderr, "%s, limit %s Hz, %s cents: %+.1f dB\n", c.name, c.limit, c.cents, change);
            allWithin = allWithin && change > c.low && change < c.high;
        }
        PV_CHECK(allWithin);
    });
}
