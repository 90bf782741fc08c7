// Sizing of the true-envelope work areas against the worked values of their rules.
#include "analyser/true_env_data.h"

#include <gtest/gtest.h>

#include <cmath>

using zorevi::sig_proc::TrueEnvData;

TEST(TrueEnvData, RectangularWindowSizes) {
    TrueEnvData<float> t;
    t.init(30, 1024);
    EXPECT_EQ(t.cepOrder, 30);
    EXPECT_EQ(t.workSize, 64);
    EXPECT_EQ(t.cepBuffer.size(), 64);
    ASSERT_EQ(t.decimIndex.size(), 33);
    for (int i = 0; i <= 32; ++i) EXPECT_EQ(t.decimIndex[i], 16.0f * i);
    ASSERT_EQ(t.binIndex.size(), 513);
    EXPECT_EQ(t.binIndex[512], 512.0f);
    EXPECT_TRUE(t.cepWindow.empty());
    EXPECT_EQ(t.fastSize, 64);  // 8 x 30 = 240 is beyond the work size
    EXPECT_TRUE(t.twiddleFast.empty());
    // The rotation table: e^(i pi k / 512) for k = 1 .. 512.
    ASSERT_EQ(t.twiddle.size(), 513);
    EXPECT_NEAR(t.twiddle[256].real(), 0.0f, 1e-5);
    EXPECT_NEAR(t.twiddle[256].imag(), 1.0f, 1e-5);
    EXPECT_NEAR(t.twiddle[512].real(), -1.0f, 1e-5);
    EXPECT_NEAR(t.twiddle[1].imag(), std::sin(3.14159265 / 512), 1e-7);
}

TEST(TrueEnvData, HammingLifterAndReinitialisation) {
    TrueEnvData<float> t;
    t.cepWinCode = 3;
    t.orderFactor = 1.2;
    t.flags = TrueEnvData<float>::kHamming;
    t.init(30, 1024);  // e = 29 x 1.2 + 1 = 35.8 -> 36
    EXPECT_EQ(t.cepOrder, 36);
    EXPECT_EQ(t.workSize, 128);
    ASSERT_EQ(t.cepWindow.size(), 37);
    EXPECT_FLOAT_EQ(t.cepWindow[0], 1.0f);
    EXPECT_NEAR(t.cepWindow[36], 0.08f, 1e-6);
    for (int i = 1; i <= 36; ++i) EXPECT_LT(t.cepWindow[i], t.cepWindow[i - 1]);
    EXPECT_EQ(t.fastSize, 128);
    // The same call again changes nothing; a change of flags alone rebuilds.
    t.cepBuffer[5] = 3.0f;
    t.cepWindow[3] = 9.0f;
    t.init(30, 1024);
    EXPECT_EQ(t.cepWindow[3], 9.0f);
    t.flags |= TrueEnvData<float>::kFastIsWork;
    t.init(30, 1024);
    EXPECT_NE(t.cepWindow[3], 9.0f);
    EXPECT_EQ(t.lastFlags, t.flags);
}

TEST(TrueEnvData, LargeOrderTakesTheWholeSpectrum) {
    TrueEnvData<float> t;
    t.init(10, 64);
    ASSERT_EQ(t.workSize, 32);
    t.init(40, 64);  // 2e >= N: d = N, the index lists are left as they were
    EXPECT_EQ(t.workSize, 64);
    EXPECT_EQ(t.cepOrder, 31);
    EXPECT_EQ(t.decimIndex.size(), 17);
    EXPECT_EQ(t.decimIndex[1], 2.0f);
    // A small order: the fast size is the power of two at or above 8 x order.
    TrueEnvData<float> s;
    s.init(3, 1024);
    EXPECT_EQ(s.fastSize, 8);  // bounded by the work size
    EXPECT_EQ(s.workSize, 8);
    ASSERT_EQ(s.twiddleFast.size(), 0);
    TrueEnvData<float> f;
    f.minWorkSize = 512;
    f.init(3, 1024);
    EXPECT_EQ(f.workSize, 256);
    EXPECT_EQ(f.fastSize, 32);
    ASSERT_EQ(f.twiddleFast.size(), 17);
    EXPECT_NEAR(f.twiddleFast[16].real(), std::cos(2 * 3.14159265358979 * 16 / 256), 1e-6);
}
