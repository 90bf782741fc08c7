// The analyser's peak stage through the kernel as the library runs it (memory input and output):
// transposition in the spectral domain moves every partial by the ratio, a factor of 1 leaves the
// partials where they are, the remix with a sinusoid gain of 0 removes the partials and keeps the
// noise, shape invariance keeps the waveform of a pulse train, and envelope preservation keeps
// its formants. Partial frequencies and levels are measured by maximising the magnitude of the
// Hann-windowed discrete-time Fourier transform of a stretch of the output, an estimator first
// checked on the closed-form input.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "testsupport/capture.h"
#include "testsupport/kernel_driver.h"
#include "tmx/tmxmain.h"

namespace {

constexpr double kSpecTrRate = 48000.0;
constexpr double kSpecTrF0 = 196.0;
constexpr int kSpecTrPartials = 8;
constexpr double kSpecTrRatio = 1.4983070768766815;  // 2^(700/1200)

// Harmonics h = 1 .. kSpecTrPartials of kSpecTrF0, amplitude a / h, phase h; plus white noise of
// the given standard deviation (a 64-bit linear congruential generator, Box-Muller).
std::vector<float> specTrTone(int frames, double a, double noise) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    std::uint64_t state = 12345;
    auto uniform = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return (static_cast<double>(state >> 11) + 0.5) / 9007199254740992.0;
    };
    for (int i = 0; i < frames; ++i) {
        double x = 0;
        for (int h = 1; h <= kSpecTrPartials; ++h) x += a / h * std::sin(2 * M_PI * h * kSpecTrF0 * i / kSpecTrRate + h);
        if (noise > 0) x += noise * std::sqrt(-2 * std::log(uniform())) * std::cos(2 * M_PI * uniform());
        v[static_cast<std::size_t>(i)] = static_cast<float>(x);
    }
    return v;
}

// |sum x[n] w[n] e^(-i 2 pi f n / rate)| / sum w over x[from, from + length), Hann w: the
// amplitude of a sinusoid at f, halved.
double specTrMagnitude(const std::vector<float>& x, std::size_t from, std::size_t length, double f) {
    const double step = -2 * M_PI * f / kSpecTrRate;
    const double cs = std::cos(step), sn = std::sin(step);
    double re = 0, im = 0, c = 1, s = 0, ws = 0;
    for (std::size_t n = 0; n < length; ++n) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * (static_cast<double>(n) + 0.5) / static_cast<double>(length));
        const double v = x[from + n] * w;
        re += v * c;
        im += v * s;
        ws += w;
        const double c2 = c * cs - s * sn;
        s = c * sn + s * cs;
        c = c2;
    }
    return std::hypot(re, im) / ws;
}

struct SpecTrPeak {
    double freq;  // Hz
    double amp;   // amplitude of the sinusoid
};

// The largest magnitude within 2 Hz of guess (inside the main lobe, 8 Hz wide over 0.5 s): a 0.5 Hz grid, then
// golden-section search to 1e-5 Hz.
SpecTrPeak specTrPeak(const std::vector<float>& x, std::size_t from, std::size_t length, double guess) {
    double best = guess, m = -1;
    for (double f = guess - 2; f <= guess + 2; f += 0.5) {
        const double v = specTrMagnitude(x, from, length, f);
        if (v > m) {
            m = v;
            best = f;
        }
    }
    double a = best - 0.5, b = best + 0.5;
    const double g = (std::sqrt(5.0) - 1) / 2;
    double c = b - g * (b - a), d = a + g * (b - a);
    double fc = specTrMagnitude(x, from, length, c), fd = specTrMagnitude(x, from, length, d);
    for (int i = 0; i < 26; ++i) {
        if (fc > fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - g * (b - a);
            fc = specTrMagnitude(x, from, length, c);
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + g * (b - a);
            fd = specTrMagnitude(x, from, length, d);
        }
    }
    const double f = (a + b) / 2;
    return {f, 2 * specTrMagnitude(x, from, length, f)};
}

