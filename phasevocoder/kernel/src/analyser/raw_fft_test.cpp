// The raw FFT module against closed forms: windowed cosines analysed at known positions, so the
// expected frequencies are those of the signal; the estimator in use is told apart by frames
// whose phases disagree with their step (only the phase difference sees it).
#include "analyser/raw_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <string>

#include "globals/globals.h"
#include "testsupport/capture.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

using namespace pvtest;

namespace {

constexpr double kRawPi = 3.14159265358979323846;

struct RawRig {
    Globals g{0, nullptr};
    DataFrame src;
    std::unique_ptr<Fft_Module> m;
    double sr;

    RawRig(int W, int N, std::uint32_t req, double rate = 48000.0, bool partial = false)
        : src(W, partial ? eMULTI_REP : SIGNAL, true, FloatAllocator()), sr(rate) {
        BPF& w = g.breakPoints[BP_WINDOW1];
        w.clear();
        w.push_back(0.0, W / rate);
        g.analysis1.fftSize = N;
        g.preFftRequest[0] = req;
        src.fhead.mSampleRate = rate;
        src.fhead.mWindowLength = W;
        m = std::make_unique<Fft_Module>(&g, 0, 0, N, partial);
        m->connect(&src);
    }
    // A frame of cos(2 pi f n / sr + phase), n counted from sample `start`, `step` samples after
    // the previous frame.
    void feed(double f, double start, double step, double phase = 0.0) {
        const int W = src.fhead.mWindowLength;
        for (int n = 0; n < W; ++n)
            src.mBD[n] = static_cast<float>(std::cos(2 * kRawPi * f * (start + n) / sr + phase));
        src.mIsZero = false;
        src.fhead.mDisplacement = src.fhead.mHop = step;
    }
    void silence() {
        src.mBD.fill(0.0f);
        src.mIsZero = true;
    }
    const FftFrame& out() { return *m->output(); }
};

template <class F>
std::string rawErrorOf(F&& f) {
    try {
        f();
    } catch (const tmx_2_99_122::TMXError& e) {
        return e.what();
    }
    return "(none)";
}

}  // namespace

TEST(RawFft, SizeIsRoundedToAPowerOfTwoWithOneWarning) {
    PV_IN_FRESH_PROCESS({
        PV_CHECK(installCapture());
        setenv("TMXADMIN", (std::string(ZORVO_BINARY_DIR) + "/share/tmx-test").c_str(), 1);
        std::string base = std::string(ZORVO_BINARY_DIR) + "/bin";
        LoadMessages(base, "english");
        struct Case {
            int requested, chosen;
            bool warns;
        };
        for (const Case& c : {Case{1000, 1024, true}, Case{1024, 1024, false}, Case{1, 2, true}, Case{2, 2, false}}) {
            takeCaptured();
            Globals g(0, nullptr);
            Fft_Module m(&g, 0, 0, c.requested, false);
            PV_CHECK_EQ(m.fftSize(), c.chosen);
            PV_CHECK_EQ(g.fftSize[0], c.chosen);
            const std::string text = takeCaptured();
            const std::string line = "analyse-fft:notpower " + std::to_string(c.requested) + " " + std::to_string(c.chosen);
            PV_CHECK_EQ(text.find(line) != std::string::npos, c.warns);
        }
    });
}

TEST(RawFft, BinCentredSinusoidGivesItsFrequencyFromBothEstimators) {
    // W = N = 1024 at 48 kHz: bin 40 is exactly 1875 Hz.
    const double f = 40 * 48000.0 / 1024;
    for (double step : {256.0, 0.5}) {  // phase difference, then reassignment
        RawRig r(1024, 1024, kPreFftFreq | kPreFftAmp);
        r.feed(f, 0, 256);
        ASSERT_EQ(r.m->run(true), kRunDelivered);
        r.feed(f, step, step);
        ASSERT_EQ(r.m->run(true), kRunDelivered);
        const FftFrame& o = r.out();
        ASSERT_EQ(o.mFre.size(), 513);
        for (int k = 39; k <= 41; ++k) EXPECT_NEAR(o.mFre[k], f, 0.05) << "step " << step << " bin " << k;
        // Hann window: the peak amplitude of a unit cosine is sum(w)/2.
        EXPECT_NEAR(o.mAmp[40] * r.g.windowBank[0][0].normfact(), 1.0, 1e-3);
        EXPECT_FLOAT_EQ(o.fhead.mAmpScale, r.g.windowBank[0][0].normfact());
        EXPECT_EQ(o.mAmpPha.size(), 1026);
    }
}

