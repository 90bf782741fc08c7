// The envelope processor's per-frame work: the correction left by transformEnvelope, its
// application to a frame by applyEnv, and the energy measures of prepEnvWeights.
#include "envelope/envelope_fixture_test.h"
#include "envelope/envelope_processor.h"
#include "envelope/true_envelope.h"

#include "globals/globals.h"
#include "globals/records.h"
#include "tmx/exceptions.h"

#include <gtest/gtest.h>

#include <zorevi/error.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using tmx_internal::EnvelopeProcessor;

namespace
{

constexpr int kXfN = 1024;
constexpr double kXfRate = 44100.0;

// A frame of an FFT of size n in amplitude/phase form, with amplitudes amp and phases pha, a
// complete log envelope env (mask 15) and zero phases of the envelope when withPhases.
std::unique_ptr<DataFrameAna> xfFrame(int n, float amp, float pha, float env, bool withPhases)
{
    auto f = std::make_unique<DataFrameAna>(n + 2, AMPPHASE, FloatAllocator());
    for (int k = 0; k <= n / 2; ++k)
    {
        f->mAmp[k] = amp;
        f->mPha[k] = pha;
    }
    f->mEnv.mvValues.assign(n / 2 + 1, env);
    f->mEnv.mCont = 15;
    f->mEnv.mLog = 1;
    f->mEnerNormFact = 0.375f;
    if (withPhases)
    {
        f->mEnvPha.mvValues.assign(n / 2 + 1, 0.0f);
        f->mEnvPha.mCont = 15;
    }
    f->fhead.mvTransp.assign(2, 1.0);
    f->fhead.origTimes.resize(2);
    f->fhead.origTimes[0] = 0;
    f->fhead.origTimes[1] = 0.01;
    return f;
}

ParametresAnalyseur xfParams(bool phases)
{
    ParametresAnalyseur p;
    p.trueEnvelope = true;
    p.envP = phases;
    return p;
}

std::string xfWhat(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "";
}

} // namespace

TEST(EnvelopeTransform, WithoutEnvelope)
{
    Globals g(0, nullptr);
    EnvelopeProcessor proc(&g, xfParams(false), false, 0, 0);
    proc.setSize(kXfN, kXfRate);
    auto f = xfFrame(kXfN, 1.0f, 0.5f, 0.0f, false);
    f->mEnv.mvValues.clear();
    proc.transformEnvelope(f.get(), nullptr, false, false);
    EXPECT_TRUE(f->mEnv.mvValues.empty());
    EXPECT_EQ(f->mAmp[3], 1.0f);

    f->fhead.mEnvTransp = 1.5;
    EXPECT_NE(xfWhat([&] { proc.transformEnvelope(f.get(), nullptr, false, false); })
                  .find("envelope transposition requested but no envelope available"),
              std::string::npos);
    // The end of the stream asks for nothing.
    f->fhead.mEndOfStream = true;
    EXPECT_NO_THROW(proc.transformEnvelope(f.get(), nullptr, false, false));

    ParametresAnalyseur scaled = xfParams(false);
    scaled.envScale = "1.5";
    EnvelopeProcessor scaling(&g, scaled, false, 0, 0);
    scaling.setSize(kXfN, kXfRate);
    auto f2 = xfFrame(kXfN, 1.0f, 0.5f, 0.0f, false);
    f2->mEnv.mvValues.clear();
    EXPECT_NE(xfWhat([&] { scaling.transformEnvelope(f2.get(), nullptr, false, false); })
                  .find("envelope scaling requested but no envelope available"),
              std::string::npos);
}

