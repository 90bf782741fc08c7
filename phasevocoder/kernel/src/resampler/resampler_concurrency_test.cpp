// Resamplers of several channels connecting at once in their own threads share the process-wide
// kernel store; peak estimators of one track are created once when several modules connect at
// once. Also run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "globals/globals.h"
#include "peaks/peak_estimator.h"
#include "resampler/resampler.h"

TEST(ResamplerConcurrency, ChannelsShareTheKernelStore) {
    Globals g(0, nullptr);
    g.breakPoints.initBPdefaults();
    // Two designs alternate between the threads, so the store is replaced while others read it.
    const double rates[2] = {32000, 22050};
    std::vector<std::unique_ptr<Module_Resampler>> made(6);
    std::vector<std::unique_ptr<DataFrame>> inputs(6);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            const auto i = static_cast<std::size_t>(t);
            inputs[i] = std::make_unique<DataFrame>(256, SIGNAL, false, FloatAllocator());
            inputs[i]->fhead.mSampleRate = 48000;
            made[i] = std::make_unique<Module_Resampler>(&g, t);
            made[i]->init(rates[t % 2], false, 70, 0, 0);
            made[i]->connect(inputs[i].get());
            // Past the bank: the last kernel, and the once-only warning.
            made[i]->mCutStep /= 4;
            EXPECT_EQ(made[i]->get_antialiasing_filter(48000), Module_Resampler::kKernelCount - 1);
        });
    for (auto& th : threads) th.join();
    for (int design = 0; design < 2; ++design) {
        DataFrame in(256, SIGNAL, false, FloatAllocator());
        in.fhead.mSampleRate = 48000;
        Module_Resampler own(&g, 9);
        own.mShareKernels = false;
        own.init(rates[design], false, 70, 0, 0);
        own.connect(&in);
        const int n = own.mPhases * (2 * own.mHalfLength + 3);
        for (int t = design; t < 6; t += 2)
            EXPECT_TRUE(std::equal(own.mKernels[0], own.mKernels[0] + n, made[static_cast<std::size_t>(t)]->mKernels[0]));
    }
}

TEST(ResamplerConcurrency, PeakEstimatorsMadeOncePerWindow) {
    Globals g(0, nullptr);
    g.windowBank[0].resize(1);
    g.windowBank[0][0].init("hanning", 256, 0.0f);
    g.analysis1.vuPeakSlNumSlopes = 20;
    std::vector<PeakSLInfo2<float>*> got(4, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { got[static_cast<std::size_t>(t)] = &acquirePeakEstimator(g, 0, 0, 512, g.analysis1); });
    for (auto& th : threads) th.join();
    for (PeakSLInfo2<float>* p : got) EXPECT_EQ(p, got[0]);
    EXPECT_EQ(got[0]->tableCount(), 20);
}