TEST(RawFft, EstimatorIsChosenByTheStep) {
    // The second frame's phase is off by a quarter turn: the phase difference moves the
    // frequency by sr / (4 h), reassignment does not see it. W = 1024 gives the limit 512.
    const double f = 40 * 48000.0 / 1024;
    struct Case {
        double step;
        bool reassign;
    };
    for (const Case& c : {Case{512, false}, Case{513, true}, Case{1, true}, Case{0.5, true}, Case{-700, true},
                          Case{-300, false}}) {
        RawRig r(1024, 1024, kPreFftFreq);
        r.feed(f, 0, 256);
        r.m->run(true);
        r.feed(f, c.step, c.step, kRawPi / 2);
        r.m->run(true);
        const double shift = 48000.0 / (4 * c.step);
        const double expected = c.reassign ? f : f + shift;
        EXPECT_NEAR(r.out().mFre[40], expected, 0.05) << "step " << c.step;
        // Only the frequencies were asked for: the pairs are not kept.
        EXPECT_EQ(r.out().mAmpPha.size(), 0);
        EXPECT_EQ(r.out().mAmp.size(), 0);
    }
    // The first frame always takes the phase difference, against zero phases.
    RawRig r(1024, 1024, kPreFftFreq);
    r.feed(f, 0, 0.5);
    r.m->run(true);
    EXPECT_GT(std::fabs(r.out().mFre[40] - f), 1.0);
}

TEST(RawFft, WindowChoiceAndItsFatalCases) {
    {
        RawRig r(1024, 1024, kPreFftComplex);  // window equal to the FFT size works
        r.feed(1000, 0, 256);
        EXPECT_EQ(r.m->run(true), kRunDelivered);
        EXPECT_EQ(r.out().fhead.mWindowLength, 1024);
        EXPECT_EQ(r.out().spectrumView().size(), 512);
    }
    {
        RawRig r(1024, 512, kPreFftComplex);  // longer than the FFT
        r.feed(1000, 0, 256);
        EXPECT_NE(rawErrorOf([&] { r.m->run(true); }).find("analyse-fft:windowtoobig"),
                  std::string::npos);
    }
    {
        RawRig r(1024, 1024, kPreFftComplex);  // a length the bank does not hold
        r.src.fhead.mWindowLength = 768;
        r.feed(1000, 0, 256);
        EXPECT_NE(rawErrorOf([&] { r.m->run(true); }).find("does not match quantization"), std::string::npos);
    }
    {
        // Lengths 512 and 1024 in that order: 768 picks 512 (the first of equals) and fails.
        RawRig r(1024, 1024, kPreFftComplex);
        r.g.windowLengths[0]->assign({512, 1024});
        r.src.fhead.mWindowLength = 768;
        r.feed(1000, 0, 256);
        EXPECT_NE(rawErrorOf([&] { r.m->run(true); }).find("does not match quantization"), std::string::npos);
    }
}

TEST(RawFft, SilentFramesAreZeroAndRestartThePhases) {
    const std::uint32_t all = kPreFftSignal | kPreFftComplex | kPreFftTrend | kPreFftAmp | kPreFftPhase | kPreFftFreq |
                              kPreFftFreqReass | kPreFftTimeReass | kPreFftTimeReassD;
    RawRig r(512, 1024, all);
    r.feed(3000, 0, 128);
    r.m->run(true);
    const float first = r.out().mFre[11];
    r.feed(3000, 128, 128);
    r.m->run(true);
    r.silence();
    EXPECT_EQ(r.m->run(true), kRunDelivered);
    const FftFrame& o = r.out();
    EXPECT_TRUE(o.mIsZero);
    EXPECT_EQ(o.mBD.size(), 512);
    EXPECT_EQ(o.mCplx.size(), 512);
    EXPECT_EQ(o.mAmpPha.size(), 1026);
    EXPECT_EQ(o.mFre.size(), 513);
    EXPECT_EQ(o.mTimeCrossPower.size(), 513);
    for (float v : o.mBD) EXPECT_EQ(v, 0.0f);
    for (float v : o.mAmpPha) EXPECT_EQ(v, 0.0f);
    for (float v : o.mFre) EXPECT_EQ(v, 0.0f);
    // The next frame is measured against zero phases, as the very first one was.
    r.feed(3000, 0, 128);
    r.m->run(true);
    EXPECT_EQ(r.out().mFre[11], first);
}

