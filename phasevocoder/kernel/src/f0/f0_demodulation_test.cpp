// Pitch demodulation of the confidence rating: the f0 curve over a frame's window, the test of how
// much it moves, the warped window on a case worked by hand, and the rating of a tone with a
// strong vibrato through an "-Af0" network with and without demodulation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "f0/f0_analysis.h"
#include "f0/f0_confidence.h"
#include "globals/globals.h"
#include "modules/later_modules.h"
#include "modules/ocanal_data.h"
#include "resampler/resampler.h"
#include "testsupport/capture.h"
#include "testsupport/kernel_driver.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "tmx/tmxmain.h"

namespace {

// A rater whose queue holds frames at the given times (s) and f0 (Hz), all results arrived
// unless fewer are given; every frame has the same half window.
struct F0DemodQueue {
    ConfidenceRater r{nullptr};
    F0DemodQueue(const std::vector<double>& times, const std::vector<float>& f0, double half, std::size_t results) {
        for (std::size_t i = 0; i < times.size(); ++i) {
            r.mPool.push_back(std::make_unique<ConfidenceRater::FrameData>());
            ConfidenceRater::FrameData* f = r.mPool.back().get();
            f->time = times[i];
            f->f0 = f0[i];
            f->halfWindow = half;
            r.mFrames.push_back(f);
        }
        r.mResultIt = results;
    }
};

// Records of an "-Af0" network over a mono signal (time, f0, confidence).
struct F0DemodRecord {
    double time;
    float f0, conf;
};

std::vector<F0DemodRecord> f0DemodRun(const std::vector<float>& x, int rate, const std::string& options) {
    std::vector<std::string> words = {"-Af0", options, "-Imem", "-nmt", "-numC", "1", "-M1024", "-N1024",
                                      "-R" + std::to_string(rate), "--"};
    Globals* g = pvtest::startKernel(words);
    PV_CHECK(g != nullptr);
    std::vector<F0DemodRecord> records;
    pvtest::driveKernel(g, x, 1, [&records](Globals* k) {
        std::lock_guard<std::mutex> lock(k->outputQueueMutex);
        while (!k->outputQueue.empty()) {
            tmx_2_99_122::IODataTag* r = k->outputQueue.front();
            if (r && r->tag == 2) {
                const auto* f = static_cast<tmx_2_99_122::F0InfoTagged*>(r);
                records.push_back(F0DemodRecord{f->time, f->values[0], f->values[3]});
            }
            k->outputQueue.recycleFront();
        }
    });
    PV_CHECK_EQ(g->parts[0].status, -1);
    tmx_2_99_122::shutdownInstance(g);
    return records;
}

// Ten harmonics of an f0 of 220 Hz with a vibrato of the given depth (relative) at 5 Hz.
std::vector<float> f0DemodVibrato(double depth, int rate, int n) {
    std::vector<float> x(static_cast<std::size_t>(n));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double f0 = 220.0 * (1 + depth * std::sin(2 * M_PI * 5.0 * i / rate));
        double v = 0;
        for (int h = 1; h <= 10; ++h) v += 0.1 * std::pow(0.8, h - 1) * std::sin(h * phase + 0.3 * h);
        x[static_cast<std::size_t>(i)] = static_cast<float>(v);
        phase += 2 * M_PI * f0 / rate;
    }
    return x;
}

float f0DemodMedian(std::vector<float> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0f : v[v.size() / 2];
}

}  // namespace

