/*
 * Checks the root finder first, then the pulse shape and spectrum built on it, the envelope
 * derived from that spectrum, and the minimum-phase routine. Expected values come from closed
 * formulas, from reference records loaded through envfixture, or from properties such as
 * continuity and bounded phase steps. The tests build their own model objects, so no cached shape
 * or frequency grid passes from one to another.
 */
#include "envelope/lf_glottal_model.h"

#include "envelope/envelope_fixture_test.h"
#include "envelope/fzero.h"
#include "tmx/exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
using LfVec = tmx_internal::LFGlottModel::FloatVec;
using LfCplx = tmx_internal::LFGlottModel::CplxVec;
} // namespace

TEST(BrentZero, FindsTheFixedPointOfCosine)
{
    // The bracket is given with its upper end first: fzero has to accept the ends in either order.
    const double x = zorevi::base_algo::fzero([](double v) { return std::cos(v) - v; }, {1.0, 0.0}, 2.220446049250313e-16,
                                              1000);
    EXPECT_NEAR(x, 0.7390851332151607, 1e-15);
    // The same sign at both ends, or too few iterations: +infinity.
    EXPECT_TRUE(std::isinf(zorevi::base_algo::fzero([](double v) { return v * v + 1; }, {-1.0, 1.0}, 1e-12, 100)));
    // A tolerance of 0 with two iterations cannot converge here; getGlottPars depends on the
    // infinity to detect a failed solve.
    EXPECT_TRUE(std::isinf(zorevi::base_algo::fzero([](double v) { return std::cos(v) - v; }, {0.0, 1.0}, 0.0, 2)));
    // The root sits exactly on a bracket end, so the exact comparison is justified.
    EXPECT_EQ(zorevi::base_algo::fzero([](double v) { return v - 0.25; }, {0.0, 0.25}, 1e-12, 10), 0.25);
}

TEST(LFGlottalModel, RdOneGivesTheDefaultShape)
{
    tmx_internal::LFGlottModel model;
    float am, te, ta, epar;
    const float alpha = model.getGlottParsFromRd(1.0f, am, te, ta, epar);
    // Ra = (4.8 - 1) / 100 = 0.038, and Rk = (11.8 + 22.4) / 100 = 0.342 gives the am of 1/1.342
    // below.
    EXPECT_NEAR(ta, 0.038f, 1e-7);
    EXPECT_NEAR(te, 0.65002, 1e-4);
    EXPECT_NEAR(am, 1.0 / 1.342, 1e-5);
    EXPECT_TRUE(std::isfinite(alpha));
    // Rd = 3: Ra = 0.323/3 above the strict 2.7 limit.
    model.getGlottParsFromRd(3.0f, am, te, ta, epar);
    EXPECT_NEAR(ta, 0.323 / 3.0, 1e-7);
    // Rd = 1.8476 and 2.7 keep the Ra of the linear law.
    for (float rd : {1.8476f, 2.7f})
    {
        model.getGlottParsFromRd(rd, am, te, ta, epar);
        // At 2.7 the linear law gives 0.1196 and the law for higher Rd 0.11963; the tolerance of
        // 1e-6 is fine enough to tell them apart.
        EXPECT_NEAR(ta, (4.8 * rd - 1) / 100, 1e-6) << rd;
    }
    // Rg (and Rk with the low connection) are continuous at Rd = 1.8476.
    float am1, te1, am2, te2;
    // The two values lie on either side of the switch, so they run through different formulas for
    // Rg and Rk.
    model.getGlottParsFromRd(1.8475f, am1, te1, ta, epar);
    model.getGlottParsFromRd(1.8477f, am2, te2, ta, epar);
    EXPECT_NEAR(te1, te2, 1e-3);
    EXPECT_NEAR(am1, am2, 1e-3);
}

