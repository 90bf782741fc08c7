// The demodulated re-analysis of the voiced/unvoiced cut-off ("-vu_dem"): the straight-line
// amplitude demodulation and the completion of a short window on hand-made cases, and through the
// analyser (raw FFT module + analysis module) a gliding harmonic tone and a tone with a level
// ramp, whose cut-offs rise with the demodulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analyser/fft.h"
#include "analyser/raw_fft.h"
#include "analyser/vu_demod.h"
#include "globals/globals.h"
#include "modules/later_modules.h"
#include "testsupport/capture.h"
#include "testsupport/kernel_driver.h"
#include "tmx/messages.h"
#include "tmx/tmxmain.h"

namespace {

constexpr double kVuDemodTestPi = 3.14159265358979323846;
constexpr double kVuDemodRate = 48000.0;

// Input frames, the raw FFT module and a classifying analysis module of channel 0, track 0; each
// frame asks for an estimated cut-off (header -4) and may carry an f0 and its contour.
struct VuDemodRig {
    Globals g{0, nullptr};
    DataFrame src;
    std::unique_ptr<Fft_Module> raw;
    std::unique_ptr<Module_Analyseur> m;
    Fft* fft = nullptr;

    VuDemodRig(int W, int N, int demod) : src(W, SIGNAL, true, FloatAllocator()) {
        g.breakPoints.initBPdefaults();
        BPF& w = g.breakPoints[BP_WINDOW1];
        w.clear();
        w.push_back(0.0, W / kVuDemodRate);
        g.analysis1.fftSize = N;
        g.analysis1.sinClassA = true;
        g.analysis1.synTrans = true;
        g.analysis1.vuDemod = demod;
        g.channelCount = 1;
        g.ffts1.assign(1, nullptr);
        src.fhead.mSampleRate = kVuDemodRate;
        src.fhead.mWindowLength = W;
        m.reset(new_analyseur(&g.analysis1, &g, 0, 0, eFFT));
        fft = new Fft(m.get(), 0);
        m->algorithm = fft;
        fft->init(&g.analysis1);
        raw = std::make_unique<Fft_Module>(&g, 0, 0, N, false);
        raw->connect(&src);
        m->connect(raw->mOut);
    }
    // Runs the frames (window start sample, f0 at the centre, contour across the window); returns
    // the smoothed cut-offs of the delivered frames.
    std::vector<double> run(const std::vector<float>& x, int hop, int frames, double (*f0)(double)) {
        const int W = src.fhead.mWindowLength;
        std::vector<double> cutOffs;
        auto keep = [&](std::int32_t status) {
            if ((status == kRunDelivered || status == kRunMore) && !out().fhead.mEndOfStream)
                cutOffs.push_back(out().fhead.mVUF);
        };
        for (int i = 0; i < frames; ++i) {
            const int start = i * hop;
            std::copy(x.begin() + start, x.begin() + start + W, src.mBD.begin());
            src.mIsZero = false;
            src.fhead.mDisplacement = src.fhead.mHop = hop;
            src.fhead.mInTime = start / kVuDemodRate;
            src.fhead.mLength = W;
            src.fhead.mVUF = -4.0;
            src.fhead.mvTransp.assign(2, 1.0);
            src.fhead.mvF0Contour.clear();
            if (f0) {
                src.fhead.mF0 = f0((start + W / 2.0) / kVuDemodRate);
                for (int k = 0; k <= 8; ++k) src.fhead.mvF0Contour.push_back(f0((start + k * W / 8.0) / kVuDemodRate));
            }
            EXPECT_EQ(raw->run(true), kRunDelivered);
            keep(m->run(true));
        }
        src.fhead.mEndOfStream = true;
        raw->run(true);
        std::int32_t status = m->run(true);
        for (int guard = 0; (status == kRunDelivered || status == kRunMore) && guard < 40; ++guard) {
            keep(status);
            status = m->run(false);
        }
        return cutOffs;
    }
    AnaFrame& out() { return *static_cast<AnaFrame*>(m->mOut); }
};

double vuDemodMean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0.0 : s / static_cast<double>(v.size());
}

// A linear glide from 200 to 440 Hz in 0.1 s (2400 Hz/s).
double vuDemodGlide(double t) { return 200.0 + 2400.0 * t; }