double specTrCents(double f, double ref) { return 1200 * std::log2(f / ref); }

// Mean power of x[from, from + length) between lo and hi Hz, from the squared magnitudes of a
// 4096-point DFT grid of Hann-windowed blocks (a relative measure).
double specTrBandPower(const std::vector<float>& x, std::size_t from, std::size_t length, double lo, double hi) {
    double sum = 0;
    int count = 0;
    for (std::size_t b = from; b + 4096 <= from + length; b += 4096)
        for (double f = lo; f <= hi; f += kSpecTrRate / 4096) {
            const double m = specTrMagnitude(x, b, 4096, f);
            sum += m * m;
            ++count;
        }
    return count ? sum / count : 0.0;
}

std::vector<float> specTrRun(std::vector<std::string> options, const std::vector<float>& in) {
    std::vector<std::string> words = {"-Imem", "-M2048", "-N4096", "-R48000", "-Afft", "-Z"};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back("--");
    Globals* g = pvtest::startKernel(words);
    PV_CHECK(g != nullptr);
    std::vector<float> out = pvtest::driveKernel(g, in, 1);
    tmx_2_99_122::shutdownInstance(g);
    return out;
}

constexpr std::size_t kSpecTrFrom = 12000;    // past the start
constexpr std::size_t kSpecTrLength = 24000;  // 0.5 s

}  // namespace

// Start-up loads the shipped catalogue, which is process-wide: each test runs in a process of its own.
TEST(SpectralTransposition, PartialsMoveByTheRatio) {
    PV_IN_FRESH_PROCESS({
        const std::vector<float> in = specTrTone(48000, 0.4, 0.0);
        // The estimator on the closed-form input: every partial within 0.01 cent and 0.1 %.
        for (int h = 1; h <= kSpecTrPartials; ++h) {
            const SpecTrPeak p = specTrPeak(in, kSpecTrFrom, kSpecTrLength, h * kSpecTrF0 + 0.7);
            PV_CHECK(std::fabs(specTrCents(p.freq, h * kSpecTrF0)) < 0.01);
            PV_CHECK(std::fabs(p.amp / (0.4 / h) - 1) < 1e-3);
        }
        struct Case {
            const char* cents;
            const char* mode;  // 2 spectral domain, 1 automatic (upward shifted, downward resampled)
            double ratio;
            double centsTolerance;
            double dbTolerance;
        };
        // Measured: within 0.12 cent and 0.08 dB at +700 cents (the same in the automatic mode); a
        // factor of 1 gives the spectrum back (0.0000 cent, 0.000 dB); -700 cents by resampling:
        // within 0.0002 cent and 0.005 dB.
        const Case cases[] = {{"700", "2", kSpecTrRatio, 1.0, 0.5},
                              {"0", "2", 1.0, 0.01, 0.01},
                              {"700", "1", kSpecTrRatio, 1.0, 0.5},
                              {"-700", "1", 1 / kSpecTrRatio, 1.0, 0.5}};
        for (const Case& c : cases) {
            const std::vector<float> out = specTrRun({"-trans", c.cents, "-transmo", c.mode}, in);
            PV_CHECK_EQ(out.size(), in.size());
            for (int h = 1; h <= kSpecTrPartials; ++h) {
                const double want = h * kSpecTrF0 * c.ratio;
                const SpecTrPeak p = specTrPeak(out, kSpecTrFrom, kSpecTrLength, want);
                const double cents = specTrCents(p.freq, want);
                const double db = 20 * std::log10(p.amp / (0.4 / h));
                if (!(std::fabs(cents) < c.centsTolerance) || !(std::fabs(db) < c.dbTolerance))
                    std::fprintf(stderr, "transposition %s mode %s, partial %d: %.4f cents, %.3f dB\n", c.cents,
                                 c.mode, h, cents, db);
                PV_CHECK(std::fabs(cents) < c.centsTolerance);
                PV_CHECK(std::fabs(db) < c.dbTolerance);
            }
        }
    });
}