TEST(F0Demodulation, CurveOverTheWindow) {
    // Frames every 10 ms at 200 ... 240 Hz; the frame at 20 ms with a half window of 15 ms: first
    // point at 5 ms between 200 and 210 Hz, the frames at 10, 20, 30 ms, the last point at 35 ms
    // towards the 240 Hz frame.
    const std::vector<double> times = {0.0, 0.01, 0.02, 0.03, 0.04};
    const std::vector<float> f0 = {200, 210, 220, 230, 240};
    F0DemodQueue q(times, f0, 0.015, 5);
    double lo = 0, hi = 0;
    ASSERT_TRUE(q.r.collectDemodCurve(2, lo, hi));
    const std::vector<double> wantT = {0.005, 0.01, 0.02, 0.03, 0.035};
    const std::vector<double> wantF = {205, 210, 220, 230, 235};
    ASSERT_EQ(q.r.mCurveTimes.size(), wantT.size());
    for (std::size_t i = 0; i < wantT.size(); ++i) {
        EXPECT_NEAR(q.r.mCurveTimes[i], wantT[i], 1e-12) << i;
        EXPECT_NEAR(q.r.mCurveF0[i], wantF[i], 1e-9) << i;
    }
    EXPECT_NEAR(lo, 205, 1e-9);
    EXPECT_NEAR(hi, 235, 1e-9);
    // The 40 ms result has not arrived: the last f0 is repeated at 35 ms.
    F0DemodQueue early(times, f0, 0.015, 4);
    ASSERT_TRUE(early.r.collectDemodCurve(2, lo, hi));
    EXPECT_NEAR(early.r.mCurveF0.back(), 230, 1e-9);
    // An unvoiced frame before the window: the first point takes the f0 of the first frame in it.
    F0DemodQueue unvoiced(times, {0, 210, 220, 230, 240}, 0.015, 5);
    ASSERT_TRUE(unvoiced.r.collectDemodCurve(2, lo, hi));
    EXPECT_NEAR(unvoiced.r.mCurveF0.front(), 210, 1e-9);
    // A window starting before every queued frame takes the f0 of the queue's first frame.
    F0DemodQueue front({0.0, 0.01}, {180, 190}, 0.01, 2);
    ASSERT_TRUE(front.r.collectDemodCurve(0, lo, hi));
    EXPECT_NEAR(front.r.mCurveTimes.front(), -0.01, 1e-12);
    EXPECT_NEAR(front.r.mCurveF0.front(), 180, 1e-9);
    EXPECT_NEAR(front.r.mCurveF0.back(), 190, 1e-9);
}

TEST(F0Demodulation, SpreadThreshold) {
    // Defaults (window factor 4, partial number 10): a frame at 205 Hz is demodulated when the f0
    // of its window spreads over more than 2.5 x 205 / 40 = 12.8125 Hz.
    struct Case {
        std::vector<float> f0;
        bool demodulated;
        const char* what;
    };
    const Case cases[] = {
        {{200, 205, 210}, false, "spread 10 Hz"},
        {{200, 205, 212.7f}, false, "spread 12.7 Hz"},
        {{200, 205, 212.9f}, true, "spread 12.9 Hz"},
        {{200, 205, 230}, true, "spread 30 Hz"},
        {{205, 205, 205}, false, "constant"},
        {{100, 205, 210}, false, "octave below"},
        {{205, 205, 420}, false, "octave above"},
    };
    for (const Case& c : cases) {
        F0DemodQueue q({-0.01, 0.0, 0.01}, c.f0, 0.01, 3);
        EXPECT_EQ(q.r.wantsDemodulation(1), c.demodulated) << c.what;
    }
    // A partial number of 2 (Cnp2) raises the threshold to 2.5 x 205 / 8 = 64 Hz.
    F0DemodQueue wide({-0.01, 0.0, 0.01}, {200, 205, 230}, 0.01, 3);
    wide.r.mPartialNum = 2;
    EXPECT_FALSE(wide.r.wantsDemodulation(1));
}