// Equal harmonics below 6 kHz of an f0 curve (phase integrated), times a level curve, over a
// faint white noise (so that the regions above the harmonics are noise peaks).
std::vector<float> vuDemodTone(int n, double (*f0)(double), double (*level)(double)) {
    std::vector<float> x(static_cast<std::size_t>(n));
    std::mt19937 gen(11);
    std::normal_distribution<double> noise(0.0, 0.001);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = i / kVuDemodRate;
        const double f = f0(t);
        double v = 0;
        for (int h = 1; h * f < 6000.0; ++h) v += 0.05 * std::sin(h * phase + 0.7 * h);
        x[static_cast<std::size_t>(i)] = static_cast<float>(v * (level ? level(t) : 1.0) + noise(gen));
        phase += 2 * kVuDemodTestPi * f / kVuDemodRate;
    }
    return x;
}

}  // namespace

TEST(VoicedUnvoicedDemodulation, AmplitudeLine) {
    // |x| = 1 everywhere: the line is flat, x is left as it is.
    std::vector<float> flat = {1, -1, 1, -1, 1, -1, 1, -1};
    EXPECT_DOUBLE_EQ(vuDemodAmplitude(flat.data(), 8), 0.0);
    for (std::size_t k = 0; k < flat.size(); ++k) EXPECT_FLOAT_EQ(flat[k], k % 2 ? -1.0f : 1.0f);
    // A linear ramp |x| = k + 1 (mu 4.5, c 3.5, slope 1 within 0.9 x 4.5 / 3.5 = 1.157): divided by
    // its own line, every sample becomes +-1.
    std::vector<float> ramp(8), fall(8);
    for (int k = 0; k < 8; ++k) {
        ramp[std::size_t(k)] = static_cast<float>((k % 2 ? -1 : 1) * (k + 1));
        fall[std::size_t(k)] = static_cast<float>((k % 2 ? -1 : 1) * (8 - k));
    }
    EXPECT_NEAR(vuDemodAmplitude(ramp.data(), 8), 1.0, 1e-12);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(std::fabs(ramp[std::size_t(k)]), 1.0f, 1e-6) << k;
    // A decaying level is divided by a falling line.
    EXPECT_NEAR(vuDemodAmplitude(fall.data(), 8), -1.0, 1e-12);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(std::fabs(fall[std::size_t(k)]), 1.0f, 1e-6) << k;
    // A steep onset (all the level in the last sample): the slope is limited to 0.9 mu / c so that
    // the line stays at mu / 10 or more (mu = 1, c = 3.5).
    std::vector<float> onset = {0, 0, 0, 0, 0, 0, 0, 8};
    EXPECT_NEAR(vuDemodAmplitude(onset.data(), 8), 0.9 / 3.5, 1e-12);
    EXPECT_NEAR(onset[7], 8.0 / (1.0 + 0.9), 1e-6);
    // Silence and a single sample are left alone.
    std::vector<float> zero(8, 0.0f);
    EXPECT_EQ(vuDemodAmplitude(zero.data(), 8), 0.0);
    float one = 3;
    EXPECT_EQ(vuDemodAmplitude(&one, 1), 0.0);
    EXPECT_EQ(one, 3.0f);
}

TEST(VoicedUnvoicedDemodulation, IncompleteWindowIsContinuedWithTheWindowShape) {
    // Three valid samples of a window 1, 2, 3, 4, 5 (the signal 0.5 under it): the rest follows
    // the window scaled to the last valid sample (1.5 / 3 = 0.5), zeros beyond the window.
    const float w[5] = {1, 2, 3, 4, 5};
    std::vector<float> x = {0.5f, 1.0f, 1.5f, 9, 9, 9, 9};
    vuDemodComplete(x.data(), 3, 7, w, 5);
    const std::vector<float> want = {0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 0.0f, 0.0f};
    EXPECT_EQ(x, want);
    // A last valid sample under a zero of the window continues with zeros.
    const float z[4] = {1, 0, 1, 1};
    std::vector<float> y = {1, 1, 9, 9};
    vuDemodComplete(y.data(), 2, 4, z, 4);
    EXPECT_EQ(y, (std::vector<float>{1, 1, 0, 0}));
}

