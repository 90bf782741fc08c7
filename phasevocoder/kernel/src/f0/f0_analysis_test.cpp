// The F0 analysis: its option string, the weighted median of its smoothing, and the module as a
// user of the kernel meets it (an "-Af0" network with memory input whose f0 records are read
// from the data output).
#include "f0/f0_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "f0/f0_confidence.h"
#include "globals/globals.h"
#include "modules/later_modules.h"
#include "modules/ocanal_data.h"
#include "testsupport/capture.h"
#include "testsupport/kernel_driver.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "tmx/tmxmain.h"

namespace {

struct F0AnaModule {
    Globals g{0, nullptr};
    std::unique_ptr<Module> m;
    analyseurf0* a = nullptr;
    explicit F0AnaModule(const std::string& options) {
        g.analysis1.f0Params = options;
        g.analysis1.fftSize = 1024;
        m.reset(new_f0(&g, &g.analysis1, 0, 0));
        a = static_cast<analyseurf0*>(static_cast<Module_Analyseur*>(m.get())->algorithm);
    }
};

struct F0AnaRecord {
    double time;
    float v[4];
};

// Runs an "-Af0" network over a mono signal; returns its f0 records (started false when the
// network could not be built).
std::vector<F0AnaRecord> f0AnaRun(const std::vector<float>& x, int rate, const std::string& options,
                                  bool* started = nullptr) {
    std::vector<std::string> words = {"tmx", "-Af0", options, "-Imem", "-nmt", "-numC", "1", "-M1024", "-N1024",
                                      "-R" + std::to_string(rate), "--"};
    if (options.empty()) words.erase(words.begin() + 2);
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    Globals* g = tmx_2_99_122::TMXmain(static_cast<int>(argv.size()), argv.data(), false);
    if (started) *started = g != nullptr;
    std::vector<F0AnaRecord> records;
    if (!g && started) return records;
    PV_CHECK(g != nullptr);
    pvtest::driveKernel(g, x, 1, [&records](Globals* k) {
        std::lock_guard<std::mutex> lock(k->outputQueueMutex);
        while (!k->outputQueue.empty()) {
            tmx_2_99_122::IODataTag* r = k->outputQueue.front();
            if (r && r->tag == 2) {
                const auto* f = static_cast<tmx_2_99_122::F0InfoTagged*>(r);
                records.push_back(F0AnaRecord{f->time, {f->values[0], f->values[1], f->values[2], f->values[3]}});
            }
            k->outputQueue.recycleFront();
        }
    });
    PV_CHECK_EQ(g->parts[0].status, -1);
    tmx_2_99_122::shutdownInstance(g);
    return records;
}

std::vector<float> f0AnaTone(double f0, int rate, int n) {
    std::vector<float> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        double v = 0;
        for (int h = 1; h <= 10; ++h) v += 0.1 * std::pow(0.8, h - 1) * std::sin(2 * M_PI * f0 * h * i / rate + 0.3 * h);
        x[static_cast<std::size_t>(i)] = static_cast<float>(v);
    }
    return x;
}

float f0AnaMedian(std::vector<float> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0f : v[v.size() / 2];
}

}  // namespace

TEST(F0Analysis, WeightedMedian) {
    const float f[3] = {100, 200, 300};
    for (const auto& [weights, want] : std::vector<std::pair<std::vector<float>, float>>{
             {{1, 1, 4}, 260.0f}, {{1, 1, 1}, 200.0f}, {{4, 1, 1}, 140.0f}, {{0, 0, 5}, 300.0f}}) {
        std::size_t i = 0, p = 0;
        float a = 0, b = 0;
        f0WeightedMedianWeights(weights, i, p, a, b);
        EXPECT_NEAR(b * f[i] + a * f[p], want, 1e-3f);
    }
    std::size_t i = 0, p = 0;
    float a = 0, b = 0;
    EXPECT_THROW(f0WeightedMedianWeights({0, 0, 0}, i, p, a, b), zorevi::error);
}