TEST(F0Demodulation, WarpedWindowWorkedCase) {
    // A ramp window w[k] = k of 8 samples reads its own position. Curve points at 0, 4 and 8
    // samples with ratios 1, 0.5, 1. Segment 0: len 4, output length 4 x 2 / 1.5 = 5.33 -> outputs
    // 0 ... 4 at n - 0.046875 n^2; segment 1 ends at 10.67 -> 11, outputs 5 ... 10 at
    // 4 + 0.5 n + 0.046875 n^2; positions beyond the window's last sample (7) read 0, and so does
    // output 11, beyond the last segment.
    std::vector<float> ramp(8);
    for (int k = 0; k < 8; ++k) ramp[std::size_t(k)] = static_cast<float>(k);
    const std::vector<double> x = {0, 4, 8}, r = {1, 0.5, 1};
    std::vector<float> out;
    const bool zero = f0WarpWindow(ramp.data(), 8, x, r, 12, out);
    const std::vector<float> want = {0.0f,  0.953125f, 1.8125f, 2.578125f, 3.25f,     4.0f,
                                     4.546875f, 5.1875f, 5.921875f, 6.75f, 0.0f, 0.0f};
    ASSERT_EQ(out.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(out[i], want[i], 1e-6) << i;
    EXPECT_TRUE(zero);
    // Capped at the frame: 8 outputs; a window that is nowhere 0 gives no zero.
    std::vector<float> ones(16, 1.0f);
    EXPECT_FALSE(f0WarpWindow(ones.data(), 16, x, r, 8, out));
    EXPECT_EQ(out.size(), 8u);
    // Linear interpolation between window samples: w = (1, 3) read at 0.25 gives 1.5.
    const float two[2] = {1.0f, 3.0f};
    EXPECT_FALSE(f0WarpWindow(two, 2, {0, 1}, {0.25, 0.25}, 1, out));
    EXPECT_NEAR(out[0], 1.0f, 1e-7);  // output 0 reads position 0
    EXPECT_FALSE(f0WarpWindow(two, 2, {0.25, 1}, {1, 1}, 1, out));
    EXPECT_NEAR(out[0], 1.5f, 1e-7);
}

TEST(F0Demodulation, GlideBecomesASteadyPitchUnderItsWarpedWindow) {
    // A Hann-windowed sine gliding linearly from 200 to 230 Hz over a 1024-sample window at 16 kHz,
    // with frames at the window's start, centre and end giving 200, 215 and 230 Hz: after the
    // demodulation every period lasts 16000 / 215 / D samples (D = 0.99878, the mean dilation of
    // the ratios 1.075, 1, 0.935) within 0.3 % (the ratio moves linearly along the output, the
    // glide's along the input), and the samples divided by the warped window are a unit sine.
    tmx_internal::l_quiet = 1;
    Globals g(0, nullptr);
    g.breakPoints.initBPdefaults();
    const int n = 1024;
    const double sr = 16000, half = n / (2 * sr);
    F0DemodQueue q({-half, 0.0, half}, {200, 215, 230}, half, 3);
    q.r.mResampler = std::make_unique<Module_Resampler>(&g, 0);
    q.r.mResampler->mShareKernels = false;
    q.r.mResampler->init(0, true, 50, 1.5f, 0);
    q.r.mResCon.reset(new_connexion(n, SIGNAL, true, FloatAllocator()));
    q.r.mResCon->fhead.mSampleRate = sr;
    q.r.mResampler->connect(q.r.mResCon.get());
    SWindow w;
    w.init(n, 0.0f);
    ConfidenceRater::FrameData& f = *q.r.mFrames[1];
    f.sampleRate = sr;
    f.samples.resize(n);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        f.samples[std::size_t(i)] = static_cast<float>(std::sin(phase) * w.mWindow[i]);
        phase += 2 * M_PI * (215 + 30.0 * (i - n / 2) / n) / sr;
    }
    q.r.mRateIt = 1;
    ASSERT_TRUE(q.r.demodulateFrame(f, n, w));
    ASSERT_EQ(f.samples.size(), std::size_t(n));
    ASSERT_EQ(q.r.mWarped.size(), std::size_t(n));
    // Upward zero crossings, interpolated, where the window is not tiny.
    std::vector<double> crossings;
    for (int i = 1; i < n; ++i) {
        const float a = f.samples[std::size_t(i - 1)], b = f.samples[std::size_t(i)];
        if (a < 0 && b >= 0 && q.r.mWarped[std::size_t(i)] > 0.05f) crossings.push_back(i - 1 + a / (a - b));
    }
    ASSERT_GE(crossings.size(), 10u);
    const double D = 0.99878;
    for (std::size_t i = 1; i < crossings.size(); ++i)
        EXPECT_NEAR(crossings[i] - crossings[i - 1], sr / 215 / D, 0.2) << i;  // the glide: 69.6 to 80
    for (int i = 64; i < n - 64; ++i) {
        const float unit = f.samples[std::size_t(i)] / q.r.mWarped[std::size_t(i)];
        ASSERT_LE(std::fabs(unit), 1.003f) << i;
    }
    // The frame keeps no resampler state: a second use gives the same samples.
    const std::vector<float> first = f.samples;
    phase = 0;
    for (int i = 0; i < n; ++i) {
        f.samples[std::size_t(i)] = static_cast<float>(std::sin(phase) * w.mWindow[i]);
        phase += 2 * M_PI * (215 + 30.0 * (i - n / 2) / n) / sr;
    }
    ASSERT_TRUE(q.r.demodulateFrame(f, n, w));
    EXPECT_EQ(f.samples, first);
    tmx_internal::l_quiet = 0;
}