TEST(VoicedUnvoicedDemodulation, GlidingToneGetsAHigherCutOff) {
    // Harmonics below 6 kHz of an f0 gliding at 2400 Hz/s: within a 1024-sample window at 48 kHz
    // the 20th harmonic moves by 1 kHz and is classified as noise; resampled along the f0 contour
    // the harmonics are steady again and voiced up to the top of the tone.
    const int W = 1024, N = 2048, hop = 256, frames = 10;
    const std::vector<float> x = vuDemodTone(W + hop * frames, vuDemodGlide, nullptr);
    VuDemodRig plain(W, N, 0), demod(W, N, 1);
    const std::vector<double> a = plain.run(x, hop, frames, vuDemodGlide);
    const std::vector<double> b = demod.run(x, hop, frames, vuDemodGlide);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GE(a.size(), 5u);
    // Measured: mean 3874 Hz without (about 2 kHz once the f0 passes 300 Hz), 6225 Hz with.
    EXPECT_GT(vuDemodMean(b), vuDemodMean(a) + 1500.0);
    for (std::size_t i = 0; i < b.size(); ++i) EXPECT_GT(b[i], 5500.0) << i;
    // A contour that starts unvoiced (0 at the window's start, 300 Hz at its centre) is not
    // resampled: no ratio of the mean f0 to 0. The gliding one is re-analysed with its centre's f0.
    VuDemodRig unvoiced(W, N, 1), voiced(W, N, 1);
    unvoiced.run(x, hop, 1, [](double t) { return t < 0.002 ? 0.0 : 300.0 + 1000.0 * t; });
    voiced.run(x, hop, 1, [](double t) { return 290.0 + 1000.0 * t; });
    EXPECT_EQ(unvoiced.fft->vuDemodState->frame->fhead.mF0, -1.0);
    EXPECT_NEAR(voiced.fft->vuDemodState->frame->fhead.mF0, 290.0 + 1000.0 * 512 / kVuDemodRate, 1e-9);
    // Without an f0 contour nothing is demodulated: the cut-offs are those of the plain analysis.
    VuDemodRig blind(W, N, 1), blindPlain(W, N, 0);
    EXPECT_EQ(blind.run(x, hop, frames, nullptr), blindPlain.run(x, hop, frames, nullptr));
}

TEST(VoicedUnvoicedDemodulation, LevelRampIsDividedOut) {
    // A sine at bin 40 of a 1024-point DFT under a Hann window and a level ramp from 0 to 1: the
    // ramp skews the window, whose peak then leaks into the bins beside its main lobe. Divided by
    // its straight-line envelope, the leakage falls towards the plain window's.
    const int n = 1024;
    auto leakage = [&](const std::vector<float>& x) {
        double lobe = 0, side = 0;
        for (int k = 30; k <= 50; ++k) {
            double re = 0, im = 0;
            for (int i = 0; i < n; ++i) {
                re += x[std::size_t(i)] * std::cos(2 * kVuDemodTestPi * k * i / n);
                im -= x[std::size_t(i)] * std::sin(2 * kVuDemodTestPi * k * i / n);
            }
            (std::abs(k - 40) <= 1 ? lobe : side) += re * re + im * im;
        }
        return side / lobe;
    };
    std::vector<float> steady(n), ramp(n);
    for (int i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * kVuDemodTestPi * i / n);
        steady[std::size_t(i)] = static_cast<float>(hann * std::cos(2 * kVuDemodTestPi * 40 * i / n));
        ramp[std::size_t(i)] = static_cast<float>(steady[std::size_t(i)] * i / n);
    }
    const double before = leakage(ramp);
    EXPECT_GT(vuDemodAmplitude(ramp.data(), n), 0.0);
    const double after = leakage(ramp);
    EXPECT_LT(after, before / 2) << before;  // measured 0.0038 before, 0.0016 after

    // Through the analysis, a harmonic tone whose level rises linearly over the signal: its
    // re-analysed frames stay voiced to the top of the tone. (The classification hardly sees a
    // linear ramp: the cut-off is the tone's with or without the demodulation, measured 6548 and
    // 6397 Hz on average.)
    const int W = 1024, N = 2048, hop = 256, frames = 10;
    auto steadyF0 = [](double) { return 300.0; };
    const std::vector<float> x = vuDemodTone(W + hop * frames, steadyF0,
                                             [](double t) { return t / ((1024 + 2560) / kVuDemodRate); });
    VuDemodRig demod(W, N, 2);
    const std::vector<double> b = demod.run(x, hop, frames, steadyF0);
    ASSERT_GE(b.size(), 5u);
    for (std::size_t i = 0; i < b.size(); ++i) EXPECT_GT(b[i], 5500.0) << i;
    // The last re-analysed copy carries the frame's f0 (the choice) and its own classes.
    ASSERT_NE(demod.fft->vuDemodState, nullptr);
    EXPECT_EQ(demod.fft->vuDemodState->frame->fhead.mF0, 300.0);
    EXPECT_EQ(demod.fft->vuDemodState->frame->mBinClass.size(), N / 2 + 1);
}