TEST(LFGlottalModel, ShapeConstantsAndSpectrumMatchQuadrature)
{
    const auto records = envfixture::load("envelope_lf.txt");
    // Records come in pairs, three cases in all: the first holds te, am, ta and the expected epar
    // and alpha, the second the real and imaginary parts by harmonic number.
    ASSERT_EQ(records.size(), 6u);
    for (std::size_t i = 0; i < records.size(); i += 2)
    {
        const auto& c = records[i].values;
        const float te = static_cast<float>(c[0]), am = static_cast<float>(c[1]), ta = static_cast<float>(c[2]);
        tmx_internal::LFGlottModel model;
        float epar = 0;
        const float alpha = model.getGlottPars(am, te, ta, epar);
        EXPECT_NEAR(epar, c[3], 1e-6) << "ta " << ta;
        EXPECT_NEAR(alpha, c[4], 2e-5 * std::fabs(c[4])) << "ta " << ta;
        model.setWFreqs(0, 30);
        LfCplx spectrum;
        model.createLFModelSpectrum(te, am, ta, 1.0f, alpha, epar, false, spectrum);
        ASSERT_EQ(spectrum.size(), 31);
        EXPECT_EQ(spectrum[0], std::complex<float>(0.0f, 0.0f));
        const auto& ref = records[i + 1].values;
        // Errors are measured against the largest reference magnitude, so weak harmonics are not
        // held to a relative accuracy that single precision cannot give.
        double peak = 0;
        for (int k = 1; k <= 30; ++k)
            peak = std::max(peak, std::hypot(ref[2 * k], ref[2 * k + 1]));
        for (int k = 1; k <= 30; ++k)
        {
            EXPECT_NEAR(spectrum[k].real(), ref[2 * k], 2e-4 * peak) << "ta " << ta << " k " << k;
            EXPECT_NEAR(spectrum[k].imag(), ref[2 * k + 1], 2e-4 * peak) << "ta " << ta << " k " << k;
        }
    }
}

TEST(LFGlottalModel, OutOfBoundsAndCache)
{
    tmx_internal::LFGlottModel model;
    float epar = -5;
    struct Bad
    {
        float am, te, ta;
    };
    // One bound is broken per entry: am at its lower limit, te below the float epsilon, ta not
    // below 1 - te, and am at its upper limit.
    for (const Bad b : {Bad{0.5f, 0.6f, 0.01f}, Bad{0.7f, 1.0e-8f, 0.0f}, Bad{0.7f, 0.6f, 0.4f}, Bad{1.0f, 0.6f, 0.0f}})
    {
        try
        {
            model.getGlottPars(b.am, b.te, b.ta, epar);
            FAIL() << b.am << " " << b.te << " " << b.ta;
        }
        catch (const tmx_2_99_122::TMXError& e)
        {
            EXPECT_EQ(e.getType(), tmx_2_99_122::eParameterError);
            EXPECT_NE(std::string(e.what()).find("not fullfilled"), std::string::npos);
        }
    }
    float am, te, ta;
    // Rd = 0 makes tp and te 0 and am NaN, which the bounds check refuses before any equation is
    // solved.
    EXPECT_THROW(model.getGlottParsFromRd(0.0f, am, te, ta, epar), tmx_2_99_122::TMXError);
    // ta <= 0: epar 1 and the equation without return phase.
    const float a0 = model.getGlottPars(0.7f, 0.6f, 0.0f, epar);
    EXPECT_EQ(epar, 1.0f);
    // The cache compares ta itself, so -1 misses the entry stored for 0 and alpha is solved again;
    // the results agree because the equation for abrupt closure does not contain ta.
    const float a1 = model.getGlottPars(0.7f, 0.6f, -1.0f, epar);
    EXPECT_EQ(a0, a1);
    // The same triple again returns the cached values; a refused one is refused again.
    EXPECT_EQ(model.getGlottPars(0.7f, 0.6f, -1.0f, epar), a1);
    EXPECT_THROW(model.getGlottPars(0.5f, 0.6f, 0.01f, epar), tmx_2_99_122::TMXError);
}

