/*
 * Checks the biquad cascade against results that can be worked out by hand: pass-through, pure
 * gain, impulse responses with closed forms and a table of stable and unstable denominators. It
 * also covers coefficient round trips across changes of cell count, block splits, in-place
 * processing and the static polynomial test.
 */
#include "filters/ZorvoDspFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace legacy::zorvodsp {
namespace {

// A cosine starts at 0.5 rather than 0, so even the first sample tests the gain.
std::vector<float> FilterSignal(size_t n) {
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = std::cos(0.3f * static_cast<float>(i)) * 0.5f;
    return x;
}

TEST(LegacyBiquadCascade, IdentityGainAndCoefficientRoundTrip) {
    BiquadCascade cascade;
    EXPECT_EQ(cascade.GetNumCells(), 6);
    EXPECT_EQ(cascade.GetOrder(), 12);
    EXPECT_EQ(cascade.GetNumCoefficients(), 25);
    const std::vector<float> x = FilterSignal(100);
    std::vector<float> y(100);
    cascade.ProcessMono(y.data(), x.data(), 100);
    for (size_t i = 0; i < 100; ++i) EXPECT_FLOAT_EQ(y[i], x[i]);  // 1e-20 is added and removed

    // With no cells the coefficient vector is the gain alone, and the general loop runs an empty
    // chain.
    cascade.SetNumCells(0);
    const float gainOnly[1] = {-2.0f};
    cascade.SetCoefficients(gainOnly);
    cascade.ProcessMono(y.data(), x.data(), 100);
    for (size_t i = 0; i < 100; ++i) EXPECT_FLOAT_EQ(y[i], -2.0f * x[i]);

    cascade.SetOrder(5);
    EXPECT_EQ(cascade.GetNumCells(), 2);
    // Two cells take 1 + 4 * 2 = 9 values.
    const std::vector<float> v = {0.5f, 0.1f, -0.2f, -0.9f, 0.3f, 1.5f, 0.25f, 0.2f, -0.1f};
    cascade.SetCoefficients(v.data());
    std::vector<float> back;
    cascade.GetCoefficients(back);
    // Exact comparison is valid because negating a float twice loses nothing.
    EXPECT_EQ(back, v);
    cascade.SetNumCells(2);  // same count keeps everything
    cascade.GetCoefficients(back);
    EXPECT_EQ(back, v);
    cascade.SetNumCells(1);
    cascade.GetCoefficients(back);
    // The gain outlives the resize. The feedback values read back as -0, which compares equal to
    // 0.
    EXPECT_EQ(back, (std::vector<float>{0.5f, 0, 0, 0, 0}));
    cascade.ClearCoefficients();
    cascade.GetCoefficients(back);
    EXPECT_EQ(back, (std::vector<float>{0.5f, 1, 0, 0, 0}));
}

TEST(LegacyBiquadCascade, ImpulseResponsesAgainstClosedForms) {
    // Two one-pole cells 1/(1 - 0.5 z^-1): h[n] = (n + 1) 0.5^n; then b1 = 1 adds the delayed copy.
    BiquadCascade cascade;
    cascade.SetNumCells(2);
    // The response starts 1, 1, 0.75: for n = 2 the formula gives 3 * 0.25.
    const float c[9] = {1.0f, 0, 0, -0.5f, 0, 0, 0, -0.5f, 0};
    cascade.SetCoefficients(c);
    std::vector<float> impulse(30, 0.0f), h(30);
    impulse[0] = 1.0f;
    cascade.ProcessMono(h.data(), impulse.data(), 30);
    for (int n = 0; n < 30; ++n) EXPECT_NEAR(h[n], (n + 1) * std::pow(0.5, n), 1e-6) << n;

    // Resonator a1 = -2 r cos w, a2 = r^2: h[n] = r^n sin((n + 1) w) / sin w.
    const double r = 0.9, w = 0.7;
    BiquadCascade resonator;
    resonator.SetNumCells(1);
    // The poles lie at radius 0.9, so a2 = 0.81 and a1 is about -1.377, which makes h[1] about
    // 1.377.
    const float rc[5] = {1.0f, 0, 0, static_cast<float>(-2 * r * std::cos(w)), static_cast<float>(r * r)};
    resonator.SetCoefficients(rc);
    resonator.ProcessMono(h.data(), impulse.data(), 30);
    for (int n = 0; n < 30; ++n) EXPECT_NEAR(h[n], std::pow(r, n) * std::sin((n + 1) * w) / std::sin(w), 2e-6) << n;

    // Block splits and in-place processing give the same output.
    std::vector<float> whole(30), split = impulse;
    // The run above left history behind, so both comparisons must start from a reset.
    resonator.Reset();
    resonator.ProcessMono(whole.data(), impulse.data(), 30);
    resonator.Reset();
    // The second call continues from the state the first one saved; 7 + 23 covers the same 30
    // samples.
    resonator.ProcessMono(split.data(), split.data(), 7);
    resonator.ProcessMono(split.data() + 7, split.data() + 7, 23);
    EXPECT_EQ(split, whole);
    std::vector<float> state;
    resonator.GetState(state);
    EXPECT_EQ(state.size(), 4u);
    // The source has run and holds history, yet the result must be all zeros.
    resonator.CopyState(cascade);
    resonator.GetState(state);
    EXPECT_EQ(state, std::vector<float>(4, 0.0f));
}

TEST(LegacyBiquadCascade, StabilityTable) {
    struct Case {
        float gain, a1, a2;
        bool stable;
    };
    // In the first row the step-down gives 0.095 / 0.0975 = 0.974, just inside the limit. In the
    // third, a2 = 1 fails at once because the bound is strict. The NaN row passes the a2 step and
    // fails on a1.
    const Case cases[] = {{1, 1.9f, 0.95f, true}, {1, 2.0f, 0.95f, false}, {1, 0.0f, 1.0f, false},
                          {0, 0.0f, 1.0f, true},  {1, -0.5f, 0.0f, true},  {1, std::nanf(""), 0.0f, false}};
    for (const Case& c : cases) {
        BiquadCascade cascade;
        cascade.SetNumCells(2);
        // The tested pair sits in the second cell, behind a pass-through cell, so the check has to
        // look past the first.
        const float v[9] = {c.gain, 0, 0, 0, 0, 0.5f, 0.2f, c.a1, c.a2};
        cascade.SetCoefficients(v);
        EXPECT_EQ(cascade.CheckStability(), c.stable) << c.a1 << " " << c.a2;
    }
    BiquadCascade zeros;
    zeros.SetNumCells(1);
    // b2 = 1.5 puts the zeros at a radius of about 1.22.
    const float outside[5] = {1, 0, 1.5f, 0, 0};
    zeros.SetCoefficients(outside);
    EXPECT_FALSE(zeros.CheckMinimumPhase());
    // Degree 0 has no roots, so the value 3 is not examined.
    const float one[1] = {3.0f};
    EXPECT_TRUE(Filter::IsStable(one, 0));
    const float third[4] = {1.0f, -0.6f, 0.11f, -0.006f};  // roots 0.1, 0.2, 0.3
    EXPECT_TRUE(Filter::IsStable(third, 3));
    // The successive k values are -0.066, 0.714 and -1.02, so only the last step rejects this
    // polynomial.
    const float outer[4] = {1.0f, -1.8f, 0.83f, -0.066f};  // roots 0.1, 0.6, 1.1
    EXPECT_FALSE(Filter::IsStable(outer, 3));
}

}  // namespace
}  // namespace legacy::zorvodsp