TEST(SpectralTransposition, RemixWithoutSinusoidsKeepsTheNoise) {
    // Partials of amplitude 0.4 / h over white noise of standard deviation 0.02; "-vu_remix 0":
    // sinusoid gain 0, noise gain 1, peaks in place.
    PV_IN_FRESH_PROCESS({
        const std::vector<float> in = specTrTone(48000, 0.4, 0.02);
        // Amplitudes scaled by each bin's sinusoid degree, or (-vu_res 1) each estimated sinusoid
        // subtracted from its residual.
        struct Case {
            const char* residual;
            double partialsDb;  // largest level of a partial after the remix, re its level before
            double noiseDb;     // largest change of the noise level
        };
        // Measured: every partial falls by at least 72.6 dB with scaled amplitudes, the noise by
        // 1.11 dB; subtracting the estimated sinusoids leaves the partials at -39.1 dB at most, the
        // noise at -2.13 dB (noise peaks taken for sinusoids go with the partials).
        const double noiseBefore = specTrBandPower(in, kSpecTrFrom, kSpecTrLength, 3000, 12000);
        for (const Case& c : {Case{"0", -60.0, 1.5}, Case{"1", -30.0, 2.5}}) {
            const std::vector<float> out = specTrRun({"-vu_remix", "0", "-vu_res", c.residual}, in);
            PV_CHECK_EQ(out.size(), in.size());
            double worst = -1000;
            for (int h = 1; h <= kSpecTrPartials; ++h) {
                const double f = h * kSpecTrF0;
                const double before = specTrPeak(in, kSpecTrFrom, kSpecTrLength, f).amp;
                const double after = specTrMagnitude(out, kSpecTrFrom, kSpecTrLength, f) * 2;
                worst = std::max(worst, 20 * std::log10(after / before));
            }
            PV_CHECK(worst < c.partialsDb);
            // The noise above the partials keeps its level.
            const double noiseAfter = specTrBandPower(out, kSpecTrFrom, kSpecTrLength, 3000, 12000);
            PV_CHECK(std::fabs(10 * std::log10(noiseAfter / noiseBefore)) < c.noiseDb);
        }
    });
}

namespace {
// A pulse train: kSpecTrPulses harmonics of 150 Hz of equal amplitude whose phases move from
// scattered values (r_h, a fixed draw in [-pi, pi)) to cosine phase over the first 0.2 s: the
// waveform changes from noise-like to pulses. A transposition that only advances each partial's
// phase by its frequency moves the phases by the ratio times that change and does not reach the
// pulses; one that keeps the input's phase relations does.
constexpr int kSpecTrPulses = 20;
std::vector<float> specTrPulses(int frames) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    double r[kSpecTrPulses + 1];
    std::uint64_t state = 777;
    for (double& x : r) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        x = (static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5) * 2 * M_PI;
    }
    for (int i = 0; i < frames; ++i) {
        const double t = i / kSpecTrRate;
        const double scatter = std::max(0.0, 1 - t / 0.2);
        double x = 0;
        for (int h = 1; h <= kSpecTrPulses; ++h) x += 0.04 * std::cos(2 * M_PI * h * 150.0 * t + r[h] * scatter);
        v[static_cast<std::size_t>(i)] = static_cast<float>(x);
    }
    return v;
}
// Peak over RMS of x[from, from + length).
double specTrCrest(const std::vector<float>& x, std::size_t from, std::size_t length) {
    double peak = 0, sum = 0;
    for (std::size_t i = from; i < from + length; ++i) {
        peak = std::max(peak, std::fabs(static_cast<double>(x[i])));
        sum += static_cast<double>(x[i]) * x[i];
    }
    return peak / std::sqrt(sum / static_cast<double>(length));
}
}  // namespace

