#include "frames/connexion.h"
#include "spectral/cross_mix.h"
#include "tmx/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using tmx_internal::crossMix;

const FloatAllocator crossMixAlloc;

// A frame of `bins` amplitude/phase pairs in the phase-synchronised encoding.
struct Frame
{
    DataFrame f;
    explicit Frame(int bins, int code = AMPFREQPS) : f(2 * bins, code, true, crossMixAlloc) {}
    void codes(std::vector<int> c)
    {
        f.mPhaseLock.assign(int(c.size()), 0);
        for (int i = 0; i < int(c.size()); ++i)
            f.mPhaseLock[i] = static_cast<std::int8_t>(c[i]);
    }
    std::vector<int> codes() const { return std::vector<int>(f.mPhaseLock.begin(), f.mPhaseLock.end()); }
};

TEST(CrossMix, AmplitudesAndFrequencies)
{
    Frame a(4), b(4), out(4);
    for (int i = 0; i < 4; ++i)
    {
        a.f.mAmp[i] = float(i + 1);
        b.f.mAmp[i] = 4.0f;
        a.f.mFre[i] = 100.0f * i;
        b.f.mFre[i] = 10.0f;
    }
    crossMix(&a.f, &b.f, &out.f, 1, 0, 1, 0, 0, 0.5f, 0.3f);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(out.f.mAmp[i], a.f.mAmp[i]);
        EXPECT_EQ(out.f.mFre[i], a.f.mFre[i]);
    }
    crossMix(&a.f, &b.f, &out.f, 0, 0, 0.25f, 0.75f, 1, 0.5f, 0.3f);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(out.f.mAmp[i], std::sqrt(4.0f * float(i + 1)));
        EXPECT_FLOAT_EQ(out.f.mFre[i], 0.25f * 100.0f * i + 7.5f);
    }
    crossMix(&a.f, &b.f, &out.f, 0, 0, 1, 0, 2, 1, 0.3f); // exponent 1: the plain product
    EXPECT_EQ(out.f.mAmp[1], 16.0f);
}

TEST(CrossMix, DominantInputKeepsItsRegions)
{
    Frame a(8), b(8), out(8);
    a.codes({2, 1, 0, -1, -2, 1, 0, -1});
    b.codes({0, 0, 0, 0, 0, 0, 0, 0});
    a.f.mTransBins.resize(8);
    for (int i = 0; i < 8; ++i)
    {
        a.f.mAmp[i] = 1.0f + i;
        a.f.mPha[i] = 0.1f * i;
        b.f.mPha[i] = -1.0f;
    }
    a.f.mTransBins[1] = true; // the smallest flagged amplitude: loses its flag at O = 1
    a.f.mTransBins[5] = true;
    a.f.mChanLock.assign(3, 0);
    crossMix(&a.f, &b.f, &out.f, 1, 0, 1, 0, 0, 0.5f, 0.3f);
    EXPECT_EQ(out.codes(), a.codes());
    EXPECT_FALSE(out.f.mTransBins[1]);
    EXPECT_TRUE(out.f.mTransBins[5]);
    EXPECT_EQ(out.f.mChanLock.size(), 3);
    EXPECT_FLOAT_EQ(out.f.mPha[3], 0.3f);
    EXPECT_FLOAT_EQ(out.f.mPha[0], 0.0f); // phaseConst1·in1 + phaseConst2·in2

    // G = 0.85, spsScale 0.3: O = 0.5, each flank keeps half its width.
    a.codes({3, 2, 1, 0, -1, -2, -3, 0});
    crossMix(&a.f, &b.f, &out.f, 1, 0, 0.85f, 0.15f, 0, 0.5f, 0.3f);
    EXPECT_EQ(out.codes(), (std::vector<int>{0, 2, 1, 0, -1, -2, 0, 0}));

    // Input 2 dominates when input 1's share is below spsScale.
    b.codes({1, 0, -1, 0, 0, 0, 0, 0});
    crossMix(&a.f, &b.f, &out.f, 1, 0, 0.0f, 1.0f, 0, 0.5f, 0.3f);
    EXPECT_EQ(out.codes(), b.codes());
    EXPECT_FLOAT_EQ(out.f.mPha[3], -1.0f);
    EXPECT_FLOAT_EQ(out.f.mPha[0], -1.0f);
}

TEST(CrossMix, NoDominantInputDropsPhaseData)
{
    for (float sps : {0.3f, 0.0f})
    {
        Frame a(4), b(4), out(4);
        a.codes({1, 0, -1, 0});
        out.f.mChanLock.assign(4, 0);
        for (int i = 0; i < 4; ++i)
        {
            a.f.mPha[i] = 1.0f;
            b.f.mPha[i] = 2.0f;
            out.f.mPha[i] = 5.0f;
        }
        const float p1 = sps == 0.0f ? 0.9f : 0.5f; // spsScale 0: never a dominant input
        crossMix(&a.f, &b.f, &out.f, 1, 0, p1, 1 - p1, 0, 0.5f, sps);
        EXPECT_EQ(out.codes(), (std::vector<int>{0, 0, 0, 0}));
        EXPECT_TRUE(out.f.mChanLock.empty());
        EXPECT_FLOAT_EQ(out.f.mPha[0], p1 * 1.0f + (1 - p1) * 2.0f);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(out.f.mPha[i], 0.0f);
    }
    // Input 1 in another encoding: dropped too.
    Frame a(4, AMPFREQ), b(4), out(4);
    out.codes({1, 0, -1, 0});
    crossMix(&a.f, &b.f, &out.f, 1, 0, 1, 0, 0, 0.5f, 0.3f);
    EXPECT_EQ(out.codes(), (std::vector<int>{0, 0, 0, 0}));
}

TEST(CrossMix, RightFlankWithoutCentreIsFatal)
{
    Frame a(4), b(4), out(4);
    a.codes({1, -1, 0, 0});
    try
    {
        crossMix(&a.f, &b.f, &out.f, 1, 0, 1, 0, 0, 0.5f, 0.3f);
        ADD_FAILURE() << "no exception";
    }
    catch (const tmx_2_99_122::KernelExit& e)
    {
        EXPECT_EQ(e.getCode(), -42);
        EXPECT_NE(std::string(e.what()).find("ERROR"), std::string::npos);
    }
    a.codes({-1, 0, 0, 0});
    EXPECT_THROW(crossMix(&a.f, &b.f, &out.f, 1, 0, 1, 0, 0, 0.5f, 0.3f), tmx_2_99_122::KernelExit);
}

} // namespace