TEST(EnvelopeTransform, UntransposedFrameGetsNoCorrection)
{
    for (bool phases : {false, true})
    {
        Globals g(0, nullptr);
        EnvelopeProcessor proc(&g, xfParams(phases), false, 0, 0);
        proc.setSize(kXfN, kXfRate);
        auto f = xfFrame(kXfN, 1.0f, 0.5f, -3.0f, true);
        f->mEnvPha.mvValues.fill(0.25f);
        proc.transformEnvelope(f.get(), nullptr, false, false);
        ASSERT_EQ(f->mEnv.mvValues.size(), kXfN / 2 + 1);
        for (int k = 0; k <= kXfN / 2; ++k)
        {
            ASSERT_EQ(f->mEnv.mvValues[k], 0.0f) << k;
            // Phases are corrected only when processed; otherwise left as they were.
            ASSERT_EQ(f->mEnvPha.mvValues[k], phases ? 0.0f : 0.25f) << k;
        }
        EXPECT_EQ(f->mEnv.mCont, 15);
        EXPECT_TRUE(f->mEnv.isLog());
    }
}

TEST(EnvelopeTransform, ErrorsOfTheFrame)
{
    Globals g(0, nullptr);
    EnvelopeProcessor proc(&g, xfParams(true), false, 0, 0);
    proc.setSize(kXfN, kXfRate);
    auto f = xfFrame(kXfN, 1.0f, 0.0f, 0.0f, false);
    EXPECT_NE(xfWhat([&] { proc.transformEnvelope(f.get(), nullptr, false, false); })
                  .find("No phase component present in signal envelope"),
              std::string::npos);
    auto f2 = xfFrame(kXfN, 1.0f, 0.0f, 0.0f, true);
    f2->fhead.mHasExt = false;
    EXPECT_NE(xfWhat([&] { proc.transformEnvelope(f2.get(), nullptr, false, false); })
                  .find("cannot retrieve extended header info"),
              std::string::npos);
    // The true-envelope output must hold a complete envelope.
    auto f3 = xfFrame(kXfN, 1.0f, 0.0f, 0.0f, true);
    f3->mEnv.mCont = 10;
    f3->mEnvPha.mCont = 10;
    EXPECT_NE(xfWhat([&] { proc.transformEnvelope(f3.get(), nullptr, true, false); })
                  .find("output envelop is not complete"),
              std::string::npos);
    // Voiced-peak replacement needs the peak stage.
    ParametresAnalyseur rep = xfParams(true);
    rep.vuRepSet = 1;
    EnvelopeProcessor replacing(&g, rep, true, 0, 0);
    replacing.setSize(kXfN, kXfRate);
    auto f4 = xfFrame(kXfN, 1.0f, 0.0f, 0.0f, true);
    f4->mEnv.mCont = 10;
    f4->mEnvPha.mCont = 10;
    f4->mExSourceFilAmp.mvValues.assign(kXfN / 2 + 1, 1.0f);
    f4->mExSourceFilAmp.mCont = 1;
    f4->mExSourcePha.mvValues.assign(kXfN / 2 + 1, 0.0f);
    f4->mExSourcePha.mCont = 1;
    EXPECT_NE(xfWhat([&] { replacing.transformEnvelope(f4.get(), nullptr, false, false); })
                  .find("voiced peak replacement"),
              std::string::npos);
}

TEST(EnvelopeTransform, SourceIsExcludedFromTheCorrection)
{
    Globals g(0, nullptr);
    EnvelopeProcessor proc(&g, xfParams(false), false, 0, 0);
    proc.setSize(kXfN, kXfRate);
    auto f = xfFrame(kXfN, 1.0f, 0.0f, 0.0f, false);
    // Envelope = filter (a ramp in log amplitude) + source (a steep tilt).
    const int n = kXfN / 2 + 1;
    f->mExSourceFilAmp.mvValues.resize(n);
    for (int k = 0; k < n; ++k)
    {
        const float filter = -0.01f * static_cast<float>(k);
        const float source = -0.05f * static_cast<float>(k);
        f->mEnv.mvValues[k] = filter + source;
        f->mExSourceFilAmp.mvValues[k] = std::exp(source);
    }
    f->mExSourceFilAmp.mCont = 5;
    f->mEnv.mCont = 15;
    f->fhead.mEnvTransp = 2.0;
    proc.transformEnvelope(f.get(), nullptr, false, false);
    EXPECT_EQ(f->mEnv.mCont, 10);
    // The filter read at twice the frequency, minus the filter: -0.01·k (until the source
    // position leaves the spectrum, where the filter holds its last value).
    for (int k = 1; k < n / 2; k += 17)
        EXPECT_NEAR(f->mEnv.mvValues[k], -0.01f * static_cast<float>(k), 2e-4f) << k;
}

