// Synthesis modules of several channels locked to each other ("-icps") behind thread junctions:
// the frames come from sources in the first thread part, the synthesis modules (which decode the
// locked step for all channels) and the sinks run in the second.

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "globals/globals.h"
#include "modules/patch.h"
#include "modules/thread_connect.h"
#include "synthesis/synthese.h"
#include "tmx/interrupt.h"

namespace {

constexpr int kSynthConcN = 256;
constexpr int kSynthConcHop = 64;
constexpr double kSynthConcRate = 48000.0;

// Phase-locked amplitude/frequency frames of a steady partial at bin 10 (bins 9 and 11 locked to
// it, bin 10 of every channel but the first locked to channel 0), then the end of the stream.
class SynthConcSource : public Module {
public:
    SynthConcSource(Globals* g, int channel, int frames)
        : Module(g, "locked spectrum source", kModuleInputNumMem, channel, 0), mFrames(frames) {
        mOut = new DataFrame(kSynthConcN + 2, AMPFREQPS, true, FloatAllocator());
        mOut->mOwner = this;
        mOut->fhead.mSampleRate = kSynthConcRate;
        mOut->fhead.mWindowLength = kSynthConcN;
        mSex = kRoleSource;
    }
    std::int32_t run(bool) override {
        DataFrame& f = *mOut;
        if (mNext >= mFrames) {
            f.fhead.mEndOfStream = true;
            return kRunEnd;
        }
        f.mCode = AMPFREQPS;
        f.resize(kSynthConcN + 2, false);
        f.mIsZero = false;
        FrameHeader& h = f.fhead;
        const double t = static_cast<double>(mNext) * kSynthConcHop / kSynthConcRate;
        h.mEndOfStream = false;
        h.mSampleRate = kSynthConcRate;
        h.mWindowLength = kSynthConcN;
        h.mLength = kSynthConcN;
        h.origTimes.resize(2);
        h.origTimes[0] = t - kSynthConcHop / kSynthConcRate;
        h.origTimes[1] = t;
        h.mvDilation.resize(1);
        h.mvDilation[0] = 1.5;
        h.mvTransp.resize(2);
        h.mvTransp[0] = h.mvTransp[1] = 1.0;
        h.mHop = h.mDisplacement = kSynthConcHop;
        h.mSegEndTime = h.mInTime = t;
        h.mVUF = 3000.0;
        const double f0 = 10.3 * kSynthConcRate / kSynthConcN * (1.0 + 0.01 * mChannel);
        for (int k = 0; k <= kSynthConcN / 2; ++k) {
            const double d = k - 10.3;
            f.mAmp[k] = static_cast<float>(std::fabs(d) < 2 ? 0.5 * (1 + std::cos(M_PI * d / 2)) : 0.001);
            f.mPha[k] = static_cast<float>(std::remainder(2 * M_PI * f0 * t + (k % 2 ? M_PI : 0.0), 2 * M_PI));
            f.mFre[k] = static_cast<float>(std::fabs(d) < 2 ? f0 : k * kSynthConcRate / kSynthConcN);
        }
        f.mPhaseLock.resize(kSynthConcN / 2 + 1);
        f.mPhaseLock.fill(0);
        f.mPhaseLock[9] = 1;
        f.mPhaseLock[11] = -1;
        f.mChanLock.resize(16);
        f.mChanLock.fill(0);
        if (mChannel > 0) f.mChanLock[10] = static_cast<std::int8_t>(-mChannel);
        ++mNext;
        return kRunDelivered;
    }
    int mFrames;
    int mNext = 0;
};

class SynthConcSink : public Module {
public:
    SynthConcSink(Globals* g, int channel) : Module(g, "sample sink", kModuleOutput, channel, 0) { mSex = kRoleSink; }
    std::int32_t run(bool) override {
        if (mIn->fhead.mEndOfStream) return kRunEnd;
        for (int i = 0; i < mIn->fhead.mLength; ++i) samples.push_back(mIn->mBD[i]);
        return kRunDelivered;
    }
    std::vector<float> samples;
};

// Runs three locked channels (sources in part 0, junctions, the synthesis modules and sinks in
// part 1) to the end; configure may add settings. Returns each channel's output.
std::vector<std::vector<float>> synthConcRun(int frames, void (*configure)(Globals&)) {
    Globals g(0, nullptr);
    BPF& bp = g.breakPoints[BP_WINDOW1];
    bp.clear();
    bp.push_back(0.0, kSynthConcN / kSynthConcRate);
    g.analysis1.fftSize = kSynthConcN;
    const int channels = 3;
    g.channelCount = channels;
    g.params.icpsFrequency = 2000;
    g.params.rndForce = true;  // the shared compensation table, read by every channel
    g.params.rndSin = 0.3f;
    if (configure) configure(g);
    std::vector<SynthConcSink*> sinks;
    for (int c = 0; c < channels; ++c) {
        g.patches.push_back(new_patch(new SynthConcSource(&g, c, frames)));
        Module_Patch* p = g.patches.back();
        push_module(p, new_threadconnector(&g, c, 0));
        push_module(p, new_synthetiseur(&g, c));
        sinks.push_back(new SynthConcSink(&g, c));
        push_module(p, sinks.back());
    }
    std::vector<std::vector<float>> out;
    EXPECT_TRUE(g.prepareThreads(&g));
    EXPECT_EQ(g.parts.size(), 2u);
    for (std::size_t k = 1; k < g.parts.size(); ++k)
        EXPECT_EQ(pthread_create(&g.parts[k].threadHandle, nullptr, tmx_2_99_122::run_part_patch_v2, &g.parts[k]), 0);
    // Part 0 runs to the end; the other parts' threads end with it.
    g.parts[0].run(-1);
    EXPECT_EQ(g.parts[0].status, -1);
    for (SynthConcSink* s : sinks) out.push_back(s->samples);
    for (Module_Patch* p : g.patches) delete p;
    g.patches.clear();
    return out;
}

}  // namespace