TEST(SpectralTransposition, ShapeInvarianceKeepsTheCrestFactor) {
    // +700 cents in the spectral domain, without and with shape invariance. Measured over 0.5 s
    // from 0.25 s: input 6.33, without shape invariance 2.94, with it 6.32 (either cut-off).
    PV_IN_FRESH_PROCESS({
        const std::vector<float> in = specTrPulses(48000);
        const double cin = specTrCrest(in, kSpecTrFrom, kSpecTrLength);
        const std::vector<float> plain = specTrRun({"-trans", "700", "-transmo", "2"}, in);
        PV_CHECK_EQ(plain.size(), in.size());
        const double cp = specTrCrest(plain, kSpecTrFrom, kSpecTrLength);
        PV_CHECK(std::fabs(cp - cin) > 2.0);
        // Voiced below a given cut-off, or below the cut-off estimated from the input's f0.
        for (const char* voiced : {"-Vuf", "-F0"}) {
            const std::vector<float> shaped = specTrRun(
                {"-trans", "700", "-transmo", "2", "-shape", "1", voiced, voiced[1] == 'V' ? "4000" : "150"}, in);
            PV_CHECK_EQ(shaped.size(), in.size());
            PV_CHECK(std::fabs(specTrCrest(shaped, kSpecTrFrom, kSpecTrLength) - cin) < 0.3);
        }
    });
}

namespace {
// A 150 Hz pulse train through two formant resonators (1 / (1 - 2 r cos w z^-1 + r^2 z^-2) each,
// 700 Hz with 100 Hz bandwidth and 1800 Hz with 150 Hz), as the steady-state sum of its
// harmonics below 6 kHz scaled by the filters' response.
constexpr double kSpecTrFormants[2][2] = {{700.0, 100.0}, {1800.0, 150.0}};
std::complex<double> specTrFormantResponse(double f) {
    std::complex<double> h = 1;
    for (const auto& fm : kSpecTrFormants) {
        const double r = std::exp(-M_PI * fm[1] / kSpecTrRate);
        const double w = 2 * M_PI * fm[0] / kSpecTrRate;
        const std::complex<double> z1 = std::polar(1.0, -2 * M_PI * f / kSpecTrRate);
        h /= 1.0 - 2 * r * std::cos(w) * z1 + r * r * z1 * z1;
    }
    return h;
}
std::vector<float> specTrVowel(int frames) {
    std::vector<float> v(static_cast<std::size_t>(frames));
    const int count = static_cast<int>(6000 / 150.0);
    std::vector<std::complex<double>> H(static_cast<std::size_t>(count + 1));
    double largest = 0;
    for (int h = 1; h <= count; ++h) {
        H[static_cast<std::size_t>(h)] = specTrFormantResponse(h * 150.0);
        largest = std::max(largest, std::abs(H[static_cast<std::size_t>(h)]));
    }
    for (int i = 0; i < frames; ++i) {
        double x = 0;
        for (int h = 1; h <= count; ++h) {
            const std::complex<double>& c = H[static_cast<std::size_t>(h)];
            x += 0.05 * std::abs(c) / largest * std::cos(2 * M_PI * h * 150.0 * i / kSpecTrRate + std::arg(c));
        }
        v[static_cast<std::size_t>(i)] = static_cast<float>(x);
    }
    return v;
}
// The frequency of the largest harmonic amplitude of x within 25 % of each formant times scale
// (a harmonic's amplitude read at its known frequency h f0): the formant peaks as the harmonics
// sample them, refined by a parabola through the log amplitudes of the largest harmonic and its
// neighbours.
std::vector<double> specTrFormantPeaks(const std::vector<float>& x, double f0, double scale) {
    std::vector<double> peaks;
    for (const auto& fm : kSpecTrFormants) {
        const int lo = static_cast<int>(std::ceil((fm[0] * scale * 0.75) / f0));
        const int hi = static_cast<int>(std::floor((fm[0] * scale * 1.25) / f0));
        int best = lo;
        std::vector<double> a(static_cast<std::size_t>(hi + 2));
        for (int h = std::max(lo - 1, 1); h <= hi + 1; ++h)
            a[static_cast<std::size_t>(h)] = std::log(specTrMagnitude(x, kSpecTrFrom, kSpecTrLength, h * f0));
        for (int h = lo; h <= hi; ++h)
            if (a[static_cast<std::size_t>(h)] > a[static_cast<std::size_t>(best)]) best = h;
        const double l = a[static_cast<std::size_t>(best - 1)], c = a[static_cast<std::size_t>(best)],
                     r = a[static_cast<std::size_t>(best + 1)];
        const double d = l - 2 * c + r < 0 ? 0.5 * (l - r) / (l - 2 * c + r) : 0.0;
        peaks.push_back((best + d) * f0);
    }
    return peaks;
}
}  // namespace

