// The LPC analysis module as the network builds it: windowed or pre-windowed frames in, the
// all-pole envelope (or its inverse) and the coefficients out, against scipy's Toeplitz solution
// of the biased autocorrelation (scripts/generate/pvenvelope_fixture.py).
#include "envelope/lpc_module.h"

#include "envelope/envelope_fixture_test.h"
#include "frames/fft_frame.h"
#include "globals/globals.h"
#include "modules/later_modules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct LpcRig
{
    Globals g{0, nullptr};
    std::unique_ptr<DataFrame> src;
    std::unique_ptr<Module_Analyseur> m;
    Lpc* lpc = nullptr;

    // preWindowed: the input comes from the channel's FFT preprocessing (windowed frames).
    LpcRig(int N, const std::string& method, const std::string& order, bool preWindowed, bool paramOut = true,
           double rate = 16000.0)
    {
        BPF& w = g.breakPoints[BP_WINDOW1];
        w.clear();
        w.push_back(0.0, N / rate);
        ParametresAnalyseur& a = g.analysis1;
        a.method = method;
        a.fftSize = N;
        a.lpcOrder = order;
        a.outputData = paramOut;
        if (preWindowed)
        {
            auto f = std::make_unique<FftFrame>(N + 2, FloatAllocator());
            f->mCode = eMULTI_REP;
            f->mWinEnergyNorm = 1.0f;
            src = std::move(f);
        }
        else
            src = std::make_unique<DataFrame>(N, SIGNAL, true, FloatAllocator());
        src->mBD.resize(N);
        src->fhead.mSampleRate = rate;
        src->fhead.mWindowLength = N;
        src->fhead.mAmpScale = 1.0f;
        m.reset(static_cast<Module_Analyseur*>(new_lpc(&g, &a, 0, 0)));
        lpc = static_cast<Lpc*>(m->algorithm);
        m->connect(src.get());
    }
    int run(const std::vector<double>& x)
    {
        for (int i = 0; i < src->mBD.size(); ++i)
            src->mBD[i] = i < static_cast<int>(x.size()) ? static_cast<float>(x[static_cast<std::size_t>(i)]) : 0.0f;
        src->mIsZero = false;
        m->run(true);
        return m->mOut->mIsZero ? ISZERO : ISACTIV;
    }
    const DataFrame& out() const { return *m->mOut; }
};

// |A(e^{iω})| of a0 .. ap at bin k of an N-point FFT, in double.
double lpcFilterMagnitude(const std::vector<double>& a, int k, int N)
{
    std::complex<double> s = 0;
    for (std::size_t j = 0; j < a.size(); ++j)
        s += a[j] * std::polar(1.0, -2.0 * M_PI * static_cast<double>(k * static_cast<int>(j)) / N);
    return std::abs(s);
}

struct LpcReference
{
    std::vector<double> signal;
    double error = 0;
    std::vector<double> coefs;
};

LpcReference lpcReference(int order)
{
    LpcReference ref;
    for (const auto& r : envfixture::load("envelope_lpc.txt"))
    {
        if (r.tag == "signal")
            ref.signal = r.values;
        else if (r.tag == "order" && static_cast<int>(r.values[0]) == order)
        {
            ref.error = r.values[1];
            ref.coefs.assign(r.values.begin() + 2, r.values.end());
        }
    }
    return ref;
}

} // namespace

