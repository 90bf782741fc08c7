/*
 * Pins down the level, scaling, lifter and inverse-transform functions of env_scaling.h with small
 * envelopes whose results can be worked out by hand. A typical test builds an envelope and a
 * matching base, lets scaleAmpEnvelope overwrite the envelope, and compares the bins with the
 * closed formula, so an envelope has to be refilled before it is scaled again. The dynamic mode is
 * compared with tabulated reference curves from the fixture header instead, and its model object
 * carries the lifter, curves and scratch from one call to the next.
 */
#include "spectral/cepstral_fixture_test.h"
#include "spectral/env_scaling.h"
#include "tmx/exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

using namespace tmx_internal;
using zorevi::Container::VectorRange;
using zorevi::Container::ZorEVIVectorDC;

ZorEVIVectorDC<float> envelope(std::initializer_list<float> v)
{
    return ZorEVIVectorDC<float>(v);
}

// Leaves the loudness weights as default-constructed. n has to equal the size of the envelope to
// be scaled; 0 stands for a base that was not built.
EnvScalingBase baseFor(int n, MeanEnv_Mode_E mode)
{
    EnvScalingBase b;
    b.mSize = n;
    b.mMode = mode;
    return b;
}

TEST(EnvMeanLevel, ThreeModes)
{
    EqualLoudness<float> w;
    auto e = envelope({0, 1, 0});
    // The level is 1 / 2, not 1 / 3: this mode does not average the three bins with equal weight,
    // whereas the mean energy below divides 1 + 9 by its two bins.
    EXPECT_FLOAT_EQ(envMeanLevel(e, w, MeanEnv_ML, true), 0.5f);
    auto lin = envelope({1, std::exp(1.0f), 1});
    EXPECT_NEAR(envMeanLevel(lin, w, MeanEnv_ML, false), 0.5f, 1e-6);
    auto zeros = envelope({0, 0, 0, 0});
    // The floor applies to the mean energy, before the factor 0.5 turns it into an amplitude
    // level: silence gives about -41.4 rather than minus infinity.
    EXPECT_FLOAT_EQ(envMeanLevel(zeros, w, MeanEnv_EN, false), 0.5f * std::log(cEnvMin));
    // Mean energy of log amplitudes ln 1 and ln 3: 0.5 ln((1 + 9) / 2).
    auto two = envelope({0, std::log(3.0f)});
    EXPECT_NEAR(envMeanLevel(two, w, MeanEnv_EN, true), 0.5 * std::log(5.0), 1e-6);
    // The dynamic mode scales around a curve, so it has no single level and reports 0.
    EXPECT_EQ(envMeanLevel(two, w, MeanEnv_DL, true), 0.0f);
    // Weighted energy: Σ w_k e_k over the weighted bins.
    w.powerWeights = ZorEVIVectorDC<float>({0.5f, 2.0f});
    // Only two weights exist, so the third bin (7) must not count: 0.5 · 1 + 2 · 4 = 8.5, with no
    // division by a bin count.
    auto three = envelope({0, std::log(2.0f), 7});
    EXPECT_NEAR(envMeanLevel(three, w, MeanEnv_PW, true), 0.5 * std::log(0.5 + 8.0), 1e-6);
    // The -1 fillers sit between the values at stride 2; reading one of them would change the sum.
    float strided[] = {0, -1, std::log(2.0f), -1, 7, -1};
    zorevi::Container::VectorSlice<float> slice(strided, 3, 2);
    EXPECT_NEAR(envMeanLevel(slice, w, MeanEnv_PW, true), 0.5 * std::log(8.5), 1e-6);
}