TEST(SpectralTransposition, EnvelopePreservationKeepsTheFormants) {
    // +700 cents in the spectral domain: without envelope preservation the formants move by the
    // ratio with the partials; with it ("-transke", true envelope of order 120) they stay.
    PV_IN_FRESH_PROCESS({
        const std::vector<float> in = specTrVowel(48000);
        const std::vector<float> moved = specTrRun({"-trans", "700", "-transmo", "2"}, in);
        const std::vector<float> kept = specTrRun({"-transke", "700", "-transmo", "2", "-Afft", "+120"}, in);
        PV_CHECK_EQ(moved.size(), in.size());
        PV_CHECK_EQ(kept.size(), in.size());
        const std::vector<double> before = specTrFormantPeaks(in, 150.0, 1.0);
        const std::vector<double> m = specTrFormantPeaks(moved, 150.0 * kSpecTrRatio, kSpecTrRatio);
        const std::vector<double> k = specTrFormantPeaks(kept, 150.0 * kSpecTrRatio, 1.0);
        // Measured (Hz; formants 700 and 1800, sampled by the harmonics): input 717 and 1778,
        // without preservation 1075 and 2663 (the ratio: 1049 and 2697), with it 682 and 1754.
        // Each within 5 % of where it belongs; the sampling by harmonics limits the precision.
        for (std::size_t i = 0; i < before.size(); ++i) {
            const double f = kSpecTrFormants[i][0];
            PV_CHECK(std::fabs(before[i] / f - 1) < 0.05);
            PV_CHECK(std::fabs(k[i] / f - 1) < 0.05);
            PV_CHECK(std::fabs(m[i] / (f * kSpecTrRatio) - 1) < 0.05);
        }
    });
}

TEST(SpectralTransposition, ExtremeInputsStayFiniteAndBounded) {
    // Silence, then noise with clicks, a DC offset and a Nyquist tone; and silence alone. Two
    // octaves up and down in the spectral domain (partials beyond Nyquist are dropped), the
    // automatic mode with a remix of gain 2 below the cut-off and the residual, shape invariance
    // with an estimated cut-off: the output keeps the input's length, finite, below 4 times its
    // peak (plus a small floor for silence).
    PV_IN_FRESH_PROCESS({
        std::vector<float> busy(24000, 0.0f);
        std::uint64_t state = 99;
        for (std::size_t i = 4800; i < busy.size(); ++i) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            const double noise = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
            busy[i] = static_cast<float>(0.3 * noise + 0.1 + 0.1 * (i % 2 ? -1 : 1) + (i % 3000 == 0 ? 0.9 : 0.0));
        }
        const std::vector<float> silent(12000, 0.0f);
        const std::vector<std::vector<std::string>> settings = {
            {"-trans", "2400", "-transmo", "2"},
            {"-trans", "-2400", "-transmo", "2"},
            {"-trans", "700", "-transmo", "1", "-vu_remix", "2,0.5,V", "-vu_res", "1"},
            {"-trans", "1200", "-transmo", "2", "-shape", "1"},
        };
        for (const std::vector<float>* in : std::initializer_list<const std::vector<float>*>{&busy, &silent}) {
            float peak = 0;
            for (float v : *in) peak = std::max(peak, std::fabs(v));
            for (const std::vector<std::string>& s : settings) {
                const std::vector<float> out = specTrRun(s, *in);
                PV_CHECK_EQ(out.size(), in->size());
                for (float v : out) PV_CHECK(std::isfinite(v) && std::fabs(v) <= 4 * peak + 1e-6f);
            }
        }
    });
}