TEST(LpcModule, CoefficientsAndEnvelopeMatchTheToeplitzSolution)
{
    const LpcReference ref = lpcReference(30);
    ASSERT_EQ(ref.signal.size(), 1024u);
    ASSERT_EQ(ref.coefs.size(), 31u);
    const int N = 1024;
    LpcRig rig(N, "lpc", "30", true);
    EXPECT_EQ(rig.m->mSex, kRoleBi);
    EXPECT_FALSE(rig.lpc->mOwnWindow);
    EXPECT_EQ(rig.g.preFftRequest[0] & 0x201u, 0x001u);
    ASSERT_EQ(rig.run(ref.signal), ISACTIV);
    const DataFrame& o = rig.out();
    ASSERT_EQ(o.fhead.mEnvCoefKind, 2);
    ASSERT_EQ(o.fhead.mvEnvCoefs.size(), 31);
    const double gain = std::sqrt(N * ref.error);
    EXPECT_NEAR(o.fhead.mvEnvCoefs[0], gain, 1e-5 * gain);
    for (int j = 1; j <= 30; ++j)
        EXPECT_NEAR(o.fhead.mvEnvCoefs[j], ref.coefs[static_cast<std::size_t>(j)], 2e-5) << j;
    // The envelope: gain over |A| on every bin, phases those of 1/A wrapped to [-π, π].
    for (int k = 0; k <= N / 2; k += 7)
    {
        const double expected = gain / lpcFilterMagnitude(ref.coefs, k, N);
        EXPECT_NEAR(o.mAmp[k], expected, 2e-3 * expected) << k;
        EXPECT_LE(std::fabs(o.mPha[k]), static_cast<float>(M_PI)) << k;
    }
    EXPECT_EQ(o.mFre.size(), N / 2 + 2);
    EXPECT_FLOAT_EQ(o.mFre[N / 2 + 1], static_cast<float>((N / 2 + 1) * 16000.0 / N));
}

TEST(LpcModule, EnvelopeOfAFrameSpanning170DbFollowsTheToeplitzSolution)
{
    // The frame of resampled speech-like sound whose all-pole envelope spans 170 dB: within 60 dB
    // of its peak the module's envelope follows scipy's to 1 dB (the model's own sensitivity to
    // rounding, as for the analysis' envelope), and nowhere rises more than that above the peak
    // (in single precision, bins where |A| rounded to 0 came out at the floor, 700 dB too high).
    const envfixture::WideFrame wide = envfixture::loadWideFrame();
    ASSERT_EQ(wide.signal.size(), 1024u);
    ASSERT_EQ(wide.predictors.size(), 2u);
    const int N = 1024;
    const double dB = std::pow(10.0, 1.0 / 20);
    for (const auto& ref : wide.predictors)
    {
        LpcRig rig(N, "lpc", std::to_string(ref.order), true, false, 48000.0);
        ASSERT_EQ(rig.run(wide.signal), ISACTIV);
        double peak = 0;
        for (int k = 0; k <= N / 2; ++k)
            peak = std::max(peak, std::exp(ref.env(k, N)));
        for (int k = 0; k <= N / 2; ++k)
        {
            const double expected = std::exp(ref.env(k, N));
            if (expected >= peak * 1e-3)
            {
                ASSERT_GE(rig.out().mAmp[k], expected / dB) << "order " << ref.order << ", bin " << k;
                ASSERT_LE(rig.out().mAmp[k], expected * dB) << "order " << ref.order << ", bin " << k;
            }
            ASSERT_LE(rig.out().mAmp[k], peak * dB) << "order " << ref.order << ", bin " << k;
        }
    }
}

TEST(LpcModule, OwnWindowEqualsThePreWindowedFrame)
{
    const int N = 256;
    std::vector<double> x(N);
    for (int i = 0; i < N; ++i)
        x[static_cast<std::size_t>(i)] = std::sin(0.3 * i) + 0.5 * std::sin(1.1 * i + 0.2) + 0.01 * ((i * 7919) % 13);
    LpcRig own(N, "lpc", "12", false);
    EXPECT_TRUE(own.lpc->mOwnWindow);
    EXPECT_EQ(own.m->mSex, kRoleHetero);
    own.run(x);
    const SWindow& w = own.g.windowBank[0].front();
    ASSERT_EQ(w.size(), N);
    EXPECT_FLOAT_EQ(own.out().fhead.mAmpScale, w.normfact());
    std::vector<double> xw(x);
    for (int i = 0; i < N; ++i)
        xw[static_cast<std::size_t>(i)] *= w.mWindow[i];
    LpcRig pre(N, "lpc", "12", true);
    pre.run(xw);
    for (int j = 0; j <= 12; ++j)
        EXPECT_NEAR(own.out().fhead.mvEnvCoefs[j], pre.out().fhead.mvEnvCoefs[j],
                    1e-5f * std::max(1.0f, std::fabs(pre.out().fhead.mvEnvCoefs[j])))
            << j;
}