TEST(EnvelopeTransform, CorrectionStopsAHundredDecibelsBelowTheEnvelopePeak)
{
    // An envelope at 0 (ln amplitude) up to bin 256 and 40 (347 dB) below above it, as the true
    // envelope of a band-limited sound follows the spectrum's rounding floor. An octave down, the
    // bins above 256 read 0 an octave lower: unfloored they would be raised by 40, the noise they
    // hold lifted to the level of the partials. Both envelopes count no lower than 100 dB under
    // the peak (ln 10 / 20 per dB), so the correction there is 11.512925; an octave up, the bins
    // 128 .. 255 that read the low region are lowered by that much, not 40. Bins that stay within
    // the 100 dB keep the exact ratio (0).
    const float floorLog = -100.0f * std::log(10.0f) / 20.0f;
    const int n = kXfN / 2 + 1;
    struct Case
    {
        double factor;
        int from, to;       // bins whose correction is floored
        float floored;      // their correction
    };
    for (const Case c : {Case{0.5, 257, n - 1, -floorLog}, Case{2.0, 129, 256, floorLog}})
    {
        Globals g(0, nullptr);
        EnvelopeProcessor proc(&g, xfParams(false), false, 0, 0);
        proc.setSize(kXfN, kXfRate);
        auto f = xfFrame(kXfN, 1.0f, 0.0f, 0.0f, false);
        for (int k = 257; k < n; ++k)
            f->mEnv.mvValues[k] = -40.0f;
        f->fhead.mEnvTransp = c.factor;
        proc.transformEnvelope(f.get(), nullptr, false, false);
        for (int k = 1; k < n; ++k)
        {
            const bool floored = k >= c.from && k <= c.to;
            ASSERT_NEAR(f->mEnv.mvValues[k], floored ? c.floored : 0.0f, 1e-4f) << c.factor << " bin " << k;
        }
    }
}

TEST(EnvelopeTransform, ZeroFrameCorrectionAndOutput)
{
    Globals g(0, nullptr);
    EnvelopeProcessor proc(&g, xfParams(false), false, 0, 0);
    proc.setSize(kXfN, kXfRate);
    auto f = xfFrame(kXfN, 1.0f, 0.0f, -82.731377f, true);
    f->mIsZero = true;
    f->mEnvPha.mvValues.fill(1.0f);
    f->fhead.mEnvTransp = 1.5;
    proc.transformEnvelope(f.get(), nullptr, false, false);
    for (int k = 0; k <= kXfN / 2; ++k)
    {
        ASSERT_EQ(f->mEnv.mvValues[k], 0.0f);
        ASSERT_EQ(f->mEnvPha.mvValues[k], 0.0f); // even though phases are not processed
    }
    // As the output of the true-envelope analysis the envelope itself goes into the frame.
    auto out = xfFrame(kXfN, 1.0f, 0.0f, -82.731377f, true);
    out->mIsZero = true;
    proc.transformEnvelope(out.get(), nullptr, true, false);
    EXPECT_FLOAT_EQ(out->mAmp[7], -82.731377f);
}

