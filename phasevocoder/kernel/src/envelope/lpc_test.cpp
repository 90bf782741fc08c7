#include "envelope/lpc.h"

#include "envelope/envelope_fixture_test.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{
using LpcVec = zorevi::Container::ZorEVIVector<double>;
}

// The predictor of a 1024-sample frame against scipy's Toeplitz solution of the biased
// autocorrelation: order 30 takes the direct sum, order 200 the FFT route.
TEST(LinearPrediction, MatchesToeplitzSolutionOnBothRoutes)
{
    const auto records = envfixture::load("envelope_lpc.txt");
    ASSERT_FALSE(records.empty());
    ASSERT_EQ(records[0].tag, "signal");
    LpcVec signal;
    signal.assign(records[0].values.begin(), records[0].values.end());
    ASSERT_EQ(signal.size(), 1024);
    int checked = 0;
    for (const auto& r : records)
    {
        if (r.tag != "order")
            continue;
        const int p = static_cast<int>(r.values[0]);
        LpcVec coefs, autocorr;
        const double err = zorevi::sig_proc::lpc(signal, p, coefs, autocorr, nullptr);
        ASSERT_EQ(coefs.size(), p + 1);
        // Direct route: p + 1 lags; FFT route: the whole M-point correlation.
        EXPECT_EQ(autocorr.size(), p == 30 ? 31 : 2048);
        EXPECT_NEAR(err, r.values[1], 1e-8 * std::fabs(r.values[1])) << "p " << p;
        double worst = 0;
        for (int j = 0; j <= p; ++j)
            worst = std::max(worst, std::fabs(coefs[j] - r.values[2 + j]));
        EXPECT_LT(worst, 1e-7) << "p " << p;
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

TEST(LinearPrediction, SmallOrdersAndSilence)
{
    // p = 1: [1, -r1/r0], E = r0 - r1²/r0.
    LpcVec r{2.0, 1.0, 0.25};
    LpcVec a(2);
    EXPECT_DOUBLE_EQ(zorevi::sig_proc::levinson(r, a), 2.0 - 0.5);
    EXPECT_EQ(a[0], 1.0);
    EXPECT_EQ(a[1], -0.5);
    // p = 2 closed form (Yule-Walker): a2 = (r1² - r0 r2)/(r0² - r1²), a1 = -r1 (1 + a2)/r0.
    LpcVec a2(3);
    const double e2 = zorevi::sig_proc::levinson(r, a2);
    const double k2 = (1.0 - 2.0 * 0.25) / (4.0 - 1.0);
    EXPECT_DOUBLE_EQ(a2[2], k2);
    EXPECT_DOUBLE_EQ(a2[1], -1.0 * (1 + k2) / 2.0);
    EXPECT_NEAR(e2, 2.0 + a2[1] * 1.0 + a2[2] * 0.25, 1e-15);
    // p = 0: A(z) = 1 and E = r0.
    LpcVec a0(1);
    EXPECT_EQ(zorevi::sig_proc::levinson(r, a0), 2.0);
    // r0 below the smallest normal double: a = [1, 0, 0], E = r0 - r1.
    LpcVec tiny{1e-310, 4e-311, 0.0};
    LpcVec at(3, 7.0);
    EXPECT_EQ(zorevi::sig_proc::levinson(tiny, at), 1e-310 - 4e-311);
    EXPECT_EQ(at[0], 1.0);
    EXPECT_EQ(at[1], 0.0);
    EXPECT_EQ(at[2], 0.0);
    // An all-zero frame: finite, flat predictor.
    LpcVec zeros(1024, 0.0), coefs, work;
    EXPECT_EQ(zorevi::sig_proc::lpc(zeros, 30, coefs, work, nullptr), 0.0);
    for (double c : coefs)
        EXPECT_TRUE(std::isfinite(c));
}

TEST(LinearPrediction, RefusesShortAutocorrelationAndEmptyOutput)
{
    LpcVec r{1.0, 0.5};
    LpcVec a(3);
    try
    {
        zorevi::sig_proc::levinson(r, a);
        FAIL();
    }
    catch (const zorevi::error& e)
    {
        EXPECT_STREQ(e.what(),
                     "levinson error: Input autocorr vector needs to contain at least as many elements as outvec.");
    }
    LpcVec none;
    try
    {
        zorevi::sig_proc::levinson(r, none);
        FAIL();
    }
    catch (const zorevi::error& e)
    {
        EXPECT_STREQ(e.what(), "levinson error: output vector needs to contain at least one element.");
    }
}