TEST(VoicedUnvoicedDemodulation, Printout) {
    PV_IN_FRESH_PROCESS({
        PV_CHECK(pvtest::installCapture());
        setenv("TMXADMIN", (std::string(ZORVO_BINARY_DIR) + "/share/tmx").c_str(), 1);
        std::string base = std::string(ZORVO_BINARY_DIR) + "/bin";
        LoadMessages(base, "english");
        const std::pair<int, const char*> cases[] = {{0, "off"},
                                                     {1, "frequency"},
                                                     {2, "amplitude"},
                                                     {3, "frequency and amplitude"},
                                                     {9, "frequency"}};
        for (const auto& [demod, text] : cases) {
            VuDemodRig r(1024, 2048, demod);
            pvtest::takeCaptured();
            r.fft->fct_print(r.m.get());
            const std::string out = pvtest::takeCaptured();
            // " Voiced/unvoiced demodulation   : frequency" (the label padded to a column).
            const std::size_t at = out.find("Voiced/unvoiced demodulation");
            PV_CHECK(at != std::string::npos);
            const std::size_t colon = out.find(": ", at);
            PV_CHECK(out.substr(colon + 2, out.find('\n', colon) - colon - 2) == text);
        }
    });
}

TEST(VoicedUnvoicedDemodulation, KernelTakesTheF0ContourFromTheInput) {
    // "-F0" names a break-point file of the glide; with "-rnd_force" the analysis estimates the
    // cut-off and "-vu_dem 1" re-analyses every window along the f0 the input channel hands it.
    PV_IN_FRESH_PROCESS({
        tmx_internal::l_quiet = 1;
        const std::string bpf = ::testing::TempDir() + "vu_demod_glide.bpf";
        {
            std::FILE* f = std::fopen(bpf.c_str(), "w");
            PV_CHECK(f != nullptr);
            std::fprintf(f, "0 200\n0.1 440\n");
            std::fclose(f);
        }
        const std::vector<float> input = vuDemodTone(4800, vuDemodGlide, nullptr);
        for (const char* demod : {"0", "1"}) {
            std::vector<std::string> words = {"-Imem", "64", "-M1024", "-N2048", "-R48000", "-Afft", "-Z", "-rnd_force",
                                              "-vu_dem", demod, "-F0", bpf, "--"};
            Globals* g = pvtest::startKernel(words);
            PV_CHECK(g != nullptr);
            const std::vector<float> output = pvtest::driveKernel(g, input, 1);
            PV_CHECK_EQ(g->parts[0].status, -1);
            PV_CHECK(std::fabs(static_cast<double>(output.size()) - 4800) < 2048);
            for (float v : output) PV_CHECK(std::isfinite(v));
            Fft* a = g->ffts1.empty() ? nullptr : g->ffts1[0];
            PV_CHECK(a != nullptr);
            if (demod[0] == '1') {
                // The last window re-analysed carried the input's f0 (the glide ends at 440 Hz).
                PV_CHECK(a->vuDemodState != nullptr);
                const double f0 = a->vuDemodState->frame->fhead.mF0;
                PV_CHECK(f0 > 400 && f0 <= 440);
            } else {
                PV_CHECK(a->vuDemodState == nullptr);
            }
            tmx_2_99_122::shutdownInstance(g);
        }
        std::remove(bpf.c_str());
    });
}