TEST(EnvScaling, GlobalModes)
{
    // Half the logarithm of the energyNorm 2 passed below: an energy factor expressed as a log
    // amplitude.
    const float t = 0.5f * std::log(2.0f);
    for (auto mode : {MeanEnv_PW, MeanEnv_EN, MeanEnv_ML})
    {
        auto base = baseFor(4, mode);
        // Equal factors: the mean level cancels.
        auto e = envelope({-1, 0.5f, 2, -3});
        const auto orig = e;
        // (e - g) · 0.5 + (t + g) · 0.5 = 0.5 · e + 0.5 · t for whatever level g the mode yields,
        // which is why one expectation serves all three modes.
        scaleAmpEnvelope(&base, e, 0.5f, 0.5f, 2.0f, 1.0f, true, false, nullptr);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(e[k], 0.5f * orig[k] + 0.5f * t);
        e = orig;
        // Without normalisation t is taken off again after scaling, so a net -0.5 · t remains.
        scaleAmpEnvelope(&base, e, 0.5f, 0.5f, 2.0f, 1.0f, false, false, nullptr);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(e[k], 0.5f * orig[k] + 0.5f * t - t);
        // Not normalised with both factors 1: unchanged, even with a divisor.
        e = orig;
        scaleAmpEnvelope(&base, e, 1.0f, 1.0f, 2.0f, 3.0f, false, true, nullptr);
        EXPECT_EQ(e, orig);
    }
    // Contrast 0 in mean-energy mode: a flat envelope at the mean level.
    auto base = baseFor(3, MeanEnv_EN);
    auto e = envelope({0, std::log(2.0f), std::log(3.0f)});
    // The range is a view of e's storage, so scaling it changes e; this also covers the template
    // for a view type.
    VectorRange<float> range(e.data(), e.size());
    scaleAmpEnvelope(&base, range, 0.0f, 1.0f, 1.0f, 1.0f, false, false, nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(e[k], 0.5 * std::log((1.0 + 4.0 + 9.0) / 3.0), 1e-6);
    // A divisor shifts the level when used.
    e = envelope({1, 1, 1});
    // Factors of 1 and an energyNorm of 1 (logarithm 0) leave the divisor as the only influence: 1
    // - ln 4 = -0.386.
    scaleAmpEnvelope(&base, e, 1.0f, 1.0f, 1.0f, 4.0f, true, true, nullptr);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(e[k], 1.0 - std::log(4.0), 1e-6);
}

TEST(EnvScaling, FactorsAreBoundedAndNoBinRisesAboveItsCeiling)
{
    // Log amplitudes of a peaky envelope (a partial 50 above a floor, as a loud sine's envelope).
    const std::vector<float> orig = {-20, -18, 30, -18, -20, -21};
    const float headroom = std::log(std::pow(10.0f, 24.0f / 20.0f));
    EXPECT_NEAR(cEnvScaleHeadroom, headroom, 1e-6);
    auto base = baseFor(6, MeanEnv_EN);
    auto mean = envelope({-20, -18, 30, -18, -20, -21});
    // The partial dominates the energy: g is about 30 - 0.5 · ln 6 = 29.1, far above the floor
    // bins, so their ceiling is g and not their own value plus headroom.
    const float g = envMeanLevel(mean, base.mWeights, MeanEnv_EN, true);
    struct Case
    {
        float amp, mean;
        bool normalised;
    };
    const float t = 0.5f * std::log(2.0f);
    // The cases cover exaggeration, inversion, factors far out of range, infinity, NaN and plain
    // flattening. For example {20, 1} asks (30 - 29.1) · 20 + 29.1 = 47 for the partial and gets
    // 32.8.
    for (const Case c : {Case{5, 5, false}, Case{20, 1, false}, Case{-1, -1, true}, Case{-1e30f, 1, false},
                         Case{1, 1e30f, true}, Case{std::numeric_limits<float>::infinity(), 1, false},
                         Case{std::nanf(""), std::nanf(""), false}, Case{1.5f, 1.5f, false}, Case{0.5f, 1, true}})
    {
        ZorEVIVectorDC<float> e(6);
        for (int k = 0; k < 6; ++k)
            e[k] = orig[size_t(k)];
        scaleAmpEnvelope(&base, e, c.amp, c.mean, 2.0f, 1.0f, c.normalised, false, nullptr);
        // The formula with the factors taken within +-100 (NaN as 1).
        const float a = std::isnan(c.amp) ? 1 : std::clamp(c.amp, -100.0f, 100.0f);
        const float m = std::isnan(c.mean) ? 1 : std::clamp(c.mean, -100.0f, 100.0f);
        // With equal factors g cancels algebraically; dropping it keeps its rounding error out of
        // the expectation.
        const float gg = a == m ? 0.0f : g;
        const float off = c.normalised ? t : 0.0f;  // t - h is 0 without a divisor
        for (int k = 0; k < 6; ++k)
        {
            const float formula = (orig[size_t(k)] - gg) * a + (t + gg) * m - (c.normalised ? 0 : t);
            // With both factors 1 a bin becomes orig + off, so the headroom is counted from there;
            // off shifts the mean-level bound as well.
            const float ceiling = std::max(orig[size_t(k)] + headroom, g) + off;
            ASSERT_TRUE(std::isfinite(e[k])) << c.amp << " " << c.mean << " bin " << k;
            // The tolerance grows with the formula's magnitude because factors of 100 produce
            // values in the thousands, where float rounding is coarser.
            EXPECT_NEAR(e[k], std::min(formula, ceiling), 1e-3f * (1 + std::fabs(formula))) << c.amp << " bin " << k;
        }
    }
    // Flattening and factors that stay below the ceiling follow the formula exactly (factor 0:
    // every bin at the mean level, the valleys raised by far more than the headroom).
    auto e = envelope({-20, -18, 30, -18, -20, -21});
    scaleAmpEnvelope(&base, e, 0.0f, 1.0f, 1.0f, 1.0f, false, false, nullptr);
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(e[k], g);
    e = envelope({-20, -18, 30, -18, -20, -21});
    scaleAmpEnvelope(&base, e, 5.0f, 5.0f, 1.0f, 1.0f, false, false, nullptr);
    EXPECT_FLOAT_EQ(e[2], 30 + headroom);  // the partial: 150 asked, 24 dB above it given
    EXPECT_FLOAT_EQ(e[0], -100.0f);         // the floor goes down as asked
}

TEST(EnvScaling, Refusals)
{
    auto e = envelope({1, 2, 3});
    const auto orig = e;
    // Factors 2 and 1 would alter e if the scaling ran, so the comparison with orig shows that the
    // refusal comes before the first write.
    auto expectText = [&](const EnvScalingBase* b, const char* text) {
        try
        {
            scaleAmpEnvelope(b, e, 2.0f, 1.0f, 1.0f, 1.0f, true, false, nullptr);
            ADD_FAILURE() << "no exception";
        }
        catch (const tmx_2_99_122::TMXError& err)
        {
            EXPECT_NE(std::string(err.what()).find(text), std::string::npos) << err.what();
            EXPECT_EQ(err.getCode(), -1);
        }
        EXPECT_EQ(e, orig);
    };
    expectText(nullptr, "envelope scaling base is not properly initialized");
    auto unbuilt = baseFor(0, MeanEnv_EN);
    expectText(&unbuilt, "envelope scaling base is not properly initialized");
    auto wrong = baseFor(513, MeanEnv_EN);
    expectText(&wrong, "size of envscaling base does not fit size of envelope");

    // This base fits the three bins, so the refusals below come from the model, as InternalError
    // instead of TMXError.
    auto dynamic = baseFor(3, MeanEnv_DL);
    FBpf_DynScale model;
    auto dynText = [&](FBpf_DynScale* m, const char* text) {
        try
        {
            scaleAmpEnvelope(&dynamic, e, 1.0f, 1.0f, 1.0f, 1.0f, true, false, m);
            ADD_FAILURE() << "no exception";
        }
        catch (const tmx_2_99_122::InternalError& err)
        {
            EXPECT_NE(std::string(err.what()).find(text), std::string::npos) << err.what();
        }
        EXPECT_EQ(e, orig);
    };
    dynText(nullptr, "dynamic scale model not provided");
    // The model lacks lifter, globals and sample rate at once. The steps below supply one item at
    // a time and so fix the order of the checks: lifter, globals, rate.
    dynText(&model, "window function not initialized");
    model.init_cep_smoothing(700, 16000, 4);
    model.mSampleRate = 16000;
    dynText(&model, "global pointer not initialized");
    // Any non-null address gets past the pointer check, and the call still ends in a refusal, now
    // over the sample rate.
    model.mGlobals = reinterpret_cast<Globals*>(&model);
    model.mSampleRate = 0;
    dynText(&model, "input sample rate not initialized");
}

TEST(EnvScaling, CepstralLifter)
{
    FBpf_DynScale m;
    // 22050 / 700 - 1 is exactly 30.5; rounding halves to even would give r = 30 and L = 37.
    m.init_cep_smoothing(700, 44100, 512); // r = round(30.5) = 31, L = rint(38.2) = 38
    EXPECT_EQ(m.mCepOrder, 38);
    EXPECT_EQ(m.mSampleRate, 44100);
    ASSERT_EQ(m.mCepWin.size(), 512);
    EXPECT_EQ(m.mCepWin[0], 1.0f);
    // q = 19 is half of L, where the cosine vanishes and the window is 0.54; its mirror at 512 -
    // 19 must be identical.
    EXPECT_FLOAT_EQ(m.mCepWin[19], float(0.54 + 0.46 * std::cos(M_PI * 19 / 38)));
    EXPECT_EQ(m.mCepWin[19], m.mCepWin[512 - 19]);
    EXPECT_FLOAT_EQ(m.mCepWin[38], 0.08f);
    EXPECT_EQ(m.mCepWin[39], 0.0f);
    EXPECT_EQ(m.mCepWin[256], 0.0f);
    m.init_cep_smoothing(30000, 44100, 8); // r = round(-0.265) = 0, L = 1
    EXPECT_EQ(m.mCepOrder, 1);
    // With L = 0 the window formula would divide 0 by 0, so the value at q = 0 has to be set
    // separately.
    m.init_cep_smoothing(100000, 44100, 8); // r = -1, L = 0: the single value 1
    EXPECT_EQ(m.mCepOrder, 0);
    EXPECT_EQ(m.mCepWin[0], 1.0f);
    for (int q = 1; q < 8; ++q)
        EXPECT_EQ(m.mCepWin[q], 0.0f);
}

// The dynamic mode against the scipy reference of liftered cepstral smoothing.
TEST(EnvScaling, DynamicModeMatchesTheCepstralFixture)
{
    using namespace pvkernel_fixture;
    const int n = kCepBins;
    auto base = baseFor(n, MeanEnv_DL);
    FBpf_DynScale model(reinterpret_cast<Globals*>(&base));
    // The lifter spans the full transform size M = 2n - 2, not the n bins.
    model.init_cep_smoothing(kCepCutoff, kCepSampleRate, 2 * n - 2);
    model.mFreq.assign(std::begin(kCepAxis), std::end(kCepAxis));
    model.mScaleAbove.assign(std::begin(kCepAbove), std::end(kCepAbove));
    model.mScaleBelow.assign(std::begin(kCepBelow), std::end(kCepBelow));
    ZorEVIVectorDC<float> env;
    env.assign(std::begin(kCepEnvelope), std::end(kCepEnvelope));
    // The energyNorm is the exponential of twice kCepShift, so half its logarithm gives back the
    // shift.
    scaleAmpEnvelope(&base, env, -1.0f, kCepMeanScale, float(std::exp(2 * kCepShift)), 1.0f, true, false, &model);
    for (int k = 0; k < n; ++k)
    {
        // The call leaves the smoothed curve in the model's scratch, so smoothing can be checked
        // apart from scaling.
        EXPECT_NEAR(model.mSmooth[k], kCepSmooth[k], 2e-5) << k;
        EXPECT_NEAR(env[k], kCepScaled[k], 3e-5) << k;
    }

    // Both curves 0: the smoothed envelope alone.
    model.mScaleAbove.fill(0.0f);
    model.mScaleBelow.fill(0.0f);
    env.assign(std::begin(kCepEnvelope), std::end(kCepEnvelope));
    // With both factors 0 the detail vanishes, and an energyNorm of 1 adds no shift.
    scaleAmpEnvelope(&base, env, 1.0f, 1.0f, 1.0f, 1.0f, false, false, &model);
    for (int k = 0; k < n; ++k)
        EXPECT_NEAR(env[k], kCepSmooth[k], 2e-5) << k;
}

// The packed half spectrum of an even spectrum: DC 4 alone gives 4/8 everywhere; bin 1 of 8
// alone (X1 = X7 = 1) gives cos(2πj/8)/4.
TEST(RealInverseFft, EvenSpectrumAndFailure)
{
    using zorevi::expr::ComplexHeadThenReal;
    // Real parts of bins 1 to 3; together with the head pair (X0, X4) they fill the 8 packed
    // values.
    float inner[] = {0, 0, 0};
    ZorEVIVectorDC<float> out(8);
    zorevi::sig_proc::realifft_vec(ComplexHeadThenReal({4, 0}, zorevi::Container::VectorRange<float>(inner, 3), 0),
                                   out, 8, nullptr);
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.5f);
    inner[0] = 1;
    zorevi::sig_proc::realifft_vec(ComplexHeadThenReal({0, 0}, zorevi::Container::VectorRange<float>(inner, 3), 0),
                                   out, 8, nullptr);
    for (int j = 0; j < 8; ++j)
        EXPECT_NEAR(out[j], std::cos(2 * M_PI * j / 8) / 4, 1e-7);

    // Four values cannot hold a transform of size 8; this is reported with the same text as a
    // failed transform.
    ZorEVIVectorDC<float> tooSmall(4);
    try
    {
        zorevi::sig_proc::realifft_vec(ComplexHeadThenReal({4, 0}, zorevi::Container::VectorRange<float>(inner, 3), 0),
                                       tooSmall, 8, nullptr);
        ADD_FAILURE();
    }
    catch (const zorevi::error& e)
    {
        EXPECT_STREQ(e.what(), "realifft_vec:: Error in realfft");
    }
    // The matrix is refused for its shape, with a message of its own that ends in a newline, which
    // the exact comparison includes.
    zorevi::Container::ZorEVIMatrix<float> grid(2, 2);
    try
    {
        zorevi::sig_proc::realifft_vec(ComplexHeadThenReal({4, 0}, grid, 0), out, 8, nullptr);
        ADD_FAILURE();
    }
    catch (const zorevi::error& e)
    {
        EXPECT_STREQ(e.what(),
                     "ZorEVIVectorDC:: adjustment of orientation failed for 2d argument object Vector<>::operator=(OBJS)\n");
    }
}

} // namespace