// A pulse train through three formant resonators, analysed by the true envelope; transposed by
// 1.5 with envelope preservation, the correction of each bin is the envelope at 1.5 times its
// frequency over the envelope at its frequency. The reference is numpy's classic iterative
// cepstrum and np.interp (scripts/generate/pvenvelope_fixture.py).
TEST(EnvelopeTransform, FormantsStayInPlaceUnderTransposition)
{
    const auto records = envfixture::load("envelope_transform.txt");
    ASSERT_GE(records.size(), 4u);
    ASSERT_EQ(records[0].tag, "case");
    ASSERT_EQ(records[3].tag, "correction");
    const double sr = records[0].values[0];
    const int N = static_cast<int>(records[0].values[1]);
    const int order = static_cast<int>(records[0].values[2]);
    const double accuracy = records[0].values[3];
    const double factor = records[0].values[4];
    const int n = N / 2 + 1;
    ASSERT_EQ(static_cast<int>(records[1].values.size()), n);

    using TEnvData = zorevi::sig_proc::TrueEnvData<float>;
    TEnvData tenv;
    tenv.mFlags = TEnvData::kNoCoarseGrid | TEnvData::kLogInput;
    tenv.mWinLen = N;
    zorevi::Container::ZorEVIVectorDC<float> logAmp(n), env;
    for (int k = 0; k < n; ++k)
        logAmp[k] = static_cast<float>(records[1].values[static_cast<std::size_t>(k)]);
    tenv.getTrueEnvL(logAmp, env, accuracy, order, nullptr);
    for (int k = 0; k < n; ++k)
        ASSERT_NEAR(env[k], records[2].values[static_cast<std::size_t>(k)], 2e-3) << k;

    Globals g(0, nullptr);
    EnvelopeProcessor proc(&g, xfParams(false), false, 0, 0);
    proc.setSize(N, sr);
    auto f = xfFrame(N, 1.0f, 0.0f, 0.0f, false);
    for (int k = 0; k < n; ++k)
        f->mAmp[k] = std::exp(logAmp[k]);
    f->mEnv.mvValues = env;
    f->fhead.mEnvTransp = factor;
    proc.transformEnvelope(f.get(), nullptr, false, false);
    // Tolerance: the envelope's own deviation (2e-3) on both sides, plus single-precision
    // interpolation.
    for (int k = 0; k < n; ++k)
        ASSERT_NEAR(f->mEnv.mvValues[k], records[3].values[static_cast<std::size_t>(k)], 5e-3) << k;

    // Applied, each amplitude is multiplied by exactly that ratio (no energy restoration asked).
    std::vector<float> before(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k)
        before[static_cast<std::size_t>(k)] = f->mAmp[k];
    proc.applyEnv(f.get(), nullptr);
    for (int k = 0; k < n; k += 9)
        EXPECT_NEAR(std::log(f->mAmp[k] / before[static_cast<std::size_t>(k)]),
                    records[3].values[static_cast<std::size_t>(k)], 6e-3)
            << k;
}