TEST(F0Demodulation, OptionsMakeTheResampler) {
    tmx_internal::l_quiet = 1;
    Globals g(0, nullptr);
    g.analysis1.fftSize = 1024;
    for (const char* options : {"Cdem", "Cnp5"}) {
        g.analysis1.f0Params = options;
        std::unique_ptr<Module> m(new_f0(&g, &g.analysis1, 0, 0));
        auto* a = static_cast<analyseurf0*>(static_cast<Module_Analyseur*>(m.get())->algorithm);
        ASSERT_NE(a->mConfRater, nullptr) << options;
        EXPECT_TRUE(a->mConfRater->mDemodulate);
        ASSERT_NE(a->mConfRater->mResampler, nullptr);
        EXPECT_FALSE(a->mConfRater->mResampler->mShareKernels);
        EXPECT_EQ(a->mConfRater->mPartialNum, std::string(options) == "Cnp5" ? 5 : 10);
    }
    g.analysis1.f0Params = "Cnp0";
    EXPECT_THROW(std::unique_ptr<Module>(new_f0(&g, &g.analysis1, 0, 0)), tmx_2_99_122::KernelExit);
    tmx_internal::l_quiet = 0;
}

TEST(F0Demodulation, VibratoRatesHigherWithDemodulation) {
    PV_IN_FRESH_PROCESS({
        tmx_internal::l_quiet = 1;
        const int rate = 16000;
        // 10 % vibrato at 5 Hz, rated over 8 periods: within the 64 ms window the f0 moves by up to
        // 44 Hz, far above the 13.75 Hz the rating tolerates at 220 Hz.
        const std::vector<float> x = f0DemodVibrato(0.1, rate, 24000);
        const auto plain = f0DemodRun(x, rate, "C,Cwf8");
        const auto demod = f0DemodRun(x, rate, "Cdem,Cwf8");
        // The same frames are rated, at the same times, with the same f0.
        PV_CHECK_EQ(plain.size(), demod.size());
        PV_CHECK(plain.size() > 50);
        std::vector<float> cp, cd, gain;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            PV_CHECK(plain[i].time == demod[i].time);
            PV_CHECK(plain[i].f0 == demod[i].f0);
            PV_CHECK(std::isfinite(demod[i].conf) && demod[i].conf >= 0 && demod[i].conf <= 1);
            if (i < 5 || i + 5 >= plain.size()) continue;
            cp.push_back(plain[i].conf);
            cd.push_back(demod[i].conf);
            gain.push_back(demod[i].conf - plain[i].conf);
        }
        // Measured: median 0.974 without, 0.999 with; tenth percentile 0.954 and 0.998.
        PV_CHECK(f0DemodMedian(cd) > f0DemodMedian(cp) + 0.015f);
        PV_CHECK(f0DemodMedian(gain) > 0.0f);
        std::sort(cp.begin(), cp.end());
        std::sort(cd.begin(), cd.end());
        PV_CHECK(cd[cd.size() / 10] > cp[cp.size() / 10] + 0.02f);
        // A steady tone is left alone: no frame moves enough to be resampled.
        std::vector<float> steady = f0DemodVibrato(0.0, rate, 12000);
        const auto sp = f0DemodRun(steady, rate, "C,Cwf8");
        const auto sd = f0DemodRun(steady, rate, "Cdem,Cwf8");
        PV_CHECK_EQ(sp.size(), sd.size());
        for (std::size_t i = 0; i < sp.size(); ++i) PV_CHECK(sp[i].conf == sd[i].conf);
        tmx_internal::l_quiet = 0;
    });
}
