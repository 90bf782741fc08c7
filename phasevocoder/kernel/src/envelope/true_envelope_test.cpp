#include "envelope/true_envelope.h"

#include "envelope/envelope_fixture_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <string>

namespace
{
using TEnvData = zorevi::sig_proc::TrueEnvData<float>;
using TEnvVec = zorevi::Container::ZorEVIVector<float>;

TEnvVec tenvToFloats(const std::vector<double>& v)
{
    TEnvVec out(static_cast<int>(v.size()));
    for (int i = 0; i < out.size(); ++i)
        out[i] = static_cast<float>(v[i]);
    return out;
}

struct TEnvCase
{
    int nfft = 0;
    int order = 0;
    double accuracy = 0;
    int iterations = 0;
    TEnvVec in, env, cep, classic;
};

std::vector<TEnvCase> loadTEnvCases()
{
    std::vector<TEnvCase> cases;
    for (const auto& r : envfixture::load("envelope_tenv.txt"))
    {
        if (r.tag == "case")
        {
            cases.emplace_back();
            cases.back().nfft = static_cast<int>(r.values[0]);
            cases.back().order = static_cast<int>(r.values[1]);
            cases.back().accuracy = r.values[2];
            cases.back().iterations = static_cast<int>(r.values[3]);
        }
        else if (r.tag == "in")
            cases.back().in = tenvToFloats(r.values);
        else if (r.tag == "env")
            cases.back().env = tenvToFloats(r.values);
        else if (r.tag == "cep")
            cases.back().cep = tenvToFloats(r.values);
        else if (r.tag == "classic")
            cases.back().classic = tenvToFloats(r.values);
    }
    return cases;
}

void tenvConfigure(TEnvData& t, int flags, int winLen)
{
    t.mFlags = flags | TEnvData::kLogInput;
    t.mCepWinType = (flags & TEnvData::kHammingLifter) ? 3 : (flags & TEnvData::kNuttallLifter) ? 16 : 0;
    t.mOrderScale = t.mCepWinType == 3 ? 1.2 : t.mCepWinType == 16 ? 1.8 : 1.0;
    t.mWinLen = winLen;
}

float tenvMaxDiff(const TEnvVec& a, const TEnvVec& b)
{
    float worst = 0;
    for (int i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

} // namespace

TEST(TrueEnvelopeDct, MatchesScipyTypeOneAndInvertsItself)
{
    TEnvData t;
    t.init(1, 1024); // tables for N = 1024 serve every e dividing 512
    const auto records = envfixture::load("envelope_dct.txt");
    ASSERT_EQ(records.size(), 10u);
    for (std::size_t i = 0; i + 1 < records.size(); i += 2)
    {
        TEnvVec v = tenvToFloats(records[i].values);
        const TEnvVec input = v;
        t.dct(v, 1, nullptr);
        const auto& ref = records[i + 1].values;
        const int e = v.size() - 1;
        for (int k = 0; k <= e; ++k)
            EXPECT_NEAR(v[k], ref[k], 2e-5 * e) << "e " << e << " k " << k;
        t.dct(v, 0, nullptr);
        EXPECT_LT(tenvMaxDiff(v, input), 1e-4f) << "e " << e;
    }
    // A constant A gives e·A at k = 0 and zeros elsewhere.
    TEnvVec c(9, 1.5f);
    t.dct(c, 1, nullptr);
    EXPECT_NEAR(c[0], 12.0f, 1e-5);
    for (int k = 1; k < 9; ++k)
        EXPECT_NEAR(c[k], 0.0f, 1e-5);
}

// The full-resolution variant (no lifter, no presmoothing) against the iterative cepstral
// envelope computed with numpy's FFT; its envelope equals that of the classic A = max(X, V)
// formulation on these spectra.
TEST(TrueEnvelope, FullResolutionMatchesIterativeCepstrum)
{
    const auto cases = loadTEnvCases();
    ASSERT_EQ(cases.size(), 3u);
    for (const TEnvCase& c : cases)
    {
        TEnvData t;
        tenvConfigure(t, TEnvData::kNoCoarseGrid, c.nfft);
        TEnvVec env;
        EXPECT_EQ(t.getTrueEnvL(c.in, env, c.accuracy, c.order, nullptr), c.order);
        ASSERT_EQ(env.size(), c.in.size());
        EXPECT_LT(tenvMaxDiff(env, c.env), 2e-3f) << "N " << c.nfft;
        EXPECT_LT(tenvMaxDiff(env, c.classic), 2e-3f) << "N " << c.nfft;
        ASSERT_EQ(t.mCep.size(), c.order + 1);
        EXPECT_LT(tenvMaxDiff(t.mCep, c.cep), 1e-4f) << "N " << c.nfft;
        // Converged: no bin lies more than the accuracy above the envelope.
        const float thr = static_cast<float>(c.accuracy * 0.11512925464970224);
        for (int i = 0; i < env.size(); ++i)
            EXPECT_LE(c.in[i] - env[i], thr + 1e-3f);
    }
}

// The coarse-grid variant (the analysis' default path) decimates the spectrum by maxima and
// evaluates the envelope on a coarser cepstral grid: against the full-resolution envelope it
// stays within 1 dB on average and 6 dB everywhere, and no bin exceeds it by more than the
// accuracy plus 1 dB.
TEST(TrueEnvelope, CoarseGridStaysNearTheFullResolutionEnvelope)
{
    const double dB = 0.11512925464970224;
    for (const TEnvCase& c : loadTEnvCases())
    {
        TEnvData t;
        tenvConfigure(t, 0, c.nfft);
        TEnvVec env;
        t.getTrueEnvL(c.in, env, c.accuracy, c.order, nullptr);
        ASSERT_EQ(env.size(), c.in.size());
        double mean = 0;
        float over = -1e9f;
        for (int i = 0; i < env.size(); ++i)
        {
            mean += std::fabs(env[i] - c.classic[i]);
            over = std::max(over, c.in[i] - env[i]);
        }
        mean /= env.size();
        EXPECT_LT(mean, 1.0 * dB) << "N " << c.nfft;
        EXPECT_LT(tenvMaxDiff(env, c.classic), 6.0 * dB) << "N " << c.nfft;
        EXPECT_LT(over, (c.accuracy + 1.0) * dB) << "N " << c.nfft;
        RecordProperty("coarseMeanDiffDbN" + std::to_string(c.nfft), std::to_string(mean / dB));
    }
}

TEST(TrueEnvelope, Sizing)
{
    struct SizingCase
    {
        int flags;
        int order, n, winLen;
        int p, d, k;
    };
    const SizingCase cases[] = {
        {0, 30, 2048, 2048, 30, 1024, 256},
        {TEnvData::kHammingLifter, 30, 2048, 2048, 36, 1024, 256},
        {TEnvData::kLogMel, 30, 2048, 2048, 6, 1024, 256},
        {TEnvData::kCoarseIsCepGrid, 30, 2048, 2048, 30, 1024, 1024},
        {0, 30, 64, 64, 30, 64, 64},
        {0, 0, 2048, 2048, 0, 1024, 2},
    };
    for (const auto& c : cases)
    {
        TEnvData t;
        tenvConfigure(t, c.flags, c.winLen);
        t.mMelBreak = static_cast<float>(1000.0 / 44100.0);
        t.init(c.order, c.n);
        EXPECT_EQ(t.mOrder, c.p) << "flags " << c.flags;
        EXPECT_EQ(t.mCepFftSize, c.d) << "flags " << c.flags;
        EXPECT_EQ(t.mCoarseSize, c.k) << "flags " << c.flags;
        if (c.flags & TEnvData::kHammingLifter)
        {
            ASSERT_EQ(t.mCepWin.size(), 37);
            EXPECT_FLOAT_EQ(t.mCepWin[0], 1.0f);
            EXPECT_NEAR(t.mCepWin[36], 0.08f, 1e-6);
        }
    }
    // A second init with the same arguments changes nothing.
    TEnvData t;
    tenvConfigure(t, 0, 2048);
    t.init(30, 2048);
    const void* before = t.mTwidN.data();
    t.mDecPos[1] = -1.0f; // a marker a rebuild would overwrite
    t.init(30, 2048);
    EXPECT_EQ(t.mDecPos[1], -1.0f);
    EXPECT_EQ(static_cast<const void*>(t.mTwidN.data()), before);
    // The recurrence table holds cos and sin of 2πk/N to float accuracy.
    EXPECT_NEAR(t.mTwidN[512].real(), 0.0f, 1e-5);
    EXPECT_NEAR(t.mTwidN[512].imag(), 1.0f, 1e-5);
    EXPECT_NEAR(t.mTwidN[1024].real(), -1.0f, 1e-5);
    EXPECT_NEAR(t.mTwidN[1024].imag(), 0.0f, 1e-5);
}

TEST(TrueEnvelope, LogMelScale)
{
    TEnvData t;
    t.mMelBreak = 1000.0 / 44100.0;
    t.createFreqVectors(1025, true);
    EXPECT_NEAR(t.mWarpRatio, 0.18564, 1e-5);
    ASSERT_EQ(t.mWarpPos.size(), 1025);
    EXPECT_EQ(t.mWarpPos[0], 0.0f);
    EXPECT_NEAR(t.mWarpPos[46], 46.0 / t.mWarpRatio, 1e-3);
    EXPECT_EQ(t.mWarpPos[1024], 1024.0f);
    for (int j = 1; j < 1025; ++j)
        ASSERT_GT(t.mWarpPos[j], t.mWarpPos[j - 1]);
    const float* kept = t.mWarpPos.data();
    t.createFreqVectors(1025, true);
    EXPECT_EQ(static_cast<const void*>(t.mWarpPos.data()), static_cast<const void*>(kept));
    t.createFreqVectors(513, true);
    EXPECT_EQ(t.mLinGrid.size(), 513);
    EXPECT_EQ(t.mWarpPos[512], 512.0f);
    TEnvVec v(513, -3.25f);
    t.lin2lmel(v, true);
    t.lmel2lin(v, true);
    for (float x : v)
        EXPECT_FLOAT_EQ(x, -3.25f);
}

TEST(TrueEnvelope, ConstantSpectrumAndSizeChecks)
{
    TEnvData t;
    tenvConfigure(t, TEnvData::kNoCoarseGrid, 512);
    TEnvVec env;
    TEnvVec flat(257, -2.5f);
    t.getTrueEnvL(flat, env, 1.0, 20, nullptr);
    for (float x : env)
        EXPECT_NEAR(x, -2.5f, 1e-4);
    EXPECT_NEAR(t.mCep[0], -2.5f, 1e-4);
    for (int k = 1; k < t.mCep.size(); ++k)
        EXPECT_NEAR(t.mCep[k], 0.0f, 1e-5);

    for (int n : {1024, 1026})
    {
        TEnvVec bad(n, 0.0f);
        try
        {
            t.getTrueEnvL(bad, env, 1.0, 20, nullptr);
            FAIL() << n;
        }
        catch (const zorevi::error& e)
        {
            EXPECT_STREQ(e.what(), "getTrueEnv error:: input vector has to have length 2^N+1 !");
        }
    }
    TEnvVec one(1, 4.0f);
    t.getTrueEnvL(one, env, 1.0, 20, nullptr);
    ASSERT_EQ(env.size(), 1);
    EXPECT_EQ(env[0], 4.0f);
    EXPECT_THROW(t.getTrueEnvL(flat, env, 1.0, -1, nullptr), zorevi::error);
}

TEST(TrueEnvelope, NegativeAccuracyRunsEveryIteration)
{
    TEnvData t;
    tenvConfigure(t, TEnvData::kNoCoarseGrid, 256);
    t.mMaxIter = 7;
    TEnvVec x(129), env;
    for (int i = 0; i < 129; ++i)
        x[i] = static_cast<float>(std::sin(i * 0.7) * 3.0);
    t.getTrueEnvL(x, env, -1.0, 8, nullptr);
    // After 7 iterations the residual still exceeds a negative accuracy.
    EXPECT_GE(t.mCurDiff, 0.0f);
    for (float v : env)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(TrueEnvelope, MinimumPhaseKeepsTheEnvelopeAndAddsPhases)
{
    for (int flags : {int(TEnvData::kNoCoarseGrid), 0})
    {
        TEnvData plain, withPhase;
        tenvConfigure(plain, flags, 512);
        tenvConfigure(withPhase, flags | TEnvData::kMinimumPhase, 512);
        const TEnvCase c = loadTEnvCases()[1];
        TEnvVec e1, e2;
        plain.getTrueEnvL(c.in, e1, c.accuracy, c.order, nullptr);
        EXPECT_TRUE(plain.mPhaseView.empty());
        withPhase.getTrueEnvL(c.in, e2, c.accuracy, c.order, nullptr);
        EXPECT_LT(tenvMaxDiff(e1, e2), 1e-3f);
        ASSERT_EQ(withPhase.mPhaseView.size(), 257);
        EXPECT_NEAR(withPhase.mPhaseView[0], 0.0f, 1e-6);
        EXPECT_NEAR(withPhase.mPhaseView[256], 0.0f, 1e-4);
        bool moving = false;
        for (int j = 1; j < 256; ++j)
            moving |= std::fabs(withPhase.mPhaseView[j]) > 1e-3f;
        EXPECT_TRUE(moving);
    }
}

// Silence, full-scale noise, a single sinusoid and bins at -inf give finite envelopes on every
// path (coarse, full resolution, presmoothing, log-mel, lifter windows).
TEST(TrueEnvelope, ExtremeFramesGiveFiniteEnvelopes)
{
    const int n = 1025;
    std::mt19937 rng(5);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::vector<TEnvVec> frames;
    frames.emplace_back(n, -82.731377f);
    TEnvVec noise(n);
    for (float& v : noise)
        v = std::log(std::fabs(normal(rng)) * 1024.0f + 1e-30f);
    frames.push_back(noise);
    TEnvVec sine(n, -82.731377f);
    sine[100] = std::log(512.0f);
    sine[99] = sine[101] = std::log(200.0f);
    frames.push_back(sine);
    TEnvVec holes = noise;
    for (int i = 0; i < n; i += 3)
        holes[i] = -std::numeric_limits<float>::infinity();
    frames.push_back(holes);
    const int configs[] = {0, TEnvData::kNoCoarseGrid, TEnvData::kPresmooth | TEnvData::kHammingLifter,
                           TEnvData::kPresmooth | TEnvData::kNoCoarseGrid, TEnvData::kLogMel | TEnvData::kNuttallLifter,
                           TEnvData::kMeanAboveVuf | TEnvData::kPeakHeights | TEnvData::kMinimumPhase};
    for (int flags : configs)
        for (const TEnvVec& x : frames)
        {
            TEnvData t;
            tenvConfigure(t, flags, 2048);
            t.mVufNorm = flags == configs[5] ? -0.5 : 0.5; // a negative limit counts as 0
            TEnvVec env;
            t.getTrueEnvL(x, env, 2.0, 30, nullptr);
            ASSERT_EQ(env.size(), n);
            for (float v : env)
                ASSERT_TRUE(std::isfinite(v)) << "flags " << flags;
        }
}

// The analysis' default configuration (Hamming lifter, presmoothing, coarse grid with energy
// control) on a lone 440 Hz sine at 48 kHz, N 1024, against numpy following the same steps. At
// order 48 (the order of a 500 Hz F0 limit) the lifter's smoothing is wider than the 880 Hz
// between the partial and its mirror image below 0 Hz: the two merge into one lobe centred on
// 0 Hz, so the envelope rises from the partial down to 0 Hz. A partial moved down an octave with
// its envelope kept therefore reads a level about 13 dB above its own. At order 218 (110 Hz) the
// partial is resolved: the envelope peaks at it and falls on both sides.
TEST(TrueEnvelope, DefaultConfigurationOnALonePartialMatchesNumpy)
{
    const auto records = envfixture::load("envelope_tenv_default.txt");
    ASSERT_EQ(records.size(), 5u);
    ASSERT_EQ(records[0].tag, "in");
    const TEnvVec in = tenvToFloats(records[0].values);
    ASSERT_EQ(in.size(), 513);
    const float binHz = 48000.0f / 1024.0f;
    auto at = [binHz](const TEnvVec& e, float hz) {
        const float x = hz / binHz;
        const int k = static_cast<int>(x);
        return e[k] + (x - static_cast<float>(k)) * (e[k + 1] - e[k]);
    };
    for (std::size_t i = 1; i + 1 < records.size(); i += 2)
    {
        const auto& c = records[i].values;
        const int order = static_cast<int>(c[0]);
        TEnvData t;
        tenvConfigure(t, TEnvData::kHammingLifter | TEnvData::kPresmooth, static_cast<int>(c[1]));
        TEnvVec env;
        EXPECT_EQ(t.getTrueEnvL(in, env, c[2], order, nullptr), static_cast<int>(c[3]));
        const TEnvVec ref = tenvToFloats(records[i + 1].values);
        ASSERT_EQ(env.size(), ref.size());
        EXPECT_LT(tenvMaxDiff(env, ref), 1e-3f) << "order " << order;
        const float rise = at(env, 220.0f) - at(env, 440.0f); // log correction of an octave down
        const int top = static_cast<int>(std::max_element(env.begin(), env.end()) - env.begin());
        if (order == 48)
        {
            EXPECT_EQ(top, 0);
            EXPECT_NEAR(rise * 20.0f / std::log(10.0f), 13.0f, 1.5f);
        }
        else
        {
            EXPECT_NEAR(static_cast<float>(top) * binHz, 440.0f, binHz);
            EXPECT_LT(rise, -1.0f);
        }
    }
}