TEST(LFGlottalModel, GlottalFormantEnvelope)
{
    tmx_internal::LFGlottModel model;
    LfCplx work;
    LfVec env, phase;
    float am, te, ta, epar;
    const float alpha = model.getGlottParsFromRd(1.0f, am, te, ta, epar);
    // Unusable inputs give the flat envelope and leave the level alone.
    for (float f0 : {0.0f, 200.0f})
    {
        float level = -1;
        // 10 Hz rounds to bin 0 at this size and rate, while the pass with F0 = 0 fails on F0
        // despite a usable limit.
        const float fMax = f0 == 0 ? 4000.0f : 10.0f; // 10 Hz: below two bins
        tmx_internal::createGlottalFormantEnvelope(model, work, 1024, 44100.0, f0, alpha, am, te, ta, epar, fMax, level,
                                                   env, &phase);
        ASSERT_EQ(env.size(), 513);
        ASSERT_EQ(phase.size(), 513);
        for (int k = 0; k < 513; ++k)
        {
            EXPECT_EQ(env[k], 1.0f);
            EXPECT_EQ(phase[k], 0.0f);
        }
        EXPECT_EQ(level, -1.0f);
    }
    // A level of 0 asks the function to measure one and write it back.
    float level = 0;
    tmx_internal::createGlottalFormantEnvelope(model, work, 1024, 44100.0, 150.0f, alpha, am, te, ta, epar, 5000.0f,
                                               level, env, &phase);
    EXPECT_GT(level, 0.0f);
    // The F0 bin carries te² (plus the floor); everything is finite and above the floor.
    const int b = static_cast<int>(std::rint(1024 * 150.0 / 44100.0));
    // env is an amplitude, so its square is compared: the scaled pulse power te⁴ plus the floor of
    // level / 4. Here b is 3.
    EXPECT_NEAR(env[b] * env[b], te * te * te * te + level / 4, 1e-3 * te * te);
    for (int k = 0; k < 513; ++k)
    {
        ASSERT_TRUE(std::isfinite(env[k]));
        EXPECT_GE(env[k], std::sqrt(level / 4) * 0.999f);
        if (k > 0)
        {
            // Unwrapping limits the step between neighbouring bins to π; the small extra allows
            // for float rounding.
            EXPECT_LE(std::fabs(phase[k] - phase[k - 1]), 3.1415927f + 1e-4f);
        }
    }
    // A given level is used unchanged.
    float fixed = 1e-3f;
    tmx_internal::createGlottalFormantEnvelope(model, work, 1024, 44100.0, 150.0f, alpha, am, te, ta, epar, 5000.0f,
                                               fixed, env, nullptr);
    EXPECT_EQ(fixed, 1e-3f);
}

TEST(MinimumPhaseSpectrum, FlatAndAlreadyMinimumPhase)
{
    // The input has a phase of π/2 in all bins, which must be discarded: a flat magnitude has a
    // cepstrum with only its first entry, hence zero phase and the real value 2.
    LfCplx x(129, std::complex<float>(0.0f, 2.0f)), out, w1, w3;
    LfVec w2;
    tmx_internal::Spec2MinPhaseSpec3(x, out, w1, w2, w3);
    ASSERT_EQ(out.size(), 129);
    for (const auto& v : out)
    {
        EXPECT_NEAR(v.real(), 2.0f, 1e-5);
        EXPECT_NEAR(v.imag(), 0.0f, 1e-5);
    }
    // 1 - 0.5 e^{-iω} has its zero inside the unit circle: its minimum-phase version is itself.
    const int n = 257;
    LfCplx y(n);
    // The 257 bins run from ω = 0 to π inclusive, the half spectrum of a 512-point transform; its
    // cepstrum decays as 0.5^n / n, so wrap-around is negligible.
    for (int k = 0; k < n; ++k)
        y[k] = std::complex<float>(1.0f) - 0.5f * std::polar(1.0f, static_cast<float>(-M_PI * k / (n - 1)));
    tmx_internal::Spec2MinPhaseSpec3(y, out, w1, w2, w3);
    for (int k = 0; k < n; ++k)
        EXPECT_LT(std::abs(out[k] - y[k]), 1e-4f) << k;
    // A magnitude below the floor counts as the floor: |X|² = 2^-23.
    LfCplx zeros(17, std::complex<float>(0.0f, 0.0f));
    // Without the floor the logarithm of 0 would be minus infinity and spoil the transform; with
    // it the output magnitude is about 3.45e-4.
    tmx_internal::Spec2MinPhaseSpec3(zeros, out, w1, w2, w3);
    for (const auto& v : out)
        EXPECT_NEAR(v.real(), std::sqrt(1.1920929e-7f), 1e-7);
}
