// The envelope modification stage over a queue of frames: its two passes, their positions, and the
// "-keepUV" change of unvoiced stretches.
#include "envelope/envelope_stage.h"

#include "analyser/fft.h"

#include "globals/globals.h"
#include "globals/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <memory>
#include <vector>

namespace
{

struct StageFrame : DataFrameAna
{
    explicit StageFrame(int n) : DataFrameAna(n + 2, AMPPHASE, FloatAllocator()) {}
    bool marker = false;
    int originalsKept = 0;
};

struct StageTraits
{
    static bool strongAttackCandidate(const StageFrame& f) { return f.marker; }
    static float transientWeight(const StageFrame& f, int) { return f.marker ? 1.0f : 0.0f; }
    static void keepOriginals(StageFrame& f) { ++f.originalsKept; }
};

using StageQueue = std::list<StageFrame*>;
using Stage = tmx_internal::EnvelopeStage<StageQueue, StageTraits>;

struct StageRig
{
    static constexpr int N = 256;
    static constexpr double kRate = 16000.0;
    Globals g{0, nullptr};
    ParametresAnalyseur p;
    std::unique_ptr<tmx_internal::EnvelopeProcessor> proc;
    tmx_internal::AnalysisEnvelope env;
    std::vector<std::unique_ptr<StageFrame>> frames;
    StageQueue queue;
    std::unique_ptr<Stage> stage;

    explicit StageRig(bool keepUV, const char* rd = "")
    {
        p.trueEnvelope = true;
        p.envP = true;
        p.keepUvTransposition = keepUV;
        p.glottisRd = rd;
        proc = std::make_unique<tmx_internal::EnvelopeProcessor>(&g, p, true, 0, 0);
        proc->setSize(N, kRate);
        env.init(p, &g, proc.get(), 0, N, AMPPHASE, false);
        env.connect(kRate);
        env.mVufOn = true;
        stage = std::make_unique<Stage>(queue, env);
    }
    // A frame at time t (s) with the envelope input of a tilted spectrum; vuf 0: unvoiced.
    StageFrame* push(double t, double vuf, bool eos = false)
    {
        frames.push_back(std::make_unique<StageFrame>(N));
        StageFrame* f = frames.back().get();
        f->fhead.mInTime = t;
        f->fhead.origTimes.assign(2, t);
        f->fhead.mvTransp.resize(2);
        f->fhead.mvTransp[0] = 1.0;
        f->fhead.mvTransp[1] = 2.0;
        f->fhead.mvDilation.assign(1, 1.0);
        f->fhead.mEnvTransp = 1.0;
        f->fhead.mVUF = vuf;
        f->fhead.mF0 = vuf > 0 ? 150.0 : 0.0;
        f->fhead.mWindowLength = N;
        f->fhead.mEndOfStream = eos;
        f->mEnerNormFact = 0.375f;
        if (!eos)
        {
            f->mEnv.mvValues.resize(N / 2 + 1);
            for (int k = 0; k <= N / 2; ++k)
                f->mEnv.mvValues[k] = std::exp(-0.01f * static_cast<float>(k)) * (k % 4 == 0 ? 1.0f : 0.3f);
        }
        queue.push_back(f);
        stage->newFrameQueued(std::prev(queue.end()));
        return f;
    }
    Stage::Position run(bool prepared = true)
    {
        return stage->run(queue.end(), queue.end(), prepared, nullptr, false, nullptr, 1.0 / kRate);
    }
};

} // namespace

TEST(EnvelopeStage, PositionsAndBothPasses)
{
    StageRig rig(false);
    StageFrame* a = rig.push(0.0, 4000.0);
    // Without an estimator input ever prepared, both positions move to the limit at once.
    EXPECT_EQ(rig.run(false), rig.queue.end());
    EXPECT_TRUE(rig.stage->mRdPos == rig.queue.end());
    EXPECT_EQ(a->mEnv.mCont, 0);

    StageFrame* b = rig.push(0.01, 4000.0);
    StageFrame* c = rig.push(0.02, 0.0);
    rig.run();
    for (StageFrame* f : {b, c})
    {
        ASSERT_EQ(f->mEnv.mvValues.size(), StageRig::N / 2 + 1);
        EXPECT_EQ(f->mEnv.mCont, 15);
        EXPECT_EQ(f->mEnv.mvValues[5], 0.0f); // no transposition: no correction
    }
    // Envelope phases with a voiced frame: the original phases are kept from then on.
    EXPECT_EQ(b->originalsKept, 1);
    EXPECT_EQ(c->originalsKept, 1);
    EXPECT_TRUE(rig.stage->mEnvPos == rig.queue.end());
}