TEST(SynthesisThreads, LockedChannelsBehindJunctions) {
    const int frames = 60;
    // Every channel's output: the stretched length, finite and bounded.
    for (const std::vector<float>& samples : synthConcRun(frames, nullptr)) {
        EXPECT_GT(samples.size(), static_cast<std::size_t>((frames - 6) * kSynthConcHop * 1.5));
        for (float x : samples) {
            ASSERT_TRUE(std::isfinite(x));
            ASSERT_LT(std::fabs(x), 1.0f);
        }
    }
}

TEST(SynthesisThreads, DuplicatesOfLockedFrames) {
    // A frame waiting for the inter-channel step is copied once the step completes it: copies of
    // gain 0 leave every channel's output as it is (they add nothing and weigh nothing), copies
    // of gain 0.5 change it (by about half its peak), and both runs end with the plain run's length.
    const std::vector<std::vector<float>> plain = synthConcRun(30, nullptr);
    const std::vector<std::vector<float>> silent = synthConcRun(30, [](Globals& g) {
        g.params.dupDelay = {0.002};
        g.params.dupGain = {0.0f};
        g.params.dupThird = {0.0};
    });
    const std::vector<std::vector<float>> loud = synthConcRun(30, [](Globals& g) {
        g.params.dupDelay = {0.002};
        g.params.dupGain = {0.5f};
        g.params.dupThird = {0.0};
    });
    ASSERT_EQ(plain.size(), 3u);
    for (std::size_t c = 0; c < plain.size(); ++c) {
        ASSERT_GT(plain[c].size(), 1000u);
        EXPECT_EQ(silent[c], plain[c]) << c;
        ASSERT_EQ(loud[c].size(), plain[c].size());
        double apart = 0, peak = 0;
        for (std::size_t i = 0; i < plain[c].size(); ++i) {
            ASSERT_TRUE(std::isfinite(loud[c][i]));
            apart = std::max(apart, std::fabs(static_cast<double>(loud[c][i] - plain[c][i])));
            peak = std::max(peak, std::fabs(static_cast<double>(plain[c][i])));
        }
        EXPECT_GT(apart, 0.2 * peak) << c;
    }
}