TEST(RawFft, ComplexTrendAndPhasesAgree) {
    RawRig both(1000, 1024, kPreFftComplex | kPreFftTrend | kPreFftPhase | kPreFftAmp);
    RawRig phaseOnly(1000, 1024, kPreFftPhase | kPreFftAmp);
    for (RawRig* r : {&both, &phaseOnly}) {
        r->feed(2345.6, 17, 250);
        r->m->run(true);
    }
    const FftFrame& a = both.out();
    const FftFrame& b = phaseOnly.out();
    ASSERT_EQ(a.mCplx.size(), 512);
    ASSERT_EQ(a.mCplxWithTrend.size(), 512);
    EXPECT_TRUE(b.mCplx.empty());
    // complex = trend rotated to the window centre, sample (W - 1)/2.
    for (int k = 1; k < 512; k += 37) {
        const std::complex<double> t(a.mCplxWithTrend[k].real(), a.mCplxWithTrend[k].imag());
        const std::complex<double> c = t * std::polar(1.0, kRawPi * k * (1000 - 1) / 1024.0);
        EXPECT_NEAR(a.mCplx[k].real(), c.real(), 1e-3 * std::abs(c) + 1e-4);
        EXPECT_NEAR(a.mCplx[k].imag(), c.imag(), 1e-3 * std::abs(c) + 1e-4);
    }
    for (int k = 45; k <= 55; ++k) {
        EXPECT_NEAR(a.mAmp[k], b.mAmp[k], 1e-4 * b.mAmp[k] + 1e-6);
        EXPECT_NEAR(std::remainder(a.mPha[k] - b.mPha[k], 2 * kRawPi), 0.0, 1e-3);
    }
}

TEST(RawFft, PartialModeRebuildsTheSignalAndThePairs) {
    // A computed frame with its complex spectrum only becomes the input of a partial module.
    RawRig source(600, 1024, kPreFftComplex);
    source.feed(1234.5, 3, 150);
    source.m->run(true);
    RawRig r(600, 1024, kPreFftSignal | kPreFftAmp | kPreFftPhase, 48000.0, true);
    FftFrame in(source.out());
    in.mBD.clear();
    in.mIsZero = false;
    in.fhead.mWindowLength = 600;
    r.m->mIn = &in;
    ASSERT_EQ(r.m->run(true), kRunDelivered);
    const FftFrame& o = r.out();
    ASSERT_EQ(o.mBD.size(), 600);
    const SWindow& w = r.g.windowBank[0][0];
    for (int n = 0; n < 600; n += 7) {
        const double x = std::cos(2 * kRawPi * 1234.5 * (3 + n) / 48000.0) * w.mWindow[n];
        EXPECT_NEAR(o.mBD[n], x, 2e-5) << n;
    }
    ASSERT_EQ(o.mAmpPha.size(), 1026);
    EXPECT_GT(o.mAmp[26], 100.0f);
    // A component the input lacks and that cannot be rebuilt ends the run.
    RawRig q(600, 1024, kPreFftTrend, 48000.0, true);
    q.m->mIn = &in;
    EXPECT_NE(rawErrorOf([&] { q.m->run(true); }).find("analyse-pre-fft:partialcomplmissing"),
              std::string::npos);
}

TEST(RawFft, PartialModeMustMatchTheInput) {
    RawRig r(512, 512, kPreFftComplex);
    DataFrame spectra(514, eMULTI_REP, true, FloatAllocator());
    Fft_Module m(&r.g, 0, 0, 512, false);
    EXPECT_NE(rawErrorOf([&] { m.connect(&spectra); }).find("analyse-pre-fft:partialmismatch"), std::string::npos);
}

TEST(RawFft, EndOfStreamPassesThrough) {
    RawRig r(512, 512, kPreFftComplex);
    r.src.fhead.mEndOfStream = true;
    EXPECT_EQ(r.m->run(true), kRunEnd);
    EXPECT_TRUE(r.out().fhead.mEndOfStream);
    EXPECT_EQ(r.out().mCode, eMULTI_REP);
}

TEST(RawFft, PartialInputMustCarrySpectra) {
    RawRig r(512, 512, kPreFftComplex, 48000.0, true);
    DataFrame plain(514, eMULTI_REP, true, FloatAllocator());
    plain.fhead.mWindowLength = 512;
    r.m->mIn = &plain;
    EXPECT_THROW(r.m->run(true), tmx_2_99_122::InternalError);
}