// Unvoiced frames, well away from voiced ones, fold their transposition into the time dilation;
// the stretch ends at the first voiced frame without a strong attack.
TEST(EnvelopeStage, KeepUnvoicedStretches)
{
    StageRig rig(true);
    std::vector<StageFrame*> f;
    for (int i = 0; i < 3; ++i)
        f.push_back(rig.push(0.01 * i, 0.0));
    for (int i = 3; i < 5; ++i)
        f.push_back(rig.push(0.01 * i, 4000.0));
    // Not before the look-ahead of half a window is there (or the stream has ended).
    rig.run();
    EXPECT_TRUE(rig.stage->mEnvPos != rig.queue.end());
    rig.push(0.05, 4000.0, true);
    rig.run();
    EXPECT_TRUE(rig.stage->mEnvPos == rig.queue.end());
    for (int i = 0; i < 5; ++i)
    {
        const bool changed = i < 3;
        EXPECT_EQ(f[static_cast<std::size_t>(i)]->fhead.mvTransp[1], changed ? 1.0 : 2.0) << i;
        EXPECT_DOUBLE_EQ(f[static_cast<std::size_t>(i)]->fhead.mvDilation[0], changed ? 2.0 / 3.0 : 1.0) << i;
    }
    EXPECT_FALSE(rig.stage->mUVKeepActive);
}

// Rd estimated with Viterbi smoothing: the envelope pass waits before a voiced run until an
// unvoiced frame ends it; then the whole run gets its decoded Rd at once. These frames show the
// estimator no harmonics (their amplitudes are 0): the run gets no glottal source.
TEST(EnvelopeStage, VoicedRunWaitsForItsDecoding)
{
    StageRig rig(false, "-1");
    ASSERT_TRUE(rig.proc->mDoClassSinusoids);
    rig.proc->mRdEstim.mViterbi = true;
    StageFrame* u = rig.push(0.0, 0.0);
    StageFrame* v1 = rig.push(0.01, 4000.0);
    StageFrame* v2 = rig.push(0.02, 4000.0);
    v1->fhead.mRd = v2->fhead.mRd = -7.0;
    rig.run();
    EXPECT_EQ(u->mEnv.mCont, 15);
    EXPECT_TRUE(rig.stage->mEnvPos != rig.queue.end());
    EXPECT_EQ(*rig.stage->mEnvPos, v1);
    EXPECT_EQ(v1->fhead.mRd, -7.0);
    rig.push(0.03, 0.0);
    rig.run();
    EXPECT_TRUE(rig.stage->mPending == rig.queue.end());
    EXPECT_TRUE(rig.stage->mEnvPos == rig.queue.end());
    EXPECT_EQ(v1->fhead.mRd, 0.0);
    EXPECT_EQ(v2->fhead.mRd, 0.0);
    EXPECT_EQ(v1->mAnaAux, 0.0f); // the neutral source
    EXPECT_EQ(rig.proc->mRdEstim.mLastRd, -1.0);
}

namespace
{
struct StageAnaTraits
{
    static bool strongAttackCandidate(const AnaFrame& f) { return f.transOnset; }
    static float transientWeight(const AnaFrame& f, int k) { return k < f.transBins.size() ? f.transBins[k] : 0.0f; }
    static void keepOriginals(AnaFrame&) {}
};
} // namespace

// The stage runs on the analyser's own queue of frames.
TEST(EnvelopeStage, RunsOnTheAnalysersQueue)
{
    StageRig rig(false);
    Fft::FrameQueue queue;
    queue.setOwning(false);
    tmx_internal::EnvelopeStage<Fft::FrameQueue, StageAnaTraits> stage(queue, rig.env);
    AnaFrame frame(StageRig::N + 2, AMPPHASE, false);
    frame.mEnv.mvValues.assign(StageRig::N / 2 + 1, 1.0f);
    frame.mEnerNormFact = 0.375f;
    frame.fhead.mvTransp.assign(2, 1.0);
    frame.fhead.origTimes.assign(2, 0.0);
    queue.push_back(&frame);
    stage.newFrameQueued(std::prev(queue.end()));
    stage.run(queue.end(), queue.end(), true, nullptr, false, nullptr, 1.0 / StageRig::kRate);
    EXPECT_TRUE(stage.mEnvPos == queue.end());
    EXPECT_EQ(frame.mEnv.mCont, 15);
    EXPECT_EQ(frame.mEnv.mvValues[3], 0.0f);
    while (queue.size() > 0)
        queue.recycleFront();
}