TEST(F0Analysis, OptionString) {
    tmx_internal::l_quiet = 1;
    {
        F0AnaModule d("");
        EXPECT_EQ(d.a->opt.fHigh, 3500);
        EXPECT_EQ(d.a->opt.fLow, -1);
        EXPECT_EQ(d.a->mF0->getF0Min(), 50);
        EXPECT_EQ(d.a->mF0->getF0Max(), 1000);
        EXPECT_NEAR(d.a->mF0->getAmpThreshParam(), 50, 1e-4);
        EXPECT_TRUE(d.a->mF0->getUseHistoFlag());
        EXPECT_EQ(d.a->mNumF0, 1);
        EXPECT_EQ(d.a->mSmoothLen, 1);
        EXPECT_EQ(d.a->mConfRater, nullptr);
    }
    {
        F0AnaModule d("fm80,fM400;F4000/sn30 smooth5,C");
        EXPECT_EQ(d.a->mF0->getF0Min(), 80);
        EXPECT_EQ(d.a->mF0->getF0Max(), 400);
        EXPECT_EQ(d.a->mF0->getF0AnaMax(), 4000);
        EXPECT_NEAR(d.a->mF0->getAmpThreshParam(), 30, 1e-4);
        EXPECT_EQ(d.a->mSmoothLen, 5);
        EXPECT_EQ(d.a->mSmoothWeighted, 0);
        ASSERT_NE(d.a->mConfRater, nullptr);
        EXPECT_EQ(d.a->mConfRater->mWindowFactor, 4);
        EXPECT_FLOAT_EQ(d.a->mConfRater->mQuantStep, 1.2f);
    }
    const std::pair<const char*, int> smooth[] = {{"smooth4", 5}, {"smooth0", 1}, {"wsmooth5", 5}};
    for (const auto& [text, len] : smooth) EXPECT_EQ(F0AnaModule(text).a->mSmoothLen, len) << text;
    EXPECT_EQ(F0AnaModule("wsmooth5").a->mSmoothWeighted, 1);
    EXPECT_THROW(F0AnaModule("smooth3,wsmooth5"), tmx_2_99_122::ParameterError);
    EXPECT_THROW(F0AnaModule(" ,;/"), tmx_2_99_122::ParameterError);
    {
        // A lone E switches the histogram off and keeps the weight; E0.2 and Ee=0.2 set it.
        F0AnaModule e("E");
        EXPECT_FALSE(e.a->mF0->getUseHistoFlag());
        EXPECT_NEAR(e.a->mF0->getEnvDifWeight(), 0.14, 1e-6);
        EXPECT_NEAR(F0AnaModule("E0.2").a->mF0->getEnvDifWeight(), 0.2, 1e-6);
        EXPECT_NEAR(F0AnaModule("Ee=0.2").a->mF0->getEnvDifWeight(), 0.2, 1e-6);
        EXPECT_NEAR(F0AnaModule("min5").a->mF0->getSpecMatchWeight(), 0.0, 1e-6);
    }
    EXPECT_NEAR(F0AnaModule("sn-3").a->mF0->getAmpThreshParam(), 50, 1e-4);
    EXPECT_EQ(F0AnaModule("sn0").a->opt.ampThresh, FLT_EPSILON);
    // The candidate count stays within the three score rows.
    EXPECT_EQ(F0AnaModule("n7").a->mNumF0, 3);
    EXPECT_EQ(F0AnaModule("n0").a->mNumF0, 1);
    EXPECT_EQ(F0AnaModule("n-2").a->mNumF0, 1);
    EXPECT_EQ(F0AnaModule("n2,smooth5").a->mSmoothLen, 1);
    // Extreme lengths: a smoothing longer than any input stays valid, a negative one is off.
    EXPECT_EQ(F0AnaModule("smooth2000000000").a->mSmoothLen, 2000000001);
    EXPECT_EQ(F0AnaModule("smooth-6").a->mSmoothLen, -5);
    EXPECT_EQ(F0AnaModule("Csmooth99999999").a->mConfSmoothLen, 99999999);
    // The rater's checks and window bank (ln 20 / ln 1.2 = 16.4).
    EXPECT_EQ(F0AnaModule("C").a->mConfRater->mWindows.size(), 16u);
    EXPECT_THROW(F0AnaModule("Cws1"), tmx_2_99_122::KernelExit);
    EXPECT_THROW(F0AnaModule("Cwf0"), tmx_2_99_122::KernelExit);
    EXPECT_THROW(F0AnaModule("fm500,fM400"), tmx_2_99_122::KernelExit);
    EXPECT_THROW(F0AnaModule("fM0"), tmx_2_99_122::KernelExit);
    // Candidate-scan modes.
    EXPECT_TRUE(F0AnaModule("dip").a->mF0->getIsDIP());
    EXPECT_TRUE(F0AnaModule("dip").a->mF0->getUsePeakSalience());
    EXPECT_FALSE(F0AnaModule("dip,ps0").a->mF0->getUsePeakSalience());
    EXPECT_EQ(F0AnaModule("vi").a->mF0->config()->param.use_viterbi, 1);
    EXPECT_NEAR(F0AnaModule("cgn30").a->mF0->getCentroidPosNorm(), 30, 1e-6);
    tmx_internal::l_quiet = 0;
}

