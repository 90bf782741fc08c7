// A network of four channels cut into three thread parts (sources and raw FFTs, analyses, sinks)
// with transient detection and inter-channel phase synchronisation: the analysis of the last
// channel aligns and codes all four from the analyses' part while the other parts run. Every
// channel reports the click once, in the same slot. Run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <vector>

#include "analyser/fft.h"
#include "globals/globals.h"
#include "modules/later_modules.h"
#include "modules/patch.h"
#include "modules/thread_connect.h"

namespace {

constexpr int kSyncNetWindow = 1024;
constexpr int kSyncNetHop = 256;
constexpr long kSyncNetLength = 24000;
constexpr long kSyncNetClick = 12000 + 31;

// Cuts hop-spaced windows of a tone (different per channel) with one click, then ends.
class SyncNetSource : public Module {
public:
    SyncNetSource(Globals* g, int channel) : Module(g, "click source", kModuleInputNumMem, channel, 0) {
        mOut = new DataFrame(kSyncNetWindow, SIGNAL, true, FloatAllocator());
        mOut->mOwner = this;
        mOut->fhead.mSampleRate = 48000.0;
        mOut->fhead.mWindowLength = kSyncNetWindow;
        mSex = kRoleSource;
    }
    std::int32_t run(bool) override {
        if (mPosition + kSyncNetWindow > kSyncNetLength) {
            mOut->fhead.mEndOfStream = true;
            return kRunEnd;
        }
        const double f = 150.0 * (mChannel + 1);
        for (int n = 0; n < kSyncNetWindow; ++n) {
            const long i = mPosition + n;
            mOut->mBD[n] = static_cast<float>(0.3 * std::sin(2 * 3.14159265358979323846 * f * i / 48000.0)) +
                           (i == kSyncNetClick ? 0.9f : 0.0f);
        }
        mOut->mIsZero = false;
        mOut->fhead.mInTime = mPosition / 48000.0;
        mOut->fhead.mSegEndTime = (mPosition + (kSyncNetWindow - 1) / 2.0) / 48000.0;
        mOut->fhead.mHop = mOut->fhead.mDisplacement = kSyncNetHop;
        mOut->fhead.mLength = kSyncNetWindow;
        mPosition += kSyncNetHop;
        return kRunDelivered;
    }
    long mPosition = 0;
};

// Records the vtime and the relative end of every transient record reaching it.
class SyncNetSink : public Module {
public:
    SyncNetSink(Globals* g, int channel) : Module(g, "record sink", kModuleOutput, channel, 0) { mSex = kRoleSink; }
    std::int32_t run(bool) override {
        if (mIn->fhead.mEndOfStream) return kRunEnd;
        ++frames;
        if (mIn->fhead.mvEnvCoefs.size() == 4) records.push_back(mIn->fhead.mSegEndTime + mIn->fhead.mvEnvCoefs[1]);
        chanLocked += mIn->mChanLock.size() > 0 ? 1 : 0;
        return kRunDelivered;
    }
    std::vector<double> records;
    int frames = 0;
    int chanLocked = 0;
};

}  // namespace

TEST(AnalyserConcurrency, FourSynchronisedChannelsInThreeThreadParts) {
    constexpr int kChannels = 4;
    Globals g(0, nullptr);
    g.breakPoints[BP_WINDOW1].clear();
    g.breakPoints[BP_WINDOW1].push_back(0, kSyncNetWindow / 48000.0);
    g.analysis1.fftSize = kSyncNetWindow;
    g.analysis1.preserveTrans = true;
    g.params.icpsFrequency = 4000.0;
    g.channelCount = kChannels;
    g.ffts1.assign(kChannels, nullptr);
    std::vector<SyncNetSink*> sinks;
    for (int c = 0; c < kChannels; ++c) {
        g.patches.push_back(new_patch(new SyncNetSource(&g, c)));
        Module_Patch* p = g.patches.back();
        push_module(p, new_raw_fft(&g, c, 0, false));
        push_module(p, new_threadconnector(&g, c, 0));
        push_module(p, new_fft(&g, &g.analysis1, c, 0));
        push_module(p, new_threadconnector(&g, c, 0));
        sinks.push_back(new SyncNetSink(&g, c));
        push_module(p, sinks.back());
    }
    ASSERT_TRUE(g.prepareThreads(&g));
    ASSERT_EQ(g.parts.size(), 3u);
    for (std::size_t k = 1; k < g.parts.size(); ++k)
        ASSERT_EQ(pthread_create(&g.parts[k].threadHandle, nullptr, tmx_2_99_122::run_part_patch_v2, &g.parts[k]), 0);
    g.parts[0].run(-1);
    EXPECT_EQ(g.parts[0].status, -1);
    const double click = kSyncNetClick / 48000.0;
    for (int c = 0; c < kChannels; ++c) {
        const SyncNetSink& s = *sinks[static_cast<std::size_t>(c)];
        EXPECT_GT(s.frames, 80) << c;
        ASSERT_EQ(s.records.size(), 1u) << c;
        EXPECT_LE(std::fabs(s.records[0] - click), kSyncNetHop / 48000.0) << c;
        EXPECT_EQ(s.records[0], sinks[0]->records[0]) << c;
    }
    // Below the limit the bins of the other channels were coded against each other.
    EXPECT_GT(sinks[1]->chanLocked + sinks[2]->chanLocked + sinks[3]->chanLocked, 0);
    for (Module_Patch* p : g.patches) delete p;
}