TEST(EnvelopeApply, CorrectionOfAmplitudesAndPhases)
{
    Globals g(0, nullptr);
    EnvelopeProcessor proc(&g, xfParams(true), false, 0, 0);
    proc.setSize(kXfN, kXfRate);
    // No correction: nothing changes but the phase wrap.
    auto f = xfFrame(kXfN, 2.0f, 3.0f * static_cast<float>(M_PI) / 2.0f, 0.0f, true);
    f->mPha[1] = 3.0f;
    proc.applyEnv(f.get(), nullptr);
    EXPECT_EQ(f->mAmp[5], 2.0f);
    EXPECT_NEAR(f->mPha[0], -static_cast<float>(M_PI) / 2.0f, 1e-6f);
    EXPECT_EQ(f->mPha[1], 3.0f);

    // A correction that overflows the exponential is capped at the largest float.
    auto big = xfFrame(kXfN, 1.0f, 0.0f, 0.0f, true);
    big->mEnv.mvValues[6] = 88.8f;
    big->mEnv.mvValues[kXfN / 2] = 88.8f; // in the scalar tail
    big->mEnv.mvValues[4] = std::log(3.0f);
    big->mEnvPha.mvValues[4] = 0.5f;
    proc.applyEnv(big.get(), nullptr);
    EXPECT_EQ(big->mAmp[6], FLT_MAX);
    EXPECT_EQ(big->mAmp[kXfN / 2], FLT_MAX);
    EXPECT_NEAR(big->mAmp[4], 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(big->mPha[4], 0.5f);

    // An envelope that is not logarithmic is refused.
    auto lin = xfFrame(kXfN, 1.0f, 0.0f, 1.0f, true);
    lin->mEnv.mLog = 0;
    EXPECT_THROW(proc.applyEnv(lin.get(), nullptr), tmx_2_99_122::InternalError);
}

TEST(EnvelopeApply, LowCutOfUpwardTranspositions)
{
    Globals g(0, nullptr);
    ParametresAnalyseur p = xfParams(false);
    p.trFilt = -2.0f;
    EnvelopeProcessor proc(&g, p, false, 0, 0);
    proc.setSize(kXfN, kXfRate);
    auto f = xfFrame(kXfN, 1.0f, 0.0f, 0.0f, false);
    f->fhead.mF0 = 100.0;
    f->fhead.mvTransp[1] = 1.2;
    proc.applyEnv(f.get(), nullptr);
    // 200 Hz / 43.066406 Hz = 4.64: bins 0 .. 5 are cleared.
    for (int k = 0; k <= 5; ++k)
        EXPECT_EQ(f->mAmp[k], 0.0f) << k;
    EXPECT_EQ(f->mAmp[6], 1.0f);

    auto down = xfFrame(kXfN, 1.0f, 0.0f, 0.0f, false);
    down->fhead.mF0 = 100.0;
    down->fhead.mvTransp[1] = 0.8;
    proc.applyEnv(down.get(), nullptr);
    EXPECT_EQ(down->mAmp[0], 1.0f);

    auto none = xfFrame(kXfN, 1.0f, 0.0f, 0.0f, false);
    none->fhead.mvTransp.clear();
    EXPECT_THROW(proc.applyEnv(none.get(), nullptr), zorevi::error);
}

TEST(EnvelopeApply, EnergyBelowTheVoicedLimitIsRestored)
{
    Globals g(0, nullptr);
    g.params.randomVufKeGiven = true;
    g.params.randomVufKe = false;
    EnvelopeProcessor proc(&g, xfParams(false), true, 0, 0);
    proc.setSize(kXfN, kXfRate);
    ASSERT_FALSE(proc.mRandomVufKeep);
    auto f = xfFrame(kXfN, 1.0f, 0.0f, std::log(2.0f), false);
    f->fhead.mVUF = 1000.0;
    f->fhead.mEnvTransp = 2.0;
    f->mExSourceFilAmp.mvValues.assign(kXfN / 2 + 1, 1.0f); // a glottal source asks for the measure
    proc.prepEnvWeights(f.get());
    // 1000 / 43.066406 + 0.5 = 23.72: bins 0 .. 24 were measured.
    EXPECT_FLOAT_EQ(f->mEnvModVals.a, 25.0f);
    proc.applyEnv(f.get(), nullptr);
    float e = 0;
    for (int k = 0; k <= 24; ++k)
        e += f->mAmp[k] * f->mAmp[k];
    EXPECT_NEAR(e, 25.0f, 1e-4f);
    EXPECT_NEAR(f->mAmp[25], 2.0f, 1e-6f); // above the limit the correction stays

    // Without transposition nothing is measured.
    auto g1 = xfFrame(kXfN, 1.0f, 0.0f, 0.0f, false);
    proc.prepEnvWeights(g1.get());
    EXPECT_EQ(g1->mEnvModVals.a, -1.0f);
}

TEST(EnvelopeApply, LoudnessMeasuredOnlyWhenItCanChange)
{
    Globals g(0, nullptr);
    ParametresAnalyseur p = xfParams(false);
    p.envPl = true;
    EnvelopeProcessor proc(&g, p, false, 0, 0);
    proc.setSize(kXfN, kXfRate);
    auto same = xfFrame(kXfN, 1.0f, 0.0f, 0.0f, false);
    proc.prepEnvWeights(same.get());
    EXPECT_EQ(same->mEnvModVals.b, -1.0f);
    EXPECT_EQ(same->mEnvModVals.c[0], -1.0f);

    // Transposed down by an octave (mean dilation 2): the loudness is measured, and a frame whose
    // correction is flat is brought back to it.
    auto f = xfFrame(kXfN, 0.5f, 0.0f, std::log(4.0f), false);
    f->fhead.mvTransp.fill(0.5);
    proc.prepEnvWeights(f.get());
    ASSERT_GT(f->mEnvModVals.c[0], 0.0f);
    ASSERT_GT(f->mEnvModVals.b, 0.0f);
    proc.applyEnv(f.get(), nullptr);
    // The weights are now read at half the frequency: the level differs from the unweighted
    // factor 4 but stays finite and positive.
    ASSERT_TRUE(std::isfinite(f->mAmp[10]));
    EXPECT_GT(f->mAmp[10], 0.0f);
}

TEST(EnvelopeApply, SecondChannelReusesTheFrequencies)
{
    Globals g(0, nullptr);
    EnvelopeProcessor proc(&g, xfParams(true), false, 0, 0);
    proc.setSize(kXfN, kXfRate);
    auto a = xfFrame(kXfN, 1.0f, 0.0f, 0.0f, true);
    auto b = xfFrame(kXfN, 1.0f, 0.0f, 0.0f, true);
    for (auto* f : {a.get(), b.get()})
    {
        f->mCode = AMPFREQ;
        f->mFre.assign(kXfN / 2 + 1, 100.0f);
        f->fhead.mHop = 256;
        f->fhead.mWindowLength = 1024;
        f->fhead.mInTime = 0.5;
        f->mEnvPha.mvValues.fill(0.2f);
    }
    b->mFre.fill(7.0f);
    proc.applyEnv(a.get(), nullptr);
    // The state starts at the target phase: the whole change goes into the frequencies.
    const double scale = kXfRate / (2.0 * M_PI * 256.0);
    EXPECT_NEAR(a->mFre[3], 100.0 + 0.2 * scale, 1e-3);
    EXPECT_NEAR(a->mPha[3], 0.2f, 1e-6f);
    proc.applyEnv(b.get(), a.get());
    EXPECT_EQ(b->mFre[3], a->mFre[3]);
    EXPECT_NEAR(b->mPha[3], 0.2f, 1e-6f);
}

// A static envelope scaling of 2 doubles the envelope's contrast around its mean level: the
// correction of each bin is its envelope less a constant; the phases of the envelope double too.
TEST(EnvelopeTransform, StaticScalingDoublesTheContrast)
{
    Globals g(0, nullptr);
    ParametresAnalyseur p = xfParams(true);
    p.envScale = "2";
    EnvelopeProcessor proc(&g, p, false, 0, 0);
    proc.setSize(kXfN, kXfRate);
    auto f = xfFrame(kXfN, 1.0f, 0.0f, 0.0f, true);
    for (int k = 0; k <= kXfN / 2; ++k)
    {
        f->mEnv.mvValues[k] = -0.004f * static_cast<float>(k) + 0.5f * std::sin(0.02f * static_cast<float>(k));
        f->mEnvPha.mvValues[k] = 0.001f * static_cast<float>(k);
    }
    const auto env = f->mEnv.mvValues;
    proc.transformEnvelope(f.get(), nullptr, false, false);
    const float offset = f->mEnv.mvValues[0] - env[0];
    for (int k = 0; k <= kXfN / 2; k += 7)
    {
        ASSERT_NEAR(f->mEnv.mvValues[k] - env[k], offset, 1e-4f) << k;
        ASSERT_NEAR(f->mEnvPha.mvValues[k], 0.001f * static_cast<float>(k), 1e-6f) << k;
    }
}