TEST(F0Analysis, Printout) {
    ASSERT_TRUE(pvtest::installCapture());
    tmx_internal::l_quiet = 1;
    F0AnaModule hist("C,Cwf3");
    F0AnaModule scan("dip,ps1");
    F0AnaModule match("E0.3,m0.4");
    tmx_internal::l_quiet = 0;
    pvtest::takeCaptured();
    for (F0AnaModule* d : {&hist, &scan, &match}) d->m->print();
    tmx_internal::l_quiet = 1;
    std::string out = pvtest::takeCaptured();
    // A token that matches no option is skipped (with a warning) and the others still apply.
    F0AnaModule unknown("fm70,xyz");
    EXPECT_EQ(unknown.a->mF0->getF0Min(), 70);
    for (const char* key : {"moduletype", "f0min", "usehisto", "confidence", "windowfactor", "dip", "erb_freq_ctrl",
                            "specma", "envwei", "cgnorm"}) {
        const std::string text = LookupMessage((std::string("analyse-f0:") + key).c_str());
        const std::string head = text.substr(0, text.find(':'));
        EXPECT_NE(out.find(head.substr(0, std::min<std::size_t>(head.size(), 12))), std::string::npos) << key;
    }
    pvtest::takeCaptured();
    tmx_internal::l_quiet = 0;
}

