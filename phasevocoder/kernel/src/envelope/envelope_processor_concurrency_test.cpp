// Envelope processors of several thread parts (analyses, LPC analyses, syntheses) are built and
// sized at the same time: the first one decides the kernel's scaling mode and computes the shared
// equal-loudness weights, the others take copies of them, and the "-rnd_vufke" default is written
// once; LPC analyses run in their own thread parts. Run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "envelope/envelope_processor.h"
#include "envelope/lpc_module.h"
#include "frames/fft_frame.h"
#include "globals/globals.h"
#include "modules/later_modules.h"

TEST(EnvelopeProcessorConcurrency, SharedRecordIsWrittenOnce)
{
    constexpr int kProcessors = 6;
    Globals g(0, nullptr);
    std::vector<std::unique_ptr<tmx_internal::EnvelopeProcessor>> procs(kProcessors);
    std::vector<std::thread> threads;
    for (int i = 0; i < kProcessors; ++i)
        threads.emplace_back([&g, &procs, i] {
            ParametresAnalyseur p;
            p.trueEnvelope = true;
            p.envScaleMode = i % 3;
            p.envPl = true;
            procs[static_cast<std::size_t>(i)] = std::make_unique<tmx_internal::EnvelopeProcessor>(&g, p, true, 0, i);
            procs[static_cast<std::size_t>(i)]->setSize(1024, 44100.0);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(g.envScalingFlags, 3u);
    ASSERT_EQ(g.equalLoudness.amplitudeWeights.size(), 513);
    for (const auto& proc : procs)
    {
        EXPECT_EQ(static_cast<int>(proc->mScalingBase.mMode), g.envScalingMode);
        EXPECT_TRUE(proc->mScalingBase.mWeights.amplitudeWeights == g.equalLoudness.amplitudeWeights);
        EXPECT_EQ(proc->mBarkBands.bandCount(), procs.front()->mBarkBands.bandCount());
        EXPECT_TRUE(proc->mRandomVufKeep);
    }
}

TEST(EnvelopeProcessorConcurrency, LpcAnalysesInTheirOwnThreads)
{
    constexpr int kChannels = 4;
    constexpr int N = 256;
    Globals g(0, nullptr);
    g.analysis1.method = "lpc_inv";
    g.analysis1.fftSize = N;
    g.analysis1.lpcOrder = "12";
    std::vector<std::unique_ptr<FftFrame>> inputs;
    std::vector<std::unique_ptr<Module_Analyseur>> modules;
    for (int c = 0; c < kChannels; ++c)
    {
        inputs.push_back(std::make_unique<FftFrame>(N + 2, FloatAllocator()));
        inputs.back()->mCode = eMULTI_REP;
        inputs.back()->fhead.mSampleRate = 48000.0;
        inputs.back()->fhead.mWindowLength = N;
        inputs.back()->mBD.resize(N);
        modules.emplace_back(static_cast<Module_Analyseur*>(new_lpc(&g, &g.analysis1, c, 0)));
    }
    // The network connects its modules one after the other, then runs them in their parts.
    g.breakPoints[BP_WINDOW1].clear();
    g.breakPoints[BP_WINDOW1].push_back(0, N / 48000.0);
    for (int c = 0; c < kChannels; ++c)
        modules[static_cast<std::size_t>(c)]->connect(inputs[static_cast<std::size_t>(c)].get());
    std::vector<std::thread> threads;
    for (int c = 0; c < kChannels; ++c)
        threads.emplace_back([&, c] {
            FftFrame& in = *inputs[static_cast<std::size_t>(c)];
            for (int frame = 0; frame < 4; ++frame)
            {
                for (int i = 0; i < N; ++i)
                    in.mBD[i] = frame % 2 ? static_cast<float>((i * (c + 3)) % 7) - 3.0f : 0.0f;
                in.mIsZero = frame % 2 == 0;
                modules[static_cast<std::size_t>(c)]->run(true);
            }
        });
    for (auto& t : threads)
        t.join();
    for (const auto& m : modules)
        for (int k = 0; k <= N / 2; k += 9)
            EXPECT_TRUE(std::isfinite(m->mOut->mAmp[k]));
}
