// Transient remix: the restart factor from the overlap table, the relaxation of the transient
// weights, and the amplitude/phase rebuild with its bin-frequency correction.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "frames/connexion.h"
#include "frames/data_frame_ana.h"
#include "globals/globals.h"
#include "peaks/peak_processor.h"
#include "tmx/exceptions.h"

namespace {

// A frame of 9 bins (N 16) with one peak at bin 4 (region 2..6), window 16, hop 441 samples.
std::unique_ptr<DataFrameAna> remixTestFrame() {
    auto f = std::make_unique<DataFrameAna>(18, AMPFREQPS, FloatAllocator());
    for (int k = 0; k <= 8; ++k) f->mAmp[k] = k == 4 ? 2.0f : 0.5f;
    f->mPeakBins.assign(1, 4);
    f->mRegionBounds.assign(2, 2);
    f->mRegionBounds[1] = 7;
    f->mRegionBounds2 = f->mRegionBounds;
    f->fhead.mWindowLength = 16;
    f->fhead.mHop = 441;
    return f;
}

}  // namespace

TEST(TransientRemix, RestartFactorFromTheOverlapTable) {
    Globals g(0, nullptr);
    ParameterHandler<false> fac;
    fac.init_from_local(g.rtParams, 0, 2.0f);
    auto f = remixTestFrame();
    f->fhead.mHop = 4;  // effective overlap 16 / 4 = 4
    EXPECT_THROW(getAmpRestartFac(g, fac, *f), tmx_2_99_122::InternalError);
    struct Case {
        std::vector<float> x, y;
        float want;
    } cases[] = {{{2.0f}, {1.5f}, 3.0f},                      // one entry: that entry
                 {{5.0f, 8.0f}, {1.5f, 2.5f}, 3.0f},          // below the first: y[0]
                 {{1.0f, 2.0f}, {1.5f, 2.5f}, 5.0f},          // above the last: y[last]
                 {{2.0f, 6.0f}, {1.0f, 3.0f}, 4.0f}};         // halfway: 2, times the factor 2
    for (const Case& c : cases) {
        g.transOverlapIndex.assign(c.x.begin(), c.x.end());
        g.transOverlapGain.assign(c.y.begin(), c.y.end());
        EXPECT_FLOAT_EQ(getAmpRestartFac(g, fac, *f), c.want);
    }
    g.transOverlapGain.assign(3, 1.0f);
    EXPECT_THROW(getAmpRestartFac(g, fac, *f), zorevi::error);
}

TEST(TransientRemix, RelaxationDecaysTheWeights) {
    Globals g(0, nullptr);
    g.analysis1.preserveTrans = true;
    g.analysis1.tdRelax = "100";
    g.transOverlapIndex.assign(1, 1.0f);
    g.transOverlapGain.assign(1, 1.0f);
    PeakProcessor p(&g, g.analysis1, 0, 0);
    p.setSize(16, 44100.0);
    auto restart = remixTestFrame();
    restart->mTransBins.assign(9, false);
    restart->mTransBins[4] = true;
    p.prepareTransientRemix(*restart);
    p.mFirstFrame = false;
    ASSERT_EQ(p.mTransientWeight.size(), 9);
    EXPECT_EQ(p.mTransientWeight[4], 1.0f);
    EXPECT_EQ(p.mTransientWeight[1], 0.0f);
    auto next = remixTestFrame();
    p.prepareTransientRemix(*next);
    EXPECT_FLOAT_EQ(p.mTransientWeight[4], std::exp(-0.1f));  // 441 samples of 100 ms at 44.1 kHz
    EXPECT_FLOAT_EQ(p.mCurRestartAmpFac, 1.0f);
}

TEST(TransientRemix, RebuildWithAndWithoutPhaseHistory) {
    Globals g(0, nullptr);
    PeakProcessor p(&g, g.analysis1, 0, 0);
    p.setSize(16, 16000.0);
    auto f = remixTestFrame();
    f->mvOriCplx.assign(8, zorevi::cplx<float>(0.0f, 1.0f));  // every bin at phase pi/2
    f->mvOriCplx[0] = zorevi::cplx<float>(1.0f, 1.0f);
    for (int k = 0; k <= 8; ++k) {
        f->mPha[k] = 0.0f;
        f->mFre[k] = 1000.0f * k;
    }
    zorevi::Container::ZorEVIVector<float> scratch, offsets;
    scratch.assign(9, 0.0f);
    offsets.assign(9, 0.5f);
    p.mShiftedSinCplx.assign(9, zorevi::cplx<float>(2.0f, 0.0f));
    {
        auto a = std::make_unique<DataFrameAna>(*f);
        p.reconstructAPF(*a, scratch, offsets, false, false);
        EXPECT_FLOAT_EQ(a->mAmp[3], 1.0f);
        EXPECT_FLOAT_EQ(a->mPha[3], static_cast<float>(M_PI / 2));
        EXPECT_FLOAT_EQ(scratch[3], a->mPha[3]);
        EXPECT_EQ(offsets[3], 0.0f);
        EXPECT_EQ(a->mFre[3], 3000.0f);
        EXPECT_EQ(a->fhead.mSinCplxRef, 1);
        EXPECT_EQ(a->fhead.mvSinCplx.size(), 9);
    }
    // With history: the phase change pi/2 the rebuild introduced moves bin 3's frequency by
    // (pi/2 - offset) * sr / (2 pi hop).
    offsets.fill(0.5f);
    p.reconstructAPF(*f, scratch, offsets, true, false);
    const double K = 16000.0 / (441.0 * 2 * M_PI);
    EXPECT_NEAR(f->mFre[3], 3000.0 + (M_PI / 2 - 0.5) * K, 1e-3);
    EXPECT_FLOAT_EQ(offsets[3], static_cast<float>(M_PI / 2));
}
