// Analysers of several channels, connected by the network builder one after the other, then run
// each in its own thread: they share the track's windows, request word and overlap table and
// register in their own slots of the track's analyser table. Each channel decides its transients
// alone ("-td_nosync"): synchronised channels run in one thread part (see the network test).
// Run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "analyser/fft.h"
#include "analyser/raw_fft.h"
#include "globals/globals.h"

TEST(AnalyserConcurrency, ChannelsRunInTheirOwnThreads) {
    constexpr int kChannels = 4;
    Globals g(0, nullptr);
    g.breakPoints[BP_WINDOW1].clear();
    g.breakPoints[BP_WINDOW1].push_back(0, 1024 / 48000.0);
    g.analysis1.fftSize = 1024;
    g.analysis1.preserveTrans = true;
    g.analysis1.tdNoSync = true;
    g.channelCount = kChannels;
    g.ffts1.assign(kChannels, nullptr);
    std::vector<std::unique_ptr<DataFrame>> inputs;
    std::vector<std::unique_ptr<Fft_Module>> raws;
    std::vector<std::unique_ptr<Module_Analyseur>> modules;
    for (int c = 0; c < kChannels; ++c) {
        inputs.push_back(std::make_unique<DataFrame>(1024, SIGNAL, true, FloatAllocator()));
        inputs.back()->fhead.mSampleRate = 48000.0;
        inputs.back()->fhead.mWindowLength = 1024;
        raws.push_back(std::make_unique<Fft_Module>(&g, c, 0, 1024, false));
        modules.emplace_back(new_analyseur(&g.analysis1, &g, c, 0, eFFT));
        auto* fft = new Fft(modules.back().get(), c);
        modules.back()->algorithm = fft;
        fft->init(&g.analysis1);
        raws.back()->connect(inputs.back().get());
        modules.back()->connect(raws.back()->mOut);
    }
    std::vector<std::thread> threads;
    for (int c = 0; c < kChannels; ++c)
        threads.emplace_back([&, c] {
            const auto i = static_cast<std::size_t>(c);
            for (int k = 0; k < 4; ++k) {
                for (int n = 0; n < 1024; ++n) inputs[i]->mBD[n] = static_cast<float>((n * (c + 1) + k) % 7) - 3.0f;
                inputs[i]->mIsZero = false;
                inputs[i]->fhead.mHop = inputs[i]->fhead.mDisplacement = 256;
                inputs[i]->fhead.mInTime = k * 256 / 48000.0;
                inputs[i]->fhead.mSegEndTime = (k * 256 + 511.5) / 48000.0;
                inputs[i]->fhead.mLength = 1024;
                raws[i]->run(true);
                // The detection looks one frame ahead: the first frame is delivered with the second.
                EXPECT_EQ(modules[i]->run(true), k == 0 ? kRunNothing : kRunDelivered);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_TRUE(g.transOverlapReady.load());
    EXPECT_EQ(g.transOverlapIndex.size(), 24);
    EXPECT_EQ(g.transOverlapGain.size(), 24);
    for (int c = 0; c < kChannels; ++c) EXPECT_EQ(g.ffts1[static_cast<std::size_t>(c)], modules[static_cast<std::size_t>(c)]->algorithm);
}