TEST(F0Analysis, KernelRecordsOfAToneNoiseAndSilence) {
    PV_IN_FRESH_PROCESS({
        tmx_internal::l_quiet = 1;
        const int rate = 16000;
        // A 10-harmonic 220 Hz tone: its f0 within 1 %, and a confidence near 1.
        const std::vector<float> tone = f0AnaTone(220, rate, 16000);
        for (const char* options : {"", "E", "C"}) {
            const auto r = f0AnaRun(tone, rate, options);
            PV_CHECK(r.size() > 50);
            std::vector<float> f0, conf;
            for (std::size_t i = 10; i + 10 < r.size(); ++i) {
                f0.push_back(r[i].v[0]);
                conf.push_back(r[i].v[3]);
            }
            PV_CHECK(std::fabs(f0AnaMedian(f0) - 220.0f) < 2.2f);
            if (std::string(options) == "C") PV_CHECK(f0AnaMedian(conf) > 0.9f);
            for (std::size_t i = 1; i < r.size(); ++i) PV_CHECK(r[i].time > r[i - 1].time);
        }
        // White noise rates near 0; silence gives f0 0 and confidence 0.
        std::mt19937 rng(5);
        std::normal_distribution<float> n(0.0f, 0.1f);
        std::vector<float> noise(16000);
        for (float& v : noise) v = n(rng);
        const auto rn = f0AnaRun(noise, rate, "C");
        std::vector<float> conf;
        for (const auto& rec : rn) conf.push_back(rec.v[3]);
        PV_CHECK(f0AnaMedian(conf) < 0.3f);
        const auto rs = f0AnaRun(std::vector<float>(8000, 0.0f), rate, "C");
        PV_CHECK(!rs.empty());
        for (const auto& rec : rs) PV_CHECK(rec.v[0] == 0.0f && rec.v[3] == 0.0f);
        // Clicks: finite records, one per frame, none silenced by a failure.
        std::vector<float> clicks(16000, 0.0f);
        for (std::size_t i = 1000; i < clicks.size(); i += 3001) clicks[i] = 0.9f;
        const auto rc = f0AnaRun(clicks, rate, "C,smooth3");
        PV_CHECK(!rc.empty());
        for (const auto& rec : rc)
            for (float v : rec.v) PV_CHECK(std::isfinite(v));
        // Presmoothing over 5 frames: the same records, two fewer at the end, times of their frames.
        const auto plain = f0AnaRun(tone, rate, "");
        const auto smooth = f0AnaRun(tone, rate, "smooth5");
        PV_CHECK_EQ(smooth.size() + 2, plain.size());
        for (std::size_t i = 0; i < smooth.size(); ++i) PV_CHECK(smooth[i].time == plain[i].time);
        // Post-smoothing after the rating drains at the end: one record per frame, as without it,
        // each f0 a median of its neighbours' (all near the tone's).
        const auto rated = f0AnaRun(tone, rate, "C");
        const auto post = f0AnaRun(tone, rate, "C,Csmooth3");
        PV_CHECK_EQ(post.size(), rated.size());
        for (std::size_t i = 0; i < post.size(); ++i) PV_CHECK(post[i].time == rated[i].time);
        std::vector<float> postF0;
        for (const auto& rec : post) postF0.push_back(rec.v[0]);
        PV_CHECK(std::fabs(f0AnaMedian(postF0) - 220.0f) < 2.2f);
        // Two candidates per frame: two records per frame.
        const auto two = f0AnaRun(tone, rate, "n2");
        PV_CHECK_EQ(two.size(), 2 * plain.size());
        // A confidence threshold above the noise's confidence clears its f0, keeping the rest.
        const auto filtered = f0AnaRun(noise, rate, "C,Cfil0.5");
        PV_CHECK_EQ(filtered.size(), rn.size());
        for (const auto& rec : filtered)
            if (rec.v[3] < 0.5f) PV_CHECK(rec.v[0] == 0.0f);
        // At 8 kHz the band of 5000 Hz is clipped to 4000 Hz; a highest f0 of 5000 Hz fails.
        const std::vector<float> low = f0AnaTone(220, 8000, 8000);
        bool started = false;
        const auto clipped = f0AnaRun(low, 8000, "F5000", &started);
        PV_CHECK(started);
        std::vector<float> f0low;
        for (const auto& rec : clipped) f0low.push_back(rec.v[0]);
        PV_CHECK(std::fabs(f0AnaMedian(f0low) - 220.0f) < 2.2f);
        std::string failure;
        try {
            f0AnaRun(low, 8000, "fM5000", &started);
        } catch (const tmx_2_99_122::TMXError& e) {
            failure = e.what();
        }
        PV_CHECK(failure.find("5000.00 Hz must lie below half the sample rate") != std::string::npos);
        // A histogram too large to hold (a tiny lowest f0, or no subdivision) is refused.
        for (const char* options : {"fm0.000001", "sub0"}) {
            failure.clear();
            try {
                f0AnaRun(low, 8000, options, &started);
            } catch (const tmx_2_99_122::TMXError& e) {
                failure = e.what();
            }
            PV_CHECK(failure.find("histogram") != std::string::npos);
        }
    });
}