TEST(LpcModule, InverseAndTrueLpc)
{
    const LpcReference ref = lpcReference(30);
    const int N = 1024;
    LpcRig env(N, "lpc", "30", true);
    LpcRig inv(N, "lpc_inv", "30", true);
    EXPECT_TRUE(inv.lpc->mInverse);
    env.run(ref.signal);
    inv.run(ref.signal);
    for (int k = 0; k <= N / 2; k += 11)
    {
        EXPECT_NEAR(env.out().mAmp[k] * inv.out().mAmp[k], 1.0f, 1e-4f) << k;
        EXPECT_NEAR(std::remainder(env.out().mPha[k] + inv.out().mPha[k], 2 * M_PI), 0.0, 1e-4) << k;
    }
    LpcRig pure(N, "lpc", "30", true);
    pure.g.analysis1.trueLpc = 1;
    pure.lpc->init(&pure.g.analysis1);
    pure.run(ref.signal);
    for (int k = 0; k <= N / 2; k += 11)
    {
        const double expected = 1.0 / lpcFilterMagnitude(ref.coefs, k, N);
        EXPECT_NEAR(pure.out().mAmp[k], expected, 2e-3 * expected) << k;
    }
}

TEST(LpcModule, SilenceAndOrderLimits)
{
    const int N = 64;
    std::vector<double> zeros(N, 0.0);
    LpcRig env(N, "lpc", "8", true);
    EXPECT_EQ(env.run(zeros), ISZERO);
    EXPECT_EQ(env.out().fhead.mvEnvCoefs.size(), 9);
    EXPECT_EQ(env.out().mAmp[3], 0.0f);
    LpcRig inv(N, "lpc_inv", "8", true);
    EXPECT_EQ(inv.run(zeros), ISACTIV);
    EXPECT_EQ(inv.out().mAmp[3], 1.0f);
    EXPECT_EQ(inv.out().mPha[3], 0.0f);

    std::vector<double> x(N);
    for (int i = 0; i < N; ++i)
        x[static_cast<std::size_t>(i)] = std::cos(0.7 * i) * (1.0 + 0.1 * i);
    // A negative order gives A = 1: a flat envelope sqrt(r0 · N), r0 the mean square.
    LpcRig flat(N, "lpc", "-3", true);
    flat.run(x);
    double r0 = 0;
    for (double v : x)
        r0 += static_cast<double>(static_cast<float>(v)) * static_cast<float>(v);
    r0 /= N;
    EXPECT_EQ(flat.out().fhead.mvEnvCoefs.size(), 1);
    for (int k = 0; k <= N / 2; k += 5)
        EXPECT_NEAR(flat.out().mAmp[k], std::sqrt(r0 * N), 1e-4 * std::sqrt(r0 * N)) << k;
    // An order above N - 1 is used as N - 1.
    LpcRig high(N, "lpc", "100", true);
    high.run(x);
    EXPECT_EQ(high.out().fhead.mvEnvCoefs.size(), N);
    for (int k = 0; k <= N / 2; ++k)
        ASSERT_TRUE(std::isfinite(high.out().mAmp[k])) << k;
}

TEST(LpcModule, DirectScalingCases)
{
    const LpcReference ref = lpcReference(30);
    const int N = 1024;
    LpcRig rig(N, "lpc", "30", true);
    // Scale and level both 0: every amplitude becomes 1.
    rig.g.analysis1.envScale = "0";
    rig.g.analysis1.envScale2 = "0";
    rig.lpc->init(&rig.g.analysis1);
    rig.lpc->fct_connect(rig.m.get(), rig.src.get());
    rig.run(ref.signal);
    for (int k = 0; k <= N / 2; k += 13)
        EXPECT_EQ(rig.out().mAmp[k], 1.0f) << k;

    // Scale 0 with the level unset goes through the general case: the envelope flattens to its
    // mean level, and the phases, scaled by 0, vanish.
    LpcRig flat(N, "lpc", "30", true);
    flat.g.analysis1.envScale = "0";
    flat.lpc->init(&flat.g.analysis1);
    flat.lpc->fct_connect(flat.m.get(), flat.src.get());
    flat.run(ref.signal);
    const float level = flat.out().mAmp[0];
    EXPECT_NE(level, 1.0f);
    for (int k = 0; k <= N / 2; k += 13)
    {
        EXPECT_NEAR(flat.out().mAmp[k], level, 1e-4f * level) << k;
        EXPECT_EQ(flat.out().mPha[k], 0.0f) << k;
    }
}