TEST(SpectralTransposition, TwoChannelsMoveTogether) {
    // Two channels share their estimators; with "-icps" the weaker channel's bins below 2 kHz follow
    // the stronger one's phases. Each channel's partials land at the ratio (measured: within
    // 0.12 cent and 0.08 dB, as one channel alone).
    PV_IN_FRESH_PROCESS({
        const std::vector<float> left = specTrTone(48000, 0.4, 0.0);
        const std::vector<float> right = specTrTone(48000, 0.2, 0.0);
        std::vector<float> in;
        for (std::size_t i = 0; i < left.size(); ++i) {
            in.push_back(left[i]);
            in.push_back(right[i]);
        }
        for (bool icps : {false, true}) {
            std::vector<std::string> words = {"-Imem", "-M2048", "-N4096", "-R48000", "-numC", "2"};
            if (icps) words.insert(words.end(), {"-icps", "2000"});
            words.insert(words.end(), {"-Afft", "-Z", "-trans", "700", "-transmo", "2", "--"});
            Globals* g = pvtest::startKernel(words);
            PV_CHECK(g != nullptr);
            const std::vector<float> out = pvtest::driveKernel(g, in, 2);
            tmx_2_99_122::shutdownInstance(g);
            PV_CHECK_EQ(out.size(), in.size());
            for (int c = 0; c < 2; ++c) {
                std::vector<float> x(out.size() / 2);
                for (std::size_t i = 0; i < x.size(); ++i) x[i] = out[2 * i + static_cast<std::size_t>(c)];
                for (int h = 1; h <= kSpecTrPartials; h += 3) {
                    const double want = h * kSpecTrF0 * kSpecTrRatio;
                    const SpecTrPeak p = specTrPeak(x, kSpecTrFrom, kSpecTrLength, want);
                    const double cents = specTrCents(p.freq, want);
                    const double db = 20 * std::log10(p.amp / ((c == 0 ? 0.4 : 0.2) / h));
                    PV_CHECK(std::fabs(cents) < 1.0);
                    PV_CHECK(std::fabs(db) < 0.5);
                }
            }
        }
    });
}

TEST(SpectralTransposition, RemixGainFollowsItsRealTimeSlot) {
    // "-vu_remix @1@": the sinusoid gain is real-time slot 1 (1 until set); set to 0 once half the
    // input is in, the partials leave the second half of the output (measured: 0.00 dB before,
    // -68 dB or less after).
    PV_IN_FRESH_PROCESS({
        const std::vector<float> in = specTrTone(48000, 0.4, 0.0);
        Globals* g = pvtest::startKernel({"-Imem", "-M2048", "-N4096", "-R48000", "-Afft", "-Z", "-vu_remix", "@1@", "--"});
        PV_CHECK(g != nullptr);
        PV_CHECK(g->rtParams.size() >= 2);
        const std::vector<float> out = pvtest::driveKernel(g, in, 1, [](Globals* k) {
            if (k->inputFrames >= 24000) k->rtParams[1] = 0.0;
        });
        tmx_2_99_122::shutdownInstance(g);
        PV_CHECK_EQ(out.size(), in.size());
        for (int h = 1; h <= kSpecTrPartials; ++h) {
            const double f = h * kSpecTrF0;
            const double first = 20 * std::log10(2 * specTrMagnitude(out, 4000, 12000, f) / (0.4 / h));
            const double second = 20 * std::log10(2 * specTrMagnitude(out, 32000, 12000, f) / (0.4 / h));
            PV_CHECK(std::fabs(first) < 0.1);
            PV_CHECK(second < -60);
        }
        // The change makes no spike: finite, never above the input's peak.
        float peak = 0;
        for (float v : in) peak = std::max(peak, std::fabs(v));
        for (float v : out) PV_CHECK(std::isfinite(v) && std::fabs(v) <= 1.01f * peak);
    });
}
